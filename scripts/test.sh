#!/usr/bin/env bash
# Builds layerstamp, its tests and its microbenchmarks with g++ and with
# clang++, warnings as errors, and runs every test with each build. Prints a
# line per build; when a build or a test fails, its whole output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" clang libgtest-dev libbenchmark-dev groff-base dosfstools zsh

mkdir -p "$root/build"
status=0
for compiler in g++ clang++; do
    build="$root/build/test-$compiler"
    log="$build.log"
    # The microbenchmarks are built too, so that they keep building.
    if ! { CXX=$compiler cmake -S "$root" -B "$build" -G Ninja -DLAYERSTAMP_WERROR=ON \
               -DLAYERSTAMP_TESTS=ON -DLAYERSTAMP_BENCHMARKS=ON &&
           cmake --build "$build"; } >"$log" 2>&1; then
        echo "$compiler: the build failed"
        cat "$log"
        status=1
        continue
    fi
    # A test that hangs fails after five minutes instead of holding up the run.
    if ctest --test-dir "$build" -j2 --timeout 300 --output-on-failure >"$log" 2>&1; then
        # Each skipped test and the reason it gives, from the tests' own output.
        awk '/^\[ RUN      \] / { test = $4 } /: Skipped$/ { getline reason; print test ": " reason }' \
            "$build/Testing/Temporary/LastTest.log" | sort -u >"$build.skipped"
        points=$("$build/tests/layerstamp_unit_tests" --gtest_filter='fault_injection.*' |
                     awk '/fault points run:/ { sum += $NF } END { print sum }')
        dos_points=$("$build/tests/layerstamp_dos_layer_tests" | awk '/^DOS fault points run:/ { print $NF }')
        windows_points=$("$build/tests/layerstamp_windows_layer_tests" |
                             awk '/^Windows fault points run:/ { print $NF }')
        posix_points=$("$build/tests/layerstamp_posix_layer_tests" |
                           awk '/^POSIX fault points run:/ { print $NF }')
        echo "==> $compiler: $(grep -o '[0-9]*% tests passed.*' "$log"), $(wc -l <"$build.skipped")" \
             "skipped (build/test-$compiler.skipped)"
        echo "==> $compiler: fault points: $points at the seam, $dos_points on the DOS layer," \
             "$windows_points on the Windows layer, $posix_points on the POSIX layer"
    else
        echo "$compiler: tests failed"
        grep -v -E ' Passed | Start |\*\*\*Skipped|\(Skipped\)$' "$log"
        status=1
    fi
done
exit $status
