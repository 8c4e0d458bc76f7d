// The built tool against what can go wrong around it: links into places it
// may not look, limits of the process and the signals they raise, pipes
// and FIFOs that nobody reads or writes, descriptors that do not wait, and
// dry runs that must agree with the run while nobody can notice them.
#include "process_harness.h"
#include "support/text_model.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <sstream>
#include <string>

namespace {

using namespace layerstamp::testing;  // the harness
namespace fs = std::filesystem;

class robustness : public scratch {
protected:
    void SetUp() override {
        if (testing_windows()) GTEST_SKIP() << "a case for POSIX systems";
    }

    // A dry run, then the run: the dry run must have changed nothing, and
    // said what the run says, with its own lines for the files it would
    // write. Returns what the run did.
    outcome expect_dry_run_agrees(launch how) const {
        const files before = snapshot();
        launch dry = how;
        dry.args.push_back("--dry-run");
        const outcome foreseen = run(dry);
        EXPECT_EQ(snapshot(), before);
        const outcome done = run(how);
        EXPECT_EQ(without_dry_run_lines(foreseen.console), done.console);
        EXPECT_EQ(foreseen.status, done.status);
        return done;
    }

    // A process that opens the FIFO `name` for writing, which waits for a
    // reader, and then writes "x\n" to it.
    pid_t start_fifo_writer(const std::string& name) const {
        const std::string fifo = path(name).string();
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGPIPE, SIG_DFL);
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            ::_exit(fd >= 0 && ::write(fd, "x\n", 2) == 2 ? 0 : 1);
        }
        return child;
    }
    // Ends a writer that still waits for a reader.
    static void stop(pid_t writer) {
        int status = 0;
        ::kill(writer, SIGKILL);
        ::waitpid(writer, &status, 0);
    }
    // Whether a writer ended by itself, having written all: it is waited for.
    static bool ended_well(pid_t writer) {
        int status = 0;
        return ::waitpid(writer, &status, 0) == writer && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }
};

// Whether anything opened a FIFO since the watch began, as the kernel says
// (inotify's IN_OPEN, raised when an open is made, in the opener's call):
// no wait can miss it. A writer that waits for a reader in its open raises
// it only once a reader has let it go.
class open_watch {
public:
    explicit open_watch(const fs::path& fifo) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(fd_, fifo.c_str(), IN_OPEN);
    }
    ~open_watch() { ::close(fd_); }
    open_watch(const open_watch&) = delete;
    open_watch& operator=(const open_watch&) = delete;
    bool opened() const {
        alignas(inotify_event) char events[4096];
        return ::read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
};

// An input that the user may not open, behind a directory the user may not
// search, hard-linked under the name of the pair's output: the output is
// that very file, which nobody can tell, so it is left as it was.
TEST_F(robustness, an_input_behind_a_locked_directory_is_never_truncated_through_a_link) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run the tool as another user";
    const program_for_every_user program;
    add({{"specfil.lst", "L locked/f.txt link.txt"}});
    fs::create_directory(path("locked"));
    add({{"locked/f.txt", "precious\n"}});
    fs::create_hard_link(path("locked/f.txt"), path("link.txt"));
    ::chmod(path("locked/f.txt").c_str(), 0666);
    ::chmod(path("locked").c_str(), 0);
    ::chmod(path("").c_str(), 0777);
    ::chmod(path("specfil.lst").c_str(), 0644);

    const launch how = as_nobody(program);
    expect_dry_run_agrees(how);
    const outcome result = run(how);
    EXPECT_EQ(result.console, "locked/f.txt Not Found\r\nlink.txt Cannot be Written\r\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_file(path("link.txt")), "precious\n");
}

