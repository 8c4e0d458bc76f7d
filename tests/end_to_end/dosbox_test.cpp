// LSTAMP.COM under DOSBox: the end-to-end table that every build passes,
// and what only DOS has: 8.3 names, drive letters, devices, attributes.
// Every run of this file is made in one start of DOSBox (or a few, after
// a run that hung), before the first test looks at its outcome.
#include "dosbox_harness.h"
#include "stamp_cases.h"
#include "support/text_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

using namespace layerstamp::testing;
namespace fs = std::filesystem;

// Why a case of the table cannot run on DOS, if it cannot.
std::optional<std::string> why_not_on_dos(const stamp_case& c) {
    if (c.where == systems::posix) return "a case for POSIX systems";
    if (c.where == systems::windows) return "a case for Windows";
    for (const files* names : {&c.before, &c.changed}) {
        for (const auto& [name, bytes] : *names) {
            if (!fits_dos(name))
                return "the name " + name + " is no 8.3 name, which DOS would change";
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
    files changed;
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

// The files of examples/ and what it makes, under the 8.3 names they take on DOS.
const std::pair<const char*, const char*> example_names[] = {
    {"stamped-missing.txt", "STMPMISS.TXT"}, {"stamped-crlf.txt", "STMPCRLF.TXT"},
    {"stamped-lf.txt", "STMP-LF.TXT"},       {"readme-lf.txt", "RDME-LF.TXT"},
    {"notes-crlf.txt", "NOTECRLF.TXT"},
};

// Inputs at the edges of the buffers' segments. A load is 31.5 KiB and
// ends at the readers' segment's last byte (offset FFFFh), and the output's
// buffer of the same size ends at the writers' last byte; each row puts
// what is hardest to carry over (a CR, a Ctrl-Z, a CR LF to be made) at
// or across those ends. Run as the tool runs with its segments, and again
// with LOADFIX holding the memory they need, so that the buffers lie in the
// program's own segment, in loads of 2 KiB.
constexpr std::size_t dos_load = 32256;
// Of DOSBox's 632 KiB, LOADFIX leaves 132: the program's 64 and one more
// segment. These runs are made under DOSBox alone: DOSBox-X's emulator
// itself fails in them once a run before took its segments (a RuntimeError
// of its WebAssembly, "null function or function signature mismatch", at
// the list's first read), where the same runs on their own pass.
constexpr int memory_held_kib = 500;

// Text of `size` bytes in lines of `line` bytes, each ended by `end`.
std::string lines_of(std::size_t size, std::size_t line, std::string_view end) {
    std::string text;
    while (text.size() < size) {
        text.append(line - end.size(), static_cast<char>('a' + text.size() % 26));
        text += end;
    }
    text.resize(size);
    return text;
}

struct edge_row {
    const char* title;
    std::string input;
};

const std::vector<edge_row>& edge_rows() {
    static const std::vector<edge_row> rows = [] {
        const std::string lf = lines_of(dos_load, 50, "\n");
        const std::string crlf = lines_of(dos_load, 50, "\r\n");
        return std::vector<edge_row>{
            {"LF text of one load, to the segment's last byte", lf},
            {"LF text one byte past a load", lf + "z"},
            {"a CR as a load's last byte and its LF the next load's first",
             crlf.substr(0, dos_load - 1) + "\r\n" + crlf},
            {"a Ctrl-Z as a load's last byte", lf.substr(0, dos_load - 1) + "\x1a" + "after"},
            {"a Ctrl-Z as the next load's first byte", lf + "\x1a" + "after"},
            // After the header's 3 bytes, the CR of the first LF is the
            // output buffer's last byte, and its LF the next buffer's first.
            {"an LF whose CR is the output's last byte",
             std::string(dos_load - 4, 'x') + "\n" + lf},
            {"an LF whose CR LF ends the output's buffer",
             std::string(dos_load - 5, 'x') + "\n" + lf},
            {"CR LF text over three loads and a part", crlf + crlf + crlf + crlf.substr(0, 17)},
            {"LF text of 8-byte lines over two loads", lines_of(2 * dos_load + 3, 8, "\n")},
        };
    }();
    return rows;
}

// What the stamp of an input is: the header line, then the input's text
// up to its Ctrl-Z, stored with CR LF line ends.
std::string stamp_of(const std::string& input) {
    return "L\r\n" + stored_form(drop_carriage_returns(input.substr(0, input.find('\x1a'))));
}

std::string dos_name_of_example(const std::string& name) {
    for (const auto& [long_name, short_name] : example_names) {
        if (name == long_name) return short_name;
    }
    return name;
}

std::string with_here(std::string text, const std::string& here) {
    for (std::size_t at = text.find("HERE"); at != std::string::npos; at = text.find("HERE"))
        text.replace(at, 4, here);
    return text;
}

// The files under a directory, by the names DOS gives them.
files dos_snapshot(const fs::path& dir) {
    files found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = upper(fs::relative(entry.path(), dir).generic_string());
        found[name] = entry.is_directory() ? "<directory>" : read_file(entry.path());
    }
    return found;
}

void make(const fs::path& dir, const files& contents, const fs::path& scratch_dir) {
    fs::create_directories(dir);
    for (const auto& [name, bytes] : contents) {
        const fs::path path = dir / upper(name);
        fs::create_directories(path.parent_path());
        write_file(path, with_directory_name(bytes, scratch_dir));
    }
}

files upper_names(const files& contents) {
    files named;
    for (const auto& [name, bytes] : contents) named[upper(name)] = bytes;
    return named;
}

std::string run_name(char kind, std::size_t index) {
    char name[8];
    std::snprintf(name, sizeof name, "%c%03zu", kind, index % 1000);
    return name;
}

// Every run of this file, made once, in as few starts of DOSBox as it takes.
class dos_runs {
public:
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
        for (std::size_t i = 0; i < edge_rows().size(); ++i) {
            for (const auto& [kind, held] : {std::pair{'S', 0}, {'O', memory_held_kib}}) {
                if (kind == 'O' && dosbox_session::under_dosbox_x()) continue;
                const std::string name = run_name(kind, i);
                make(dir(name),
                     {{"SPECFIL.LST", "L in.txt out.txt"}, {"IN.TXT", edge_rows()[i].input}},
                     dir(name));
                before_[name] = dos_snapshot(dir(name));
                session_.add({name, "C:\\" + name, "", "", held});
            }
        }
        for (std::size_t i = 0; i < std::size(stamp_cases); ++i) {
            const stamp_case& c = stamp_cases[i];
            if (why_not_on_dos(c)) continue;
            for (const auto& [kind, words] : {std::pair{'R', ""}, {'N', "-n"}}) {
                const std::string name = run_name(kind, i);
                make(dir(name), c.before, dir(name));
                add(name, c.option.empty() ? std::string(words) : words + (" " + c.option));
            }
        }
        for (std::size_t i = 0; i < std::size(dos_cases); ++i) {
            const std::string name = run_name('D', i);
            files before;
            for (const auto& [file, bytes] : dos_cases[i].before)
                before[file] = with_here(bytes, "C:\\" + name);
            make(dir(name), before, dir(name));
            add(name, dos_cases[i].words);
        }
        add_examples();
        for (const auto& [name, words] : {std::pair{"H000", "/?"}, {"H001", "--version"}}) {
            fs::create_directories(dir(name));
            add(name, words);
        }
        make(dir("V000"), {{"SPECFIL.LST", "L in.txt out.txt"}, {"IN.TXT", "in\r\n"}}, dir("V000"));
        add("V000", "", "2 11");
        if (!dosbox_session::under_dosbox_x() &&
            std::system("command -v mformat mcopy mattrib >/dev/null") == 0)
            add_image();
        session_.run_all(120);
    }

    // examples/, under 8.3 names: the list names them so too.
    void add_examples() {
        std::string list = read_file(fs::path(LAYERSTAMP_SOURCE_DIR) / "examples" / "specfil.lst");
        for (const auto& [long_name, short_name] : example_names) {
            for (std::size_t at = list.find(long_name); at != std::string::npos;
                 at = list.find(long_name))
                list.replace(at, std::strlen(long_name), short_name);
        }
        files examples{{"SPECFIL.LST", list}};
        for (const char* name : {"readme-lf.txt", "notes-crlf.txt"}) {
            examples[dos_name_of_example(name)] =
                read_file(fs::path(LAYERSTAMP_SOURCE_DIR) / "examples" / name);
        }
        make(dir("E000"), examples, dir("E000"));
        add("E000", "");
    }

    // A floppy image as drive D, with a read-only, a hidden and a system
    // file: a dry run on it, then a run.
    void add_image() {
        const fs::path image = root_ / "attrib.img";
        const fs::path in = root_ / "in.txt";
        const fs::path old = root_ / "old.txt";
        write_file(root_ / "specfil.lst",
                   "L in.txt ro.txt in.txt hidden.txt in.txt system.txt in.txt new.txt "
                   "missing.txt gone.txt in.txt big.txt IN.TXT. in.txt .\\in.txt.. IN.TXT");
        write_file(in, "in\r\n");
        write_file(old, std::string(1000, 'o'));
        // 64 KiB exactly: a size whose low 16 bits are all 0.
        const fs::path big = root_ / "big.txt";
        write_file(big, std::string(65536, 'b'));
        const std::string mtools = " -i '" + image.string() + "' ";
        std::string commands = "mformat -C -f 1440" + mtools + "::";
        commands +=
            " && mcopy" + mtools + "'" + (root_ / "specfil.lst").string() + "' ::SPECFIL.LST";
        for (const char* name : {"IN.TXT", "RO.TXT"})
            commands += " && mcopy" + mtools + "'" + in.string() + "' ::" + name;
        // Outputs longer than what they are to hold, one of them a missing input's.
        for (const char* name : {"HIDDEN.TXT", "SYSTEM.TXT", "GONE.TXT"})
            commands += " && mcopy" + mtools + "'" + old.string() + "' ::" + name;
        commands += " && mcopy" + mtools + "'" + big.string() + "' ::BIG.TXT";
        commands += " && mattrib" + mtools + "+r ::RO.TXT && mattrib" + mtools +
                    "+h ::HIDDEN.TXT && mattrib" + mtools + "+s ::SYSTEM.TXT";
        if (std::system(commands.c_str()) != 0) return;
        image_ = image;
        session_.mount_floppy_image(image);
        session_.add({"F000", "D:\\", "-n", ""});
        session_.add({"F001", "D:\\", "", ""});
    }
    ~dos_runs() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    static fs::path fresh_root() { return fresh_directory("layerstamp-dos"); }
    void add(const std::string& name, const std::string& words, const char* dos_version = "") {
        before_[name] = dos_snapshot(dir(name));
        session_.add({name, "C:\\" + name, words, dos_version});
    }

public:
    // The image's files after the runs, each as its bytes and attributes
    // ("AR": archive and read-only); none when no image was made.
    std::optional<files> image_files() const {
        if (image_.empty()) return std::nullopt;
        files found;
        for (const char* name :
             {"RO.TXT", "HIDDEN.TXT", "SYSTEM.TXT", "NEW.TXT", "IN.TXT", "GONE.TXT", "BIG.TXT"}) {
            const std::string mtools = " -i '" + image_.string() + "' ::" + name;
            found[name] = output_of("mcopy -n" + mtools + " -") + " | " +
                          attributes_in(output_of("mattrib" + mtools));
        }
        return found;
    }

private:
    static std::string output_of(const std::string& command) {
        std::string bytes;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe))
                bytes += static_cast<char>(c);
            ::pclose(pipe);
        }
        return bytes;
    }
    // "  A    R     ::/RO.TXT" is "AR".
    static std::string attributes_in(const std::string& listing) {
        std::string letters;
        for (const char c : listing.substr(0, listing.find("::"))) {
            if (c != ' ') letters += c;
        }
        return letters;
    }

    fs::path root_;
    fs::path image_;
    dosbox_session session_;
    std::map<std::string, files> before_;
};

