#!/usr/bin/env bash
# Profiles one solve with perf: where the time of solve_file goes, by function (self time).
#
#   scripts/profile.sh FILE.cp N [--threads T] [--all] [--top K] [--freq F] [--keep DIR]
#
# Solves problem N of FILE.cp (--threads T passed to solve_file, 1 by default; --all asks for
# every key) under `perf record --call-graph dwarf` and prints the solve's own result line and
# the top K entries (30 by default) of `perf report --no-children`. --freq F samples F times a
# second (250 by default: a dwarf sample copies the stack, and 16 threads sample at once);
# --keep DIR keeps perf.data there for a closer look (perf report -i DIR/perf.data), else it
# goes with the scratch folder.
# Builds solve_file (RelWithDebInfo: optimised, with the symbols perf needs) in build-profile/
# when needed; SOLVE_FILE names another binary. The solve runs in a scratch folder that is also
# its user's data folder, so no stored result answers for it and it leaves nothing behind.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/solver_lib.sh"
usage="usage: $0 FILE.cp N [--threads T] [--all] [--top K] [--freq F] [--keep DIR]"
case ${1:-} in -h|--help) print_help; exit 0 ;; esac
take_problem "$@"
shift 2
threads=1
all=()
top=30
freq=250
keep=
take_options "threads all top freq keep" "$@"
command -v perf >/dev/null || { echo "perf is not installed (package linux-perf)" >&2; exit 2; }

find_solver build-profile RelWithDebInfo

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
data="$scratch/perf.data"
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  data="$(realpath "$keep")/perf.data"
fi
echo "profile: $solver $file --numbers $number --threads $threads ${all[*]}"
# perf's own messages go to the terminal; the solve's progress ("...\r") is left out.
(cd "$scratch" && XDG_DATA_HOME="$scratch" perf record -F "$freq" --call-graph dwarf -o "$data" -- \
   "$solver" "$file" "${all[@]}" --threads "$threads" --numbers "$number") | sed 's/.*\r//'
perf report -i "$data" --no-children --sort symbol --stdio -g none --percent-limit 0 2>/dev/null |
  grep -v '^#' | grep -v '^$' | sed 's/[[:space:]-]*$//' | cut -c1-160 | head -n "$top"
