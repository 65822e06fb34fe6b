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
for preset in "${presets[@]}"; do
  echo "=== build: $preset"
  scripts/build.sh "$preset"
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
  ctest --preset "$preset" --parallel "$((2 * $(nproc)))" --output-junit "$report"
  # Skipped tests are listed; in CI (CI=true) a skip outside scripts/allowed-skips.txt fails.
  scripts/check-skips.sh "$preset" "$report"
  # The locale-sensitive tests once more under a Turkish locale (the normal build only: cheap).
  if [ "$preset" = default ]; then scripts/locale-tests.sh "$preset"; fi
  # Every benchmark once, briefly, so their own checks of their results run too.
  scripts/bench-once.sh "$(dirname "$report")"
done
