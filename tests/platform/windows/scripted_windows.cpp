// The scripted Windows: each call answers as Win32 does, with its error
// codes and its words, unless the planned fault is its call.
#include "scripted_windows.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

namespace layerstamp::testing {
namespace {

namespace win = platform::win;

// The two standard handles are fixed keys of handles_. Neither may be 0, which standard_handle
// gives when there is no such handle.
constexpr win::handle output_handle = 1;
constexpr win::handle error_handle = 2;
constexpr std::uint32_t invalid_handle_error = 6;
constexpr std::uint32_t insufficient_buffer = 122;
constexpr std::uint32_t invalid_function = 1;
// Reported for every file and directory alike, so two files can be told apart by their index
// alone.
constexpr std::uint32_t volume = 7;

// What GetLastError() gives, which each thread has of its own.
thread_local std::uint32_t last_error_value = 0;

// Left by name_to_wide when a name is not well-formed UTF-8.
constexpr std::uint32_t no_unicode_translation = 1113;

// Code page 437, as Windows maps its bytes above 127: the OEM code page of
// an English Windows, and of Wine in the C locale.
constexpr std::u16string_view cp437_high =
    u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
// The table is indexed by byte - 0x80, so one character lost or added would shift all that follow
// it. The no-break space at its end, byte 0xFF, is escaped because it could not be seen in the
// source.
static_assert(cp437_high.size() == 128);

// Total: every byte has a unit, so this conversion cannot fail. Byte 0x82 takes index 2 of the
// table, é.
std::u16string from_cp437(std::string_view bytes) {
    std::u16string units;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        units += byte < 0x80 ? static_cast<char16_t>(byte) : cp437_high[byte - 0x80];
    }
    return units;
}

// Each unit that code page 437 has no byte for becomes '?', as
// WideCharToMultiByte's default character.
std::string to_cp437(std::u16string_view units) {
    std::string bytes;
    for (const char16_t unit : units) {
        const std::size_t high = cp437_high.find(unit);
        bytes += unit < 0x80                         ? static_cast<char>(unit)
                 : high != std::u16string_view::npos ? static_cast<char>(0x80 + high)
                                                     : '?';
    }
    return bytes;
}

// UTF-8 as Windows reads it: no character in more bytes than it needs, no
// surrogate, none above U+10FFFF. Strict, a byte that begins no character
// fails the whole; else it stands as U+FFFD.
std::optional<std::u16string> from_utf8(std::string_view bytes, bool strict) {
    std::u16string units;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        // 0xC0 and 0xC1 are left out because they could only begin a character written in more
        // bytes than it needs. 0 marks a byte that can begin nothing, such as a stray continuation
        // byte.
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        // The shift keeps just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four. For é, C3 A9, the lead gives 3 and the loop makes (3 << 6) | 0x29
        // = 0xE9.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        // The length check must come before the loop, which reads bytes[at + i] without a check of
        // its own.
        bool whole = length != 0 && at + length <= bytes.size();
        for (std::size_t i = 1; whole && i < length; ++i) {
            const auto next = static_cast<unsigned char>(bytes[at + i]);
            whole = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // The least value that needs this many bytes. E0 80 80 decodes to 0, below 0x800, and is
        // refused. One-byte characters are exempt from the test below, so the value they get here
        // does not matter.
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        whole = whole && (length == 1 || c >= least) && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        if (!whole) {
            if (strict) return std::nullopt;
            units += u'\uFFFD';
            // Only the one byte is passed over, and reading starts again at the next: E0 80 80
            // gives three U+FFFD, not one.
            ++at;
            continue;
        }
        if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D, and its lower
            // ten, 0x200, give 0xDE00.
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
        at += length;
    }
    return units;
}

std::string to_utf8(std::u16string_view units) {
    std::string bytes;
    for (std::size_t at = 0; at < units.size(); ++at) {
        char32_t c = units[at];
        if (c >= 0xD800 && c <= 0xDBFF && at + 1 < units.size()) {
            // The reverse of the split in from_utf8: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // U+1F600. The ++at takes the second unit, so the loop does not meet it again.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++at] - 0xDC00);
        }
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // For ₧, U+20A7, the three bytes are E2 82 A7.
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (c >> 18));
            bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

// The scripted Windows keeps its names in UTF-8.
std::string narrow(const win::wide_char* text) { return to_utf8(text); }

// Puts `units` and a NUL into `into`, as a call that fills a buffer does;
// the units put, with the NUL, or 0 and ERROR_INSUFFICIENT_BUFFER.
int put_units(std::u16string_view units, win::wide_char* into, int room, bool with_nul);

// Only ASCII letters are folded: the scripted volume compares the others
// as they are, where NTFS would fold them by its table (É and é are one).
std::string capitals(std::string text) {
    // Works on bytes, which is sound for UTF-8: every byte of a character past ASCII is above 127
    // and so is never taken for a letter or a slash.
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // After this a path has one kind of separator, and full_path splits at the backslash
        // alone.
        if (c == '/') c = '\\';
    }
    return text;
}

// A device name in any directory and with any extension, as Windows takes
// it: NUL and CON are there; others of their names are absent.
bool is_device_name(std::string_view last) {
    // Expects capitals, as full_path passes them. "NUL.TXT" has the stem "NUL" and is a device;
    // "NULL" is not. With no dot, find gives npos and the whole name is the stem.
    const std::string_view stem = last.substr(0, last.find('.'));
    for (const std::string_view device : {"NUL", "CON", "PRN", "AUX", "COM1", "COM9", "LPT1"}) {
        if (stem == device) return true;
    }
    return false;
}

// The path must hold a backslash. A slash at index 2 is the root's own and is kept: "C:\WORK"
// gives "C:\", while "C:\WORK\IN.TXT" gives "C:\WORK".
std::string parent_of(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == 2 ? path.substr(0, 3) : path.substr(0, slash);
}

// What FormatMessageA gives for the errors the sweeps raise.
std::string_view message_words(std::uint32_t code) {
    switch (code) {
    case 2: return "The system cannot find the file specified.\r\n";
    case 3: return "The system cannot find the path specified.\r\n";
    case 4: return "The system cannot open the file.\r\n";
    case 5: return "Access is denied.\r\n";
    case 6: return "The handle is invalid.\r\n";
    case 23: return "Data error (cyclic redundancy check).\r\n";
    case 32:
        return "The process cannot access the file because it is being used by another "
               "process.\r\n";
    case 38: return "Reached the end of the file.\r\n";
    case 109: return "The pipe has been ended.\r\n";
    case 112: return "There is not enough space on the disk.\r\n";
    case 123: return "The filename, directory name, or volume label syntax is incorrect.\r\n";
    case 1117: return "The request could not be performed because of an I/O device error.\r\n";
    // Errors with no words here, such as 122 and 1113, make message_of return 0, so a caller has
    // to do without a text. A sweep that raises a new error needs its words added above.
    default: return "";
    }
}

// `room` counts units, and nothing is written when it is too small. "in.txt" with its NUL needs 7:
// a room of 6 gives 0 and error 122. An empty text without a NUL also gives 0, but leaves the last
// error alone.
int put_units(std::u16string_view units, win::wide_char* into, int room, bool with_nul) {
    const std::size_t needed = units.size() + (with_nul ? 1 : 0);
    if (needed > static_cast<std::size_t>(room)) {
        last_error_value = insufficient_buffer;
        return 0;
    }
    std::copy(units.begin(), units.end(), into);
    if (with_nul) into[units.size()] = 0;
    return static_cast<int>(needed);
}

}  // namespace

