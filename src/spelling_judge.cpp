#include "spelling_judge.h"

#include <cstddef>

namespace layerstamp {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

unsigned byte_at(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

// The bytes that the character beginning with `lead` takes, and the range
// its second byte lies in, so that no character is spelt in more bytes than
// it needs and none is a UTF-16 surrogate or above U+10FFFF: what Windows
// takes as UTF-8. A length of 0: no character begins so.
struct lead_byte {
    std::size_t length;
    unsigned second_low;
    unsigned second_high;
};

lead_byte lead_of(unsigned lead) {
    if (lead < 0x80) return {1, 0, 0};
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

void spelling_judge::take(std::string_view word, bool cut) {
    if (first_) marked_ = word.starts_with(byte_order_mark);
    first_ = false;
    for (std::size_t at = 0; utf8_ && at < word.size();) {
        const lead_byte lead = lead_of(byte_at(word, at));
        if (lead.length == 0) {
            utf8_ = false;
            break;
        }
        for (std::size_t i = 1; i < lead.length; ++i) {
            if (at + i == word.size()) {  // the word ends inside the character
                utf8_ = cut;
                return;
            }
            const unsigned next = byte_at(word, at + i);
            const unsigned low = i == 1 ? lead.second_low : 0x80;
            const unsigned high = i == 1 ? lead.second_high : 0xBF;
            if (next < low || next > high) {
                utf8_ = false;
                return;
            }
        }
        wide_ = wide_ || lead.length > 1;
        at += lead.length;
    }
}

platform::list_spelling spelling_judge::spelling() const {
    if (marked_ || (utf8_ && wide_)) return platform::list_spelling::utf8;
    return utf8_ ? platform::list_spelling::ascii : platform::list_spelling::bytes;
}

}  // namespace layerstamp
