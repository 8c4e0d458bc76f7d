#pragma once

namespace layerstamp {

/// Every pair was stamped and nothing was reported.
inline constexpr int exit_stamped = 0;
/// A message about a pair or the list was written, or standard output failed.
inline constexpr int exit_reported = 1;
/// The control list cannot be opened, or its layer name is too long.
inline constexpr int exit_no_run = 2;

}  // namespace layerstamp