// Both start as console handles that can be written and not read. The second field tells them
// apart, 1 for output and 2 for errors, and 0 there means no console.
scripted_windows::scripted_windows() {
    handles_[output_handle] = {"CON", 1, false, true};
    handles_[error_handle] = {"CON", 2, false, true};
}

scripted_windows::stored_file& scripted_windows::add(const std::string& name,
                                                     const std::string& bytes,
                                                     std::uint32_t attributes) {
    stored_file& made = files[full_path(name)];
    // Replaces whatever the name held, attributes and sharing included, and takes a new index: a
    // file added twice counts as a different file the second time. The directory is not checked,
    // unlike in create_file.
    made = {bytes, attributes, next_index_++, false, std::nullopt, false};
    return made;
}

std::map<std::string, std::string> scripted_windows::contents() const {
    std::map<std::string, std::string> all;
    // Cuts the eight characters of "C:\WORK\" from each path, so it is for tests whose files all
    // lie there: "C:\WORK\IN.TXT" is given as "IN.TXT".
    for (const auto& [path, f] : files) all[path.substr(std::strlen("C:\\WORK\\"))] = f.bytes;
    return all;
}

// Handles on the console are left out, so the two standard ones do not count at the start. A
// redirected standard output has console 0 and does count until it is closed.
std::size_t scripted_windows::open_handles() const {
    return static_cast<std::size_t>(std::count_if(
        handles_.begin(), handles_.end(), [](const auto& h) { return h.second.console == 0; }));
}

