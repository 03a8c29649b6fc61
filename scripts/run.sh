#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it with the given
# arguments: scripts/run.sh Hello.java opens Hello.java.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/deps.sh"
kestova_install "${KESTOVA_BUILD_PACKAGES[@]}" "${KESTOVA_RUN_PACKAGES[@]}"
cmake -S "$here" -B "$here/build" -G Ninja -DKESTOVA_BUILD_TESTS=OFF >/dev/null
cmake --build "$here/build" --target kestova
exec "$here/build/kestova" "$@"
