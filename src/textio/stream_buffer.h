#pragma once

#include "textio/platform_config.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace layerstamp::textio {

/// Memory for a run's text streams, taken once and lent to one stream after
/// another, so that a run of many pairs allocates nothing per pair; when
/// the system has not that much to give, there is none. It is
/// one block of whole pages: every buffer begins at a page, except the one
/// given `half_page_in`, which begins half a page into its own. The system
/// and the processor copy slowest when a destination lies a few bytes ahead
/// of its source modulo 4 KiB; with the output at a page and the input's
/// load half a page in, no copy from load to output comes near that, however
/// long the header line before the text.
class stream_buffers {
public:
    static constexpr std::size_t page = platform::chosen.page_size;

    /// How much memory `count` buffers of `size` bytes take.
    static constexpr std::size_t bytes_for(std::size_t count, std::size_t size) {
        return stride_for(size) * count + page;
    }

    stream_buffers(std::size_t count, std::size_t size, std::size_t half_page_in)
        : stride_(stride_for(size)),
          size_(size),
          half_page_in_(half_page_in),
          block_(static_cast<char*>(std::malloc(bytes_for(count, size)))),
          first_page_(block_.get() +
                      (page - reinterpret_cast<std::uintptr_t>(block_.get()) % page) % page) {}

    /// Whether the memory could be had.
    bool taken() const { return block_ != nullptr; }

    /// The `index`-th buffer, of the size asked.
    std::span<char> at(std::size_t index) const {
        return {first_page_ + index * stride_ + (index == half_page_in_ ? page / 2 : 0), size_};
    }

private:
    static constexpr std::size_t stride_for(std::size_t size) {
        return (size + page / 2 + page - 1) / page * page;
    }

    std::size_t stride_;
    std::size_t size_;
    std::size_t half_page_in_;
    // Taken from malloc, which says when there is no memory, where even the
    // C++ library's nothrow new needs memory for an exception to say it.
    struct release {
        void operator()(char* block) const { std::free(block); }
    };
    std::unique_ptr<char[], release> block_;  // a page more than the buffers need
    char* first_page_;
};

}  // namespace layerstamp::textio
