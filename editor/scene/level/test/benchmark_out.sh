#!/usr/bin/env bash
# level_benchmark --benchmark_out=FILE holds every case it ran, though each case runs in a
# process of its own: in JSON (the default) one context and every run in one list, in CSV and
# the console table one head and every run's row.
# Usage: benchmark_out.sh BINDIR
set -uo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cases=(ItemInfo/spawn_points/10000 ItemInfo/sound_objects/10000)
filter='^ItemInfo/(spawn_points|sound_objects)/10000/'

for format in json csv console; do
  out=$work/out.$format
  options=(--benchmark_out="$out")
  [ "$format" = json ] || options+=(--benchmark_out_format="$format")
  rc=0
  "$bin/level_benchmark" --benchmark_filter="$filter" --benchmark_min_time=0.001 "${options[@]}" \
    >"$work/stdout" 2>"$work/stderr" || rc=$?
  [ "$rc" -eq 0 ] || { fail "$format: level_benchmark exits $rc: $(head -c 300 "$work/stderr")"; continue; }
  for case in "${cases[@]}"; do
    grep -qF "$case/real_time" "$out" || fail "$format: $case is not in the file"
  done
  case $format in
  json)
    python3 - "$out" "${cases[@]}" <<'PY' || fail "json: not one report of every case"
import json, sys
report = json.load(open(sys.argv[1]))
names = [run["name"] for run in report["benchmarks"]]
assert "context" in report, "no context"
assert names == [c + "/real_time" for c in sys.argv[2:]], names
PY
    ;;
  csv)
    [ "$(grep -c '^name,' "$out")" -eq 1 ] || fail "csv: not one head: $(grep '^name,' "$out")"
    [ "$(grep -c '^"ItemInfo/' "$out")" -eq 2 ] || fail "csv: not two rows: $(cat "$out")"
    ;;
  console)
    [ "$(grep -c '^Benchmark ' "$out")" -eq 1 ] || fail "console: not one head: $(cat "$out")"
    ;;
  esac
done

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "the benchmark's output file holds every case"
