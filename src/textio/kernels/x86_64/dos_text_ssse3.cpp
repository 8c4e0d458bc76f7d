// Built with SSSE3 enabled, and called only where the processor has it.
// Everything made here lies in the namespace ssse3, so that nothing built
// for SSSE3 can stand in for code that the rest of the program calls.
#define LAYERSTAMP_KERNEL_ISA ssse3
#include "textio/kernels/dos_text_kernels.h"

namespace layerstamp::textio::ssse3 {

text_kernels kernels() { return text_kernels_by<ssse3_block>(); }

}  // namespace layerstamp::textio::ssse3
