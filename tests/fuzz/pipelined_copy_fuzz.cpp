// The copy on two threads at the load, output buffer and ring sizes the
// fuzzer chooses, from one byte up, with one write or read made to fail
// when it asks: the output holds what a byte-at-a-time copy would write,
// or a first part of it after a failure, and every buffer lies flush
// against an inaccessible page, so that a store past it faults.
//
// Input: a byte each of load size, output buffer size, spare slots, loads
// before the second thread, and of which call fails (0: none; odd: the
// n-th write of the output, even: the n-th read of the input); then the
// input's bytes.
#include "pipelined_copy_harness.h"
#include "support/fake_file_system.h"
#include "support/text_model.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace layerstamp;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const testing::copy_sizes sizes{1 + data[0] % 64U, 1 + data[1] % 64U, 1 + data[2] % 2U,
                                    data[3] % 4U};
    const std::size_t fails = data[4];
    const std::string text(reinterpret_cast<const char*>(data) + 5, size - 5);

    testing::fake_file_system fs;
    fs.add("in", text);
    if (fails != 0)
        fs.fail_at({fails % 2 == 1 ? "write out" : "read in", (fails + 1) / 2},
                   platform::io_status::failed);
    const testing::copied done = testing::copy_pair(fs, sizes);
    const std::string whole = "H\r\n" + testing::stored_form(testing::text_of(text));
    if (done.read.ok() && done.written.ok() && done.output != whole) std::abort();
    if (!whole.starts_with(done.output)) std::abort();
    if (fs.open_handles() != 0) std::abort();
    return 0;
}
