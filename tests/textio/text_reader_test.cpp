/*
 * Drains a text_reader over a fake file system, byte by byte with get and piece by piece with
 * take, and compares both results with the text expected of the stored bytes. Parameterised tests
 * repeat this for several load sizes, so that CR LF pairs and Ctrl-Z marks fall on the edge
 * between two loads. The fake's settings bring short, interrupted and failing reads, and its log
 * of calls shows whether the file was touched, which the delivered text alone cannot tell. In each
 * test the fake must outlive the readers opened on it, whose going away closes their handles.
 */
#include "textio/text_reader.h"
#include "support/fake_file_system.h"
#include "support/text_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace layerstamp::textio {
namespace {

using testing::fake_file_system;

// Looks through the log of calls for an entry that begins with "read ", whatever the file, so
// opens and other calls do not count.
bool was_read(const fake_file_system& fs) {
    return std::any_of(fs.calls.begin(), fs.calls.end(),
                       [](const std::string& call) { return call.starts_with("read "); });
}

// What a reader delivered, byte by byte, and whether the indicator behaved:
// clear after every delivered byte, raised by the read that found the end.
struct reading {
    std::string bytes;
    // Starts true and can only be cleared, so one wrong answer anywhere in the text is still seen
    // at the end.
    bool eof_only_at_end = true;
    bool failed = false;
};

// Drains the reader with get. The result stays an int until it has been compared with end, which
// must differ from every byte value: the cases include the bytes 0xe9 and 0xff.
reading read_by_byte(text_reader& reader) {
    reading result;
    for (int byte = reader.get(); byte != text_reader::end; byte = reader.get()) {
        result.bytes.push_back(static_cast<char>(byte));
        if (reader.eof()) result.eof_only_at_end = false;
    }
    // An end must have a cause: either the indicator is up or a read failed. Both at once is not
    // caught here, so the read error test checks eof itself.
    if (!reader.eof() && !reader.failed()) result.eof_only_at_end = false;
    result.failed = reader.failed();
    return result;
}

// The text that `take` hands over; a stored run must be the stored form of
// its text exactly, and gives that text with its CRs dropped.
std::string read_by_take(text_reader& reader) {
    // An empty piece is the end, so the reader must never hand one over while text remains, not
    // even for a load that held nothing but CRs.
    std::string text;
    for (text_piece piece = reader.take(); !piece.bytes.empty(); piece = reader.take()) {
        std::string bytes(piece.bytes.data(), piece.bytes.size());
        if (piece.stored) {
            // This also forbids a stored piece that cuts a CR LF in two. A piece "ab\r" has the
            // text "ab", whose stored form is "ab" again and not "ab\r"; a piece that starts with
            // the lone LF fails in the same way.
            EXPECT_TRUE(testing::is_stored_form(bytes)) << "a stored piece that is not stored text";
            bytes = testing::drop_carriage_returns(bytes);
        }
        text += bytes;
    }
    return text;
}

// A reader of "in.txt" with buffers of its own.
struct test_reader {
    test_reader(fake_file_system& fs, std::size_t load_size)
        : load(load_size), spare(load_size), reader(open(fs, load, spare)) {}

    // The test has to add "in.txt" before it builds a test_reader, as the stream is dereferenced
    // here straight after the check.
    static text_reader open(fake_file_system& fs, std::vector<char>& load,
                            std::vector<char>& spare) {
        auto opened = open_text_reader(fs, "in.txt", load, spare);
        EXPECT_TRUE(opened.result.ok());
        return std::move(*opened.stream);
    }

