// The write of two runs of bytes on a system without a gathering write.
// Only the platform layers include this.
#pragma once

#include "platform/file_system.h"

#include <span>

namespace layerstamp::platform {

/// Writes `first` and then `second` through `write_one`, which writes one
/// run and may write fewer of its bytes: `second` follows in a call of its
/// own once `first` has gone whole. When that call fails, the failure is
/// the write's if nothing went before it; else the write took `first`, and
/// the next write meets the failure again.
template <class WriteOne>
transfer_result write_in_two(WriteOne write_one, std::span<const platform::store_byte> first,
                             std::span<const platform::load_byte> second) {
    const transfer_result written = write_one(first);
    if (!written.ok() || written.count < first.size() || second.empty()) return written;
    const transfer_result rest = write_one(second);
    if (!rest.ok() && first.empty()) return rest;
    transfer_result both;
    both.status = io_status::ok;
    both.count = first.size() + (rest.ok() ? rest.count : 0);
    return both;
}

}  // namespace layerstamp::platform
