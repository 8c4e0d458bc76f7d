// The translations of an x86-64 processor: machine words and SSE2, which
// every one has, and SSSE3 and AVX2 where the processor has them, as it
// tells when the program starts.
#define LAYERSTAMP_KERNEL_ISA baseline
#include "textio/kernels/dos_text_kernels.h"

#include <array>
#include <cstddef>

namespace layerstamp::textio {
namespace ssse3 {
/// Built with SSSE3: call only on a processor that has it.
text_kernels kernels();
}  // namespace ssse3
namespace avx2 {
/// Built with AVX2: call only on a processor that has it.
text_kernels kernels();
}  // namespace avx2

std::span<const named_text_kernels> runnable_text_kernels() {
    static const auto sets = [] {
        std::array<named_text_kernels, 4> found{
            {{"word", baseline::text_kernels_by<baseline::word_block>()},
             {"sse2", baseline::text_kernels_by<baseline::sse2_block>()},
             {},
             {}}};
        std::size_t count = 2;
        if (__builtin_cpu_supports("ssse3")) found[count++] = {"ssse3", ssse3::kernels()};
        if (__builtin_cpu_supports("avx2")) found[count++] = {"avx2", avx2::kernels()};
        return std::pair{found, count};
    }();
    return std::span(sets.first).first(sets.second);
}

}  // namespace layerstamp::textio