    std::vector<char> load;
    std::vector<char> spare;
    // Declared after the two buffers on purpose. Members are built in the order of their
    // declaration, so load and spare have their full size before the reader is opened on them, and
    // they are destroyed only after the reader.
    text_reader reader;
};

// A load of 1 splits every CR LF between loads, and 511 to 513 lie on both sides of a power of
// two. The last size is the one the platform's settings choose.
constexpr std::size_t load_sizes[] = {1, 2, 511, 512, 513, platform::chosen.pair_buffer_size};

// The file's bytes are made for the load size, so that the byte that matters
// falls at the end of the first load.
struct reader_case {
    const char* title;
    // Given the load size, makes the bytes to store; delivered, given the same size, makes the
    // text expected from them.
    std::function<std::string(std::size_t)> file;
    std::function<std::string(std::size_t)> delivered;
};

// Leaves room for `less` bytes at the end of the first load. With a load of 512 and less 1 it
// gives 511 bytes, so a CR put after it is the load's last byte and an LF after that begins the
// second load. With a load of 1 it is empty, and the CR fills the first load by itself. The
// comparison keeps the unsigned subtraction from wrapping.
std::string filler(std::size_t load_size, std::size_t less) {
    return std::string(load_size > less ? load_size - less : 0, 'x');
}

// clang-format off
const reader_case reader_cases[] = {
    {"CR LF lines become LF lines", [](std::size_t) { return std::string("AB\r\nCD\r\n"); },
     [](std::size_t) { return std::string("AB\nCD\n"); }},
    {"a lone CR is dropped", [](std::size_t) { return std::string("A\rB\r\n"); },
     [](std::size_t) { return std::string("AB\n"); }},
    {"LF lines stay", [](std::size_t) { return std::string("one\ntwo\nlast"); },
     [](std::size_t) { return std::string("one\ntwo\nlast"); }},
    {"empty file", [](std::size_t) { return std::string(); },
     [](std::size_t) { return std::string(); }},
    {"a first Ctrl-Z makes the file empty", [](std::size_t) { return std::string("\x1a" "ABC\r\n"); },
     [](std::size_t) { return std::string(); }},
    {"nothing after a Ctrl-Z is delivered",
     [](std::size_t) { return std::string("AB\x1a" "CD\r\nEF\r\n"); },
     [](std::size_t) { return std::string("AB"); }},
    {"NUL and bytes above 127 pass", [](std::size_t) { return std::string("a\0b\xe9\xff\n", 6); },
     [](std::size_t) { return std::string("a\0b\xe9\xff\n", 6); }},
    {"a file of CRs only is empty", [](std::size_t n) { return std::string(n * 2 + 3, '\r'); },
     [](std::size_t) { return std::string(); }},
    {"CR that ends a load", [](std::size_t n) { return filler(n, 1) + "\rz"; },
     [](std::size_t n) { return filler(n, 1) + "z"; }},
    {"CR LF split between loads", [](std::size_t n) { return filler(n, 1) + "\r\nz"; },
     [](std::size_t n) { return filler(n, 1) + "\nz"; }},
    {"Ctrl-Z that ends a load", [](std::size_t n) { return filler(n, 1) + "\x1a" "after"; },
     [](std::size_t n) { return filler(n, 1); }},
    {"Ctrl-Z that begins the second load", [](std::size_t n) { return filler(n, 0) + "\x1a" "after"; },
     [](std::size_t n) { return filler(n, 0); }},
    {"a load of CRs between two texts",
     [](std::size_t n) { return std::string("a").append(n * 3, '\r').append("b"); },
     [](std::size_t) { return std::string("ab"); }},
};
// clang-format on

class text_reader_at_load_size : public ::testing::TestWithParam<std::size_t> {};

TEST_P(text_reader_at_load_size, delivers_the_translated_text) {
    const std::size_t load_size = GetParam();
    for (const reader_case& c : reader_cases) {
        SCOPED_TRACE(c.title);
        const std::string expected = c.delivered(load_size);

        fake_file_system fs;
        fs.add("in.txt", c.file(load_size));
        test_reader by_byte_file(fs, load_size);
        text_reader& by_byte = by_byte_file.reader;
        const reading got = read_by_byte(by_byte);
        EXPECT_EQ(got.bytes, expected);
        EXPECT_TRUE(got.eof_only_at_end);
        EXPECT_FALSE(got.failed);

        // The first reader is drained by now, so take gets a reader with a handle and buffers of
        // its own, starting at the beginning of the same file.
        test_reader by_take_file(fs, load_size);
        text_reader& by_take = by_take_file.reader;
        EXPECT_EQ(read_by_take(by_take), expected);
        // Holds for the files cut short by a Ctrl-Z too: the mark counts as the end of the file
        // although bytes follow it.
        EXPECT_TRUE(by_take.eof());
    }
}

TEST_P(text_reader_at_load_size, gives_back_the_last_byte) {
    fake_file_system fs;
    fs.add("in.txt", "ab\r\ncd");
    test_reader reader_file(fs, GetParam());
    text_reader& reader = reader_file.reader;
    std::string bytes;
    for (int byte = reader.get(); byte != text_reader::end; byte = reader.get()) {
        // With a load of 1 the byte given back is the only one of its load, so unget must still
        // work when the load has been used up. Only one byte is given back at a time, and none
        // after the end.
        reader.unget();
        EXPECT_EQ(reader.get(), byte);
        bytes.push_back(static_cast<char>(byte));
    }
    EXPECT_EQ(bytes, "ab\ncd");
}

TEST_P(text_reader_at_load_size, leaves_the_indicator_clear_after_a_last_line_end) {
    fake_file_system fs;
    fs.add("in.txt", "AB\r\n");
    test_reader reader_file(fs, GetParam());
    text_reader& reader = reader_file.reader;
    EXPECT_EQ(reader.get(), 'A');
    EXPECT_EQ(reader.get(), 'B');
    EXPECT_EQ(reader.get(), '\n');
    // However large the load, having delivered the last byte is not enough to raise the indicator;
    // it takes the get that returns end.
    EXPECT_FALSE(reader.eof());
    EXPECT_EQ(reader.get(), text_reader::end);
    EXPECT_TRUE(reader.eof());
}

TEST_P(text_reader_at_load_size, a_read_error_ends_the_data_without_eof) {
    fake_file_system fs;
    // Offset 14 lies after "first line\r\n", 12 bytes, and "se". Those 14 bytes must be delivered,
    // as 13 without the CR, even when one load would have covered the whole file.
    fs.add("in.txt", "first line\r\nsecond line\r\n").read_error_at = 14;
    test_reader reader_file(fs, GetParam());
    text_reader& reader = reader_file.reader;
    const reading got = read_by_byte(reader);
    EXPECT_EQ(got.bytes, "first line\nse");
    EXPECT_TRUE(got.failed);
    EXPECT_FALSE(reader.eof());
    // The failure lasts: asking again by either way gives the end and no further bytes.
    EXPECT_EQ(reader.get(), text_reader::end);
    EXPECT_TRUE(reader.take().bytes.empty());
}

TEST_P(text_reader_at_load_size, short_and_interrupted_reads_lose_nothing) {
    fake_file_system fs;
    fs.add("in.txt", "one\r\ntwo\r\nthree");
    // At two bytes a transfer, a load with room for them gets "on", "e\r", "\nt" and so on, so the
    // first CR LF is split between transfers. A short transfer must not be taken for the end of
    // the file.
    fs.most_per_transfer = 2;
    test_reader reader_file(fs, GetParam());
    text_reader& reader = reader_file.reader;
    // Set once the file is open, so that it is reads that are interrupted and not the open.
    fs.fail_call(1, platform::io_status::interrupted);
    fs.fail_call(3, platform::io_status::interrupted);
    EXPECT_EQ(read_by_take(reader), "one\ntwo\nthree");
    EXPECT_FALSE(reader.failed());
}

// A text held whole in its first load is read again from memory, even from
// what cannot seek; a longer one by moving its file back to the start, and
// not at all where the file cannot move. Reads that give a few bytes at a
// time (a pipe's) still fill the first load.
TEST_P(text_reader_at_load_size, starts_over_from_its_held_load_or_by_a_seek) {
    const std::size_t load_size = GetParam();
    for (const reader_case& c : reader_cases) {
        for (const bool device : {false, true}) {
            SCOPED_TRACE(std::string(c.title) + (device ? ", cannot seek" : ""));
            const std::string bytes = c.file(load_size);
            fake_file_system fs;
            fs.add("in.txt", bytes).device = device;
            fs.most_per_transfer = 3;
            test_reader reader_file(fs, load_size);
            text_reader& reader = reader_file.reader;
            // Called before any text is taken, and the reads are counted right after it, so that
            // the count covers the filling of the first load alone.
            EXPECT_TRUE(reader.hold_first_load().ok());
            const auto reads_to_hold = std::count(fs.calls.begin(), fs.calls.end(), "read in.txt");
            // Held whole: a read found the end or a Ctrl-Z, before the load was full.
            const bool held_whole = bytes.size() < load_size || bytes.find('\x1a') < load_size;
            // A file without a Ctrl-Z is held only by its length, as npos is below no load size.
            // With a load of 512, a Ctrl-Z at offset 511 is still held, while one at 512 begins
            // the second load and is not.
            if (device && !held_whole) {
                EXPECT_FALSE(reader.can_start_over());
                continue;
            }
            EXPECT_TRUE(reader.can_start_over());
            EXPECT_EQ(read_by_byte(reader).bytes, c.delivered(load_size));
            // Marks the place in the log where the first pass ended; reads logged after it belong
            // to the second pass.
            const std::size_t reads_once = fs.calls.size();
            ASSERT_TRUE(reader.start_over().ok());
            EXPECT_EQ(read_by_take(reader), c.delivered(load_size));
            EXPECT_TRUE(reader.eof());
            const bool read_again = std::any_of(
                fs.calls.begin() + static_cast<std::ptrdiff_t>(reads_once), fs.calls.end(),
                [](const std::string& call) { return call == "read in.txt"; });
            // Checked in both directions: a held text must not touch the file again, not even to
            // find its end, and a longer one must really be read anew.
            EXPECT_EQ(read_again, !held_whole);
            // A transfer gives 3 bytes at most, so the 12 bytes of "one\ntwo\nlast" in a load of
            // 512 take at least 12 / 3 = 4 reads. Settling for the first short read would fail
            // here.
            EXPECT_GE(static_cast<std::size_t>(reads_to_hold),
                      std::min(bytes.size(), load_size) / 3);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(loads, text_reader_at_load_size, ::testing::ValuesIn(load_sizes));

// The load of 64 is longer than each file, so the first piece speaks for the whole text. The lone
// CR after the Ctrl-Z does not count against the second case, as it is not part of the text. CR CR
// LF is not stored text: its text is a single LF, which would be stored with one CR.
TEST(text_reader, hands_over_stored_text_as_it_stands) {
    const struct {
        std::string file;
        bool stored;
    } cases[] = {
        {"one\r\ntwo\r\n", true}, {"one\r\ntwo\r\n\x1a\r", true}, {"one\ntwo\n", false},
        {"one\r\ntwo\n", false},  {"one\r\r\ntwo\r\n", false},
    };
    for (const auto& c : cases) {
        fake_file_system fs;
        fs.add("in.txt", c.file);
        test_reader reader_file(fs, 64);
        text_reader& reader = reader_file.reader;
        EXPECT_EQ(reader.take().stored, c.stored) << c.file;
    }
}

TEST(text_reader, reads_no_more_after_a_ctrl_z) {
    fake_file_system fs;
    fs.add("in.txt", "AB\x1a" + std::string(1000, 'x'));
    test_reader reader_file(fs, 4);
    text_reader& reader = reader_file.reader;
    EXPECT_EQ(read_by_take(reader), "AB");
    EXPECT_EQ(reader.get(), text_reader::end);
    // The first load is "AB", the Ctrl-Z and one x. The mark is seen there, so the remaining 999
    // bytes are never asked for, not even by the get after the end.
    EXPECT_EQ(std::count(fs.calls.begin(), fs.calls.end(), "read in.txt"), 1);
}

// Once a read has failed or found the end of the file, the file is not read
// again, however often the text is asked for.
TEST(text_reader, reads_no_more_after_the_end_or_a_read_error) {
    for (const bool read_error : {false, true}) {
        SCOPED_TRACE(read_error ? "read error" : "end of file");
        fake_file_system fs;
        testing::fake_file& file = fs.add("in.txt", "one\r\ntwo\r\n");
        // Offset 5 is past the first load of 4 bytes, so the error is met by a later load, after
        // some text has been delivered.
        if (read_error) file.read_error_at = 5;
        test_reader reader_file(fs, 4);
        text_reader& reader = reader_file.reader;
        read_by_byte(reader);
        // Only the count after draining is kept, since how many reads that took is not the point;
        // the repeated calls must not add to it.
        const auto reads = std::count(fs.calls.begin(), fs.calls.end(), "read in.txt");
        for (int again = 0; again < 3; ++again) {
            EXPECT_EQ(reader.get(), text_reader::end);
            EXPECT_TRUE(reader.take().bytes.empty());
        }
        EXPECT_EQ(std::count(fs.calls.begin(), fs.calls.end(), "read in.txt"), reads);
        EXPECT_EQ(reader.failed(), read_error);
        EXPECT_EQ(reader.eof(), !read_error);
    }
}

TEST(text_reader, a_read_interrupted_again_and_again_is_made_again) {
    fake_file_system fs;
    fs.add("in.txt", "text\r\n");
    test_reader reader_file(fs, 64);
    // Three interruptions in a row, so a reader that tried again just once would fail.
    for (std::size_t call = 1; call <= 3; ++call)
        fs.fail_call(call, platform::io_status::interrupted);
    EXPECT_EQ(read_by_take(reader_file.reader), "text\n");
    EXPECT_FALSE(reader_file.reader.failed());
}

// The open reads nothing; a directory that opens is told by its first
// load, or by a look at the handle, and any other read error is met later.
TEST(text_reader, open_reads_nothing_and_the_first_load_tells_a_directory) {
    fake_file_system fs;
    fs.add_directory("dir");
    // An error at offset 0 makes the very first read fail, before a single byte is delivered.
    fs.add("in.txt", "text").read_error_at = 0;
    std::vector<char> load(8);
    std::vector<char> spare(8);
    EXPECT_EQ(open_text_reader(fs, "absent", load, spare).result.status,
              platform::io_status::not_found);
    opened_reader dir = open_text_reader(fs, "dir", load, spare);
    ASSERT_TRUE(dir.stream.has_value());
    // Checked before is_directory and take_first_load, so that the log shows what the open alone
    // did.
    EXPECT_FALSE(was_read(fs));
    EXPECT_TRUE(dir.stream->is_directory());
    EXPECT_EQ(dir.stream->take_first_load().status, platform::io_status::directory);

    opened_reader bad = open_text_reader(fs, "in.txt", load, spare);
    ASSERT_TRUE(bad.stream.has_value());
    EXPECT_FALSE(bad.stream->is_directory());
    // Unlike the directory's, this first load returns ok although its read failed. A caller learns
    // of the failure from failed and read_error, and must ask them.
    EXPECT_TRUE(bad.stream->take_first_load().ok());
    EXPECT_TRUE(bad.stream->failed());
    EXPECT_EQ(bad.stream->read_error().status, platform::io_status::failed);
}

TEST(text_reader, closes_its_file_when_it_goes_away) {
    fake_file_system fs;
    fs.add("in.txt", "text");
    {
        const test_reader reader(fs, 8);
        // One open handle also shows that the reader moved out of the open's result left its
        // handle open when the emptied one was destroyed.
        EXPECT_EQ(fs.open_handles(), 1U);
    }
    EXPECT_EQ(fs.open_handles(), 0U);
}

}  // namespace
}  // namespace layerstamp::textio
