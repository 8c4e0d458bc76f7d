#!/usr/bin/env bash
# The shell completions: bash offers every option, completes --list= without
# a space, and a file after -l, --list and --list= (as bash splits it at
# '='); zsh reads its completion without an error, where zsh is installed.
set -euo pipefail
completions=$1
failed=0
expect() {
    local what=$1 got=$2 wanted=$3
    if [ "$got" != "$wanted" ]; then
        echo "bash: $what: offered [$got], not [$wanted]"
        failed=1
    fi
}
offered() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _layerstamp
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}
# shellcheck source=/dev/null
source "$completions/layerstamp.bash"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
touch top.lst specfil.lst
expect "every option" "$(offered layerstamp -)" \
    "-- --dry-run --help --list= --unpaired --verbose --version -V -h -l -n -u -v"
expect "a long option's prefix" "$(offered layerstamp --ver)" "--verbose --version"
expect "--l" "$(offered layerstamp --l)" "--list="
expect "a file after -l" "$(offered layerstamp -l t)" "top.lst"
expect "a file after --list" "$(offered layerstamp -n --list s)" "specfil.lst"
expect "a file after --list=" "$(offered layerstamp --list = t)" "top.lst"
expect "a word that is no option" "$(offered layerstamp t)" ""
if command -v zsh >/dev/null; then
    zsh -n "$completions/_layerstamp" || { echo "zsh: _layerstamp does not parse"; failed=1; }
fi
exit $failed
