#include "keep_rule.h"

namespace layerstamp {

void kept_files::add(kept_file which, platform::file_identity identity) {
    kept_.at(count_++) = {which, identity};
}

// Sure only where both ids are known whole.
kept_match kept_files::which_may_be(const platform::file_identity& output) const {
    for (std::size_t i = 0; i < count_; ++i) {
        if (kept_[i].identity.may_be(output))
            return {kept_[i].which, output.id() != nullptr && kept_[i].identity.id() != nullptr};
    }
    return {};
}

}  // namespace layerstamp
