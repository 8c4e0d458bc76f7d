// Runs of bytes looked at several at a time: the text streams' hot loops
// find CR and LF a block at once instead of a byte at once. Like the
// translations, these lie in the namespace of the instruction set that the
// including file is built for (see stored_text_kernels.h).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__SSSE3__)
#include <tmmintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace layerstamp::textio::LAYERSTAMP_KERNEL_ISA {

/// The offset of the lowest set bit, 64 for none.
inline std::size_t lowest_set_bit(std::uint64_t bits) {
    return bits == 0 ? 64 : static_cast<std::size_t>(__builtin_ctzll(bits));
}

// A block type has a `width` in bytes, loads from and stores to any address,
// and marks the bytes equal to a value: `position` of a mark is the byte's
// offset, and the lowest mark is cleared by `marks & (marks - 1)`.
// `position(0)` is `width`.

/// Eight bytes in a machine word; works on any little-endian machine.
struct word_block {
    static constexpr std::size_t width = 8;
    std::uint64_t bits;

    static word_block load(const char* from) {
        word_block block{};
        std::memcpy(&block.bits, from, width);
        return block;
    }
    void store(char* to) const { std::memcpy(to, &bits, width); }

    /// The high bit of each byte equal to `c`, and of no other.
    std::uint64_t marks(char c) const {
        const std::uint64_t x = bits ^ (ones * static_cast<unsigned char>(c));
        return ~(((x & lows) + lows) | x) & highs;
    }
    static std::size_t position(std::uint64_t marks) { return lowest_set_bit(marks) / 8; }

private:
    static_assert(std::endian::native == std::endian::little);
    static constexpr std::uint64_t ones = 0x0101010101010101U;
    static constexpr std::uint64_t lows = 0x7f7f7f7f7f7f7f7fU;
    static constexpr std::uint64_t highs = 0x8080808080808080U;
};

#if defined(__SSE2__)
/// Sixteen bytes in an SSE2 register, which every x86-64 processor has.
struct sse2_block {
    static constexpr std::size_t width = 16;
    __m128i bits;

    static sse2_block load(const char* from) {
        return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))};
    }
    void store(char* to) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bits); }

    /// One bit for each byte equal to `c`.
    std::uint64_t marks(char c) const {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bits, _mm_set1_epi8(c))));
    }
    std::uint64_t marks_of_either(char c, char d) const {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(bits, _mm_set1_epi8(c)), _mm_cmpeq_epi8(bits, _mm_set1_epi8(d)))));
    }
    static std::size_t position(std::uint64_t marks) {
        return lowest_set_bit(marks | (std::uint64_t{1} << width));
    }
};
#endif

#if defined(__SSSE3__)
/// For each set of marks on eight bytes, the shuffle that spreads them over
/// sixteen with byte 8 of the source put before each marked one (the bytes
/// past the spread ones are left zero), and how many bytes that makes: a
/// table, as a processor with SSSE3 may have no popcnt instruction.
struct spreading_table {
    char shuffles[256][16]{};
    std::uint8_t sizes[256]{};
};

constexpr spreading_table make_spreading_table() {
    spreading_table table;
    for (std::size_t marks = 0; marks < 256; ++marks) {
        char* const shuffle = table.shuffles[marks];
        std::size_t to = 0;
        for (std::size_t from = 0; from < 8; ++from) {
            if (((marks >> from) & 1) != 0) shuffle[to++] = 8;
            shuffle[to++] = static_cast<char>(from);
        }
        table.sizes[marks] = static_cast<std::uint8_t>(to);
        while (to < 16) shuffle[to++] = static_cast<char>(0x80);
    }
    return table;
}

inline constexpr spreading_table spreading = make_spreading_table();

/// Stores `width` bytes at `to` with `c` put before each marked byte, eight
/// bytes at a time by table; returns how many bytes that makes. Stores at
/// most 2 * width bytes.
template <std::size_t width>
std::size_t spread_by_table(const char* from, char* to, std::uint64_t marks, char c) {
    const __m128i high_c = _mm_unpacklo_epi64(_mm_setzero_si128(), _mm_set1_epi8(c));
    std::size_t made = 0;
    for (std::size_t at = 0; at < width; at += 8) {
        const std::size_t eight = (marks >> at) & 0xff;
        const __m128i bytes =
            _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + at)), high_c);
        const __m128i shuffle =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(spreading.shuffles[eight]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + made), _mm_shuffle_epi8(bytes, shuffle));
#if defined(__POPCNT__)
        made += 8 + static_cast<std::size_t>(__builtin_popcountll(eight));
#else
        made += spreading.sizes[eight];
#endif
    }
    return made;
}

/// An SSE2 block that also spreads by table, for the code built for
/// processors with SSSE3.
struct ssse3_block : sse2_block {
    static ssse3_block load(const char* from) { return {sse2_block::load(from)}; }
    static std::size_t spread(const char* from, char* to, std::uint64_t marks, char c) {
        return spread_by_table<width>(from, to, marks, c);
    }
};
#endif

#if defined(__AVX2__)
/// Thirty-two bytes in an AVX2 register, for the code built for processors that have it.
struct avx2_block {
    static constexpr std::size_t width = 32;
    __m256i bits;

    static avx2_block load(const char* from) {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from))};
    }
    void store(char* to) const { _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), bits); }

    std::uint64_t marks(char c) const {
        return static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(bits, _mm256_set1_epi8(c))));
    }
    std::uint64_t marks_of_either(char c, char d) const {
        return static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(bits, _mm256_set1_epi8(c)),
                                                 _mm256_cmpeq_epi8(bits, _mm256_set1_epi8(d)))));
    }
    static std::size_t position(std::uint64_t marks) {
        return lowest_set_bit(marks | (std::uint64_t{1} << width));
    }

    /// Stores the block at `to` with `c` put before each marked byte;
    /// returns how many bytes that makes. Stores at most 2 * width bytes.
    static std::size_t spread(const char* from, char* to, std::uint64_t marks, char c) {
        return spread_by_table<width>(from, to, marks, c);
    }
};
#endif

}  // namespace layerstamp::textio::LAYERSTAMP_KERNEL_ISA
