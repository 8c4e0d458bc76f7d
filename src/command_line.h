#pragma once

#include <span>
#include <string_view>

namespace layerstamp {

/// What the command line asks for.
enum class request {
    stamp,           // no option: stamp every pair of the list
    dry_run,         // -n, --dry-run: say what a run would do, change nothing
    help,            // -h, --help, /?
    version,         // --version
    unknown_option,  // any other argument that begins with '-'
};

struct command_line {
    request asked = request::stamp;
    std::string_view unknown;  // the first unknown option, for `unknown_option`
};

/// Reads the arguments that follow the program's name. Arguments that do
/// not begin with '-' are ignored, so that batch files that pass one keep
/// working; "--" ends the options. An unknown option wins over every other,
/// then help, then the version.
command_line parse_command_line(std::span<const char* const> args);

}  // namespace layerstamp
