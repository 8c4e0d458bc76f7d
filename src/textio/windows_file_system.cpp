// The file system of Windows, through the Win32 API. Files are bytes: no
// text mode of a C runtime stands in between, and every translation stays in
// the text streams.
#include "textio/file_system.h"

#include <windows.h>

#include <optional>
#include <string>

namespace layerstamp::textio {
namespace {

HANDLE native(file_handle handle) { return reinterpret_cast<HANDLE>(handle.value); }

file_handle wrap(HANDLE handle) { return file_handle{reinterpret_cast<std::intptr_t>(handle)}; }

io_status status_of_last_error() {
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return io_status::not_found;
    default: return io_status::failed;
    }
}

// A name in the list is bytes as a DOS program wrote them, so it is read in
// the OEM code page: the byte that named a file under DOS names it here.
std::wstring wide_name(const char* name) {
    const int size = MultiByteToWideChar(CP_OEMCP, 0, name, -1, nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, name, -1, wide.data(), size);
    wide.resize(static_cast<std::size_t>(size) - 1);
    return wide;
}

file_id id_of(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// A file on disk, as its handle shows it; none for a device or a pipe.
std::optional<BY_HANDLE_FILE_INFORMATION> disk_file(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    return info;
}

// What a name leads to, opened for no access at all, so that a file that may
// not be read still shows which file it is; a directory too. `found` is
// false when nothing is there; `info` is none for a device or a pipe.
struct looked_up {
    bool found = false;
    std::optional<BY_HANDLE_FILE_INFORMATION> info;
};

looked_up look_up(const std::wstring& wide) {
    const HANDLE handle =
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    const auto info = disk_file(handle);
    CloseHandle(handle);
    return {true, info};
}

// A device or a pipe has no identity that a file could share, so its id is
// its handle's own.
file_id id_of_handle(HANDLE handle) {
    return {~std::uint64_t{0},
            static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle))};
}

// Others may read, write and delete a file while it is open here, as under
// DOS; a read-only file refuses an open for writing by itself, and a
// directory refuses an open without FILE_FLAG_BACKUP_SEMANTICS.
HANDLE open_shared(const std::wstring& wide, DWORD access, DWORD disposition) {
    return CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

open_result failed_open() {
    open_result refused;
    refused.status = status_of_last_error();
    return refused;
}

// One call moves at most this much, which a DWORD holds.
constexpr std::size_t most_per_call = DWORD{1} << 30;

transfer_result write_one(file_handle handle, std::span<const char> bytes) {
    DWORD count = 0;
    const auto asked =
        static_cast<DWORD>(bytes.size() < most_per_call ? bytes.size() : most_per_call);
    if (WriteFile(native(handle), bytes.data(), asked, &count, nullptr))
        return {io_status::ok, count};
    return {io_status::failed, 0};
}

class windows_file_system final : public file_system {
public:
    open_result open_read(const char* name) override {
        const HANDLE handle = open_shared(wide_name(name), GENERIC_READ, OPEN_EXISTING);
        if (handle == INVALID_HANDLE_VALUE) return failed_open();
        return {io_status::ok, wrap(handle), {}, false, false};
    }

    // A new file is made in one call; only one that exists already (or a
    // device, which refuses CREATE_NEW) needs looking at, and may have to be
    // cut. A read-only file is not written even where the system would let
    // it (as Wine does for root).
    open_result open_write(const char* name) override {
        const std::wstring wide = wide_name(name);
        const HANDLE made = open_shared(wide, GENERIC_WRITE, CREATE_NEW);
        if (made != INVALID_HANDLE_VALUE) return {io_status::ok, wrap(made), {}, false, true};
        const HANDLE handle = open_shared(wide, GENERIC_WRITE, OPEN_ALWAYS);
        if (handle == INVALID_HANDLE_VALUE) return failed_open();
        open_result result{io_status::ok, wrap(handle), id_of_handle(handle), false, false};
        if (const auto info = disk_file(handle)) {
            if ((info->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) !=
                0) {
                CloseHandle(handle);
                return {};
            }
            result.id = id_of(*info);
            result.has_content = info->nFileSizeHigh != 0 || info->nFileSizeLow != 0;
        }
        return result;
    }

    identity identify(const char* name) override {
        const looked_up found = look_up(wide_name(name));
        if (!found.found) return {status_of_last_error(), {}};
        if (!found.info) return {io_status::failed, {}};
        return {io_status::ok, id_of(*found.info)};
    }

    identity identify_open(file_handle handle) override {
        const auto info = disk_file(native(handle));
        if (!info) return {io_status::ok, id_of_handle(native(handle))};
        if ((info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return {io_status::not_found, {}};
        return {io_status::ok, id_of(*info)};
    }

    write_judgement judge_write(const char* name) override {
        const std::wstring wide = wide_name(name);
        const looked_up found = look_up(wide);
        if (found.found) {
            if (!found.info) return {io_status::ok, {}};  // a device
            if ((found.info->dwFileAttributes &
                 (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
                return {};
            }
            return {io_status::ok, id_of(*found.info)};
        }
        if (GetLastError() != ERROR_FILE_NOT_FOUND) return {};
        // A new file needs a directory that exists.
        const std::size_t end = wide.find_last_of(L"\\/:");
        const std::wstring directory = end == std::wstring::npos ? std::wstring(L".")
                                       : wide[end] == L':'       ? wide.substr(0, end + 1) + L"."
                                                                 : wide.substr(0, end + 1);
        const DWORD attributes = GetFileAttributesW(directory.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return {};
        return {io_status::ok, {}};
    }

    io_status cut(file_handle handle) override {
        const LARGE_INTEGER start{};
        return SetFilePointerEx(native(handle), start, nullptr, FILE_BEGIN) &&
                       SetEndOfFile(native(handle))
                   ? io_status::ok
                   : io_status::failed;
    }

    transfer_result read(file_handle handle, std::span<char> into) override {
        DWORD count = 0;
        const auto asked =
            static_cast<DWORD>(into.size() < most_per_call ? into.size() : most_per_call);
        if (ReadFile(native(handle), into.data(), asked, &count, nullptr))
            return {io_status::ok, count};
        // A pipe whose writer has gone has ended, which is no error.
        if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) {
            return {io_status::ok, 0};
        }
        return {io_status::failed, 0};
    }

    // Files have no gathering write here, so `second` follows in a call of
    // its own once `first` has gone whole; a failure of that call is left
    // for the next write to meet.
    transfer_result write(file_handle handle, std::span<const char> first,
                          std::span<const char> second) override {
        const transfer_result written = write_one(handle, first);
        if (written.status != io_status::ok || written.count < first.size() || second.empty())
            return written;
        const transfer_result rest = write_one(handle, second);
        return {io_status::ok, first.size() + (rest.status == io_status::ok ? rest.count : 0)};
    }

    io_status close(file_handle handle) override {
        return CloseHandle(native(handle)) ? io_status::ok : io_status::failed;
    }

    standard_output_info standard_output() override {
        const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return {};  // started without one
        DWORD mode = 0;
        standard_output_info info{wrap(handle), GetConsoleMode(handle, &mode) != 0, {}};
        if (const auto file = disk_file(handle)) info.file = id_of(*file);
        return info;
    }

    file_handle standard_error() override {
        const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE ? file_handle{} : wrap(handle);
    }
};

}  // namespace

file_system& system_file_system() {
    static windows_file_system instance;
    return instance;
}

}  // namespace layerstamp::textio
