// How a list spells its names, judged word by word: UTF-8 only where
// Windows would read every name as UTF-8, and one name needs it.
#include "spelling_judge.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace layerstamp {
namespace {

using platform::list_spelling;

// What one take() call is given. A row that writes only the bytes, such as {"L"}, leaves `cut`
// false; the two rows about a cut set it.
struct word {
    std::string_view bytes;
    bool cut = false;  // only its first bytes were kept
};

// Words are not joined: "caf\xC3" followed by "\xA9" gives bytes, though together they would spell
// one good character. Some rows stand on either side of a limit, so that an off-by-one in a range
// shows: U+D7FF is utf8 and U+D800 is bytes, F4 8F BF BF is utf8 and F4 90 80 80 is bytes.
TEST(spelling_judge, a_list_is_utf8_where_every_byte_is_and_one_character_takes_several) {
    const struct {
        const char* title;
        std::vector<word> words;
        // The verdict once the row's last word is taken; none is asked for between words.
        list_spelling spelling;
    } cases[] = {
        {"no word", {}, list_spelling::ascii},
        {"ASCII", {{"L"}, {"in.txt"}, {"out.txt"}}, list_spelling::ascii},
        {"two bytes", {{"L"}, {"caf\xC3\xA9.txt"}}, list_spelling::utf8},
        {"three bytes", {{"L"}, {"\xE2\x82\xAC.txt"}}, list_spelling::utf8},
        {"four bytes", {{"L"}, {"\xF0\x9F\x98\x80.txt"}}, list_spelling::utf8},
        {"the highest, U+10FFFF", {{"\xF4\x8F\xBF\xBF"}}, list_spelling::utf8},
        {"the last before surrogates, U+D7FF", {{"\xED\x9F\xBF"}}, list_spelling::utf8},
        {"a byte order mark and ASCII", {{"\xEF\xBB\xBFL"}, {"in.txt"}}, list_spelling::utf8},
        {"a byte order mark before bytes that are not UTF-8",
         {{"\xEF\xBB\xBFL"}, {"caf\x82"}},
         list_spelling::utf8},
        {"a byte order mark in a later word",
         {{"L"}, {"\xEF\xBB\xBF"}, {"x\x82"}},
         list_spelling::bytes},
        {"code page 437", {{"L"}, {"caf\x82.txt"}}, list_spelling::bytes},
        {"UTF-8, then a byte that is not", {{"caf\xC3\xA9"}, {"x\x82"}}, list_spelling::bytes},
        {"a byte that is not, then UTF-8", {{"x\x82"}, {"caf\xC3\xA9"}}, list_spelling::bytes},
        {"a lone byte that goes on a character", {{"\x80"}}, list_spelling::bytes},
        {"a character the word ends inside of", {{"caf\xC3"}, {"\xA9"}}, list_spelling::bytes},
        {"a character that ASCII ends", {{"\xE2\x82x"}}, list_spelling::bytes},
        {"in more bytes than needed: C0", {{"\xC0\xAF"}}, list_spelling::bytes},
        {"in more bytes than needed: C1", {{"\xC1\xBF"}}, list_spelling::bytes},
        {"in more bytes than needed: E0", {{"\xE0\x9F\xBF"}}, list_spelling::bytes},
        {"in more bytes than needed: F0", {{"\xF0\x8F\xBF\xBF"}}, list_spelling::bytes},
        {"a surrogate, U+D800", {{"\xED\xA0\x80"}}, list_spelling::bytes},
        {"above U+10FFFF", {{"\xF4\x90\x80\x80"}}, list_spelling::bytes},
        {"no lead byte above F4", {{"\xF5\x80\x80\x80"}}, list_spelling::bytes},
        // A word keeps its first 31 bytes: a character that its cut ends
        // inside of is no fault.
        {"a cut inside a character", {{"aaa\xC3", true}, {"caf\xC3\xA9"}}, list_spelling::utf8},
        {"a cut inside a character that was no UTF-8 before it",
         {{"a\x82\xC3", true}},
         list_spelling::bytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A new judge for each row: it gathers over its take() calls, so a bad byte of one row
        // would otherwise decide the next.
        spelling_judge judge;
        // The order of the words counts: a byte order mark in the first word outweighs a later
        // "caf\x82", but in the second word it does not outweigh "x\x82". The row without words
        // asks a judge that took nothing, which must say ascii.
        for (const word& w : c.words) judge.take(w.bytes, w.cut);
        EXPECT_EQ(judge.spelling(), c.spelling);
    }
}

}  // namespace
}  // namespace layerstamp
