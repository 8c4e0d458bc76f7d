// Which translations an x86-64 processor is given, for each set of what it
// has: the emulated processors of check.sh show the same through CPUID.
#include "textio/kernels/x86_64/kernel_choice.h"

#include <gtest/gtest.h>

#include <string>

namespace layerstamp::textio {
namespace {

TEST(kernel_choice, each_processor_gets_the_fastest_set_it_runs) {
    const struct {
        const char* processor;
        x86_features features;
        const char* fastest;
        std::size_t sets;
    } cases[] = {
        {"SSE2 alone (Opteron)", {false, false}, "sse2", 2},
        // A Sandy Bridge (AVX without AVX2) is this row too: what tells it
        // apart is its CPUID, which ctest checks under qemu's Sandy Bridge.
        {"SSSE3 (Nehalem)", {true, false}, "ssse3", 3},
        {"AVX2 (Haswell on)", {true, true}, "avx2", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.processor);
        std::array<named_text_kernels, 4> room{};
        const auto sets = kernels_for(c.features, room);
        ASSERT_EQ(sets.size(), c.sets);
        EXPECT_STREQ(sets.front().name, "word");
        EXPECT_STREQ(sets.back().name, c.fastest);
        for (const named_text_kernels& set : sets)
            EXPECT_NE(set.kernels.expand_line_ends_of, nullptr);
    }
}

}  // namespace
}  // namespace layerstamp::textio
