// The POSIX file system itself, on real files, pipes and signals: what the
// fake stands in for everywhere else.
#include "platform/file_system.h"
#include "platform/open_file.h"
#include "support/scratch_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace layerstamp::platform {
namespace {

namespace fs = std::filesystem;

class posix_files : public ::testing::Test {
protected:
    posix_files() { dir_ = testing::fresh_directory("layerstamp-posix"); }
    ~posix_files() override { fs::remove_all(dir_); }

    std::string make(const std::string& name, const std::string& bytes = "bytes") const {
        testing::write_file(dir_ / name, bytes);
        return (dir_ / name).string();
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    file_system& system = system_file_system();

private:
    fs::path dir_;
};

// Runs `check` in a child process and reports its exit status: for what
// changes the process itself, such as its standard descriptors.
int in_child(const std::function<int()>& check) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(check());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

void on_alarm(int) {}

TEST_F(posix_files, a_read_a_signal_stops_short_is_interrupted_not_failed) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    struct sigaction handler {};
    handler.sa_handler = on_alarm;  // no SA_RESTART: the read returns EINTR
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGALRM, &handler, &before), 0);
    // Again every 50 ms: on a busy machine the first may land before the
    // read begins, and the read would then wait for ever.
    const itimerval soon{{0, 50'000}, {0, 50'000}};
    ::setitimer(ITIMER_REAL, &soon, nullptr);
    char byte = 0;
    const transfer_result read = open_file::borrowed(system, {ends[0]}).read({&byte, 1});
    const itimerval never{};
    ::setitimer(ITIMER_REAL, &never, nullptr);
    ::sigaction(SIGALRM, &before, nullptr);
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_EQ(read.status, io_status::interrupted);
}

// The file system is made before any test runs, as when the tool starts; a
// write that raised SIGPIPE would end the child, not return.
TEST_F(posix_files, a_write_to_a_pipe_without_reader_fails_and_the_process_lives) {
    EXPECT_EQ(
        in_child([this] {
            int ends[2];
            if (::pipe(ends) != 0) return 2;
            ::close(ends[0]);
            const transfer_result written = open_file::borrowed(system, {ends[1]}).write({"x", 1});
            return written.status == io_status::no_reader && written.code == EPIPE ? 0 : 1;
        }),
        0);
}

TEST_F(posix_files, look_finds_the_file_of_a_name_that_cannot_be_read) {
    const std::string name = make("a.txt");
    const open_result opened = system.open_read(name.c_str());
    ASSERT_EQ(opened.status, io_status::ok);
    const identify_result by_handle = open_file(system, opened.handle).identify();
    ASSERT_EQ(by_handle.status, io_status::ok);
    fs::create_symlink("a.txt", path("link"));
    ::chmod(name.c_str(), 0222);

    const entry by_name = system.look(name.c_str());
    EXPECT_EQ(by_name.status, io_status::ok);
    EXPECT_EQ(by_name.kind, entry_kind::file);
    EXPECT_EQ(by_name.identity, by_handle.identity);
    EXPECT_EQ(system.look(path("link").c_str()).identity, by_handle.identity);
    EXPECT_NE(system.look(make("other.txt").c_str()).identity, by_handle.identity);
    const entry missing = system.look(path("missing").c_str());
    EXPECT_EQ(missing.status, io_status::not_found);
    EXPECT_EQ(missing.code, ENOENT);
}

// What an open would meet, told without opening, with the code the open
// itself would give: a file without write bits is read-only even for root,
// by the tool's own rule where the system would let root write it.
TEST_F(posix_files, foresee_tells_what_an_open_would_meet) {
    const std::string name = make("a.txt");
    ::chmod(name.c_str(), 0444);
    const prospect read_only = system.foresee(name.c_str());
    ASSERT_TRUE(read_only.ok());
    EXPECT_FALSE(read_only.makes);
    EXPECT_TRUE(read_only.reading.ok());
    const bool root = ::geteuid() == 0;
    EXPECT_EQ(read_only.writing.status, root ? io_status::read_only : io_status::refused);
    EXPECT_EQ(read_only.writing.code, root ? 0 : EACCES);
    fs::create_directory(path("sub"));
    EXPECT_EQ(system.look(path("sub").c_str()).kind, entry_kind::directory);
    EXPECT_EQ(system.foresee(path("sub").c_str()).writing.code, EISDIR);
    EXPECT_EQ(system.look("/dev/null").kind, entry_kind::other);
    EXPECT_TRUE(system.foresee("/dev/null").writing.ok());
    // A name that goes on past a file is that file, but no open takes it.
    EXPECT_EQ(system.look((name + "/").c_str()).kind, entry_kind::file);
    EXPECT_EQ(system.foresee((name + "/").c_str()).code, ENOTDIR);
}

