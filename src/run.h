#pragma once

#include "textio/file_system.h"

namespace layerstamp {

/// Stamps every pair of the control list in the current directory, reporting
/// on standard output each file that fails; returns the exit status.
int run(textio::file_system& fs);

}  // namespace layerstamp
