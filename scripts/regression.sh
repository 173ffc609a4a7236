#!/usr/bin/env bash
# Solves the regression corpus (data/regression/) and compares every answer with its table
# expected.tsv: the verdict and the keys must agree; a changed node count is shown as
# information only (a heuristic may lower it, it must never change an answer).
#
#   scripts/regression.sh [--threads N] [--levels L] [--scheduler-levels S] [--first] [--quick] [--all-problems|--short|--dense|--deep|--ffm|--full|--bare|--missed]
#
# --first solves in first-solution mode (the default of the program, no --all): a mate agrees
# when the key found is one of the table's keys; the totals add the time of the mates in five
# and longer, which is where the heuristics pay.
# --short solves only the problems of the short set (those the tests solve on every run);
# --dense only the dense part (dense.cp: many men, a few minutes single-threaded);
# --deep only the deep part (n8.cp: mates in 8, where the reply filter looks furthest ahead);
# --ffm only the FindForcedMate part (ffm.cp: mates in 6 to 8 whose solve runs that template);
# --full only the full part (full.cp: game positions with 20 to 30 men, #3 to #6);
# --bare only the bare part (bare.cp: three and four men, #8 to #11, without precalculated data);
# --missed only the missed part (missed.cp: random mates in 4 whose keys quick mode missed);
# --all-problems (the default) solves all of them. --threads N, --levels L (multithreading
# levels) and --scheduler-levels S are passed to solve_file, and so is --quick: the all-solutions
# solves then run in quick mode instead of safe mode, faster but able to miss keys (the missed
# part is where it did).
# Builds solve_file (Release, in build/) when needed; SOLVE_FILE names another binary.
# Prints one line per problem with its time and nodes, then the totals (and each set's totals
# when several ran); the exit code is 1 when any answer disagrees.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/solver_lib.sh"
corpus="$root/data/regression"
threads=()
mode=(--all)
quick=()
set_wanted=all
while [ $# -gt 0 ]; do
  case $1 in
    --threads)
      [[ ${2:-} =~ ^[0-9]+$ ]] || { echo "usage: $0 [--threads N] [--levels L] [--scheduler-levels S] [--first] [--quick] [--all-problems|--short|--dense|--deep|--ffm|--full|--bare|--missed]" >&2; exit 2; }
      threads+=(--threads "$2"); shift 2 ;;
    --levels)
      [[ ${2:-} =~ ^[0-9]+$ ]] || { echo "usage: $0 [--threads N] [--levels L] [--scheduler-levels S] [--first] [--quick] [--all-problems|--short|--dense|--deep|--ffm|--full|--bare|--missed]" >&2; exit 2; }
      threads+=(--levels "$2"); shift 2 ;;
    --scheduler-levels)
      [[ ${2:-} =~ ^[0-9]$ ]] || { echo "usage: $0 [--threads N] [--levels L] [--scheduler-levels S] [--first] [--quick] [--all-problems|--short|--dense|--deep|--ffm|--full|--bare|--missed]" >&2; exit 2; }
      threads+=(--scheduler-levels "$2"); shift 2 ;;
    --first) mode=(); shift ;;
    --quick) quick=(--quick); shift ;;
    --all-problems) set_wanted=all; shift ;;
    --short) set_wanted=short; shift ;;
    --dense) set_wanted=dense; shift ;;
    --deep) set_wanted=deep; shift ;;
    --ffm) set_wanted=ffm; shift ;;
    --full) set_wanted=full; shift ;;
    --bare) set_wanted=bare; shift ;;
    --missed) set_wanted=missed; shift ;;
    -h|--help) sed -n '2,25p' "$0"; exit 0 ;;
    *) echo "usage: $0 [--threads N] [--levels L] [--scheduler-levels S] [--first] [--quick] [--all-problems|--short|--dense|--deep|--ffm|--full|--bare|--missed]" >&2; exit 2 ;;
  esac
done

find_solver build Release

# expected.tsv: file number stipulation verdict keys nodes ms set features stockfish
table="$corpus/expected.tsv"
mapfile -t files < <(awk -F'\t' -v want="$set_wanted" '!/^#/ && $1 != "file" && (want == "all" || $8 == want) { print $1 }' "$table" | sort -u)

