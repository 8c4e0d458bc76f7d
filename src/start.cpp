#include "start.h"

#include "buffer_plan.h"
#include "command_line.h"
#include "error_lines.h"
#include "exit_status.h"
#include "report.h"
#include "run.h"
#include "textio/text_writer.h"

#include <array>
#include <initializer_list>
#include <string_view>

#ifndef LAYERSTAMP_VERSION
#error "the build defines LAYERSTAMP_VERSION"
#endif

namespace layerstamp {
namespace {

// The help, within 24 lines of 79 columns (a DOS screen, which keeps
// nothing that scrolls away): the options' lines come from their table.
constexpr std::string_view about =
    " [OPTION]...\n"
    "Stamps a layer name onto copies of DOS text files, as the control list\n"
    "specfil.lst in the current directory says: its first word is the layer\n"
    "name, then pairs of words, an input file name and an output file name.\n"
    "Each output becomes a line holding the layer name, then the input's text,\n"
    "with CR LF line ends; a missing input leaves its output empty.\n"
    "\n";
constexpr std::string_view after_options =
    "\n"
    "Long options may be cut to a prefix that names one alone, short ones\n"
    "bundled (-nv), '--' ends the options, and any other word is ignored.\n"
    "\n"
    "Exit status: 0 when every pair was stamped and nothing was reported;\n"
    "1 when a message was written or standard output failed; 2 when no run\n"
    "took place: the list cannot be opened, its names do not pair up, its\n"
    "layer name is too long, an option is refused, standard output is the\n"
    "list, or memory is short.\n"
    "The manual: ";
// Where each option's words begin: after "  -n, --dry-run  /N  ".
constexpr std::size_t help_column = 21;

constexpr std::string_view version =
    "layerstamp " LAYERSTAMP_VERSION
    "\n"
    "Copyright (c) 2026 the layerstamp developers\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// "; try 'layerstamp --help'", in the name the tool is started by.
constexpr std::string_view try_help = "; try '";
// As the platform's users ask for help.
constexpr std::string_view help_option =
    platform::chosen.dos_option_spellings ? " /?'" : " --help'";

// An option's lines of the help: its spellings (and, on a platform that
// has them, its DOS one), then its words, each further line under the first.
void write_option(textio::text_writer& out, const option_row& row) {
    std::array<char, help_column> spaces{};
    spaces.fill(' ');
    std::array<char, help_column> spellings = spaces;
    const char gnu[] = {'-', row.short_name, ',', ' ', '-', '-'};
    std::copy(std::begin(gnu), std::end(gnu), spellings.begin() + 2);
    std::copy(row.long_name.begin(), row.long_name.end(), spellings.begin() + 2 + sizeof gnu);
    if (platform::chosen.dos_option_spellings) {
        spellings[help_column - 4] = '/';
        spellings[help_column - 3] = row.dos_letter;
    }
    std::string_view lead(spellings.data(), spellings.size());
    for (std::string_view words = row.help; !words.empty();) {
        const std::size_t end = std::min(words.find('\n'), words.size());
        write_native(out, lead);
        write_native(out, words.substr(0, end));
        write_native(out, "\n");
        words.remove_prefix(std::min(end + 1, words.size()));
        lead = {spaces.data(), spaces.size()};
    }
}

void write_help(textio::text_writer& out) {
    for (const std::string_view part :
         {std::string_view("Usage: "), platform::chosen.command_name, about})
        write_native(out, part);
    for (const option_row& row : options) write_option(out, row);
    for (const std::string_view part :
         {after_options, platform::chosen.manual, std::string_view("\n")})
        write_native(out, part);
}

void write_version(textio::text_writer& out) { write_native(out, version); }

// Writes the help or the version to standard output; a failure to write it
// is said on standard error, as a run's failure on standard output is not.
int show(platform::file_system& fs, error_lines& errors, void (*write)(textio::text_writer&)) {
    const buffer_plan buffers;
    if (!buffers.taken()) return report_no_memory(errors);
    textio::text_writer out = textio::open_console(fs, buffers.console()).stream;
    write(out);
    const platform::io_result written = out.close();
    if (written.ok()) return exit_ok;
    std::array<char, 256> room{};
    errors.line({"write error: ", reason_words(written, room)});
    return exit_reported;
}

int refuse(error_lines& errors, const argument& refused) {
    switch (refused.why) {
    case refusal::unknown_option:
    case refusal::unknown_short:  // as getopt says it, which names a letter '-' too
        errors.begin_line();
        errors.add(refused.why == refusal::unknown_short ? "invalid option -- "
                                                         : "unknown option ");
        errors.add_quoted(refused.text);
        errors.add(try_help);
        errors.add(platform::chosen.command_name);
        errors.add(help_option);
        errors.end_line();
        break;
    case refusal::ambiguous:
        errors.begin_line();
        errors.add("option ");
        errors.add_quoted(refused.text);
        errors.add(" is ambiguous; possibilities:");
        for (const option_row& row : options) {
            if (!row.long_name.starts_with(long_option_prefix(refused.text))) continue;
            errors.add(" '--");
            errors.add(row.long_name);
            errors.add("'");
        }
        errors.end_line();
        break;
    case refusal::takes_no_value:
        errors.line({"option '--", row_of(refused.which).long_name, "' takes no value", try_help,
                     platform::chosen.command_name, help_option});
        break;
    }
    return exit_no_run;
}

// One warning for each word the run ignores, before it opens anything.
void warn_of_ignored_words(std::span<const char* const> args, error_lines& errors) {
    argument_reader reader(args, platform_option_style);
    for (argument arg = reader.next(); arg.what != argument::kind::end; arg = reader.next()) {
        if (arg.what != argument::kind::word) continue;
        errors.begin_line();
        errors.add("ignoring ");
        errors.add_quoted(arg.text);
        errors.add(": the list is always specfil.lst in the current directory");
        errors.end_line();
    }
}

}  // namespace

int start(std::span<const char* const> args, platform::file_system& fs) {
    const command_line asked = parse_command_line(args);
    error_lines errors(fs);
    switch (asked.act) {
    case command_line::action::help: return show(fs, errors, write_help);
    case command_line::action::version: return show(fs, errors, write_version);
    case command_line::action::refuse: return refuse(errors, asked.refused);
    case command_line::action::run: break;
    }
    warn_of_ignored_words(args, errors);
    return run(fs, errors, asked.run);
}

}  // namespace layerstamp
