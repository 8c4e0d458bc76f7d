// The DOS services that layerstamp calls, each one an int 21h with its
// registers. Only the DOS platform layer and the DOS runtime include this.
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

// DOS error codes that the layer tells apart.
inline constexpr int file_not_found = 2;
inline constexpr int path_not_found = 3;
inline constexpr int access_denied = 5;
inline constexpr int invalid_drive = 15;
inline constexpr int no_more_files = 18;
inline constexpr int write_protected = 19;
inline constexpr int sharing_violation = 32;
inline constexpr int lock_violation = 33;
inline constexpr int disk_full = 39;
inline constexpr int failed_by_critical_error = 83;

// File attributes, as get attributes (43h) and find first (4Eh) give them.
inline constexpr std::uint16_t read_only = 0x01;
inline constexpr std::uint16_t volume_label = 0x08;
inline constexpr std::uint16_t directory = 0x10;
inline constexpr std::uint16_t device = 0x40;  // find first's mark for a device name
// What a file made anew (3Ch) keeps of its attributes: read-only, hidden,
// system and archive.
inline constexpr std::uint16_t kept_on_creation = 0x27;

// Device information (4400h).
inline constexpr std::uint16_t is_device = 0x80;
inline constexpr std::uint16_t console_output = 0x02;
inline constexpr std::uint16_t null_device = 0x04;

/// Ends the program with `status` as its ERRORLEVEL (4Ch).
[[noreturn]] inline void exit_with(int status) {
    int21({.ax = service(0x4C, static_cast<std::uint32_t>(status) & 0xFF)});
    __builtin_unreachable();
}

}  // namespace layerstamp::textio::dos
