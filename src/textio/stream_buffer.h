#pragma once

#include "platform/platform_config.h"

#include <cstddef>
#include <span>

namespace layerstamp::textio {

/// Buffers of one size for a run's text streams, laid one after another in
/// memory taken once for the run and lent to one stream after another, so
/// that a run of many pairs allocates nothing per pair. Every buffer begins
/// at a page, except the one given `half_page_in`, which begins half a page
/// into its own. The system and the processor copy slowest when a
/// destination lies a few bytes ahead of its source modulo 4 KiB; with the
/// output at a page and the input's load half a page in, no copy from load
/// to output comes near that, however long the header line before the text.
template <class Byte>
class stream_buffers {
public:
    static constexpr std::size_t page = platform::chosen.page_size;
    /// What `half_page_in` is when no buffer is.
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    /// How much memory `count` buffers of `size` bytes take.
    static constexpr std::size_t bytes_for(std::size_t count, std::size_t size,
                                           std::size_t half_page_in) {
        return stride_for(size) * count + (half_page_in < count ? page : 0);
    }

    /// Lays the buffers at the start of `memory`, which begins at a page
    /// and holds `bytes_for` them.
    stream_buffers(Byte* memory, std::size_t size, std::size_t half_page_in)
        : first_(memory), stride_(stride_for(size)), size_(size), half_page_in_(half_page_in) {}

    /// The `index`-th buffer, of the size asked.
    std::span<Byte> at(std::size_t index) const {
        const std::size_t shift = index == half_page_in_  ? page / 2
                                  : index > half_page_in_ ? page
                                                          : 0;
        return {first_ + index * stride_ + shift, size_};
    }

private:
    static constexpr std::size_t stride_for(std::size_t size) {
        return (size + page - 1) / page * page;
    }

    Byte* first_;
    std::size_t stride_;
    std::size_t size_;
    std::size_t half_page_in_;
};

}  // namespace layerstamp::textio
