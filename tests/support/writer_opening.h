// Opens a text writer by name, as the run does for an output that no file
// it keeps may be: for tests of the writer itself.
#pragma once

#include "textio/text_writer.h"

#include <optional>
#include <span>
#include <utility>

namespace layerstamp::testing {

inline std::optional<textio::text_writer> open_text_writer(platform::file_system& fs,
                                                           const char* name,
                                                           std::span<char> buffer) {
    return std::move(textio::start_text_writer(textio::open_for_writing(fs, name), buffer).stream);
}

}  // namespace layerstamp::testing
