#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each one for a bounded time (seconds, default 30), each
# starting from its seed corpus in the tree (<library>/fuzz/seeds/<target>/).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzzers --parallel "$(nproc)"
status=0
while read -r name dict; do
  [ -n "$name" ] || continue
  corpus=$(mktemp -d)
  # The seed corpus kept in the tree (scripts/fuzz-seeds.sh) is read; new inputs go to $corpus.
  seeds=$(find . -name 'build*' -prune -o -type d -path "*/fuzz/seeds/$name" -print | head -n 1)
  if [ -z "$seeds" ]; then
    echo "=== fuzz: $name has no seed corpus (scripts/fuzz-seeds.sh writes them)"
    status=1
  fi
  args=(-max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=4096 -artifact_prefix=build-fuzz/"$name"- "$corpus" $seeds)
  [ -n "${dict:-}" ] && args=(-dict="$dict" "${args[@]}")
  echo "=== fuzz: $name (${seconds}s)"
  if ! build-fuzz/bin/"$name" "${args[@]}" 2>build-fuzz/"$name".log; then
    tail -n 60 build-fuzz/"$name".log
    status=1
  else
    grep -E '^(stat::number_of_executed_units|Done)' build-fuzz/"$name".log || true
  fi
  rm -rf "$corpus"
done < build-fuzz/fuzzers.txt
exit $status
