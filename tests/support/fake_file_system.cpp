/*
 * Serves file system calls from files held in memory under normalized paths, with handles that
 * each keep a position. A logged call takes the lock, then hands its log line to injected_failure,
 * which numbers it and may answer in its place before any file is touched. Reads and writes ask
 * most_this_call afterwards, since it relies on the number and limit that step has just set. Names
 * and handles share ownership of a file, so a change made through one shows through the others.
 * The set-up functions take no lock, and open_write calls one of them while it holds it.
 */
#include "fake_file_system.h"

#include <algorithm>
#include <cerrno>

namespace layerstamp::testing {

using platform::failed_with;
using platform::file_handle;
using platform::file_identity;
using platform::io_result;
using platform::io_status;
using platform::open_result;
using platform::transfer_result;

namespace {

// The answers that the files' own state gives. Their codes are those code_of gives for the same
// status, so an injected failure looks the same to the caller.
constexpr io_result success{io_status::ok, 0};
constexpr io_result absent{io_status::not_found, ENOENT};
constexpr io_result refused{io_status::refused, EACCES};
constexpr io_result a_directory{io_status::directory, EISDIR};

// The platform code that a failure of that kind carries here.
int code_of(io_status status) {
    switch (status) {
    case io_status::ok: return 0;
    case io_status::not_found: return ENOENT;
    case io_status::refused: return EACCES;
    case io_status::read_only: return 0;  // the tool's own rule: no code of the system's
    case io_status::directory: return EISDIR;
    case io_status::no_space: return ENOSPC;
    case io_status::no_reader: return EPIPE;
    case io_status::interrupted: return EINTR;
    case io_status::failed: return EIO;
    }
    // Reached only by a value that no case names. Without a `default`, a compiler can warn when a
    // new status is not handled above.
    return EIO;
}

// "./a/../b//c" is "b/c"; "" stays "", which names nothing.
std::string path_of(const std::string& name) {
    // Works on the text alone: ".." drops the part before it without asking whether that directory
    // exists, and at the top it drops nothing, so "../a" is "a". A leading slash is lost too.
    std::vector<std::string> parts;
    std::size_t begin = 0;
    // `<=` and not `<`: begin may equal the size after a trailing slash, which gives one last
    // empty part. The loop ends because the last part sets begin to size + 1.
    while (begin <= name.size()) {
        const std::size_t end = std::min(name.find('/', begin), name.size());
        const std::string part = name.substr(begin, end - begin);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    std::string path;
    for (const std::string& part : parts) path += (path.empty() ? "" : "/") + part;
    // Parts that cancel out, as in "a/..", leave the current directory.
    return path.empty() && !name.empty() ? "." : path;
}

// The first argument is the same for every file, so `id` alone tells two files apart.
platform::file_id id_of(const fake_file& file) { return platform::file_id::of(0, file.id); }

}  // namespace

// A replaced name gets a new file with a new id; open handles and other names keep the old one. It
// must not take the lock, as open_write calls it with the lock held and the mutex is not
// recursive.
fake_file& fake_file_system::add(const std::string& name, std::string bytes) {
    auto file = std::make_shared<fake_file>();
    file->bytes = std::move(bytes);
    file->id = next_id_++;
    files_[path_of(name)] = file;
    return *file;
}

// A directory is an entry with a flag and holds no list: its files are separate entries whose
// paths begin with its own. Its parent need not exist.
fake_file& fake_file_system::add_directory(const std::string& name) {
    fake_file& directory = add(name);
    directory.directory = true;
    return directory;
}

void fake_file_system::link(const std::string& name, const std::string& existing) {
    // at() throws if `existing` is not there, and as the right side is evaluated first, no empty
    // entry is left behind. Both names then share one file, its id included, until add() replaces
    // one of them.
    files_[path_of(name)] = files_.at(path_of(existing));
}

const fake_file* fake_file_system::find(const std::string& name) const {
    const auto file = files_.find(path_of(name));
    return file == files_.end() ? nullptr : file->second.get();
}

// Unlike find(), this knows "." without its being added. That directory is made afresh for each
// call and keeps id 0, which no added file has, as ids start at 1.
std::shared_ptr<fake_file> fake_file_system::found(const char* name) const {
    const std::string path = path_of(name);
    if (path == ".") {
        auto current = std::make_shared<fake_file>();
        current->directory = true;
        return current;
    }
    const auto file = files_.find(path);
    return file == files_.end() ? nullptr : file->second;
}

// A new file needs a directory: the current one, or one that was added.
bool fake_file_system::directory_takes(const std::string& path) const {
    if (path.empty() || path == ".") return false;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return true;
    // Only the direct parent is checked: "a/b/c" needs "a/b" to be a directory, and "a" is not
    // looked up.
    const auto directory = files_.find(path.substr(0, slash));
    return directory != files_.end() && directory->second->directory;
}

// A file with two names appears twice, and a directory appears with its bytes, normally none.
std::map<std::string, std::string> fake_file_system::contents() const {
    std::map<std::string, std::string> all;
    for (const auto& [name, file] : files_) all[name] = file->bytes;
    return all;
}

void fake_file_system::fail_call(std::size_t number, io_status status) {
    // Stored by its number since the start. With 5 calls logged, fail_call(1) stores 6, and the
    // next call finds it because it is logged before the look-up. A number of 0 would mean a call
    // already made, and never takes effect.
    failures_[calls.size() + number] = status;
}

std::size_t fake_file_system::number_of(const std::vector<std::string>& calls,
                                        const std::string& call) {
    const auto made = std::find(calls.begin(), calls.end(), call);
    return made == calls.end() ? 0 : static_cast<std::size_t>(made - calls.begin()) + 1;
}

fake_file_system::call_point fake_file_system::point_of(const std::vector<std::string>& calls,
                                                        std::size_t number) {
    const std::string& call = calls.at(number - 1);
    const auto before = calls.begin() + static_cast<std::ptrdiff_t>(number);
    // The count includes the call itself, so ordinals start at 1: in "read a", "write b", "read
    // a", call 3 is the 2nd "read a". A `number` of 0 wraps around, and at() above throws.
    return {call, static_cast<std::size_t>(std::count(calls.begin(), before, call))};
}

void fake_file_system::fail_at(const call_point& point, io_status status) {
    // Ordinals count from the first call this object saw, not from now as in fail_call. A second
    // failure for the same point replaces the first.
    point_failures_[{point.call, point.ordinal}] = status;
}

void fake_file_system::shorten_at(const call_point& point, std::size_t most) {
    point_shortened_[{point.call, point.ordinal}] = most;
}

void fake_file_system::shorten_call(std::size_t number, std::size_t most) {
    shortened_[calls.size() + number] = most;
}

std::string fake_file_system::name_of(file_handle handle) const {
    if (handle == console_handle) return "console";
    if (handle == error_handle) return "stderr";
    const auto open = handles_.find(handle.value);
    // The name as the caller spelled it, not its normalized path. A closed handle still gets a log
    // line instead of an exception here.
    return open != handles_.end() ? open->second.name : "<closed handle>";
}

// The limit for a point wins over one for a call number, which wins over most_per_transfer, even
// where the winner is larger. With most_per_transfer 4 and shorten_call(1, 1), a next read of 10
// bytes moves 1.
std::size_t fake_file_system::most_this_call(std::size_t asked) const {
    const auto shortened = shortened_.find(calls.size());
    std::size_t most = shortened != shortened_.end() ? shortened->second : most_per_transfer;
    if (shortened_to_) most = *shortened_to_;
    return std::min(asked, most);
}

// Call it once per call, with the lock held and before any change. No value means that the call
// goes ahead.
std::optional<io_result> fake_file_system::injected_failure(std::string call) {
    threads_.insert(std::this_thread::get_id());
    // Copied before `call` is moved into the log below; the look-ups by point still need its text.
    const std::pair<std::string, std::size_t> point{call, ++made_[call]};
    calls.push_back(std::move(call));
    // With a limit of N, call N + 1 is the first to fail. This comes before the planned failures,
    // so none of them can hide a hang.
    if (calls.size() > call_limit) {
        runaway = true;
        return io_result{io_status::failed, EIO};
    }
    const auto shortened = point_shortened_.find(point);
    // Set again on each call, so that a limit meant for one transfer does not carry over to the
    // next.
    shortened_to_ =
        shortened != point_shortened_.end() ? std::optional(shortened->second) : std::nullopt;
    std::optional<io_status> failure;
    if (const auto numbered = failures_.find(calls.size()); numbered != failures_.end())
        failure = numbered->second;
    // Looked up last, so a failure set for a point wins over one set for the call's number.
    if (const auto placed = point_failures_.find(point); placed != point_failures_.end())
        failure = placed->second;
    if (!failure) return std::nullopt;
    return io_result{*failure, code_of(*failure)};
}

open_result fake_file_system::opened(const std::string& name,
                                     const std::shared_ptr<fake_file>& file) {
    // Numbers are never used twice, so a stale handle cannot reach a file opened later. They start
    // at 10, clear of the two standard handles.
    const std::intptr_t handle = next_handle_++;
    handles_[handle] = {name, file, 0};
    open_result result;
    result.status = io_status::ok;
    result.handle = file_handle{handle};
    return result;
}

platform::identify_result fake_file_system::identify(const file_handle& handle) {
    const std::lock_guard<std::mutex> held(lock_.mutex);
    if (auto failure = injected_failure("identify " + name_of(handle)))
        return failed_with<platform::identify_result>(*failure);
    const fake_file& file = *handles_.at(handle.value).file;
    platform::identify_result found;
    found.status = io_status::ok;
    found.identity = file_identity::of(id_of(file));
    found.directory = file.directory;
    return found;
}

open_result fake_file_system::open_read(const char* name) {
    const std::lock_guard<std::mutex> held(lock_.mutex);
    if (auto failure = injected_failure(std::string("open_read ") + name))
        return failed_with<open_result>(*failure);
    const std::shared_ptr<fake_file> file = found(name);
    if (!file) return failed_with<open_result>(absent);
    if (file->unreadable) return failed_with<open_result>(refused);
    return opened(name, file);
}

open_result fake_file_system::open_write(const char* name) {
    const std::lock_guard<std::mutex> held(lock_.mutex);
    if (auto failure = injected_failure(std::string("open_write ") + name))
        return failed_with<open_result>(*failure);
    std::shared_ptr<fake_file> file = found(name);
    const bool created = !file;
    if (created) {
        if (!directory_takes(path_of(name))) return failed_with<open_result>(absent);
        // The new file is in place before the open returns, and stays if the caller then stops. It
        // is looked up again because add() returns a reference, and the handle needs shared
        // ownership.
        add(name);
        file = found(name);
    }
    if (file->directory) return failed_with<open_result>(a_directory);
    if (file->read_only) return failed_with<open_result>(refused);
    open_result result = opened(name, file);
    result.created = created;
    if (!created) {
        result.existing = file_identity::of(id_of(*file));
        // Opening keeps the old bytes; they go only when truncate() is called. The caller learns
        // here whether there are any.
        result.has_content = !file->device && !file->bytes.empty();
    }
    return result;
}

// Opens nothing and leaves no handle. The flags that refuse an open do not matter here: an
// unreadable file is still found and described.
platform::entry fake_file_system::look(const char* name) {
    const std::lock_guard<std::mutex> held(lock_.mutex);
    if (auto failure = injected_failure(std::string("look ") + name))
        return failed_with<platform::entry>(*failure);
    const std::shared_ptr<fake_file> file = found(name);
    if (!file) return failed_with<platform::entry>(absent);
    platform::entry entry;
    entry.status = io_status::ok;
    entry.kind = file->directory ? platform::entry_kind::directory
                 : file->device  ? platform::entry_kind::other
                                 : platform::entry_kind::file;
    entry.identity = file_identity::of(id_of(*file));
    entry.has_content = !file->directory && !file->device && !file->bytes.empty();
    return entry;
}

// A file's opens meet what its flags say. A file is made where its path
// says, in a directory that exists; its place is that path, when it fits
// in one.
platform::prospect fake_file_system::foresee(const char* name) {
    const std::lock_guard<std::mutex> held(lock_.mutex);
    if (auto failure = injected_failure(std::string("foresee ") + name))
        return failed_with<platform::prospect>(*failure);
    platform::prospect opens;
    // Says only that the question was answered. What an open would meet stands in `reading` and
    // `writing`.
    opens.status = io_status::ok;
    if (const std::shared_ptr<fake_file> file = found(name)) {
        if (file->directory) opens.reading = a_directory;
        if (file->unreadable) opens.reading = refused;
        if (file->directory) opens.writing = a_directory;
        if (file->read_only) opens.writing = refused;
        return opens;
    }
    const std::string path = path_of(name);
    if (!directory_takes(path)) return failed_with<platform::prospect>(absent);
    opens.makes = true;
    // The normalized path, so "./a.txt" and "sub/../a.txt" foresee the same place before the file
    // exists.
    opens.place = platform::file_place::of(path);
    return opens;
}

io_result fake_file_system::seek(const file_handle& handle, std::uint64_t offset) {
    const std::lock_guard<std::mutex> held(lock_.mutex);
    if (auto failure = injected_failure("seek " + name_of(handle))) return *failure;
    open_file& open = handles_.at(handle.value);
    if (open.file->device) return {io_status::failed, ESPIPE};
    // Not held to the file's size: a write beyond the end fills the gap with zero bytes.
    open.position = offset;
    return success;
}

io_result fake_file_system::truncate(const file_handle& handle) {
    const std::lock_guard<std::mutex> held(lock_.mutex);
    if (auto failure = injected_failure("truncate " + name_of(handle))) return *failure;
    // Empties the file for all its names and handles but moves no position; a handle that is past
    // 0 must seek back before it writes.
    handles_.at(handle.value).file->bytes.clear();
    return success;
}

transfer_result fake_file_system::read(const file_handle& handle, std::span<char> into) {
    const std::lock_guard<std::mutex> held(lock_.mutex);
    if (auto failure = injected_failure("read " + name_of(handle)))
        return failed_with<transfer_result>(*failure);
    open_file& open = handles_.at(handle.value);
    const fake_file& file = *open.file;
    if (file.directory) return failed_with<transfer_result>(a_directory);
    // The inner min keeps the subtraction from wrapping when the position is past the end; the
    // count is then 0, which means end of file. With 10 bytes, position 8 and room for 16, it is
    // 2.
    std::size_t count = std::min(most_this_call(into.size()),
                                 file.bytes.size() - std::min(open.position, file.bytes.size()));
    if (file.read_error_at) {
        if (open.position >= *file.read_error_at)
            return failed_with<transfer_result>({io_status::failed, EIO});
        // Bytes before the bad offset are still delivered. With the error at 5 and position 3, a
        // read of 8 gives 2 bytes, and the next one fails.
        count = std::min(count, *file.read_error_at - open.position);
    }
    std::copy_n(file.bytes.begin() + static_cast<std::ptrdiff_t>(open.position), count,
                into.begin());
    open.position += count;
    transfer_result moved;
    moved.status = io_status::ok;
    moved.count = count;
    return moved;
}

transfer_result fake_file_system::write(const file_handle& handle, std::span<const char> first,
                                        std::span<const char> second) {
    const std::lock_guard<std::mutex> held(lock_.mutex);
    if (auto failure = injected_failure("write " + name_of(handle)))
        return failed_with<transfer_result>(*failure);
    // Joined so that a short write can end in either span: with 3 and 4 bytes and a limit of 5,
    // all of `first` and 2 bytes of `second` are taken.
    std::string bytes(first.begin(), first.end());
    bytes.append(second.begin(), second.end());
    const std::size_t count = most_this_call(bytes.size());
    transfer_result moved;
    moved.status = io_status::ok;
    moved.count = count;
    // The standard handles are not in handles_, so they must be dealt with before the look-up
    // below.
    if (handle == console_handle) {
        if (console_full) return failed_with<transfer_result>({io_status::no_space, ENOSPC});
        console.append(bytes.data(), count);
        ++console_writes;
        return moved;
    }
    if (handle == error_handle) {
        standard_error_text.append(bytes.data(), count);
        return moved;
    }
    if (!handles_.contains(handle.value))
        return failed_with<transfer_result>({io_status::failed, EBADF});  // never opened
    open_file& open = handles_.at(handle.value);
    fake_file& file = *open.file;
    if (file.full) return failed_with<transfer_result>({io_status::no_space, ENOSPC});
    // Grows and never shrinks, so overwriting the middle keeps the tail. 10 bytes, position 8 and
    // a count of 5 make 13.
    file.bytes.resize(std::max(file.bytes.size(), open.position + count));
    std::copy_n(bytes.begin(), count,
                file.bytes.begin() + static_cast<std::ptrdiff_t>(open.position));
    open.position += count;
    file.writes.push_back(count);
    return moved;
}

io_result fake_file_system::close(const file_handle& handle) {
    const std::lock_guard<std::mutex> held(lock_.mutex);
    // Logged before the erase, while the handle still has its name.
    const auto failure = injected_failure("close " + name_of(handle));
    // Released even when the close is made to fail, so open_handles() does not count it as left
    // open.
    if (handle != console_handle && handle != error_handle) handles_.erase(handle.value);
    return failure.value_or(success);
}

// Neither logged nor counted, so it shifts no call numbers. The result points into `room`, has no
// terminating null, and is empty when the name does not fit.
std::string_view fake_file_system::working_directory(std::span<char> room) {
    const std::string& name = working_directory_name;
    if (name.size() > room.size()) return {};
    std::copy(name.begin(), name.end(), room.begin());
    return {room.data(), name.size()};
}

platform::standard_output_info fake_file_system::standard_output() {
    const std::lock_guard<std::mutex> held(lock_.mutex);
    if (console_closed) return {};
    platform::standard_output_info info{console_handle, console_is_terminal,
                                        file_identity::not_a_file(), true};
    // Lends only the file's identity: what is written to standard output still goes to `console`,
    // not into that file.
    if (const fake_file* file = find(console_file)) info.file = file_identity::of(id_of(*file));
    return info;
}

}  // namespace layerstamp::testing
