// Files in memory behind the platform seam: every call is logged, and any
// call can be made to fail or to move fewer bytes than asked. Names are
// paths: "./a.txt" and "sub/../a.txt" are "a.txt", and a file can only be
// made in a directory that exists.
#pragma once

#include "platform/file_system.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace layerstamp::testing {

struct fake_file {
    std::string bytes;
    bool directory = false;  // opens for reading, as on POSIX; its reads fail
    bool read_only = false;
    bool unreadable = false;  // exists, but an open for reading is refused
    bool device = false;      // never truncated, and no seek; what is written to it is kept
    bool full = false;        // every write fails, as on a full disk
    std::optional<std::size_t> read_error_at;  // a read that reaches this offset fails
    std::vector<std::size_t> writes;           // how many bytes each write to it took
    std::uint64_t id = 0;
};

class fake_file_system final : public platform::file_system {
public:
    /// Adds a file, or replaces the one of that name.
    fake_file& add(const std::string& name, std::string bytes = {});
    /// Adds a directory that files can be made in.
    fake_file& add_directory(const std::string& name);
    /// Gives an existing file a second name, as a hard link does.
    void link(const std::string& name, const std::string& existing);
    /// The file of that name, or none.
    const fake_file* find(const std::string& name) const;
    /// Every name and the bytes of its file.
    std::map<std::string, std::string> contents() const;

    /// The `number`-th call from now on (1 is the next) returns `status`.
    void fail_call(std::size_t number, platform::io_status status);

    /// A call as its place in the run tells it, whatever the order of the
    /// calls of two threads: the `ordinal`-th call logged as `call` (1 is
    /// the first), "the 3rd write out.txt".
    struct call_point {
        std::string call;
        std::size_t ordinal = 0;
    };
    /// The place of the `number`-th call (1 is the first) of `calls`.
    static call_point point_of(const std::vector<std::string>& calls, std::size_t number);
    /// The call at `point` returns `status`, or moves `most` bytes at most.
    void fail_at(const call_point& point, platform::io_status status);
    void shorten_at(const call_point& point, std::size_t most = 1);
    /// Which call `call` was in `calls` (1 is the first), or 0 if none was.
    static std::size_t number_of(const std::vector<std::string>& calls, const std::string& call);
    /// The `number`-th call from now on, a read or a write, moves `most` bytes at most.
    void shorten_call(std::size_t number, std::size_t most = 1);
    /// A run that makes more calls than this is taken to hang: every further
    /// call fails, and `runaway` is set.
    std::size_t call_limit = 1'000'000;
    bool runaway = false;
    /// Reads and writes move at most this many bytes a call.
    std::size_t most_per_transfer = static_cast<std::size_t>(-1);

    /// Standard output: what reached it, in how many writes, whether it is a
    /// terminal, whether every write to it fails, whether the process has
    /// none, and the file of that name whose id it reports as its own.
    std::string console;
    /// The directory names are taken from, as the system would spell it.
    std::string working_directory_name = "/home/user/boards";
    std::size_t console_writes = 0;
    bool console_is_terminal = false;
    bool console_full = false;
    bool console_closed = false;
    std::string console_file;
    /// Standard error: what reached it.
    std::string standard_error_text;

    /// Every call made, one line each, in the order they were made (safe to
    /// make from two threads), with the name the file was opened by:
    /// "open_write out.txt", "look in.txt", "foresee out.txt", "identify in.txt", "read in.txt",
    /// "write console", "close out.txt".
    std::vector<std::string> calls;
    /// How many threads have made calls.
    std::size_t threads_seen() const { return threads_.size(); }
    /// Handles open now, standard output not counted.
    std::size_t open_handles() const { return handles_.size(); }

    platform::open_result open_read(const char* name) override;
    platform::open_result open_write(const char* name) override;
    platform::entry look(const char* name) override;
    platform::prospect foresee(const char* name) override;
    platform::identify_result identify(const platform::file_handle& handle) override;
    platform::io_result seek(const platform::file_handle& handle, std::uint64_t offset) override;
    platform::io_result truncate(const platform::file_handle& handle) override;
    platform::transfer_result read(const platform::file_handle& handle,
                                   std::span<char> into) override;
    platform::transfer_result write(const platform::file_handle& handle,
                                    std::span<const char> first,
                                    std::span<const char> second) override;
    platform::io_result close(const platform::file_handle& handle) override;
    std::string_view working_directory(std::span<char> room) override;
    platform::standard_output_info standard_output() override;
    platform::standard_error_info standard_error() override { return {error_handle, true}; }
    platform::name_reading read_names_as(platform::list_spelling) override { return {}; }
    /// What an interruption would write now, and every line it was given.
    void say_if_interrupted(std::span<const char> line) override {
        interruption_line.assign(line.data(), line.size());
        if (!line.empty()) interruption_lines.push_back(interruption_line);
    }
    std::string interruption_line;
    std::vector<std::string> interruption_lines;

private:
    static constexpr platform::file_handle console_handle{1};
    static constexpr platform::file_handle error_handle{2};
    struct open_file {
        std::string name;
        std::shared_ptr<fake_file> file;
        std::size_t position = 0;
    };

    std::optional<platform::io_result> injected_failure(std::string call);
    std::string name_of(platform::file_handle handle) const;
    std::size_t most_this_call(std::size_t asked) const;
    platform::open_result opened(const std::string& name, const std::shared_ptr<fake_file>& file);
    std::shared_ptr<fake_file> found(const char* name) const;
    bool directory_takes(const std::string& path) const;

    std::map<std::string, std::shared_ptr<fake_file>> files_;
    std::map<std::intptr_t, open_file> handles_;
    std::map<std::size_t, platform::io_status> failures_;
    std::map<std::size_t, std::size_t> shortened_;
    std::map<std::pair<std::string, std::size_t>, platform::io_status> point_failures_;
    std::map<std::pair<std::string, std::size_t>, std::size_t> point_shortened_;
    std::map<std::string, std::size_t> made_;  // how many calls of each kind so far
    std::set<std::thread::id> threads_;
    std::optional<std::size_t> shortened_to_;  // for the call being made
    // One call at a time, whichever thread makes it. A copy of the files
    // gets a lock of its own.
    struct call_lock {
        std::mutex mutex;
        call_lock() = default;
        call_lock(const call_lock&) {}
        call_lock& operator=(const call_lock&) { return *this; }
    };
    mutable call_lock lock_;
    std::intptr_t next_handle_ = 10;
    std::uint64_t next_id_ = 1;
};

}  // namespace layerstamp::testing
