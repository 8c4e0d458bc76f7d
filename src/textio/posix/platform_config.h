// Every choice that layerstamp makes differently from one platform to the
// next, for POSIX systems. The rest of the code reads these names and never
// asks which system it is built for. windows/platform_config.h answers the
// same questions for Windows.
#pragma once

#include <cstddef>
#include <string_view>

namespace layerstamp::textio::platform {

/// How many bytes a pair's streams move per system call. DOS streams used
/// 512; a larger load only saves calls, the bytes delivered and written are
/// the same. Measured side by side with dd on 256 MiB files (LF lines of 50
/// bytes, the same with CR LF, LF lines of 4 KiB and of 8 bytes), 256 KiB
/// was fastest: 1.35, 1.06, 1.44 and 1.46 x dd, where 128 KiB gave 1.44,
/// 1.15, 1.53 and 1.60 and the 64 KiB loads of before 1.57, 1.19, 1.70 and
/// 1.48; 1 MiB loads were slower again, and uneven. Measured again once
/// stored text went out without a copy and short lines by table, 128, 256
/// and 512 KiB were within the machine's noise of each other (LF lines of
/// 50 bytes: 1.28, 1.23, 1.22 x dd in one run, 1.19, 1.00, 1.22 in the
/// next), so 256 KiB stays: 512 KiB would take 768 KiB more memory.
inline constexpr std::size_t pair_buffer_size = std::size_t{256} * 1024;

/// The control list and the console move far fewer bytes.
inline constexpr std::size_t small_buffer_size = std::size_t{64} * 1024;

/// The system copies between pages fastest, so buffers begin at one.
inline constexpr std::size_t page_size = 4096;

/// A file's id is its device and inode number.
inline constexpr std::size_t file_id_size = 16;

/// How many new files a dry run remembers, so that a later pair may read
/// one: 48 bytes each.
inline constexpr std::size_t dry_run_files_made = 1024;

/// What parts a directory from the name of a file in it.
inline constexpr std::string_view path_separators = "/";

/// Names are bytes: "A.TXT" and "a.txt" are two files.
inline constexpr bool names_ignore_case = false;

/// The name the tool is started by, in its help and its lines on standard
/// error.
inline constexpr std::string_view command_name = "layerstamp";

/// Options are GNU's alone: a word that begins with '/' is a path.
inline constexpr bool dos_option_spellings = false;

/// The tool's own texts (help, version, its lines on standard error) end
/// their lines as the platform's tools do; a run's messages are DOS text
/// on every platform.
inline constexpr bool native_line_ends_are_dos = false;

/// A shell here starts its prompt where the last output stopped, so a
/// run whose messages to a terminal end without a line end gets one.
inline constexpr bool terminal_needs_final_line_end = true;

/// A large input is copied on two threads: one reads and translates into
/// a ring of this many output buffers (the writer's own among them), the
/// other writes them in order. Small inputs stay on one thread: the second
/// starts only once this many loads have gone, so that the 40 or so
/// microseconds it costs to start are only spent on a large input. Four
/// and six buffers were no faster than three (0.99, 0.99, 0.98 x dd on
/// 50-byte LF lines in one run), and each costs 256 KiB.
inline constexpr bool copies_on_two_threads = true;
inline constexpr std::size_t output_slots = 3;
inline constexpr std::size_t loads_before_second_thread = 2;

}  // namespace layerstamp::textio::platform
