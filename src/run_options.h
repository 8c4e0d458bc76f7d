// How a run is asked to go: what the command line sets.
#pragma once

namespace layerstamp {

enum class run_mode {
    stamp,    // stamp every pair
    dry_run,  // say what stamping would do, and change no file
};

struct run_options {
    run_mode mode = run_mode::stamp;
    bool verbose = false;  // each message's reason, and a summary, on standard error
    // Run the pairs of a list whose names do not pair up, as they come,
    // before its lone last word; else such a list runs no pair.
    bool run_unpaired = false;
    // The list to read, as the command line names it; none: specfil.lst.
    const char* list_name = nullptr;
};

}  // namespace layerstamp
