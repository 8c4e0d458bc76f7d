/*
 * Builds the whole interruption message up front, in a fixed buffer, and registers it with the
 * file system, so that the line is ready before any interruption.
 */
#include "partial_output.h"

#include "platform/platform_config.h"
#include "shown_name.h"

#include <algorithm>
#include <array>

namespace layerstamp {

partial_output_notice::partial_output_notice(platform::file_system& fs, std::string_view output,
                                             bool c1_controls)
    : fs_(fs) {
    constexpr std::string_view left_partial = ": left partial: interrupted";
    constexpr std::string_view line_end =
        platform::chosen.native_line_ends_are_cr_lf ? "\r\n" : "\n";
    // A name of 31 bytes, each shown as 4, fits with the rest.
    std::array<char, 200> line{};
    std::span<char> free = line;
    // Checks no bounds: each part must fit in what `free` still has.
    const auto append = [&](std::string_view part) {
        std::copy(part.begin(), part.end(), free.begin());
        free = free.subspan(part.size());
    };
    append(platform::chosen.command_name);
    append(": ");
    // The name is offered only what remains once the 27 bytes of `left_partial` and the line end
    // are set aside for the two appends below.
    free = free.subspan(put_shown(free.first(free.size() - left_partial.size() - line_end.size()),
                                  output, c1_controls));
    append(left_partial);
    append(line_end);
    fs_.say_if_interrupted(std::span<const char>(line.data(), line.size() - free.size()));
}

}  // namespace layerstamp
