// The file system of Windows, through the Win32 API. Files are bytes: no
// text mode of a C runtime stands in between, and every translation stays in
// the text streams.
#include "textio/file_system.h"
#include "textio/system_codes.h"
#include "textio/two_part_write.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <optional>
#include <string_view>

namespace layerstamp::textio {
namespace {

HANDLE native(file_handle handle) { return reinterpret_cast<HANDLE>(handle.value); }

file_handle wrap(HANDLE handle) { return file_handle{reinterpret_cast<std::intptr_t>(handle)}; }

// How each error that the layer tells apart is taken; any other is a
// failure of no kind of its own. The first code of each kind is the one
// that a foreseen failure of that kind carries.
// clang-format off
constexpr system_code codes[] = {
    {ERROR_FILE_NOT_FOUND, io_status::not_found},
    {ERROR_PATH_NOT_FOUND, io_status::not_found},
    {ERROR_INVALID_NAME, io_status::not_found},
    {ERROR_BAD_NETPATH, io_status::not_found},
    {ERROR_ACCESS_DENIED, io_status::refused},
    {ERROR_SHARING_VIOLATION, io_status::refused},
    {ERROR_LOCK_VIOLATION, io_status::refused},
    {ERROR_WRITE_PROTECT, io_status::refused},
    {ERROR_DIRECTORY, io_status::directory},
    {ERROR_DISK_FULL, io_status::no_space},
    {ERROR_HANDLE_DISK_FULL, io_status::no_space},
    {ERROR_FILE_TOO_LARGE, io_status::no_space},
    {ERROR_BROKEN_PIPE, io_status::no_reader},
    {ERROR_NO_DATA, io_status::no_reader},
};
// clang-format on

io_status kind_of(DWORD error) { return kind_of_code(codes, static_cast<int>(error)); }

// The kind and the code of the failure that GetLastError() holds.
io_result failure() {
    const DWORD error = GetLastError();
    return {kind_of(error), static_cast<int>(error)};
}

constexpr io_result success{io_status::ok, 0};
// What a read-only file or a directory met where a file was to be written.
constexpr io_result access_denied{io_status::refused, ERROR_ACCESS_DENIED};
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

// A name's file or directory opened for no access at all: it shows which
// file it is, and none may be refused it.
HANDLE open_for_no_access(const wchar_t* name) {
    return CreateFileW(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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
                    has(*info, FILE_ATTRIBUTE_DIRECTORY) ? directory_refusal : access_denied);
            }
            opened.existing = file_identity::of(id_of(*info));
            opened.has_content = info->nFileSizeHigh != 0 || info->nFileSizeLow != 0;
        }
        return opened;
    }

    // Opened for no access at all, a file that may not be read still shows
    // which file it is; a directory too, which an open for reading or for
    // writing refuses as access denied.
    entry look(const char* name) override {
        const HANDLE handle = open_for_no_access(wide_name(name).c_str());
        if (handle == INVALID_HANDLE_VALUE) return failed_with<entry>(failure());
        const auto info = disk_file(handle);
        CloseHandle(handle);
        entry found;
        found.status = io_status::ok;
        found.identity = file_identity::not_a_file();
        if (info) {
            found.identity = file_identity::of(id_of(*info));
            found.kind =
                has(*info, FILE_ATTRIBUTE_DIRECTORY) ? entry_kind::directory : entry_kind::file;
            if (found.kind == entry_kind::directory) found.reading = access_denied;
            found.has_content = found.kind == entry_kind::file &&
                                (info->nFileSizeHigh != 0 || info->nFileSizeLow != 0);
            if (has(*info, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
                found.writing = access_denied;
        }
        return found;
    }

    // Only a name that the system finds no file of, in a directory that
    // exists, can be made: an invalid name, a missing directory or an absent
    // device fails here as the open for writing would. The place is the
    // directory's id and the last name of the full path name that the system
    // forms (streams, trailing dots and devices as it resolves them), in
    // capitals as it compares names.
    prospect foresee(const char* name) override {
        const wide_name wide(name);
        const HANDLE existing = open_for_no_access(wide.c_str());
        if (existing != INVALID_HANDLE_VALUE) {
            CloseHandle(existing);
            return failed_with<prospect>({io_status::failed, ERROR_FILE_EXISTS});
        }
        const io_result missing = failure();
        if (missing.code != ERROR_FILE_NOT_FOUND) return failed_with<prospect>(missing);
        std::array<wchar_t, 1024> full{};
        const DWORD length =
            GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0 || length >= full.size()) return failed_with<prospect>(missing);
        const std::wstring_view whole(full.data(), length);
        // \\.\COM9: a device that the open did not find.
        if (whole.starts_with(L"\\\\.\\")) return failed_with<prospect>(missing);
        const std::size_t separator = whole.rfind(L'\\');
        if (separator == std::wstring_view::npos) return failed_with<prospect>(missing);
        // The directory's name ends after the separator, for as long as it is opened.
        const wchar_t first_of_last = full[separator + 1];
        full[separator + 1] = L'\0';
        const HANDLE in = open_for_no_access(full.data());
        full[separator + 1] = first_of_last;
        if (in == INVALID_HANDLE_VALUE) return failed_with<prospect>(failure());
        const auto info = disk_file(in);
        CloseHandle(in);
        if (!info || !has(*info, FILE_ATTRIBUTE_DIRECTORY))
            return failed_with<prospect>({io_status::not_found, ERROR_PATH_NOT_FOUND});

        prospect made;
        made.status = io_status::ok;
        wchar_t* const last = full.data() + separator + 1;
        const std::size_t last_length = length - (separator + 1);
        CharUpperBuffW(last, static_cast<DWORD>(last_length));
        const std::uint64_t volume = info->dwVolumeSerialNumber;
        const std::uint64_t index =
            (std::uint64_t{info->nFileIndexHigh} << 32) | info->nFileIndexLow;
        std::array<char, platform::chosen.file_place_size> bytes{};
        constexpr std::size_t id_size = sizeof volume + sizeof index;
        const std::size_t name_size = last_length * sizeof(wchar_t);
        if (id_size + name_size <= bytes.size()) {
            std::memcpy(bytes.data(), &volume, sizeof volume);
            std::memcpy(bytes.data() + sizeof volume, &index, sizeof index);
            std::memcpy(bytes.data() + id_size, last, name_size);
            made.place = file_place::of(bytes);
        }
        return made;
    }

    // A device or a pipe is no file that another name could lead to.
    identity identify(file_handle handle) override {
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

    transfer_result write(file_handle handle, std::span<const char> first,
                          std::span<const char> second) override {
        return write_in_two([&](std::span<const char> bytes) { return write_one(handle, bytes); },
                            first, second);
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

io_result system_failure(io_status status) { return foreseen_failure(codes, status); }

file_system& system_file_system() {
    static windows_file_system instance;
    return instance;
}

}  // namespace layerstamp::textio
