#!/usr/bin/env bash
# Counts what one solve does with 1 thread and with T: calls per routine, side by side.
#
#   scripts/thread_work.sh FILE.cp N [--threads T] [--levels L] [--all] [--top K] [--match REGEX] [--keep DIR]
#
# Runs problem N of FILE.cp under callgrind twice, with --threads 1 and with --threads T (16 by
# default, over L multithreading levels with --levels L; --all asks for every key), and prints
# the node counts, the instruction totals and the K routines (40 by default; --match REGEX only
# those whose name matches) most called with T threads: calls with 1 thread, with T, and the
# ratio. Callgrind runs the threads one at a time, so the figures count work, not waiting: a
# routine called far more often with T threads is work the threads do that one thread does not.
# With --levels, the calls of TAnalysisContext::Clone count the workers that the splits started.
# --keep DIR keeps the two callgrind files there.
# Builds solve_file (RelWithDebInfo) in build-profile/ when needed; SOLVE_FILE names another
# binary. Each solve runs in a scratch folder that is also its user's data folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/solver_lib.sh"
usage="usage: $0 FILE.cp N [--threads T] [--levels L] [--all] [--top K] [--match REGEX] [--keep DIR]"
case ${1:-} in -h|--help) print_help; exit 0 ;; esac
take_problem "$@"
shift 2
threads=16
levels=1
all=()
top=40
match=
keep=
take_options "threads levels all top match keep" "$@"
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

find_solver build-profile RelWithDebInfo

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
out=$scratch
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  out=$(realpath "$keep")
fi
for t in 1 "$threads"; do
  mkdir -p "$scratch/data$t"
  # Levels split nodes over more threads: the one-thread run has none.
  split=()
  [ "$t" = 1 ] || split=(--levels "$levels")
  # The result line (number TAB stipulation TAB verdict TAB keys TAB ms TAB nodes) is kept; the
  # progress ("...\r") and valgrind's own messages are not. Three levels keep thousands of threads
  # alive at once, beyond valgrind's default.
  (cd "$scratch" && XDG_DATA_HOME="$scratch/data$t" valgrind --tool=callgrind --max-threads=10000 --callgrind-out-file="$out/threads$t.cg" \
     "$solver" "$file" "${all[@]}" --threads "$t" "${split[@]}" --numbers "$number" 2>/dev/null) |
    tr '\r' '\n' | awk -F'\t' -v t="$t" '$1 ~ /^[0-9]+$/ && NF >= 6 { printf "%2s threads: %s, %s nodes\n", t, $3, $6 }'
done
python3 - "$out/threads1.cg" "$out/threads$threads.cg" "$threads" "$top" "$match" <<'EOF'
import collections, re, sys

def read(path):
    """Calls per callee and the instruction total of a callgrind file (names compressed)."""
    names, calls, callee, total = {}, collections.Counter(), None, 0
    with open(path, errors="replace") as f:
        for line in f:
            m = re.match(r"^c?fn=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
            if m:
                if m.group(2):
                    names[m.group(1)] = m.group(2)
                if line.startswith("cfn="):
                    callee = m.group(1)
                continue
            m = re.match(r"^calls=(\d+)", line)
            if m and callee is not None:
                calls[callee] += int(m.group(1))
            elif line.startswith("totals:") or line.startswith("summary:"):
                total = int(line.split()[1])
    return {names.get(k, k): v for k, v in calls.items()}, total

one, one_total = read(sys.argv[1])
many, many_total = read(sys.argv[2])
threads, top, match = sys.argv[3], int(sys.argv[4]), sys.argv[5]
print(f"instructions: {one_total:,} with 1 thread, {many_total:,} with {threads} ({many_total / max(one_total, 1):.2f}x)")
names = [n for n in set(one) | set(many) if not match or re.search(match, n)]
names.sort(key=lambda n: -many.get(n, 0))
print(f"{'1 thread':>12} {threads + ' threads':>12} {'ratio':>7}  routine")
for n in names[:top]:
    a, b = one.get(n, 0), many.get(n, 0)
    print(f"{a:12,} {b:12,} {b / max(a, 1):6.2f}x  {n[:110]}")
EOF
