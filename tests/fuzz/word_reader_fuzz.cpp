// The word reader over any list bytes, at any load size: it ends, stores no
// more than 31 bytes and a NUL, and finds what a plain reading finds.
#include "plain_reading.h"
#include "support/fake_file_system.h"
#include "support/text_model.h"
#include "word_reader.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace layerstamp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t load_size = 1 + data[0] % 80;
    const std::string list(reinterpret_cast<const char*>(data) + 1, size - 1);

    testing::fake_file_system fs;
    fs.add("specfil.lst", list);
    std::vector<char> load(load_size);
    std::vector<char> spare(load_size);
    auto files = std::move(*textio::open_text_reader(fs, "specfil.lst", load, spare).stream);

    // Each word in a buffer of its own on the heap, so that a byte stored
    // past its end is caught.
    for (const fuzz::plain_word& expected : fuzz::plain_words(testing::text_of(list))) {
        const auto word = std::make_unique<name_buffer>();
        const word_result found = read_word(files, *word);
        const word_result wanted = expected.too_long ? word_result::too_long : word_result::word;
        if (found != wanted) std::abort();
        if (std::string(word->data(), expected.kept.size()) != expected.kept) std::abort();
        if ((*word)[expected.kept.size()] != '\0') std::abort();
        if (files.eof() != expected.at_end) std::abort();
    }
    const auto word = std::make_unique<name_buffer>();
    if (read_word(files, *word) != word_result::none || !files.eof()) std::abort();
    return 0;
}
