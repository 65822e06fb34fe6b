#!/usr/bin/env bash
# Runs every benchmark of a build once and briefly, so that the checks the benchmarks make of
# their own results run in CI; the figures mean nothing at this length (time them with the
# programs themselves). Usage: bench-once.sh [BUILD-DIR]
set -euo pipefail
build=${1:-build}
bin=$build/bin
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
# A sanitizer build's programs run with the options and leak suppressions its tests run with.
supp=$(cd "$(dirname "$0")" && pwd)/lsan.supp
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$supp:print_suppressions=0}
status=0
shopt -s nullglob
for program in "$bin"/*_benchmark "$bin"/*_bench; do
  name=$(basename "$program")
  # Google Benchmark programs at a tiny minimum time; inputs that take minutes even so are left
  # out, keeping every benchmark function at a small size.
  args=(--benchmark_min_time=0.001)
  case "$name" in
  packwell_benchmark) args=(1) ;; # prints figures for inputs of this many megabytes
  meshport_benchmark) args+=(--benchmark_filter=BM_Meshport) ;; # the other readers take a minute
  scene_passes_benchmark) args+=("--benchmark_filter=/(0|1|2|8)/" --scaling-rounds=1) ;;
  # Game folders of 50,000 files take seconds to make: the lookups run on the 2,000-file ones.
  paths_bench | level_lookup_benchmark) args+=(--benchmark_filter=-files:50000) ;;
  esac
  echo "=== benchmark once: $name ${args[*]}"
  log=$(mktemp)
  if ! "$program" "${args[@]}" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "FAILED: $name"
    status=1
  elif grep -q 'ERROR OCCURRED' "$log"; then
    grep 'ERROR OCCURRED' "$log"
    echo "FAILED: $name reported an error"
    status=1
  fi
  rm -f "$log"
done
# The editor's timings script, with a single run: the real program started on fresh settings,
# a level opened, drawn and measured.
if [[ -x "$bin/Quillmere" ]]; then
  echo "=== benchmark once: editor-timings.sh 1"
  log=$(mktemp)
  if ! BUILD="$build" "$(dirname "$0")/../editor/shell/bench/editor-timings.sh" 1 >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "FAILED: editor-timings.sh"
    status=1
  elif ! grep -q '^start to drawn, ms .* median ' "$log"; then
    cat "$log"
    echo "FAILED: editor-timings.sh printed no figures"
    status=1
  fi
  rm -f "$log"
fi
exit $status
