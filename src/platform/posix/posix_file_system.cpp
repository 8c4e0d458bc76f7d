// The file system of a POSIX system: files are bytes, so no text mode is
// involved and every translation stays in the text streams. A file's id is
// its device and inode number, which fstat gives from an open descriptor.
// Every call of the system goes through posix_calls.h.
#include "platform/file_system.h"
#include "platform/held_line.h"
#include "platform/system_codes.h"
#include "posix_calls.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

namespace layerstamp::platform {
namespace {

// How each errno that the layer tells apart is taken; any other is a
// failure of no kind of its own. The first code of each kind is the one
// that a foreseen failure of that kind carries.
// clang-format off
constexpr system_code codes[] = {
    {EINTR, io_status::interrupted},
    {ENOENT, io_status::not_found},
    {ENOTDIR, io_status::not_found},
    {EACCES, io_status::refused},
    {EPERM, io_status::refused},
    {EROFS, io_status::refused},
    {ETXTBSY, io_status::refused},
    {EISDIR, io_status::directory},
    {ENOSPC, io_status::no_space},
    {EDQUOT, io_status::no_space},
    {EFBIG, io_status::no_space},
    {EPIPE, io_status::no_reader},
    {ENXIO, io_status::no_reader},
};
// clang-format on

io_status kind_of(int error) { return kind_of_code(codes, error); }

// The kind and the code of the failure that errno holds.
io_result failure() { return {kind_of(errno), errno}; }

int descriptor(file_handle handle) { return static_cast<int>(handle.value); }

using posix::file_kind;
using posix::file_status;

file_id id_of(const file_status& st) { return file_id::of(st.device, st.inode); }

// A file without any write permission bit is read-only even for a user who
// could write it.
bool read_only(const file_status& st) {
    return st.kind == file_kind::regular && (st.permissions & 0222) == 0;
}

// A process started with standard input, output or error closed gives their
// numbers to the first files it opens. A file there would take whatever is
// written to standard output, so it is moved above them; a file that the
// open has just made and that cannot be moved is removed again.
int open_above_standard_streams(const char* name, posix::opening how) {
    const int fd = posix::open(name, how);
    if (fd < 0 || fd > posix::standard_error) return fd;
    const int moved = posix::duplicate_above(fd, posix::standard_error + 1);
    const int saved = errno;
    posix::close(fd);
    if (moved < 0 && how == posix::opening::make) posix::unlink(name);
    errno = saved;
    return moved;
}

// A descriptor that another process made non-blocking (a standard output,
// say) reports a transfer that would wait; it waits here instead, and the
// caller makes the call again.
io_result waited(int fd, bool to_write) {
    posix::wait_until_ready(fd, to_write);
    return {io_status::interrupted, EAGAIN};
}

// What an open of a name would meet, by the process's effective ids.
io_result access(const char* name, unsigned wanted) {
    if (posix::may_access(name, wanted)) return {io_status::ok, 0};
    return failure();
}

// A file without write permission that opened for writing all the same.
constexpr io_result kept_read_only{io_status::read_only, 0};

// As many links as Linux follows in one name.
constexpr int most_links_followed = 40;

// The line an interruption writes.
held_line interruption_line;

// The signals that end a run from outside (SIGINT, SIGTERM, SIGHUP): its
// line is written, and the signal is raised again, so that whoever started
// the run sees it end by that signal. A signal that the run was started
// with ignored (a job in the background, nohup) stays ignored.
extern "C" void on_ending_signal(int signal) {
    posix::write_and_raise(interruption_line.held(), signal);
}

class posix_file_system final : public file_system {
public:
    // A write to a pipe whose reader has gone then fails with EPIPE, and one
    // past the file size limit with EFBIG, instead of ending the process.
    posix_file_system() { posix::ignore_write_signals(); }

    void say_if_interrupted(std::span<const char> line) override {
        static const bool caught = (posix::catch_ending_signals(on_ending_signal), true);
        static_cast<void>(caught);
        interruption_line.hold(line);
    }

