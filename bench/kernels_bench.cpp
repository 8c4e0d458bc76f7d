// The text translations alone, a 64 KiB load at a time, for each block type:
// how many bytes a second each moves over LF text and over CR LF text.
#include "textio/dos_text.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace layerstamp::textio;

constexpr std::size_t load_size = 64 * 1024;

// Lines of 0 to 120 bytes, about 60 on average, as the benchmark's files have.
std::string lines(bool cr_lf) {
    std::mt19937 rng(1);
    std::string text;
    while (text.size() < load_size) {
        text.append(rng() % 121, 'x');
        text += cr_lf ? "\r\n" : "\n";
    }
    text.resize(load_size);
    return text;
}

void expand(benchmark::State& state, text_kernels kernels) {
    const std::string text = lines(false);
    std::vector<char> out(text.size() * 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(kernels.expand_line_ends(text, out));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void drop(benchmark::State& state, text_kernels kernels) {
    const std::string text = lines(true);
    std::vector<char> out(text.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(kernels.drop_carriage_returns(text, out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void check_stored(benchmark::State& state, text_kernels kernels) {
    const std::string text = lines(true);
    for (auto _ : state) benchmark::DoNotOptimize(kernels.is_stored_text(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

const bool registered = [] {
    for (const named_text_kernels& set : runnable_text_kernels()) {
        benchmark::RegisterBenchmark((std::string("expand_line_ends/") + set.name).c_str(), expand,
                                     set.kernels);
        benchmark::RegisterBenchmark((std::string("drop_carriage_returns/") + set.name).c_str(),
                                     drop, set.kernels);
        benchmark::RegisterBenchmark((std::string("is_stored_text/") + set.name).c_str(),
                                     check_stored, set.kernels);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
