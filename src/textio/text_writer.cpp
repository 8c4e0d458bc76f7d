#include "textio/text_writer.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace layerstamp::textio {

text_writer::text_writer(owned_handle handle, std::size_t buffer_size, bool immediate)
    : handle_(std::move(handle)), capacity_(buffer_size), immediate_(immediate) {
    assert(buffer_size > 0);
}

bool text_writer::write(std::span<const char> bytes) {
    static constexpr char line_end[] = {'\r', '\n'};
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    while (!bytes.empty() && !failed_) {
        const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
        if (lf == nullptr) {
            append(bytes);
            break;
        }
        const auto line = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data());
        append(bytes.first(line));
        append(line_end);
        bytes = bytes.subspan(line + 1);
    }
    if (immediate_) flush();
    return !failed_;
}

// Stores bytes in the buffer, writing it out whenever it is full.
void text_writer::append(std::span<const char> bytes) {
    while (!bytes.empty()) {
        if (used_ == capacity_ && !flush()) return;
        const std::size_t n = std::min(bytes.size(), capacity_ - used_);
        std::memcpy(buffer_.get() + used_, bytes.data(), n);
        used_ += n;
        bytes = bytes.subspan(n);
    }
}

// A short write is no failure: the rest follows in the next call.
bool text_writer::flush() {
    std::span<const char> pending(buffer_.get(), used_);
    used_ = 0;
    while (!pending.empty() && !failed_) {
        const auto written =
            retry_interrupted([&] { return handle_.fs().write(handle_.get(), pending); });
        if (written.status != io_status::ok || written.count == 0) {
            failed_ = true;
        } else {
            pending = pending.subspan(std::min(written.count, pending.size()));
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
                                            std::span<const file_id> keep,
                                            std::size_t buffer_size) {
    const open_result opened = retry_interrupted([&] { return fs.open_write(name); });
    if (opened.status != io_status::ok) return std::nullopt;
    owned_handle handle(fs, opened.handle);
    if (std::find(keep.begin(), keep.end(), opened.id) != keep.end()) return std::nullopt;
    if (opened.has_content &&
        retry_interrupted([&] { return fs.cut(opened.handle); }) != io_status::ok) {
        return std::nullopt;
    }
    return text_writer(std::move(handle), buffer_size);
}

text_writer open_console(file_system& fs, std::size_t buffer_size) {
    const file_handle handle = fs.standard_output();
    return text_writer(owned_handle(fs, handle), buffer_size, fs.is_terminal(handle));
}

}  // namespace layerstamp::textio
