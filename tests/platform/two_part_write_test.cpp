// The write of two runs in two calls, as Windows and DOS make it: what the
// caller is told for each way the calls can go.
#include "platform/two_part_write.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using layerstamp::platform::io_status;
using layerstamp::platform::transfer_result;
using layerstamp::platform::write_in_two;

// What one call does: takes at most `most` bytes, or fails.
struct call {
    // Bounds one call, not the run: 9 is more than either four-byte run in the table, so {9}
    // stands for a call that takes everything it is given.
    std::size_t most;
    bool fails = false;
};

TEST(two_part_write, each_way_the_calls_go_is_told_as_it_went) {
    const struct {
        const char* title;
        std::string first;
        std::string second;
        std::vector<call> calls;
        io_status status;
        std::size_t count;  // on ok
        int code;           // on a failure
        // Compared with `made`, so a row also fails when the write stops too early, not only when
        // its result differs.
        std::size_t calls_made;
    } cases[] = {
        {"both whole", "head", "text", {{9}, {9}}, io_status::ok, 8, 0, 2},
        {"the first short: the second waits", "head", "text", {{2}}, io_status::ok, 2, 0, 1},
        {"the second short", "head", "text", {{9}, {1}}, io_status::ok, 5, 0, 2},
        {"no second", "head", "", {{9}}, io_status::ok, 4, 0, 1},
        {"the first fails", "head", "text", {{9, true}}, io_status::no_space, 0, ENOSPC, 1},
        {"the second fails after a first: the first is told, the failure comes again",
         "head",
         "text",
         {{9}, {9, true}},
         io_status::ok,
         4,
         0,
         2},
        {"the second fails after an empty first: its reason is told",
         "",
         "text",
         {{9}, {9, true}},
         io_status::no_space,
         0,
         ENOSPC,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::size_t made = 0;
        std::string written;
        const auto write_one = [&](std::span<const char> bytes) {
            // Each call takes the next row entry. at() throws past the last one, so a call that
            // the row does not list fails the test: "the first short" lists one call and proves
            // that the second is not tried.
            const call& now = c.calls.at(made++);
            transfer_result result;
            if (now.fails) {
                result.status = io_status::no_space;
                result.code = ENOSPC;
                return result;
            }
            result.status = io_status::ok;
            // With "head", {2} gives 2 and {9} gives 4.
            result.count = std::min(bytes.size(), now.most);
            written.append(bytes.data(), result.count);
            return result;
        };
        const transfer_result result = write_in_two(write_one, c.first, c.second);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(made, c.calls_made);
        if (result.ok()) {
            EXPECT_EQ(result.count, c.count);
            // What was taken must be an unbroken prefix of the two runs joined: in "the second
            // short", 4 + 1 bytes leave "headt".
            EXPECT_EQ(written, (c.first + c.second).substr(0, c.count));
        } else {
            EXPECT_EQ(result.code, c.code);
        }
    }
}

}  // namespace
