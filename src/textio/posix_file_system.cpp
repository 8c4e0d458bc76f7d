// The file system of a POSIX system: files are bytes, so no text mode is
// involved and every translation stays in the text streams.
#include "textio/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>

namespace layerstamp::textio {
namespace {

io_status status_of_errno() {
    switch (errno) {
    case EINTR: return io_status::interrupted;
    case ENOENT: return io_status::not_found;
    default: return io_status::failed;
    }
}

int descriptor(file_handle handle) { return static_cast<int>(handle.value); }

file_id id_of(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// A directory is not a file, and a file without any write permission bit is
// read-only even for a user who could write it.
bool refused_for_writing(const struct stat& st) {
    return S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0);
}

// A process started with standard input, output or error closed gives their
// numbers to the first files it opens. A file there would take whatever is
// written to standard output, so it is moved above them.
int above_standard_streams(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return moved;
}

int open_above_standard_streams(const char* name, int flags) {
    return above_standard_streams(::open(name, flags | O_CLOEXEC | O_NOCTTY, 0666));
}

open_result failed_open() { return {status_of_errno(), {}, {}, false, false}; }

// A directory opens for reading; its reads fail with EISDIR, which is taken
// as "no file there".
io_status status_of_read_errno() {
    return errno == EISDIR ? io_status::not_found : status_of_errno();
}

class posix_file_system final : public file_system {
public:
    // A write to a pipe whose reader has gone then fails with EPIPE. Setting
    // the action of a valid signal cannot fail.
    posix_file_system() { static_cast<void>(std::signal(SIGPIPE, SIG_IGN)); }

    open_result open_read(const char* name) override {
        const int fd = open_above_standard_streams(name, O_RDONLY);
        if (fd < 0) return failed_open();
        return {io_status::ok, file_handle{fd}, {}, false, false};
    }

    // A new file is made in one call; only one that exists already needs
    // looking at, and may have to be cut.
    open_result open_write(const char* name) override {
        const int made = open_above_standard_streams(name, O_WRONLY | O_CREAT | O_EXCL);
        if (made >= 0) return {io_status::ok, file_handle{made}, {}, false, true};
        if (errno != EEXIST) return failed_open();
        const int fd = open_above_standard_streams(name, O_WRONLY | O_CREAT);
        if (fd < 0) return failed_open();
        struct stat st {};
        if (::fstat(fd, &st) != 0 || refused_for_writing(st)) {
            ::close(fd);
            return {};
        }
        return {io_status::ok, file_handle{fd}, id_of(st), S_ISREG(st.st_mode) && st.st_size > 0,
                false};
    }

    identity identify(const char* name) override {
        struct stat st {};
        if (::stat(name, &st) != 0) return {status_of_errno(), {}};
        return {io_status::ok, id_of(st)};
    }

    identity identify_open(file_handle handle) override {
        struct stat st {};
        if (::fstat(descriptor(handle), &st) != 0) return {status_of_errno(), {}};
        if (S_ISDIR(st.st_mode)) return {io_status::not_found, {}};
        return {io_status::ok, id_of(st)};
    }

    write_judgement judge_write(const char* name) override {
        if (*name == '\0') return {};  // names no file, and no new file either
        struct stat st {};
        if (::stat(name, &st) == 0) {
            if (refused_for_writing(st) || ::access(name, W_OK) != 0) return {};
            return {io_status::ok, id_of(st)};
        }
        if (errno != ENOENT) return {};
        // A new file needs a directory that exists and may be written.
        const std::string_view path = name;
        const std::size_t slash = path.rfind('/');
        const std::string directory = slash == std::string_view::npos ? std::string(".")
                                      : slash == 0                    ? std::string("/")
                                                   : std::string(path.substr(0, slash));
        if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            ::access(directory.c_str(), W_OK | X_OK) != 0) {
            return {};
        }
        return {io_status::ok, {}};
    }

    io_status cut(file_handle handle) override {
        return ::ftruncate(descriptor(handle), 0) == 0 ? io_status::ok : status_of_errno();
    }

    transfer_result read(file_handle handle, std::span<char> into) override {
        const ssize_t n = ::read(descriptor(handle), into.data(), into.size());
        if (n < 0) return {status_of_read_errno(), 0};
        return {io_status::ok, static_cast<std::size_t>(n)};
    }

    transfer_result write(file_handle handle, std::span<const char> first,
                          std::span<const char> second) override {
        // The buffers are only read; iovec's type has no const.
        const std::array<iovec, 2> both{{{const_cast<char*>(first.data()), first.size()},
                                         {const_cast<char*>(second.data()), second.size()}}};
        const ssize_t n = second.empty() ? ::write(descriptor(handle), first.data(), first.size())
                                         : ::writev(descriptor(handle), both.data(), 2);
        if (n < 0) return {status_of_errno(), 0};
        return {io_status::ok, static_cast<std::size_t>(n)};
    }

    io_status close(file_handle handle) override {
        // An interrupted close has still released the descriptor on Linux;
        // closing it again could close a file opened since by someone else.
        if (::close(descriptor(handle)) == 0 || errno == EINTR) return io_status::ok;
        return io_status::failed;
    }

    standard_output_info standard_output() override {
        struct stat st {};
        if (::fstat(STDOUT_FILENO, &st) != 0) return {};  // started without one
        standard_output_info info{file_handle{STDOUT_FILENO}, ::isatty(STDOUT_FILENO) == 1, {}};
        if (S_ISREG(st.st_mode)) info.file = id_of(st);
        return info;
    }

    file_handle standard_error() override {
        struct stat st {};
        return ::fstat(STDERR_FILENO, &st) == 0 ? file_handle{STDERR_FILENO} : file_handle{};
    }
};

}  // namespace

file_system& system_file_system() {
    static posix_file_system instance;
    return instance;
}

}  // namespace layerstamp::textio
