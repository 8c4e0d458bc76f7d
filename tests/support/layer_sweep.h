// What a platform layer's fault sweep shares, whichever system is scripted
// beneath it: the run it sweeps (its list, its files), which file each call
// of the system is on, the table of fates that says what a failure of that
// call must do, and the judgement of a run against it, in literal messages.
#pragma once

#include "platform/file_system.h"
#include "platform/open_file.h"
#include "run_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace layerstamp::sweep {

using files = std::map<std::string, std::string>;

// Says to a scripted system, before each call of the file system, which
// call its own calls are made for ("truncate#12"), through `tell`.
template <class Tell>
class told_file_system final : public platform::file_system {
public:
    told_file_system(platform::file_system& system, Tell tell) : system_(system), tell_(tell) {}

    platform::open_result open_read(const char* name) override {
        return told("open_read").open_read(name);
    }
    platform::open_result open_write(const char* name) override {
        return told("open_write").open_write(name);
    }
    platform::entry look(const char* name) override { return told("look").look(name); }
    platform::prospect foresee(const char* name) override { return told("foresee").foresee(name); }
    platform::identify_result identify(const platform::file_handle& handle) override {
        return on("identify", handle).identify();
    }
    platform::io_result seek(const platform::file_handle& handle, std::uint64_t offset) override {
        return on("seek", handle).seek(offset);
    }
    platform::io_result truncate(const platform::file_handle& handle) override {
        return on("truncate", handle).truncate();
    }
    platform::transfer_result read(const platform::file_handle& handle,
                                   std::span<char> into) override {
        return on("read", handle).read(into);
    }
    platform::transfer_result write(const platform::file_handle& handle,
                                    std::span<const char> first,
                                    std::span<const char> second) override {
        return on("write", handle).write(first, second);
    }
    platform::io_result close(const platform::file_handle& handle) override {
        return platform::open_file(told("close"), handle).close();
    }
    std::string_view working_directory(std::span<char> room) override {
        return told("working_directory").working_directory(room);
    }
    platform::standard_output_info standard_output() override {
        return told("standard_output").standard_output();
    }
    void say_if_interrupted(std::span<const char> line) override {
        told("say_if_interrupted").say_if_interrupted(line);
    }
    platform::standard_error_info standard_error() override {
        return told("standard_error").standard_error();
    }
    platform::name_reading read_names_as(platform::list_spelling spelling) override {
        return told("read_names_as").read_names_as(spelling);
    }

private:
    platform::file_system& told(const char* call) {
        tell_(std::string(call) + "#" + std::to_string(++calls_));
        return system_;
    }
    // The file of `handle` as the system beneath knows it, for one call.
    platform::open_file on(const char* call, const platform::file_handle& handle) {
        return platform::open_file::borrowed(told(call), handle);
    }
    platform::file_system& system_;
    Tell tell_;
    int calls_ = 0;
};

// The pairs of the run, as its list names them.
struct pair_names {
    const char* in;
    const char* out;
};

inline constexpr pair_names pairs[] = {
    {"in1.txt", "out1.txt"},  // a new output
    {"in2.txt", "out2.txt"},  // several loads; an output truncated
    {"in3.txt", "out3.txt"},  // an empty input; an output truncated
    {"nul", "out4.txt"},      // the null device read
    {"in5.txt", "nul"},       // and written
    {"in6.txt", "out6.txt"},  // a missing input: a message
};
inline constexpr std::size_t missing_pair = 5;

/// Whether a pair's output held bytes before the run.
inline bool existed(std::size_t pair) { return pair == 1 || pair == 2 || pair == missing_pair; }
inline bool writes_a_device(std::size_t pair) { return std::string_view(pairs[pair].out) == "nul"; }

/// A file's name as the scripted systems key their contents: in capitals.
inline std::string key_of(std::string_view listed) {
    std::string key(listed);
    for (char& c : key) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return key;
}

inline std::string many_lines() {
    std::string text;
    for (int line = 0; text.size() < 5000; ++line) text += "line " + std::to_string(line) + "\r\n";
    return text;
}

struct world {
    bool with_message;                     // the last pair, whose input is missing
    bool truncation_leaves_bytes = false;  // as DOSBox on a FAT image
    std::size_t pair_count() const { return with_message ? 6 : 5; }
};

inline std::string list_of(const world& w) {
    std::string list = "LAYER\r\n";
    for (std::size_t p = 0; p < w.pair_count(); ++p)
        list += std::string(pairs[p].in) + " " + pairs[p].out + "\r\n";
    return list;
}

