#!/usr/bin/env bash
# Installs, from Debian's archive, whatever this machine lacks of what a
# build of the program needs, and of the further packages named. Needs root
# (or sudo) only when something is missing.
set -euo pipefail

# The code is C++20 as g++ 12 and clang 14 compile it; an older g++ (11 on
# Ubuntu 22.04) is refused here, with what to install instead.
check_compiler() {
    local major
    major=$("${CXX:-g++}" -dumpversion 2>/dev/null | cut -d. -f1) || return 0
    case "${CXX:-g++}" in *clang*) return 0 ;; esac
    if [ -n "$major" ] && [ "$major" -lt 12 ]; then
        echo "layerstamp needs g++ 12 or later; ${CXX:-g++} is g++ $major." >&2
        echo "Install g++-12 (apt-get install g++-12) and build with CXX=g++-12, or -DCMAKE_CXX_COMPILER=g++-12." >&2
        exit 1
    fi
}

packages=(cmake ninja-build g++ "$@")
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
if ((${#missing[@]} == 0)); then
    check_compiler
    exit 0
fi

echo "installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# apt and debconf speak of themselves (no apt-utils, no dialog): shown only
# when the installation fails.
# shellcheck source=scripts/quietly.sh
. "$(dirname "$0")/quietly.sh"
quietly "${sudo[@]}" apt-get update -qq
quietly "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
check_compiler
