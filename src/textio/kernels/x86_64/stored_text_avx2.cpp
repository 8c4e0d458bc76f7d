// Built with AVX2 enabled, and called only where the processor has it.
// Everything made here lies in the namespace avx2, so that nothing built
// for AVX2 can stand in for code that the rest of the program calls. The
// set is data, fixed when the program is linked: taking it runs no
// instruction built for AVX2.
#define LAYERSTAMP_KERNEL_ISA avx2
#include "textio/kernels/stored_text_kernels.h"

namespace layerstamp::textio::avx2 {

extern const text_kernels kernels;
constinit const text_kernels kernels = text_kernels_by<avx2_block>();

}  // namespace layerstamp::textio::avx2
