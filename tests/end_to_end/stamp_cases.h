// The cases that every build of the tool is run over, end to end: a list,
// the files beside it, and what a run must leave and say.
#pragma once

#include "process_harness.h"

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace layerstamp::testing {

// What a run starts with, what it must leave changed or new (every other
// file stays exactly as it was, and no other file appears), and what it says.
struct stamp_case {
    const char* title;
    files before;
    files changed;
    std::string console;
    int status;
    systems where = systems::any;
    bool judged_alike = true;  // whether a dry run can foresee it: a device cannot be
    // A dry run's whole console, where its lines name files otherwise than
    // the changed files are named (a name that DOS shortens); else it must
    // name each changed file.
    std::string foreseen = {};
    // Symbolic links to make (name, what it leads to), sockets, and files
    // of `before` to make read-only (POSIX).
    files links = {};
    std::vector<std::string> sockets = {};
    std::vector<std::string> read_only = {};
    // The run's creation mask, and whether it runs as a user without
    // privileges (as nobody, when the tests run as root).
    std::optional<mode_t> umask = std::nullopt;
    bool unprivileged = false;
    // An option the run and the dry run are given, besides their own.
    std::string option = {};
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// stamp_case. Without it a failing row would be printed as the raw bytes of the struct.
inline void PrintTo(const stamp_case& c, std::ostream* out) { *out << c.title; }

// As much of a too-long name as a message shows. Rows append bytes to pass the limit and expect
// this followed by "...". One row also has a file of exactly this name, so that opening the cut
// name by mistake would overwrite an "out.txt" that must stay "kept". This and the two strings
// below must be defined above stamp_cases, which is built from them at start-up.
inline const std::string name31(31, 'n');
// 602 bytes that already end in CR LF, so a copy equals the input and the long-line row can expect
// the same string. Another row uses it as the old contents of an output that must end empty.
inline const std::string line600 = std::string(600, 'w') + "\r\n";
// 256 bytes that end in LF alone. The copy gains a CR and is 257 bytes long, which is why the
// long-line row spells out its expected text instead of using this string again.
inline const std::string line255 = std::string(255, 'v') + "\n";

// clang-format off
inline const stamp_case stamp_cases[] = {
    {"a whole run: one input found, one missing",
     {{"specfil.lst", "LAYER\r\nin1.txt out1.txt\r\nin2.txt out2.txt\r\n"},
      {"in1.txt", "line one\r\nline two\r\n"}},
     {{"out1.txt", "LAYER\r\nline one\r\nline two\r\n"}, {"out2.txt", ""}},
     "in2.txt Not Found\r\n", 1},
    {"an empty list", {{"specfil.lst", ""}}, {}, "", 0},
    {"a list of separators only", {{"specfil.lst", " \t\r\n\r\n\t "}}, {}, "", 0},
    {"a list of the layer name alone", {{"specfil.lst", "LAYER"}}, {}, "", 0},
    {"a list of the layer name and a line end", {{"specfil.lst", "LAYER\r\n"}}, {}, "", 0},
    {"an output that cannot be created",
     {{"specfil.lst", "L in.txt nodir/out.txt"}, {"in.txt", "text\r\n"}}, {},
     "nodir/out.txt Cannot be Written\r\n", 1},
    {"both files of a pair fail, the input's message first",
     {{"specfil.lst", "L missing.txt nodir/out.txt"}}, {},
     "missing.txt Not Found\r\nnodir/out.txt Cannot be Written\r\n", 1},
    {"two pairs with one output: the later pair wins",
     {{"specfil.lst", "L a.txt out.txt b.txt out.txt"}, {"a.txt", "from a\n"}, {"b.txt", "from b\n"}},
     {{"out.txt", "L\r\nfrom b\r\n"}}, "", 0},
    {"an empty input", {{"specfil.lst", "L in.txt out.txt"}, {"in.txt", ""}},
     {{"out.txt", "L\r\n"}}, "", 0},
    {"LF lines, CR LF lines, a lone CR and a last line without line end",
     {{"specfil.lst", "L lf.txt o1 crlf.txt o2 mixed.txt o3"},
      {"lf.txt", "one\ntwo\n"}, {"crlf.txt", "one\r\ntwo\r\n"}, {"mixed.txt", "a\rb\r\nno end"}},
     {{"o1", "L\r\none\r\ntwo\r\n"}, {"o2", "L\r\none\r\ntwo\r\n"}, {"o3", "L\r\nab\r\nno end"}},
     "", 0},
    {"long lines reach the output whole",
     {{"specfil.lst", "L long.txt out.txt"}, {"long.txt", line600 + line255 + "x"}},
     {{"out.txt", "L\r\n" + line600 + std::string(255, 'v') + "\r\nx"}}, "", 0},
    {"nothing from a Ctrl-Z on is copied",
     {{"specfil.lst", "L in.txt out.txt"}, {"in.txt", "kept\r\nalso\x1a" "dropped\r\nand this\r\n"}},
     {{"out.txt", "L\r\nkept\r\nalso"}}, "", 0},
    {"NUL bytes are copied like any other byte",
     {{"specfil.lst", "L in.txt out.txt"}, {"in.txt", std::string("a\0b\nc\0\0\n", 8)}},
     {{"out.txt", std::string("L\r\na\0b\r\nc\0\0\r\n", 13)}}, "", 0},
    {"no line end after the last output name",
     {{"specfil.lst", "L\na.txt o1\na.txt o2"}, {"a.txt", "x\n"}},
     {{"o1", "L\r\nx\r\n"}, {"o2", "L\r\nx\r\n"}}, "", 0},
    {"a lone input name without a separator after it: no pair runs",
     {{"specfil.lst", "L a.txt o1 a.txt"}, {"a.txt", "x\n"}}, {},
     "a.txt Has No Output Name\r\n", 2},
    {"a lone input name with separators after it, that does not exist",
     {{"specfil.lst", "L a.txt o1\r\nmissing.txt \t\r\n"}, {"a.txt", "x\n"}},
     {}, "missing.txt Has No Output Name\r\n", 2},
    {"a lone input name, asked to run unpaired: the pairs before it run",
     {{"specfil.lst", "L a.txt o1\r\nmissing.txt \t\r\n"}, {"a.txt", "x\n"}},
     {{"o1", "L\r\nx\r\n"}}, "missing.txt Has No Output Name\r\n", 1, systems::any, true, {}, {},
     {}, {}, std::nullopt, false, "-u"},
    {"a layer name with a space: every later word out of step, no pair runs",
     {{"specfil.lst", "PCB TOP\r\ntop.txt top.out\r\nbottom.txt bottom.out\r\n"},
      {"top.txt", "top\r\n"}, {"bottom.txt", "bottom\r\n"}}, {},
     "bottom.out Has No Output Name\r\n", 2, systems::any, true,
     "bottom.out Has No Output Name\r\nTOP -> top.txt (not run)\r\n"
     "top.out -> bottom.txt (not run)\r\n"},
    {"a forgotten output name: no pair runs",
     {{"specfil.lst", "PCB-TOP\r\ntop.txt\r\nbottom.txt bottom.out\r\nroute.txt route.out\r\n"},
      {"top.txt", "top\r\n"}, {"bottom.txt", "bottom\r\n"}, {"route.txt", "route\r\n"}}, {},
     "route.out Has No Output Name\r\n", 2},
    {"a file name with a space: no pair runs",
     {{"specfil.lst", "L my notes.txt notes.out\r\n"}, {"notes.txt", "notes\r\n"}}, {},
     "notes.out Has No Output Name\r\n", 2},
    {"one line, tabs and spaces", {{"specfil.lst", "\t LAY \t a.txt\t\t  o1  \t"}, {"a.txt", "x"}},
     {{"o1", "LAY\r\nx"}}, "", 0},
    {"bytes above 127 in names and in the layer name",
     {{"specfil.lst", "CAF\xc9 caf\xe9.txt sortie\xe9"}, {"caf\xe9.txt", "x\n"}},
     {{"sortie\xe9", "CAF\xc9\r\nx\r\n"}}, "", 0, systems::posix},
    {"a Ctrl-Z in the list ends it",
     {{"specfil.lst", "L a.txt o1\r\n\x1a" "a.txt o2\r\n"}, {"a.txt", "x\n"}},
     {{"o1", "L\r\nx\r\n"}}, "", 0},
    {"a NUL in the list begins an empty name",
     {{"specfil.lst", std::string("L a.txt \0junk o1\r\n", 18)}, {"a.txt", "x\n"}}, {},
     " Cannot be Written\r\no1 Has No Output Name\r\n", 1, systems::any, true, {}, {}, {}, {},
     std::nullopt, false, "-u"},
    {"an input name of 32 bytes: its pair is not run",
     {{"specfil.lst", "L " + name31 + "xx out.txt a.txt o2"}, {name31 + "xx", "x\n"}, {name31, "x\n"},
      {"out.txt", "kept"}, {"a.txt", "a\n"}},
     {{"o2", "L\r\na\r\n"}}, name31 + "... Name Too Long\r\n", 1},
    {"a too-long spelling of a file, paired with that file as its output",
     {{"specfil.lst", "L ././././././././././././././a.txt a.txt"}, {"a.txt", "a\n"}}, {},
     "././././././././././././././a.t... Name Too Long\r\n", 1},
    {"input and output names both too long: one message",
     {{"specfil.lst", "L " + name31 + "x " + name31 + "y"}}, {}, name31 + "... Name Too Long\r\n", 1},
    {"a lone input name that is too long shows that it was shortened",
     {{"specfil.lst", "L a.txt o1 " + name31 + "yyyy"}, {"a.txt", "a\n"}}, {},
     name31 + "... Has No Output Name\r\n", 2},
    {"an output emptied twice, and one emptied after an earlier pair wrote it",
     {{"specfil.lst", "L m1.txt out.txt m2.txt out.txt a.txt new.txt m3.txt new.txt"},
      {"out.txt", "old"}, {"a.txt", "a\n"}},
     {{"out.txt", ""}, {"new.txt", ""}},
     "m1.txt Not Found\r\nm2.txt Not Found\r\nm3.txt Not Found\r\n", 1},
    {"existing outputs of missing inputs end empty",
     {{"specfil.lst", "L m1.txt one-byte m2.txt long"}, {"one-byte", "x"}, {"long", line600}},
     {{"one-byte", ""}, {"long", ""}}, "m1.txt Not Found\r\nm2.txt Not Found\r\n", 1},
    {"a list of several loads, read while inputs are",
     {{"specfil.lst", "L a.txt o1" + std::string(70'000, ' ') + "b.txt o2" +
                      std::string(70'000, '\n') + "a.txt\r\n" + std::string(70'000, '\t') + "o3"},
      {"a.txt", std::string(600'000, 'a')}, {"b.txt", std::string(600'000, 'b')}},
     {{"o1", "L\r\n" + std::string(600'000, 'a')}, {"o2", "L\r\n" + std::string(600'000, 'b')},
      {"o3", "L\r\n" + std::string(600'000, 'a')}}, "", 0},
    {"an output name of 32 bytes: nothing is written",
     {{"specfil.lst", "L a.txt " + name31 + "x b.txt out.txt"}, {"a.txt", "a\n"}, {"b.txt", "b\n"}},
     {{"out.txt", "L\r\nb\r\n"}}, name31 + "... Name Too Long\r\n", 1},
    {"a layer name of 32 bytes: no pair runs",
     {{"specfil.lst", std::string(32, 'L') + " a.txt out.txt"}, {"a.txt", "a\n"}}, {},
     std::string(31, 'L') + "... Name Too Long\r\n", 2},
    {"an existing output is truncated before it is written",
     {{"specfil.lst", "L a.txt out.txt"}, {"a.txt", "new\n"}, {"out.txt", "old contents, longer\r\n"}},
     {{"out.txt", "L\r\nnew\r\n"}}, "", 0},
    {"an output that is its own input, under any spelling, is left alone",
     {{"specfil.lst", "L a.txt a.txt a.txt ./a.txt a.txt ../" + std::string("SCRATCH") + " b.txt o1"},
      {"a.txt", "a\n"}, {"b.txt", "b\n"}},
     {{"o1", "L\r\nb\r\n"}},
     "a.txt Cannot be Written\r\n./a.txt Cannot be Written\r\n../SCRATCH Cannot be Written\r\n", 1},
    {"an output that is the list is left alone",
     {{"specfil.lst", "L a.txt specfil.lst a.txt ./specfil.lst"}, {"a.txt", "a\n"}}, {},
     "specfil.lst Cannot be Written\r\n./specfil.lst Cannot be Written\r\n", 1},
    {"an output that a later pair reads: pairs run in order",
     {{"specfil.lst", "L a.txt b.txt b.txt c.txt"}, {"a.txt", "a\n"}, {"b.txt", "old b\n"}},
     {{"b.txt", "L\r\na\r\n"}, {"c.txt", "L\r\nL\r\na\r\n"}}, "", 0},
    {"a directory is neither an input nor an output",
     {{"specfil.lst", "L sub o1 a.txt sub"}, {"a.txt", "a\n"}, {"sub/keep", "k"}},
     {{"o1", ""}}, "sub Not Found\r\nsub Cannot be Written\r\n", 1},
    {"a full device as an output: reported, and the run goes on",
     {{"specfil.lst", "L a.txt /dev/full a.txt out.txt"}, {"a.txt", "a\n"}},
     {{"out.txt", "L\r\na\r\n"}}, "/dev/full Cannot be Written\r\n", 1, systems::posix, false},
    {"the null device as an output", {{"specfil.lst", "L a.txt /dev/null"}, {"a.txt", "a\n"}}, {}, "", 0, systems::posix},
    {"an input spelt past a file as if it were a directory keeps the output that file is",
     {{"specfil.lst", "L in.txt/ in.txt in.txt/. in.txt in.txt// in.txt in.txt/ out.txt"},
      {"in.txt", "in\n"}, {"out.txt", "old"}},
     {{"out.txt", ""}},
     "in.txt/ Not Found\r\nin.txt Cannot be Written\r\nin.txt/. Not Found\r\nin.txt Cannot be Written\r\n"
     "in.txt// Not Found\r\nin.txt Cannot be Written\r\nin.txt/ Not Found\r\n", 1, systems::posix},
    {"the list under its DOS name", {{"SPECFIL.LST", "L a.txt out.txt"}, {"a.txt", "a\n"}},
     {{"out.txt", "L\r\na\r\n"}}, "", 0},
    {"the lower-case list comes first",
     {{"specfil.lst", "lower a.txt out.txt"}, {"SPECFIL.LST", "UPPER a.txt out.txt"}, {"a.txt", "a\n"}},
     {{"out.txt", "lower\r\na\r\n"}}, "", 0, systems::posix},
    {"files a run makes are files of their own, not one another",
     {{"specfil.lst", "L in.txt x in.txt y x y"}, {"in.txt", "in\n"}},
     {{"x", "L\r\nin\r\n"}, {"y", "L\r\nL\r\nin\r\n"}}, "", 0},
    {"names in another case are other files",
     {{"specfil.lst", "L a.txt B.TXT b.txt o2"}, {"a.txt", "a\n"}},
     {{"B.TXT", "L\r\na\r\n"}, {"o2", ""}}, "b.txt Not Found\r\n", 1, systems::posix},
    // Where a file would be made is the platform's to say: a link that
    // leads nowhere yet, the creation mask, a socket, DOS's 8.3 names and
    // its characters, Windows's names, streams and devices.
    {.title = "an output through a link into a missing directory",
     .before = {{"specfil.lst", "L a.txt dl"}, {"a.txt", "a\n"}}, .changed = {},
     .console = "dl Cannot be Written\r\n", .status = 1, .where = systems::posix,
     .links = {{"dl", "nodir/t.txt"}}},
    {.title = "an output through a link is the file a later pair reads",
     .before = {{"specfil.lst", "L a.txt dl dl o2 sub/t.txt o3"}, {"a.txt", "a\n"}, {"sub/keep", ""}},
     .changed = {{"sub/t.txt", "L\r\na\r\n"}, {"o2", "L\r\nL\r\na\r\n"}, {"o3", "L\r\nL\r\na\r\n"}},
     .console = "", .status = 0, .where = systems::posix, .foreseen = "a.txt -> dl\r\ndl -> o2\r\nsub/t.txt -> o3\r\n",
     .links = {{"dl", "sub/t.txt"}}},
    {.title = "a new file that the creation mask leaves unreadable",
     .before = {{"specfil.lst", "L a.txt n1 n1 n2"}, {"a.txt", "a\n"}},
     .changed = {{"n1", "L\r\na\r\n"}, {"n2", ""}}, .console = "n1 Not Found\r\n", .status = 1,
     .where = systems::posix, .umask = 0444, .unprivileged = true},
    {.title = "a new file that the creation mask leaves read-only is kept when written again",
     .before = {{"specfil.lst", "L a.txt n1 a.txt n1"}, {"a.txt", "a\n"}},
     .changed = {{"n1", "L\r\na\r\n"}}, .console = "n1 Cannot be Written\r\n", .status = 1,
     .where = systems::posix, .umask = 0222},
    {.title = "an input that is a link to itself keeps the output it may be",
     .before = {{"specfil.lst", "L loop out.txt"}, {"out.txt", "kept"}}, .changed = {},
     .console = "loop Not Found\r\nout.txt Cannot be Written\r\n", .status = 1,
     .where = systems::posix, .links = {{"loop", "loop"}}},
    {.title = "a directory input and a read-only output each have their message",
     .before = {{"specfil.lst", "L adir ro.txt"}, {"adir/keep", ""}, {"ro.txt", "kept"}}, .changed = {},
     .console = "adir Not Found\r\nro.txt Cannot be Written\r\n", .status = 1,
     .where = systems::posix, .read_only = {"ro.txt"}},
    {.title = "a socket is no input", .before = {{"specfil.lst", "L sock o1"}},
     .changed = {{"o1", ""}}, .console = "sock Not Found\r\n", .status = 1,
     .where = systems::posix, .sockets = {"sock"}},
    {.title = "8.3 names: a long name is the file of its short one",
     .before = {{"specfil.lst", "L A.TXT longfilename.txt LONGFILE.TXT OUT.TXT"}, {"A.TXT", "a\n"}},
     .changed = {{"LONGFILE.TXT", "L\r\na\r\n"}, {"OUT.TXT", "L\r\nL\r\na\r\n"}}, .console = "",
     .status = 0, .where = systems::dos,
     .foreseen = "A.TXT -> longfilename.txt\r\nLONGFILE.TXT -> OUT.TXT\r\n"},
    {.title = "8.3 names: a last dot and a long extension fall away",
     .before = {{"specfil.lst", "L IN.TXT NEW. NEW OUT2.TXT IN.TXT X.TXTX X.TXT OUT3.TXT"}, {"IN.TXT", "in\n"}},
     .changed = {{"NEW", "L\r\nin\r\n"}, {"OUT2.TXT", "L\r\nL\r\nin\r\n"}, {"X.TXT", "L\r\nin\r\n"},
                 {"OUT3.TXT", "L\r\nL\r\nin\r\n"}},
     .console = "", .status = 0, .where = systems::dos,
     .foreseen = "IN.TXT -> NEW.\r\nNEW -> OUT2.TXT\r\nIN.TXT -> X.TXTX\r\nX.TXT -> OUT3.TXT\r\n"},
    {.title = "a character DOS takes in no name",
     .before = {{"specfil.lst", "L IN.TXT BAD|NAME.TXT"}, {"IN.TXT", "in\n"}}, .changed = {},
     .console = "BAD|NAME.TXT Cannot be Written\r\n", .status = 1, .where = systems::dos},
    {.title = "a printer gives no input",
     .before = {{"specfil.lst", "L PRN O1 LPT1 O2 LPT2.TXT O3 lpt3 O4"}},
     .changed = {{"O1", ""}, {"O2", ""}, {"O3", ""}, {"O4", ""}},
     .console = "PRN Not Found\r\nLPT1 Not Found\r\nLPT2.TXT Not Found\r\nlpt3 Not Found\r\n",
     .status = 1, .where = systems::dos},
    {.title = "characters Windows takes in no name",
     .before = {{"specfil.lst", "L in.txt a<b in.txt a|b in.txt a\"b in.txt a*b in.txt a?b in.txt a>b "
                                "in.txt a\x01" "b"},
                {"in.txt", "in\n"}},
     .changed = {},
     .console = "a<b Cannot be Written\r\na|b Cannot be Written\r\na\"b Cannot be Written\r\n"
                "a*b Cannot be Written\r\na?b Cannot be Written\r\na>b Cannot be Written\r\n"
                "a\x01" "b Cannot be Written\r\n",
     .status = 1, .where = systems::windows},
    // On NTFS a stream of out.txt; Wine keeps it as a file of that name.
    {.title = "a name with a colon past the drive is one file",
     .before = {{"specfil.lst", "L in.txt out.txt:s out.txt:s o2"}, {"in.txt", "in\n"}},
     .changed = {{"out.txt:s", "L\r\nin\r\n"}, {"o2", "L\r\nL\r\nin\r\n"}}, .console = "",
     .status = 0, .where = systems::windows},
    {.title = "a name whose colon makes it a drive that is not there: one reason, run or dry run",
     .before = {{"specfil.lst", "L in.txt a:b"}, {"in.txt", "in\n"}},
     .changed = {},
     .console = "a:b Cannot be Written\r\n",
     .status = 1, .where = systems::windows},
    {.title = "an input spelt with a separator past a file keeps the output that file is",
     .before = {{"specfil.lst", "L in.txt\\ in.txt in.txt/ in.txt in.txt\\ out.txt"},
                {"in.txt", "in\n"}, {"out.txt", "old"}},
     .changed = {{"out.txt", ""}},
     .console = "in.txt\\ Not Found\r\nin.txt Cannot be Written\r\nin.txt/ Not Found\r\n"
                "in.txt Cannot be Written\r\nin.txt\\ Not Found\r\n",
     .status = 1, .where = systems::windows},
    {.title = "an input spelt with trailing dots keeps the output that file is",
     .before = {{"specfil.lst", "L IN.TXT. in.txt in.txt.. IN.TXT .\\in.txt. in.txt "
                                "inputfile.txt. INPUTFIL.TXT"},
                {"in.txt", "in\n"}, {"inputfil.txt", "long\n"}},
     .changed = {},
     .console = "IN.TXT. Not Found\r\nin.txt Cannot be Written\r\nin.txt.. Not Found\r\n"
                "IN.TXT Cannot be Written\r\n.\\in.txt. Not Found\r\nin.txt Cannot be Written\r\n"
                "inputfile.txt. Not Found\r\nINPUTFIL.TXT Cannot be Written\r\n",
     .status = 1, .where = systems::dos},
    {.title = "devices that are absent take no output",
     .before = {{"specfil.lst", "L in.txt COM9 in.txt LPT1 in.txt PRN"}, {"in.txt", "in\n"}},
     .changed = {},
     .console = "COM9 Cannot be Written\r\nLPT1 Cannot be Written\r\nPRN Cannot be Written\r\n",
     .status = 1, .where = systems::windows},
    {"no list", {{"other.lst", "L a.txt out.txt"}, {"a.txt", "a\n"}}, {}, "SPECFIL.LST not found", 2},
    {"a directory as the list", {{"specfil.lst/x", "L a.txt out.txt"}, {"a.txt", "a\n"}}, {},
     "SPECFIL.LST not found", 2},
};
// clang-format on

// The directory's own name stands for SCRATCH in a list, so that a case can
// name a file through its parent.
inline std::string with_directory_name(std::string text, const std::filesystem::path& dir) {
    // Each pass searches from the start again, because a replacement changes the length of the
    // text. The directory's own name must therefore not contain the word being replaced, or every
    // pass would put it back and the loop would not end. Text without the word is returned as it
    // came. The expected console needs the same treatment as the list, since the message repeats
    // the name.
    for (std::size_t at = text.find("SCRATCH"); at != std::string::npos;
         at = text.find("SCRATCH")) {
        // The 7 is the length of the word. For a directory /tmp/run1, "../SCRATCH" becomes
        // "../run1/a.txt", one more spelling of a.txt. A path that ends in a slash has an empty
        // filename and would give "../a.txt", another file. The directory's name may have at most
        // 22 bytes: "../" and "/a.txt" add 9, and a name of 32 bytes is refused as too long.
        text.replace(at, 7, (dir.filename() / "a.txt").string());
    }
    // The parameter is a copy, so the strings in the table keep their placeholder and can be used
    // for another directory.
    return text;
}

// A test's name from its case's place and title: "3_an_empty_list".
// A row's test name: its title alone, so that a row added anywhere renames
// no other (a title that two rows share is refused by GoogleTest).
inline std::string test_name_of(const std::string& title) {
    // Stays empty until the first letter or digit, and the test for that below is what keeps a
    // title from starting its name with an underscore.
    std::string name;
    // GoogleTest takes only letters, digits and underscores in such a name. "8.3 names: a last
    // dot" becomes "8_3_names_a_last_dot": the colon and the space after it yield a single
    // underscore, because none is added after another.
    for (const char ch : title) {
        // The cast is needed because isalnum is undefined for negative values other than EOF, and
        // a plain char above 127 can be negative.
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (name.ends_with('_')) name.pop_back();
    // A title that ends in punctuation has lost its closing underscore by now. One without any
    // letter or digit gives an empty string, which is no valid test name.
    return name;
}

// Bytes as a failing row shows them, on one line: CR, LF, a tab and every
// other control byte escaped, so that "\r\n" and "\n" read apart.
inline std::string visible(std::string_view bytes) {
    // Indexed by half a byte, 0 to 15.
    static constexpr char hex[] = "0123456789abcdef";
    std::string shown;
    for (const char c : bytes) {
        // Without this conversion a byte such as 0xE9 could be negative where char is signed,
        // would pass for a control byte in the comparison below, and would index the digits out of
        // range. As 233 it reaches the last branch and is shown as it is.
        const auto byte = static_cast<unsigned char>(c);
        // CR, LF and tab are below 0x20 too, so their branches must come before the one for
        // control bytes, or they would show as \x0d, \x0a and \x09.
        if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\\') {
            // Doubled so that a backslash followed by the letter r in a file does not read like a
            // real CR. This makes the escaping unambiguous: different bytes always give different
            // text.
            shown += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Always two digits, high half first: 0x1A gives 1 and 10, shown as \x1a, and NUL
            // gives \x00. The std::string has to come first in the sum, because adding a char to a
            // literal would move a pointer instead of joining text.
            shown += std::string("\\x") + hex[byte >> 4] + hex[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown;
}

// Escapes the contents but leaves the names alone. Since no two contents share an escaped form,
// comparing two maps after this finds the same differences as comparing them before, and prints
// them readably.
inline files visible(const files& all) {
    files shown;
    for (const auto& [name, bytes] : all) shown[name] = visible(bytes);
    return shown;
}

}  // namespace layerstamp::testing
