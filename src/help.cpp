/*
 * Writes the help and the version from texts fixed at compile time, in DOS's words or the GNU
 * manner as the platform's configuration chooses. The option lines come from `option_table`: its
 * widest row sets the columns, and the same column numbers size the buffer in which each row's
 * spellings are laid out. Static assertions hold the result to the screen, so a longer option text
 * or one more line stops the build instead of spoiling the layout.
 */
#include "help.h"

#include "command_line.h"
#include "error_lines.h"
#include "platform/platform_config.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#ifndef LAYERSTAMP_VERSION
#error "the build defines LAYERSTAMP_VERSION"
#endif

namespace layerstamp {
namespace {

constexpr bool dos_words = platform::chosen.help_in_dos_words;

// What the tool does, after the usage line and the list's name as the
// platform's users know it.
constexpr std::string_view usage = dos_words ? " [/N] [/V] [/U] [/L:FILE]\n" : " [OPTION]...\n";
constexpr std::string_view list_name = dos_words ? "SPECFIL.LST" : "specfil.lst";
constexpr std::string_view about_before_list =
    "Stamps a layer name onto copies of DOS text files, as the control list\n";
// Starts with a space because it follows the list's name on the same line.
constexpr std::string_view about_after_list =
    " in the current directory says: its first word is the layer\n"
    "name, then pairs of words, an input file name and an output file name.\n"
    "Each output becomes a line holding the layer name, then the input's text,\n"
    "with CR LF line ends; a missing input leaves its output empty.\n"
    "\n";
// The statuses told here and in the DOS text repeat the constants of exit_status.h by hand, so a
// change to one needs the other. Both texts end without a line end, since the manual's place
// follows on their last line.
constexpr std::string_view after_gnu_options =
    "\n"
    "Long options may be cut to a prefix that names one alone, short ones\n"
    "bundled (-nv), '--' ends the options, and any other word is ignored.\n"
    "\n"
    "Exit status: 0 when every pair was stamped and nothing was reported;\n"
    "1 when a message was written or standard output failed; 2 when no run\n"
    "took place (no list, names that do not pair up, a layer name too long,\n"
    "a refused option, standard output the list, or too little memory).\n"
    "The manual: ";
// As DOS's own programs say it: the options by their DOS spellings, the
// exit status as a batch file tests it.
constexpr std::string_view after_dos_options =
    "\n"
    "Options may be in either case (-n, -v, -u, -l FILE work too), and any\n"
    "other word is ignored.\n"
    "\n"
    "ERRORLEVEL 0 when every pair was stamped and nothing was said; 1 when a\n"
    "message was written or the output failed; 2 when no run took place (no\n"
    "list, names that do not pair up, a layer name too long, a refused option,\n"
    "too little memory, a DOS or processor too old); 3 after Ctrl-C.\n"
    "The manual: ";
constexpr std::string_view after_options = dos_words ? after_dos_options : after_gnu_options;

// The version macro has to be a string literal, as it is joined to its neighbours at compile time.
constexpr std::string_view version =
    "layerstamp " LAYERSTAMP_VERSION
    "\n"
    "Copyright (c) 2026 the layerstamp developers\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Set apart from `dos_words`: a platform may show the DOS spellings in a column beside the GNU
// ones.
constexpr bool dos_spellings = platform::chosen.dos_option_spellings;

// The help's columns, from the table: "  -l, --list=FILE", then, where the
// platform has them, "/L:FILE", then the words, each two spaces apart;
// in DOS's words, the DOS spellings alone.
constexpr std::string_view gnu_lead = "  -n, --";
constexpr std::size_t gap = 2;
// The 1 is for the "=" or ":" before the value, so FILE takes 5 columns and no value takes none.
constexpr std::size_t value_width(const option_row& row) {
    return row.value.empty() ? 0 : 1 + row.value.size();
}
// Counts from the left edge, as the lead holds the two spaces of indent; its "n" stands for any
// one letter. For "list" with FILE: 8 + 4 + 5 = 17.
constexpr std::size_t gnu_width(const option_row& row) {
    return gnu_lead.size() + row.long_name.size() + value_width(row);
}
// The 2 is for the slash and the letter, without indent: "/L:FILE" takes 7.
constexpr std::size_t dos_width(const option_row& row) { return 2 + value_width(row); }
template <class Width>
constexpr std::size_t widest(Width width) {
    std::size_t most = 0;
    for (const option_row& row : option_table) most = std::max(most, width(row));
    return most;
}
constexpr std::size_t dos_column = dos_words ? 2 : widest(gnu_width) + gap;
// Were the "list" row the widest, `dos_column` would be 17 + 2 = 19 and the words would start at
// 19 + 7 + 2 = 28, or at 2 + 7 + 2 = 11 in DOS's words alone.
constexpr std::size_t help_column = dos_column + (dos_spellings ? widest(dos_width) + gap : 0);

// An option's words, in the help's own.
constexpr std::string_view words_of(const option_row& row) {
    // A row without DOS words of its own falls back to the common ones.
    return dos_words && !row.dos_help.empty() ? row.dos_help : row.help;
}

// Counts line ends, so a last line without one is not included and callers add 1 for it.
constexpr std::size_t lines_of(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}
constexpr std::size_t longest_line(std::string_view text) {
    std::size_t most = 0;
    for (std::size_t from = 0; from < text.size();) {
        // The last line may lack a line end: `find` then gives npos, which is cut to the text's
        // size, and `from` passes the end and stops the loop.
        const std::size_t end = std::min(text.find('\n', from), text.size());
        most = std::max(most, end - from);
        from = end + 1;
    }
    return most;
}
constexpr bool every_option_fits() {
    for (const option_row& row : option_table) {
        if (help_column + longest_line(words_of(row)) > 79) return false;
    }
    return true;
}
// The rest of the help takes 16 lines in either wording (1 of usage, 1 and 5 about the tool, 8
// after the options, 1 for the manual), which leaves 8 of the 24 for all the options' lines
// together.
constexpr std::size_t option_lines() {
    std::size_t lines = 0;
    for (const option_row& row : option_table) lines += lines_of(words_of(row)) + 1;
    return lines;
}
static_assert(every_option_fits(), "an option's words fit beside its spellings in 79 columns");
// A DOS screen keeps nothing that scrolls away: the usage line, the
// options and the lines about them, and the manual's.
static_assert(lines_of(usage) + lines_of(about_before_list) + lines_of(about_after_list) +
                      option_lines() + lines_of(after_options) + 1 <=
                  24,
              "the help fits 24 lines");

// An option's lines of the help: its spellings (and, on a platform that
// has them, its DOS one), then its words, each further line under the first.
void write_option(textio::text_writer& out, const option_row& row) {
    std::array<char, help_column> spaces{};
    spaces.fill(' ');
    std::array<char, help_column> spellings = spaces;
    // Returns the position behind the text, so that calls nest from left to right. It checks no
    // bounds: the text fits because the columns were measured from the same table, and a spelling
    // laid out differently here needs its width function changed too.
    const auto put = [&](std::size_t at, std::string_view text) {
        std::copy(text.begin(), text.end(), spellings.begin() + static_cast<std::ptrdiff_t>(at));
        return at + text.size();
    };
    if (!dos_words) {
        std::size_t at = put(2, std::string_view{"-"});
        spellings[at++] = row.short_name;
        at = put(put(at, ", --"), row.long_name);
        if (!row.value.empty()) put(put(at, "="), row.value);
    }
    if (dos_spellings) {
        // Placed at the fixed column and not behind the GNU spelling, so that the DOS ones line up
        // whatever the long name's length.
        spellings[dos_column] = '/';
        spellings[dos_column + 1] = row.dos_letter;
        if (!row.value.empty()) put(put(dos_column + 2, ":"), row.value);
    }
    std::string_view lead(spellings.data(), spellings.size());
    // A row with no words writes nothing, not even its spellings.
    for (std::string_view words = words_of(row); !words.empty();) {
        const std::size_t end = std::min(words.find('\n'), words.size());
        write_native(out, lead);
        write_native(out, words.substr(0, end));
        write_native(out, "\n");
        // Drops the line end along with the line; the cut to the size matters on a last line
        // without one, where `end + 1` would reach past the text.
        words.remove_prefix(std::min(end + 1, words.size()));
        // Only the first line carries the spellings; further ones get blanks of the same width.
        lead = {spaces.data(), spaces.size()};
    }
}

}  // namespace

void write_help(textio::text_writer& out) {
    // The command name and the list's name, like the manual's place below, are left out of the
    // line count, so none of them may hold a line end.
    for (const std::string_view part : {std::string_view("Usage: "), platform::chosen.command_name,
                                        usage, about_before_list, list_name, about_after_list})
        write_native(out, part);
    for (const option_row& row : option_table) write_option(out, row);
    for (const std::string_view part :
         {after_options, platform::chosen.manual, std::string_view("\n")})
        write_native(out, part);
}

void write_version(textio::text_writer& out) { write_native(out, version); }

}  // namespace layerstamp
