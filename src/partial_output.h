#pragma once

#include "platform/file_system.h"

#include <string_view>

namespace layerstamp {

/// While it lives, an interruption of the run (a signal that ends it,
/// Ctrl-C, Ctrl-Break) says on standard error which output it leaves
/// partial, "layerstamp: top.out: left partial: interrupted", the name
/// shown as every line there shows one.
class partial_output_notice {
public:
    partial_output_notice(platform::file_system& fs, std::string_view output, bool c1_controls);
    ~partial_output_notice() { fs_.say_if_interrupted({}); }
    partial_output_notice(const partial_output_notice&) = delete;
    partial_output_notice& operator=(const partial_output_notice&) = delete;

private:
    platform::file_system& fs_;
};

}  // namespace layerstamp
