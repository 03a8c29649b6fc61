#!/usr/bin/env bash
# Builds the .deb from a finished build tree, checks what it ships with the
# desktop and AppStream validators, installs it with dpkg, starts the
# installed program on a virtual X display with a file to open and waits for
# its window, then removes the package again. Needs root (or sudo) because it
# really installs the package. Where the package is installed already (the
# user's own installation), that is left alone: install and removal are
# skipped, and the program is started from the unpacked package instead.
#   packaging/test-package.sh [BUILD_DIR]   (default: build/)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
package=kestova
app_id=io.kestova.Kestova

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

work="$(mktemp -d)"
installed_by_us=0
user_installation=0 # the package was installed before we came: never touched
xvfb_pid=""
app_pid=""

# A child that has ended stays a zombie until waited for, and kill -0 still
# reaches a zombie, so look at its state.
alive() {
  local state
  state="$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)" || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# Ends a process we started: politely first, then for certain.
stop() {
  local pid="$1"
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do
    alive "$pid" || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

finish() {
  local status=$?
  stop "$app_pid"
  stop "$xvfb_pid"
  if [ "$installed_by_us" -eq 1 ]; then
    "${sudo[@]}" dpkg -r "$package" >/dev/null || status=1
  fi
  rm -rf "$work"
  if [ "$status" -eq 0 ]; then
    if [ "$user_installation" -eq 1 ]; then
      echo "PASS: package builds, validates and starts (unpacked; the installed $package was left alone)"
    else
      echo "PASS: package builds, validates, installs, starts and is removed"
    fi
  else
    echo "FAIL: package test (see the messages above)"
  fi
  exit "$status"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

fail() { echo "package test: $*" >&2; exit 1; }

build="${1:-$here/build}"
[ -f "$build/CPackConfig.cmake" ] || fail "$build is not a configured build tree (no CPackConfig.cmake)"

if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
  user_installation=1
fi

echo "--- building the .deb"
(cd "$build" && cpack -G DEB -B "$work/deb") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/deb/"$package"_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no ${package}_*.deb"
deb="${debs[0]}"
dpkg-deb --field "$deb" Package Version Section Depends Recommends

echo "--- validating what the package ships"
tree="$work/tree"
dpkg-deb -x "$deb" "$tree"
desktop-file-validate "$tree/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$tree/usr/share/metainfo/$app_id.metainfo.xml"
# The tree check also proves the metainfo's launchable names a desktop file
# that is really shipped.
appstreamcli validate-tree --no-net "$tree"
for size in 16 22 24 32 48 64 128 256; do
  png="$tree/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -f "$png" ] || fail "icon missing: ${png#"$tree"}"
  # PNG header: width and height are the big-endian words at bytes 16 and 20.
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "icon ${size}x$size is ${w}x$h"
done
[ -f "$tree/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "scalable icon missing"
man="$tree/usr/share/man/man1/kestova.1"
[ -f "$man" ] || fail "man page missing"
man --warnings -l "$man" >/dev/null 2>"$work/man.log" || { cat "$work/man.log" >&2; fail "man page does not format"; }
[ ! -s "$work/man.log" ] || { cat "$work/man.log" >&2; fail "man page has warnings"; }

# The interactions engine's helper, where the installed program looks for
# it, answering as the pane expects: a fresh engine, then "ready".
helper="$tree/usr/share/kestova/kestova-interactions.jar"
[ -f "$helper" ] || fail "the interactions helper is missing: ${helper#"$tree"}"
if command -v java >/dev/null; then
  coproc engine { exec java -cp "$helper" io.kestova.interactions.Main 2>"$work/helper.log"; }
  engine_pid=$engine_PID
  printf 'reset 1\n0\n\n' >&"${engine[1]}"
  answer=""
  read -r -t 120 answer <&"${engine[0]}" || true
  # Its input closed, the helper ends, and its engine with it.
  exec {engine[1]}>&-
  wait "$engine_pid" || true
  [ "$answer" = "ready 0" ] || { cat "$work/helper.log" >&2; fail "the interactions helper did not start an engine"; }
fi

# The compiler's helper, where the installed program looks for it: warmed
# up, it says it is ready, and it ends with its input.
compiler="$tree/usr/share/kestova/kestova-compiler.jar"
[ -f "$compiler" ] || fail "the compiler's helper is missing: ${compiler#"$tree"}"
if command -v java >/dev/null; then
  exports=()
  for part in api file main util; do exports+=(--add-exports "jdk.compiler/com.sun.tools.javac.$part=ALL-UNNAMED"); done
  answer=$(cd "$work" && timeout 120 java "${exports[@]}" -cp "$compiler" io.kestova.compiler.Main </dev/null 2>"$work/compiler.log" | head -1) || true
  [ "$answer" = "ready 1" ] || { cat "$work/compiler.log" >&2; fail "the compiler's helper did not start"; }
fi

program=/usr/bin/kestova
if [ "$user_installation" -eq 1 ]; then
  echo "--- $package is installed on this machine: that installation is left alone, so installing and"
  echo "    removing are skipped, and the program is started from the unpacked package instead"
  program="$tree/usr/bin/kestova"
else
  echo "--- installing"
  installed_by_us=1
  if ! "${sudo[@]}" dpkg -i "$deb"; then
    echo "dpkg left dependencies missing; letting apt fetch them"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -f install -y -qq
  fi
  dpkg-query -W -f='${Status}' "$package" | grep -q "install ok installed" || fail "dpkg did not install $package"
fi
[ -x "$program" ] || fail "$program is missing"
if ldd "$program" | grep "not found"; then
  fail "the package's dependencies leave libraries missing"
fi
# Help and version need no display.
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version | grep -qx "kestova 1.0b" || fail "--version"
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help | grep -q "TOLVANE.INI" || fail "--help"

echo "--- starting the installed program on a virtual display"
mkdir -p "$work/config" "$work/files"
: >"$work/config/TOLVANE.INI" # an existing settings file: no first-start question
sample="$work/files/Hello.java"
printf 'public class Hello {\n    public static void main(String[] a) { System.out.println("hi"); }\n}\n' >"$sample"
# Xvfb picks a free display itself and reports its number through the pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
read -r -t 20 display <"$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display"
env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$work/config" "$program" "$sample" >"$work/app.log" 2>&1 &
app_pid=$!
window=""
for _ in $(seq 1 60); do
  alive "$app_pid" || { cat "$work/app.log" >&2; fail "the program ended before showing a window"; }
  # The file opens in an editor window inside the frame, which X does not
  # see, so look for the frame: the program's window class and its title.
  window="$(xwininfo -root -tree 2>/dev/null | grep -F '("kestova" "kestova")' | grep -F "Kestova" || true)"
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || { xwininfo -root -tree >&2 || true; fail "no Kestova window appeared within 30 s"; }
echo "window: $(echo "$window" | head -n 1 | sed 's/^ *//')"
stop "$app_pid"
app_pid=""

if [ "$installed_by_us" -eq 1 ]; then
  echo "--- removing"
  installed_by_us=0
  "${sudo[@]}" dpkg -r "$package"
  [ ! -e /usr/bin/kestova ] || fail "/usr/bin/kestova is still there after dpkg -r"
fi
