#pragma once

#include "platform/file_system.h"

#include <string_view>

namespace layerstamp {

/// Judges, word by word, how a list spells its names: in UTF-8 where its
/// first word begins with a byte order mark, or where every word is UTF-8
/// and one holds a character of several bytes; in ASCII where no byte is
/// above 127; else in bytes, as a DOS editor saves them (in a DOS code
/// page, few names with letters above 127 are also UTF-8).
class spelling_judge {
public:
    /// Takes the next word; `cut` where only its first bytes were kept, so
    /// that a character they end inside of is no fault.
    void take(std::string_view word, bool cut);
    platform::list_spelling spelling() const;

private:
    bool first_ = true;
    bool marked_ = false;  // the list begins with a byte order mark
    bool utf8_ = true;     // every word so far is UTF-8
    bool wide_ = false;    // and one holds a character of several bytes
};

}  // namespace layerstamp
