// The DOS text translations of a run of bytes, each way, a block of bytes at
// a time, for the instruction set that the including file is built for.
// Everything here lies in a namespace of that instruction set's own, and
// calls no inline function from outside it, the C++ library's included: an
// inline function that a file built for AVX2 makes a copy of could
// otherwise be linked in place of the copy that the rest of the program
// calls, and run on a processor without AVX2. Byte runs are pointers and
// sizes, for the same reason.
#pragma once

#ifndef LAYERSTAMP_KERNEL_ISA
#error "define LAYERSTAMP_KERNEL_ISA, the instruction set's namespace, before including this"
#endif

#include "textio/kernels/byte_blocks.h"
#include "textio/stored_text.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace layerstamp::textio::LAYERSTAMP_KERNEL_ISA {

// Both loops below store a whole block and then mend it where a CR is to go
// in or to come out. The first mend of a block is made whether it is needed
// or not: a mend that is not needed only writes where the next block's store
// writes again, and a block with at most one mend then takes one path
// whatever it holds, which spares the processor a guess that often fails.

/// Copies `text` to `out` without its CR bytes; returns how many bytes are
/// stored. `out` has room for all of `text`.
template <class Block>
std::size_t drop_carriage_returns_by(const char* in, std::size_t size, char* out) {
    constexpr std::size_t w = Block::width;
    std::size_t i = 0;
    std::size_t o = 0;
    // A mend at offset k stores the block after the CR one byte further back.
    const auto mend = [&](std::size_t k, std::size_t dropped) {
        Block::load(in + i + k + 1).store(out + o + k - dropped);
    };
    // The block's loads end at most 2w + 1 bytes past i, its stores at most
    // 2w bytes past o, and o <= i.
    while (i + 2 * w + 1 <= size) {
        const Block block = Block::load(in + i);
        std::uint64_t crs = block.marks(carriage_return);
        block.store(out + o);
        const std::size_t first = Block::position(crs);
        mend(first, 0);
        std::size_t dropped = first < w ? 1 : 0;
        for (crs &= crs - 1; crs != 0; crs &= crs - 1) mend(Block::position(crs), dropped++);
        i += w;
        o += w - dropped;
    }
    for (; i < size; ++i) {
        if (in[i] != carriage_return) out[o++] = in[i];
    }
    return o;
}

/// A block type that can also put a byte before each marked one by table,
/// which is faster than mending a block with many marks one at a time.
template <class Block>
concept spreads_by_table = requires(const char* from, char* to, std::uint64_t marks) {
    { Block::spread(from, to, marks, 'c') } -> std::same_as<std::size_t>;
};

/// After a run of `long_line` bytes with more LFs than this, that is lines
/// of about 25 bytes or less, the next run is spread by table where the
/// block type can: mends cost more than the table there, and their number
/// per block is hard for the processor to guess.
inline constexpr std::size_t short_line_ends_per_group = 10;

