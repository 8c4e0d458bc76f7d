// Every choice that layerstamp makes differently from one platform to the
// next, each described once here. A platform's folder gives the values, in
// its platform_values.h, and says there why it chose them; the rest of the
// code reads `platform::chosen` and never asks which system it is built
// for. A choice without a default must be made by every platform. Besides
// the values, a platform gives three types: `open_file_state`, what it
// keeps with each open file (empty where the system's handle tells all),
// and `load_byte` and `store_byte`, the bytes of the buffers that readers
// read into and writers gather in: `char`, but where the platform keeps
// those buffers in memory that plain pointers do not reach (DOS: segments
// of their own).
#pragma once

#include <cstddef>
#include <string_view>

namespace layerstamp::platform {

struct choices {
    // A default is what POSIX and Windows share: plain memory, threads, a
    // disk with pages; MS-DOS makes every choice of its own.

    /// How many bytes a pair's streams move per system call. A larger load
    /// only saves calls: the bytes read and written are the same. The
    /// default is the fastest load measured, for the least memory
    /// (doc/benchmarks.md has the figures).
    std::size_t pair_buffer_size = std::size_t{256} * 1024;
    /// What the control list and the console move per call.
    std::size_t small_buffer_size = std::size_t{64} * 1024;
    /// What buffers begin at, so that the system copies them fastest.
    std::size_t page_size = 4096;

    /// How many bytes tell one file from another (`file_id`): by default a
    /// volume's and a file's numbers; and one place where a file may be
    /// made from another (`file_place`).
    std::size_t file_id_size = 16;
    std::size_t file_place_size;
    /// How many new files a dry run remembers by their place, so that a
    /// later pair may read one; each takes a place and two results.
    std::size_t dry_run_files_made = 1024;

    /// The name the tool is started by, in its help and its lines on
    /// standard error.
    std::string_view command_name = "layerstamp";
    /// Where the help sends its reader for the manual.
    std::string_view manual;
    /// Whether options may also be spelled as DOS spells them (/?, /N, /V,
    /// /R, /H); where not, a word that begins with '/' is a path.
    bool dos_option_spellings;
    /// Whether the help speaks DOS's words: the options by their DOS
    /// spellings alone, the list as SPECFIL.LST, the exit status as
    /// ERRORLEVEL, and nothing of standard error.
    bool help_in_dos_words = false;
    /// Whether the tool's own texts (help, version, its lines on standard
    /// error) end their lines in CR LF, as the platform's tools do; a run's
    /// messages are DOS text on every platform.
    bool native_line_ends_are_cr_lf;
    /// Whether the shell starts its prompt where the last output stopped, so
    /// that a run whose messages to a terminal end without a line end has
    /// one added.
    bool terminal_needs_final_line_end;
    /// Whether a terminal may take bytes 0x80 to 0x9F as controls (C1),
    /// where the platform's standard output and error say they do: where
    /// not, such bytes are the code page's characters, and shown as they are.
    bool c1_may_be_controls;
    /// Whether a name is read as the list spells it (UTF-8, or a code page
    /// of its own), so that a first reading judges the list's spelling;
    /// where not, a name is its bytes, and only a byte order mark is seen.
    bool names_read_by_spelling = false;

    /// Where the copy of a large input runs on two threads (the platform's
    /// CMake list says whether it does: `copies_on_two_threads` below), one
    /// reads and translates into a ring of this many output buffers, the
    /// writer's own among them, and the second thread starts only once this
    /// many loads have gone, so that a small input stays on one. On one
    /// thread there is one output buffer. More slots were no faster, and
    /// each costs a load's memory; a second thread is worth its start only
    /// past the first loads (doc/benchmarks.md).
    std::size_t output_slots = 3;
    std::size_t loads_before_second_thread = 2;

    /// Where the system cannot give the memory for loads of
    /// `pair_buffer_size`, the smaller loads a run makes do with, halved
    /// while they do not fit, down to `small_buffer_size`; 0 where the run
    /// then has no memory.
    std::size_t fallback_pair_buffer_size = 0;
    /// Whether the input's load begins half a page away from the output's
    /// page (stream_buffer.h says why).
    bool stagger_input_load = true;
};

}  // namespace layerstamp::platform

// The platform's values, `inline constexpr choices chosen{...}`, and its
// `struct open_file_state`.
#include "platform_values.h"

namespace layerstamp::platform {

/// Whether a large input is copied on two threads: the platform's CMake
/// list decides, as it also decides whether the threads are linked.
inline constexpr bool copies_on_two_threads = LAYERSTAMP_COPIES_ON_TWO_THREADS;

static_assert(copies_on_two_threads ? chosen.output_slots >= 2 : chosen.output_slots == 1,
              "a copy on two threads needs a ring of output buffers, one thread one buffer");

}  // namespace layerstamp::platform
