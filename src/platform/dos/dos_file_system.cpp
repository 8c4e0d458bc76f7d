// The file system of MS-DOS, over its services: files are bytes, and every
// translation stays in the text streams.
#include "dos_services.h"
#include "platform/file_system.h"
#include "platform/system_codes.h"
#include "platform/two_part_write.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <optional>
#include <string_view>

namespace layerstamp::platform {
namespace {

using dos::answer;

constexpr io_result success{io_status::ok, 0};

// DOS's errors as the layer takes them, with the names that DOS's manuals
// give them: DOS has no words of its own. Any other is a failure of no
// kind of its own. The first code of each kind is the one that a foreseen
// failure of that kind carries.
// clang-format off
constexpr system_code codes[] = {
    {dos::file_not_found, io_status::not_found, "File not found"},
    {dos::path_not_found, io_status::not_found, "Path not found"},
    {dos::invalid_drive, io_status::not_found, "Invalid drive"},
    {dos::no_more_files, io_status::not_found},
    {dos::access_denied, io_status::refused, "Access denied"},
    {dos::write_protected, io_status::refused, "Disk is write-protected"},
    {dos::sharing_violation, io_status::refused, "Sharing violation"},
    {dos::lock_violation, io_status::refused, "Lock violation"},
    // Taken as refused, as it comes first; what a directory meets too.
    {dos::access_denied, io_status::directory, "Access denied"},
    {dos::disk_full, io_status::no_space, "Disk full"},
    {1, io_status::failed, "Invalid function"},
    {4, io_status::failed, "Too many open files"},
    {6, io_status::failed, "Invalid handle"},
    {8, io_status::failed, "Insufficient memory"},
    {12, io_status::failed, "Invalid access code"},
    {20, io_status::failed, "Unknown unit"},
    {21, io_status::failed, "Drive not ready"},
    {23, io_status::failed, "Data error"},
    {25, io_status::failed, "Seek error"},
    {26, io_status::failed, "Unknown media type"},
    {27, io_status::failed, "Sector not found"},
    {29, io_status::failed, "Write fault"},
    {30, io_status::failed, "Read fault"},
    {31, io_status::failed, "General failure"},
};
// clang-format on

io_status kind_of(int code) { return kind_of_code(codes, code); }

// The failure of a call that returned `code`. A call that the critical
// error handler failed (a write-protected disk, an empty drive) has its
// cause in the extended error (59h).
io_result failure_of(int code) {
    if (code == dos::failed_by_critical_error) {
        const int cause = dos::extended_error();
        if (cause != 0) code = cause;
    }
    return {kind_of(code), code};
}

io_result failure_of(const answer& call) { return failure_of(call.error()); }

std::uint16_t dos_handle(file_handle handle) { return static_cast<std::uint16_t>(handle.value); }

// Device information (4400h), or none when the handle is not open.
struct device_information {
    bool open = false;
    std::uint16_t bits = 0;
    bool device() const { return (bits & dos::is_device) != 0; }
};

device_information device_information_of(std::uint16_t handle) {
    const answer info = dos::device_information(handle);
    if (info.failed) return {};
    return {true, static_cast<std::uint16_t>(info.value)};
}

// The true name (60h): the drive, the directories and the 8.3 name that
// DOS finds a name to lead to, or none when it finds no drive for it.
struct true_name {
    std::array<char, 128> bytes{};
    bool known = false;
    int error = 0;  // why DOS found none
    std::string_view view() const {
        return {bytes.data(), std::char_traits<char>::length(bytes.data())};
    }
};

// The true name of a name as it is spelt.
true_name true_name_as_spelt(const char* name) {
    true_name found;
    const answer call = dos::true_name(name, found.bytes.data());
    found.bytes.back() = '\0';
    found.known = !call.failed;
    if (call.failed) found.error = call.error();
    return found;
}

// How many bytes of a name DOS's own parse reads: it drops the dots that
// end a name, so that IN.TXT. and IN.TXT.. are IN.TXT, but for a last part
// of dots alone ("..", SUB\.), which names a directory.
std::size_t length_as_parsed(const char* name) {
    std::size_t kept = std::char_traits<char>::length(name);
    while (kept > 0 && name[kept - 1] == '.') --kept;
    const bool dots_alone = kept == 0 || std::strchr("\\/:", name[kept - 1]) != nullptr;
    return dots_alone ? std::char_traits<char>::length(name) : kept;
}

// The true name of the file a name leads to. DOSBox's true name keeps the
// dots that end a name, or gives none, and so would tell a file from
// itself: they are dropped before it is asked. A list's word fits the
// room; a longer name is asked as it is.
true_name true_name_of(const char* name) {
    std::array<char, 32> parsed{};
    const std::size_t kept = length_as_parsed(name);
    if (kept < parsed.size() && name[kept] != '\0') {
        std::copy_n(name, kept, parsed.data());
        return true_name_as_spelt(parsed.data());
    }
    return true_name_as_spelt(name);
}

// Whether a true name is a printer's, PRN or LPT1 to LPT3, with or without
// an extension: a device that only takes output, which DOSBox reads as
// endless zero bytes.
bool is_printer(const true_name& found) {
    const char* last = found.bytes.data();
    for (const char* at = last; *at != '\0'; ++at) {
        if (*at == '\\' || *at == '/' || *at == ':') last = at + 1;
    }
    std::size_t length = 0;
    while (last[length] != '\0' && last[length] != '.') ++length;
    if (length == 3) return std::memcmp(last, "PRN", 3) == 0;
    return length == 4 && std::memcmp(last, "LPT", 3) == 0 && last[3] >= '1' && last[3] <= '3';
}

// What an open of a printer for reading meets: it gives no input.
constexpr io_result printer_refusal{io_status::refused, dos::access_denied};

// Where a file made under a true name would be: its directories, and its
// last part as DOS enters it in a directory, parsed into the 8 and 3
// characters of a file control block (29h), which drops a last dot that
// the true name of a name yet to be made keeps. A part that the parse does
// not take whole (it stops at "+" or ",") gives no place.
std::optional<file_place> place_of(const true_name& found) {
    const std::string_view whole = found.view();
    const std::size_t last = whole.rfind('\\') + 1;
    std::array<char, 37> control_block{};
    const dos::parse_answer parsed =
        dos::parse_file_name(found.bytes.data() + last, control_block.data());
    if (parsed.result != 0 || parsed.parsed_to != whole.data() + whole.size()) return std::nullopt;
    std::array<char, sizeof found.bytes + 11> bytes{};
    std::copy_n(whole.data(), last, bytes.data());
    std::copy_n(control_block.data() + 1, 11, bytes.data() + last);
    return file_place::of(std::span(bytes).first(last + 11));
}

file_identity identity_of(const true_name& found) {
    if (!found.known) return file_identity::unknown();
    return file_identity::of(file_id::of(std::span(found.view())));
}

file_identity identity_of_name(const char* name) { return identity_of(true_name_of(name)); }

// A name's attributes (43h), or none when DOS finds nothing of that name.
std::optional<std::uint16_t> attributes_of(const char* name) {
    const answer call = dos::get_attributes(name);
    if (call.failed) return std::nullopt;
    return static_cast<std::uint16_t>(call.value);
}

// Whether a name can lead to no file: wildcards, which would match some
// other file in find first and in true names, and the characters that no
// DOS name holds (a control byte, or one of "+,;<=>[]|, or a colon but the
// drive's). MS-DOS refuses them as file not found, but a drive of a host
// directory in an emulator may take them, and make a file the dry run
// cannot foresee and no FAT disk could hold: they are refused here, whatever
// the drive.
bool names_no_file(const char* name) {
    for (const char* at = name; *at != '\0'; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if (c < ' ' || std::strchr("*?\"+,;<=>[]|", c) != nullptr || (c == ':' && at != name + 1))
            return true;
    }
    return false;
}

constexpr io_result no_such_file{io_status::not_found, dos::file_not_found};

// A file's size from its handle, by a seek to its end and back to its
// start, or the failure of the seek to its end.
answer size_of(std::uint16_t handle) {
    const answer end = dos::seek_file(handle, dos::seek_origin::end);
    dos::seek_file(handle, dos::seek_origin::start);
    return end;
}

transfer_result moved(std::size_t count) {
    transfer_result result;
    result.status = io_status::ok;
    result.count = count;
    return result;
}

// A write of 0 bytes truncates a file at its position, so none is asked for;
// a write that takes nothing has found the disk full, which DOS says so.
template <class Byte>
transfer_result write_one(std::uint16_t handle, std::span<const Byte> bytes) {
    if (bytes.empty()) return moved(0);
    const auto asked = static_cast<std::uint16_t>(std::min<std::size_t>(bytes.size(), 0xFFF0));
    const answer call = dos::write_file(handle, bytes.data(), asked);
    if (call.failed) return failed_with<transfer_result>(failure_of(call));
    if (call.value == 0) return failed_with<transfer_result>({io_status::no_space, dos::disk_full});
    return moved(call.value);
}

// The file of `name`, open on `handle`, closed and created anew (3Ch), which
// empties it, with the attributes it had: a file whose attributes cannot be
// read is left as it is. The new handle is moved to the old one's number
// (46h), which the caller still holds.
io_result made_anew(std::uint16_t handle, const char* name) {
    if (name == nullptr) return {io_status::failed, 0};
    const answer attributes = dos::get_attributes(name);
    if (attributes.failed) return failure_of(attributes);
    dos::close_file(handle);
    const answer made = dos::create_file(
        name, static_cast<std::uint16_t>(attributes.value & dos::kept_on_creation));
    if (made.failed) return failure_of(made);
    if (made.value == handle) return success;
    const answer onto = dos::duplicate_onto(static_cast<std::uint16_t>(made.value), handle);
    dos::close_file(static_cast<std::uint16_t>(made.value));
    return onto.failed ? failure_of(onto) : success;
}

open_result opened_as(std::uint32_t handle) {
    open_result opened;
    opened.status = io_status::ok;
    opened.handle = file_handle{static_cast<std::intptr_t>(handle)};
    return opened;
}

// What find first (4Eh) writes into the disk transfer area.
struct found_entry {
    std::array<char, 21> reserved;
    std::uint8_t attributes;
    std::array<char, 4> time_and_date;
    std::array<std::uint8_t, 4> size;  // little-endian
    std::array<char, 13> name;
};
static_assert(sizeof(found_entry) == 43);

// What find first (4Eh) finds of a true name, for files, directories and
// devices: its attributes and size, or why it found nothing.
struct found_file {
    answer call;
    std::uint8_t attributes = 0;
    std::uint32_t size = 0;
};

found_file find_first(const true_name& canonical) {
    // The transfer area that find first writes to: DOS keeps its address,
    // so it lives as long as the program.
    static found_entry area{};
    dos::set_transfer_area(&area);
    found_file found{dos::find_first(canonical.bytes.data(),
                                     dos::read_only | dos::hidden | dos::system | dos::directory)};
    if (!found.call.failed) {
        found.attributes = area.attributes;
        std::memcpy(&found.size, area.size.data(), sizeof found.size);
    }
    return found;
}

// What an open of a directory for reading or for writing meets.
constexpr io_result directory_refusal{io_status::directory, dos::access_denied};

// A drive's root, which find first does not find.
bool is_root(const true_name& found) {
    const std::string_view whole = found.view();
    return whole.size() == 3 && whole.substr(1) == ":\\";
}

}  // namespace
}  // namespace layerstamp::platform

