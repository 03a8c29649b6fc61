#!/usr/bin/env bash
# Runs the benchmarks and prints each figure as a ratio against a floor
# measured in the same run. Usage: bench/run.sh [build dir]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
cmake --build "$build" --target bench_open bench_open_floor >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# A settings file of its own, so no first-start prompt waits for an answer;
# each run opens only the files it names, not the windows the last one left.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME" && printf '[Editor]\nReopenFiles=0\n' > "$XDG_CONFIG_HOME/TOLVANE.INI"

# A 50 MB Java file of 1.2 million lines.
python3 - "$work/Big.java" <<'PY'
import sys
lines = ["public class Big {"]
i = 0
while len(lines) < 1_200_000 - 1:
    lines.append(f"    int field{i} = {i} * 31 + 7;")
    i += 1
lines.append("}")
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
size_kb=$(( $(stat -c %s "$work/Big.java") / 1024 ))
echo "file: $(wc -l < "$work/Big.java") lines, ${size_kb} KB"
# The same bytes under a name that is not coloured: highlighting off.
cp "$work/Big.java" "$work/Big.txt"

field() { sed -nE "s/.*$1=([0-9.]+).*/\1/p" | head -1; }
best() { # program args: the best of three runs, as "ms kb stall_ms"
  local out ms kb stall best_ms="" best_kb="" best_stall=""
  for _ in 1 2 3; do
    out=$("$@" 2>&1 | grep open_ms)
    ms=$(field open_ms <<<"$out"); kb=$(field peak_kb <<<"$out"); stall=$(field stall_ms <<<"$out")
    if [ -z "$best_ms" ] || awk "BEGIN{exit !($ms < $best_ms)}"; then best_ms=$ms; fi
    if [ -z "$best_kb" ] || [ "$kb" -lt "$best_kb" ]; then best_kb=$kb; fi
    if [ -z "$best_stall" ] || awk "BEGIN{exit !(${stall:-0} < $best_stall)}"; then best_stall=${stall:-0}; fi
  done
  echo "$best_ms $best_kb $best_stall"
}
# The program's own start with no file, to its frame painted, and its
# memory by then (the Interactions pane's helper starts only when the pane
# opens), against the bare editor's start: the best of five.
for program in floor kestova; do
  [ $program = floor ] && bin="$build/bench/bench_open_floor" || bin="$build/bench/bench_open"
  for _ in 1 2 3 4 5; do "$bin" 2>&1 | grep start_ms; done
done > "$work/start"
awk '{ for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
       if (!($1 in ms) || v["start_ms"] < ms[$1]) ms[$1] = v["start_ms"]
       if (!($1 in kb) || v["peak_kb"] < kb[$1]) kb[$1] = v["peak_kb"] }
  END { if (!("floor" in ms) || !("kestova" in ms)) { print "start: wrong result"; exit 1 }
    printf "start, no file: time %.0f ms vs the bare editor %.0f ms = %.2fx; peak memory %d KB vs %d KB = %.2fx\n",
      ms["kestova"], ms["floor"], ms["kestova"] / ms["floor"], kb["kestova"], kb["floor"], kb["kestova"] / kb["floor"] }' \
    "$work/start"
read -r floor_ms floor_kb _ < <(best "$build/bench/bench_open_floor" "$work/Big.java")
read -r off_ms off_kb off_stall < <(best "$build/bench/bench_open" "$work/Big.txt")
read -r on_ms on_kb on_stall < <(best "$build/bench/bench_open" "$work/Big.java")
"$build/bench/bench_open_floor" "$work/Big.java" 2>&1 | grep key_ || true
end_run=$("$build/bench/bench_open" "$work/Big.java" 2>&1)
start_run=$("$build/bench/bench_open" "$work/Big.java" --start 2>&1)
grep key_ <<<"$end_run" || true
awk -v a="$on_ms" -v b="$off_ms" -v f="$floor_ms" -v c="$on_kb" -v d="$off_kb" -v g="$floor_kb" -v s="$size_kb" \
    -v st="$on_stall" -v so="$off_stall" \
    -v fe="$(field first_key_end_ms <<<"$end_run")" -v fs="$(field first_key_start_ms <<<"$start_run")" \
    -v km="$(field key_median_ms <<<"$end_run")" -v col="$(field coloured_ms <<<"$end_run")" 'BEGIN{
  printf "open 50 MB, highlighting off: time %.0f ms vs floor %.0f ms = %.2fx; peak memory %d KB vs floor %d KB = %.2fx; %.2fx the file size (goal <= 3x)\n", b, f, b/f, d, g, d/g, d/s
  printf "open 50 MB, highlighting on: time %.0f ms vs off %.0f ms = %.2fx (goal <= 1.2x)\n", a, b, a/b
  printf "open 50 MB, highlighting on: peak memory %d KB vs off %d KB = %.2fx (goal <= 1.2x)\n", c, d, c/d
  printf "open 50 MB: longest main-thread stall while loading %.0f ms highlighted, %.0f ms plain (goal <= 100 ms)\n", st, so
  printf "open 50 MB, highlighted: colouring in the background reached the end after %.0f ms\n", col
  printf "first key after opening 50 MB: %.1f ms at the end, %.1f ms at the start (goal < 20 ms)\n", fe, fs
  printf "typing at the end of 50 MB, highlighting and line numbers on: median %.2f ms a key (goal < 2 ms)\n", km }'

