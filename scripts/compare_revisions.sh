#!/usr/bin/env bash
# Times the regression corpus with the solve_file of two revisions, in turn on one processor:
# each part's time and nodes per second, and how many times faster the second revision is.
#
#   scripts/compare_revisions.sh OLD [NEW] [--part P] [--threads N] [--first] [--core C] [--rounds R]
#
# OLD and NEW are revisions of this repository (NEW is HEAD by default). Each is built (Release)
# from its own tree, once, in build-revisions/SHA/ of the checkout; both solve the problems of this
# checkout's corpus with this checkout's scripts/regression.sh, so they are asked the same. --part
# P (short, dense, deep, ffm, full or bare) solves that part alone, the whole corpus by default;
# --threads N (1 by default) and --first are passed on to regression.sh. --core C pins every run to
# processor C (the last one by default); --rounds R runs OLD and NEW in turn R times (1 by default).
# Prints, per round and part, both times with their nodes per second and the ratio OLD/NEW of the
# times. A changed node count is a changed search, not a faster one: compare nodes per second then.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/solver_lib.sh"
usage="usage: $0 OLD [NEW] [--part P] [--threads N] [--first] [--core C] [--rounds R]"
case ${1:-} in -h|--help) print_help; exit 0 ;; '') echo "$usage" >&2; exit 2 ;; esac
old=$1; shift
new=HEAD
if [ $# -gt 0 ] && [[ $1 != --* ]]; then new=$1; shift; fi
part=()
threads=1
first=()
core=$(($(nproc) - 1))
rounds=1
while [ $# -gt 0 ]; do
  case $1 in
    --part) [[ ${2:-} =~ ^(short|dense|deep|ffm|full|bare)$ ]] || { echo "$usage" >&2; exit 2; }; part=(--"$2"); shift 2 ;;
    --threads) [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }; threads=$2; shift 2 ;;
    --first) first=(--first); shift ;;
    --core) [[ ${2:-} =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }; core=$2; shift 2 ;;
    --rounds) [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }; rounds=$2; shift 2 ;;
    -h|--help) print_help; exit 0 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done

# build_revision REV: solver = the Release solve_file of REV, built once from REV's own tree.
build_revision() {
  local sha dir
  sha=$(git -C "$root" rev-parse --verify --quiet "$1^{commit}") || { echo "no revision $1" >&2; exit 2; }
  dir="$root/build-revisions/$sha"
  if [ ! -x "$dir/build/solve_file" ]; then
    rm -rf "$dir"
    mkdir -p "$dir/source"
    git -C "$root" archive "$sha" | tar -x -C "$dir/source"
    "$root/scripts/deps.sh"
    cmake -S "$dir/source" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$dir/build" --parallel "$(nproc)" --target solve_file >/dev/null
  fi
  solver="$dir/build/solve_file"
}

build_revision "$old"
old_solver=$solver
build_revision "$new"
new_solver=$solver

# solve SOLVER OUT: one regression run in a scratch data folder, its totals lines into OUT.
solve() {
  local data
  data=$(mktemp -d)
  # Disagreements show in the totals; the run's own exit status is not the comparison's.
  XDG_DATA_HOME="$data" SOLVE_FILE="$1" taskset -c "$core" "$root/scripts/regression.sh" --threads "$threads" \
    "${first[@]}" "${part[@]}" 2>&1 | grep -E '^ *[a-z]+: [0-9]+ problems' > "$2" || true
  rm -rf "$data"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "old: $old ($old_solver)"
echo "new: $new ($new_solver)"
echo "threads $threads${first:+, first key}, processor $core"
for ((round = 1; round <= rounds; ++round)); do
  solve "$old_solver" "$scratch/old"
  solve "$new_solver" "$scratch/new"
  # A part line: "  bare: 22 problems, 22 agree, 0 disagree, 13126 ms, 13069120 nodes; ..."
  awk -v round="$round" '
    function take(line, at) { match(line, /[0-9]+ ms/); at = substr(line, RSTART, RLENGTH); return at + 0 }
    function nodes(line) { match(line, /[0-9]+ nodes/); return substr(line, RSTART, RLENGTH) + 0 }
    function agree(line) { match(line, /[0-9]+ disagree/); return substr(line, RSTART, RLENGTH) + 0 }
    FNR == 1 { run++ }
    { name = $1; sub(/:$/, "", name); if (run == 1) { oldLine[name] = $0; order[++n] = name } else newLine[name] = $0 }
    END {
      printf "round %d\n%-6s %10s %12s %10s   %10s %12s %10s   %7s\n", round, "part", "old ms", "nodes", "nodes/s", "new ms", "nodes", "nodes/s", "old/new"
      for (i = 1; i <= n; ++i) {
        k = order[i]
        if (!(k in newLine)) continue
        om = take(oldLine[k]); on = nodes(oldLine[k]); nm = take(newLine[k]); nn = nodes(newLine[k])
        printf "%-6s %10d %12d %10.0f   %10d %12d %10.0f   %7.2f%s\n", k, om, on, om ? on * 1000 / om : 0, nm, nn,
          nm ? nn * 1000 / nm : 0, nm ? om / nm : 0, agree(oldLine[k]) + agree(newLine[k]) ? "  (disagreements)" : ""
      }
    }' "$scratch/old" "$scratch/new"
done
