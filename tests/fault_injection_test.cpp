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

// What a dry run says under a fault of one of its calls, where the fault
// is no interruption and no short transfer (which it takes as the run does).
enum class dry_fate {
    harmless,           // what the clean dry run says
    input_not_found,    // the pair's input "Not Found", its output "would be left empty"
    output_refused,     // the pair's output "Cannot be Written"
    refused_if_exists,  // the output "Cannot be Written" where it exists
    list_not_found,     // no pair runs
    list_unreadable,    // no pair runs: the list "Cannot be Read"
    list_not_closed,    // every pair as in the clean run, then the list "Cannot be Read"
    console_broken,     // some first part of the clean run's console
};

enum class dry_subject { list, input, output, console };

// A call of the dry run: its verb, what it is on, which such call of its
// pair it is (from 1; 0: any), the fault (none: any failure) and its fate.
struct dry_fate_row {
    std::string_view verb;
    dry_subject on;
    int nth;
    std::optional<io_status> fault;
    dry_fate fate;
};

// clang-format off
constexpr dry_fate_row dry_fates[] = {
    {"open_read", dry_subject::list, 0, {}, dry_fate::list_not_found},
    {"read", dry_subject::list, 0, {}, dry_fate::list_unreadable},
    {"close", dry_subject::list, 0, {}, dry_fate::list_not_closed},
    // Asked only for out3.txt, the one output that exists: it may be the list.
    {"identify", dry_subject::list, 0, {}, dry_fate::output_refused},
    // An input is looked at before its open, which looks again and decides
    // (the outputs of missing inputs are new: no file of the run), by what
    // it foresees the open would meet. Where nothing is found, whether an
    // earlier pair made it is foreseen, and a failure leaves it not found.
    {"look", dry_subject::input, 1, {}, dry_fate::harmless},
    {"look", dry_subject::input, 2, {}, dry_fate::input_not_found},
    {"foresee", dry_subject::input, 0, {}, dry_fate::input_not_found},
    // An output that is not found is foreseen as new, and an existing one
    // then cannot be made.
    {"look", dry_subject::output, 1, io_status::not_found, dry_fate::refused_if_exists},
    {"look", dry_subject::output, 1, {}, dry_fate::output_refused},
    {"foresee", dry_subject::output, 1, {}, dry_fate::output_refused},
    {"write", dry_subject::console, 0, {}, dry_fate::console_broken},
    {"close", dry_subject::console, 0, {}, dry_fate::console_broken},
};
// clang-format on

// What the dry run says of `pair` under `fate`, in its own lines: a pair of
// the world whose input is missing (5) or cannot be read (6) is not found.
std::string dry_lines_of(int pair, dry_fate fate, bool output_exists) {
    const std::string in = "in" + std::to_string(pair) + ".txt";
    const std::string out = "out" + std::to_string(pair) + ".txt";
    const bool missing = pair >= 5;
    const bool refused =
        fate == dry_fate::output_refused || (fate == dry_fate::refused_if_exists && output_exists);
    if (refused) return (missing ? in + " Not Found\r\n" : "") + out + " Cannot be Written\r\n";
    if (missing || fate == dry_fate::input_not_found)
        return in + " Not Found\r\n" + out + " would be left empty\r\n";
    return in + " -> " + out + "\r\n";
}

struct dry_said {
    int status;
    std::string console;
};

// What the dry run says when `fate` strikes `pair` (0: none).
dry_said dry_run_says(int pairs, int pair, dry_fate fate) {
    if (fate == dry_fate::list_not_found) return {exit_no_run, "SPECFIL.LST not found"};
    if (fate == dry_fate::list_unreadable) return {exit_reported, "SPECFIL.LST Cannot be Read\r\n"};
    std::string console;
    for (int p = 1; p <= pairs; ++p)
        console += dry_lines_of(p, p == pair ? fate : dry_fate::harmless, p == 3);
    if (fate == dry_fate::list_not_closed) console += "SPECFIL.LST Cannot be Read\r\n";
    const bool said = console.find("Not Found") != std::string::npos ||
                      console.find("Cannot be") != std::string::npos;
    return {said ? exit_reported : exit_ok, console};
}

// A dry run under every fault: it changes no file, leaves no handle open,
// and says what the table says of the call that the fault strikes.
TEST(fault_injection, a_dry_run_fails_as_its_table_says_and_changes_nothing) {
    std::vector<bool> matched(std::size(dry_fates), false);
    std::size_t points = 0;
    for (const bool with_message : {false, true}) {
        const int pairs = with_message ? 6 : 4;
        fake_file_system clean = make_world(with_message);
        const files before = clean.contents();
        const int clean_status = run(clean, run_mode::dry_run);
        const dry_said clean_said = dry_run_says(pairs, 0, dry_fate::harmless);
        ASSERT_EQ(clean_status, clean_said.status);
        ASSERT_EQ(clean.console, clean_said.console);

        for (std::size_t call = 0; call < clean.calls.size(); ++call) {
            const std::string& made = clean.calls[call];
            const std::string verb = made.substr(0, made.find(' '));
            const std::string file = made.substr(made.find(' ') + 1);
            const dry_subject on = file == "specfil.lst"    ? dry_subject::list
                                   : file == "console"      ? dry_subject::console
                                   : file.starts_with("in") ? dry_subject::input
                                                            : dry_subject::output;
            const int pair = on == dry_subject::input || on == dry_subject::output
                                 ? file[on == dry_subject::input ? 2 : 3] - '0'
                             : verb == "identify" ? 3
                                                  : 0;
            const auto nth =
                1 + std::count(clean.calls.begin(),
                               clean.calls.begin() + static_cast<std::ptrdiff_t>(call), made);
            for (const fault& f : faults_of(verb == "look" ? "open_read" : verb)) {
                SCOPED_TRACE(made + " (" + std::to_string(nth) + ") " + f.kind +
                             (with_message ? ", with a message" : ""));
                ++points;
                fake_file_system fs = make_world(with_message);
                inject(fs, fake_file_system::point_of(clean.calls, call + 1), f);
                const int status = run(fs, run_mode::dry_run);
                EXPECT_FALSE(fs.runaway);
                EXPECT_EQ(fs.open_handles(), 0U);
                EXPECT_EQ(fs.contents(), before);

                dry_fate fate = dry_fate::harmless;
                if (f.status && *f.status != io_status::interrupted) {
                    const auto row = std::find_if(
                        std::begin(dry_fates), std::end(dry_fates), [&](const dry_fate_row& r) {
                            return r.verb == verb && r.on == on && (r.nth == 0 || r.nth == nth) &&
                                   (!r.fault || r.fault == f.status);
                        });
                    ASSERT_NE(row, std::end(dry_fates)) << "no fate for this call in the table";
                    matched[static_cast<std::size_t>(row - std::begin(dry_fates))] = true;
                    fate = row->fate;
                }
                if (fate == dry_fate::console_broken) {
                    EXPECT_EQ(status, exit_reported);
                    EXPECT_EQ(fs.console, clean_said.console.substr(0, fs.console.size()));
                    continue;
                }
                const dry_said expected = dry_run_says(pairs, pair, fate);
                EXPECT_EQ(status, expected.status);
                EXPECT_EQ(fs.console, expected.console);
            }
        }
    }
    for (std::size_t r = 0; r < matched.size(); ++r)
        EXPECT_TRUE(matched[r]) << "the dry run's fate row " << r << " matches no call";
    std::printf("dry-run fault points run: %zu\n", points);
}

}  // namespace
}  // namespace layerstamp