void scripted_windows::redirect_output(const std::string& name) {
    const std::string path = full_path(name);
    // A file that is already there keeps its bytes and its index; only a missing one is made.
    if (!files.contains(path)) files[path] = {"", 0, next_index_++, false, std::nullopt, false};
    // While the output goes to the file, create_file lets others open it to read and refuses a
    // write with a sharing violation.
    files.at(path).held_sharing = share_read;
    // Writes begin at position 0. The last field makes file_information_of refuse this handle
    // while file_number_of still answers for it, so the file can be recognised by its number
    // alone.
    handles_[output_handle] = {path, 0, false, true, 0, true};
}

// From here on standard_handle gives 0 for this one, and any use of its old number meets an
// invalid handle.
void scripted_windows::close_standard(win::standard which) {
    handles_.erase(which == win::standard::output ? output_handle : error_handle);
}

// The full path of a name, in capitals; empty for a name Windows takes in
// none, "?" for a drive that is not there.
std::string scripted_windows::full_path(const std::string& name) const {
    // Every lookup in `files` and `directories` goes by this form, so two spellings of a file must
    // end in the same string: "sub\..\in.txt" and "C:IN.TXT" both give "C:\WORK\IN.TXT". It only
    // works on the text and does not ask whether the path exists.
    std::string path = capitals(name);
    if (path.empty() || path.find_first_of("<>\"|?*") != std::string::npos) return {};
    std::string whole = "C:\\WORK";
    if (path.size() >= 2 && path[1] == ':') {
        // Callers test for "?" before they use the path. No real path can be "?", since the check
        // above refuses that character in a name.
        if (path[0] != 'C') return "?";
        path.erase(0, 2);
        // A drive without a slash is relative to that drive's working directory: "C:IN.TXT"
        // becomes "\WORK\IN.TXT".
        if (!path.starts_with('\\')) path = "\\WORK\\" + path;
    }
    // A rooted path drops the working directory. The root is kept as "C:" without its slash,
    // because each part below brings its own.
    if (path.starts_with('\\')) whole = "C:";
    std::vector<std::string> parts;
    for (std::size_t from = 0; from <= path.size();) {
        std::size_t to = path.find('\\', from);
        if (to == std::string::npos) to = path.size();
        std::string part = path.substr(from, to - from);
        from = to + 1;
        // Leading and doubled backslashes give empty parts, which mean nothing in a path.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // One step up, and none above the root: from "C:\WORK" parent_of gives "C:\", which
            // goes back to the slashless "C:", and there a further ".." changes nothing.
            if (whole.size() > 2) whole = parent_of(whole) == "C:\\" ? "C:" : parent_of(whole);
            continue;
        }
        while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
        whole += "\\" + part;
    }
    const std::string last = whole.substr(whole.rfind('\\') + 1);
    // The directory and the extension are dropped, so "sub\nul.txt" gives "\\.\NUL". Callers know
    // a device by the "\\.\" prefix.
    if (is_device_name(last)) return "\\\\.\\" + last.substr(0, last.find('.'));
    return whole.size() == 2 ? "C:\\" : whole;
}

std::optional<scripted_windows::fault> scripted_windows::meet(const std::string& call,
                                                              const std::string& subject) {
    // Logged before anything can fail, so a call that is refused is still counted. The first call
    // has number 1, its index in `calls` plus one.
    calls.push_back(call + " " + subject);
    done_for.push_back(doing);
    // A run that goes on and on (a retry that never ends) is failed.
    constexpr std::size_t most_calls = 20'000;
    // Past the limit every further call fails, not just one, so that even a loop that retries gets
    // errors to stop on.
    if (calls.size() > most_calls) {
        runaway = true;
        return fault{calls.size(), fault_kind::error, 31};  // a device attached is not working
    }
    // The size is at least 1 here, so a plan for call 0 never matches. A fault strikes one call
    // only; when the run makes the call again, it has a new number and goes through.
    if (planned.call != calls.size()) return std::nullopt;
    return planned;
}

