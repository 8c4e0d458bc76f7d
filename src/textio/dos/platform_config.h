// Every choice that layerstamp makes differently from one platform to the
// next, for MS-DOS: a .COM program in one 64 KiB segment, which holds its
// code, its data, its buffers and its stack. posix/platform_config.h and
// windows/platform_config.h answer the same questions for their systems.
#pragma once

#include <cstddef>
#include <string_view>

namespace layerstamp::textio::platform {

/// How many bytes a pair's streams move per DOS call. Under DOSBox at
/// about a 386's speed (cycles=fixed 3000), a 1 MiB file took 5.9 s with
/// 1 KiB loads, 5.0 s with 2 KiB ones and 4.7 s with 4 KiB ones; but the
/// three buffers of 4 KiB would leave a dry run's stack, measured at
/// 8.6 KiB deep, less than 1 KiB to spare in the segment.
inline constexpr std::size_t pair_buffer_size = std::size_t{2} * 1024;

/// The control list and the console: a DOS stream's own 512 bytes.
inline constexpr std::size_t small_buffer_size = 512;

/// Buffers begin at a paragraph; DOS has no pages.
inline constexpr std::size_t page_size = 16;

/// A file's id is its true name, as DOS gives it (int 21h, 60h): the
/// drive, the directories and the 8.3 name, with case, "." and ".."
/// resolved. A path on a local disk is at most 66 bytes of it; a longer
/// one (a network drive's) gives no id, so that its file may be any.
inline constexpr std::size_t file_id_size = 68;

/// How many new files a dry run remembers, so that a later pair may read
/// one: 101 bytes each, on the stack.
inline constexpr std::size_t dry_run_files_made = 32;

/// What parts a directory, or a drive, from the name of a file in it.
inline constexpr std::string_view path_separators = "\\/:";

/// "A.TXT" and "a.txt" name one file.
inline constexpr bool names_ignore_case = true;

/// The name the tool is started by, in its help and its lines on standard
/// error: its 8.3 name.
inline constexpr std::string_view command_name = "LSTAMP";

/// Options may also be spelled as DOS spells them: /?, /H, /N, /V.
inline constexpr bool dos_option_spellings = true;

/// The tool's own texts end their lines with CR LF, as a run's messages do.
inline constexpr bool native_line_ends_are_dos = true;

/// COMMAND.COM starts its prompt on a line of its own.
inline constexpr bool terminal_needs_final_line_end = false;

/// DOS runs one program on one processor: a copy reads a load, then
/// writes it, then reads the next.
inline constexpr bool copies_on_two_threads = false;
inline constexpr std::size_t output_slots = 1;
inline constexpr std::size_t loads_before_second_thread = 0;

}  // namespace layerstamp::textio::platform
