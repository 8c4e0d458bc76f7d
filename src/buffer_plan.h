#pragma once

#include "platform/buffer_memory.h"
#include "textio/stream_buffer.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace layerstamp {

/// Every buffer of the run, taken once at its start and lent to its
/// streams, in the sizes that the platform chose: where the system has not
/// the memory for its loads, in its smaller ones, if it has any.
class buffer_plan {
public:
    using load_byte = platform::load_byte;
    using store_byte = platform::store_byte;

    buffer_plan();

    /// Whether the system had the memory for them.
    bool taken() const { return memory_->taken(); }
    std::span<store_byte> console() const { return console_; }
    std::span<load_byte> list_load() const { return list_load_; }
    std::span<load_byte> list_spare() const { return list_spare_; }
    std::span<load_byte> input_load() const { return input_load_; }
    std::span<load_byte> input_spare() const { return input_spare_; }
    std::span<store_byte> output() const { return output_; }
    /// The buffers that a copy on two threads fills besides `output()`,
    /// while the output's loads before them are being written.
    std::span<const std::span<store_byte>> spare_output_slots() const { return spare_slots_; }

private:
    // The readers' buffers, small then the pair's, and the writers'. The
    // input's spare comes before its load, so that where the readers'
    // memory is a segment the load ends at its last byte; the load begins
    // half a page in, away from the output's page (stream_buffers says why),
    // where the platform staggers it.
    static constexpr std::size_t list_load_index = 0;
    static constexpr std::size_t list_spare_index = 1;
    static constexpr std::size_t small_load_count = 2;
    static constexpr std::size_t input_spare_index = 0;
    static constexpr std::size_t input_load_index = 1;
    static constexpr std::size_t pair_load_count = 2;
    static constexpr std::size_t staggered = platform::chosen.stagger_input_load
                                                 ? input_load_index
                                                 : textio::stream_buffers<load_byte>::none;
    static constexpr std::size_t console_index = 0;
    static constexpr std::size_t output_index = 0;
    static constexpr std::size_t spares = platform::chosen.output_slots - 1;
    // The small buffers come first in each memory; the pair's follow them.
    static constexpr std::size_t small_loads_bytes = textio::stream_buffers<load_byte>::bytes_for(
        small_load_count, platform::chosen.small_buffer_size,
        textio::stream_buffers<load_byte>::none);
    static constexpr std::size_t small_stores_bytes = textio::stream_buffers<store_byte>::bytes_for(
        1, platform::chosen.small_buffer_size, textio::stream_buffers<store_byte>::none);

    static std::size_t load_bytes(std::size_t pair_size);
    static std::size_t store_bytes(std::size_t pair_size);

    std::optional<platform::buffer_memory> memory_;
    std::span<store_byte> console_;
    std::span<load_byte> list_load_;
    std::span<load_byte> list_spare_;
    std::span<load_byte> input_load_;
    std::span<load_byte> input_spare_;
    std::span<store_byte> output_;
    std::array<std::span<store_byte>, spares> spare_slots_{};
};

}  // namespace layerstamp