// Whether the planned fault fails this call, leaving its error as the last.
bool scripted_windows::failed(const std::optional<fault>& planned_here) {
    // False for the short and empty transfers too: the calls that move data see those in the
    // returned fault and cut their count, and the other calls go on as if nothing were planned.
    if (!planned_here || planned_here->kind != fault_kind::error) return false;
    last_error_value = planned_here->error;
    return true;
}

// For the log only. It leaves the last error as it was, unlike entry_of, so it can be called ahead
// of a fault even on a closed handle.
std::string scripted_windows::subject_of(win::handle file) const {
    const auto it = handles_.find(file);
    if (it == handles_.end()) return "closed";
    if (it->second.console != 0) return it->second.console == 1 ? "output" : "errors";
    return it->second.path;
}

// Null for a closed or unknown handle, with the error already set, so callers need only return
// their failure.
scripted_windows::open_entry* scripted_windows::entry_of(win::handle file) {
    const auto it = handles_.find(file);
    if (it == handles_.end()) {
        last_error_value = invalid_handle_error;
        return nullptr;
    }
    return &it->second;
}

win::handle scripted_windows::create_file(const win::wide_char* name, win::access mode,
                                          win::disposition how, bool any_kind) {
    const std::string path = full_path(narrow(name));
    const char* const kind = mode == win::access::none                ? "CreateFileW/none"
                             : mode == win::access::read              ? "CreateFileW/read"
                             : how == win::disposition::create_new    ? "CreateFileW/new"
                             : how == win::disposition::open_existing ? "CreateFileW/write-existing"
                                                                      : "CreateFileW/write";
    // The fault is met before any file is touched: a create that fails by plan leaves no file
    // behind.
    if (failed(meet(kind, path))) return win::invalid_handle;
    const auto refuse = [&](std::uint32_t error) {
        last_error_value = error;
        return win::invalid_handle;
    };
    // Must come before the next test: full_path is empty both for an empty name and for one with
    // forbidden characters, and the two have different errors.
    if (narrow(name).empty()) return refuse(win::path_not_found);
    if (path.empty()) return refuse(win::invalid_name);
    if (path == "?") return refuse(win::path_not_found);
    // Access `none` sets neither flag, so such a handle can be asked about but not read or
    // written.
    open_entry entry{path, 0, mode == win::access::read, mode == win::access::write};
    if (path.starts_with("\\\\.\\")) {
        // Marks the handle as the console's, so what is written to it lands in standard_output.
        if (path == "\\\\.\\CON") entry.console = 1;
        if (path != "\\\\.\\NUL" && path != "\\\\.\\CON") return refuse(win::file_not_found);
        // A device is there already, so it can be opened but never made new.
        if (how == win::disposition::create_new) return refuse(win::file_exists);
    } else if (directories.contains(path)) {
        if (!any_kind) return refuse(win::access_denied);
    } else if (!directories.contains(parent_of(path))) {
        // Files are made only in a directory that exists; a missing one gives "path not found",
        // not "file not found".
        return refuse(win::path_not_found);
    } else if (const auto it = files.find(path); it != files.end()) {
        if (how == win::disposition::create_new) return refuse(win::file_exists);
        // Asking for no access passes this check, the sharing check and the read-only check below,
        // so a file that cannot be opened for its data can still be looked at.
        if (mode != win::access::none && it->second.unreadable) return refuse(win::access_denied);
        if (const std::optional<std::uint32_t> shared = it->second.held_sharing;
            shared && ((mode == win::access::read && (*shared & share_read) == 0) ||
                       (mode == win::access::write && (*shared & share_write) == 0)))
            return refuse(win::sharing_violation);
        if (mode == win::access::write && (it->second.attributes & win::read_only) != 0 &&
            !writes_read_only_files)
            return refuse(win::access_denied);
    } else if (how == win::disposition::open_existing) {
        return refuse(win::file_not_found);
    } else {
        // Reached for any disposition but open_existing. An existing file keeps its bytes
        // whichever way it is opened: emptying it takes seek_to and set_end_of_file.
        files[path] = {"", 0, next_index_++, false, std::nullopt, false};
    }
    const win::handle made = next_handle_;
    // Numbers only go up and are not used again, so a handle used after its close is found out
    // instead of reaching a newer file.
    next_handle_ += 4;
    handles_[made] = entry;
    return made;
}

