#pragma once

#include "platform/file_system.h"

#include <utility>

namespace layerstamp::platform {

/// Retries a platform call for as long as it reports `interrupted`.
template <class Call>
auto retry_interrupted(Call call) {
    auto result = call();
    while (result.status == io_status::interrupted) result = call();
    return result;
}

/// A handle that is closed exactly once: by `close`, or else when it goes away.
class owned_handle {
public:
    owned_handle(file_system& fs, file_handle handle) : fs_(&fs), handle_(handle) {}
    /// A handle that another owns, such as standard error, which stays open
    /// for whoever writes to it after: `close` only lets go of it.
    static owned_handle borrowed(file_system& fs, file_handle handle) {
        owned_handle borrowed(fs, handle);
        borrowed.closes_ = false;
        return borrowed;
    }
    owned_handle(owned_handle&& other) noexcept
        : fs_(other.fs_),
          handle_(std::exchange(other.handle_, file_handle{})),
          closes_(other.closes_) {}
    owned_handle& operator=(owned_handle&&) = delete;
    owned_handle(const owned_handle&) = delete;
    owned_handle& operator=(const owned_handle&) = delete;
    ~owned_handle() { close(); }

    file_system& fs() const { return *fs_; }
    file_handle get() const { return handle_; }

    /// Closes the handle if it is still open, and says how that went.
    io_result close() {
        if (handle_ == file_handle{}) return {io_status::ok, 0};
        if (!closes_) {
            handle_ = file_handle{};
            return {io_status::ok, 0};
        }
        io_result closed = fs_->close(std::exchange(handle_, file_handle{}));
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
