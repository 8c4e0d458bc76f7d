#pragma once

#include "content_copy.h"

#include <cstddef>
#include <span>

namespace layerstamp {

/// The copy on two threads, for large inputs: this thread reads and
/// translates, into a ring of output buffers, while a second one writes
/// them in order. The first loads of every input go as `sequential_copy`
/// sends them, so that a small input never starts a thread; past them, the
/// second thread starts, and is done with the pair before `copy` returns.
/// Where no thread can be had, the copy goes on on one.
class pipelined_copy final : public content_copy {
public:
    /// `spare_slots` are buffers of the output buffer's size, which the
    /// ring takes besides the output's own; `loads_alone` is how many loads
    /// go before a second thread starts.
    pipelined_copy(std::span<const std::span<platform::store_byte>> spare_slots,
                   std::size_t loads_alone);
    void copy(textio::text_reader& input_file, textio::text_writer& output_file) override;

private:
    std::span<const std::span<platform::store_byte>> spare_slots_;
    std::size_t loads_alone_;
};

}  // namespace layerstamp