// The tests of this file, which need the LSTAMP.COM that LAYERSTAMP_DOS_PROGRAM names.
class with_lstamp_com : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("LAYERSTAMP_DOS_PROGRAM") == nullptr)
            GTEST_SKIP() << "LAYERSTAMP_DOS_PROGRAM names no LSTAMP.COM";
    }
};

class dos_table : public with_lstamp_com, public ::testing::WithParamInterface<std::size_t> {
protected:
    void SetUp() override {
        with_lstamp_com::SetUp();
        if (IsSkipped()) return;
        if (const auto why = why_not_on_dos(the_case())) GTEST_SKIP() << *why;
    }
    const stamp_case& the_case() const { return stamp_cases[GetParam()]; }
};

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
    files expected = runs.before(name);
    for (const auto& [file, bytes] : upper_names(c.changed)) expected[file] = bytes;
    EXPECT_EQ(visible(outcome.console), visible(with_directory_name(c.console, runs.dir(name))));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(visible(dos_snapshot(runs.dir(name))), visible(expected));
}

TEST_P(dos_table, a_dry_run_foresees_it_and_changes_nothing) {
    const stamp_case& c = the_case();
    if (!c.judged_alike) GTEST_SKIP() << "a dry run cannot foresee this case";
    dos_runs& runs = dos_runs::all();
    const std::string name = run_name('N', GetParam());
    const dos_outcome& outcome = runs.outcome(name);
    expect_ended(outcome);
    EXPECT_EQ(visible(without_dry_run_lines(outcome.console)),
              visible(with_directory_name(c.console, runs.dir(name))));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(dos_snapshot(runs.dir(name)), runs.before(name));
    if (!c.foreseen.empty()) {
        EXPECT_EQ(visible(outcome.console), visible(c.foreseen));
        return;
    }
    // Each file that the run changed is named by the dry run.
    for (const auto& [file, bytes] : c.changed)
        EXPECT_TRUE(dry_run_names(outcome.console, file)) << file << " in\n" << outcome.console;
}

