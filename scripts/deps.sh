#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only those
# that are missing. Sourced by run.sh and test.sh. Without root and without
# sudo it names the missing packages and the command, and fails.
kestova_install() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Missing packages: ${missing[*]}" >&2
      echo "Installing them needs root, and sudo is not available. As root, run:" >&2
      echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
      echo "then start this again." >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

KESTOVA_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libqt6svg6
  libqscintilla2-qt6-dev libgl-dev librsvg2-bin qt6-base-private-dev libpugixml-dev)
# The JDK also builds the Java helpers (javac, jar), so run.sh and test.sh
# install it before the build. Run Tests uses the junit5 package's
# launcher; test.sh installs these too, and its tests run the launcher.
KESTOVA_RUN_PACKAGES=(openjdk-17-jdk-headless qt6-qpa-plugins fonts-dejavu-core junit5)
KESTOVA_TEST_PACKAGES=(libgtest-dev python3 xvfb xauth xterm desktop-file-utils appstream x11-utils man-db openbox)
