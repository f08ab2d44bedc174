#!/bin/sh
# Renders a batch of 32 instruments the size of the examples (the examples,
# copied round), once with --jobs 1 and once with the default job count,
# and prints both wall times and their ratio.
#
#   bench/batch_jobs.sh [path/to/kavrilon] [rate argument, default -5]
#
# The default job count is the number of cores the program may use; run it
# under `taskset -c 0-3` to measure four.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
exe=$(readlink -f "${1:-$here/build/kavrilon}")
rate=${2:--5}
work=$(mktemp -d "${TMPDIR:-/tmp}/kavrilon-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
i=0
while [ $i -lt 32 ]; do
    for f in "$here"/examples/*.kvx; do
        [ $i -lt 32 ] || break
        cp "$f" "$work/$(printf 'inst%02d' $i).kvx"
        i=$((i + 1))
    done
done
export KAVRILON_HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd "$work"
wall() {  # prints the seconds the command took
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }'
}
one=$(wall "$exe" --quiet --jobs 1 "inst*.kvx" one C-4 "$rate")
all=$(wall "$exe" --quiet "inst*.kvx" all C-4 "$rate")
cores=$(nproc)
cmp -s one/inst00.wav all/inst00.wav || { echo "the outputs differ" >&2; exit 1; }
for f in one/*; do cmp -s "$f" "all/${f#one/}" || { echo "$f differs" >&2; exit 1; }; done
echo "32 instruments ($rate): --jobs 1 ${one} s, default ($cores cores) ${all} s, ratio $(echo "$one $all" | awk '{ printf "%.2f", $1 / $2 }')"
