# Builds LSTAMP.COM, the MS-DOS program, with Debian's clang: real-mode
# code for a 386 (-m16) over C++ headers of the i386 cross library
# (package libstdc++-12-dev-i386-cross), linked by GNU ld into one segment.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(LAYERSTAMP_PLATFORM dos)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_CXX_COMPILER_TARGET i686-linux-gnu)
set(CMAKE_ASM_COMPILER_TARGET i686-linux-gnu)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# No library of the host is linked, nor any start-up file: the program
# brings its own (src/platform/dos/runtime).
# Arguments go in registers (-mregparm=3): in 16-bit code, where each
# 32-bit push and load has a prefix, that takes 15 % off the program. The
# whole program is compiled so, its C library too; strchr stays a call of
# its own, since LLVM would turn it into a call of memchr made on the
# stack (-fno-builtin-strchr), and any other call that LLVM makes up of a
# function the library lacks fails the link.
set(layerstamp_dos_flags "-m16 -march=i386 -mregparm=3 -fno-builtin-strchr -fno-pic -freg-struct-return -fno-stack-protector -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables -fno-unwind-tables -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "${layerstamp_dos_flags}")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -fuse-ld=bfd -Wl,--gc-sections -Wl,--no-warn-rwx-segments -Wl,--build-id=none")
