#pragma once

#include "name_buffer.h"
#include "textio/text_reader.h"

namespace layerstamp {

/// What a word read found.
enum class word_result {
    word,        // a word, stored whole
    too_long,    // a word of more than `longest_name` bytes: its first bytes are stored
    none,        // the end of the list before any word: nothing is stored
    read_error,  // the list could not be read
};

/// Reads the next word of the control list into `word`, NUL-terminated.
/// Separators (tab, LF, VT, FF, CR, space) part words; a NUL byte ends a word
/// and begins the next one. The byte that ends a word is left in the list.
word_result read_word(textio::text_reader& list, name_buffer& word);

}  // namespace layerstamp
