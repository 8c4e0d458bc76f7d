// Tests print a set of translations by its name, not its bytes, so that
// their names stay the same from build to build.
#pragma once

#include "textio/stored_text.h"

#include <ostream>

namespace layerstamp::textio {

inline void PrintTo(const named_text_kernels& set, std::ostream* out) { *out << set.name; }

}  // namespace layerstamp::textio
