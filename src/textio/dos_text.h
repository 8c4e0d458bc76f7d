// The DOS text translation of a run of bytes, each way.
#pragma once

#include "textio/byte_blocks.h"

#include <cstddef>
#include <span>

namespace layerstamp::textio {

inline constexpr char carriage_return = '\r';
inline constexpr char line_feed = '\n';
inline constexpr char ctrl_z = '\x1a';

struct stripped {
    std::size_t size;  // bytes of text stored
    bool ctrl_z;       // a Ctrl-Z ended the text
};

/// Copies the text of a load of file bytes to `text`, which has room for
/// them all: every CR is dropped, and a Ctrl-Z ends the text.
template <class Block>
stripped strip_load_by(std::span<const char> load, char* text) {
    const char* const in = load.data();
    const std::size_t size = load.size();
    std::size_t i = 0;
    std::size_t o = 0;
    while (i + Block::width <= size) {
        const Block block = Block::load(in + i);
        const std::size_t at = block.first_of(carriage_return, ctrl_z);
        block.store(text + o);  // fits: `o` never runs ahead of `i`
        if (at == Block::width) {
            i += at;
            o += at;
        } else if (in[i + at] == ctrl_z) {
            return {o + at, true};
        } else {
            i += at + 1;
            o += at;
        }
    }
    for (; i < size; ++i) {
        if (in[i] == ctrl_z) return {o, true};
        if (in[i] != carriage_return) text[o++] = in[i];
    }
    return {o, false};
}

struct expanded {
    std::size_t consumed;  // bytes of text taken
    std::size_t produced;  // bytes stored for the file
};

/// Copies text to `out` with every LF written as CR LF, for as long as the
/// next byte fits: a CR LF is never split.
template <class Block>
expanded expand_line_ends_by(std::span<const char> text, std::span<char> out) {
    const char* const in = text.data();
    char* const to = out.data();
    std::size_t i = 0;
    std::size_t o = 0;
    while (i + Block::width <= text.size() && o + Block::width + 1 <= out.size()) {
        const Block block = Block::load(in + i);
        const std::size_t at = block.first_of(line_feed);
        block.store(to + o);
        if (at == Block::width) {
            i += at;
            o += at;
        } else {
            to[o + at] = carriage_return;
            to[o + at + 1] = line_feed;
            i += at + 1;
            o += at + 2;
        }
    }
    for (; i < text.size(); ++i) {
        if (in[i] == line_feed) {
            if (o + 2 > out.size()) break;
            to[o++] = carriage_return;
        } else if (o + 1 > out.size()) {
            break;
        }
        to[o++] = in[i];
    }
    return {i, o};
}

inline stripped strip_load(std::span<const char> load, char* text) {
    return strip_load_by<fastest_block>(load, text);
}

inline expanded expand_line_ends(std::span<const char> text, std::span<char> out) {
    return expand_line_ends_by<fastest_block>(text, out);
}

}  // namespace layerstamp::textio
