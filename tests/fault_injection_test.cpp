// Every platform call of a run made to fail, one at a time, in each way that
// call can fail; after each run the files and the messages must be exactly
// what that one failure explains.
#include "exit_status.h"
#include "pair.h"
#include "support/dry_run_lines.h"
#include "support/fake_file_system.h"
#include "support/test_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace layerstamp {
namespace {

using platform::io_status;
using testing::fake_file_system;
using files = std::map<std::string, std::string>;

constexpr int pair_count = 6;

// More loads than go before a second thread starts, and several of it.
std::string many_lines() {
    std::string text;
    for (int line = 0; text.size() < 1'400'000; ++line)
        text += "line " + std::to_string(line) + "\r\n";
    return text;
}

// Four pairs that all succeed (one input needs several loads, one is empty,
// one output exists and must be truncated) and, when asked, a fifth pair whose
// input is missing and a sixth whose input cannot be read, so that standard
// output is written to as well.
fake_file_system make_world(bool with_message) {
    fake_file_system fs;
    std::string list =
        "LAYER\r\nin1.txt out1.txt\r\nin2.txt out2.txt\r\nin3.txt out3.txt\r\nin4.txt out4.txt\r\n";
    if (with_message) list += "in5.txt out5.txt\r\nin6.txt out6.txt\r\n";
    fs.add("specfil.lst", list);
    fs.add("in1.txt", "alpha\r\nbeta\r\n");
    fs.add("in2.txt", many_lines());
    fs.add("in3.txt", "");
    fs.add("in4.txt", "no line end");
    fs.add("out3.txt", "old contents, to be truncated");
    if (with_message) fs.add("in6.txt", "unreadable").unreadable = true;
    return fs;
}

struct fault {
    const char* kind;
    std::optional<io_status> status;  // none: the call moves one byte only
};

// Makes the call at `point` meet the fault: the call of that place in the
// run, whichever thread makes it, and in whatever order.
void inject(fake_file_system& fs, const fake_file_system::call_point& point, const fault& f) {
    if (f.status) {
        fs.fail_at(point, *f.status);
    } else {
        fs.shorten_at(point);
    }
}

std::vector<fault> faults_of(const std::string& verb) {
    if (verb == "open_read" || verb == "open_write") {
        return {{"absent", io_status::not_found},
                {"refused or no free handle", io_status::failed},
                {"interrupted", io_status::interrupted}};
    }
    if (verb == "read" || verb == "write") {
        return {{"failed", io_status::failed},
                {"short", std::nullopt},
                {"interrupted", io_status::interrupted}};
    }
    if (verb == "look") return {{"failed", io_status::failed}, {"absent", io_status::not_found}};
    if (verb == "identify")
        return {{"failed", io_status::failed}, {"interrupted", io_status::interrupted}};
    if (verb == "truncate")
        return {{"failed", io_status::failed}, {"interrupted", io_status::interrupted}};
    return {{"failed", io_status::failed}};
}

// Whether a look of the dry run, at `file` (or, for ".", at the directory of
// `looked_at`), is at a pair's input.
bool target_is_input(const std::string& file, const std::string& looked_at) {
    return (file == "." ? looked_at : file).starts_with("in");
}

// What a run says of these pairs' outcomes (and of a list that could not be
// read, when asked), in its own words, and the status it gives: 1 when it
// said anything, else 0.
struct said {
    std::string console;
    int status;
};

said said_of(const std::vector<int>& pairs, const std::vector<pair_outcome>& outcomes,
             bool list_unreadable) {
    std::string console;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::string number = std::to_string(pairs[i]);
        if (outcomes[i].input == input_fate::not_opened)
            console += "in" + number + ".txt Not Found\r\n";
        if (outcomes[i].input == input_fate::read_failed)
            console += "in" + number + ".txt Cannot be Read\r\n";
        if (outcomes[i].output == output_fate::not_opened ||
            outcomes[i].output == output_fate::write_failed)
            console += "out" + number + ".txt Cannot be Written\r\n";
    }
    if (list_unreadable) console += "SPECFIL.LST Cannot be Read\r\n";
    return {console, console.empty() ? exit_ok : exit_reported};
}

// What a run that one fault struck must leave: the clean run's outputs and
// messages, with the struck pair's own instead, or stopped short by the list.
struct expectation {
    int status = exit_ok;
    std::string console;
    files after;
    int partial_pair = 0;  // whose output may hold any first part of its clean output
};

