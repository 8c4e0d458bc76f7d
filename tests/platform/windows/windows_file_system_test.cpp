// The Windows file system over a scripted Windows: every Win32 call that a
// run makes failed in turn, with the errors Windows gives, and what each
// failure must leave, in literal messages and files, from one table of fates.
#include "platform/open_file.h"
#include "run.h"
#include "scripted_windows.h"
#include "support/layer_sweep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace layerstamp {
namespace {

using sweep::fate;
using sweep::fate_row;
using sweep::files;
using sweep::role;
using sweep::world;
using testing::scripted_windows;
using testing::the_windows;
using fault_kind = scripted_windows::fault_kind;

int run_on_windows(run_options options) {
    const auto tell = [](const std::string& call) { the_windows().doing = call; };
    sweep::told_file_system fs(platform::system_file_system(), tell);
    error_lines errors(fs);
    return run(fs, errors, options);
}

int run_on_windows(run_mode mode = run_mode::stamp) { return run_on_windows({mode, true}); }

void make(const world& w) {
    the_windows() = scripted_windows{};
    the_windows().add("SPECFIL.LST", sweep::list_of(w));
    for (const auto& [name, bytes] : sweep::files_of_world()) the_windows().add(name, bytes);
}

const sweep::spelling windows_names{
    "C:\\WORK\\SPECFIL.LST", "\\\\.\\NUL",
    [](std::string_view listed) { return "C:\\WORK\\" + sweep::key_of(listed); }, "layerstamp"};

// What Windows says of each error, as the run gives it: without the full
// stop and the line end.
std::string words_of(std::uint32_t code) {
    static const std::map<std::uint32_t, std::string> words = {
        {2, "The system cannot find the file specified"},
        {3, "The system cannot find the path specified"},
        {5, "Access is denied"},
        {6, "The handle is invalid"},
        {23, "Data error (cyclic redundancy check)"},
        {32, "The process cannot access the file because it is being used by another process"},
        {112, "There is not enough space on the disk"},
        {123, "The filename, directory name, or volume label syntax is incorrect"},
        {38, "Reached the end of the file"},
        {109, "The pipe has been ended"},
        {1117, "The request could not be performed because of an I/O device error"},
    };
    return words.at(code);
}

using fault_case = sweep::fault_case<scripted_windows::fault>;

// The faults of each call, the fate table's column the error whose words
// the run gives (0: none, and the run says the system gave no reason).
std::vector<fault_case> faults_of(std::string_view call) {
    const auto error = [](const char* kind, std::uint32_t code) {
        return fault_case{
            kind, {0, fault_kind::error, code}, static_cast<int>(code), words_of(code)};
    };
    const fault_case device_error = error("an I/O device error", 1117);
    const fault_case short_transfer{
        "short", {0, fault_kind::short_transfer}, 0, "the system gave no reason", true};
    if (call.starts_with("CreateFileW")) {
        return {error("file not found", 2),    error("path not found", 3),
                error("access denied", 5),     error("sharing violation", 32),
                error("an invalid name", 123), device_error};
    }
    if (call == "ReadFile")
        return {error("data error", 23), device_error, short_transfer,
                error("a pipe's writer gone", 109), error("the end, as a pipe's", 38)};
    if (call == "WriteFile") {
        return {error("disk full", 112),
                error("access denied", 5),
                device_error,
                short_transfer,
                {"nothing written",
                 {0, fault_kind::no_transfer},
                 0,
                 "the system gave no reason",
                 false}};
    }
    if (call == "CloseHandle") return {error("invalid handle", 6), device_error};
    if (call == "GetFileInformationByHandle") return {error("invalid handle", 6), device_error};
    if (call == "GetFileType" || call == "SetFilePointerEx" || call == "GetStdHandle" ||
        call == "GetConsoleMode" || call == "GetConsoleOutputCP")
        return {error("invalid handle", 6)};
    if (call == "SetEndOfFile") return {error("access denied", 5), error("disk full", 112)};
    // A name that cannot be turned is no name, which no file has.
    if (call == "MultiByteToWideChar")
        return {{"no room", {0, fault_kind::error, 122}, 3, words_of(3), false}};
    if (call == "GetFullPathNameW") return {error("path not found", 3)};
    return {};
}

// clang-format off
constexpr fate_row fates[] = {
    {role::errors, "standard_error", "GetStdHandle", 0, fate::refused},
    // What a console takes as controls: without its code page, no C1.
    {role::errors, "standard_error", "GetConsoleMode", 0, fate::harmless},
    {role::errors, "standard_error", "GetConsoleOutputCP", 0, fate::harmless},
    {role::console, "standard_output", "GetConsoleOutputCP", 0, fate::harmless},
    {role::console, "standard_output", "GetStdHandle", 0, fate::refused},
    {role::console, "standard_output", "GetConsoleMode", 0, fate::harmless},
    {role::console, "standard_output", "", 0, fate::unknown_file},
    // The list is opened again under its name in capitals.
    {role::list, "open_read", "", 0, fate::harmless},
    {role::list, "read", "ReadFile", 0, fate::broken},
    {role::list, "close", "CloseHandle", 0, fate::broken},
    {role::list, "identify", "", 0, fate::unknown_file},
    // An input is looked at before it is opened: a look that cannot tell
    // which file it is leaves the input's output unknown.
    {role::input, "look", "CloseHandle", 0, fate::harmless},
    {role::input, "look", "GetFileType", 0, fate::unknown_file},
    {role::input, "look", "GetFileInformationByHandle", 0, fate::unknown_file},
    // A look that finds nothing there changes nothing; one that fails
    // otherwise leaves a missing input unknown, which may be its output.
    {role::input, "look", "", 0, fate::harmless, 2},
    {role::input, "look", "", 0, fate::harmless, 3},
    {role::input, "look", "", 0, fate::harmless, 123},
    {role::input, "look", "", 0, fate::unknown_if_missing},
    {role::input, "open_read", "", 0, fate::refused},
    {role::input, "identify", "", 0, fate::unknown_file},
    // The null device ends as a pipe does, where a file fails.
    {role::input, "read", "ReadFile", 0, fate::harmless, 109, fate_row::only::device},
    {role::input, "read", "ReadFile", 0, fate::harmless, 38, fate_row::only::device},
    {role::input, "read", "ReadFile", 0, fate::broken},
    {role::input, "close", "CloseHandle", 0, fate::broken},
    // A new file is made in one call; where that fails, the open that
    // finds an existing file or makes one decides.
    {role::output, "open_write", "CreateFileW/new", 0, fate::harmless},
    {role::output, "open_write", "MultiByteToWideChar", 0, fate::refused},
    {role::output, "open_write", "CreateFileW/write", 0, fate::refused},
    {role::output, "open_write", "", 0, fate::unknown_file},
    {role::output, "truncate", "", 0, fate::refused},
    {role::output, "write", "WriteFile", 0, fate::broken},
    {role::output, "close", "CloseHandle", 0, fate::broken},
    {role::console, "write", "WriteFile", 0, fate::broken},
    {role::console, "close", "CloseHandle", 0, fate::broken},
    {role::errors, "write", "WriteFile", 0, fate::broken},
};
// clang-format on

// An open for writing that makes no file and truncates none (what a dry
// run's foresight opens) changes nothing.
bool changes_a_file(const std::string& call) {
    return call.starts_with("CreateFileW/new") || call.starts_with("CreateFileW/write ") ||
           call.starts_with("SetEndOfFile") ||
           (call.starts_with("WriteFile") && !call.ends_with(" output") &&
            !call.ends_with(" errors"));
}

// The Windows layer as the one sweep drives it.
struct windows_layer {
    static scripted_windows& current() { return the_windows(); }
    static void make(const world& w) { layerstamp::make(w); }
    static int run(run_mode mode) { return run_on_windows(mode); }
    static inline const sweep::spelling names = windows_names;
    static constexpr std::string_view read_service = "ReadFile";
    static std::vector<fault_case> faults_of(std::string_view call) {
        return layerstamp::faults_of(call);
    }
    static std::string clean_errors(const world& w) {
        return w.with_message
                   ? "layerstamp: in6.txt: The system cannot find the file specified\r\n"
                     "layerstamp: out6.txt: emptied: its input 'in6.txt' was not found\r\n"
                     "layerstamp: 5 pairs stamped, 1 input not found\r\n"
                   : "layerstamp: 5 pairs stamped\r\n";
    }
    static void check(const scripted_windows& windows) {
        EXPECT_FALSE(windows.runaway);
        EXPECT_EQ(windows.open_handles(), 0U);
    }
    static bool changes_a_file(const std::string& call) { return layerstamp::changes_a_file(call); }
    // What an output's open would meet, or where it would make the file,
    // that cannot be learnt: it is said that it cannot be written, as the
    // open would fail.
    static void foreseen(const sweep::call_log& log, std::size_t call, const fault_case& f,
                         const scripted_windows& dry) {
        if (log.call(call) != "foresee" || log.service(call) == "CloseHandle" || f.error == 2)
            return;
        std::size_t first = call;
        while (first > 0 && log.done_for[first - 1] == log.done_for[call]) --first;
        const std::optional<sweep::subject> foreseen = sweep::subject_of(log, first, names);
        ASSERT_TRUE(foreseen);
        if (foreseen->is != role::output) return;  // a missing input stays missing
        EXPECT_NE(dry.standard_output.find(std::string(sweep::pairs[foreseen->pair].out) +
                                           " Cannot be Written\r\n"),
                  std::string::npos)
            << dry.standard_output;
    }
};

TEST(windows_layer, every_call_of_a_run_fails_with_every_error_windows_gives) {
    sweep::every_call_fails<windows_layer>({world{false}, world{true}}, fates, "Windows");
}

// A dry run under every fault of every call it makes changes no file,
// makes no call that could, leaves no handle open, and says why.
TEST(windows_layer, a_dry_run_under_every_fault_changes_nothing) {
    sweep::dry_run_changes_nothing<windows_layer>({world{false}, world{true}}, "Windows");
}

// What Windows itself decides, run on the scripted Windows and dry run
// there: the messages, their reasons, and the files left.
struct windows_case {
    const char* title;
    const char* list;
    files given;
    std::vector<std::string> read_only;
    std::vector<std::string> directories;
    const char* redirected_to;  // standard output's file, if any
    const char* output;         // standard output of the run, on the console or in its file
    const char* dry_output;
    std::vector<std::string> reasons;  // lines standard error holds in both
    files after;
    std::vector<std::string> unsaid{};      // what standard error never holds
    bool errors_closed = false;             // the process has no standard error
    std::vector<std::string> unreadable{};  // files whose access list grants no reading
    bool writes_read_only_files = false;    // as Wine lets root
};

// clang-format off
const windows_case windows_cases[] = {
    {"a directory as an input is not found, in the dry run as in the run",
     "L\r\nsub out.txt\r\n", {}, {}, {"C:\\WORK\\SUB"}, nullptr,
     "sub Not Found\r\n", "sub Not Found\r\nout.txt would be left empty\r\n",
     {"layerstamp: sub: Access is denied\r\n"}, {{"OUT.TXT", ""}}},
    {"standard output's file is kept under either spelling, and no other",
     "L\r\nin.txt log.txt\r\nin.txt LOG.TXT\r\nin.txt other.txt\r\n",
     {{"IN.TXT", "new\r\n"}, {"OTHER.TXT", "old"}}, {}, {}, "log.txt",
     "log.txt Cannot be Written\r\nLOG.TXT Cannot be Written\r\n",
     "log.txt Cannot be Written\r\nLOG.TXT Cannot be Written\r\nin.txt -> other.txt\r\n",
     {"layerstamp: log.txt: may be the file standard output writes to, left as it was\r\n",
      "layerstamp: LOG.TXT: may be the file standard output writes to, left as it was\r\n"},
     {{"IN.TXT", "new\r\n"}, {"OTHER.TXT", "L\r\nnew\r\n"},
      {"LOG.TXT", "log.txt Cannot be Written\r\nLOG.TXT Cannot be Written\r\n"}}},
    {"a read-only output and a directory are not written",
     "L\r\nin.txt ro.txt\r\nin.txt sub\r\n", {{"IN.TXT", "new\r\n"}, {"RO.TXT", "kept"}},
     {"RO.TXT"}, {"C:\\WORK\\SUB"}, nullptr,
     "ro.txt Cannot be Written\r\nsub Cannot be Written\r\n",
     "ro.txt Cannot be Written\r\nsub Cannot be Written\r\n",
     {"layerstamp: ro.txt: Access is denied\r\n"},
     {{"IN.TXT", "new\r\n"}, {"RO.TXT", "kept"}}},
    {"a missing directory takes no output",
     "L\r\nin.txt nodir\\out.txt\r\n", {{"IN.TXT", "new\r\n"}}, {}, {}, nullptr,
     "nodir\\out.txt Cannot be Written\r\n", "nodir\\out.txt Cannot be Written\r\n",
     {"layerstamp: nodir\\out.txt: The system cannot find the path specified\r\n"},
     {{"IN.TXT", "new\r\n"}}},
    {"a file made by one pair is the input of a later one, in capitals",
     "L\r\nin.txt made.txt\r\nMADE.TXT again.txt\r\n", {{"IN.TXT", "new\r\n"}}, {}, {}, nullptr,
     "", "in.txt -> made.txt\r\nMADE.TXT -> again.txt\r\n", {},
     {{"IN.TXT", "new\r\n"}, {"MADE.TXT", "L\r\nnew\r\n"}, {"AGAIN.TXT", "L\r\nL\r\nnew\r\n"}}},
    {"a missing input's output is emptied, and said so where it held bytes",
     "L\r\ngone.txt full.txt\r\ngone.txt empty.txt\r\n", {{"FULL.TXT", "old"}, {"EMPTY.TXT", ""}},
     {}, {}, nullptr,
     "gone.txt Not Found\r\ngone.txt Not Found\r\n",
     "gone.txt Not Found\r\nfull.txt would be left empty\r\ngone.txt Not Found\r\n"
     "empty.txt would be left empty\r\n",
     {"emptied: its input 'gone.txt' was not found\r\n"},
     {{"FULL.TXT", ""}, {"EMPTY.TXT", ""}}, {"empty.txt: "}},
    {"a closed standard error takes no line",
     "L\r\ngone.txt out.txt\r\n", {}, {}, {}, nullptr,
     "gone.txt Not Found\r\n", "gone.txt Not Found\r\nout.txt would be left empty\r\n", {},
     {{"OUT.TXT", ""}}, {}, true},
    {"an absent device takes no output",
     "L\r\nin.txt com9\r\n", {{"IN.TXT", "new\r\n"}}, {}, {}, nullptr,
     "com9 Cannot be Written\r\n", "com9 Cannot be Written\r\n",
     {"layerstamp: com9: The system cannot find the file specified\r\n"},
     {{"IN.TXT", "new\r\n"}}},
    {"a file that may not be read is still known by a look, and keeps only itself",
     "L\r\nsecret.txt secret.txt\r\nsecret.txt other.txt\r\n",
     {{"SECRET.TXT", "s"}, {"OTHER.TXT", "old"}}, {}, {}, nullptr,
     "secret.txt Not Found\r\nsecret.txt Cannot be Written\r\nsecret.txt Not Found\r\n",
     "secret.txt Not Found\r\nsecret.txt Cannot be Written\r\nsecret.txt Not Found\r\n"
     "other.txt would be left empty\r\n",
     {"layerstamp: secret.txt: Access is denied\r\n",
      "emptied: its input 'secret.txt' was not found\r\n"},
     {{"SECRET.TXT", "s"}, {"OTHER.TXT", ""}}, {"may be"}, false, {"SECRET.TXT"}},
    {"a read-only output is not written where the system would let it be",
     "L\r\nin.txt ro.txt\r\n", {{"IN.TXT", "new\r\n"}, {"RO.TXT", "kept"}}, {"RO.TXT"}, {},
     nullptr, "ro.txt Cannot be Written\r\n", "ro.txt Cannot be Written\r\n",
     {"layerstamp: ro.txt: Access is denied\r\n"},
     {{"IN.TXT", "new\r\n"}, {"RO.TXT", "kept"}}, {}, false, {}, true},
};
// clang-format on

void make(const windows_case& c) {
    the_windows() = scripted_windows{};
    the_windows().add("SPECFIL.LST", c.list);
    for (const auto& [name, bytes] : c.given) the_windows().add(name, bytes);
    for (const std::string& name : c.read_only)
        the_windows().files.at("C:\\WORK\\" + name).attributes = platform::win::read_only;
    for (const std::string& name : c.unreadable)
        the_windows().files.at("C:\\WORK\\" + name).unreadable = true;
    the_windows().writes_read_only_files = c.writes_read_only_files;
    for (const std::string& dir : c.directories) the_windows().directories.insert(dir);
    if (c.redirected_to != nullptr) the_windows().redirect_output(c.redirected_to);
    if (c.errors_closed) the_windows().close_standard(platform::win::standard::error);
}

std::string output_of(const windows_case& c, const scripted_windows& windows) {
    if (c.redirected_to == nullptr) return windows.standard_output;
    return windows.contents().at(sweep::key_of(c.redirected_to));
}

// A console shows a name's control bytes escaped; bytes 0x80 to 0x9F are
// controls only under code page 65001, and letters in an OEM code page
// (0x82 is é, 0x9B is ¢ in code page 437, which the console shows).
TEST(windows_layer, a_console_shows_control_bytes_escaped_by_its_code_page) {
    const struct {
        std::uint32_t code_page;
        const char* output;
        const char* reason;
    } cases[] = {
        {437, "<1B>[2Jé¢ Not Found\r\n", "<1B>[2Jé¢"},
        {65001, "<1B>[2J<82><9B> Not Found\r\n", "<1B>[2J<82><9B>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code_page);
        the_windows() = scripted_windows{};
        the_windows().console_code_page = c.code_page;
        the_windows().add("SPECFIL.LST", "L \x1b[2J\x82\x9b out.txt");
        EXPECT_EQ(run_on_windows(), 1);
        EXPECT_EQ(the_windows().standard_output, c.output);
        EXPECT_NE(the_windows().standard_error.find(std::string("layerstamp: ") + c.reason + ": "),
                  std::string::npos)
            << the_windows().standard_error;
    }
}

// A file that another holds open without sharing its writing (cmd holds
// the one it redirects standard output to) is still known for which file it
// is: as standard output's, it is kept with the reason the dry run gives;
// as any other, its truncation fails for the sharing. One that another
// holds sharing its writing, but not its reading, is written as any other.
TEST(windows_layer, a_file_held_unshared_is_known_as_standard_output_s_or_refused) {
    using sharing = std::optional<std::uint32_t>;
    const struct {
        const char* list;
        sharing other_shares;  // how OTHER.TXT's holder shares it
        int status;
        const char* reason;  // on standard error; none: nothing but the summary
        const char* other;   // OTHER.TXT after the run
    } cases[] = {
        {"L in.txt log.txt", std::nullopt, 1,
         "layerstamp: log.txt: may be the file standard output writes to, left as it was", "other"},
        {"L in.txt other.txt", scripted_windows::share_read, 1,
         "layerstamp: other.txt: The process cannot access the file because it is being used by "
         "another process",
         "other"},
        {"L in.txt other.txt", scripted_windows::share_write, 0, nullptr, "L\r\nin\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        for (const run_mode mode : {run_mode::stamp, run_mode::dry_run}) {
            SCOPED_TRACE(mode == run_mode::stamp ? "run" : "dry run");
            the_windows() = scripted_windows{};
            the_windows().add("SPECFIL.LST", c.list);
            the_windows().add("IN.TXT", "in\r\n");
            the_windows().add("OTHER.TXT", "other").held_sharing = c.other_shares;
            the_windows().redirect_output("LOG.TXT");
            const int status = run_on_windows(mode);
            const std::string said = the_windows().standard_error;
            if (c.reason != nullptr) {
                EXPECT_NE(said.find(c.reason), std::string::npos) << said;
            } else {
                EXPECT_EQ(said, mode == run_mode::stamp
                                    ? "layerstamp: 1 pair stamped\r\n"
                                    : "layerstamp: 1 pair would be stamped\r\n");
            }
            EXPECT_EQ(the_windows().open_handles(), 0U);
            if (mode == run_mode::dry_run) continue;
            EXPECT_EQ(status, c.status);
            EXPECT_EQ(the_windows().contents().at("OTHER.TXT"), c.other);
        }
    }
}

// A pipe whose writer has gone ends the input, which is no read failure;
// so does a pipe's end that a read reports as an error. A file of a disk
// ends in a read of nothing: either answer is its read's failure.
TEST(windows_layer, a_pipe_whose_writer_went_away_ends_the_input) {
    for (const bool pipe : {true, false}) {
        for (const std::uint32_t error : {109U, 38U}) {  // ERROR_BROKEN_PIPE, ERROR_HANDLE_EOF
            SCOPED_TRACE(std::to_string(error) + (pipe ? ", a pipe" : ", a file"));
            const auto make_world = [&] {
                the_windows() = scripted_windows{};
                the_windows().add("SPECFIL.LST", "L in.txt out.txt");
                the_windows().add("IN.TXT", "in\r\n").pipe = pipe;
            };
            make_world();
            run_on_windows();
            const auto& calls = the_windows().calls;
            const auto read = std::find(calls.begin(), calls.end(), "ReadFile C:\\WORK\\IN.TXT");
            ASSERT_NE(read, calls.end());
            const std::size_t number = static_cast<std::size_t>(read - calls.begin()) + 1;
            make_world();
            the_windows().planned = {number, fault_kind::error, error};
            EXPECT_EQ(run_on_windows(), pipe ? 0 : 1) << the_windows().standard_output;
            EXPECT_EQ(the_windows().standard_output, pipe ? "" : "in.txt Cannot be Read\r\n");
            EXPECT_EQ(the_windows().contents().at("OUT.TXT"), "L\r\n");
        }
    }
}

// A file of a disk seeks; the console, like a pipe or a device, has no
// place to move to, and a handle the system cannot tell of fails as it says.
TEST(windows_layer, a_file_seeks_and_the_console_cannot) {
    the_windows() = scripted_windows{};
    the_windows().add("LIST.TXT", "abcdef");
    platform::file_system& fs = platform::system_file_system();
    const platform::open_result opened = fs.open_read("list.txt");
    ASSERT_TRUE(opened.ok());
    platform::open_file list(fs, opened.handle);
    std::array<char, 8> into{};
    EXPECT_EQ(list.read(into).count, 6U);
    EXPECT_TRUE(list.seek(2).ok());
    EXPECT_EQ(list.read(into).count, 4U);
    EXPECT_EQ(std::string(into.data(), 4), "cdef");
    EXPECT_TRUE(list.close().ok());

    const platform::io_result console =
        platform::open_file::borrowed(fs, fs.standard_output().handle).seek(0);
    EXPECT_EQ(console.status, platform::io_status::failed);
    EXPECT_EQ(console.code, 132);  // ERROR_SEEK_ON_DEVICE
    const platform::io_result unknown = platform::open_file::borrowed(fs, {12345}).seek(0);
    EXPECT_FALSE(unknown.ok());
}

// Ctrl-C or Ctrl-Break in the console writes the line of the output being
// written to standard error, and ends the process with a status of its own.
TEST(windows_layer, an_interrupted_run_names_its_partial_output_and_ends_with_3) {
    the_windows() = scripted_windows{};
    constexpr std::string_view line = "layerstamp: top.out: left partial: interrupted\r\n";
    platform::system_file_system().say_if_interrupted(line);
    ASSERT_NE(scripted_windows::interrupt_handler, nullptr);
    scripted_windows::interrupt_handler();
    EXPECT_EQ(the_windows().standard_error, line);
    EXPECT_EQ(the_windows().exited_with, 3U);

    the_windows() = scripted_windows{};
    platform::system_file_system().say_if_interrupted({});
    scripted_windows::interrupt_handler();
    EXPECT_EQ(the_windows().standard_error, "");
    EXPECT_EQ(the_windows().exited_with, 3U);

    // A UTF-8 list's name, on a console of code page 437, as its characters.
    the_windows() = scripted_windows{};
    platform::file_system& fs = platform::system_file_system();
    fs.standard_error();
    fs.read_names_as(platform::list_spelling::utf8);
    constexpr std::string_view named = "layerstamp: naïve.txt: left partial: interrupted\r\n";
    fs.say_if_interrupted(named);
    scripted_windows::interrupt_handler();
    EXPECT_EQ(the_windows().standard_error, named);
    fs.read_names_as(platform::list_spelling::bytes);
    fs.say_if_interrupted({});
}

TEST(windows_layer, what_windows_decides_a_run_and_a_dry_run_say_alike) {
    for (const windows_case& c : windows_cases) {
        SCOPED_TRACE(c.title);
        make(c);
        run_on_windows();
        const scripted_windows& ran = the_windows();
        EXPECT_EQ(output_of(c, ran), c.output);
        for (const std::string& line : c.reasons)
            EXPECT_NE(ran.standard_error.find(line), std::string::npos)
                << line << ran.standard_error;
        for (const std::string& words : c.unsaid)
            EXPECT_EQ(ran.standard_error.find(words), std::string::npos) << words;
        if (c.errors_closed) {
            EXPECT_EQ(ran.standard_error, "");
            for (const std::string& call : ran.calls) EXPECT_NE(call, "WriteFile errors");
        }
        files after = ran.contents();
        after.erase("SPECFIL.LST");
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(ran.open_handles(), 0U);

        make(c);
        const files before = the_windows().contents();
        run_on_windows(run_mode::dry_run);
        const scripted_windows& dry = the_windows();
        files left = dry.contents();
        if (c.redirected_to != nullptr) {
            EXPECT_EQ(output_of(c, dry), c.dry_output);
            left.erase(sweep::key_of(c.redirected_to));
        } else {
            EXPECT_EQ(dry.standard_output, c.dry_output);
        }
        for (const std::string& line : c.reasons)
            EXPECT_NE(dry.standard_error.find(line), std::string::npos)
                << line << dry.standard_error;
        files untouched = before;
        if (c.redirected_to != nullptr) untouched.erase(sweep::key_of(c.redirected_to));
        EXPECT_EQ(left, untouched);
        EXPECT_EQ(dry.open_handles(), 0U);
        for (const std::string& words : c.unsaid)
            EXPECT_EQ(dry.standard_error.find(words), std::string::npos) << words;
        for (const std::string& call : dry.calls) {
            std::string console_file = "\\";
            if (c.redirected_to != nullptr) console_file += sweep::key_of(c.redirected_to);
            const bool to_the_console = c.redirected_to != nullptr && call.ends_with(console_file);
            EXPECT_FALSE(!to_the_console && changes_a_file(call)) << call;
        }
    }
}

// A list that Notepad saved names its files in UTF-8, with a byte order
// mark or without; one that a DOS editor saved, in the OEM code page (437
// here), as does any list that is not all UTF-8. The files, a redirected
// standard output and the stamped header get the list's own bytes.
TEST(windows_layer, a_list_in_utf8_names_its_files_in_utf8_and_any_other_in_the_oem_code_page) {
    const struct {
        const char* title;
        const char* list;
        const char* output;  // in LOG.TXT
        const char* errors;
        files after;
    } cases[] = {
        {"UTF-8 without a byte order mark",
         "Café\r\ncafé.txt out.txt\r\n",
         "",
         "layerstamp: specfil.lst: names read in UTF-8\r\nlayerstamp: 1 pair stamped\r\n",
         {{"OUT.TXT", "Café\r\nx\r\n"}}},
        {"UTF-8 with a byte order mark",
         "\xEF\xBB\xBFL\r\ncafé.txt out.txt\r\n",
         "",
         "layerstamp: specfil.lst: begins with a byte order mark, kept in the layer name\r\n"
         "layerstamp: specfil.lst: names read in UTF-8\r\nlayerstamp: 1 pair stamped\r\n",
         {{"OUT.TXT", "\xEF\xBB\xBFL\r\nx\r\n"}}},
        {"code page 437, where 0x82 is é",
         "Caf\x82\r\ncaf\x82.txt out.txt\r\n",
         "",
         "layerstamp: specfil.lst: names read in the OEM code page\r\n"
         "layerstamp: 1 pair stamped\r\n",
         {{"OUT.TXT", "Caf\x82\r\nx\r\n"}}},
        {"UTF-8 but for one byte: all in the OEM code page",
         "L\r\ncafé.txt out.txt\r\nx\x82.txt y.txt\r\n",
         "café.txt Not Found\r\nx\x82.txt Not Found\r\n",
         // Standard error is the console, which shows the bytes as read.
         "layerstamp: specfil.lst: names read in the OEM code page\r\n"
         "layerstamp: caf├⌐.txt: The system cannot find the file specified\r\n"
         "layerstamp: xé.txt: The system cannot find the file specified\r\n"
         "layerstamp: 0 pairs stamped, 2 inputs not found\r\n",
         {{"OUT.TXT", ""}, {"Y.TXT", ""}}},
        {"ASCII, which every reading reads alike",
         "L\r\nin.txt out.txt\r\n",
         "",
         "layerstamp: 1 pair stamped\r\n",
         {{"OUT.TXT", "L\r\nin\r\n"}}},
        {"bytes past the 31 a word keeps, which no pair uses, are not judged",
         "L\r\ncafé.txt out.txt\r\n0123456789012345678901234567890\x82 z.txt\r\n",
         "0123456789012345678901234567890... Name Too Long\r\n",
         "layerstamp: specfil.lst: names read in UTF-8\r\n",
         {{"OUT.TXT", "L\r\nx\r\n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        the_windows() = scripted_windows{};
        the_windows().add("SPECFIL.LST", c.list);
        the_windows().add("café.txt", "x\r\n");
        the_windows().add("in.txt", "in\r\n");
        the_windows().redirect_output("log.txt");
        run_on_windows();
        files left = the_windows().contents();
        EXPECT_EQ(left["LOG.TXT"], c.output);
        EXPECT_EQ(the_windows().standard_error.substr(0, std::strlen(c.errors)), c.errors);
        for (const auto& [name, bytes] : c.after) EXPECT_EQ(left[name], bytes) << name;
    }
}

// A list run with -u, whose pairing goes unchecked, is still judged UTF-8.
TEST(windows_layer, a_utf8_list_run_unpaired_is_read_in_utf8) {
    the_windows() = scripted_windows{};
    the_windows().add("SPECFIL.LST", "L\r\ncafé.txt out.txt\r\nstray\r\n");
    the_windows().add("café.txt", "x\r\n");
    the_windows().redirect_output("log.txt");
    EXPECT_EQ(run_on_windows({run_mode::stamp, true, true}), 1);
    EXPECT_EQ(the_windows().contents().at("OUT.TXT"), "L\r\nx\r\n");
    EXPECT_EQ(the_windows().contents().at("LOG.TXT"), "stray Has No Output Name\r\n");
    EXPECT_EQ(the_windows().standard_error.find("layerstamp: specfil.lst: names read in UTF-8\r\n"),
              0U)
        << the_windows().standard_error;
}

// A console shows a UTF-8 list's names as the characters they spell,
// whatever code page it shows bytes in, C1 controls escaped; the same
// run redirected writes the list's bytes as they are.
TEST(windows_layer, a_console_shows_a_utf8_list_s_names_as_characters) {
    const char* const list =
        "L\r\nnaïve.txt out.txt\r\na\xC2\x9B"
        "b out.txt\r\n";
    for (const std::uint32_t code_page : {437U, 65001U}) {
        SCOPED_TRACE(code_page);
        the_windows() = scripted_windows{};
        the_windows().console_code_page = code_page;
        the_windows().add("SPECFIL.LST", list);
        run_on_windows();
        EXPECT_EQ(the_windows().standard_output, "naïve.txt Not Found\r\na<C2><9B>b Not Found\r\n");
        EXPECT_EQ(the_windows().standard_error,
                  "layerstamp: specfil.lst: names read in UTF-8\r\n"
                  "layerstamp: naïve.txt: The system cannot find the file specified\r\n"
                  "layerstamp: a<C2><9B>b: The system cannot find the file specified\r\n"
                  "layerstamp: 0 pairs stamped, 2 inputs not found\r\n");
    }
    the_windows() = scripted_windows{};
    the_windows().add("SPECFIL.LST", list);
    the_windows().redirect_output("log.txt");
    run_on_windows();
    EXPECT_EQ(the_windows().contents().at("LOG.TXT"),
              "naïve.txt Not Found\r\na\xC2\x9B"
              "b Not Found\r\n");
}

// Text for a console is cut wherever a buffer ends, inside a character
// too: each cut, and a console that takes only some of the characters at a
// time, shows the same; a console that takes none fails the write.
TEST(windows_layer, a_console_shows_utf8_cut_anywhere_whole) {
    const std::string text = "é€😀 x\r\n";
    platform::file_system& fs = platform::system_file_system();
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        for (const bool in_part : {false, true}) {
            SCOPED_TRACE(std::to_string(cut) + (in_part ? ", taken in part" : ""));
            the_windows() = scripted_windows{};
            const auto console = platform::open_file::borrowed(fs, fs.standard_output().handle);
            fs.read_names_as(platform::list_spelling::utf8);
            // The console takes half of what the next call gives it.
            if (in_part) {
                const std::size_t next = the_windows().calls.size() + (cut >= 2 ? 2 : 4);
                the_windows().planned = {next, fault_kind::short_transfer, 0};
            }
            const std::string_view whole = text;
            const platform::transfer_result first = console.write(whole.substr(0, cut));
            const platform::transfer_result second = console.write(whole.substr(cut));
            EXPECT_TRUE(first.ok() && second.ok());
            EXPECT_EQ(first.count + second.count, text.size());
            EXPECT_EQ(the_windows().standard_output, text);
        }
    }
    the_windows() = scripted_windows{};
    const auto console = platform::open_file::borrowed(fs, fs.standard_output().handle);
    fs.read_names_as(platform::list_spelling::utf8);
    the_windows().planned = {the_windows().calls.size() + 2, fault_kind::error, 6};
    const platform::transfer_result failed = console.write(std::string_view("é\r\n"));
    EXPECT_EQ(failed.status, platform::io_status::failed);
    EXPECT_EQ(failed.code, 6);
}

// The C runtime's words are in the ANSI code page, a name in the OEM one:
// /L:café.lst names the file that a list's caf\x82.lst does; a word that
// cannot be turned stands as it came.
TEST(windows_layer, the_command_line_s_words_are_turned_into_the_oem_code_page) {
    the_windows() = scripted_windows{};
    const char* const given[] = {"layerstamp.exe", "/L:caf\xE9.lst", "plain"};
    const std::span<const char* const> words = platform::command_line_words(given);
    ASSERT_EQ(words.size(), 3U);
    EXPECT_STREQ(words[0], "layerstamp.exe");
    EXPECT_STREQ(words[1], "/L:caf\x82.lst");
    EXPECT_STREQ(words[2], "plain");
    the_windows().planned = {the_windows().calls.size() + 1, fault_kind::error, 1113};
    EXPECT_STREQ(platform::command_line_words(given)[0], "layerstamp.exe");
    EXPECT_STREQ(platform::command_line_words(given)[1], "/L:caf\x82.lst");
}

// With no list, -v names the spellings tried and the directory, as the
// full path of "." gives it.
TEST(windows_layer, a_missing_list_is_looked_for_in_the_directory_named) {
    the_windows() = scripted_windows{};
    EXPECT_EQ(run_on_windows(), 2);
    EXPECT_EQ(the_windows().standard_error,
              "layerstamp: no specfil.lst or SPECFIL.LST in C:\\WORK: The system cannot find the "
              "file specified\r\nlayerstamp: 0 pairs stamped\r\n");
}

}  // namespace
}  // namespace layerstamp
