// The tool with its standard output on a terminal: a pseudo-terminal in raw
// mode, which passes every byte as it came, so that what a terminal would
// be given is what is read.
#include "stamp_cases.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace layerstamp::testing {
namespace {

// What a run in `dir` writes to a terminal, and its status.
struct on_terminal {
    std::string shown;
    int status = -1;
};

on_terminal run_on_a_terminal(const fs::path& dir) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {};
    const std::string terminal = ::ptsname(master);
    std::vector<std::string> words = launcher_words();
    words.push_back(program_under_test());
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int slave = ::open(terminal.c_str(), O_RDWR);
        termios raw{};
        if (slave < 0 || ::tcgetattr(slave, &raw) != 0) ::_exit(126);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
        ::dup2(slave, STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    on_terminal seen;
    // The terminal reads as ended (EIO) once the run's last descriptor of
    // it is closed.
    for (char bytes[4096];;) {
        const ssize_t got = ::read(master, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        seen.shown.append(bytes, static_cast<std::size_t>(got));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(master);
    seen.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return seen;
}

using terminal = scratch;

// A name's control bytes reach a terminal escaped, C1 ones too (raw or
// UTF-8), and a name without any keeps its bytes, UTF-8 and all.
TEST_F(terminal, a_name_s_control_bytes_reach_it_escaped) {
    if (testing_windows()) GTEST_SKIP() << "a POSIX terminal";
    const struct {
        const char* name;
        const char* shown;
    } names[] = {
        {"plain.txt", "plain.txt"},
        {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
        {"\x1b]0;retitled\x07.txt", "<1B>]0;retitled<07>.txt"},
        {"\x1b[31mred.txt", "<1B>[31mred.txt"},
        {"\x9b"
         "31mcsi.txt",
         "<9B>31mcsi.txt"},
        {"\xc2\x9b"
         "31mcsi.txt",
         "<C2><9B>31mcsi.txt"},
        {"back\bspace.txt", "back<08>space.txt"},
        {"a<1B>.txt", "a<3C>1B>.txt"},
    };
    std::string list = "L";
    std::string expected;
    for (const auto& n : names) {
        list += std::string(" ") + n.name + " out.txt";
        expected += std::string(n.shown) + " Not Found\r\n";
    }
    add({{"specfil.lst", list}});
    const on_terminal seen = run_on_a_terminal(path(""));
    EXPECT_EQ(seen.status, 1);
    EXPECT_EQ(visible(seen.shown), visible(expected));
}

}  // namespace
}  // namespace layerstamp::testing
