#include "textio/text_reader.h"

#include "textio/dos_text.h"

#include <cassert>
#include <utility>

namespace layerstamp::textio {

text_reader::text_reader(owned_handle handle, file_id id, std::size_t load_size)
    : handle_(std::move(handle)),
      id_(id),
      load_size_(load_size),
      load_(std::make_unique_for_overwrite<char[]>(load_size)),
      spare_(std::make_unique_for_overwrite<char[]>(load_size)) {
    assert(load_size > 0);
}

int text_reader::get() {
    if (pos_ == len_ && !fetch()) return end;
    return static_cast<unsigned char>(text_[pos_++]);
}

void text_reader::unget() {
    assert(pos_ > 0);
    --pos_;
}

std::span<const char> text_reader::take() {
    if (pos_ == len_ && !fetch()) return {};
    const std::span<const char> ready(text_ + pos_, len_ - pos_);
    pos_ = len_;
    return ready;
}

// Loads the next bytes that the text has to deliver. A load of nothing but
// CRs delivers nothing, so it does not end the data: the next load follows.
bool text_reader::fetch() {
    while (!exhausted_) {
        const auto loaded = retry_interrupted([&] {
            return handle_.fs().read(handle_.get(), {load_.get(), load_size_});
        });
        if (loaded.status != io_status::ok) {
            failed_ = exhausted_ = true;
            break;
        }
        if (loaded.count == 0) {
            exhausted_ = true;
            break;
        }
        const stripped text = strip_load({load_.get(), loaded.count}, spare_.get());
        if (text.ctrl_z) exhausted_ = true;
        if (text.size > 0) {
            text_ = text.text;
            pos_ = 0;
            len_ = text.size;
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