bool scripted_windows::close_handle(win::handle file) {
    // The subject has to be taken while the entry is still there; after the erase it would be
    // logged as "closed".
    const bool fails = failed(meet("CloseHandle", subject_of(file)));
    if (entry_of(file) == nullptr) return false;
    handles_.erase(file);  // a close that fails closes the handle all the same
    return !fails;
}

win::file_type scripted_windows::type_of(win::handle file) {
    if (failed(meet("GetFileType", subject_of(file)))) return win::file_type::unknown;
    const open_entry* entry = entry_of(file);
    if (entry == nullptr) return win::file_type::unknown;
    // The standard consoles have the path "CON" without the device prefix, so they are known by
    // their console number. A stored file marked as a pipe is also not a disk file.
    const bool device = entry->path.starts_with("\\\\.\\") || entry->console != 0 ||
                        (files.contains(entry->path) && files.at(entry->path).pipe);
    return device ? win::file_type::other : win::file_type::disk;
}

bool scripted_windows::file_information_of(win::handle file, win::file_information& into) {
    if (failed(meet("GetFileInformationByHandle", subject_of(file)))) return false;
    const open_entry* entry = entry_of(file);
    if (entry == nullptr) return false;
    // A redirected output refuses this call with an invalid handle; a caller that needs the file's
    // identity has to go to file_number_of.
    if (entry->only_its_number) {
        last_error_value = invalid_handle_error;
        return false;
    }
    if (directories.contains(entry->path)) {
        // Directories have no index of their own, so a hash of the path serves: the same directory
        // gives the same number at each call.
        into = {win::directory, volume, std::hash<std::string>{}(entry->path), 0};
        return true;
    }
    const stored_file& f = files.at(entry->path);
    into = {f.attributes, volume, f.index, f.bytes.size()};
    return true;
}

bool scripted_windows::file_number_of(win::handle file, std::uint64_t& number) {
    if (failed(meet("GetFileInformationByHandleEx", subject_of(file)))) return false;
    const open_entry* entry = entry_of(file);
    // Only stored files have a number. Devices, consoles and directories are refused with
    // invalid_function, as is a closed handle, whose error from entry_of is overwritten here.
    if (entry == nullptr || !files.contains(entry->path)) {
        last_error_value = invalid_function;
        return false;
    }
    number = files.at(entry->path).index;
    return true;
}

bool scripted_windows::read_file(win::handle file, char* into, std::uint32_t count,
                                 std::uint32_t& moved) {
    // Set before anything can fail, so that a caller never sees a stale count.
    moved = 0;
    const std::optional<fault> planned_here = meet("ReadFile", subject_of(file));
    if (failed(planned_here)) return false;
    open_entry* entry = entry_of(file);
    if (entry == nullptr) return false;
    if (!entry->reads) {
        last_error_value = win::access_denied;
        return false;
    }
    // Success with nothing moved is how the end of a file is told, so the null device reads as an
    // empty file.
    if (entry->path == "\\\\.\\NUL") return true;
    const std::string& bytes = files.at(entry->path).bytes;
    // The inner min keeps the subtraction from wrapping when a seek has left the position past the
    // end: the count is then 0, the end of the file.
    std::size_t n =
        std::min<std::size_t>(count, bytes.size() - std::min(entry->position, bytes.size()));
    // The half is rounded up, 5 to 3 and 1 to 1, so a short read of data still moves something and
    // is not taken for the end of the file.
    if (planned_here) n = (n + 1) / 2;
    std::copy_n(bytes.data() + entry->position, n, into);
    entry->position += n;
    moved = static_cast<std::uint32_t>(n);
    return true;
}