std::string table_case_name(const ::testing::TestParamInfo<std::size_t>& info) {
    return test_name_of(stamp_cases[info.param].title);
}

INSTANTIATE_TEST_SUITE_P(table, dos_table, ::testing::Range<std::size_t>(0, std::size(stamp_cases)),
                         table_case_name);

class dos_only : public with_lstamp_com, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(dos_only, leaves_exactly_the_expected_files) {
    const dos_case& c = dos_cases[GetParam()];
    SCOPED_TRACE(c.title);
    dos_runs& runs = dos_runs::all();
    const std::string name = run_name('D', GetParam());
    const dos_outcome& outcome = runs.outcome(name);
    expect_ended(outcome);
    files expected = runs.before(name);
    for (const auto& [file, bytes] : c.changed) expected[file] = bytes;
    EXPECT_EQ(visible(outcome.console), visible(with_here(c.console, "C:\\" + name)));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(visible(dos_snapshot(runs.dir(name))), visible(expected));
}

std::string dos_case_name(const ::testing::TestParamInfo<std::size_t>& info) {
    return test_name_of(dos_cases[info.param].title);
}

INSTANTIATE_TEST_SUITE_P(cases, dos_only, ::testing::Range<std::size_t>(0, std::size(dos_cases)),
                         dos_case_name);

