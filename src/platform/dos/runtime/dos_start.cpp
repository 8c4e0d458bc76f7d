// What runs between the start-up code and main: the critical error
// handler and the Ctrl-C one, the static objects, the command tail as arguments, and the exit
// status as ERRORLEVEL.
#include "../dos_calls.h"

#include <array>
#include <cstddef>

// The program's main, which C++ does not let a program call by its name.
int program_main(int argc, char** argv) asm("main");

extern "C" {
void fail_critical_error();
void end_on_break();
using constructor = void (*)();
extern constructor __init_array_start[];
extern constructor __init_array_end[];
[[noreturn]] void dos_start();
}

namespace {

using layerstamp::platform::dos::int21;
using layerstamp::platform::dos::offset;
using layerstamp::platform::dos::service;

// The command tail: at most 127 bytes at offset 81h of the program
// segment prefix, its length at 80h, ended by a CR.
constexpr std::size_t tail_length_at = 0x80;
constexpr std::size_t most_tail_bytes = 127;

// The tail's words, parted at spaces and tabs, in a copy of their own that
// ends each with a NUL: the tail itself lies in the transfer area that DOS
// gives a program to begin with.
struct arguments {
    std::array<char, most_tail_bytes + 1> bytes{};
    std::array<char*, most_tail_bytes / 2 + 2> words{};
    int count = 0;
};

arguments arguments_of_tail() {
    static char program_name[] = "LSTAMP";
    arguments read;
    read.words[static_cast<std::size_t>(read.count++)] = program_name;
    const auto* const tail = reinterpret_cast<const volatile char*>(tail_length_at);
    std::size_t length = static_cast<unsigned char>(tail[0]);
    if (length > most_tail_bytes) length = most_tail_bytes;
    bool in_word = false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = tail[1 + i];
        if (c == '\r') break;
        if (c == ' ' || c == '\t') {
            in_word = false;
            continue;  // the copy is zeroed: a separator is a word's end
        }
        read.bytes[i] = c;
        if (!in_word) read.words[static_cast<std::size_t>(read.count++)] = &read.bytes[i];
        in_word = true;
    }
    return read;
}

}  // namespace

void dos_start() {
    int21({.ax = service(0x25, 0x24),
           .dx = offset(reinterpret_cast<const void*>(&fail_critical_error))});
    int21({.ax = service(0x25, 0x23), .dx = offset(reinterpret_cast<const void*>(&end_on_break))});
    for (constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
    arguments tail = arguments_of_tail();
    layerstamp::platform::dos::exit_with(program_main(tail.count, tail.words.data()));
}
