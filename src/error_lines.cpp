/*
 * Puts together the tool's messages on standard error and finds the words for why a call failed. A
 * line is begun, added to and ended; its pieces gather in one buffered writer, which is flushed at
 * the line's end. One flag of the object decides whether bytes 0x80 to 0x9F count as controls, for
 * shown names and quoted words alike.
 */
#include "error_lines.h"

#include "platform/buffer_memory.h"
#include "shown_name.h"

#include <algorithm>

namespace layerstamp {

bool write_native(textio::text_writer& out, std::string_view text) {
    return platform::chosen.native_line_ends_are_cr_lf ? out.write(text) : out.write_stored(text);
}

// A pipe or a FIFO that nobody reads is said so after the system's words,
// which name only what the call met ("No such device or address").
std::string_view reason_words(platform::io_result why, std::span<char> room) {
    constexpr std::string_view unread = ": nobody reads the pipe";
    if (why.code != 0) {
        const std::string_view words = platform::system_words(why.code, room);
        if (why.status == platform::io_status::no_reader && !words.empty() &&
            words.size() + unread.size() <= room.size()) {
            // The addition is copied in behind the system's words, which relies on their standing
            // at the start of `room`; where both do not fit, the words go out alone.
            std::copy(unread.begin(), unread.end(),
                      room.begin() + static_cast<std::ptrdiff_t>(words.size()));
            return {room.data(), words.size() + unread.size()};
        }
        if (!words.empty()) return words;
    }
    // Reached when the code is zero or the system has no words for it. With no default case, a
    // compiler that checks switches can point out a status added later.
    switch (why.status) {
    case platform::io_status::ok: return "no error";
    case platform::io_status::not_found: return "no such file or directory";
    case platform::io_status::refused: return "permission denied";
    case platform::io_status::read_only: return "has no write permission, left as it was";
    case platform::io_status::directory: return "is a directory";
    case platform::io_status::no_space: return "no space left";
    case platform::io_status::no_reader: return "nobody reads the pipe";
    case platform::io_status::interrupted: return "interrupted";
    case platform::io_status::failed: break;
    }
    return "the system gave no reason";
}

// Asks for standard error once, so that the handle and the C1 flag come from the same answer.
error_lines::error_lines(platform::file_system& fs) : error_lines(fs, fs.standard_error()) {}

error_lines::error_lines(platform::file_system& fs, platform::standard_error_info found)
    : out_(platform::open_file::borrowed(fs, found.handle), platform::error_line_buffer()),
      c1_controls_(found.c1_controls) {}

void error_lines::line(std::initializer_list<line_part> parts) {
    begin_line();
    for (const line_part& part : parts) {
        if (part.listed) {
            add_shown(part.text);
        } else {
            add(part.text);
        }
    }
    end_line();
}

void error_lines::begin_line() {
    add(platform::chosen.command_name);
    add(": ");
}

void error_lines::add(std::string_view part) { write_native(out_, part); }

void error_lines::add_shown(std::string_view name) { write_shown(out_, name, c1_controls_); }

void error_lines::add_quoted(std::string_view word) {
    add("'");
    for (std::size_t at = 0; at < word.size();) {
        // Each step takes a whole unit of `length` bytes, which share one verdict on being a
        // control; a length of 0 would keep the loop from advancing.
        const shown_bytes next = next_shown(word.substr(at), c1_controls_);
        for (const char c : word.substr(at, next.length)) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '\'' || c == '\\') {
                const char escaped[] = {'\\', c};
                add({escaped, 2});
            } else if (c == '\t' || c == '\n' || c == '\r') {
                // Tested ahead of the control case, which would otherwise turn these three into
                // octal.
                const char escaped[] = {'\\', c == '\t' ? 't' : c == '\n' ? 'n' : 'r'};
                add({escaped, 2});
            } else if (next.control) {
                // Always three digits, so that a digit following in the word is not read as part
                // of the escape: 0x1B gives 0, 3 and 3, hence \033.
                const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                                      static_cast<char>('0' + ((byte >> 3) & 7)),
                                      static_cast<char>('0' + (byte & 7))};
                add({octal, 4});
            } else {
                add({&c, 1});
            }
        }
        at += next.length;
    }
    add("'");
}

void error_lines::end_line() {
    add("\n");
    out_.flush();
}

}  // namespace layerstamp
