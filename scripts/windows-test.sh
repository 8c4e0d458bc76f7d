#!/usr/bin/env bash
# Cross-builds the Windows program with mingw-w64, packages it as a .zip, and
# runs the end-to-end tests against the .exe under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh libgtest-dev groff-base g++-mingw-w64-x86-64-posix wine64

cmake --preset windows >/dev/null
cmake --build --preset windows
(cd build/windows && cpack -G ZIP >/dev/null)
echo "package: $(ls build/windows/layerstamp-*.zip)"

# The tests themselves are a Linux program that runs the .exe.
cmake --preset tests >/dev/null
cmake --build --preset tests --target layerstamp_end_to_end_tests

# The package keeps its programs off PATH; find them among its files.
installed_program() {
    local file
    for file in $(dpkg -L wine64 | grep "/$1\$"); do
        [ -f "$file" ] && [ -x "$file" ] && { echo "$file"; return; }
    done
    echo "wine64 has no program $1" >&2
    return 1
}
wine=$(installed_program wine64)
wineserver=$(installed_program wineserver64)
prefix=$(mktemp -d)
trap 'WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all
# Wine takes the system's character set for file names from the locale.
export LANG=C.UTF-8
unset LC_ALL
"$wine" wineboot --init >/dev/null 2>&1

# Wine itself now and then fails to start a program; a test that fails is
# run once more, and both outcomes are shown.
tests=build/tests/tests/layerstamp_end_to_end_tests
export LAYERSTAMP_PROGRAM="$root/build/windows/layerstamp.exe" LAYERSTAMP_LAUNCHER="$wine"
if ! "$tests" --gtest_brief=1 | tee "$prefix/tests.log"; then
    failed=$(sed -n 's/^\[  FAILED  \] \([^ ,]*\).*/\1/p' "$prefix/tests.log" | sort -u | paste -sd:)
    [ -n "$failed" ] || exit 1
    echo "under Wine, failed once: $failed; running them again"
    "$tests" --gtest_brief=1 --gtest_filter="$failed"
fi
echo "==> windows: the end-to-end tests passed under Wine against $(basename "$LAYERSTAMP_PROGRAM")"
