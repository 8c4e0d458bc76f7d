// Whether the tests were built with a sanitizer, whose runtime needs
// threads, memory and address space of its own.
#pragma once

namespace layerstamp::testing {

#if defined(__has_feature)
constexpr bool built_with_sanitizers = __has_feature(address_sanitizer) ||
                                       __has_feature(undefined_behavior_sanitizer) ||
                                       __has_feature(thread_sanitizer);
#elif defined(__SANITIZE_ADDRESS__)
constexpr bool built_with_sanitizers = true;
#else
constexpr bool built_with_sanitizers = false;
#endif

}  // namespace layerstamp::testing
