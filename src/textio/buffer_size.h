#pragma once

#include <cstddef>

namespace layerstamp::textio {

/// How many bytes a pair's streams move per system call. DOS streams used
/// 512; a larger load only saves calls, the bytes delivered and written are
/// the same. Measured side by side with dd on 256 MiB files (LF lines of 50
/// bytes, the same with CR LF, LF lines of 4 KiB and of 8 bytes), 256 KiB
/// was fastest: 1.35, 1.06, 1.44 and 1.46 x dd, where 128 KiB gave 1.44,
/// 1.15, 1.53 and 1.60 and the 64 KiB loads of before 1.57, 1.19, 1.70 and
/// 1.48; 1 MiB loads were slower again, and uneven.
inline constexpr std::size_t default_buffer_size = std::size_t{256} * 1024;

/// The control list and the console move far fewer bytes.
inline constexpr std::size_t small_buffer_size = std::size_t{64} * 1024;

}  // namespace layerstamp::textio
