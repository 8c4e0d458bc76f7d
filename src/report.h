#pragma once

#include "command_line.h"
#include "error_lines.h"
#include "pair.h"
#include "platform/file_system.h"
#include "run_options.h"
#include "textio/text_writer.h"

#include <cstddef>
#include <initializer_list>
#include <span>

namespace layerstamp {

/// Standard output: with the functions below, the one place that knows the
/// tool's messages, the command line's too, and the exit status that what
/// it was told implies. In a verbose run each message
/// is followed by its reason on standard error, and the run by a summary.
class report {
public:
    report(platform::file_system& fs, std::span<platform::store_byte> buffer, error_lines& errors,
           const run_options& options);

    /// The file that standard output writes to, if a file.
    const platform::file_identity& file() const { return out_.file; }
    /// The lines on standard error, which a pair's interruption adds to.
    const error_lines& errors() const { return errors_; }

    /// Says that no list could be opened: `name` is the one that led to
    /// something, or the last tried; where none led to anything, the
    /// reason names every spelling `tried` and the working directory.
    void list_not_found(const char* name, platform::io_result why,
                        std::span<const char* const> tried);
    void list_unreadable(const char* name, platform::io_result why);
    void layer_name_too_long(list_word layer_name);
    /// Warns, on standard error, that the list begins with the byte order
    /// mark an editor may have saved: its three bytes stay in the layer name.
    void list_begins_with_byte_order_mark(const char* name);
    /// Shows the list's names from now on as the platform reads them; with
    /// -v, says what they are read as, where the platform says.
    void names_read_as(const char* name, const platform::name_reading& reading);
    void no_output_name(list_word infile);
    /// Says that the list's names do not pair up, so that no pair is run:
    /// its last word has no output name, and why that may be, even without
    /// -v, with the ways on.
    void names_do_not_pair_up(const char* name, list_word last_word);
    /// Warns, on standard error, that the list could not be read twice,
    /// so that whether its names pair up was not checked.
    void list_unchecked(const char* name);
    /// In a dry run of a list whose names do not pair up, "IN -> OUT (not
    /// run)" for each pair as its words fall.
    void pair_not_run(const pair_names& pair);
    /// The messages of a pair's outcome: the input's first, then the
    /// output's; in a dry run, "IN -> OUT" for a pair that would be stamped,
    /// and "OUT would be left empty" for an output that a missing input
    /// would leave empty.
    void pair(const pair_names& pair, const pair_outcome& outcome);

    /// Writes out what is buffered, and returns the run's exit status; a
    /// standard output that cannot take it is itself a failure of the run.
    int finish();

private:
    void say(std::string_view message, int status);
    void say(std::string_view name, std::string_view message, int status);
    void say(list_word name, std::string_view message, int status);
    void raise(int status);
    void explain(std::initializer_list<line_part> line);
    void explain(list_word name, std::string_view why, std::string_view more = {});
    void explain(list_word name, platform::io_result why);
    void explain_list(const char* name, platform::io_result why);
    void explain_kept(list_word outfile, kept_match kept);
    void explain_guess(list_word name, std::string_view what);
    void summarise();

    platform::file_system& fs_;
    textio::console_stream out_;
    error_lines& errors_;
    run_options options_;
    int status_;
    bool line_open_ = false;  // the last byte written is no line end
    struct {
        std::size_t stamped = 0;
        std::size_t inputs_not_found = 0;
        std::size_t outputs_not_written = 0;
        std::size_t read_failures = 0;
        std::size_t names_too_long = 0;
    } counts_;
};

/// Says on standard error that no run took place because the memory for
/// its buffers could not be had; returns the exit status.
int report_no_memory(error_lines& errors);

/// Says on standard error that no run took place because standard output
/// writes to the list itself; returns the exit status.
int report_list_is_standard_output(error_lines& errors);

/// Says on standard error why an option of the command line is refused,
/// and how to ask for the help; returns the exit status.
int report_refused_option(error_lines& errors, const argument& refused);

/// Warns, on standard error, of a word of the command line that the run
/// ignores; one that `names_a_file` may be a list, read by --list.
void report_ignored_word(error_lines& errors, std::string_view word, bool names_a_file);

}  // namespace layerstamp
