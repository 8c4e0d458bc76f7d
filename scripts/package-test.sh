#!/usr/bin/env bash
# Builds the Debian package, installs it, runs `layerstamp` from PATH on a
# scratch copy of examples/, checks what it made, and removes the package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh man-db dpkg

cmake --preset release >/dev/null
cmake --build --preset release
installed=$(mktemp -d)
cmake --install build/release --prefix "$installed" >/dev/null
[ -x "$installed/bin/layerstamp" ] && [ -f "$installed/share/man/man1/layerstamp.1" ]
echo "cmake --install: bin/layerstamp and share/man/man1/layerstamp.1"
rm -rf "$installed"
(cd build/release && cpack -G DEB >/dev/null)
package=$(ls build/release/layerstamp-*.deb)
echo "package: $package"

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" dpkg -i "$package" >/dev/null
trap '"${sudo[@]}" dpkg -r layerstamp >/dev/null' EXIT

scratch=$(mktemp -d)
cp -R examples/. "$scratch/"
status=0
(cd "$scratch" && layerstamp > "$scratch.console") || status=$?
[ "$status" -eq 1 ] || { echo "installed layerstamp: status $status, not 1"; exit 1; }
cmp "$scratch.console" tests/examples-expected/console.txt
for expected in tests/examples-expected/stamped-*.txt; do
    cmp "$scratch/$(basename "$expected")" "$expected"
done
[ -f "$(man -w layerstamp)" ]
rm -rf "$scratch" "$scratch.console"
echo "installed from $package: $(command -v layerstamp) made the expected files; man page at $(man -w layerstamp)"
