// The scripted POSIX system: each call answers as Linux does, with its
// errno, unless the planned fault is its call.
#include "scripted_posix.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace layerstamp::testing {
namespace {

namespace posix = platform::posix;
using posix::file_kind;

// Bounds the descriptors at 0 to 63; lowest_free answers -1 beyond that, and its callers turn that
// into EMFILE.
constexpr int most_descriptors = 64;
// The 41st link met in one resolve gives ELOOP, which is also what ends a cycle of links.
constexpr int most_links_followed = 40;

// The name's parts, without "." parts and empty ones.
std::vector<std::string> parts_of(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    // The bound takes in name.size() itself, so a name ending in "/" gives one last empty part,
    // which is dropped: "a//./b/" gives "a" and "b". A leading "/" vanishes the same way, so
    // "/dev/null" and "dev/null" share a key. ".." is kept as an ordinary part.
    while (from <= name.size()) {
        std::size_t to = name.find('/', from);
        if (to == std::string::npos) to = name.size();
        const std::string part = name.substr(from, to - from);
        if (!part.empty() && part != ".") parts.push_back(part);
        from = to + 1;
    }
    return parts;
}

std::string joined(const std::vector<std::string>& parts, std::size_t count) {
    // No parts means the working directory itself, whose key in `nodes` is ".". `count` must not
    // exceed parts.size().
    if (count == 0) return ".";
    std::string name;
    for (std::size_t i = 0; i < count; ++i) name += (i == 0 ? "" : "/") + parts[i];
    return name;
}

// The calls may come from the copy's second thread.
std::mutex& lock() {
    // The mutex is not recursive: each logged call takes it once at its start, so those calls must
    // not call one another. The private helpers take no lock and rely on the caller's. Standing
    // outside the class, it also leaves scripted_posix copyable, which a mutex member would not.
    static std::mutex held;
    return held;
}

}  // namespace

scripted_posix::scripted_posix() {
    // resolve ends at this node for "." and "/", and open looks here for the parent of a name with
    // one part, so it must be there before any call.
    nodes["."] = {file_kind::directory, "", 0755, 2};
    // The order fixes the numbers 0, 1 and 2, which write and is_terminal test for. The empty key
    // marks a stream with no node behind it.
    descriptors_.push_back(descriptor{"input", "", false, 0});
    descriptors_.push_back(descriptor{"output", "", true, 0});
    descriptors_.push_back(descriptor{"errors", "", true, 0});
}

// Makes the node or takes over the one already under that key, with a new inode but its old bytes
// and permissions until the caller sets them. The key is folded here, so folds_case must be set
// before files are added: "in1.txt" added unfolded is not found later as "IN1.TXT". Parent
// directories are not made; without a node "a", the name "a/b" does not resolve.
scripted_posix::node& scripted_posix::made(const std::string& name, file_kind kind) {
    node& file = nodes[folded(joined(parts_of(name), parts_of(name).size()))];
    file.kind = kind;
    file.inode = next_inode_++;
    return file;
}

scripted_posix::node& scripted_posix::add(const std::string& name, const std::string& bytes,
                                          unsigned permissions) {
    node& file = made(name, file_kind::regular);
    file.bytes = bytes;
    file.permissions = permissions;
    return file;
}

scripted_posix::node& scripted_posix::add_device(const std::string& name) {
    node& device = made(name, file_kind::device);
    // Read and write for all, so that open's permission check passes without superuser.
    device.permissions = 0666;
    return device;
}

scripted_posix::node& scripted_posix::add_directory(const std::string& name) {
    node& directory = made(name, file_kind::directory);
    directory.permissions = 0755;
    return directory;
}

std::map<std::string, std::string> scripted_posix::contents() const {
    std::map<std::string, std::string> all;
    for (const auto& [name, file] : nodes) {
        if (file.kind != file_kind::regular) continue;
        // The key is put in capitals whether or not the volume folds case, so results compare
        // alike on both kinds.
        std::string key = name;
        for (char& c : key) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        all[key] = file.bytes;
    }
    return all;
}

std::size_t scripted_posix::open_descriptors() const {
    // Skipping three is valid because descriptors_ never shrinks: close empties a slot and leaves
    // it in place.
    return static_cast<std::size_t>(std::count_if(descriptors_.begin() + 3, descriptors_.end(),
                                                  [](const auto& d) { return d.has_value(); }));
}

