// The run over files in memory: the failures that real files cannot be made
// to show on demand, and which files the run touches.
#include "exit_status.h"
#include "support/dry_run_lines.h"
#include "support/fake_file_system.h"
#include "support/test_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace layerstamp {
namespace {

using platform::io_status;
using testing::fake_file_system;

bool was_called(const fake_file_system& fs, const std::string& call) {
    return std::find(fs.calls.begin(), fs.calls.end(), call) != fs.calls.end();
}

std::string file(const fake_file_system& fs, const std::string& name) {
    const testing::fake_file* found = fs.find(name);
    return found != nullptr ? found->bytes : "<absent>";
}

// The world that `make` makes, in which the call that a clean run of it
// makes as `call` (the first such) fails as `status` says; to be run the
// same way.
template <class World>
fake_file_system failing(World make, const std::string& call, io_status status,
                         run_mode mode = run_mode::stamp, bool verbose = false) {
    fake_file_system clean = make();
    run(clean, mode, verbose);
    const std::size_t number = fake_file_system::number_of(clean.calls, call);
    EXPECT_NE(number, 0U) << call << " is no call of the clean run";
    fake_file_system fs = make();
    fs.fail_call(number, status);
    return fs;
}

TEST(run, a_read_error_on_the_list_ends_the_run) {
    // Before the layer name, in it, in an input name, in an output name.
    for (const std::size_t error_at : {0U, 3U, 10U, 14U}) {
        SCOPED_TRACE(error_at);
        fake_file_system fs;
        fs.add("specfil.lst", "LAYER a.txt b.txt c.txt d.txt").read_error_at = error_at;
        fs.add("a.txt", "text\n");
        fs.add("c.txt", "text\n");
        const auto before = fs.contents();
        EXPECT_EQ(run(fs), exit_reported);
        EXPECT_EQ(fs.console, "SPECFIL.LST Cannot be Read\r\n");
        // No file is made under the first bytes of a word that was shortened.
        EXPECT_EQ(fs.contents(), before);
        EXPECT_EQ(fs.open_handles(), 0U);
    }
}

// A list that fails to read and then to close is one failure: said once.
TEST(run, a_read_error_and_a_failed_close_of_the_list_are_reported_once) {
    const auto world = [] {
        fake_file_system fs;
        fs.add("specfil.lst", "LAYER a.txt b.txt").read_error_at = 8;
        return fs;
    };
    fake_file_system fs = failing(world, "close specfil.lst", io_status::failed);
    EXPECT_EQ(run(fs), exit_reported);
    EXPECT_EQ(fs.console, "SPECFIL.LST Cannot be Read\r\n");
}

TEST(run, a_read_error_on_an_input_is_reported_after_its_pair) {
    fake_file_system fs;
    fs.add("specfil.lst", "L bad.txt out1.txt good.txt out2.txt");
    fs.add("bad.txt", "one\r\ntwo\r\nthree\r\n").read_error_at = 5;
    fs.add("good.txt", "fine\r\n");
    EXPECT_EQ(run(fs), exit_reported);
    EXPECT_EQ(fs.console, "bad.txt Cannot be Read\r\n");
    EXPECT_EQ(file(fs, "out1.txt"), "L\r\none\r\n");
    EXPECT_EQ(file(fs, "out2.txt"), "L\r\nfine\r\n");
}

TEST(run, a_pair_that_fails_to_read_and_to_write_reports_the_input_first) {
    fake_file_system fs;
    fs.add("specfil.lst", "L in.txt full.txt");
    fs.add("in.txt", "text\n").read_error_at = 2;
    fs.add("full.txt").full = true;
    EXPECT_EQ(run(fs), exit_reported);
    EXPECT_EQ(fs.console, "in.txt Cannot be Read\r\nfull.txt Cannot be Written\r\n");
}

TEST(run, a_failed_close_is_reported) {
    const struct {
        const char* call;
        const char* console;
    } cases[] = {
        {"close out.txt", "out.txt Cannot be Written\r\n"},
        {"close in.txt", "in.txt Cannot be Read\r\n"},
        {"close specfil.lst", "SPECFIL.LST Cannot be Read\r\n"},
    };
    const auto world = [] {
        fake_file_system fs;
        fs.add("specfil.lst", "L in.txt out.txt");
        fs.add("in.txt", "text\n");
        return fs;
    };
    fake_file_system clean = world();
    ASSERT_EQ(run(clean), exit_ok);
    for (const auto& c : cases) {
        fake_file_system fs = failing(world, c.call, io_status::failed);
        EXPECT_EQ(run(fs), exit_reported);
        EXPECT_EQ(fs.console, c.console);
        EXPECT_EQ(file(fs, "out.txt"), "L\r\ntext\r\n");
    }
}

TEST(run, interrupted_calls_are_made_again) {
    fake_file_system fs;
    fs.add("specfil.lst", "L in.txt out.txt");
    fs.add("in.txt", "text\n");
    for (std::size_t call = 1; call <= 8; ++call)
        fs.fail_call(call * 2 - 1, io_status::interrupted);
    EXPECT_EQ(run(fs), exit_ok);
    EXPECT_EQ(file(fs, "out.txt"), "L\r\ntext\r\n");
    EXPECT_EQ(fs.console, "");
}

TEST(run, messages_reach_a_terminal_at_once_and_a_file_at_the_end) {
    for (const bool terminal : {true, false}) {
        fake_file_system fs;
        fs.console_is_terminal = terminal;
        fs.add("specfil.lst", "L missing.txt out1.txt in.txt out2.txt");
        fs.add("in.txt", "text\n");
        EXPECT_EQ(run(fs), exit_reported);
        EXPECT_EQ(fs.console, "missing.txt Not Found\r\n");
        const auto first_message = std::find(fs.calls.begin(), fs.calls.end(), "write console");
        const auto second_pair = std::find(fs.calls.begin(), fs.calls.end(), "open_read in.txt");
        EXPECT_EQ(first_message < second_pair, terminal);
    }
}

TEST(run, without_a_standard_output_only_a_message_fails_the_run) {
    for (const bool with_message : {false, true}) {
        fake_file_system fs;
        fs.console_closed = true;
        fs.add("specfil.lst",
               with_message ? "L in.txt out.txt missing.txt o2" : "L in.txt out.txt");
        fs.add("in.txt", "text\n");
        EXPECT_EQ(run(fs), with_message ? exit_reported : exit_ok);
        EXPECT_EQ(file(fs, "out.txt"), "L\r\ntext\r\n");
    }
}

// A standard output that cannot take the messages fails the run, and a
// later message of a lesser status never lowers the status of the run;
// the pairs are run all the same.
TEST(run, the_worst_status_of_the_run_wins) {
    const struct {
        const char* list;  // none: no list at all
        int status;
        const char* out;  // out.txt after the run; none: never made
    } cases[] = {
        {nullptr, exit_no_run, nullptr},
        {"LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL in.txt out.txt", exit_no_run, nullptr},
        {"L missing.txt out.txt", exit_reported, ""},
        {"L in.txt out.txt", exit_ok, "L\r\ntext\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list != nullptr ? c.list : "no list");
        fake_file_system fs;
        fs.console_full = true;
        if (c.list != nullptr) fs.add("specfil.lst", c.list);
        fs.add("in.txt", "text\n");
        EXPECT_EQ(run(fs), c.status);
        if (c.out != nullptr) {
            EXPECT_EQ(file(fs, "out.txt"), c.out);
        } else {
            EXPECT_EQ(fs.find("out.txt"), nullptr);
        }
    }
}

TEST(run, the_close_of_the_list_is_checked_after_any_list) {
    const struct {
        std::string list;
        std::string console;
        int status;
    } cases[] = {
        {"", "SPECFIL.LST Cannot be Read\r\n", exit_reported},
        {"LAYER", "SPECFIL.LST Cannot be Read\r\n", exit_reported},
        {std::string(32, 'L'),
         std::string(31, 'L') + "... Name Too Long\r\nSPECFIL.LST Cannot be Read\r\n", exit_no_run},
        {"L in.txt", "in.txt Has No Output Name\r\nSPECFIL.LST Cannot be Read\r\n", exit_no_run},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const auto world = [&] {
            fake_file_system made;
            made.add("specfil.lst", c.list);
            return made;
        };
        fake_file_system fs = failing(world, "close specfil.lst", io_status::failed);
        EXPECT_EQ(run(fs), c.status);
        EXPECT_EQ(fs.console, c.console);
    }
}

TEST(run, after_a_failed_write_the_input_is_read_no_further) {
    fake_file_system fs;
    fs.add("specfil.lst", "L in.txt full.txt");
    fs.add("in.txt", std::string(1'000'000, 'x'));
    fs.add("full.txt").full = true;
    EXPECT_EQ(run(fs), exit_reported);
    EXPECT_EQ(fs.console, "full.txt Cannot be Written\r\n");
    // The first load fills the output's buffer; its write fails.
    EXPECT_LE(std::count(fs.calls.begin(), fs.calls.end(), "read in.txt"), 2);
}

TEST(run, an_input_that_cannot_be_opened_is_still_never_truncated_as_its_output) {
    fake_file_system fs;
    fs.add("specfil.lst", "L locked.txt locked.txt locked.txt link missing.txt missing.txt");
    fs.add("locked.txt", "keep").unreadable = true;
    fs.link("link", "locked.txt");
    EXPECT_EQ(run(fs), exit_reported);
    EXPECT_EQ(fs.console,
              "locked.txt Not Found\r\nlocked.txt Cannot be Written\r\n"
              "locked.txt Not Found\r\nlink Cannot be Written\r\n"
              "missing.txt Not Found\r\n");
    EXPECT_EQ(file(fs, "locked.txt"), "keep");
    // A name that leads to no file is looked at once, before its open, and
    // not again: nothing can be truncated.
    EXPECT_EQ(std::count(fs.calls.begin(), fs.calls.end(), "look missing.txt"), 1);
    EXPECT_EQ(file(fs, "missing.txt"), "");
}

// An input that cannot be opened, and whose name cannot be looked at either,
// may be any file: an existing output is kept. Only a name that leads to
// nothing leaves the output to be truncated as usual.
TEST(run, an_input_whose_identity_cannot_be_found_keeps_every_existing_output) {
    const auto world = [] {
        fake_file_system fs;
        fs.add("specfil.lst", "L locked.txt out.txt");
        fs.add("locked.txt", "keep").unreadable = true;
        fs.add("out.txt", "old");
        return fs;
    };
    const struct {
        io_status status;
        const char* console;
        const char* out;
    } cases[] = {
        {io_status::refused, "locked.txt Not Found\r\nout.txt Cannot be Written\r\n", "old"},
        {io_status::failed, "locked.txt Not Found\r\nout.txt Cannot be Written\r\n", "old"},
        {io_status::not_found, "locked.txt Not Found\r\n", ""},
    };
    for (const auto& c : cases) {
        fake_file_system fs = failing(world, "look locked.txt", c.status);
        EXPECT_EQ(run(fs), exit_reported);
        EXPECT_EQ(fs.console, c.console);
        EXPECT_EQ(file(fs, "out.txt"), c.out);
    }
}

TEST(run, the_file_standard_output_writes_to_is_never_an_output) {
    fake_file_system fs;
    fs.add("specfil.lst", "L in.txt log.txt in.txt out.txt");
    fs.add("in.txt", "text\n");
    fs.add("log.txt", "earlier messages");
    fs.console_file = "log.txt";
    EXPECT_EQ(run(fs), exit_reported);
    EXPECT_EQ(fs.console, "log.txt Cannot be Written\r\n");
    EXPECT_EQ(file(fs, "log.txt"), "earlier messages");
    EXPECT_EQ(file(fs, "out.txt"), "L\r\ntext\r\n");
}

// A file the run has just made can be no file that it keeps, so only an
// output that exists already has the list's id and its input's looked up.
TEST(run, a_new_output_is_neither_looked_up_nor_truncated_and_an_existing_one_is) {
    fake_file_system fs;
    fs.add("specfil.lst", "L in.txt new.txt in.txt old.txt");
    fs.add("in.txt", "text\n");
    fs.add("old.txt", "old");
    EXPECT_EQ(run(fs), exit_ok);
    EXPECT_EQ(file(fs, "new.txt"), "L\r\ntext\r\n");
    EXPECT_EQ(file(fs, "old.txt"), "L\r\ntext\r\n");

    // The first pair's calls: its output, which its open has just made, is
    // opened, written and closed, and neither looked up nor truncated; nothing of
    // the pair is looked up.
    const auto first_pair = std::find(fs.calls.begin(), fs.calls.end(), "open_read in.txt");
    const auto second_pair = std::find(first_pair + 1, fs.calls.end(), "open_read in.txt");
    const std::vector<std::string> new_output(first_pair, second_pair);
    std::vector<std::string> on_the_output;
    for (const std::string& call : new_output) {
        EXPECT_FALSE(call.starts_with("identify")) << call;
        if (call.ends_with(" new.txt")) on_the_output.push_back(call);
    }
    EXPECT_EQ(on_the_output,
              (std::vector<std::string>{"open_write new.txt", "write new.txt", "close new.txt"}));
    const std::vector<std::string> existing_output(second_pair, fs.calls.end());
    for (const char* call : {"identify specfil.lst", "identify in.txt", "truncate old.txt"}) {
        EXPECT_EQ(std::count(existing_output.begin(), existing_output.end(), call), 1) << call;
    }
}

// A name too long for its buffer is never opened under its first bytes:
// nothing but the list is opened, and the output stays as it was.
TEST(run, a_name_too_long_opens_nothing_but_the_list) {
    const struct {
        std::string list;
        int status;
        std::string console;
    } cases[] = {
        {"L " + std::string(40, 'i') + " out.txt", exit_reported,
         std::string(31, 'i') + "... Name Too Long\r\n"},
        {std::string(40, 'L') + " in.txt out.txt", exit_no_run,
         std::string(31, 'L') + "... Name Too Long\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        fake_file_system fs;
        fs.add("specfil.lst", c.list);
        fs.add("in.txt", "text\n");
        fs.add("out.txt", "old");
        EXPECT_EQ(run(fs), c.status);
        EXPECT_EQ(fs.console, c.console);
        EXPECT_EQ(file(fs, "out.txt"), "old");
        EXPECT_EQ(std::count_if(fs.calls.begin(), fs.calls.end(),
                                [](const std::string& call) { return call.starts_with("open"); }),
                  1);
    }
}

// What standard error says of a list whose names do not pair up.
constexpr const char* unpaired_line =
    "layerstamp: specfil.lst: its names do not pair up, so no pair was run. A space in "
    "the layer name or a file name? A forgotten output name? A stray last word? '-n' "
    "shows the pairs as the words fall; '-u' runs them anyway\n";

// A list one word out of step would make inputs of outputs from the slip
// on: it runs no pair and opens nothing but itself, however it is read, and
// a dry run shows the pairs as the words fall.
TEST(run, a_list_whose_names_do_not_pair_up_runs_no_pair) {
    const std::string spaces(70'000, ' ');
    const struct {
        const char* title;
        std::string list;
        bool device;  // a list that cannot seek
        run_mode mode;
        const char* console;
    } cases[] = {
        {"a layer name with a space", "PCB TOP\r\ntop.txt top.out\r\nbottom.txt bottom.out\r\n",
         false, run_mode::stamp, "bottom.out Has No Output Name\r\n"},
        {"a forgotten output name", "PCB-TOP top.txt bottom.txt bottom.out top.txt top.out", false,
         run_mode::stamp, "top.out Has No Output Name\r\n"},
        {"a lone input name", "L top.txt top.out bottom.txt", false, run_mode::stamp,
         "bottom.txt Has No Output Name\r\n"},
        {"a lone name of a list that fills its first load, read twice by a seek",
         "L top.txt" + spaces + "top.out bottom.txt", false, run_mode::stamp,
         "bottom.txt Has No Output Name\r\n"},
        {"a lone name of a list that cannot seek, held whole", "L top.txt top.out bottom.txt", true,
         run_mode::stamp, "bottom.txt Has No Output Name\r\n"},
        {"a dry run shows the pairs as the words fall",
         "PCB TOP\r\ntop.txt top.out\r\nbottom.txt bottom.out\r\n", false, run_mode::dry_run,
         "bottom.out Has No Output Name\r\nTOP -> top.txt (not run)\r\n"
         "top.out -> bottom.txt (not run)\r\n"},
        {"a dry run of a list read twice by a seek", "L top.txt" + spaces + "top.out bottom.txt",
         false, run_mode::dry_run,
         "bottom.txt Has No Output Name\r\ntop.txt -> top.out (not run)\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        fake_file_system fs;
        fs.add("specfil.lst", c.list).device = c.device;
        fs.add("top.txt", "top\n");
        fs.add("bottom.txt", "bottom\n");
        const auto before = fs.contents();
        EXPECT_EQ(run(fs, c.mode), exit_no_run);
        EXPECT_EQ(fs.console, c.console);
        EXPECT_EQ(fs.standard_error_text, unpaired_line);
        EXPECT_EQ(fs.contents(), before);
        for (const std::string& call : fs.calls) {
            EXPECT_TRUE(!call.starts_with("open") || call == "open_read specfil.lst") << call;
            EXPECT_FALSE(call.starts_with("look") || call.starts_with("foresee")) << call;
        }
        EXPECT_EQ(fs.open_handles(), 0U);
    }
}

// With -u, the pairs before a lone last word run, and it is said last, as
// the words fall; the list is read once.
TEST(run, asked_to_run_unpaired_the_pairs_before_a_lone_name_run) {
    fake_file_system fs;
    fs.add("specfil.lst", "L in.txt out.txt lone.txt\r\n");
    fs.add("in.txt", "text\n");
    fs.add("lone.txt", "text\n");
    EXPECT_EQ(run(fs, {.run_unpaired = true}), exit_reported);
    EXPECT_EQ(fs.console, "lone.txt Has No Output Name\r\n");
    EXPECT_EQ(fs.standard_error_text, "");
    EXPECT_EQ(file(fs, "out.txt"), "L\r\ntext\r\n");
    EXPECT_EQ(file(fs, "lone.txt"), "text\n");
    EXPECT_FALSE(was_called(fs, "open_read lone.txt"));
    EXPECT_FALSE(was_called(fs, "open_write lone.txt"));
    EXPECT_EQ(fake_file_system::number_of(fs.calls, "seek specfil.lst"), 0U);
}

// Names that pair up run as they always did, whether the list was held in
// its first load, read twice by a seek, or could not be checked at all.
TEST(run, a_list_whose_names_pair_up_runs_whole_however_it_was_checked) {
    const std::string spaces(70'000, ' ');
    const struct {
        const char* title;
        std::string list;
        bool device;
        const char* warning;
    } cases[] = {
        {"held in its first load", "L a.txt o1 b.txt o2", false, ""},
        {"read twice by a seek", "L a.txt o1" + spaces + "b.txt o2", false, ""},
        {"that cannot seek, held in its first load", "L a.txt o1 b.txt o2", true, ""},
        {"that cannot seek and fills its first load", "L a.txt o1" + spaces + "b.txt o2", true,
         "layerstamp: specfil.lst: cannot be read twice and fills its buffer, so whether its "
         "names pair up was not checked\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        fake_file_system fs;
        fs.add("specfil.lst", c.list).device = c.device;
        fs.add("a.txt", "a\n");
        fs.add("b.txt", "b\n");
        EXPECT_EQ(run(fs), exit_ok);
        EXPECT_EQ(fs.console, "");
        EXPECT_EQ(fs.standard_error_text, c.warning);
        EXPECT_EQ(file(fs, "o1"), "L\r\na\r\n");
        EXPECT_EQ(file(fs, "o2"), "L\r\nb\r\n");
    }
}

// A list that fails on its first reading, or cannot be taken back to its
// start, runs no pair: it is unreadable, as a list that fails later is.
TEST(run, a_list_that_cannot_be_read_twice_after_its_check_runs_no_pair) {
    const std::string spaces(70'000, ' ');
    for (const char* call : {"read specfil.lst", "seek specfil.lst"}) {
        SCOPED_TRACE(call);
        const auto world = [&] {
            fake_file_system fs;
            fs.add("specfil.lst", "L a.txt o1" + spaces + "b.txt o2");
            fs.add("a.txt", "a\n");
            return fs;
        };
        fake_file_system clean = world();
        run(clean);
        // The last of its calls before the first pair: the seek back to the
        // start, or the read that found the end of the list's first reading.
        const auto first_pair = std::find(clean.calls.begin(), clean.calls.end(), "open_write o1");
        const auto last =
            std::find(std::make_reverse_iterator(first_pair), clean.calls.rend(), call);
        ASSERT_NE(last, clean.calls.rend());
        fake_file_system fs = world();
        fs.fail_call(static_cast<std::size_t>(clean.calls.rend() - last), io_status::failed);
        EXPECT_EQ(run(fs), exit_reported);
        EXPECT_EQ(fs.console, "SPECFIL.LST Cannot be Read\r\n");
        EXPECT_EQ(file(fs, "o1"), "<absent>");
        EXPECT_EQ(fs.open_handles(), 0U);
    }
}

// No byte of a name acts on a terminal: on standard output when it is one,
// and on standard error always, where the emptied output is named even
// without -v. A file or a pipe gets standard output's bytes as they are.
TEST(run, a_name_s_control_bytes_reach_a_terminal_escaped_and_a_file_as_they_are) {
    const std::string list =
        "L \x1b]0;t\x07 \x9b"
        "31m.out";
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "a terminal" : "a file");
        fake_file_system fs;
        fs.add("specfil.lst", list);
        fs.add(
            "\x9b"
            "31m.out",
            "held bytes");
        fs.console_is_terminal = terminal;
        EXPECT_EQ(run(fs), exit_reported);
        EXPECT_EQ(fs.console,
                  terminal ? "<1B>]0;t<07> Not Found\r\n" : "\x1b]0;t\x07 Not Found\r\n");
        EXPECT_EQ(fs.standard_error_text,
                  "layerstamp: <9B>31m.out: emptied: its input '<1B>]0;t<07>' was not found\n");
    }
}

// From its truncation to its close, each output that is written is the
// one an interruption would name; no other time, and never in a dry run.
TEST(run, an_interruption_would_name_the_output_being_written) {
    const auto world = [] {
        fake_file_system fs;
        fs.add("specfil.lst", "L a.txt o1 a.txt a.txt missing.txt \x1bx");
        fs.add("a.txt", "a\n");
        return fs;
    };
    fake_file_system fs = world();
    EXPECT_EQ(run(fs), exit_reported);
    EXPECT_EQ(fs.interruption_lines,
              (std::vector<std::string>{"layerstamp: o1: left partial: interrupted\n",
                                        "layerstamp: <1B>x: left partial: interrupted\n"}));
    EXPECT_EQ(fs.interruption_line, "");
    fake_file_system dry = world();
    run(dry, run_mode::dry_run);
    EXPECT_TRUE(dry.interruption_lines.empty());
}

// A dry run warns of an emptied output where the run does, and as often:
// an output that an earlier pair wrote holds bytes then, and one that an
// earlier pair emptied holds none, under any name of it.
TEST(run, a_dry_run_warns_of_emptied_outputs_as_the_run_does) {
    const struct {
        const char* title;
        const char* list;
        const char* out_bytes;
        const char* warned;
    } cases[] = {
        {"emptied after an earlier pair wrote it", "L a.txt out.txt missing.txt out.txt", "",
         "layerstamp: out.txt: emptied: its input 'missing.txt' was not found\n"},
        {"emptied twice", "L m1.txt out.txt m2.txt out.txt", "old",
         "layerstamp: out.txt: emptied: its input 'm1.txt' was not found\n"},
        {"emptied twice, by a second name", "L m1.txt out.txt m2.txt link.txt", "old",
         "layerstamp: out.txt: emptied: its input 'm1.txt' was not found\n"},
        {"written, then emptied by a second name", "L a.txt link.txt m1.txt out.txt", "",
         "layerstamp: out.txt: emptied: its input 'm1.txt' was not found\n"},
        {"made, emptied, then emptied again", "L a.txt new.txt m1.txt new.txt m2.txt new.txt", "",
         "layerstamp: new.txt: emptied: its input 'm1.txt' was not found\n"},
        {"kept as its own input, then emptied", "L out.txt out.txt m1.txt out.txt m2.txt out.txt",
         "old", "layerstamp: out.txt: emptied: its input 'm1.txt' was not found\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto world = [&] {
            fake_file_system fs;
            fs.add("specfil.lst", c.list);
            fs.add("a.txt", "a\n");
            fs.add("out.txt", c.out_bytes);
            fs.link("link.txt", "out.txt");
            return fs;
        };
        fake_file_system ran = world();
        run(ran);
        EXPECT_EQ(ran.standard_error_text, c.warned);
        fake_file_system dry = world();
        run(dry, run_mode::dry_run);
        EXPECT_EQ(testing::as_the_run_explains(dry.standard_error_text), c.warned);
    }
}

// Past the table of existing files it would write, a dry run takes each
// as the real file system finds it: an output that held bytes is said to
// be emptied, as the run says of it the first time.
TEST(run, a_dry_run_past_its_table_of_written_files_takes_them_as_found) {
    fake_file_system fs;
    std::string list = "L";
    constexpr int outputs = 600;
    for (int i = 0; i < outputs; ++i) {
        std::string name = "o";
        name += std::to_string(i);
        fs.add(name, "old");
        list += " missing " + name;
    }
    fs.add("specfil.lst", list);
    EXPECT_EQ(run(fs, run_mode::dry_run), exit_reported);
    EXPECT_EQ(std::count(fs.standard_error_text.begin(), fs.standard_error_text.end(), '\n'),
              outputs);
    EXPECT_NE(fs.standard_error_text.find("layerstamp: o599: would be emptied"), std::string::npos);
}

TEST(run, the_list_is_found_under_its_dos_name_only_when_absent) {
    // With -v, a list that is not found is named as the first name that
    // led to something, with why it could not be read, or else as the last
    // name tried.
    const struct {
        bool lower_case;
        bool lower_case_is_a_directory;
        bool upper_case;
        const char* console;
        const char* out;
        const char* reason;
    } cases[] = {
        {true, false, true, "", "lower", ""},
        {false, false, true, "", "upper", ""},
        {true, true, true, "", "upper", ""},
        {true, true, false, "SPECFIL.LST not found", "<absent>",
         "layerstamp: specfil.lst: Is a directory\nlayerstamp: 0 pairs stamped\n"},
        {false, false, false, "SPECFIL.LST not found", "<absent>",
         "layerstamp: no specfil.lst or SPECFIL.LST in /home/user/boards: No such file or "
         "directory\nlayerstamp: 0 pairs stamped\n"},
    };
    for (const auto& c : cases) {
        fake_file_system fs;
        if (c.lower_case)
            fs.add("specfil.lst", "lower in.txt out.txt").directory = c.lower_case_is_a_directory;
        if (c.upper_case) fs.add("SPECFIL.LST", "upper in.txt out.txt");
        fs.add("in.txt");
        const int status = run(fs, run_mode::stamp, true);
        EXPECT_EQ(fs.console, c.console);
        EXPECT_EQ(status, *c.console == '\0' ? exit_ok : exit_no_run);
        const std::string out = file(fs, "out.txt");
        EXPECT_EQ(out.substr(0, out.find('\r')), c.out);
        if (*c.reason != '\0') {
            EXPECT_EQ(fs.standard_error_text, c.reason);
        }
    }
}

// A list the command line names is read under that name alone, kept as the
// list is, and named in the list's own messages when it is missing.
TEST(run, a_list_named_by_the_command_line_is_read_under_that_name_alone) {
    const struct {
        const char* title;
        const char* named;
        const char* console;
        const char* errors;  // with -v
        const char* out;     // out.txt's bytes afterwards
    } cases[] = {
        {"read", "top.lst", "", "layerstamp: 1 pair stamped\n", "TOP\r\ninput\r\n"},
        {"missing", "nope.lst", "nope.lst not found",
         "layerstamp: no nope.lst in /home/user/boards: No such file or directory\n"
         "layerstamp: 0 pairs stamped\n",
         "old"},
        {"only the default name falls back to capitals", "specfil.lst", "specfil.lst not found",
         "layerstamp: no specfil.lst in /home/user/boards: No such file or directory\n"
         "layerstamp: 0 pairs stamped\n",
         "old"},
        {"a directory is no list", "dir", "dir not found",
         "layerstamp: dir: Is a directory\nlayerstamp: 0 pairs stamped\n", "old"},
        {"kept as an output", "self.lst", "self.lst Cannot be Written\r\n",
         "layerstamp: self.lst: is the control list, left as it was\n"
         "layerstamp: 0 pairs stamped, 1 output not written\n",
         "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        fake_file_system fs;
        fs.add("SPECFIL.LST", "UPPER in.txt out.txt");
        fs.add("top.lst", "TOP in.txt out.txt");
        fs.add("self.lst", "SELF in.txt self.lst");
        fs.add_directory("dir");
        fs.add("in.txt", "input\n");
        fs.add("out.txt", "old");
        run_options options{run_mode::stamp, true};
        options.list_name = c.named;
        run(fs, options);
        EXPECT_EQ(fs.console, c.console);
        EXPECT_EQ(fs.standard_error_text, c.errors);
        EXPECT_EQ(file(fs, "out.txt"), c.out);
        EXPECT_EQ(file(fs, "self.lst"), "SELF in.txt self.lst");
    }
}

TEST(run, an_output_that_is_the_list_or_its_own_input_under_another_name_is_kept) {
    fake_file_system fs;
    fs.add("specfil.lst", "L in.txt list-link in.txt in-link in.txt out.txt");
    fs.add("in.txt", "input\n");
    fs.link("list-link", "specfil.lst");
    fs.link("in-link", "in.txt");
    EXPECT_EQ(run(fs), exit_reported);
    EXPECT_EQ(fs.console, "list-link Cannot be Written\r\nin-link Cannot be Written\r\n");
    EXPECT_EQ(file(fs, "specfil.lst"), "L in.txt list-link in.txt in-link in.txt out.txt");
    EXPECT_EQ(file(fs, "in.txt"), "input\n");
    EXPECT_EQ(file(fs, "out.txt"), "L\r\ninput\r\n");
    EXPECT_EQ(fs.open_handles(), 0U);
}

// A dry run changes nothing and opens nothing: it only looks at names, and
// says what a run would, read-only files, directories, missing directories
// and refused looks alike.
TEST(run, a_dry_run_only_looks_and_says_what_a_run_would) {
    const auto world = [] {
        fake_file_system fs;
        fs.add("specfil.lst",
               "L in.txt out.txt in.txt locked.txt in.txt dir in.txt in.txt in.txt o5 "
               "in.txt nodir/o6 secret.txt o7 dir o8");
        fs.add("in.txt", "text\n");
        fs.add("locked.txt", "keep").read_only = true;
        fs.add("secret.txt", "secret").unreadable = true;
        fs.add_directory("dir");
        return fs;
    };
    const std::string said =
        "in.txt -> out.txt\r\nlocked.txt Cannot be Written\r\ndir Cannot be Written\r\n"
        "in.txt Cannot be Written\r\nin.txt -> o5\r\nnodir/o6 Cannot be Written\r\n"
        "secret.txt Not Found\r\no7 would be left empty\r\ndir Not Found\r\n"
        "o8 would be left empty\r\n";
    fake_file_system clean = world();
    EXPECT_EQ(run(clean, run_mode::dry_run), exit_reported);
    EXPECT_EQ(clean.console, said);
    EXPECT_EQ(clean.contents(), world().contents());
    // The list alone is opened: read, and closed.
    for (const std::string& call : clean.calls) {
        const bool the_list = call.ends_with(" specfil.lst");
        EXPECT_TRUE(call.starts_with("look ") || call.starts_with("foresee ") ||
                    call.ends_with(" console") || the_list)
            << call;
    }

    // The run says the same, and makes what the dry run said it would.
    fake_file_system real = world();
    EXPECT_EQ(run(real), exit_reported);
    EXPECT_EQ(real.console, testing::without_dry_run_lines(said));
    EXPECT_EQ(file(real, "out.txt"), "L\r\ntext\r\n");
    EXPECT_EQ(file(real, "o7"), "");
    EXPECT_EQ(file(real, "o8"), "");

    // A look, or a question of where a new file would be, that fails is an
    // output that cannot be written.
    for (const char* call : {"look o5", "foresee o5"}) {
        SCOPED_TRACE(call);
        fake_file_system fs = failing(world, call, io_status::failed, run_mode::dry_run);
        EXPECT_EQ(run(fs, run_mode::dry_run), exit_reported);
        EXPECT_NE(fs.console.find("in.txt Cannot be Written\r\no5 Cannot be Written\r\n"),
                  std::string::npos);
    }
}

// A file that an earlier pair would make is the same file under every
// spelling, and can be read by a later pair, or kept as its input.
TEST(run, a_dry_run_knows_the_files_earlier_pairs_would_make_by_identity) {
    const struct {
        const char* list;
        const char* said;
    } cases[] = {
        {"L src.txt new.txt new.txt ./new.txt",
         "src.txt -> new.txt\r\n./new.txt Cannot be Written\r\n"},
        {"L src.txt sub/new.txt sub/../sub/new.txt copy.txt",
         "src.txt -> sub/new.txt\r\nsub/../sub/new.txt -> copy.txt\r\n"},
        {"L src.txt new.txt sub/new.txt o2",
         "src.txt -> new.txt\r\nsub/new.txt Not Found\r\no2 would be left empty\r\n"},
        {"L new.txt o1 src.txt new.txt",
         "new.txt Not Found\r\no1 would be left empty\r\nsrc.txt -> new.txt\r\n"},
        // Two directories deep, the first there and the second not.
        {"L src.txt sub/none/new.txt", "sub/none/new.txt Cannot be Written\r\n"},
        // A directory of one letter, as a drive letter is elsewhere.
        {"L src.txt x/new.txt x/new.txt o2", "src.txt -> x/new.txt\r\nx/new.txt -> o2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const auto world = [&] {
            fake_file_system fs;
            fs.add("specfil.lst", c.list);
            fs.add("src.txt", "text\n");
            fs.add_directory("sub");
            fs.add_directory("x");
            return fs;
        };
        fake_file_system dry = world();
        run(dry, run_mode::dry_run);
        EXPECT_EQ(dry.console, c.said);
        EXPECT_EQ(dry.contents(), world().contents());

        // What the run says is what the dry run said, but for the stamps.
        fake_file_system real = world();
        run(real);
        EXPECT_EQ(real.console, testing::without_dry_run_lines(dry.console));
    }
}

// The dry run remembers a fixed number of made files; past that, a missing
// input may be one of them, so it is taken as found and said to be a guess,
// an output that exists is kept, as the input's id is unknown, and an
// output taken as new may hold what a forgotten pair wrote. The run, for
// comparison, knows.
TEST(run, a_dry_run_past_its_memory_takes_a_missing_file_as_made_and_says_it_may_not_be) {
    static_assert(platform::chosen.dry_run_files_made == 1024);
    std::string list = "L";
    for (std::size_t i = 0; i <= 1024; ++i) list += " src.txt o" + std::to_string(i);
    list += " missing.txt o1 o1024 copy.txt typo.txt o1025 nodir/x o1024";
    const struct {
        run_mode mode;
        const char* console_end;
        const char* errors;
    } rows[] = {
        {run_mode::dry_run,
         "src.txt -> o1024\r\n"
         "o1 Cannot be Written\r\n"
         "o1024 -> copy.txt\r\n"
         "typo.txt -> o1025\r\n"
         "nodir/x Not Found\r\no1024 would be left empty\r\n",
         "layerstamp: missing.txt: may be Not Found: a dry run lost track of the files "
         "earlier pairs make, and takes it as one of them\n"
         "layerstamp: o1024: may be Not Found: a dry run lost track of the files "
         "earlier pairs make, and takes it as one of them\n"
         "layerstamp: typo.txt: may be Not Found: a dry run lost track of the files "
         "earlier pairs make, and takes it as one of them\n"
         "layerstamp: o1024: may be emptied: a dry run lost track of the files "
         "earlier pairs make, and takes it as new\n"},
        {run_mode::stamp,
         "missing.txt Not Found\r\n"
         "typo.txt Not Found\r\n"
         "nodir/x Not Found\r\n",
         "layerstamp: o1: emptied: its input 'missing.txt' was not found\n"
         "layerstamp: o1024: emptied: its input 'nodir/x' was not found\n"},
    };
    for (const auto& row : rows) {
        fake_file_system fs;
        fs.add("specfil.lst", list);
        fs.add("src.txt", "text\n");
        EXPECT_EQ(run(fs, row.mode), exit_reported);
        EXPECT_TRUE(fs.console.ends_with(row.console_end))
            << fs.console.substr(fs.console.size() - 120);
        EXPECT_EQ(fs.standard_error_text, row.errors);
        if (row.mode == run_mode::dry_run) {
            EXPECT_EQ(fs.contents().size(), 2U);
        }
    }
}

// An existing file that a missing input's pair empties is named on standard
// error, verbose or not, by the run and, as one it would empty, by the dry
// run: a list one word out of step would otherwise empty it unremarked.
TEST(run, an_output_that_held_bytes_and_is_emptied_is_named) {
    const struct {
        const char* list;
        const char* said;  // by the run; the dry run says "would be emptied"
    } cases[] = {
        {"L top.out bottom.txt",
         "layerstamp: bottom.txt: emptied: its input 'top.out' was not found\n"},
        {"L top.out empty.txt", ""},
        {"L top.out new.txt", ""},
        {"L top.out dev", ""},
        // Bytes that an earlier pair wrote are bytes too; none are none.
        {"L a.txt o1 top.out o1", "layerstamp: o1: emptied: its input 'top.out' was not found\n"},
        {"L top.out o1 missing.txt o1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const auto world = [&] {
            fake_file_system fs;
            fs.add("specfil.lst", c.list);
            fs.add("a.txt", "a\n");
            fs.add("bottom.txt", "precious\n");
            fs.add("empty.txt");
            fs.add("dev", "x").device = true;
            return fs;
        };
        fake_file_system real = world();
        EXPECT_EQ(run(real), exit_reported);
        EXPECT_EQ(real.standard_error_text, c.said);
        fake_file_system dry = world();
        EXPECT_EQ(run(dry, run_mode::dry_run), exit_reported);
        EXPECT_EQ(testing::as_the_run_explains(dry.standard_error_text), c.said);
        EXPECT_EQ(dry.standard_error_text.find(": emptied"), std::string::npos);
    }
}

// A list that an editor saved with a byte order mark: its bytes stay in the
// layer name, as the list gives them, and one warning says so, before any
// pair, in a run and in a dry run, verbose or not.
TEST(run, a_list_that_begins_with_a_byte_order_mark_is_warned_of_once) {
    const std::string mark = "\xEF\xBB\xBF";
    const std::string warning =
        "layerstamp: specfil.lst: begins with a byte order mark, kept in the layer name\n";
    for (const run_mode mode : {run_mode::stamp, run_mode::dry_run}) {
        fake_file_system fs;
        fs.add("specfil.lst", mark + "L\r\na.txt o1\r\nmissing.txt o2\r\n");
        fs.add("a.txt", "a\n");
        EXPECT_EQ(run(fs, mode), exit_reported);
        EXPECT_EQ(fs.standard_error_text, warning);
        if (mode == run_mode::stamp) {
            EXPECT_EQ(file(fs, "o1"), mark + "L\r\na\r\n");
        }
    }
    fake_file_system plain;
    plain.add("specfil.lst", "L a.txt o1 " + mark + " o2");
    plain.add(mark, "b\n");
    plain.add("a.txt", "a\n");
    EXPECT_EQ(run(plain), exit_ok);
    EXPECT_EQ(plain.standard_error_text, "");
}

// The summary of a verbose run counts what each pair met, a name too long
// as such, and leaves out the counts that are 0; it keeps within 79 columns
// on as many lines as that takes.
TEST(run, the_summary_counts_each_kind_once_within_79_columns) {
    const auto summary_of = [](const std::string& list) {
        fake_file_system fs;
        fs.add("specfil.lst", list);
        fs.add("a.txt", "a\n");
        run(fs, run_mode::stamp, true);
        std::vector<std::string> lines;
        for (std::size_t at = 0, end;
             (end = fs.standard_error_text.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(fs.standard_error_text.substr(at, end - at));
        return lines;
    };
    const std::string long_name(40, 'n');
    EXPECT_EQ(summary_of("L a.txt o1 a.txt o2").back(), "layerstamp: 2 pairs stamped");
    const std::vector<std::string> mixed =
        summary_of("L " + long_name + " o1 " + long_name + "x o2 missing.txt o3 a.txt " +
                   long_name + " a.txt a.txt a.txt o4");
    ASSERT_GE(mixed.size(), 2U);
    EXPECT_EQ(mixed[mixed.size() - 2],
              "layerstamp: 1 pair stamped, 1 input not found, 1 output not written,");
    EXPECT_EQ(mixed.back(), "layerstamp: 3 names too long");
    for (const std::string& line : {mixed[mixed.size() - 2], mixed.back()})
        EXPECT_LE(line.size(), 79U) << line;

    // Counts whose parts fill a line to 78, 79 and 80 columns with the comma
    // that ends it: a part goes to the next line rather than leave a line
    // of 80 columns.
    const auto pairs_of = [](int count, const std::string& words) {
        std::string list;
        for (int i = 0; i < count; ++i) list += " " + words + std::to_string(i);
        return list;
    };
    const struct {
        int stamped, not_found, not_written;
        bool name_too_long;
        std::vector<std::string> lines;
    } rows[] = {
        // clang-format off
        {10, 1000, 1000, true,
         {"layerstamp: 10 pairs stamped, 1000 inputs not found, 1000 outputs not written,",
          "layerstamp: 1 name too long"}},
        {100, 1000, 1000, true,
         {"layerstamp: 100 pairs stamped, 1000 inputs not found, 1000 outputs not written,",
          "layerstamp: 1 name too long"}},
        {1000, 1000, 1000, true,
         {"layerstamp: 1000 pairs stamped, 1000 inputs not found,",
          "layerstamp: 1000 outputs not written, 1 name too long"}},
        {1000, 1000, 1000, false,
         {"layerstamp: 1000 pairs stamped, 1000 inputs not found, 1000 outputs not written"}},
        // clang-format on
    };
    for (const auto& row : rows) {
        std::string list = "L" + pairs_of(row.stamped, "a.txt o") +
                           pairs_of(row.not_found, "missing.txt m") +
                           pairs_of(row.not_written, "a.txt sub/");
        if (row.name_too_long) list += " " + long_name + " o";
        const std::vector<std::string> lines = summary_of(list);
        ASSERT_GE(lines.size(), row.lines.size());
        EXPECT_EQ(
            std::vector(lines.end() - static_cast<std::ptrdiff_t>(row.lines.size()), lines.end()),
            row.lines);
    }
}

// Which file the list is, where the system could not say it, is asked
// again at the next pair: the output it could not be told from is kept,
// and a later one, once the list is known, is stamped.
TEST(run, a_list_that_could_not_be_identified_is_asked_again) {
    fake_file_system fs;
    fs.add("specfil.lst", "L a.txt o1 a.txt o2");
    fs.add("a.txt", "a\n");
    fs.add("o1", "old");
    fs.add("o2", "old");
    fs.fail_at({"identify specfil.lst", 1}, io_status::failed);
    EXPECT_EQ(run(fs), exit_reported);
    EXPECT_EQ(fs.console, "o1 Cannot be Written\r\n");
    EXPECT_EQ(fs.find("o1")->bytes, "old");
    EXPECT_EQ(fs.find("o2")->bytes, "L\r\na\r\n");
}

// What real files cannot be made to fail on demand, a verbose run explains
// too: a read that fails part way, a full disk, a list that fails to read.
TEST(run, a_verbose_run_explains_failures_of_reads_and_writes) {
    const auto world = [] {
        fake_file_system fs;
        fs.add("specfil.lst", "L a.txt o1 b.txt o2 b.txt o3");
        fs.add("a.txt", "first line\nsecond\n").read_error_at = 4;
        fs.add("b.txt", "b\n");
        return fs;
    };
    fake_file_system fs = failing(world, "write o2", io_status::no_space, run_mode::stamp, true);
    EXPECT_EQ(run(fs, run_mode::stamp, true), exit_reported);
    EXPECT_EQ(fs.console, "a.txt Cannot be Read\r\no2 Cannot be Written\r\n");
    const std::string eio = std::strerror(EIO);
    EXPECT_EQ(fs.standard_error_text,
              "layerstamp: a.txt: " + eio + "\nlayerstamp: o2: " + std::strerror(ENOSPC) +
                  "\nlayerstamp: 1 pair stamped, 1 output not written, 1 read "
                  "failure\n");
    EXPECT_EQ(file(fs, "o1"), "L\r\nfirs");
    // Standard error stays open for whoever writes to it after the run.
    EXPECT_FALSE(was_called(fs, "close stderr"));

    fake_file_system list;
    list.add("specfil.lst", "L a.txt b.txt").read_error_at = 3;
    EXPECT_EQ(run(list, run_mode::stamp, true), exit_reported);
    EXPECT_EQ(list.standard_error_text,
              "layerstamp: specfil.lst: " + eio + "\nlayerstamp: 0 pairs stamped\n");
}

}  // namespace
}  // namespace layerstamp
