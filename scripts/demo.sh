#!/usr/bin/env bash
# A short demonstration of the tools on the files of examples/.
# Usage: scripts/demo.sh <folder of the built programs>
# Each scripts/demo.d/*.sh is one section; it is run, in name order, in a
# scratch folder with BIN (the programs) and EX (examples/) set, and the
# helper "show" prints a one-line explanation, the command, and its output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BIN=$(cd "${1:-$root/build/bin}" && pwd)
EX="$root/examples"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export BIN EX

show() {
    # show "what this run shows" command args...
    local what=$1; shift
    printf '\n== %s\n$ %s\n' "$what" "$*"
    "$@"
}
export -f show

cd "$work"
for section in "$root"/scripts/demo.d/*.sh; do
    [ -e "$section" ] || continue
    # shellcheck disable=SC1090
    ( PATH="$BIN:$PATH"; source "$section" )
done
printf '\nThe demonstration ran in %s (removed now).\n' "$work"