expectation expect(const fake_file_system& clean_run, const files& before, const std::string& verb,
                   const std::string& file, std::size_t call_index) {
    const files clean = clean_run.contents();
    const auto name = [](const char* stem, int pair) {
        return stem + std::to_string(pair) + ".txt";
    };
    const auto pair_of = [&](const std::string& f) {
        for (int pair = 1; pair <= pair_count; ++pair) {
            if (f == name("in", pair) || f == name("out", pair)) return pair;
        }
        return 0;
    };
    const auto ran_before = [&](int pair) {
        for (std::size_t i = 0; i < call_index; ++i) {
            if (clean_run.calls[i] == "open_read " + name("in", pair)) return true;
        }
        return false;
    };

    expectation e;
    if (file == "specfil.lst" && verb == "open_read") {
        e.status = exit_no_run;
        e.console = "SPECFIL.LST not found";
        e.after = before;
        return e;
    }
    e.after = before;
    // The list's id and an input's are looked up for the output being opened.
    const auto output_being_opened = [&] {
        for (std::size_t i = call_index; i-- > 0;) {
            const std::string& made = clean_run.calls[i];
            if (made.starts_with("open_write ")) return pair_of(made.substr(made.find(' ') + 1));
        }
        return 0;
    };
    const bool lookup = verb == "identify";
    const int struck = lookup ? output_being_opened() : pair_of(file);
    // What became of each pair that ran: as in the clean run, but for the
    // pair that the fault struck. The report turns that into the messages.
    std::vector<int> ran;
    std::vector<pair_outcome> outcomes;
    for (int pair = 1; pair <= pair_count; ++pair) {
        const std::string in = name("in", pair);
        const std::string out = name("out", pair);
        if (!clean.contains(out)) continue;
        if (file == "specfil.lst" && verb == "read" && !ran_before(pair)) continue;
        e.after[out] = clean.at(out);
        pair_outcome outcome;
        if (clean_run.console.find(in + " Not Found") != std::string::npos)
            outcome.input = input_fate::not_opened;
        if (pair == struck) {
            if (verb == "open_read") {
                outcome.input = input_fate::not_opened;
                e.after[out] = "";
            } else if (verb == "open_write" || verb == "truncate" || lookup) {
                outcome.output = output_fate::not_opened;
                if (before.contains(out))
                    e.after[out] = before.at(out);
                else
                    e.after.erase(out);
            } else if (file == in) {
                outcome.input = input_fate::read_failed;
                if (verb == "read") e.partial_pair = pair;
            } else {
                outcome.output = output_fate::write_failed;
                if (verb == "write") e.partial_pair = pair;
            }
        }
        ran.push_back(pair);
        outcomes.push_back(outcome);
    }
    const said report = said_of(ran, outcomes, file == "specfil.lst" && !lookup);
    e.console = report.console;
    e.status = report.status;
    if (file == "console") {
        e.status = exit_reported;
        e.console.clear();  // some first part of it: see below
    }
    return e;
}

TEST(fault_injection, every_call_of_a_run_fails_in_every_way_it_can) {
    std::size_t points = 0;
    for (const bool with_message : {false, true}) {
        fake_file_system clean = make_world(with_message);
        const files before = clean.contents();
        const int clean_status = run(clean);
        ASSERT_EQ(clean_status, with_message ? exit_reported : exit_ok);
        // The large input is copied on two threads: every fault point of
        // that path is swept too.
        ASSERT_EQ(clean.threads_seen(), 2U);

        for (std::size_t call = 0; call < clean.calls.size(); ++call) {
            const std::string& made = clean.calls[call];
            const std::string verb = made.substr(0, made.find(' '));
            const std::string file = made.substr(made.find(' ') + 1);
            for (const fault& f : faults_of(verb)) {
                SCOPED_TRACE(made + " " + f.kind + (with_message ? ", with a message" : ""));
                ++points;
                fake_file_system fs = make_world(with_message);
                inject(fs, fake_file_system::point_of(clean.calls, call + 1), f);
                const int status = run(fs);
                EXPECT_FALSE(fs.runaway);
                EXPECT_EQ(fs.open_handles(), 0U);

                // An input whose file cannot be found either has no file
                // that its output could be, so that output is made as usual.
                const bool harmless =
                    !f.status || *f.status == io_status::interrupted || verb == "look";
                expectation e;
                if (harmless) {
                    e = {clean_status, clean.console, clean.contents(), 0};
                } else {
                    e = expect(clean, before, verb, file, call);
                }
                EXPECT_EQ(status, e.status);
                if (file == "console" && !harmless) {
                    EXPECT_EQ(fs.console, clean.console.substr(0, fs.console.size()));
                } else {
                    EXPECT_EQ(fs.console, e.console);
                }
                files after = fs.contents();
                if (e.partial_pair != 0) {
                    const std::string out = "out" + std::to_string(e.partial_pair) + ".txt";
                    ASSERT_TRUE(after.contains(out));
                    EXPECT_EQ(after[out], e.after[out].substr(0, after[out].size()));
                    after[out] = e.after[out];
                }
                EXPECT_EQ(after, e.after);
            }
        }
    }
    std::printf("fault points run: %zu\n", points);
}

