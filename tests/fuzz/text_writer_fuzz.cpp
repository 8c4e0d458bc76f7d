// The text writer over any sequence of writes, at any buffer size from one
// byte up and any most bytes a system call takes: the file gets exactly what
// a byte-at-a-time writer would store. The buffer lies flush against an
// inaccessible page, so that a store past it faults.
//
// Input: two bytes of buffer size, one of most bytes per call (0: no limit),
// one that puts the buffer against the page after it (odd) or before it;
// then writes, each a byte (odd: bytes in stored form), two bytes of length
// and as many bytes as there are left, up to that length.
#include "support/fake_file_system.h"
#include "support/guarded_memory.h"
#include "support/text_model.h"
#include "support/writer_opening.h"
#include "textio/text_writer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace layerstamp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::size_t buffer_size = 1 + static_cast<std::size_t>(data[0] | (data[1] << 8)) % 1024;
    const std::size_t most_per_call = data[2];
    const bool against_end = (data[3] & 1) != 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);

    testing::fake_file_system fs;
    if (most_per_call != 0) fs.most_per_transfer = most_per_call;
    const testing::guarded_memory memory(buffer_size);
    auto writer = testing::open_text_writer(fs, "out", memory.flush(buffer_size, against_end));
    if (!writer) std::abort();

    std::string expected;
    while (rest.size() >= 3) {
        const bool stored = (rest[0] & 1) != 0;
        const std::size_t length = std::size_t{static_cast<unsigned char>(rest[1])} |
                                   std::size_t{static_cast<unsigned char>(rest[2])} << 8;
        const std::string_view bytes = rest.substr(3, length);
        rest.remove_prefix(3 + bytes.size());
        if (!(stored ? writer->write_stored(bytes) : writer->write(bytes))) std::abort();
        expected += stored ? std::string(bytes) : testing::stored_form(bytes);
    }
    if (!writer->close().ok()) std::abort();
    if (fs.find("out")->bytes != expected) std::abort();
    return 0;
}
