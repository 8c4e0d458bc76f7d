/*
 * Checks the command line parser by tables: a row holds the arguments and a short text of what
 * they should ask for. `asked_for` turns the parser's result into the same kind of text, so one
 * string comparison covers the action, the run's settings and the reason for a refusal. Two tables
 * try the option styles, one with DOS spellings and one without, and a third is matched against
 * the program's own option table. The last test goes below the parser and steps through
 * `argument_reader` directly.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace layerstamp {
namespace {

// What a command line asks for, spelled for a table: "run", "run -n -v",
// "run -u -l a.lst", "help", "version", "refuse unknown --bogus", "refuse
// ambiguous --ve", "refuse needs list".
std::string asked_for(const command_line& asked) {
    // Help and version return at once, so settings gathered before them do not show: `--dry-run
    // --help` is expected as plain "help".
    switch (asked.act) {
    case command_line::action::help: return "help";
    case command_line::action::version: return "version";
    case command_line::action::run:
        // The settings are appended in a fixed order, whatever order the arguments had, so `-v -n`
        // and `-nv` both give "run -n -v". An expected text must keep to the order -n, -v, -u, -l.
        // A null `list_name` means that no list was named.
        return std::string("run") + (asked.run.mode == run_mode::dry_run ? " -n" : "") +
               (asked.run.verbose ? " -v" : "") + (asked.run.run_unpaired ? " -u" : "") +
               (asked.run.list_name != nullptr ? std::string(" -l ") + asked.run.list_name : "");
    case command_line::action::refuse: break;
    }
    // For an option that is not recognised this holds the argument as typed, such as `--ver=1`
    // with its value, but for a bad letter in a cluster just that letter: `-nxh` gives "x".
    const std::string text(asked.refused.text);
    switch (asked.refused.why) {
    case refusal::unknown_option: return "refuse unknown " + text;
    case refusal::unknown_short: return "refuse letter " + text;
    case refusal::ambiguous: return "refuse ambiguous " + text;
    case refusal::takes_no_value:
        // The name comes from the option's row and not from what was typed, so the abbreviation
        // `--dry=` is expected as "refuse value dry-run". This also checks that the prefix was
        // resolved to the right option.
        return "refuse value " + std::string(row_of(asked.refused.which).long_name);
    case refusal::needs_value:
        return "refuse needs " + std::string(row_of(asked.refused.which).long_name);
    }
    // Reached when `why` matches none of the cases above. No table expects this text, so a new
    // reason without its own case fails the comparison.
    return "refuse ?";
}

TEST(command_line, reads_options_in_order_with_gnu_rules) {
    // The arguments are listed without a program name: an empty list is a plain run.
    const struct {
        std::vector<const char*> args;
        const char* asked;
    } cases[] = {
        {{}, "run"},
        {{"list.txt", "LAYER"}, "run"},
        {{"-n"}, "run -n"},
        {{"x", "--dry-run"}, "run -n"},
        {{"-v", "-n"}, "run -n -v"},
        {{"-nv"}, "run -n -v"},
        {{"-vn", "--verbose"}, "run -n -v"},
        {{"-h"}, "help"},
        {{"-?"}, "help"},
        {{"/?"}, "help"},
        {{"-V"}, "version"},
        {{"--version"}, "version"},
        // The first of help, version and a refusal decides.
        {{"--dry-run", "--help"}, "help"},
        {{"--version", "--help"}, "version"},
        {{"--help", "--version"}, "help"},
        {{"-nV", "-h"}, "version"},
        {{"--help", "--bogus", "-x"}, "help"},
        {{"--bogus", "--help"}, "refuse unknown --bogus"},
        {{"-nxh"}, "refuse letter x"},
        {{"-N"}, "refuse letter N"},
        // Prefixes that name one option alone, and those that name two.
        {{"--dry"}, "run -n"},
        {{"--d", "--verb"}, "run -n -v"},
        {{"--h"}, "help"},
        {{"--vers"}, "version"},
        {{"--v"}, "refuse ambiguous --v"},
        {{"--ver=1"}, "refuse ambiguous --ver=1"},
        {{"--hx"}, "refuse unknown --hx"},
        {{"--help-me"}, "refuse unknown --help-me"},
        {{"--versions"}, "refuse unknown --versions"},
        {{"--=x"}, "refuse unknown --=x"},
        {{"--help=yes"}, "refuse value help"},
        {{"--dry=", "-h"}, "refuse value dry-run"},
        // "--" ends the options; "-" alone is a word, as is a path.
        {{"--", "--bogus", "-h"}, "run"},
        {{"-n", "--", "--version"}, "run -n"},
        {{"-", "/tmp/x", "/N"}, "run"},
        // A value after '=', joined to its letter, or in the next argument,
        // whatever that is, as getopt takes it; none, or an empty one, is
        // refused.
        {{"-l", "a.lst"}, "run -l a.lst"},
        {{"-la.lst"}, "run -l a.lst"},
        {{"-nl", "a.lst", "-v"}, "run -n -v -l a.lst"},
        {{"-ln"}, "run -l n"},
        {{"--list=a.lst"}, "run -l a.lst"},
        {{"--list", "a.lst"}, "run -l a.lst"},
        {{"--li=x=y"}, "run -l x=y"},
        {{"-l", "--help"}, "run -l --help"},
        {{"-l", "a", "--list", "b"}, "run -l b"},
        {{"-u", "--unp"}, "run -u"},
        {{"--list"}, "refuse needs list"},
        {{"-nl"}, "refuse needs list"},
        {{"--list="}, "refuse needs list"},
        {{"-l", ""}, "refuse needs list"},
        {{"--", "-l", "x"}, "run"},
    };
    for (const auto& c : cases) {
        // In this style a slash does not start an option, so `/N` is passed over as a word; `/?`
        // is the exception and still asks for help.
        EXPECT_EQ(asked_for(parse_command_line(c.args, option_style::gnu)), c.asked)
            << ::testing::PrintToString(c.args);
    }
}

// Slash options ignore case, so `/V` is verbose here while `-V` is version, and version has the
// letter R instead. Slash letters do not cluster either: `/NV` is refused, though `-nv` is read as
// two options.
TEST(command_line, reads_dos_spellings_where_the_platform_has_them) {
    const struct {
        std::vector<const char*> args;
        const char* asked;
    } cases[] = {
        {{"/?"}, "help"},
        {{"/h"}, "help"},
        {{"/H", "/R"}, "help"},
        {{"/n"}, "run -n"},
        {{"/N", "-v"}, "run -n -v"},
        {{"/v", "/n"}, "run -n -v"},
        {{"/V"}, "run -v"},
        {{"/r"}, "version"},
        {{"/R", "/?"}, "version"},
        {{"/x"}, "refuse unknown /x"},
        {{"/NV"}, "refuse unknown /NV"},
        {{"/"}, "run"},
        {{"list.txt", "--dry"}, "run -n"},
        {{"/L:a.lst"}, "run -l a.lst"},
        {{"/l", "a.lst", "/u"}, "run -u -l a.lst"},
        {{"/L:"}, "refuse needs list"},
        {{"/L"}, "refuse needs list"},
        {{"/N:x"}, "refuse unknown /N:x"},
        {{"/LA"}, "refuse unknown /LA"},
    };
    for (const auto& c : cases) {
        // GNU spellings must go on working beside the DOS ones, which is why rows such as `/N -v`
        // mix the two.
        EXPECT_EQ(asked_for(parse_command_line(c.args, option_style::gnu_and_dos)), c.asked)
            << ::testing::PrintToString(c.args);
    }
}

// Each row of the table in each of its spellings, with what it asks for;
// a new row must have its line here.
TEST(command_line, every_option_row_is_read_in_each_of_its_spellings) {
    // An inner list is one whole command line, so an option whose value stands apart takes two
    // strings, as in `-l x`.
    const struct {
        option which;
        std::vector<std::vector<const char*>> spellings;
        const char* asked;
    } rows[] = {
        {option::dry_run, {{"-n"}, {"--dry-run"}, {"/N"}, {"/n"}}, "run -n"},
        {option::verbose, {{"-v"}, {"--verbose"}, {"/V"}, {"/v"}}, "run -v"},
        {option::unpaired, {{"-u"}, {"--unpaired"}, {"/U"}, {"/u"}}, "run -u"},
        {option::list, {{"-l", "x"}, {"--list=x"}, {"/L:x"}, {"/l", "x"}}, "run -l x"},
        {option::help, {{"-h"}, {"--help"}, {"/?"}, {"/h"}}, "help"},
        {option::version, {{"-V"}, {"--version"}, {"/R"}, {"/r"}}, "version"},
    };
    // The loop runs over the parser's table and not over `rows`, so that an option added there but
    // forgotten here is noticed.
    for (const option_row& row : option_table) {
        SCOPED_TRACE(row.long_name);
        const auto* found = std::find_if(std::begin(rows), std::end(rows),
                                         [&](const auto& r) { return r.which == row.which; });
        // This has to be an ASSERT, which leaves the test: `found` is dereferenced just below and
        // must not be the end pointer.
        ASSERT_NE(found, std::end(rows)) << "an option row without its spellings here";
        for (const std::vector<const char*>& args : found->spellings) {
            EXPECT_EQ(asked_for(parse_command_line(args, option_style::gnu_and_dos)), found->asked)
                << ::testing::PrintToString(args);
        }
    }
}

TEST(command_line, tells_the_words_it_ignores_from_the_options) {
    // `-nv` is one argument but yields two options, while `--` yields nothing and turns the `-h`
    // after it into a word. The empty string at the end checks that an empty argument is handed
    // over as a word and not mistaken for the end.
    const std::vector<const char*> args = {"list.txt", "-nv", "-", "/tmp", "--", "-h", ""};
    argument_reader reader(args, option_style::gnu);
    std::vector<std::string> words;
    std::vector<std::string> options;
    // The end is told by `what` and not by an empty text, since an empty argument has an empty
    // text too.
    for (argument arg = reader.next(); arg.what != argument::kind::end; arg = reader.next()) {
        (arg.what == argument::kind::word ? words : options).emplace_back(arg.text);
    }
    EXPECT_EQ(words, (std::vector<std::string>{"list.txt", "-", "/tmp", "-h", ""}));
    // The text of a short option is its letter without the dash.
    EXPECT_EQ(options, (std::vector<std::string>{"n", "v"}));
}

}  // namespace
}  // namespace layerstamp
