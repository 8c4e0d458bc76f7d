// The tool's own lines on standard error, and the words of their reasons.
#include "error_lines.h"
#include "shown_name.h"
#include "support/fake_file_system.h"
#include "support/writer_opening.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>

namespace layerstamp {
namespace {

using platform::io_status;

// A failure foreseen by a dry run reads as the run would give it: in the
// system's words for the code the system gives for a failure of its kind
// (on Linux, glibc's), and in the tool's own where it has none.
TEST(error_lines, every_kind_of_failure_has_words) {
    const struct {
        io_status status;
        const char* own_words;       // with no code from the system
        const char* foreseen_words;  // for the code a dry run foresees
    } kinds[] = {
        {io_status::not_found, "no such file or directory", "No such file or directory"},
        {io_status::refused, "permission denied", "Permission denied"},
        {io_status::directory, "is a directory", "Is a directory"},
        {io_status::no_space, "no space left", "No space left on device"},
        {io_status::no_reader, "nobody reads the pipe", "Broken pipe: nobody reads the pipe"},
        {io_status::interrupted, "interrupted", "Interrupted system call"},
        {io_status::failed, "the system gave no reason", "the system gave no reason"},
        {io_status::ok, "no error", "no error"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.own_words);
        std::array<char, 256> room{};
        EXPECT_EQ(reason_words({kind.status, 0}, room), kind.own_words);
        const platform::io_result foreseen = platform::system_failure(kind.status);
        EXPECT_EQ(foreseen.status, kind.status);
        EXPECT_EQ(reason_words(foreseen, room), kind.foreseen_words);
    }
    // The system's words are shortened to the room there is.
    std::array<char, 4> small{};
    EXPECT_EQ(reason_words({io_status::not_found, ENOENT}, small), "No s");
}

// As coreutils quotes a word it was given.
TEST(error_lines, a_word_given_is_quoted_with_what_cannot_be_shown_escaped) {
    const struct {
        const char* word;
        const char* shown;
    } words[] = {
        {"plain", "'plain'"},
        {"it's", "'it\\'s'"},
        {"a\\b", "'a\\\\b'"},
        {"tab\there", "'tab\\there'"},
        {"a space", "'a space'"},
        {"line\nfeed", "'line\\nfeed'"},
        {"carriage\rreturn", "'carriage\\rreturn'"},
        {"\x01\x7f", "'\\001\\177'"},
        {"\xc3\xa9", "'\xc3\xa9'"},  // a byte above 127 as it is: é whole
        {"", "''"},
        // C1 controls, raw or UTF-8, where a POSIX terminal may take them.
        {"\x9b"
         "31m",
         "'\\233"
         "31m'"},
        {"\xc2\x9b", "'\\302\\233'"},
        {"\xe2\x82\xac", "'\xe2\x82\xac'"},  // the euro sign, whose bytes are no control
    };
    for (const auto& w : words) {
        testing::fake_file_system fs;
        error_lines errors(fs);
        errors.begin_line();
        errors.add_quoted(w.word);
        errors.end_line();
        EXPECT_EQ(fs.standard_error_text, std::string("layerstamp: ") + w.shown + "\n") << w.shown;
    }
}

// A name in a line is shown so that none of its bytes acts on a terminal,
// and no two names look alike: each control byte, and '<', as "<XX>".
TEST(error_lines, a_name_in_a_line_is_shown_with_its_controls_escaped) {
    const struct {
        const char* name;
        bool c1;
        const char* shown;
    } names[] = {
        {"plain.txt", true, "plain.txt"},
        {"\x1b]0;owned\x07.txt", true, "<1B>]0;owned<07>.txt"},
        {"\x1b[31mred", true, "<1B>[31mred"},
        {"back\bspace\x7f", true, "back<08>space<7F>"},
        {"a<1B>.txt", true, "a<3C>1B>.txt"},
        {"csi\x9b"
         "31m",
         true, "csi<9B>31m"},
        {"csi\x9b"
         "31m",
         false,
         "csi\x9b"
         "31m"},
        {"utf8\xc2\x9b"
         "31m",
         true, "utf8<C2><9B>31m"},
        {"caf\xc3\xa9", true, "caf\xc3\xa9"},
        {"\xe2\x82\xac.txt", true, "\xe2\x82\xac.txt"},
        {"cut\xe2\x82", true, "cut\xe2<82>"},
        {"\x82t\x82.txt", false, "\x82t\x82.txt"},               // é in an OEM code page
        {"\xf0\x9f\x98\x80.txt", true, "\xf0\x9f\x98\x80.txt"},  // four bytes, whole
        {"\xe2(\x9b", true, "\xe2(<9B>"},                        // a sequence broken off
        {"\xf5\x80\xc2\xa0", true, "\xf5<80>\xc2\xa0"},          // no lead; a no-break space
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.shown);
        testing::fake_file_system fs;
        std::array<char, 64> buffer{};
        auto writer = testing::open_text_writer(fs, "out.txt", buffer);
        ASSERT_TRUE(writer);
        write_shown(*writer, n.name, n.c1);
        ASSERT_TRUE(writer->close().ok());
        EXPECT_EQ(fs.find("out.txt")->bytes, n.shown);
    }
    testing::fake_file_system fs;
    error_lines errors(fs);
    errors.line({line_part::name("\x1b[2J"), ": ", "why\x07"});
    EXPECT_EQ(fs.standard_error_text, "layerstamp: <1B>[2J: why\x07\n");
}

TEST(error_lines, a_line_is_the_tool_s_name_and_its_parts_written_at_once) {
    testing::fake_file_system fs;
    error_lines errors(fs);
    errors.line({"a.txt", ": ", "why"});
    EXPECT_EQ(fs.standard_error_text, "layerstamp: a.txt: why\n");
    errors.begin_line();
    errors.add("one ");
    errors.add("line\n");  // a line end within a part is the platform's too
    errors.end_line();
    EXPECT_EQ(fs.standard_error_text, "layerstamp: a.txt: why\nlayerstamp: one line\n\n");
}

}  // namespace
}  // namespace layerstamp