# Replace All of 200,000 matches in 10 MB and Find Next to a single match at
# the end of 50 MB, each against handing the same text to a bare editor.
cmake --build "$build" --target bench_search >/dev/null
"$build/bench/bench_search" | awk '
  { for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] } }
  END {
    if (v["ok10"] != 1 || v["ok50"] != 1) { print "search: wrong result"; exit 1 }
    printf "replace all, %d matches in %.1f MB: %.1f ms vs floor %.1f ms = %.2fx (goal <= 1x)\n",
      v["matches"], v["size10"] / 1e6, v["replace_all_ms"], v["floor10_ms"], v["replace_all_ms"] / v["floor10_ms"]
    printf "find next to the end of %.1f MB: %.2f ms vs floor %.1f ms = %.3fx (goal <= 0.05x)\n",
      v["size50"] / 1e6, v["find_next_ms"], v["floor50_ms"], v["find_next_ms"] / v["floor50_ms"] }'

# Compiling: 64 MB of output from a stand-in compiler, then javac on Hello.java.
cmake --build "$build" --target bench_compile standin_compiler >/dev/null
mkdir -p "$work/jdk" "$work/src"
ln -sf "$build/tests/standin_compiler" "$work/jdk/javac"
printf 'alarm 0\nflood 32\n' > "$work/src/Flood.java"
median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
now_ms() { date +%s%N | awk '{printf "%.1f", $1/1e6}'; }
cat_runs=$(for _ in 1 2 3; do t0=$(now_ms); "$work/jdk/javac" "$work/src/Flood.java" 2>&1 | cat >/dev/null; t1=$(now_ms); awk -v a="$t0" -v b="$t1" 'BEGIN{print b-a}'; done | median)
"$work/jdk/javac" "$work/src/Flood.java" > "$work/flood.out" 2>&1
editor_runs=$(for _ in 1 2 3; do "$build/bench/bench_compile" --editor "$work/flood.out" 2>/dev/null | sed -E 's/.*editor_ms=([0-9.]+).*/\1/'; done | median)
ours=$(for _ in 1 2 3; do "$build/bench/bench_compile" "$work/jdk" "$work/src/Flood.java" 2>/dev/null; done)
ours_ms=$(sed -E 's/.*compile_ms=([0-9.]+).*/\1/' <<<"$ours" | median)
stall_ms=$(sed -E 's/.*max_stall_ms=([0-9]+).*/\1/' <<<"$ours" | sort -n | tail -1)
awk -v o="$ours_ms" -v c="$cat_runs" -v e="$editor_runs" -v s="$stall_ms" 'BEGIN{
  f = (c > e) ? c : e
  printf "compile, 64 MB of output: %.0f ms vs floors cat %.0f ms and editor %.0f ms = %.2fx the slower (goal <= 2x)\n", o, c, e, o/f
  printf "compile, 64 MB of output: longest main-thread stall %d ms (goal <= 50 ms)\n", s }'

printf 'public class Hello { public static void main(String[] a) { System.out.println("hi"); } }\n' > "$work/src/Hello.java"
# Single javac runs vary by tens of milliseconds and drift, so the two ways
# take turns and each gives the median of its seven runs.
jdk_bin="$(dirname "$(readlink -f "$(command -v javac)")")"
for _ in 1 2 3 4 5 6 7; do
  t0=$(now_ms); javac "$work/src/Hello.java"; t1=$(now_ms)
  awk -v a="$t0" -v b="$t1" 'BEGIN{print "shell", b-a}'
  "$build/bench/bench_compile" "$jdk_bin" "$work/src/Hello.java" 2>/dev/null | sed -E 's/.*compile_ms=([0-9.]+).*/program \1/'
