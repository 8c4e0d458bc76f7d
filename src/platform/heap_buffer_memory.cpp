// The buffers' memory where plain pointers reach all of it (POSIX and
// Windows): from the heap, by malloc, which says when there is no memory,
// where even the C++ library's nothrow new needs memory for an exception
// to say it.
#include "platform/buffer_memory.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace layerstamp::platform {
namespace {

constexpr std::size_t page = platform::chosen.page_size;

// A page more than asked, so that the bytes given can begin at one.
char* page_in(char* block) {
    return block + (page - reinterpret_cast<std::uintptr_t>(block) % page) % page;
}

}  // namespace

buffer_memory::buffer_memory(std::size_t load_bytes, std::size_t store_bytes) {
    char* const load_block = static_cast<char*>(std::malloc(load_bytes + page));
    char* const store_block = static_cast<char*>(std::malloc(store_bytes + page));
    if (load_block == nullptr || store_block == nullptr) {
        std::free(load_block);
        std::free(store_block);
        return;
    }
    loads_ = {page_in(load_block), load_bytes};
    stores_ = {page_in(store_block), store_bytes};
    blocks_ = {load_block, store_block};
}

buffer_memory::~buffer_memory() {
    std::free(blocks_[0]);
    std::free(blocks_[1]);
}

std::span<platform::store_byte> error_line_buffer() {
    static std::array<char, 512> buffer{};
    return buffer;
}

}  // namespace layerstamp::platform
