// The copy on two threads, at every small size of load, output buffer and
// ring, with the buffers exactly as large as asked and flush against pages
// that may not be touched: the output holds what the copy on one thread
// would write, a small input never starts a thread, and a failure on
// either side ends the copy as it ends the copy on one thread.
#include "pipelined_copy_harness.h"
#include "support/fake_file_system.h"
#include "support/sanitizers.h"
#include "support/text_model.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace layerstamp {
namespace {

using platform::io_status;
using testing::copied;
using testing::copy_pair;
using testing::copy_sizes;
using testing::fake_file_system;

std::vector<copy_sizes> every_small_size() {
    std::vector<copy_sizes> all;
    for (std::size_t load : {1U, 2U, 3U, 5U, 16U})
        for (std::size_t output : {1U, 2U, 3U, 4U, 7U})
            for (std::size_t spares : {1U, 2U})
                for (std::size_t loads_alone : {0U, 1U, 3U})
                    all.push_back({load, output, spares, loads_alone});
    return all;
}

std::string described(const copy_sizes& s) {
    return "load " + std::to_string(s.load) + ", output " + std::to_string(s.output) +
           ", spare slots " + std::to_string(s.spares) + ", loads alone " +
           std::to_string(s.loads_alone);
}

TEST(pipelined_copy, writes_what_the_copy_on_one_thread_writes_at_every_size) {
    const std::string texts[] = {
        "",
        "a",
        "one\ntwo\r\nthree\rfour\n\n\r\n",
        std::string(40, '\n'),
        "stored\r\nform\r\nonly\r\n",
        "ends at a Ctrl-Z\n\x1a never copied\n",
        std::string("nul\0bytes\n", 10),
    };
    for (const copy_sizes& sizes : every_small_size()) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(described(sizes) + ", text " + ::testing::PrintToString(text));
            fake_file_system fs;
            fs.add("in", text);
            const copied done = copy_pair(fs, sizes);
            EXPECT_EQ(done.output, "H\r\n" + testing::stored_form(testing::text_of(text)));
            fake_file_system alone;
            alone.add("in", text);
            EXPECT_EQ(copy_pair(alone, sizes, testing::copy_kind::one_thread).output, done.output);
            EXPECT_TRUE(done.read.ok());
            EXPECT_TRUE(done.written.ok());
            EXPECT_EQ(fs.open_handles(), 0U);
            // Every write but the last ends where a whole number of output
            // buffers ends, so that each starts at an aligned offset.
            for (const fake_file_system* copied_by : {&fs, &alone}) {
                std::size_t offset = 0;
                const std::vector<std::size_t>& writes = copied_by->find("out")->writes;
                for (std::size_t i = 0; i + 1 < writes.size(); ++i) {
                    offset += writes[i];
                    EXPECT_EQ(offset % sizes.output, 0U) << "write " << i << " ends at " << offset;
                }
            }
        }
    }
}

TEST(pipelined_copy, a_small_input_never_starts_a_second_thread) {
    const copy_sizes sizes{4, 4, 2, 3};
    fake_file_system small;
    small.add("in", "abcdefghijkl");  // three loads: as many as go alone
    EXPECT_EQ(copy_pair(small, sizes).output, "H\r\nabcdefghijkl");
    EXPECT_EQ(small.threads_seen(), 1U);

    fake_file_system large;
    large.add("in", std::string(64, 'x'));
    EXPECT_EQ(copy_pair(large, sizes).output, "H\r\n" + std::string(64, 'x'));
    EXPECT_EQ(large.threads_seen(), 2U);
}

// Each write of the output, and each read of the input, fails in turn: the
// output holds a first part of what it would hold, the failure is the
// copy's, and once a write has failed, no more than the ring can hold is
// read after it.
void expect_every_failure_to_end_the_copy() {
    const std::string text = std::string(30, 'a') + "\n" + std::string(50, 'b') + "\r\n";
    const std::string whole = "H\r\n" + testing::stored_form(testing::text_of(text));
    for (const copy_sizes& sizes :
         {copy_sizes{4, 4, 1, 0}, copy_sizes{4, 6, 2, 1}, copy_sizes{16, 3, 2, 2}}) {
        fake_file_system clean;
        clean.add("in", text);
        ASSERT_EQ(copy_pair(clean, sizes).output, whole);
        for (const char* call : {"write out", "read in"}) {
            const std::size_t made =
                static_cast<std::size_t>(std::count(clean.calls.begin(), clean.calls.end(), call));
            for (std::size_t ordinal = 1; ordinal <= made; ++ordinal) {
                SCOPED_TRACE(described(sizes) + ", " + call + " " + std::to_string(ordinal));
                fake_file_system fs;
                fs.add("in", text);
                fs.fail_at({call, ordinal}, io_status::failed);
                const copied done = copy_pair(fs, sizes);
                EXPECT_TRUE(whole.starts_with(done.output)) << done.output;
                EXPECT_EQ(fs.open_handles(), 0U);
                if (std::string_view(call) == "read in") {
                    EXPECT_FALSE(done.read.ok());
                    EXPECT_TRUE(done.written.ok());
                    // What was read before the failure is all written.
                    const std::string read_before = text.substr(0, (ordinal - 1) * sizes.load);
                    EXPECT_EQ(done.output,
                              "H\r\n" + testing::stored_form(testing::text_of(read_before)));
                    continue;
                }
                EXPECT_FALSE(done.written.ok());
                EXPECT_LT(done.output.size(), whole.size());
                const auto reads = static_cast<std::size_t>(
                    std::count(fs.calls.begin(), fs.calls.end(), "read in"));
                // The loads the output's buffers hold, and one being read.
                const std::size_t in_flight =
                    (sizes.spares + 1) * (sizes.output / sizes.load + 2) + 1;
                EXPECT_LE(reads, sizes.loads_alone + ordinal * (sizes.output / sizes.load + 2) +
                                     in_flight);
            }
        }
    }
}

TEST(pipelined_copy, a_failure_on_either_thread_ends_the_copy_as_on_one) {
    expect_every_failure_to_end_the_copy();
}

// Where the system gives no second thread, the copy goes on on this one,
// and a failure ends it all the same: run in a child process that may start
// no thread. Root is bound by no such limit, so its child becomes a user
// that no other process runs as, whose count the limit cannot take from
// another test's.
TEST(pipelined_copy, without_a_second_thread_a_failure_ends_the_copy_as_on_one) {
    if (testing::built_with_sanitizers) GTEST_SKIP() << "the sanitizers' own runtime needs threads";
    constexpr uid_t user_of_its_own = 4'000'000;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(user_of_its_own) != 0 || ::setuid(user_of_its_own) != 0))
            ::_exit(2);
        const rlimit one{1, 1};
        if (::setrlimit(RLIMIT_NPROC, &one) != 0) ::_exit(2);
        try {
            std::thread([] {}).join();
            ::_exit(3);  // a thread all the same: nothing here is tested
        } catch (const std::system_error&) {
        }
        expect_every_failure_to_end_the_copy();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "a limit of one process left a thread to start";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child says what failed above";
}

}  // namespace
}  // namespace layerstamp
