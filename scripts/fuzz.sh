#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each one for a bounded time (seconds, default 30), as
# many at once as there are cores, each starting from its seed corpus in the tree
# (<library>/fuzz/seeds/<target>/). They are built in the sanitizer build (build-asan/), beside
# its tests, from the same objects: only what they add is compiled when the tests are built.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
scripts/setup.sh
cmake --preset asan >/dev/null
cmake --build --preset asan --target fuzzers --parallel "$(nproc)"
out=build-asan

# run_one NAME [DICT]: one fuzzer, new inputs in a fresh folder after the seeds kept in the tree
# (scripts/fuzz-seeds.sh writes them); the outcome in build-asan/NAME.status.
run_one() {
  local name=$1 dict=${2:-} corpus seeds
  seeds=$(find . -name 'build*' -prune -o -type d -path "*/fuzz/seeds/$name" -print | head -n 1)
  if [ -z "$seeds" ]; then
    echo "no seed corpus (scripts/fuzz-seeds.sh writes them)" >"$out/$name".log
    echo failed >"$out/$name".status
    return
  fi
  corpus=$(mktemp -d)
  local args=(-max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=4096 -artifact_prefix="$out/$name"- "$corpus" "$seeds")
  [ -n "$dict" ] && args=(-dict="$dict" "${args[@]}")
  local outcome=failed attempt
  for attempt in 1 2 3; do
    if "$out/bin/$name" "${args[@]}" >/dev/null 2>"$out/$name".log; then
      outcome=ok
      break
    fi
    # LeakSanitizer's own tracer sometimes dies at exit on a loaded machine ("Tracer caught
    # signal"): that is no finding about our code, so the target runs again (its log kept as
    # NAME.tracer-N.log). Any other failure, or the same one three times, fails the target.
    grep -q 'Tracer caught signal' "$out/$name".log || break
    cp "$out/$name".log "$out/$name".tracer-"$attempt".log
    echo "=== fuzz: $name: LeakSanitizer's tracer failed at exit; running it again"
  done
  echo "$outcome" >"$out/$name".status
  rm -rf "$corpus"
}

jobs_at_once=$(nproc)
names=()
while read -r name dict; do
  [ -n "$name" ] || continue
  names+=("$name")
  rm -f "$out/$name".status
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do
    wait -n || true
  done
  echo "=== fuzz: $name (${seconds}s)"
  run_one "$name" "${dict:-}" &
done < "$out/fuzzers.txt"
wait

status=0
for name in "${names[@]}"; do
  if [ "$(cat "$out/$name".status 2>/dev/null)" = ok ]; then
    echo "--- $name: $(grep -E '^stat::number_of_executed_units' "$out/$name".log | tr -s ' ' || true)"
  else
    echo "--- $name FAILED:"
    tail -n 60 "$out/$name".log
    status=1
  fi
done
exit $status
