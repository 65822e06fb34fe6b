#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build. Pass presets to run only those. In CI
# (CI=true) a test that skips itself must be on scripts/allowed-skips.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(default asan)
export QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null
# The next preset's tree builds beside a preset's tests, at the lowest priority: it takes only
# the processor time the tests leave, while end-to-end runs wait on their displays.
ahead_pid= ahead_log=
trap '[ -z "$ahead_pid" ] || kill -- "-$ahead_pid" 2>/dev/null || true' EXIT
for index in "${!presets[@]}"; do
  preset=${presets[$index]}
  if [ -n "$ahead_pid" ]; then
    status=0
    wait "$ahead_pid" || status=$?
    cat "$ahead_log"
    rm -f "$ahead_log"
    ahead_pid=
    [ "$status" = 0 ] || { echo "=== build: $preset failed"; exit "$status"; }
  else
    echo "=== build: $preset"
    scripts/build.sh "$preset"
  fi
  next=${presets[$((index + 1))]:-}
  if [ -n "$next" ]; then
    ahead_log=$(mktemp)
    echo "=== build: $next (beside the tests of $preset, at the lowest priority)" >"$ahead_log"
    setsid nice -n 19 scripts/build.sh "$next" >>"$ahead_log" 2>&1 &
    ahead_pid=$!
  fi
  echo "=== test: $preset"
  build=$([ "$preset" = default ] && echo build || echo "build-$preset")
  report="$PWD/$build/ctest-junit.xml"
  # CTest starts the longest tests first by the times of the last run; a build whose tests have
  # not run yet takes the normal build's times (the tests bear the same names), so that its
  # longest tests do not start last and end the run alone on one core.
  costs=Testing/Temporary/CTestCostData.txt
  if [ ! -e "$build/$costs" ] && [ -e "build/$costs" ]; then
    mkdir -p "$(dirname "$build/$costs")"
    cp "build/$costs" "$build/$costs"
  fi
  # Two slots a core: a test that computes takes two, one that mostly waits (an end-to-end run of
  # the program under a virtual display) takes one.
  # A sanitizer build's suites write their GoogleTest reports there (cmake/QuillmereGTestSuites.cmake).
  rm -rf "$build/gtest-xml"
  ctest --preset "$preset" --parallel "$((2 * $(nproc)))" --output-junit "$report"
  # Skipped tests are listed; in CI (CI=true) a skip outside scripts/allowed-skips.txt fails.
  scripts/check-skips.sh "$preset" "$report" "$build/gtest-xml"
  # The locale-sensitive tests once more under a Turkish locale (the normal build only: cheap).
  if [ "$preset" = default ]; then scripts/locale-tests.sh "$preset"; fi
  # Every benchmark once, briefly, so their own checks of their results run too.
  scripts/bench-once.sh "$(dirname "$report")"
done
