/*
 * Keeps a whole platform in memory for tests: names lead to shared file objects, and open handles
 * lead to a name, a file and a position. Each operation except standard_output first passes
 * through injected_failure, which logs it in `calls` and may make it fail before it has any
 * effect. The length of that log is the current call's number, and planned failures and short
 * transfers are matched against it, so the logging must stay the first step. Bytes written to the
 * console and to standard error are collected apart from the files.
 */
#include "fake_file_system.h"

#include <algorithm>

namespace layerstamp::testing {

using textio::file_handle;
using textio::io_status;
using textio::open_result;
using textio::transfer_result;

namespace {

open_result refused(io_status status) {
    open_result result;
    result.status = status;
    return result;
}

}  // namespace

// Puts a new file under the name even if one is there; handles and links to the old one keep it
// alive. The reference lets a test set flags such as `unreadable` afterwards.
fake_file& fake_file_system::add(const std::string& name, std::string bytes) {
    auto file = std::make_shared<fake_file>();
    file->bytes = std::move(bytes);
    file->id = next_id_++;
    files_[name] = file;
    return *file;
}

// Both names share one object, so they have the same bytes and the same id, like a hard link. An
// unknown existing name throws.
void fake_file_system::link(const std::string& name, const std::string& existing) {
    files_[name] = files_.at(existing);
}

const fake_file* fake_file_system::find(const std::string& name) const {
    const auto found = files_.find(name);
    return found == files_.end() ? nullptr : found->second.get();
}

std::map<std::string, std::string> fake_file_system::contents() const {
    std::map<std::string, std::string> all;
    for (const auto& [name, file] : files_) all[name] = file->bytes;
    return all;
}

// Counts from the calls made so far: after 5 calls, 1 means the sixth, the next one. Zero never
// matches, as the log grows before the lookup.
void fake_file_system::fail_call(std::size_t number, io_status status) {
    failures_[calls.size() + number] = status;
}

void fake_file_system::shorten_call(std::size_t number, std::size_t most) {
    shortened_[calls.size() + number] = most;
}

// The two standard handles are not in the table, so they are compared first.
std::string fake_file_system::name_of(file_handle handle) const {
    if (handle == console_handle) return "console";
    if (handle == error_handle) return "stderr";
    const auto found = handles_.find(handle.value);
    return found != handles_.end() ? found->second.name : "<closed handle>";
}

// A planned limit replaces most_per_transfer, even when it is larger.
std::size_t fake_file_system::most_this_call(std::size_t asked) const {
    const auto shortened = shortened_.find(calls.size());
    const std::size_t most = shortened != shortened_.end() ? shortened->second : most_per_transfer;
    return std::min(asked, most);
}

std::optional<io_status> fake_file_system::injected_failure(std::string call) {
    calls.push_back(std::move(call));
    // Ends a caller that retries without end: from here on every logged call fails, and the test
    // can check `runaway`.
    if (calls.size() > call_limit) {
        runaway = true;
        return io_status::failed;
    }
    // Tied to one number, so a retry of the same operation gets past it.
    const auto found = failures_.find(calls.size());
    if (found == failures_.end()) return std::nullopt;
    return found->second;
}

open_result fake_file_system::opened(const std::string& name,
                                     const std::shared_ptr<fake_file>& file) {
    // Numbers are not reused, so a stale handle cannot reach a file opened later.
    const std::intptr_t handle = next_handle_++;
    handles_[handle] = {name, file, 0};
    return {
        io_status::ok, file_handle{handle}, {0, file->id}, !file->device && !file->bytes.empty()};
}

textio::identity fake_file_system::identify_open(file_handle handle) {
    if (auto failure = injected_failure("identify_open " + name_of(handle))) return {*failure, {}};
    const fake_file& file = *handles_.at(handle.value).file;
    if (file.directory) return {io_status::not_found, {}};
    return {io_status::ok, {0, file.id}};
}

open_result fake_file_system::open_read(const char* name) {
    if (auto failure = injected_failure(std::string("open_read ") + name)) return refused(*failure);
    const auto found = files_.find(name);
    if (found == files_.end()) return refused(io_status::not_found);
    if (found->second->unreadable) return refused(io_status::failed);
    open_result result = opened(name, found->second);
    // Clearing the id makes a caller that skips identify_open notice.
    result.id = {};  // looked up by identify_open
    result.has_content = false;
    return result;
}

// An injected failure returns before anything is added, so it leaves no new file. Existing bytes
// stay until cut is called.
open_result fake_file_system::open_write(const char* name) {
    if (auto failure = injected_failure(std::string("open_write ") + name))
        return refused(*failure);
    auto found = files_.find(name);
    const bool created = found == files_.end();
    if (created) {
        add(name);
        found = files_.find(name);
    }
    if (found->second->directory || found->second->read_only) return refused(io_status::failed);
    textio::open_result result = opened(name, found->second);
    result.created = created;
    return result;
}

textio::identity fake_file_system::identify(const char* name) {
    if (auto failure = injected_failure(std::string("identify ") + name)) return {*failure, {}};
    const auto found = files_.find(name);
    if (found == files_.end()) return {io_status::not_found, {}};
    return {io_status::ok, {0, found->second->id}};
}

textio::write_judgement fake_file_system::judge_write(const char* name) {
    if (auto failure = injected_failure(std::string("judge_write ") + name)) return {*failure, {}};
    const auto found = files_.find(name);
    // A missing name is judged writable but, unlike in open_write, is not created.
    if (found == files_.end()) return {io_status::ok, {}};
    if (found->second->directory || found->second->read_only) return {};
    return {io_status::ok, textio::file_id{0, found->second->id}};
}

io_status fake_file_system::cut(file_handle handle) {
    if (auto failure = injected_failure("cut " + name_of(handle))) return *failure;
    handles_.at(handle.value).file->bytes.clear();
    return io_status::ok;
}

transfer_result fake_file_system::read(file_handle handle, std::span<char> into) {
    if (auto failure = injected_failure("read " + name_of(handle))) return {*failure, 0};
    open_file& open = handles_.at(handle.value);
    const fake_file& file = *open.file;
    if (file.directory) return {io_status::not_found, 0};
    // The inner minimum keeps the unsigned subtraction from wrapping when another handle has cut
    // the file: at position 10 of 4 bytes it gives 0. A count of 0 with ok is the end of the file.
    std::size_t count = std::min(most_this_call(into.size()),
                                 file.bytes.size() - std::min(open.position, file.bytes.size()));
    if (file.read_error_at) {
        if (open.position >= *file.read_error_at) return {io_status::failed, 0};
        // Bytes before the error are delivered first: with the error at 5, a read of 8 from 0
        // gives 5, and the next one fails.
        count = std::min(count, *file.read_error_at - open.position);
    }
    std::copy_n(file.bytes.begin() + static_cast<std::ptrdiff_t>(open.position), count,
                into.begin());
    open.position += count;
    return {io_status::ok, count};
}

transfer_result fake_file_system::write(file_handle handle, std::span<const char> first,
                                        std::span<const char> second) {
    if (auto failure = injected_failure("write " + name_of(handle))) return {*failure, 0};
    // Joined into one transfer, so a short write can stop inside either part.
    std::string bytes(first.begin(), first.end());
    bytes.append(second.begin(), second.end());
    const std::size_t count = most_this_call(bytes.size());
    if (handle == console_handle) {
        if (console_full) return {io_status::failed, 0};
        console.append(bytes.data(), count);
        ++console_writes;
        return {io_status::ok, count};
    }
    if (handle == error_handle) {
        error_console.append(bytes.data(), count);
        return {io_status::ok, count};
    }
    if (!handles_.contains(handle.value)) return {io_status::failed, 0};  // never opened
    open_file& open = handles_.at(handle.value);
    fake_file& file = *open.file;
    if (file.full) return {io_status::failed, 0};
    // Grows the file only when needed: 3 bytes at position 2 of a 10-byte file leave its length at
    // 10.
    file.bytes.resize(std::max(file.bytes.size(), open.position + count));
    std::copy_n(bytes.begin(), count,
                file.bytes.begin() + static_cast<std::ptrdiff_t>(open.position));
    open.position += count;
    file.writes.push_back(count);
    return {io_status::ok, count};
}

io_status fake_file_system::close(file_handle handle) {
    const auto failure = injected_failure("close " + name_of(handle));
    // The handle is gone even if the close is reported as failed, and its name had to be logged
    // before this.
    if (handle != console_handle && handle != error_handle) handles_.erase(handle.value);
    return failure.value_or(io_status::ok);
}

textio::standard_output_info fake_file_system::standard_output() {
    if (console_closed) return {};
    textio::standard_output_info info{console_handle, console_is_terminal, {}};
    // Only the identity is taken from that file; console output is not added to its bytes.
    if (const fake_file* file = find(console_file)) info.file = textio::file_id{0, file->id};
    return info;
}

}  // namespace layerstamp::testing
