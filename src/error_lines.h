#pragma once

#include "platform/file_system.h"
#include "textio/text_writer.h"

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

namespace layerstamp {

/// Writes a text of the tool's own (its help, its version, its lines on
/// standard error) with the platform's line ends: LF as it stands on
/// POSIX, CR LF on Windows. A run's messages are DOS text everywhere.
bool write_native(textio::text_writer& out, std::string_view text);

/// Why a call failed, in the system's words where it has some, else in the
/// tool's own; `room` holds them.
std::string_view reason_words(platform::io_result why, std::span<char> room);

/// A part of a line on standard error: the tool's own words, or a name or
/// a word of the list, which is shown as `write_shown` shows it, so that
/// none of its bytes acts on a terminal.
struct line_part {
    // The tool's own words stand in a line as they are, without a cast.
    // cppcheck-suppress noExplicitConstructor
    line_part(std::string_view own) : text(own) {}
    // cppcheck-suppress noExplicitConstructor
    line_part(const char* own) : text(own) {}
    static line_part name(std::string_view listed) {
        line_part part(listed);
        part.listed = true;
        return part;
    }
    std::string_view text;
    bool listed = false;
};

/// Standard error: lines of the tool's own, each "layerstamp: " and its
/// parts, written at once. Without a standard error they go nowhere.
class error_lines {
public:
    explicit error_lines(platform::file_system& fs);

    void line(std::initializer_list<line_part> parts);

    /// A line of parts that are not known at once: begun, added to, ended.
    void begin_line();
    void add(std::string_view part);
    /// A name, shown as `write_shown` shows it.
    void add_shown(std::string_view name);
    /// A word given to the tool, between single quotes as coreutils quotes
    /// one: a quote or a backslash in it after a backslash, a control byte
    /// (C1 too where the terminal may take it) as a C escape or in octal,
    /// any other byte above 127 as it is, so that a character of several
    /// bytes stands whole.
    void add_quoted(std::string_view word);
    void end_line();

    /// Whether a terminal that standard error reaches may take bytes 0x80
    /// to 0x9F as controls.
    bool c1_controls() const { return c1_controls_; }
    /// From now on, escapes C1 controls too: standard error shows UTF-8.
    void escape_c1_controls() { c1_controls_ = true; }

private:
    error_lines(platform::file_system& fs, platform::standard_error_info found);

    textio::text_writer out_;
    bool c1_controls_;
};

}  // namespace layerstamp