// A name as the volume keeps it: in capitals where it folds case.
std::string scripted_posix::folded(std::string name) const {
    if (!folds_case) return name;
    // Folds ASCII letters only; other bytes stay as they are.
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return name;
}

// "a/b/c" gives "a/b"; both "a" and "." give ".".
std::string scripted_posix::parent_of(const std::string& name) {
    const std::vector<std::string> parts = parts_of(name);
    return joined(parts, parts.empty() ? 0 : parts.size() - 1);
}

// Each directory on the way must be one, and each link is followed (the
// last one only where `follow_last`). A name that ends in "/" must lead
// to a directory.
scripted_posix::found scripted_posix::resolve(const std::string& name, bool follow_last) const {
    if (name.empty()) return {"", nullptr, ENOENT};
    std::vector<std::string> parts = parts_of(name);
    // Read from the name itself, since parts_of has already dropped the trailing "/" or "/.".
    const bool wants_directory = name.back() == '/' || name.ends_with("/.");
    int links = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string so_far = folded(joined(parts, i + 1));
        const auto it = nodes.find(so_far);
        const bool last = i + 1 == parts.size();
        if (it == nodes.end()) return {so_far, nullptr, last ? ENOENT : ENOENT};
        const node& here = it->second;
        // A link in the middle must be followed to go on, and "l/" asks for what the link leads
        // to, even where follow_last is false, as in unlink and lstat.
        if (here.kind == file_kind::link && (!last || follow_last || wants_directory)) {
            if (++links > most_links_followed) return {so_far, nullptr, ELOOP};
            // Puts the target in the link's place. With parts d, l, x and l leading to "t/u", i is
            // 1: rest is x, base is d, and the new parts are d, t, u, x. `rest` and `base` are
            // copied out before `parts` is replaced.
            std::vector<std::string> rest(parts.begin() + static_cast<long>(i) + 1, parts.end());
            std::vector<std::string> target = parts_of(here.bytes);
            // A relative target counts from the link's own directory; an absolute one drops the
            // parts before the link.
            if (!here.bytes.starts_with('/')) {
                std::vector<std::string> base(parts.begin(), parts.begin() + static_cast<long>(i));
                base.insert(base.end(), target.begin(), target.end());
                target = base;
            }
            target.insert(target.end(), rest.begin(), rest.end());
            parts = target;
            // The loop's ++i wraps this to 0, so the walk starts again on the new parts, whose
            // target may hold further links. `links` is not reset, so the limit covers the whole
            // walk.
            i = static_cast<std::size_t>(-1);
            continue;
        }
        if (!last && here.kind != file_kind::directory) return {so_far, nullptr, ENOTDIR};
    }
    const std::string whole = folded(joined(parts, parts.size()));
    // resolve is const, yet calls such as open change the node through this pointer. That is valid
    // as long as the scripted_posix object itself is not const.
    node* file = const_cast<node*>(&nodes.at(whole));
    if (wants_directory && file->kind != file_kind::directory) return {whole, nullptr, ENOTDIR};
    return {whole, file, 0};
}

// Gives the call its number and log entry, and returns the fault if it is planned for that number.
// The entry is added first, so the first call is number 1 and a planned 0 never matches. Each call
// must come here exactly once, or the numbers of those after it shift.
std::optional<scripted_posix::fault> scripted_posix::meet(const std::string& call,
                                                          const std::string& subject) {
    calls.push_back(call + " " + subject);
    done_for.push_back(doing);
    if (planned.call != calls.size()) return std::nullopt;
    return planned;
}

// Always true, so that one return statement can set errno and give the failure: `refuse(e), -1`
// for calls that answer a number, `!refuse(e)` for those that answer a bool.
bool scripted_posix::refuse(int error) {
    errno = error;
    return true;
}

// Whether the planned fault fails this call, leaving its errno.
bool scripted_posix::failed(const std::string& call, const std::string& subject) {
    const std::optional<fault> here = meet(call, subject);
    // A short transfer planned for a call that moves no bytes has no effect; read and write use
    // meet directly to see it.
    if (!here || here->kind != fault_kind::error) return false;
    return refuse(here->error);
}

// The answer may lie past the end of descriptors_, and the caller then grows it. With 0 to 2 open,
// from = 10 gives 10, and growing leaves 3 to 9 empty for later opens.
int scripted_posix::lowest_free(int from) const {
    int fd = from;
    while (fd < static_cast<int>(descriptors_.size()) &&
           descriptors_[static_cast<std::size_t>(fd)].has_value())
        ++fd;
    return fd < most_descriptors ? fd : -1;
}