bool scripted_windows::write_file(win::handle file, const char* from, std::uint32_t count,
                                  std::uint32_t& moved) {
    moved = 0;
    const std::optional<fault> planned_here = meet("WriteFile", subject_of(file));
    if (failed(planned_here)) return false;
    open_entry* entry = entry_of(file);
    if (entry == nullptr) return false;
    if (!entry->writes) {
        last_error_value = win::access_denied;
        return false;
    }
    std::size_t n = count;
    // Both kinds succeed, and only `moved` tells: no_transfer takes nothing, and a short one takes
    // half, rounded up, so 7 bytes become 4.
    if (planned_here) n = planned_here->kind == fault_kind::no_transfer ? 0 : (n + 1) / 2;
    moved = static_cast<std::uint32_t>(n);
    if (entry->console != 0) {
        // What the console shows, in UTF-8: the bytes as its code page reads them.
        const std::string_view bytes(from, n);
        (entry->console == 1 ? standard_output : standard_error) +=
            console_code_page == win::utf8_code_page ? std::string(bytes)
                                                     : to_utf8(from_cp437(bytes));
    } else if (entry->path != "\\\\.\\NUL") {
        std::string& bytes = files.at(entry->path).bytes;
        // Grows the file and never shrinks it: two bytes written at the start of "kept" leave
        // four, so old text stays behind the new until set_end_of_file cuts it. A position past
        // the end fills the gap with zeros.
        if (bytes.size() < entry->position + n) bytes.resize(entry->position + n);
        std::copy_n(from, n, bytes.begin() + static_cast<std::ptrdiff_t>(entry->position));
        entry->position += n;
    }
    return true;
}

bool scripted_windows::seek_to(win::handle file, std::uint64_t offset) {
    if (failed(meet("SetFilePointerEx", subject_of(file)))) return false;
    open_entry* entry = entry_of(file);
    if (entry == nullptr) return false;
    // Not checked against the size: as in Win32, a position past the end is allowed and changes
    // nothing until a write or set_end_of_file.
    entry->position = offset;
    return true;
}

bool scripted_windows::set_end_of_file(win::handle file) {
    if (failed(meet("SetEndOfFile", subject_of(file)))) return false;
    open_entry* entry = entry_of(file);
    if (entry == nullptr) return false;
    // Cuts or extends to the current position, so emptying a file means seeking to 0 first. On a
    // device or a console it succeeds and does nothing.
    if (files.contains(entry->path)) files.at(entry->path).bytes.resize(entry->position);
    return true;
}

win::handle scripted_windows::standard_handle(win::standard which) {
    const win::handle number = which == win::standard::output ? output_handle : error_handle;
    // Two different failures, as with GetStdHandle: invalid_handle when the call itself fails,
    // with an error set, and 0 when the process has no such handle, with the last error left
    // alone.
    if (failed(meet("GetStdHandle", which == win::standard::output ? "output" : "errors")))
        return win::invalid_handle;
    return handles_.contains(number) ? number : 0;
}

bool scripted_windows::is_console(win::handle file) {
    if (failed(meet("GetConsoleMode", subject_of(file)))) return false;
    const open_entry* entry = entry_of(file);
    // A redirected output has console 0, so it ends in the error below, which is how a caller
    // tells a file from a console.
    if (entry != nullptr && entry->console != 0) return true;
    last_error_value = invalid_handle_error;
    return false;
}

// Made once in a process, by the first run of the tests' process: it is
// no call of a run's, to be counted or made to fail.
bool scripted_windows::on_console_interrupt(void (*handler)()) {
    interrupt_handler = handler;
    return true;
}

void scripted_windows::exit_process(std::uint32_t status) {
    // The call is logged, but its fault is ignored: an exit cannot fail. Control returns to the
    // caller, and the status is kept in exited_with.
    meet("ExitProcess", "");
    exited_with = status;
}

std::uint32_t scripted_windows::console_output_code_page(win::handle console) {
    // 0 means failure, as no code page has that number. The handle serves only to name the
    // subject.
    if (failed(meet("GetConsoleOutputCP", subject_of(console)))) return 0;
    return console_code_page;
}

int scripted_windows::name_to_wide(win::name_code_page page, const char* name, win::wide_char* into,
                                   int room) {
    if (failed(meet("MultiByteToWideChar", full_path(name)))) return 0;
    const std::optional<std::u16string> units =
        page == win::name_code_page::oem ? from_cp437(name) : from_utf8(name, true);
    if (!units) {
        last_error_value = no_unicode_translation;
        return 0;
    }
    return put_units(*units, into, room, true);
}

int scripted_windows::utf8_to_wide(const char* text, int length, win::wide_char* into, int room) {
    if (failed(meet("MultiByteToWideChar", "text"))) return 0;
    // Not strict, so from_utf8 always gives a value and the dereference holds; malformed bytes
    // show as U+FFFD. The text goes by its length, and no NUL is added.
    return put_units(*from_utf8(std::string_view(text, static_cast<std::size_t>(length)), false),
                     into, room, false);
}

