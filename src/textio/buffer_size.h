#pragma once

#include <cstddef>

namespace layerstamp::textio {

/// How many bytes a text stream moves per system call. DOS streams used 512;
/// a larger load only saves calls, the bytes delivered and written are the same.
/// 64 KiB was the fastest of 32, 64, 128 and 256 KiB: its loads stay in the
/// processor's cache between the read, the translation and the write.
inline constexpr std::size_t default_buffer_size = std::size_t{64} * 1024;

}  // namespace layerstamp::textio