// Where a file made under a name would be: names that lead to one place
// make one file, a link that leads nowhere yet is followed as the open
// follows it, and what cannot be made fails as the open would.
TEST_F(posix_files, foresee_says_where_a_new_file_would_be_and_why_none_could) {
    fs::create_directory(path("dir"));
    fs::create_symlink("dir/t.txt", path("to_dir"));
    fs::create_symlink("nodir/t.txt", path("to_nowhere"));
    fs::create_symlink("loop", path("loop"));
    const auto place = [&](const std::string& name) {
        const platform::prospect made = system.foresee(path(name).c_str());
        EXPECT_TRUE(made.ok()) << name;
        EXPECT_TRUE(made.makes) << name;
        EXPECT_TRUE(made.place.has_value()) << name;
        return made.place;
    };
    EXPECT_EQ(place("n1"), place("dir/../n1"));
    EXPECT_EQ(place("to_dir"), place("dir/t.txt"));
    EXPECT_NE(place("dir/n1"), place("n1"));
    EXPECT_EQ(system.foresee(("./" + std::string(40, 'x')).c_str()).place, std::nullopt);

    const struct {
        const char* name;
        io_status status;
        int code;
    } refusals[] = {
        {"to_nowhere", io_status::not_found, ENOENT},
        {"nodir/n1", io_status::not_found, ENOENT},
        {"new/", io_status::directory, EISDIR},
        {"loop", io_status::failed, ELOOP},
    };
    for (const auto& refusal : refusals) {
        const platform::prospect none = system.foresee(path(refusal.name).c_str());
        EXPECT_EQ(none.status, refusal.status) << refusal.name;
        EXPECT_EQ(none.code, refusal.code) << refusal.name;
    }
    const std::string file = make("file");
    EXPECT_EQ(system.foresee((file + "/n1").c_str()).code, ENOTDIR);
    EXPECT_EQ(system.foresee("").code, ENOENT);
}

// A new file's mode is 0666 less the creation mask: its owner may read and
// write it as that allows, the superuser whatever it is, and no one write a
// file without write bits.
TEST_F(posix_files, foresee_tells_what_the_creation_mask_leaves_of_a_new_file) {
    const bool superuser = ::geteuid() == 0;
    EXPECT_EQ(in_child([&] {
                  ::umask(0444);
                  const platform::prospect unreadable = system.foresee(path("n1").c_str());
                  ::umask(0222);
                  const platform::prospect read_only = system.foresee(path("n2").c_str());
                  return unreadable.ok() && unreadable.reading.ok() == superuser &&
                                 unreadable.writing.ok() && read_only.ok() &&
                                 read_only.reading.ok() && !read_only.writing.ok()
                             ? 0
                             : 1;
              }),
              0);
}

// A directory opens for reading here; what comes after must tell it apart.
TEST_F(posix_files, a_directory_opened_for_reading_is_no_file_to_read_or_identify) {
    fs::create_directory(path("sub"));
    const open_result opened = system.open_read(path("sub").c_str());
    ASSERT_EQ(opened.status, io_status::ok);
    open_file sub(system, opened.handle);
    char byte = 0;
    const transfer_result read = sub.read({&byte, 1});
    EXPECT_EQ(read.status, io_status::directory);
    EXPECT_EQ(read.code, EISDIR);
    const identify_result found = sub.identify();
    EXPECT_TRUE(found.ok());
    EXPECT_TRUE(found.directory);
    EXPECT_EQ(found.identity, system.look(path("sub").c_str()).identity);
    EXPECT_TRUE(sub.close().ok());
    EXPECT_EQ(system.open_write(path("sub").c_str()).status, io_status::directory);
}