// The line that Ctrl-C or Ctrl-Break (int 23h) writes before the program
// ends, and how many of its bytes: the start-up's handler reads them
// (start.S). None while the line changes.
extern "C" {
char interruption_line[200];
volatile std::uint16_t interruption_length;
}

namespace layerstamp::platform {
namespace {

class dos_file_system final : public file_system {
public:
    open_result open_read(const char* name) override {
        if (names_no_file(name)) return failed_with<open_result>(no_such_file);
        // A directory is refused as access denied, which says it all.
        const answer call = dos::open_file(name, dos::access::read);
        if (call.failed) return failed_with<open_result>(failure_of(call));
        // An input that cannot be told from a device (a printer, read,
        // never ends) is not read.
        const auto handle = static_cast<std::uint16_t>(call.value);
        open_result opened = opened_as(handle);
        const answer asked = dos::device_information(handle);
        const device_information info{!asked.failed, static_cast<std::uint16_t>(asked.value)};
        if (asked.failed || (info.device() && is_printer(true_name_of(name)))) {
            dos::close_file(handle);
            return failed_with<open_result>(asked.failed ? failure_of(asked) : printer_refusal);
        }
        opened.handle.state.opened_as = name;
        opened.handle.state.device = info.device();
        opened.handle.state.reads_nothing = info.device() && (info.bits & dos::null_device) != 0;
        return opened;
    }

