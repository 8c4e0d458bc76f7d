// The file system of Windows, over the Win32 calls of windows_calls.h.
// Files are bytes: no text mode of a C runtime stands in between, and every
// translation stays in the text streams.
#include "platform/file_system.h"
#include "platform/held_line.h"
#include "platform/system_codes.h"
#include "platform/two_part_write.h"
#include "windows_calls.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layerstamp::platform {
namespace {

using win::file_information;

win::handle native(file_handle handle) { return handle.value; }

file_handle wrap(win::handle handle) { return file_handle{handle}; }

// How each error that the layer tells apart is taken; any other is a
// failure of no kind of its own. The first code of each kind is the one
// that a foreseen failure of that kind carries.
// clang-format off
constexpr system_code codes[] = {
    {win::file_not_found, io_status::not_found},
    {win::path_not_found, io_status::not_found},
    {win::invalid_name, io_status::not_found},
    {win::bad_netpath, io_status::not_found},
    {win::access_denied, io_status::refused},
    {win::sharing_violation, io_status::refused},
    {win::lock_violation, io_status::refused},
    {win::write_protect, io_status::refused},
    {win::directory_name_invalid, io_status::directory},
    {win::disk_full, io_status::no_space},
    {win::handle_disk_full, io_status::no_space},
    {win::file_too_large, io_status::no_space},
    {win::broken_pipe, io_status::no_reader},
    {win::no_data, io_status::no_reader},
};
// clang-format on

io_status kind_of(std::uint32_t error) { return kind_of_code(codes, static_cast<int>(error)); }

// The kind and the code of the failure that the last error holds.
io_result failure() {
    const std::uint32_t error = win::last_error();
    return {kind_of(error), static_cast<int>(error)};
}

constexpr io_result success{io_status::ok, 0};
// What a read-only file or a directory met where a file was to be written.
constexpr io_result access_denied{io_status::refused, win::access_denied};
constexpr io_result directory_refusal{io_status::directory, win::directory_name_invalid};
constexpr io_result sharing_refusal{io_status::refused, win::sharing_violation};

// A name in the list is bytes as a DOS program wrote them, so it is read in
// the OEM code page: the byte that named a file under DOS names it here;
// a list that an editor of today saved in UTF-8 is read in UTF-8. It is
// turned in a buffer of a fixed size, so that no name can make the
// program ask for memory; a longer one, or one that is not of its code
// page, names no file (empty).
class wide_name {
public:
    wide_name(const char* name, win::name_code_page page) {
        if (win::name_to_wide(page, name, chars_.data(), static_cast<int>(chars_.size())) <= 0)
            chars_[0] = u'\0';
    }
    const win::wide_char* c_str() const { return chars_.data(); }

private:
    std::array<win::wide_char, 1024> chars_{};
};

// What a handle is on: a file of a disk, with what the system says of it; a
// device or a pipe; or unknown, where the system could not say, which is
// never taken for a device: the file may be any of the run's.
struct handle_kind {
    win::file_type type = win::file_type::unknown;
    file_information info;
    bool disk_file() const { return type == win::file_type::disk; }
    bool unknown() const { return type == win::file_type::unknown; }
    file_identity identity() const {
        if (unknown()) return file_identity::unknown();
        return disk_file() ? file_identity::of(file_id::of(info.volume, info.index))
                           : file_identity::not_a_file();
    }
};

handle_kind kind_of(win::handle handle) {
    handle_kind kind;
    kind.type = win::type_of(handle);
    if (kind.disk_file() && !win::file_information_of(handle, kind.info))
        kind.type = win::file_type::unknown;
    return kind;
}

bool has(const file_information& info, std::uint32_t attributes) {
    return (info.attributes & attributes) != 0;
}

// A name's file or directory opened for no access at all: it shows which
// file it is, and none may be refused it.
win::handle open_for_no_access(const win::wide_char* name) {
    return win::create_file(name, win::access::none, win::disposition::open_existing, true);
}

// Others may read, write and delete a file while it is open here, as under
// DOS; a read-only file refuses an open for writing by itself, and a
// directory refuses an open without FILE_FLAG_BACKUP_SEMANTICS.
win::handle open_shared(const wide_name& wide, win::access mode, win::disposition how) {
    return win::create_file(wide.c_str(), mode, how, false);
}

transfer_result moved(std::uint32_t count) {
    transfer_result result;
    result.status = io_status::ok;
    result.count = count;
    return result;
}

// One call moves at most this much, which a DWORD holds.
constexpr std::size_t most_per_call = std::size_t{1} << 30;

std::uint32_t asked_of(std::size_t size) {
    return static_cast<std::uint32_t>(size < most_per_call ? size : most_per_call);
}

// How many bytes at the end of `bytes` begin a UTF-8 character that goes
// on past them.
std::size_t cut_character(std::span<const char> bytes) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a byte that goes on a character
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// A console shown the characters that UTF-8 text spells, whatever code page
// it shows bytes in (WriteConsoleW). The bytes of a character that a write
// cuts wait for the next write, which the rest of its line makes.
class console_text {
public:
    bool show(win::handle console, std::span<const char> bytes) {
        std::array<char, 256> chunk{};
        std::array<win::wide_char, chunk.size()> units{};
        while (!bytes.empty()) {
            std::copy_n(tail_.begin(), tail_size_, chunk.begin());
            const std::size_t taken = std::min(bytes.size(), chunk.size() - tail_size_);
            std::copy_n(bytes.begin(), taken,
                        chunk.begin() + static_cast<std::ptrdiff_t>(tail_size_));
            bytes = bytes.subspan(taken);
            std::size_t size = tail_size_ + taken;
            tail_size_ = cut_character(std::span(chunk.data(), size));
            size -= tail_size_;
            std::copy_n(chunk.begin() + static_cast<std::ptrdiff_t>(size), tail_size_,
                        tail_.begin());
            if (size == 0) continue;
            const int count = win::utf8_to_wide(chunk.data(), static_cast<int>(size), units.data(),
                                                static_cast<int>(units.size()));
            if (count <= 0) return false;
            for (std::uint32_t done = 0; done < static_cast<std::uint32_t>(count);) {
                std::uint32_t written = 0;
                if (!win::write_console(console, units.data() + done,
                                        static_cast<std::uint32_t>(count) - done, written) ||
                    written == 0)
                    return false;
                done += written;
            }
        }
        return true;
    }

private:
    std::array<char, 3> tail_{};
    std::size_t tail_size_ = 0;
};

// The line that Ctrl-C or Ctrl-Break writes before the process ends, and
// whether it goes to a console as the characters its UTF-8 spells.
held_line interruption_line;
std::atomic<bool> interruption_as_characters{false};

// The status that a run ended by Ctrl-C or Ctrl-Break ends with.
constexpr std::uint32_t interrupted_status = 3;

void say_interrupted(win::handle errors, std::span<const char> line) {
    if (interruption_as_characters.load()) {
        console_text{}.show(errors, line);
        return;
    }
    std::uint32_t written = 0;
    win::write_file(errors, line.data(), static_cast<std::uint32_t>(line.size()), written);
}

void on_interrupt() {
    const std::span<const char> line = interruption_line.held();
    const win::handle errors = win::standard_handle(win::standard::error);
    if (!line.empty() && errors != 0 && errors != win::invalid_handle)
        say_interrupted(errors, line);
    win::exit_process(interrupted_status);
}

transfer_result write_one(file_handle handle, std::span<const char> bytes) {
    std::uint32_t count = 0;
    if (!win::write_file(native(handle), bytes.data(), asked_of(bytes.size()), count))
        return failed_with<transfer_result>(failure());
    return moved(count);
}

class windows_file_system final : public file_system {
public:
    open_result open_read(const char* name) override {
        const win::handle handle = open_shared(wide_name(name, names_), win::access::read,
                                               win::disposition::open_existing);
        if (handle == win::invalid_handle) return failed_with<open_result>(failure());
        open_result opened;
        opened.status = io_status::ok;
        opened.handle = wrap(handle);
        return opened;
    }

