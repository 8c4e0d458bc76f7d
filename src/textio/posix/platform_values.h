// What layerstamp chooses on a POSIX system; textio/platform_config.h
// says what each choice means.
#pragma once

#include <cstddef>
#include <cstdint>

namespace layerstamp::textio::platform {

// An open file is its descriptor alone.
struct open_file_state {};

inline constexpr choices chosen{
    // Measured side by side with dd on 256 MiB files (LF lines of 50
    // bytes, the same with CR LF, LF lines of 4 KiB and of 8 bytes), 256
    // KiB was fastest: 1.35, 1.06, 1.44 and 1.46 x dd, where 128 KiB gave
    // 1.44, 1.15, 1.53 and 1.60 and 64 KiB 1.57, 1.19, 1.70 and 1.48; 1 MiB
    // loads were slower again, and uneven. Measured again once stored text
    // went out without a copy and short lines by table, 128, 256 and 512
    // KiB were within the machine's noise of each other (LF lines of 50
    // bytes: 1.28, 1.23, 1.22 x dd in one run, 1.19, 1.00, 1.22 in the
    // next), so 256 KiB stays: 512 KiB would take 768 KiB more memory.
    .pair_buffer_size = std::size_t{256} * 1024,
    .small_buffer_size = std::size_t{64} * 1024,
    .page_size = 4096,
    // Taken from the system at the start: only what it has sets a bound.
    .most_buffer_memory = SIZE_MAX,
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
    // Four and six buffers were no faster than three (0.99, 0.99, 0.98 x dd
    // on 50-byte LF lines in one run), and each costs 256 KiB. The second
    // thread costs some 40 microseconds to start.
    .output_slots = 3,
    .loads_before_second_thread = 2,
};

}  // namespace layerstamp::textio::platform
