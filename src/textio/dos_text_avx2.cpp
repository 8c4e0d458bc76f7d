// Built with AVX2 enabled, and called only where the processor has it. Only
// the kernels for `avx2_block` are made here, so that no code shared with
// the rest of the program is built for a processor that it may not run on.
#include "textio/dos_text.h"

namespace layerstamp::textio {

text_kernels avx2_text_kernels() { return text_kernels_by<avx2_block>(); }

}  // namespace layerstamp::textio
