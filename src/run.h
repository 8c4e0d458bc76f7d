#pragma once

#include "error_lines.h"
#include "textio/file_system.h"

namespace layerstamp {

enum class run_mode {
    stamp,    // stamp every pair
    dry_run,  // say what stamping would do, and change no file
};

struct run_options {
    run_mode mode = run_mode::stamp;
    bool verbose = false;  // each message's reason, and a summary, on standard error
};

/// Stamps every pair of the control list in the current directory, reporting
/// on standard output each file that fails, and on `errors` what ends the
/// run before it starts; returns the exit status.
int run(textio::file_system& fs, error_lines& errors, run_options options = {});

}  // namespace layerstamp
