#include "content_copy.h"

namespace layerstamp {

bool copy_loads(textio::text_reader& input_file, textio::text_writer& output_file,
                std::size_t loads) {
    for (; loads > 0; --loads) {
        if (output_file.failed()) return false;
        // As much of the input's text as one load holds: the piece size
        // never shows in the output.
        const textio::text_piece input_line = input_file.take();
        if (input_line.bytes.empty()) return false;
        output_file.put(input_line);
    }
    return !output_file.failed();
}

void sequential_copy::copy(textio::text_reader& input_file, textio::text_writer& output_file) {
    copy_loads(input_file, output_file, static_cast<std::size_t>(-1));
}

}  // namespace layerstamp
