// The built tool, run in a fresh directory of real files.
#include "process_harness.h"
#include "stamp_cases.h"
#include "support/text_model.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace layerstamp::testing;  // the harness
namespace fs = std::filesystem;

class stamp_run : public scratch, public ::testing::WithParamInterface<stamp_case> {
protected:
    // Makes the case's files, SCRATCH standing for the directory's own name.
    void make_files(const stamp_case& c) const {
        files before;
        for (const auto& [name, bytes] : c.before) {
            before[name] = with_directory_name(bytes, parent());
            fs::create_directories(path(name).parent_path());
        }
        add(before);
    }
    // Makes the case's links, sockets and read-only files, and says how the tool is to run:
    // as nobody for an unprivileged case, when the tests run as root.
    launch prepare(const stamp_case& c) {
        make_files(c);
        for (const auto& [name, target] : c.links) fs::create_symlink(target, path(name));
        for (const std::string& name : c.sockets) add_socket(name);
        for (const std::string& name : c.read_only) ::chmod(path(name).c_str(), 0444);
        launch how;
        if (c.unprivileged && ::geteuid() == 0) {
            program_ = std::make_unique<program_for_every_user>();
            how = as_nobody(*program_);
            ::chmod(path("").c_str(), 0777);
        }
        how.umask = c.umask;
        return how;
    }
    // Files that a creation mask left unreadable, made readable to their
    // owner, who may be the test itself, so that their bytes can be compared.
    void let_the_owner_read() const {
        for (const auto& entry : fs::recursive_directory_iterator(path("")))
            if (entry.is_regular_file()) ::chmod(entry.path().c_str(), 0644);
    }
    std::string expected_console(const stamp_case& c) const {
        return with_directory_name(c.console, parent());
    }

private:
    fs::path parent() const { return path("").parent_path(); }
    std::unique_ptr<program_for_every_user> program_;
};

TEST_P(stamp_run, leaves_exactly_the_expected_files) {
    const stamp_case& c = GetParam();
    if (!runs_here(c.where)) GTEST_SKIP() << "a case for another system";
    launch how = prepare(c);
    if (!c.option.empty()) how.args = {c.option};
    files expected = snapshot();
    for (const auto& [name, bytes] : c.changed) expected[name] = bytes;

    const outcome result = run(how);
    EXPECT_EQ(visible(result.console), visible(expected_console(c)));
    EXPECT_EQ(result.status, c.status);
    if (c.umask) let_the_owner_read();
    EXPECT_EQ(visible(snapshot()), visible(expected));
}

std::string case_name(const ::testing::TestParamInfo<stamp_case>& info) {
    return test_name_of(info.param.title);
}

