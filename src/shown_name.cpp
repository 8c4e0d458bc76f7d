#include "shown_name.h"

#include "platform/platform_config.h"

#include <algorithm>
#include <array>

namespace layerstamp {
namespace {

unsigned byte_at(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

// How many bytes a UTF-8 character that begins `rest` takes; 0 where none
// does.
std::size_t utf8_length(std::string_view rest) {
    const unsigned lead = byte_at(rest, 0);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    if (length == 0 || rest.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte_at(rest, i) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

shown_bytes next_shown(std::string_view rest, bool c1) {
    const unsigned byte = byte_at(rest, 0);
    if (byte < 0x20 || byte == 0x7F) return {1, true};
    if (!platform::chosen.c1_may_be_controls || !c1 || byte < 0x80) return {1, false};
    const std::size_t length = utf8_length(rest);
    if (length == 2 && byte == 0xC2 && byte_at(rest, 1) < 0xA0) return {2, true};
    if (length == 0) return {1, byte < 0xA0};
    return {length, false};
}

// Hands `put` the pieces of a name as it is shown: runs of its bytes as
// they are, and the escape of each control byte and of '<'.
template <class Put>
void show(std::string_view name, bool c1, Put put) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::size_t plain = 0;  // where the bytes not yet handed over begin
    for (std::size_t at = 0; at < name.size();) {
        const shown_bytes next = next_shown(name.substr(at), c1);
        if (!next.control && name[at] != '<') {
            at += next.length;
            continue;
        }
        put(name.substr(plain, at - plain));
        for (const char c : name.substr(at, next.length)) {
            const auto byte = static_cast<unsigned char>(c);
            const std::array<char, 4> escape{'<', digits[byte >> 4], digits[byte & 0xF], '>'};
            put(std::string_view(escape.data(), escape.size()));
        }
        at += next.length;
        plain = at;
    }
    put(name.substr(plain));
}

void write_shown(textio::text_writer& out, std::string_view name, bool c1) {
    show(name, c1, [&](std::string_view piece) { out.write(piece); });
}

std::size_t put_shown(std::span<char> into, std::string_view name, bool c1) {
    std::size_t put = 0;
    show(name, c1, [&](std::string_view piece) {
        const std::size_t fits = std::min(piece.size(), into.size() - put);
        std::copy_n(piece.data(), fits, into.data() + put);
        put += fits;
    });
    return put;
}

}  // namespace layerstamp