done > "$work/latency"
shell_ms=$(awk '$1 == "shell" {print $2}' "$work/latency" | median)
prog_ms=$(awk '$1 == "program" {print $2}' "$work/latency" | median)
awk -v p="$prog_ms" -v s="$shell_ms" 'BEGIN{
  printf "compile Hello.java: %.0f ms from the program vs %.0f ms from a shell: overhead %.1f%% of javac (goal < 5%%)\n", p, s, (p-s)/s*100 }'

# Compile All over 500 generated classes in ten packages, from the command
# to the verdict, against the same javac command line from a shell; the two
# take turns in one process, seven runs each.
cmake --build "$build" --target bench_compileall >/dev/null
"$build/bench/bench_compileall" 500 7 2>/dev/null

# The resident compiler: the first compile of a session (javac, the helper
# starting beside it) and the second and later ones (the helper), from the
# command to the verdict, against javac from a shell in the same run; the
# helper's resident memory after 100 compiles against after its first.
cmake --build "$build" --target bench_resident >/dev/null
for _ in 1 2 3; do
  "$build/bench/bench_resident" "$jdk_bin" "$work/src/Hello.java" 100 2>/dev/null
done > "$work/resident"
first_ms=$(awk '$2 == "n=1" {sub("ms=", "", $3); print $3}' "$work/resident" | median)
later_ms=$(awk '$1 == "compile" && $2 != "n=1" {sub("ms=", "", $3); print $3}' "$work/resident" | median)
in_helper=$(awk '$1 == "compile" && $2 != "n=1" && $4 != "helper=1"' "$work/resident" | wc -l)
rss_ratio=$(awk '$1 == "helper_rss_kb" {sub("first=", "", $2); sub("last=", "", $3); print $3 / $2}' "$work/resident" | median)
awk -v f="$first_ms" -v l="$later_ms" -v s="$shell_ms" -v r="$rss_ratio" -v m="$in_helper" 'BEGIN{
  printf "resident compiler, first compile: %.0f ms vs %.0f ms from a shell = %.2fx (goal <= 1.1x)\n", f, s, f/s
  printf "resident compiler, second and later: %.0f ms vs %.0f ms from a shell = %.2fx (goal <= 0.15x; %d not in the helper)\n", l, s, l/s, m
  printf "resident compiler, helper memory after 100 compiles: %.2fx after the first (goal <= 1.2x)\n", r }'
# With no Java file open the helper never starts, so the start is as before.
"$build/bench/bench_resident" --idle 3000 2>/dev/null |
  awk '{ printf "resident compiler, no Java file open for 3 s: helper started %s (goal: no)\n", ($1 == "helper_started=0") ? "no" : "yes" }'

# Diagnostics: javac's output for 10,000 type errors, captured once and
# replayed by the stand-in compiler, shown with messages read (colours,
# message list) and without, in the same window; then Next Error through them.
cmake --build "$build" --target bench_diagnostics standin_compiler >/dev/null
python3 - "$work/src/Errs.java" <<'PY'
import sys
lines = ["public class Errs {"] + [f'    int f{i} = "s{i}";' for i in range(10000)] + ["}"]
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
javac -Xmaxerrs 10000 -d "$work/classes" "$work/src/Errs.java" > "$work/errs.out" 2>&1 || true
printf 'alarm 0\ncat err %s\nexit 1\n' "$work/errs.out" > "$work/src/Replay.java"
diag() { "$build/bench/bench_diagnostics" "$@" "$work/jdk" "$work/src/Replay.java" "$work/src/Errs.java" 2>/dev/null; }
# The two ways take turns, sixty runs each: a run of either way takes
# anywhere from 9 to 25 ms as the machine happens to run that process, its
# CPU time with it. The figure against the goal is the median of the pairs'
# ratios, each run with messages against the run without just before it,
# which the machine's drift from one second to the next leaves alone: over
# six series of sixty pairs of the same code it gave 1.04x to 1.08x where
# the ratio of the two medians gave 0.96x to 1.09x.
# Next Error walks through the messages after the first three runs with
# them on only, so its worst step is taken over as many walks as before;
# its floor is as many turns of a loop that only fills memory.
for i in $(seq 60); do
  diag --off | sed 's/^/off /'
  if [ "$i" -le 3 ]; then diag; else diag --no-walk; fi | sed 's/^/on /'
