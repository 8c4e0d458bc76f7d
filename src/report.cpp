#include "report.h"

#include "exit_status.h"
#include "name_buffer.h"
#include "shown_name.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <string_view>

namespace layerstamp {
namespace {

constexpr std::string_view list_missing = "SPECFIL.LST not found";
constexpr std::string_view list_cannot_be_read = "SPECFIL.LST Cannot be Read\n";
constexpr std::string_view named_list_missing = " not found";
constexpr std::string_view name_too_long = " Name Too Long\n";
constexpr std::string_view not_found = " Not Found\n";
constexpr std::string_view cannot_be_written = " Cannot be Written\n";
constexpr std::string_view cannot_be_read = " Cannot be Read\n";
constexpr std::string_view has_no_output_name = " Has No Output Name\n";
// Between the names of a pair that a dry run finds would be stamped.
constexpr std::string_view would_stamp = " -> ";
// After the pairs of a list whose names do not pair up, in a dry run.
constexpr std::string_view not_run = " (not run)\n";
// After an output that a dry run finds a missing input would leave empty.
constexpr std::string_view would_be_empty = " would be left empty\n";
constexpr std::string_view line_end = "\n";
// Follows a name that was too long for its buffer and shows elided.
constexpr std::string_view elision = "...";

constexpr std::string_view no_memory = "not enough memory for the buffers of a run; nothing done";
constexpr std::string_view list_is_standard_output =
    "standard output is the list itself, which would read its own messages as "
    "pairs; nothing done";

// The reasons of a verbose run that the system has no words for.
constexpr std::string_view word_too_long_reason =
    "is longer than the 31 bytes a word of the list may have";
static_assert(longest_name == 31, "the reason names the longest word");
constexpr std::string_view layer_not_used = "; nothing was stamped";
constexpr std::string_view pair_was_not_run = ", and may name another file: the pair was not run";
// Within 79 columns, after "layerstamp: specfil.lst: ".
constexpr std::string_view byte_order_mark_warning =
    "begins with a byte order mark, kept in the layer name";
// The likely slips and the ways on, for a list whose names do not pair up.
constexpr bool dos_spellings = platform::chosen.dos_option_spellings;
constexpr std::string_view unpaired_reason =
    dos_spellings
        ? ": its names do not pair up, so no pair was run. A space in the layer name or a "
          "file name? A forgotten output name? A stray last word? '/N' shows the pairs as "
          "the words fall; '/U' runs them anyway"
        : ": its names do not pair up, so no pair was run. A space in the layer name or a "
          "file name? A forgotten output name? A stray last word? '-n' shows the pairs as "
          "the words fall; '-u' runs them anyway";
constexpr std::string_view unchecked_reason =
    ": cannot be read twice and fills its buffer, so whether its names pair up "
    "was not checked";
// What a dry run that lost track of the files earlier pairs make (past
// its table's end, or one whose place the platform cannot say) cannot
// tell, after a name.
constexpr std::string_view may_be_not_found =
    ": may be Not Found: a dry run lost track of the files earlier pairs make, and takes it as "
    "one of them";
constexpr std::string_view may_be_emptied =
    ": may be emptied: a dry run lost track of the files earlier pairs make, and takes it as new";
constexpr std::string_view no_output_name_reason =
    "is the last word of the list, with no output name after it";

// What a line of the summary keeps within: an 80-column screen wraps a
// line that fills it.
constexpr std::size_t most_columns = 79;

// A count and its noun, "1 pair" or "2 pairs", in `room`.
std::string_view counted(std::size_t count, std::string_view noun, std::span<char, 40> room) {
    // The largest 64-bit count has 20 digits, so the conversion fits. The other 20 bytes hold the
    // space, the noun and its "s": the longest noun, "read failure", needs 14 of them.
    const auto done = std::to_chars(room.data(), room.data() + 20, count);
    char* end = done.ptr;
    *end++ = ' ';
    end = std::copy(noun.begin(), noun.end(), end);
    // A count of 0 takes the plural too: "0 pairs".
    if (count != 1) *end++ = 's';
    return {room.data(), static_cast<std::size_t>(end - room.data())};
}

}  // namespace

report::report(platform::file_system& fs, std::span<platform::store_byte> buffer,
               error_lines& errors, const run_options& options)
    : fs_(fs),
      out_(textio::open_console(fs, buffer)),
      errors_(errors),
      options_(options),
      status_(exit_ok) {}

// A list the command line names is named as it was given, in the form of
// the list's own messages. Where no spelling led to anything, the reason
// says where they were looked for: "no specfil.lst or SPECFIL.LST in
// /home/u/boards: No such file or directory".
void report::list_not_found(const char* name, platform::io_result why,
                            std::span<const char* const> tried) {
    if (options_.list_name != nullptr) {
        say(std::string_view(name), named_list_missing, exit_no_run);
    } else {
        say(list_missing, exit_no_run);
    }
    if (why.status != platform::io_status::not_found) return explain_list(name, why);
    if (!options_.verbose) return;
    out_.stream.flush();
    std::array<char, 256> room{};
    errors_.begin_line();
    const char* separator = "no ";
    for (const char* spelling : tried) {
        errors_.add(separator);
        errors_.add_shown(spelling);
        separator = " or ";
    }
    // The room holds the directory until it is written, then the reason.
    const std::string_view here = fs_.working_directory(room);
    if (!here.empty()) {
        errors_.add(" in ");
        errors_.add_shown(here);
    }
    errors_.add(": ");
    errors_.add(reason_words(why, room));
    errors_.end_line();
}

void report::list_unreadable(const char* name, platform::io_result why) {
    if (options_.list_name != nullptr) {
        say(std::string_view(name), cannot_be_read, exit_reported);
    } else {
        say(list_cannot_be_read, exit_reported);
    }
    explain_list(name, why);
}

void report::layer_name_too_long(list_word layer_name) {
    say(layer_name, name_too_long, exit_no_run);
    explain(layer_name, word_too_long_reason, layer_not_used);
}

void report::list_begins_with_byte_order_mark(const char* name) {
    explain({line_part::name(name), ": ", byte_order_mark_warning});
}

void report::names_read_as(const char* name, const platform::name_reading& reading) {
    if (reading.c1_controls) {
        out_.c1_controls = true;
        errors_.escape_c1_controls();
    }
    if (options_.verbose && !reading.words.empty())
        explain({line_part::name(name), ": names read in ", reading.words});
}

void report::no_output_name(list_word infile) {
    say(infile, has_no_output_name, exit_reported);
    explain(infile, no_output_name_reason);
}

void report::names_do_not_pair_up(const char* name, list_word last_word) {
    say(last_word, has_no_output_name, exit_no_run);
    explain({line_part::name(name), unpaired_reason});
}

void report::list_unchecked(const char* name) {
    explain({line_part::name(name), unchecked_reason});
}

void report::pair_not_run(const pair_names& pair) {
    say(pair.infile, would_stamp, exit_ok);
    say(pair.outfile, not_run, exit_ok);
}

void report::pair(const pair_names& pair, const pair_outcome& outcome) {
    switch (outcome.input) {
    case input_fate::not_tried:
    case input_fate::read: break;
    case input_fate::name_too_long:
        ++counts_.names_too_long;
        say(pair.infile, name_too_long, exit_reported);
        explain(pair.infile, word_too_long_reason, pair_was_not_run);
        break;
    case input_fate::not_opened:
        ++counts_.inputs_not_found;
        say(pair.infile, not_found, exit_reported);
        explain(pair.infile, outcome.input_reason);
        break;
    case input_fate::read_failed:
        ++counts_.read_failures;
        say(pair.infile, cannot_be_read, exit_reported);
        explain(pair.infile, outcome.input_reason);
        break;
    }
    const bool dry = options_.mode == run_mode::dry_run;
    switch (outcome.output) {
    case output_fate::written:
        if (outcome.input == input_fate::read) {
            ++counts_.stamped;
            if (dry) {
                say(pair.infile, would_stamp, exit_ok);
                say(pair.outfile, line_end, exit_ok);
            }
        } else if (outcome.input == input_fate::not_opened) {
            if (dry) say(pair.outfile, would_be_empty, exit_ok);
            if (outcome.output_may_hold_bytes && !outcome.output_held_bytes)
                explain_guess(pair.outfile, may_be_emptied);
            // A list one word out of step makes some file a missing input's
            // output: that it lost its bytes is said even without -v.
            if (outcome.output_held_bytes) {
                explain({line_part::name(name_of(pair.outfile.name)),
                         dry ? ": would be emptied" : ": emptied", ": its input '",
                         line_part::name(name_of(pair.infile.name)), "' was not found"});
            }
        }
        break;
    case output_fate::not_tried: break;
    case output_fate::name_too_long:
        ++counts_.names_too_long;
        say(pair.outfile, name_too_long, exit_reported);
        explain(pair.outfile, word_too_long_reason, pair_was_not_run);
        break;
    case output_fate::kept:
        ++counts_.outputs_not_written;
        say(pair.outfile, cannot_be_written, exit_reported);
        explain_kept(pair.outfile, outcome.kept);
        break;
    case output_fate::not_opened:
    case output_fate::write_failed:
        ++counts_.outputs_not_written;
        say(pair.outfile, cannot_be_written, exit_reported);
        explain(pair.outfile, outcome.output_reason);
        break;
    }
    if (outcome.input_may_be_missing) explain_guess(pair.infile, may_be_not_found);
}

int report::finish() {
    if (out_.terminal && platform::chosen.terminal_needs_final_line_end && line_open_)
        out_.stream.write(line_end);
    if (!out_.stream.close().ok()) raise(exit_reported);
    if (options_.verbose) summarise();
    return status_;
}

// Remembers whether the last message left its line open, for `finish`. The result of the write is
// not looked at here; a failure of standard output raises the status when `finish` closes the
// stream.
void report::say(std::string_view message, int status) {
    out_.stream.write(message);
    line_open_ = !message.ends_with(line_end);
    raise(status);
}

// On a terminal a name is shown so that none of its bytes acts on it; to a
// file or a pipe it goes as it stands.
void report::say(std::string_view name, std::string_view message, int status) {
    if (out_.terminal) {
        write_shown(out_.stream, name, out_.c1_controls);
    } else {
        out_.stream.write(name);
    }
    say(message, status);
}

void report::say(list_word name, std::string_view message, int status) {
    say(name_of(name.name), name.too_long ? elision : std::string_view{}, status);
    say(message, status);
}

// Relies on the exit statuses growing with their gravity, 0, 1, 2: a later 1 cannot lower an
// earlier 2.
void report::raise(int status) { status_ = std::max(status_, status); }

// A reason follows the message it explains, on standard error, so the
// message is written out first: where both go to one file, each reason
// stands after its message.
void report::explain(std::initializer_list<line_part> line) {
    out_.stream.flush();
    errors_.line(line);
}

void report::explain(list_word name, std::string_view why, std::string_view more) {
    if (options_.verbose)
        explain(
            {line_part::name(name_of(name.name)), name.too_long ? elision : "", ": ", why, more});
}

void report::explain(list_word name, platform::io_result why) {
    if (!options_.verbose) return;
    std::array<char, 256> room{};
    explain(name, reason_words(why, room));
}

void report::explain_list(const char* name, platform::io_result why) {
    if (!options_.verbose) return;
    std::array<char, 256> room{};
    explain({line_part::name(name), ": ", reason_words(why, room)});
}

// Said even without -v: a dry run that only guesses says so.
void report::explain_guess(list_word name, std::string_view what) {
    explain({line_part::name(name_of(name.name)), name.too_long ? elision : "", what});
}

void report::explain_kept(list_word outfile, kept_match kept) {
    if (!options_.verbose) return;
    std::string_view kept_file_words;
    switch (kept.which) {
    case kept_file::none: break;
    case kept_file::list: kept_file_words = "the control list"; break;
    case kept_file::input: kept_file_words = "the pair's own input"; break;
    case kept_file::standard_output: kept_file_words = "the file standard output writes to"; break;
    }
    explain({line_part::name(name_of(outfile.name)), outfile.too_long ? elision : "", ": ",
             kept.surely ? "is " : "may be ", kept_file_words, ", left as it was"});
}

// The pairs stamped, and each other count that is not 0, on as many lines
// as keep within 79 columns.
void report::summarise() {
    const struct {
        std::size_t count;
        std::string_view noun;
        std::string_view what;
    } parts[] = {
        {counts_.stamped, "pair",
         options_.mode == run_mode::dry_run ? " would be stamped" : " stamped"},
        {counts_.inputs_not_found, "input", " not found"},
        {counts_.outputs_not_written, "output", " not written"},
        {counts_.read_failures, "read failure", ""},
        {counts_.names_too_long, "name", " too long"},
    };
    const std::size_t prefix = platform::chosen.command_name.size() + 2;
    std::size_t column = prefix;
    // A part that more parts follow leaves room for the comma that ends its
    // line, should the next part not fit after it.
    auto later = std::count_if(std::begin(parts) + 1, std::end(parts),
                               [](const auto& part) { return part.count != 0; });
    errors_.begin_line();
    for (const auto& part : parts) {
        const bool first = &part == &parts[0];
        if (!first && part.count == 0) continue;
        std::array<char, 40> room{};
        const std::string_view counted_noun = counted(part.count, part.noun, room);
        const std::size_t width = counted_noun.size() + part.what.size();
        if (!first) --later;
        const std::size_t comma = later > 0 ? 1 : 0;
        if (!first && column + 2 + width + comma > most_columns) {
            errors_.add(",");
            errors_.end_line();
            errors_.begin_line();
            column = prefix;
        } else if (!first) {
            errors_.add(", ");
            column += 2;
        }
        errors_.add(counted_noun);
        errors_.add(part.what);
        column += width;
    }
    errors_.end_line();
}

// Needs only the error lines, not a `report`, whose constructor asks for a buffer. The caller gets
// the exit status directly.
int report_no_memory(error_lines& errors) {
    errors.line({no_memory});
    return exit_no_run;
}

// Keeps off standard output, where the message would land in the list itself.
int report_list_is_standard_output(error_lines& errors) {
    errors.line({list_is_standard_output});
    return exit_no_run;
}

namespace {

// "; try 'layerstamp --help'", in the name the tool is started by, and as
// the platform's users ask for help.
constexpr std::string_view try_help = "; try '";
constexpr std::string_view help_option = dos_spellings ? " /?'" : " --help'";
constexpr std::string_view list_option = dos_spellings ? "/L:FILE" : "--list=FILE";

void add_try_help(error_lines& errors) {
    errors.add(try_help);
    errors.add(platform::chosen.command_name);
    errors.add(help_option);
}

}  // namespace

int report_refused_option(error_lines& errors, const argument& refused) {
    const option_row& row = row_of(refused.which);
    errors.begin_line();
    switch (refused.why) {
    case refusal::unknown_option:
    case refusal::unknown_short:  // as getopt says it, which names a letter '-' too
        errors.add(refused.why == refusal::unknown_short ? "invalid option -- "
                                                         : "unknown option ");
        errors.add_quoted(refused.text);
        add_try_help(errors);
        break;
    case refusal::ambiguous:
        errors.add("option ");
        errors.add_quoted(refused.text);
        errors.add(" is ambiguous; possibilities:");
        for (const option_row& known : option_table) {
            if (!known.long_name.starts_with(long_option_prefix(refused.text))) continue;
            errors.add(" '--");
            errors.add(known.long_name);
            errors.add("'");
        }
        break;
    case refusal::takes_no_value:
        errors.add("option '--");
        errors.add(row.long_name);
        errors.add("' takes no value");
        add_try_help(errors);
        break;
    case refusal::needs_value: {
        // As it was spelled: -l, --list or /L.
        const char letter[] = {refused.text.starts_with('/') ? '/' : '-',
                               refused.text.starts_with('/') ? row.dos_letter : row.short_name};
        errors.add("option '");
        if (refused.text.starts_with("--")) {
            errors.add("--");
            errors.add(row.long_name);
        } else {
            errors.add({letter, sizeof letter});
        }
        errors.add("' needs a ");
        errors.add(row.value);
        add_try_help(errors);
        break;
    }
    }
    errors.end_line();
    return exit_no_run;
}

void report_ignored_word(error_lines& errors, std::string_view word, bool names_a_file) {
    errors.begin_line();
    errors.add("ignoring ");
    errors.add_quoted(word);
    errors.add(names_a_file ? ": to read that file as the list, name it by "
                            : ": the list is specfil.lst, unless named by ");
    errors.add(list_option);
    errors.end_line();
}

}  // namespace layerstamp
