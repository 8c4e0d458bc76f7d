// The DOS text translations of a run of bytes, each way: what the text
// streams call. The translations themselves are built once for each
// instruction set (kernels/), and the fastest that the processor runs is
// chosen when the program starts.
#pragma once

#include "platform/platform_config.h"
#include "textio/byte_runs.h"

#include <cstddef>
#include <span>

namespace layerstamp::textio {

// A reader's bytes, and a writer's: plain chars but where the platform
// keeps its buffers where plain pointers do not reach (platform_config.h).
using platform::load_byte;
using platform::store_byte;

inline constexpr char carriage_return = '\r';
inline constexpr char line_feed = '\n';
inline constexpr char ctrl_z = '\x1a';

/// A line this long is copied as one run from here to its LF: shorter
/// lines, as most text has, never pay for the search.
inline constexpr std::size_t long_line = 256;

/// Copies bytes up to the first LF, or `most` bytes if none comes first;
/// returns how many it copied. Kept out of line, so that the block loops
/// around it keep their counters in registers.
std::size_t copy_to_line_end(const platform::load_byte* from, platform::store_byte* to,
                             std::size_t most);

struct expanded {
    std::size_t consumed;  // bytes of text taken
    std::size_t produced;  // bytes stored for the file
};

/// The translations and the search for one kind of block, from a reader's
/// bytes to a reader's or a writer's.
struct text_kernels {
    /// Copies text to `out` without its CR bytes; returns how many bytes
    /// are stored. `out` has room for all of the text.
    std::size_t (*drop_carriage_returns_of)(const platform::load_byte* text, std::size_t size,
                                            platform::load_byte* out);
    /// Copies text to `out` with every LF written as CR LF, for as long as
    /// the next byte fits: a CR LF is never split.
    expanded (*expand_line_ends_of)(const platform::load_byte* text, std::size_t size,
                                    platform::store_byte* out, std::size_t room);
    /// Whether bytes are DOS text as it is stored: every CR is followed by
    /// an LF and every LF follows a CR.
    bool (*is_stored_text_of)(const platform::load_byte* bytes, std::size_t size);
    /// Where the first CR or Ctrl-Z is, or the size if there is neither.
    std::size_t (*find_cr_or_ctrl_z_of)(const platform::load_byte* bytes, std::size_t size);

    std::size_t drop_carriage_returns(std::span<const platform::load_byte> text,
                                      platform::load_byte* out) const {
        return drop_carriage_returns_of(text.data(), text.size(), out);
    }
    expanded expand_line_ends(std::span<const platform::load_byte> text,
                              std::span<platform::store_byte> out) const {
        return expand_line_ends_of(text.data(), text.size(), out.data(), out.size());
    }
    bool is_stored_text(std::span<const platform::load_byte> bytes) const {
        return is_stored_text_of(bytes.data(), bytes.size());
    }
    std::size_t find_cr_or_ctrl_z(std::span<const platform::load_byte> bytes) const {
        return find_cr_or_ctrl_z_of(bytes.data(), bytes.size());
    }
};

struct named_text_kernels {
    const char* name;  // the kind of block: "word", "sse2", "ssse3" or "avx2"
    text_kernels kernels;
};

/// Every set of translations that this build has and this processor runs,
/// the fastest last.
std::span<const named_text_kernels> runnable_text_kernels();

/// The fastest translations that this processor runs.
const text_kernels& best_text_kernels();

/// How many bytes of a load come before its first Ctrl-Z, if it has one.
inline std::size_t before_ctrl_z(std::span<const platform::load_byte> load) {
    return before_first(load.data(), load.size(), ctrl_z);
}

/// The text of bytes as stored, every CR dropped; `spare` has room for them
/// all. The text is the bytes themselves when they hold no CR.
std::span<const platform::load_byte> drop_carriage_returns(
    std::span<const platform::load_byte> load, platform::load_byte* spare);

/// Whether bytes are stored text, with the fastest translations.
inline bool is_stored_text(std::span<const platform::load_byte> bytes) {
    return best_text_kernels().is_stored_text(bytes);
}

/// Finds the first CR or Ctrl-Z with the fastest search.
inline std::size_t find_cr_or_ctrl_z(std::span<const platform::load_byte> bytes) {
    return best_text_kernels().find_cr_or_ctrl_z(bytes);
}

/// Expands line ends of a reader's text with the fastest translations.
inline expanded expand_line_ends(std::span<const platform::load_byte> text,
                                 std::span<platform::store_byte> out) {
    return best_text_kernels().expand_line_ends(text, out);
}

/// Expands line ends of text in the program's own memory (a message, a
/// header line): the same translation, from plain memory.
expanded expand_own_line_ends(std::span<const char> text, std::span<platform::store_byte> out);

}  // namespace layerstamp::textio
