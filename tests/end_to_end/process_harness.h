// The harness of the end-to-end tests: the built tool, started in a fresh
// directory of real files as a shell would start it (or through a launcher
// such as Wine or qemu), with its standard output in a file, a pipe or a
// terminal, and what it leaves behind.
#pragma once

#include "support/dry_run_lines.h"
#include "support/sanitizers.h"
#include "support/scratch_files.h"
#include "support/text_model.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace layerstamp::testing {

namespace fs = std::filesystem;

#if defined(LAYERSTAMP_COVERAGE_BUILD)
constexpr bool built_with_coverage = true;
#else
constexpr bool built_with_coverage = false;
#endif
using files = std::map<std::string, std::string>;

// The program under test: the tool built beside these tests, or the one that
// LAYERSTAMP_PROGRAM names, run through LAYERSTAMP_LAUNCHER if that is set
// (as a Windows build is run under Wine).
inline std::string program_under_test() {
    const char* program = std::getenv("LAYERSTAMP_PROGRAM");
    return program != nullptr ? program : LAYERSTAMP_BINARY;
}

// The launcher's words, parted by spaces: "qemu-x86_64 -cpu Nehalem".
inline std::vector<std::string> launcher_words() {
    const char* launcher = std::getenv("LAYERSTAMP_LAUNCHER");
    std::vector<std::string> words;
    std::istringstream parts(launcher != nullptr ? launcher : "");
    for (std::string word; parts >> word;) words.push_back(word);
    return words;
}

inline bool testing_windows() { return program_under_test().ends_with(".exe"); }

// A text of the tool's own (help, version, lines on standard error) as it
// reaches the platform: CR LF line ends on Windows, LF elsewhere.
inline std::string native_lines(const std::string& text) {
    return testing_windows() ? stored_form(text) : text;
}

// Which systems a case holds for.
enum class systems { any, posix, windows, dos };

// Whether a case holds for the program under test here: the Linux or the
// Windows one (MS-DOS has a harness of its own).
inline bool runs_here(systems where) {
    if (where == systems::any) return true;
    return where == (testing_windows() ? systems::windows : systems::posix);
}

struct outcome {
    std::string console;
    std::string error;  // what reached standard error
    int status = -1;
    int signal = 0;     // the signal that ended the run, if one did
    bool hung = false;  // it had not ended when it should have, and was killed
};

// A copy of the tool that every user may run, outside the test's
// directory, for runs as another user; removed when it goes.
class program_for_every_user {
public:
    program_for_every_user() {
        dir_ = fresh_directory("layerstamp-bin");
        fs::copy_file(program_under_test(), path());
        ::chmod(dir_.c_str(), 0755);
        ::chmod(path().c_str(), 0755);
    }
    ~program_for_every_user() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    program_for_every_user(const program_for_every_user&) = delete;
    program_for_every_user& operator=(const program_for_every_user&) = delete;
    fs::path path() const { return dir_ / fs::path(program_under_test()).filename(); }

private:
    fs::path dir_;
};

// A user id that no process on the machine runs as, for a run whose
// process limit must count the tool alone: a limit counts every process of
// its user, and other tests, or a machine's own services, run as nobody.
// Looked for among ids that no account names (60,000 up).
inline uid_t user_id_of_its_own() {
    std::map<uid_t, bool> taken;
    for (const auto& process : fs::directory_iterator("/proc")) {
        std::ifstream status(process.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("Uid:", 0) != 0) continue;
            std::istringstream ids(line.substr(4));
            for (uid_t id = 0; ids >> id;) taken[id] = true;
        }
    }
    uid_t id = 60'000 + static_cast<uid_t>(::getpid() % 1000);
    while (taken.count(id) != 0) ++id;
    return id;
}

