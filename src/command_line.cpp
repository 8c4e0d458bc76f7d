/*
 * Turns the program's arguments into one command_line value. The reader yields one argument per
 * call, or one letter of a bundle such as "-nv", and keeps its place in the list and in the bundle
 * between calls. Spellings are matched against the rows of the options table, and the parser
 * applies each matched row's setter to the run until help, version or a refusal ends the reading.
 * The text in an argument is a view into the caller's strings, so those must outlive the result.
 */
#include "command_line.h"

#include <algorithm>
#include <cctype>

namespace layerstamp {
namespace {

argument option_argument(option which, std::string_view text) {
    return {argument::kind::option, which, {}, text};
}

argument refused_argument(refusal why, std::string_view text, option which = option::help) {
    return {argument::kind::refused, which, why, text};
}

}  // namespace

const option_row& row_of(option which) {
    const auto* row = std::find_if(options.begin(), options.end(),
                                   [&](const option_row& known) { return known.which == which; });
    return row != options.end() ? *row : options.front();
}

namespace {

// The row of a short option's letter, or of a DOS one's, if one has it.
template <class Letter>
const option_row* row_with(Letter of_row) {
    const auto* row = std::find_if(options.begin(), options.end(), of_row);
    return row != options.end() ? row : nullptr;
}

}  // namespace

// Needs at least two characters, the dashes, since remove_prefix may not pass the end. Without
// '=', find gives npos and substr takes all the rest.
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
        // A lead byte of 0xC0 or more takes up to three continuation bytes (10xxxxxx) with it: C3
        // A9 is one letter of length 2, so a refusal shows it whole.
        if (static_cast<unsigned char>(bundle_[0]) >= 0xC0) {
            while (length < bundle_.size() && length < 4 &&
                   (static_cast<unsigned char>(bundle_[length]) & 0xC0) == 0x80)
                ++length;
        }
        const std::string_view letter = bundle_.substr(0, length);
        bundle_.remove_prefix(length);
        // The table has '?' only as a DOS letter, so the search by short name below would not find
        // it.
        if (letter == "?") return option_argument(option::help, letter);
        const option_row* row = row_with([&](const option_row& known) {
            return letter.size() == 1 && known.short_name == letter[0];
        });
        if (row != nullptr) return option_argument(row->which, letter);
        // The rest of the bundle is dropped, so a further call goes on with the next argument.
        bundle_ = {};
        return refused_argument(refusal::unknown_short, letter);
    }
    if (index_ == args_.size()) return {};
    const std::string_view spelled = args_[index_++];
    // A lone "-" or "/" and an empty argument are words; past this line two characters are
    // certain, which the bundle and long_option_prefix rely on.
    if (options_ended_ || spelled.size() < 2) return {argument::kind::word, {}, {}, spelled};
    if (spelled == "--") {
        options_ended_ = true;
        return next();
    }
    if (spelled.starts_with("--")) return read_long(spelled);
    if (spelled[0] == '-') {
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
    // True for "--help=" too (4 + 2 < 7): an empty value is still a value.
    const bool has_value = name.size() + 2 < spelled.size();
    const option_row* found = nullptr;
    int candidates = 0;
    for (const option_row& row : options) {
        if (row.long_name == name) {
            found = &row;
            candidates = 1;
            break;
        }
        // "--ver" begins both verbose and version, so it is ambiguous, while "--verb" finds one.
        // An empty name, as in "--=x", would begin every row; skipping it makes the option unknown
        // instead.
        if (!name.empty() && row.long_name.starts_with(name)) {
            found = &row;
            ++candidates;
        }
    }
    if (candidates == 0) return refused_argument(refusal::unknown_option, spelled);
    if (candidates > 1) return refused_argument(refusal::ambiguous, spelled);
    if (has_value) return refused_argument(refusal::takes_no_value, spelled, found->which);
    return option_argument(found->which, spelled);
}

// An option as DOS spells it: a slash and one letter, in either case; /H
// is help too, as many DOS programs have it.
argument argument_reader::read_dos(std::string_view spelled) const {
    if (spelled.size() == 2) {
        const int letter = std::toupper(static_cast<unsigned char>(spelled[1]));
        if (letter == 'H') return option_argument(option::help, spelled);
        const option_row* row =
            row_with([&](const option_row& known) { return known.dos_letter == letter; });
        if (row != nullptr) return option_argument(row->which, spelled);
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
        if (arg.what != argument::kind::option) continue;
        if (arg.which == option::help || arg.which == option::version) {
            asked.act = arg.which == option::help ? command_line::action::help
                                                  : command_line::action::version;
            return asked;
        }
        // The setter is null for help and version, so both must have returned before this call.
        row_of(arg.which).sets(asked.run);
    }
    return asked;
}

}  // namespace layerstamp
