#include "keep_rule.h"

namespace layerstamp {

void kept_files::add(kept_file which, textio::file_identity identity) {
    kept_.at(count_++) = {which, identity};
}

kept_match kept_files::which_may_be(const textio::file_identity& output) const {
    const textio::file_id* id = output.id();
    for (std::size_t i = 0; i < count_; ++i) {
        if (output.is_unknown() || (id != nullptr && kept_[i].identity.may_be(*id)))
            return {kept_[i].which, id != nullptr && !kept_[i].identity.is_unknown()};
    }
    return {};
}

}  // namespace layerstamp