    open_result open_read(const char* name) override {
        const int fd = open_above_standard_streams(name, posix::opening::read);
        if (fd < 0) return failed_with<open_result>(failure());
        open_result opened;
        opened.status = io_status::ok;
        opened.handle = file_handle{fd};
        return opened;
    }

    // A new file is made in one call; only one that exists already needs
    // looking at, and may have to be truncated. A FIFO exists already: it is
    // opened without waiting, so that one without a reader is refused at
    // once, and then written as any file.
    open_result open_write(const char* name) override {
        open_result opened;
        opened.status = io_status::ok;
        const int made = open_above_standard_streams(name, posix::opening::make);
        if (made >= 0) {
            opened.handle = file_handle{made};
            opened.created = true;
            return opened;
        }
        if (errno != EEXIST) return failed_with<open_result>(failure());
        const int fd = open_above_standard_streams(name, posix::opening::write);
        if (fd < 0) return failed_with<open_result>(failure());
        file_status st;
        const bool looked = posix::status_of(fd, st);
        // O_NONBLOCK means nothing to a regular file.
        const bool waits =
            looked && (st.kind == file_kind::regular || posix::make_blocking(fd) == 0);
        if (!waits || read_only(st)) {
            const io_result why = waits ? kept_read_only : failure();
            posix::close(fd);
            return failed_with<open_result>(why);
        }
        opened.handle = file_handle{fd};
        opened.existing = file_identity::of(id_of(st));
        opened.has_content = st.kind == file_kind::regular && st.size > 0;
        return opened;
    }

    // One call: what the name leads to.
    entry look(const char* name) override {
        file_status st;
        return looked_at(name, st);
    }

    // What opens of a name that leads to a file would meet, by the
    // process's effective ids; a socket is never opened, as the open itself
    // refuses it. An open that creates lands in the directory of the last
    // name, after following a link that leads to nothing yet (the open
    // follows it too), and makes a file of mode 0666 less the creation mask.
    prospect foresee(const char* name) override {
        file_status existing;
        if (posix::status_of_name(name, existing)) return opens_of(name, existing);
        if (errno != ENOENT) return failed_with<prospect>(failure());
        std::array<char, PATH_MAX> path{};
        std::size_t length = std::strlen(name);
        if (length >= path.size()) return failed_with<prospect>({io_status::failed, ENAMETOOLONG});
        std::memcpy(path.data(), name, length);
        for (int links = 0; links <= most_links_followed; ++links) {
            const std::string_view whole(path.data(), length);
            if (whole.empty()) return failed_with<prospect>({io_status::not_found, ENOENT});
            const std::size_t slash = whole.rfind('/');
            const std::string_view last = slash == whole.npos ? whole : whole.substr(slash + 1);
            if (last.empty()) return failed_with<prospect>({io_status::directory, EISDIR});
            // The directory's name, NUL-terminated in a copy: "." for none.
            std::array<char, PATH_MAX> directory{'.'};
            if (slash != whole.npos) {
                std::memcpy(directory.data(), path.data(), slash + 1);
                directory[slash + 1] = '\0';
            }
            file_status in;
            if (!posix::status_of_name(directory.data(), in))
                return failed_with<prospect>(failure());
            if (in.kind != file_kind::directory)
                return failed_with<prospect>({io_status::not_found, ENOTDIR});
            file_status st;
            if (!posix::status_of_link(path.data(), st)) {
                if (errno != ENOENT) return failed_with<prospect>(failure());
                const io_result makes =
                    access(directory.data(), posix::may_write | posix::may_search);
                if (!makes.ok()) return failed_with<prospect>(makes);
                return made_in(in, last, posix::case_of_names(directory.data()));
            }
            if (st.kind != file_kind::link)
                return failed_with<prospect>({io_status::failed, EEXIST});
            // The link's target, taken from the link's own directory.
            std::array<char, PATH_MAX> target{};
            const long got = posix::read_link(path.data(), target.data(), target.size());
            if (got < 0) return failed_with<prospect>(failure());
            const auto size = static_cast<std::size_t>(got);
            const std::size_t kept = target[0] == '/' || slash == whole.npos ? 0 : slash + 1;
            if (kept + size >= path.size())
                return failed_with<prospect>({io_status::failed, ENAMETOOLONG});
            std::memcpy(path.data() + kept, target.data(), size);
            length = kept + size;
            path[length] = '\0';
        }
        return failed_with<prospect>({io_status::failed, ELOOP});
    }

