// A POSIX system of the tests' own, in place of posix_calls.cpp: a working
// directory of files, directories, links, FIFOs and device nodes in
// memory, descriptors numbered as POSIX numbers them (the lowest free),
// and a planned fault that makes any one call fail with any errno, or
// move fewer bytes than asked. Each call is logged with its subject.
//
// Where the real system's answer depends on more than it models, it says
// so: a FIFO is written only with a reader waiting (none blocks); a
// directory opens for reading, and its read fails with EISDIR; the
// superuser may read and write any file, and search a directory with any
// search bit, as Linux lets root.
#pragma once

#include "posix_calls.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace layerstamp::testing {

class scripted_posix {
public:
    struct node {
        platform::posix::file_kind kind = platform::posix::file_kind::regular;
        std::string bytes;  // a file's; a link's target
        unsigned permissions = 0644;
        std::uint64_t inode = 0;
        bool has_reader = true;  // a FIFO's
    };

    enum class fault_kind { error, short_transfer };
    struct fault {
        std::size_t call = 0;  // the call's number in the run, from 1; 0: none
        fault_kind kind = fault_kind::error;
        int error = 0;  // errno after it
    };

    scripted_posix();

    /// By name relative to the working directory, ".", which is there
    /// from the start.
    std::map<std::string, node> nodes;
    std::string standard_output, standard_error;
    bool output_is_terminal = false;
    std::string working_directory_name = "/home/user/boards";
    bool superuser = false;
    /// Whether the volume folds the case of names, as FAT does: a name is
    /// looked up in any case.
    bool folds_case = false;
    unsigned umask = 022;
    /// The descriptors that the process was started without.
    bool output_closed = false;
    /// The handler that the ending signals call, once one is set.
    void (*ending_handler)(int) = nullptr;
    /// Every call made, with its subject ("open/read in1.txt", "write
    /// output"), and the file system's call it was made for.
    std::vector<std::string> calls;
    std::string doing;
    std::vector<std::string> done_for;
    fault planned;

    node& add(const std::string& name, const std::string& bytes, unsigned permissions = 0644);
    node& add_device(const std::string& name);  // as /dev/null: empty, takes all
    node& add_directory(const std::string& name);
    /// The regular files' bytes, by name in capitals, as the sweeps key them.
    std::map<std::string, std::string> contents() const;
    std::size_t open_descriptors() const;  // but the standard ones

    // The calls, as posix_calls.h gives them.
    int open(const char* name, platform::posix::opening how);
    int duplicate_above(int fd, int lowest);
    int make_blocking(int fd);
    int close(int fd);
    int unlink(const char* name);
    bool status_of(int fd, platform::posix::file_status& into);
    bool status_of_name(const char* name, platform::posix::file_status& into);
    bool status_of_link(const char* name, platform::posix::file_status& into);
    long read_link(const char* name, char* into, std::size_t room);
    bool may_access(const char* name, unsigned wanted);
    long read(int fd, char* into, std::size_t count);
    long write(int fd, const std::string& bytes, bool gathered);
    bool seek_to(int fd, std::uint64_t offset);
    bool truncate(int fd);
    void wait_until_ready(int fd, bool to_write);
    bool is_terminal(int fd);
    bool working_directory(char* into, std::size_t room);
    unsigned creation_mask();
    bool is_superuser();
    platform::posix::name_case case_of_names(const char* directory);

private:
    struct descriptor {
        std::string name;  // "output", "errors", or the name it was opened by
        std::string key;   // the node's, with every link followed; none: a standard stream
        bool writes = false;
        std::size_t position = 0;
    };
    struct found {
        std::string name;  // with every link followed
        node* file = nullptr;
        int error = 0;
    };
    found resolve(const std::string& name, bool follow_last) const;
    static std::string parent_of(const std::string& name);
    std::string folded(std::string name) const;
    bool failed(const std::string& call, const std::string& subject);
    std::optional<fault> meet(const std::string& call, const std::string& subject);
    bool refuse(int error);
    int lowest_free(int from) const;
    descriptor* at(int fd);
    std::string subject_of(int fd);
    void fill(const node& file, platform::posix::file_status& into) const;

    node& made(const std::string& name, platform::posix::file_kind kind);

    node* file_of(const descriptor& d);

    std::vector<std::optional<descriptor>> descriptors_;
    std::uint64_t next_inode_ = 100;
};

scripted_posix& the_posix();

}  // namespace layerstamp::testing
