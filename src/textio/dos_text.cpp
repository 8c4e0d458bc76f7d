/*
 * Chooses the text kernels that this processor can run and strips the CRs from a load with the
 * best of them. The list is built once, on first use, and its last entry is taken as the best, so
 * new sets must be added in order of speed.
 */
#include "textio/dos_text.h"

#include <vector>

namespace layerstamp::textio {

std::span<const named_text_kernels> runnable_text_kernels() {
    static const std::vector<named_text_kernels> sets = [] {
        std::vector<named_text_kernels> found{{"word", text_kernels_by<word_block>()}};
#if defined(__SSE2__)
        found.push_back({"sse2", text_kernels_by<sse2_block>()});
#endif
#if defined(LAYERSTAMP_HAVE_X86_KERNELS)
        if (__builtin_cpu_supports("ssse3")) found.push_back({"ssse3", ssse3_text_kernels()});
        if (__builtin_cpu_supports("avx2")) found.push_back({"avx2", avx2_text_kernels()});
#endif
        return found;
    }();
    return sets;
}

const text_kernels& best_text_kernels() {
    static const text_kernels best = runnable_text_kernels().back().kernels;
    return best;
}

std::size_t copy_to_line_end(const char* from, char* to, std::size_t most) {
    const std::size_t run = before_first({from, most}, line_feed);
    std::memcpy(to, from, run);
    return run;
}

// The result points into `load` or into `spare`, so both must outlive it. "ab\r\ncd" has 2 clean
// bytes, then 3 kept, giving 5.
std::span<const char> strip_load(std::span<const char> load, char* spare) {
    const std::size_t clean = before_first(load, carriage_return);
    if (clean == load.size()) return load;
    std::memcpy(spare, load.data(), clean);
    const std::size_t rest =
        best_text_kernels().drop_carriage_returns(load.subspan(clean), spare + clean);
    return {spare, clean + rest};
}

}  // namespace layerstamp::textio
