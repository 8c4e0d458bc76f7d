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
    // The size measured fastest on Linux (doc/benchmarks.md has the
    // figures), where the Windows build is tested too.
    .pair_buffer_size = std::size_t{256} * 1024,
    .small_buffer_size = std::size_t{64} * 1024,
    .page_size = 4096,
    // A volume serial number and a file index; a directory's, and a last
    // name of up to 32 UTF-16 units, in capitals as the system folds them.
    .file_id_size = 16,
    .file_place_size = 16 + 64,
    .dry_run_files_made = 1024,
    .command_name = "layerstamp",
    .manual = "layerstamp.txt, beside layerstamp.exe",
    .dos_option_spellings = true,
    .native_line_ends_are_cr_lf = true,
    // cmd.exe starts its prompt on a line of its own.
    .terminal_needs_final_line_end = false,
    // A console under code page 65001 (UTF-8).
    .c1_may_be_controls = true,
    .output_slots = 3,
    .loads_before_second_thread = 2,
};

}  // namespace layerstamp::platform
