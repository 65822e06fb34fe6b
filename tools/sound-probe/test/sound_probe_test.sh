#!/bin/sh
# sound-probe under OpenAL Soft's wave output: a tone near the listener is audible, the same
# tone beyond its maximum distance is silent; bad arguments and a missing file fail cleanly.
set -eu
probe="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$probe" --make-tone "$work/tone.wav"

cat > "$work/alsoft.conf" <<CONF
[general]
channels = stereo
frequency = 22050
sample-type = int16
hrtf = false
[wave]
file = $work/heard.wav
CONF
export ALSOFT_DRIVERS=wave ALSOFT_CONF="$work/alsoft.conf"

rms() { echo "$1" | sed -n 's/^frames \([0-9]*\) rms \([0-9.]*\)$/\1 \2/p'; }

near=$(rms "$("$probe" --time 400 --report "$work/heard.wav" "$work/tone.wav" 0 0 2000)")
far=$(rms "$("$probe" --time 400 --max-distance 10000 --report "$work/heard.wav" "$work/tone.wav" 0 0 50000)")
echo "near: $near; far: $far"
# The probe writes its figures with a point; they are compared as numbers under C, whatever
# locale the test runs in (awk reads "1979.4" as text where the decimals take a comma).
echo "$near" | LC_ALL=C awk '{ exit !($1 > 2205 && $2 > 300) }'
echo "$far" | LC_ALL=C awk '{ exit !($1 > 2205 && $2 < 5) }'

if "$probe" "$work/tone.wav" 0 0 2>/dev/null; then echo "missing coordinate accepted"; exit 1; fi
if "$probe" --time x "$work/tone.wav" 0 0 0 2>/dev/null; then echo "bad time accepted"; exit 1; fi
if "$probe" "$work/none.wav" 0 0 0 2>/dev/null; then echo "missing file accepted"; exit 1; fi
echo "not a wave" > "$work/bad.wav"
if "$probe" "$work/bad.wav" 0 0 0 2>/dev/null; then echo "bad file accepted"; exit 1; fi
# Inputs that are not regular files end at once with the reason, never wait on a FIFO.
mkfifo "$work/pipe.wav"
mkdir "$work/folder.wav"
for input in "$work/pipe.wav" "$work/folder.wav"; do
    if message=$(timeout 20 "$probe" "$input" 0 0 0 2>&1); then echo "$input accepted"; exit 1; fi
    case "$message" in *"not a regular file"*) ;; *) echo "no reason for $input: $message"; exit 1;; esac
done

# The private game folder is made fresh under TMPDIR and removed afterwards; a link planted under
# the old fixed name (sound-probe-<pid>) is never followed, so its target stays empty.
mkdir "$work/tmp" "$work/victim"
for pid in $(seq $$ $(($$ + 50))); do ln -s "$work/victim" "$work/tmp/sound-probe-$pid"; done
TMPDIR="$work/tmp" "$probe" --time 50 "$work/tone.wav" 0 0 2000 >/dev/null
if [ -n "$(ls -A "$work/victim")" ]; then echo "followed a planted link"; exit 1; fi
if [ -n "$(find "$work/tmp" -mindepth 1 ! -type l)" ]; then echo "temporary folder left behind"; exit 1; fi
echo ok
