#!/usr/bin/env bash
# Shows where the threads of one solve slow each other down: the instructions whose time grows
# most from one thread to T.
#
#   scripts/thread_slowdown.sh FILE.cp N [--threads T] [--all] [--top K] [--freq F]
#
# Solves problem N of FILE.cp twice under `perf record`, sampling the processor clock F times a
# second (999 by default), with --threads 1 and with --threads T (16 by default; --all asks for
# every key). Prints the K instructions (30 by default, as routine+offset) with the most samples
# at T threads beyond their samples at 1 thread scaled by the ratio of the two runs' totals,
# with both counts. The threads search somewhat other nodes than one thread does, so a routine
# that only runs more often rises over its whole body; one instruction far above the rest of its
# routine waits for the other threads: a line they write, a lock word.
# Builds solve_file (RelWithDebInfo) in build-profile/ when needed; SOLVE_FILE names another
# binary. Each solve runs in a scratch folder that is also its user's data folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/solver_lib.sh"
usage="usage: $0 FILE.cp N [--threads T] [--all] [--top K] [--freq F]"
case ${1:-} in -h|--help) print_help; exit 0 ;; esac
take_problem "$@"
shift 2
threads=16
all=()
top=30
freq=999
take_options "threads all top freq" "$@"
[ "$threads" -ge 2 ] || { echo "$usage (T at least 2)" >&2; exit 2; }
command -v perf >/dev/null || { echo "perf is not installed (package linux-perf)" >&2; exit 2; }

find_solver build-profile RelWithDebInfo

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "thread slowdown: $solver $file --numbers $number ${all[*]}, 1 against $threads threads"
for t in 1 "$threads"; do
  mkdir -p "$scratch/run$t"
  # The solve's progress ("...\r") is left out.
  (cd "$scratch/run$t" && XDG_DATA_HOME="$scratch/run$t" perf record -q -F "$freq" -o "$scratch/$t.data" -- \
     "$solver" "$file" "${all[@]}" --threads "$t" --numbers "$number") | sed 's/.*\r//'
  # Offsets within the routine, so that the two runs' instructions meet whatever the load address.
  perf script -i "$scratch/$t.data" -F ip,sym,symoff 2>/dev/null | sed 's/^[[:space:]]*[0-9a-f]*[[:space:]]*//' > "$scratch/$t.ips"
done
awk -v top="$top" -v threads="$threads" '
  FNR == 1 { run++ }
  { if (run == 1) one[$0]++; else { many[$0]++; total += 1 } if (run == 1) totalOne++ }
  END {
    if (totalOne == 0 || total == 0) { print "no samples"; exit 1 }
    scale = total / totalOne
    printf "samples: %d at 1 thread, %d at %d (ratio %.2f)\n", totalOne, total, threads, scale
    printf "%8s %8s %8s  %s\n", "excess", "1", threads, "instruction"
    for (k in many) printf "%8.0f %8d %8d  %s\n", many[k] - one[k] * scale, one[k], many[k], k
  }' "$scratch/1.ips" "$scratch/$threads.ips" | { read -r head1; read -r head2; echo "$head1"; echo "$head2"; sort -rn | head -n "$top"; }
