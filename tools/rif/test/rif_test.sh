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

# names and rename: a new level names nothing, and renaming an item it lacks fails, writing nothing.
[ -z "$("$rif" names "$work/new.rif")" ]
if "$rif" rename "$work/new.rif" "$work/renamed.rif" "Crate" "Kiste" 2> "$work/err.txt"; then exit 1; fi
grep -q "no item is named Crate" "$work/err.txt"
[ ! -e "$work/renamed.rif" ]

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

# Resaving in place is what resave is for: the level is read whole first.
cp "$work/new.rif" "$work/inplace.rif"
"$rif" resave "$work/inplace.rif" "$work/inplace.rif"
"$rif" info "$work/inplace.rif" | cmp - "$work/info0.txt"

# A save that fails names the file and the system's reason, and the old file stays. (The output
# goes through a pipe: the limit is on files.)
printf 'old level' > "$work/limited.rif"
out=$(bash -c 'ulimit -f 0; "$1" resave "$2" "$3" 2>&1; echo "exit $?"' _ "$rif" "$work/new.rif" "$work/limited.rif" | cat)
echo "$out" | grep -q "rif: cannot save $work/limited.rif: File too large" || { echo "$out"; exit 1; }
echo "$out" | grep -qx "exit 1"
[ "$(cat "$work/limited.rif")" = "old level" ]
# A FIFO or a folder as the output is refused at once, never waited on.
mkfifo "$work/fifo.rif"
for target in "$work/fifo.rif" "$work"; do
  status=0
  timeout 20 "$rif" new "$target" 2> "$work/err.txt" || status=$?
  [ "$status" -eq 1 ] || { echo "rif new $target: exit $status"; exit 1; }
  grep -q "rif: cannot write $target: " "$work/err.txt" || { cat "$work/err.txt"; exit 1; }
done
[ -p "$work/fifo.rif" ]

# The stored payload length of a compressed level is never trusted: rif (the editor's reader)
# opens exactly the files rifpack d expands. Bytes 8 to 11 hold that length.
put_u32() { # FILE OFFSET VALUE
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($3 & 255)) $(($3 >> 8 & 255)) $(($3 >> 16 & 255)) \
    $(($3 >> 24 & 255)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
size=$(stat -c %s "$work/new.rif")
for case in "zero 0 yes" "short $((size - 320)) yes" "past-the-end $((size * 4)) yes" "huge 4294967280 yes" \
            "cut-short 0 no"; do
  set -- $case
  cp "$work/new.rif" "$work/bad-$1.rif"
  [ "$1" = cut-short ] && truncate -s $((size - 40)) "$work/bad-$1.rif"
  put_u32 "$work/bad-$1.rif" 8 "$2"
  rif_status=0; "$rif" info "$work/bad-$1.rif" > "$work/info-$1.txt" 2> "$work/err.txt" || rif_status=$?
  pack_status=0; "$rifpack" d "$work/bad-$1.rif" "$work/bad-$1.out" 2>> "$work/err.txt" || pack_status=$?
  if [ "$3" = yes ]; then
    [ "$rif_status" -eq 0 ] && [ "$pack_status" -eq 0 ] || { echo "$1: rif $rif_status, rifpack $pack_status"; cat "$work/err.txt"; exit 1; }
    cmp "$work/info-$1.txt" "$work/info0.txt"
    cmp "$work/bad-$1.out" "$work/plain.rif"
  else
    [ "$rif_status" -eq 1 ] && [ "$pack_status" -eq 1 ] || { echo "$1: rif $rif_status, rifpack $pack_status"; exit 1; }
    grep -q "(corrupt)" "$work/err.txt"
    [ ! -e "$work/bad-$1.out" ]
  fi
done
echo ok
