// The files in memory on which the seam's sweeps rest: names as paths, and
// faults that strike the call of a place in the run, whatever the order.
#include "fake_file_system.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace layerstamp::testing {
namespace {

using platform::io_status;

TEST(fake_file_system, names_are_paths_and_files_are_made_only_in_directories) {
    fake_file_system fs;
    fs.add("a.txt", "a");
    fs.add_directory("sub");
    // All four spellings come down to a.txt: in the last, "." stays in sub and ".." climbs back
    // out of it.
    for (const char* same : {"a.txt", "./a.txt", "sub/../a.txt", "sub/./../a.txt"}) {
        const platform::open_result opened = fs.open_read(same);
        ASSERT_TRUE(opened.ok()) << same;
        // Each handle is closed at once, as the count of open handles must be 0 at the end.
        EXPECT_TRUE(fs.close(opened.handle).ok());
    }
    EXPECT_EQ(fs.open_read("b.txt").status, io_status::not_found);
    // Opening to write makes a file but not its directory: nodir was never added, while sub was.
    EXPECT_EQ(fs.open_write("nodir/b.txt").status, io_status::not_found);
    const platform::open_result made = fs.open_write("sub/b.txt");
    ASSERT_TRUE(made.ok());
    EXPECT_TRUE(made.created);
    EXPECT_TRUE(fs.close(made.handle).ok());
    EXPECT_NE(fs.find("./sub/b.txt"), nullptr);
    EXPECT_EQ(fs.open_handles(), 0U);
}

// "The 2nd read of a.txt" is struck however many other calls come first.
TEST(fake_file_system, a_fault_strikes_the_call_of_its_place_whatever_comes_before) {
    const std::vector<std::string> calls = {"open_read a.txt", "read a.txt", "read b.txt",
                                            "read a.txt"};
    // Places count from 1, so 4 is the last call listed, and the second "read a.txt" among them.
    const fake_file_system::call_point point = fake_file_system::point_of(calls, 4);
    EXPECT_EQ(point.call, "read a.txt");
    EXPECT_EQ(point.ordinal, 2U);
    EXPECT_EQ(fake_file_system::number_of(calls, "read b.txt"), 3U);
    // 0 stands for a call that the list does not hold, which no place counted from 1 can be.
    EXPECT_EQ(fake_file_system::number_of(calls, "close a.txt"), 0U);

    fake_file_system fs;
    fs.add("a.txt", "abcdef");
    fs.add("b.txt", "b");
    fs.fail_at(point, io_status::failed);
    const platform::file_handle a = fs.open_read("a.txt").handle;
    const platform::file_handle b = fs.open_read("b.txt").handle;
    std::array<char, 2> room{};
    // The reads run b, a, b, a, unlike the list: with the two opens before them, the fault strikes
    // the sixth call, not the fourth.
    EXPECT_TRUE(fs.read(b, room).ok());
    EXPECT_TRUE(fs.read(a, room).ok());
    // b.txt held one byte, already read, so this read at its end must still be ok.
    EXPECT_TRUE(fs.read(b, room).ok());
    EXPECT_EQ(fs.read(a, room).status, io_status::failed);
    EXPECT_TRUE(fs.read(a, room).ok());  // struck once

    fake_file_system shortened;
    shortened.add("a.txt", "abcdef");
    shortened.shorten_at({"read a.txt", 1}, 1);
    const platform::file_handle s = shortened.open_read("a.txt").handle;
    std::array<char, 4> four{};
    EXPECT_EQ(shortened.read(s, four).count, 1U);
    // Five of the six bytes are left, enough to fill the room, so a count of 4 shows that only the
    // first read was shortened.
    EXPECT_EQ(shortened.read(s, four).count, 4U);
}

}  // namespace
}  // namespace layerstamp::testing
