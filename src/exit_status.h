#pragma once

namespace layerstamp {

/// Nothing went wrong: every pair was stamped and nothing was reported, or
/// the help or the version was shown.
inline constexpr int exit_ok = 0;
/// A message about a pair or the list was written, or standard output failed.
inline constexpr int exit_reported = 1;
/// No run took place: the control list cannot be opened, its layer name is
/// too long, an option is refused, standard output writes to the list, or
/// the memory for the buffers cannot be had.
inline constexpr int exit_no_run = 2;

}  // namespace layerstamp
