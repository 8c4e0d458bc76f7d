// The one seam between layerstamp and the operating system's files. Each
// platform answers it in a folder of its own (posix/, windows/, dos/); a test puts
// files in memory in its place.
#pragma once

#include "platform/platform_config.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace layerstamp::platform {

/// What a platform call did: `ok`, or the kind of failure it met.
enum class io_status {
    ok,
    not_found,    // no file of that name, or a directory on its path is missing
    refused,      // access denied, a read-only file, a read-only file system
    read_only,    // a file without write permission, which the system would let be
                  // written (as to the superuser): refused by the tool's own rule
    directory,    // a directory where a file was to be
    no_space,     // the disk, a quota or the file size limit is full
    no_reader,    // a pipe that nobody reads
    interrupted,  // a signal came first: the call is to be made again
    failed,       // any other failure
};

/// A call's status and, when it failed, the platform's own code for why
/// (errno, GetLastError(), a DOS error number), so that a report can say
/// why without asking the system again.
struct io_result {
    io_status status = io_status::failed;
    int code = 0;
    bool ok() const { return status == io_status::ok; }
};

/// Puts `bytes` into `room`, which starts as zeros: as they are where they
/// fit; else their first bytes, and in the last 8 a digest of them all, so
/// that two long names that begin alike stay apart. Two that the digest
/// makes one, a chance of one in 2^64, are then taken as one file: a file
/// is kept that need not be, and none is lost.
[[gnu::noinline]] inline void fit_into(std::span<char> room, std::span<const char> bytes) {
    if (bytes.size() <= room.size()) {
        std::copy(bytes.begin(), bytes.end(), room.begin());
        return;
    }
    // FNV-1a over the bytes forward, and again backward.
    std::uint32_t digest[2] = {2166136261U, 2166136261U};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        digest[0] = (digest[0] ^ static_cast<unsigned char>(bytes[i])) * 16777619U;
        digest[1] =
            (digest[1] ^ static_cast<unsigned char>(bytes[bytes.size() - 1 - i])) * 16777619U;
    }
    const std::size_t kept = room.size() - sizeof digest;
    std::copy_n(bytes.begin(), kept, room.begin());
    std::memcpy(room.data() + kept, digest, sizeof digest);
}

/// Which file one is, as the platform tells files apart: equal ids are one
/// file, whatever names, links or spellings led to it. A platform layer
/// makes them, from what it knows of a file, and the dry run for the files
/// it would make.
class file_id {
public:
    /// The id of the `number`-th file on a `volume`: a device and an inode,
    /// a volume serial number and a file index.
    static file_id of(std::uint64_t volume, std::uint64_t number) {
        file_id id;
        std::memcpy(id.bytes_.data(), &volume, sizeof volume);
        std::memcpy(id.bytes_.data() + sizeof volume, &number, sizeof number);
        return id;
    }
    /// The id that `bytes` spell, fitted into `file_id_size` bytes: for a
    /// platform that knows a file by one name alone, its canonical name.
    static file_id of(std::span<const char> bytes) {
        file_id id;
        fit_into(id.bytes_, bytes);
        return id;
    }
    friend bool operator==(const file_id&, const file_id&) = default;
    /// Whether two ids made by `of` have one number, whatever their volumes.
    bool same_number(const file_id& other) const {
        return std::memcmp(bytes_.data() + sizeof(std::uint64_t),
                           other.bytes_.data() + sizeof(std::uint64_t), sizeof(std::uint64_t)) == 0;
    }

private:
    static_assert(platform::chosen.file_id_size >= 2 * sizeof(std::uint64_t));
    std::array<char, platform::chosen.file_id_size> bytes_{};
};

/// What is known of which file something is: a file with its id, nothing
/// that a file can be (a pipe, a terminal, a device without one), a file of
/// which only its number on some volume is known, which may be any file of
/// that number, or a file whose id could not be learnt, which may then be
/// any file at all.
class file_identity {
public:
    static file_identity of(file_id id) { return {state::known, id}; }
    static file_identity of_number(std::uint64_t number) {
        return {state::numbered, file_id::of(0, number)};
    }
    static file_identity not_a_file() { return {state::none, {}}; }
    static file_identity unknown() { return {state::unknown, {}}; }

