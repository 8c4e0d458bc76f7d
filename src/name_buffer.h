#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace layerstamp {

/// Room for one word of the control list and the NUL that ends it.
inline constexpr std::size_t name_buffer_size = 32;
/// The longest word that a name buffer keeps whole.
inline constexpr std::size_t longest_name = name_buffer_size - 1;

/// A word of the control list, NUL-terminated.
using name_buffer = std::array<char, name_buffer_size>;

/// The name a buffer holds: its bytes up to the first NUL.
inline std::string_view name_of(const name_buffer& name) { return name.data(); }

}  // namespace layerstamp