done > "$work/diag"
field() { sed -nE "s/.*$1=([0-9.]+).*/\1/p"; }
off_ms=$(grep '^off compile' "$work/diag" | field compile_ms | median)
on_ms=$(grep '^on compile' "$work/diag" | field compile_ms | median)
off_cpu=$(grep '^off compile' "$work/diag" | field main_cpu_ms | median)
on_cpu=$(grep '^on compile' "$work/diag" | field main_cpu_ms | median)
pair_ratio=$(paste <(grep '^on compile' "$work/diag" | field compile_ms) <(grep '^off compile' "$work/diag" | field compile_ms) |
  awk '{print $1 / $2}' | median)
on_stall=$(grep '^on compile' "$work/diag" | field max_stall_ms | sort -n | tail -1)
messages=$(grep '^on compile' "$work/diag" | field messages | sort -n | head -1)
step_median=$(grep '^on steps' "$work/diag" | field step_median_ms | median)
step_worst=$(grep '^on steps' "$work/diag" | field step_worst_ms | sort -n | tail -1)
steps_over=$(grep '^on steps' "$work/diag" | field steps_over | awk '{s += $1} END {print s + 0}')
floor_worst=$(grep '^on steps' "$work/diag" | field floor_worst_ms | sort -n | tail -1)
floor_over=$(grep '^on steps' "$work/diag" | field floor_over | awk '{s += $1} END {print s + 0}')
walks=$(grep -c '^on steps=10000 ' "$work/diag" || true)
awk -v a="$on_ms" -v b="$off_ms" -v p="$pair_ratio" -v c="$on_cpu" -v d="$off_cpu" -v s="$on_stall" -v n="$messages" -v m="$step_median" -v w="$step_worst" -v k="$walks" \
    -v o="$steps_over" -v fw="$floor_worst" -v fo="$floor_over" 'BEGIN{
  if (n != 10000 || k != 3) { printf "diagnostics: wrong result (%d messages read, %d of 3 walks complete)\n", n, k; exit 1 }
  printf "diagnostics, 10,000 messages: %.1f ms on vs %.1f ms off = %.2fx; each run on against the run off before it: median %.2fx (goal <= 1.1x)\n", a, b, a/b, p
  printf "diagnostics, 10,000 messages: main-thread CPU %.0f ms on vs %.0f ms off = %.2fx\n", c, d, c/d
  printf "diagnostics, 10,000 messages: longest main-thread stall %d ms (goal <= 50 ms)\n", s
  printf "diagnostics, Next Error through 10,000 messages: median step %.2f ms, worst step %.1f ms (goal < 5 ms)\n", m, w
  printf "diagnostics, Next Error: %d of %d steps over 5 ms; a loop that only fills memory, as many turns as long: worst %.1f ms, %d over 5 ms\n", o, k * n, fw, fo }'

# Run in Output Window, the classes compiled beforehand so that no compile
# comes first. The first line of Hello against java started from a shell,
# the clock stopped at the first line break on its standard output; the two
# ways take turns, fifteen runs each: java's own start varies by a few
# milliseconds, as much as the goal allows.
cmake --build "$build" --target bench_run >/dev/null
mkdir -p "$work/run"
printf 'public class Hello { public static void main(String[] a) { System.out.println("hi"); } }\n' > "$work/run/Hello.java"
cat > "$work/run/Flood.java" <<'JAVA'
import java.io.*;
public class Flood { public static void main(String[] a) throws IOException {
  byte[] line = "a line of output that a program prints, to fill sixty-four MB.\n".getBytes();
  OutputStream out = new BufferedOutputStream(new FileOutputStream(FileDescriptor.out), 1 << 16);
  for (int i = 0; i < (64 << 20) / line.length; ++i) out.write(line);
  out.flush(); } }
JAVA
javac -d "$work/run" "$work/run/Hello.java" "$work/run/Flood.java"
first_line() { # java's arguments: ms from the start to the first line break on its output
  python3 - "$@" <<'PY'
import subprocess, sys, time
t0 = time.monotonic()
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE)
p.stdout.readline()
t1 = time.monotonic()
p.stdout.read(); p.wait()
print(f"{(t1 - t0) * 1000:.1f}")
PY
}
java_bin="$(dirname "$(readlink -f "$(command -v java)")")"
for _ in $(seq 15); do
  (cd "$work/run" && echo "shell $(first_line "$java_bin/java" Hello)")
  "$build/bench/bench_run" first "$java_bin" "$work/run/Hello.java" 2>/dev/null | sed -E 's/.*first_line_ms=([0-9.]+).*/program \1/'
