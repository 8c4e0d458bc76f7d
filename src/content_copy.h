#pragma once

#include "textio/text_reader.h"
#include "textio/text_writer.h"

namespace layerstamp {

/// Copies the rest of `input_file`'s text to `output_file`, until the input
/// ends, a read fails or a write fails; the streams keep which of these it was.
void copy_content(textio::text_reader& input_file, textio::text_writer& output_file);

}  // namespace layerstamp
