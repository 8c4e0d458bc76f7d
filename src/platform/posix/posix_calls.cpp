// The typed POSIX calls over the system's own.
#include "posix_calls.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace layerstamp::platform::posix {
namespace {

static_assert(standard_output == STDOUT_FILENO && standard_error == STDERR_FILENO);
static_assert(may_read == R_OK && may_write == W_OK && may_search == X_OK);

file_kind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return file_kind::regular;
    if (S_ISDIR(mode)) return file_kind::directory;
    if (S_ISFIFO(mode)) return file_kind::fifo;
    if (S_ISSOCK(mode)) return file_kind::socket;
    if (S_ISLNK(mode)) return file_kind::link;
    return file_kind::device;
}

bool given(int result, const struct stat& st, file_status& into) {
    if (result != 0) return false;
    into.device = static_cast<std::uint64_t>(st.st_dev);
    into.inode = static_cast<std::uint64_t>(st.st_ino);
    into.kind = kind_of(st.st_mode);
    into.permissions = st.st_mode & 0777;
    into.size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

}  // namespace

int open(const char* name, opening how) {
    const int flags = how == opening::read   ? O_RDONLY
                      : how == opening::make ? O_WRONLY | O_CREAT | O_EXCL
                                             : O_WRONLY | O_CREAT | O_NONBLOCK;
    return ::open(name, flags | O_CLOEXEC | O_NOCTTY, 0666);
}

int duplicate_above(int fd, int lowest) { return ::fcntl(fd, F_DUPFD_CLOEXEC, lowest); }
int make_blocking(int fd) { return ::fcntl(fd, F_SETFL, 0); }
int close(int fd) { return ::close(fd); }
int unlink(const char* name) { return ::unlink(name); }

bool status_of(int fd, file_status& into) {
    struct stat st {};
    return given(::fstat(fd, &st), st, into);
}

bool status_of_name(const char* name, file_status& into) {
    struct stat st {};
    return given(::stat(name, &st), st, into);
}

bool status_of_link(const char* name, file_status& into) {
    struct stat st {};
    return given(::lstat(name, &st), st, into);
}

long read_link(const char* name, char* into, std::size_t room) {
    return ::readlink(name, into, room);
}

bool may_access(const char* name, unsigned wanted) {
    return ::faccessat(AT_FDCWD, name, static_cast<int>(wanted), AT_EACCESS) == 0;
}

long read(int fd, char* into, std::size_t count) { return ::read(fd, into, count); }

long write(int fd, std::span<const char> first, std::span<const char> second) {
    if (second.empty()) return ::write(fd, first.data(), first.size());
    // The buffers are only read; iovec's type has no const.
    const std::array<iovec, 2> both{{{const_cast<char*>(first.data()), first.size()},
                                     {const_cast<char*>(second.data()), second.size()}}};
    return ::writev(fd, both.data(), 2);
}

bool seek_to(int fd, std::uint64_t offset) {
    static_assert(sizeof(off_t) == sizeof offset, "an offset is any file's");
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool truncate(int fd) { return ::ftruncate(fd, 0) == 0; }

void wait_until_ready(int fd, bool to_write) {
    pollfd ready{fd, to_write ? short{POLLOUT} : short{POLLIN}, 0};
    ::poll(&ready, 1, -1);
}

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

bool working_directory(char* into, std::size_t room) { return ::getcwd(into, room) != nullptr; }

unsigned creation_mask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool is_superuser() { return ::geteuid() == 0; }

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// FAT and exFAT fold every name; ext4 and f2fs fold those of a directory
// with the casefold flag, which only an open of the directory reads (an
// open that reads and changes nothing). A volume that FUSE serves (NTFS
// by ntfs-3g, say) may do either.
name_case case_of_names(const char* directory) {
    constexpr long exfat_magic = 0x2011BAB0;
    constexpr long fuse_magic = 0x65735546;
    struct statfs volume {};
    if (::statfs(directory, &volume) != 0) return name_case::unknown;
    const auto type = static_cast<long>(volume.f_type);
    if (type == MSDOS_SUPER_MAGIC || type == exfat_magic) return name_case::folded;
    if (type == fuse_magic) return name_case::unknown;
    if (type != EXT4_SUPER_MAGIC && type != F2FS_SUPER_MAGIC) return name_case::exact;
    const int fd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return name_case::unknown;
    int flags = 0;
    const bool asked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    if (!asked) return name_case::unknown;
    constexpr int casefold = 0x40000000;  // FS_CASEFOLD_FL, which older headers lack
    return (flags & casefold) != 0 ? name_case::folded : name_case::exact;
}

// Setting the action of a valid signal cannot fail.
void ignore_write_signals() {
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
}

void catch_ending_signals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

// A line this short goes whole in one write, to a pipe as to a file; the
// signal, its action now the default, is delivered once the handler returns.
void write_and_raise(std::span<const char> line, int signal) {
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    static_cast<void>(::raise(signal));
    errno = saved;
}

}  // namespace layerstamp::platform::posix
