#!/usr/bin/env bash
# How early the first pass of a solve tries the key: for every mate of the regression corpus
# (data/regression/), the 1-based rank in the root order (solve_file --root-order, nothing
# searched) of the first of the keys its table expected.tsv gives, and the list length; then the
# mean rank and the mean rank / length over all of them, over those the root preparation orders
# (mates in three and longer; shorter ones keep the generation order) and over the mates in five
# and longer.
#
#   scripts/root_order.sh [--short]
#
# --short takes only the problems of the short set. SOLVE_FILE names the solve_file binary;
# without it one is built (Release, in build/). A key missing from the list (the preparation
# dropped it) is shown as "-" and counted apart, outside the means.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/solver_lib.sh"
corpus="$root/data/regression"
set_wanted=all
case ${1:-} in
  "") ;;
  --short) set_wanted=short ;;
  -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
  *) echo "usage: $0 [--short]" >&2; exit 2 ;;
esac

find_solver build Release

# expected.tsv: file number stipulation verdict keys nodes ms set features stockfish
table="$corpus/expected.tsv"
wanted() { awk -F'\t' -v want="$set_wanted" '!/^#/ && $1 != "file" && $4 == "mate" && (want == "all" || $8 == want)' "$table"; }
mapfile -t files < <(wanted | cut -f1 | sort -u)

tally=$(mktemp)
scratch=$(mktemp -d)
trap 'rm -f "$tally"; rm -rf "$scratch"' EXIT
printf '%-10s %-4s %5s %6s  %s\n' problem stip rank length order
for file in "${files[@]}"; do
  numbers=$(wanted | awk -F'\t' -v f="$file" '$1 == f { printf "%s%s", sep, $2; sep = "," }')
  (cd "$scratch" && XDG_DATA_HOME="$scratch" "$solver" "$corpus/$file" --all --root-order --numbers "$numbers") |
    awk -F'\t' -v f="$file" -v table="$table" -v tally="$tally" '
      BEGIN {
        while ((getline row < table) > 0) {
          split(row, c, "\t")
          if (c[1] == f && c[4] == "mate") { keys[c[2]] = c[5]; stip[c[2]] = c[3] }
        }
      }
      $1 == "order" && ($2 in keys) {
        number = $2; length_ = $4 + 0
        n = split($6, moves, ","); m = split(keys[number], want, ",")
        rank = 0
        for (i = 1; i <= n && !rank; i++) for (j = 1; j <= m; j++) if (moves[i] == want[j]) { rank = i; break }
        printf "%-10s %-4s %5s %6d  %s\n", f ":" number, stip[number], rank ? rank : "-", length_, $3
        printf "%s\t%d\t%d\t%s\n", rank ? "ok" : "missing", rank, length_, substr(stip[number], 2) >> tally
        seen[number] = 1
      }
      END { for (number in keys) if (!(number in seen)) printf "%-10s %-4s %5s %6s  no root order\n", f ":" number, stip[number], "-", "-" }'
done
# The tally: one "ok|missing TAB rank TAB length TAB moves" line per problem.
summary() { # summary LABEL LEAST_MOVES
  awk -F'\t' -v label="$1" -v least="$2" '
    $4 >= least { if ($1 != "ok") { missing++; next } n++; rank += $2; rel += $2 / $3 }
    END { printf "%s: %d problems, mean rank %.2f, mean rank / length %.3f; key not in the list: %d\n",
                 label, n, n ? rank / n : 0, n ? rel / n : 0, missing }' "$tally"
}
summary "all mates" 0
summary "  mates in three and longer" 3
summary "  mates in five and longer" 5