int scripted_windows::ansi_to_wide(const char* word, win::wide_char* into, int room) {
    if (failed(meet("MultiByteToWideChar", "word"))) return 0;
    std::u16string units;
    for (const char* c = word; *c != 0; ++c)
        units += static_cast<char16_t>(static_cast<unsigned char>(*c));
    // The unsigned cast above gives each byte the unit of the same number: 0xE9 becomes 0x00E9,
    // where a signed char would be extended to 0xFFE9.
    return put_units(units, into, room, true);
}

bool scripted_windows::write_console(win::handle console, const win::wide_char* text,
                                     std::uint32_t count, std::uint32_t& written) {
    written = 0;
    const std::optional<fault> planned_here = meet("WriteConsoleW", subject_of(console));
    if (failed(planned_here)) return false;
    open_entry* entry = entry_of(console);
    if (entry == nullptr) return false;
    // Only a console takes wide text. A redirected output fails here and has to be written as
    // bytes by write_file.
    if (entry->console == 0) {
        last_error_value = invalid_handle_error;
        return false;
    }
    // Taken to take whole characters, never half a surrogate pair: whether
    // a console of Windows may is not known.
    std::size_t n = count;
    if (planned_here) n = planned_here->kind == fault_kind::no_transfer ? 0 : (n + 1) / 2;
    // With "a", a surrogate pair and "b", four units, a short write takes (4 + 1) / 2 = 2 and
    // would end on the first half of the pair, so it takes 3.
    if (n != 0 && n < count && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) ++n;
    (entry->console == 1 ? standard_output : standard_error) +=
        to_utf8(std::u16string_view(text, n));
    // Counted in UTF-16 units, as `count` is, not in characters or in the UTF-8 bytes stored.
    written = static_cast<std::uint32_t>(n);
    return true;
}

int scripted_windows::wide_to_oem(const win::wide_char* text, char* into, int room) {
    const std::string bytes = to_cp437(text);
    if (failed(meet("WideCharToMultiByte", narrow(text)))) return 0;
    // All or nothing: a buffer with no room for the NUL is left untouched. The count given back on
    // success includes the NUL, so an empty text gives 1.
    if (bytes.size() + 1 > static_cast<std::size_t>(room)) {
        last_error_value = insufficient_buffer;
        return 0;
    }
    std::memcpy(into, bytes.c_str(), bytes.size() + 1);
    return static_cast<int>(bytes.size() + 1);
}

std::uint32_t scripted_windows::full_path_name(const win::wide_char* name, win::wide_char* into,
                                               std::uint32_t room) {
    const std::string path = full_path(narrow(name));
    if (failed(meet("GetFullPathNameW", path))) return 0;
    const std::u16string units = *from_utf8(path, false);
    // The result has two meanings, as with GetFullPathNameW: the room needed with the NUL when
    // there is too little, else the length without it. "C:\WORK\IN.TXT" has 14 units: a room of 14
    // gives 15 and writes nothing, a room of 15 gives 14.
    if (units.size() + 1 > room) return static_cast<std::uint32_t>(units.size() + 1);
    std::copy(units.begin(), units.end(), into);
    into[units.size()] = 0;
    return static_cast<std::uint32_t>(units.size());
}

// Works in place and folds ASCII letters alone, which must stay in step with capitals(), by which
// the stored names are compared. It is not logged, so no fault can be planned for it.
void scripted_windows::to_upper(win::wide_char* text, std::uint32_t length) {
    for (std::uint32_t i = 0; i < length; ++i) {
        if (text[i] >= u'a' && text[i] <= u'z') text[i] = static_cast<win::wide_char>(text[i] - 32);
    }
}

// Not logged, so it cannot be made to fail while an error is being reported. The words are cut to
// the room and get no NUL: the caller must go by the length.
std::uint32_t scripted_windows::message_of(std::uint32_t code, char* into, std::uint32_t room) {
    const std::string_view words = message_words(code);
    const std::size_t length = std::min<std::size_t>(words.size(), room);
    std::copy_n(words.data(), length, into);
    return static_cast<std::uint32_t>(length);
}

