// The translations of a processor that the program has no block type of its
// own for: eight bytes in a machine word, which any little-endian processor
// handles (64-bit Arm among them).
#define LAYERSTAMP_KERNEL_ISA baseline
#include "textio/kernels/stored_text_kernels.h"

namespace layerstamp::textio {

std::span<const named_text_kernels> runnable_text_kernels() {
    static const named_text_kernels sets[] = {
        {"word", baseline::text_kernels_by<baseline::word_block>()}};
    return sets;
}

}  // namespace layerstamp::textio
