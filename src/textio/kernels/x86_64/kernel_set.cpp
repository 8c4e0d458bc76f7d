// The translations of an x86-64 processor: machine words and SSE2, which
// every one has, and SSSE3 and AVX2 where the processor has them, as it
// tells when the program starts.
#define LAYERSTAMP_KERNEL_ISA baseline
#include "textio/kernels/stored_text_kernels.h"
#include "textio/kernels/x86_64/kernel_choice.h"

#include <cstddef>

namespace layerstamp::textio {
namespace ssse3 {
/// Built with SSSE3: call them only on a processor that has it.
extern const text_kernels kernels;
}  // namespace ssse3
namespace avx2 {
/// Built with AVX2: call them only on a processor that has it.
extern const text_kernels kernels;
}  // namespace avx2

std::span<const named_text_kernels> kernels_for(const x86_features& features,
                                                std::array<named_text_kernels, 4>& room) {
    std::size_t count = 0;
    room[count++] = {"word", baseline::text_kernels_by<baseline::word_block>()};
    room[count++] = {"sse2", baseline::text_kernels_by<baseline::sse2_block>()};
    if (features.ssse3) room[count++] = {"ssse3", ssse3::kernels};
    if (features.avx2) room[count++] = {"avx2", avx2::kernels};
    return std::span(room).first(count);
}

std::span<const named_text_kernels> runnable_text_kernels() {
    static std::array<named_text_kernels, 4> room{};
    static const std::span<const named_text_kernels> sets = kernels_for(
        {__builtin_cpu_supports("ssse3") != 0, __builtin_cpu_supports("avx2") != 0}, room);
    return sets;
}

}  // namespace layerstamp::textio
