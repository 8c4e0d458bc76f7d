#include "textio/text_writer.h"

#include "textio/dos_text.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace layerstamp::textio {

text_writer::text_writer(owned_handle handle, std::span<char> buffer, bool immediate)
    : handle_(std::move(handle)), buffer_(buffer), immediate_(immediate) {
    assert(!buffer.empty());
}

bool text_writer::write(std::span<const char> bytes) {
    while (!bytes.empty() && !failed_) {
        if (used_ == buffer_.size()) {
            flush();
            continue;
        }
        const expanded done = expand_line_ends(bytes, buffer_.subspan(used_));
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
    return !failed_;
}

// Bytes that fill the buffer are not copied into it: as many of them as
// make whole loads with what the buffer holds go out from where they are,
// in the same call, and only the rest is kept.
bool text_writer::write_stored(std::span<const char> bytes) {
    while (!bytes.empty() && !failed_) {
        if (bytes.size() < buffer_.size() - used_) {
            std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
            break;
        }
        const std::size_t loads = (used_ + bytes.size()) / buffer_.size();
        const std::size_t direct = loads * buffer_.size() - used_;
        flush_with(bytes.first(direct));
        bytes = bytes.subspan(direct);
    }
    if (immediate_) flush();
    return !failed_;
}

bool text_writer::flush() { return flush_with({}); }

// Writes what the buffer holds and then `after`. A short write is no
// failure: the rest follows in the next call.
bool text_writer::flush_with(std::span<const char> after) {
    std::span<const char> pending = buffer_.first(used_);
    used_ = 0;
    while ((!pending.empty() || !after.empty()) && !failed_) {
        const auto written =
            retry_interrupted([&] { return handle_.fs().write(handle_.get(), pending, after); });
        if (written.status != io_status::ok || written.count == 0) {
            failed_ = true;
        } else {
            const std::size_t from_pending = std::min(written.count, pending.size());
            pending = pending.subspan(from_pending);
            after = after.subspan(std::min(written.count - from_pending, after.size()));
        }
    }
    return !failed_;
}

bool text_writer::close() {
    const bool flushed = flush();
    const bool closed = handle_.close();
    return flushed && closed;
}

std::optional<text_writer> open_text_writer(file_system& fs, const char* name,
                                            std::span<char> buffer,
                                            const kept_file_check& is_kept) {
    const open_result opened = retry_interrupted([&] { return fs.open_write(name); });
    if (opened.status != io_status::ok) return std::nullopt;
    owned_handle handle(fs, opened.handle);
    if (!opened.created && is_kept && is_kept(opened.id)) return std::nullopt;
    if (opened.has_content &&
        retry_interrupted([&] { return fs.cut(opened.handle); }) != io_status::ok) {
        return std::nullopt;
    }
    return text_writer(std::move(handle), buffer);
}

console_stream open_console(file_system& fs, std::span<char> buffer) {
    const standard_output_info out = fs.standard_output();
    return {text_writer(owned_handle(fs, out.handle), buffer, out.terminal), out.file};
}

text_writer open_error_console(file_system& fs, std::span<char> buffer) {
    return text_writer(owned_handle(fs, fs.standard_error()), buffer, true);
}

}  // namespace layerstamp::textio
