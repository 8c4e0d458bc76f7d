// The one seam between layerstamp and the operating system's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

/// The result of an open: on `ok`, the handle and, for writing, either that
/// the open has just made the file (then it is no file that the run reads or
/// writes besides, and its id is not looked up) or the file's id and whether
/// it has bytes in it, which the open must cut. An open for reading looks up
/// nothing: `identify_open` does, when it is needed.
struct open_result {
    io_status status = io_status::failed;
    file_handle handle;
    file_id id;
    bool has_content = false;
    bool created = false;
};

/// The result of looking up a name: on `ok`, the id of the file it leads to.
struct identity {
    io_status status = io_status::failed;
    file_id id;
};

/// Whether an open for writing would succeed, judged without opening the
/// file: on `ok`, the id of the file it would write, if that file exists.
struct write_judgement {
    io_status status = io_status::failed;
    std::optional<file_id> existing;
};

/// Standard output as the run finds it: its handle, none when the process
/// was started without one, and, when it writes to a regular file, that
/// file's id.
struct standard_output_info {
    file_handle handle;
    bool terminal = false;
    std::optional<file_id> file;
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

    /// Opens an existing file or device for reading. A directory is refused:
    /// by the open, or, where the system opens one, by its first read and by
    /// `identify_open`, which then report `not_found`.
    virtual open_result open_read(const char* name) = 0;
    /// Opens a file for writing, creating it if it does not exist, without
    /// cutting it; a directory or an existing read-only file is refused. A
    /// file it creates is always written, whatever its permissions.
    virtual open_result open_write(const char* name) = 0;
    /// Which file a name leads to, without opening it for reading or writing:
    /// a file that cannot be read can still be told apart from another.
    virtual identity identify(const char* name) = 0;
    /// Which file a handle is open on.
    virtual identity identify_open(file_handle handle) = 0;
    /// Judges an open for writing without making it: whether the file is
    /// refused as `open_write` refuses it, or, when it does not exist,
    /// whether its directory exists and takes new files.
    virtual write_judgement judge_write(const char* name) = 0;
    /// Cuts a file opened for writing to zero length.
    virtual io_status cut(file_handle handle) = 0;
    /// Reads up to `into.size()` bytes.
    virtual transfer_result read(file_handle handle, std::span<char> into) = 0;
    /// Writes the bytes of `first` and then those of `second`, in one call
    /// where the system can; it may write fewer.
    virtual transfer_result write(file_handle handle, std::span<const char> first,
                                  std::span<const char> second) = 0;
    /// Closes a handle; the handle is gone whatever the result, so a close is
    /// never reported as interrupted.
    virtual io_status close(file_handle handle) = 0;
    /// Standard output, open for the whole run if it is open at its start.
    virtual standard_output_info standard_output() = 0;
    /// The handle of standard error, none when the process has none open.
    virtual file_handle standard_error() = 0;
};

/// The operating system's own file system. No file it opens is given the
/// place of standard input, output or error, and a write to a pipe that
/// nobody reads fails like any other write instead of ending the process.
file_system& system_file_system();

}  // namespace layerstamp::textio
