#include "start.h"

#include "command_line.h"
#include "exit_status.h"
#include "run.h"
#include "textio/text_writer.h"

#include <array>
#include <string_view>

#ifndef LAYERSTAMP_VERSION
#error "the build defines LAYERSTAMP_VERSION"
#endif

namespace layerstamp {
namespace {

constexpr std::string_view usage =
    "Usage: layerstamp [OPTION]\n"
    "Stamps a layer name onto copies of DOS text files, as the control list\n"
    "specfil.lst in the current directory says: its first word is the layer\n"
    "name, and the words after it come in pairs, an input file name and an\n"
    "output file name. Each output becomes one line holding the layer name,\n"
    "followed by the input's text, with CR LF line ends.\n"
    "\n"
    "  -n, --dry-run  say what a run would do, creating and writing no file\n"
    "  -h, --help     show this help and exit (also /?)\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when every pair was stamped and nothing was reported,\n"
    "1 when a message was written or standard output failed, 2 when no run\n"
    "took place: the list cannot be opened, its layer name is too long, an\n"
    "option is unknown, standard output is the list, or memory is short.\n"
    "\n"
    "The manual: man layerstamp (layerstamp.txt beside layerstamp.exe).\n";

constexpr std::string_view version = "layerstamp " LAYERSTAMP_VERSION "\n";

// Writes one text to standard output or standard error; returns `status`,
// or exit_reported when the text could not be written.
int say(textio::text_writer out, std::string_view text, int status) {
    out.write(text);
    return out.close().ok() ? status : exit_reported;
}

}  // namespace

int start(std::span<const char* const> args, textio::file_system& fs) {
    const command_line asked = parse_command_line(args);
    std::array<char, 256> buffer{};
    switch (asked.asked) {
    case request::stamp: return run(fs, run_mode::stamp);
    case request::dry_run: return run(fs, run_mode::dry_run);
    case request::help: return say(textio::open_console(fs, buffer).stream, usage, exit_ok);
    case request::version: return say(textio::open_console(fs, buffer).stream, version, exit_ok);
    case request::unknown_option: {
        textio::text_writer error = textio::open_error_console(fs, buffer);
        error.write(std::string_view("layerstamp: unknown option '"));
        error.write(asked.unknown);
        error.write(std::string_view("'; try 'layerstamp --help'\n"));
        error.close();
        return exit_no_run;
    }
    }
    return exit_no_run;
}

}  // namespace layerstamp
