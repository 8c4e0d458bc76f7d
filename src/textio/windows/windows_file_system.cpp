// The file system of Windows, through the Win32 API. Files are bytes: no
// text mode of a C runtime stands in between, and every translation stays in
// the text streams.
#include "textio/file_system.h"

#include <windows.h>

#include <array>
#include <optional>

namespace layerstamp::textio {
namespace {

HANDLE native(file_handle handle) { return reinterpret_cast<HANDLE>(handle.value); }

file_handle wrap(HANDLE handle) { return file_handle{reinterpret_cast<std::intptr_t>(handle)}; }

io_status kind_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: return io_status::not_found;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return io_status::refused;
    case ERROR_DIRECTORY: return io_status::directory;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE: return io_status::no_space;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return io_status::no_reader;
    default: return io_status::failed;
    }
}

// The kind and the code of the failure that GetLastError() holds.
io_result failure() {
    const DWORD error = GetLastError();
    return {kind_of(error), static_cast<int>(error)};
}

constexpr io_result success{io_status::ok, 0};
// What a read-only file or a directory met where a file was to be written.
constexpr io_result read_only_refusal{io_status::refused, ERROR_ACCESS_DENIED};
constexpr io_result directory_refusal{io_status::directory, ERROR_DIRECTORY};

// A name in the list is bytes as a DOS program wrote them, so it is read in
// the OEM code page: the byte that named a file under DOS names it here. It
// is turned in a buffer of a fixed size, so that no name can make the
// program ask for memory; a longer one names no file (empty).
class wide_name {
public:
    explicit wide_name(const char* name) {
        if (MultiByteToWideChar(CP_OEMCP, 0, name, -1, chars_.data(),
                                static_cast<int>(chars_.size())) <= 0) {
            chars_[0] = L'\0';
        }
    }
    const wchar_t* c_str() const { return chars_.data(); }

private:
    std::array<wchar_t, 1024> chars_{};
};