// A dry run under every fault: it changes no file, leaves no handle open,
// and says what the run says under the same fault of the call that it
// stands for (a look at an input stands for its open, a look at an output
// or at the directory a new output goes in for the output's open).
TEST(fault_injection, a_dry_run_fails_as_the_run_would_and_changes_nothing) {
    std::size_t compared = 0;
    for (const bool with_message : {false, true}) {
        fake_file_system clean_dry = make_world(with_message);
        const files before = clean_dry.contents();
        const int clean_status = run(clean_dry, run_mode::dry_run);
        fake_file_system clean_run = make_world(with_message);
        ASSERT_EQ(run(clean_run), clean_status);
        ASSERT_EQ(testing::without_dry_run_lines(clean_dry.console), clean_run.console);

        std::string looked_at;  // the file whose directory a look at "." is for
        for (std::size_t call = 0; call < clean_dry.calls.size(); ++call) {
            const std::string& made = clean_dry.calls[call];
            const std::string verb = made.substr(0, made.find(' '));
            std::string file = made.substr(made.find(' ') + 1);
            if (verb == "look" && file != ".") looked_at = file;
            for (const fault& f : faults_of(verb == "look" ? "open_read" : verb)) {
                SCOPED_TRACE(made + " " + f.kind + (with_message ? ", with a message" : ""));
                fake_file_system fs = make_world(with_message);
                inject(fs, fake_file_system::point_of(clean_dry.calls, call + 1), f);
                const int status = run(fs, run_mode::dry_run);
                EXPECT_FALSE(fs.runaway);
                EXPECT_EQ(fs.open_handles(), 0U);
                EXPECT_EQ(fs.contents(), before);

                // The same fault, where the run meets it.
                std::string counterpart = made;
                if (verb == "look") {
                    const std::string target = file == "." ? looked_at : file;
                    // A missing output is one the run makes: no fault to the run.
                    if (file.starts_with("out") && f.status == io_status::not_found) continue;
                    counterpart =
                        target.starts_with("in") ? "open_read " + target : "open_write " + target;
                }
                // An input's or an output's open is made once a pair; a call on the
                // list or the console is the same call made as often before it.
                // An input is looked at before it is opened, by the run as by the
                // dry run, whose open looks again: the dry run's looks at an input
                // stand for the run's look and then its open, in turn.
                std::size_t at = clean_run.calls.size();
                if (verb == "look" && target_is_input(file, looked_at)) {
                    const std::string target = file == "." ? looked_at : file;
                    auto nth = std::count(
                        clean_dry.calls.begin(),
                        clean_dry.calls.begin() + static_cast<std::ptrdiff_t>(call), made);
                    for (std::size_t i = 0; i < clean_run.calls.size(); ++i) {
                        const std::string& ran_call = clean_run.calls[i];
                        if ((ran_call == "look " + target || ran_call == "open_read " + target) &&
                            nth-- == 0) {
                            at = i;
                            break;
                        }
                    }
                } else if (verb == "look") {
                    const std::size_t first =
                        fake_file_system::number_of(clean_run.calls, counterpart);
                    if (first != 0) at = first - 1;
                } else {
                    auto earlier = std::count(
                        clean_dry.calls.begin(),
                        clean_dry.calls.begin() + static_cast<std::ptrdiff_t>(call), made);
                    for (std::size_t i = 0; i < clean_run.calls.size(); ++i) {
                        if (clean_run.calls[i] == counterpart && earlier-- == 0) {
                            at = i;
                            break;
                        }
                    }
                }
                if (at == clean_run.calls.size()) continue;  // the run makes no such call
                ++at;
                fake_file_system ran = make_world(with_message);
                inject(ran, fake_file_system::point_of(clean_run.calls, at), f);
                const int run_status = run(ran);
                if (file == "console") {
                    EXPECT_EQ(status, run_status);
                    continue;  // what reached it depends on where the write fell
                }
                EXPECT_EQ(testing::without_dry_run_lines(fs.console), ran.console);
                EXPECT_EQ(status, run_status);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 40U);
}

}  // namespace
}  // namespace layerstamp
