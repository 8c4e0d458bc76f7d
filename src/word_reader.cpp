/*
 * Skips separators and then gathers bytes into the caller's buffer up to the next separator, NUL
 * or end of input.
 */
#include "word_reader.h"

namespace layerstamp {
namespace {

bool is_separator(int byte) { return (byte >= 9 && byte <= 13) || byte == ' '; }

}  // namespace

word_result read_word(textio::text_reader& list, name_buffer& word) {
    using textio::text_reader;
    int byte = list.get();
    while (byte != text_reader::end && is_separator(byte)) byte = list.get();
    if (byte == text_reader::end) return list.eof() ? word_result::none : word_result::read_error;

    // Never passes `longest_name`, so the closing NUL lands at that index at the latest.
    std::size_t length = 0;
    bool too_long = false;
    do {  // the first byte is stored even when it is a NUL
        if (length < longest_name) {
            word[length++] = static_cast<char>(byte);
        } else {
            // The excess is still consumed, so the next call does not take it for a word.
            too_long = true;
        }
        byte = list.get();
    } while (byte != text_reader::end && byte != 0 && !is_separator(byte));
    if (byte != text_reader::end) list.unget();
    word[length] = '\0';

    // A word cut off by a read failure is not passed on as whole.
    if (list.failed()) return word_result::read_error;
    return too_long ? word_result::too_long : word_result::word;
}

}  // namespace layerstamp
