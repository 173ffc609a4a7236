#!/usr/bin/env bash
# run_window_tests.sh TEST_PROGRAM [ARGS...]: runs the window tests in an X server of their own.
# Tests that fail are named and run once more on their own: their waits on the event loop can
# starve while the other entries load every core. A test that fails again fails the entry; a
# crash or a time-out is never run again.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$here/run_in_x_server.sh" "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] && exit 0
failed=$(grep -E '^\[  FAILED  \] [A-Za-z_][A-Za-z0-9_]*\.[A-Za-z0-9_/]+' "$log" | awk '{print $4}' | sort -u | paste -sd: -)
[ -n "$failed" ] || exit "$status"
grep -q '^\[  PASSED  \]' "$log" || exit "$status"
echo "window tests failed: $failed; they run once more on their own"
unset GTEST_TOTAL_SHARDS GTEST_SHARD_INDEX
"$here/run_in_x_server.sh" "$1" --gtest_filter="$failed"
status=$?
[ "$status" -eq 0 ] && echo "window tests passed when run again on their own: $failed"
exit "$status"
