#!/usr/bin/env bash
# Builds layerstamp, its tests and its microbenchmarks with g++ and with
# clang++, warnings as errors, and runs every test with each build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" libbenchmark-dev

for compiler in g++ clang++; do
    build="$root/build/test-$compiler"
    echo "== $compiler"
    # The microbenchmarks are built too, so that they keep building.
    CXX=$compiler cmake -S "$root" -B "$build" -G Ninja -DLAYERSTAMP_WERROR=ON \
        -DLAYERSTAMP_BENCHMARKS=ON >/dev/null
    cmake --build "$build"
    ctest --test-dir "$build" --output-on-failure
    "$build/tests/layerstamp_unit_tests" --gtest_filter='fault_injection.*' | grep 'fault points'
done
