// The DOS services that the file system calls, as typed calls: each returns
// what DOS returns, or the DOS error code with the carry flag. On MS-DOS
// they are int 21h (dos_services.cpp); the host's tests put a scripted DOS
// in their place, so that any call can fail in any way DOS can fail.
#pragma once

#include "platform/platform_config.h"

#include <cstdint>

namespace layerstamp::platform::dos {

/// What a service gave back: AX (a handle, a count, attributes; DX:AX for a
/// seek, DX for device information), or with `failed` the DOS error code.
struct answer {
    std::uint32_t value = 0;
    bool failed = false;
    std::uint16_t error() const { return static_cast<std::uint16_t>(value); }
};

/// What the name parse (29h) gave back: its result in AL, and how far it read.
struct parse_answer {
    std::uint8_t result = 0;
    const char* parsed_to = nullptr;
};

// Where a seek counts from (42h).
enum class seek_origin : std::uint8_t { start = 0, end = 2 };

// Access an open asks for (3Dh).
enum class access : std::uint8_t { read = 0, write = 1 };

answer open_file(const char* name, access mode);                 // 3Dh
answer create_file(const char* name, std::uint16_t attributes);  // 3Ch
answer close_file(std::uint16_t handle);                         // 3Eh
// 3Fh into a reader's buffer; 40h from a writer's or a reader's (the same
// bytes where the buffers are plain memory).
using platform::load_byte;
using platform::store_byte;
answer read_file(std::uint16_t handle, load_byte* into, std::uint16_t count);          // 3Fh
answer write_file(std::uint16_t handle, const store_byte* from, std::uint16_t count);  // 40h
answer write_file(std::uint16_t handle, const load_byte* from, std::uint16_t count);   // 40h
answer seek_file(std::uint16_t handle, seek_origin origin,
                 std::uint32_t offset = 0);                           // 42h
answer get_attributes(const char* name);                              // 4300h
answer device_information(std::uint16_t handle);                      // 4400h
answer duplicate_onto(std::uint16_t handle, std::uint16_t onto);      // 46h
std::uint16_t extended_error();                                       // 59h
answer true_name(const char* name, char* into);                       // 60h, into 128 bytes
void set_transfer_area(void* area);                                   // 1Ah
answer find_first(const char* pattern, std::uint16_t attributes);     // 4Eh
parse_answer parse_file_name(const char* name, char* control_block);  // 29h, 37 bytes

// DOS error codes that the layer tells apart.
inline constexpr int file_not_found = 2;
inline constexpr int path_not_found = 3;
inline constexpr int access_denied = 5;
inline constexpr int invalid_drive = 15;
inline constexpr int no_more_files = 18;
inline constexpr int seek_error = 25;
inline constexpr int write_protected = 19;
inline constexpr int sharing_violation = 32;
inline constexpr int lock_violation = 33;
inline constexpr int disk_full = 39;
inline constexpr int failed_by_critical_error = 83;

// File attributes, as get attributes (43h) and find first (4Eh) give them.
inline constexpr std::uint16_t read_only = 0x01;
inline constexpr std::uint16_t hidden = 0x02;
inline constexpr std::uint16_t system = 0x04;
inline constexpr std::uint16_t volume_label = 0x08;
inline constexpr std::uint16_t directory = 0x10;
inline constexpr std::uint16_t device = 0x40;  // find first's mark for a device name
// What a file made anew (3Ch) keeps of its attributes: read-only, hidden,
// system and archive.
inline constexpr std::uint16_t kept_on_creation = 0x27;

// Device information (4400h).
inline constexpr std::uint16_t is_device = 0x80;
inline constexpr std::uint16_t null_device = 0x04;

}  // namespace layerstamp::platform::dos
