#pragma once

#include "platform/file_system.h"

#include <cstdint>
#include <span>
#include <utility>

namespace layerstamp::platform {

/// Retries a platform call for as long as it reports `interrupted`.
template <class Call>
auto retry_interrupted(Call call) {
    auto result = call();
    while (result.status == io_status::interrupted) result = call();
    return result;
}

/// A file that its file system has opened: the handle and the state that
/// its platform keeps with it, and the calls that can be made on it, which
/// that file system answers. It is closed exactly once: by `close`, or
/// else when it goes away. A call may report `interrupted`, to be made again.
class open_file {
public:
    open_file(file_system& fs, file_handle handle) : fs_(&fs), handle_(handle) {}
    /// A file that another owns, such as standard error, which stays open
    /// for whoever writes to it after: `close` only lets go of it.
    static open_file borrowed(file_system& fs, file_handle handle) {
        open_file borrowed(fs, handle);
        borrowed.closes_ = false;
        return borrowed;
    }
    open_file(open_file&& other) noexcept
        : fs_(other.fs_),
          handle_(std::exchange(other.handle_, file_handle{})),
          closes_(other.closes_) {}
    open_file& operator=(open_file&&) = delete;
    open_file(const open_file&) = delete;
    open_file& operator=(const open_file&) = delete;
    ~open_file() { close(); }

    /// Whether there is a file: an open that failed, or a standard stream
    /// that the process was started without, gives none.
    bool is_open() const { return !(handle_ == file_handle{}); }

    /// Reads up to `into.size()` bytes; a count of 0 is the end of the file.
    transfer_result read(std::span<load_byte> into) const { return fs_->read(handle_, into); }
    /// Writes the bytes of `first` and then those of `second`; it may write fewer.
    transfer_result write(std::span<const store_byte> first,
                          std::span<const load_byte> second = {}) const {
        return fs_->write(handle_, first, second);
    }
    /// Moves a file open for reading to `offset` bytes from its start.
    io_result seek(std::uint64_t offset) const { return fs_->seek(handle_, offset); }
    /// Cuts a file open for writing to zero length.
    io_result truncate() const { return fs_->truncate(handle_); }
    /// Which file this is, and whether it is a directory.
    identify_result identify() const { return fs_->identify(handle_); }

    /// Closes the file if it is still open, and says how that went.
    io_result close() {
        if (!is_open()) return {io_status::ok, 0};
        const file_handle handle = std::exchange(handle_, file_handle{});
        if (!closes_) return {io_status::ok, 0};
        io_result closed = fs_->close(handle);
        // An interrupted close has closed the handle all the same.
        if (closed.status == io_status::interrupted) closed = {io_status::ok, 0};
        return closed;
    }

private:
    file_system* fs_;
    file_handle handle_;
    bool closes_ = true;
};

}  // namespace layerstamp::platform
