#!/usr/bin/env bash
# The manual pages' NAME lines, as whatis and apropos read them (lexgrog), are each one whole
# sentence of the program's --help: the first one after its usage lines, however many lines of
# the help it takes, never cut where a line of the help ends.
# Usage: man_pages.sh BUILDDIR
set -uo pipefail
build=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
command -v lexgrog >/dev/null || { echo "lexgrog (man-db) is not installed"; exit 77; }
export QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null

programs=(Quillmere rifdump rifpack rimtool ffltool gfx-smoke hidebank-dump meshport-dump sound-probe rif level-passes
          render-panes make-demo-game fflprops)
for program in "${programs[@]}"; do
  name=${program,,}
  page=$build/man/man1/$name.1
  [ -f "$page" ] || { fail "$name has no manual page"; continue; }
  whatis=$(lexgrog "$page" 2>&1) || { fail "lexgrog cannot read $name.1: $whatis"; continue; }
  # /path/name.1: "name - description"
  summary=$(sed -n 's/^[^"]*"'"$name"' - \(.*\)"$/\1/p' <<<"$whatis")
  [ -n "$summary" ] || { fail "$name.1 has no NAME line whatis can read: $whatis"; continue; }
  # The help's first paragraph after the usage lines, on one line.
  paragraph=$("$build/bin/$program" --help | awk '
    !started && /^(usage: |       )/ { next }
    { started = 1 }
    /^$/ || /^[ \t]/ { exit }
    { printf "%s%s", (n++ ? " " : ""), $0 }')
  case $paragraph in
  "$summary" | "$summary." | "$summary. "*) ;;
  *) fail "$name.1: whatis shows \"$summary\", which is not a whole sentence of \"$paragraph\"" ;;
  esac
done

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "every manual page's NAME line is one whole sentence"
