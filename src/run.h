#pragma once

#include "error_lines.h"
#include "run_options.h"
#include "textio/file_system.h"

namespace layerstamp {

/// Stamps every pair of the control list in the current directory, reporting
/// on standard output each file that fails, and on `errors` what ends the
/// run before it starts; returns the exit status.
int run(textio::file_system& fs, error_lines& errors, run_options options = {});

}  // namespace layerstamp
