// What layerstamp chooses on MS-DOS, as a .COM program in one 64 KiB
// segment that holds its code, its data and its stack, with its buffers in
// two more; platform/platform_config.h says what each choice means. DOS runs
// one program on one processor: a copy reads a load, then writes it.
#pragma once

#include <cstddef>

namespace layerstamp::platform {

// Whether an open file is a device, which has no place to seek to, and the
// null device, which reads as empty here as on MS-DOS, whatever an
// emulator gives; and the name it was opened by, as a DOS handle cannot be
// asked which file it is on, and an existing file opened for writing is
// made anew under it where a truncation leaves its bytes.
struct open_file_state {
    bool device = false;
    bool reads_nothing = false;
    const char* opened_as = nullptr;
};

// LSTAMP.COM keeps the streams' buffers in two segments that it asks DOS
// for, which FS (what readers read into) and GS (what writers gather in)
// point to; where DOS has not the memory, both point to the program's own
// segment, whose free room holds smaller buffers. Built on a host over a
// scripted DOS, the buffers are plain memory.
#if defined(LAYERSTAMP_BUFFERS_IN_SEGMENTS)
using load_byte = char __seg_fs;
using store_byte = char __seg_gs;
}  // namespace layerstamp::platform
#include "segment_byte_runs.h"
namespace layerstamp::platform {
#else
using load_byte = char;
using store_byte = char;
#endif

inline constexpr choices chosen{
    // 31.5 KiB: an input's load and its spare, and the list's two, fill
    // the readers' 64 KiB segment; a load is whole sectors. In the
    // program's own segment, loads of 2 KiB, with the small buffers, take
    // 8 KiB of its room, and where less is left, smaller loads do
    // (doc/benchmarks.md has the figures).
    .pair_buffer_size = std::size_t{63} * 512,
    // A DOS stream's own 512 bytes.
    .small_buffer_size = 512,
    // Buffers begin at a paragraph; DOS has no pages.
    .page_size = 16,
    // A true name, as DOS gives it (int 21h, 60h): the drive, the
    // directories and the 8.3 name, with case, "." and ".." resolved: up
    // to 78 bytes on a local disk, 127 on a network drive; a longer one
    // keeps its first bytes and a digest of the whole (`fit_into`). A file
    // yet to be made has the directories of its true name for its place,
    // and the 11 characters of its name as a directory holds them.
    .file_id_size = 68,
    .file_place_size = 68 + 11,
    // On the stack, in the 12 KiB that the link leaves it.
    .dry_run_files_made = 32,
    // Its 8.3 name.
    .command_name = "LSTAMP",
    .manual = "LSTAMP.TXT, beside LSTAMP.COM",
    .dos_option_spellings = true,
    .help_in_dos_words = true,
    .native_line_ends_are_cr_lf = true,
    // COMMAND.COM starts its prompt on a line of its own.
    .terminal_needs_final_line_end = false,
    // Bytes above 127 are the OEM code page's printable characters.
    .c1_may_be_controls = false,
    // One thread, one output buffer.
    .output_slots = 1,
    .loads_before_second_thread = 0,
    .fallback_pair_buffer_size = std::size_t{2} * 1024,
    // A 386 has no cache whose sets a stagger would spare.
    .stagger_input_load = false,
};

}  // namespace layerstamp::platform