// A dry run of the same list changes no file, says what the run says, and
// more: a line for each file that the run would write, "IN -> OUT" for a
// pair it would stamp, "OUT would be left empty" for one whose input is
// missing.
TEST_P(stamp_run, a_dry_run_foresees_it_and_changes_nothing) {
    const stamp_case& c = GetParam();
    if (!runs_here(c.where)) GTEST_SKIP() << "a case for another system";
    if (!c.judged_alike) GTEST_SKIP() << "a dry run cannot foresee this case";
    launch how = prepare(c);
    const files unchanged = snapshot();

    launch dry = how;
    dry.args = {"--dry-run", "--verbose"};
    if (!c.option.empty()) dry.args.push_back(c.option);
    const outcome result = run(dry);
    EXPECT_EQ(visible(without_dry_run_lines(result.console)), visible(expected_console(c)));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(snapshot(), unchanged);
    if (!c.foreseen.empty()) {
        EXPECT_EQ(visible(result.console), visible(c.foreseen));
    }

    // The run that follows gives each refusal the reason the dry run gave.
    how.args = {"--verbose"};
    if (!c.option.empty()) how.args.push_back(c.option);
    const outcome stamped = run(how);
    EXPECT_EQ(as_the_run_explains(result.error), stamped.error);
    if (!c.foreseen.empty()) return;
    for (const auto& [name, bytes] : snapshot()) {
        const auto before = unchanged.find(name);
        if (before == unchanged.end() || before->second != bytes) {
            EXPECT_TRUE(dry_run_names(result.console, name)) << name << " in\n" << result.console;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(cases, stamp_run, ::testing::ValuesIn(stamp_cases), case_name);

using stamp_files = scratch;

// Inputs of several loads, with line ends as dense as they come, stamped
// under layer names of every length, so that the header shifts where each
// line end falls in the output's loads.
TEST_F(stamp_files, large_inputs_under_every_length_of_layer_name) {
    std::string dense;
    for (int line = 0; line < 400'000; ++line) dense += "x\n";
    std::string cr_lf;
    for (int line = 0; cr_lf.size() < 1'000'000; ++line)
        cr_lf += std::string(static_cast<std::size_t>(line % 70), 'c') + "\r\n";
    std::mt19937 rng(5);
    std::string mixed(1'000'000, 'm');
    for (char& c : mixed) c = "\r\n\nab\0"[rng() % 6];
    add({{"dense.txt", dense}, {"crlf.txt", cr_lf}, {"mixed.txt", mixed}});

    for (std::size_t length = 1; length <= 31; ++length) {
        SCOPED_TRACE(length);
        const std::string layer(length, 'L');
        add({{"specfil.lst", layer + "\r\ndense.txt o1\r\ncrlf.txt o2\r\nmixed.txt o3\r\n"}});
        const outcome result = run();
        EXPECT_EQ(result.console, "");
        EXPECT_EQ(result.status, 0) << result.error;
        for (const auto& [in, out] :
             {std::pair{"dense.txt", "o1"}, {"crlf.txt", "o2"}, {"mixed.txt", "o3"}}) {
            // EXPECT_EQ would print megabytes; say only whether they match.
            EXPECT_TRUE(read_file(path(out)) ==
                        layer + "\r\n" +
                            layerstamp::testing::stored_form(
                                layerstamp::testing::text_of(read_file(path(in)))))
                << out;
        }
    }
}

TEST_F(stamp_files, an_output_linked_to_its_input_or_the_list_is_left_alone) {
    add({{"specfil.lst", "L a.txt hard a.txt soft a.txt list-soft a.txt out.txt"},
         {"a.txt", "a\n"}});
    fs::create_hard_link(path("a.txt"), path("hard"));
    fs::create_symlink("a.txt", path("soft"));
    fs::create_symlink("specfil.lst", path("list-soft"));
    files expected = snapshot();
    expected["out.txt"] = "L\r\na\r\n";
    const outcome result = run();
    EXPECT_EQ(
        result.console,
        "hard Cannot be Written\r\nsoft Cannot be Written\r\nlist-soft Cannot be Written\r\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(snapshot(), expected);
}

TEST_F(stamp_files, read_only_files_are_read_but_never_written_even_by_root) {
    add({{"specfil.lst", "L a.txt locked.txt a.txt out.txt"},
         {"a.txt", "a\n"},
         {"locked.txt", "keep"}});
    ::chmod(path("locked.txt").c_str(), 0444);
    ::chmod(path("a.txt").c_str(), 0444);
    const outcome result = run();
    EXPECT_EQ(result.console, "locked.txt Cannot be Written\r\n");
    EXPECT_EQ(read_file(path("locked.txt")), "keep");
    EXPECT_EQ(read_file(path("out.txt")), "L\r\na\r\n");
}

TEST_F(stamp_files, an_output_keeps_its_permissions) {
    add({{"specfil.lst", "L a.txt out.txt"}, {"a.txt", "a\n"}, {"out.txt", "old"}});
    ::chmod(path("out.txt").c_str(), 0640);
    EXPECT_EQ(run().status, 0);
    struct stat st {};
    ASSERT_EQ(::stat(path("out.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640U);
}

TEST_F(stamp_files, a_dry_run_says_which_pairs_it_would_stamp) {
    add({{"specfil.lst",
          "L a.txt b.txt b.txt c.txt missing.txt d.txt a.txt new.txt new.txt new.txt"},
         {"a.txt", "a\n"}});
    const files before = snapshot();
    for (const char* option : {"-n", "--dry-run"}) {
        const outcome result = run({option});
        // The pairs read what earlier pairs would have made.
        EXPECT_EQ(result.console,
                  "a.txt -> b.txt\r\nb.txt -> c.txt\r\nmissing.txt Not Found\r\n"
                  "d.txt would be left empty\r\na.txt -> new.txt\r\nnew.txt Cannot be Written\r\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(snapshot(), before);
    }
    // And the run does what the dry run said.
    const outcome real = run();
    EXPECT_EQ(real.console, "missing.txt Not Found\r\nnew.txt Cannot be Written\r\n");
    EXPECT_EQ(read_file(path("c.txt")), "L\r\nL\r\na\r\n");
    EXPECT_EQ(read_file(path("d.txt")), "");
}

TEST_F(stamp_files, a_standard_output_that_cannot_be_written_fails_the_run) {
    add({{"specfil.lst", "L a.txt out.txt missing.txt out2.txt"}, {"a.txt", "a\n"}});
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_EQ(run({}, full).status, 1);
    ::close(full);
    EXPECT_EQ(read_file(path("out.txt")), "L\r\na\r\n");
}

TEST_F(stamp_files, a_terminal_gets_the_same_bytes) {
    if (testing_windows()) GTEST_SKIP() << "a case for POSIX systems";
    add({{"specfil.lst", "L missing.txt out.txt"}});
    outcome result;
    const std::optional<std::string> shown =
        shown_on_terminal([&](int terminal) { result = run({}, terminal); });
    if (!shown) GTEST_SKIP() << "this machine gives no terminal to test with";
    EXPECT_EQ(*shown, "missing.txt Not Found\r\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(stamp_files, with_no_free_handle_every_pair_is_reported_and_the_run_ends_well) {
    if (testing_windows()) GTEST_SKIP() << "a case for POSIX systems";
    if (built_with_sanitizers) GTEST_SKIP() << "the sanitizers' own runtime needs free handles";
    add({{"specfil.lst", "L a.txt o1 b.txt o2"}, {"a.txt", "a\n"}, {"b.txt", "b\n"}});
    const files before = snapshot();
    launch how;
    how.open_file_limit = 4;  // standard input, output and error, and the list
    const outcome result = run(how);
    EXPECT_EQ(
        result.console,
        "a.txt Not Found\r\no1 Cannot be Written\r\nb.txt Not Found\r\no2 Cannot be Written\r\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(stamp_files, an_input_can_be_a_pipe) {
    if (testing_windows()) GTEST_SKIP() << "a case for POSIX systems";
    add({{"specfil.lst", "L pipe out.txt"}});
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        const int fd = ::open(path("pipe").c_str(), O_WRONLY);
        for (const char* piece : {"from a pipe,\r", "\nin pieces\n"}) {
            if (::write(fd, piece, std::strlen(piece)) < 0) ::_exit(1);
            ::usleep(20'000);
        }
        ::_exit(0);
    }
    const outcome result = run();
    int writer_status = 0;
    ::waitpid(writer, &writer_status, 0);
    EXPECT_EQ(result.console, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(path("out.txt")), "L\r\nfrom a pipe,\r\nin pieces\r\n");
}

// Permissions that root passes by, met by a user without them.
TEST_F(stamp_files, files_that_a_user_may_not_read_or_write_are_reported) {
    if (testing_windows()) GTEST_SKIP() << "a case for POSIX systems";
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run the tool as another user";
    const program_for_every_user program;

    add({{"specfil.lst", "L secret.txt o1 a.txt locked/o2 a.txt o3 w w w ./w"},
         {"a.txt", "a\n"},
         {"secret.txt", "s\n"},
         {"w", "write-only\n"}});
    fs::create_directory(path("locked"));
    ::chmod(path("").c_str(), 0777);
    ::chmod(path("locked").c_str(), 0555);
    ::chmod(path("secret.txt").c_str(), 0600);
    ::chmod(path("w").c_str(), 0222);  // may be written, not read
    ::chmod(path("specfil.lst").c_str(), 0644);
    ::chmod(path("a.txt").c_str(), 0644);

    const launch how = as_nobody(program);
    launch dry = how;
    dry.args = {"--dry-run"};
    const files before = snapshot();
    const outcome foreseen = run(dry);
    EXPECT_EQ(snapshot(), before);
    const outcome result = run(how);
    // The dry run, as the same user, says what the run says, and which pair
    // it would stamp.
    EXPECT_EQ(foreseen.console,
              "secret.txt Not Found\r\no1 would be left empty\r\nlocked/o2 Cannot be Written\r\n"
              "a.txt -> o3\r\nw Not Found\r\nw Cannot be Written\r\n"
              "w Not Found\r\n./w Cannot be Written\r\n");
    EXPECT_EQ(foreseen.status, result.status);
    // A verbose dry run says why, in the system's words.
    dry.args.push_back("-v");
    const std::string why = run(dry).error;
    for (const char* reason : {"layerstamp: secret.txt: Permission denied\n",
                               "layerstamp: locked/o2: Permission denied\n",
                               "layerstamp: w: is the pair's own input, left as it was\n"})
        EXPECT_NE(why.find(reason), std::string::npos) << reason << " in\n" << why;
    // An input that cannot be read is still never truncated as its own output.
    EXPECT_EQ(result.console,
              "secret.txt Not Found\r\nlocked/o2 Cannot be Written\r\n"
              "w Not Found\r\nw Cannot be Written\r\nw Not Found\r\n./w Cannot be Written\r\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_file(path("w")), "write-only\n");
    EXPECT_EQ(read_file(path("o1")), "");
    EXPECT_EQ(read_file(path("o3")), "L\r\na\r\n");
    EXPECT_EQ(read_file(path("secret.txt")), "s\n");
    EXPECT_FALSE(fs::exists(path("locked/o2")));
}

// A list of pairs whose inputs are missing, enough that their messages fill
// standard output's buffer more than once.
std::string many_missing_inputs(const std::string& output) {
    std::string list = "L\r\n";
    for (int i = 0; i < 3000; ++i)
        list += "missing" + std::to_string(i) + ".txt " + output + std::to_string(i) + "\r\n";
    return list;
}

TEST_F(stamp_files, a_standard_output_nobody_reads_fails_the_run_but_ends_no_pair) {
    if (testing_windows()) GTEST_SKIP() << "a case for POSIX systems";
    add({{"specfil.lst", many_missing_inputs("/dev/null/") + "a.txt out.txt\r\n"},
         {"a.txt", "a\n"}});
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);  // as `layerstamp | head -n 1` once head has its line
    const outcome result = run({}, ends[1]);
    ::close(ends[1]);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_file(path("out.txt")), "L\r\na\r\n");
}

TEST_F(stamp_files, an_output_pipe_whose_reader_goes_away_cannot_be_written) {
    if (testing_windows()) GTEST_SKIP() << "a case for POSIX systems";
    add({{"specfil.lst", "L big.txt pipe a.txt out.txt"},
         {"big.txt", std::string(std::size_t{1} << 20, 'b')},
         {"a.txt", "a\n"}});
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    // The reader is there before the tool starts: a FIFO without one is
    // refused at once.
    const int fd = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fcntl(fd, F_SETFL, 0), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {  // reads a little, then goes
        char some[16];
        ::_exit(::read(fd, some, sizeof some) > 0 ? 0 : 1);
    }
    ::close(fd);
    const outcome result = run();
    ::waitpid(reader, nullptr, 0);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.console, "pipe Cannot be Written\r\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_file(path("out.txt")), "L\r\na\r\n");
}

TEST_F(stamp_files, started_without_standard_files_no_file_takes_their_place) {
    if (testing_windows()) GTEST_SKIP() << "a case for POSIX systems";
    add({{"specfil.lst", many_missing_inputs("out")}});
    files expected = snapshot();
    for (int i = 0; i < 3000; ++i) expected["out" + std::to_string(i)] = "";
    launch how;
    how.without_standard_files = true;
    EXPECT_EQ(run(how).status, 1);  // the messages had nowhere to go
    EXPECT_EQ(snapshot(), expected);
}

TEST_F(stamp_files, started_without_standard_files_a_run_with_nothing_to_say_succeeds) {
    if (testing_windows()) GTEST_SKIP() << "a case for POSIX systems";
    add({{"specfil.lst", "L a.txt out.txt"}, {"a.txt", "a\n"}});
    launch how;
    how.without_standard_files = true;
    EXPECT_EQ(run(how).status, 0);
    EXPECT_EQ(read_file(path("out.txt")), "L\r\na\r\n");
}

TEST_F(stamp_files, the_file_standard_output_goes_to_is_never_an_output) {
    // Wine answers no question about the file behind a handle it inherited.
    if (testing_windows()) GTEST_SKIP() << "Wine cannot identify an inherited standard output";
    add({{"specfil.lst", "L a.txt log.txt missing.txt o2 a.txt ./log.txt a.txt o3"},
         {"a.txt", "a\n"}});
    const int log = ::open(path("log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(log, 0);
    const outcome result = run({}, log);
    ::close(log);
    EXPECT_EQ(
        read_file(path("log.txt")),
        "log.txt Cannot be Written\r\nmissing.txt Not Found\r\n./log.txt Cannot be Written\r\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_file(path("o2")), "");
    EXPECT_EQ(read_file(path("o3")), "L\r\na\r\n");
}

TEST_F(stamp_files, a_created_output_gets_the_permissions_the_umask_leaves) {
    if (testing_windows()) GTEST_SKIP() << "a case for POSIX systems";
    for (const mode_t umask : std::initializer_list<mode_t>{022, 002, 027, 0}) {
        SCOPED_TRACE(umask);
        fs::remove(path("out.txt"));
        add({{"specfil.lst", "L a.txt out.txt"}, {"a.txt", "a\n"}});
        launch how;
        how.umask = umask;
        EXPECT_EQ(run(how).status, 0);
        struct stat st {};
        ASSERT_EQ(::stat(path("out.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666U & ~umask);
    }
}

// Whatever came on the terminal within a few seconds, up to a line end.
std::string first_line_shown(int controller) {
    std::string shown;
    pollfd ready{controller, POLLIN, 0};
    char byte = 0;
    while (shown.find('\n') == std::string::npos && ::poll(&ready, 1, 5000) == 1 &&
           ::read(controller, &byte, 1) == 1) {
        shown += byte;
    }
    return shown;
}

// Opens a pipe for writing once its reader is there, or gives up after a few seconds.
int open_pipe_writer(const fs::path& pipe) {
    for (int tries = 0; tries < 500; ++tries) {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) return fd;
        ::usleep(10'000);
    }
    return -1;
}

TEST_F(stamp_files, a_terminal_shows_each_message_before_the_next_pair_runs) {
    if (testing_windows()) GTEST_SKIP() << "a case for POSIX systems";
    add({{"specfil.lst", "L missing.txt o1 pipe o2"}});
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    int controller = -1;
    int terminal = -1;
    if (!open_raw_terminal(controller, terminal)) {
        GTEST_SKIP() << "this machine gives no terminal to test with";
    }
    launch how;
    how.stdout_fd = terminal;
    const started tool = start(how);
    // The tool now waits for a writer to the second pair's input.
    EXPECT_EQ(first_line_shown(controller), "missing.txt Not Found\r\n");
    const int writer = open_pipe_writer(path("pipe"));
    EXPECT_GE(writer, 0);
    EXPECT_EQ(::write(writer, "x\n", 2), 2);
    ::close(writer);
    EXPECT_EQ(finish(how, tool).status, 1);
    ::close(terminal);
    ::close(controller);
    EXPECT_EQ(read_file(path("o2")), "L\r\nx\r\n");
}

// What only Windows has: names as DOS resolved them.
class windows_names : public scratch {
protected:
    void SetUp() override {
        if (!testing_windows()) GTEST_SKIP() << "a case for Windows";
    }
};

TEST_F(windows_names, the_list_is_found_by_any_case_and_so_are_names) {
    add({{"SpecFil.Lst", "L A.TXT OUT.TXT"}, {"a.txt", "a\n"}, {"out.txt", "old"}});
    const outcome result = run();
    EXPECT_EQ(result.console, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(path("out.txt")), "L\r\na\r\n");
    EXPECT_FALSE(fs::exists(path("OUT.TXT")) && !fs::equivalent(path("OUT.TXT"), path("out.txt")));
}

TEST_F(windows_names, backslashes_and_drive_letters_name_files) {
    fs::create_directories(path("sub"));
    fs::create_directories(path("out"));
    add({{"specfil.lst", "L sub\\in.txt out\\o1.txt Z:a.txt o2 .\\sub\\in.txt out\\..\\o3"},
         {"sub/in.txt", "in\n"},
         {"a.txt", "a\n"}});
    const outcome result = run();
    EXPECT_EQ(result.console, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(path("out/o1.txt")), "L\r\nin\r\n");
    EXPECT_EQ(read_file(path("o2")), "L\r\na\r\n");
    EXPECT_EQ(read_file(path("o3")), "L\r\nin\r\n");
}

// A list named on the command line with a letter above 127 is found: the
// C runtime's word, in the ANSI code page, names it as the OEM code page
// does for a list's own names.
TEST_F(windows_names, a_list_named_with_a_letter_above_127_is_found) {
    add({{"caf\xc3\xa9.lst", "L a.txt out.txt"}, {"a.txt", "a\n"}});
    const outcome result = run({"/L:caf\xc3\xa9.lst"});
    EXPECT_EQ(result.console, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(path("out.txt")), "L\r\na\r\n");
}

// As under DOS, NUL is the null device, with any extension too.
TEST_F(windows_names, nul_is_the_null_device) {
    add({{"specfil.lst", "L a.txt NUL a.txt nul.txt a.txt null.txt"}, {"a.txt", "a\n"}});
    files expected = snapshot();
    expected["null.txt"] = "L\r\na\r\n";
    const outcome result = run();
    EXPECT_EQ(result.console, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(snapshot(), expected);
}

// A byte above 127 names the file that DOS would have named, in the OEM
// code page (0x82 is e with an acute accent in those of western Europe),
// unless the list is UTF-8 as Notepad saves it, with a byte order mark or
// without. -v says which reading was taken.
TEST_F(windows_names, a_list_s_names_are_read_in_utf8_or_else_in_the_oem_code_page) {
    const struct {
        const char* title;
        const char* list;
        const char* console;
        const char* reading;
        const char* stamped;  // what "sortie" holds
    } cases[] = {
        {"a DOS editor's list", "L caf\x82.txt sortie", "", "the OEM code page", "L\r\nx\r\n"},
        {"Notepad's UTF-8", "Caf\xC3\xA9\r\ncaf\xC3\xA9.txt sortie\r\n", "", "UTF-8",
         "Caf\xC3\xA9\r\nx\r\n"},
        {"Notepad's UTF-8 with a byte order mark", "\xEF\xBB\xBFL\r\ncaf\xC3\xA9.txt sortie\r\n",
         "", "UTF-8", "\xEF\xBB\xBFL\r\nx\r\n"},
        {"UTF-8 but for one byte", "L caf\xC3\xA9.txt s1 caf\x82.txt sortie",
         "caf\xC3\xA9.txt Not Found\r\n", "the OEM code page", "L\r\nx\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        add({{"specfil.lst", c.list}, {"caf\xc3\xa9.txt", "x\n"}});
        const outcome result = run({"/V"});
        EXPECT_EQ(result.console, c.console);
        EXPECT_NE(
            result.error.find(std::string("specfil.lst: names read in ") + c.reading + "\r\n"),
            std::string::npos)
            << result.error;
        EXPECT_EQ(read_file(path("sortie")), c.stamped);
    }
}

}  // namespace
