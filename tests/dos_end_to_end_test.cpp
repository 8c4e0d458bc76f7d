// LSTAMP.COM under DOSBox: the end-to-end table that every build passes,
// and what only DOS has: 8.3 names, drive letters, devices, attributes.
// Every run of this file is made in one start of DOSBox (or a few, after
// a run that hung), before the first test looks at its outcome.
#include "dosbox_harness.h"
#include "stamp_cases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace {

using namespace layerstamp::testing;
namespace fs = std::filesystem;

// Why a case of the table cannot run on DOS, if it cannot.
std::optional<std::string> why_not_on_dos(const stamp_case& c) {
    if (c.where == systems::posix) return "a case for POSIX systems";
    // The names a run should produce count as well as those it starts from: a longer one would be
    // cut by DOS and never match the snapshot.
    for (const files* names : {&c.before, &c.changed}) {
        for (const auto& [name, bytes] : *names) {
            if (!fits_dos(name)) return "the name " + name + " is longer than DOS keeps";
        }
    }
    return std::nullopt;
}

// What only DOS has. Names stand as DOS makes them on the host, in
// capitals; HERE stands for the run's directory, "C:\D004".
struct dos_case {
    const char* title;
    files before;
    const char* words;  // after LSTAMP
    // Holds just the files that the run makes or rewrites; all others must stay as they were, so
    // an empty map means that nothing changes.
    files changed;
    // May contain HERE, which is replaced before the comparison.
    std::string console;
    int status;
};

// clang-format off
const dos_case dos_cases[] = {
    {"8.3 truncation makes two names one file: the later pair wins",
     {{"SPECFIL.LST", "L a.txt longfilename.txt b.txt LONGFILE.TXT"}, {"A.TXT", "a\n"}, {"B.TXT", "b\n"}},
     "", {{"LONGFILE.TXT", "L\r\nb\r\n"}}, "", 0},
    {"an output that is its input under another spelling is left alone",
     {{"SPECFIL.LST", "L in.txt IN.TXT in.txt .\\In.Txt in.txt C:in.txt in.txt SUB\\..\\IN.TXT "
                      "in.txt HERE\\IN.TXT longinput.txt LONGINPU.TXT in.txt SPECFIL.LST"},
      {"IN.TXT", "in\n"}, {"LONGINPU.TXT", "long\n"}, {"SUB/KEEP", "k"}},
     "", {},
     "IN.TXT Cannot be Written\r\n.\\In.Txt Cannot be Written\r\nC:in.txt Cannot be Written\r\n"
     "SUB\\..\\IN.TXT Cannot be Written\r\nHERE\\IN.TXT Cannot be Written\r\n"
     "LONGINPU.TXT Cannot be Written\r\nSPECFIL.LST Cannot be Written\r\n", 1},
    {"drive letters and backslashes lead to the files they name",
     {{"SPECFIL.LST", "L C:in.txt sub\\out.txt SUB\\OUT.TXT HERE\\O2.TXT HERE\\SUB\\..\\IN.TXT c:o3"},
      {"IN.TXT", "in\r\n"}, {"SUB/KEEP", "k"}},
     "", {{"SUB/OUT.TXT", "L\r\nin\r\n"}, {"O2.TXT", "L\r\nL\r\nin\r\n"}, {"O3", "L\r\nin\r\n"}},
     "", 0},
    {"NUL, NUL.TXT and CON take an output and make no file; NUL reads as empty",
     {{"SPECFIL.LST", "L in.txt NUL in.txt nul.txt NUL o1 in.txt CON in.txt C:\\NUL"},
      {"IN.TXT", "in\r\n"}},
     "", {{"O1", "L\r\n"}}, "", 0},
    {"a missing drive and a missing directory are reported",
     {{"SPECFIL.LST", "L q:in.txt o1 in.txt q:out.txt in.txt NODIR\\OUT.TXT"}, {"IN.TXT", "in\r\n"}},
     "", {{"O1", ""}},
     "q:in.txt Not Found\r\nq:out.txt Cannot be Written\r\nNODIR\\OUT.TXT Cannot be Written\r\n", 1},
    {"/N is a dry run", {{"SPECFIL.LST", "L in.txt out.txt"}, {"IN.TXT", "in\r\n"}}, "/N", {},
     "in.txt -> out.txt\r\n", 0},
    {"/n and -n are too", {{"SPECFIL.LST", "L in.txt out.txt"}, {"IN.TXT", "in\r\n"}}, "/n -n", {},
     "in.txt -> out.txt\r\n", 0},
    {"an option DOS does not know is refused", {{"SPECFIL.LST", "L in.txt out.txt"}, {"IN.TXT", "in\r\n"}},
     "/X", {}, "", 2},
    {"a word that is no option is ignored", {{"SPECFIL.LST", "L in.txt out.txt"}, {"IN.TXT", "in\r\n"}},
     "OTHER.LST", {{"OUT.TXT", "L\r\nin\r\n"}}, "", 0},
};
// clang-format on

