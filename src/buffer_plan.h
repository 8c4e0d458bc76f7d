#pragma once

#include "textio/stream_buffer.h"

#include <array>
#include <cstddef>
#include <span>

namespace layerstamp {

/// Every buffer of the run, taken once at its start and lent to its
/// streams, in the sizes that the platform chose.
class buffer_plan {
public:
    buffer_plan() : spare_slots_(slots_of(pair_)) {}

    /// Whether the system had the memory for them.
    bool taken() const { return small_.taken() && pair_.taken(); }
    std::span<char> console() const { return small_.at(console_index); }
    std::span<char> list_load() const { return small_.at(list_load_index); }
    std::span<char> list_spare() const { return small_.at(list_spare_index); }
    std::span<char> input_load() const { return pair_.at(input_load_index); }
    std::span<char> input_spare() const { return pair_.at(input_spare_index); }
    std::span<char> output() const { return pair_.at(output_index); }
    /// The buffers that a copy on two threads fills besides `output()`,
    /// while the output's loads before them are being written.
    std::span<const std::span<char>> spare_output_slots() const { return spare_slots_; }

private:
    // The small buffers, and the pair's, in the order they lie in; the
    // spare output slots follow the pair's three. The input's load begins
    // half a page in, away from the output's page (stream_buffers says why);
    // of the small ones none does.
    static constexpr std::size_t console_index = 0;
    static constexpr std::size_t list_load_index = 1;
    static constexpr std::size_t list_spare_index = 2;
    static constexpr std::size_t small_count = 3;
    static constexpr std::size_t input_load_index = 0;
    static constexpr std::size_t input_spare_index = 1;
    static constexpr std::size_t output_index = 2;
    static constexpr std::size_t first_spare_slot_index = 3;
    static constexpr std::size_t none = small_count;  // no buffer of the small ones
    static constexpr std::size_t spares = textio::platform::chosen.output_slots - 1;
    static constexpr std::size_t pair_count = first_spare_slot_index + spares;

public:
    /// How much memory the plan takes from the system, in two blocks.
    static constexpr std::size_t bytes_needed =
        textio::stream_buffers::bytes_for(small_count, textio::platform::chosen.small_buffer_size) +
        textio::stream_buffers::bytes_for(pair_count, textio::platform::chosen.pair_buffer_size);
    static_assert(bytes_needed <= textio::platform::chosen.most_buffer_memory,
                  "the platform sets aside less memory than the buffers take");

private:
    textio::stream_buffers small_{small_count, textio::platform::chosen.small_buffer_size, none};
    textio::stream_buffers pair_{pair_count, textio::platform::chosen.pair_buffer_size,
                                 input_load_index};
    std::array<std::span<char>, spares> spare_slots_;

    static std::array<std::span<char>, spares> slots_of(const textio::stream_buffers& pair) {
        std::array<std::span<char>, spares> slots{};
        for (std::size_t i = 0; i < spares; ++i) slots[i] = pair.at(first_spare_slot_index + i);
        return slots;
    }
};

}  // namespace layerstamp
