#!/bin/sh
# rif new, info and resave: a new level resaves to the same counts; a plain level reads as the
# compressed one does; bad input fails non-zero and names its reason.
set -eu
rif="$1"
rifpack="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$rif" new "$work/new.rif"
"$rif" info "$work/new.rif" > "$work/info0.txt"
grep -qx "modules 0" "$work/info0.txt"
grep -qx "rif name untiteled" "$work/info0.txt"
"$rif" resave "$work/new.rif" "$work/again.rif"
"$rif" resave "$work/again.rif" "$work/again2.rif"
"$rif" info "$work/again.rif" > "$work/info1.txt"
"$rif" info "$work/again2.rif" > "$work/info2.txt"
cmp "$work/info0.txt" "$work/info1.txt"
cmp "$work/info0.txt" "$work/info2.txt"
grep -qx "stored compressed" "$work/info0.txt"
grep -qx "not saved none" "$work/info0.txt"

# The same level stored plain: the same counts, and it resaves (compressed) to the same again.
"$rifpack" d "$work/new.rif" "$work/plain.rif"
"$rif" info "$work/plain.rif" > "$work/info3.txt"
grep -qx "stored plain" "$work/info3.txt"
grep -v '^stored' "$work/info0.txt" > "$work/counts0.txt"
grep -v '^stored' "$work/info3.txt" > "$work/counts3.txt"
cmp "$work/counts0.txt" "$work/counts3.txt"
"$rif" resave "$work/plain.rif" "$work/fromplain.rif"
"$rif" info "$work/fromplain.rif" > "$work/info4.txt"
cmp "$work/info0.txt" "$work/info4.txt"

# Failures, each with its reason: a missing file, a folder, a file that is no level, a folder
# to save into that does not exist, bad usage.
if "$rif" info "$work/none.rif" 2> "$work/err.txt"; then exit 1; fi
grep -q "no such file (missing)" "$work/err.txt"
if "$rif" info "$work" 2> "$work/err.txt"; then exit 1; fi
grep -q "is a folder, not a file (unreadable)" "$work/err.txt"
printf 'not a level' > "$work/junk.rif"
if "$rif" info "$work/junk.rif" 2> "$work/err.txt"; then exit 1; fi
grep -q "(not a level)" "$work/err.txt"
if "$rif" resave "$work/junk.rif" "$work/out.rif" 2> /dev/null; then exit 1; fi
[ ! -e "$work/out.rif" ]
if "$rif" resave "$work/new.rif" "$work/no/such/dir/out.rif" 2> /dev/null; then exit 1; fi
if "$rif" frob 2> /dev/null; then exit 1; fi
echo ok
