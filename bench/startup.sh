#!/bin/sh
# Whole-process times of the program's start-up and of a light render, and
# the same work against Csound:
#   /bin/true            any process starting and ending: the machine's floor
#   --version            the program starting and ending at once
#   0.1 s render         the cleared instrument sounding for 0.1 s, to a WAV file
#   32 sines render      32 sine-table voices with envelopes, 6.25 s at 44100 Hz
#   csound, 32 sines     bench/sines32.csd, the same work, to a WAV file
# Each figure is the mean wall time of a loop of runs (RUNS, default 100;
# RUNS / 5 for the 6.25 s renders), the loop's own start of each process
# included.
#
#   bench/startup.sh [path/to/kavrilon] [path/to/make_bench_instruments]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
exe=$(readlink -f "${1:-$here/build/kavrilon}")
maker=$(readlink -f "${2:-$(dirname "$exe")/make_bench_instruments}")
runs=${RUNS:-100}
work=$(mktemp -d "${TMPDIR:-/tmp}/kavrilon-startup.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$maker" "$work"
export KAVRILON_HOME="$work/home"
cd "$work"

# The mean milliseconds of one run of the command, over n runs.
mean_ms() {
    n=$1
    shift
    start=$(date +%s%N)
    i=0
    while [ $i -lt "$n" ]; do
        "$@" >/dev/null 2>&1 </dev/null
        i=$((i + 1))
    done
    end=$(date +%s%N)
    echo "$start $end $n" | awk '{ printf "%.2f", ($2 - $1) / 1e6 / $3 }'
}

"$exe" --quiet short.kvx short.wav C-4 -5 || { echo "the 0.1 s render failed" >&2; exit 1; }
nothing=$(mean_ms "$runs" /bin/true)
version=$(mean_ms "$runs" "$exe" --version)
short=$(mean_ms "$runs" "$exe" --quiet short.kvx short.wav C-4 -5)
echo "/bin/true:                  $nothing ms"
echo "--version:                  $version ms"
echo "0.1 s render:               $short ms"
# The 6.25 s renders: kavrilon and Csound take turns, five rounds of RUNS / 20
# runs each, so that a change in the machine's load falls on both alike.
each=$((runs / 20 > 0 ? runs / 20 : 1))
csd="$here/bench/sines32.csd"
have_csound=no
if command -v csound >/dev/null 2>&1; then
    csound -d -m0 --nodisplays -W -s -o csound.wav "$csd" >/dev/null 2>&1 || { echo "csound failed" >&2; exit 1; }
    have_csound=yes
fi
sines_sum=0
csound_sum=0
for round in 1 2 3 4 5; do
    sines_sum=$(echo "$sines_sum $(mean_ms "$each" "$exe" --quiet sines32.kvx sines32.wav C-4 -5)" | awk '{ print $1 + $2 }')
    if [ $have_csound = yes ]; then
        csound_sum=$(echo "$csound_sum $(mean_ms "$each" csound -d -m0 --nodisplays -W -s -o csound.wav "$csd")" |
            awk '{ print $1 + $2 }')
    fi
done
sines=$(echo "$sines_sum" | awk '{ printf "%.2f", $1 / 5 }')
echo "32 sines, 6.25 s render:    $sines ms"
if [ $have_csound = yes ]; then
    csound_ms=$(echo "$csound_sum" | awk '{ printf "%.2f", $1 / 5 }')
    echo "csound, the same 32 sines:  $csound_ms ms"
    echo "kavrilon / csound:          $(echo "$sines $csound_ms" | awk '{ printf "%.3f", $1 / $2 }')"
else
    echo "csound is not installed: no comparison"
fi
