// The DOS text translation of a run of bytes, each way.
#pragma once

#include "textio/byte_blocks.h"

#include <cstddef>
#include <span>

namespace layerstamp::textio {

inline constexpr char carriage_return = '\r';
inline constexpr char line_feed = '\n';
inline constexpr char ctrl_z = '\x1a';

// Both loops below store a whole block and then mend it, byte by byte, where
// a CR is to go or to come out; the first two mends of a block are made
// whether they are needed or not, because a mend that is not needed only
// writes where the next block's store writes again. So the common blocks,
// with no more than two line ends, take the same path whatever they hold.

/// Copies `text` to `out` without its CR bytes; returns how many bytes are
/// stored. `out` has room for all of `text`.
template <class Block>
std::size_t drop_carriage_returns_by(std::span<const char> text, char* out) {
    constexpr std::size_t w = Block::width;
    const char* const in = text.data();
    std::size_t i = 0;
    std::size_t o = 0;
    // A mend at offset k stores the block after the CR one byte further back.
    const auto mend = [&](std::size_t k, std::size_t dropped) {
        Block::load(in + i + k + 1).store(out + o + k - dropped);
    };
    while (i + 2 * w + 1 <= text.size()) {
        const Block block = Block::load(in + i);
        std::uint64_t crs = block.marks(carriage_return);
        block.store(out + o);
        const std::size_t first = Block::position(crs);
        mend(first, 0);
        crs &= crs - 1;
        const std::size_t second = Block::position(crs);
        mend(second, first < w ? 1 : 0);
        std::size_t dropped = (first < w ? 1 : 0) + (second < w ? 1 : 0);
        for (crs &= crs - 1; crs != 0; crs &= crs - 1) mend(Block::position(crs), dropped++);
        i += w;
        o += w - dropped;
    }
    for (; i < text.size(); ++i) {
        if (in[i] != carriage_return) out[o++] = in[i];
    }
    return o;
}

struct expanded {
    std::size_t consumed;  // bytes of text taken
    std::size_t produced;  // bytes stored for the file
};

/// Copies text to `out` with every LF written as CR LF, for as long as the
/// next byte fits: a CR LF is never split.
template <class Block>
expanded expand_line_ends_by(std::span<const char> text, std::span<char> out) {
    constexpr std::size_t w = Block::width;
    const char* const in = text.data();
    char* const to = out.data();
    std::size_t i = 0;
    std::size_t o = 0;
    // A mend at offset k puts a CR there and the block from the LF on after it.
    const auto mend = [&](std::size_t k, std::size_t added) {
        to[o + k + added] = carriage_return;
        Block::load(in + i + k).store(to + o + k + added + 1);
    };
    while (i + 2 * w <= text.size() && o + 2 * w + 3 <= out.size()) {
        const Block block = Block::load(in + i);
        std::uint64_t lfs = block.marks(line_feed);
        block.store(to + o);
        const std::size_t first = Block::position(lfs);
        mend(first, 0);
        lfs &= lfs - 1;
        const std::size_t second = Block::position(lfs);
        mend(second, first < w ? 1 : 0);
        std::size_t added = (first < w ? 1 : 0) + (second < w ? 1 : 0);
        for (lfs &= lfs - 1; lfs != 0; lfs &= lfs - 1) mend(Block::position(lfs), added++);
        i += w;
        o += w + added;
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

struct stripped {
    const char* text;  // the load itself when it holds no CR, else the spare buffer
    std::size_t size;  // bytes of text
    bool ctrl_z;       // a Ctrl-Z ended the text
};

/// The text of a load of file bytes: every CR dropped, and nothing from a
/// Ctrl-Z on. `spare` has room for the whole load.
inline stripped strip_load(std::span<const char> load, char* spare) {
    const void* z = std::memchr(load.data(), ctrl_z, load.size());
    const std::size_t size =
        z != nullptr ? static_cast<std::size_t>(static_cast<const char*>(z) - load.data()) : load.size();
    const void* cr = std::memchr(load.data(), carriage_return, size);
    if (cr == nullptr) return {load.data(), size, z != nullptr};
    const auto clean = static_cast<std::size_t>(static_cast<const char*>(cr) - load.data());
    std::memcpy(spare, load.data(), clean);
    const std::size_t rest = drop_carriage_returns_by<fastest_block>(load.subspan(clean, size - clean), spare + clean);
    return {spare, clean + rest, z != nullptr};
}

inline expanded expand_line_ends(std::span<const char> text, std::span<char> out) {
    return expand_line_ends_by<fastest_block>(text, out);
}

}  // namespace layerstamp::textio
