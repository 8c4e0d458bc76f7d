#include "pair.h"

#include "partial_output.h"

#include "platform/open_file.h"
#include "textio/text_writer.h"

#include <optional>
#include <string_view>
#include <utility>

namespace layerstamp {
namespace {

using platform::file_identity;
using platform::io_result;
using platform::io_status;
using textio::text_reader;
using textio::text_writer;

constexpr std::string_view line_end = "\n";

// The input as the pair first meets it: looked at, and opened, unless its
// name leads to a file that is no regular one (a FIFO, a device), which is
// opened only once its output is open, so that a refused pair neither waits
// for a FIFO's writer nor, by opening and closing it, lets a writer go on
// into a pipe that nobody reads.
struct met_input {
    platform::entry looked;
    textio::opened_reader opened;
    bool opens_late = false;
};

textio::opened_reader open_input(const pair_context& run, const pair_names& pair) {
    return textio::open_text_reader(run.fs, pair.infile.name.data(), run.buffers.input_load(),
                                    run.buffers.input_spare());
}

met_input meet_input(const pair_context& run, const pair_names& pair) {
    const platform::entry looked =
        platform::retry_interrupted([&] { return run.fs.look(pair.infile.name.data()); });
    if (looked.ok() && looked.kind == platform::entry_kind::other)
        return {looked, {{io_status::ok, 0}, std::nullopt}, true};
    return {looked, open_input(run, pair), false};
}

// The files that the pair's output must not be: the input, by its open
// handle, or else by its name, which may lead to a file that could not be
// opened (it may only be unreadable); when the name could not be looked at
// either, it may lead to any file, so every file is kept.
kept_files files_to_keep(const pair_context& run, met_input& input) {
    kept_files keep;
    keep.add(kept_file::list, run.files.identity());
    if (input.opened.stream) {
        keep.add(kept_file::input, input.opened.stream->identity());
    } else if (input.looked.ok()) {
        keep.add(kept_file::input, input.looked.identity);
    } else if (input.looked.status != io_status::not_found) {
        keep.add(kept_file::input, file_identity::unknown());
    }
    keep.add(kept_file::standard_output, run.standard_output);
    return keep;
}

// The pair's output, opened and truncated, or why there is none. Only an output
// that exists already has the files to keep looked up: a file that the open
// has just made is none of them.
struct decided_output {
    std::optional<text_writer> stream;
    pair_outcome outcome;
};

decided_output open_output(const pair_context& run, const pair_names& pair, met_input& input) {
    pair_outcome outcome;
    const auto refused = [&](output_fate fate, io_result reason) {
        outcome.output = fate;
        outcome.output_reason = reason;
        return decided_output{std::nullopt, outcome};
    };
    if (pair.outfile.too_long) return refused(output_fate::name_too_long, {io_status::ok, 0});
    const char* name = pair.outfile.name.data();
    // Where the input is a file but no regular one (a FIFO), an output that
    // is no regular file either is looked at before it is opened: the
    // pair's own input is refused unopened, as an open to write would let a
    // reader waiting on it go on, to the end of its data.
    if (input.opens_late && input.looked.identity.names_a_file()) {
        const platform::entry looked =
            platform::retry_interrupted([&] { return run.fs.look(name); });
        if (looked.ok() && looked.kind == platform::entry_kind::other) {
            outcome.kept = files_to_keep(run, input).which_may_be(looked.identity);
            if (outcome.kept.which != kept_file::none)
                return refused(output_fate::kept, {io_status::ok, 0});
        }
    }
    textio::writable_file opened = textio::open_for_writing(run.fs, name);
    if (!opened.result.ok()) return refused(output_fate::not_opened, opened.result);
    if (!opened.created) {
        outcome.kept = files_to_keep(run, input).which_may_be(opened.existing);
        // Closed, not truncated.
        if (outcome.kept.which != kept_file::none)
            return refused(output_fate::kept, {io_status::ok, 0});
    }
    outcome.output_held_bytes = !opened.created && opened.has_content;
    textio::opened_writer started =
        textio::start_text_writer(std::move(opened), run.buffers.output());
    if (!started.result.ok()) return refused(output_fate::not_opened, started.result);
    return {std::move(started.stream), outcome};
}

// A pair decided: what the input and the output are, and whether the pair
// runs. The input is opened once, before its output or, for one that is no
// regular file, once its output is open; only the output's open gives
// leave to read it. Where a directory opens for reading, its first read
// tells it from a file, or, when the output is refused and the input is
// not to be read, a look. From the output's truncation on, an
// interruption names it as left partial.
class decided_pair {
public:
    decided_pair(const pair_context& run, const pair_names& pair)
        : met_(pair.infile.too_long ? met_input{} : meet_input(run, pair)),
          output_(pair.infile.too_long ? decided_output{} : open_output(run, pair, met_)) {
        outcome_ = output_.outcome;
        if (pair.infile.too_long) {
            outcome_.input = input_fate::name_too_long;
            return;
        }
        if (output_.stream) {
            partial_.emplace(run.fs, name_of(pair.outfile.name), run.errors_take_c1);
            if (met_.opens_late) late_.emplace(open_input(run, pair));
        }
        textio::opened_reader& opened = late_ ? *late_ : met_.opened;
        if (opened.stream) {
            const io_result readable = output_.stream ? opened.stream->take_first_load()
                                       : opened.stream->is_directory()
                                           ? platform::system_failure(io_status::directory)
                                           : io_result{io_status::ok, 0};
            if (!readable.ok()) {
                opened.stream.reset();
                opened.result = readable;
            }
        }
        // An input left to be opened late was not tried when its output was refused.
        if (!opened.stream && (output_.stream || !met_.opens_late)) {
            outcome_.input = input_fate::not_opened;
            outcome_.input_reason = opened.result;
        }
    }

    const pair_outcome& outcome() const { return outcome_; }
    std::optional<text_reader>& input() { return late_ ? late_->stream : met_.opened.stream; }
    std::optional<text_writer>& output() { return output_.stream; }
    /// Once the output is closed, no interruption leaves it partial.
    void output_closed() { partial_.reset(); }

private:
    met_input met_;
    decided_output output_;
    pair_outcome outcome_;
    std::optional<partial_output_notice> partial_;
    std::optional<textio::opened_reader> late_;
};

// The header line and the input's text into the output, and both closed;
// where the pair does not run, an input that is open is closed unread.
pair_outcome copy_pair(const pair_context& run, decided_pair& decided) {
    pair_outcome outcome = decided.outcome();
    if (!decided.output()) return outcome;
    text_writer& output_file = *decided.output();
    if (std::optional<text_reader>& input_file = decided.input()) {
        output_file.write(name_of(run.layer_name));
        output_file.write(line_end);
        run.copy.copy(*input_file, output_file);
        const io_result read =
            input_file->failed() ? input_file->read_error() : input_file->close();
        outcome.input = read.ok() ? input_fate::read : input_fate::read_failed;
        if (!read.ok()) outcome.input_reason = read;
    }
    const io_result written = output_file.close();
    decided.output_closed();
    outcome.output = written.ok() ? output_fate::written : output_fate::write_failed;
    if (!written.ok()) outcome.output_reason = written;
    return outcome;
}

}  // namespace

pair_outcome stamp_pair(const pair_context& run, const pair_names& pair) {
    decided_pair decided(run, pair);
    return copy_pair(run, decided);
}

}  // namespace layerstamp
