// The file system of Windows, through the Win32 API. Files are bytes: no
// text mode of a C runtime stands in between, and every translation stays in
// the text streams.
#include "textio/file_system.h"

#include <windows.h>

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

// Fills in what the stream above needs to know of a freshly opened file, or
// refuses it: a directory is not a file, and a read-only file is not opened
// for writing even where the system would let it (as Wine does for root).
// A device or a pipe has no identity that a file could share, so its id is
// its handle's own.
open_result describe(HANDLE handle, bool for_writing) {
    open_result result{
        io_status::ok,
        wrap(handle),
        {~std::uint64_t{0}, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle))},
        false};
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info)) {
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            (for_writing && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)) {
            CloseHandle(handle);
            return {};
        }
        result.id = {info.dwVolumeSerialNumber,
                     (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
        result.has_content = info.nFileSizeHigh != 0 || info.nFileSizeLow != 0;
    }
    return result;
}

// Others may read, write and delete a file while it is open here, as under
// DOS; a read-only file refuses an open for writing by itself.
open_result open_as(const char* name, DWORD access, DWORD disposition) {
    const std::wstring wide = wide_name(name);
    const HANDLE handle =
        CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        open_result refused;
        refused.status = status_of_last_error();
        return refused;
    }
    return describe(handle, access == GENERIC_WRITE);
}

// One call moves at most this much, which a DWORD holds.
constexpr std::size_t most_per_call = DWORD{1} << 30;

class windows_file_system final : public file_system {
public:
    open_result open_read(const char* name) override {
        return open_as(name, GENERIC_READ, OPEN_EXISTING);
    }

    open_result open_write(const char* name) override {
        return open_as(name, GENERIC_WRITE, OPEN_ALWAYS);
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

    transfer_result write(file_handle handle, std::span<const char> bytes) override {
        DWORD count = 0;
        const auto asked =
            static_cast<DWORD>(bytes.size() < most_per_call ? bytes.size() : most_per_call);
        if (WriteFile(native(handle), bytes.data(), asked, &count, nullptr))
            return {io_status::ok, count};
        return {io_status::failed, 0};
    }

    io_status close(file_handle handle) override {
        return CloseHandle(native(handle)) ? io_status::ok : io_status::failed;
    }

    file_handle standard_output() override { return wrap(GetStdHandle(STD_OUTPUT_HANDLE)); }

    bool is_terminal(file_handle handle) override {
        DWORD mode = 0;
        return GetConsoleMode(native(handle), &mode) != 0;
    }
};

}  // namespace

file_system& system_file_system() {
    static windows_file_system instance;
    return instance;
}

}  // namespace layerstamp::textio
