#!/usr/bin/env bash
# Builds LSTAMP.COM, the MS-DOS program, and tests it under DOSBox: the
# end-to-end table and the cases of DOS's own, in one start of DOSBox, and
# a check that its code holds only instructions that a 386 has.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh clang libgtest-dev libstdc++-12-dev-i386-cross dosbox mtools

cmake --preset dos >/dev/null
cmake --build --preset dos >/dev/null
com=$root/build/dos/LSTAMP.COM
echo "dos: LSTAMP.COM is $(stat -c %s "$com") bytes"

# The tests themselves are a Linux program that runs DOSBox.
cmake --preset tests -DLAYERSTAMP_DOS_PROGRAM="$com" >/dev/null
cmake --build --preset tests --target layerstamp_dos_tests >/dev/null
ctest --test-dir build/tests -R '386' --output-on-failure
LAYERSTAMP_DOS_PROGRAM=$com build/tests/tests/layerstamp_dos_tests --gtest_brief=1 | tee build/tests/dos.log
passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\./\1/p' build/tests/dos.log)
skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}.*/\1/p' build/tests/dos.log)
echo "==> dos: LSTAMP.COM passed $passed tests under DOSBox (${skipped:-0} skipped: what DOS lacks), and holds only 386 instructions"