done > "$work/run/latency"
shell_ms=$(awk '$1 == "shell" {print $2}' "$work/run/latency" | median)
prog_ms=$(awk '$1 == "program" {print $2}' "$work/run/latency" | median)
awk -v p="$prog_ms" -v s="$shell_ms" 'BEGIN{
  printf "run Hello: first line %.0f ms vs %.0f ms from a shell = %.2fx (goal <= 1.05x)\n", p, s, p/s }'

# 64 MB printed by Flood: to the window against to /dev/null from a shell,
# taking turns, nine runs each: the floor itself moves by a tenth from run
# to run.
for _ in $(seq 9); do
  t0=$(now_ms); (cd "$work/run" && "$java_bin/java" Flood > /dev/null); t1=$(now_ms)
  awk -v a="$t0" -v b="$t1" 'BEGIN{print "shell", b-a}'
  "$build/bench/bench_run" flood "$java_bin" "$work/run/Flood.java" 2>/dev/null |
    sed -E 's/.*run_ms=([0-9.]+) max_stall_ms=([0-9]+) output_bytes=([0-9]+) main_cpu_ms=([0-9.]+).*/program \1 \2 \3 \4/'
done > "$work/run/flood"
shell_ms=$(awk '$1 == "shell" {print $2}' "$work/run/flood" | median)
prog_ms=$(awk '$1 == "program" {print $2}' "$work/run/flood" | median)
stall_ms=$(awk '$1 == "program" {print $3}' "$work/run/flood" | sort -n | tail -1)
bytes=$(awk '$1 == "program" {print $4}' "$work/run/flood" | sort -n | head -1)
cpu_ms=$(awk '$1 == "program" {print $5}' "$work/run/flood" | median)
awk -v p="$prog_ms" -v s="$shell_ms" -v st="$stall_ms" -v b="$bytes" -v c="$cpu_ms" 'BEGIN{
  printf "run, 64 MB of output: %.0f ms to the window (%d bytes shown) vs %.0f ms to /dev/null from a shell = %.2fx (goal <= 2x)\n", p, b, s, p/s
  printf "run, 64 MB of output: longest main-thread stall %d ms (goal <= 50 ms); main-thread CPU %.0f ms\n", st, c }'

# A page that is one long line: 11 MB, 400,000 tags, no line break, opened
# from the command line as .html. Floors in the same run: the same page with
# a line break after each entry, opened the same way, and the bare control
# given the one line (two keys at each place only: each takes seconds).
cmake --build "$build" --target bench_longline >/dev/null
python3 - "$work/page.html" "$work/lines.html" <<'PY'
import sys
unit = '<div class="row"><a href="/catalogue/item-{0:06d}.html" title="Item {0:06d}">Item {0:06d}, now in stock</a></div>'
head = '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Catalogue</title></head><body>'
units = [unit.format(i) for i in range(100_000)]
open(sys.argv[1], "w").write(head + "".join(units) + "</body></html>")
open(sys.argv[2], "w").write(head + "\n" + "\n".join(units) + "\n</body></html>\n")
PY
longline() { # file args...: the bench saves over the file it opens, so it gets a copy
  local file="$1"; shift
  cp "$file" "$work/typed.html"
  "$build/bench/bench_longline" "$@" "$work/typed.html" 2>/dev/null | grep -E '^(program|bare) '
}
{ longline "$work/page.html" | sed 's/^program/long/'
  longline "$work/lines.html" | sed 's/^program/lines/'
  longline "$work/page.html" --bare --keys 2; } > "$work/longline"
awk '
  { for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[$1, kv[1]] = kv[2] } }
  END {
    for (k in v) if (k ~ /(saved|painted)_ok$/ && v[k] != 1) { print "one-line page: wrong result (" k ")"; exit 1 }
    printf "one-line page, 11 MB: open %.0f ms (goal < 2100 ms) vs %.0f ms with line breaks = %.1fx, vs %.0f ms for the bare control = %.2fx; longest stall %d ms\n",
      v["long", "open_ms"], v["lines", "open_ms"], v["long", "open_ms"] / v["lines", "open_ms"],
      v["bare", "open_ms"], v["long", "open_ms"] / v["bare", "open_ms"], v["long", "stall_ms"]
    printf "one-line page: first key %.0f ms, median key at the end %.0f ms, in the middle %.0f ms (goal < 2400 ms, aim < 100 ms)\n",
      v["long", "first_key_ms"], v["long", "end_median_ms"], v["long", "middle_median_ms"]
    printf "one-line page: keys vs the bare control (%.0f ms at the end, %.0f ms in the middle) = %.2fx and %.2fx; with line breaks %.2f ms and %.2f ms\n",
      v["bare", "end_median_ms"], v["bare", "middle_median_ms"],
      v["long", "end_median_ms"] / v["bare", "end_median_ms"], v["long", "middle_median_ms"] / v["bare", "middle_median_ms"],
      v["lines", "end_median_ms"], v["lines", "middle_median_ms"] }' "$work/longline"

