// A plain, byte-by-byte reading of a control list, written apart from the
// tool's own, for the fuzz targets to hold the tool's reading against.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace layerstamp::fuzz {

struct plain_word {
    std::string kept;  // the first 31 bytes of the word
    bool too_long;     // the word had more
    bool at_end;       // nothing follows the word
};

/// The words of a list's text.
inline std::vector<plain_word> plain_words(const std::string& text) {
    const auto separator = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::vector<plain_word> words;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && separator(text[i])) ++i;
        if (i == text.size()) return words;
        const std::size_t start = i++;
        while (i < text.size() && !separator(text[i]) && text[i] != '\0') ++i;
        const std::string word = text.substr(start, i - start);
        words.push_back({word.substr(0, 31), word.size() > 31, i == text.size()});
    }
}

/// A word as a file name: its bytes up to the first NUL.
inline std::string as_name(const std::string& kept) { return kept.substr(0, kept.find('\0')); }

}  // namespace layerstamp::fuzz
