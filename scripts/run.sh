#!/usr/bin/env bash
# Builds the program and solves the sample problems with solve_file (the program window does not
# exist yet); further arguments go to solve_file, e.g. --all or --numbers 1,2.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=OFF
exec "$root/build/solve_file" "$root/data/sample_problems.cp" "$@"
