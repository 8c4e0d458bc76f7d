// The DOS text translation of a run of bytes, each way.
#pragma once

#include "textio/byte_blocks.h"

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>

namespace layerstamp::textio {

inline constexpr char carriage_return = '\r';
inline constexpr char line_feed = '\n';
inline constexpr char ctrl_z = '\x1a';

// Both loops below store a whole block and then mend it where a CR is to go
// in or to come out. The first mend of a block is made whether it is needed
// or not: a mend that is not needed only writes where the next block's store
// writes again, and a block with at most one mend then takes one path
// whatever it holds, which spares the processor a guess that often fails.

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
    // The block's loads end at most 2w + 1 bytes past i, its stores at most
    // 2w bytes past o, and o <= i.
    while (i + 2 * w + 1 <= text.size()) {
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
    for (; i < text.size(); ++i) {
        if (in[i] != carriage_return) out[o++] = in[i];
    }
    return o;
}

/// A line this long is copied as one run from here to its LF: shorter
/// lines, as most text has, never pay for the search.
inline constexpr std::size_t long_line = 256;

/// Copies bytes up to the first LF, or `most` bytes if none comes first;
/// returns how many it copied. Kept out of line, so that the block loops
/// around it keep their counters in registers.
std::size_t copy_to_line_end(const char* from, char* to, std::size_t most);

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
    while (i + (group + 1) * w <= text.size() && o + (2 * group + 3) * w - 1 <= out.size()) {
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
                copy_to_line_end(in + i, to + o, std::min(text.size() - i, out.size() - o));
            i += run;
            o += run;
        }
    }
    while (i + 2 * w <= text.size() && o + 3 * w - 1 <= out.size()) expand_block();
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

/// Whether `bytes` are DOS text as it is stored: every CR is followed by an
/// LF and every LF follows a CR, so the stored form of their text is they.
template <class Block>
bool is_stored_text_by(std::span<const char> bytes) {
    const char* const in = bytes.data();
    const std::size_t size = bytes.size();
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

/// How many bytes come before the first `c`, or all of them if none is.
inline std::size_t before_first(std::span<const char> bytes, char c) {
    const void* found = std::memchr(bytes.data(), c, bytes.size());
    return found != nullptr
               ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data())
               : bytes.size();
}

/// How many bytes of a load come before its first Ctrl-Z, if it has one.
inline std::size_t before_ctrl_z(std::span<const char> load) { return before_first(load, ctrl_z); }

/// Where the first CR or Ctrl-Z of `bytes` is, or their size if they hold
/// neither: one pass tells a load of LF text, which holds neither, from one
/// that needs looking at more closely. Loads only within the bytes.
template <class Block>
std::size_t find_cr_or_ctrl_z_by(std::span<const char> bytes) {
    if constexpr (std::is_same_v<Block, word_block>) {
        // The C library searches faster than machine words do, even twice.
        return before_ctrl_z(bytes.first(before_first(bytes, carriage_return)));
    } else {
        constexpr std::size_t w = Block::width;
        const char* const in = bytes.data();
        const auto marks = [&](std::size_t at) {
            return Block::load(in + at).marks_of_either(carriage_return, ctrl_z);
        };
        std::size_t i = 0;
        // Four blocks a test, as a CR or Ctrl-Z is rare where this is fast.
        for (; i + 4 * w <= bytes.size(); i += 4 * w) {
            if ((marks(i) | marks(i + w) | marks(i + 2 * w) | marks(i + 3 * w)) != 0) break;
        }
        for (; i + w <= bytes.size(); i += w) {
            if (const std::uint64_t found = marks(i); found != 0) return i + Block::position(found);
        }
        while (i < bytes.size() && in[i] != carriage_return && in[i] != ctrl_z) ++i;
        return i;
    }
}

/// The translations and the search for one kind of block.
struct text_kernels {
    std::size_t (*drop_carriage_returns)(std::span<const char> text, char* out);
    expanded (*expand_line_ends)(std::span<const char> text, std::span<char> out);
    bool (*is_stored_text)(std::span<const char> bytes);
    std::size_t (*find_cr_or_ctrl_z)(std::span<const char> bytes);
};

template <class Block>
constexpr text_kernels text_kernels_by() {
    return {&drop_carriage_returns_by<Block>, &expand_line_ends_by<Block>,
            &is_stored_text_by<Block>, &find_cr_or_ctrl_z_by<Block>};
}

#if defined(LAYERSTAMP_HAVE_X86_KERNELS)
/// The translations built for processors with SSSE3; call them only on one.
text_kernels ssse3_text_kernels();
/// The translations built for processors with AVX2; call them only on one.
text_kernels avx2_text_kernels();
#endif

struct named_text_kernels {
    const char* name;  // the kind of block: "word", "sse2", "ssse3" or "avx2"
    text_kernels kernels;
};

/// Every set of translations that this build has and this processor runs,
/// the fastest last.
std::span<const named_text_kernels> runnable_text_kernels();

/// The fastest translations that this processor runs.
const text_kernels& best_text_kernels();

/// The text of bytes as stored, every CR dropped; `spare` has room for them
/// all. The text is the bytes themselves when they hold no CR.
std::span<const char> strip_load(std::span<const char> load, char* spare);

/// Whether bytes are stored text, with the fastest translations.
inline bool is_stored_text(std::span<const char> bytes) {
    return best_text_kernels().is_stored_text(bytes);
}

/// Finds the first CR or Ctrl-Z with the fastest search.
inline std::size_t find_cr_or_ctrl_z(std::span<const char> bytes) {
    return best_text_kernels().find_cr_or_ctrl_z(bytes);
}

/// Expands line ends with the fastest translations.
inline expanded expand_line_ends(std::span<const char> text, std::span<char> out) {
    return best_text_kernels().expand_line_ends(text, out);
}

}  // namespace layerstamp::textio
