// The Win32 calls that the file system makes, as typed calls of its own:
// each returns what Win32 returns, and `last_error` what GetLastError()
// gives after a failure. On Windows they are the Win32 API itself
// (windows_calls.cpp); the host's tests put a scripted Windows in their
// place, so that any call can fail with any error Windows gives.
#pragma once

#include <cstdint>

namespace layerstamp::platform::win {

/// A HANDLE, as the integer it is.
using handle = std::intptr_t;
inline constexpr handle invalid_handle = -1;

/// A UTF-16 unit, which Win32 calls WCHAR.
using wide_char = char16_t;

enum class access : std::uint8_t { none, read, write };
enum class disposition : std::uint8_t { open_existing, create_new, open_always };
enum class standard : std::uint8_t { output, error };

/// What GetFileInformationByHandle gives that the layer reads.
struct file_information {
    std::uint32_t attributes = 0;
    std::uint32_t volume = 0;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
};

/// CreateFileW, sharing the file with every other open: read, write and
/// delete; for `any_kind`, with FILE_FLAG_BACKUP_SEMANTICS, which a
/// directory needs.
handle create_file(const wide_char* name, access mode, disposition how, bool any_kind);
bool close_handle(handle file);
/// GetFileType: what a handle is on, a file of a disk or something else
/// (a device, a pipe); `unknown` when the call failed.
enum class file_type : std::uint8_t { disk, other, unknown };
file_type type_of(handle file);
bool file_information_of(handle file, file_information& into);
/// GetFileInformationByHandleEx for FileIdInfo: the file's number on its
/// volume, which Wine gives for a standard output that it gives no
/// information of.
bool file_number_of(handle file, std::uint64_t& number);
bool read_file(handle file, char* into, std::uint32_t count, std::uint32_t& moved);
bool write_file(handle file, const char* from, std::uint32_t count, std::uint32_t& moved);
/// SetFilePointerEx to `offset` bytes from the start; SetEndOfFile.
bool seek_to(handle file, std::uint64_t offset);
bool set_end_of_file(handle file);
std::uint32_t last_error();
/// GetStdHandle: 0 or `invalid_handle` when the process has none.
handle standard_handle(standard which);
/// GetConsoleMode: whether the handle is a console's.
bool is_console(handle file);
/// GetConsoleOutputCP: the code page that the console `console` is a
/// handle of shows bytes in (a process has one console); 0 on a failure.
std::uint32_t console_output_code_page(handle console);
inline constexpr std::uint32_t utf8_code_page = 65001;
/// MultiByteToWideChar of a NUL-terminated word from the ANSI code page,
/// the NUL too; 0 when it fails.
int ansi_to_wide(const char* word, wide_char* into, int room);
/// WriteConsoleW: `count` UTF-16 units shown on a console, whatever code
/// page it shows bytes in.
bool write_console(handle console, const wide_char* text, std::uint32_t count,
                   std::uint32_t& written);
/// What a name's bytes are read in: the OEM code page, or UTF-8.
enum class name_code_page : std::uint8_t { oem, utf8 };
/// MultiByteToWideChar of a NUL-terminated name, the NUL too; 0 when it
/// fails, and for UTF-8 where the name is not UTF-8 (MB_ERR_INVALID_CHARS).
int name_to_wide(name_code_page page, const char* name, wide_char* into, int room);
/// MultiByteToWideChar of `length` bytes of UTF-8 text, each byte that
/// begins no character as U+FFFD; the units written, 0 when it fails.
int utf8_to_wide(const char* text, int length, wide_char* into, int room);
/// WideCharToMultiByte into the OEM code page: the bytes written, with a
/// NUL; 0 when it fails.
int wide_to_oem(const wide_char* text, char* into, int room);
/// GetFullPathNameW: the length formed, or 0, or the room it needs.
std::uint32_t full_path_name(const wide_char* name, wide_char* into, std::uint32_t room);
/// CharUpperBuffW: the capitals that the system compares names in.
void to_upper(wide_char* text, std::uint32_t length);
/// SetConsoleCtrlHandler: `handler` is called, on a thread of its own, when
/// Ctrl-C or Ctrl-Break in the console (or its closing) would end the
/// process.
bool on_console_interrupt(void (*handler)());
/// ExitProcess, which on Windows does not return.
void exit_process(std::uint32_t status);
/// FormatMessageA, from the system, in its default language.
std::uint32_t message_of(std::uint32_t code, char* into, std::uint32_t room);

// The errors that the layer tells apart.
inline constexpr std::uint32_t file_not_found = 2;
inline constexpr std::uint32_t path_not_found = 3;
inline constexpr std::uint32_t access_denied = 5;
inline constexpr std::uint32_t write_protect = 19;
inline constexpr std::uint32_t sharing_violation = 32;
inline constexpr std::uint32_t lock_violation = 33;
inline constexpr std::uint32_t handle_eof = 38;
inline constexpr std::uint32_t handle_disk_full = 39;
inline constexpr std::uint32_t bad_netpath = 53;
inline constexpr std::uint32_t file_exists = 80;
inline constexpr std::uint32_t broken_pipe = 109;
inline constexpr std::uint32_t seek_on_device = 132;
inline constexpr std::uint32_t disk_full = 112;
inline constexpr std::uint32_t invalid_name = 123;
inline constexpr std::uint32_t file_too_large = 223;
inline constexpr std::uint32_t no_data = 232;
inline constexpr std::uint32_t directory_name_invalid = 267;  // ERROR_DIRECTORY

inline constexpr std::uint32_t read_only = 0x01;  // FILE_ATTRIBUTE_READONLY
inline constexpr std::uint32_t directory = 0x10;  // FILE_ATTRIBUTE_DIRECTORY

}  // namespace layerstamp::platform::win