# Getting the focus back with fifty editor windows open: the check for files
# other programs changed, against fifty stat() calls and an idle turn of the
# event loop; and with one file rewritten, its reload included.
cmake --build "$build" --target bench_focuscheck >/dev/null
"$build/bench/bench_focuscheck" 2>/dev/null | awk '
  { for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] } }
  END {
    if (v["windows"] != 50 || v["reloaded_ok"] != 1) { print "focus check: wrong result"; exit 1 }
    printf "focus back, 50 windows: check %.3f ms, worst %.3f ms (goal < 5 ms) vs 50 stat() calls %.3f ms = %.1fx and an idle event-loop turn %.3f ms\n",
      v["check_ms"], v["check_max_ms"], v["stat_floor_ms"], v["check_ms"] / v["stat_floor_ms"], v["idle_floor_ms"]
    printf "focus back, 50 windows, one file rewritten by another program: %.2f ms with its reload\n", v["changed_ms"] }'

# Exit with nothing running and nothing to ask, an editor window open: until
# the frame is gone and until main() has returned, nine runs each, with the
# settings file as the last Exit left it and with the frame moved since, so
# that the settings file must be written (and synced) again.
cmake --build "$build" --target bench_exit >/dev/null
printf 'public class Hello { public static void main(String[] a) { } }\n' > "$work/Hello.java"
"$build/bench/bench_exit" "$work/Hello.java" >/dev/null 2>&1 # writes the settings once
for how in same --changed; do
  for _ in $(seq 9); do
    "$build/bench/bench_exit" "$work/Hello.java" $([ "$how" = same ] || echo "$how") 2>&1 | grep exit_ms | sed "s/^/$how /"
  done
done > "$work/exit"
for how in same --changed; do
  hidden=$(awk -v h="$how" '$1 == h { sub("hidden_ms=", "", $2); print $2 }' "$work/exit" | median)
  ended=$(awk -v h="$how" '$1 == h { sub("exit_ms=", "", $3); print $3 }' "$work/exit" | median)
  awk -v h="$how" -v a="$hidden" -v b="$ended" 'BEGIN{
    printf "exit, settings %s: frame gone after %.1f ms, main() returned after %.1f ms (goal < 100 ms)\n",
      (h == "same" ? "as left" : "changed"), a, b }'
done

# Test cases: Run All over 50 cases of a small program, its class compiled
# beforehand, from the command to the last verdict shown, against the same 50
# runs started from a shell with the same parallelism (xargs -P over java,
# each output compared with cmp). The two ways take turns, nine runs each;
# the figure is the median of the pairs' ratios, each run of the program
# against the shell's just before it, which the machine's drift leaves alone.
cmake --build "$build" --target bench_testcases >/dev/null
mkdir -p "$work/tc/Main.tests" "$work/tc/got"
cat > "$work/tc/Main.java" <<'JAVA'
import java.util.Scanner;
public class Main { public static void main(String[] a) {
  Scanner in = new Scanner(System.in); long sum = 0;
  while (in.hasNextLong()) sum += in.nextLong();
  System.out.println(sum); } }
JAVA
javac -d "$work/tc" "$work/tc/Main.java"
for i in $(seq 50); do
  seq "$i" > "$work/tc/Main.tests/$i.in"
  echo $(( i * (i + 1) / 2 )) > "$work/tc/Main.tests/$i.out"
done
parallel=$(( $(nproc) > 2 ? $(nproc) : 2 ))
java_bin="$(dirname "$(readlink -f "$(command -v java)")")"
for _ in $(seq 9); do
  t0=$(now_ms)
  seq 50 | xargs -P "$parallel" -I{} sh -c \
    '"$1/java" -cp "$2" Main < "$2/Main.tests/$3.in" > "$2/got/$3" && cmp -s "$2/got/$3" "$2/Main.tests/$3.out"' \
    sh "$java_bin" "$work/tc" {}
  t1=$(now_ms)
  awk -v a="$t0" -v b="$t1" 'BEGIN{print "shell", b-a}'
  "$build/bench/bench_testcases" "$java_bin" "$work/tc/Main.java" 2>/dev/null |
    sed -E 's/.*run_all_ms=([0-9.]+) cases=([0-9]+) passed=([0-9]+).*/program \1 \2 \3/'