class segment_edges : public with_lstamp_com, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(segment_edges, are_crossed_exactly_in_segments_of_their_own_and_in_the_program_s) {
    const edge_row& row = edge_rows()[GetParam()];
    dos_runs& runs = dos_runs::all();
    for (const char kind : {'S', 'O'}) {
        if (kind == 'O' && dosbox_session::under_dosbox_x()) continue;
        SCOPED_TRACE(kind == 'S' ? "in segments of their own" : "in the program's segment");
        const std::string name = run_name(kind, GetParam());
        const dos_outcome& outcome = runs.outcome(name);
        expect_ended(outcome);
        // LOADFIX says what it held and gave back, and gives no ERRORLEVEL back.
        if (kind == 'S') {
            EXPECT_EQ(outcome.console, "");
            EXPECT_EQ(outcome.status, 0);
        } else {
            EXPECT_EQ(outcome.console, "500 kb allocated.\r\n500 kb freed.\r\n");
        }
        const std::string made = read_file(runs.dir(name) / "OUT.TXT");
        EXPECT_EQ(made.size(), stamp_of(row.input).size());
        EXPECT_TRUE(made == stamp_of(row.input)) << "the stamp differs from the input's";
    }
}

std::string edge_row_name(const ::testing::TestParamInfo<std::size_t>& info) {
    return test_name_of(edge_rows()[info.param].title);
}