status=0
tally=$(mktemp)
# The solves run in a scratch folder, which is also their user's data folder: their solved-result
# files and logs go there, and no earlier stored result answers for them.
scratch=$(mktemp -d)
trap 'rm -f "$tally"; rm -rf "$scratch"' EXIT
printf '%-10s %-4s %-8s %10s %9s  %s\n' problem stip result ms nodes note
for file in "${files[@]}"; do
  numbers=$(awk -F'\t' -v f="$file" -v want="$set_wanted" '$1 == f && (want == "all" || $8 == want) { printf "%s%s", sep, $2; sep = "," }' "$table")
  # Each result line is judged as it comes, against its row of the table.
  (cd "$scratch" && XDG_DATA_HOME="$scratch" "$solver" "$corpus/$file" "${mode[@]}" "${quick[@]}" "${threads[@]}" --numbers "$numbers") |
    awk -F'\t' -v f="$file" -v table="$table" -v tally="$tally" -v want="$set_wanted" -v allmode=${#mode[@]} '
      BEGIN {
        while ((getline row < table) > 0) {
          split(row, c, "\t")
          if (c[1] == f && (want == "all" || c[8] == want)) { verdict[c[2]] = c[4]; keys[c[2]] = c[5]; nodes[c[2]] = c[6]; set[c[2]] = c[8]; stip[c[2]] = c[3] }
        }
      }
      # Every key found is one of the expected ones (first-solution mode finds one or a few).
      function subset(got, want,    g, w, i, j, n, m, hit) {
        n = split(got, g, ","); m = split(want, w, ",")
        for (i = 1; i <= n; i++) { hit = 0; for (j = 1; j <= m; j++) if (g[i] == w[j]) hit = 1; if (!hit) return 0 }
        return 1
      }
      {
        # Only the result lines count: the solve may print its progress ("...\r") and its own
        # regression line on the same stream.
        sub(/.*\r/, "")
        if ($0 !~ /^[0-9]+\t/) next
        number = $1; got_keys = $4 == "" ? "-" : $4
        # A quick-mode result says so; the verdict is the word before.
        sub(/ \(quick mode\)$/, "", $3)
        note = ""
        if (!(number in verdict)) { note = "not in the table"; bad = 1 }
        else if ($3 != verdict[number]) { note = "DISAGREES: " $3 " (" got_keys "), expected " verdict[number] " (" keys[number] ")"; bad = 1 }
        else if (allmode == 0 && !subset(got_keys, keys[number])) { note = "DISAGREES: key " got_keys " is none of " keys[number]; bad = 1 }
        else if (allmode != 0 && got_keys != keys[number]) { note = "DISAGREES: keys " got_keys ", expected " keys[number]; bad = 1 }
        else { note = "agrees"; if (allmode != 0 && $6 != nodes[number]) note = note ", nodes " nodes[number] " -> " $6 }
        printf "%-10s %-4s %-8s %10s %9s  %s\n", f ":" number, $2, ($3 ~ /^error/ ? "error" : $3), $5, $6, note
        printf "%s\t%s\t%s\t%s\t%s\t%s\n", (note ~ /^agrees/ ? "ok" : "bad"), $5, $6, (number in set ? set[number] : "-"),
               (note ~ /nodes/ ? "changed" : "same"), (number in stip && verdict[number] == "mate" ? substr(stip[number], 2) : 0) >> tally
        seen[number] = 1
      }
      END {
        for (number in verdict)
          if (!(number in seen)) {
            printf "%-10s %-4s %-8s %10s %9s  %s\n", f ":" number, "", "none", "", "", "DISAGREES: no answer"
            printf "bad\t0\t0\t%s\tsame\t0\n", set[number] >> tally
          }
      }' || status=1
done
# The tally: one "ok|bad TAB ms TAB nodes TAB set TAB changed|same TAB moves" line per problem.
totals() { # totals LABEL SET ("" for every set)
  awk -F'\t' -v label="$1" -v want="$2" '
    want == "" || $4 == want {
      n++; if ($1 == "ok") ok++; else bad++; ms += $2; nodes += $3; if ($5 == "changed") changed++
    }
    END { printf "%s: %d problems, %d agree, %d disagree, %.0f ms, %.0f nodes; node count changed in %d\n",
                 label, n, ok, bad, ms, nodes, changed }' "$tally"
}
totals total ""
if [ ${#mode[@]} -eq 0 ]; then
  awk -F'\t' '$6 >= 5 { n++; ms += $2 } END { printf "  mates in five and longer: %d problems, %.0f ms to the first key\n", n, ms }' "$tally"
fi
if [ "$set_wanted" = all ]; then
  for set in $(cut -f4 "$tally" | sort -u); do totals "  $set" "$set"; done
fi
! grep -q '^bad' "$tally" && [ $status -eq 0 ]
