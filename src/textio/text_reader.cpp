#include "textio/text_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace layerstamp::textio {
namespace {

constexpr char cr = '\r';
constexpr char ctrl_z = '\x1a';

// The offset of the first `byte` at or after `from`, or `size` when there is none.
std::size_t find(const char* bytes, std::size_t from, std::size_t size, char byte) {
    const void* found = std::memchr(bytes + from, byte, size - from);
    return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes) : size;
}

// Removes every CR from the first `size` bytes, in place; returns how many are left.
std::size_t drop_carriage_returns(char* bytes, std::size_t size) {
    std::size_t out = find(bytes, 0, size, cr);
    for (std::size_t in = out + 1; in < size;) {
        const std::size_t next = find(bytes, in, size, cr);
        std::memmove(bytes + out, bytes + in, next - in);
        out += next - in;
        in = next + 1;
    }
    return std::min(out, size);
}

}  // namespace

text_reader::text_reader(owned_handle handle, file_id id, std::size_t load_size)
    : handle_(std::move(handle)),
      id_(id),
      load_size_(load_size),
      buffer_(std::make_unique_for_overwrite<char[]>(load_size)) {
    assert(load_size > 0);
}

int text_reader::get() {
    if (pos_ == len_ && !fetch()) return end;
    return static_cast<unsigned char>(buffer_[pos_++]);
}

void text_reader::unget() {
    assert(pos_ > 0);
    --pos_;
}

std::span<const char> text_reader::take() {
    if (pos_ == len_ && !fetch()) return {};
    const std::span<const char> ready(buffer_.get() + pos_, len_ - pos_);
    pos_ = len_;
    return ready;
}

// Loads the next bytes that the text has to deliver. A load of nothing but
// CRs delivers nothing, so it does not end the data: the next load follows.
bool text_reader::fetch() {
    while (!exhausted_) {
        const auto loaded = retry_interrupted([&] {
            return handle_.fs().read(handle_.get(), {buffer_.get(), load_size_});
        });
        if (loaded.status != io_status::ok) {
            failed_ = exhausted_ = true;
            break;
        }
        if (loaded.count == 0) {
            exhausted_ = true;
            break;
        }
        std::size_t size = find(buffer_.get(), 0, loaded.count, ctrl_z);
        if (size < loaded.count) exhausted_ = true;
        size = drop_carriage_returns(buffer_.get(), size);
        if (size > 0) {
            pos_ = 0;
            len_ = size;
            eof_ = false;
            return true;
        }
    }
    pos_ = len_ = 0;
    eof_ = !failed_;
    return false;
}

opened_reader open_text_reader(file_system& fs, const char* name, std::size_t load_size) {
    const open_result opened = retry_interrupted([&] { return fs.open_read(name); });
    if (opened.status != io_status::ok) return {opened.status, std::nullopt};
    return {io_status::ok, text_reader(owned_handle(fs, opened.handle), opened.id, load_size)};
}

}  // namespace layerstamp::textio
