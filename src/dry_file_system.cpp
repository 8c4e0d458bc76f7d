#include "dry_file_system.h"

#include "textio/owned_handle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

constexpr io_result success{io_status::ok, 0};
// The dry run's own handles, far from any the real system gives.
constexpr std::intptr_t first_handle = 1 << 20;

char folded(char c) {
    if (!textio::platform::names_ignore_case) return c;
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_name(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return folded(x) == folded(y); });
}

// The id of the `index`-th file that the dry run made: no real file's.
textio::file_id made_id(std::size_t index) { return textio::file_id::of(~std::uint64_t{0}, index); }

}  // namespace

// "sub/a.txt" is "a.txt" in "sub/", "a.txt" is in ".", and "C:a.txt" in "C:.".
bool dry_file_system::part(const char* name, parted_name& parted) {
    const std::string_view whole = name;
    const std::size_t separator = whole.find_last_of(textio::platform::path_separators);
    const std::string_view directory =
        separator == std::string_view::npos ? "." : whole.substr(0, separator + 1);
    const bool drive = !directory.empty() && directory.back() == ':';
    if (directory.size() + 2 > parted.directory.size()) return false;
    std::memcpy(parted.directory.data(), directory.data(), directory.size());
    parted.directory[directory.size()] = drive ? '.' : '\0';
    parted.directory[directory.size() + 1] = '\0';
    parted.last = separator == std::string_view::npos ? whole : whole.substr(separator + 1);
    return !parted.last.empty() && parted.last.size() <= longest_name;
}

entry dry_file_system::look_at_directory(const parted_name& parted) {
    return textio::retry_interrupted([&] { return real_.look(parted.directory.data()); });
}

// Past the table's end, with `past_memory`, a name not in it may be a file
// made all the same, of an unknown id.
dry_file_system::made_lookup dry_file_system::find_made(const parted_name& parted,
                                                        const entry& directory,
                                                        bool past_memory) const {
    const textio::file_id* id = directory.identity.id();
    if (directory.ok() && id != nullptr) {
        for (std::size_t i = 0; i < made_count_; ++i) {
            if (made_[i].directory == *id && same_name(name_of(made_[i].last_name), parted.last))
                return {true, file_identity::of(made_id(i)), made_[i].writable};
        }
    }
    return {forgot_ && past_memory, file_identity::unknown(), true};
}

entry dry_file_system::made_file_entry(const made_lookup& made) {
    entry file;
    file.status = io_status::ok;
    file.kind = entry_kind::file;
    file.identity = made.identity;
    file.may_read = true;
    file.may_write = made.writable;
    return file;
}

open_result dry_file_system::open_as(file_identity identity, bool created) {
    const auto free = std::find(handle_open_.begin(), handle_open_.end(), false);
    if (free == handle_open_.end()) return failed_with<open_result>({io_status::failed, 0});
    const auto index = static_cast<std::size_t>(free - handle_open_.begin());
    handle_open_[index] = true;
    handle_identity_[index] = identity;
    open_result opened;
    opened.status = io_status::ok;
    opened.handle = file_handle{first_handle + static_cast<std::intptr_t>(index)};
    opened.created = created;
    opened.existing = identity;
    return opened;
}

open_result dry_file_system::open_read(const char* name) {
    const entry found = look(name);
    if (!found.ok()) return failed_with<open_result>(found);
    if (found.kind == entry_kind::directory)
        return failed_with<open_result>(textio::system_failure(io_status::directory));
    if (!found.may_read)
        return failed_with<open_result>(textio::system_failure(io_status::refused));
    return open_as(found.identity, false);
}

open_result dry_file_system::open_write(const char* name) {
    const auto existing = [&](const entry& found) {
        if (found.kind == entry_kind::directory)
            return failed_with<open_result>(textio::system_failure(io_status::directory));
        if (!found.may_write)
            return failed_with<open_result>(textio::system_failure(io_status::refused));
        return open_as(found.identity, false);  // not cut: it has no bytes here
    };
    const entry found = textio::retry_interrupted([&] { return real_.look(name); });
    if (found.ok()) return existing(found);
    if (found.status != io_status::not_found) return failed_with<open_result>(found);

    // A file an earlier pair made, or a new file, in a directory that must
    // exist and take it.
    parted_name parted;
    if (!part(name, parted))
        return failed_with<open_result>(textio::system_failure(io_status::not_found));
    const entry directory = look_at_directory(parted);
    if (!directory.ok()) return failed_with<open_result>(directory);
    const made_lookup made = find_made(parted, directory, false);
    if (made.found) return existing(made_file_entry(made));
    if (directory.kind != entry_kind::directory)
        return failed_with<open_result>(textio::system_failure(io_status::not_found));
    if (!directory.may_write)
        return failed_with<open_result>(textio::system_failure(io_status::refused));
    const textio::file_id* directory_id = directory.identity.id();
    if (made_count_ == made_.size() || directory_id == nullptr) {
        forgot_ = true;
        return open_as(file_identity::unknown(), true);
    }
    made_file& remembered = made_[made_count_];
    remembered.directory = *directory_id;
    std::copy(parted.last.begin(), parted.last.end(), remembered.last_name.begin());
    remembered.last_name[parted.last.size()] = '\0';
    remembered.writable = directory.new_files_writable;
    return open_as(file_identity::of(made_id(made_count_++)), true);
}

entry dry_file_system::look(const char* name) {
    const entry found = textio::retry_interrupted([&] { return real_.look(name); });
    if (found.status != io_status::not_found) return found;
    parted_name parted;
    if (!part(name, parted)) return found;
    const made_lookup made = find_made(parted, look_at_directory(parted), true);
    return made.found ? made_file_entry(made) : found;
}

textio::identity dry_file_system::identify(file_handle handle, const char*) {
    textio::identity found;
    found.status = io_status::ok;
    found.id = handle_identity_.at(static_cast<std::size_t>(handle.value - first_handle));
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

io_result dry_file_system::close(file_handle handle) {
    handle_open_.at(static_cast<std::size_t>(handle.value - first_handle)) = false;
    return success;
}

}  // namespace layerstamp