/// The files of the run besides its list, by name and bytes.
inline files files_of_world() {
    return {{"IN1.TXT", "alpha\r\nbeta\r\n"},
            {"IN2.TXT", many_lines()},
            {"OUT2.TXT", std::string(6000, 'x')},
            {"IN3.TXT", ""},
            {"OUT3.TXT", "old"},
            {"IN5.TXT", "five\r\n"},
            {"OUT6.TXT", "old six"}};
}

/// What the clean run leaves, every file by name: each output its input's
/// text under the header, the device's pair none, and the missing input's
/// output emptied.
inline files clean_after(const world& w) {
    files after = files_of_world();
    after["SPECFIL.LST"] = list_of(w);
    after["OUT1.TXT"] = "LAYER\r\nalpha\r\nbeta\r\n";
    after["OUT2.TXT"] = "LAYER\r\n" + many_lines();
    after["OUT3.TXT"] = "LAYER\r\n";
    after["OUT4.TXT"] = "LAYER\r\n";
    if (w.with_message) after["OUT6.TXT"] = "";
    return after;
}

// What each file of a call is for the sweep.
enum class role { list, input, output, console, errors };

struct subject {
    role is;
    std::size_t pair = 0;
};

// What a failure must do to the file it struck.
enum class fate {
    harmless,      // nothing: the run goes on as without it
    refused,       // the file is not opened: an input not found, an output kept
    broken,        // the pair fails part way: its output may hold any first part
    unknown_file,  // the file cannot be told from others: outputs it may be are kept
    // A look at an input that tells nothing: its open then tells which file
    // it is, but a missing input's cannot, and it may be any file.
    unknown_if_missing,
    // The list cannot be told from others while one pair asks (`hit.pair`),
    // and is asked again for the next: that pair's existing output is kept.
    unknown_for_its_pair,
    // Judged by a table of its own, not by the sweep (the list's own
    // open, after which no pair runs).
    elsewhere,
};

struct fate_row {
    role subject;
    std::string_view call;     // the file system's call; empty: any
    std::string_view service;  // the system's own call; empty: any
    int nth;                   // which such call within the file system's call, from 1; 0: any
    fate expected;
    int error = 0;  // the system's error that the row is for; 0: any
    // The files of its role that the row is for alone: any; an output
    // that did not exist before the run (no device, which always does);
    // the null device.
    enum class only { any, new_output, device } for_files = only::any;
};

/// A scripted system's log: each call of its own, "service subject", and
/// the file system's call it was made for.
struct call_log {
    const std::vector<std::string>& calls;
    const std::vector<std::string>& done_for;
    std::string service(std::size_t i) const { return calls[i].substr(0, calls[i].find(' ')); }
    std::string subject(std::size_t i) const { return calls[i].substr(calls[i].find(' ') + 1); }
    std::string call(std::size_t i) const { return done_for[i].substr(0, done_for[i].find('#')); }
};

/// How a platform's log names the files of the run.
struct spelling {
    std::string list;    // the list's file
    std::string device;  // the null device
    std::string (*file)(std::string_view listed);
    const char* program;            // that begins each line of standard error
    const char* line_end = "\r\n";  // that ends it
    // Whether the null device is a node of the file system, with an id of
    // its own (POSIX's), which a file of unknown identity may be.
    bool device_has_an_id = false;
};

// The subject of the `index`th call. A device read by one pair and written
// by another is the side that its last open was for.
inline std::optional<subject> subject_of(const call_log& log, std::size_t index,
                                         const spelling& names) {
    const std::string name = log.subject(index);
    if (name == names.list) return subject{role::list};
    if (name == "output") return subject{role::console};
    if (name == "errors") return subject{role::errors};
    bool writing = false;
    for (std::size_t i = 0; i <= index; ++i) {
        if (log.subject(i) == name && log.done_for[i].starts_with("open_"))
            writing = log.done_for[i].starts_with("open_write");
    }
    const auto named = [&](const char* listed) {
        return std::string_view(listed) == "nul" ? names.device : names.file(listed);
    };
    for (std::size_t p = 0; p < std::size(pairs); ++p) {
        if (name == named(pairs[p].in) && !(writing && name == names.device))
            return subject{role::input, p};
        if (name == named(pairs[p].out)) return subject{role::output, p};
    }
    return std::nullopt;
}

