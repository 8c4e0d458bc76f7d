// Built with AVX2 enabled, and called only where the processor has it.
// Everything made here lies in the namespace avx2, so that nothing built
// for AVX2 can stand in for code that the rest of the program calls.
#define LAYERSTAMP_KERNEL_ISA avx2
#include "textio/kernels/dos_text_kernels.h"

namespace layerstamp::textio::avx2 {

text_kernels kernels() { return text_kernels_by<avx2_block>(); }

}  // namespace layerstamp::textio::avx2
