#pragma once

#include "textio/text_reader.h"
#include "textio/text_writer.h"

#include <cstddef>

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

/// Copies as the copy on one thread does, `loads` pieces at most; whether
/// the input may hold more text for the output to take.
bool copy_loads(textio::text_reader& input_file, textio::text_writer& output_file,
                std::size_t loads);

/// The copy on one thread: a load is read, then written, then the next.
class sequential_copy final : public content_copy {
public:
    void copy(textio::text_reader& input_file, textio::text_writer& output_file) override;
};

}  // namespace layerstamp
