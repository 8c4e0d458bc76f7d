#pragma once

#include "textio/text_reader.h"
#include "textio/text_writer.h"

namespace layerstamp {

/// Moves the text of a pair's input into its output, behind the header
/// line. The run chooses how.
class content_copy {
public:
    virtual ~content_copy() = default;
    /// Copies the rest of `input_file`'s text to `output_file`, until the
    /// input ends, a read fails or a write fails; the streams keep which of
    /// these it was. No read follows a failed write.
    virtual void copy(textio::text_reader& input_file, textio::text_writer& output_file) = 0;
};

/// The copy on one thread: a load is read, then written, then the next.
class sequential_copy final : public content_copy {
public:
    void copy(textio::text_reader& input_file, textio::text_writer& output_file) override;
};

}  // namespace layerstamp
