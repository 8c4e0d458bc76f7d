// The typed DOS services over int 21h: which service, and which register
// carries what.
#include "dos_services.h"

#include "dos_calls.h"

namespace layerstamp::platform::dos {
namespace {

// AX is taken whether or not the call failed; the carry flag alone tells a handle or count from an
// error code.
answer answered(const returned& call) { return {call.ax(), call.carry}; }

}  // namespace

answer open_file(const char* name, access mode) {
    return answered(
        int21({.ax = service(0x3D, static_cast<std::uint32_t>(mode)), .dx = offset(name)}));
}

answer create_file(const char* name, std::uint16_t attributes) {
    return answered(int21({.ax = service(0x3C), .cx = attributes, .dx = offset(name)}));
}

answer close_file(std::uint16_t handle) {
    return answered(int21({.ax = service(0x3E), .bx = handle}));
}

// A count below the one asked for is no failure: at the end of the file DOS gives 0 with carry
// clear.
answer read_file(std::uint16_t handle, platform::load_byte* into, std::uint16_t count) {
    return answered(int21_with_data_in(
        readers_segment(),
        {.ax = service(0x3F), .bx = handle, .cx = count, .dx = offset_in_segment(into)}));
}

// A full disk shows as a count short of `count`, with carry clear. A `count` of 0 cuts or extends
// the file to the current position.
answer write_file(std::uint16_t handle, const platform::store_byte* from, std::uint16_t count) {
    return answered(int21_with_data_in(
        writers_segment(),
        {.ax = service(0x40), .bx = handle, .cx = count, .dx = offset_in_segment(from)}));
}

answer write_file(std::uint16_t handle, const platform::load_byte* from, std::uint16_t count) {
    return answered(int21_with_data_in(
        readers_segment(),
        {.ax = service(0x40), .bx = handle, .cx = count, .dx = offset_in_segment(from)}));
}

answer seek_file(std::uint16_t handle, seek_origin origin, std::uint32_t offset) {
    // DOS takes the offset in two halves: 0x12345 goes as CX = 1 and DX = 0x2345.
    const returned call = int21({.ax = service(0x42, static_cast<std::uint32_t>(origin)),
                                 .bx = handle,
                                 .cx = offset >> 16,
                                 .dx = offset & 0xFFFF});
    // On failure AX alone holds the code, so DX must not be joined to it.
    if (call.carry) return answered(call);
    // DX is widened before the shift, which would otherwise lose its bits: DX = 1 and AX = 0x2345
    // give 0x12345.
    return {std::uint32_t{call.dx()} << 16 | call.ax(), false};
}

answer get_attributes(const char* name) {
    const returned call = int21({.ax = service(0x43, 0), .dx = offset(name)});
    // The attributes come in CX, but an error code still comes in AX.
    return call.carry ? answered(call) : answer{call.cx(), false};
}

answer device_information(std::uint16_t handle) {
    const returned call = int21({.ax = service(0x44, 0), .bx = handle});
    return call.carry ? answered(call) : answer{call.dx(), false};
}

// DOS first closes whatever `onto` had open; afterwards both handles share one file position.
answer duplicate_onto(std::uint16_t handle, std::uint16_t onto) {
    return answered(int21({.ax = service(0x46), .bx = handle, .cx = onto}));
}

std::uint16_t extended_error() { return int21({.ax = service(0x59)}).ax(); }

answer true_name(const char* name, char* into) {
    return answered(int21({.ax = service(0x60), .si = offset(name), .di = offset(into)}));
}

// DOS keeps this address, so `area` must outlive the later `find_first` calls that write their
// match there.
void set_transfer_area(void* area) { int21({.ax = service(0x1A), .dx = offset(area)}); }

answer find_first(const char* pattern, std::uint16_t attributes) {
    return answered(int21({.ax = service(0x4E), .cx = attributes, .dx = offset(pattern)}));
}

parse_answer parse_file_name(const char* name, char* control_block) {
    const returned call =
        int21({.ax = service(0x29), .si = offset(name), .di = offset(control_block)});
    // SI is an offset in the one segment that `name` lies in.
    const auto read_to = static_cast<std::uint16_t>(call.out.si - offset(name));
    // Service 29h reports through AL, not carry. With `name` at offset 0x1200 and SI back as
    // 0x1205, `parsed_to` is `name + 5`.
    return {static_cast<std::uint8_t>(call.ax()), name + read_to};
}

}  // namespace layerstamp::platform::dos
