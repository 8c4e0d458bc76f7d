#include "command_line.h"

namespace layerstamp {

command_line parse_command_line(std::span<const char* const> args) {
    bool help = false;
    bool version = false;
    bool dry_run = false;
    for (const char* const arg : args) {
        const std::string_view word = arg;
        if (word == "--") break;
        if (word == "-h" || word == "--help" || word == "/?") {
            help = true;
        } else if (word == "--version") {
            version = true;
        } else if (word == "-n" || word == "--dry-run") {
            dry_run = true;
        } else if (word.starts_with('-')) {
            return {request::unknown_option, word};
        }
    }
    if (help) return {request::help, {}};
    if (version) return {request::version, {}};
    return {dry_run ? request::dry_run : request::stamp, {}};
}

}  // namespace layerstamp
