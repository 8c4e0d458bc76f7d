// The text reader over any bytes: read at any load size, byte by byte or a
// run at a time, it gives the bytes and the end that a load size of 1 gives.
// Its load and spare lie flush against inaccessible pages, so that a load or
// store past either faults.
#include "support/fake_file_system.h"
#include "support/guarded_memory.h"
#include "textio/text_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace layerstamp;

namespace {

struct reading {
    std::string text;
    std::size_t eof_raised_at = 0;  // how many bytes had come when the end was first seen
    friend bool operator==(const reading&, const reading&) = default;
};

reading read_bytes(const std::string& file, std::size_t load_size) {
    testing::fake_file_system fs;
    fs.add("in", file);
    const testing::guarded_memory load(load_size);
    const testing::guarded_memory spare(load_size);
    auto reader = std::move(
        *textio::open_text_reader(fs, "in", load.at_end(load_size), spare.at_start(load_size))
             .stream);
    reading got;
    for (int byte = reader.get(); byte != textio::text_reader::end; byte = reader.get()) {
        if (reader.eof()) std::abort();
        got.text += static_cast<char>(byte);
    }
    if (!reader.eof()) std::abort();
    got.eof_raised_at = got.text.size();
    return got;
}

std::string take_all(const std::string& file, std::size_t load_size) {
    testing::fake_file_system fs;
    fs.add("in", file);
    const testing::guarded_memory load(load_size);
    const testing::guarded_memory spare(load_size);
    auto reader = std::move(
        *textio::open_text_reader(fs, "in", load.at_start(load_size), spare.at_end(load_size))
             .stream);
    std::string text;
    for (textio::text_piece piece = reader.take(); !piece.bytes.empty(); piece = reader.take()) {
        for (const char c : piece.bytes) {
            if (!piece.stored || c != '\r') text += c;
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t load_size = 1 + static_cast<std::size_t>(data[0] | (data[1] << 8)) % 700;
    const std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);
    const reading by_one = read_bytes(file, 1);
    if (read_bytes(file, load_size) != by_one) std::abort();
    if (take_all(file, load_size) != by_one.text) std::abort();
    return 0;
}
