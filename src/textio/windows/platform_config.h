// Every choice that layerstamp makes differently from one platform to the
// next, for Windows. The rest of the code reads these names and never
// asks which system it is built for. posix/platform_config.h answers the
// same questions for POSIX systems.
#pragma once

#include <cstddef>
#include <string_view>

namespace layerstamp::textio::platform {

/// How many bytes a pair's streams move per system call: the size measured
/// fastest on Linux (posix/platform_config.h has the figures), where the
/// Windows build is tested too.
inline constexpr std::size_t pair_buffer_size = std::size_t{256} * 1024;

/// The control list and the console move far fewer bytes.
inline constexpr std::size_t small_buffer_size = std::size_t{64} * 1024;

/// The system copies between pages fastest, so buffers begin at one.
inline constexpr std::size_t page_size = 4096;

/// A file's id is its volume's serial number and its file index.
inline constexpr std::size_t file_id_size = 16;

/// How many new files a dry run remembers, so that a later pair may read
/// one: 48 bytes each.
inline constexpr std::size_t dry_run_files_made = 1024;

/// What parts a directory, or a drive, from the name of a file in it.
inline constexpr std::string_view path_separators = "\\/:";

/// "A.TXT" and "a.txt" name one file, as under DOS.
inline constexpr bool names_ignore_case = true;

/// The name the tool is started by, in its help and its lines on standard
/// error.
inline constexpr std::string_view command_name = "layerstamp";

/// Options may also be spelled as DOS spells them: /?, /H, /N, /V.
inline constexpr bool dos_option_spellings = true;

/// The tool's own texts end their lines with CR LF, as a run's messages do.
inline constexpr bool native_line_ends_are_dos = true;

/// cmd.exe starts its prompt on a line of its own.
inline constexpr bool terminal_needs_final_line_end = false;

/// A large input is copied on two threads: one reads and translates into
/// a ring of this many output buffers (the writer's own among them), the
/// other writes them in order. Small inputs stay on one thread: the second
/// starts only once this many loads have gone, so that the 40 or so
/// microseconds it costs to start are only spent on a large input.
inline constexpr bool copies_on_two_threads = true;
inline constexpr std::size_t output_slots = 3;
inline constexpr std::size_t loads_before_second_thread = 2;

}  // namespace layerstamp::textio::platform
