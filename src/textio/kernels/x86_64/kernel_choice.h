#pragma once

#include "textio/stored_text.h"

#include <array>
#include <span>

namespace layerstamp::textio {

/// What an x86-64 processor has, of what the translations are built for.
struct x86_features {
    bool ssse3 = false;
    bool avx2 = false;
};

/// The sets of translations that a processor with `features` runs, the
/// fastest last, stored in `room`: machine words and SSE2 always, then
/// SSSE3 and AVX2 where the processor has them.
std::span<const named_text_kernels> kernels_for(const x86_features& features,
                                                std::array<named_text_kernels, 4>& room);

}  // namespace layerstamp::textio
