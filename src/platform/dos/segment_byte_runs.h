// The searches and copies of textio/byte_runs.h, which the text streams
// call, for the bytes of LSTAMP.COM's buffers, which lie in the segments
// that FS (readers) and GS (writers) point to: the 386's string
// instructions, which search and store through ES. ES is the program's own
// segment everywhere else, so each call points it at the buffers' segment
// for its one instruction and puts it back.
// Counts are in CX: none passes a segment's 64 KiB.
#pragma once

#include "dos_calls.h"

#include <cstddef>
#include <cstdint>

namespace layerstamp::textio {

/// How many of `size` bytes come before the first `c`, or all of them. A
/// search stops past the byte found, with ZF set; CX counts the bytes it
/// looked at, that one too.
[[gnu::always_inline]] inline std::size_t before_first(const platform::load_byte* bytes,
                                                       std::size_t size, char c) {
    if (size == 0) return 0;  // a search of nothing would leave ZF as it was
    std::uint32_t at = platform::dos::offset_in_segment(bytes);
    std::uint32_t left = static_cast<std::uint32_t>(size);
    bool found = false;
    asm("push %%es\n\tpush %%fs\n\tpop %%es\n\trepne scasb\n\tpop %%es"
        : "+D"(at), "+c"(left), "=@ccz"(found)
        : "a"(c)
        : "memory");
    return found ? size - left - 1 : size;
}

/// Copies `size` bytes of a reader's to another of its buffers.
inline void copy_bytes(platform::load_byte* to, const platform::load_byte* from, std::size_t size) {
    std::uint32_t d = platform::dos::offset_in_segment(to);
    std::uint32_t s = platform::dos::offset_in_segment(from);
    std::uint32_t words = static_cast<std::uint32_t>(size / 4);
    asm volatile(
        "push %%es\n\tpush %%fs\n\tpop %%es\n\t"
        "rep movsl %%fs:(%%si), %%es:(%%di)\n\tmovl %3, %%ecx\n\t"
        "rep movsb %%fs:(%%si), %%es:(%%di)\n\tpop %%es"
        : "+D"(d), "+S"(s), "+c"(words)
        : "r"(static_cast<std::uint32_t>(size % 4))
        : "memory");
}

/// Copies `size` bytes of a reader's into a writer's buffer.
inline void copy_bytes(platform::store_byte* to, const platform::load_byte* from,
                       std::size_t size) {
    std::uint32_t d = platform::dos::offset_in_segment(to);
    std::uint32_t s = platform::dos::offset_in_segment(from);
    std::uint32_t words = static_cast<std::uint32_t>(size / 4);
    asm volatile(
        "push %%es\n\tpush %%gs\n\tpop %%es\n\t"
        "rep movsl %%fs:(%%si), %%es:(%%di)\n\tmovl %3, %%ecx\n\t"
        "rep movsb %%fs:(%%si), %%es:(%%di)\n\tpop %%es"
        : "+D"(d), "+S"(s), "+c"(words)
        : "r"(static_cast<std::uint32_t>(size % 4))
        : "memory");
}

/// Copies `size` bytes of the program's own into a writer's buffer.
inline void copy_bytes(platform::store_byte* to, const char* from, std::size_t size) {
    std::uint32_t d = platform::dos::offset_in_segment(to);
    std::uint32_t s = platform::dos::offset_in_segment(from);
    std::uint32_t words = static_cast<std::uint32_t>(size / 4);
    asm volatile(
        "push %%es\n\tpush %%gs\n\tpop %%es\n\t"
        "rep movsl\n\tmovl %3, %%ecx\n\trep movsb\n\tpop %%es"
        : "+D"(d), "+S"(s), "+c"(words)
        : "r"(static_cast<std::uint32_t>(size % 4))
        : "memory");
}

}  // namespace layerstamp::textio
