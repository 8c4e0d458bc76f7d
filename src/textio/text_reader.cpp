#include "textio/text_reader.h"

#include "textio/stored_text.h"

#include <cassert>
#include <utility>

namespace layerstamp::textio {

text_reader::text_reader(platform::open_file file, std::span<platform::load_byte> load,
                         std::span<platform::load_byte> spare)
    : file_(std::move(file)), load_(load), spare_(spare) {
    assert(!load.empty() && spare.size() >= load.size());
}

int text_reader::get() {
    if (pos_ == len_ && !fetch()) return end;
    if (stored_) {  // a load is taken whole or read byte by byte, so none of it is gone yet
        const std::span<const platform::load_byte> text =
            drop_carriage_returns({ready_, len_}, spare_.data());
        ready_ = text.data();
        len_ = text.size();
        stored_ = false;
    }
    return static_cast<unsigned char>(ready_[pos_++]);
}

void text_reader::unget() {
    assert(pos_ > 0);
    --pos_;
}

text_piece text_reader::take() {
    if (pos_ == len_ && !fetch()) return {};
    const text_piece piece{{ready_ + pos_, len_ - pos_}, stored_};
    pos_ = len_;
    return piece;
}

// Loads the next bytes that the text has to deliver. A load of nothing but
// CRs delivers nothing, so it does not end the data: the next load follows.
bool text_reader::fetch() {
    while (!exhausted_) {
        const platform::transfer_result loaded = read_into(load_);
        if (!loaded.ok()) {
            read_error_ = loaded;
            exhausted_ = true;
            break;
        }
        if (loaded.count == 0) {
            exhausted_ = true;
            break;
        }
        if (deliver(loaded.count)) return true;
    }
    pos_ = len_ = 0;
    eof_ = !failed();
    return false;
}

// Makes the first `count` bytes of the load the text to deliver; false
// when they hold none. A load that is stored text as it stands is kept as
// it is: a copy can pass it on whole, and only a reader of bytes needs its
// CRs dropped. The load itself is left as it was read.
bool text_reader::deliver(std::size_t count) {
    std::span<const platform::load_byte> bytes = load_.first(count);
    // Without a CR the bytes are their own text; with CRs they are either
    // stored text to pass on whole or text to take the CRs out of.
    const std::size_t first = find_cr_or_ctrl_z(bytes);
    bool has_cr = false;
    if (first < bytes.size()) {
        bytes = bytes.first(first + before_ctrl_z(bytes.subspan(first)));
        if (bytes.size() < count) exhausted_ = true;
        has_cr = first < bytes.size();  // what came first was a CR, not the Ctrl-Z
    }
    stored_ = has_cr && is_stored_text(bytes);
    if (has_cr && !stored_) bytes = drop_carriage_returns(bytes, spare_.data());
    if (bytes.empty()) return false;
    ready_ = bytes.data();
    pos_ = 0;
    len_ = bytes.size();
    return true;
}

// One that cannot be learnt now is asked for again next time.
const platform::identify_result* text_reader::look_up() {
    if (!looked_up_) {
        const platform::identify_result found =
            platform::retry_interrupted([&] { return file_.identify(); });
        if (found.ok()) looked_up_ = found;
    }
    return looked_up_ ? &*looked_up_ : nullptr;
}

platform::file_identity text_reader::identity() {
    const platform::identify_result* found = look_up();
    return found != nullptr ? found->identity : platform::file_identity::unknown();
}

bool text_reader::is_directory() {
    const platform::identify_result* found = look_up();
    return found != nullptr && found->directory;
}

platform::io_result text_reader::take_first_load() {
    if (!fetch() && read_error_.status == platform::io_status::directory) return read_error_;
    return {platform::io_status::ok, 0};
}

platform::transfer_result text_reader::read_into(std::span<platform::load_byte> into) {
    return platform::retry_interrupted([&] { return file_.read(into); });
}

// A pipe gives what its writer has written so far, so reads go on until
// the load is full or the data ends. A text not held whole can be read
// again only where its file can seek: it is asked by a seek to where the
// file is, which moves nothing.
platform::io_result text_reader::hold_first_load() {
    std::size_t count = 0;
    while (count < load_.size()) {
        const platform::transfer_result loaded = read_into(load_.subspan(count));
        if (!loaded.ok()) read_error_ = loaded;
        if (!loaded.ok() || loaded.count == 0) {
            exhausted_ = true;
            break;
        }
        count += loaded.count;
    }
    held_ = count;
    const bool delivered = count > 0 && deliver(count);
    held_whole_ = exhausted_ && !failed();
    can_start_over_ = held_whole_ || seek_to(count).ok();
    if (!delivered && read_error_.status == platform::io_status::directory) return read_error_;
    return {platform::io_status::ok, 0};
}

platform::io_result text_reader::seek_to(std::uint64_t offset) {
    return platform::retry_interrupted([&] { return file_.seek(offset); });
}

platform::io_result text_reader::start_over() {
    if (!held_whole_) {
        const platform::io_result moved = seek_to(0);
        if (!moved.ok()) return moved;
    }
    pos_ = len_ = 0;
    stored_ = exhausted_ = eof_ = false;
    read_error_ = {platform::io_status::ok, 0};
    if (held_whole_) {
        deliver(held_);
        exhausted_ = true;
    }
    return {platform::io_status::ok, 0};
}

opened_reader open_text_reader(platform::file_system& fs, const char* name,
                               std::span<platform::load_byte> load,
                               std::span<platform::load_byte> spare) {
    const platform::open_result opened =
        platform::retry_interrupted([&] { return fs.open_read(name); });
    if (!opened.ok()) return {opened, std::nullopt};
    return {{platform::io_status::ok, 0},
            text_reader(platform::open_file(fs, opened.handle), load, spare)};
}

}  // namespace layerstamp::textio
