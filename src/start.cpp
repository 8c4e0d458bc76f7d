#include "start.h"

#include "buffer_plan.h"
#include "command_line.h"
#include "error_lines.h"
#include "exit_status.h"
#include "help.h"
#include "report.h"
#include "run.h"
#include "textio/text_writer.h"

#include <array>

namespace layerstamp {
namespace {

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

// One warning for each word the run ignores, before it opens anything: a
// word that names a file may be a list meant for --list.
void warn_of_ignored_words(std::span<const char* const> args, platform::file_system& fs,
                           error_lines& errors) {
    argument_reader reader(args, platform_option_style);
    for (argument arg = reader.next(); arg.what != argument::kind::end; arg = reader.next()) {
        if (arg.what != argument::kind::word) continue;
        const platform::entry found =
            platform::retry_interrupted([&] { return fs.look(arg.text.data()); });
        report_ignored_word(errors, arg.text,
                            found.ok() && found.kind == platform::entry_kind::file);
    }
}

}  // namespace

int start(std::span<const char* const> args, platform::file_system& fs) {
    const command_line asked = parse_command_line(args);
    error_lines errors(fs);
    switch (asked.act) {
    case command_line::action::help: return show(fs, errors, write_help);
    case command_line::action::version: return show(fs, errors, write_version);
    case command_line::action::refuse: return report_refused_option(errors, asked.refused);
    case command_line::action::run: break;
    }
    warn_of_ignored_words(args, fs, errors);
    return run(fs, errors, asked.run);
}

}  // namespace layerstamp