done > "$work/tc/times"
shell_ms=$(awk '$1 == "shell" {print $2}' "$work/tc/times" | median)
prog_ms=$(awk '$1 == "program" {print $2}' "$work/tc/times" | median)
passed=$(awk '$1 == "program" {print $4}' "$work/tc/times" | sort -n | head -1)
pair_ratio=$(paste <(awk '$1 == "program" {print $2}' "$work/tc/times") <(awk '$1 == "shell" {print $2}' "$work/tc/times") |
  awk '{print $1 / $2}' | median)
awk -v p="$prog_ms" -v s="$shell_ms" -v r="$pair_ratio" -v n="$passed" -v j="$parallel" 'BEGIN{
  if (n != 50) { printf "test cases: wrong result (%d of 50 passed)\n", n; exit 1 }
  printf "test cases, Run All over 50 cases, %d at once: %.0f ms vs %.0f ms from a shell (xargs -P, cmp) = %.2fx; each run against the shell run before it: median %.2fx (goal <= 1.15x)\n", j, p, s, p/s, r }'

# The Interactions pane, from the Run menu's item to values and completions,
# against its floor, a bare Java program driving the same jdk.jshell API in
# one process, measured in the same run: the two take turns, five runs each,
# and the medians are compared.
cmake --build "$build" --target bench_interactions kestova_interactions_jar >/dev/null
mkdir -p "$work/interactions"
javac -d "$work/interactions/floor" "$here/bench/InteractionsFloor.java"
for _ in $(seq 5); do
  java -cp "$work/interactions/floor" InteractionsFloor
  "$build/bench/bench_interactions" 2>/dev/null
done > "$work/interactions/figures"
figure() { # program key: the median of key=value over that program's lines
  awk -v p="$1" -v k="$2" '$1 == p { for (i = 2; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == k) print kv[2] } }' \
    "$work/interactions/figures" | median
}
floor_start=$(awk '$1 == "interactions_floor" { for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
  print v["create_ms"] + v["first_ms"] }' "$work/interactions/figures" | median)
awk -v fs="$floor_start" -v ps="$(figure interactions first_ms)" \
    -v fl="$(figure interactions_floor later_ms)" -v pl="$(figure interactions later_ms)" \
    -v fc="$(figure interactions_floor call_ms)" -v pc="$(figure interactions call_ms)" \
    -v fk="$(figure interactions_floor complete_ms)" -v pk="$(figure interactions complete_ms)" 'BEGIN{
  printf "interactions, F6 to the first value: %.0f ms vs the floor'"'"'s create and first evaluation %.0f ms = %.2fx (goal <= 1.2x)\n", ps, fs, ps/fs
  printf "interactions, 1 + 1 later: %.1f ms vs floor %.1f ms = %.2fx, %+.1f ms (goal <= 1.3x and < 20 ms above)\n", pl, fl, pl/fl, pl-fl
  printf "interactions, a small method call: %.1f ms vs floor %.1f ms = %.2fx, %+.1f ms (goal <= 1.3x and < 20 ms above)\n", pc, fc, pc/fc, pc-fc
  printf "interactions, completion list after Math.: %.1f ms vs floor completionSuggestions %.1f ms = %.2fx (goal <= 1.2x)\n", pk, fk, pk/fk }'

# Run Tests on a class of 200 tests, compiled beforehand, from the menu item
# to the results shown in the Tests window, against the launcher's own time
# from a shell with the same options: the two take turns, seven runs each,
# and the figure is the median of the pairs' ratios. Then the Tests window
# over a report of 10,000 tests that the launcher made: the time to read it
# and to fill and paint the tree.
cmake --build "$build" --target bench_junit >/dev/null
jar=/usr/share/java/junit-platform-console-standalone.jar
mkdir -p "$work/junit"
python3 - "$work/junit" <<'PY'
import sys
d = sys.argv[1]
big = ["import static org.junit.jupiter.api.Assertions.assertEquals;", "import org.junit.jupiter.api.Test;",
       "class BigTest {"]
