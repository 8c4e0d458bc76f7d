#pragma once

#include "textio/file_system.h"

namespace layerstamp {

enum class run_mode {
    stamp,    // stamp every pair
    dry_run,  // say what stamping would do, and change no file
};

/// Stamps every pair of the control list in the current directory, reporting
/// on standard output each file that fails; returns the exit status.
int run(textio::file_system& fs, run_mode mode = run_mode::stamp);

}  // namespace layerstamp
