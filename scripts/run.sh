#!/usr/bin/env bash
# Builds the program and starts its window on the sample problems (further arguments go to the
# program: another problem file). Without a display the program says that its window needs one
# and solves the problem file in the terminal instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=OFF
if [ $# -eq 0 ]; then
  set -- "$root/data/sample_problems.cp"
fi
exec "$root/build/velmora" "$@"
