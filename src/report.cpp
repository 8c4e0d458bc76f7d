#include "report.h"

#include "exit_status.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace layerstamp {
namespace {

constexpr std::string_view list_missing = "SPECFIL.LST not found";
constexpr std::string_view list_cannot_be_read = "SPECFIL.LST Cannot be Read\n";
constexpr std::string_view name_too_long = " Name Too Long\n";
constexpr std::string_view not_found = " Not Found\n";
constexpr std::string_view cannot_be_written = " Cannot be Written\n";
constexpr std::string_view cannot_be_read = " Cannot be Read\n";
constexpr std::string_view has_no_output_name = " Has No Output Name\n";
// Between the names of a pair that a dry run finds would be stamped.
constexpr std::string_view would_stamp = " -> ";
constexpr std::string_view line_end = "\n";
// Follows a name that was too long for its buffer and shows elided.
constexpr std::string_view elision = "...";

constexpr std::string_view no_memory =
    "layerstamp: not enough memory for the buffers of a run; nothing done\n";
constexpr std::string_view list_is_standard_output =
    "layerstamp: standard output is the list itself, which would read its own "
    "messages as pairs; nothing done\n";

// One line on standard error, written at once.
int refuse_run(textio::file_system& fs, std::string_view line) {
    std::array<char, 256> buffer{};
    textio::text_writer error = textio::open_error_console(fs, buffer);
    error.write(line);
    error.close();
    return exit_no_run;
}

}  // namespace

console::console(textio::file_system& fs, std::span<char> buffer)
    : out_(textio::open_console(fs, buffer)), status_(exit_ok) {}

void console::list_not_found() { say(list_missing, exit_no_run); }

void console::list_unreadable() { say(list_cannot_be_read, exit_reported); }

void console::layer_name_too_long(list_word layer_name) {
    say(layer_name, name_too_long, exit_no_run);
}

void console::no_output_name(list_word infile) { say(infile, has_no_output_name, exit_reported); }

void console::pair(const pair_names& pair, const pair_outcome& outcome, run_mode mode) {
    switch (outcome.input) {
    case input_fate::read: break;
    case input_fate::name_too_long: say(pair.infile, name_too_long, exit_reported); break;
    case input_fate::not_opened: say(pair.infile, not_found, exit_reported); break;
    case input_fate::read_failed: say(pair.infile, cannot_be_read, exit_reported); break;
    }
    switch (outcome.output) {
    case output_fate::written:
    case output_fate::not_tried: break;
    case output_fate::name_too_long: say(pair.outfile, name_too_long, exit_reported); break;
    case output_fate::not_opened:
    case output_fate::kept:
    case output_fate::write_failed: say(pair.outfile, cannot_be_written, exit_reported); break;
    }
    if (mode == run_mode::dry_run && outcome.input == input_fate::read &&
        outcome.output == output_fate::written) {
        say(pair.infile, would_stamp, exit_ok);
        say(pair.outfile, line_end, exit_ok);
    }
}

int console::finish() {
    if (!out_.stream.close().ok()) raise(exit_reported);
    return status_;
}

void console::say(std::string_view message, int status) {
    out_.stream.write(message);
    raise(status);
}

void console::say(list_word name, std::string_view message, int status) {
    out_.stream.write(name_of(name.name));
    if (name.too_long) out_.stream.write(elision);
    say(message, status);
}

void console::raise(int status) { status_ = std::max(status_, status); }

int report_no_memory(textio::file_system& fs) { return refuse_run(fs, no_memory); }

int report_list_is_standard_output(textio::file_system& fs) {
    return refuse_run(fs, list_is_standard_output);
}

}  // namespace layerstamp
