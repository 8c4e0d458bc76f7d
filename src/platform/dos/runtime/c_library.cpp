// The few functions of the C and C++ libraries that LSTAMP.COM calls,
// written for it: there is no C library for a real-mode program of one
// segment to link.
#include "../dos_calls.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>  // abort as the library declares it
#include <new>

extern "C" {

// The byte loops are the 386's string instructions, which DS, ES and the
// direction flag (clear from the start-up on) make fit for offsets in the
// one segment. They move and scan with SI, DI and CX: a count never
// passes 64 KiB, the size of the segment.

void* memcpy(void* to, const void* from, std::size_t count) {
    std::size_t words = count / 4;
    void* d = to;
    asm volatile("rep movsl\n\tmovl %k3, %%ecx\n\trep movsb"
                 : "+D"(d), "+S"(from), "+c"(words)
                 : "r"(count % 4)
                 : "memory");
    return to;
}

// Backwards where the copy would overwrite what it has yet to read.
void* memmove(void* to, const void* from, std::size_t count) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    if (d <= s || d >= s + count) return memcpy(to, from, count);
    d += count - 1;
    s += count - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
    return to;
}

void* memset(void* to, int value, std::size_t count) {
    void* d = to;
    asm volatile("rep stosb" : "+D"(d), "+c"(count) : "a"(value) : "memory");
    return to;
}

int memcmp(const void* a, const void* b, std::size_t count) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (; count != 0; --count, ++x, ++y) {
        if (*x != *y) return *x < *y ? -1 : 1;
    }
    return 0;
}

// A scan that stops on the byte leaves DI just past it, with ZF set; one
// that runs out leaves ZF clear. A count of 0 would scan nothing and leave
// ZF as it was, so it is answered first.
void* memchr(const void* in, int value, std::size_t count) {
    if (count == 0) return nullptr;
    const void* p = in;
    bool found = false;
    asm("repne scasb" : "+D"(p), "+c"(count), "=@ccz"(found) : "a"(value) : "memory");
    return found ? const_cast<char*>(static_cast<const char*>(p) - 1) : nullptr;
}

int toupper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

char* strchr(const char* text, int c) {
    for (;; ++text) {
        if (*text == static_cast<char>(c)) return const_cast<char*>(text);
        if (*text == '\0') return nullptr;
    }
}

std::size_t strlen(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

// Static objects are never destroyed: the program ends by its exit call.
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

void abort() { layerstamp::platform::dos::exit_with(255); }
[[noreturn]] void __cxa_pure_virtual() { abort(); }
}

// Nothing allocates with new: these only satisfy the virtual destructors.
void operator delete(void*) noexcept {}
void operator delete(void*, std::size_t) noexcept {}

// What the library's headers call where a program with exceptions would
// throw one; the program checks its bounds first, so none is ever called.
namespace std {
void __throw_out_of_range_fmt(const char*, ...) { abort(); }
void __throw_bad_optional_access() { abort(); }
}  // namespace std
