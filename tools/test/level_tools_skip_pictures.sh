#!/bin/sh
# The tools that read a level but never draw it (rif, level-passes) neither look for the
# textures' pictures nor report them missing, wherever they run: inside the game folder, where
# every picture is, and outside it, where none is. A resave keeps the texture list byte for byte,
# a stored size with a zero dimension included.
# Usage: level_tools_skip_pictures.sh BINDIR DEMOGAME
set -eu
bin="$1"
demo="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -d "$demo/graphics" ] || { echo "no demo game folder at $demo"; exit 1; }
level="$demo/levels/outpost.rif"

# The message of a picture that cannot be opened, of the rest of a batch, of a damaged file.
reports_pictures() {
  grep -E "BmpHelper|Failed to open resource|could not be opened|could not be read whole" "$1"
}

for where in "$demo" "$work"; do
  cd "$where"
  for run in "rif info" "rif names" "level-passes dump"; do
    set -- $run
    "$bin/$1" "$2" "$level" > "$work/out.txt" 2> "$work/err.txt"
    if reports_pictures "$work/err.txt"; then
      echo "$run in $where reported pictures"; exit 1
    fi
    [ -s "$work/out.txt" ] || { echo "$run in $where printed nothing"; exit 1; }
  done
  "$bin/rif" resave "$level" "$work/resaved.rif" 2> "$work/err.txt"
  if reports_pictures "$work/err.txt"; then echo "rif resave in $where reported pictures"; exit 1; fi
  # The texture list names the same pictures with the sizes the level stores.
  "$bin/rifdump" --data "$level" | grep ' BMPNAMES ' > "$work/names0.txt"
  "$bin/rifdump" --data "$work/resaved.rif" | grep ' BMPNAMES ' > "$work/names1.txt"
  cmp "$work/names0.txt" "$work/names1.txt"
done
# A stored size with a zero dimension is kept as stored, and so are the coordinates of the
# polygons on it: saved twice (a save reverses the order of the shapes) by either tool, the
# level is the one read, chunk for chunk.
"$bin/rifpack" d "$level" "$work/plain.rif"
python3 - "$work/plain.rif" <<'P'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
entry = data.index(b"BMPNAMES") + 12 + 4  # the chunk's name and size, the count and a word
for width, height in ((0, 128), (128, 0), (0, 0)):  # the first three entries
    struct.pack_into("<HH", data, entry + 16, width, height)
    end = data.index(b"\0", entry + 20) + 1
    entry = entry + 20 + (end - entry - 20 + 3) // 4 * 4
open(path, "wb").write(data)
P
"$bin/rifdump" --data "$work/plain.rif" > "$work/dump0.txt"
grep -q ' BMPNAMES leaf [0-9]* 0b00000000000001010000000100000006000000000080' "$work/dump0.txt" ||
  { echo "the level to resave has no zero width stored"; exit 1; }
"$bin/rif" resave "$work/plain.rif" "$work/once.rif" 2> /dev/null
"$bin/rif" resave "$work/once.rif" "$work/twice.rif" 2> /dev/null
"$bin/rifdump" --data "$work/twice.rif" | cmp - "$work/dump0.txt" ||
  { echo "rif resave changed a level with a zero dimension stored"; exit 1; }
"$bin/level-passes" ambience "$work/plain.rif" "$work/once.rif" 0x1000 2> /dev/null
"$bin/level-passes" ambience "$work/once.rif" "$work/twice.rif" 0x1000 2> /dev/null
"$bin/rifdump" --data "$work/twice.rif" | grep -v ' AMBIENCE ' > "$work/dump2.txt"
grep -v ' AMBIENCE ' "$work/dump0.txt" | cmp - "$work/dump2.txt" ||
  { echo "level-passes changed a level with a zero dimension stored"; exit 1; }

# The textures are still counted, and a level that is no level still fails with its reason.
"$bin/rif" info "$level" 2> /dev/null | grep -qx "textures 11"
printf 'not a level' > "$work/junk.rif"
if "$bin/rif" info "$work/junk.rif" 2> "$work/err.txt"; then exit 1; fi
grep -q "(not a level)" "$work/err.txt"
