// The typed Win32 calls over the Win32 API itself.
#include "windows_calls.h"

#include <windows.h>

#include <cstring>

namespace layerstamp::platform::win {
namespace {

// `wide` below casts between pointers to two distinct types, which can work only while both are
// units of one size.
static_assert(sizeof(wchar_t) == sizeof(wide_char), "WCHAR is a UTF-16 unit");
// The header spells these numbers out, so that its users need no windows.h; a number that differs
// from the system's stops the build here.
static_assert(ERROR_FILE_NOT_FOUND == file_not_found && ERROR_PATH_NOT_FOUND == path_not_found &&
              ERROR_ACCESS_DENIED == access_denied && ERROR_WRITE_PROTECT == write_protect &&
              ERROR_SHARING_VIOLATION == sharing_violation &&
              ERROR_LOCK_VIOLATION == lock_violation && ERROR_HANDLE_EOF == handle_eof &&
              ERROR_HANDLE_DISK_FULL == handle_disk_full && ERROR_BAD_NETPATH == bad_netpath &&
              ERROR_FILE_EXISTS == file_exists && ERROR_BROKEN_PIPE == broken_pipe &&
              ERROR_DISK_FULL == disk_full && ERROR_INVALID_NAME == invalid_name &&
              ERROR_FILE_TOO_LARGE == file_too_large && ERROR_NO_DATA == no_data &&
              ERROR_DIRECTORY == directory_name_invalid);
// `file_information_of` hands the attributes on as the system's raw bits, so the header's masks
// must be the same bits.
static_assert(FILE_ATTRIBUTE_READONLY == read_only && FILE_ATTRIBUTE_DIRECTORY == directory);

HANDLE native(handle file) { return reinterpret_cast<HANDLE>(file); }
const wchar_t* wide(const wide_char* text) { return reinterpret_cast<const wchar_t*>(text); }
wchar_t* wide(wide_char* text) { return reinterpret_cast<wchar_t*>(text); }

}  // namespace

handle create_file(const wide_char* name, access mode, disposition how, bool any_kind) {
    // `access::none` asks for 0, no right to the contents, which still lets the handle be asked
    // which file it is on.
    const DWORD wanted = mode == access::read    ? GENERIC_READ
                         : mode == access::write ? GENERIC_WRITE
                                                 : 0;
    const DWORD creation = how == disposition::create_new    ? CREATE_NEW
                           : how == disposition::open_always ? OPEN_ALWAYS
                                                             : OPEN_EXISTING;
    // A failure comes back as INVALID_HANDLE_VALUE, which the cast turns into -1, the header's
    // `invalid_handle`; 0 is not the failure here.
    return reinterpret_cast<handle>(CreateFileW(
        wide(name), wanted, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        creation, any_kind ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool close_handle(handle file) { return CloseHandle(native(file)) != 0; }

// FILE_TYPE_UNKNOWN is also what a failure gives, which only the last
// error tells apart.
file_type type_of(handle file) {
    // A success need not reset the last error, so one left by an earlier call would make a handle
    // of unknown type look like a failed call.
    SetLastError(NO_ERROR);
    const DWORD type = GetFileType(native(file));
    if (type == FILE_TYPE_DISK) return file_type::disk;
    return type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR ? file_type::unknown
                                                                   : file_type::other;
}

bool file_information_of(handle file, file_information& into) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(native(file), &info)) return false;
    into.attributes = info.dwFileAttributes;
    into.volume = info.dwVolumeSerialNumber;
    // The high half is widened before the shift, as a DWORD cannot be shifted by 32: high 1 and
    // low 2 give 4294967298.
    into.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    into.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    return true;
}

bool file_number_of(handle file, std::uint64_t& number) {
    FILE_ID_INFO info{};
    if (!GetFileInformationByHandleEx(native(file), FileIdInfo, &info, sizeof info)) return false;
    // The identifier is an array of 16 bytes, of which the first eight become the number.
    std::memcpy(&number, info.FileId.Identifier, sizeof number);
    return true;
}

bool read_file(handle file, char* into, std::uint32_t count, std::uint32_t& moved) {
    DWORD got = 0;
    const bool read = ReadFile(native(file), into, count, &got, nullptr) != 0;
    // The count is passed on after a failure too. A read that succeeds with 0 moved is how a disk
    // file's end shows.
    moved = got;
    return read;
}

bool write_file(handle file, const char* from, std::uint32_t count, std::uint32_t& moved) {
    DWORD put = 0;
    const bool written = WriteFile(native(file), from, count, &put, nullptr) != 0;
    moved = put;
    return written;
}

bool seek_to(handle file, std::uint64_t offset) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(native(file), to, nullptr, FILE_BEGIN) != 0;
}

// The end is set at the file's current pointer, so a caller that empties a file has to seek to 0
// first.
bool set_end_of_file(handle file) { return SetEndOfFile(native(file)) != 0; }

// The next Win32 call may overwrite this value, so it is to be read before anything else, even
// closing a handle.
std::uint32_t last_error() { return GetLastError(); }

handle standard_handle(standard which) {
    return reinterpret_cast<handle>(
        GetStdHandle(which == standard::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE));
}

bool is_console(handle file) {
    DWORD mode = 0;
    return GetConsoleMode(native(file), &mode) != 0;
}

std::uint32_t console_output_code_page(handle) { return GetConsoleOutputCP(); }

namespace {
void (*interrupt_handler)() = nullptr;

// Each kind of control event is taken alike. TRUE says that it was dealt with, so the system's own
// handler does not end the process: the handler called here has to.
BOOL WINAPI on_control(DWORD) {
    interrupt_handler();
    return TRUE;
}
}  // namespace

bool on_console_interrupt(void (*handler)()) {
    // Set before the registration, since an event may arrive on another thread as soon as that is
    // made, and `on_control` calls the pointer unchecked.
    interrupt_handler = handler;
    return SetConsoleCtrlHandler(on_control, TRUE) != 0;
}

void exit_process(std::uint32_t status) { ExitProcess(status); }

int name_to_wide(name_code_page page, const char* name, wide_char* into, int room) {
    // The length -1 takes in the NUL, so "a.txt" gives 6 and an empty name 1, which leaves 0 to
    // mean failure alone.
    if (page == name_code_page::utf8)
        return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide(into), room);
    return MultiByteToWideChar(CP_OEMCP, 0, name, -1, wide(into), room);
}

