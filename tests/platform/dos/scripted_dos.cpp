// The scripted DOS: each service answers as MS-DOS does, with the error
// codes of its manuals, unless the planned fault is its call.
#include "scripted_dos.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>

namespace layerstamp::testing {
namespace {

namespace dos = platform::dos;

// Two codes this code names for itself; the others come from dos_services.h. Both leave through
// error(), so extended_error() can repeat them.
constexpr std::uint16_t invalid_handle = 6;
constexpr std::uint16_t too_many_open_files = 4;
// opened() gives error 4 when the table has this many slots and none is free, and duplicate_onto()
// refuses any number from here up.
constexpr std::size_t most_handles = 20;  // a program's own handle table

// Device words as 4400h answers them. Bit 7 marks a device; a file has it clear and its drive in
// the low bits, 2 for C. Reads, writes and seeks compare the whole word with these constants, so
// the word of a file must differ from that of every device.
constexpr std::uint16_t file_on_drive_c = 2;
constexpr std::uint16_t console_bits = 0x80 | 0x01 | 0x02;
constexpr std::uint16_t null_bits = 0x80 | 0x04;
constexpr std::uint16_t other_device_bits = 0x80;

// The device that a last part names, in any directory and with any
// extension, as DOS takes it.
std::uint16_t device_named(std::string_view last) {
    // Without a dot, find gives npos and substr takes the whole part. "NUL.TXT" has the stem "NUL"
    // and so is the null device too. The comparisons are in capitals, so the caller must have
    // raised the name first, as resolve() does.
    const std::string_view stem = last.substr(0, last.find('.'));
    if (stem == "NUL") return null_bits;
    if (stem == "CON") return console_bits;
    for (const std::string_view other : {"PRN", "AUX", "LPT1", "LPT2", "LPT3", "COM1", "COM2"}) {
        if (stem == other) return other_device_bits;
    }
    // Zero can stand for "no device" because each device word has bit 7 set.
    return 0;
}

// A part of a path as a directory holds it: at most 8 and 3 characters.
std::string eight_three(std::string_view part) {
    if (part == "." || part == "..") return std::string(part);
    const std::size_t dot = part.find('.');
    // With no dot, min turns npos into 8. "LONGFILENAME.TEXT" becomes "LONGFILE.TEX", so two long
    // names that differ only further on lead to one file.
    std::string name(part.substr(0, std::min<std::size_t>(dot, 8)));
    if (dot != std::string_view::npos) name.append(".").append(part.substr(dot + 1, 3));
    return name;
}

// "C:\SUB\A.TXT" gives "C:\SUB", but "C:\A.TXT" gives "C:\" with its backslash, since that is how
// the set of directories spells the root. The root is its own parent.
std::string parent_of(const std::string& true_name) {
    const std::size_t slash = true_name.rfind('\\');
    return slash == 2 ? true_name.substr(0, 3) : true_name.substr(0, slash);
}

// Where the name parse (29h) stops.
bool ends_a_name(char c) { return std::strchr("+,;=/\\[]|<>\" \t:", c) != nullptr || c == '\0'; }

// What find first (4Eh) writes into the transfer area.
struct found_entry {
    // Byte arrays keep the struct free of padding: the size begins at offset 21 + 1 + 4 = 26,
    // where a 32-bit member would be moved to 28.
    std::array<char, 21> reserved;
    std::uint8_t attributes;
    std::array<char, 4> time_and_date;
    std::array<std::uint8_t, 4> size;
    std::array<char, 13> name;
};
// 21 + 1 + 4 + 4 + 13 = 43, the number of bytes that find_first() copies into the caller's area.
static_assert(sizeof(found_entry) == 43);

}  // namespace

scripted_dos::scripted_dos() {
    // The order gives the handle numbers: 0 to 2 are the console, 3 and 4 other devices. A write
    // to 3 or 4 counts as done but is kept nowhere.
    for (const std::uint16_t bits :
         {console_bits, console_bits, console_bits, other_device_bits, other_device_bits}) {
        handles_.push_back(std::make_shared<open_file_entry>(
            open_file_entry{.name = "CON", .device_bits = bits, .reads = true, .writes = true}));
    }
}

// The slot stays in the table as a free one, so the next open may take this number. Nothing is
// logged, and a number beyond the table throws.
void scripted_dos::close_standard(std::uint16_t handle) { handles_.at(handle) = nullptr; }

scripted_dos::file& scripted_dos::add(const std::string& name, const std::string& bytes,
                                      std::uint16_t attributes) {
    // The key is the resolved name, so "in.txt" is stored as "C:\IN.TXT" when the root is current.
    // A missing directory does not stop it, as resolve() still gives the name. Adding a name again
    // replaces its bytes and attributes and clears held_by_another.
    file& made = files[resolve(name.c_str()).name];
    made = {bytes, attributes};
    return made;
}

std::map<std::string, std::string> scripted_dos::contents() const {
    std::map<std::string, std::string> all;
    // Cuts off "C:\"; a file further down keeps its directory, as in "SUB\A.TXT".
    for (const auto& [name, f] : files) all[name.substr(3)] = f.bytes;
    return all;
}

std::size_t scripted_dos::open_handles() const {
    // Counts slots, not entries, so a handle and its duplicate count as two. The constructor makes
    // five slots and the table never shrinks, so begin() + 5 stays within it.
    return static_cast<std::size_t>(std::count_if(handles_.begin() + 5, handles_.end(),
                                                  [](const auto& h) { return h != nullptr; }));
}

// Turns a name into its true name, and every service that takes a path goes by the result. With
// SUB current, "..\a.text" becomes "\SUB\..\A.TEXT" and then "C:\A.TEX". An empty name in the
// result means that no path could be formed; a name together with error 3 means that only its
// directory is missing, which true_name() and the log accept.
scripted_dos::resolved scripted_dos::resolve(const char* name) const {
    std::string path(name);
    for (char& c : path) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (c == '/') c = '\\';
    }
    if (path.empty() || (!takes_any_name && path.find_first_of("|<>\"") != std::string::npos))
        return {{}, 2};
    // Runs after the test for an empty name, so "C:" alone is the current directory and "C:A.TXT"
    // a name within it. Any other letter gives error 15.
    if (path.size() >= 2 && path[1] == ':') {
        if (path[0] != 'C') return {{}, 15};
        path.erase(0, 2);
    }
    if (!path.starts_with('\\') && !current_directory.empty())
        path = '\\' + current_directory + '\\' + path;
    std::vector<std::string> parts;
    std::size_t from = path.starts_with('\\') ? 1 : 0;
    while (from <= path.size()) {
        std::size_t to = path.find('\\', from);
        if (to == std::string::npos) to = path.size();
        const std::string part = eight_three(std::string_view(path).substr(from, to - from));
        if (part == "..") {
            // A step above the root is a path not found, with no name to show for it.
            if (parts.empty()) return {{}, 3};
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        from = to + 1;
    }
    std::string whole = "C:\\";
    for (std::size_t i = 0; i < parts.size(); ++i) whole += (i == 0 ? "" : "\\") + parts[i];
    // A device is found in any directory that exists, as MS-DOS finds one
    // (IF EXIST SUB\NUL relies on it); in a missing one, the path is.
    if (!directories.contains(parent_of(whole))) return {whole, 3};
    // The root has no last part to look at, and back() on an empty vector is undefined.
    if (!parts.empty()) {
        if (const std::uint16_t bits = device_named(parts.back()))
            return {"C:/" + parts.back(), 0, bits};
    }
    return {whole};
}

std::optional<scripted_dos::fault> scripted_dos::meet(const char* service,
                                                      const std::string& subject) {
    // Logged before the planned fault is looked for, so the first call is number 1 and a planned
    // call of 0 never matches. Failing calls are numbered too. done_for grows in step with calls,
    // so one index serves both.
    calls.push_back(std::string(service) + " " + subject);
    done_for.push_back(doing);
    constexpr std::size_t most_calls = 20'000;
    // The 20,001st call and each one after it is given a fault of the error kind, whatever was
    // planned, so a caller that retries for ever meets failures.
    if (calls.size() > most_calls) {
        runaway = true;
        return fault{calls.size(), fault_kind::error, 31};  // a general failure
    }
    if (planned.call != calls.size()) return std::nullopt;
    return planned;
}

scripted_dos::answer scripted_dos::error(std::uint16_t code) {
    // Kept until the next error: a service that succeeds does not clear it.
    last_error_ = code;
    return {code, true};
}

// A fault of the error kind, as DOS gives it back: after error 83 the
// extended error gives its cause.
std::optional<scripted_dos::answer> scripted_dos::failure_planned(
    const std::optional<fault>& planned_here) {
    // The two transfer kinds give nothing here, so read_file() and write_file() go on and shorten
    // the transfer themselves.
    if (!planned_here || planned_here->kind != fault_kind::error) return std::nullopt;
    const answer given = error(planned_here->error);
    // Must follow error(), which has just stored 83: the caller sees 83 and 59h then gives the
    // cause.
    if (planned_here->error == dos::failed_by_critical_error) last_error_ = planned_here->cause;
    return given;
}

// Puts the entry into a slot and answers with the slot's index as the handle.
scripted_dos::answer scripted_dos::opened(open_file_entry entry) {
    auto free = std::find(handles_.begin(), handles_.end(), nullptr);
    // With slots 0 to 5 and 5 closed, the next handle is 6 rather than 5. Once the table has all
    // its slots, the lowest free one is taken after all.
    if (handles_from_the_top && handles_.size() < most_handles) free = handles_.end();
    if (free == handles_.end()) {
        if (handles_.size() == most_handles) return error(too_many_open_files);
        // Growing the vector invalidates its iterators, so free is taken again from what insert
        // returns.
        free = handles_.insert(handles_.end(), nullptr);
    }
    *free = std::make_shared<open_file_entry>(std::move(entry));
    return {static_cast<std::uint32_t>(free - handles_.begin()), false};
}

scripted_dos::open_file_entry* scripted_dos::handle_entry(std::uint16_t handle) {
    // Null both for a number beyond the table and for a closed slot, so callers need one check for
    // error 6.
    return handle < handles_.size() ? handles_[handle].get() : nullptr;
}

std::string scripted_dos::subject_of(std::uint16_t handle) {
    // These two go by number, even when closed or duplicated onto a file, so the log still says
    // "output" after a redirection.
    if (handle == 1 || handle == 2) return handle == 1 ? "output" : "errors";
    const open_file_entry* entry = handle_entry(handle);
    return entry == nullptr ? "closed " + std::to_string(handle) : entry->name;
}

std::string scripted_dos::subject_of(const char* name) const {
    const resolved found = resolve(name);
    // A name that resolves to nothing is logged as the caller wrote it.
    return found.name.empty() ? std::string(name) : found.name;
}

scripted_dos::answer scripted_dos::open_file(const char* name, dos::access mode) {
    const std::optional<fault> planned_here =
        meet(mode == dos::access::write ? "3Dh/write" : "3Dh", subject_of(name));
    // The planned error comes before any look at the name, so it is given even for a file that is
    // not there.
    if (const auto failure = failure_planned(planned_here)) return *failure;
    const resolved found = resolve(name);
    if (found.error != 0) return error(found.error);
    // A device opens for reading and writing, whatever mode was asked.
    if (found.device_bits != 0) return opened({found.name, found.device_bits, true, true});
    if (directories.contains(found.name)) return error(dos::access_denied);
    const auto it = files.find(found.name);
    if (it == files.end()) return error(dos::file_not_found);
    // Asked before the attributes: a read-only file that another program holds gives the sharing
    // error.
    if (it->second.held_by_another) return error(dos::sharing_violation);
    if (mode == dos::access::write && (it->second.attributes & dos::read_only) != 0)
        return error(dos::access_denied);
    // The position starts at 0 and the bytes stay, also for an open to write; a write of no bytes
    // is what cuts the file.
    return opened(
        {found.name, file_on_drive_c, mode == dos::access::read, mode == dos::access::write});
}

scripted_dos::answer scripted_dos::create_file(const char* name, std::uint16_t attributes) {
    const std::optional<fault> planned_here = meet("3Ch", subject_of(name));
    if (const auto failure = failure_planned(planned_here)) return *failure;
    const resolved found = resolve(name);
    if (found.error != 0) return error(found.error);
    if (found.device_bits != 0) return opened({found.name, found.device_bits, true, true});
    if (directories.contains(found.name)) return error(dos::access_denied);
    const auto it = files.find(found.name);
    if (it != files.end() && it->second.held_by_another) return error(dos::sharing_violation);
    if (it != files.end() && (it->second.attributes & dos::read_only) != 0)
        return error(dos::access_denied);
    // The handle comes first, so a full table leaves an existing file's bytes alone. The entry may
    // write even if the new attributes say read-only, since those are asked only by later opens.
    const answer made = opened({found.name, file_on_drive_c, true, true});
    if (!made.failed) files[found.name] = {"", attributes};
    return made;
}

scripted_dos::answer scripted_dos::close_file(std::uint16_t handle) {
    // The subject is taken while the slot is still filled; afterwards the log would say "closed 5"
    // instead of the file's name.
    const std::optional<fault> planned_here = meet("3Eh", subject_of(handle));
    if (handle_entry(handle) == nullptr) return error(invalid_handle);
    // Only this slot lets go of the entry; a duplicate keeps it open.
    handles_[handle] = nullptr;  // a close that fails frees its handle all the same
    if (const auto failure = failure_planned(planned_here)) return *failure;
    return {};
}

scripted_dos::answer scripted_dos::read_file(std::uint16_t handle, char* into,
                                             std::uint16_t count) {
    const std::optional<fault> planned_here = meet("3Fh", subject_of(handle));
    if (const auto failure = failure_planned(planned_here)) return *failure;
    open_file_entry* entry = handle_entry(handle);
    if (entry == nullptr) return error(invalid_handle);
    if (!entry->reads) return error(dos::access_denied);
    std::size_t moved = 0;
    // Matches devices opened by name, with or without an extension. The standard handles are all
    // named "CON", so they fall past both branches and read 0 bytes, the end of input.
    if (entry->name.starts_with("C:/PRN") || entry->name.starts_with("C:/LPT") ||
        entry->device_bits == null_bits) {
        // A printer, read, gives zero bytes without end, as under DOSBox,
        // and so may the null device under an emulator.
        std::fill_n(into, count, '\0');
        moved = count;
    } else if (entry->device_bits == file_on_drive_c) {
        // The entry holds only the name, so the file must still be in the map while it is open;
        // at() throws otherwise.
        const std::string& bytes = files.at(entry->name).bytes;
        moved =
            std::min<std::size_t>(count, bytes.size() - std::min(entry->position, bytes.size()));
        // The short transfer rounds up: 5 bytes become 3, and 1 stays 1, so the caller still gets
        // on.
        if (planned_here)
            moved = planned_here->kind == fault_kind::no_transfer ? 0 : (moved + 1) / 2;
        std::copy_n(bytes.data() + entry->position, moved, into);
        // Duplicated handles share the entry, so this moves the position for them too.
        entry->position += moved;
    }
    return {static_cast<std::uint32_t>(moved), false};
}

scripted_dos::answer scripted_dos::write_file(std::uint16_t handle, const char* from,
                                              std::uint16_t count) {
    const std::optional<fault> planned_here = meet("40h", subject_of(handle));
    if (const auto failure = failure_planned(planned_here)) return *failure;
    open_file_entry* entry = handle_entry(handle);
    if (entry == nullptr) return error(invalid_handle);
    if (!entry->writes) return error(dos::access_denied);
    std::size_t moved = count;
    // A write of no bytes is left whole, as it sets the length and has nothing to shorten.
    // Otherwise 512 bytes become 256, answered as a success: the caller learns of it only from the
    // count.
    if (planned_here && count != 0)
        moved = planned_here->kind == fault_kind::no_transfer ? 0 : (count + 1) / 2;
    if (entry->device_bits == console_bits) {
        (handle == 2 ? standard_error : standard_output).append(from, moved);
    } else if (entry->device_bits == file_on_drive_c) {
        std::string& bytes = files.at(entry->name).bytes;
        // Makes the file end at the position: at 3, "abcdef" becomes "abc". Beyond the end it
        // grows, filled with zeros.
        if (count == 0) {
            if (!truncation_leaves_bytes) bytes.resize(entry->position);
            return {};
        }
        // A seek may have gone past the end. Writing 3 bytes at 4 in a file of 2 makes it 7 long,
        // with zeros at 2 and 3.
        if (bytes.size() < entry->position + moved) bytes.resize(entry->position + moved);
        std::copy_n(from, moved, bytes.begin() + static_cast<std::ptrdiff_t>(entry->position));
        entry->position += moved;
    }
    return {static_cast<std::uint32_t>(moved), false};
}

scripted_dos::answer scripted_dos::seek_file(std::uint16_t handle, dos::seek_origin origin,
                                             std::uint32_t offset) {
    const std::optional<fault> planned_here =
        meet(origin == dos::seek_origin::start ? "42h/start" : "42h/end", subject_of(handle));
    if (const auto failure = failure_planned(planned_here)) return *failure;
    open_file_entry* entry = handle_entry(handle);
    if (entry == nullptr) return error(invalid_handle);
    // A device has no position; the seek succeeds and answers 0.
    if (entry->device_bits != file_on_drive_c) return {};
    // The end is the file's size at this moment, so an offset of 0 from the end answers the
    // length. Nothing holds the position within the file: a read there gives 0 bytes, a write
    // fills the gap.
    entry->position =
        offset + (origin == dos::seek_origin::start ? 0 : files.at(entry->name).bytes.size());
    return {static_cast<std::uint32_t>(entry->position), false};
}

scripted_dos::answer scripted_dos::get_attributes(const char* name) {
    const std::optional<fault> planned_here = meet("43h", subject_of(name));
    if (const auto failure = failure_planned(planned_here)) return *failure;
    const resolved found = resolve(name);
    if (found.error != 0) return error(found.error);
    // A device answers with no attributes, and that is a success.
    if (found.device_bits != 0) return {};
    if (directories.contains(found.name)) return {dos::directory, false};
    const auto it = files.find(found.name);
    if (it == files.end()) return error(dos::file_not_found);
    return {it->second.attributes, false};
}

scripted_dos::answer scripted_dos::device_information(std::uint16_t handle) {
    const std::optional<fault> planned_here = meet("4400h", subject_of(handle));
    if (const auto failure = failure_planned(planned_here)) return *failure;
    const open_file_entry* entry = handle_entry(handle);
    if (entry == nullptr) return error(invalid_handle);
    return {entry->device_bits, false};
}

scripted_dos::answer scripted_dos::duplicate_onto(std::uint16_t handle, std::uint16_t onto) {
    const std::optional<fault> planned_here = meet("46h", subject_of(handle));
    if (const auto failure = failure_planned(planned_here)) return *failure;
    if (handle_entry(handle) == nullptr || onto >= most_handles) return error(invalid_handle);
    // Numbers passed over become free slots: from five slots, duplicating onto 8 makes nine and
    // leaves 5 to 7 free.
    if (onto >= handles_.size()) handles_.resize(onto + 1u);
    // Both numbers now share one entry, with its position and its rights. What the target held
    // before is let go without a close in the log.
    handles_[onto] = handles_[handle];
    return {};
}

std::uint16_t scripted_dos::extended_error() {
    // Counted like any call, but the result is dropped: a fault planned here changes nothing.
    meet("59h", "");
    return last_error_;
}

scripted_dos::answer scripted_dos::true_name(const char* name, char* into) {
    const std::optional<fault> planned_here = meet("60h", subject_of(name));
    if (const auto failure = failure_planned(planned_here)) return *failure;
    const resolved found = resolve(name);
    // The true name of a path is formed from the name alone: it does not
    // ask whether the directories are there.
    if (found.name.empty()) return error(found.error);
    // strncpy fills up with zeros, so 127 bytes are written however short the name is, and the
    // buffer must have room for them.
    std::strncpy(into, found.name.c_str(), 127);
    return {};
}

void scripted_dos::set_transfer_area(void* area) {
    meet("1Ah", "");
    // Only the address is kept. It must be set before find_first() succeeds, and the memory must
    // live until then.
    transfer_area_ = area;
}

scripted_dos::answer scripted_dos::find_first(const char* pattern, std::uint16_t attributes) {
    const std::optional<fault> planned_here = meet("4Eh", subject_of(pattern));
    if (const auto failure = failure_planned(planned_here)) return *failure;
    // The pattern is looked up as one plain name: '*' and '?' stand only for themselves.
    const resolved found = resolve(pattern);
    if (found.name.empty() || (found.error != 0 && found.error != dos::path_not_found))
        return error(found.error);
    if (found.error != 0) return error(dos::path_not_found);
    // A drive's root is in no directory: find first finds no entry of it.
    if (found.name.size() == 3) return error(dos::no_more_files);
    found_entry entry{};
    // Both separators are needed, since a device's name is "C:/NUL" and a file's "C:\IN.TXT".
    const std::string last = found.name.substr(found.name.find_last_of("\\/") + 1);
    // At most 12 characters go in, and the entry began as zeros, so the name ends in a zero.
    std::strncpy(entry.name.data(), last.c_str(), entry.name.size() - 1);
    if (found.device_bits != 0) {
        entry.attributes = dos::device;
    } else if (directories.contains(found.name) && (attributes & dos::directory) != 0) {
        entry.attributes = dos::directory;
    } else if (const auto it = files.find(found.name);
               it != files.end() && (it->second.attributes & ~attributes & 0x06) == 0) {
        // The mask 0x06 holds the hidden and system bits: a file with one of them is found only if
        // the caller asked for that bit. A hidden file (0x02) searched with 0 is missed, with 0x02
        // found; a read-only one needs no asking.
        entry.attributes = static_cast<std::uint8_t>(it->second.attributes);
        const auto size = static_cast<std::uint32_t>(it->second.bytes.size());
        std::memcpy(entry.size.data(), &size, sizeof size);
    } else {
        return error(finds_no_more_files ? dos::no_more_files : dos::file_not_found);
    }
    // Reached only on success, so a failed search leaves the caller's area as it was.
    std::memcpy(transfer_area_, &entry, sizeof entry);
    return {};
}

dos::parse_answer scripted_dos::parse_file_name(const char* name, char* control_block) {
    const std::optional<fault> planned_here = meet("29h", name);
    // Byte 0 is the drive, 1 to 8 the name and 9 to 11 the extension, padded with blanks. "in.txt"
    // puts "in" at 1 and "txt" at 9, its case unchanged.
    std::memset(control_block, ' ', 12);
    control_block[0] = '\0';
    const char* at = name;
    std::uint8_t result = 0;
    for (std::size_t field = 1, most = 8; !ends_a_name(*at); ++at) {
        if (*at == '.') {
            // The extension has a fixed place, however short the name was. A second dot starts it
            // over, so the C of "A.B.C" overwrites the B.
            field = 9;
            most = 3;
            continue;
        }
        if (*at == '*' || *at == '?') result = 1;
        // Characters beyond the field are dropped but still passed over, so the answer points past
        // the whole name.
        if (most > 0) {
            control_block[field++] = *at;
            --most;
        }
    }
    // Any kind of fault gives 0xFF here, after the block is filled and without touching the last
    // error.
    if (planned_here) result = 0xFF;
    return {result, at};
}

scripted_dos& the_dos() {
    // Made at the first call and kept until the program ends, so its files, handles and log carry
    // over unless they are set again.
    static scripted_dos dos;
    return dos;
}

}  // namespace layerstamp::testing

