#!/usr/bin/env bash
# Runs a command in an X server of its own. The server picks a free display itself (-displayfd),
# so entries started at the same moment never race for one number, as xvfb-run -a can. The screen
# is 1024 x 768 unless VELMORA_X_SCREEN gives another (WIDTHxHEIGHTxDEPTH).
set -uo pipefail
number=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${VELMORA_X_SCREEN:-1024x768x24}" -nolisten tcp 3>"$number" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$number"' EXIT
for _ in $(seq 200); do
  [ -s "$number" ] && break
  kill -0 "$server" 2>/dev/null || { echo "the X server did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$number" ] || { echo "the X server gave no display" >&2; exit 1; }
DISPLAY=":$(tr -d '[:space:]' <"$number")" "$@"