big += [f"    @Test void adds{i}() {{ assertEquals({2 * i}, {i} + {i}); }}" for i in range(200)]
open(d + "/BigTest.java", "w").write("\n".join(big + ["}"]) + "\n")
open(d + "/ManyTest.java", "w").write("""import static org.junit.jupiter.api.Assertions.assertEquals;
import java.util.stream.IntStream;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;
class ManyTest {
    static IntStream numbers() { return IntStream.range(0, 10000); }
    @ParameterizedTest @MethodSource("numbers")
    void same(int n) { assertEquals(n, n % 50 == 0 ? n + 1 : n); }
}
""")
PY
javac -d "$work/junit" -cp "$jar" "$work/junit/BigTest.java" "$work/junit/ManyTest.java"
for _ in $(seq 7); do
  t0=$(now_ms)
  "$java_bin/java" -jar "$jar" --class-path "$work/junit" --select-class BigTest --disable-banner \
    --disable-ansi-colors --details=none --reports-dir "$work/junit/shell" >/dev/null
  t1=$(now_ms)
  awk -v a="$t0" -v b="$t1" 'BEGIN{print "shell", b-a}'
  "$build/bench/bench_junit" "$java_bin" "$work/junit/BigTest.java" 2>/dev/null |
    sed -E 's/.*run_tests_ms=([0-9.]+) summary="(.*)"/program \1 \2/'
done > "$work/junit/times"
grep -q '^program .* 200 tests, all passed$' "$work/junit/times" || { echo "run tests: wrong result"; exit 1; }
"$java_bin/java" -jar "$jar" --class-path "$work/junit" --select-class ManyTest --disable-banner \
  --disable-ansi-colors --details=none --reports-dir "$work/junit/many" >/dev/null || true
tree=$("$build/bench/bench_junit" --report "$work/junit/many/TEST-junit-jupiter.xml" 2>/dev/null)
pair_ratio=$(paste <(awk '$1 == "program" {print $2}' "$work/junit/times") <(awk '$1 == "shell" {print $2}' "$work/junit/times") |
  awk '{print $1 / $2}' | median)
awk -v p="$(awk '$1 == "program" {print $2}' "$work/junit/times" | median)" \
    -v s="$(awk '$1 == "shell" {print $2}' "$work/junit/times" | median)" -v r="$pair_ratio" \
    -v rd="$(field read_ms <<<"$tree")" -v t="$(field tree_ms <<<"$tree")" -v n="$(field tests <<<"$tree")" 'BEGIN{
  printf "run tests, a class of 200 tests: %.0f ms to the results shown vs the launcher from a shell %.0f ms = %.2fx; each run against the shell run before it: median %.2fx (goal <= 1.1x)\n", p, s, p/s, r
  printf "tests window, a report of %d tests: read in %.0f ms, tree filled and painted in %.0f ms (goal < 1000 ms)\n", n, rd, t }'

# Checking while typing in a 2,000-line source: the marks after the
# keystroke that makes or mends an error, and each keystroke's time while
# checks run against the same typing with checking off, in turns.
cmake --build "$build" --target bench_check kestova_compiler_jar >/dev/null
mkdir -p "$work/check/on" "$work/check/off"
python3 - "$work/check/Lines.java" <<'PY'
import sys
lines = ["public class Lines {"]
for i in range(1990):
    if i == 995:
        lines.append("    int middle = 1;")
    elif i == 1500:
        lines.append("    // typed here: ")
    else:
        lines.append(f"    int f{i}(int a) {{ return a * {i} + Integer.bitCount(a); }}")
lines.append("}")
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
printf '[Editor]\nReopenFiles=0\nCheckWhileTyping=1\n' > "$work/check/on/TOLVANE.INI"
printf '[Editor]\nReopenFiles=0\nCheckWhileTyping=0\n' > "$work/check/off/TOLVANE.INI"
for _ in 1 2 3; do
  XDG_CONFIG_HOME="$work/check/on" "$build/bench/bench_check" "$work/check/Lines.java" 2>&1 | grep kestova
  XDG_CONFIG_HOME="$work/check/off" "$build/bench/bench_check" "$work/check/Lines.java" --off 2>&1 | grep kestova
done > "$work/check/figures"
check_figure() { # mode key: the median over the runs of that mode
  awk -v m="$1" -v k="$2" '$2 == m || m == "" { for (i = 2; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == k) print kv[2] } }' \
    "$work/check/figures" | median
}
awk -v mm="$(check_figure "" marks_median_ms)" -v mx="$(check_figure "" marks_max_ms)" \
    -v on="$(check_figure on key_median_ms)" -v off="$(check_figure off key_median_ms)" \
    -v on9="$(check_figure on key_p90_ms)" -v off9="$(check_figure off key_p90_ms)" 'BEGIN{
  printf "check of 2,000 lines: marks shown %.0f ms after the keystroke (median), %.0f ms at most (goal <= 1300 ms)\n", mm, mx
  printf "typing while checks run: %.3f ms a key vs %.3f ms with checking off = %.2fx; 90th percentile %.2fx (goal <= 1.1x)\n", on, off, on/off, on9/off9 }'