// Reading does not clear it, and neither does a call that succeeds, so it means something only
// right after a failure.
std::uint32_t scripted_windows::last_error() { return last_error_value; }

scripted_windows& the_windows() {
    static scripted_windows windows;
    return windows;
}

}  // namespace layerstamp::testing

// The calls themselves, as the Windows file system makes them: one at a
// time, as a large input is copied on two threads.
namespace layerstamp::platform::win {
namespace {

template <class Call>
auto one_at_a_time(Call call) {
    static std::mutex one;
    const std::lock_guard<std::mutex> lock(one);
    return call(testing::the_windows());
}

}  // namespace

// This function and those below hand their arguments unchanged to the member of the same name, so
// a change in what a call does belongs in the member.
handle create_file(const wide_char* name, access mode, disposition how, bool any_kind) {
    return one_at_a_time([&](auto& w) { return w.create_file(name, mode, how, any_kind); });
}
bool close_handle(handle file) {
    return one_at_a_time([&](auto& w) { return w.close_handle(file); });
}
file_type type_of(handle file) {
    return one_at_a_time([&](auto& w) { return w.type_of(file); });
}
bool file_information_of(handle file, file_information& into) {
    return one_at_a_time([&](auto& w) { return w.file_information_of(file, into); });
}
bool file_number_of(handle file, std::uint64_t& number) {
    return one_at_a_time([&](auto& w) { return w.file_number_of(file, number); });
}
bool read_file(handle file, char* into, std::uint32_t count, std::uint32_t& moved) {
    return one_at_a_time([&](auto& w) { return w.read_file(file, into, count, moved); });
}
bool write_file(handle file, const char* from, std::uint32_t count, std::uint32_t& moved) {
    return one_at_a_time([&](auto& w) { return w.write_file(file, from, count, moved); });
}
bool seek_to(handle file, std::uint64_t offset) {
    return one_at_a_time([&](auto& w) { return w.seek_to(file, offset); });
}
bool set_end_of_file(handle file) {
    return one_at_a_time([&](auto& w) { return w.set_end_of_file(file); });
}
// Goes straight to the value, which is thread_local: a thread reads the error that its own calls
// left, whatever another thread's calls have met since.
std::uint32_t last_error() { return testing::scripted_windows::last_error(); }
handle standard_handle(standard which) {
    return one_at_a_time([&](auto& w) { return w.standard_handle(which); });
}
bool is_console(handle file) {
    return one_at_a_time([&](auto& w) { return w.is_console(file); });
}

bool on_console_interrupt(void (*handler)()) {
    return one_at_a_time([&](auto& w) { return w.on_console_interrupt(handler); });
}

void exit_process(std::uint32_t status) {
    one_at_a_time([&](auto& w) {
        w.exit_process(status);
        return true;
    });
}

std::uint32_t console_output_code_page(handle console) {
    return one_at_a_time([&](auto& w) { return w.console_output_code_page(console); });
}
bool write_console(handle console, const wide_char* text, std::uint32_t count,
                   std::uint32_t& written) {
    return one_at_a_time([&](auto& w) { return w.write_console(console, text, count, written); });
}
int name_to_wide(name_code_page page, const char* name, wide_char* into, int room) {
    return one_at_a_time([&](auto& w) { return w.name_to_wide(page, name, into, room); });
}
int ansi_to_wide(const char* word, wide_char* into, int room) {
    return one_at_a_time([&](auto& w) { return w.ansi_to_wide(word, into, room); });
}
int utf8_to_wide(const char* text, int length, wide_char* into, int room) {
    return one_at_a_time([&](auto& w) { return w.utf8_to_wide(text, length, into, room); });
}
int wide_to_oem(const wide_char* text, char* into, int room) {
    return one_at_a_time([&](auto& w) { return w.wide_to_oem(text, into, room); });
}
std::uint32_t full_path_name(const wide_char* name, wide_char* into, std::uint32_t room) {
    return one_at_a_time([&](auto& w) { return w.full_path_name(name, into, room); });
}
void to_upper(wide_char* text, std::uint32_t length) {
    one_at_a_time([&](auto& w) {
        w.to_upper(text, length);
        return 0;
    });
}
std::uint32_t message_of(std::uint32_t code, char* into, std::uint32_t room) {
    return one_at_a_time([&](auto& w) { return w.message_of(code, into, room); });
}

}  // namespace layerstamp::platform::win
