// One pair's copy on two threads, with every buffer exactly as large as
// asked and flush against a page that may not be touched: for the tests and
// the fuzz target of the copy.
#pragma once

#include "pipelined_copy.h"
#include "support/fake_file_system.h"
#include "support/guarded_memory.h"
#include "support/writer_opening.h"
#include "textio/text_reader.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace layerstamp::testing {

// The sizes of one copy's buffers, each its own guarded memory.
struct copy_sizes {
    std::size_t load;
    std::size_t output;
    std::size_t spares;
    std::size_t loads_alone;
};

class sized_buffers {
public:
    explicit sized_buffers(const copy_sizes& sizes) : load_(sizes.load), spare_(sizes.load) {
        for (std::size_t i = 0; i <= sizes.spares; ++i)
            slots_memory_.push_back(std::make_unique<guarded_memory>(sizes.output));
        for (std::size_t i = 0; i < slots_memory_.size(); ++i)
            slots_.push_back(slots_memory_[i]->flush(sizes.output, i % 2 == 0));
        load_span_ = load_.at_end(sizes.load);
        spare_span_ = spare_.at_start(sizes.load);
    }
    std::span<char> load() const { return load_span_; }
    std::span<char> spare() const { return spare_span_; }
    std::span<char> output() const { return slots_[0]; }
    std::span<const std::span<char>> spare_slots() const {
        return std::span<const std::span<char>>(slots_).subspan(1);
    }

private:
    guarded_memory load_;
    guarded_memory spare_;
    std::vector<std::unique_ptr<guarded_memory>> slots_memory_;
    std::vector<std::span<char>> slots_;
    std::span<char> load_span_;
    std::span<char> spare_span_;
};

struct copied {
    std::string output;
    platform::io_result read;
    platform::io_result written;
};

enum class copy_kind { two_threads, one_thread };

// Copies the file "in" of `fs` to "out" as a pair does: a header, then the
// text; returns what "out" holds and how reading and writing went.
inline copied copy_pair(fake_file_system& fs, const copy_sizes& sizes,
                        copy_kind kind = copy_kind::two_threads) {
    const sized_buffers buffers(sizes);
    textio::opened_reader input =
        textio::open_text_reader(fs, "in", buffers.load(), buffers.spare());
    auto output = testing::open_text_writer(fs, "out", buffers.output());
    if (!input.stream || !output) return {"<not opened>", {}, {}};
    output->write(std::string_view("H\n"));
    pipelined_copy two_threads(buffers.spare_slots(), sizes.loads_alone);
    sequential_copy one_thread;
    content_copy& copy =
        kind == copy_kind::two_threads ? static_cast<content_copy&>(two_threads) : one_thread;
    copy.copy(*input.stream, *output);
    const platform::io_result read =
        input.stream->failed() ? input.stream->read_error() : input.stream->close();
    const platform::io_result written = output->close();
    const testing::fake_file* out = fs.find("out");
    return {out != nullptr ? out->bytes : "<absent>", read, written};
}

}  // namespace layerstamp::testing
