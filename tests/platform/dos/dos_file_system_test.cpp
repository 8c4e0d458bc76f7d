// The DOS file system over a scripted DOS: every service that a run calls
// made to fail in turn, in each way DOS fails it, and what each failure
// must leave, in literal messages and files, from one table of fates.
#include "platform/open_file.h"
#include "run.h"
#include "scripted_dos.h"
#include "support/layer_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The line that the start-up's Ctrl-C handler writes (start.S).
extern "C" {
extern char interruption_line[200];
extern volatile std::uint16_t interruption_length;
}

namespace layerstamp {
namespace {

using sweep::fate;
using sweep::fate_row;
using sweep::files;
using sweep::role;
using sweep::world;
using testing::scripted_dos;
using testing::the_dos;
using fault_kind = scripted_dos::fault_kind;

int run_on_dos(run_mode mode = run_mode::stamp) {
    const auto tell = [](const std::string& call) { the_dos().doing = call; };
    sweep::told_file_system fs(platform::system_file_system(), tell);
    error_lines errors(fs);
    return run(fs, errors, {mode, true});
}

const sweep::spelling dos_names{
    "C:\\SPECFIL.LST", "C:/NUL",
    [](std::string_view listed) { return "C:\\" + sweep::key_of(listed); }, "LSTAMP"};

// The sweep's run on a DOS of its own; its second output is hidden. Where
// a truncation leaves bytes, as DOSBox's on a FAT image, handles are given
// from the top, so that the file made anew has another handle, which is
// moved onto the old one (46h).
void make(const world& w) {
    the_dos() = scripted_dos{};
    the_dos().truncation_leaves_bytes = w.truncation_leaves_bytes;
    the_dos().handles_from_the_top = w.truncation_leaves_bytes;
    the_dos().add("SPECFIL.LST", sweep::list_of(w));
    for (const auto& [name, bytes] : sweep::files_of_world()) the_dos().add(name, bytes);
    the_dos().files.at("C:\\OUT2.TXT").attributes = platform::dos::hidden;
}

// What DOS's manuals call each error.
std::string words_of(std::uint16_t code) {
    static const std::map<std::uint16_t, std::string> words = {
        {2, "File not found"},   {3, "Path not found"},     {4, "Too many open files"},
        {5, "Access denied"},    {6, "Invalid handle"},     {19, "Disk is write-protected"},
        {21, "Drive not ready"}, {23, "Data error"},        {29, "Write fault"},
        {30, "Read fault"},      {32, "Sharing violation"}, {39, "Disk full"},
    };
    return words.at(code);
}

using fault_case = sweep::fault_case<scripted_dos::fault>;

// The faults of each service, the fate table's column their error (83: the
// critical error handler failed the call) and the words those of the code
// the run gives, the cause of a critical error's.
std::vector<fault_case> faults_of(std::string_view service) {
    const auto error = [](const char* kind, std::uint16_t code, std::uint16_t cause = 0) {
        return fault_case{
            kind, {0, fault_kind::error, code, cause}, code, words_of(cause != 0 ? cause : code)};
    };
    const fault_case not_ready = error("drive not ready (critical error)", 83, 21);
    const fault_case short_transfer{"short", {0, fault_kind::short_transfer}, 0, "", true};
    if (service.starts_with("3Dh") || service == "3Ch") {
        return {error("file not found", 2),
                error("path not found", 3),
                error("too many open files", 4),
                error("access denied", 5),
                error("sharing violation", 32),
                not_ready,
                error("write-protected (critical error)", 83, 19)};
    }
    if (service == "3Fh")
        return {error("read fault", 30), error("data error (a bad sector)", 23), not_ready,
                short_transfer};
    if (service == "40h") {
        return {error("write fault", 29),
                error("write-protected (critical error)", 83, 19),
                error("access denied", 5),
                short_transfer,
                {"disk full", {0, fault_kind::no_transfer}, 39, words_of(39)}};
    }
    if (service == "3Eh" || service.starts_with("42h"))
        return {error("invalid handle", 6), not_ready};
    if (service == "43h") return {error("file not found", 2), error("access denied", 5)};
    if (service == "4400h") return {error("invalid handle", 6)};
    if (service == "46h") return {error("too many open files", 4)};
    if (service == "60h") return {error("path not found", 3)};
    if (service == "4Eh") return {error("path not found", 3), not_ready};
    // Parsed only in a dry run, which gives no words of its own for it.
    if (service == "29h")
        return {{"a name it does not take", {0, fault_kind::error, 0xFF}, 0xFF, "", false}};
    return {};
}

// clang-format off
constexpr fate_row fates[] = {
    // The list is opened again under its name in capitals.
    {role::list, "open_read", "3Dh", 0, fate::harmless},
    {role::list, "open_read", "4400h", 0, fate::harmless},
    // Which file it is, its true name tells, when it is asked for; one not
    // learnt is asked for again for the next pair.
    {role::list, "identify", "60h", 0, fate::unknown_for_its_pair},
    {role::list, "read", "3Fh", 0, fate::broken},
    {role::list, "close", "3Eh", 0, fate::broken},
    // An input is looked at before it is opened; the open decides. A look
    // that the critical error handler failed leaves a missing input
    // unknown, which may be its output.
    {role::input, "look", "", 0, fate::unknown_if_missing, 83},
    {role::input, "look", "", 0, fate::harmless},
    {role::input, "open_read", "3Dh", 0, fate::refused},
    {role::input, "open_read", "4400h", 0, fate::refused},
    {role::input, "identify", "60h", 0, fate::unknown_file},
    // A device's true name only tells a printer, which NUL is not.
    {role::input, "open_read", "60h", 0, fate::harmless, 0, fate_row::only::device},
    {role::input, "read", "3Fh", 0, fate::broken},
    {role::input, "close", "3Eh", 0, fate::broken},
    // An output's attributes, device information and size only inform.
    {role::output, "open_write", "43h", 0, fate::harmless},
    // A new output's open that finds no file meets what the clean run met.
    {role::output, "open_write", "3Dh/write", 0, fate::harmless, 2, fate_row::only::new_output},
    {role::output, "open_write", "3Dh/write", 0, fate::refused},
    {role::output, "open_write", "3Ch", 0, fate::refused},
    {role::output, "open_write", "4400h", 0, fate::harmless},
    {role::output, "open_write", "60h", 0, fate::unknown_file},
    {role::output, "open_write", "42h/end", 0, fate::harmless},
    {role::output, "open_write", "42h/start", 0, fate::harmless},
    // The truncation: to the start, a write of nothing, and its size asked; where
    // that leaves bytes, the file made anew with its attributes, and its
    // size asked again.
    {role::output, "truncate", "42h/start", 1, fate::refused},
    // Its write of nothing moves nothing, as a full disk's write does.
    {role::output, "truncate", "40h", 0, fate::harmless, 39},
    {role::output, "truncate", "40h", 0, fate::refused},
    {role::output, "truncate", "42h/end", 0, fate::broken},
    {role::output, "truncate", "42h/start", 0, fate::harmless},
    {role::output, "truncate", "43h", 0, fate::refused},
    {role::output, "truncate", "3Eh", 0, fate::harmless},
    {role::output, "truncate", "3Ch", 0, fate::refused},
    {role::output, "truncate", "46h", 0, fate::broken},
    {role::output, "write", "40h", 0, fate::broken},
    {role::output, "close", "3Eh", 0, fate::broken},
    {role::console, "standard_output", "4400h", 0, fate::refused},
    {role::console, "write", "40h", 0, fate::broken},
    {role::console, "close", "3Eh", 0, fate::broken},
    {role::errors, "standard_error", "4400h", 0, fate::refused},
    {role::errors, "write", "40h", 0, fate::broken},
};
// clang-format on

bool changes_a_file(const std::string& call) {
    return call.starts_with("3Dh/write") || call.starts_with("3Ch") || call.starts_with("46h") ||
           (call.starts_with("40h") && !call.ends_with(" output") && !call.ends_with(" errors"));
}

// The DOS layer as the one sweep drives it.
struct dos_layer {
    static scripted_dos& current() { return the_dos(); }
    static void make(const world& w) { layerstamp::make(w); }
    static int run(run_mode mode) { return run_on_dos(mode); }
    static inline const sweep::spelling names = dos_names;
    static constexpr std::string_view read_service = "3Fh";
    static std::vector<fault_case> faults_of(std::string_view service) {
        return layerstamp::faults_of(service);
    }
    static std::string clean_errors(const world& w) {
        return w.with_message ? "LSTAMP: in6.txt: File not found\r\n"
                                "LSTAMP: out6.txt: emptied: its input 'in6.txt' was not found\r\n"
                                "LSTAMP: 5 pairs stamped, 1 input not found\r\n"
                              : "LSTAMP: 5 pairs stamped\r\n";
    }
    // No run goes on and on or leaves a handle open, and the hidden output
    // stays hidden, whatever became of it.
    static void check(const scripted_dos& dos) {
        EXPECT_FALSE(dos.runaway);
        EXPECT_EQ(dos.open_handles(), 0U);
        EXPECT_EQ(dos.files.at("C:\\OUT2.TXT").attributes, platform::dos::hidden);
    }
    static bool changes_a_file(const std::string& call) { return layerstamp::changes_a_file(call); }
    static void foreseen(const sweep::call_log&, std::size_t, const fault_case&,
                         const scripted_dos&) {}
};

TEST(dos_layer, every_service_of_a_run_fails_in_every_way_dos_fails_it) {
    sweep::every_call_fails<dos_layer>(
        {world{false, false}, world{true, false}, world{false, true}, world{true, true}}, fates,
        "DOS");
}

// A dry run under every fault of every service it calls changes no file,
// calls no service that could, leaves no handle open, and says why.
TEST(dos_layer, a_dry_run_under_every_fault_changes_nothing) {
    sweep::dry_run_changes_nothing<dos_layer>({world{false}, world{true}}, "DOS");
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
    bool drive_takes_any_name = false;           // as DOSBox-X's drive of a host directory
    bool finds_no_more_files = false;            // find first answers 12h for a missing name
    std::vector<std::string> held_by_another{};  // open in another program, under SHARE
};

// clang-format off
const dos_case dos_cases[] = {
    {"printers read as inputs are refused, never read; LPT4 is no printer",
     "L\r\nprn a.txt\r\nlpt1.txt b.txt\r\nlpt2 c.txt\r\nlpt3 d.txt\r\nlpt3.txt e.txt\r\n"
     "lpt4 f.txt\r\n", {}, {}, {},
     "prn Not Found\r\nlpt1.txt Not Found\r\nlpt2 Not Found\r\nlpt3 Not Found\r\n"
     "lpt3.txt Not Found\r\nlpt4 Not Found\r\n",
     "prn Not Found\r\na.txt would be left empty\r\nlpt1.txt Not Found\r\nb.txt would be left empty\r\n"
     "lpt2 Not Found\r\nc.txt would be left empty\r\nlpt3 Not Found\r\nd.txt would be left empty\r\n"
     "lpt3.txt Not Found\r\ne.txt would be left empty\r\nlpt4 Not Found\r\n"
     "f.txt would be left empty\r\n",
     {"LSTAMP: prn: Access denied\r\n", "LSTAMP: lpt1.txt: Access denied\r\n",
      "LSTAMP: lpt2: Access denied\r\n", "LSTAMP: lpt3: Access denied\r\n",
      "LSTAMP: lpt3.txt: Access denied\r\n", "LSTAMP: lpt4: File not found\r\n"},
     {{"A.TXT", ""}, {"B.TXT", ""}, {"C.TXT", ""}, {"D.TXT", ""}, {"E.TXT", ""}, {"F.TXT", ""}}},
    {"find first answering no more files for a missing name: a new file, and a missing input",
     "L\r\nin.txt new.txt\r\nmissing.txt new2.txt\r\n", {{"IN.TXT", "in\r\n"}}, {}, {},
     "missing.txt Not Found\r\n",
     "in.txt -> new.txt\r\nmissing.txt Not Found\r\nnew2.txt would be left empty\r\n",
     {"LSTAMP: missing.txt: "},
     {{"IN.TXT", "in\r\n"}, {"NEW.TXT", "L\r\nin\r\n"}, {"NEW2.TXT", ""}}, {}, false, true},
    {"a directory as an input, and its output read-only: both are said",
     "L\r\nsub ro.txt\r\n", {{"RO.TXT", "kept"}}, {{"RO.TXT", 0x01}}, {"C:\\SUB"},
     "sub Not Found\r\nro.txt Cannot be Written\r\n",
     "sub Not Found\r\nro.txt Cannot be Written\r\n",
     {"LSTAMP: sub: Access denied\r\n", "LSTAMP: ro.txt: Access denied\r\n"},
     {{"RO.TXT", "kept"}}},
    {"a last part of dots alone names a directory, whose dots stay",
     "L\r\nin.txt sub\\.\r\nin.txt sub\\..\r\n", {{"IN.TXT", "in\r\n"}}, {}, {"C:\\SUB"},
     "sub\\. Cannot be Written\r\nsub\\.. Cannot be Written\r\n",
     "sub\\. Cannot be Written\r\nsub\\.. Cannot be Written\r\n", {},
     {{"IN.TXT", "in\r\n"}}},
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
     {"LSTAMP: in?.txt: File not found\r\n", "LSTAMP: out*.txt: File not found\r\n"},
     {{"IN1.TXT", "x"}, {"OUT.TXT", ""}}},
    {"a missing input's output that held bytes is emptied, and says so",
     "L\r\ngone.txt hid.txt\r\n", {{"HID.TXT", "old bytes"}}, {{"HID.TXT", 0x02}}, {},
     "gone.txt Not Found\r\n", "gone.txt Not Found\r\nhid.txt would be left empty\r\n",
     {"LSTAMP: gone.txt: File not found\r\n", "emptied: its input 'gone.txt' was not found\r\n"},
     {{"HID.TXT", ""}}},
    {"a file made by one pair is the input of a later one, under another spelling",
     "L\r\nin.txt made.txt\r\n.\\MADE.TXT again.txt\r\n", {{"IN.TXT", "new\r\n"}}, {}, {},
     "", "in.txt -> made.txt\r\n.\\MADE.TXT -> again.txt\r\n", {},
     {{"IN.TXT", "new\r\n"}, {"MADE.TXT", "L\r\nnew\r\n"}, {"AGAIN.TXT", "L\r\nL\r\nnew\r\n"}}},
    {"a drive's root is no output",
     "L\r\nin.txt c:\\\r\n", {{"IN.TXT", "new\r\n"}}, {}, {},
     "c:\\ Cannot be Written\r\n", "c:\\ Cannot be Written\r\n", {"LSTAMP: c:\\: Access denied\r\n"},
     {{"IN.TXT", "new\r\n"}}},
    {"a serial port and the null device are read as what they give, no printer",
     "L\r\ncom1 a.txt\r\nnul b.txt\r\n", {}, {}, {},
     "", "com1 -> a.txt\r\nnul -> b.txt\r\n", {},
     {{"A.TXT", "L\r\n"}, {"B.TXT", "L\r\n"}}},
    // What no look foresees: the dry run says what the run would do but
    // for the other program.
    {"files another program holds open under SHARE are neither read nor written",
     "L\r\nheld.txt a.txt\r\nin.txt held.txt\r\n", {{"IN.TXT", "x"}, {"HELD.TXT", "other's"}}, {},
     {}, "held.txt Not Found\r\nheld.txt Cannot be Written\r\n",
     "held.txt -> a.txt\r\nin.txt -> held.txt\r\n",
     {}, {{"IN.TXT", "x"}, {"HELD.TXT", "other's"}, {"A.TXT", ""}}, {}, false, false,
     {"HELD.TXT"}},
    {"a device is found in a directory that exists, and in a missing one the path is not",
     "L\r\nsub\\nul a.txt\r\nnodir\\nul b.txt\r\nin.txt nodir\\nul\r\n", {{"IN.TXT", "x"}}, {},
     {"C:\\SUB"}, "nodir\\nul Not Found\r\nnodir\\nul Cannot be Written\r\n",
     "sub\\nul -> a.txt\r\nnodir\\nul Not Found\r\nb.txt would be left empty\r\n"
     "nodir\\nul Cannot be Written\r\n",
     {"LSTAMP: nodir\\nul: Path not found\r\n"},
     {{"IN.TXT", "x"}, {"A.TXT", "L\r\n"}, {"B.TXT", ""}}},
    {"a character DOS takes in no name",
     "L\r\nbad|in.txt out.txt\r\nin.txt bad|out.txt\r\n", {{"IN.TXT", "x"}}, {}, {},
     "bad|in.txt Not Found\r\nbad|out.txt Cannot be Written\r\n",
     "bad|in.txt Not Found\r\nout.txt would be left empty\r\nbad|out.txt Cannot be Written\r\n",
     {"LSTAMP: bad|in.txt: File not found\r\n", "LSTAMP: bad|out.txt: File not found\r\n"},
     {{"IN.TXT", "x"}, {"OUT.TXT", ""}}},
    // The console is a terminal: a control byte of a name is shown escaped.
    {"a character no DOS name holds, on a drive that would take it",
     "L\r\nbad|in.txt out.txt\r\nin.txt bad|out.txt\r\nin.txt a\x01.txt\r\nin.txt a;b\r\n"
     "in.txt a:b\r\n", {{"IN.TXT", "x"}, {"BAD|IN.TXT", "never read"}}, {}, {},
     "bad|in.txt Not Found\r\nbad|out.txt Cannot be Written\r\na<01>.txt Cannot be Written\r\n"
     "a;b Cannot be Written\r\na:b Cannot be Written\r\n",
     "bad|in.txt Not Found\r\nout.txt would be left empty\r\nbad|out.txt Cannot be Written\r\n"
     "a<01>.txt Cannot be Written\r\na;b Cannot be Written\r\na:b Cannot be Written\r\n",
     {"LSTAMP: bad|in.txt: File not found\r\n", "LSTAMP: bad|out.txt: File not found\r\n"},
     {{"IN.TXT", "x"}, {"BAD|IN.TXT", "never read"}, {"OUT.TXT", ""}}, {}, true},
    {"an input in a missing directory",
     "L\r\nnodir\\in.txt out.txt\r\n", {}, {}, {},
     "nodir\\in.txt Not Found\r\n", "nodir\\in.txt Not Found\r\nout.txt would be left empty\r\n",
     {"LSTAMP: nodir\\in.txt: Path not found\r\n"},
     {{"OUT.TXT", ""}}},
    {"names in another case are one file",
     "L\r\nin.txt IN.TXT\r\n", {{"IN.TXT", "x"}}, {}, {},
     "IN.TXT Cannot be Written\r\n", "IN.TXT Cannot be Written\r\n",
     {"LSTAMP: IN.TXT: is the pair's own input, left as it was\r\n"},
     {{"IN.TXT", "x"}}},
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
    the_dos().takes_any_name = c.drive_takes_any_name;
    the_dos().finds_no_more_files = c.finds_no_more_files;
    the_dos().add("SPECFIL.LST", c.list);
    for (const auto& [name, bytes] : c.given) the_dos().add(name, bytes);
    for (const auto& [name, bits] : c.attributes)
        the_dos().files.at("C:\\" + name).attributes = bits;
    for (const std::string& dir : c.directories) the_dos().directories.insert(dir);
    for (const std::uint16_t handle : c.closed_standard_handles) the_dos().close_standard(handle);
    for (const std::string& name : c.held_by_another)
        the_dos().files.at("C:\\" + name).held_by_another = true;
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

// A file seeks; a device (the console, a serial port) has no place, which
// DOS would move without effect.
TEST(dos_layer, a_file_seeks_and_a_device_cannot) {
    the_dos() = scripted_dos{};
    the_dos().add("LIST.TXT", "abcdef");
    platform::file_system& fs = platform::system_file_system();
    for (const char* name : {"list.txt", "con"}) {
        SCOPED_TRACE(name);
        const platform::open_result opened = fs.open_read(name);
        ASSERT_TRUE(opened.ok());
        platform::open_file opened_file(fs, opened.handle);
        const bool file = std::string_view(name) == "list.txt";
        EXPECT_EQ(opened_file.seek(2).ok(), file);
        if (file) {
            std::array<char, 8> into{};
            EXPECT_EQ(opened_file.read(into).count, 4U);
            EXPECT_EQ(std::string(into.data(), 4), "cdef");
        }
        EXPECT_TRUE(opened_file.close().ok());
    }
}

// What the start-up's Ctrl-C handler writes before the program ends with
// ERRORLEVEL 3: the line of the output being written, or nothing.
TEST(dos_layer, an_interruption_writes_the_line_the_run_left_for_it) {
    constexpr std::string_view line = "LSTAMP: TOP.OUT: left partial: interrupted\r\n";
    platform::system_file_system().say_if_interrupted(line);
    EXPECT_EQ(std::string_view(interruption_line, interruption_length), line);
    platform::system_file_system().say_if_interrupted({});
    EXPECT_EQ(interruption_length, 0U);
}

// Where a truncation leaves bytes (DOSBox on a FAT image), an output is
// made anew under its name, and where DOS gives the new file another
// handle, it is moved onto the old one's number (46h): no handle is left
// open, however many outputs are made so, and each is whole.
TEST(dos_layer, outputs_made_anew_under_another_handle_leave_none_open) {
    the_dos() = scripted_dos{};
    the_dos().truncation_leaves_bytes = true;
    the_dos().handles_from_the_top = true;
    std::string list = "L";
    for (int i = 0; i < 30; ++i) {
        const std::string out = "OUT" + std::to_string(i) + ".TXT";
        list += " IN.TXT " + out;
        the_dos().add(out, "old bytes, longer than the stamp");
    }
    the_dos().add("SPECFIL.LST", list);
    the_dos().add("IN.TXT", "in\r\n");
    EXPECT_EQ(run_on_dos(), 0) << the_dos().standard_output;
    const files after = the_dos().contents();
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(after.at("OUT" + std::to_string(i) + ".TXT"), "L\r\nin\r\n") << i;
    EXPECT_EQ(the_dos().open_handles(), 0U);
    EXPECT_NE(std::count_if(the_dos().calls.begin(), the_dos().calls.end(),
                            [](const std::string& call) { return call.starts_with("46h"); }),
              0);
}

// A list longer than its 512-byte load is counted, then read again from
// its start: a first seek (42h) to where it is finds that it can, a second
// takes it back. Where the first fails, the list runs unchecked; where the
// second does, no pair runs.
TEST(dos_layer, a_list_longer_than_its_load_is_read_twice_by_a_seek) {
    const std::string list = "L IN.TXT OUT.TXT" + std::string(600, ' ') + "IN.TXT OUT2.TXT";
    const auto make_list = [](const std::string& words) {
        the_dos() = scripted_dos{};
        the_dos().add("SPECFIL.LST", words);
        the_dos().add("IN.TXT", "in\r\n");
    };
    make_list(list);
    EXPECT_EQ(run_on_dos(), 0);
    EXPECT_EQ(the_dos().contents().at("OUT2.TXT"), "L\r\nin\r\n");
    std::vector<std::size_t> seeks;
    for (std::size_t i = 0; i < the_dos().calls.size(); ++i)
        if (the_dos().calls[i].starts_with("42h/start")) seeks.push_back(i + 1);
    ASSERT_EQ(seeks.size(), 2U);

    make_list(list + " LONE.TXT");
    EXPECT_EQ(run_on_dos(), 2);
    EXPECT_EQ(the_dos().standard_output, "LONE.TXT Has No Output Name\r\n");
    EXPECT_EQ(the_dos().contents().count("OUT.TXT"), 0U);

    make_list(list);
    the_dos().planned = {seeks[0], fault_kind::error, 6};
    EXPECT_EQ(run_on_dos(), 0);
    EXPECT_NE(the_dos().standard_error.find("was not checked"), std::string::npos)
        << the_dos().standard_error;
    EXPECT_EQ(the_dos().contents().at("OUT2.TXT"), "L\r\nin\r\n");

    make_list(list);
    the_dos().planned = {seeks[1], fault_kind::error, 6};
    EXPECT_EQ(run_on_dos(), 1);
    EXPECT_EQ(the_dos().standard_output, "SPECFIL.LST Cannot be Read\r\n");
    EXPECT_EQ(the_dos().contents().count("OUT.TXT"), 0U);
    EXPECT_EQ(the_dos().open_handles(), 0U);
}

// A dry run that would make more files than its table holds (32 on DOS)
// still says what the run does, of the files past the table too, and
// that a missing input it takes as made may not be.
TEST(dos_layer, a_dry_run_past_its_table_of_made_files_says_what_the_run_does) {
    std::string list = "L\r\n";
    std::string arrows;
    for (int k = 1; k <= 34; ++k) {
        list += "in.txt m" + std::to_string(k) + ".txt\r\n";
        arrows += "in.txt -> m" + std::to_string(k) + ".txt\r\n";
    }
    list += "m34.txt again.txt\r\nm1.txt m34.txt\r\n";
    arrows += "m34.txt -> again.txt\r\nm1.txt -> m34.txt\r\n";
    for (const run_mode mode : {run_mode::dry_run, run_mode::stamp}) {
        the_dos() = scripted_dos{};
        the_dos().add("SPECFIL.LST", list);
        the_dos().add("IN.TXT", "x");
        EXPECT_EQ(run_on_dos(mode), 0);
        EXPECT_EQ(the_dos().standard_output, mode == run_mode::dry_run ? arrows : "");
        EXPECT_EQ(the_dos().standard_error,
                  mode == run_mode::dry_run
                      ? "LSTAMP: m34.txt: may be Not Found: a dry run lost track of the files "
                        "earlier pairs make, and takes it as one of them\r\n"
                        "LSTAMP: 36 pairs would be stamped\r\n"
                      : "LSTAMP: 36 pairs stamped\r\n");
    }
    EXPECT_EQ(the_dos().contents().at("M34.TXT"), "L\r\nL\r\nx");
}

// The current directory that makes "C:\" and its directories, with the
// backslash after them, `length` bytes long: parts of 8 letters.
std::string current_directory_of(std::size_t length) {
    std::string directories;
    for (char letter = 'A'; directories.size() + 4 < length; ++letter) {
        if (!directories.empty()) directories += '\\';
        directories +=
            std::string(std::min<std::size_t>(8, length - 4 - directories.size()), letter);
        the_dos().directories.insert("C:\\" + directories);
    }
    return directories;
}

// In a current directory deep enough that true names pass the 68 bytes an
// id holds whole (a network drive's), files that begin alike stay apart:
// the dry run still finds what earlier pairs make, and the run overwrites
// existing outputs that are none of the files it keeps, and keeps those.
TEST(dos_layer, true_names_past_an_id_s_room_tell_files_apart) {
    const std::string list =
        "L\r\nin.txt new.txt\r\nnew.txt copy.txt\r\nin.txt old.txt\r\n"
        "in.txt .\\in.txt\r\nin.txt specfil.lst\r\n";
    const std::string refused = ".\\in.txt Cannot be Written\r\nspecfil.lst Cannot be Written\r\n";
    const std::string reasons =
        "LSTAMP: .\\in.txt: is the pair's own input, left as it was\r\n"
        "LSTAMP: specfil.lst: is the control list, left as it was\r\n";
    for (const std::size_t length : {60U, 68U, 69U, 100U}) {
        for (const run_mode mode : {run_mode::dry_run, run_mode::stamp}) {
            SCOPED_TRACE(length);
            the_dos() = scripted_dos{};
            const std::string here = current_directory_of(length) + "\\";
            the_dos().current_directory = here.substr(0, here.size() - 1);
            the_dos().add("SPECFIL.LST", list);
            the_dos().add("IN.TXT", "x");
            the_dos().add("OLD.TXT", "old");
            EXPECT_EQ(run_on_dos(mode), 1);
            if (mode == run_mode::dry_run) {
                EXPECT_EQ(
                    the_dos().standard_output,
                    "in.txt -> new.txt\r\nnew.txt -> copy.txt\r\nin.txt -> old.txt\r\n" + refused);
                EXPECT_EQ(the_dos().standard_error,
                          reasons + "LSTAMP: 3 pairs would be stamped, 2 outputs not written\r\n");
                EXPECT_EQ(the_dos().contents().size(), 3U);
            } else {
                EXPECT_EQ(the_dos().standard_output, refused);
                EXPECT_EQ(the_dos().standard_error,
                          reasons + "LSTAMP: 3 pairs stamped, 2 outputs not written\r\n");
                const std::map<std::string, std::string> expected{
                    {here + "SPECFIL.LST", list},
                    {here + "IN.TXT", "x"},
                    {here + "NEW.TXT", "L\r\nx"},
                    {here + "COPY.TXT", "L\r\nL\r\nx"},
                    {here + "OLD.TXT", "L\r\nx"}};
                EXPECT_EQ(the_dos().contents(), expected);
            }
        }
    }
}

// With no list, -v names the spellings tried and the directory, as DOS's
// true name of "." gives it.
TEST(dos_layer, a_missing_list_is_looked_for_in_the_directory_named) {
    the_dos() = scripted_dos{};
    the_dos().directories.insert("C:\\BOARDS");
    the_dos().current_directory = "BOARDS";
    EXPECT_EQ(run_on_dos(), 2);
    EXPECT_EQ(the_dos().standard_output, "SPECFIL.LST not found");
    EXPECT_EQ(the_dos().standard_error,
              "LSTAMP: no specfil.lst or SPECFIL.LST in C:\\BOARDS: File not found\r\n"
              "LSTAMP: 0 pairs stamped\r\n");
}

}  // namespace
}  // namespace layerstamp
