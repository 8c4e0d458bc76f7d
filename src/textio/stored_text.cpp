#include "textio/stored_text.h"

#include "textio/kernels/line/line_kernels.h"

#include <type_traits>

namespace layerstamp::textio {

const text_kernels& best_text_kernels() {
    // The list must not be empty, as back() takes its last entry.
    static const text_kernels best = runnable_text_kernels().back().kernels;
    return best;
}

std::size_t copy_to_line_end(const platform::load_byte* from, platform::store_byte* to,
                             std::size_t most) {
    const std::size_t run = before_first(from, most, line_feed);
    copy_bytes(to, from, run);
    return run;
}

std::span<const platform::load_byte> drop_carriage_returns(
    std::span<const platform::load_byte> load, platform::load_byte* spare) {
    const std::size_t clean = before_first(load.data(), load.size(), carriage_return);
    if (clean == load.size()) return load;
    copy_bytes(spare, load.data(), clean);
    const std::size_t rest =
        best_text_kernels().drop_carriage_returns(load.subspan(clean), spare + clean);
    return {spare, clean + rest};
}

namespace {

// Where a reader's bytes are plain memory, the program's own are bytes like
// them, and the fastest translations take them; elsewhere the translation
// a line at a time does, from plain memory.
template <class Load>
expanded expand_own(std::span<const char> text, std::span<platform::store_byte> out) {
    if constexpr (std::is_same_v<Load, char>) {
        return expand_line_ends(std::span<const Load>(text), out);
    } else {
        return line::expand_line_ends(text.data(), text.size(), out.data(), out.size());
    }
}

}  // namespace

expanded expand_own_line_ends(std::span<const char> text, std::span<platform::store_byte> out) {
    return expand_own<platform::load_byte>(text, out);
}

}  // namespace layerstamp::textio
