// The DOS file system over a scripted DOS: every service that a run calls
// made to fail in turn, in each way DOS fails it, and what each failure
// must leave, in literal messages and files, from one table of fates.
#include "run.h"
#include "scripted_dos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace layerstamp {
namespace {

using testing::scripted_dos;
using testing::the_dos;
using fault_kind = scripted_dos::fault_kind;
using files = std::map<std::string, std::string>;
namespace io = textio;

// Says to the scripted DOS, before each call of the file system, which
// call its services are made for: "cut#12".
class told_file_system final : public io::file_system {
public:
    explicit told_file_system(io::file_system& dos) : dos_(dos) {}

    io::open_result open_read(const char* name) override {
        return tell("open_read").open_read(name);
    }
    io::open_result open_write(const char* name) override {
        return tell("open_write").open_write(name);
    }
    io::entry look(const char* name) override { return tell("look").look(name); }
    io::entry glance(const char* name) override { return tell("glance").glance(name); }
    io::prospect foresee(const char* name) override { return tell("foresee").foresee(name); }
    io::identity identify(io::file_handle handle) override {
        return tell("identify").identify(handle);
    }
    io::io_result cut(io::file_handle handle) override { return tell("cut").cut(handle); }
    io::transfer_result read(io::file_handle handle, std::span<char> into) override {
        return tell("read").read(handle, into);
    }
    io::transfer_result write(io::file_handle handle, std::span<const char> first,
                              std::span<const char> second) override {
        return tell("write").write(handle, first, second);
    }
    io::io_result close(io::file_handle handle) override { return tell("close").close(handle); }
    io::standard_output_info standard_output() override {
        return tell("standard_output").standard_output();
    }
    io::file_handle standard_error() override { return tell("standard_error").standard_error(); }

private:
    io::file_system& tell(const char* call) {
        the_dos().doing = std::string(call) + "#" + std::to_string(++calls_);
        return dos_;
    }
    io::file_system& dos_;
    int calls_ = 0;
};

int run_on_dos(run_mode mode = run_mode::stamp) {
    told_file_system fs(io::system_file_system());
    error_lines errors(fs);
    return run(fs, errors, {mode, true});
}

// What each file of a pair is for the sweep: which pair, and which side.
enum class role { list, input, output, console, errors };

struct pair_names {
    const char* in;  // as the list spells it
    const char* out;
    const char* in_true;  // as DOS names the file
    const char* out_true;
};

constexpr pair_names pairs[] = {
    {"in1.txt", "out1.txt", "C:\\IN1.TXT", "C:\\OUT1.TXT"},  // a new output
    {"in2.txt", "out2.txt", "C:\\IN2.TXT", "C:\\OUT2.TXT"},  // several loads; a hidden output cut
    {"in3.txt", "out3.txt", "C:\\IN3.TXT", "C:\\OUT3.TXT"},  // an empty input; an output cut
    {"nul", "out4.txt", "C:/NUL", "C:\\OUT4.TXT"},           // the null device read
    {"in5.txt", "nul", "C:\\IN5.TXT", "C:/NUL"},             // and written
    {"in6.txt", "out6.txt", "C:\\IN6.TXT", "C:\\OUT6.TXT"},  // a missing input: a message
};
constexpr std::size_t missing_pair = 5;

std::string many_lines() {
    std::string text;
    for (int line = 0; text.size() < 5000; ++line) text += "line " + std::to_string(line) + "\r\n";
    return text;
}

struct world {
    bool cut_leaves_bytes;  // as DOSBox on a FAT image
    bool with_message;      // the last pair, whose input is missing
    std::size_t pair_count() const { return with_message ? 6 : 5; }
};

void make(const world& w) {
    the_dos() = scripted_dos{};
    the_dos().cut_leaves_bytes = w.cut_leaves_bytes;
    std::string list = "LAYER\r\n";
    for (std::size_t p = 0; p < w.pair_count(); ++p)
        list += std::string(pairs[p].in) + " " + pairs[p].out + "\r\n";
    the_dos().add("SPECFIL.LST", list);
    the_dos().add("IN1.TXT", "alpha\r\nbeta\r\n");
    the_dos().add("IN2.TXT", many_lines());
    the_dos().add("OUT2.TXT", std::string(6000, 'x'), textio::dos::hidden);
    the_dos().add("IN3.TXT", "");
    the_dos().add("OUT3.TXT", "old");
    the_dos().add("IN5.TXT", "five\r\n");
    the_dos().add("OUT6.TXT", "old six");
}

// What DOS's manuals call each error.
std::string words_of(std::uint16_t code) {
    static const std::map<std::uint16_t, std::string> words = {
        {2, "File not found"},     {3, "Path not found"}, {4, "Too many open files"},
        {5, "Access denied"},      {6, "Invalid handle"}, {19, "Disk is write-protected"},
        {21, "Drive not ready"},   {29, "Write fault"},   {30, "Read fault"},
        {32, "Sharing violation"}, {39, "Disk full"},
    };
    return words.at(code);
}

struct fault_case {
    const char* kind;
    scripted_dos::fault fault;
    std::uint16_t reported;  // the code whose words the run gives
};

std::vector<fault_case> faults_of(std::string_view service) {
    const auto error = [](const char* kind, std::uint16_t code, std::uint16_t cause = 0) {
        return fault_case{kind, {0, fault_kind::error, code, cause}, cause != 0 ? cause : code};
    };
    const fault_case not_ready = error("drive not ready (critical error)", 83, 21);
    const fault_case short_transfer{"short", {0, fault_kind::short_transfer}, 0};
    if (service.starts_with("3Dh") || service == "3Ch") {
        return {error("file not found", 2),
                error("path not found", 3),
                error("too many open files", 4),
                error("access denied", 5),
                error("sharing violation", 32),
                not_ready,
                error("write-protected (critical error)", 83, 19)};
    }
    if (service == "3Fh") return {error("read fault", 30), not_ready, short_transfer};
    if (service == "40h") {
        return {error("write fault", 29),
                error("write-protected (critical error)", 83, 19),
                error("access denied", 5),
                short_transfer,
                {"disk full", {0, fault_kind::no_transfer}, 39}};
    }
    if (service == "3Eh" || service.starts_with("42h"))
        return {error("invalid handle", 6), not_ready};
    if (service == "43h") return {error("file not found", 2), error("access denied", 5)};
    if (service == "4400h") return {error("invalid handle", 6)};
    if (service == "46h") return {error("too many open files", 4)};
    if (service == "60h") return {error("path not found", 3)};
    if (service == "4Eh") return {error("path not found", 3), not_ready};
    if (service == "29h") return {error("a name it does not take", 0xFF)};
    return {};
}

// What a failure must do to the file it struck.
enum class fate {
    harmless,      // nothing: the run goes on as without it
    refused,       // the file is not opened: an input not found, an output kept
    broken,        // the pair fails part way: its output may hold any first part
    unknown_file,  // the file cannot be told from others: outputs it may be are kept
};

struct fate_row {
    role subject;
    std::string_view call;     // the file system's call
    std::string_view service;  // the DOS service, and for 42h where it seeks from
    int nth;                   // which such service in the call, from 1; 0: any
    fate expected;
};

// clang-format off
constexpr fate_row fates[] = {
    // The list is opened again under its name in capitals.
    {role::list, "open_read", "3Dh", 0, fate::harmless},
    {role::list, "open_read", "4400h", 0, fate::harmless},
    {role::list, "open_read", "60h", 0, fate::unknown_file},
    {role::list, "read", "3Fh", 0, fate::broken},
    {role::list, "close", "3Eh", 0, fate::broken},
    // An input is looked at before it is opened; the open decides.
    {role::input, "glance", "", 0, fate::harmless},
    {role::input, "look", "", 0, fate::harmless},
    {role::input, "open_read", "3Dh", 0, fate::refused},
    {role::input, "open_read", "4400h", 0, fate::harmless},
    {role::input, "open_read", "43h", 0, fate::harmless},  // asked only after a failed open
    {role::input, "open_read", "60h", 0, fate::unknown_file},
    {role::input, "read", "3Fh", 0, fate::broken},
    {role::input, "close", "3Eh", 0, fate::broken},
    // An output's attributes, device information and size only inform.
    {role::output, "open_write", "43h", 0, fate::harmless},
    {role::output, "open_write", "3Dh/write", 0, fate::refused},
    {role::output, "open_write", "3Ch", 0, fate::refused},
    {role::output, "open_write", "4400h", 0, fate::harmless},
    {role::output, "open_write", "60h", 0, fate::unknown_file},
    {role::output, "open_write", "42h/end", 0, fate::harmless},
    {role::output, "open_write", "42h/start", 0, fate::harmless},
    // The cut: to the start, a write of nothing, and its size asked; where
    // that leaves bytes, the file made anew with its attributes, and its
    // size asked again.
    {role::output, "cut", "42h/start", 1, fate::refused},
    {role::output, "cut", "40h", 0, fate::refused},
    {role::output, "cut", "42h/end", 0, fate::broken},
    {role::output, "cut", "42h/start", 0, fate::harmless},
    {role::output, "cut", "43h", 0, fate::refused},
    {role::output, "cut", "3Eh", 0, fate::harmless},
    {role::output, "cut", "3Ch", 0, fate::refused},
    {role::output, "cut", "46h", 0, fate::broken},
    // A write's second run failing after its first went whole: the write
    // took the first, and the next write meets the failure again.
    {role::output, "write", "40h", 2, fate::harmless},
    {role::output, "write", "40h", 0, fate::broken},
    {role::output, "close", "3Eh", 0, fate::broken},
    {role::console, "standard_output", "4400h", 0, fate::refused},
    {role::console, "write", "40h", 2, fate::harmless},
    {role::console, "write", "40h", 0, fate::broken},
    {role::console, "close", "3Eh", 0, fate::broken},
    {role::errors, "standard_error", "4400h", 0, fate::refused},
    {role::errors, "write", "40h", 2, fate::harmless},
    {role::errors, "write", "40h", 0, fate::broken},
};
// clang-format on

// The file, and its pair, that a call's subject names.
struct subject {
    role is;
    std::size_t pair = 0;
};

// The subject of the `index`th call of a clean run. A device read by one
// pair and written by another is the side its last open was for.
std::optional<subject> subject_of(const scripted_dos& clean, std::size_t index) {
    const std::string& made = clean.calls[index];
    const std::string name = made.substr(made.find(' ') + 1);
    if (name == "C:\\SPECFIL.LST") return subject{role::list};
    if (name == "output") return subject{role::console};
    if (name == "errors") return subject{role::errors};
    bool writing = false;
    for (std::size_t i = 0; i <= index; ++i) {
        if (clean.calls[i].ends_with(" " + name) && clean.done_for[i].starts_with("open_"))
            writing = clean.done_for[i].starts_with("open_write");
    }
    for (std::size_t p = 0; p < std::size(pairs); ++p) {
        if (name == pairs[p].in_true && !(writing && name == "C:/NUL"))
            return subject{role::input, p};
        if (name == pairs[p].out_true) return subject{role::output, p};
    }
    return std::nullopt;
}

// The row for the `index`th call of a clean run (from 0).
std::optional<fate> fate_of(const scripted_dos& clean, std::size_t index, role is) {
    const std::string& made = clean.calls[index];
    const std::string service = made.substr(0, made.find(' '));
    const std::string& doing = clean.done_for[index];
    const std::string call = doing.substr(0, doing.find('#'));
    int nth = 0;
    for (std::size_t i = 0; i <= index; ++i) {
        if (clean.done_for[i] == doing && clean.calls[i].starts_with(service + " ")) ++nth;
    }
    for (const fate_row& row : fates) {
        if (row.subject != is || row.call != call) continue;
        if (!row.service.empty() && row.service != service) continue;
        if (row.nth != 0 && row.nth != nth) continue;
        return row.expected;
    }
    return std::nullopt;
}

// Whether a pair's output held bytes before the run.
bool existed(std::size_t pair) { return pair == 1 || pair == 2 || pair == missing_pair; }
bool is_device(const pair_names& pair) { return std::string_view(pair.out_true) == "C:/NUL"; }

// What the run must leave after a failure of this fate: the clean run's
// messages and files, but for those of the file struck.
struct expectation {
    std::string output;                // standard output, whole
    std::vector<std::string> reasons;  // lines standard error must hold
    files after;
    std::size_t partial_pair = 99;  // whose output may hold any first part of its clean one
};

expectation expect(const world& w, const files& before, const files& clean, const subject& hit,
                   fate f, const std::string& words, std::size_t pairs_run) {
    expectation e;
    e.after = clean;
    const auto keep = [&](std::size_t p) {
        if (is_device(pairs[p])) return;
        const std::string name = std::string(pairs[p].out_true).substr(3);
        if (before.contains(name)) {
            e.after[name] = before.at(name);
        } else {
            e.after.erase(name);
        }
    };
    const auto reason = [&](const char* name, const std::string& why) {
        e.reasons.push_back("LSTAMP: " + std::string(name) + ": " + why + "\r\n");
    };
    for (std::size_t p = 0; p < w.pair_count(); ++p) {
        if (p >= pairs_run) {
            keep(p);
            continue;
        }
        const bool missing = p == missing_pair;
        const bool struck = hit.pair == p && (hit.is == role::input || hit.is == role::output);
        if (struck && hit.is == role::input && f == fate::refused) {
            e.output += std::string(pairs[p].in) + " Not Found\r\n";
            reason(pairs[p].in, words);
            if (!is_device(pairs[p])) e.after[std::string(pairs[p].out_true).substr(3)] = "";
            if (existed(p))
                reason(pairs[p].out,
                       "emptied: its input '" + std::string(pairs[p].in) + "' was not found");
            continue;
        }
        if (struck && hit.is == role::input && f == fate::broken) {
            e.output += std::string(pairs[p].in) + " Cannot be Read\r\n";
            reason(pairs[p].in, words);
            if (!is_device(pairs[p])) e.partial_pair = p;
            continue;
        }
        if (missing) e.output += std::string(pairs[p].in) + " Not Found\r\n";
        const bool kept_as_unknown =
            f == fate::unknown_file && ((hit.is == role::list && existed(p)) ||
                                        (struck && (hit.is == role::output || existed(p))));
        if (kept_as_unknown) {
            e.output += std::string(pairs[p].out) + " Cannot be Written\r\n";
            reason(pairs[p].out, hit.is == role::input
                                     ? "may be the pair's own input, left as it was"
                                     : "may be the control list, left as it was");
            keep(p);
        } else if (struck && hit.is == role::output && f != fate::harmless) {
            e.output += std::string(pairs[p].out) + " Cannot be Written\r\n";
            reason(pairs[p].out, words);
            if (f == fate::refused) keep(p);
            if (f == fate::broken && !is_device(pairs[p])) e.partial_pair = p;
        }
    }
    if (hit.is == role::list && f == fate::broken) {
        e.output += "SPECFIL.LST Cannot be Read\r\n";
        reason("specfil.lst", words);
    }
    return e;
}

TEST(dos_layer, every_service_of_a_run_fails_in_every_way_dos_fails_it) {
    std::size_t points = 0;
    for (const world w :
         {world{false, false}, world{false, true}, world{true, false}, world{true, true}}) {
        make(w);
        const files before = the_dos().contents();
        const int clean_status = run_on_dos();
        const scripted_dos clean = the_dos();
        ASSERT_EQ(clean_status, w.with_message ? 1 : 0) << clean.standard_output;
        ASSERT_EQ(clean.standard_output, w.with_message ? "in6.txt Not Found\r\n" : "");
        ASSERT_EQ(clean.contents().at("OUT2.TXT"), "LAYER\r\n" + many_lines());
        ASSERT_EQ(clean.files.at("C:\\OUT2.TXT").attributes, textio::dos::hidden);

        for (std::size_t call = 0; call < clean.calls.size(); ++call) {
            const std::string& made = clean.calls[call];
            const std::string service = made.substr(0, made.find(' '));
            const std::optional<subject> hit = subject_of(clean, call);
            for (const fault_case& f : faults_of(service)) {
                SCOPED_TRACE(made + " in " + clean.done_for[call] + ": " + f.kind +
                             (w.cut_leaves_bytes ? ", a cut leaving bytes" : "") +
                             (w.with_message ? ", with a message" : ""));
                ASSERT_TRUE(hit) << "a call on no file of the run";
                const std::optional<fate> expected = fate_of(clean, call, hit->is);
                ASSERT_TRUE(expected) << "no fate for this call in the table";
                ++points;
                make(w);
                the_dos().planned = f.fault;
                the_dos().planned.call = call + 1;
                const int status = run_on_dos();
                const scripted_dos& ran = the_dos();
                EXPECT_EQ(ran.open_handles(), 0U);
                EXPECT_EQ(ran.files.at("C:\\OUT2.TXT").attributes, textio::dos::hidden);

                // A transfer cut short is taken up again; an error already
                // met the same way changes nothing.
                const bool same_as_clean =
                    f.fault.kind == fault_kind::short_transfer ||
                    (f.fault.kind == fault_kind::no_transfer &&
                     clean.done_for[call].starts_with("cut")) ||
                    (made.starts_with("3Dh/write C:\\OUT") &&
                     clean.done_for[call].starts_with("open_write") &&
                     !before.contains(made.substr(made.find('\\') + 1)) && f.reported == 2) ||
                    (made.starts_with("3Dh C:\\IN6") && f.reported == 2);
                // A missing input that cannot be looked at may be its
                // output for all the run knows.
                const bool unknown_missing = hit->is == role::input && hit->pair == missing_pair &&
                                             clean.done_for[call].starts_with("glance") &&
                                             f.fault.error == 83;
                const fate effect = same_as_clean     ? fate::harmless
                                    : unknown_missing ? fate::unknown_file
                                                      : *expected;
                if (effect == fate::harmless) {
                    EXPECT_EQ(status, clean_status);
                    EXPECT_EQ(ran.standard_output, clean.standard_output);
                    EXPECT_EQ(ran.standard_error, clean.standard_error);
                    EXPECT_EQ(ran.contents(), clean.contents());
                    continue;
                }
                if (hit->is == role::console || hit->is == role::errors) {
                    const std::string& got =
                        hit->is == role::console ? ran.standard_output : ran.standard_error;
                    const std::string& whole =
                        hit->is == role::console ? clean.standard_output : clean.standard_error;
                    EXPECT_EQ(whole.substr(0, got.size()), got);
                    if (effect == fate::refused) {
                        EXPECT_EQ(got, "");
                    }
                    // Standard output closed from the start fails nothing
                    // where there was nothing to say.
                    const bool lost_words = hit->is == role::console && effect == fate::broken;
                    EXPECT_EQ(status, lost_words ? 1 : clean_status);
                    EXPECT_EQ(ran.contents(), clean.contents());
                    continue;
                }
                // The pairs that ran before a failed read of the list.
                std::size_t pairs_run = w.pair_count();
                if (hit->is == role::list && effect == fate::broken) {
                    pairs_run = 0;
                    for (std::size_t i = 0; i < call; ++i) {
                        for (std::size_t p = 0; p < w.pair_count(); ++p) {
                            if (clean.calls[i] == "3Dh " + std::string(pairs[p].in_true) &&
                                clean.done_for[i].starts_with("open_read"))
                                pairs_run = std::max(pairs_run, p + 1);
                        }
                    }
                }
                const expectation e =
                    expect(w, before, clean.contents(), *hit, effect,
                           f.reported != 0 ? words_of(f.reported) : "", pairs_run);
                EXPECT_EQ(status, e.output.empty() ? 0 : 1);
                EXPECT_EQ(ran.standard_output, e.output);
                for (const std::string& line : e.reasons)
                    EXPECT_NE(ran.standard_error.find(line), std::string::npos)
                        << line << " is not in\n"
                        << ran.standard_error;
                files after = ran.contents();
                if (e.partial_pair < std::size(pairs)) {
                    const std::string out = std::string(pairs[e.partial_pair].out_true).substr(3);
                    const std::string whole = e.after.at(out);
                    ASSERT_TRUE(after.contains(out));
                    if (!before.contains(out) || after[out] != before.at(out)) {
                        EXPECT_EQ(whole.substr(0, after[out].size()), after[out]);
                    }
                    after[out] = whole;
                }
                EXPECT_EQ(after, e.after);
            }
        }
    }
    std::printf("DOS fault points run: %zu\n", points);
}

bool changes_a_file(const std::string& call) {
    return call.starts_with("3Dh/write") || call.starts_with("3Ch") || call.starts_with("46h") ||
           (call.starts_with("40h") && !call.ends_with(" output") && !call.ends_with(" errors"));
}

// A dry run under every fault of every service it calls changes no file,
// calls no service that could, leaves no handle open, and reports the file
// that the fault struck, if any, by one of the run's own messages.
TEST(dos_layer, a_dry_run_under_every_fault_changes_nothing) {
    std::size_t points = 0;
    for (const world w : {world{false, false}, world{false, true}}) {
        make(w);
        const files before = the_dos().contents();
        run_on_dos(run_mode::dry_run);
        const scripted_dos clean = the_dos();
        for (std::size_t call = 0; call < clean.calls.size(); ++call) {
            const std::string& made = clean.calls[call];
            for (const fault_case& f : faults_of(made.substr(0, made.find(' ')))) {
                SCOPED_TRACE(made + " in " + clean.done_for[call] + ": " + f.kind);
                ++points;
                make(w);
                the_dos().planned = f.fault;
                the_dos().planned.call = call + 1;
                const int status = run_on_dos(run_mode::dry_run);
                const scripted_dos& dry = the_dos();
                EXPECT_EQ(dry.contents(), before);
                EXPECT_EQ(dry.open_handles(), 0U);
                for (const std::string& service : dry.calls)
                    EXPECT_FALSE(changes_a_file(service)) << service;
                if (dry.standard_output != clean.standard_output) {
                    EXPECT_EQ(status, 1);
                }
            }
        }
    }
    std::printf("DOS dry-run fault points run: %zu\n", points);
}

// What DOS itself decides, run on the scripted DOS and dry run there: the
// messages, their reasons, the files left, and, for a dry run, that no
// service that changes a file is ever called.
struct dos_case {
    const char* title;
    const char* list;
    std::vector<std::pair<std::string, std::string>> given;  // name, bytes
    std::vector<std::pair<std::string, std::uint16_t>> attributes;
    std::vector<std::string> directories;
    const char* output;                // standard output of the run
    const char* dry_output;            // and of the dry run
    std::vector<std::string> reasons;  // lines standard error holds in both
    files after;                       // the files the run leaves
    std::vector<std::uint16_t> closed_standard_handles{};
};

// clang-format off
const dos_case dos_cases[] = {
    {"printers read as inputs are refused, never read",
     "L\r\nprn a.txt\r\nlpt1.txt b.txt\r\n", {}, {}, {},
     "prn Not Found\r\nlpt1.txt Not Found\r\n",
     "prn Not Found\r\na.txt would be left empty\r\nlpt1.txt Not Found\r\nb.txt would be left empty\r\n",
     {"LSTAMP: prn: Access denied\r\n", "LSTAMP: lpt1.txt: Access denied\r\n"},
     {{"A.TXT", ""}, {"B.TXT", ""}}},
    {"a read-only output is kept with its attribute",
     "L\r\nin.txt out.txt\r\n", {{"IN.TXT", "new\r\n"}, {"OUT.TXT", "kept"}}, {{"OUT.TXT", 0x01}}, {},
     "out.txt Cannot be Written\r\n", "out.txt Cannot be Written\r\n",
     {"LSTAMP: out.txt: Access denied\r\n"},
     {{"IN.TXT", "new\r\n"}, {"OUT.TXT", "kept"}}},
    {"a hidden and a system output are stamped and keep their attributes",
     "L\r\nin.txt hid.txt\r\nin.txt sys.txt\r\n",
     {{"IN.TXT", "new\r\n"}, {"HID.TXT", "old bytes"}, {"SYS.TXT", "old bytes"}},
     {{"HID.TXT", 0x02}, {"SYS.TXT", 0x04}}, {},
     "", "in.txt -> hid.txt\r\nin.txt -> sys.txt\r\n", {},
     {{"IN.TXT", "new\r\n"}, {"HID.TXT", "L\r\nnew\r\n"}, {"SYS.TXT", "L\r\nnew\r\n"}}},
    {"a directory is neither an input nor an output",
     "L\r\nsub out.txt\r\nin.txt sub\r\n", {{"IN.TXT", "x"}}, {}, {"C:\\SUB"},
     "sub Not Found\r\nsub Cannot be Written\r\n",
     "sub Not Found\r\nout.txt would be left empty\r\nsub Cannot be Written\r\n",
     {"LSTAMP: sub: Access denied\r\n"},
     {{"IN.TXT", "x"}, {"OUT.TXT", ""}}},
    {"a missing directory and a missing drive",
     "L\r\nin.txt nodir\\out.txt\r\nin.txt q:out.txt\r\n", {{"IN.TXT", "x"}}, {}, {},
     "nodir\\out.txt Cannot be Written\r\nq:out.txt Cannot be Written\r\n",
     "nodir\\out.txt Cannot be Written\r\nq:out.txt Cannot be Written\r\n",
     {"LSTAMP: nodir\\out.txt: Path not found\r\n", "LSTAMP: q:out.txt: Invalid drive\r\n"},
     {{"IN.TXT", "x"}}},
    {"wildcards match no file, and none is made of them",
     "L\r\nin?.txt out.txt\r\nin1.txt out*.txt\r\n", {{"IN1.TXT", "x"}}, {}, {},
     "in?.txt Not Found\r\nout*.txt Cannot be Written\r\n",
     "in?.txt Not Found\r\nout.txt would be left empty\r\nout*.txt Cannot be Written\r\n",
     {"LSTAMP: in?.txt: File not found\r\n"},
     {{"IN1.TXT", "x"}, {"OUT.TXT", ""}}},
    {"a missing input's output that held bytes is emptied, and says so",
     "L\r\ngone.txt hid.txt\r\n", {{"HID.TXT", "old bytes"}}, {{"HID.TXT", 0x02}}, {},
     "gone.txt Not Found\r\n", "gone.txt Not Found\r\nhid.txt would be left empty\r\n",
     {"LSTAMP: gone.txt: File not found\r\n"},
     {{"HID.TXT", ""}}},
    {"a closed standard error takes no line",
     "L\r\ngone.txt out.txt\r\n", {}, {}, {},
     "gone.txt Not Found\r\n", "gone.txt Not Found\r\nout.txt would be left empty\r\n", {},
     {{"OUT.TXT", ""}}, {2}},
    {"a closed standard output takes no message",
     "L\r\ngone.txt out.txt\r\n", {}, {}, {},
     "", "", {"LSTAMP: gone.txt: File not found\r\n"},
     {{"OUT.TXT", ""}}, {1}},
};
// clang-format on

void make(const dos_case& c) {
    the_dos() = scripted_dos{};
    the_dos().add("SPECFIL.LST", c.list);
    for (const auto& [name, bytes] : c.given) the_dos().add(name, bytes);
    for (const auto& [name, bits] : c.attributes)
        the_dos().files.at("C:\\" + name).attributes = bits;
    for (const std::string& dir : c.directories) the_dos().directories.insert(dir);
    for (const std::uint16_t handle : c.closed_standard_handles) the_dos().close_standard(handle);
}

TEST(dos_layer, what_dos_decides_a_run_and_a_dry_run_say_alike) {
    for (const dos_case& c : dos_cases) {
        SCOPED_TRACE(c.title);
        make(c);
        const auto attributes_before = the_dos().files;
        run_on_dos();
        const scripted_dos& ran = the_dos();
        EXPECT_EQ(ran.standard_output, c.output);
        for (const std::string& line : c.reasons)
            EXPECT_NE(ran.standard_error.find(line), std::string::npos)
                << line << ran.standard_error;
        const bool errors_closed =
            std::count(c.closed_standard_handles.begin(), c.closed_standard_handles.end(), 2) != 0;
        if (errors_closed) {
            EXPECT_EQ(ran.standard_error, "");
        }
        files after = ran.contents();
        after.erase("SPECFIL.LST");
        EXPECT_EQ(after, c.after);
        for (const auto& [name, was] : attributes_before)
            EXPECT_EQ(ran.files.at(name).attributes, was.attributes) << name;
        EXPECT_EQ(ran.open_handles(), 0U);
        for (const std::string& call : ran.calls) {
            EXPECT_FALSE(call.starts_with("3Fh C:/PRN") || call.starts_with("3Fh C:/LPT")) << call;
            EXPECT_FALSE(errors_closed && call.starts_with("40h errors"));
        }

        make(c);
        const files before = the_dos().contents();
        run_on_dos(run_mode::dry_run);
        const scripted_dos& dry = the_dos();
        EXPECT_EQ(dry.standard_output, c.dry_output);
        for (const std::string& line : c.reasons)
            EXPECT_NE(dry.standard_error.find(line), std::string::npos)
                << line << dry.standard_error;
        EXPECT_EQ(dry.contents(), before);
        EXPECT_EQ(dry.open_handles(), 0U);
        for (const std::string& call : dry.calls) EXPECT_FALSE(changes_a_file(call)) << call;
    }
}

}  // namespace
}  // namespace layerstamp
