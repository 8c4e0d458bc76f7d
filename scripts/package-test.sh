#!/usr/bin/env bash
# Installs the Debian package from dist/ (made by scripts/release.sh, which
# this runs when there is none), runs `layerstamp` from PATH on a scratch
# copy of examples/, checks what it made and its man page, and removes the
# package again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh man-db dpkg
ls dist/layerstamp_*.deb >/dev/null 2>&1 || bash scripts/release.sh deb >/dev/null
package=$(ls dist/layerstamp_*.deb)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" dpkg -i "$package" >/dev/null
trap '"${sudo[@]}" dpkg -r layerstamp >/dev/null' EXIT

scratch=$(mktemp -d)
cp -R examples/. "$scratch/"
status=0
(cd "$scratch" && layerstamp > "$scratch.console") || status=$?
[ "$status" -eq 1 ] || { echo "installed layerstamp: status $status, not 1"; exit 1; }
cmp "$scratch.console" tests/end_to_end/examples-expected/console.txt
for expected in tests/end_to_end/examples-expected/stamped-*.txt; do
    cmp "$scratch/$(basename "$expected")" "$expected"
done
[ "$(layerstamp --version | head -n 1)" = "layerstamp $(dpkg-deb -f "$package" Version)" ]
man -w layerstamp | grep -q '/usr/share/man/man1/layerstamp.1.gz$'
rm -rf "$scratch" "$scratch.console"
echo "==> installed from $package: $(command -v layerstamp) made the expected files; man page at $(man -w layerstamp)"