    /// Whether this may be the file `id`: when it is, or when too little is
    /// known of it to tell.
    bool may_be(const file_id& id) const {
        return state_ == state::unknown || (state_ == state::known && id_ == id) ||
               (state_ == state::numbered && id_.same_number(id));
    }
    /// Whether this and `other` may be one file.
    bool may_be(const file_identity& other) const {
        if (state_ == state::none || other.state_ == state::none) return false;
        if (state_ == state::unknown || other.state_ == state::unknown) return true;
        if (state_ == state::known && other.state_ == state::known) return id_ == other.id_;
        return id_.same_number(other.id_);
    }
    /// Whether some file is known to be meant: its id, or its number.
    bool names_a_file() const { return state_ == state::known || state_ == state::numbered; }
    friend bool operator==(const file_identity&, const file_identity&) = default;
    /// The id, for a file whose id is known; else none. It lives as long as
    /// this identity, so a temporary's is not to be had.
    const file_id* id() const& { return state_ == state::known ? &id_ : nullptr; }
    const file_id* id() const&& = delete;

private:
    enum class state { known, numbered, none, unknown };
    file_identity(state s, file_id id) : state_(s), id_(id) {}
    state state_;
    file_id id_;
};

/// An open file as the platform knows it: the system's own handle, and what
/// else the platform keeps with an open file, its `open_file_state`, so
/// that no layer keeps a table or marks a handle's bits beside it.
struct file_handle {
    std::intptr_t value = -1;
    [[no_unique_address]] platform::open_file_state state{};
    /// One handle: the system's own handle tells.
    friend bool operator==(file_handle a, file_handle b) { return a.value == b.value; }
};

/// The result of an open: on `ok`, the handle and, for writing, either that
/// the open has just made the file (then it is no other file of the run, and
/// is not looked up) or which file it opened and whether it has bytes in it,
/// which the opener must truncate. Which file an open for reading is on is
/// asked of the open file, when that is needed.
struct open_result : io_result {
    file_handle handle;
    bool created = false;
    file_identity existing = file_identity::unknown();
    bool has_content = false;
};

/// What a name leads to.
enum class entry_kind { file, directory, other /* a device, a pipe, a socket */ };

/// What a name leads to, learnt without opening it: `not_found` when
/// nothing is there.
struct entry : io_result {
    entry_kind kind = entry_kind::other;
    file_identity identity = file_identity::unknown();
    bool has_content = false;  // a file that holds bytes, which an open to write must truncate
};

/// Where a file made under a name would be, in the platform's own terms
/// (a true name; a directory's id and the last name as that directory
/// compares names): two names with equal places make one file. Only a
/// platform layer makes them.
class file_place {
public:
    /// The place that `bytes` spell, fitted into `file_place_size` bytes.
    static file_place of(std::span<const char> bytes) {
        file_place place;
        fit_into(place.bytes_, bytes);
        return place;
    }
    friend bool operator==(const file_place&, const file_place&) = default;

private:
    std::array<char, platform::chosen.file_place_size> bytes_{};
};

/// What opens of a name would meet, asked without opening, making or
/// changing anything that anyone could notice. For a name that leads to a
/// file, `reading`, `writing` and `truncating` are what an open of it for
/// reading, one for writing and the truncation after would meet: `ok`, or
/// the failure that each would report, with the system's own code, so that
/// a refusal foreseen reads as one met. For a name that leads to nothing,
/// `makes`: an open for writing would make a file, at `place` (none when
/// the platform cannot say it in a place's bytes), and the rest is what
/// later opens of that file would meet. Else the result is the failure
/// that the open for writing would report.
struct prospect : io_result {
    bool makes = false;
    std::optional<file_place> place;
    io_result reading{io_status::ok, 0};
    io_result writing{io_status::ok, 0};
    // A platform whose open for writing takes a file that another holds
    // (Windows: one not shared for writing) refuses only to cut it.
    io_result truncating{io_status::ok, 0};
};

/// Which file an open handle is on, and whether it is a directory, which
/// can be opened for reading on some systems but never read.
struct identify_result : io_result {
    file_identity identity = file_identity::unknown();
    bool directory = false;
};

/// A result of any of the kinds above that says only how its call failed.
template <class Result>
Result failed_with(io_result why) {
    Result result;
    static_cast<io_result&>(result) = why;
    return result;
}

/// Standard output as the run finds it: its handle, none when the process
/// was started without one, whether it is a terminal (a device that may
/// act on control bytes: a console, a serial terminal, a printer), which
/// file it writes to, if a file, and whether a terminal it reaches may take
/// bytes 0x80 to 0x9F as controls (C1).
struct standard_output_info {
    file_handle handle;
    bool terminal = false;
    file_identity file = file_identity::not_a_file();
    bool c1_controls = false;
};

/// Standard error as the run finds it: its handle, none when the process
/// was started without one, and whether a terminal it reaches may take
/// bytes 0x80 to 0x9F as controls (C1).
struct standard_error_info {
    file_handle handle;
    bool c1_controls = false;
};

