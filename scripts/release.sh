#!/usr/bin/env bash
# Builds releases of layerstamp into dist/, with a SHA256SUMS file, and
# checks each one. With no argument it builds them all; name targets to
# build only those, and install only what they need:
#   linux-x86_64   layerstamp-X.Y.Z-linux-x86_64.tar.gz, static, any Linux from 3.2
#   linux-aarch64  layerstamp-X.Y.Z-linux-aarch64.tar.gz, the same for 64-bit Arm, from 3.7
#   deb            layerstamp_X.Y.Z_amd64.deb, for Debian 12 and later (lintian-clean)
#   rpm            layerstamp-X.Y.Z-1.x86_64.rpm, for Fedora and RHEL (made twice, alike)
#   windows        layerstamp-X.Y.Z-windows-x86_64.zip: layerstamp.exe, its manual as text
#   dos            layerstamp-X.Y.Z-dos.zip: LSTAMP.COM for MS-DOS, its manual LSTAMP.TXT;
#                  layerstamp-X.Y.Z-freedos.zip: the same as a FreeDOS package
# The end-to-end tests run against both tarballs' programs, the Arm one
# under qemu-aarch64.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
all_targets=(linux-x86_64 linux-aarch64 deb rpm windows dos)
targets=("$@")
((${#targets[@]} > 0)) || targets=("${all_targets[@]}")

packages=()
# The maintainer that the packages and LSTAMP.LSM name: a packager's own,
# from the environment, else the project's, as cmake/packaging.cmake has it.
default_maintainer=$(sed -n 's/^set(LAYERSTAMP_MAINTAINER "\(.*\)"$/\1/p' cmake/packaging.cmake)
maintainer=${LAYERSTAMP_MAINTAINER:-$default_maintainer}
# LSTAMP.COM and its manual, in CR LF text of at most 80 columns; the
# program from the zip is started once under DOSBox.
dos() {
    quietly cmake --preset dos
    quietly cmake --build --preset dos
    local zip="$dist/layerstamp-$version-dos.zip" staged="$unpacked/dos"
    mkdir -p "$staged"
    cp build/dos/LSTAMP.COM "$staged/"
    sed 's/$/\r/' doc/lstamp.txt > "$staged/LSTAMP.TXT"
    touch -d "@$epoch" "$staged"/*
    (cd "$staged" && TZ=UTC zip -X -q "$zip" LSTAMP.COM LSTAMP.TXT)
    [ "$(unzip -Z1 "$zip" | tr '\n' ' ')" = "LSTAMP.COM LSTAMP.TXT " ] || { unzip -l "$zip"; exit 1; }
    local text
    text=$(unzip -p "$zip" LSTAMP.TXT)
    [ "$(printf '%s\n' "$text" | grep -vc $'\r$')" -eq 0 ] || { echo "LSTAMP.TXT: a line without CR LF"; exit 1; }
    [ "$(printf '%s\n' "$text" | tr -d '\r' | awk '{ if (length > n) n = length } END { print n + 0 }')" -le 80 ] ||
        { echo "LSTAMP.TXT: a line wider than 80 columns"; exit 1; }
    ! printf '%s' "$text" | LC_ALL=C grep -q '[^[:print:][:space:]]' || { echo "LSTAMP.TXT: not ASCII"; exit 1; }
    local size
    size=$(unzip -p "$zip" LSTAMP.COM | wc -c)
    ((size <= 65280)) || { echo "LSTAMP.COM: $size bytes, more than a .COM may have"; exit 1; }
    local box="$unpacked/dosbox"
    mkdir -p "$box/c"
    (cd "$box/c" && unzip -q "$zip" LSTAMP.COM)
    printf '@ECHO OFF\r\nLSTAMP /? >HELP.TXT\r\n' > "$box/c/RUN.BAT"
    (cd "$box" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox \
        -c 'mount c c' -c c: -c 'CALL RUN.BAT' -c exit >/dev/null 2>&1) || true
    grep -q $'^Usage: LSTAMP \\[/N\\] ' "$box/c/HELP.TXT" 2>/dev/null ||
        { echo "LSTAMP.COM from the zip gives no help under DOSBox"; exit 1; }
    echo "==> $(basename "$zip"): LSTAMP.COM ($size bytes, runs under DOSBox), LSTAMP.TXT in CR LF text of 80 columns at most"
    freedos_package "$staged"
}

# The same program and manual as a FreeDOS package, which its package tools
# (FDINST, FDIMPLES) install: APPINFO\LSTAMP.LSM, its metadata in the LSM
# form, BIN\LSTAMP.COM and DOC\LSTAMP\LSTAMP.TXT; names in 8.3 capitals,
# text in CR LF.
freedos_package() {
    local staged=$1
    local zip="$dist/layerstamp-$version-freedos.zip" tree="$unpacked/freedos"
    mkdir -p "$tree/APPINFO" "$tree/BIN" "$tree/DOC/LSTAMP"
    cp "$staged/LSTAMP.COM" "$tree/BIN/"
    cp "$staged/LSTAMP.TXT" "$tree/DOC/LSTAMP/"
    {
        echo "Begin3"
        echo "Title:          LSTAMP"
        echo "Version:        $version"
        echo "Entered-date:   $(date -u -d "@$epoch" +%Y-%m-%d)"
        echo "Description:    Stamps a layer name onto copies of DOS text files"
        echo "Summary:        Reads SPECFIL.LST: a layer name, then pairs of an input and an"
        echo "                output file; each output is the layer name and the input's"
        echo "                text, with CR LF line ends. Never overwrites a pair's own"
        echo "                input; a list whose names do not pair up runs no pair."
        echo "Keywords:       text, layer, stamp, CR LF, batch"
        echo "Author:         layerstamp developers"
        echo "Maintained-by:  $maintainer"
        echo "Platforms:      DOS"
        echo "Copying-policy: MIT"
        echo "End"
    } | sed 's/$/\r/' > "$tree/APPINFO/LSTAMP.LSM"
    find "$tree" -exec touch -d "@$epoch" {} +
    (cd "$tree" && TZ=UTC zip -X -q -r "$zip" APPINFO BIN DOC)
    local listed
    listed=$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort | tr '\n' ' ')
    [ "$listed" = "APPINFO/LSTAMP.LSM BIN/LSTAMP.COM DOC/LSTAMP/LSTAMP.TXT " ] ||
        { echo "$(basename "$zip") holds: $listed"; exit 1; }
    local name part
    for name in $listed; do
        for part in ${name//\// }; do
            [[ $part =~ ^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$ ]] ||
                { echo "$(basename "$zip"): $name is no 8.3 name in capitals"; exit 1; }
        done
    done
    for name in APPINFO/LSTAMP.LSM DOC/LSTAMP/LSTAMP.TXT; do
        [ "$(unzip -p "$zip" "$name" | grep -vc $'\r$')" -eq 0 ] ||
            { echo "$(basename "$zip"): $name has a line without CR LF"; exit 1; }
    done
    unzip -p "$zip" APPINFO/LSTAMP.LSM | head -n 1 | grep -q $'^Begin3\r$' ||
        { echo "$(basename "$zip"): LSTAMP.LSM does not begin Begin3"; exit 1; }
    echo "==> $(basename "$zip"): a FreeDOS package, APPINFO\\LSTAMP.LSM, BIN\\LSTAMP.COM, DOC\\LSTAMP\\LSTAMP.TXT, 8.3 names, CR LF text"
}

for target in "${targets[@]}"; do
    case $target in
    linux-x86_64) packages+=(libgtest-dev file) ;;
    linux-aarch64) packages+=(libgtest-dev file g++-aarch64-linux-gnu qemu-user) ;;
    deb) packages+=(groff-base lintian) ;;
    rpm) packages+=(groff-base rpm) ;;
    windows) packages+=(groff-base g++-mingw-w64-x86-64-posix unzip) ;;
    dos) packages+=(clang libstdc++-12-dev-i386-cross zip unzip dosbox) ;;
    *) echo "release.sh: no target '$target'; the targets are: ${all_targets[*]}" >&2; exit 2 ;;
    esac
done
bash scripts/install-deps.sh "${packages[@]}"

version=$(sed -n 's/^project(layerstamp VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
# Each target builds into a staging folder of its own; only once its checks
# pass do its artifacts move into dist/, so that a failed target leaves
# none there, nor in SHA256SUMS.
released="$root/dist"
mkdir -p "$released"
# A target replaces its own artifacts, of any version, and keeps the others'.
artifacts_of() {
    case $1 in
    linux-x86_64) echo "layerstamp-*-linux-x86_64.tar.gz" ;;
    linux-aarch64) echo "layerstamp-*-linux-aarch64.tar.gz" ;;
    deb) echo "layerstamp_*.deb" ;;
    rpm) echo "layerstamp-*.rpm" ;;
    windows) echo "layerstamp-*-windows-x86_64.zip" ;;
    dos) echo "layerstamp-*-dos.zip layerstamp-*-freedos.zip" ;;
    esac
}
for target in "${targets[@]}"; do
    (cd "$released" && rm -f -- $(artifacts_of "$target"))
done
# Archives hold the time of the last commit, so that a release can be made again byte for byte.
epoch=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH=$epoch
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT

# shellcheck source=scripts/quietly.sh
. "$root/scripts/quietly.sh"

# Configures and builds the program, warnings as errors.
build() {
    local dir=$1
    shift
    quietly cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLAYERSTAMP_WERROR=ON "$@"
    quietly cmake --build "$dir"
}

# Makes one package with CPack into dist/.
package() {
    local dir=$1 generator=$2
    (cd "$dir" && quietly cpack -G "$generator" -B "$dist" && rm -rf "$dist/_CPack_Packages")
}

# Runs the end-to-end tests against the program that LAYERSTAMP_PROGRAM
# names; says how many passed and how many were skipped, and why (each
# reason with its count), or shows every failure.
end_to_end_tests() {
    quietly cmake --preset tests
    quietly cmake --build --preset tests --target layerstamp_end_to_end_tests
    local log="$unpacked/end-to-end.log"
    build/tests/tests/layerstamp_end_to_end_tests >"$log" 2>&1 || {
        # The failing tests' own lines, from each one's start to its end.
        awk '/^\[ RUN      \]/ { test = ""; } { test = test $0 "\n" }
             /^\[  FAILED  \] .*\(/ { printf "%s", test }' "$log" >&2
        return 1
    }
    local passed skipped
    passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\.$/\1/p' "$log")
    skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?, listed below:$/\1/p' "$log")
    # The reasons of the skipped tests, each with its count, go to a file.
    local why
    why="build/$(basename "$(dirname "$LAYERSTAMP_PROGRAM")").skipped"
    grep -A1 ': Skipped$' "$log" | grep -v -e ': Skipped$' -e '^--$' | sort | uniq -c |
        sed 's/^ *\([0-9]*\) \(.*\)/\1 \2/' >"$why"
    echo "$passed passed${skipped:+, $skipped skipped ($why says why)}"
}

# Packs a static Linux program with its manual, README and licence, and
# checks that it is static, stripped, for the oldest kernel it names, and
# passes the end-to-end tests.
tarball() {
    local arch=$1 kernel=$2 strip=$3
    shift 3
    local dir="build/dist-$arch"
    build "$dir" -DLAYERSTAMP_STATIC=ON "$@"
    local name="layerstamp-$version-linux-$arch"
    local stage="$dir/$name"
    rm -rf "$stage"
    mkdir -p "$stage"
    cp "$dir/layerstamp" doc/layerstamp.1 README.md LICENSE "$stage/"
    mkdir "$stage/completions"
    cp completions/layerstamp.bash completions/_layerstamp "$stage/completions/"
    "$strip" "$stage/layerstamp"
    tar -C "$dir" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" \
        -czf "$dist/$name.tar.gz" "$name"

    tar -C "$unpacked" -xzf "$dist/$name.tar.gz"
    local program="$unpacked/$name/layerstamp"
    file -b "$program" | grep -q 'statically linked' || { echo "$arch: not static"; exit 1; }
    file -b "$program" | grep -q "for GNU/Linux $kernel," ||
        { echo "$arch: not for Linux $kernel: $(file -b "$program")"; exit 1; }
    file -b "$program" | grep -q 'stripped' && ! file -b "$program" | grep -q 'not stripped' ||
        { echo "$arch: not stripped"; exit 1; }
    local launcher=""
    [ "$arch" = x86_64 ] || launcher="qemu-$arch"
    local passed
    passed=$(LAYERSTAMP_PROGRAM="$program" LAYERSTAMP_LAUNCHER="$launcher" end_to_end_tests)
    echo "==> $name.tar.gz: static, stripped, for Linux $kernel on; end-to-end tests:" \
         "$passed${launcher:+ under $launcher}"
}

# The program of the .deb and the .rpm, built with the flags that Debian's
# own packages get (dpkg-buildflags, with every hardening feature).
packaged_build() {
    local flags=(env DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get)
    # A packager's own name as the maintainer, from the environment; else
    # the default, whatever an earlier run set.
    local maintainer_setting=-ULAYERSTAMP_MAINTAINER
    [ -z "${LAYERSTAMP_MAINTAINER:-}" ] ||
        maintainer_setting="-DLAYERSTAMP_MAINTAINER=$LAYERSTAMP_MAINTAINER"
    build build/dist-packages -DLAYERSTAMP_PACKAGED=ON "$maintainer_setting" \
        -DCMAKE_CXX_FLAGS="$("${flags[@]}" CXXFLAGS) $("${flags[@]}" CPPFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$("${flags[@]}" LDFLAGS)"
}

# The newest version of each library that a program's symbols need, as
# "GLIBC 2.34", one a line.
newest_needs() {
    objdump -T "$1" | grep -o '(\(GLIBC\|GLIBCXX\|CXXABI\|GCC\)_[0-9.]*)' | tr -d '()' |
        sed 's/_/ /' | sort -k1,1 -k2,2V | awk '{ newest[$1] = $2 } END { for (l in newest) print l, newest[l] }' |
        sort
}

# Whether version $1 is no newer than $2.
not_newer() { [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n 1)" = "$2" ]; }

# What a packaged program asks of the system it is installed on: no symbol
# version newer than the oldest system the packages name has (RHEL 9: glibc
# 2.34, GCC 11's C++ library: GLIBCXX 3.4.29, CXXABI 1.3.13, GCC 7.0.0;
# Debian 12 has more of each); and the hardening that hardening-check looks
# for: a position-independent program, read-only relocations bound at start,
# a stack protector and fortified functions. Says so, or why not.
check_packaged_program() {
    local program=$1 library version oldest
    while read -r library version; do
        case $library in
        GLIBC) oldest=2.34 ;;
        GLIBCXX) oldest=3.4.29 ;;
        CXXABI) oldest=1.3.13 ;;
        GCC) oldest=7.0.0 ;;
        esac
        not_newer "$version" "$oldest" ||
            { echo "$program needs $library $version, newer than RHEL 9's $oldest" >&2; return 1; }
    done < <(newest_needs "$program")
    readelf -h "$program" | grep -q 'Type: *DYN' || { echo "$program: not PIE" >&2; return 1; }
    readelf -lW "$program" | grep -q GNU_RELRO || { echo "$program: no RELRO" >&2; return 1; }
    readelf -dW "$program" | grep -q 'FLAGS.*NOW' || { echo "$program: not bound now" >&2; return 1; }
    objdump -T "$program" | grep -q '__stack_chk_fail' ||
        { echo "$program: no stack protector" >&2; return 1; }
    objdump -T "$program" | grep -q '__[a-z]*_chk\b' ||
        { echo "$program: no fortified function" >&2; return 1; }
    ! readelf -SW "$program" | grep -q '\.comment' || { echo "$program: a .comment section" >&2; return 1; }
    # Built with -fcf-protection=full; the program is marked as such only
    # where the C library's start files are (Debian 12's are not).
    local cet="IBT and SHSTK marked"
    readelf -nW "$program" | grep -q 'x86 feature: IBT' ||
        cet="CET built in, unmarked (the C library's start files are not)"
    echo "needs $(newest_needs "$program" | paste -sd, | sed 's/,/, /g') at most; PIE, full RELRO, stack protector, fortified; $cet"
}

deb() {
    packaged_build
    package build/dist-packages DEB
    local deb
    deb=$(ls "$dist"/layerstamp_*.deb)
    local checked
    checked=$(check_packaged_program build/dist-packages/layerstamp)
    # As root, lintian warns that it runs as root: the package is all it is
    # to judge. Its one note that is no fault the package overrides, with
    # the reason (cmake/lintian-overrides).
    lintian --fail-on error,warning,info,pedantic --display-info --pedantic --tag-display-limit 0 \
        "$deb" 2> >(grep -v 'root privileges' >&2)
    echo "==> $(basename "$deb"): lintian --pedantic reports nothing"
    echo "==> its program: $checked"
    local named
    named=$(dpkg-deb -f "$deb" Maintainer)
    [ "$named" = "$maintainer" ] || { echo "$(basename "$deb") names $named, not $maintainer"; exit 1; }
    echo "==> the packages' maintainer: $named"
    [ "$named" != "$default_maintainer" ] ||
        echo "    the project's placeholder address: LAYERSTAMP_MAINTAINER names a packager's own"
}

rpm_package() {
    packaged_build
    package build/dist-packages RPM
    local rpm
    rpm=$(ls "$dist"/layerstamp-*.rpm)
    local expected_files="/usr/bin/layerstamp
/usr/share/bash-completion/completions/layerstamp
/usr/share/doc/layerstamp
/usr/share/doc/layerstamp/changelog.gz
/usr/share/doc/layerstamp/copyright
/usr/share/man/man1/layerstamp.1.gz
/usr/share/zsh/vendor-completions/_layerstamp"
    # rpmbuild adds the links under /usr/lib/.build-id that every Fedora package has.
    [ "$(rpm -qlp "$rpm" 2>/dev/null | grep -v '^/usr/lib/\.build-id')" = "$expected_files" ] ||
        { echo "$(basename "$rpm") holds:"; rpm -qlp "$rpm"; exit 1; }
    [ "$(rpm -qp --licensefiles "$rpm" 2>/dev/null)" = /usr/share/doc/layerstamp/copyright ] ||
        { echo "$(basename "$rpm"): its licence is not marked %license"; exit 1; }
    local info
    info=$(rpm -qip "$rpm" 2>/dev/null)
    for field in "Name *: layerstamp" "Version *: $version" "License *: MIT" \
                 "Architecture: x86_64" "Build Host *: reproducible"; do
        grep -q "^$field" <<<"$info" || { echo "$(basename "$rpm"): no '$field' in"; echo "$info"; exit 1; }
    done
    grep -q "^layerstamp reads the control list" <<<"$info" ||
        { echo "$(basename "$rpm"): not the tool's own description"; echo "$info"; exit 1; }
    # Its changelog is the project's, newest first.
    rpm -qp --changelog "$rpm" 2>/dev/null | head -n 1 | grep -q -- "- $version-1\$" ||
        { echo "$(basename "$rpm"): its changelog is not doc/changelog's"; rpm -qp --changelog "$rpm"; exit 1; }
    # What it requires, as rpm reads it: no version newer than RHEL 9 has.
    local requirement library version oldest
    while read -r requirement; do
        library=$(sed -n 's/.*(\(GLIBC\|GLIBCXX\|CXXABI\|GCC\)_\([0-9.]*\)).*/\1/p' <<<"$requirement")
        [ -n "$library" ] || continue
        version=$(sed -n 's/.*_\([0-9.]*\)).*/\1/p' <<<"$requirement")
        case $library in
        GLIBC) oldest=2.34 ;; GLIBCXX) oldest=3.4.29 ;; CXXABI) oldest=1.3.13 ;; GCC) oldest=7.0.0 ;;
        esac
        not_newer "$version" "$oldest" ||
            { echo "$(basename "$rpm") requires $requirement, newer than RHEL 9 has"; exit 1; }
    done < <(rpm -qp --requires "$rpm" 2>/dev/null)
    # Made again, a moment later, it is the same to the byte.
    local again="$unpacked/rpm-again"
    sleep 1
    (cd build/dist-packages && quietly cpack -G RPM -B "$again")
    cmp -s "$rpm" "$again/$(basename "$rpm")" ||
        { echo "$(basename "$rpm"): a second build differs"; exit 1; }
    echo "==> $(basename "$rpm"): the expected files and metadata, doc/changelog as its changelog," \
         "the same bytes when made again"
}