INSTANTIATE_TEST_SUITE_P(rows, segment_edges, ::testing::Range<std::size_t>(0, edge_rows().size()),
                         edge_row_name);

using dos_runs_of_their_own = with_lstamp_com;

// examples/, renamed to 8.3, gives what the other builds give, byte for byte.
TEST_F(dos_runs_of_their_own, the_examples_make_what_they_make_elsewhere) {
    dos_runs& runs = dos_runs::all();
    const dos_outcome& outcome = runs.outcome("E000");
    expect_ended(outcome);
    const fs::path expected =
        fs::path(LAYERSTAMP_SOURCE_DIR) / "tests" / "end_to_end" / "examples-expected";
    EXPECT_EQ(outcome.console, read_file(expected / "console.txt"));
    EXPECT_EQ(outcome.status, 1);
    for (const char* made : {"stamped-lf.txt", "stamped-crlf.txt", "stamped-missing.txt"}) {
        EXPECT_EQ(read_file(runs.dir("E000") / dos_name_of_example(made)),
                  read_file(expected / made))
            << made;
    }
}

// /? and --version: DOS text, under the name the tool has on DOS.
TEST_F(dos_runs_of_their_own, help_and_version_fit_the_screen_in_cr_lf_lines) {
    dos_runs& runs = dos_runs::all();
    const dos_outcome& help = runs.outcome("H000");
    const dos_outcome& version = runs.outcome("H001");
    expect_ended(help);
    expect_ended(version);
    EXPECT_TRUE(help.console.starts_with("Usage: LSTAMP [/N] [/V] [/U] [/L:FILE]\r\n"))
        << help.console;
    EXPECT_TRUE(version.console.starts_with("layerstamp ")) << version.console;
    // A DOS screen is 25 lines of 80 columns, which keeps nothing that
    // scrolls away: the help leaves a line for the prompt, and no line
    // fills a row, which would wrap.
    for (const std::string* text : {&help.console, &version.console}) {
        EXPECT_TRUE(text->ends_with("\r\n"));
        std::size_t line_start = 0;
        std::size_t lines = 0;
        for (std::size_t lf = text->find('\n'); lf != std::string::npos;
             lf = text->find('\n', lf + 1)) {
            EXPECT_TRUE(lf > 0 && (*text)[lf - 1] == '\r') << "a bare LF at " << lf;
            EXPECT_LE(lf - 1 - line_start, 79U) << text->substr(line_start, lf - line_start);
            line_start = lf + 1;
            ++lines;
        }
        EXPECT_LE(lines, 24U);
    }
    // In DOS's words: the DOS spellings alone, SPECFIL.LST, ERRORLEVEL, and
    // nothing of standard error or long options.
    for (const char* line : {"\r\n  /?       show this help (/H too)\r\n",
                             "\r\n  /V       after each message, its reason, and at the end a\r\n",
                             "\r\n  /L:FILE  read the list from FILE instead\r\n",
                             "the control list\r\nSPECFIL.LST ", "\r\nERRORLEVEL 0 when"})
        EXPECT_NE(help.console.find(line), std::string::npos) << line << help.console;
    for (const char* absent : {"standard error", "--", "specfil.lst"})
        EXPECT_EQ(help.console.find(absent), std::string::npos) << absent << help.console;
    EXPECT_TRUE(help.console.ends_with("The manual: LSTAMP.TXT, beside LSTAMP.COM\r\n"));
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(version.status, 0);
}