    // A new file is made in one call; only one that exists already (or a
    // device, which refuses CREATE_NEW) needs looking at, and may have to be
    // truncated. A read-only file is not written even where the system would let
    // it (as Wine does for root).
    open_result open_write(const char* name) override {
        const wide_name wide(name, names_);
        open_result opened;
        opened.status = io_status::ok;
        const win::handle made =
            open_shared(wide, win::access::write, win::disposition::create_new);
        if (made != win::invalid_handle) {
            opened.handle = wrap(made);
            opened.created = true;
            return opened;
        }
        win::handle handle = open_shared(wide, win::access::write, win::disposition::open_always);
        if (handle == win::invalid_handle) {
            const io_result refused = failure();
            if (refused.code != static_cast<int>(win::sharing_violation))
                return failed_with<open_result>(refused);
            handle = open_for_no_access(wide.c_str());
            if (handle == win::invalid_handle) return failed_with<open_result>(refused);
            opened.handle.state.held_unshared = true;
        }
        opened.handle.value = handle;
        const handle_kind kind = kind_of(handle);
        if (kind.disk_file() && has(kind.info, win::directory | win::read_only)) {
            win::close_handle(handle);
            return failed_with<open_result>(has(kind.info, win::directory) ? directory_refusal
                                                                           : access_denied);
        }
        opened.existing = kind.identity();
        // A file the system says nothing of may hold bytes; one held
        // unshared is taken to, so that its truncation says why it fails.
        opened.has_content = kind.unknown() || opened.handle.state.held_unshared ||
                             (kind.disk_file() && kind.info.size != 0);
        return opened;
    }

