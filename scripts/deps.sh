#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only those
# that are missing. Sourced by run.sh and test.sh.
kestova_install() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

KESTOVA_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libqt6svg6
  libqscintilla2-qt6-dev libgl-dev librsvg2-bin)
KESTOVA_RUN_PACKAGES=(openjdk-17-jdk-headless qt6-qpa-plugins fonts-dejavu-core)
KESTOVA_TEST_PACKAGES=(libgtest-dev xvfb xauth xterm desktop-file-utils appstream x11-utils)
