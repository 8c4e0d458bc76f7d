/*
 * Hands the command line, less its first word, to `start`.
 */
#include "platform/file_system.h"
#include "start.h"

#include <span>

int main(int argc, char** argv) {
    const std::span<const char* const> words = layerstamp::platform::command_line_words(
        std::span<const char* const>(argv, static_cast<std::size_t>(argc)));
    // With no words at all, `subspan(1)` would be out of range.
    return layerstamp::start(words.subspan(words.empty() ? 0 : 1),
                             layerstamp::platform::system_file_system());
}
