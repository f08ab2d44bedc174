#!/bin/sh
# Whole-process times of the program's start-up and of a light render, and
# the same work against Csound:
#   --version            the program starting and ending at once
#   0.1 s render         the cleared instrument sounding for 0.1 s, to a WAV file
#   32 sines render      32 sine-table voices with envelopes, 6.25 s at 44100 Hz
#   csound, 32 sines     bench/sines32.csd, the same work, to a WAV file
# Each figure is the mean wall time of a loop of runs (RUNS, default 100;
# 20 for the 6.25 s renders), the loop's own start of each process included.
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
heavy=$((runs / 5 > 0 ? runs / 5 : 1))
version=$(mean_ms "$runs" "$exe" --version)
short=$(mean_ms "$runs" "$exe" --quiet short.kvx short.wav C-4 -5)
sines=$(mean_ms "$heavy" "$exe" --quiet sines32.kvx sines32.wav C-4 -5)
echo "--version:                  $version ms"
echo "0.1 s render:               $short ms"
echo "32 sines, 6.25 s render:    $sines ms"
if command -v csound >/dev/null 2>&1; then
    csd="$here/bench/sines32.csd"
    csound -d -m0 --nodisplays -W -s -o csound.wav "$csd" >/dev/null 2>&1 || { echo "csound failed" >&2; exit 1; }
    csound_ms=$(mean_ms "$heavy" csound -d -m0 --nodisplays -W -s -o csound.wav "$csd")
    echo "csound, the same 32 sines:  $csound_ms ms"
    echo "kavrilon / csound:          $(echo "$sines $csound_ms" | awk '{ printf "%.3f", $1 / $2 }')"
else
    echo "csound is not installed: no comparison"
fi
