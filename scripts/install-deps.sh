#!/usr/bin/env bash
# Installs, with apt-get, every Debian package listed in scripts/packages.txt
# that is not installed yet. Runs without any prompt and reads no standard input.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
list="$here/packages.txt"

mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list" | grep -v '^$')

missing=()
for pkg in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#wanted[@]} required Debian packages are already installed."
    exit 0
fi

echo "install-deps: missing Debian packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        sudo="sudo -n"
    else
        echo "install-deps: not root and no sudo: install them by hand, then run again." >&2
        exit 1
    fi
fi
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: apt-get update"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null
echo "install-deps: apt-get install ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold "${missing[@]}" </dev/null
echo "install-deps: done."