inline std::optional<fate> fate_of(std::span<const fate_row> rows, const call_log& log,
                                   std::size_t index, const subject& hit, int error = 0) {
    const role is = hit.is;
    const std::string service = log.service(index);
    int nth = 0;
    for (std::size_t i = 0; i <= index; ++i) {
        if (log.done_for[i] == log.done_for[index] && log.service(i) == service) ++nth;
    }
    for (const fate_row& row : rows) {
        if (row.subject != is || (!row.call.empty() && row.call != log.call(index))) continue;
        if (!row.service.empty() && row.service != service) continue;
        if (row.nth != 0 && row.nth != nth) continue;
        if (row.error != 0 && row.error != error) continue;
        const bool device = is == role::output ? writes_a_device(hit.pair)
                                               : std::string_view(pairs[hit.pair].in) == "nul";
        if (row.for_files == fate_row::only::new_output &&
            (is != role::output || existed(hit.pair) || device))
            continue;
        if (row.for_files == fate_row::only::device &&
            (!device || (is != role::input && is != role::output)))
            continue;
        return row.expected;
    }
    return std::nullopt;
}

/// A sweep's table of fates, which remembers the rows that matched a call:
/// a row that no call of the run matches is a fault of the table, which
/// the sweep reports when it ends.
class fate_table {
public:
    explicit fate_table(std::span<const fate_row> rows) : rows_(rows), matched_(rows.size()) {}
    fate_table(const fate_table&) = delete;
    fate_table& operator=(const fate_table&) = delete;
    ~fate_table() {
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            EXPECT_TRUE(matched_[r])
                << "the fate row of " << rows_[r].call << ", " << rows_[r].service << " (row " << r
                << ") matches no call of the run";
        }
    }

    std::optional<fate> find(const call_log& log, std::size_t index, const subject& hit,
                             int error = 0) {
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            if (const std::optional<fate> found =
                    fate_of(rows_.subspan(r, 1), log, index, hit, error)) {
                matched_[r] = true;
                return found;
            }
        }
        return std::nullopt;
    }

private:
    std::span<const fate_row> rows_;
    std::vector<bool> matched_;
};

/// The pairs that had run when the `index`th call failed: those whose
/// input was opened before it.
inline std::size_t pairs_run_before(const call_log& log, std::size_t index, const spelling& names) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < index; ++i) {
        const std::optional<subject> s = subject_of(log, i, names);
        if (s && s->is == role::input && log.call(i) == "open_read")
            run = std::max(run, s->pair + 1);
    }
    return run;
}

/// Whether the run read a pair's input after the `index`th call: an output
/// that failed (or was never opened) ends its pair's reading, on one
/// thread as on two.
inline bool read_input_after(const call_log& ran, std::size_t index, std::size_t pair,
                             std::string_view read_call, const spelling& names) {
    const std::string input =
        std::string_view(pairs[pair].in) == "nul" ? names.device : names.file(pairs[pair].in);
    for (std::size_t i = index + 1; i < ran.calls.size(); ++i) {
        if (ran.service(i) == read_call && ran.subject(i) == input) return true;
    }
    return false;
}

/// What a run leaves: its status, its console, and its files.
struct outcome {
    int status;
    std::string output;
    std::string errors;
    files after;
};

// The summary that a verbose run ends with, "3 pairs stamped, 1 input not
// found", parted into lines of at most 79 columns as an 80-column screen
// needs, each part that more follow ended by a comma.
inline std::string summary_of(const spelling& names, std::size_t stamped, std::size_t not_found,
                              std::size_t not_written, std::size_t read_failures) {
    const auto counted = [](std::size_t n, const std::string& noun, const char* what) {
        return std::to_string(n) + " " + noun + (n == 1 ? "" : "s") + what;
    };
    std::vector<std::string> parts{counted(stamped, "pair", " stamped")};
    if (not_found != 0) parts.push_back(counted(not_found, "input", " not found"));
    if (not_written != 0) parts.push_back(counted(not_written, "output", " not written"));
    if (read_failures != 0) parts.push_back(counted(read_failures, "read failure", ""));
    const std::string start = std::string(names.program) + ": ";
    std::string text = start + parts[0];
    std::size_t column = text.size();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::size_t comma = i + 1 < parts.size() ? 1 : 0;
        if (column + 2 + parts[i].size() + comma > 79) {
            text += std::string(",") + names.line_end + start;
            column = start.size();
        } else {
            text += ", ";
            column += 2;
        }
        text += parts[i];
        column += parts[i].size();
    }
    return text + names.line_end;
}

