#include "dry_file_system.h"

#include "platform/open_file.h"

#include <cstdint>
#include <optional>

namespace layerstamp {
namespace {

using platform::entry;
using platform::entry_kind;
using platform::failed_with;
using platform::file_handle;
using platform::file_identity;
using platform::io_result;
using platform::io_status;
using platform::open_result;
using platform::prospect;

constexpr io_result success{io_status::ok, 0};
// The handle of a file opened for writing that the dry run did not make (a
// made one's is its index). An existing file that it remembers as written
// has a handle from `written_handles` on, a file open for reading one from
// `read_handles` on, and one past those that it keeps no slot for
// `not_made`, which may be any file.
constexpr std::intptr_t not_made = -2;
constexpr std::intptr_t written_handles = std::intptr_t{1} << 20;
constexpr std::intptr_t read_handles = std::intptr_t{1} << 21;

// The id of the `index`-th file that the dry run made: no real file's.
platform::file_id made_id(std::size_t index) {
    return platform::file_id::of(~std::uint64_t{0}, index);
}

}  // namespace

// The index of the file that the dry run made at the place `would_be`
// names, if it made one there.
std::optional<std::size_t> dry_file_system::find_made(const prospect& would_be) const {
    if (!would_be.place) return std::nullopt;
    for (std::size_t i = 0; i < made_count_; ++i) {
        if (made_[i].place == *would_be.place) return i;
    }
    return std::nullopt;
}

// The `index`-th file that the dry run made, or, for none, a file made past
// the table's end, of an unknown id.
entry dry_file_system::made_entry(std::optional<std::size_t> index) const {
    entry file;
    file.status = io_status::ok;
    file.kind = entry_kind::file;
    if (index) {
        const made_file& made = made_[*index];
        file.identity = file_identity::of(made_id(*index));
        file.has_content = made.has_content;
    }
    return file;
}

// A handle of the dry run: the index of the file it made, or `not_made`.
open_result dry_file_system::open_as(const entry& file, bool created, std::intptr_t made) {
    open_result opened;
    opened.status = io_status::ok;
    opened.handle = file_handle{made};
    opened.created = created;
    opened.existing = file.identity;
    opened.has_content = !created && file.has_content;
    return opened;
}

// What an open for reading meets: for a file that the dry run made, what
// was foreseen of it; else what the platform foresees. Which file it is,
// the look tells, and its slot keeps until it is closed.
open_result dry_file_system::open_read(const char* name) {
    const looked at = look_up(name);
    if (at.taken_as_made) ++guesses_.inputs_taken_as_made;
    const entry& found = at.found;
    if (!found.ok()) return failed_with<open_result>(found);
    io_result reading = success;
    if (at.made) {
        reading = made_[*at.made].reading;
    } else if (!at.taken_as_made) {
        const prospect opens = foresee(name);
        reading = opens.ok() ? opens.reading : opens;
    }
    if (!reading.ok()) return failed_with<open_result>(reading);
    std::size_t slot = 0;
    while (slot < reading_.size() && reading_[slot]) ++slot;
    if (slot == reading_.size()) return open_as(found, false, not_made);
    reading_[slot] = found.identity;
    return open_as(found, false, read_handles + static_cast<std::intptr_t>(slot));
}

// An existing file holds what earlier pairs left in it: the run empties it
// once it has opened it and found it to be no file that must be kept, and
// writes it after. One that cannot be told apart, or past the table's end,
// is as the real file system finds it.
open_result dry_file_system::open_existing(entry found) {
    const platform::file_id* id = found.identity.id();
    if (id == nullptr) return open_as(found, false, not_made);
    std::size_t index = 0;
    while (index < written_count_ && !(written_[index].id == *id)) ++index;
    if (index == written_count_) {
        if (written_count_ == written_.size()) return open_as(found, false, not_made);
        written_[written_count_++] = {*id, found.has_content};
    }
    found.has_content = written_[index].has_content;
    return open_as(found, false, written_handles + static_cast<std::intptr_t>(index));
}

open_result dry_file_system::open_write(const char* name) {
    truncation_ = success;
    const entry found = platform::retry_interrupted([&] { return real_.look(name); });
    if (found.ok() || found.status != io_status::not_found) {
        if (!found.ok()) return failed_with<open_result>(found);
        const prospect opens = foresee(name);
        if (!opens.ok()) return failed_with<open_result>(opens);
        if (!opens.writing.ok()) return failed_with<open_result>(opens.writing);
        // A truncation that will be refused is met: the file is taken as
        // holding bytes.
        truncation_ = opens.truncating;
        entry taken = found;
        if (!truncation_.ok()) taken.has_content = true;
        return open_existing(taken);
    }
    // A file an earlier pair made, or a new one, where the platform says
    // the open would make it; where it finds a file after all (one made
    // since the look), the open meets what the look met.
    const prospect would_be = foresee(name);
    if (!would_be.ok()) return failed_with<open_result>(would_be);
    if (!would_be.makes) return failed_with<open_result>(found);
    if (const auto index = find_made(would_be)) {
        const io_result writing = made_[*index].writing;
        if (!writing.ok()) return failed_with<open_result>(writing);
        return open_as(made_entry(index), false, static_cast<std::intptr_t>(*index));
    }
    // Once a file was forgotten, this one may be it.
    if (forgot_) ++guesses_.outputs_taken_as_new;
    if (made_count_ == made_.size() || !would_be.place) {
        forgot_ = true;
        return open_as(made_entry(std::nullopt), true, not_made);
    }
    made_[made_count_] = {*would_be.place, would_be.reading, would_be.writing, false};
    const std::size_t index = made_count_++;
    return open_as(made_entry(index), true, static_cast<std::intptr_t>(index));
}

entry dry_file_system::look(const char* name) { return look_up(name).found; }

// A name that leads to nothing may lead to a file that the dry run made;
// past the table's end, any such name may, and is taken as one.
dry_file_system::looked dry_file_system::look_up(const char* name) {
    looked at;
    at.found = platform::retry_interrupted([&] { return real_.look(name); });
    if (at.found.status != io_status::not_found) return at;
    const prospect would_be = foresee(name);
    if (!would_be.ok() || !would_be.makes) return at;
    at.made = find_made(would_be);
    at.taken_as_made = !at.made && forgot_;
    if (at.made || forgot_) at.found = made_entry(at.made);
    return at;
}

prospect dry_file_system::foresee(const char* name) {
    return platform::retry_interrupted([&] { return real_.foresee(name); });
}

// A file open for reading is the one its slot holds, and one past the
// slots may be any file; an open for writing said which file it opened.
platform::identify_result dry_file_system::identify(const file_handle& handle) {
    platform::identify_result found;
    found.status = io_status::ok;
    if (const std::optional<file_identity>* slot = read_slot(handle)) found.identity = **slot;
    return found;
}

std::optional<file_identity>* dry_file_system::read_slot(const file_handle& handle) {
    const auto slot = static_cast<std::size_t>(handle.value - read_handles);
    return handle.value >= read_handles && slot < reading_.size() ? &reading_[slot] : nullptr;
}

dry_file_system::written_file* dry_file_system::written_of(const file_handle& handle) {
    const auto index = static_cast<std::size_t>(handle.value - written_handles);
    return handle.value >= written_handles && index < written_count_ ? &written_[index] : nullptr;
}

dry_file_system::made_file* dry_file_system::made_of(const file_handle& handle) {
    const auto index = static_cast<std::size_t>(handle.value);
    return handle.value >= 0 && index < made_count_ ? &made_[index] : nullptr;
}

io_result dry_file_system::seek(const file_handle&, std::uint64_t) { return success; }

// A file that the dry run made or remembers holds no bytes once emptied.
io_result dry_file_system::truncate(const file_handle& handle) {
    if (!truncation_.ok()) return truncation_;
    if (written_file* written = written_of(handle)) written->has_content = false;
    if (made_file* made = made_of(handle)) made->has_content = false;
    return success;
}

platform::transfer_result dry_file_system::read(const file_handle&,
                                                std::span<platform::load_byte>) {
    platform::transfer_result nothing;
    nothing.status = io_status::ok;
    return nothing;
}

// A file that the dry run made or remembers holds bytes once any are
// written to it.
platform::transfer_result dry_file_system::write(const file_handle& handle,
                                                 std::span<const platform::store_byte> first,
                                                 std::span<const platform::load_byte> second) {
    if (first.size() + second.size() > 0) {
        if (written_file* written = written_of(handle)) written->has_content = true;
        if (made_file* made = made_of(handle)) made->has_content = true;
    }
    platform::transfer_result taken;
    taken.status = io_status::ok;
    taken.count = first.size() + second.size();
    return taken;
}

io_result dry_file_system::close(const file_handle& handle) {
    if (std::optional<file_identity>* slot = read_slot(handle)) slot->reset();
    return success;
}

}  // namespace layerstamp
