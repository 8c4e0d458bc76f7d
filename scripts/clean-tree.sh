#!/usr/bin/env bash
# Fails when the work tree holds a change or a file that git does not
# ignore: whatever a build, a test or a release makes belongs in build/,
# out/ or dist/, and a test that wrote where it stood would show here.
set -euo pipefail
cd "$(dirname "$0")/.."
left=$(git status --porcelain)
if [ -n "$left" ]; then
    echo "the work tree was left changed:"
    echo "$left"
    exit 1
fi
echo "==> clean-tree: the work tree is as git has it"