    // Opened for no access at all, a file that may not be read still shows
    // which file it is; a directory too.
    entry look(const char* name) override {
        const wide_name wide(name, names_);
        const win::handle handle = open_for_no_access(wide.c_str());
        if (handle == win::invalid_handle) return looked_past_a_file(name, failure());
        const handle_kind kind = kind_of(handle);
        win::close_handle(handle);
        entry found;
        found.status = io_status::ok;
        found.identity = kind.identity();
        found.has_content = kind.unknown();
        if (kind.disk_file()) {
            found.kind = has(kind.info, win::directory) ? entry_kind::directory : entry_kind::file;
            found.has_content = found.kind == entry_kind::file && kind.info.size != 0;
        }
        return found;
    }

    // An open for reading or for writing refuses a directory as access
    // denied. Whether a file of a disk may be read or written (its access
    // list, another program's open that does not share it) only an open
    // for reading or for writing tells, which reads nothing, writes
    // nothing and makes nothing.
    static prospect opens_of(const wide_name& wide, const handle_kind& kind) {
        prospect opens;
        opens.status = io_status::ok;
        if (!kind.disk_file()) return opens;
        const bool directory = has(kind.info, win::directory);
        if (has(kind.info, win::directory | win::read_only)) opens.writing = access_denied;
        if (directory) {
            opens.reading = access_denied;
            return opens;
        }
        opens.reading = opens_for(wide, win::access::read);
        const io_result writes =
            opens.writing.ok() ? opens_for(wide, win::access::write) : opens.writing;
        // As `open_write` takes a file that another holds, and its
        // truncation refuses it.
        if (writes.code == static_cast<int>(win::sharing_violation)) {
            opens.truncating = sharing_refusal;
        } else {
            opens.writing = writes;
        }
        return opens;
    }

