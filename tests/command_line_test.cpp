/*
 * Checks how a command line is parsed, mostly through tables that pair arguments with a short
 * phrase for the expected outcome. `asked_for` turns each parsed `command_line` into such a
 * phrase, so one string comparison covers the action, the run options and the refusal together.
 * Two further tests drive `argument_reader` directly: one takes its cases from the `options` rows
 * themselves, so a new row is tested without a new case, and the other checks how words and
 * options are told apart.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace layerstamp {
namespace {

// What a command line asks for, spelled for a table: "run", "run -n -v",
// "help", "version", "refuse unknown --bogus", "refuse ambiguous --ve".
std::string asked_for(const command_line& asked) {
    // Help, version and run return from here; a refusal alone leaves the switch and is spelled out
    // below.
    switch (asked.act) {
    case command_line::action::help: return "help";
    case command_line::action::version: return "version";
    case command_line::action::run:
        // The flags are spelled in a fixed order, so "-v -n" and "-nv" both give "run -n -v".
        return std::string("run") + (asked.run.mode == run_mode::dry_run ? " -n" : "") +
               (asked.run.verbose ? " -v" : "");
    case command_line::action::refuse: break;
    }
    const std::string text(asked.refused.text);
    // For a bad short option the text is the letter alone, so "-nxh" gives "refuse letter x". A
    // value given to an option that takes none is reported by the row's full name instead, so
    // "--dry=" gives "refuse value dry-run".
    switch (asked.refused.why) {
    case refusal::unknown_option: return "refuse unknown " + text;
    case refusal::unknown_short: return "refuse letter " + text;
    case refusal::ambiguous: return "refuse ambiguous " + text;
    case refusal::takes_no_value:
        return "refuse value " + std::string(row_of(asked.refused.which).long_name);
    }
    // No table expects this phrase, so a reason outside the cases above fails the test that met
    // it.
    return "refuse ?";
}

// The first deciding argument ends the matter, even within a cluster: in "-nxh" the `x` is refused
// and the `h` brings no help. A prefix must fit one long name alone: "--vers" fits version, while
// "--v" fits verbose too. "/?" asks for help even in this style, but "/N" is a plain word.
TEST(command_line, reads_options_in_order_with_gnu_rules) {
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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asked_for(parse_command_line(c.args, option_style::gnu)), c.asked)
            << ::testing::PrintToString(c.args);
    }
}

// A DOS letter counts in either case, unlike a short option: "/V" is verbose where "-V" is
// version, which is "/r" here. Letters do not cluster, so "/NV" is refused whole, and "/" alone is
// a word.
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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(asked_for(parse_command_line(c.args, option_style::gnu_and_dos)), c.asked)
            << ::testing::PrintToString(c.args);
    }
}

// An option is one row: each row's spellings reach the parser, and the
// help names them all.
TEST(command_line, every_option_row_is_read_in_each_of_its_spellings) {
    for (const option_row& row : options) {
        SCOPED_TRACE(row.long_name);
        const std::string short_spelling = std::string("-") + row.short_name;
        const std::string long_spelling = "--" + std::string(row.long_name);
        const std::string dos_spelling = std::string("/") + row.dos_letter;
        for (const std::string& spelled : {short_spelling, long_spelling, dos_spelling}) {
            // The vector holds a pointer into `spelled`, which outlives the reader made from it.
            const std::vector<const char*> args = {spelled.c_str()};
            argument_reader reader(args, option_style::gnu_and_dos);
            const argument read = reader.next();
            EXPECT_EQ(read.what, argument::kind::option) << spelled;
            EXPECT_EQ(read.which, row.which) << spelled;
        }
        // What a run option sets is set, and nothing else.
        const std::vector<const char*> args = {long_spelling.c_str()};
        // Rows without `sets` must lead to an action other than run. For the others, `sets` is
        // applied to default options and both fields are compared, so an option that also changed
        // the other field would fail.
        const command_line asked = parse_command_line(args, option_style::gnu);
        EXPECT_EQ(asked.act == command_line::action::run, row.sets != nullptr);
        if (row.sets != nullptr) {
            run_options expected;
            row.sets(expected);
            EXPECT_EQ(asked.run.mode, expected.mode);
            EXPECT_EQ(asked.run.verbose, expected.verbose);
        }
        // Its words fit beside its spellings in 79 columns.
        std::string_view words = row.help;
        // Walks the help text line by line. For "ab\ncd", `end` is 2 and three bytes go, newline
        // included; then `end` is npos, the length is taken as 2, and the rest goes, which ends
        // the loop.
        for (std::size_t end = words.find('\n'); !words.empty(); end = words.find('\n')) {
            // The spellings take 21 columns, which leaves 58 for each line of words.
            EXPECT_LE(std::min(end, words.size()), 79U - 21U) << words;
            words.remove_prefix(
                std::min(end == std::string_view::npos ? words.size() : end + 1, words.size()));
        }
    }
}

TEST(command_line, tells_the_words_it_ignores_from_the_options) {
    const std::vector<const char*> args = {"list.txt", "-nv", "-", "/tmp", "--", "-h", ""};
    argument_reader reader(args, option_style::gnu);
    std::vector<std::string> words;
    std::vector<std::string> options;
    // Whatever is not a word lands in `options`, so an unexpected kind of argument shows up in the
    // comparison.
    for (argument arg = reader.next(); arg.what != argument::kind::end; arg = reader.next()) {
        (arg.what == argument::kind::word ? words : options).emplace_back(arg.text);
    }
    // "--" appears in neither list, the "-h" after it is a word, and so is an empty argument.
    EXPECT_EQ(words, (std::vector<std::string>{"list.txt", "-", "/tmp", "-h", ""}));
    // The cluster "-nv" comes out as two options, each with its own letter as text.
    EXPECT_EQ(options, (std::vector<std::string>{"n", "v"}));
}

}  // namespace
}  // namespace layerstamp