// Holds a run that a failure struck to what its fate says: the clean run's
// messages, standard error whole and files, but for those of the file
// struck, stated literally. `words` are the system's for the failure.
inline void judge(const world& w, const files& before, const outcome& clean, const outcome& ran,
                  const subject& hit, fate f, const std::string& words, std::size_t pairs_run,
                  const spelling& names) {
    if (f == fate::unknown_if_missing)
        f = hit.pair == missing_pair ? fate::unknown_file : fate::harmless;
    if (f == fate::harmless) {
        EXPECT_EQ(ran.status, clean.status);
        EXPECT_EQ(ran.output, clean.output);
        EXPECT_EQ(ran.errors, clean.errors);
        EXPECT_EQ(ran.after, clean.after);
        return;
    }
    if ((hit.is == role::console || hit.is == role::errors) && f != fate::unknown_file &&
        f != fate::unknown_for_its_pair) {
        const std::string& got = hit.is == role::console ? ran.output : ran.errors;
        const std::string& whole = hit.is == role::console ? clean.output : clean.errors;
        EXPECT_EQ(whole.substr(0, got.size()), got);
        if (f == fate::refused) {
            EXPECT_EQ(got, "");
        }
        // Standard output closed from the start fails nothing where there
        // was nothing to say; messages written and lost fail the run.
        EXPECT_EQ(ran.status, hit.is == role::console && f == fate::broken ? 1 : clean.status);
        EXPECT_EQ(ran.after, clean.after);
        return;
    }

    std::string output;
    std::string errors;  // standard error, whole: each pair's lines in turn, then the summary
    std::size_t stamped = 0;
    std::size_t not_found = 0;
    std::size_t not_written = 0;
    std::size_t read_failures = 0;
    files after = clean.after;
    std::optional<std::string> partial;  // an output that may hold any first part of its clean one
    const auto keep = [&](std::size_t p) {
        if (writes_a_device(p)) return;
        const std::string name = key_of(pairs[p].out);
        if (before.contains(name)) {
            after[name] = before.at(name);
        } else {
            after.erase(name);
        }
    };
    const auto reason = [&](const char* name, const std::string& why) {
        errors += std::string(names.program) + ": " + name + ": " + why + names.line_end;
    };
    // The clean run's line of a name: what the system said of the missing
    // input, and that its output was emptied.
    const auto clean_line = [&](const char* name) {
        const std::string start = std::string(names.program) + ": " + name + ": ";
        const std::size_t at = clean.errors.find(start);
        if (at == std::string::npos) return std::string();
        return clean.errors.substr(at, clean.errors.find('\n', at) + 1 - at);
    };
    for (std::size_t p = 0; p < w.pair_count(); ++p) {
        if (p >= pairs_run) {
            keep(p);
            continue;
        }
        const bool struck = hit.pair == p && (hit.is == role::input || hit.is == role::output);
        if (struck && hit.is == role::input && f == fate::refused) {
            output += std::string(pairs[p].in) + " Not Found\r\n";
            reason(pairs[p].in, words);
            ++not_found;
            if (!writes_a_device(p)) after[key_of(pairs[p].out)] = "";
            if (existed(p))
                reason(pairs[p].out,
                       "emptied: its input '" + std::string(pairs[p].in) + "' was not found");
            continue;
        }
        if (struck && hit.is == role::input && f == fate::broken) {
            output += std::string(pairs[p].in) + " Cannot be Read\r\n";
            reason(pairs[p].in, words);
            ++read_failures;
            if (!writes_a_device(p)) partial = key_of(pairs[p].out);
            continue;
        }
        const bool missing = p == missing_pair;
        if (missing) {
            output += std::string(pairs[p].in) + " Not Found\r\n";
            errors += clean_line(pairs[p].in);
            ++not_found;
        }
        // A list or a standard output of unknown identity may be any
        // existing output; an output of unknown identity may be the list.
        const bool exists = existed(p) || (names.device_has_an_id && writes_a_device(p));
        const bool kept_as_unknown =
            (f == fate::unknown_file &&
             (((hit.is == role::list || hit.is == role::console) && exists) ||
              (struck && (hit.is == role::output || exists)))) ||
            (f == fate::unknown_for_its_pair && p == hit.pair && exists);
        if (kept_as_unknown) {
            const char* const which = hit.is == role::input ? "the pair's own input"
                                      : hit.is == role::console
                                          ? "the file standard output writes to"
                                          : "the control list";
            output += std::string(pairs[p].out) + " Cannot be Written\r\n";
            reason(pairs[p].out, "may be " + std::string(which) + ", left as it was");
            ++not_written;
            keep(p);
        } else if (struck && hit.is == role::output) {
            output += std::string(pairs[p].out) + " Cannot be Written\r\n";
            reason(pairs[p].out, words);
            ++not_written;
            if (f == fate::refused) keep(p);
            if (f == fate::broken && !writes_a_device(p)) partial = key_of(pairs[p].out);
        } else if (missing) {
            errors += clean_line(pairs[p].out);
        } else {
            ++stamped;
        }
    }
    if (hit.is == role::list && f == fate::broken) {
        output += "SPECFIL.LST Cannot be Read\r\n";
        reason("specfil.lst", words);
    }
    errors += summary_of(names, stamped, not_found, not_written, read_failures);

    EXPECT_EQ(ran.status, output.empty() ? 0 : 1);
    EXPECT_EQ(ran.output, output);
    EXPECT_EQ(ran.errors, errors);
    files left = ran.after;
    if (partial) {
        ASSERT_TRUE(left.contains(*partial));
        const std::string& whole = after.at(*partial);
        std::string& got = left[*partial];
        if (!before.contains(*partial) || got != before.at(*partial)) {
            EXPECT_EQ(whole.substr(0, got.size()), got);
        }
        got = whole;
    }
    EXPECT_EQ(left, after);
}

