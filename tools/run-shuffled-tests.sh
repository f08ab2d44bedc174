#!/bin/sh
# Runs every test binary of a build directory whole, in one process each, with
# its tests in a shuffled order, so a test that leans on what an earlier one
# left behind fails here (ctest runs each test in a process of its own, which
# hides that). The seed is printed; give it again to repeat the order:
#     tools/run-shuffled-tests.sh build 12345
set -u
build=${1:-build}
seed=${2:-$(($(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 99999 + 1))}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
echo "Every test binary of $build whole, shuffled with seed $seed (again: $0 $build $seed)"
failed=""
found=0
for t in "$build"/test_*; do
    case "$t" in *.cmake) continue ;; esac
    [ -f "$t" ] && [ -x "$t" ] || continue
    found=1
    if "$t" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 >"$t.shuffled.log" 2>&1; then
        echo "  passed: $t"
    else
        echo "  FAILED: $t (log: $t.shuffled.log)"
        grep '^\[  FAILED  \] [A-Za-z]' "$t.shuffled.log" | sort -u | sed 's/^/    /'
        failed="$failed $t"
    fi
done
[ "$found" = 1 ] || { echo "no test binaries in $build"; exit 1; }
[ -z "$failed" ] || { echo "Shuffled with seed $seed, failed:$failed"; exit 1; }
