#!/bin/sh
# An archive written by "ffltool create" lists and extracts every file byte for byte; a file that
# is no archive is reported with Packwell's code and text and left as it was.
set -eu
# The messages checked are the English ones; Packwell and the system speak the user's language.
export LC_ALL=C.UTF-8
ffltool=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir/graphics/walls" "$dir/sounds"
cd "$dir"

head -c 5 /dev/urandom > graphics/walls/brick.rim
head -c 1200000 /dev/urandom > graphics/walls/big.rim
printf 'RIFF....WAVE' > sounds/door.wav
printf 'x' > one

"$ffltool" create test.ffl graphics/walls/brick.rim graphics/walls/big.rim sounds/door.wav one
[ "$(head -c 4 test.ffl)" = "RFFL" ] || { echo "no magic"; exit 1; }
"$ffltool" list test.ffl > list.txt
cat > expected.txt <<LIST
         5  graphics\\walls\\brick.rim
   1200000  graphics\\walls\\big.rim
        12  sounds\\door.wav
         1  one
LIST
diff expected.txt list.txt

for f in graphics/walls/brick.rim graphics/walls/big.rim sounds/door.wav one; do
    "$ffltool" extract test.ffl "$f" out.bin
    cmp "$f" out.bin
done
# Names match in any letter case, with either separator.
"$ffltool" extract test.ffl 'GRAPHICS\WALLS\BRICK.RIM' out.bin
cmp graphics/walls/brick.rim out.bin

if "$ffltool" extract test.ffl nothing out2.bin 2> err.txt; then
    echo "a missing entry was extracted"
    exit 1
fi
[ ! -e out2.bin ]

printf 'not an archive\n' > text.ffl
if "$ffltool" list text.ffl 2> err.txt; then
    echo "a text file was listed"
    exit 1
fi
grep -q "error 3000: The give file is no FFL Archive" err.txt
[ "$(cat text.ffl)" = "not an archive" ]
# Names from an archive reach the terminal with their control characters escaped.
hostile=$(printf 'bell\007\033]0;title')
printf 'y' > "$hostile"
"$ffltool" create ctl.ffl "$hostile"
"$ffltool" list ctl.ffl > ctl.txt
grep -q 'bell\\x07\\x1b\]0;title' ctl.txt || { echo "control characters not escaped"; cat ctl.txt; exit 1; }
if grep -q "$(printf '\033')" ctl.txt; then echo "raw escape printed"; exit 1; fi

# Inputs that are not regular files fail at once with the reason.
mkfifo pipe
if timeout 20 "$ffltool" create pipe.ffl pipe 2> err.txt; then echo "a FIFO was archived"; exit 1; fi
grep -q "not a regular file: pipe" err.txt
if timeout 20 "$ffltool" list pipe 2> err.txt; then echo "a FIFO was listed"; exit 1; fi
grep -q "ffltool: not a regular file: pipe" err.txt
# A folder in the way of the output: the message gives the real cause.
mkdir adir
if "$ffltool" extract test.ffl one adir 2> err.txt; then echo "extracted over a folder"; exit 1; fi
grep -q "cannot write adir: Is a directory" err.txt || { cat err.txt; exit 1; }

# An archive of no files is a usage error, and nothing is written.
status=0
"$ffltool" create none.ffl 2> err.txt || status=$?
[ $status -eq 2 ] || { echo "create without files: exit $status"; exit 1; }
grep -q "needs the files" err.txt
[ ! -e none.ffl ]
# A member that cannot be read ends the run before the archive is written: the old file stays.
printf 'old' > kept.ffl
if "$ffltool" create kept.ffl one no-such-member 2> err.txt; then echo "created without a member"; exit 1; fi
grep -q "no-such-member" err.txt
[ "$(cat kept.ffl)" = old ] || { echo "a failed create wrote the members added so far"; exit 1; }

# An entry that cannot be loaded for lack of memory: the archive and the system's reason are
# named. (Only where the tool itself starts under the limit: not under a sanitizer.)
head -c 48000000 /dev/zero > huge.bin
"$ffltool" create huge.ffl huge.bin
rm huge.bin
limit=32000
if bash -c 'ulimit -v "$1"; "$2" --version' _ $limit "$ffltool" > /dev/null 2>&1; then
    status=0
    bash -c 'ulimit -v "$1"; "$2" extract huge.ffl huge.bin out.bin' _ $limit "$ffltool" 2> err.txt || status=$?
    [ $status -eq 1 ] || { echo "extract under a memory limit: exit $status"; exit 1; }
    grep -q "ffltool: huge.ffl: reading the entry huge.bin: Cannot allocate memory (error 1003" err.txt ||
        { cat err.txt; exit 1; }
fi
rm -f huge.ffl
echo ok