// Under a DOS older than 3.0, the tool says so and does nothing.
TEST_F(dos_runs_of_their_own, an_older_dos_is_refused_with_status_2) {
    dos_runs& runs = dos_runs::all();
    const dos_outcome& outcome = runs.outcome("V000");
    expect_ended(outcome);
    EXPECT_EQ(outcome.console, "LSTAMP needs MS-DOS 3.0 or later\r\n");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(dos_snapshot(runs.dir("V000")), runs.before("V000"));
}

// On a FAT disk, a read-only output is refused and left as it was, and an
// output that exists is emptied, of all its old bytes (64 KiB of them
// too), and keeps its attributes when it is truncated and written; a missing
// input's output is empty; an input spelt with dots after its name keeps
// the output that it names.
TEST_F(dos_runs_of_their_own, attributes_are_honoured_and_kept_on_a_fat_disk) {
    dos_runs& runs = dos_runs::all();
    const std::optional<files> after = runs.image_files();
    if (!after) GTEST_SKIP() << "no FAT image here: mtools cannot make one, or DOSBox-X runs";
    const dos_outcome& dry = runs.outcome("F000");
    const dos_outcome& run = runs.outcome("F001");
    expect_ended(dry);
    expect_ended(run);
    const std::string said =
        "ro.txt Cannot be Written\r\nmissing.txt Not Found\r\nIN.TXT. Not Found\r\n"
        "in.txt Cannot be Written\r\n.\\in.txt.. Not Found\r\nIN.TXT Cannot be Written\r\n";
    EXPECT_EQ(without_dry_run_lines(dry.console), said);
    EXPECT_EQ(dry.status, 1);
    EXPECT_EQ(run.console, said);
    EXPECT_EQ(run.status, 1);
    const files expected{{"IN.TXT", "in\r\n | A"},           {"RO.TXT", "in\r\n | AR"},
                         {"HIDDEN.TXT", "L\r\nin\r\n | AH"}, {"SYSTEM.TXT", "L\r\nin\r\n | AS"},
                         {"NEW.TXT", "L\r\nin\r\n | "},      {"GONE.TXT", " | A"},
                         {"BIG.TXT", "L\r\nin\r\n | A"}};
    // A new file is a normal one; whether DOS marks it for archiving yet
    // is its own affair.
    files seen = *after;
    if (seen["NEW.TXT"].ends_with(" | A")) seen["NEW.TXT"].pop_back();
    EXPECT_EQ(seen, expected);
}

}  // namespace

namespace {

// The harness itself: a run that never returns holds up only itself. The
// program here ends at once without words after it, and hangs with any.
TEST(dosbox_session_resumes, after_a_run_that_hangs) {
    const char* emulator = dosbox_session::under_dosbox_x() ? "node" : "dosbox";
    if (std::system(("command -v " + std::string(emulator) + " >/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no " << emulator << " here";
    const fs::path root = fresh_directory("layerstamp-hang");
    const unsigned char hangs_with_words[] = {0xA0, 0x80, 0x00, 0x3C, 0x00, 0x75, 0x05,
                                              0xB8, 0x00, 0x4C, 0xCD, 0x21, 0xEB, 0xFE};
    write_file(root / "HANG.COM",
               std::string(std::begin(hangs_with_words), std::end(hangs_with_words)));
    {
        dosbox_session session(root / "box", root / "HANG.COM");
        for (const char* name : {"A", "B", "C", "D"})
            fs::create_directories(session.drive_c() / name);
        session.add({"A", "C:\\A", "x", ""});
        session.add({"B", "C:\\B", "", ""});
        session.add({"C", "C:\\C", "y", ""});
        session.add({"D", "C:\\D", "", ""});
        session.run_all(8);
        EXPECT_TRUE(session.outcome("A").hung);
        EXPECT_FALSE(session.outcome("B").hung);
        EXPECT_EQ(session.outcome("B").status, 0);
        EXPECT_TRUE(session.outcome("C").hung);
        EXPECT_EQ(session.outcome("D").status, 0);
        // One start, and one more after each hang; one more again where the
        // emulator ended before a run began.
        EXPECT_GE(session.starts(), 3);
        EXPECT_LE(session.starts(), 4);
    }
    fs::remove_all(root);
}

}  // namespace
