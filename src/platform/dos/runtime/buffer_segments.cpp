// The streams' buffers of LSTAMP.COM: two segments of 64 KiB that its start
// asks DOS for (start.S), which FS (the readers' buffers) and GS (the
// writers') point to for the whole run, so that its own segment keeps its
// room for code and stack. Where DOS has not that much memory, FS and GS
// point to the program's own segment, and the buffers lie in its free room,
// between the zeroed data and the stack, in the smaller sizes that fit.
#include "../dos_calls.h"
#include "platform/buffer_memory.h"

#include <cstddef>
#include <cstdint>

// From the link (lstamp.ld): where the zeroed data ends, and what the stack
// keeps below the segment's top; and from the start (start.S), whether DOS
// gave the two segments.
extern "C" char __bss_end[];
extern "C" char stack_reserve[];
extern "C" bool buffers_in_segments;
bool buffers_in_segments = false;

namespace layerstamp::platform {
namespace {

constexpr std::uint32_t segment_bytes = 0x10000;
constexpr std::uint32_t stack_top = 0xFFFE;
constexpr std::uint32_t error_line_bytes = 512;

std::uint32_t paragraph_above(std::uint32_t at) { return (at + 15) / 16 * 16; }

// Where standard error's buffer begins: the writers' segment's start, or
// the first paragraph of the program's own free room; the rest of that
// room lies past it.
std::uint32_t error_line_at() {
    return buffers_in_segments ? 0 : paragraph_above(dos::offset(__bss_end));
}
std::uint32_t room_begins() { return error_line_at() + error_line_bytes; }
std::uint32_t room_ends() { return stack_top - dos::offset(stack_reserve); }

template <class Byte>
Byte* at_offset(std::uint32_t offset) {
    return reinterpret_cast<Byte*>(static_cast<std::uintptr_t>(offset));
}

}  // namespace

// In segments of their own, each part ends at its segment's last byte,
// and standard error's buffer begins the writers'; in the program's
// segment, they lie one after another in its room. One memory is taken at
// a time, so each takes the same place.
buffer_memory::buffer_memory(std::size_t load_bytes, std::size_t store_bytes) {
    if (buffers_in_segments) {
        if (load_bytes > segment_bytes || store_bytes > segment_bytes - error_line_bytes) return;
        loads_ = {
            at_offset<platform::load_byte>(segment_bytes - static_cast<std::uint32_t>(load_bytes)),
            load_bytes};
        stores_ = {at_offset<platform::store_byte>(segment_bytes -
                                                   static_cast<std::uint32_t>(store_bytes)),
                   store_bytes};
        return;
    }
    const std::uint32_t begins = room_begins();
    if (room_ends() < begins || load_bytes + store_bytes > room_ends() - begins) return;
    loads_ = {at_offset<platform::load_byte>(begins), load_bytes};
    stores_ = {at_offset<platform::store_byte>(begins + static_cast<std::uint32_t>(load_bytes)),
               store_bytes};
}

// DOS gives the segments back when the program ends.
buffer_memory::~buffer_memory() = default;

std::span<platform::store_byte> error_line_buffer() {
    return {at_offset<platform::store_byte>(error_line_at()), error_line_bytes};
}

}  // namespace layerstamp::platform
