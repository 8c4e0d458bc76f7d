#pragma once

#include "error_lines.h"
#include "platform/file_system.h"
#include "run_options.h"

namespace layerstamp {

/// Stamps every pair of the control list in the current directory, reporting
/// on standard output each file that fails, and on `errors` what ends the
/// run before it starts; returns the exit status.
int run(platform::file_system& fs, error_lines& errors, run_options options = {});

}  // namespace layerstamp
