#include "textio/text_writer.h"

#include "textio/stored_text.h"

#include <algorithm>
#include <cassert>
#include <type_traits>
#include <utility>

namespace layerstamp::textio {

text_writer::text_writer(platform::open_file file, std::span<platform::store_byte> buffer,
                         bool immediate)
    : file_(std::move(file)), buffer_(buffer), immediate_(immediate) {
    assert(!buffer.empty());
}

bool text_writer::write(std::span<const char> bytes) { return write_text(bytes); }

bool text_writer::write_stored(std::span<const char> bytes) { return write_stored_bytes(bytes); }

bool text_writer::put(text_piece piece) {
    return piece.stored ? write_stored_bytes(piece.bytes) : write_text(piece.bytes);
}

template <class Byte>
bool text_writer::write_text(std::span<const Byte> bytes) {
    while (!bytes.empty() && !failed()) {
        if (used_ == buffer_.size()) {
            flush();
            continue;
        }
        const std::span<platform::store_byte> room = buffer_.subspan(used_);
        expanded done{};
        if constexpr (std::is_same_v<Byte, char>) {
            done = expand_own_line_ends(bytes, room);  // the program's own text
        } else {
            done = expand_line_ends(bytes, room);
        }
        used_ += done.produced;
        bytes = bytes.subspan(done.consumed);
        if (!bytes.empty() && used_ + 1 == buffer_.size()) {
            // An LF with room for its CR alone: the CR ends this load and the
            // LF begins the next, so that the file only ever gets whole loads
            // and its writes stay aligned, which the system copies fastest.
            buffer_[used_++] = carriage_return;
            if (!flush()) break;
            buffer_[used_++] = line_feed;
            bytes = bytes.subspan(1);
        }
    }
    if (immediate_) flush();
    return !failed();
}

// A reader's bytes that fill the buffer are not copied into it: as many of
// them as make whole loads with what the buffer holds go out from where
// they are, in the same call, and only the rest is kept. A sink takes only
// buffers; and the system is given only a reader's bytes or a writer's, so
// the program's own, where they are other bytes, go through the buffer.
template <class Byte>
bool text_writer::write_stored_bytes(std::span<const Byte> bytes) {
    constexpr bool direct = std::is_same_v<Byte, platform::load_byte>;
    while (!bytes.empty() && !failed()) {
        if (sink_ != nullptr || !direct) {
            const std::size_t taken = std::min(bytes.size(), buffer_.size() - used_);
            copy_bytes(buffer_.data() + used_, bytes.data(), taken);
            used_ += taken;
            bytes = bytes.subspan(taken);
            if (used_ == buffer_.size()) flush();
            continue;
        }
        if (bytes.size() < buffer_.size() - used_) {
            copy_bytes(buffer_.data() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
            break;
        }
        if constexpr (direct) {
            const std::size_t loads = (used_ + bytes.size()) / buffer_.size();
            const std::size_t whole = loads * buffer_.size() - used_;
            flush_with(bytes.first(whole));
            bytes = bytes.subspan(whole);
        }
    }
    if (immediate_) flush();
    return !failed();
}

bool text_writer::flush() { return flush_with({}); }

// Writes what the buffer holds and then `after`, or hands the buffer to
// the sink.
bool text_writer::flush_with(std::span<const platform::load_byte> after) {
    const std::span<const platform::store_byte> pending = buffer_.first(used_);
    const std::size_t used = std::exchange(used_, 0);
    if (failed() || (pending.empty() && after.empty())) return !failed();
    if (sink_ != nullptr) {
        assert(after.empty());  // a sink is given only what the buffer holds
        buffer_ = sink_->hand_over(file_, buffer_, used);
        write_error_ = sink_->failure();
    } else {
        write_error_ = write_all(file_, pending, after);
    }
    return !failed();
}

void text_writer::hand_loads_to(load_sink* sink) {
    if (sink_ != nullptr && write_error_.ok()) write_error_ = sink_->failure();
    sink_ = sink;
}

// A short write is no failure: the rest follows in the next call. Where
// there is no file (standard error closed) nothing is asked of the system.
platform::io_result write_all(const platform::open_file& file,
                              std::span<const platform::store_byte> first,
                              std::span<const platform::load_byte> second) {
    if (!file.is_open()) return {platform::io_status::failed, 0};
    while (!first.empty() || !second.empty()) {
        const auto written = platform::retry_interrupted([&] { return file.write(first, second); });
        if (!written.ok()) return written;
        if (written.count == 0)
            return {platform::io_status::failed, 0};  // the system took nothing, nor said why
        const std::size_t from_first = std::min(written.count, first.size());
        first = first.subspan(from_first);
        second = second.subspan(std::min(written.count - from_first, second.size()));
    }
    return {platform::io_status::ok, 0};
}

platform::io_result text_writer::close() {
    flush();
    const platform::io_result closed = file_.close();
    return failed() ? write_error_ : closed;
}

writable_file open_for_writing(platform::file_system& fs, const char* name) {
    const platform::open_result opened =
        platform::retry_interrupted([&] { return fs.open_write(name); });
    if (!opened.ok()) return {opened, platform::open_file(fs, {})};
    return {opened, platform::open_file(fs, opened.handle), opened.created, opened.existing,
            opened.has_content};
}

opened_writer start_text_writer(writable_file file, std::span<platform::store_byte> buffer) {
    if (file.has_content) {
        const platform::io_result truncated =
            platform::retry_interrupted([&] { return file.file.truncate(); });
        if (!truncated.ok()) return {truncated, std::nullopt};
    }
    return {{platform::io_status::ok, 0}, text_writer(std::move(file.file), buffer)};
}

console_stream open_console(platform::file_system& fs, std::span<platform::store_byte> buffer) {
    const platform::standard_output_info out = fs.standard_output();
    return {text_writer(platform::open_file(fs, out.handle), buffer, out.terminal), out.file,
            out.terminal, out.c1_controls};
}

}  // namespace layerstamp::textio
