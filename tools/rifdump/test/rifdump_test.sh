#!/usr/bin/env bash
# rifdump on its own sample: the dump, a byte-exact recompile, and a clean error (exit 1,
# a message, no crash) for truncations of the file. (The library's own tests try every
# truncation; here a few show the tool reports them.)
set -euo pipefail
rifdump=$1
rifpack=$(dirname "$rifdump")/rifpack
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$rifdump" --sample "$work/sample.rif"
"$rifdump" "$work/sample.rif" > "$work/dump.txt"
grep -q '^REBINFF2 folder 0$' "$work/dump.txt"
grep -q '^      SHPRAWVT leaf 96$' "$work/dump.txt"
# With --data every leaf carries its payload in hex; folders and the layout stay as they were.
"$rifdump" --data "$work/sample.rif" > "$work/data.txt"
grep -q "^      SHPRAWVT leaf 96 $(printf '0%.0s' $(seq 192))\$" "$work/data.txt"
grep -q '^        BMNAMEXT leaf 8 77616c6c2e72696d$' "$work/data.txt"
sed -E 's/^( *[^ ]+ leaf [0-9]+) [0-9a-f]+$/\1/' "$work/data.txt" | cmp - "$work/dump.txt"

"$rifdump" --recompile "$work/sample.rif" "$work/again.rif"
cmp "$work/sample.rif" "$work/again.rif"

# Names at the file system's limit save in place: a 251-byte level name, recompiled over itself
# and packed over itself, with nothing left beside it.
long="$work/long/$(printf 'n%.0s' $(seq 247)).rif"
mkdir "$work/long"
cp "$work/sample.rif" "$long"
"$rifdump" --recompile "$long" "$long"
cmp "$work/sample.rif" "$long"
"$rifpack" c "$long" "$long"
"$rifpack" d "$long" "$long"
cmp "$work/sample.rif" "$long"
[ "$(ls -A "$work/long" | wc -l)" -eq 1 ] || { echo "files left beside the level: $(ls -A "$work/long")"; exit 1; }

# A compressed file dumps and recompiles as its plain contents.
"$rifpack" c "$work/sample.rif" "$work/packed.rif"
[ "$(head -c 8 "$work/packed.rif")" = REBCRIF1 ]
"$rifdump" "$work/packed.rif" | cmp - "$work/dump.txt"
"$rifdump" --recompile "$work/packed.rif" "$work/unpacked.rif"
cmp "$work/sample.rif" "$work/unpacked.rif"
head -c 400 "$work/packed.rif" > "$work/damaged.rif"
if "$rifdump" "$work/damaged.rif" 2> "$work/err.txt"; then exit 1; fi
grep -q "damaged compressed RIF file" "$work/err.txt"

size=$(stat -c %s "$work/sample.rif")
for n in 0 5 11 12 13 24 $((size / 2)) $((size - 1)); do
  head -c "$n" "$work/sample.rif" > "$work/prefix.rif"
  status=0
  "$rifdump" "$work/prefix.rif" > /dev/null 2> "$work/err.txt" || status=$?
  if [ "$status" -ne 1 ] || ! grep -q "rifdump: .* is not a valid RIF chunk file" "$work/err.txt"; then
    echo "prefix of $n bytes: exit $status"; cat "$work/err.txt"; exit 1
  fi
done

# A failed write leaves an existing output untouched.
echo keep > "$work/out.rif"
if "$rifdump" --recompile "$work/prefix.rif" "$work/out.rif" 2> /dev/null; then exit 1; fi
[ "$(cat "$work/out.rif")" = keep ]

# A folder in the way of the output: the message names the real cause, never "Success".
mkdir "$work/adir"
if "$rifdump" --recompile "$work/sample.rif" "$work/adir" 2> "$work/err.txt"; then exit 1; fi
grep -q "cannot write $work/adir: Is a directory" "$work/err.txt" || { cat "$work/err.txt"; exit 1; }
if "$rifpack" d "$work/packed.rif" "$work/adir" 2> "$work/err.txt"; then exit 1; fi
grep -q "cannot write $work/adir: Is a directory" "$work/err.txt" || { cat "$work/err.txt"; exit 1; }
# Inputs that are not regular files end at once with their reason.
mkfifo "$work/pipe.rif"
if timeout 20 "$rifdump" "$work/pipe.rif" 2> "$work/err.txt"; then exit 1; fi
grep -q "not a regular file: $work/pipe.rif" "$work/err.txt" || { cat "$work/err.txt"; exit 1; }

# Folders nested 1000 deep: the dump keeps its indentation at 32 levels and numbers the rest.
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
depth=1000
{
  printf 'REBINFF2'; printf "$(le32 $((12 * (depth + 2))))"
  for ((i = depth; i >= 1; i--)); do printf 'RBOBJECT'; printf "$(le32 $((12 * (i + 1))))"; done
  printf 'OBJHEAD1'; printf "$(le32 12)"
} > "$work/deep.rif"
"$rifdump" "$work/deep.rif" > "$work/deep.txt"
[ "$(wc -l < "$work/deep.txt")" -eq $((depth + 2)) ]
longest=$(awk '{ if (length($0) > n) n = length($0) } END { print n }' "$work/deep.txt")
[ "$longest" -lt 100 ] || { echo "a line of $longest characters"; exit 1; }
grep -q '^ \{64\}\[1001\] OBJHEAD1 leaf 0$' "$work/deep.txt" || { tail -2 "$work/deep.txt"; exit 1; }
echo "rifdump: truncations refused cleanly, recompile exact"
