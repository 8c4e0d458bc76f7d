#pragma once

#include "textio/text_writer.h"

namespace layerstamp {

/// The help, within 24 lines of 79 columns: what the tool does, its
/// options' lines from their table, how options are read, the exit status
/// and where the manual is.
void write_help(textio::text_writer& out);

/// The version and the licence.
void write_version(textio::text_writer& out);

}  // namespace layerstamp
