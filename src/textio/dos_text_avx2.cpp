// Built with AVX2 enabled, and called only where the processor has it. Only
// the kernels for `avx2_block` are made here, and the small inline helpers
// they use, so that nothing else of the program is built for a processor it
// may not run on.
#include "textio/dos_text.h"

namespace layerstamp::textio {

text_kernels avx2_text_kernels() { return text_kernels_by<avx2_block>(); }

}  // namespace layerstamp::textio