// Each failure carries its kind and errno, so that a report can say why.
TEST_F(posix_files, failures_carry_their_kind_and_the_system_code) {
    const std::string name = make("read-only.txt");
    ::chmod(name.c_str(), 0444);
    const struct {
        open_result opened;
        io_status status;
        int code;
    } cases[] = {
        {system.open_read(path("missing").c_str()), io_status::not_found, ENOENT},
        {system.open_write(path("nodir/new.txt").c_str()), io_status::not_found, ENOENT},
        {system.open_write((name + "/x").c_str()), io_status::not_found, ENOTDIR},
        // Refused by the system, or, for root, by the tool's own rule.
        {system.open_write(name.c_str()),
         ::geteuid() == 0 ? io_status::read_only : io_status::refused,
         ::geteuid() == 0 ? 0 : EACCES},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.opened.status, c.status);
        EXPECT_EQ(c.opened.code, c.code);
    }
    const open_result full = system.open_write("/dev/full");
    ASSERT_EQ(full.status, io_status::ok);
    const char byte = 'x';
    const transfer_result written = open_file(system, full.handle).write({&byte, 1});
    EXPECT_EQ(written.status, io_status::no_space);
    EXPECT_EQ(written.code, ENOSPC);
}

TEST_F(posix_files, no_file_is_opened_in_the_place_of_a_standard_descriptor) {
    const std::string name = make("a.txt");
    EXPECT_EQ(in_child([&] {
                  ::close_range(0, 2, 0);
                  for (const auto& opened :
                       {system.open_read(name.c_str()), system.open_write(path("b.txt").c_str())}) {
                      if (!opened.ok()) return 1;
                      if (opened.handle.value <= 2) return 2;
                  }
                  // And standard output is none, not the file opened since.
                  return system.standard_output().handle == file_handle{} ? 0 : 3;
              }),
              0);
}

TEST_F(posix_files, standard_output_tells_the_regular_file_it_writes_to) {
    const std::string name = make("log.txt");
    EXPECT_EQ(in_child([&] {
                  const int log = ::open(name.c_str(), O_WRONLY);
                  if (log < 0 || ::dup2(log, STDOUT_FILENO) < 0) return 1;
                  const standard_output_info out = system.standard_output();
                  if (out.handle != file_handle{STDOUT_FILENO} || out.terminal) return 2;
                  return out.file == system.look(name.c_str()).identity ? 0 : 3;
              }),
              0);
    EXPECT_EQ(in_child([&] {
                  int ends[2];
                  if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) return 1;
                  return system.standard_output().file == file_identity::not_a_file() ? 0 : 2;
              }),
              0);
}

// A gathered write whose first part is empty writes the second whole.
// A file moves back to be read again; a pipe has no place to move to.
TEST_F(posix_files, a_file_seeks_and_a_pipe_cannot) {
    const open_result opened = system.open_read(make("list.txt", "abcdef").c_str());
    ASSERT_TRUE(opened.ok());
    open_file list(system, opened.handle);
    std::array<char, 8> into{};
    EXPECT_EQ(list.read(into).count, 6U);
    EXPECT_TRUE(list.seek(2).ok());
    EXPECT_EQ(list.read(into).count, 4U);
    EXPECT_EQ(std::string(into.data(), 4), "cdef");
    EXPECT_TRUE(list.close().ok());

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const io_result piped = open_file::borrowed(system, {ends[0]}).seek(0);
    EXPECT_EQ(piped.status, io_status::failed);
    EXPECT_EQ(piped.code, ESPIPE);
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST_F(posix_files, a_gathered_write_may_begin_with_nothing) {
    const std::string name = path("out.txt");
    const open_result opened = system.open_write(name.c_str());
    ASSERT_TRUE(opened.ok());
    const transfer_result written = open_file(system, opened.handle).write({}, {"second", 6});
    EXPECT_TRUE(written.ok());
    EXPECT_EQ(written.count, 6U);
    EXPECT_EQ(testing::read_file(name), "second");
}

// A result that nobody filled in is a failure, never a success.
TEST(seam_results, a_result_left_as_made_is_a_failure) {
    EXPECT_EQ(open_result{}.status, io_status::failed);
    EXPECT_EQ(entry{}.status, io_status::failed);
    EXPECT_EQ(identify_result{}.status, io_status::failed);
    EXPECT_EQ(transfer_result{}.status, io_status::failed);
    EXPECT_FALSE(io_result{}.ok());
    EXPECT_EQ(open_result{}.existing, platform::file_identity::unknown());
}

}  // namespace
}  // namespace layerstamp::platform
