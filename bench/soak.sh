#!/usr/bin/env bash
# Long use in one run: 300 compiles with their output windows opened and
# closed, then a 200 MB file opened, edited at its end and saved.
# Usage: bench/soak.sh [build dir]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
cmake --build "$build" --target bench_soak bench_open_floor standin_compiler >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME" "$work/jdk" && : > "$XDG_CONFIG_HOME/TOLVANE.INI"
ln -sf "$build/tests/standin_compiler" "$work/jdk/javac"
printf 'out Note: Warn.java uses unchecked or unsafe operations.\nerr warning: [deprecation] old in Thing\nout 1 warning\n' > "$work/Warn.java"
echo "--- 300 compiles"
"$build/bench/bench_soak" compiles "$work/jdk" "$work/Warn.java" 300 2>/dev/null

echo "--- 300 runs"
printf 'public class Hello { public static void main(String[] a) { System.out.println("hi"); } }\n' > "$work/Hello.java"
javac -d "$work" "$work/Hello.java"
jdk_bin="$(dirname "$(readlink -f "$(command -v java)")")"
"$build/bench/bench_soak" runs "$jdk_bin" "$work/Hello.java" 300 2>/dev/null

echo "--- 200 MB file"
python3 - "$work/Huge.java" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    line = "    int field = 31 * 7; // a line of a very large generated source file\n"
    f.write(line * (200 * 1024 * 1024 // len(line)))
PY
cp "$work/Huge.java" "$work/Huge.orig"
floor=$("$build/bench/bench_open_floor" "$work/Huge.orig" 2>&1 | grep open_ms)
ours=$("$build/bench/bench_soak" big "$work/Huge.java" 2>/dev/null)
echo "$floor"
echo "$ours"
printf '// edited at the end\n' >> "$work/Huge.orig"
if cmp -s "$work/Huge.orig" "$work/Huge.java"; then echo "saved file: identical to the original but for the edit"; else echo "saved file: DIFFERS"; exit 1; fi
awk -v f="$floor" -v o="$ours" 'BEGIN{
  match(f, /open_ms=[0-9.]+/); fm = substr(f, RSTART+8, RLENGTH-8); match(f, /peak_kb=[0-9]+/); fk = substr(f, RSTART+8, RLENGTH-8)
  match(o, /open_ms=[0-9.]+/); om = substr(o, RSTART+8, RLENGTH-8); match(o, /peak_kb=[0-9]+/); ok = substr(o, RSTART+8, RLENGTH-8)
  printf "200 MB: open %.0f ms vs floor %.0f ms = %.2fx; peak memory %d KB vs floor %d KB = %.2fx\n", om, fm, om/fm, ok, fk, ok/fk }'