    static io_result opens_for(const wide_name& wide, win::access mode) {
        const win::handle opened = open_shared(wide, mode, win::disposition::open_existing);
        if (opened == win::invalid_handle) return failure();
        win::close_handle(opened);
        return success;
    }

    // A name that goes on past a file as if it were a directory
    // ("in.txt\\", "in.txt/"), which the system calls an invalid name, is
    // taken for that file: to the eye it names it, and an output of that
    // file must be kept from the pair whose input it spells. What opens
    // meet is still the name's own failure, as `foresee` says.
    entry looked_past_a_file(const char* name, io_result missing) const {
        std::array<char, 1024> path{};
        std::size_t length = std::strlen(name);
        if (missing.code != win::invalid_name || length >= path.size())
            return failed_with<entry>(missing);
        std::memcpy(path.data(), name, length);
        while (length > 1 && (path[length - 1] == '\\' || path[length - 1] == '/')) --length;
        path[length] = '\0';
        const win::handle handle = open_for_no_access(wide_name(path.data(), names_).c_str());
        if (handle == win::invalid_handle) return failed_with<entry>(missing);
        const handle_kind kind = kind_of(handle);
        win::close_handle(handle);
        if (!kind.disk_file() || has(kind.info, win::directory)) return failed_with<entry>(missing);
        entry found;
        found.status = io_status::ok;
        found.kind = entry_kind::file;
        found.identity = kind.identity();
        return found;
    }

    // Only a name that the system finds no file of, in a directory that
    // exists, can be made: an invalid name, a missing directory or an absent
    // device fails here as the opens would. The place is the
    // directory's id and the last name of the full path name that the system
    // forms (streams, trailing dots and devices as it resolves them), in
    // capitals as it compares names.
    prospect foresee(const char* name) override {
        const wide_name wide(name, names_);
        const win::handle existing = open_for_no_access(wide.c_str());
        if (existing != win::invalid_handle) {
            const handle_kind kind = kind_of(existing);
            win::close_handle(existing);
            return opens_of(wide, kind);
        }
        const io_result missing = failure();
        if (missing.code != win::file_not_found) return failed_with<prospect>(missing);
        std::array<win::wide_char, 1024> full{};
        const std::uint32_t length =
            win::full_path_name(wide.c_str(), full.data(), static_cast<std::uint32_t>(full.size()));
        if (length == 0 || length >= full.size()) return failed_with<prospect>(missing);
        const std::u16string_view whole(full.data(), length);
        // \\.\COM9: a device that the open did not find.
        if (whole.starts_with(u"\\\\.\\")) return failed_with<prospect>(missing);
        const std::size_t separator = whole.rfind(u'\\');
        if (separator == std::u16string_view::npos) return failed_with<prospect>(missing);
        // The directory's name ends after the separator, for as long as it is opened.
        const win::wide_char first_of_last = full[separator + 1];
        full[separator + 1] = u'\0';
        const win::handle in = open_for_no_access(full.data());
        full[separator + 1] = first_of_last;
        // A directory that is not there is why the name's own open found
        // nothing, which that open says in its own words (Wine: "a:b" is
        // no file, and A: no drive), as the run's open will.
        if (in == win::invalid_handle) {
            const io_result why = failure();
            return failed_with<prospect>(why.status == io_status::not_found ? missing : why);
        }
        const handle_kind directory = kind_of(in);
        const io_result unknown = failure();
        win::close_handle(in);
        if (directory.unknown()) return failed_with<prospect>(unknown);
        if (!directory.disk_file() || !has(directory.info, win::directory))
            return failed_with<prospect>({io_status::not_found, win::path_not_found});

        prospect made;
        made.status = io_status::ok;
        made.makes = true;
        win::wide_char* const last = full.data() + separator + 1;
        const std::size_t last_length = length - (separator + 1);
        win::to_upper(last, static_cast<std::uint32_t>(last_length));
        const std::uint64_t volume = directory.info.volume;
        const std::uint64_t index = directory.info.index;
        std::array<char, platform::chosen.file_place_size> bytes{};
        constexpr std::size_t id_size = sizeof volume + sizeof index;
        const std::size_t name_size = last_length * sizeof(win::wide_char);
        if (id_size + name_size <= bytes.size()) {
            std::memcpy(bytes.data(), &volume, sizeof volume);
            std::memcpy(bytes.data() + sizeof volume, &index, sizeof index);
            std::memcpy(bytes.data() + id_size, last, name_size);
            made.place = file_place::of(bytes);
        }
        return made;
    }

