#pragma once

#include "textio/buffer_size.h"

#include <cstddef>
#include <memory>
#include <span>

namespace layerstamp::textio {

/// Memory for a text stream to work in, taken once and lent to one stream
/// after another, so that a run of many pairs allocates nothing per pair.
class stream_buffer {
public:
    explicit stream_buffer(std::size_t size = default_buffer_size)
        : bytes_(std::make_unique_for_overwrite<char[]>(size)), size_(size) {}

    std::span<char> bytes() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

}  // namespace layerstamp::textio