scripted_posix::descriptor* scripted_posix::at(int fd) {
    if (fd < 0 || fd >= static_cast<int>(descriptors_.size())) return nullptr;
    auto& d = descriptors_[static_cast<std::size_t>(fd)];
    return d ? &*d : nullptr;
}

scripted_posix::node* scripted_posix::file_of(const descriptor& d) {
    // Null for a standard stream, and also for a file whose node has been unlinked. The lookup is
    // by key each time, so a descriptor holds no pointer to an erased node.
    if (d.key.empty()) return nullptr;
    const auto it = nodes.find(d.key);
    return it == nodes.end() ? nullptr : &it->second;
}

// Must take any number, since the calls log their subject before they check the descriptor: a
// closed 7 is logged as "closed 7".
std::string scripted_posix::subject_of(int fd) {
    const descriptor* d = at(fd);
    return d == nullptr ? "closed " + std::to_string(fd) : d->name;
}

void scripted_posix::fill(const node& file, posix::file_status& into) const {
    // One device for all nodes, so the inode alone tells two files apart.
    into.device = 8;
    into.inode = file.inode;
    into.kind = file.kind;
    into.permissions = file.permissions;
    into.size = file.kind == file_kind::regular ? file.bytes.size() : 0;
}

int scripted_posix::open(const char* name, posix::opening how) {
    const std::lock_guard<std::mutex> held(lock());
    const char* const kind = how == posix::opening::read   ? "open/read"
                             : how == posix::opening::make ? "open/make"
                                                           : "open/write";
    // The fault is met before anything is looked up or changed, so a planned error leaves no file
    // and no descriptor behind.
    if (failed(kind, name)) return -1;
    found at_name = resolve(name, true);
    const bool writes = how != posix::opening::read;
    if (at_name.file == nullptr) {
        // Only a missing name opened for writing goes on to be made; reading it, or any other
        // error, ends here.
        if (at_name.error != ENOENT || !writes) return refuse(at_name.error), -1;
        const std::string parent = parent_of(at_name.name);
        const auto dir = nodes.find(parent);
        if (dir == nodes.end() || dir->second.kind != file_kind::directory)
            return refuse(dir == nodes.end() ? ENOENT : ENOTDIR), -1;
        // Making a file changes its directory, so the directory's owner write bit decides, not the
        // file's.
        if (!superuser && (dir->second.permissions & 0200) == 0) return refuse(EACCES), -1;
        node& file = made(at_name.name, file_kind::regular);
        // With the default mask 022 this gives 0644. made takes no lock, which lets it be called
        // here with the lock held.
        file.permissions = 0666 & ~umask;
        at_name.file = &file;
    } else {
        node& file = *at_name.file;
        // Tested first, so `make` on any existing node is EEXIST, a directory included. An
        // existing file opened for writing keeps its bytes; emptying it is truncate's work.
        if (how == posix::opening::make) return refuse(EEXIST), -1;
        if (writes && file.kind == file_kind::directory) return refuse(EISDIR), -1;
        if (file.kind == file_kind::socket) return refuse(ENXIO), -1;
        if (writes && file.kind == file_kind::fifo && !file.has_reader) return refuse(ENXIO), -1;
        const unsigned bit = writes ? 0200 : 0400;
        if (!superuser && (file.permissions & bit) == 0) return refuse(EACCES), -1;
    }
    const int fd = lowest_free(0);
    if (fd < 0) return refuse(EMFILE), -1;
    if (fd >= static_cast<int>(descriptors_.size()))
        descriptors_.resize(static_cast<std::size_t>(fd) + 1);
    // `name` is kept as the caller gave it, for the log; the key has its links followed, for
    // file_of.
    descriptors_[static_cast<std::size_t>(fd)] = descriptor{name, at_name.name, writes, 0};
    return fd;
}

