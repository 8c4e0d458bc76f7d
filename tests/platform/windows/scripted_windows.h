// A Windows in memory that answers the typed Win32 calls in place of the
// Win32 API, so that the Windows file system runs in the host's tests; any
// one call can be made to fail with any error Windows gives, or to move
// fewer bytes than asked.
#pragma once

#include "windows_calls.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace layerstamp::testing {

class scripted_windows {
public:
    struct stored_file {
        std::string bytes;
        std::uint32_t attributes = 0;
        std::uint64_t index = 0;
        // Its access list grants neither reading nor writing: only an open
        // for no access at all succeeds.
        bool unreadable = false;
        // Another process holds it open, sharing only what this says with
        // any later open (FILE_SHARE_READ, FILE_SHARE_WRITE): an open for
        // what it does not share meets ERROR_SHARING_VIOLATION, and one for
        // no access at all, which asks only of the file, succeeds.
        std::optional<std::uint32_t> held_sharing;
        // A pipe under this name, which reads as a pipe does: no file of a disk.
        bool pipe = false;
    };
    static constexpr std::uint32_t share_read = 1;
    static constexpr std::uint32_t share_write = 2;

    enum class fault_kind { error, short_transfer, no_transfer };
    struct fault {
        std::size_t call = 0;  // the call's number in the run, from 1; 0: none
        fault_kind kind = fault_kind::error;
        std::uint32_t error = 0;  // what the last error holds after it
    };

    /// Drive C:, with C:\WORK the current directory; standard output and
    /// standard error on the console.
    scripted_windows();
    /// Standard output redirected to a file, which tells of itself, as
    /// under Wine, only its number, and which cmd holds open sharing its
    /// reading alone (as its `>` is taken to; not known for certain).
    void redirect_output(const std::string& name);

    /// Files by full path in capitals ("C:\WORK\IN.TXT"), and directories.
    std::map<std::string, stored_file> files;
    std::set<std::string> directories{"C:\\", "C:\\WORK"};
    /// What the console shows, in UTF-8, of what each standard stream
    /// writes to it.
    std::string standard_output, standard_error;
    /// Whether the process may open a read-only file for writing, as Wine
    /// lets root do.
    bool writes_read_only_files = false;
    /// The code page the console shows bytes in (GetConsoleOutputCP): 437,
    /// which is the OEM code page, or 65001.
    std::uint32_t console_code_page = 437;
    /// The console's Ctrl-C handler, once one is set in the process, and
    /// the status an exit of the process was asked with.
    inline static void (*interrupt_handler)() = nullptr;
    std::optional<std::uint32_t> exited_with;
    /// Every call made, with its subject ("CreateFileW/read C:\WORK\IN.TXT",
    /// "WriteFile output"), and the file system's call it was made for.
    std::vector<std::string> calls;
    std::string doing;
    std::vector<std::string> done_for;
    fault planned;
    /// Whether the run made more calls than any run of the tests needs.
    bool runaway = false;

    stored_file& add(const std::string& name, const std::string& bytes,
                     std::uint32_t attributes = 0);
    std::map<std::string, std::string> contents() const;  // by name in C:\WORK
    std::size_t open_handles() const;                     // but the standard ones
    void close_standard(platform::win::standard which);

    // The calls, as windows_calls.h gives them.
    platform::win::handle create_file(const platform::win::wide_char* name,
                                      platform::win::access mode, platform::win::disposition how,
                                      bool any_kind);
    bool close_handle(platform::win::handle file);
    platform::win::file_type type_of(platform::win::handle file);
    bool file_information_of(platform::win::handle file, platform::win::file_information& into);
    bool file_number_of(platform::win::handle file, std::uint64_t& number);
    bool read_file(platform::win::handle file, char* into, std::uint32_t count,
                   std::uint32_t& moved);
    bool write_file(platform::win::handle file, const char* from, std::uint32_t count,
                    std::uint32_t& moved);
    bool seek_to(platform::win::handle file, std::uint64_t offset);
    bool set_end_of_file(platform::win::handle file);
    /// What the last failed call of this thread left, as GetLastError().
    static std::uint32_t last_error();
    platform::win::handle standard_handle(platform::win::standard which);
    bool is_console(platform::win::handle file);
    std::uint32_t console_output_code_page(platform::win::handle console);
    bool on_console_interrupt(void (*handler)());
    void exit_process(std::uint32_t status);
    bool write_console(platform::win::handle console, const platform::win::wide_char* text,
                       std::uint32_t count, std::uint32_t& written);
    int name_to_wide(platform::win::name_code_page page, const char* name,
                     platform::win::wide_char* into, int room);
    int utf8_to_wide(const char* text, int length, platform::win::wide_char* into, int room);
    /// Code page 1252 read as Latin-1, which it is from A0h on (below, not
    /// modelled: Windows has € and the like there).
    int ansi_to_wide(const char* word, platform::win::wide_char* into, int room);
    int wide_to_oem(const platform::win::wide_char* text, char* into, int room);
    std::uint32_t full_path_name(const platform::win::wide_char* name,
                                 platform::win::wide_char* into, std::uint32_t room);
    void to_upper(platform::win::wide_char* text, std::uint32_t length);
    std::uint32_t message_of(std::uint32_t code, char* into, std::uint32_t room);

private:
    struct open_entry {
        std::string path;  // a full path, or a device's "\\.\NUL"
        int console = 0;   // 1: standard output's, 2: standard error's
        bool reads = false;
        bool writes = false;
        std::size_t position = 0;
        bool only_its_number = false;
    };
    std::string full_path(const std::string& name) const;
    std::optional<fault> meet(const std::string& call, const std::string& subject);
    bool failed(const std::optional<fault>& planned_here);
    std::string subject_of(platform::win::handle file) const;
    open_entry* entry_of(platform::win::handle file);

    std::map<platform::win::handle, open_entry> handles_;
    platform::win::handle next_handle_ = 100;
    std::uint64_t next_index_ = 1;
};

scripted_windows& the_windows();

}  // namespace layerstamp::testing
