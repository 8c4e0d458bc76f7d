// The searches and copies that the translations and the streams make on
// runs of bytes in plain memory. A platform whose buffers lie where plain
// pointers do not reach them declares the same for their bytes beside
// their types (platform_values.h), and the same code calls either.
#pragma once

#include "platform/platform_config.h"

#include <cstddef>
#include <cstring>

namespace layerstamp::textio {

/// How many of `size` bytes come before the first `c`, or all of them.
inline std::size_t before_first(const char* bytes, std::size_t size, char c) {
    const void* found = std::memchr(bytes, c, size);
    return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes)
                            : size;
}

/// Copies `size` bytes to where no byte of them lies.
inline void copy_bytes(char* to, const char* from, std::size_t size) {
    std::memcpy(to, from, size);
}

}  // namespace layerstamp::textio
