#include "command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace layerstamp {
namespace {

TEST(command_line, reads_options_and_ignores_other_words) {
    const struct {
        std::vector<const char*> args;
        request asked;
        std::string_view unknown;
    } cases[] = {
        {{}, request::stamp, {}},
        {{"list.txt", "LAYER"}, request::stamp, {}},
        {{"-n"}, request::dry_run, {}},
        {{"x", "--dry-run"}, request::dry_run, {}},
        {{"-h"}, request::help, {}},
        {{"/?"}, request::help, {}},
        {{"--dry-run", "--help"}, request::help, {}},
        {{"--version", "--help"}, request::help, {}},
        {{"--version"}, request::version, {}},
        {{"--help", "--bogus", "-x"}, request::unknown_option, "--bogus"},
        {{"-"}, request::unknown_option, "-"},
        {{"-N"}, request::unknown_option, "-N"},
        {{"--", "--bogus", "-h"}, request::stamp, {}},
        {{"-n", "--", "--version"}, request::dry_run, {}},
        // Words that begin like an option but are none.
        {{"--hx"}, request::unknown_option, "--hx"},
        {{"--help-me"}, request::unknown_option, "--help-me"},
        {{"--versions"}, request::unknown_option, "--versions"},
        {{"-nx"}, request::unknown_option, "-nx"},
    };
    for (const auto& c : cases) {
        const command_line parsed = parse_command_line(c.args);
        EXPECT_EQ(parsed.asked, c.asked) << ::testing::PrintToString(c.args);
        EXPECT_EQ(parsed.unknown, c.unknown);
    }
}

}  // namespace
}  // namespace layerstamp