// `layerstamp >> specfil.lst` would read its own messages as pairs.
TEST_F(robustness, standard_output_appended_to_the_list_refuses_the_run) {
    std::string list = "L";
    for (int pair = 0; pair < 3000; ++pair) list += " missing.txt out" + std::to_string(pair);
    list += " victim.txt victim.txt\r\n";
    add({{"specfil.lst", list}, {"victim.txt", "keep me\n"}});
    const files before = snapshot();
    for (const char* option : {"", "--dry-run"}) {
        SCOPED_TRACE(option);
        const int log = ::open(path("specfil.lst").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(log, 0);
        launch how;
        if (*option != '\0') how.args = {option};
        how.stdout_fd = log;
        const outcome result = finish_within(how, start(how), 20);
        ::close(log);
        ASSERT_FALSE(result.hung) << "the run read its own messages as pairs";
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(std::count(result.error.begin(), result.error.end(), '\n'), 1) << result.error;
        EXPECT_NE(result.error.find("standard output is the list"), std::string::npos);
        EXPECT_EQ(snapshot(), before);
    }
}

// A write past the file size limit fails; it does not end the run.
TEST_F(robustness, a_write_past_the_file_size_limit_is_a_failed_write) {
    if (built_with_sanitizers) GTEST_SKIP() << "the sanitizers' own runtime writes files";
    add({{"specfil.lst", "L big.txt o1 small.txt o2"},
         {"big.txt", std::string(300'000, 'b')},
         {"small.txt", "small\n"}});
    launch how;
    how.file_size_limit = 100 * 512;  // ulimit -f 100
    const outcome result = run(how);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.console, "o1 Cannot be Written\r\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_file(path("o2")), "L\r\nsmall\r\n");
    EXPECT_LE(fs::file_size(path("o1")), how.file_size_limit);
}

// A FIFO that nobody reads takes no bytes: a failed write, at once.
TEST_F(robustness, an_output_fifo_without_a_reader_cannot_be_written) {
    add({{"specfil.lst", "L a.txt out.fifo a.txt o2"}, {"a.txt", "a\n"}});
    ASSERT_EQ(::mkfifo(path("out.fifo").c_str(), 0666), 0);
    const launch how;
    const outcome result = finish_within(how, start(how), 20);
    EXPECT_FALSE(result.hung);
    EXPECT_EQ(result.console, "out.fifo Cannot be Written\r\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_file(path("o2")), "L\r\na\r\n");
    // Its reason says why, beside the system's words.
    launch verbose;
    verbose.args = {"-v"};
    const outcome explained = finish_within(verbose, start(verbose), 20);
    EXPECT_TRUE(explained.error.starts_with(
        "layerstamp: out.fifo: " + std::string(std::strerror(ENXIO)) + ": nobody reads the pipe\n"))
        << explained.error;
}

// An input whose output is refused is closed unread: the pipe's bytes stay
// for the pair after it.
TEST_F(robustness, an_input_whose_output_is_refused_is_not_read) {
    const std::string too_long(40, 'n');
    for (const std::string& refused : {std::string("adir"), too_long}) {
        SCOPED_TRACE(refused);
        add({{"specfil.lst", "L /dev/stdin " + refused + " /dev/stdin out.txt"}});
        fs::create_directories(path("adir"));
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        ASSERT_EQ(::write(ends[1], "x\n", 2), 2);
        ::close(ends[1]);
        launch how;
        how.stdin_fd = ends[0];
        const outcome result = run(how);
        ::close(ends[0]);
        EXPECT_EQ(result.console, refused == "adir"
                                      ? "adir Cannot be Written\r\n"
                                      : std::string(31, 'n') + "... Name Too Long\r\n");
        EXPECT_EQ(read_file(path("out.txt")), "L\r\nx\r\n");
    }
}

// Standard output a pipe that the caller made non-blocking, read slowly:
// every message arrives.
TEST_F(robustness, a_non_blocking_standard_output_loses_no_message) {
    std::string list = "L";
    std::string expected;
    for (int pair = 0; pair < 8000; ++pair) {
        const std::string name = "missing" + std::to_string(pair);
        list += " " + name + " /dev/null";
        expected += name + " Not Found\r\n";
    }
    add({{"specfil.lst", list}});
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    launch how;
    how.stdout_fd = ends[1];
    const started tool = start(how);
    ::close(ends[1]);
    // The pipe fills, and the tool must wait (unless it has ended, which
    // the test then fails on).
    const int capacity = ::fcntl(ends[0], F_GETPIPE_SZ);
    siginfo_t ended{};
    for (int held = 0; ::ioctl(ends[0], FIONREAD, &held) == 0 && held < capacity;) {
        if (::waitid(P_PID, static_cast<id_t>(tool.child), &ended, WEXITED | WNOHANG | WNOWAIT) ==
                0 &&
            ended.si_pid != 0)
            break;
        ::usleep(1'000);
    }
    std::string console;
    char chunk[4096];
    for (ssize_t n; (n = ::read(ends[0], chunk, sizeof chunk)) > 0;)
        console.append(chunk, static_cast<std::size_t>(n));
    ::close(ends[0]);
    const outcome result = finish(how, tool);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(console.size(), expected.size());
    EXPECT_TRUE(console == expected);
}

// A dry run opens no FIFO: it neither waits for a writer nor, by opening
// and closing the FIFO, lets one go on into a pipe that nobody reads.
TEST_F(robustness, a_dry_run_opens_no_fifo_and_no_writer_notices_it) {
    add({{"specfil.lst", "L in.fifo out.txt"}});
    ASSERT_EQ(::mkfifo(path("in.fifo").c_str(), 0666), 0);
    const open_watch watch(path("in.fifo"));
    const pid_t writer = start_fifo_writer("in.fifo");
    launch how;
    how.args = {"--dry-run"};
    const outcome result = finish_within(how, start(how), 20);
    const bool opened = watch.opened();
    stop(writer);
    EXPECT_FALSE(result.hung);
    EXPECT_EQ(result.console, "in.fifo -> out.txt\r\n");
    EXPECT_FALSE(opened) << "the dry run opened the FIFO, and let its writer go on";
    EXPECT_FALSE(fs::exists(path("out.txt")));
}

// A list that is a FIFO cannot be read twice: one that its first load holds
// whole is counted there, and one that fills it runs unchecked, with a
// warning; either way its every word is read once from the pipe.
TEST_F(robustness, a_fifo_list_is_checked_in_its_first_load_or_runs_unchecked) {
    const std::string spaces(70'000, ' ');
    const struct {
        const char* title;
        std::string list;
        int status;
        const char* out;  // o1's bytes, or none
        std::string error;
    } cases[] = {
        {"held whole, out of step", "L a.txt o1 a.txt", 2, nullptr,
         "layerstamp: specfil.lst: its names do not pair up, so no pair was run. A space in the "
         "layer name or a file name? A forgotten output name? A stray last word? '-n' shows the "
         "pairs as the words fall; '-u' runs them anyway\n"},
        {"held whole, paired", "L a.txt o1", 0, "L\r\na\r\n", ""},
        {"filling its first load", "L" + spaces + "a.txt o1", 0, "L\r\na\r\n",
         "layerstamp: specfil.lst: cannot be read twice and fills its buffer, so whether its "
         "names pair up was not checked\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        fs::remove(path("o1"));
        fs::remove(path("specfil.lst"));
        add({{"a.txt", "a\n"}});
        ASSERT_EQ(::mkfifo(path("specfil.lst").c_str(), 0666), 0);
        const std::string fifo = path("specfil.lst").string();
        const pid_t writer = ::fork();
        if (writer == 0) {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            std::size_t written = 0;
            while (fd >= 0 && written < c.list.size()) {
                const ssize_t n = ::write(fd, c.list.data() + written, c.list.size() - written);
                if (n <= 0) ::_exit(1);
                written += static_cast<std::size_t>(n);
            }
            ::_exit(fd >= 0 ? 0 : 1);
        }
        const outcome result = run();
        EXPECT_TRUE(ended_well(writer));
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.error, c.error);
        if (c.out == nullptr) {
            EXPECT_FALSE(fs::exists(path("o1")));
        } else {
            EXPECT_EQ(read_file(path("o1")), c.out);
        }
    }
}

// A run ended by a signal in the middle of a pair names the output it
// leaves partial, then ends by that very signal, as its caller would see
// any other program end. A FIFO input holds the run there: it is opened
// only once its output is, so that the writer's open returns then.
TEST_F(robustness, an_interrupted_run_names_the_output_it_leaves_partial) {
    if (testing_windows()) GTEST_SKIP() << "POSIX signals";
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove(path("in.fifo"));
        add({{"specfil.lst", "L a.txt o1 in.fifo top.out"}, {"a.txt", "a\n"}, {"top.out", "old"}});
        ASSERT_EQ(::mkfifo(path("in.fifo").c_str(), 0666), 0);
        const launch how;
        const started run = start(how);
        const int fifo = ::open(path("in.fifo").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fifo, 0);
        ::kill(run.child, signal);
        const outcome result = finish_within(how, run, 20);
        ::close(fifo);
        EXPECT_FALSE(result.hung);
        EXPECT_EQ(result.signal, signal);
        EXPECT_EQ(result.error, "layerstamp: top.out: left partial: interrupted\n");
        EXPECT_EQ(read_file(path("o1")), "L\r\na\r\n");
    }
}

// A FIFO as an input is opened only for a pair that runs: a pair whose
// output is refused neither waits for a writer nor, by opening and closing
// the FIFO, lets a waiting writer go on into a pipe that nobody reads; a
// pair that runs waits for its writer, as cat does, and stamps its bytes.
TEST_F(robustness, a_fifo_input_is_opened_only_for_a_pair_that_runs) {
    fs::create_directories(path("adir"));
    ASSERT_EQ(::mkfifo(path("in.fifo").c_str(), 0666), 0);
    const std::string too_long(40, 'n');
    for (const std::string& output : {std::string("adir"), std::string("specfil.lst"), too_long}) {
        SCOPED_TRACE(output);
        add({{"specfil.lst", "L in.fifo " + output}});
        const std::string said = output == too_long ? std::string(31, 'n') + "... Name Too Long\r\n"
                                                    : output + " Cannot be Written\r\n";
        // No writer: the run does not wait for one.
        const outcome alone = finish_within(launch{}, start(launch{}), 20);
        EXPECT_FALSE(alone.hung);
        EXPECT_EQ(alone.console, said);
        // A writer waits: it is never let go on.
        const open_watch watch(path("in.fifo"));
        const pid_t waiting = start_fifo_writer("in.fifo");
        const outcome refused = finish_within(launch{}, start(launch{}), 20);
        const bool opened = watch.opened();
        stop(waiting);
        EXPECT_FALSE(refused.hung);
        EXPECT_EQ(refused.console, said);
        EXPECT_FALSE(opened) << "the run opened the FIFO, and let its writer go on";
    }
    add({{"specfil.lst", "L in.fifo out.txt"}});
    const pid_t waiting = start_fifo_writer("in.fifo");
    const outcome stamped = finish_within(launch{}, start(launch{}), 20);
    EXPECT_FALSE(stamped.hung);
    EXPECT_EQ(stamped.console, "");
    EXPECT_EQ(read_file(path("out.txt")), "L\r\nx\r\n");
    EXPECT_TRUE(ended_well(waiting));
}

// A FIFO that is its own pair's output is refused before it is opened, in
// the run and the dry run, with a reader waiting on it or none: the reader
// waits on, as no writer came.
TEST_F(robustness, a_fifo_that_is_its_own_output_is_never_opened) {
    add({{"specfil.lst", "L fi fi"}});
    ASSERT_EQ(::mkfifo(path("fi").c_str(), 0666), 0);
    const std::string reason = "layerstamp: fi: is the pair's own input, left as it was\n";
    for (const bool reader : {false, true}) {
        for (const char* mode : {"-v", "-nv"}) {
            SCOPED_TRACE(std::string(mode) + (reader ? ", a reader waiting" : ", no reader"));
            const open_watch watch(path("fi"));
            pid_t waiting = 0;
            if (reader) {
                const std::string fifo = path("fi").string();
                waiting = ::fork();
                if (waiting == 0) {
                    const int fd = ::open(fifo.c_str(), O_RDONLY);
                    ::_exit(fd >= 0 ? 0 : 1);
                }
            }
            launch how;
            how.args = {mode};
            const outcome result = finish_within(how, start(how), 20);
            const bool opened = watch.opened();
            if (reader) stop(waiting);
            EXPECT_FALSE(result.hung);
            EXPECT_EQ(without_dry_run_lines(result.console), "fi Cannot be Written\r\n");
            EXPECT_EQ(result.status, 1);
            EXPECT_NE(result.error.find(reason), std::string::npos) << result.error;
            EXPECT_FALSE(opened) << "the FIFO was opened";
        }
    }
}

// Files that only opening or writing seemed to tell apart: a dry run
// foresees them as the run finds them.
TEST_F(robustness, a_dry_run_agrees_with_the_run_on_permissions_sockets_and_the_umask) {
    add({{"specfil.lst", "L a.txt sock a.txt new.txt a.txt new.txt"}, {"a.txt", "a\n"}});
    add_socket("sock");
    launch how;
    how.umask = 0222;  // new files are read-only: the second pair cannot write it
    const outcome done = expect_dry_run_agrees(how);
    EXPECT_EQ(done.console, "sock Cannot be Written\r\nnew.txt Cannot be Written\r\n");
}

// A large input is copied on a second thread; where the system gives none,
// the copy goes on on one, and loses nothing; a write that fails there
// fails its pair alone, as on two threads.
TEST_F(robustness, without_a_second_thread_a_large_input_is_copied_on_one) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run the tool as another user";
    if (built_with_sanitizers) GTEST_SKIP() << "the sanitizers' own runtime needs threads";
    if (!launcher_words().empty()) GTEST_SKIP() << "the limit would bind the launcher";
    const program_for_every_user program;
    std::string text;
    for (int line = 0; text.size() < 3'000'000; ++line)
        text += "line " + std::to_string(line) + "\n";
    const std::string stamped = "L\r\n" + stored_form(text);
    const struct {
        const char* title;
        rlim_t file_size_limit;
        const char* console;
        int status;
    } cases[] = {
        {"every write taken", 0, "", 0},
        {"a write past the file size limit", 1024 * 1024, "out.txt Cannot be Written\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        add({{"specfil.lst", "L big.txt out.txt small.txt o2"},
             {"big.txt", text},
             {"small.txt", "small\n"}});
        ::chmod(path("").c_str(), 0777);
        fs::remove(path("out.txt"));
        fs::remove(path("o2"));
        // As a user of its own, so that the limit counts the tool alone.
        launch how;
        how.program = program.path().string();
        how.as_user = user_id_of_its_own();
        how.process_limit = 1;  // the tool itself: no thread more
        how.file_size_limit = c.file_size_limit;
        const outcome result = run(how);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.console, c.console);
        EXPECT_EQ(result.status, c.status) << result.error;
        const std::string out = read_file(path("out.txt"));
        EXPECT_TRUE(c.file_size_limit == 0
                        ? out == stamped
                        : out.size() < stamped.size() && stamped.starts_with(out));
        EXPECT_EQ(read_file(path("o2")), "L\r\nsmall\r\n");
    }
}

TEST_F(robustness, a_dry_run_agrees_with_the_run_on_a_write_only_input_made_earlier) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run the tool as another user";
    const program_for_every_user program;
    add({{"specfil.lst", "L a.txt w.txt w.txt o2"}, {"a.txt", "a\n"}, {"w.txt", "w\n"}});
    ::chmod(path("").c_str(), 0777);
    ::chmod(path("w.txt").c_str(), 0222);
    const launch how = as_nobody(program);
    EXPECT_EQ(expect_dry_run_agrees(how).console, "w.txt Not Found\r\n");
}

// Memory that cannot be had ends no path of the tool in an abort: the run
// says so on standard error, before any file is opened, and a dry run of
// many pairs needs no more memory than a run.
TEST_F(robustness, without_memory_for_its_buffers_the_tool_says_so_and_opens_nothing) {
    if (built_with_sanitizers) GTEST_SKIP() << "the sanitizers reserve much address space";
    if (built_with_coverage) GTEST_SKIP() << "the coverage counts need memory to be written out";
    if (!launcher_words().empty()) GTEST_SKIP() << "the limit would bind the launcher";
    add({{"specfil.lst", "L a.txt out.txt"}, {"a.txt", "a\n"}});
    bool refused = false;
    rlim_t enough = 0;
    for (rlim_t limit = 2 << 20; limit <= 64 << 20 && enough == 0; limit += 256 << 10) {
        launch how;
        how.address_space_limit = limit;
        const outcome result = run(how);
        ASSERT_EQ(result.signal, 0) << limit;
        if (result.status == 127) continue;  // the program itself could not be loaded
        if (result.status == 2) {
            EXPECT_EQ(std::count(result.error.begin(), result.error.end(), '\n'), 1);
            EXPECT_NE(result.error.find("memory"), std::string::npos);
            EXPECT_FALSE(fs::exists(path("out.txt")));
            refused = true;
        } else {
            ASSERT_EQ(result.status, 0) << result.error;
            enough = limit;
        }
    }
    EXPECT_TRUE(refused);
    ASSERT_NE(enough, 0U);

    std::string list = "L";
    for (int pair = 0; pair < 200'000; ++pair) list += " a.txt o" + std::to_string(pair);
    add({{"specfil.lst", list}});
    launch how;
    how.args = {"--dry-run"};
    how.address_space_limit = enough + (1 << 20);
    const outcome result = run(how);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_TRUE(result.console.ends_with("a.txt -> o199999\r\n"));
}

// With standard input closed and no descriptor to spare, the output made on
// descriptor 0 cannot be moved above it: it is removed again.
TEST_F(robustness, an_output_made_but_not_usable_is_removed_again) {
    if (built_with_sanitizers) GTEST_SKIP() << "the sanitizers' own runtime needs free handles";
    add({{"specfil.lst", "L missing.txt o1.txt"}});
    launch how;
    how.without_standard_input = true;
    how.open_file_limit = 4;  // 1, 2, the list on 3: nothing above 2 is free
    const outcome result = run(how);
    EXPECT_EQ(result.console, "missing.txt Not Found\r\no1.txt Cannot be Written\r\n");
    EXPECT_FALSE(fs::exists(path("o1.txt")));
}

// "SPECFIL.LST not found" only when neither name can be read as the list.
TEST_F(robustness, the_list_falls_back_to_its_dos_name_when_its_own_is_no_file) {
    add({{"SPECFIL.LST", "L a.txt out.txt"}, {"a.txt", "a\n"}});
    fs::create_directory(path("specfil.lst"));
    EXPECT_EQ(run().console, "");
    EXPECT_EQ(read_file(path("out.txt")), "L\r\na\r\n");
    fs::remove(path("specfil.lst"));
    fs::remove(path("out.txt"));
    fs::create_symlink("specfil.lst", path("specfil.lst"));  // a link that loops
    EXPECT_EQ(run().console, "");
    EXPECT_EQ(read_file(path("out.txt")), "L\r\na\r\n");
}

// The name a program is started under is no option, whatever it looks
// like; and a program started with no arguments at all runs as usual.
TEST_F(robustness, the_name_the_tool_is_started_under_is_no_option) {
    if (!launcher_words().empty()) GTEST_SKIP() << "the launcher is started, not the tool";
    add({{"specfil.lst", "L a.txt out.txt"}, {"a.txt", "a\n"}});
    for (const char* name : {"-layerstamp", "--", "--help", "-n"}) {
        SCOPED_TRACE(name);
        launch how;
        how.argv0 = name;
        how.args = {"--version"};
        const outcome result = run(how);
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.console.starts_with("layerstamp ")) << result.console;
    }
    launch how;
    how.without_arguments = true;
    const outcome result = run(how);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(path("out.txt")), "L\r\na\r\n");
}

