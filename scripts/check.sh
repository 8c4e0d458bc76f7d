#!/usr/bin/env bash
# The checks beyond the test suite: the tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and under ThreadSanitizer, the whole suite again on emulated processors
# without AVX2 and as an unprivileged user, valgrind over a run of
# examples/, line and branch coverage of src/, clang-tidy and cppcheck, and
# a bounded fuzzing of each libFuzzer target. Name stages to run only those:
#   bash scripts/check.sh [sanitize] [tsan] [no-avx2] [unprivileged] [valgrind] [coverage] [analyse] [fuzz]
# FUZZ_SECONDS (60) is how long each fuzz target runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
stages=("$@")
((${#stages[@]})) || stages=(sanitize tsan no-avx2 unprivileged valgrind coverage analyse fuzz)
bash scripts/install-deps.sh clang libgtest-dev groff-base valgrind gcovr clang-tidy clang-format cppcheck libclang-rt-14-dev qemu-user libstdc++-12-dev-i386-cross

sanitize() {
    cmake --preset sanitize >/dev/null
    cmake --build --preset sanitize
    ctest --preset sanitize
    echo "==> sanitize: every test passed under AddressSanitizer and UndefinedBehaviorSanitizer"
}

# The whole suite on processors without AVX2, as many users' machines are:
# a Nehalem, which has SSSE3, a Sandy Bridge, which has AVX but not AVX2,
# and an Opteron of the first x86-64 kind, which has SSE2 alone. The translations for each run end to end, and an
# instruction the processor lacks outside the kernels chosen at start ends a
# test with SIGILL.
no_avx2() {
    cmake --preset tests >/dev/null
    cmake --build --preset tests
    local model block
    # qemu's Sandy Bridge asks for two features that it cannot emulate, and
    # says so on standard error, which the tests read: they are taken off.
    for model in Nehalem:ssse3 SandyBridge,-x2apic,-tsc-deadline:ssse3 Opteron_G1:sse2; do
        block=${model#*:}
        local cpu=(qemu-x86_64 -cpu "${model%:*}")
        LAYERSTAMP_EXPECT_BLOCK=$block "${cpu[@]}" build/tests/tests/layerstamp_unit_tests \
            --gtest_brief=1
        LAYERSTAMP_LAUNCHER="${cpu[*]}" build/tests/tests/layerstamp_end_to_end_tests \
            --gtest_brief=1
        echo "==> no-avx2: every test passed on ${model%:*}, with the $block translations"
    done
}

# CI runs as root, whom no permission binds: the whole suite once more as the
# user nobody, so that no test passes only because it runs as root (the
# tests that need root to set up another user's run skip themselves).
unprivileged() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "==> unprivileged: already running as $(id -un)"
        return
    fi
    cmake --preset tests >/dev/null
    cmake --build --preset tests
    local as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    "${as_nobody[@]}" build/tests/tests/layerstamp_unit_tests --gtest_brief=1
    "${as_nobody[@]}" build/tests/tests/layerstamp_end_to_end_tests --gtest_brief=1
    echo "==> unprivileged: every test passed as nobody"
}

valgrind_examples() {
    cmake --preset release >/dev/null
    cmake --build --preset release
    local scratch
    scratch=$(mktemp -d)
    cp -R examples/. "$scratch/"
    local status=0
    (cd "$scratch" && valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=all \
        "$root/build/release/layerstamp" >/dev/null) || status=$?
    rm -rf "$scratch"
    # The examples name a missing input, so the run itself ends with status 1.
    [ "$status" -eq 1 ] || { echo "valgrind: status $status"; return 1; }
    echo "==> valgrind: no error, no leak"
}

# The copy on two threads, and everything around it, under ThreadSanitizer:
# the whole suite, then each fuzz target for a third of FUZZ_SECONDS.
tsan() {
    cmake --preset tsan >/dev/null
    cmake --build --preset tsan
    ctest --preset tsan
    echo "==> tsan: every test passed under ThreadSanitizer"
    FUZZ_SECONDS=$((${FUZZ_SECONDS:-60} / 3)) fuzz tsan >"build/tsan/fuzz.log" ||
        { cat build/tsan/fuzz.log; return 1; }
    echo "==> tsan: $(grep -c '^==> fuzz .*: Done' build/tsan/fuzz.log) fuzz targets ran clean under ThreadSanitizer"
}

coverage() {
    cmake --preset coverage >/dev/null
    cmake --build --preset coverage
    find build/coverage -name '*.gcda' -delete
    ctest --preset coverage >/dev/null
    # The host's own build, but for the POSIX layer; then the three
    # platform layers, each as the host runs it over its scripted system
    # (and POSIX also on the host itself), which only the tests' builds
    # compile for DOS and Windows. The typed calls onto each system
    # (posix_calls.cpp, as windows_calls.cpp and dos_services.cpp, which
    # no host build has) are the system's own answers, which the scripted
    # systems stand in for.
    local report=build/coverage/summary.txt layers=build/coverage/layers.txt
    local gcovr_options=(--root . --exclude-throw-branches --exclude-unreachable-branches --txt --print-summary)
    gcovr "${gcovr_options[@]}" --filter 'src/' --exclude 'src/platform/posix/posix_(calls|file_system)\.cpp' \
        --exclude-directories '.*layerstamp_core_on_scripted_.*' \
        --fail-under-line 95 --fail-under-branch 90 build/coverage >"$report" || { cat "$report"; return 1; }
    gcovr "${gcovr_options[@]}" --filter 'src/platform/(dos|windows|posix)/.*_file_system\.cpp' \
        --fail-under-line 95 --fail-under-branch 85 build/coverage >"$layers" || { cat "$layers"; return 1; }
    cat "$report" "$layers"
    echo "==> coverage: $(grep -o '^lines: [0-9.]*%' "$report"), $(grep -o '^branches: [0-9.]*%' "$report")" \
         "of src/ as the host builds it, but the POSIX layer (at least 95% and 90%)"
    echo "==> coverage: the DOS, Windows and POSIX layers over their scripted systems:" \
         "$(grep -o '^lines: [0-9.]*%' "$layers"), $(grep -o '^branches: [0-9.]*%' "$layers") (at least 95% and 85%)"
}

analyse() {
    cmake --preset coverage >/dev/null  # for its compile_commands.json
    # The files of this build, and the Windows layer as the tests build it
    # over their scripted Windows: only windows_calls.cpp needs the Windows
    # headers, which the -Werror cross-build and cppcheck check.
    local sources
    sources=$(ls src/*.cpp src/textio/*.cpp src/platform/*.cpp src/platform/posix/*.cpp src/textio/kernels/*/*.cpp \
                 src/platform/windows/windows_file_system.cpp)
    # shellcheck disable=SC2086
    clang-tidy -p build/coverage --quiet $sources 2>/dev/null
    # The MS-DOS layer and runtime, in the DOS build's own commands.
    cmake --preset dos -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
    # shellcheck disable=SC2046
    clang-tidy -p build/dos --quiet $(ls src/platform/dos/*.cpp src/platform/dos/runtime/*.cpp) 2>/dev/null
    cppcheck --std=c++20 --enable=warning,style,performance,portability --inline-suppr \
        --error-exitcode=1 --quiet -I src src
    # shellcheck disable=SC2046
    clang-format --dry-run --Werror $(git ls-files '*.cpp' '*.h')
    echo "==> analyse: clang-tidy, cppcheck and clang-format: clean"
}

# Every fuzz target fuzzes side by side, each for FUZZ_SECONDS, built as
# the preset says (`fuzz`, or `tsan` for ThreadSanitizer).
fuzz() {
    local preset=${1:-fuzz}
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    local work target
    work=$(mktemp -d)
    # The targets that tests/fuzz/CMakeLists.txt builds, by their programs.
    local targets=()
    for target in "build/$preset"/tests/fuzz/*_fuzz; do targets+=("$(basename "${target%_fuzz}")"); done
    local pids=()
    for target in "${targets[@]}"; do
        mkdir -p "$work/$target"
        cp tests/fuzz/corpus/$target/* "$work/$target/"
        "build/$preset/tests/fuzz/${target}_fuzz" -max_total_time="${FUZZ_SECONDS:-60}" \
            -artifact_prefix="$work/$target-" "$work/$target" >"$work/$target.log" 2>&1 &
        pids+=($!)
    done
    local failed=0 i
    for i in "${!targets[@]}"; do
        target=${targets[$i]}
        if wait "${pids[$i]}"; then
            echo "==> fuzz $target ($preset): $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$work/$target.log"), corpus $(ls "$work/$target" | wc -l) inputs"
        else
            tail -n 40 "$work/$target.log"
            echo "fuzz $target ($preset): failed, input in $work"
            failed=1
        fi
    done
    ((failed == 0)) || return 1
    rm -rf "$work"
}

for stage in "${stages[@]}"; do
    echo "== $stage"
    case "$stage" in
        sanitize) sanitize ;;
        tsan) tsan ;;
        no-avx2) no_avx2 ;;
        unprivileged) unprivileged ;;
        valgrind) valgrind_examples ;;
        coverage) coverage ;;
        analyse) analyse ;;
        fuzz) fuzz ;;
        *) echo "no stage $stage"; exit 2 ;;
    esac
done