int scripted_posix::duplicate_above(int fd, int lowest) {
    const std::lock_guard<std::mutex> held(lock());
    if (failed("fcntl/dup", subject_of(fd))) return -1;
    const descriptor* d = at(fd);
    if (d == nullptr) return refuse(EBADF), -1;
    // The search starts at `lowest`, so asking for 3 or more never gives a standard descriptor's
    // number, even a closed one.
    const int copy = lowest_free(lowest);
    if (copy < 0) return refuse(EMFILE), -1;
    if (copy >= static_cast<int>(descriptors_.size()))
        descriptors_.resize(static_cast<std::size_t>(copy) + 1);
    descriptors_[static_cast<std::size_t>(copy)] = *d;
    return copy;
}

int scripted_posix::make_blocking(int fd) {
    const std::lock_guard<std::mutex> held(lock());
    if (failed("fcntl/setfl", subject_of(fd))) return -1;
    // No read or write here blocks, so there is no mode to change, only the descriptor to check.
    return at(fd) == nullptr ? (refuse(EBADF), -1) : 0;
}

// A close that fails has closed the descriptor all the same, as on Linux.
int scripted_posix::close(int fd) {
    const std::lock_guard<std::mutex> held(lock());
    // The subject must be taken while the descriptor is still open, or the log would say "closed".
    const bool fails = failed("close", subject_of(fd));
    if (at(fd) == nullptr) return refuse(EBADF), -1;
    // The slot is emptied, not erased, so the other descriptors keep their numbers and this one
    // can be given out again.
    descriptors_[static_cast<std::size_t>(fd)].reset();
    return fails ? -1 : 0;
}

int scripted_posix::unlink(const char* name) {
    const std::lock_guard<std::mutex> held(lock());
    if (failed("unlink", name)) return -1;
    // The last link is not followed, so unlinking a link removes the link and leaves its target.
    const found at_name = resolve(name, false);
    if (at_name.file == nullptr) return refuse(at_name.error), -1;
    nodes.erase(at_name.name);
    return 0;
}

bool scripted_posix::status_of(int fd, posix::file_status& into) {
    const std::lock_guard<std::mutex> held(lock());
    if (failed("fstat", subject_of(fd))) return false;
    const descriptor* d = at(fd);
    if (d == nullptr || (fd == 1 && output_closed)) return !refuse(EBADF);
    const node* file = file_of(*d);
    if (file == nullptr) {
        // The standard streams: a pipe, or a terminal.
        into = {};
        into.kind = file_kind::fifo;
        // The descriptor's number stands in for an inode, so that the three streams differ from
        // one another.
        into.inode = static_cast<std::uint64_t>(fd);
        return true;
    }
    fill(*file, into);
    return true;
}

bool scripted_posix::status_of_name(const char* name, posix::file_status& into) {
    const std::lock_guard<std::mutex> held(lock());
    if (failed("stat", name)) return false;
    const found at_name = resolve(name, true);
    if (at_name.file == nullptr) return !refuse(at_name.error);
    fill(*at_name.file, into);
    return true;
}

bool scripted_posix::status_of_link(const char* name, posix::file_status& into) {
    const std::lock_guard<std::mutex> held(lock());
    if (failed("lstat", name)) return false;
    const found at_name = resolve(name, false);
    if (at_name.file == nullptr) return !refuse(at_name.error);
    fill(*at_name.file, into);
    return true;
}

long scripted_posix::read_link(const char* name, char* into, std::size_t room) {
    const std::lock_guard<std::mutex> held(lock());
    if (failed("readlink", name)) return -1;
    const found at_name = resolve(name, false);
    if (at_name.file == nullptr) return refuse(at_name.error), -1;
    if (at_name.file->kind != file_kind::link) return refuse(EINVAL), -1;
    // The target is cut to `room` without an error and gets no closing null. A count equal to
    // `room` may therefore mean a longer target.
    const std::size_t size = std::min(room, at_name.file->bytes.size());
    std::memcpy(into, at_name.file->bytes.data(), size);
    return static_cast<long>(size);
}

bool scripted_posix::may_access(const char* name, unsigned wanted) {
    const std::lock_guard<std::mutex> held(lock());
    if (failed("faccessat", name)) return false;
    const found at_name = resolve(name, true);
    if (at_name.file == nullptr) return !refuse(at_name.error);
    // Moves the owner's bits down to line up with `wanted`: 0644 gives 6. Wanting 6 is granted
    // there, while 0444 gives 4 and is refused with EACCES.
    const unsigned bits = at_name.file->permissions >> 6;
    if (superuser) {
        // Only search can be refused to the superuser, when no execute bit is set for owner, group
        // or others: 0644 fails, 0711 passes.
        const bool searches =
            (wanted & posix::may_search) == 0 || (at_name.file->permissions & 0111) != 0;
        return searches || !refuse(EACCES);
    }
    return (bits & wanted) == wanted || !refuse(EACCES);
}