// Every refused output gives its descriptor back: with a few to spare
// above what one pair needs, a good pair after many refused ones is made.
TEST_F(robustness, a_refused_output_gives_its_descriptor_back) {
    if (built_with_sanitizers) GTEST_SKIP() << "the sanitizers' own runtime needs free handles";
    std::string list = "L";
    for (int pair = 0; pair < 8; ++pair) {
        const std::string name = "ro" + std::to_string(pair);
        add({{name, "keep"}});
        ::chmod(path(name).c_str(), 0444);
        list += " a.txt " + name + " a.txt specfil.lst";
    }
    add({{"specfil.lst", list + " a.txt ok.txt"}, {"a.txt", "a\n"}});
    launch how;
    how.open_file_limit = 7;  // 0, 1, 2, the list, an input, an output and one more
    const outcome result = run(how);
    EXPECT_TRUE(result.console.ends_with("specfil.lst Cannot be Written\r\n")) << result.console;
    EXPECT_EQ(read_file(path("ok.txt")), "L\r\na\r\n");
    EXPECT_EQ(read_file(path("ro0")), "keep");
}

// Standard output closed, and standard input open for reading and writing
// on a file: nothing is written there, and no file takes descriptor 1.
TEST_F(robustness, a_closed_standard_output_beside_a_writable_input_changes_neither) {
    add({{"specfil.lst", "L a.txt o1 missing.txt o2"}, {"a.txt", "a\n"}, {"stdin.txt", "input"}});
    const int input = ::open(path("stdin.txt").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(input, 0);
    launch how;
    how.stdin_fd = input;
    how.without_standard_output = true;
    const outcome result = run(how);
    ::close(input);
    EXPECT_EQ(result.status, 1);  // a message that could not be written
    EXPECT_EQ(read_file(path("stdin.txt")), "input");
    EXPECT_EQ(read_file(path("o1")), "L\r\na\r\n");
    EXPECT_EQ(read_file(path("o2")), "");
}

// The read-only rule is for files: a FIFO without write bits is written,
// by a user whom its bits do not bind, like any device.
TEST_F(robustness, a_fifo_without_write_bits_is_written_by_root) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root is not bound by the bits";
    add({{"specfil.lst", "L a.txt out.fifo"}, {"a.txt", "a\n"}});
    ASSERT_EQ(::mkfifo(path("out.fifo").c_str(), 0444), 0);
    const int reader = ::open(path("out.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const launch how;
    const outcome result = finish_within(how, start(how), 20);
    char got[16] = {};
    const ssize_t n = ::read(reader, got, sizeof got);
    ::close(reader);
    EXPECT_FALSE(result.hung);
    EXPECT_EQ(result.console, "");
    EXPECT_EQ(std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0), "L\r\na\r\n");
}

// An output that only its group may write is written by a member.
TEST_F(robustness, an_output_only_its_group_may_write_is_written_by_a_member) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run the tool as another user";
    const program_for_every_user program;
    add({{"specfil.lst", "L a.txt group.txt"}, {"a.txt", "a\n"}, {"group.txt", "old"}});
    ::chmod(path("").c_str(), 0777);
    ::chmod(path("specfil.lst").c_str(), 0644);
    ::chmod(path("a.txt").c_str(), 0644);
    const group* nogroup = ::getgrnam("nogroup");
    ASSERT_NE(nogroup, nullptr);
    ASSERT_EQ(::chown(path("group.txt").c_str(), 0, nogroup->gr_gid), 0);
    ::chmod(path("group.txt").c_str(), 0060);
    const launch how = as_nobody(program);
    EXPECT_EQ(expect_dry_run_agrees(how).console, "");
    EXPECT_EQ(read_file(path("group.txt")), "L\r\na\r\n");
}

}  // namespace

