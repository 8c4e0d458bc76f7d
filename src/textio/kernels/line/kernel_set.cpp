// The translations of a processor whose C library searches and copies
// faster than its registers can look at blocks of bytes: the 386 under DOS.
#include "textio/kernels/line/line_kernels.h"

namespace layerstamp::textio {

std::span<const named_text_kernels> runnable_text_kernels() {
    static const named_text_kernels sets[] = {{"line", line::kernels}};
    return sets;
}

}  // namespace layerstamp::textio