    identify_result identify(const file_handle& handle) override {
        file_status st;
        if (!posix::status_of(descriptor(handle), st))
            return failed_with<identify_result>(failure());
        identify_result found;
        found.status = io_status::ok;
        found.identity = file_identity::of(id_of(st));
        found.directory = st.kind == file_kind::directory;
        return found;
    }

    // A pipe, a FIFO, a socket and a terminal have no place: ESPIPE.
    io_result seek(const file_handle& handle, std::uint64_t offset) override {
        return posix::seek_to(descriptor(handle), offset) ? io_result{io_status::ok, 0} : failure();
    }

    io_result truncate(const file_handle& handle) override {
        return posix::truncate(descriptor(handle)) ? io_result{io_status::ok, 0} : failure();
    }

    transfer_result read(const file_handle& handle, std::span<char> into) override {
        const long n = posix::read(descriptor(handle), into.data(), into.size());
        if (n < 0 && posix::would_block(errno))
            return failed_with<transfer_result>(waited(descriptor(handle), false));
        if (n < 0) return failed_with<transfer_result>(failure());
        return moved(n);
    }

    transfer_result write(const file_handle& handle, std::span<const char> first,
                          std::span<const char> second) override {
        const long n = posix::write(descriptor(handle), first, second);
        if (n < 0 && posix::would_block(errno))
            return failed_with<transfer_result>(waited(descriptor(handle), true));
        if (n < 0) return failed_with<transfer_result>(failure());
        return moved(n);
    }

    io_result close(const file_handle& handle) override {
        // An interrupted close has still released the descriptor on Linux;
        // closing it again could close a file opened since by someone else.
        if (posix::close(descriptor(handle)) == 0 || errno == EINTR) return {io_status::ok, 0};
        return failure();
    }

    std::string_view working_directory(std::span<char> room) override {
        if (room.empty() || !posix::working_directory(room.data(), room.size())) return {};
        return {room.data(), std::strlen(room.data())};
    }

    standard_output_info standard_output() override {
        file_status st;
        if (!posix::status_of(posix::standard_output, st)) return {};  // started without one
        standard_output_info info{file_handle{posix::standard_output},
                                  posix::is_terminal(posix::standard_output),
                                  file_identity::not_a_file(), true};
        if (st.kind == file_kind::regular) info.file = file_identity::of(id_of(st));
        return info;
    }

    standard_error_info standard_error() override {
        file_status st;
        if (!posix::status_of(posix::standard_error, st)) return {};
        return {file_handle{posix::standard_error}, true};
    }

    // A name is its bytes, which the system takes as they are.
    name_reading read_names_as(list_spelling) override { return {}; }

private:
    // The kind and the id of what a name leads to, and its status in `st`.
    // A name that goes on past a file as if it were a directory
    // ("in.txt/", "in.txt/."), which no open takes, is taken for that file:
    // to the eye it names it, and an output of that file must be kept from
    // the pair whose input it spells. What opens meet is still the name's,
    // as `foresee` says.
    static entry looked_at(const char* name, file_status& st) {
        if (!posix::status_of_name(name, st)) {
            const io_result missing = failure();
            if (missing.code != ENOTDIR || !stat_as_a_file(name, st))
                return failed_with<entry>(missing);
        }
        entry found;
        found.status = io_status::ok;
        found.identity = file_identity::of(id_of(st));
        if (st.kind == file_kind::directory) {
            found.kind = entry_kind::directory;
        } else if (st.kind == file_kind::regular) {
            found.kind = entry_kind::file;
            found.has_content = st.size > 0;
        }
        return found;
    }