namespace {

// A FAT volume of its own, mounted over the test's directory by loop while
// it lives, where the machine lets root mount one.
class fat_volume {
public:
    explicit fat_volume(const fs::path& over) : over_(over), image_(over.string() + ".img") {
        const std::string make = "truncate -s 4M '" + image_.string() + "' && mkfs.vfat '" +
                                 image_.string() + "' >/dev/null 2>&1 && mount -o loop '" +
                                 image_.string() + "' '" + over_.string() + "' 2>/dev/null";
        mounted_ = ::geteuid() == 0 && std::system("command -v mkfs.vfat >/dev/null") == 0 &&
                   std::system(make.c_str()) == 0;
    }
    ~fat_volume() {
        if (mounted_) static_cast<void>(std::system(("umount '" + over_.string() + "'").c_str()));
        std::error_code ignored;
        fs::remove(image_, ignored);
    }
    fat_volume(const fat_volume&) = delete;
    fat_volume& operator=(const fat_volume&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path over_;
    fs::path image_;
    bool mounted_ = false;
};

}  // namespace

// On a volume that folds case, a file one pair makes is the input of a
// later pair that spells it in capitals, in the dry run as in the run.
TEST_F(robustness, on_a_fat_volume_a_made_file_is_found_in_any_case_by_the_dry_run_too) {
    const fat_volume volume(path(""));
    if (!volume.mounted())
        GTEST_SKIP() << "no FAT volume can be mounted here (it takes root and loop)";
    add({{"specfil.lst", "L in.txt new.txt NEW.TXT again.txt"}, {"in.txt", "x\n"}});
    const outcome dry = run({"-n"});
    EXPECT_EQ(dry.console, "in.txt -> new.txt\r\nNEW.TXT -> again.txt\r\n");
    EXPECT_EQ(dry.status, 0);
    const outcome ran = run();
    EXPECT_EQ(ran.console, "");
    EXPECT_EQ(read_file(path("again.txt")), "L\r\nL\r\nx\r\n");
}
