#pragma once

#include "platform/file_system.h"

#include <span>

namespace layerstamp {

/// What the tool does when started with these arguments (those after the
/// program's name): stamps the list, or judges it, or shows its help or
/// version, or refuses an unknown option. Returns the exit status.
int start(std::span<const char* const> args, platform::file_system& fs);

}  // namespace layerstamp
