#!/usr/bin/env bash
# Runs each case of the loader window's key tests under a real X server (LoaderWindowUnderX)
# several times per variant, once with every process of the test (X server, window manager,
# window, xdotool) pinned to one core (taskset -c 0) and once on all cores
# (PQ_TEST_X_ALL_CORES=1: the test's X session does not share one core then), and prints how
# often each case passed.
#   tests/flashloader/repeat_under_x.sh [build folder (build)] [times (5)]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
times="${2:-5}"
program="$build/tests/test_flashloader"
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen

for mode in "one core" "all cores"; do
    prefix=(env PQ_TEST_X_ALL_CORES=1)
    [ "$mode" = "one core" ] && prefix=(taskset -c 0)
    log=$(mktemp)
    "${prefix[@]}" "$program" --gtest_filter='Variants/LoaderWindowUnderX.*' --gtest_repeat="$times" \
        >"$log" 2>&1 || true
    echo "== $mode, $times runs each"
    # A test's own result lines end with its time; the lines of its process on the display
    # are indented.
    awk '/^\[       OK \] .* \([0-9]+ ms\)$/ { n[$4]++; ok[$4]++ }
         /^\[  FAILED  \] .* \([0-9]+ ms\)$/ { sub(/,$/, "", $4); n[$4]++ }
         END { for (t in n) printf "%-70s %d of %d passed\n", t, ok[t], n[t] }' "$log" | sort
    rm -f "$log"
done
