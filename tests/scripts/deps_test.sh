#!/usr/bin/env bash
# The install step of the test command, run as a user who is not root, with
# stand-ins for id, dpkg-query, apt-get and sudo on a PATH of our own:
# without sudo it names what is missing and how to install it, installs
# nothing and fails; with sudo it installs through sudo.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
check() { # description, command...
  local what="$1"; shift
  if ! "$@"; then echo "FAIL: $what"; failures=$((failures + 1)); fi
}

bin="$work/bin"
mkdir -p "$bin"
for tool in grep cat; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
printf '#!/bin/sh\necho 1000\n' >"$bin/id"
# cmake counts as installed, everything else as missing.
printf '#!/bin/sh\n[ "$3" = cmake ] && printf "install ok installed"\nexit 0\n' >"$bin/dpkg-query"
printf '#!/bin/sh\necho "apt-get $*" >>"%s/calls"\n' "$work" >"$bin/apt-get"
chmod +x "$bin"/id "$bin"/dpkg-query "$bin"/apt-get

run_install() { # output file; installs cmake, pkg-a and pkg-b
  PATH="$bin" "$(command -v bash)" -c 'source "$1/scripts/deps.sh"; kestova_install cmake pkg-a pkg-b' \
    _ "$here" >"$1" 2>&1
}

# No sudo.
run_install "$work/out"
status=$?
check "fails without sudo (status $status)" [ "$status" -ne 0 ]
check "names the missing packages" grep -q "Missing packages: pkg-a pkg-b$" "$work/out"
check "gives the command to install them" grep -q "apt-get install --no-install-recommends pkg-a pkg-b$" "$work/out"
check "no 'command not found'" bash -c '! grep -q "not found" "$1"' _ "$work/out"
check "installs nothing" [ ! -e "$work/calls" ]
[ "$failures" -eq 0 ] || cat "$work/out"

# With sudo: through it, the missing packages only.
printf '#!/bin/sh\necho "sudo $*" >>"%s/calls"\n' "$work" >"$bin/sudo"
chmod +x "$bin/sudo"
run_install "$work/out"
check "installs through sudo" grep -q "^sudo apt-get install .* pkg-a pkg-b$" "$work/calls"

if [ "$failures" -ne 0 ]; then
  [ -e "$work/calls" ] && cat "$work/calls"
  exit 1
fi
echo "PASS: install step without root"
