/*
 * Feeds in-memory lists to read_word until it reports the end or an error, and compares the whole
 * sequence of results with an expected one. Each result is turned into a short string, so one
 * vector comparison checks the words, their order, how the list ended and when the end-of-file
 * indicator rose. Ordinary lists come from a table, and failing reads have a test of their own.
 */
#include "word_reader.h"
#include "support/fake_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace layerstamp {
namespace {

using testing::fake_file_system;

// Each read of a list, written as what it found and, after "|", "eof" when
// the read left the end-of-file indicator raised: "w:name", "long:first31",
// "none", "error".
std::vector<std::string> read_words(const std::string& list_bytes,
                                    std::optional<std::size_t> read_error_at = std::nullopt) {
    fake_file_system fs;
    fs.add("specfil.lst", list_bytes).read_error_at = read_error_at;
    // Seven bytes is less than most lists here, so words have to survive crossing from one buffer
    // load to the next. Both buffers are declared before the stream and so outlive it.
    std::vector<char> load(7);
    std::vector<char> spare(7);
    auto list = std::move(*textio::open_text_reader(fs, "specfil.lst", load, spare).stream);
    std::vector<std::string> reads;
    for (;;) {
        name_buffer word;
        // The filler shows whether a read wrote to the buffer: a read that finds nothing must
        // leave the first '#' in place, or the result becomes "none, but stored".
        word.fill('#');
        const word_result found = read_word(list, word);
        std::string seen;
        switch (found) {
        case word_result::word: seen = "w:" + std::string(word.data()); break;
        case word_result::too_long: seen = "long:" + std::string(word.data()); break;
        case word_result::none: seen = word[0] == '#' ? "none" : "none, but stored"; break;
        case word_result::read_error: seen = "error"; break;
        }
        // Asked after every read, since a last word that runs into the end of the list raises the
        // indicator itself, while one followed by a separator leaves that to the next read.
        if (list.eof()) seen += "|eof";
        reads.push_back(seen);
        // A word that is too long does not stop the loop, so the reads after it show where the
        // reader resumed.
        if (found == word_result::none || found == word_result::read_error) return reads;
    }
}

// The longest name that fits. It must stay above word_cases, whose initializers use it, because
// objects in one source file are initialized in order.
const std::string thirty_one(31, 'n');

// The expected reads include the final "none". With thirty_one + "tail x", the 35-byte word gives
// its first 31 bytes and the next read gives "x", not "tail". The list is a std::string so that it
// can hold a NUL, given an explicit length.
struct word_case {
    const char* title;
    std::string list;
    std::vector<std::string> reads;
};

// clang-format off
const word_case word_cases[] = {
    {"one pair a line, line end at the end", "L\r\na b\r\nc d\r\n",
     {"w:L", "w:a", "w:b", "w:c", "w:d", "none|eof"}},
    {"no line end after the last word", "L\na b\nc d", {"w:L", "w:a", "w:b", "w:c", "w:d|eof", "none|eof"}},
    {"all on one line with tabs and spaces", " \tL\t a  \t\tb ", {"w:L", "w:a", "w:b", "none|eof"}},
    {"tab, LF, VT, FF and space part words; a lone CR never reaches the reader",
     "a\tb\nc\vd\fe\rf g", {"w:a", "w:b", "w:c", "w:d", "w:ef", "w:g|eof", "none|eof"}},
    {"blank lines and trailing blanks", "L a b\r\n\r\n  \t\r\n\r\n", {"w:L", "w:a", "w:b", "none|eof"}},
    {"empty list", "", {"none|eof"}},
    {"separators only", " \r\n\t\r\n", {"none|eof"}},
    {"control and high bytes are word bytes", "\x01\x08\x0e\x1f\x7f\xe9\xff x",
     {"w:\x01\x08\x0e\x1f\x7f\xe9\xff", "w:x|eof", "none|eof"}},
    {"a NUL ends a word and begins an empty one", std::string("ab\0cd ef", 8),
     {"w:ab", "w:", "w:ef|eof", "none|eof"}},
    {"a Ctrl-Z ends the list", "L a b\x1a c d", {"w:L", "w:a", "w:b|eof", "none|eof"}},
    {"31 bytes fit", thirty_one + " x", {"w:" + thirty_one, "w:x|eof", "none|eof"}},
    {"32 bytes are too long, the rest of the word is passed over", thirty_one + "tail x",
     {"long:" + thirty_one, "w:x|eof", "none|eof"}},
    {"a long last word", "L " + thirty_one + "zz", {"w:L", "long:" + thirty_one + "|eof", "none|eof"}},
};
// clang-format on

TEST(word_reader, reads_words_as_the_list_gives_them) {
    for (const word_case& c : word_cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(read_words(c.list), c.reads);
    }
}

// Offset 3 falls inside "layer", and the part already read is not returned as a word. Offset 7
// does the same to "in" after "layer" was returned whole. Offset 6 fails before the second word
// has any byte, where "none" would be the easy mistake. No result carries "|eof", so the indicator
// must stay down on an error.
TEST(word_reader, a_read_error_is_not_the_end_of_the_list) {
    EXPECT_EQ(read_words("layer in out", 3), (std::vector<std::string>{"error"}));
    EXPECT_EQ(read_words("layer in out", 7), (std::vector<std::string>{"w:layer", "error"}));
    EXPECT_EQ(read_words("layer in out", 6), (std::vector<std::string>{"w:layer", "error"}));
}

}  // namespace
}  // namespace layerstamp
