#pragma once

#include "textio/text_writer.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace layerstamp {

/// How a name's bytes stand where a terminal may act on them: a run of
/// bytes shown as they are, or a control to be shown escaped.
struct shown_bytes {
    std::size_t length;  // at least 1
    bool control;
};

/// The bytes that begin `rest`: a control byte (C0 or DEL), or where `c1`,
/// a C1 control (a byte 0x80 to 0x9F that no UTF-8 character holds, or the
/// two bytes of one encoded in UTF-8); else a character to show as it is,
/// whole where it is UTF-8 of several bytes.
shown_bytes next_shown(std::string_view rest, bool c1);

/// Writes a name, or any word of the list, where a terminal may see it:
/// each control byte, and '<', as "<XX>", the byte in hex, so that no byte
/// of it acts on the terminal and no two names look alike; every other
/// byte as it stands.
void write_shown(textio::text_writer& out, std::string_view name, bool c1);

/// The bytes that `write_shown` writes, put at the start of `into` as far
/// as they fit; how many were put.
std::size_t put_shown(std::span<char> into, std::string_view name, bool c1);

}  // namespace layerstamp
