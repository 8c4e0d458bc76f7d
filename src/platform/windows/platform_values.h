// What layerstamp chooses on Windows; platform/platform_config.h says what
// each choice means.
#pragma once

#include <cstddef>
#include <cstdint>

namespace layerstamp::platform {

// Whether a file opened to be written was opened for no access, as another
// holds it open without sharing its writing (cmd, for the file it
// redirects standard output to): it is known, so that it may be kept, but
// no truncation or write of it can be made.
struct open_file_state {
    bool held_unshared = false;
};
using load_byte = char;
using store_byte = char;

inline constexpr choices chosen{
    // A directory's volume serial number and file index, and a last name of
    // up to 32 UTF-16 units, in capitals as the system folds them.
    .file_place_size = 16 + 64,
    .manual = "layerstamp.txt, beside layerstamp.exe",
    .dos_option_spellings = true,
    .native_line_ends_are_cr_lf = true,
    // cmd.exe starts its prompt on a line of its own.
    .terminal_needs_final_line_end = false,
    // A console under code page 65001 (UTF-8).
    .c1_may_be_controls = true,
};

}  // namespace layerstamp::platform
