// The memory the streams' buffers lie in, taken from the system once: what
// readers read into and what writers gather in, each in bytes of the kind
// the platform reaches them by (platform_config.h). Each platform takes it
// in its own way: POSIX and Windows from the heap (heap_buffer_memory.cpp),
// DOS in segments of their own or in the free room of the program's
// (dos/runtime/buffer_segments.cpp).
#pragma once

#include "platform/platform_config.h"

#include <array>
#include <cstddef>
#include <span>

namespace layerstamp::platform {

/// Memory for a run's buffers, given back when it goes: `load_bytes` for
/// readers and `store_bytes` for writers, each beginning at a page, or none
/// at all where the system has not that much.
class buffer_memory {
public:
    buffer_memory(std::size_t load_bytes, std::size_t store_bytes);
    // Each platform's own: the heap's memory is given back, DOS's is not
    // (its segments go with the program).
    ~buffer_memory();  // NOLINT(performance-trivially-destructible)
    buffer_memory(const buffer_memory&) = delete;
    buffer_memory& operator=(const buffer_memory&) = delete;

    bool taken() const { return !loads_.empty() && !stores_.empty(); }
    std::span<platform::load_byte> loads() const { return loads_; }
    std::span<platform::store_byte> stores() const { return stores_; }

private:
    std::span<platform::load_byte> loads_;
    std::span<platform::store_byte> stores_;
    // What the platform gives back when the memory goes, where it must.
    [[maybe_unused]] std::array<void*, 2> blocks_{};
};

/// Where the program's one `error_lines` gathers its lines: the platform's
/// own memory, the same from the program's start to its end, which a run
/// that finds too little memory for its other buffers still has.
std::span<platform::store_byte> error_line_buffer();

}  // namespace layerstamp::platform
