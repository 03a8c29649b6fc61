#!/usr/bin/env bash
# The Interactions pane against its floor, a bare Java program driving the
# same jdk.jshell API in one process, measured in the same run: the two take
# turns, five runs each, and the medians are compared.
# Usage: bench/interactions.sh [build dir]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
cmake --build "$build" --target bench_interactions kestova_interactions_jar >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# A settings file and an interactions history of the benchmark's own.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME" && : > "$XDG_CONFIG_HOME/TOLVANE.INI"
javac -d "$work/floor" "$here/bench/InteractionsFloor.java"
for _ in $(seq 5); do
  java -cp "$work/floor" InteractionsFloor
  "$build/bench/bench_interactions" 2>/dev/null
done > "$work/figures"
median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
figure() { # program key: the median of key=value over that program's lines
  awk -v p="$1" -v k="$2" '$1 == p { for (i = 2; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == k) print kv[2] } }' \
    "$work/figures" | median
}
floor_start=$(awk '$1 == "interactions_floor" { for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
  print v["create_ms"] + v["first_ms"] }' "$work/figures" | median)
awk -v fs="$floor_start" -v ps="$(figure interactions first_ms)" \
    -v fl="$(figure interactions_floor later_ms)" -v pl="$(figure interactions later_ms)" \
    -v fc="$(figure interactions_floor call_ms)" -v pc="$(figure interactions call_ms)" \
    -v fk="$(figure interactions_floor complete_ms)" -v pk="$(figure interactions complete_ms)" 'BEGIN{
  printf "interactions, F6 to the first value: %.0f ms vs the floor'"'"'s create and first evaluation %.0f ms = %.2fx (goal <= 1.2x)\n", ps, fs, ps/fs
  printf "interactions, 1 + 1 later: %.1f ms vs floor %.1f ms = %.2fx, %+.1f ms (goal <= 1.3x and < 20 ms above)\n", pl, fl, pl/fl, pl-fl
  printf "interactions, a small method call: %.1f ms vs floor %.1f ms = %.2fx, %+.1f ms (goal <= 1.3x and < 20 ms above)\n", pc, fc, pc/fc, pc-fc
  printf "interactions, completion list after Math.: %.1f ms vs floor completionSuggestions %.1f ms = %.2fx (goal <= 1.2x)\n", pk, fk, pk/fk }'
