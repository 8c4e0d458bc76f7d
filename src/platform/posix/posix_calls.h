// The POSIX calls that the file system makes, as typed calls of its own:
// each returns what the system call returns, -1 or false on a failure,
// with errno set. On a POSIX system they are the calls themselves
// (posix_calls.cpp, the one file that includes the system's headers); the
// host's tests put a scripted system in their place, so that any call can
// fail with any error POSIX documents for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace layerstamp::platform::posix {

/// What stat, lstat and fstat give that the layer reads.
enum class file_kind : std::uint8_t { regular, directory, fifo, socket, link, device };
struct file_status {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    file_kind kind = file_kind::regular;
    unsigned permissions = 0;  // the mode's 0777 bits
    std::uint64_t size = 0;
};

/// How a name is opened, always close-on-exec, never as a controlling
/// terminal, and a file made with mode 0666 less the creation mask:
/// `read`; `make` (O_WRONLY | O_CREAT | O_EXCL); `write` (O_WRONLY |
/// O_CREAT | O_NONBLOCK).
enum class opening : std::uint8_t { read, make, write };
int open(const char* name, opening how);
/// fcntl F_DUPFD_CLOEXEC: a copy of `fd` at `lowest` or above.
int duplicate_above(int fd, int lowest);
/// fcntl F_SETFL 0: clears O_NONBLOCK.
int make_blocking(int fd);
int close(int fd);
int unlink(const char* name);
bool status_of(int fd, file_status& into);                 // fstat
bool status_of_name(const char* name, file_status& into);  // stat
bool status_of_link(const char* name, file_status& into);  // lstat
/// readlink: the length of the link's target, which is not NUL-terminated.
long read_link(const char* name, char* into, std::size_t room);
/// faccessat with AT_EACCESS: whether the process's effective ids may.
enum access_bits : unsigned { may_read = 4, may_write = 2, may_search = 1 };
bool may_access(const char* name, unsigned wanted);
long read(int fd, char* into, std::size_t count);
/// write, or writev of both runs where `second` is not empty.
long write(int fd, std::span<const char> first, std::span<const char> second);
bool seek_to(int fd, std::uint64_t offset);  // lseek SEEK_SET
bool truncate(int fd);                       // ftruncate to 0
/// poll without a timeout, until `fd` is ready to be read or written.
void wait_until_ready(int fd, bool to_write);
bool is_terminal(int fd);
/// getcwd: the working directory, NUL-terminated, where it fits `room`.
bool working_directory(char* into, std::size_t room);
/// umask, read by setting it and setting it back.
unsigned creation_mask();
bool is_superuser();  // geteuid() == 0
/// How the volume of a directory compares names: byte for byte; folding
/// case (FAT and exFAT by statfs's type, a directory of ext4 or f2fs with
/// the casefold flag); or in a way that is not known.
enum class name_case : std::uint8_t { exact, folded, unknown };
name_case case_of_names(const char* directory);
/// Whether errno says a call on a non-blocking descriptor would wait.
bool would_block(int error);

/// SIGPIPE and SIGXFSZ ignored, so that a write fails with EPIPE or EFBIG.
void ignore_write_signals();
/// SIGINT, SIGTERM and SIGHUP, each unless it was ignored when the process
/// started, call `handler` once and then take their default action again.
void catch_ending_signals(void (*handler)(int));
/// What `handler` does in a signal: one write to standard error, and the
/// signal raised again; errno is kept.
void write_and_raise(std::span<const char> line, int signal);

inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

}  // namespace layerstamp::platform::posix
