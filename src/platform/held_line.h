// The line that an interruption writes before the run ends, kept where a
// handler that may run at any moment (a signal's, a console's) can read it.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <span>

namespace layerstamp::platform {

/// A line of at most 256 bytes. Its bytes change only while its length is
/// 0, so that a handler never writes a line half made.
class held_line {
public:
    void hold(std::span<const char> line) {
        length_.store(0);
        const std::size_t length = std::min(line.size(), bytes_.size());
        std::copy_n(line.data(), length, bytes_.data());
        length_.store(length);
    }
    std::span<const char> held() const { return {bytes_.data(), length_.load()}; }

private:
    static_assert(std::atomic<std::size_t>::is_always_lock_free);
    std::array<char, 256> bytes_{};
    std::atomic<std::size_t> length_{0};
};

}  // namespace layerstamp::platform
