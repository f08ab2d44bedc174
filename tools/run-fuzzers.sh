#!/bin/sh
# Runs each fuzz target of a fuzz build (make fuzz) for the given seconds,
# starting from the example instruments and the corpus earlier runs kept in
# the build directory. A crash leaves its input in BUILD/fuzz-crashes/ and
# fails the run; repeat one with  BUILD/fuzz_screens BUILD/fuzz-crashes/<file>
set -u
build=${1:-build-fuzz}
seconds=${2:-180}
root=$(cd "$(dirname "$0")/.." && pwd)
# Absolute: the screens' target works in a scratch directory of its own.
mkdir -p "$build" && build=$(cd "$build" && pwd)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The leak checker would report the program's run-long memos; the other checks stay.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
mkdir -p "$build/fuzz-crashes"
failed=""
for target in fuzz_param_file fuzz_screens; do
    bin="$build/$target"
    [ -x "$bin" ] || { echo "missing $bin (make fuzz builds it)"; exit 1; }
    corpus="$build/fuzz-corpus/$target"
    mkdir -p "$corpus"
    case $target in
        fuzz_param_file) limit=17100 ;;
        *) limit=4096 ;;
    esac
    echo "Fuzzing $target for $seconds s (corpus: $corpus)"
    if "$bin" -max_total_time="$seconds" -timeout=60 -max_len="$limit" -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-crashes/$target-" "$corpus" "$root/examples" \
        >"$build/$target.log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$build/$target.log" | sed 's/^/  /'
    else
        echo "  FAILED: $target (log: $build/$target.log)"
        grep -E 'ERROR|SUMMARY|Test unit written' "$build/$target.log" | head -5 | sed 's/^/    /'
        failed="$failed $target"
    fi
done
[ -z "$failed" ] || { echo "Fuzzing found a crash in:$failed"; exit 1; }
