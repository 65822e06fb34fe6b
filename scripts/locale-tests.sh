#!/usr/bin/env bash
# Runs the locale-sensitive tests of scripts/locale-tests.txt again under tr_TR.UTF-8: a comma
# for the decimals, a dotless i, its own collation. The locale is made with localedef (package
# locales) into the build folder, so no root is needed and the machine's locales stay as they
# are. Usage: locale-tests.sh PRESET (its build folder must be built).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
build=$([ "$preset" = default ] && echo build || echo "build-$preset")
locales="$PWD/$build/locales"
mkdir -p "$locales"
# localedef exits non-zero for warnings of the locale's sources; the made locale is what counts.
localedef -i tr_TR -f UTF-8 "$locales/tr_TR.UTF-8" >/dev/null 2>&1 || true
[ -e "$locales/tr_TR.UTF-8/LC_CTYPE" ] || { echo "locale-tests.sh: localedef could not make tr_TR.UTF-8" >&2; exit 1; }
pattern=$(grep -v '^\s*#' scripts/locale-tests.txt | awk 'NF' | paste -sd'|')
echo "=== locale-sensitive tests under tr_TR.UTF-8: $preset"
LOCPATH="$locales" LC_ALL=tr_TR.UTF-8 ctest --preset "$preset" --parallel "$((2 * $(nproc)))" -R "$pattern"