// A directory of its own for each test, with the tool run inside it.
class scratch : public ::testing::Test {
protected:
    scratch() { dir_ = fresh_directory("layerstamp-test"); }
    ~scratch() override {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
            ::chmod(entry.path().c_str(), 0700);  // so that every file can be removed
        }
        fs::remove_all(dir_, ignored);
        fs::remove(console_path(), ignored);
        fs::remove(error_path(), ignored);
    }

    fs::path path(const std::string& name) const { return dir_ / name; }
    void add(const files& contents) const {
        for (const auto& [name, bytes] : contents) write_file(path(name), bytes);
    }
    // A socket's file, bound and closed: the file stays.
    void add_socket(const std::string& name) const {
        const std::string socket_path = path(name).string();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(socket_path.size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, socket_path.c_str());
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(sock);
    }

    struct launch {
        std::vector<std::string> args;
        int stdout_fd = -1;          // -1: to a file whose bytes are returned
        rlim_t open_file_limit = 0;  // 0: as the test runs
        std::string program = program_under_test();
        bool as_nobody = false;                // run as the user nobody, through setpriv
        std::optional<uid_t> as_user;          // or as this user id, and a group id alike
        bool without_standard_files = false;   // started with descriptors 0, 1 and 2 closed
        std::optional<mode_t> umask;           // none: as the test runs
        int stdin_fd = -1;                     // -1: the test's own standard input
        bool without_standard_input = false;   // started with descriptor 0 closed
        bool without_standard_output = false;  // started with descriptor 1 closed
        rlim_t file_size_limit = 0;            // in bytes; 0: as the test runs
        rlim_t address_space_limit = 0;        // in bytes; 0: as the test runs
        rlim_t process_limit = 0;  // processes and threads of the user; 0: as the test runs
        // The name the program is started under, in place of its path; with
        // `without_arguments`, it is started with no arguments at all, not
        // even its name (argc 0). Neither goes through a launcher.
        std::optional<std::string> argv0;
        bool without_arguments = false;
        bool error_to_console = false;  // standard error goes where standard output goes
    };

    // A launch of `program`, the copy that every user may run, as nobody.
    static launch as_nobody(const program_for_every_user& program) {
        launch how;
        how.program = program.path().string();
        how.as_nobody = true;
        return how;
    }

    outcome run(const std::vector<std::string>& args = {}, int stdout_fd = -1) const {
        launch how;
        how.args = args;
        how.stdout_fd = stdout_fd;
        return run(how);
    }

    // Runs the tool in the directory, as `how` says.
    outcome run(const launch& how) const { return finish(how, start(how)); }

    struct started {
        pid_t child;
        int console;
    };

    // Starts the tool in the directory as `how` says, with every signal as
    // a shell leaves it, and returns without waiting for it.
    started start(const launch& how) const {
        const int console =
            how.stdout_fd >= 0
                ? how.stdout_fd
                : ::open(console_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int error =
            ::open(error_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::vector<std::string> words;
        if (how.as_nobody) {
            words = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
        }
        if (how.as_user) {
            const std::string id = std::to_string(*how.as_user);
            words = {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
        }
        const std::vector<std::string> launched_by = launcher_words();
        words.insert(words.end(), launched_by.begin(), launched_by.end());
        const std::size_t program_at = words.size();
        words.push_back(how.program);
        words.insert(words.end(), how.args.begin(), how.args.end());
        const std::string path = words[0];
        if (how.argv0) words[program_at] = *how.argv0;
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        if (how.without_arguments) argv.clear();
        argv.push_back(nullptr);

        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(dir_.c_str()) != 0 || ::dup2(console, STDOUT_FILENO) < 0 ||
                ::dup2(how.error_to_console ? console : error, STDERR_FILENO) < 0) {
                ::_exit(127);
            }
            if (how.stdin_fd >= 0 && ::dup2(how.stdin_fd, STDIN_FILENO) < 0) ::_exit(127);
            ::close_range(3, ~0U, 0);
            ::signal(SIGPIPE, SIG_DFL);
            ::signal(SIGXFSZ, SIG_DFL);
            // As an interactive shell leaves them, whatever the tests were
            // started under (nohup ignores SIGHUP, which the tool then
            // keeps ignored, as it should).
            for (const int ends_the_run : {SIGHUP, SIGINT, SIGTERM})
                ::signal(ends_the_run, SIG_DFL);
            const auto limit_to = [](int resource, rlim_t most) {
                const rlimit limit{most, most};
                if (most != 0 && ::setrlimit(resource, &limit) != 0) ::_exit(127);
            };
            limit_to(RLIMIT_NOFILE, how.open_file_limit);
            limit_to(RLIMIT_FSIZE, how.file_size_limit);
            limit_to(RLIMIT_AS, how.address_space_limit);
            limit_to(RLIMIT_NPROC, how.process_limit);
            if (how.umask) ::umask(*how.umask);
            if (how.without_standard_input) ::close(STDIN_FILENO);
            if (how.without_standard_output) ::close(STDOUT_FILENO);
            if (how.without_standard_files) ::close_range(0, 2, 0);
            ::execvp(path.c_str(), argv.data());
            // Said where the test can show it, not as a bare status.
            const std::string why = "cannot start " + path + ": " + std::strerror(errno) + "\n";
            [[maybe_unused]] const ssize_t said = ::write(STDERR_FILENO, why.data(), why.size());
            ::_exit(127);
        }
        ::close(error);
        return {child, console};
    }

    // Waits for a started tool to end.
    outcome finish(const launch& how, started run) const { return finish_within(how, run, 0); }

    // Waits for a started tool to end, and kills it after `seconds` (none
    // when 0), which a test takes for a hang.
    outcome finish_within(const launch& how, started run, int seconds) const {
        int wait_status = 0;
        bool hung = false;
        for (int waited = 0; seconds != 0 && ::waitpid(run.child, &wait_status, WNOHANG) == 0;
             ++waited) {
            if (waited == seconds * 100) {
                ::kill(run.child, SIGKILL);
                hung = true;
                break;
            }
            ::usleep(10'000);
        }
        if (seconds == 0 || hung) ::waitpid(run.child, &wait_status, 0);
        outcome result;
        result.hung = hung;
        result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
        if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
        if (how.stdout_fd < 0) {
            ::close(run.console);
            result.console = read_file(console_path());
        }
        result.error = read_file(error_path());
        return result;
    }

    // Every entry below the directory: files with their bytes, links with their target.
    files snapshot() const {
        files found;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            // Lexically: relative() would follow a link to the name of its file.
            const std::string name = entry.path().lexically_relative(dir_).string();
            if (entry.is_symlink()) {
                found[name] = "-> " + fs::read_symlink(entry.path()).string();
            } else if (entry.is_directory()) {
                found[name] = "<directory>";
            } else {
                found[name] = read_file(entry.path());
            }
        }
        return found;
    }

private:
    fs::path console_path() const { return dir_.string() + ".console"; }
    fs::path error_path() const { return dir_.string() + ".error"; }

    fs::path dir_;
};

// A terminal that adds no CR of its own: its controller's side and the
// tool's. False when the machine gives none.
inline bool open_raw_terminal(int& controller, int& terminal) {
    if (::openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) return false;
    termios raw{};
    ::tcgetattr(terminal, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(terminal, TCSANOW, &raw);
    return true;
}

// What a terminal shows of a run that `run_on(terminal)` starts with its
// standard output there and waits for; none when the machine gives none.
template <class Run>
std::optional<std::string> shown_on_terminal(Run run_on) {
    int controller = -1;
    int terminal = -1;
    if (!open_raw_terminal(controller, terminal)) return std::nullopt;
    run_on(terminal);
    ::close(terminal);
    std::string shown;
    char bytes[256];
    for (ssize_t n; (n = ::read(controller, bytes, sizeof bytes)) > 0;) {
        shown.append(bytes, static_cast<std::size_t>(n));
    }
    ::close(controller);
    return shown;
}

}  // namespace layerstamp::testing
