#include "dry_file_system.h"

#include "textio/owned_handle.h"

#include <cstdint>

namespace layerstamp {
namespace {

using textio::entry;
using textio::entry_kind;
using textio::failed_with;
using textio::file_handle;
using textio::file_identity;
using textio::io_result;
using textio::io_status;
using textio::open_result;
using textio::prospect;

constexpr io_result success{io_status::ok, 0};
// Every handle of a dry run: its open tells which file it is.
constexpr std::intptr_t dry_handle = 0;

// The id of the `index`-th file that the dry run made: no real file's.
textio::file_id made_id(std::size_t index) { return textio::file_id::of(~std::uint64_t{0}, index); }

}  // namespace

// The file that the dry run made at the place `would_be` names, if it made
// one there; past the table's end, with `past_memory`, any place may hold
// a file made all the same, of an unknown id.
entry dry_file_system::made_entry(const prospect& would_be, bool past_memory) const {
    entry file;
    file.kind = entry_kind::file;
    if (would_be.place) {
        for (std::size_t i = 0; i < made_count_; ++i) {
            if (made_[i].place != *would_be.place) continue;
            file.status = io_status::ok;
            file.identity = file_identity::of(made_id(i));
            file.reading = made_[i].reading;
            file.writing = made_[i].writing;
            return file;
        }
    }
    static_cast<io_result&>(file) = forgot_ && past_memory
                                        ? io_result{io_status::ok, 0}
                                        : textio::system_failure(io_status::not_found);
    return file;
}

open_result dry_file_system::open_as(file_identity identity, bool created) {
    open_result opened;
    opened.status = io_status::ok;
    opened.handle = file_handle{dry_handle};
    opened.created = created;
    opened.existing = identity;
    opened.identified = true;
    return opened;
}

open_result dry_file_system::open_read(const char* name) {
    const entry found = look(name);
    if (!found.ok()) return failed_with<open_result>(found);
    if (!found.reading.ok()) return failed_with<open_result>(found.reading);
    return open_as(found.identity, false);
}

open_result dry_file_system::open_write(const char* name) {
    const entry found = textio::retry_interrupted([&] { return real_.look(name); });
    if (found.ok() || found.status != io_status::not_found) {
        if (!found.ok()) return failed_with<open_result>(found);
        if (!found.writing.ok()) return failed_with<open_result>(found.writing);
        return open_as(found.identity, false);  // not cut: it has no bytes here
    }
    // A file an earlier pair made, or a new one, where the platform says
    // the open would make it.
    const prospect would_be = foresee(name);
    if (!would_be.ok()) return failed_with<open_result>(would_be);
    const entry made = made_entry(would_be, false);
    if (made.ok()) {
        if (!made.writing.ok()) return failed_with<open_result>(made.writing);
        return open_as(made.identity, false);
    }
    if (made_count_ == made_.size() || !would_be.place) {
        forgot_ = true;
        return open_as(file_identity::unknown(), true);
    }
    made_[made_count_] = {*would_be.place, would_be.reading, would_be.writing};
    return open_as(file_identity::of(made_id(made_count_++)), true);
}

entry dry_file_system::look(const char* name) {
    const entry found = textio::retry_interrupted([&] { return real_.look(name); });
    if (found.status != io_status::not_found) return found;
    const prospect would_be = foresee(name);
    if (!would_be.ok()) return found;
    const entry made = made_entry(would_be, true);
    return made.ok() ? made : found;
}

prospect dry_file_system::foresee(const char* name) {
    return textio::retry_interrupted([&] { return real_.foresee(name); });
}

// Never asked: every open is identified.
textio::identity dry_file_system::identify(file_handle) {
    textio::identity found;
    found.status = io_status::ok;
    return found;
}

io_result dry_file_system::cut(file_handle) { return success; }

textio::transfer_result dry_file_system::read(file_handle, std::span<char>) {
    textio::transfer_result nothing;
    nothing.status = io_status::ok;
    return nothing;
}

textio::transfer_result dry_file_system::write(file_handle, std::span<const char> first,
                                               std::span<const char> second) {
    textio::transfer_result taken;
    taken.status = io_status::ok;
    taken.count = first.size() + second.size();
    return taken;
}

io_result dry_file_system::close(file_handle) { return success; }

}  // namespace layerstamp