/// A fault that a sweep gives a call: what the scripted system is to do,
/// the error that the fate table's column matches (0: none of its own),
/// the words the run then gives, and whether the run takes it up again (a
/// short transfer), so that it changes nothing.
template <class Fault>
struct fault_case {
    std::string label;
    Fault fault;
    int error = 0;
    std::string words;
    bool taken_up = false;
};

/// A run of `mode` in the world `w` made afresh, with `fault` planned for
/// the call at index `call` of its clean run.
template <class Layer, class Fault>
int run_struck(const world& w, const Fault& fault, std::size_t call, run_mode mode) {
    Layer::make(w);
    Layer::current().planned = fault;
    Layer::current().planned.call = call + 1;
    return Layer::run(mode);
}

/// The one sweep of every layer: each call of a clean run on the layer's
/// scripted system fails in turn, in every way `Layer::faults_of` gives for
/// its service, and the run is judged against the fate that the table
/// gives that call. The clean run, every world's, is pinned whole first.
/// `Layer` gives, as static members: `current()`, the scripted system,
/// whose `planned` fault strikes the call of its number; `make(world)`;
/// `run(mode)`; `names`; `read_service`; `faults_of(service)`;
/// `clean_errors(world)`, the clean run's standard error, literally; and
/// `check(system)`, what any run on it must leave (no handle open).
template <class Layer>
void every_call_fails(std::initializer_list<world> worlds, std::span<const fate_row> rows,
                      const char* title) {
    std::size_t points = 0;
    fate_table table(rows);
    for (const world w : worlds) {
        Layer::make(w);
        const files before = Layer::current().contents();
        const int clean_status = Layer::run(run_mode::stamp);
        const auto clean = Layer::current();
        const outcome clean_run{clean_status, clean.standard_output, clean.standard_error,
                                clean.contents()};
        ASSERT_EQ(clean_run.status, w.with_message ? 1 : 0) << clean_run.output;
        ASSERT_EQ(clean_run.output, w.with_message ? "in6.txt Not Found\r\n" : "");
        ASSERT_EQ(clean_run.errors, Layer::clean_errors(w));
        ASSERT_EQ(clean_run.after, clean_after(w));
        Layer::check(clean);

        const call_log log{clean.calls, clean.done_for};
        for (std::size_t call = 0; call < clean.calls.size(); ++call) {
            const std::optional<subject> hit = subject_of(log, call, Layer::names);
            for (const auto& f : Layer::faults_of(log.service(call))) {
                SCOPED_TRACE(clean.calls[call] + " in " + clean.done_for[call] + ": " + f.label +
                             (w.truncation_leaves_bytes ? ", a truncation leaving bytes" : "") +
                             (w.with_message ? ", with a message" : ""));
                ASSERT_TRUE(hit) << "a call on no file of the run";
                const std::optional<fate> listed = table.find(log, call, *hit, f.error);
                ASSERT_TRUE(listed) << "no fate for this call in the table";
                if (*listed == fate::elsewhere) continue;
                const fate expected = f.taken_up ? fate::harmless : *listed;
                ++points;
                const int status = run_struck<Layer>(w, f.fault, call, run_mode::stamp);
                const auto& ran = Layer::current();
                Layer::check(ran);
                subject struck = *hit;
                if (expected == fate::unknown_for_its_pair)
                    struck.pair = pairs_run_before(log, call, Layer::names) - 1;
                const std::size_t pairs_run = hit->is == role::list && expected == fate::broken
                                                  ? pairs_run_before(log, call, Layer::names)
                                                  : w.pair_count();
                if (hit->is == role::output && expected != fate::harmless) {
                    EXPECT_FALSE(read_input_after({ran.calls, ran.done_for}, call, hit->pair,
                                                  Layer::read_service, Layer::names))
                        << "its input was read after its output failed";
                }
                judge(w, before, clean_run,
                      {status, ran.standard_output, ran.standard_error, ran.contents()}, struck,
                      expected, f.words, pairs_run, Layer::names);
            }
        }
    }
    std::printf("%s fault points run: %zu\n", title, points);
}

