/*
 * Turns the program's arguments into a command_line by way of option_table. parse_command_line
 * pulls one argument at a time from argument_reader::next(), which keeps its place in the list and
 * in a bundle of short options between calls, and hands long and DOS spellings to their own
 * readers. Values are pointers into the argument strings themselves, so those must outlive the
 * result.
 */
#include "command_line.h"

#include <algorithm>
#include <cctype>

namespace layerstamp {
namespace {

argument option_argument(option which, std::string_view text, const char* value = nullptr) {
    return {argument::kind::option, which, {}, text, value};
}

argument refused_argument(refusal why, std::string_view text, option which = option::help) {
    return {argument::kind::refused, which, why, text};
}

}  // namespace

const option_row& row_of(option which) {
    const auto* row = std::find_if(option_table.begin(), option_table.end(),
                                   [&](const option_row& known) { return known.which == which; });
    // The first row stands in for an option that has no row, so the reference is good even then.
    return row != option_table.end() ? *row : option_table.front();
}

namespace {

// The row of a short option's letter, or of a DOS one's, if one has it.
template <class Letter>
const option_row* row_with(Letter of_row) {
    const auto* row = std::find_if(option_table.begin(), option_table.end(), of_row);
    return row != option_table.end() ? row : nullptr;
}

}  // namespace

// The text must hold at least the two dashes. Without an '=', find gives npos and substr takes all
// that is left.
std::string_view long_option_prefix(std::string_view spelled) {
    spelled.remove_prefix(2);
    return spelled.substr(0, spelled.find('='));
}

argument_reader::argument_reader(std::span<const char* const> args, option_style style)
    : args_(args), style_(style) {}

argument argument_reader::next() {
    if (!bundle_.empty()) {
        // A letter of several bytes (UTF-8) is one letter.
        std::size_t length = 1;
        // A byte from 0xC0 up leads a sequence, and the bytes after it match 10xxxxxx. So "é" (C3
        // A9) is refused whole, not as half a character.
        if (static_cast<unsigned char>(bundle_[0]) >= 0xC0) {
            while (length < bundle_.size() && length < 4 &&
                   (static_cast<unsigned char>(bundle_[length]) & 0xC0) == 0x80)
                ++length;
        }
        const std::string_view letter = bundle_.substr(0, length);
        bundle_.remove_prefix(length);
        if (letter == "?") return option_argument(option::help, letter);
        const option_row* row = row_with([&](const option_row& known) {
            return letter.size() == 1 && known.short_name == letter[0];
        });
        if (row == nullptr) {
            bundle_ = {};
            return refused_argument(refusal::unknown_short, letter);
        }
        // In "-nlv", n is set first, then l takes "v" as its file: v is not read as verbose.
        if (row->value.empty()) return option_argument(row->which, letter);
        // The rest of the bundle is its value, or else the next argument.
        const char* joined = bundle_.data();
        // Emptied before returning, so that the value's letters are not read as options. `joined`
        // still points into the argument, at its terminating null if the letter was the last.
        bundle_ = {};
        if (*joined != '\0') return option_argument(row->which, letter, joined);
        return with_next_value(*row, letter);
    }
    // A default argument is of kind `end`, which stops the caller's loop.
    if (index_ == args_.size()) return {};
    const std::string_view spelled = args_[index_++];
    // A lone "-" or "/" and an empty argument are words. Past this line, the first two characters
    // can be read.
    if (options_ended_ || spelled.size() < 2) return {argument::kind::word, {}, {}, spelled};
    if (spelled == "--") {
        options_ended_ = true;
        return next();
    }
    if (spelled.starts_with("--")) return read_long(spelled);
    if (spelled[0] == '-') {
        // Never empty here, so the call below goes straight to the bundle's first letter.
        bundle_ = spelled.substr(1);
        return next();
    }
    if (spelled[0] == '/') {
        if (style_ == option_style::gnu_and_dos) return read_dos(spelled);
        if (spelled == "/?") return option_argument(option::help, spelled);
    }
    return {argument::kind::word, {}, {}, spelled};
}

// A long option: its whole name, or else a prefix of one name alone.
argument argument_reader::read_long(std::string_view spelled) {
    const std::string_view name = long_option_prefix(spelled);
    const bool has_value = name.size() + 2 < spelled.size();
    const option_row* found = nullptr;
    int candidates = 0;
    for (const option_row& row : option_table) {
        // A whole name wins at once, even if it also begins another row's name, whatever the order
        // of the rows.
        if (row.long_name == name) {
            found = &row;
            candidates = 1;
            break;
        }
        // "--ver" fits verbose and version and is ambiguous; "--vers" fits version alone. An empty
        // name, as in "--=x", would begin every row's name, so it is kept out and ends as unknown.
        if (!name.empty() && row.long_name.starts_with(name)) {
            found = &row;
            ++candidates;
        }
    }
    if (candidates == 0) return refused_argument(refusal::unknown_option, spelled);
    if (candidates > 1) return refused_argument(refusal::ambiguous, spelled);
    if (found->value.empty()) {
        if (has_value) return refused_argument(refusal::takes_no_value, spelled, found->which);
        return option_argument(found->which, spelled);
    }
    if (spelled.size() > name.size() + 2) {
        // Past the two dashes, the name and the '=': for "--list=a", 4 + 3 = 7 is the place of
        // "a".
        const char* value = spelled.data() + name.size() + 3;
        if (*value == '\0') return refused_argument(refusal::needs_value, spelled, found->which);
        return option_argument(found->which, spelled, value);
    }
    return with_next_value(*found, spelled);
}

// An option whose value is the next argument, whatever it is, as getopt
// takes it; an empty one names nothing.
argument argument_reader::with_next_value(const option_row& row, std::string_view spelled) {
    // "--list -n" reads from a file called "-n". A refusal leaves the index where it is.
    if (index_ == args_.size() || *args_[index_] == '\0')
        return refused_argument(refusal::needs_value, spelled, row.which);
    return option_argument(row.which, spelled, args_[index_++]);
}

// An option as DOS spells it: a slash and one letter, in either case, and
// for one that takes a value, a colon and the value (/L:FILE), or else the
// next argument; /H is help too, as many DOS programs have it.
argument argument_reader::read_dos(std::string_view spelled) {
    // The cast keeps bytes above 0x7F from reaching toupper as negative numbers, which it does not
    // accept.
    const int letter = std::toupper(static_cast<unsigned char>(spelled[1]));
    const option_row* row =
        row_with([&](const option_row& known) { return known.dos_letter == letter; });
    // "/H" is matched by hand because help's row holds '?'. Whatever fits neither form, such as
    // "/Nv", "/N:x" or "/Lfile", falls through to unknown_option.
    if (spelled.size() == 2) {
        if (letter == 'H') return option_argument(option::help, spelled);
        if (row != nullptr && row->value.empty()) return option_argument(row->which, spelled);
        if (row != nullptr) return with_next_value(*row, spelled);
    } else if (row != nullptr && !row->value.empty() && spelled[2] == ':') {
        const char* value = spelled.data() + 3;
        if (*value == '\0') return refused_argument(refusal::needs_value, spelled, row->which);
        return option_argument(row->which, spelled, value);
    }
    return refused_argument(refusal::unknown_option, spelled);
}

command_line parse_command_line(std::span<const char* const> args, option_style style) {
    command_line asked;
    argument_reader reader(args, style);
    for (argument arg = reader.next(); arg.what != argument::kind::end; arg = reader.next()) {
        if (arg.what == argument::kind::refused) {
            asked.act = command_line::action::refuse;
            asked.refused = arg;
            return asked;
        }
        // Words are passed over, and options after them still count.
        if (arg.what != argument::kind::option) continue;
        if (arg.which == option::help || arg.which == option::version) {
            asked.act = arg.which == option::help ? command_line::action::help
                                                  : command_line::action::version;
            return asked;
        }
        // Help and version have a null `sets`, so they must have returned above before this call.
        row_of(arg.which).sets(asked.run, arg.value);
    }
    return asked;
}

}  // namespace layerstamp