/// Copies text to `out` with every LF written as CR LF, for as long as the
/// next byte fits: a CR LF is never split.
template <class Block>
expanded expand_line_ends_by(const char* in, std::size_t size, char* to, std::size_t room) {
    constexpr std::size_t w = Block::width;
    std::size_t i = 0;
    std::size_t o = 0;
    // A mend at offset k puts a CR there and the block from the LF on after it.
    const auto mend = [&](std::size_t k, std::size_t added) {
        to[o + k + added] = carriage_return;
        Block::load(in + i + k).store(to + o + k + added + 1);
    };
    // One block: stored whole, then mended at each LF; returns its LFs. Its
    // loads end at most 2w bytes past i: the first mend of a block without
    // LF loads the whole next block. Its stores end at most 3w - 1 bytes
    // past o: the mend of an LF at offset k <= w - 1, after at most k
    // others, stores a block from o + 2k + 1 on.
    const auto expand_block = [&] {
        const Block block = Block::load(in + i);
        std::uint64_t lfs = block.marks(line_feed);
        const std::uint64_t found = lfs;
        block.store(to + o);
        const std::size_t first = Block::position(lfs);
        mend(first, 0);
        std::size_t added = first < w ? 1 : 0;
        for (lfs &= lfs - 1; lfs != 0; lfs &= lfs - 1) mend(Block::position(lfs), added++);
        i += w;
        o += w + added;
        return found;
    };
    // A group of blocks while a whole group fits, each block storing at
    // most 2w bytes. After a group without LF, the rest of that long line up
    // to its LF is taken in one copy; after a group of short lines, the next
    // group is spread by table. The choice is made a group at a time, so
    // that text of one shape always takes one path.
    constexpr std::size_t group = long_line / w;
    bool short_lines = false;
    while (i + (group + 1) * w <= size && o + (2 * group + 3) * w - 1 <= room) {
        const std::size_t added_before = o - i;
        std::uint64_t found = 0;
        if constexpr (spreads_by_table<Block>) {
            // Each block's loads end w bytes past i, its stores 2w past o.
            for (std::size_t b = 0; short_lines && b < group; ++b) {
                const std::uint64_t lfs = Block::load(in + i).marks(line_feed);
                o += Block::spread(in + i, to + o, lfs, carriage_return);
                i += w;
                found |= lfs;
            }
        }
        if (!short_lines) {
            for (std::size_t b = 0; b < group; ++b) found |= expand_block();
        }
        // Each LF of the group has added a byte.
        short_lines = spreads_by_table<Block> && (o - i) - added_before > short_line_ends_per_group;
        if (found == 0) {
            const std::size_t run =
                copy_to_line_end(in + i, to + o, size - i < room - o ? size - i : room - o);
            i += run;
            o += run;
        }
    }
    // expand_block moves i and o on, which clang-tidy does not see through.
    // NOLINTNEXTLINE(bugprone-infinite-loop)
    while (i + 2 * w <= size && o + 3 * w - 1 <= room) expand_block();
    for (; i < size; ++i) {
        if (in[i] == line_feed) {
            if (o + 2 > room) break;
            to[o++] = carriage_return;
        } else if (o + 1 > room) {
            break;
        }
        to[o++] = in[i];
    }
    return {i, o};
}

/// Whether `bytes` are DOS text as it is stored: every CR is followed by an
/// LF and every LF follows a CR, so the stored form of their text is they.
template <class Block>
bool is_stored_text_by(const char* in, std::size_t size) {
    if (size == 0) return true;
    if (in[0] == line_feed || in[size - 1] == carriage_return) return false;
    // Byte i is an LF exactly where byte i - 1 is a CR.
    std::uint64_t wrong = 0;
    std::size_t i = 1;
    for (; i + Block::width <= size; i += Block::width) {
        wrong |=
            Block::load(in + i - 1).marks(carriage_return) ^ Block::load(in + i).marks(line_feed);
    }
    for (; i < size; ++i) {
        if ((in[i] == line_feed) != (in[i - 1] == carriage_return)) return false;
    }
    return wrong == 0;
}

/// How many of `size` bytes come before the first `c`, or all of them.
inline std::size_t before_first(const char* bytes, std::size_t size, char c) {
    const void* found = std::memchr(bytes, c, size);
    return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes)
                            : size;
}

/// Where the first CR or Ctrl-Z of `bytes` is, or their size if they hold
/// neither: one pass tells a load of LF text, which holds neither, from one
/// that needs looking at more closely. Loads only within the bytes.
template <class Block>
std::size_t find_cr_or_ctrl_z_by(const char* in, std::size_t size) {
    if constexpr (std::is_same_v<Block, word_block>) {
        // The C library searches faster than machine words do, even twice.
        return before_first(in, before_first(in, size, carriage_return), ctrl_z);
    } else {
        constexpr std::size_t w = Block::width;
        const auto marks = [&](std::size_t at) {
            return Block::load(in + at).marks_of_either(carriage_return, ctrl_z);
        };
        std::size_t i = 0;
        // Four blocks a test, as a CR or Ctrl-Z is rare where this is fast.
        for (; i + 4 * w <= size; i += 4 * w) {
            if ((marks(i) | marks(i + w) | marks(i + 2 * w) | marks(i + 3 * w)) != 0) break;
        }
        for (; i + w <= size; i += w) {
            if (const std::uint64_t found = marks(i); found != 0) return i + Block::position(found);
        }
        while (i < size && in[i] != carriage_return && in[i] != ctrl_z) ++i;
        return i;
    }
}

template <class Block>
constexpr text_kernels text_kernels_by() {
    return {&drop_carriage_returns_by<Block>, &expand_line_ends_by<Block>,
            &is_stored_text_by<Block>, &find_cr_or_ctrl_z_by<Block>};
}

}  // namespace layerstamp::textio::LAYERSTAMP_KERNEL_ISA
