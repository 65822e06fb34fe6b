#!/bin/sh
# rif new, info and resave: a new level resaves to the same counts; bad input fails non-zero.
set -eu
rif="$1"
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

# Failures: a missing file, a file that is no level, a folder that does not exist, bad usage.
if "$rif" info "$work/none.rif" 2> "$work/err.txt"; then exit 1; fi
grep -q "Failed to load RIF file !" "$work/err.txt"
printf 'not a level' > "$work/junk.rif"
if "$rif" info "$work/junk.rif" 2> /dev/null; then exit 1; fi
if "$rif" resave "$work/new.rif" "$work/no/such/dir/out.rif" 2> /dev/null; then exit 1; fi
if "$rif" frob 2> /dev/null; then exit 1; fi
echo ok
