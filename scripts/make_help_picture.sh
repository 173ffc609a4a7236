#!/bin/sh
# Draws data/help.png, the quick-start picture of Help > Open manual, with the window toolkit
# (in an X server of its own when there is no display).
set -e
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../data/help.png"
tool=$(mktemp -d)/make_help_picture
trap 'rm -rf "$(dirname "$tool")"' EXIT
g++ -std=c++20 -O1 -o "$tool" "$here/make_help_picture.cpp" $(wx-config --cxxflags --libs core,base)
rm -f "$out"
if [ -n "$DISPLAY" ]; then "$tool" "$out" || true; else xvfb-run -a "$tool" "$out" || true; fi
test -s "$out" || { echo "help.png was not written" >&2; exit 1; }
echo "wrote $out"