file_id id_of(const BY_HANDLE_FILE_INFORMATION& info) {
    return file_id::of(info.dwVolumeSerialNumber,
                       (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow);
}

// A file on disk, as its handle shows it; none for a device or a pipe.
std::optional<BY_HANDLE_FILE_INFORMATION> disk_file(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    return info;
}

bool has(const BY_HANDLE_FILE_INFORMATION& info, DWORD attributes) {
    return (info.dwFileAttributes & attributes) != 0;
}

// Others may read, write and delete a file while it is open here, as under
// DOS; a read-only file refuses an open for writing by itself, and a
// directory refuses an open without FILE_FLAG_BACKUP_SEMANTICS.
HANDLE open_shared(const wide_name& wide, DWORD access, DWORD disposition) {
    return CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

transfer_result moved(DWORD count) {
    transfer_result result;
    result.status = io_status::ok;
    result.count = count;
    return result;
}

// One call moves at most this much, which a DWORD holds.
constexpr std::size_t most_per_call = DWORD{1} << 30;

transfer_result write_one(file_handle handle, std::span<const char> bytes) {
    DWORD count = 0;
    const auto asked =
        static_cast<DWORD>(bytes.size() < most_per_call ? bytes.size() : most_per_call);
    if (!WriteFile(native(handle), bytes.data(), asked, &count, nullptr))
        return failed_with<transfer_result>(failure());
    return moved(count);
}

class windows_file_system final : public file_system {
public:
    open_result open_read(const char* name) override {
        const HANDLE handle = open_shared(wide_name(name), GENERIC_READ, OPEN_EXISTING);
        if (handle == INVALID_HANDLE_VALUE) return failed_with<open_result>(failure());
        open_result opened;
        opened.status = io_status::ok;
        opened.handle = wrap(handle);
        return opened;
    }

    // A new file is made in one call; only one that exists already (or a
    // device, which refuses CREATE_NEW) needs looking at, and may have to be
    // cut. A read-only file is not written even where the system would let
    // it (as Wine does for root).
    open_result open_write(const char* name) override {
        const wide_name wide(name);
        open_result opened;
        opened.status = io_status::ok;
        const HANDLE made = open_shared(wide, GENERIC_WRITE, CREATE_NEW);
        if (made != INVALID_HANDLE_VALUE) {
            opened.handle = wrap(made);
            opened.created = true;
            return opened;
        }
        const HANDLE handle = open_shared(wide, GENERIC_WRITE, OPEN_ALWAYS);
        if (handle == INVALID_HANDLE_VALUE) return failed_with<open_result>(failure());
        opened.handle = wrap(handle);
        opened.existing = file_identity::not_a_file();
        if (const auto info = disk_file(handle)) {
            if (has(*info, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
                CloseHandle(handle);
                return failed_with<open_result>(
                    has(*info, FILE_ATTRIBUTE_DIRECTORY) ? directory_refusal : read_only_refusal);
            }
            opened.existing = file_identity::of(id_of(*info));
            opened.has_content = info->nFileSizeHigh != 0 || info->nFileSizeLow != 0;
        }
        return opened;
    }

    // Opened for no access at all, a file that may not be read still shows
    // which file it is; a directory too.
    entry look(const char* name) override {
        const HANDLE handle = CreateFileW(
            wide_name(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return failed_with<entry>(failure());
        const auto info = disk_file(handle);
        CloseHandle(handle);
        entry found;
        found.status = io_status::ok;
        found.identity = file_identity::not_a_file();
        found.may_read = true;
        found.may_write = true;
        if (info) {
            found.identity = file_identity::of(id_of(*info));
            found.kind =
                has(*info, FILE_ATTRIBUTE_DIRECTORY) ? entry_kind::directory : entry_kind::file;
            found.may_read = found.kind == entry_kind::file;
            found.may_write = !has(*info, FILE_ATTRIBUTE_READONLY);
        }
        return found;
    }

    // A device or a pipe is no file that another name could lead to.
    identity identify(file_handle handle, const char*) override {
        identity found;
        found.status = io_status::ok;
        found.id = file_identity::not_a_file();
        if (const auto info = disk_file(native(handle))) {
            found.id = file_identity::of(id_of(*info));
            found.directory = has(*info, FILE_ATTRIBUTE_DIRECTORY);
        }
        return found;
    }

    io_result cut(file_handle handle) override {
        const LARGE_INTEGER start{};
        if (!SetFilePointerEx(native(handle), start, nullptr, FILE_BEGIN) ||
            !SetEndOfFile(native(handle))) {
            return failure();
        }
        return success;
    }

    transfer_result read(file_handle handle, std::span<char> into) override {
        DWORD count = 0;
        const auto asked =
            static_cast<DWORD>(into.size() < most_per_call ? into.size() : most_per_call);
        if (ReadFile(native(handle), into.data(), asked, &count, nullptr)) return moved(count);
        // A pipe whose writer has gone has ended, which is no error.
        if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF)
            return moved(0);
        return failed_with<transfer_result>(failure());
    }

    // Files have no gathering write here, so `second` follows in a call of
    // its own once `first` has gone whole; a failure of that call is left
    // for the next write to meet.
    transfer_result write(file_handle handle, std::span<const char> first,
                          std::span<const char> second) override {
        const transfer_result written = write_one(handle, first);
        if (!written.ok() || written.count < first.size() || second.empty()) return written;
        const transfer_result rest = write_one(handle, second);
        return moved(static_cast<DWORD>(first.size() + (rest.ok() ? rest.count : 0)));
    }

    io_result close(file_handle handle) override {
        return CloseHandle(native(handle)) ? success : failure();
    }

    standard_output_info standard_output() override {
        const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return {};  // started without one
        DWORD mode = 0;
        standard_output_info info{wrap(handle), GetConsoleMode(handle, &mode) != 0,
                                  file_identity::not_a_file()};
        if (const auto file = disk_file(handle)) info.file = file_identity::of(id_of(*file));
        return info;
    }

    file_handle standard_error() override {
        const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE ? file_handle{} : wrap(handle);
    }
};

}  // namespace

// The system's message for an error, without the line end and the full
// stop that end it.
std::string_view system_words(int code, std::span<char> room) {
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                       room.data(), static_cast<DWORD>(room.size()), nullptr);
    std::string_view words(room.data(), length);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.' ||
                              words.back() == ' '))
        words.remove_suffix(1);
    return words;
}

io_result system_failure(io_status status) {
    switch (status) {
    case io_status::ok: return {status, 0};
    case io_status::not_found: return {status, ERROR_FILE_NOT_FOUND};
    case io_status::refused: return {status, ERROR_ACCESS_DENIED};
    case io_status::directory: return {status, ERROR_DIRECTORY};
    case io_status::no_space: return {status, ERROR_DISK_FULL};
    case io_status::no_reader: return {status, ERROR_BROKEN_PIPE};
    case io_status::interrupted: return {status, ERROR_OPERATION_ABORTED};
    case io_status::failed: break;
    }
    return {status, 0};  // no kind of its own: the system gives no one reason
}

file_system& system_file_system() {
    static windows_file_system instance;
    return instance;
}

}  // namespace layerstamp::textio