long scripted_posix::read(int fd, char* into, std::size_t count) {
    const std::lock_guard<std::mutex> held(lock());
    const std::optional<fault> here = meet("read", subject_of(fd));
    if (here && here->kind == fault_kind::error) return refuse(here->error), -1;
    descriptor* d = at(fd);
    node* file = d == nullptr ? nullptr : file_of(*d);
    if (file == nullptr) return refuse(EBADF), -1;
    if (file->kind == file_kind::directory) return refuse(EISDIR), -1;
    // A device is always at its end, so reading gives 0 bytes and no error.
    if (file->kind == file_kind::device) return 0;
    const std::string& bytes = file->bytes;
    // The inner min keeps the unsigned subtraction from wrapping when the position lies past the
    // end. With 10 bytes, position 8 and count 4 give 2 bytes; position 12 gives 0.
    std::size_t size = std::min(count, bytes.size() - std::min(d->position, bytes.size()));
    // One byte at most, but 0 stays 0, so a short read looks like the end of the file only where
    // it is the end.
    if (here && here->kind == fault_kind::short_transfer) size = std::min<std::size_t>(size, 1);
    std::memcpy(into, bytes.data() + d->position, size);
    d->position += size;
    return static_cast<long>(size);
}

long scripted_posix::write(int fd, const std::string& bytes, bool gathered) {
    const std::lock_guard<std::mutex> held(lock());
    const std::optional<fault> here = meet(gathered ? "writev" : "write", subject_of(fd));
    if (here && here->kind == fault_kind::error) return refuse(here->error), -1;
    descriptor* d = at(fd);
    if (d == nullptr || !d->writes || (fd == 1 && output_closed)) return refuse(EBADF), -1;
    // A short write takes half, rounded down: 5 bytes give 2, and 1 byte gives 0, which is still
    // not an error. The count returned tells the caller where to go on.
    const std::size_t size =
        here && here->kind == fault_kind::short_transfer ? bytes.size() / 2 : bytes.size();
    const std::string_view taken(bytes.data(), size);
    if (fd == 1) {
        standard_output += taken;
    } else if (fd == 2) {
        // A device, or a FIFO, falls through all the branches: its bytes are dropped but reported
        // as written.
        standard_error += taken;
    } else if (node* file = file_of(*d); file != nullptr && file->kind == file_kind::regular) {
        std::string& bytes_there = file->bytes;
        // A position past the end, after a seek or a truncate, leaves a gap that is filled with
        // zero bytes.
        if (bytes_there.size() < d->position) bytes_there.resize(d->position);
        // Overwrites what is there and appends the rest. With "abcdef" at position 4, writing
        // "XYZ" replaces the 2 bytes left and gives "abcdXYZ".
        bytes_there.replace(d->position, std::min(size, bytes_there.size() - d->position), taken);
        d->position += size;
    }
    return static_cast<long>(size);
}

bool scripted_posix::seek_to(int fd, std::uint64_t offset) {
    const std::lock_guard<std::mutex> held(lock());
    if (failed("lseek", subject_of(fd))) return false;
    descriptor* d = at(fd);
    if (d == nullptr) return !refuse(EBADF);
    const node* file = file_of(*d);
    if (file == nullptr || file->kind == file_kind::fifo) return !refuse(ESPIPE);
    // The offset is not checked against the size; read gives 0 bytes there and write fills the
    // gap.
    d->position = static_cast<std::size_t>(offset);
    return true;
}

bool scripted_posix::truncate(int fd) {
    const std::lock_guard<std::mutex> held(lock());
    if (failed("ftruncate", subject_of(fd))) return false;
    descriptor* d = at(fd);
    node* file = d == nullptr ? nullptr : file_of(*d);
    if (file == nullptr) return !refuse(EBADF);
    if (file->kind != file_kind::regular) return !refuse(EINVAL);
    // The position stays where it was, so a caller that wants to write from the start must also
    // seek to 0.
    file->bytes.clear();
    return true;
}

void scripted_posix::wait_until_ready(int fd, bool to_write) {
    const std::lock_guard<std::mutex> held(lock());
    // Returns at once, and the planned fault is dropped because the call has no failure to report.
    // It still takes a number in the log.
    meet(to_write ? "poll/out" : "poll/in", subject_of(fd));
}

