// The POSIX file system over a scripted POSIX system: the failures that
// only a scripted system can give, and every call that a run makes failed
// in turn, with the errors POSIX documents for it, and what each failure
// must leave, in literal messages and files, from one table of fates.
#include "scripted_posix.h"
#include "run.h"
#include "support/layer_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace layerstamp {
namespace {

using sweep::fate;
using sweep::fate_row;
using sweep::files;
using sweep::role;
using sweep::world;
using testing::scripted_posix;
using testing::the_posix;
using fault_kind = scripted_posix::fault_kind;

int run_on_posix(run_mode mode = run_mode::stamp) {
    const auto tell = [](const std::string& call) { the_posix().doing = call; };
    sweep::told_file_system fs(platform::system_file_system(), tell);
    error_lines errors(fs);
    return run(fs, errors, {mode, true});
}

std::string lower(std::string name) {
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name;
}

// The sweep's run: its files by the names the list spells, and "nul" a
// device node in the working directory, as /dev/null is.
void make(const world& w) {
    the_posix() = scripted_posix{};
    the_posix().add("specfil.lst", sweep::list_of(w));
    for (const auto& [name, bytes] : sweep::files_of_world()) the_posix().add(lower(name), bytes);
    the_posix().add_device("nul");
}

const sweep::spelling posix_names{
    "specfil.lst", "nul", [](std::string_view listed) { return std::string(listed); },
    "layerstamp",  "\n",  true};

// What the C library says of each error, as the run gives it.
std::string words_of(int code) {
    static const std::map<int, std::string> words = {
        {EINTR, "Interrupted system call"},
        {EAGAIN, "Resource temporarily unavailable"},
        {EEXIST, "File exists"},
        {ENOENT, "No such file or directory"},
        {EIO, "Input/output error"},
        {EBADF, "Bad file descriptor"},
        {EACCES, "Permission denied"},
        {ENOTDIR, "Not a directory"},
        {EISDIR, "Is a directory"},
        {EMFILE, "Too many open files"},
        {ETXTBSY, "Text file busy"},
        {EFBIG, "File too large"},
        {ENOSPC, "No space left on device"},
        {EROFS, "Read-only file system"},
        {EPIPE, "Broken pipe: nobody reads the pipe"},
        {ENXIO, "No such device or address: nobody reads the pipe"},
        {ELOOP, "Too many levels of symbolic links"},
        {ENAMETOOLONG, "File name too long"},
        {EOVERFLOW, "Value too large for defined data type"},
        {EDQUOT, "Disk quota exceeded"},
    };
    return words.at(code);
}

using fault_case = sweep::fault_case<scripted_posix::fault>;

// The errors that POSIX documents for each call, which a run can meet.
std::vector<int> errors_of(std::string_view call) {
    if (call == "open/read") return {EINTR, ENOENT, EACCES, ENOTDIR, ELOOP, EMFILE, ENXIO, EIO};
    if (call == "open/make") return {EINTR, EEXIST, EACCES, ENOSPC, EDQUOT, EROFS, EMFILE, ELOOP};
    if (call == "open/write") return {EINTR, EACCES, EROFS, ETXTBSY, EISDIR, ENXIO, ENOSPC, EMFILE};
    if (call == "fstat") return {EIO, EOVERFLOW, EBADF};
    if (call == "stat") return {ENOENT, EACCES, ELOOP, ENAMETOOLONG, EIO};
    if (call == "fcntl/setfl") return {EBADF};
    if (call == "ftruncate") return {EINTR, EIO, EFBIG, EROFS};
    if (call == "read") return {EINTR, EAGAIN, EIO, 0};
    if (call == "write" || call == "writev")
        return {EINTR, EAGAIN, ENOSPC, EDQUOT, EFBIG, EPIPE, EIO, 0};
    if (call == "close") return {EINTR, EIO};
    return {};
}

// Those errors as faults; 0, a short transfer, which the run takes up again.
std::vector<fault_case> faults_of(std::string_view call) {
    std::vector<fault_case> faults;
    for (const int error : errors_of(call)) {
        if (error == 0) {
            faults.push_back({"short", {0, fault_kind::short_transfer}, 0, "", true});
        } else {
            faults.push_back(
                {words_of(error), {0, fault_kind::error, error}, error, words_of(error), false});
        }
    }
    return faults;
}

// clang-format off
constexpr fate_row fates[] = {
    // An interrupted call is made again, and one on a descriptor that would
    // wait waits until it is ready: neither changes the run.
    {role::list, "", "", 0, fate::harmless, EINTR},
    {role::input, "", "", 0, fate::harmless, EINTR},
    {role::output, "", "", 0, fate::harmless, EINTR},
    {role::console, "", "", 0, fate::harmless, EINTR},
    {role::errors, "", "", 0, fate::harmless, EINTR},
    {role::list, "read", "read", 0, fate::harmless, EAGAIN},
    {role::input, "read", "read", 0, fate::harmless, EAGAIN},
    {role::output, "write", "", 0, fate::harmless, EAGAIN},
    {role::console, "write", "", 0, fate::harmless, EAGAIN},
    {role::errors, "write", "", 0, fate::harmless, EAGAIN},
    // The list's own open: no pair runs after it, as the table of failures
    // below says.
    {role::list, "open_read", "", 0, fate::elsewhere},
    {role::errors, "standard_error", "fstat", 0, fate::refused},
    {role::console, "standard_output", "fstat", 0, fate::refused},
    {role::list, "read", "read", 0, fate::broken},
    {role::list, "close", "close", 0, fate::broken},
    {role::list, "identify", "fstat", 0, fate::unknown_for_its_pair},
    // An input is looked at before it is opened; the open decides. A
    // missing input that cannot be looked at may be any file.
    {role::input, "look", "stat", 0, fate::harmless, ENOENT},
    {role::input, "look", "stat", 0, fate::unknown_if_missing},
    {role::input, "open_read", "open/read", 0, fate::refused},
    {role::input, "identify", "fstat", 0, fate::unknown_file},
    {role::input, "read", "read", 0, fate::broken},
    {role::input, "close", "close", 0, fate::broken},
    // A new file is made in one call; where the file exists (EEXIST), or
    // seems to, the open that finds it or makes it decides.
    {role::output, "look", "stat", 0, fate::harmless},
    {role::output, "open_write", "open/make", 0, fate::harmless, EEXIST},
    {role::output, "open_write", "open/make", 0, fate::refused},
    {role::output, "open_write", "open/write", 0, fate::refused},
    {role::output, "open_write", "fstat", 0, fate::refused},
    {role::output, "open_write", "fcntl/setfl", 0, fate::refused},
    {role::output, "truncate", "ftruncate", 0, fate::refused},
    {role::output, "write", "", 0, fate::broken},
    {role::output, "close", "close", 0, fate::broken},
    {role::console, "write", "", 0, fate::broken},
    {role::console, "close", "close", 0, fate::broken},
    {role::errors, "write", "", 0, fate::broken},
};
// clang-format on

bool changes_a_file(const std::string& call) {
    return call.starts_with("open/make") || call.starts_with("open/write") ||
           call.starts_with("ftruncate") || call.starts_with("unlink") ||
           ((call.starts_with("write ") || call.starts_with("writev ")) &&
            !call.ends_with(" output") && !call.ends_with(" errors"));
}

// The POSIX layer as the one sweep drives it.
struct posix_layer {
    static scripted_posix& current() { return the_posix(); }
    static void make(const world& w) { layerstamp::make(w); }
    static int run(run_mode mode) { return run_on_posix(mode); }
    static inline const sweep::spelling names = posix_names;
    static constexpr std::string_view read_service = "read";
    static std::vector<fault_case> faults_of(std::string_view call) {
        return layerstamp::faults_of(call);
    }
    static std::string clean_errors(const world& w) {
        return w.with_message ? "layerstamp: in6.txt: No such file or directory\n"
                                "layerstamp: out6.txt: emptied: its input 'in6.txt' was not found\n"
                                "layerstamp: 5 pairs stamped, 1 input not found\n"
                              : "layerstamp: 5 pairs stamped\n";
    }
    static void check(const scripted_posix& posix) { EXPECT_EQ(posix.open_descriptors(), 0U); }
    static bool changes_a_file(const std::string& call) { return layerstamp::changes_a_file(call); }
    // A foresight of an output's open that fails: the open would fail too.
    static void foreseen(const sweep::call_log& log, std::size_t call, const fault_case& f,
                         const scripted_posix& dry) {
        if (log.call(call) != "foresee" || f.error == EINTR || f.error == ENOENT) return;
        const std::optional<sweep::subject> foreseen = sweep::subject_of(log, call, names);
        if (!foreseen || foreseen->is != role::output) return;
        EXPECT_NE(dry.standard_output.find(std::string(sweep::pairs[foreseen->pair].out) +
                                           " Cannot be Written\r\n"),
                  std::string::npos)
            << dry.standard_output;
    }
};

// Every call of a run fails in turn with each error POSIX gives it; a
// short transfer is taken up again.
TEST(posix_layer, every_call_of_a_run_fails_with_every_error_posix_gives) {
    sweep::every_call_fails<posix_layer>({world{false}, world{true}}, fates, "POSIX");
}

// A dry run under every fault of every call it makes changes no file,
// makes no call that could, leaves no descriptor open, and says why; a
// foresight of an output that fails says that output cannot be written.
TEST(posix_layer, a_dry_run_under_every_fault_changes_nothing) {
    sweep::dry_run_changes_nothing<posix_layer>({world{false}, world{true}}, "POSIX");
}

// What only a scripted system can give, run and dry run: each case names
// the call to fail, if any, by its service and subject in the clean run.
struct posix_case {
    const char* title;
    void (*setup)(scripted_posix&);
    const char* fails;  // "service subject"; null: none
    int error;
    const char* output;
    const char* dry_output;
    const char* errors;      // standard error of the run, whole
    const char* dry_errors;  // and of the dry run
    files after;
};

// clang-format off
const posix_case posix_cases[] = {
    {"as the superuser, a read-only output opens, and is closed unwritten by the tool's rule",
     [](scripted_posix& p) {
         p.superuser = true;
         p.add("specfil.lst", "L\r\nin.txt ro.txt\r\n");
         p.add("in.txt", "new\r\n");
         p.add("ro.txt", "kept", 0444);
     },
     nullptr, 0, "ro.txt Cannot be Written\r\n", "ro.txt Cannot be Written\r\n",
     "layerstamp: ro.txt: has no write permission, left as it was\n"
     "layerstamp: 0 pairs stamped, 1 output not written\n",
     "layerstamp: ro.txt: has no write permission, left as it was\n"
     "layerstamp: 0 pairs would be stamped, 1 output not written\n",
     {{"IN.TXT", "new\r\n"}, {"RO.TXT", "kept"}}},
    {"as another user, a read-only output is refused by the system",
     [](scripted_posix& p) {
         p.add("specfil.lst", "L\r\nin.txt ro.txt\r\n");
         p.add("in.txt", "new\r\n");
         p.add("ro.txt", "kept", 0444);
     },
     nullptr, 0, "ro.txt Cannot be Written\r\n", "ro.txt Cannot be Written\r\n",
     "layerstamp: ro.txt: Permission denied\nlayerstamp: 0 pairs stamped, 1 output not written\n",
     "layerstamp: ro.txt: Permission denied\n"
     "layerstamp: 0 pairs would be stamped, 1 output not written\n",
     {{"IN.TXT", "new\r\n"}, {"RO.TXT", "kept"}}},
    {"a FIFO that nobody reads takes no output",
     [](scripted_posix& p) {
         p.add("specfil.lst", "L\r\nin.txt fifo\r\n");
         p.add("in.txt", "new\r\n");
         p.add("fifo", "").kind = platform::posix::file_kind::fifo;
         p.nodes.at("fifo").has_reader = false;
     },
     nullptr, 0, "fifo Cannot be Written\r\n", "in.txt -> fifo\r\n",
     "layerstamp: fifo: No such device or address: nobody reads the pipe\n"
     "layerstamp: 0 pairs stamped, 1 output not written\n",
     "layerstamp: 1 pair would be stamped\n", {{"IN.TXT", "new\r\n"}}},
    {"an output whose link cannot be read is foreseen as not written",
     [](scripted_posix& p) {
         p.add("specfil.lst", "L\r\nin.txt link.txt\r\n");
         p.add("in.txt", "new\r\n");
         auto& link = p.add("link.txt", "gone.txt");
         link.kind = platform::posix::file_kind::link;
     },
     "readlink link.txt", EIO, "", "link.txt Cannot be Written\r\n",
     "layerstamp: 1 pair stamped\n",
     "layerstamp: link.txt: Input/output error\n"
     "layerstamp: 0 pairs would be stamped, 1 output not written\n",
     {{"IN.TXT", "new\r\n"}, {"GONE.TXT", "L\r\nnew\r\n"}}},
    {"on a volume that folds case, a made file is found in any case, and one named past ASCII "
     "may be",
     [](scripted_posix& p) {
         p.folds_case = true;
         p.add("specfil.lst",
               "L\r\nin.txt new.txt\r\nNEW.TXT again.txt\r\nin.txt caf\xc3\xa9.txt\r\n"
               "CAF\xc3\xa9.TXT x.txt\r\n");
         p.add("in.txt", "new\r\n");
     },
     nullptr, 0, "",
     "in.txt -> new.txt\r\nNEW.TXT -> again.txt\r\nin.txt -> caf\xc3\xa9.txt\r\n"
     "CAF\xc3\xa9.TXT -> x.txt\r\n",
     "layerstamp: 4 pairs stamped\n",
     "layerstamp: CAF\xc3\xa9.TXT: may be Not Found: a dry run lost track of the files earlier "
     "pairs make, and takes it as one of them\n"
     "layerstamp: 4 pairs would be stamped\n",
     {{"IN.TXT", "new\r\n"}, {"NEW.TXT", "L\r\nnew\r\n"}, {"AGAIN.TXT", "L\r\nL\r\nnew\r\n"},
      {"CAF\xc3\xa9.TXT", "L\r\nnew\r\n"}, {"X.TXT", "L\r\nL\r\nnew\r\n"}}},
    {"an open output whose kind cannot be learnt is closed unwritten",
     [](scripted_posix& p) {
         p.add("specfil.lst", "L\r\nin.txt old.txt\r\n");
         p.add("in.txt", "new\r\n");
         p.add("old.txt", "old");
     },
     "fstat old.txt", EIO, "old.txt Cannot be Written\r\n", "in.txt -> old.txt\r\n",
     "layerstamp: old.txt: Input/output error\nlayerstamp: 0 pairs stamped, 1 output not written\n",
     "layerstamp: 1 pair would be stamped\n", {{"IN.TXT", "new\r\n"}, {"OLD.TXT", "old"}}},
};
// clang-format on

TEST(posix_layer, what_only_a_scripted_system_gives_a_run_and_a_dry_run_say) {
    for (const posix_case& c : posix_cases) {
        for (const run_mode mode : {run_mode::stamp, run_mode::dry_run}) {
            const bool dry = mode == run_mode::dry_run;
            SCOPED_TRACE(std::string(c.title) + (dry ? ", dry run" : ""));
            const auto fresh = [&] {
                the_posix() = scripted_posix{};
                c.setup(the_posix());
            };
            fresh();
            const files before = the_posix().contents();
            run_on_posix(mode);
            if (c.fails != nullptr) {
                const std::vector<std::string> clean = the_posix().calls;
                const auto at = std::find(clean.begin(), clean.end(), c.fails);
                fresh();
                // A call the run does not make fails nothing.
                if (at != clean.end()) {
                    the_posix().planned = {static_cast<std::size_t>(at - clean.begin()) + 1,
                                           fault_kind::error, c.error};
                }
                run_on_posix(mode);
            }
            const scripted_posix& ran = the_posix();
            EXPECT_EQ(ran.standard_output, dry ? c.dry_output : c.output);
            EXPECT_EQ(ran.standard_error, dry ? c.dry_errors : c.errors);
            files left = ran.contents();
            left.erase("SPECFIL.LST");
            files expected = dry ? before : c.after;
            expected.erase("SPECFIL.LST");
            EXPECT_EQ(left, expected);
            EXPECT_EQ(ran.open_descriptors(), 0U);
        }
    }
}

// With no list, -v names the spellings tried and the working directory,
// and where getcwd fails, the spellings alone.
TEST(posix_layer, a_missing_list_is_looked_for_in_the_directory_named) {
    for (const bool directory_known : {true, false}) {
        the_posix() = scripted_posix{};
        if (!directory_known) the_posix().working_directory_name = std::string(300, 'd');
        EXPECT_EQ(run_on_posix(), 2);
        EXPECT_EQ(the_posix().standard_output, "SPECFIL.LST not found");
        EXPECT_EQ(the_posix().standard_error,
                  directory_known
                      ? "layerstamp: no specfil.lst or SPECFIL.LST in /home/user/boards: "
                        "No such file or directory\nlayerstamp: 0 pairs stamped\n"
                      : "layerstamp: no specfil.lst or SPECFIL.LST: No such file or "
                        "directory\nlayerstamp: 0 pairs stamped\n");
    }
}

}  // namespace
}  // namespace layerstamp
