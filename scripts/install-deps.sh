#!/usr/bin/env bash
# Installs, from Debian's archive, whatever this machine lacks of what a
# build of the program needs, and of the further packages named. Needs root
# (or sudo) only when something is missing.
set -euo pipefail

packages=(cmake ninja-build g++ "$@")
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

echo "installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# apt and debconf speak of themselves (no apt-utils, no dialog): shown only
# when the installation fails.
quietly() {
    local said
    said=$("$@" 2>&1) || { echo "$said"; return 1; }
}
quietly "${sudo[@]}" apt-get update -qq
quietly "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