/// How the control list spells its names, as a first reading of it found:
/// in ASCII alone, which every reading reads alike; in UTF-8 (it begins
/// with a byte order mark, or every byte of it is UTF-8 and some character
/// takes several); or in bytes of no encoding that they show.
enum class list_spelling : std::uint8_t { ascii, utf8, bytes };

/// What a platform reads a list's names as: its words for it, for -v
/// ("UTF-8"), none where a name is its bytes whatever the list; and
/// whether standard output and standard error now show the names as UTF-8
/// characters, where bytes 0x80 to 0x9F begin no character and C1
/// controls are two bytes.
struct name_reading {
    std::string_view words;
    bool c1_controls = false;
};

/// The result of a read or a write: on `ok`, how many bytes moved
/// (0 on a read is the end of the file).
struct transfer_result : io_result {
    std::size_t count = 0;
};

class open_file;

/// Files and standard output, abstract so that tests can put a fake in place
/// of the real system and make any call fail. The calls on names are its
/// own; the calls on an open file are made through that `open_file`.
class file_system {
public:
    virtual ~file_system() = default;

    // The calls on names, each in one line. A name lives as long as a file
    // opened by it is open, as a platform may keep it (DOS asks it which
    // file that is). A directory may open for reading: its first read says
    // `directory`. Standard output and error stay open for the whole run.
    // An interruption (a signal that ends the run, Ctrl-C, Ctrl-Break)
    // writes the line it was last given, a copy, whole: empty for nothing.

    /// Opens an existing file or device for reading.
    virtual open_result open_read(const char* name) = 0;
    /// Opens a file for writing, making it if there is none, never truncating.
    virtual open_result open_write(const char* name) = 0;
    /// What a name leads to, opening nothing.
    virtual entry look(const char* name) = 0;
    /// What opens of a name would meet, or would make of it, opening nothing.
    virtual prospect foresee(const char* name) = 0;
    /// The directory a name without one is taken from, in `room`; empty if unknown.
    virtual std::string_view working_directory(std::span<char> room) = 0;
    /// Standard output as the run finds it at its start.
    virtual standard_output_info standard_output() = 0;
    /// Standard error as the run finds it at its start.
    virtual standard_error_info standard_error() = 0;
    /// From now on, names are those of a list spelt so.
    virtual name_reading read_names_as(list_spelling spelling) = 0;
    /// Until the next call, an interruption first writes `line` to standard error.
    virtual void say_if_interrupted(std::span<const char> line) = 0;

private:
    friend class open_file;

    // The calls on an open file, which `open_file` makes, each in one line:
    // it holds the handle and its state, and each call reads them where
    // they are. A short read or write is no failure.

    /// Reads up to `into.size()` bytes into a reader's buffer.
    virtual transfer_result read(const file_handle& handle,
                                 std::span<platform::load_byte> into) = 0;
    /// Writes `first`, a writer's bytes, then `second`, a reader's, in one call where it can.
    virtual transfer_result write(const file_handle& handle,
                                  std::span<const platform::store_byte> first,
                                  std::span<const platform::load_byte> second) = 0;
    /// Moves a file to `offset`, or fails, moving nothing, where it has no place (a pipe).
    virtual io_result seek(const file_handle& handle, std::uint64_t offset) = 0;
    /// Cuts a file opened for writing to zero length.
    virtual io_result truncate(const file_handle& handle) = 0;
    /// Which file is open, and whether it is a directory; unknown where the system cannot say.
    virtual identify_result identify(const file_handle& handle) = 0;
    /// Closes; the handle is gone whatever the result.
    virtual io_result close(const file_handle& handle) = 0;
};

/// Why a call failed, in the operating system's own words for its `code`
/// ("No such file or directory"), written into `room`; empty when the
/// system has no words for it.
std::string_view system_words(int code, std::span<char> room);

/// A failure of `status` with the code that the system itself gives for
/// one of its kind, for a failure that was foreseen rather than met: a dry
/// run's refusals then read as the run's would.
io_result system_failure(io_status status);

/// The words of the command line, the program's name first, in the bytes
/// that the file system takes names in: as the C runtime gives them, or,
/// where it gives them in another code page than names are read in
/// (Windows: the ANSI one, where names are OEM), turned into that one.
std::span<const char* const> command_line_words(std::span<const char* const> given);

/// The operating system's own file system. No file it opens is given the
/// place of standard input, output or error, and a write to a pipe that
/// nobody reads fails like any other write instead of ending the process.
file_system& system_file_system();

}  // namespace layerstamp::platform
