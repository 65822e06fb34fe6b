#!/bin/sh
# rifpack c X Y && rifpack d Y Z && cmp X Z for empty, one-byte-repeated, random and level-like
# data; the container starts with "REBCRIF1" and is 316 bytes for an empty input; a plain file
# is refused with Packwell's code and text.
set -eu
# The messages checked are the English ones; Packwell and the system speak the user's language.
export LC_ALL=C.UTF-8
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

# A container is not packed a second time, in place or beside: neither the editor nor the game
# would open the result.
for f in level empty; do
    cp $f.rif again.rif
    if "$rifpack" c again.rif again.rif 2> err.txt; then echo "$f.rif was packed twice in place"; exit 1; fi
    grep -q "rifpack: again.rif is already compressed" err.txt
    cmp $f.rif again.rif
    if "$rifpack" c again.rif twice.rif 2> err.txt; then echo "$f.rif was packed twice"; exit 1; fi
    grep -q "already compressed" err.txt
    [ ! -e twice.rif ]
done
# Packing and expanding in place work: the input is read whole first.
cp level inplace
"$rifpack" c inplace inplace
cmp level.rif inplace
"$rifpack" d inplace inplace
cmp level inplace

# An output that cannot be written is named with the system's reason, never the input; a FIFO
# is refused, not waited on.
mkdir adir
mkfifo fifo
for mode in c d; do
    in=level
    [ $mode = d ] && in=level.rif
    for target in adir fifo; do
        status=0
        timeout 20 "$rifpack" $mode $in $target 2> err.txt || status=$?
        [ $status -eq 1 ] || { echo "rifpack $mode into $target: exit $status"; exit 1; }
        grep -q "rifpack: cannot write $target: " err.txt || { cat err.txt; exit 1; }
        if grep -q "$in:" err.txt; then echo "the input was blamed"; cat err.txt; exit 1; fi
    done
done
[ -p fifo ] && [ -d adir ]
printf old > limited.rif
out=$(bash -c 'ulimit -f 1; "$1" c random limited.rif 2>&1; echo "exit $?"' _ "$rifpack" | cat)
echo "$out" | grep -q "rifpack: cannot write limited.rif: File too large" || { echo "$out"; exit 1; }
echo "$out" | grep -qx "exit 1"
[ "$(cat limited.rif)" = old ]

# Inputs that cannot be read are named with their reason: a FIFO as such, not waited on, and a
# level that expands past the memory there is with the system's words. (The memory case only
# where the tool itself starts under the limit: not under a sanitizer.)
status=0
timeout 20 "$rifpack" d fifo out.bin 2> err.txt || status=$?
[ $status -eq 1 ] && grep -q "rifpack: not a regular file: fifo" err.txt || { echo "exit $status"; cat err.txt; exit 1; }
head -c 60000000 /dev/zero > zeros
"$rifpack" c zeros zeros.rif
rm zeros
limit=50000
if bash -c 'ulimit -v "$1"; "$2" --version' _ $limit "$rifpack" > /dev/null 2>&1; then
    status=0
    bash -c 'ulimit -v "$1"; "$2" d zeros.rif zeros.out' _ $limit "$rifpack" 2> err.txt || status=$?
    [ $status -eq 1 ] || { echo "expanding under a memory limit: exit $status"; exit 1; }
    grep -q "rifpack: zeros.rif: expanding: Cannot allocate memory" err.txt || { cat err.txt; exit 1; }
    [ ! -e zeros.out ]
fi
rm -f zeros.rif
echo ok
