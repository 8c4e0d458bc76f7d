// DOS text read and written a byte at a time, the plain way, for tests to
// hold the tool's block-at-a-time streams against.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace layerstamp::testing {

/// The bytes with every CR dropped.
inline std::string drop_carriage_returns(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c != '\r') out += c;
    }
    return out;
}

/// The text of stored bytes: CRs dropped, nothing from the first Ctrl-Z on.
inline std::string text_of(std::string_view stored) {
    return drop_carriage_returns(stored.substr(0, std::min(stored.find('\x1a'), stored.size())));
}

/// The stored form of text: every LF written as CR LF.
inline std::string stored_form(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

/// Whether bytes are the stored form of their own text.
inline bool is_stored_form(std::string_view bytes) {
    return stored_form(drop_carriage_returns(bytes)) == bytes;
}

}  // namespace layerstamp::testing
