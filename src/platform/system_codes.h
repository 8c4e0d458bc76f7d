// A platform layer's table of its own error codes: how each is taken, and
// on a system that has no words of its own for them, its words. Only the
// platform layers include this.
#pragma once

#include "platform/file_system.h"

#include <span>
#include <string_view>

namespace layerstamp::platform {

/// One error code of the system, the kind of failure it is taken as, and
/// the words the system's manuals give it (empty where the system gives its
/// own words when asked).
struct system_code {
    int code;
    io_status status;
    std::string_view words = {};
};

// The lookups are loops of their own, not std::find_if: on MS-DOS, where
// code has to fit in one segment, the algorithm's instances take a KiB.

/// The kind of `code` in `codes`: `failed` for a code they do not hold.
constexpr io_status kind_of_code(std::span<const system_code> codes, int code) {
    for (const system_code& known : codes) {
        // cppcheck-suppress useStlAlgorithm
        if (known.code == code) return known.status;
    }
    return io_status::failed;
}

/// A failure of `status` with the first code of its kind in `codes`, for a
/// failure that was foreseen rather than met: it then reads as the one met
/// would. `failed` is of no one code, and carries none.
constexpr io_result foreseen_failure(std::span<const system_code> codes, io_status status) {
    if (status == io_status::ok || status == io_status::failed) return {status, 0};
    for (const system_code& known : codes) {
        // cppcheck-suppress useStlAlgorithm
        if (known.status == status) return {status, known.code};
    }
    return {status, 0};
}

}  // namespace layerstamp::platform
