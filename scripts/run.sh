#!/usr/bin/env bash
# Builds the program and runs it; arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=OFF
exec "$root/build/velmora" "$@"
