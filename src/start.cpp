#include "start.h"

#include "command_line.h"
#include "error_lines.h"
#include "exit_status.h"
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

constexpr std::string_view usage =
    " [OPTION]...\n"
    "Stamps a layer name onto copies of DOS text files, as the control list\n"
    "specfil.lst in the current directory says: its first word is the layer\n"
    "name, and the words after it come in pairs, an input file name and an\n"
    "output file name. Each output becomes one line holding the layer name,\n"
    "followed by the input's text, with CR LF line ends. An input that is\n"
    "missing leaves its output empty. Messages go to standard output.\n"
    "\n"
    "  -n, --dry-run  say what a run would do, creating and writing no file:\n"
    "                 'IN -> OUT' for each pair that would be stamped, 'OUT\n"
    "                 would be left empty' for an output whose input is\n"
    "                 missing, and the messages a run would give\n"
    "  -v, --verbose  after each message, its reason on standard error, and\n"
    "                 at the end a count of what was done\n"
    "  -h, -?, --help show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Long options may be shortened to any prefix that names one option alone,\n"
    "short ones bundled (-nv), and '--' ends the options. On Windows and DOS\n"
    "/?, /H, /N and /V work too. The list is always specfil.lst: any other\n"
    "word on the command line is ignored, with a warning on standard error.\n"
    "\n"
    "Exit status: 0 when every pair was stamped and nothing was reported,\n"
    "1 when a message was written or standard output failed, 2 when no run\n"
    "took place: the list cannot be opened, its layer name is too long, an\n"
    "option is refused, standard output is the list, or memory is short.\n"
    "\n"
    "The manual: man layerstamp (layerstamp.txt beside layerstamp.exe, LSTAMP.TXT\n"
    "beside LSTAMP.COM).\n";

constexpr std::string_view version =
    "layerstamp " LAYERSTAMP_VERSION
    "\n"
    "Copyright (c) 2026 the layerstamp developers\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// "; try 'layerstamp --help'", in the name the tool is started by.
constexpr std::string_view try_help = "; try '";
constexpr std::string_view help_option = " --help'";

// Writes the help or the version to standard output; a failure to write it
// is said on standard error, as a run's failure on standard output is not.
int show(textio::file_system& fs, error_lines& errors,
         std::initializer_list<std::string_view> text) {
    std::array<char, 4096> buffer{};
    textio::text_writer out = textio::open_console(fs, buffer).stream;
    for (const std::string_view part : text) write_native(out, part);
    const textio::io_result written = out.close();
    if (written.ok()) return exit_ok;
    std::array<char, 256> room{};
    errors.line({"write error: ", reason_words(written, room)});
    return exit_reported;
}

int refuse(error_lines& errors, const argument& refused) {
    switch (refused.why) {
    case refusal::none:
    case refusal::unknown_option:
    case refusal::unknown_short:  // as getopt says it, which names a letter '-' too
        errors.begin_line();
        errors.add(refused.why == refusal::unknown_short ? "invalid option -- "
                                                         : "unknown option ");
        errors.add_quoted(refused.text);
        errors.add(try_help);
        errors.add(textio::platform::chosen.command_name);
        errors.add(help_option);
        errors.end_line();
        break;
    case refusal::ambiguous:
        errors.begin_line();
        errors.add("option ");
        errors.add_quoted(refused.text);
        errors.add(" is ambiguous; possibilities:");
        for (const option_spelling& spelling : option_spellings) {
            if (!spelling.long_name.starts_with(long_option_prefix(refused.text))) continue;
            errors.add(" '--");
            errors.add(spelling.long_name);
            errors.add("'");
        }
        errors.end_line();
        break;
    case refusal::takes_no_value:
        for (const option_spelling& spelling : option_spellings) {
            if (spelling.which == refused.which)
                errors.line({"option '--", spelling.long_name, "' takes no value", try_help,
                             textio::platform::chosen.command_name, help_option});
        }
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

int start(std::span<const char* const> args, textio::file_system& fs) {
    const command_line asked = parse_command_line(args);
    error_lines errors(fs);
    switch (asked.act) {
    case command_line::action::help:
        return show(fs, errors, {"Usage: ", textio::platform::chosen.command_name, usage});
    case command_line::action::version: return show(fs, errors, {version});
    case command_line::action::refuse: return refuse(errors, asked.refused);
    case command_line::action::run: break;
    }
    warn_of_ignored_words(args, errors);
    return run(fs, errors, {asked.dry_run ? run_mode::dry_run : run_mode::stamp, asked.verbose});
}

}  // namespace layerstamp
