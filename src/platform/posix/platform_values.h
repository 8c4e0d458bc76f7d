// What layerstamp chooses on a POSIX system; platform/platform_config.h
// says what each choice means.
#pragma once

#include <cstddef>
#include <cstdint>

namespace layerstamp::platform {

// An open file is its descriptor alone.
struct open_file_state {};
using load_byte = char;
using store_byte = char;

inline constexpr choices chosen{
    // A directory's device and inode number, and a last name of up to the
    // list's 31 bytes (a longer one, at the end of a link, has none).
    .file_place_size = 16 + 32,
    .manual = "man layerstamp",
    .dos_option_spellings = false,
    .native_line_ends_are_cr_lf = false,
    .terminal_needs_final_line_end = true,
    // A terminal may run in a mode that takes them, or take them
    // UTF-8 encoded.
    .c1_may_be_controls = true,
};

}  // namespace layerstamp::platform