    // A device or a pipe is no file that another name could lead to.
    identify_result identify(const file_handle& handle) override {
        const handle_kind kind = kind_of(native(handle));
        identify_result found;
        found.status = io_status::ok;
        found.identity = kind.identity();
        found.directory = kind.disk_file() && has(kind.info, win::directory);
        return found;
    }

    // Windows moves a pipe's or a device's pointer without effect: only a
    // file of a disk has a place to move to.
    io_result seek(const file_handle& handle, std::uint64_t offset) override {
        const win::file_type type = win::type_of(native(handle));
        if (type == win::file_type::unknown) return failure();
        if (type == win::file_type::other) return {io_status::failed, win::seek_on_device};
        return win::seek_to(native(handle), offset) ? success : failure();
    }

    io_result truncate(const file_handle& handle) override {
        if (handle.state.held_unshared) return sharing_refusal;
        if (!win::seek_to(native(handle), 0) || !win::set_end_of_file(native(handle)))
            return failure();
        return success;
    }

    transfer_result read(const file_handle& handle, std::span<char> into) override {
        std::uint32_t count = 0;
        if (win::read_file(native(handle), into.data(), asked_of(into.size()), count))
            return moved(count);
        // A pipe whose writer has gone has ended, which is no error; a file
        // of a disk ends in a read of nothing, and any other answer is its
        // failure, lest part of it be taken for the whole.
        const io_result why = failure();
        if (why.code != win::broken_pipe && why.code != win::handle_eof)
            return failed_with<transfer_result>(why);
        if (win::type_of(native(handle)) == win::file_type::other) return moved(0);
        // Read, a pipe that ended is no pipe that nobody reads.
        return failed_with<transfer_result>({io_status::failed, why.code});
    }

    transfer_result write(const file_handle& handle, std::span<const char> first,
                          std::span<const char> second) override {
        using console = open_file_state::console;
        if (names_ == win::name_code_page::utf8 && handle.state.on_console != console::none) {
            console_text& text = consoles_[handle.state.on_console == console::output ? 0 : 1];
            if (!text.show(native(handle), first) || !text.show(native(handle), second))
                return failed_with<transfer_result>(failure());
            return moved(static_cast<std::uint32_t>(first.size() + second.size()));
        }
        return write_in_two([&](std::span<const char> bytes) { return write_one(handle, bytes); },
                            first, second);
    }

    io_result close(const file_handle& handle) override {
        return win::close_handle(native(handle)) ? success : failure();
    }

    // The full path of ".", in the OEM code page, as a name of the list
    // would be spelt.
    std::string_view working_directory(std::span<char> room) override {
        std::array<win::wide_char, 1024> full{};
        const win::wide_char here[] = {u'.', 0};
        const std::uint32_t length =
            win::full_path_name(here, full.data(), static_cast<std::uint32_t>(full.size()));
        if (length == 0 || length >= full.size()) return {};
        const int written =
            win::wide_to_oem(full.data(), room.data(), static_cast<int>(room.size()));
        if (written <= 0) return {};
        return {room.data(), static_cast<std::size_t>(written - 1)};
    }

