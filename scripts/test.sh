#!/usr/bin/env bash
# Builds and runs every test; with --sanitize the same under ASan and UBSan,
# with --tsan the threaded tests under ThreadSanitizer. The plain run builds Release (-O3, where
# the compiler's inlining finds the most) and fails on any warning.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in
  # The sanitizer builds carry line tables only (-g1): enough for the reports' stacks, on a
  # fraction of the disk that full debug data takes.
  --sanitize) dir="$root/build-asan"; opts=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF) ;;
  --tsan)     dir="$root/build-tsan"; opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DVELMORA_TSAN=ON -DVELMORA_BENCH=OFF) ;;
  "")         dir="$root/build-test"; opts=(-DCMAKE_BUILD_TYPE=Release -DVELMORA_WERROR=ON) ;;
  *) echo "usage: $0 [--sanitize|--tsan]" >&2; exit 2 ;;
esac
"$root/scripts/build.sh" "$dir" "${opts[@]}"
filter=()
# Under ThreadSanitizer only the tests that run threads: their suites are named *Threads or *Lock.
[ "${1:-}" = "--tsan" ] && filter=(-R 'Threads\.|Lock\.')
cd "$dir"
# The failing test cases are named last, after the whole output.
if ! ctest --output-on-failure --parallel "$(nproc)" "${filter[@]}"; then
  echo "failing test cases:" >&2
  grep -hE '^\[  FAILED  \] [A-Za-z_][A-Za-z0-9_]*\.' Testing/Temporary/LastTest.log | awk '{print "  " $4}' | sort -u >&2 || true
  exit 8
fi
