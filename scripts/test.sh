#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test three times over:
# a plain build, the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the threaded core under ThreadSanitizer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/deps.sh"
kestova_install "${KESTOVA_BUILD_PACKAGES[@]}" "${KESTOVA_RUN_PACKAGES[@]}" "${KESTOVA_TEST_PACKAGES[@]}"

jobs=$(nproc)
run_suite() { # build dir, extra cmake options...
  local dir="$1"; shift
  echo "=== $(basename "$dir"): configure and build"
  # Tests are built even where run.sh switched them off in the cache, and
  # finding none fails.
  cmake -S "$here" -B "$dir" -G Ninja -DKESTOVA_BUILD_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "=== $(basename "$dir"): tests"
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 600)
}

run_suite "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "=== package: build the .deb, validate, install, start and remove it"
"$here/packaging/test-package.sh" "$here/build"
run_suite "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DKESTOVA_SANITIZE=address
run_suite "$here/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DKESTOVA_SANITIZE=thread -DKESTOVA_BUILD_UI=OFF