    standard_output_info standard_output() override {
        const win::handle handle = win::standard_handle(win::standard::output);
        if (handle == 0 || handle == win::invalid_handle) return {};  // started without one
        const bool console = win::is_console(handle);
        const handle_kind kind = kind_of(handle);
        const file_handle output = standard(handle, console, open_file_state::console::output);
        // Wine tells of a standard output redirected to a file only its
        // number: it may then be any file of that number.
        std::uint64_t number = 0;
        if (kind.unknown() && win::file_number_of(handle, number))
            return {output, console, file_identity::of_number(number),
                    c1_controls(handle, console)};
        return {output, console, kind.identity(), c1_controls(handle, console)};
    }

    void say_if_interrupted(std::span<const char> line) override {
        static const bool caught = win::on_console_interrupt(on_interrupt);
        static_cast<void>(caught);
        interruption_as_characters.store(names_ == win::name_code_page::utf8 && errors_on_console_);
        interruption_line.hold(line);
    }

    standard_error_info standard_error() override {
        const win::handle handle = win::standard_handle(win::standard::error);
        if (handle == 0 || handle == win::invalid_handle) return {};
        const bool console = win::is_console(handle);
        errors_on_console_ = console;
        return {standard(handle, console, open_file_state::console::error),
                c1_controls(handle, console)};
    }

    // A UTF-8 list's names are read in UTF-8, and shown on a console as
    // the characters they spell; any other list's in the OEM code page,
    // which needs no word where they are ASCII.
    name_reading read_names_as(list_spelling spelling) override {
        names_ =
            spelling == list_spelling::utf8 ? win::name_code_page::utf8 : win::name_code_page::oem;
        switch (spelling) {
        case list_spelling::ascii: return {};
        case list_spelling::utf8: return {"UTF-8", true};
        case list_spelling::bytes: break;
        }
        return {"the OEM code page", false};
    }

private:
    static file_handle standard(win::handle handle, bool console, open_file_state::console which) {
        file_handle standard = wrap(handle);
        if (console) standard.state.on_console = which;
        return standard;
    }

    // A console takes bytes 0x80 to 0x9F as controls only as UTF-8, under
    // code page 65001; in an OEM code page they are letters (0x82 is é).
    static bool c1_controls(win::handle handle, bool console) {
        return console && win::console_output_code_page(handle) == win::utf8_code_page;
    }

    win::name_code_page names_ = win::name_code_page::oem;
    bool errors_on_console_ = false;        // as standard_error found it
    std::array<console_text, 2> consoles_;  // standard output's, standard error's
};

}  // namespace

// The system's message for an error, without the line end and the full
// stop that end it.
std::string_view system_words(int code, std::span<char> room) {
    const std::uint32_t length = win::message_of(static_cast<std::uint32_t>(code), room.data(),
                                                 static_cast<std::uint32_t>(room.size()));
    std::string_view words(room.data(), length);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.' ||
                              words.back() == ' '))
        words.remove_suffix(1);
    return words;
}

io_result system_failure(io_status status) { return foreseen_failure(codes, status); }

// The C runtime gives the words in the ANSI code page (é is E9h), a name
// is read in the OEM code page (82h): each word is turned, as far as the
// two have its characters; one that cannot be is given as it came.
std::span<const char* const> command_line_words(std::span<const char* const> given) {
    static std::vector<std::string> turned;
    static std::vector<const char*> words;
    turned.assign(given.size(), std::string());
    words.assign(given.begin(), given.end());
    for (std::size_t i = 0; i < given.size(); ++i) {
        std::array<win::wide_char, 1024> units{};
        std::array<char, 1024> oem{};
        if (win::ansi_to_wide(given[i], units.data(), static_cast<int>(units.size())) <= 0 ||
            win::wide_to_oem(units.data(), oem.data(), static_cast<int>(oem.size())) <= 0)
            continue;
        turned[i] = oem.data();
        words[i] = turned[i].c_str();
    }
    return words;
}

file_system& system_file_system() {
    static windows_file_system instance;
    return instance;
}

}  // namespace layerstamp::platform
