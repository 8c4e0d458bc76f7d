// Built with SSSE3 enabled, and called only where the processor has it. Only
// the kernels for `ssse3_block` are made here, and the small inline helpers
// they use, so that nothing else of the program is built for a processor it
// may not run on.
#include "textio/dos_text.h"

namespace layerstamp::textio {

text_kernels ssse3_text_kernels() { return text_kernels_by<ssse3_block>(); }

}  // namespace layerstamp::textio
