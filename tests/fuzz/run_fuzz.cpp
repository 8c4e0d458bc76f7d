// The whole run over any list, in a scratch directory of real files: a dry
// run changes nothing, and says on standard error what the run says; then
// in the run no input and not the list may change, and no file may appear
// but one that the list names as an output.
// A '/' in the list is made a '_', so that every name stays inside the
// scratch directory.
#include "plain_reading.h"
#include "support/dry_run_lines.h"
#include "support/scratch_files.h"
#include "support/test_run.h"
#include "support/text_model.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

using namespace layerstamp;
namespace fs = std::filesystem;

namespace {

const std::map<std::string, std::string> inputs = {
    {"a", "one\r\ntwo\r\n"},
    {"b.txt", "lf\nlines\n"},
    {"c", std::string("nul\0and\x1a"
                      "after",
                      13)},
};

std::map<std::string, std::string> directory_contents() {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(".")) {
        found[entry.path().filename().string()] = layerstamp::testing::read_file(entry.path());
    }
    return found;
}

fs::path scratch;

// What a run writes to standard error, which is a file in memory
// meanwhile; its messages go nowhere. A run closes its standard output:
// the fuzzer's are theirs again after.
template <class Run>
std::string standard_error_of(Run run) {
    const int saved_output = ::dup(STDOUT_FILENO);
    const int saved_errors = ::dup(STDERR_FILENO);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int errors = ::memfd_create("errors", MFD_CLOEXEC);
    if (saved_output < 0 || saved_errors < 0 || nowhere < 0 || errors < 0) std::abort();
    ::dup2(nowhere, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    ::close(nowhere);
    run();
    ::dup2(saved_output, STDOUT_FILENO);
    ::dup2(saved_errors, STDERR_FILENO);
    ::close(saved_output);
    ::close(saved_errors);
    std::string said;
    ::lseek(errors, 0, SEEK_SET);
    for (char bytes[4096];;) {
        const ssize_t got = ::read(errors, bytes, sizeof bytes);
        if (got <= 0) break;
        said.append(bytes, static_cast<std::size_t>(got));
    }
    ::close(errors);
    return said;
}

void remove_scratch() {
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = layerstamp::testing::fresh_directory("layerstamp-fuzz");
    if (scratch.empty() || ::chdir(scratch.c_str()) != 0) std::abort();
    std::atexit(remove_scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string list(reinterpret_cast<const char*>(data), size);
    std::replace(list.begin(), list.end(), '/', '_');

    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    layerstamp::testing::write_file("specfil.lst", list);
    for (const auto& [name, bytes] : inputs) layerstamp::testing::write_file(name, bytes);
    const auto before = directory_contents();

    // A dry run of any list changes nothing at all, and warns as the run does.
    const std::string foreseen =
        standard_error_of([] { run(platform::system_file_system(), run_mode::dry_run); });
    if (directory_contents() != before) std::abort();
    const std::string said = standard_error_of([] { run(platform::system_file_system()); });
    if (layerstamp::testing::as_the_run_explains(foreseen) != said) std::abort();

    // The names the list gives as outputs, as a run reads them.
    std::set<std::string> outputs;
    const auto words = fuzz::plain_words(testing::text_of(list));
    if (!words.empty() && !words[0].too_long) {
        for (std::size_t i = 2; i < words.size(); i += 2) {
            if (!words[i].too_long) outputs.insert(fuzz::as_name(words[i].kept));
        }
    }
    for (const auto& [name, bytes] : directory_contents()) {
        if (outputs.contains(name)) continue;
        const auto was = before.find(name);
        if (was == before.end() || was->second != bytes) std::abort();
    }
    if (directory_contents().at("specfil.lst") != list) std::abort();
    return 0;
}
