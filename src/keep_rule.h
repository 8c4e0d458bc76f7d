#pragma once

#include "platform/file_system.h"

#include <array>
#include <cstddef>

namespace layerstamp {

/// Why an output is left as it was: the file it may be, which the run reads
/// or writes besides. Opening it would truncate the very bytes that are to be
/// read or written.
enum class kept_file { none, list, input, standard_output };

/// Which kept file an output may be, and whether it surely is that file
/// or only may be, its id or the kept file's being unknown.
struct kept_match {
    kept_file which = kept_file::none;
    bool surely = false;
};

/// The files that no output of a pair may be. A file whose id could not be
/// learnt may be any file, so then every existing output is kept.
class kept_files {
public:
    void add(kept_file which, platform::file_identity identity);
    /// Which kept file an existing output may be, or `none`. An output
    /// that is no file (a device, a pipe) is none of them; one whose id is
    /// unknown may be any of them.
    kept_match which_may_be(const platform::file_identity& output) const;

private:
    struct kept {
        kept_file which = kept_file::none;
        platform::file_identity identity = platform::file_identity::unknown();
    };
    std::array<kept, 3> kept_{};
    std::size_t count_ = 0;
};

}  // namespace layerstamp
