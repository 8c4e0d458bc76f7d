#include "content_copy.h"

namespace layerstamp {

void sequential_copy::copy(textio::text_reader& input_file, textio::text_writer& output_file) {
    while (!output_file.failed()) {
        // As much of the input's text as one load holds: the piece size
        // never shows in the output.
        const textio::text_piece input_line = input_file.take();
        if (input_line.bytes.empty()) return;
        if (input_line.stored) {
            output_file.write_stored(input_line.bytes);
        } else {
            output_file.write(input_line.bytes);
        }
    }
}

}  // namespace layerstamp
