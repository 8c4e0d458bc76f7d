// The block-at-a-time translations against a plain byte-at-a-time reading,
// over random text of every density of line ends, for each block type.
#include "textio/stored_text.h"
#include "support/kernel_printing.h"
#include "support/text_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace layerstamp::textio {
namespace {

using testing::drop_carriage_returns;
using testing::stored_form;

// Random bytes in which one byte in `one_in` is a CR or an LF.
std::string random_text(std::mt19937& rng, std::size_t size, unsigned one_in) {
    std::string text(size, 'x');
    for (char& c : text) {
        const auto pick = static_cast<unsigned>(rng() % (one_in * 2));
        c = pick == 0 ? '\r' : pick == 1 ? '\n' : static_cast<char>('a' + pick % 26);
    }
    return text;
}

class stored_text_by_block : public ::testing::TestWithParam<named_text_kernels> {};

TEST_P(stored_text_by_block, drops_every_carriage_return) {
    std::mt19937 rng(7);
    for (const unsigned one_in : {1U, 2U, 3U, 8U, 40U, 1000U}) {
        for (const std::size_t size : {0U, 1U, 15U, 16U, 17U, 33U, 100U, 4099U}) {
            const std::string text = random_text(rng, size, one_in);
            std::string out(size, '?');
            const std::size_t kept = GetParam().kernels.drop_carriage_returns(text, out.data());
            EXPECT_EQ(out.substr(0, kept), drop_carriage_returns(text))
                << "one in " << one_in << ", size " << size;
        }
    }
}

TEST_P(stored_text_by_block, writes_every_line_feed_as_cr_lf) {
    std::mt19937 rng(11);
    for (const unsigned one_in : {1U, 2U, 3U, 8U, 40U, 1000U}) {
        for (const std::size_t size : {0U, 1U, 15U, 16U, 17U, 33U, 100U, 4099U}) {
            const std::string text = random_text(rng, size, one_in);
            std::string out(size * 2, '?');
            const expanded done = GetParam().kernels.expand_line_ends(text, out);
            EXPECT_EQ(done.consumed, size);
            EXPECT_EQ(out.substr(0, done.produced), stored_form(text)) << "one in " << one_in;
        }
    }
}

TEST_P(stored_text_by_block, stops_where_the_next_byte_does_not_fit) {
    std::mt19937 rng(13);
    const std::string text = random_text(rng, 300, 4);
    const std::string whole = stored_form(text);
    for (std::size_t room = 0; room <= whole.size(); ++room) {
        std::string out(room, '?');
        const expanded done = GetParam().kernels.expand_line_ends(text, out);
        EXPECT_EQ(out.substr(0, done.produced), stored_form(text.substr(0, done.consumed)));
        // Stopped only because the next byte (two for an LF) would not fit.
        if (done.consumed < text.size()) {
            EXPECT_GT(done.produced + (text[done.consumed] == '\n' ? 2 : 1), room);
        }
    }
}

TEST_P(stored_text_by_block, tells_stored_text_from_other_bytes) {
    std::mt19937 rng(17);
    for (const std::size_t size : {0U, 1U, 2U, 15U, 16U, 17U, 31U, 32U, 33U, 100U, 4099U}) {
        for (int round = 0; round < 20; ++round) {
            // Stored text, then, every other round, one byte of it changed.
            std::string bytes = stored_form(drop_carriage_returns(random_text(rng, size, 6)));
            if (round % 2 == 1 && !bytes.empty()) {
                const std::size_t at = rng() % bytes.size();
                bytes[at] = "\r\nx"[rng() % 3];
            }
            const bool stored = testing::is_stored_form(bytes);
            EXPECT_EQ(GetParam().kernels.is_stored_text(bytes), stored)
                << ::testing::PrintToString(bytes);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(blocks, stored_text_by_block, ::testing::ValuesIn(tested_text_kernels()),
                         [](const auto& kernels) { return std::string(kernels.param.name); });

// A run on a chosen processor (under an emulator, say) names the block it
// must have picked, so that such a run cannot pass on the wrong kernels.
TEST(stored_text, the_fastest_translations_are_the_ones_the_processor_runs) {
    const char* expected = std::getenv("LAYERSTAMP_EXPECT_BLOCK");
    if (expected == nullptr) GTEST_SKIP() << "LAYERSTAMP_EXPECT_BLOCK names no block";
    EXPECT_STREQ(runnable_text_kernels().back().name, expected);
}

TEST(stored_text, a_load_without_cr_is_its_own_text) {
    const std::string load = "plain\nlines\n";
    std::string spare(load.size(), '?');
    const std::span<const char> text = textio::drop_carriage_returns(load, spare.data());
    EXPECT_EQ(text.data(), load.data());
    EXPECT_EQ(std::string(text.data(), text.size()), load);
}

TEST(stored_text, a_load_ends_at_its_first_ctrl_z) {
    EXPECT_EQ(before_ctrl_z(std::string_view("one\r\ntwo\x1a\r\nthree\x1a")), 8U);
    EXPECT_EQ(before_ctrl_z(std::string_view("no end mark")), 11U);
}

}  // namespace
}  // namespace layerstamp::textio
