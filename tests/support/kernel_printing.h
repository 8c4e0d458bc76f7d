// The sets of translations the tests hold to the byte model: every set this
// build runs on this processor, and the set a line at a time that LSTAMP.COM
// runs, built here too. Tests print a set by its name, not its bytes, so
// that their names stay the same from build to build.
#pragma once

#include "textio/kernels/line/line_kernels.h"
#include "textio/stored_text.h"

#include <ostream>
#include <vector>

namespace layerstamp::textio {

inline void PrintTo(const named_text_kernels& set, std::ostream* out) { *out << set.name; }

inline std::vector<named_text_kernels> tested_text_kernels() {
    std::vector<named_text_kernels> sets(runnable_text_kernels().begin(),
                                         runnable_text_kernels().end());
    sets.push_back({"line", line::kernels});
    return sets;
}

}  // namespace layerstamp::textio
