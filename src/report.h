#pragma once

#include "pair.h"
#include "run.h"
#include "textio/file_system.h"
#include "textio/text_writer.h"

#include <span>

namespace layerstamp {

/// Standard output: the one place that knows the run's messages, and the
/// exit status that what it was told implies.
class console {
public:
    console(textio::file_system& fs, std::span<char> buffer);

    /// The file that standard output writes to, if a file.
    const textio::file_identity& file() const { return out_.file; }

    void list_not_found();
    void list_unreadable();
    void layer_name_too_long(list_word layer_name);
    void no_output_name(list_word infile);
    /// The messages of a pair's outcome: the input's first, then the
    /// output's; in a dry run, "IN -> OUT" for a pair that would be stamped.
    void pair(const pair_names& pair, const pair_outcome& outcome, run_mode mode);

    /// Writes out what is buffered, and returns the run's exit status; a
    /// standard output that cannot take it is itself a failure of the run.
    int finish();

private:
    void say(std::string_view message, int status);
    void say(list_word name, std::string_view message, int status);
    void raise(int status);

    textio::console_stream out_;
    int status_;
};

/// Says on standard error that no run took place because the memory for
/// its buffers could not be had; returns the exit status.
int report_no_memory(textio::file_system& fs);

/// Says on standard error that no run took place because standard output
/// writes to the list itself; returns the exit status.
int report_list_is_standard_output(textio::file_system& fs);

}  // namespace layerstamp
