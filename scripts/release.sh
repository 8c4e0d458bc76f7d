#!/usr/bin/env bash
# Builds every release of layerstamp into dist/, with a SHA256SUMS file, and
# checks each one:
#   layerstamp-X.Y.Z-linux-x86_64.tar.gz   static, any Linux from 3.2
#   layerstamp-X.Y.Z-linux-aarch64.tar.gz  the same for 64-bit Arm, from Linux 3.7
#   layerstamp_X.Y.Z_amd64.deb             for Debian 12 and later (lintian-clean)
#   layerstamp-X.Y.Z-1.x86_64.rpm          for Fedora and RHEL
#   layerstamp-X.Y.Z-windows-x86_64.zip    layerstamp.exe, its manual as text, the README
# The end-to-end tests run against both tarballs' programs, the Arm one
# under qemu-aarch64.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh libgtest-dev groff-base g++-aarch64-linux-gnu \
    g++-mingw-w64-x86-64-posix qemu-user lintian rpm file unzip
version=$(sed -n 's/^project(layerstamp VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
dist="$root/dist"
rm -rf "$dist"
mkdir -p "$dist"
# Archives hold the time of the last commit, so that a release can be made again byte for byte.
epoch=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH=$epoch

# Runs a command quietly, showing what it said only if it fails.
quietly() {
    local said
    said=$("$@" 2>&1) || { echo "$said"; return 1; }
}

# Configures and builds the program, warnings as errors.
build() {
    local dir=$1
    shift
    quietly cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLAYERSTAMP_WERROR=ON "$@"
    quietly cmake --build "$dir"
}

# Packs a Linux program with its manual, README and licence.
tarball() {
    local dir=$1 arch=$2 strip=$3
    local name="layerstamp-$version-linux-$arch"
    local stage="$dir/$name"
    rm -rf "$stage"
    mkdir -p "$stage"
    cp "$dir/layerstamp" doc/layerstamp.1 README.md LICENSE "$stage/"
    "$strip" "$stage/layerstamp"
    tar -C "$dir" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" \
        -czf "$dist/$name.tar.gz" "$name"
}

build build/dist-x86_64 -DLAYERSTAMP_STATIC=ON
tarball build/dist-x86_64 x86_64 strip

# The packages link the system's libraries and name the versions they need.
build build/dist-packages
(cd build/dist-packages && quietly cpack -G "DEB;RPM" -B "$dist" && rm -rf "$dist/_CPack_Packages")

build build/dist-aarch64 -DLAYERSTAMP_STATIC=ON --toolchain "$root/cmake/aarch64-linux-gnu.cmake"
tarball build/dist-aarch64 aarch64 aarch64-linux-gnu-strip

build build/windows --toolchain "$root/cmake/mingw-w64-x86_64.cmake"
(cd build/windows && quietly cpack -G ZIP -B "$dist" && rm -rf "$dist/_CPack_Packages")

(cd "$dist" && sha256sum -- * > SHA256SUMS)

echo "== checks"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
# The oldest kernel each runs on: 3.2 for x86-64, and for 64-bit Arm 3.7,
# the first kernel that Arm ran.
for arch_kernel in x86_64:3.2.0 aarch64:3.7.0; do
    arch=${arch_kernel%%:*}
    tar -C "$unpacked" -xzf "$dist/layerstamp-$version-linux-$arch.tar.gz"
    program="$unpacked/layerstamp-$version-linux-$arch/layerstamp"
    file -b "$program" | grep -q 'statically linked' || { echo "$arch: not static"; exit 1; }
    file -b "$program" | grep -q "for GNU/Linux ${arch_kernel#*:}," ||
        { echo "$arch: not for Linux ${arch_kernel#*:}: $(file -b "$program")"; exit 1; }
    file -b "$program" | grep -q 'stripped' && ! file -b "$program" | grep -q 'not stripped' ||
        { echo "$arch: not stripped"; exit 1; }
done
quietly cmake -S . -B build/release-tests -G Ninja -DLAYERSTAMP_TESTS=ON
quietly cmake --build build/release-tests --target layerstamp_end_to_end_tests
LAYERSTAMP_PROGRAM="$unpacked/layerstamp-$version-linux-x86_64/layerstamp" \
    build/release-tests/tests/layerstamp_end_to_end_tests --gtest_brief=1 | tail -n 3
echo "linux-x86_64: static, for Linux 3.2 on, end-to-end tests passed"
LAYERSTAMP_PROGRAM="$unpacked/layerstamp-$version-linux-aarch64/layerstamp" \
    LAYERSTAMP_LAUNCHER=qemu-aarch64 \
    build/release-tests/tests/layerstamp_end_to_end_tests --gtest_brief=1 | tail -n 3
echo "linux-aarch64: static, for Linux 3.7 on, end-to-end tests passed under qemu-aarch64"

deb=$(ls "$dist"/layerstamp_*.deb)
lintian --fail-on error,warning --tag-display-limit 0 "$deb"
echo "$(basename "$deb"): lintian reports no error or warning"

rpm=$(ls "$dist"/layerstamp-*.rpm)
expected_files="/usr/bin/layerstamp
/usr/share/doc/layerstamp
/usr/share/doc/layerstamp/changelog.gz
/usr/share/doc/layerstamp/copyright
/usr/share/man/man1/layerstamp.1.gz"
# rpmbuild adds the links under /usr/lib/.build-id that every Fedora package has.
[ "$(rpm -qlp "$rpm" 2>/dev/null | grep -v '^/usr/lib/\.build-id')" = "$expected_files" ] ||
    { echo "$(basename "$rpm") holds:"; rpm -qlp "$rpm"; exit 1; }
info=$(rpm -qip "$rpm" 2>/dev/null)
for field in "Name *: layerstamp" "Version *: $version" "License *: MIT" "Architecture: x86_64"; do
    grep -q "^$field" <<<"$info" || { echo "$(basename "$rpm"): no '$field' in"; echo "$info"; exit 1; }
done
echo "$(basename "$rpm"): the expected files and metadata"

zip="$dist/layerstamp-$version-windows-x86_64.zip"
[ "$(unzip -Z1 "$zip" | sort | tr '\n' ' ')" = "LICENSE README.md layerstamp.exe layerstamp.txt " ] ||
    { unzip -l "$zip"; exit 1; }
unzip -p "$zip" layerstamp.txt | head -n 1 | grep -q $'\r$' || { echo "layerstamp.txt: no CR LF"; exit 1; }
echo "$(basename "$zip"): layerstamp.exe, layerstamp.txt with CR LF line ends, README.md, LICENSE"

echo "== dist/"
(cd "$dist" && ls -l --time-style=+ | awk 'NR > 1 { printf "%9d  %s\n", $5, $NF }' && sha256sum -c --quiet SHA256SUMS)
