// The command line as a user at a terminal or in a script meets it: the
// options, the words the tool ignores, the texts of its own, and the
// reasons that a verbose run gives.
#include "process_harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace layerstamp::testing;  // the harness

using command_line = scratch;

// What follows an ignored word, and one that names a file.
std::string ignoring() {
    return std::string("': the list is specfil.lst, unless named by ") +
           (testing_windows() ? "/L:FILE\n" : "--list=FILE\n");
}
std::string ignoring_a_file() {
    return std::string("': to read that file as the list, name it by ") +
           (testing_windows() ? "/L:FILE\n" : "--list=FILE\n");
}

TEST_F(command_line, each_ignored_word_is_warned_of_and_the_run_goes_on_as_before) {
    struct case_ {
        std::vector<std::string> args;
        std::vector<std::string> ignored;
    };
    std::vector<case_> cases = {
        {{"mylist.lst"}, {"mylist.lst"}},
        {{"a.txt"}, {}},  // a file: see below
        {{"x", "--", "-h", "--bogus"}, {"x", "-h", "--bogus"}},
        {{"-", "--"}, {"-"}},
        {{"it's", "x\ty"}, {"it\\'s", "x\\ty"}},
        {{"-v", "LAYER", "-n", "--", "-n"}, {}},  // a dry run: see below
    };
    if (!testing_windows()) cases.push_back({{"/tmp/list.lst", "/N"}, {"/tmp/list.lst", "/N"}});
    for (const case_& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::error_code ignored_error;
        fs::remove(path("out.txt"), ignored_error);
        add({{"specfil.lst", "L a.txt out.txt"}, {"a.txt", "a\n"}});
        const outcome result = run(c.args);
        std::string warnings;
        for (const std::string& word : c.ignored)
            warnings += "layerstamp: ignoring '" + word + ignoring();
        if (c.args.front() == "a.txt") warnings = "layerstamp: ignoring 'a.txt" + ignoring_a_file();
        if (c.args.front() == "-v") {
            // Verbose and dry: the words after "--" are ignored, and said so.
            EXPECT_EQ(result.console, "a.txt -> out.txt\r\n");
            EXPECT_TRUE(
                result.error.starts_with(native_lines("layerstamp: ignoring 'LAYER" + ignoring() +
                                                      "layerstamp: ignoring '-n" + ignoring())))
                << result.error;
            EXPECT_FALSE(fs::exists(path("out.txt")));
            continue;
        }
        EXPECT_EQ(result.error, native_lines(warnings));
        EXPECT_EQ(result.console, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(read_file(path("out.txt")), "L\r\na\r\n");
    }
}

// Help and the version open no file, and end their lines as the platform's
// own tools do, so that `$(layerstamp --version)` holds no CR on POSIX.
TEST_F(command_line, help_and_version_are_texts_of_the_platform_that_touch_no_file) {
    add({{"specfil.lst", "L a.txt out.txt"}, {"a.txt", "a\n"}});
    const files before = snapshot();
    const struct {
        std::vector<std::string> args;
        bool help;
    } cases[] = {
        {{"--help"}, true},
        {{"-h"}, true},
        {{"-?"}, true},
        {{"/?"}, true},
        {{"--he"}, true},
        {{"-nh"}, true},
        {{"x", "--dry-run", "--help"}, true},
        {{"--help", "--version"}, true},
        {{"--help", "--bogus"}, true},
        {{"--version"}, false},
        {{"-V"}, false},
        {{"--vers"}, false},
        {{"--version", "--help"}, false},
        {{"-vV"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const outcome result = run(c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.error, "");
        if (c.help) {
            EXPECT_TRUE(
                result.console.starts_with(native_lines("Usage: layerstamp [OPTION]...\n")));
            for (const char* named : {"--dry-run", "--verbose", "--unpaired", "--list=FILE",
                                      "--help", "--version", "-?", "any other word is ignored",
                                      "do not pair up", "Exit status: 0", "1 when", "2 when"})
                EXPECT_NE(result.console.find(named), std::string::npos) << named;
            // Each option's line, with no DOS spelling where options have none.
            const std::vector<std::string> lines =
                testing_windows()
                    ? std::vector<std::string>{"  -n, --dry-run    /N       say",
                                               "  -v, --verbose    /V       after",
                                               "  -u, --unpaired   /U       run",
                                               "  -l, --list=FILE  /L:FILE  read the list",
                                               "  -h, --help       /?       show",
                                               "  -V, --version    /R       show"}
                    : std::vector<std::string>{"\n  -n, --dry-run    say what a run would do",
                                               "\n  -v, --verbose    after each message",
                                               "\n  -u, --unpaired   run the pairs",
                                               "\n  -l, --list=FILE  read the list from FILE",
                                               "\n  -h, --help       show this help",
                                               "\n  -V, --version    show the version"};
            for (const std::string& line : lines)
                EXPECT_NE(result.console.find(line), std::string::npos) << line;
        } else {
            EXPECT_TRUE(result.console.starts_with(
                native_lines("layerstamp " LAYERSTAMP_VERSION "\nCopyright (c) ")))
                << result.console;
            EXPECT_NE(result.console.find(native_lines("\nLicense MIT")), std::string::npos);
        }
        EXPECT_EQ(result.console.find('\r') == std::string::npos, !testing_windows());
        // The help ends by naming the manual as the platform has it.
        const std::string manual = testing_windows()
                                       ? "The manual: layerstamp.txt, beside layerstamp.exe\n"
                                       : "The manual: man layerstamp\n";
        EXPECT_TRUE(result.console.ends_with(native_lines(c.help ? manual : ".\n")))
            << result.console;
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(command_line, a_refused_option_is_said_on_standard_error_and_nothing_runs) {
    add({{"specfil.lst", "L a.txt out.txt"}, {"a.txt", "a\n"}});
    const files before = snapshot();
    const std::string try_help =
        testing_windows() ? "; try 'layerstamp /?'\n" : "; try 'layerstamp --help'\n";
    struct case_ {
        std::vector<std::string> args;
        std::string said;
    };
    std::vector<case_> cases = {
        {{"in.txt", "--bogus", "--help"}, "unknown option '--bogus'" + try_help},
        {{"-x"}, "invalid option -- 'x'" + try_help},
        {{"-nvx"}, "invalid option -- 'x'" + try_help},
        {{"-n-"}, "invalid option -- '-'" + try_help},
        {{"--dry-run=yes"}, "option '--dry-run' takes no value" + try_help},
        {{"--he=1"}, "option '--help' takes no value" + try_help},
        {{"--help=a=b"}, "option '--help' takes no value" + try_help},
        {{"--ve"}, "option '--ve' is ambiguous; possibilities: '--verbose' '--version'\n"},
        {{"--v", "-h"}, "option '--v' is ambiguous; possibilities: '--verbose' '--version'\n"},
        {{"--list"}, "option '--list' needs a FILE" + try_help},
        {{"--li="}, "option '--list' needs a FILE" + try_help},
        {{"-nl"}, "option '-l' needs a FILE" + try_help},
    };
    if (testing_windows()) {
        cases.push_back({{"/x"}, "unknown option '/x'" + try_help});
        cases.push_back({{"/L"}, "option '/L' needs a FILE" + try_help});
    }
    // Quoted as coreutils quotes: a letter of several bytes whole, a quote
    // and a control byte escaped.
    if (!testing_windows()) {
        cases.push_back({{"-\xc3\xa9"}, "invalid option -- '\xc3\xa9'" + try_help});
        cases.push_back({{"-n\xc3\xa9v"}, "invalid option -- '\xc3\xa9'" + try_help});
    }
    cases.push_back({{"--it's"}, "unknown option '--it\\'s'" + try_help});
    cases.push_back({{"-\x01"}, "invalid option -- '\\001'" + try_help});
    for (const case_& c : cases) {
        SCOPED_TRACE(c.args.front());
        const outcome result = run(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.console, "");
        EXPECT_EQ(result.error, native_lines("layerstamp: " + c.said));
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(command_line, windows_takes_the_dos_spellings_of_the_options) {
    if (!testing_windows()) GTEST_SKIP() << "a case for Windows";
    add({{"specfil.lst", "L a.txt out.txt"}, {"a.txt", "a\n"}});
    for (const char* dry : {"/N", "/n"}) {
        const outcome result = run({dry});
        EXPECT_EQ(result.console, "a.txt -> out.txt\r\n");
        EXPECT_FALSE(fs::exists(path("out.txt")));
    }
    for (const char* help : {"/H", "/h", "/?"})
        EXPECT_TRUE(run({help}).console.starts_with("Usage: layerstamp")) << help;
    for (const char* version : {"/R", "/r"})
        EXPECT_TRUE(run({version}).console.starts_with("layerstamp " LAYERSTAMP_VERSION "\r\n"));
    // DOS options are case-free: /V is verbose, as -v is.
    for (const char* verbose : {"/V", "/v"}) {
        const outcome result = run({verbose, "/N"});
        EXPECT_EQ(result.console, "a.txt -> out.txt\r\n");
        EXPECT_TRUE(result.error.ends_with("layerstamp: 1 pair would be stamped\r\n"))
            << result.error;
    }
    // The help names each option's DOS spelling beside it, and the manual
    // as it lies beside the program.
    const std::string help = run({"/?"}).console;
    for (const char* named :
         {"  -n, --dry-run    /N       ", "  -v, --verbose    /V       ",
          "  -l, --list=FILE  /L:FILE  ", "  -h, --help       /?       ",
          "  -V, --version    /R       ", "The manual: layerstamp.txt, beside layerstamp.exe\r\n"})
        EXPECT_NE(help.find(named), std::string::npos) << named;
    // The list by its DOS spelling.
    add({{"top.lst", "T a.txt top.out"}});
    for (const std::vector<std::string>& named :
         {std::vector<std::string>{"/L:top.lst"}, std::vector<std::string>{"/l", "top.lst"}}) {
        std::error_code ignored;
        fs::remove(path("top.out"), ignored);
        const outcome result = run(named);
        EXPECT_EQ(result.status, 0) << result.error;
        EXPECT_EQ(read_file(path("top.out")), "T\r\na\r\n");
    }
}

// The list that --list names, in each spelling, is read in place of
// specfil.lst; one that is missing is named as given.
TEST_F(command_line, the_list_that_the_option_names_is_read_instead) {
    add({{"specfil.lst", "L a.txt out.txt"}, {"top.lst", "T a.txt top.out"}, {"a.txt", "a\n"}});
    for (const std::vector<std::string>& named :
         {std::vector<std::string>{"-l", "top.lst"}, std::vector<std::string>{"--list=top.lst"},
          std::vector<std::string>{"-vltop.lst"}}) {
        SCOPED_TRACE(named.front());
        std::error_code ignored;
        fs::remove(path("top.out"), ignored);
        const outcome result = run(named);
        EXPECT_EQ(result.status, 0) << result.error;
        EXPECT_EQ(result.console, "");
        EXPECT_EQ(read_file(path("top.out")), "T\r\na\r\n");
        EXPECT_FALSE(fs::exists(path("out.txt")));
    }
    const outcome missing = run({"--list", "nope.lst"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.console, "nope.lst not found");
}

TEST_F(command_line, help_that_cannot_be_written_is_a_failure_said_on_standard_error) {
    if (testing_windows()) GTEST_SKIP() << "a case for POSIX systems";
    for (const char* option : {"--help", "--version"}) {
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(full, 0);
        const outcome result = run({option}, full);
        ::close(full);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.error, "layerstamp: write error: No space left on device\n");
    }
}

// Standard output keeps its every byte; each reason follows its message on
// standard error, and a count ends the run. The pairs before the lone last
// word run, as asked.
TEST_F(command_line, a_verbose_run_gives_each_message_its_reason) {
    add({{"specfil.lst",
          "L missing.txt o1 a.txt nodir/c.txt a.txt a.txt a.txt adir "
          "a.txt specfil.lst a.txt good.txt "
          "a-name-longer-than-thirty-one-bytes.txt o2 last.txt"},
         {"a.txt", "a\n"}});
    fs::create_directory(path("adir"));
    const std::string said =
        "missing.txt Not Found\r\nnodir/c.txt Cannot be Written\r\na.txt Cannot be Written\r\n"
        "adir Cannot be Written\r\nspecfil.lst Cannot be Written\r\n"
        "a-name-longer-than-thirty-one-b... Name Too Long\r\nlast.txt Has No Output Name\r\n";
    const std::string not_found = testing_windows() ? "" : "No such file or directory";
    const std::vector<std::string> reasons = {
        "layerstamp: missing.txt: " + not_found,
        "layerstamp: nodir/c.txt: " + not_found,
        "layerstamp: a.txt: is the pair's own input, left as it was",
        "layerstamp: adir: " + std::string(testing_windows() ? "" : "Is a directory"),
        "layerstamp: specfil.lst: is the control list, left as it was",
        "layerstamp: a-name-longer-than-thirty-one-b...: is longer than the 31 bytes a word of "
        "the list may have, and may name another file: the pair was not run",
        "layerstamp: last.txt: is the last word of the list, with no output name after it",
        "layerstamp: 1 pair stamped, 1 input not found, 4 outputs not written,",
        "layerstamp: 1 name too long",
    };
    for (const char* verbose : {"-v", "--verbose", "--verb"}) {
        SCOPED_TRACE(verbose);
        const outcome result = run({verbose, "-u"});
        EXPECT_EQ(result.console, said);
        EXPECT_EQ(result.status, 1);
        std::vector<std::string> lines;
        const std::string line_end = native_lines("\n");
        for (std::size_t at = 0, end; (end = result.error.find(line_end, at)) != std::string::npos;
             at = end + line_end.size())
            lines.push_back(result.error.substr(at, end - at));
        ASSERT_EQ(lines.size(), reasons.size()) << result.error;
        for (std::size_t i = 0; i < reasons.size(); ++i) {
            // Windows words its reasons in its own way: there, only their place is checked.
            if (reasons[i].ends_with(": ")) {
                EXPECT_TRUE(lines[i].starts_with(reasons[i]) && lines[i].size() > reasons[i].size())
                    << lines[i];
            } else {
                EXPECT_EQ(lines[i], reasons[i]);
            }
        }
        EXPECT_EQ(read_file(path("good.txt")), "L\r\na\r\n");
        EXPECT_EQ(read_file(path("o1")), "");
    }
    // Where both go to one file, each reason stands after its message.
    launch both;
    both.args = {"-v", "-u"};
    both.error_to_console = true;
    const std::string mixed = run(both).console;
    const std::size_t message = mixed.find("missing.txt Not Found\r\n");
    const std::size_t reason = mixed.find("layerstamp: missing.txt: ");
    const std::size_t next = mixed.find("nodir/c.txt Cannot be Written");
    EXPECT_TRUE(message < reason && reason < next) << mixed;
    // Without -v, standard error stays silent.
    EXPECT_EQ(run({"-u"}).error, "");
}

// Under either spelling, where names fold case; another existing output
// is stamped. Wine tells of a redirected standard output only the file's
// number, so that there it "may be" the file.
TEST_F(command_line, a_verbose_run_names_standard_output_as_the_file_it_keeps) {
    for (const char* listed : {"log.txt", "LOG.TXT"}) {
        SCOPED_TRACE(listed);
        if (!testing_windows() && listed[0] == 'L') continue;
        add({{"specfil.lst", std::string("L a.txt ") + listed + " a.txt other.txt"},
             {"a.txt", "a\n"},
             {"other.txt", "old"}});
        const int log =
            ::open(path("log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(log, 0);
        const outcome result = run({"-v"}, log);
        ::close(log);
        EXPECT_EQ(read_file(path("log.txt")), std::string(listed) + " Cannot be Written\r\n");
        EXPECT_EQ(read_file(path("other.txt")), "L\r\na\r\n");
        const std::string said = native_lines(std::string("layerstamp: ") + listed + ": ");
        EXPECT_TRUE(result.error.starts_with(said + "is the file standard output writes to") ||
                    (testing_windows() &&
                     result.error.starts_with(said + "may be the file standard output writes to")))
            << result.error;
    }
}

// What -v adds, and where: nothing without it; the list's reason under the
// list's name; the reason of a layer name too long; the summary after the
// arrows, where both go to one file.
TEST_F(command_line, a_verbose_run_says_why_under_each_name_and_sums_up_last) {
    EXPECT_EQ(run().error, "");
    const outcome missing = run({"-v"});
    EXPECT_EQ(missing.console, "SPECFIL.LST not found");
    // Every spelling tried, and where: the test's own directory (as Wine
    // names it, on a drive of its own).
    const std::string where = testing_windows() ? "" : fs::canonical(path("")).string();
    EXPECT_TRUE(missing.error.starts_with(
        native_lines("layerstamp: no specfil.lst or SPECFIL.LST in " + where)))
        << missing.error;

    const std::string layer(40, 'L');
    add({{"specfil.lst", layer + " a.txt o1"}, {"a.txt", "a\n"}});
    const outcome too_long = run({"-v"});
    EXPECT_EQ(too_long.console, std::string(31, 'L') + "... Name Too Long\r\n");
    EXPECT_TRUE(too_long.error.starts_with(native_lines(
        "layerstamp: " + std::string(31, 'L') +
        "...: is longer than the 31 bytes a word of the list may have; nothing was stamped\n")))
        << too_long.error;
    EXPECT_FALSE(fs::exists(path("o1")));

    add({{"specfil.lst", "L a.txt o1"}});
    launch both;
    both.args = {"-n", "-v"};
    both.error_to_console = true;
    EXPECT_EQ(run(both).console,
              "a.txt -> o1\r\n" + native_lines("layerstamp: 1 pair would be stamped\n"));
}

// Without -v, an existing output that held bytes and lost them to a
// missing input is said to be emptied, by a run and a dry run alike; an
// empty one is not.
TEST_F(command_line, only_an_output_that_held_bytes_is_said_to_be_emptied) {
    for (const bool dry : {true, false}) {
        SCOPED_TRACE(dry ? "a dry run" : "a run");
        add({{"specfil.lst", "L gone.txt empty.txt gone.txt full.txt"},
             {"empty.txt", ""},
             {"full.txt", "old"}});
        const outcome result = dry ? run({"-n"}) : run();
        EXPECT_EQ(result.error, native_lines(std::string("layerstamp: full.txt: ") +
                                             (dry ? "would be emptied" : "emptied") +
                                             ": its input 'gone.txt' was not found\n"));
    }
}

TEST_F(command_line, a_verbose_dry_run_counts_what_would_be_done) {
    add({{"specfil.lst", "L a.txt o1 a.txt o2 missing.txt o3"}, {"a.txt", "a\n"}});
    const outcome result = run({"-nv"});
    EXPECT_EQ(result.console,
              "a.txt -> o1\r\na.txt -> o2\r\nmissing.txt Not Found\r\n"
              "o3 would be left empty\r\n");
    EXPECT_TRUE(result.error.ends_with(
        native_lines("layerstamp: 2 pairs would be stamped, 1 input not found\n")))
        << result.error;
    EXPECT_FALSE(fs::exists(path("o1")));
}

TEST_F(command_line, a_missing_list_on_a_terminal_ends_its_line) {
    if (testing_windows()) GTEST_SKIP() << "a case for POSIX systems";
    outcome result;
    const std::optional<std::string> shown =
        shown_on_terminal([&](int terminal) { result = run({}, terminal); });
    if (!shown) GTEST_SKIP() << "this machine gives no terminal to test with";
    EXPECT_EQ(*shown, "SPECFIL.LST not found\r\n");
    EXPECT_EQ(result.status, 2);
    // Redirected, the message stays as it is, without a line end.
    EXPECT_EQ(run().console, "SPECFIL.LST not found");
}

}  // namespace
