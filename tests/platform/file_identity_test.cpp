// Whether two things may be one file, for each pair of what is known of
// them: an id, only a number on some volume, nothing a file can be, nothing.
#include "platform/file_system.h"

#include <gtest/gtest.h>

namespace layerstamp::platform {
namespace {

// The first argument of file_id::of acts as the volume and the second as the number. An id differs
// from another in either; a number alone matches that number on any volume. What is unknown may be
// any file, but a device never matches, not even itself.
TEST(file_identity, two_may_be_one_file_where_what_is_known_cannot_tell_them_apart) {
    const file_identity file = file_identity::of(file_id::of(7, 42));
    const file_identity same_number_elsewhere = file_identity::of(file_id::of(8, 42));
    const file_identity other = file_identity::of(file_id::of(7, 43));
    const file_identity number = file_identity::of_number(42);
    const file_identity device = file_identity::not_a_file();
    const file_identity unknown = file_identity::unknown();
    struct row {
        const char* what;
        file_identity a, b;
        bool may_be;
    };
    // Each row gives a pair once; the loop turns it round, so no mirrored rows are needed.
    const row rows[] = {
        {"one id", file, file, true},
        {"one number on two volumes", file, same_number_elsewhere, false},
        {"two numbers", file, other, false},
        {"a number alone and a file of it", number, file, true},
        {"a number alone and a file of it on another volume", number, same_number_elsewhere, true},
        {"a number alone and a file of another", number, other, false},
        {"two numbers alone", number, number, true},
        {"a device and a file", device, file, false},
        {"a device and a device", device, device, false},
        {"unknown and a file", unknown, file, true},
        {"unknown and a number", unknown, number, true},
        {"unknown and a device", unknown, device, false},
    };
    for (const row& r : rows) {
        // Asked both ways, since the answer must not depend on which side is known better.
        EXPECT_EQ(r.a.may_be(r.b), r.may_be) << r.what;
        EXPECT_EQ(r.b.may_be(r.a), r.may_be) << r.what << ", the other way";
        // Only an identity with a full id can go through the overload that takes one; for others
        // id() may be null, and dereferencing it would end the test.
        if (r.b.id() != nullptr) {
            EXPECT_EQ(r.a.may_be(*r.b.id()), r.may_be) << r.what << ", by id";
        }
    }
}

}  // namespace
}  // namespace layerstamp::platform