std::string with_here(std::string text, const std::string& here) {
    // The search starts over after each replacement, so `here` must not itself contain "HERE". In
    // run D002, "HERE\O2.TXT" becomes "C:\D002\O2.TXT".
    for (std::size_t at = text.find("HERE"); at != std::string::npos; at = text.find("HERE"))
        text.replace(at, 4, here);
    return text;
}

// The files under a directory, by the names DOS gives them.
files dos_snapshot(const fs::path& dir) {
    files found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // Capitals and forward slashes give keys such as "SUB/KEEP", the form in which the
        // expected files are written.
        const std::string name = upper(fs::relative(entry.path(), dir).generic_string());
        // Directories are recorded too, so one that a run made or removed shows as a difference.
        found[name] = entry.is_directory() ? "<directory>" : dos_read(entry.path());
    }
    return found;
}

// A name with a slash makes its directory as well, which is how "SUB/KEEP" gives a case a SUB to
// work in. The files are written in binary mode so that their line ends reach DOS unchanged.
void make(const fs::path& dir, const files& contents, const fs::path& scratch_dir) {
    fs::create_directories(dir);
    for (const auto& [name, bytes] : contents) {
        const fs::path path = dir / upper(name);
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << with_directory_name(bytes, scratch_dir);
    }
}

// Brings the shared table's names to the form of the snapshot's keys; without it the same file
// would count as two.
files upper_names(const files& contents) {
    files named;
    for (const auto& [name, bytes] : contents) named[upper(name)] = bytes;
    return named;
}

// Index 7 of kind 'R' gives "R007". The letter keeps the real, dry and DOS-only runs in separate
// directories, and the name is short enough for DOS to keep whole.
std::string run_name(char kind, std::size_t index) {
    char name[8];
    std::snprintf(name, sizeof name, "%c%03zu", kind, index);
    return name;
}

// Every run of this file, made once, in as few starts of DOSBox as it takes.
class dos_runs {
public:
    // The first call makes every run, and later calls only read the outcomes. The constructor
    // hands LAYERSTAMP_DOS_PROGRAM on as it finds it, so a test must have checked that it is set
    // before coming here.
    static dos_runs& all() {
        static dos_runs runs;
        return runs;
    }
    fs::path dir(const std::string& name) const { return session_.drive_c() / name; }
    const files& before(const std::string& name) { return before_[name]; }
    const dos_outcome& outcome(const std::string& name) { return session_.outcome(name); }
    int starts() const { return session_.starts(); }

private:
    dos_runs() : root_(fresh_root()), session_(root_, std::getenv("LAYERSTAMP_DOS_PROGRAM")) {
        // Each case of the table is queued twice, as an R run and as an N run with "-n". Both get
        // a directory of their own with the same files, so the dry run never sees what the real
        // one left.
        for (std::size_t i = 0; i < std::size(stamp_cases); ++i) {
            const stamp_case& c = stamp_cases[i];
            // The fixture skips by this same check, so no test asks for the outcome of a run that
            // was not queued.
            if (why_not_on_dos(c)) continue;
            for (const auto& [kind, words] : {std::pair{'R', ""}, {'N', "-n"}}) {
                const std::string name = run_name(kind, i);
                make(dir(name), c.before, dir(name));
                add(name, words);
            }
        }
        for (std::size_t i = 0; i < std::size(dos_cases); ++i) {
            const std::string name = run_name('D', i);
            files before;
            // HERE has to be resolved before the files are written, because LSTAMP.COM reads the
            // list from disk.
            for (const auto& [file, bytes] : dos_cases[i].before)
                before[file] = with_here(bytes, "C:\\" + name);
            make(dir(name), before, dir(name));
            add(name, dos_cases[i].words);
        }
        // All runs must be queued by now, since the tests read only the outcomes that this call
        // brings.
        session_.run_all(120);
    }
    // The overload with an error code keeps a failed removal from throwing out of a destructor.
    ~dos_runs() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    static fs::path fresh_root() {
        // `mkdtemp` overwrites the X's in place, so it needs a string that it may change.
        std::string place = (fs::temp_directory_path() / "layerstamp-dos-XXXXXX").string();
        return ::mkdtemp(place.data());
    }
    // Must come after `make` and before `run_all`: the snapshot taken here is the state that the
    // expected files are built on.
    void add(const std::string& name, const char* words) {
        before_[name] = dos_snapshot(dir(name));
        session_.add({name, "C:\\" + name, words});
    }

    // The root must stay declared before the session, which is constructed from it.
    fs::path root_;
    dosbox_session session_;
    std::map<std::string, files> before_;
};

