#pragma once

#include "name_buffer.h"
#include "platform/file_system.h"
#include "textio/text_reader.h"

#include <optional>

namespace layerstamp {

/// What a first reading of the control list found: whether its names pair
/// up. A list one word out of step (a space in a name, a forgotten output
/// name) would make inputs of outputs and outputs of inputs from there on.
struct list_check {
    enum class shape {
        pairs_up,        // a layer name, then whole pairs, or nothing at all
        lone_last_word,  // one name more than whole pairs: `last_word`
        unchecked,       // it cannot be read twice, and is more than its first load
        unreadable,      // a read, or the move back to its start, failed: `why`
    };
    shape found = shape::pairs_up;
    name_buffer last_word{};
    bool last_too_long = false;
    platform::io_result why{platform::io_status::ok, 0};
    /// How its names are spelt, once every word was read, where the
    /// platform reads names by it.
    std::optional<platform::list_spelling> spelling;
};

/// Reads the whole list, whose first load is held, with the run's own word
/// reader, then takes it back to its start, so that the run reads the very
/// words that were counted and judged.
list_check check_list(textio::text_reader& list);

}  // namespace layerstamp
