#!/usr/bin/env bash
# Lists the tests CTest reported as skipped (from its JUnit report) and, in CI (CI=true), fails
# when one of them is not on scripts/allowed-skips.txt for this preset: a machine whose OpenGL,
# virtual display or sound library is broken must not pass by skipping the tests that use them.
# A sanitizer build runs each GoogleTest suite in one process (one CTest test): its skipped cases
# are read from the suites' GoogleTest reports in GTEST-XML-DIR.
# Usage: check-skips.sh PRESET JUNIT-REPORT [GTEST-XML-DIR]
set -euo pipefail
preset=${1:?preset}
report=${2:?junit report}
xml_dir=${3:-}
allowed="$(dirname "$0")/allowed-skips.txt"
[[ -r "$report" ]] || { echo "check-skips: no test report $report"; exit 1; }
# One line per skipped test: its name, a tab, CTest's reason (a skip message or return code).
mapfile -t skipped < <(awk '
  /<testcase / { match($0, /name="[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7) }
  /<skipped / { match($0, /message="[^"]*"/); print name "\t" substr($0, RSTART + 9, RLENGTH - 10) }
' "$report")
# GoogleTest's own reports: a case whose result is "skipped", named SUITE.CASE as CTest names it.
if [[ -n "$xml_dir" && -d "$xml_dir" ]]; then
  mapfile -t -O "${#skipped[@]}" skipped < <(find "$xml_dir" -name '*.xml' -exec awk '
    /<testcase / && /result="skipped"/ {
      match($0, / name="[^"]*"/); name = substr($0, RSTART + 7, RLENGTH - 8)
      match($0, /classname="[^"]*"/); suite = substr($0, RSTART + 11, RLENGTH - 12)
      print suite "." name "\tskipped by the test"
    }' {} +)
fi
status=0
for line in "${skipped[@]}"; do
  name=${line%%$'\t'*}
  if awk -v p="$preset" -v n="$name" '$1 == p && $2 == n { found = 1 } END { exit !found }' \
    <(grep -v '^\s*#' "$allowed"); then
    echo "skipped (allowed): $name"
  elif [[ "${CI:-}" == true ]]; then
    echo "SKIPPED, NOT ALLOWED IN CI: $name (${line#*$'\t'})"
    status=1
  else
    echo "skipped: $name (${line#*$'\t'})"
  fi
done
[[ $status == 0 ]] || echo "check-skips: tests were skipped in CI; see their output above, or scripts/allowed-skips.txt"
exit $status
