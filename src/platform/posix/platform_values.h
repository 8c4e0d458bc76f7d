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
    // The fastest load measured, for the least memory (doc/benchmarks.md
    // has the figures).
    .pair_buffer_size = std::size_t{256} * 1024,
    .small_buffer_size = std::size_t{64} * 1024,
    .page_size = 4096,
    // A device and an inode number; a directory's, and a last name of up to
    // the list's 31 bytes (a longer one, at the end of a link, has none).
    .file_id_size = 16,
    .file_place_size = 16 + 32,
    .dry_run_files_made = 1024,
    .command_name = "layerstamp",
    .manual = "man layerstamp",
    .dos_option_spellings = false,
    .native_line_ends_are_cr_lf = false,
    .terminal_needs_final_line_end = true,
    // A terminal may run in a mode that takes them, or take them
    // UTF-8 encoded.
    .c1_may_be_controls = true,
    // More were no faster, and each costs a load's memory; a second thread
    // is worth its start only past the first loads (doc/benchmarks.md).
    .output_slots = 3,
    .loads_before_second_thread = 2,
};

}  // namespace layerstamp::platform