bool scripted_posix::is_terminal(int fd) {
    const std::lock_guard<std::mutex> held(lock());
    meet("isatty", subject_of(fd));
    return fd == 1 && output_is_terminal;
}

bool scripted_posix::working_directory(char* into, std::size_t room) {
    const std::lock_guard<std::mutex> held(lock());
    if (failed("getcwd", "")) return false;
    // The closing null needs room too: the 17 characters of "/home/user/boards" need 18, and a
    // room of 17 gives ERANGE.
    if (working_directory_name.size() + 1 > room) return !refuse(ERANGE);
    std::memcpy(into, working_directory_name.c_str(), working_directory_name.size() + 1);
    return true;
}

unsigned scripted_posix::creation_mask() {
    const std::lock_guard<std::mutex> held(lock());
    meet("umask", "");
    // The same mask that open applies to the files it makes.
    return umask;
}

platform::posix::name_case scripted_posix::case_of_names(const char* directory) {
    const std::lock_guard<std::mutex> held(lock());
    // The directory is only logged, as all names lie on one volume.
    meet("statfs", directory);
    return folds_case ? platform::posix::name_case::folded : platform::posix::name_case::exact;
}

bool scripted_posix::is_superuser() {
    const std::lock_guard<std::mutex> held(lock());
    meet("geteuid", "");
    return superuser;
}

scripted_posix& the_posix() {
    // One system for the whole process, so its files, log and planned fault last from one test to
    // the next until they are replaced.
    static scripted_posix system;
    return system;
}

}  // namespace layerstamp::testing

// The layer's calls, answered by the scripted system.
namespace layerstamp::platform::posix {

using testing::the_posix;

int open(const char* name, opening how) { return the_posix().open(name, how); }
int duplicate_above(int fd, int lowest) { return the_posix().duplicate_above(fd, lowest); }
int make_blocking(int fd) { return the_posix().make_blocking(fd); }
int close(int fd) { return the_posix().close(fd); }
int unlink(const char* name) { return the_posix().unlink(name); }
bool status_of(int fd, file_status& into) { return the_posix().status_of(fd, into); }
bool status_of_name(const char* name, file_status& into) {
    return the_posix().status_of_name(name, into);
}
bool status_of_link(const char* name, file_status& into) {
    return the_posix().status_of_link(name, into);
}
long read_link(const char* name, char* into, std::size_t room) {
    return the_posix().read_link(name, into, room);
}
bool may_access(const char* name, unsigned wanted) { return the_posix().may_access(name, wanted); }
long read(int fd, char* into, std::size_t count) { return the_posix().read(fd, into, count); }
long write(int fd, std::span<const char> first, std::span<const char> second) {
    // The two parts go as one call with one number, so a fault hits them together. A short write
    // may end inside either: 2 and 4 bytes give 3, one byte into the second. An empty second part
    // is logged as "write", otherwise as "writev".
    std::string both(first.begin(), first.end());
    both.append(second.begin(), second.end());
    return the_posix().write(fd, both, !second.empty());
}
bool seek_to(int fd, std::uint64_t offset) { return the_posix().seek_to(fd, offset); }
bool truncate(int fd) { return the_posix().truncate(fd); }
void wait_until_ready(int fd, bool to_write) { the_posix().wait_until_ready(fd, to_write); }
bool is_terminal(int fd) { return the_posix().is_terminal(fd); }
bool working_directory(char* into, std::size_t room) {
    return the_posix().working_directory(into, room);
}
unsigned creation_mask() { return the_posix().creation_mask(); }
bool is_superuser() { return the_posix().is_superuser(); }
name_case case_of_names(const char* directory) { return the_posix().case_of_names(directory); }
// POSIX lets the two values be equal or differ, so both are tested. This and the signal functions
// below are not logged and take no call number.
bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
void ignore_write_signals() {}
// Only stores the handler; it runs when a test calls ending_handler.
void catch_ending_signals(void (*handler)(int)) { the_posix().ending_handler = handler; }
// Nothing is raised, so control comes back to the caller, and the line can be read in
// standard_error. It takes no lock, so it does not wait for a call in progress.
void write_and_raise(std::span<const char> line, int) {
    the_posix().standard_error.append(line.begin(), line.end());
}

}  // namespace layerstamp::platform::posix