// The services themselves, as the DOS file system calls them.
namespace layerstamp::platform::dos {

using testing::the_dos;

// These functions hold no state: all of them reach the one object, so a handle given by one is
// known to the others.
answer open_file(const char* name, access mode) { return the_dos().open_file(name, mode); }
answer create_file(const char* name, std::uint16_t attributes) {
    return the_dos().create_file(name, attributes);
}
answer close_file(std::uint16_t handle) { return the_dos().close_file(handle); }
answer read_file(std::uint16_t handle, char* into, std::uint16_t count) {
    return the_dos().read_file(handle, into, count);
}
answer write_file(std::uint16_t handle, const char* from, std::uint16_t count) {
    return the_dos().write_file(handle, from, count);
}
answer seek_file(std::uint16_t handle, seek_origin origin, std::uint32_t offset) {
    return the_dos().seek_file(handle, origin, offset);
}
answer get_attributes(const char* name) { return the_dos().get_attributes(name); }
answer device_information(std::uint16_t handle) { return the_dos().device_information(handle); }
answer duplicate_onto(std::uint16_t handle, std::uint16_t onto) {
    return the_dos().duplicate_onto(handle, onto);
}
std::uint16_t extended_error() { return the_dos().extended_error(); }
answer true_name(const char* name, char* into) { return the_dos().true_name(name, into); }
void set_transfer_area(void* area) { the_dos().set_transfer_area(area); }
answer find_first(const char* pattern, std::uint16_t attributes) {
    return the_dos().find_first(pattern, attributes);
}
parse_answer parse_file_name(const char* name, char* control_block) {
    return the_dos().parse_file_name(name, control_block);
}

}  // namespace layerstamp::platform::dos
