// The one seam between layerstamp and the operating system's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace layerstamp::textio {

/// What a platform call did. `interrupted` asks the caller to try again.
enum class io_status { ok, not_found, interrupted, failed };

/// An open file as the platform knows it.
struct file_handle {
    std::intptr_t value = -1;
    friend bool operator==(file_handle, file_handle) = default;
};

/// Which file on which device a handle is open on; equal ids are one file,
/// whatever names, links or spellings led to it.
struct file_id {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    friend bool operator==(const file_id&, const file_id&) = default;
};

/// The result of an open: on `ok`, the handle, the file's id and whether it
/// is a file with bytes in it (which an open for writing must cut).
struct open_result {
    io_status status = io_status::failed;
    file_handle handle;
    file_id id;
    bool has_content = false;
};

/// The result of a read or a write: on `ok`, how many bytes moved
/// (0 on a read is the end of the file).
struct transfer_result {
    io_status status = io_status::failed;
    std::size_t count = 0;
};

/// Files and standard output, abstract so that tests can put a fake in place
/// of the real system and make any call fail.
class file_system {
public:
    virtual ~file_system() = default;

    /// Opens an existing file or device for reading; a directory is refused.
    virtual open_result open_read(const char* name) = 0;
    /// Opens a file for writing, creating it if it does not exist, without
    /// cutting it; a directory or an existing read-only file is refused.
    virtual open_result open_write(const char* name) = 0;
    /// Cuts a file opened for writing to zero length.
    virtual io_status cut(file_handle handle) = 0;
    /// Reads up to `into.size()` bytes.
    virtual transfer_result read(file_handle handle, std::span<char> into) = 0;
    /// Writes up to `bytes.size()` bytes; it may write fewer.
    virtual transfer_result write(file_handle handle, std::span<const char> bytes) = 0;
    /// Closes a handle; the handle is gone whatever the result, so a close is
    /// never reported as interrupted.
    virtual io_status close(file_handle handle) = 0;
    /// The handle of standard output, open for the whole run.
    virtual file_handle standard_output() = 0;
    /// Whether the handle is a terminal.
    virtual bool is_terminal(file_handle handle) = 0;
};

/// The operating system's own file system.
file_system& system_file_system();

}  // namespace layerstamp::textio
