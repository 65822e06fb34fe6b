#!/bin/sh
# The tools that read a level but never draw it (rif, level-passes) neither look for the
# textures' pictures nor report them missing, wherever they run: inside the game folder, where
# every picture is, and outside it, where none is. A resave keeps the texture list byte for byte.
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
# The textures are still counted, and a level that is no level still fails with its reason.
"$bin/rif" info "$level" 2> /dev/null | grep -qx "textures 11"
printf 'not a level' > "$work/junk.rif"
if "$bin/rif" info "$work/junk.rif" 2> "$work/err.txt"; then exit 1; fi
grep -q "(not a level)" "$work/err.txt"
