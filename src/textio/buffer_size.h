#pragma once

#include <cstddef>

namespace layerstamp::textio {

/// How many bytes a text stream moves per system call. DOS streams used 512;
/// a larger load only saves calls, the bytes delivered and written are the same.
/// It stays below glibc's threshold for mapping allocations, so a stream's
/// buffer comes from the heap without a system call of its own.
inline constexpr std::size_t default_buffer_size = std::size_t{64} * 1024;

}  // namespace layerstamp::textio
