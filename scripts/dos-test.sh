#!/usr/bin/env bash
# Builds LSTAMP.COM, the MS-DOS program, and tests it under DOSBox: the
# end-to-end table and the cases of DOS's own, in one start of DOSBox, and
# a check that its code holds only instructions that a 386 has. With
# "dosbox-x", the same suite runs under DOSBox-X instead: the npm package
# "emulators", headless under Node, on a mounted directory (its FAT images
# are not used: that build's emulator crashes at random in its BIOS boot).
# Fails when the room left in the program's segment falls under 4 KiB, and
# (under DOSBox) when a run's stack comes within 2 KiB of its reserve.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
emulator=${1:-dosbox}
case $emulator in
dosbox) bash scripts/install-deps.sh clang libgtest-dev libstdc++-12-dev-i386-cross dosbox mtools ;;
dosbox-x)
    bash scripts/install-deps.sh clang libgtest-dev libstdc++-12-dev-i386-cross nodejs
    command -v npm >/dev/null || bash scripts/install-deps.sh npm
    export EMULATORS=$root/build/dosbox-x
    [ -d "$EMULATORS/node_modules/emulators" ] ||
        npm install --silent --no-audit --no-fund --prefix "$EMULATORS" emulators@8.4.2 >/dev/null
    export LAYERSTAMP_DOS_EMULATOR=dosbox-x
    ;;
*) echo "dos-test.sh: no emulator '$emulator' (dosbox or dosbox-x)" >&2; exit 2 ;;
esac

cmake --preset dos >/dev/null
cmake --build --preset dos >/dev/null
com=$root/build/dos/LSTAMP.COM
# The build's own account of the segment (segment_room.cmake).
said=$(cmake -DCOM="$com" -DMAP=build/dos/LSTAMP.MAP -P src/platform/dos/segment_room.cmake 2>&1)
room=$(echo "$said" | sed -n 's/.*; \([0-9]*\) bytes of room.*/\1/p')
echo "dos: $said"
if ((room < 4096)); then
    echo "dos: less than 4 KiB of room is left in LSTAMP.COM's segment" >&2
    exit 1
fi

# The tests themselves are a Linux program that runs the emulator.
cmake --preset tests -DLAYERSTAMP_DOS_PROGRAM="$com" >/dev/null
cmake --build --preset tests --target layerstamp_dos_tests >/dev/null
[ "$emulator" = dosbox-x ] || ctest --test-dir build/tests -R '386' --output-on-failure
LAYERSTAMP_DOS_PROGRAM=$com build/tests/tests/layerstamp_dos_tests --gtest_brief=1 | tee build/tests/dos.log
passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\./\1/p' build/tests/dos.log)
skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}.*/\1/p' build/tests/dos.log)
if [ "$emulator" = dosbox ]; then
    stack=$(bash scripts/dos-stack.sh "$com")
    echo "$stack"
    deepest=$(echo "$stack" | sed -n 's/.*deepest stack \([0-9]*\) bytes.*/\1/p')
fi
if [ "$emulator" = dosbox-x ]; then
    echo "==> dos: LSTAMP.COM ($(stat -c %s "$com") bytes, $room bytes of room) passed $passed tests under DOSBox-X (${skipped:-0} skipped: what DOS lacks, and the FAT image)"
else
    echo "==> dos: LSTAMP.COM ($(stat -c %s "$com") bytes, $room bytes of room, $deepest bytes of stack at most) passed $passed tests under DOSBox (${skipped:-0} skipped: what DOS lacks), and holds only 386 instructions"
fi
