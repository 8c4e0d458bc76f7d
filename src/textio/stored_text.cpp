/*
 * Copies the bytes before the first LF or CR in one run; only text from a CR on needs the kernels,
 * which are chosen once.
 */
#include "textio/stored_text.h"

namespace layerstamp::textio {

const text_kernels& best_text_kernels() {
    // The list must not be empty, as back() takes its last entry.
    static const text_kernels best = runnable_text_kernels().back().kernels;
    return best;
}

std::size_t copy_to_line_end(const char* from, char* to, std::size_t most) {
    const std::size_t run = before_first({from, most}, line_feed);
    std::memcpy(to, from, run);
    return run;
}

std::span<const char> drop_carriage_returns(std::span<const char> load, char* spare) {
    const std::size_t clean = before_first(load, carriage_return);
    if (clean == load.size()) return load;
    std::memcpy(spare, load.data(), clean);
    // For "ab\rc", `clean` is 2 and `rest` is 1, so the text is 3 bytes.
    const std::size_t rest =
        best_text_kernels().drop_carriage_returns(load.subspan(clean), spare + clean);
    return {spare, clean + rest};
}

}  // namespace layerstamp::textio
