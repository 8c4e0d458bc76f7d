#pragma once

#include "platform/platform_config.h"
#include "run_options.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace layerstamp {

enum class option { dry_run, verbose, unpaired, list, help, version };

/// Each option, once: its spellings, its value if it takes one, its line of
/// the help, and what it sets for a run; the parser, the help and the DOS
/// spellings all come from here. A new option is a new row.
struct option_row {
    option which;
    char short_name;             // -n
    std::string_view long_name;  // --dry-run
    char dos_letter;             // /N, in either case, where the platform spells options so
    std::string_view value;      // what the help calls its value ("FILE"); none: it takes none
    std::string_view help;       // what it does, in lines that fit beside the spellings
    // What it sets for a run, from its value if it takes one; none for help
    // and version, which end the command line.
    void (*sets)(run_options&, const char* value);
    std::string_view dos_help = {};  // where the help speaks DOS's words, if they differ
};

// On DOS options are case-free, so that /V is verbose, as -v is, and the
// version, -V, has a letter of its own: /R, its release.
inline constexpr std::array<option_row, 6> option_table{{
    {option::dry_run,
     'n',
     "dry-run",
     'N',
     {},
     "say what a run would do ('IN -> OUT', 'OUT would\n"
     "be left empty' and its messages), writing no file",
     [](run_options& run, const char*) { run.mode = run_mode::dry_run; }},
    {option::verbose,
     'v',
     "verbose",
     'V',
     {},
     "after each message, its reason on standard error,\n"
     "and at the end a count of what was done",
     [](run_options& run, const char*) { run.verbose = true; },
     "after each message, its reason, and at the end a\n"
     "count of what was done"},
    {option::unpaired,
     'u',
     "unpaired",
     'U',
     {},
     "run the pairs though the last word has no pair",
     [](run_options& run, const char*) { run.run_unpaired = true; }},
    {option::list, 'l', "list", 'L', "FILE", "read the list from FILE instead",
     [](run_options& run, const char* file) { run.list_name = file; }},
    {option::help,
     'h',
     "help",
     '?',
     {},
     "show this help and exit (-? too)",
     nullptr,
     "show this help (/H too)"},
    {option::version, 'V', "version", 'R', {}, "show the version and exit", nullptr},
}};

/// The row of an option.
const option_row& row_of(option which);

/// How a platform's users spell options: GNU's alone, or also DOS's
/// (a slash and a row's letter, in either case, and /H), where a word that
/// begins with '/' is an option and never a path.
enum class option_style { gnu, gnu_and_dos };

inline constexpr option_style platform_option_style =
    platform::chosen.dos_option_spellings ? option_style::gnu_and_dos : option_style::gnu;

/// Why the command line cannot be followed.
enum class refusal {
    unknown_option,  // `text` is the option as written: "--bogus", "/x"
    unknown_short,   // `text` is the letter of a bundle that is no option: "x" of "-nx"
    ambiguous,       // `text` is a prefix of more than one long option, as written
    takes_no_value,  // `which` was given a value: "--help=x"
    needs_value,     // `which` takes a value and was given none: "--list" last
};

/// One argument, or one short option of a bundle, as the reader meets it.
struct argument {
    enum class kind { option, word, refused, end } what = kind::end;
    option which = option::help;  // for `option`, `takes_no_value` and `needs_value`
    refusal why{};                // for `refused`, and only read there
    std::string_view text;        // the word, or the option as written
    const char* value = nullptr;  // for an option that takes one: its value, whole
};

/// Reads the arguments that follow the program's name, in order, with GNU
/// getopt_long's rules: short options may be bundled (`-nv`), a long option
/// may be abbreviated to any prefix that names it alone (`--dry`), and "--" ends
/// the options. An option that takes a value has it after '=' (`--list=a`),
/// or joined to its letter (`-la`, `/L:a`), or else in the next argument.
/// Every other argument is a word, which the tool ignores.
class argument_reader {
public:
    argument_reader(std::span<const char* const> args, option_style style);
    argument next();

private:
    argument read_long(std::string_view spelled);
    argument read_dos(std::string_view spelled);
    argument with_next_value(const option_row& row, std::string_view spelled);

    std::span<const char* const> args_;
    option_style style_;
    std::size_t index_ = 0;
    std::string_view bundle_;  // short options still to read from one argument
    bool options_ended_ = false;
};

/// What the command line asks for: a run with its options, the help, the
/// version, or nothing, for a refused option.
struct command_line {
    enum class action { run, help, version, refuse } act = action::run;
    run_options run;
    argument refused;  // for `refuse`: the option and why
};

/// Reads the whole command line. Options are taken in order: the first
/// help, version or refused option decides, and what follows is not read.
command_line parse_command_line(std::span<const char* const> args,
                                option_style style = platform_option_style);

/// The name of a long option as written, without its dashes and value:
/// "dry" for "--dry=1".
std::string_view long_option_prefix(std::string_view spelled);

}  // namespace layerstamp