int ansi_to_wide(const char* word, wide_char* into, int room) {
    return MultiByteToWideChar(CP_ACP, 0, word, -1, wide(into), room);
}

int utf8_to_wide(const char* text, int length, wide_char* into, int room) {
    // With a length given, no NUL is added: the caller has to go by the count returned.
    return MultiByteToWideChar(CP_UTF8, 0, text, length, wide(into), room);
}

bool write_console(handle console, const wide_char* text, std::uint32_t count,
                   std::uint32_t& written) {
    DWORD done = 0;
    const BOOL wrote = WriteConsoleW(native(console), wide(text), count, &done, nullptr);
    written = done;
    return wrote != 0;
}

int wide_to_oem(const wide_char* text, char* into, int room) {
    // The count takes in the NUL: "C:\A" gives 5, and the caller takes one off for the text's
    // length.
    return WideCharToMultiByte(CP_OEMCP, 0, wide(text), -1, into, room, nullptr, nullptr);
}

std::uint32_t full_path_name(const wide_char* name, wide_char* into, std::uint32_t room) {
    // A path that fits gives its length without the NUL, one that does not the room with it: in
    // 1024 units, 1023 is a success, and a path of 1024 gives 1025. Hence a result not below
    // `room` means nothing usable was formed.
    return GetFullPathNameW(wide(name), room, wide(into), nullptr);
}

void to_upper(wide_char* text, std::uint32_t length) { CharUpperBuffW(wide(text), length); }

std::uint32_t message_of(std::uint32_t code, char* into, std::uint32_t room) {
    // Some system messages hold inserts such as %1; no arguments are passed for them, so they have
    // to be left as they stand.
    return FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                          MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), into, room, nullptr);
}

}  // namespace layerstamp::platform::win