windows() {
    quietly cmake --preset windows
    quietly cmake --build --preset windows
    package build/windows ZIP
    local zip="$dist/layerstamp-$version-windows-x86_64.zip"
    [ "$(unzip -Z1 "$zip" | sort | tr '\n' ' ')" = "LICENSE layerstamp.exe layerstamp.txt " ] ||
        { unzip -l "$zip"; exit 1; }
    local manual
    manual=$(unzip -p "$zip" layerstamp.txt)
    [ "$(printf '%s\n' "$manual" | grep -vc $'\r$')" -eq 0 ] || { echo "layerstamp.txt: a line without CR LF"; exit 1; }
    # The Windows manual speaks of Windows alone.
    ! grep -qiE 'linux|sudo|apt-get|man layerstamp|superuser|symbolic link' <<<"$manual" ||
        { echo "layerstamp.txt speaks of another system:"; grep -iE 'linux|sudo|apt|man |superuser|symbolic' <<<"$manual"; exit 1; }
    echo "==> $(basename "$zip"): layerstamp.exe, layerstamp.txt in Windows's words with CR LF line ends, LICENSE"
}

for target in "${targets[@]}"; do
    dist=$(mktemp -d "$unpacked/staged.XXXXXX")
    case $target in
    linux-x86_64) tarball x86_64 3.2.0 strip ;;
    # 3.7 is the first kernel that 64-bit Arm ran.
    linux-aarch64) tarball aarch64 3.7.0 aarch64-linux-gnu-strip \
                       --toolchain "$root/cmake/aarch64-linux-gnu.cmake" ;;
    deb) deb ;;
    rpm) rpm_package ;;
    windows) windows ;;
    dos) dos ;;
    esac
    # Checked: into dist/.
    find "$dist" -maxdepth 1 -type f -exec mv -t "$released" {} +
done
dist=$released

# SHA256SUMS covers every artifact that dist/ holds, this run's or not.
(cd "$dist" && find . -maxdepth 1 -type f ! -name 'SHA256SUMS*' -printf '%f\n' | LC_ALL=C sort |
    xargs sha256sum -- > SHA256SUMS.new && mv SHA256SUMS.new SHA256SUMS)
echo "== dist/"
(cd "$dist" && ls -l --time-style=+ | awk 'NR > 1 { printf "%9d  %s\n", $5, $NF }' && sha256sum -c --quiet SHA256SUMS)
echo "==> release: ${targets[*]} built and checked in dist/, with SHA256SUMS"