    // An existing file is opened and not created again, so that it keeps
    // its attributes; only a name that leads to nothing is created.
    open_result open_write(const char* name) override {
        if (names_no_file(name)) return failed_with<open_result>(no_such_file);
        const auto bits = attributes_of(name);
        if (bits) {
            if ((*bits & dos::directory) != 0) return failed_with<open_result>(directory_refusal);
            if ((*bits & (dos::read_only | dos::volume_label)) != 0)
                return failed_with<open_result>({io_status::refused, dos::access_denied});
        }
        const answer existing = dos::open_file(name, dos::access::write);
        if (!existing.failed) {
            const auto handle = static_cast<std::uint16_t>(existing.value);
            open_result opened = opened_as(handle);
            opened.handle.state.opened_as = name;
            opened.existing = file_identity::not_a_file();
            if (!device_information_of(handle).device()) {
                opened.existing = identity_of_name(name);
                // A size not learnt is taken as bytes the file may hold.
                const answer size = size_of(handle);
                opened.has_content = size.failed || size.value != 0;
            }
            return opened;
        }
        // A file whose attributes were just read is never made anew: that
        // would truncate it and drop its attributes.
        if (existing.error() != dos::file_not_found || bits)
            return failed_with<open_result>(failure_of(existing));
        const answer made = dos::create_file(name, 0);
        if (made.failed) return failed_with<open_result>(failure_of(made));
        open_result opened = opened_as(made.value);
        opened.created = true;
        return opened;
    }

