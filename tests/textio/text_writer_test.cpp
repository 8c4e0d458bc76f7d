#include "textio/text_writer.h"
#include "support/fake_file_system.h"
#include "support/writer_opening.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace layerstamp::textio {
namespace {

using testing::fake_file_system;
using testing::open_text_writer;

// A buffer of 1 cannot hold a CR LF pair, one of 2 holds just that, and 3 puts pairs across its
// end. The larger sizes lie around 512 bytes and at the platform's own size.
constexpr std::size_t buffer_sizes[] = {1, 2, 3, 511, 512, 513, platform::chosen.pair_buffer_size};

// A writer of "out.txt" with a buffer of its own.
struct test_writer {
    // The open truncates or creates "out.txt", so a fault numbered after this point counts from
    // the first call behind the open.
    test_writer(fake_file_system& fs, std::size_t buffer_size)
        : buffer(buffer_size), writer(open(fs, buffer)) {}

    static text_writer open(fake_file_system& fs, std::vector<char>& buffer) {
        auto opened = open_text_writer(fs, "out.txt", buffer);
        EXPECT_TRUE(opened.has_value());
        return std::move(*opened);
    }

    // Declared before the writer, so that the buffer is there when the writer is opened and
    // outlives it.
    std::vector<char> buffer;
    text_writer writer;
};

// Shared by the tests that open writers directly. Those writers follow one another and do not
// overlap, so one buffer does for them.
std::vector<char> some_buffer(64);

class text_writer_at_buffer_size : public ::testing::TestWithParam<std::size_t> {};

TEST_P(text_writer_at_buffer_size, writes_lf_as_cr_lf_and_all_else_unchanged) {
    // Longer than a buffer of 513, so a single line has to pass through such a buffer in several
    // parts.
    const std::string long_line(1500, 'y');
    const struct {
        std::string written;
        std::string stored;
    } cases[] = {
        {"AB\n", "AB\r\n"},
        {"A\rB", "A\rB"},
        {"\n\n", "\r\n\r\n"},
        {std::string("\0\x1a\xe9\n", 4), std::string("\0\x1a\xe9\r\n", 5)},
        {long_line + "\n" + long_line, long_line + "\r\n" + long_line},
        {"", ""},
    };
    for (const auto& c : cases) {
        fake_file_system fs;
        test_writer writer_file(fs, GetParam());
        text_writer& writer = writer_file.writer;
        // Handed over in two runs, so that a line end can fall between them.
        const std::size_t half = c.written.size() / 2;
        // For the long case the half is 3001 / 2 = 1500: the first run is the whole line of "y"
        // and the second begins with the LF. For "\n\n" each run is one LF, and for the empty text
        // both runs are empty and must still succeed.
        EXPECT_TRUE(writer.write(std::string_view(c.written).substr(0, half)));
        EXPECT_TRUE(writer.write(std::string_view(c.written).substr(half)));
        EXPECT_TRUE(writer.close().ok());
        EXPECT_EQ(fs.find("out.txt")->bytes, c.stored);
    }
}

TEST_P(text_writer_at_buffer_size, short_and_interrupted_writes_lose_nothing) {
    fake_file_system fs;
    test_writer writer_file(fs, GetParam());
    text_writer& writer = writer_file.writer;
    fs.most_per_transfer = 3;
    fs.fail_call(1, platform::io_status::interrupted);
    EXPECT_TRUE(writer.write(std::string_view("line one\nline two\n")));
    EXPECT_TRUE(writer.close().ok());
    EXPECT_EQ(fs.find("out.txt")->bytes, "line one\r\nline two\r\n");
}

TEST_P(text_writer_at_buffer_size, a_failed_write_is_reported_and_stops_writing) {
    fake_file_system fs;
    fs.add("out.txt").full = true;
    test_writer writer_file(fs, GetParam());
    text_writer& writer = writer_file.writer;
    const std::string text(3000, 'z');
    // A buffer large enough may take the whole text and report success, so the failure can show in
    // the first write, the second or the flush. One of them must tell it.
    const bool first = writer.write(text);
    EXPECT_FALSE(first && writer.write(text) && writer.flush());
    EXPECT_TRUE(writer.failed());
    // The failure is kept: later text and stored runs are refused, and close() reports it too.
    EXPECT_FALSE(writer.write(text));
    EXPECT_FALSE(writer.write_stored(text));
    EXPECT_FALSE(writer.close().ok());
}

TEST_P(text_writer_at_buffer_size, stored_text_is_written_as_it_is) {
    fake_file_system fs;
    test_writer writer_file(fs, GetParam());
    text_writer& writer = writer_file.writer;
    EXPECT_TRUE(writer.write(std::string_view("a\n")));
    // The CR LFs in this run must not become CR CR LF, although the run before it was translated
    // in the same buffer.
    EXPECT_TRUE(writer.write_stored(std::string_view("b\r\nc\r\n")));
    EXPECT_TRUE(writer.close().ok());
    EXPECT_EQ(fs.find("out.txt")->bytes, "a\r\nb\r\nc\r\n");
}

// Whole loads are what the system copies fastest: every write but the last
// is a whole number of them, whatever mix of text and stored bytes came.
TEST_P(text_writer_at_buffer_size, the_file_gets_whole_loads_only) {
    const std::size_t size = GetParam();
    fake_file_system fs;
    test_writer writer_file(fs, size);
    text_writer& writer = writer_file.writer;
    // The odd lengths keep the runs off the load boundaries. At a size of 512 the parts are 3,
    // 1543, 1033 and 1543 stored bytes, 4122 in all: eight loads and 26 bytes, and only the last
    // write may carry those 26.
    const std::string stored = std::string(size * 3 + 5, 's') + "\r\n";
    const std::string text = std::string(size * 2 + 7, 't') + "\n";
    EXPECT_TRUE(writer.write(std::string_view("L\n")));
    EXPECT_TRUE(writer.write_stored(stored));
    EXPECT_TRUE(writer.write(text));
    EXPECT_TRUE(writer.write_stored(stored));
    EXPECT_TRUE(writer.close().ok());
    const testing::fake_file& file = *fs.find("out.txt");
    EXPECT_EQ(file.bytes, "L\r\n" + stored + std::string(size * 2 + 7, 't') + "\r\n" + stored);
    // Without a write the loop below would check nothing and pass.
    ASSERT_FALSE(file.writes.empty());
    for (std::size_t i = 0; i + 1 < file.writes.size(); ++i) {
        EXPECT_EQ(file.writes[i] % size, 0U) << "write " << i << " of " << file.writes[i];
    }
}

INSTANTIATE_TEST_SUITE_P(buffers, text_writer_at_buffer_size, ::testing::ValuesIn(buffer_sizes));

TEST(text_writer, a_write_interrupted_again_and_again_is_made_again) {
    fake_file_system fs;
    test_writer writer_file(fs, 64);
    EXPECT_TRUE(writer_file.writer.write(std::string_view("text\n")));
    for (std::size_t call = 1; call <= 3; ++call)
        fs.fail_call(call, platform::io_status::interrupted);
    EXPECT_TRUE(writer_file.writer.close().ok());
    EXPECT_EQ(fs.find("out.txt")->bytes, "text\r\n");
}

// A write that reports success but takes nothing would be made forever.
TEST(text_writer, a_write_that_moves_nothing_is_a_failure) {
    fake_file_system fs;
    test_writer writer_file(fs, 64);
    EXPECT_TRUE(writer_file.writer.write(std::string_view("text\n")));
    fs.shorten_call(1, 0);
    EXPECT_FALSE(writer_file.writer.close().ok());
    EXPECT_TRUE(writer_file.writer.failed());
    // Exactly one write in the log shows that the writer gave up instead of trying again.
    EXPECT_EQ(std::count(fs.calls.begin(), fs.calls.end(), "write out.txt"), 1);
}

TEST(text_writer, a_failed_close_is_reported) {
    fake_file_system fs;
    test_writer writer_file(fs, 64);
    text_writer& writer = writer_file.writer;
    EXPECT_TRUE(writer.write(std::string_view("text")));
    fs.fail_call(2, platform::io_status::failed);  // the write succeeds, the close fails
    EXPECT_FALSE(writer.close().ok());
    EXPECT_EQ(fs.find("out.txt")->bytes, "text");
}

TEST(text_writer, open_truncates_an_existing_file_and_keeps_a_device_whole) {
    fake_file_system fs;
    fs.add("out.txt", "old contents");
    testing::fake_file& device = fs.add("NUL", "already there");
    device.device = true;
    // The writer is a temporary that is gone at the end of the statement, so it is the open that
    // empties the file, not a later write.
    EXPECT_TRUE(open_text_writer(fs, "out.txt", some_buffer).has_value());
    EXPECT_EQ(fs.find("out.txt")->bytes, "");
    EXPECT_TRUE(open_text_writer(fs, "NUL", some_buffer).has_value());
    EXPECT_EQ(fs.find("NUL")->bytes, "already there");
    EXPECT_EQ(fs.open_handles(), 0U);
}

TEST(text_writer, open_refuses_without_changing_anything_and_says_why) {
    fake_file_system fs;
    fs.add("read-only.txt", "keep").read_only = true;
    fs.add_directory("dir");
    fs.add("truncate-fails.txt", "keep me too");
    const struct {
        const char* name;
        platform::io_status status;
    } cases[] = {
        {"read-only.txt", platform::io_status::refused},
        {"dir", platform::io_status::directory},
        {"nodir/new.txt", platform::io_status::not_found},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const writable_file opened = open_for_writing(fs, c.name);
        EXPECT_EQ(opened.result.status, c.status);
        EXPECT_NE(opened.result.code, 0);
    }
    // Opened, but the truncation fails: the bytes stay.
    writable_file opened = open_for_writing(fs, "truncate-fails.txt");
    ASSERT_TRUE(opened.result.ok());
    EXPECT_FALSE(opened.created);
    EXPECT_EQ(opened.existing, platform::file_identity::of(
                                   platform::file_id::of(0, fs.find("truncate-fails.txt")->id)));
    fs.fail_call(1, platform::io_status::no_space);
    const opened_writer started = start_text_writer(std::move(opened), some_buffer);
    EXPECT_EQ(started.result.status, platform::io_status::no_space);
    EXPECT_FALSE(started.stream.has_value());

    EXPECT_EQ(fs.find("read-only.txt")->bytes, "keep");
    EXPECT_EQ(fs.find("truncate-fails.txt")->bytes, "keep me too");
    EXPECT_EQ(fs.find("nodir/new.txt"), nullptr);
    EXPECT_EQ(fs.open_handles(), 0U);
}

TEST(text_writer, console_is_written_at_once_only_on_a_terminal) {
    for (const bool terminal : {false, true}) {
        fake_file_system fs;
        fs.console_is_terminal = terminal;
        text_writer console = std::move(open_console(fs, some_buffer).stream);
        console.write(std::string_view("first\n"));
        // A terminal shows the line as soon as it is written. Otherwise it waits in the buffer,
        // and both lines go out in the one write that close() makes.
        EXPECT_EQ(fs.console, terminal ? "first\r\n" : "");
        console.write(std::string_view("second\n"));
        EXPECT_TRUE(console.close().ok());
        EXPECT_EQ(fs.console, "first\r\nsecond\r\n");
        EXPECT_EQ(fs.console_writes, terminal ? 2U : 1U);
    }
}

}  // namespace
}  // namespace layerstamp::textio
