#!/usr/bin/env bash
# Shows how many threads of one solve are at work over its run: where a multithreaded solve
# waits for one thread.
#
#   scripts/busy_threads.sh FILE.cp N [--threads T] [--all] [--step MS] [--freq F]
#
# Solves problem N of FILE.cp (--threads T passed to solve_file, 16 by default; --all asks for
# every key) under `perf record` sampling the processor clock F times a second (499 by default)
# on every thread, and prints one row per MS milliseconds of the run (50 by default): the
# samples in it, the threads busy on average (samples / (F x MS / 1000)) and how many threads
# were seen at all. A thread that waits is not sampled, so the busy count falls where the work
# runs out. The solve's own result line comes first.
# Builds solve_file (RelWithDebInfo) in build-profile/ when needed; SOLVE_FILE names another
# binary. The solve runs in a scratch folder that is also its user's data folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/solver_lib.sh"
usage="usage: $0 FILE.cp N [--threads T] [--all] [--step MS] [--freq F]"
case ${1:-} in -h|--help) print_help; exit 0 ;; esac
take_problem "$@"
shift 2
threads=16
all=()
step=50
freq=499
take_options "threads all step freq" "$@"
command -v perf >/dev/null || { echo "perf is not installed (package linux-perf)" >&2; exit 2; }

find_solver build-profile RelWithDebInfo

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "busy threads: $solver $file --numbers $number --threads $threads ${all[*]}"
# The solve's progress ("...\r") is left out.
(cd "$scratch" && XDG_DATA_HOME="$scratch" perf record -q -F "$freq" -o "$scratch/perf.data" -- \
   "$solver" "$file" "${all[@]}" --threads "$threads" --numbers "$number") | sed 's/.*\r//'
perf script -i "$scratch/perf.data" -F tid,time 2>/dev/null |
  awk -v step="$step" -v freq="$freq" '
    { t = $2 + 0; if (NR == 1) start = t
      b = int((t - start) * 1000 / step); n[b]++; seen[b, $1] = 1; if (b > last) last = b }
    END {
      for (k in seen) { split(k, part, SUBSEP); threads[part[1]]++ }
      printf "%8s %8s %6s %8s\n", "ms", "samples", "busy", "threads"
      for (b = 0; b <= last; b++)
        printf "%8d %8d %6.1f %8d\n", b * step, n[b], n[b] / (freq * step / 1000), threads[b]
    }'
