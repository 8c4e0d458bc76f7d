// A run as the tests start one: with its own lines on standard error.
#pragma once

#include "error_lines.h"
#include "run.h"

namespace layerstamp {

inline int run(platform::file_system& fs, run_options options) {
    error_lines errors(fs);
    return run(fs, errors, options);
}

inline int run(platform::file_system& fs, run_mode mode = run_mode::stamp, bool verbose = false) {
    return run(fs, {mode, verbose});
}

}  // namespace layerstamp
