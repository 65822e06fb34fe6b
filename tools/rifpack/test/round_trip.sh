#!/bin/sh
# rifpack c X Y && rifpack d Y Z && cmp X Z for empty, one-byte-repeated, random and level-like
# data; the container starts with "REBCRIF1" and is 316 bytes for an empty input; a plain file
# is refused with Packwell's code and text.
set -eu
rifpack=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"

: > empty
head -c 100000 /dev/zero | tr '\0' 'A' > repeated
head -c 1000000 /dev/urandom > random
# Level-like: chunk headers with small integers and repeated identifiers.
i=0
while [ $i -lt 2000 ]; do
    printf 'REBSHAPE\144\0\0\0SHPRAWVT\40\0\0\0\12\0\0\0\24\0\0\0\36\0\0\0\50\0\0\0%08d' $i
    i=$((i + 1))
done > level

for f in empty repeated random level; do
    "$rifpack" c $f $f.rif
    "$rifpack" d $f.rif $f.out
    cmp $f $f.out
    [ "$(head -c 8 $f.rif)" = "REBCRIF1" ] || { echo "$f.rif: no magic"; exit 1; }
done
[ "$(wc -c < empty.rif)" -eq 316 ] || { echo "empty container is not 316 bytes"; exit 1; }

if "$rifpack" d level bad.out 2> err.txt; then
    echo "a plain file was expanded"
    exit 1
fi
grep -q "error 2000: The given data is not in RIF format" err.txt
[ ! -e bad.out ]
echo ok
