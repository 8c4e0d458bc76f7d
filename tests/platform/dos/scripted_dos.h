// A DOS in memory that answers the typed DOS services in place of int 21h,
// so that the DOS file system runs in the host's tests; any one call can be
// made to fail as DOS fails, or to move fewer bytes than asked.
#pragma once

#include "dos_services.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace layerstamp::testing {

class scripted_dos {
public:
    using answer = platform::dos::answer;

    struct file {
        std::string bytes;
        std::uint16_t attributes = 0;
        // Another program holds it open, sharing nothing, under SHARE: an
        // open or a make of it fails with error 32, and find first still
        // finds it.
        bool held_by_another = false;
    };

    // How the planned call fails: with a DOS error, or by moving fewer
    // bytes than asked (at least one), or none at all.
    enum class fault_kind { error, short_transfer, no_transfer };
    struct fault {
        std::size_t call = 0;  // the call's number in the run, from 1; 0: none
        fault_kind kind = fault_kind::error;
        std::uint16_t error = 0;
        std::uint16_t cause = 0;  // what the extended error (59h) gives after error 83
    };

    /// Drive C:, its root the current directory, with the five standard
    /// handles open: standard output and error on the console.
    scripted_dos();

    /// Files by true name ("C:\IN.TXT"), and the directories ("C:\SUB").
    std::map<std::string, file> files;
    std::set<std::string> directories{"C:\\"};
    /// What reached the console by standard output and by standard error.
    std::string standard_output, standard_error;
    /// Where a write of no bytes truncates nothing, as DOSBox on a FAT image.
    bool truncation_leaves_bytes = false;
    /// Where an open takes a handle above every one in use while there is
    /// one, not the lowest free: a file made again under a name it was open
    /// by then gets another number than the one just closed.
    bool handles_from_the_top = false;
    /// Where a name with a character that no DOS name holds ("|") leads to
    /// a file all the same, as DOSBox-X's drive of a host directory does.
    bool takes_any_name = false;
    /// The current directory, as "SUB\DEEP", that a name not begun at the
    /// root is in: none, the root. Each of its directories must be added.
    std::string current_directory;
    /// Where find first answers a name it finds nothing of with 12h (no
    /// more files), as some DOSes do, not with 2 (file not found).
    bool finds_no_more_files = false;
    /// Every service called, with its subject: "3Dh C:\IN.TXT", "40h output";
    /// "3Dh/write" for an open to write, "42h/end" for a seek to the end.
    std::vector<std::string> calls;
    /// What the caller was doing at each call, as it says in `doing`.
    std::string doing;
    std::vector<std::string> done_for;
    fault planned;
    /// Set when a run made more calls than any run of the tests needs:
    /// from then on every read fails, so that the run ends.
    bool runaway = false;

    file& add(const std::string& name, const std::string& bytes, std::uint16_t attributes = 0);
    /// Closes one of the standard handles, as a program started with it closed.
    void close_standard(std::uint16_t handle);
    /// The files' contents by their names in the root ("IN.TXT").
    std::map<std::string, std::string> contents() const;
    /// Handles left open beyond the five standard ones.
    std::size_t open_handles() const;

    // The services, as dos_services.h gives them.
    answer open_file(const char* name, platform::dos::access mode);
    answer create_file(const char* name, std::uint16_t attributes);
    answer close_file(std::uint16_t handle);
    answer read_file(std::uint16_t handle, char* into, std::uint16_t count);
    answer write_file(std::uint16_t handle, const char* from, std::uint16_t count);
    answer seek_file(std::uint16_t handle, platform::dos::seek_origin origin, std::uint32_t offset);
    answer get_attributes(const char* name);
    answer device_information(std::uint16_t handle);
    answer duplicate_onto(std::uint16_t handle, std::uint16_t onto);
    std::uint16_t extended_error();
    answer true_name(const char* name, char* into);
    void set_transfer_area(void* area);
    answer find_first(const char* pattern, std::uint16_t attributes);
    platform::dos::parse_answer parse_file_name(const char* name, char* control_block);

private:
    struct open_file_entry {
        std::string name;  // a true name, or a device's
        std::uint16_t device_bits;
        bool reads = false;
        bool writes = false;
        std::size_t position = 0;
    };
    struct resolved {
        std::string name;
        std::uint16_t error = 0;
        std::uint16_t device_bits = 0;
    };
    resolved resolve(const char* name) const;
    std::optional<fault> meet(const char* service, const std::string& subject);
    answer error(std::uint16_t code);
    std::optional<answer> failure_planned(const std::optional<fault>& planned_here);
    answer opened(open_file_entry entry);
    open_file_entry* handle_entry(std::uint16_t handle);
    std::string subject_of(std::uint16_t handle);
    std::string subject_of(const char* name) const;

    std::vector<std::shared_ptr<open_file_entry>> handles_;  // by number; null: free
    void* transfer_area_ = nullptr;
    std::uint16_t last_error_ = 0;
};

/// The DOS that the services answer from; a test sets it afresh.
scripted_dos& the_dos();

}  // namespace layerstamp::testing
