// What layerstamp chooses on Windows; platform/platform_config.h says what
// each choice means.
#pragma once

#include <cstddef>
#include <cstdint>

namespace layerstamp::platform {

struct open_file_state {
    // A file to be written that was opened for no access, as another holds
    // it open without sharing its writing (cmd, for the file it redirects
    // standard output to): it is known, so that it may be kept, but no
    // truncation or write of it can be made.
    bool held_unshared = false;
    // A standard output or error on a console, which shows a UTF-8 list's
    // names as the characters they spell.
    enum class console : std::uint8_t { none, output, error } on_console = console::none;
};
using load_byte = char;
using store_byte = char;

inline constexpr choices chosen{
    // A directory's volume serial number and file index, and a last name of
    // up to 32 UTF-16 units, in capitals as the system folds them.
    .file_place_size = 16 + 64,
    .manual = "layerstamp.txt, beside layerstamp.exe",
    .dos_option_spellings = true,
    .native_line_ends_are_cr_lf = true,
    // cmd.exe starts its prompt on a line of its own.
    .terminal_needs_final_line_end = false,
    // A console under code page 65001, or showing a UTF-8 list's names.
    .c1_may_be_controls = true,
    // Notepad's UTF-8, or the OEM code page of a DOS editor.
    .names_read_by_spelling = true,
};

}  // namespace layerstamp::platform
