// int 21h and its registers, beneath the typed services of dos_services.h
// and the runtime: the only code that calls DOS itself.
// Code and data lie in one segment, which DS and ES point to, so a pointer
// is an offset in it, passed in the low half of a 32-bit register.
#pragma once

#include <cstddef>
#include <cstdint>

namespace layerstamp::textio::dos {

struct registers {
    std::uint32_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

/// The registers that DOS returned, and whether it set the carry flag,
/// which says that the call failed and AX holds the DOS error code.
struct returned {
    registers out;
    bool carry = false;
    std::uint16_t ax() const { return static_cast<std::uint16_t>(out.ax); }
    std::uint16_t cx() const { return static_cast<std::uint16_t>(out.cx); }
    std::uint16_t dx() const { return static_cast<std::uint16_t>(out.dx); }
};

/// Calls int 21h. DS and ES are saved around it, since some services
/// (59h among them) give them back changed.
inline returned int21(registers in) {
    bool carry = false;
    asm volatile("push %%ds\n\tpush %%es\n\tint $0x21\n\tpop %%es\n\tpop %%ds"
                 : "=@ccc"(carry), "+a"(in.ax), "+b"(in.bx), "+c"(in.cx), "+d"(in.dx), "+S"(in.si),
                   "+D"(in.di)
                 :
                 : "memory");
    return {in, carry};
}

/// An offset in the program's segment.
inline std::uint32_t offset(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

inline std::uint32_t service(std::uint32_t ah, std::uint32_t al = 0) { return ah << 8 | al; }

/// Ends the program with `status` as its ERRORLEVEL (4Ch).
[[noreturn]] inline void exit_with(int status) {
    int21({.ax = service(0x4C, static_cast<std::uint32_t>(status) & 0xFF)});
    __builtin_unreachable();
}

}  // namespace layerstamp::textio::dos