    // Learnt from the name alone, by its true name and find first, which
    // open nothing: a device shows as one.
    entry look(const char* name) override {
        if (names_no_file(name)) return failed_with<entry>(no_such_file);
        const true_name canonical = true_name_of(name);
        if (!canonical.known) return failed_with<entry>(failure_of(canonical.error));
        entry found;
        found.status = io_status::ok;
        found.identity = identity_of(canonical);
        found.kind = entry_kind::directory;
        if (is_root(canonical)) return found;
        const found_file first = find_first(canonical);
        if (first.call.failed) return failed_with<entry>(failure_of(first.call));
        if ((first.attributes & dos::device) != 0) {
            found.kind = entry_kind::other;
            found.identity = file_identity::not_a_file();
        } else if ((first.attributes & dos::directory) == 0) {
            found.kind = entry_kind::file;
            found.has_content = first.size != 0;
        }
        return found;
    }

    // What opens of a file meet, its attributes tell, and a printer gives
    // no input. A name DOS finds no file of makes one where its true name
    // says, which already holds the 8.3 form and the drive: if the name can
    // lead to a file at all, DOS takes it, and its directory exists (find
    // first says that no file matches, not that the path is missing).
    prospect foresee(const char* name) override {
        if (names_no_file(name)) return failed_with<prospect>(no_such_file);
        const true_name canonical = true_name_of(name);
        if (!canonical.known) return failed_with<prospect>(failure_of(canonical.error));
        prospect opens;
        opens.status = io_status::ok;
        const bool root = is_root(canonical);
        const found_file first = root ? found_file{} : find_first(canonical);
        if (root || (!first.call.failed && (first.attributes & dos::directory) != 0)) {
            opens.reading = directory_refusal;
            opens.writing = directory_refusal;
            return opens;
        }
        if (!first.call.failed) {
            if ((first.attributes & dos::device) != 0) {
                if (is_printer(canonical)) opens.reading = printer_refusal;
                return opens;
            }
            if ((first.attributes & dos::read_only) != 0)
                opens.writing = {io_status::refused, dos::access_denied};
            // Where the drive reads the dots that end a name, which DOS drops
            // (DOSBox), an open of it finds what find first finds of it.
            if (name[length_as_parsed(name)] != '\0') {
                const true_name spelt = true_name_as_spelt(name);
                const answer as_spelt = spelt.known ? find_first(spelt).call : answer{};
                if (!spelt.known || as_spelt.failed)
                    opens.reading = failure_of(spelt.known ? as_spelt.error() : spelt.error);
            }
            return opens;
        }
        if (first.call.error() != dos::file_not_found && first.call.error() != dos::no_more_files)
            return failed_with<prospect>(failure_of(first.call));
        opens.makes = true;
        opens.place = place_of(canonical);
        return opens;
    }

    // A handle cannot be asked which file it is on: the name it was opened
    // by tells, by its true name. A device is no file.
    identify_result identify(const file_handle& handle) override {
        identify_result found;
        found.status = io_status::ok;
        found.identity = file_identity::not_a_file();
        if (handle.state.device) return found;
        const true_name canonical = true_name_of(handle.state.opened_as);
        if (!canonical.known) return failed_with<identify_result>(failure_of(canonical.error));
        found.identity = identity_of(canonical);
        return found;
    }

