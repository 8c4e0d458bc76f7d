// Every translation at every size near the edges of its buffers, with the
// buffers exactly as large as asked and flush against inaccessible pages, so
// that a load or store of one byte too many faults: for each block width,
// every output size from 1 to four blocks past the widest block, every fill
// offset of a writer's buffer and every load size of a reader.
#include "support/fake_file_system.h"
#include "support/guarded_memory.h"
#include "support/kernel_printing.h"
#include "support/text_model.h"
#include "support/writer_opening.h"
#include "textio/stored_text.h"
#include "textio/text_reader.h"
#include "textio/text_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace layerstamp::textio {
namespace {

using testing::drop_carriage_returns;
using testing::fake_file_system;
using testing::guarded_memory;
using testing::stored_form;
using testing::text_of;

constexpr std::size_t widest_block = 32;
constexpr std::size_t largest_size = widest_block * 5;

// Bytes of one kind, as many as asked: the densest line ends, none at all,
// and the bytes one bit away from CR and LF, which a wrong mark confuses.
struct pattern {
    const char* name;
    std::function<char(std::size_t)> byte;
};

std::string random_bytes(std::size_t size) {
    std::mt19937 rng(static_cast<unsigned>(size));
    const char pool[] = "\r\n\r\nab\x1a\x8d\x8a\x0d\x0a";
    std::string bytes(size, 'x');
    for (char& c : bytes) c = pool[rng() % (sizeof pool - 1)];
    return bytes;
}

const pattern patterns[] = {
    {"only LFs", [](std::size_t) { return '\n'; }},
    {"only CRs", [](std::size_t) { return '\r'; }},
    {"CR LF after CR LF", [](std::size_t i) { return i % 2 == 0 ? '\r' : '\n'; }},
    {"LF after every byte", [](std::size_t i) { return i % 2 == 0 ? 'x' : '\n'; }},
    {"no CR or LF", [](std::size_t) { return 'x'; }},
    {"every byte value", [](std::size_t i) { return static_cast<char>(i * 7 % 256); }},
    {"near CR and LF",
     [](std::size_t i) { return "\x8d\x8a\x4d\x4a\x0c\x0b\x0e\x2d\x2a\x0d\x0a\x0d"[i % 12]; }},
};

std::string bytes_of(const pattern& p, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = p.byte(i);
    return bytes;
}

class sweep : public ::testing::TestWithParam<named_text_kernels> {
protected:
    const text_kernels& kernels() const { return GetParam().kernels; }
};

TEST_P(sweep, dropping_crs_stays_inside_text_and_room) {
    const guarded_memory in(largest_size * 3);
    const guarded_memory out(largest_size * 3);
    for (const pattern& p : patterns) {
        for (const bool against_end : {true, false}) {
            for (std::size_t size = 0; size <= largest_size * 3; ++size) {
                const std::string text = size % 3 == 0 ? random_bytes(size) : bytes_of(p, size);
                const std::span<char> room = out.flush(size, against_end);
                const std::size_t kept =
                    kernels().drop_carriage_returns(in.copy(text, against_end), room.data());
                ASSERT_EQ(std::string(room.data(), kept), drop_carriage_returns(text))
                    << p.name << ", size " << size;
            }
        }
    }
}

TEST_P(sweep, expanding_line_ends_stays_inside_text_and_room) {
    const guarded_memory in(largest_size * 2);
    const guarded_memory out(largest_size);
    for (const pattern& p : patterns) {
        const std::string all = bytes_of(p, largest_size * 2);
        for (const bool against_end : {true, false}) {
            for (std::size_t room_size = 1; room_size <= largest_size; ++room_size) {
                for (std::size_t size = 0; size <= room_size + widest_block * 2; ++size) {
                    const std::string text = all.substr(0, size);
                    const std::span<char> room = out.flush(room_size, against_end);
                    const expanded done =
                        kernels().expand_line_ends(in.copy(text, against_end), room);
                    ASSERT_LE(done.consumed, size);
                    ASSERT_EQ(std::string(room.data(), done.produced),
                              stored_form(text.substr(0, done.consumed)))
                        << p.name << ", room " << room_size << ", size " << size;
                    // It stopped only where the next byte, or CR LF, did not fit.
                    if (done.consumed < size) {
                        ASSERT_GT(done.produced + (text[done.consumed] == '\n' ? 2 : 1), room_size)
                            << p.name << ", room " << room_size << ", size " << size;
                    }
                }
            }
        }
    }
}

// Output room far larger than the text: only the text's own end can stop
// the loops, so a load past it meets the guard page after the text.
TEST_P(sweep, expanding_into_ample_room_stays_inside_the_text) {
    const guarded_memory in(largest_size * 2);
    const guarded_memory out(largest_size * 8);
    for (const pattern& p : patterns) {
        for (std::size_t size = 0; size <= largest_size * 2; ++size) {
            const std::string text = bytes_of(p, size);
            const std::span<char> room = out.flush(largest_size * 8, false);
            const expanded done = kernels().expand_line_ends(in.copy(text, true), room);
            ASSERT_EQ(done.consumed, size) << p.name << ", size " << size;
            ASSERT_EQ(std::string(room.data(), done.produced), stored_form(text))
                << p.name << ", size " << size;
        }
    }
}

// Long lines are copied a run at a time: every room that cuts such a run
// short, on either side of the lines' LFs.
TEST_P(sweep, expanding_long_lines_stays_inside_text_and_room) {
    const guarded_memory in(4096);
    const guarded_memory out(4096);
    for (const std::size_t line :
         {long_line - 1, long_line, long_line + 1, long_line + 31, long_line + 32, long_line + 33,
          std::size_t{511}, std::size_t{700}}) {
        const std::string text = std::string(line, 'a') + "\n" + std::string(line + 3, 'b') + "\nz";
        const std::string whole = stored_form(text);
        for (const bool against_end : {true, false}) {
            for (std::size_t room_size = 1; room_size <= whole.size() + 1; ++room_size) {
                const std::span<char> room = out.flush(room_size, against_end);
                const expanded done = kernels().expand_line_ends(in.copy(text, against_end), room);
                ASSERT_EQ(std::string(room.data(), done.produced),
                          stored_form(text.substr(0, done.consumed)))
                    << "line " << line << ", room " << room_size;
                ASSERT_EQ(done.produced,
                          std::min(room_size, whole.size()) -
                              (room_size < whole.size() && whole[room_size - 1] == '\r' ? 1 : 0))
                    << "line " << line << ", room " << room_size;
            }
        }
    }
}

// Short lines are spread by table once a run of them has been seen: every
// room and every text size around the runs, for lines of none to about 30
// bytes, the densest making the most bytes of every run.
TEST_P(sweep, expanding_short_lines_stays_inside_text_and_room) {
    constexpr std::size_t text_size = 1200;
    const guarded_memory in(text_size);
    const guarded_memory out(text_size * 2);
    std::mt19937 rng(7);
    std::string mixed;
    while (mixed.size() < text_size) mixed += std::string(rng() % 31, 'm') + "\n";
    for (const std::string& all :
         {bytes_of(patterns[0], text_size), bytes_of(patterns[3], text_size),
          std::string(mixed, 0, text_size), [] {
              std::string lines;
              while (lines.size() < text_size) lines += "1234567\n";
              return lines;
          }()}) {
        const std::string whole = stored_form(all);
        for (const bool against_end : {true, false}) {
            const auto check = [&](std::size_t size, std::size_t room_size) {
                const std::string text = all.substr(0, size);
                const std::span<char> room = out.flush(room_size, against_end);
                const expanded done = kernels().expand_line_ends(in.copy(text, against_end), room);
                ASSERT_EQ(std::string(room.data(), done.produced),
                          stored_form(text.substr(0, done.consumed)))
                    << "size " << size << ", room " << room_size;
                const std::string stored = stored_form(text);
                ASSERT_EQ(done.produced,
                          std::min(room_size, stored.size()) -
                              (room_size < stored.size() && stored[room_size - 1] == '\r' ? 1 : 0))
                    << "size " << size << ", room " << room_size;
            };
            for (std::size_t room_size = 1; room_size <= whole.size() + 1; ++room_size) {
                ASSERT_NO_FATAL_FAILURE(check(all.size(), room_size));
            }
            for (std::size_t size = 0; size <= all.size(); ++size) {
                ASSERT_NO_FATAL_FAILURE(check(size, stored_form(all.substr(0, size)).size()));
            }
        }
    }
}

TEST_P(sweep, telling_stored_text_stays_inside_the_bytes) {
    const guarded_memory in(largest_size * 3);
    for (const pattern& p : patterns) {
        for (const bool against_end : {true, false}) {
            for (std::size_t size = 0; size <= largest_size * 3; ++size) {
                // The pattern, and the stored form of its text cut to size,
                // which is stored text but where the cut splits a CR LF.
                const std::string raw = bytes_of(p, size);
                const std::string stored = stored_form(drop_carriage_returns(raw)).substr(0, size);
                for (const std::string& bytes : {raw, stored}) {
                    ASSERT_EQ(kernels().is_stored_text(in.copy(bytes, against_end)),
                              testing::is_stored_form(bytes))
                        << p.name << ", size " << size << ": " << ::testing::PrintToString(bytes);
                }
            }
        }
    }
}

TEST_P(sweep, finding_cr_or_ctrl_z_stays_inside_the_bytes) {
    const guarded_memory in(largest_size * 3);
    for (const bool against_end : {true, false}) {
        for (std::size_t size = 0; size <= largest_size * 3; ++size) {
            std::string bytes(size, '\n');
            ASSERT_EQ(kernels().find_cr_or_ctrl_z(in.copy(bytes, against_end)), size);
            for (std::size_t at = 0; at < size; ++at) {
                for (const char found : {'\r', '\x1a'}) {
                    bytes[at] = found;
                    // A later CR or Ctrl-Z is not the first.
                    if (at + 1 < size) bytes[size - 1] = "\r\x1a"[size % 2];
                    ASSERT_EQ(kernels().find_cr_or_ctrl_z(in.copy(bytes, against_end)), at)
                        << "size " << size << ", at " << at;
                    bytes.assign(size, '\n');
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(blocks, sweep, ::testing::ValuesIn(tested_text_kernels()),
                         [](const auto& kernels) { return std::string(kernels.param.name); });

// The streams' own edges, with the fastest translations this processor has.
TEST(stream_sweep, a_writer_fills_its_buffer_exactly_from_every_offset) {
    for (std::size_t buffer_size = 1; buffer_size <= largest_size; ++buffer_size) {
        const guarded_memory memory(buffer_size);
        for (const pattern& p : patterns) {
            const std::string text = bytes_of(p, buffer_size * 2 + 33);
            for (const bool against_end : {true, false}) {
                for (std::size_t offset = 0; offset <= buffer_size; ++offset) {
                    fake_file_system fs;
                    auto writer = testing::open_text_writer(fs, "out",
                                                            memory.flush(buffer_size, against_end));
                    ASSERT_TRUE(writer.has_value());
                    const std::string first(offset, 'f');
                    writer->write(first);
                    writer->write(text);
                    // Stored bytes that fill the buffer go out from where they lie.
                    writer->write_stored(stored_form(text));
                    writer->write_stored(std::string_view("\r\nstored\r\n"));
                    ASSERT_TRUE(writer->close().ok());
                    ASSERT_EQ(fs.find("out")->bytes,
                              first + stored_form(text) + stored_form(text) + "\r\nstored\r\n")
                        << p.name << ", buffer " << buffer_size << ", offset " << offset;
                }
            }
        }
    }
}

TEST(stream_sweep, a_reader_keeps_to_its_load_and_spare) {
    for (std::size_t load_size = 1; load_size <= largest_size; ++load_size) {
        const guarded_memory load(load_size);
        const guarded_memory spare(load_size);
        for (const pattern& p : patterns) {
            for (const std::size_t size : {load_size - 1, load_size, load_size * 3 + 5}) {
                const std::string file = bytes_of(p, size);
                for (const bool against_end : {true, false}) {
                    for (const bool by_take : {true, false}) {
                        fake_file_system fs;
                        fs.add("in", file);
                        auto reader = std::move(
                            *open_text_reader(fs, "in", load.flush(load_size, against_end),
                                              spare.flush(load_size, against_end))
                                 .stream);
                        std::string text;
                        if (by_take) {
                            for (text_piece piece = reader.take(); !piece.bytes.empty();
                                 piece = reader.take()) {
                                const std::string_view bytes(piece.bytes.data(),
                                                             piece.bytes.size());
                                text += piece.stored ? drop_carriage_returns(bytes)
                                                     : std::string(bytes);
                            }
                        } else {
                            for (int c = reader.get(); c != text_reader::end; c = reader.get())
                                text += static_cast<char>(c);
                        }
                        ASSERT_EQ(text, text_of(file))
                            << p.name << ", load " << load_size << ", size " << size;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace layerstamp::textio
