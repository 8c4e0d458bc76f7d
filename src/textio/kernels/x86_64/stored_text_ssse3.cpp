// Built with SSSE3 enabled, and called only where the processor has it.
// Everything made here lies in the namespace ssse3, so that nothing built
// for SSSE3 can stand in for code that the rest of the program calls. The
// set is data, fixed when the program is linked: taking it runs no
// instruction built for SSSE3.
#define LAYERSTAMP_KERNEL_ISA ssse3
#include "textio/kernels/stored_text_kernels.h"

namespace layerstamp::textio::ssse3 {

extern const text_kernels kernels;
constinit const text_kernels kernels = text_kernels_by<ssse3_block>();

}  // namespace layerstamp::textio::ssse3