class dos_table : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        // Comes first because the test bodies call `dos_runs::all()`, which needs the program; a
        // skip here keeps them from running.
        if (std::getenv("LAYERSTAMP_DOS_PROGRAM") == nullptr)
            GTEST_SKIP() << "LAYERSTAMP_DOS_PROGRAM names no LSTAMP.COM";
        if (const auto why = why_not_on_dos(the_case())) GTEST_SKIP() << *why;
    }
    const stamp_case& the_case() const { return stamp_cases[GetParam()]; }
};

// These checks do not stop the test, so the console and files of a run that hung are still
// compared and shown.
void expect_ended(const dos_outcome& outcome) {
    EXPECT_FALSE(outcome.hung) << "LSTAMP.COM never returned to DOS";
    EXPECT_TRUE(outcome.ended) << "the batch never came to this run";
}

TEST_P(dos_table, leaves_exactly_the_expected_files) {
    const stamp_case& c = the_case();
    dos_runs& runs = dos_runs::all();
    const std::string name = run_name('R', GetParam());
    const dos_outcome& outcome = runs.outcome(name);
    expect_ended(outcome);
    // A copy of the files before the run, overlaid with the changed ones. Whole maps are compared
    // at the end, so a stray or missing file fails as surely as wrong bytes do.
    files expected = runs.before(name);
    for (const auto& [file, bytes] : upper_names(c.changed)) expected[file] = bytes;
    EXPECT_EQ(outcome.console, with_directory_name(c.console, runs.dir(name)));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(dos_snapshot(runs.dir(name)), expected);
}

TEST_P(dos_table, a_dry_run_foresees_it_and_changes_nothing) {
    const stamp_case& c = the_case();
    if (!c.judged_alike) GTEST_SKIP() << "a dry run cannot foresee this case";
    dos_runs& runs = dos_runs::all();
    const std::string name = run_name('N', GetParam());
    const dos_outcome& outcome = runs.outcome(name);
    expect_ended(outcome);
    // With the lines special to a dry run taken out, the messages left must be those of the real
    // run.
    EXPECT_EQ(without_dry_run_lines(outcome.console),
              with_directory_name(c.console, runs.dir(name)));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(dos_snapshot(runs.dir(name)), runs.before(name));
    // Each file that the run changed is named by the dry run.
    for (const auto& [file, bytes] : c.changed)
        EXPECT_TRUE(dry_run_names(outcome.console, file)) << file << " in\n" << outcome.console;
}

// Test names may hold only letters, digits and underscores, so each run of other characters
// becomes one underscore, and none leads. Index 3 with the title "a, b" gives "3_a_b". The index
// keeps names apart when two titles share their first 48 characters.
std::string table_case_name(const ::testing::TestParamInfo<std::size_t>& info) {
    std::string name;
    for (const char ch : std::string(stamp_cases[info.param].title)) {
        // `isalnum` is undefined for a negative value, which a plain `char` may hold.
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    return std::to_string(info.index) + "_" + name.substr(0, 48);
}

// The parameter is the index into `stamp_cases`, and `run_name` builds the directory name from the
// same index, so tests and runs stay paired. The range leaves out its upper end.
INSTANTIATE_TEST_SUITE_P(table, dos_table, ::testing::Range<std::size_t>(0, std::size(stamp_cases)),
                         table_case_name);

// Unlike `dos_table`, this needs no check of the case itself, as each row of `dos_cases` is
// queued.
class dos_only : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        if (std::getenv("LAYERSTAMP_DOS_PROGRAM") == nullptr)
            GTEST_SKIP() << "LAYERSTAMP_DOS_PROGRAM names no LSTAMP.COM";
    }
};

TEST_P(dos_only, leaves_exactly_the_expected_files) {
    const dos_case& c = dos_cases[GetParam()];
    SCOPED_TRACE(c.title);
    dos_runs& runs = dos_runs::all();
    const std::string name = run_name('D', GetParam());
    const dos_outcome& outcome = runs.outcome(name);
    expect_ended(outcome);
    files expected = runs.before(name);
    // These names are used as they stand, so the `changed` files of a `dos_case` must be written
    // in capitals.
    for (const auto& [file, bytes] : c.changed) expected[file] = bytes;
    // Uses the same replacement as the list did, so a message quoting a full path matches: in run
    // D001, "HERE\IN.TXT" is expected as "C:\D001\IN.TXT".
    EXPECT_EQ(outcome.console, with_here(c.console, "C:\\" + name));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(dos_snapshot(runs.dir(name)), expected);
}

// These tests are named by index alone; the title reaches a failure message through the trace in
// the test body.
INSTANTIATE_TEST_SUITE_P(cases, dos_only, ::testing::Range<std::size_t>(0, std::size(dos_cases)));

}  // namespace