/// The names that the messages of `output` name, which `clean` has not:
/// "NAME Not Found", "NAME Cannot be Written", "NAME Cannot be Read".
inline std::vector<std::string> names_said_anew(const std::string& output,
                                                const std::string& clean) {
    std::vector<std::string> names;
    for (std::size_t begin = 0; begin < output.size();) {
        const std::size_t end = output.find("\r\n", begin);
        if (end == std::string::npos) break;
        const std::string line = output.substr(begin, end + 2 - begin);
        begin = end + 2;
        if (clean.find(line) != std::string::npos) continue;
        for (const std::string_view said :
             {" Not Found\r\n", " Cannot be Written\r\n", " Cannot be Read\r\n"}) {
            if (line.ends_with(said)) names.push_back(line.substr(0, line.size() - said.size()));
        }
    }
    return names;
}

/// The one dry-run sweep of every layer: each call of a clean dry run
/// fails in turn, in every way `Layer::faults_of` gives for it. Whatever
/// it meets, a dry run changes no file, makes no call that could
/// (`Layer::changes_a_file`), and leaves what `Layer::check` checks; where
/// its messages differ from the clean dry run's, its status says so, and
/// each file that a new message names has its reason on standard error,
/// unless the fault struck standard error itself. `Layer::foreseen` says
/// what a layer's own faults must make it say besides.
template <class Layer>
void dry_run_changes_nothing(std::initializer_list<world> worlds, const char* title) {
    std::size_t points = 0;
    for (const world w : worlds) {
        Layer::make(w);
        const files before = Layer::current().contents();
        Layer::run(run_mode::dry_run);
        const auto clean = Layer::current();
        const call_log log{clean.calls, clean.done_for};
        for (const std::string& made : clean.calls)
            EXPECT_FALSE(Layer::changes_a_file(made)) << made;
        for (std::size_t call = 0; call < clean.calls.size(); ++call) {
            for (const auto& f : Layer::faults_of(log.service(call))) {
                SCOPED_TRACE(clean.calls[call] + " in " + clean.done_for[call] + ": " + f.label +
                             (w.with_message ? ", with a message" : ""));
                ++points;
                const int status = run_struck<Layer>(w, f.fault, call, run_mode::dry_run);
                const auto& dry = Layer::current();
                EXPECT_EQ(dry.contents(), before);
                Layer::check(dry);
                for (const std::string& made : dry.calls)
                    EXPECT_FALSE(Layer::changes_a_file(made)) << made;
                if (dry.standard_output == clean.standard_output) continue;
                EXPECT_GE(status, 1);
                const bool errors_struck =
                    log.subject(call) == "errors" || log.call(call) == "standard_error";
                for (const std::string& name :
                     names_said_anew(dry.standard_output, clean.standard_output)) {
                    const std::string listed = name == "SPECFIL.LST" ? "specfil.lst" : name;
                    const std::string reason =
                        std::string(Layer::names.program) + ": " + listed + ": ";
                    EXPECT_TRUE(errors_struck ||
                                dry.standard_error.find(reason) != std::string::npos)
                        << "no reason for " << name << " in\n"
                        << dry.standard_error;
                }
                Layer::foreseen(log, call, f, dry);
            }
        }
    }
    std::printf("%s dry-run fault points run: %zu\n", title, points);
}

}  // namespace layerstamp::sweep