    static prospect opens_of(const char* name, const file_status& st) {
        prospect opens;
        opens.status = io_status::ok;
        if (st.kind == file_kind::directory) {
            opens.reading = {io_status::directory, EISDIR};
            opens.writing = {io_status::directory, EISDIR};
        } else if (st.kind == file_kind::socket) {
            opens.reading = {io_status::no_reader, ENXIO};
            opens.writing = {io_status::no_reader, ENXIO};
        } else {
            opens.reading = access(name, posix::may_read);
            // Where the system would let a file without write permission
            // be written, the tool's own rule refuses it.
            opens.writing = access(name, posix::may_write);
            if (read_only(st) && opens.writing.ok()) opens.writing = kept_read_only;
        }
        return opens;
    }

    // `name` without its last "/" and "/." parts, if what is left is a file
    // and no directory, with its status in `st`.
    static bool stat_as_a_file(const char* name, file_status& st) {
        std::array<char, PATH_MAX> path{};
        std::size_t length = std::strlen(name);
        if (length >= path.size()) return false;
        std::memcpy(path.data(), name, length);
        for (;;) {
            if (length > 1 && path[length - 1] == '/') {
                --length;
            } else if (length > 2 && path[length - 1] == '.' && path[length - 2] == '/') {
                length -= 2;
            } else {
                break;
            }
        }
        path[length] = '\0';
        return posix::status_of_name(path.data(), st) && st.kind != file_kind::directory;
    }

    // A file made in the directory `in` under `last`: its place is the
    // directory's id and the name, in capitals where the volume folds case,
    // so that a later name that differs in case alone is that file; where
    // how it folds is not known, or a name has bytes past ASCII, which a
    // volume folds by its code page, it has none. Its owner, the process,
    // may read and write it as its mode allows, or, as the superuser,
    // whatever it is; a file without any write bit is refused to every
    // writer.
    static prospect made_in(const file_status& in, std::string_view last, posix::name_case names) {
        prospect made;
        made.status = io_status::ok;
        made.makes = true;
        std::array<char, platform::chosen.file_place_size> bytes{};
        const std::uint64_t device = in.device;
        const std::uint64_t inode = in.inode;
        constexpr std::size_t id_size = sizeof device + sizeof inode;
        const bool ascii = std::all_of(last.begin(), last.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const bool placed =
            names == posix::name_case::exact || (names == posix::name_case::folded && ascii);
        if (placed && id_size + last.size() <= bytes.size()) {
            std::memcpy(bytes.data(), &device, sizeof device);
            std::memcpy(bytes.data() + sizeof device, &inode, sizeof inode);
            std::memcpy(bytes.data() + id_size, last.data(), last.size());
            if (names == posix::name_case::folded) {
                for (std::size_t i = id_size; i < id_size + last.size(); ++i) {
                    if (bytes[i] >= 'a' && bytes[i] <= 'z')
                        bytes[i] = static_cast<char>(bytes[i] - 'a' + 'A');
                }
            }
            made.place = file_place::of(bytes);
        }
        // Reading the mask means setting it and setting it back, which is
        // safe where it is asked: by a dry run, which makes no file and runs
        // one thread.
        const unsigned mode = 0666 & ~posix::creation_mask();
        const bool superuser = posix::is_superuser();
        constexpr io_result refused{io_status::refused, EACCES};
        constexpr unsigned owner_reads = 0400;
        constexpr unsigned owner_writes = 0200;
        if (!superuser && (mode & owner_reads) == 0) made.reading = refused;
        if (!superuser && (mode & owner_writes) == 0) {
            made.writing = refused;
        } else if ((mode & 0222) == 0) {
            made.writing = kept_read_only;
        }
        return made;
    }

    static transfer_result moved(long count) {
        transfer_result result;
        result.status = io_status::ok;
        result.count = static_cast<std::size_t>(count);
        return result;
    }
};

}  // namespace

std::string_view system_words(int code, std::span<char> room) {
    const std::string_view words = std::strerror(code);
    const std::size_t kept = std::min(words.size(), room.size());
    std::memcpy(room.data(), words.data(), kept);
    return {room.data(), kept};
}

io_result system_failure(io_status status) { return foreseen_failure(codes, status); }

// The words are bytes, as names are.
std::span<const char* const> command_line_words(std::span<const char* const> given) {
    return given;
}

file_system& system_file_system() {
    static posix_file_system instance;
    return instance;
}

}  // namespace layerstamp::platform
