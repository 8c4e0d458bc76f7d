// The text translations alone, for each block type: how many bytes a second
// each moves, a load at a time, over 2 MiB of text whose line ends do not
// repeat, so that the branch predictor cannot learn them as it would learn
// one load timed again and again.
#include "textio/stored_text.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace layerstamp::textio;

constexpr std::size_t text_size = std::size_t{2} << 20;
// Smaller than the tool's loads, so that a load and its output stay in the
// processor's second-level cache and the figures are the kernels' own, not
// the cache's; the text still does not repeat.
constexpr std::size_t load_size = std::size_t{64} * 1024;

// Lines of `shortest` to `longest` bytes, ended by LF or CR LF.
std::string lines(std::size_t shortest, std::size_t longest, bool cr_lf) {
    std::mt19937 rng(1);
    std::uniform_int_distribution<std::size_t> length(shortest, longest);
    std::string text;
    text.reserve(text_size + longest + 2);
    while (text.size() < text_size) {
        text.append(length(rng), 'x');
        text += cr_lf ? "\r\n" : "\n";
    }
    text.resize(text_size);
    return text;
}

// Room for the output of a load, placed half a page away from the text's
// offset in its page: stores a few bytes ahead of the loads modulo 4 KiB
// would make the processor wait on false dependencies between them.
class output_room {
public:
    explicit output_room(const std::string& text, std::size_t size) : bytes_(size + 8192) {
        const auto offset = [](const char* p) {
            return reinterpret_cast<std::uintptr_t>(p) % 4096;
        };
        std::size_t skip = 0;
        while (offset(bytes_.data() + skip) != (offset(text.data()) + 2048) % 4096) ++skip;
        room_ = {bytes_.data() + skip, size};
    }
    std::span<char> get() const { return room_; }

private:
    std::vector<char> bytes_;
    std::span<char> room_;
};

// Hands the benchmark one load after another of the text, round and round.
template <class Use>
void over_loads(benchmark::State& state, const std::string& text, Use use) {
    std::size_t at = 0;
    for (auto _ : state) {
        use(std::span<const char>(text.data() + at, load_size));
        at = (at + load_size) % text_size;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * load_size));
}

struct shape {
    const char* name;
    std::size_t shortest;
    std::size_t longest;
};

constexpr shape shapes[] = {
    {"lines-50", 0, 100}, {"lines-8", 7, 7}, {"lines-4k", 4095, 4095}, {"lines-0-30", 0, 30}};

// The texts, made once: one for each shape of LF lines, and CR LF lines.
const std::vector<std::string>& lf_texts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> made;
        for (const shape& s : shapes) made.push_back(lines(s.shortest, s.longest, false));
        return made;
    }();
    return texts;
}

const std::string& cr_lf_text() {
    static const std::string text = lines(0, 100, true);
    return text;
}

const bool registered = [] {
    for (const named_text_kernels& set : runnable_text_kernels()) {
        const text_kernels kernels = set.kernels;
        for (std::size_t which = 0; which < std::size(shapes); ++which) {
            const std::string name =
                std::string("expand_line_ends/") + shapes[which].name + "/" + set.name;
            benchmark::RegisterBenchmark(name.c_str(), [kernels, which](benchmark::State& state) {
                const std::string& text = lf_texts()[which];
                const output_room out(text, load_size * 2);
                over_loads(state, text, [&](auto load) {
                    benchmark::DoNotOptimize(kernels.expand_line_ends(load, out.get()));
                });
            });
        }
        const std::string name = std::string("/lines-50/") + set.name;
        benchmark::RegisterBenchmark(
            ("drop_carriage_returns" + name).c_str(), [kernels](benchmark::State& state) {
                const output_room out(cr_lf_text(), load_size);
                over_loads(state, cr_lf_text(), [&](auto load) {
                    benchmark::DoNotOptimize(kernels.drop_carriage_returns(load, out.get().data()));
                });
            });
        benchmark::RegisterBenchmark(("is_stored_text" + name).c_str(),
                                     [kernels](benchmark::State& state) {
                                         over_loads(state, cr_lf_text(), [&](auto load) {
                                             benchmark::DoNotOptimize(kernels.is_stored_text(load));
                                         });
                                     });
        // Over LF text, which holds neither byte: the whole load is searched.
        benchmark::RegisterBenchmark(
            ("find_cr_or_ctrl_z" + name).c_str(), [kernels](benchmark::State& state) {
                over_loads(state, lf_texts()[0], [&](auto load) {
                    benchmark::DoNotOptimize(kernels.find_cr_or_ctrl_z(load));
                });
            });
    }
    // What the search replaces: the C library's search for each byte in turn.
    benchmark::RegisterBenchmark("memchr_cr_then_ctrl_z/lines-50", [](benchmark::State& state) {
        over_loads(state, lf_texts()[0], [&](auto load) {
            benchmark::DoNotOptimize(std::memchr(load.data(), '\r', load.size()));
            benchmark::DoNotOptimize(std::memchr(load.data(), '\x1a', load.size()));
        });
    });
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
