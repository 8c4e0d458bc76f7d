// Memory with an inaccessible page on each side: a load or a store one byte
// past either end faults at once. A std::string's NUL byte, a larger
// buffer's slack or an allocator's rounding would hide it, even from
// AddressSanitizer.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

namespace layerstamp::testing {

class guarded_memory {
public:
    /// Room for spans of up to `capacity` bytes.
    explicit guarded_memory(std::size_t capacity) {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        inner_ = (capacity + page - 1) / page * page;
        if (inner_ == 0) inner_ = page;
        total_ = inner_ + 2 * page;
        void* mapped = ::mmap(nullptr, total_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) std::abort();
        base_ = static_cast<char*>(mapped);
        if (::mprotect(base_ + page, inner_, PROT_READ | PROT_WRITE) != 0) std::abort();
        start_ = base_ + page;
    }
    guarded_memory(const guarded_memory&) = delete;
    guarded_memory& operator=(const guarded_memory&) = delete;
    ~guarded_memory() { ::munmap(base_, total_); }

    /// `size` bytes that end where the guard page after them begins.
    std::span<char> at_end(std::size_t size) const { return {start_ + inner_ - size, size}; }
    /// `size` bytes that begin where the guard page before them ends.
    std::span<char> at_start(std::size_t size) const { return {start_, size}; }
    /// `size` bytes flush against one guard or the other.
    std::span<char> flush(std::size_t size, bool against_end) const {
        return against_end ? at_end(size) : at_start(size);
    }
    /// A copy of `bytes` flush against one guard or the other.
    std::span<const char> copy(std::string_view bytes, bool against_end) const {
        const std::span<char> place = flush(bytes.size(), against_end);
        if (!bytes.empty()) std::memcpy(place.data(), bytes.data(), bytes.size());
        return place;
    }

private:
    char* base_ = nullptr;
    char* start_ = nullptr;
    std::size_t inner_ = 0;
    std::size_t total_ = 0;
};

}  // namespace layerstamp::testing
