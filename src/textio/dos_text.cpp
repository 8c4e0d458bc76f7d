#include "textio/dos_text.h"

namespace layerstamp::textio {

const text_kernels& best_text_kernels() {
    static const text_kernels best = [] {
#if defined(LAYERSTAMP_HAVE_AVX2)
        if (__builtin_cpu_supports("avx2")) return avx2_text_kernels();
#endif
        return text_kernels_by<fastest_block>();
    }();
    return best;
}

std::span<const char> strip_load(std::span<const char> load, char* spare) {
    const void* cr = std::memchr(load.data(), carriage_return, load.size());
    if (cr == nullptr) return load;
    const auto clean = static_cast<std::size_t>(static_cast<const char*>(cr) - load.data());
    std::memcpy(spare, load.data(), clean);
    const std::size_t rest =
        best_text_kernels().drop_carriage_returns(load.subspan(clean), spare + clean);
    return {spare, clean + rest};
}

}  // namespace layerstamp::textio
