// The DOS text translations a line at a time: each finds the next line end
// with one search and moves the bytes before it with one copy. Where the
// searches and copies are string instructions (the 386 under DOS), that is
// far faster than looking at blocks of bytes in registers, which a 386
// would have to emulate in pairs. Written for any bytes that the searches
// and copies take (byte_runs.h), plain or in a segment of their own.
#pragma once

#include "textio/byte_runs.h"
#include "textio/stored_text.h"

#include <cstddef>

namespace layerstamp::textio::line {

/// Copies `text` to `out` without its CR bytes; returns how many bytes are
/// stored. `out` has room for all of `text`.
template <class In, class Out>
std::size_t drop_carriage_returns(const In* in, std::size_t size, Out* out) {
    std::size_t o = 0;
    for (std::size_t i = 0; i < size; ++i) {  // past each CR
        const std::size_t run = before_first(in + i, size - i, carriage_return);
        copy_bytes(out + o, in + i, run);
        o += run;
        i += run;
    }
    return o;
}

/// Copies text to `out` with every LF written as CR LF, for as long as the
/// next byte fits: a CR LF is never split.
template <class In, class Out>
expanded expand_line_ends(const In* in, std::size_t size, Out* to, std::size_t room) {
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < size) {
        // The bytes before the next LF, as many as fit.
        const std::size_t most = size - i < room - o ? size - i : room - o;
        const std::size_t run = before_first(in + i, most, line_feed);
        copy_bytes(to + o, in + i, run);
        i += run;
        o += run;
        if (run == most || room - o < 2) break;
        to[o++] = carriage_return;
        to[o++] = line_feed;
        ++i;
    }
    return {i, o};
}

/// Whether `bytes` are DOS text as it is stored: every CR is followed by an
/// LF and every LF follows a CR. Each line has its one CR just before its LF.
template <class In>
bool is_stored_text(const In* in, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        const std::size_t line = before_first(in + i, size - i, line_feed);
        const std::size_t crs = before_first(in + i, line, carriage_return);
        if (i + line == size) return crs == line;  // no LF: no CR either
        if (crs + 1 != line) return false;
        i += line + 1;
    }
    return true;
}

/// Where the first CR or Ctrl-Z of `bytes` is, or their size if they hold
/// neither: a search for the Ctrl-Z, then one for a CR before it.
template <class In>
std::size_t find_cr_or_ctrl_z(const In* in, std::size_t size) {
    return before_first(in, before_first(in, size, ctrl_z), carriage_return);
}

/// The set of them for a reader's bytes and a writer's.
inline constexpr text_kernels kernels{&drop_carriage_returns<load_byte, load_byte>,
                                      &expand_line_ends<load_byte, store_byte>,
                                      &is_stored_text<load_byte>, &find_cr_or_ctrl_z<load_byte>};

}  // namespace layerstamp::textio::line