    void say_if_interrupted(std::span<const char> line) override {
        interruption_length = 0;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        const std::size_t length = std::min(line.size(), sizeof interruption_line);
        std::copy_n(line.data(), length, interruption_line);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        interruption_length = static_cast<std::uint16_t>(length);
    }

    // DOS moves a device's place without effect, so a device has none.
    io_result seek(const file_handle& handle, std::uint64_t offset) override {
        if (handle.state.device || offset > 0xFFFFFFFF) return {io_status::failed, dos::seek_error};
        const answer call = dos::seek_file(dos_handle(handle), dos::seek_origin::start,
                                           static_cast<std::uint32_t>(offset));
        return call.failed ? failure_of(call) : success;
    }

    // A write of 0 bytes at a file's start truncates it there on MS-DOS. Where
    // that leaves its bytes (DOSBox, on a FAT image), the file is made anew
    // under the name it was opened by, with the attributes it had; either
    // way its size is looked at after.
    io_result truncate(const file_handle& handle) override {
        const std::uint16_t file = dos_handle(handle);
        const answer start = dos::seek_file(file, dos::seek_origin::start);
        if (start.failed) return failure_of(start);
        const answer truncated =
            dos::write_file(file, static_cast<const platform::store_byte*>(nullptr), 0);
        if (truncated.failed) return failure_of(truncated);
        const answer left = size_of(file);
        if (left.failed) return failure_of(left);
        if (left.value == 0) return success;
        const io_result anew = made_anew(file, handle.state.opened_as);
        if (!anew.ok()) return anew;
        const answer after = size_of(file);
        if (after.failed) return failure_of(after);
        return after.value == 0 ? success : io_result{io_status::failed, 0};
    }

    transfer_result read(const file_handle& handle, std::span<platform::load_byte> into) override {
        if (handle.state.reads_nothing) return moved(0);
        const auto asked = static_cast<std::uint16_t>(std::min<std::size_t>(into.size(), 0xFFF0));
        const answer call = dos::read_file(dos_handle(handle), into.data(), asked);
        if (call.failed) return failed_with<transfer_result>(failure_of(call));
        return moved(call.value);
    }

    transfer_result write(const file_handle& handle, std::span<const platform::store_byte> first,
                          std::span<const platform::load_byte> second) override {
        const std::uint16_t file = dos_handle(handle);
        return write_in_two([&](auto bytes) { return write_one(file, bytes); }, first, second);
    }

    io_result close(const file_handle& handle) override {
        const answer call = dos::close_file(dos_handle(handle));
        return call.failed ? failure_of(call) : success;
    }

    // DOS keeps no record of which file a redirected standard output goes
    // to that a program may read, so it is taken for none of the run's.
    // The true name of ".": the drive and the current directory.
    std::string_view working_directory(std::span<char> room) override {
        const true_name here = true_name_as_spelt(".");
        if (!here.known || here.view().size() > room.size()) return {};
        std::copy_n(here.bytes.data(), here.view().size(), room.data());
        return {room.data(), here.view().size()};
    }

    standard_output_info standard_output() override {
        const device_information info = device_information_of(1);
        if (!info.open) return {};
        return {file_handle{1}, info.device() && (info.bits & dos::null_device) == 0,
                file_identity::not_a_file()};
    }

    standard_error_info standard_error() override {
        return {device_information_of(2).open ? file_handle{2} : file_handle{}};
    }

    // A name is its bytes, in the code page DOS runs in.
    name_reading read_names_as(list_spelling) override { return {}; }
};

}  // namespace

std::string_view system_words(int code, std::span<char> room) {
    for (const system_code& error : codes) {
        if (error.code != code) continue;
        const std::size_t length = std::min(error.words.size(), room.size());
        std::copy_n(error.words.data(), length, room.data());
        return {room.data(), length};
    }
    return {};
}

io_result system_failure(io_status status) { return foreseen_failure(codes, status); }

// The words are bytes in DOS's code page, as names are.
std::span<const char* const> command_line_words(std::span<const char* const> given) {
    return given;
}

file_system& system_file_system() {
    static dos_file_system instance;
    return instance;
}

}  // namespace layerstamp::platform
