// int 21h and its registers, beneath the typed services of dos_services.h
// and the runtime: the only code that calls DOS itself.
// Code and data lie in one segment, which DS and ES point to, so a pointer
// is an offset in it, passed in the low half of a 32-bit register. The
// streams' buffers lie in the segments that FS and GS point to (the
// runtime's buffer_segments.cpp), and a service given one has DS pointed
// there for the call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace layerstamp::platform::dos {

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

/// Calls int 21h with DS set to `data` for the call, for a service whose
/// bytes (DS:DX) lie in that segment. `data` is read before the stack
/// moves, through ES, which is DS again after, as everywhere else.
inline returned int21_with_data_in(std::uint16_t data, registers in) {
    bool carry = false;
    asm volatile(
        "movw %7, %%es\n\tpush %%ds\n\tpush %%es\n\tpop %%ds\n\tint $0x21\n\t"
        "pop %%ds\n\tpush %%ds\n\tpop %%es"
        : "=@ccc"(carry), "+a"(in.ax), "+b"(in.bx), "+c"(in.cx), "+d"(in.dx), "+S"(in.si),
          "+D"(in.di)
        : "m"(data)
        : "memory");
    return {in, carry};
}

/// The segments that the readers' buffers (FS) and the writers' (GS) lie in.
inline std::uint16_t readers_segment() {
    std::uint16_t segment = 0;
    asm("movw %%fs, %0" : "=r"(segment));
    return segment;
}
inline std::uint16_t writers_segment() {
    std::uint16_t segment = 0;
    asm("movw %%gs, %0" : "=r"(segment));
    return segment;
}

/// An offset in the program's segment.
inline std::uint32_t offset(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}
/// An offset in a segment that FS or GS points to.
template <class Byte>
std::uint32_t offset_in_segment(const Byte* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

inline std::uint32_t service(std::uint32_t ah, std::uint32_t al = 0) { return ah << 8 | al; }

/// Ends the program with `status` as its ERRORLEVEL (4Ch).
[[noreturn]] inline void exit_with(int status) {
    int21({.ax = service(0x4C, static_cast<std::uint32_t>(status) & 0xFF)});
    __builtin_unreachable();
}

}  // namespace layerstamp::platform::dos
