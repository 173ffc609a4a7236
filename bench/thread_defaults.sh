#!/usr/bin/env bash
# Solves the regression corpus at several thread layouts and prints the solving time of each
# corpus part per layout: what the default threads per level and multithreading levels should be
# on this machine.
#
#   bench/thread_defaults.sh [--configs "T1xL1 T2xL2 ..."] [--parts "P1 P2 ..."] [--rounds R] [--first]
#
# --configs: the layouts, each T threads per level on L multithreading levels (default
#   "16x1 4x2 8x2 12x2 16x2": the old defaults of solve_file and of the window, and three more).
# --parts: the corpus parts, each solved by its own scripts/regression.sh --PART (bare full dense
#   deep ffm short missed), or "all" (the default): the whole corpus in one run, every set of the
#   table counted apart, the long part (n5-n7, no option of its own) among them.
# --rounds R: each layout R times, the layouts in turn (A B C, A B C, ...) so that a drift of the
#   machine's speed meets every layout alike; a cell is the median of its rounds (default 1).
# --first: the first-solution solves (regression.sh --first) instead of every key.
# The times are the solves' own milliseconds summed over a part; on a shared machine they are
# noisy: rerun on a quiet one, with a few rounds, before taking a default from them. A layout
# whose answers disagree with the table is marked "!" (regression.sh failed).
# SOLVE_FILE names the solve_file to run (else regression.sh builds build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: $0 [--configs \"TxL ...\"] [--parts \"P ...\"] [--rounds R] [--first]"
configs="16x1 4x2 8x2 12x2 16x2"
parts=all
rounds=1
first=()
while [ $# -gt 0 ]; do
  case $1 in
    --configs) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }; configs=$2; shift 2 ;;
    --parts) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }; parts=$2; shift 2 ;;
    --rounds) [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }; rounds=$2; shift 2 ;;
    --first) first=(--first); shift ;;
    -h|--help) awk 'NR > 1 { if (!/^#/) exit; print }' "$0"; exit 0 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
for config in $configs; do
  [[ $config =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || { echo "not a layout: $config (threads x levels, e.g. 4x2)" >&2; exit 2; }
done
for part in $parts; do
  case $part in all|bare|full|dense|deep|ffm|short|missed) ;; *) echo "not a part: $part" >&2; exit 2 ;; esac
done

results=$(mktemp)
log=$(mktemp)
trap 'rm -f "$results" "$log"' EXIT
# results: one "part TAB config TAB ms TAB ok|bad" line per run.
for ((round = 1; round <= rounds; round++)); do
  for config in $configs; do
    t=${config%x*} l=${config#*x}
    for part in $parts; do
      flag=--$part
      [ "$part" = all ] && flag=--all-problems
      ok=ok
      "$root/scripts/regression.sh" "$flag" --threads "$t" --levels "$l" "${first[@]}" >"$log" 2>&1 || ok=bad
      # "total: N problems, ... X ms, ..." and, for the whole corpus, "  SET: ..." per set.
      if [ "$part" = all ]; then
        awk -v c="$config" -v ok="$ok" '/^  [a-z]+: [0-9]+ problems/ { set = $1; sub(/:$/, "", set);
          for (i = 1; i <= NF; i++) if ($(i + 1) ~ /^ms,?$/) { printf "%s\t%s\t%s\t%s\n", set, c, $i, ok; break } }' "$log" >>"$results"
      else
        awk -v p="$part" -v c="$config" -v ok="$ok" '/^total: / {
          for (i = 1; i <= NF; i++) if ($(i + 1) ~ /^ms,?$/) { printf "%s\t%s\t%s\t%s\n", p, c, $i, ok; break } }' "$log" >>"$results"
      fi
      echo "round $round, $config, $part: $(grep '^total: ' "$log" || echo 'no total')" >&2
    done
  done
done

# The table: a row per part, a column per layout, the median of the rounds in seconds.
awk -F'\t' -v configs="$configs" '
  { key = $1 SUBSEP $2; n[key]++; ms[key, n[key]] = $3; if ($4 != "ok") bad[key] = 1; if (!($1 in seen)) { seen[$1] = 1; order[++parts] = $1 } }
  function median(key,    i, j, m, v, t) {
    m = n[key]; for (i = 1; i <= m; i++) v[i] = ms[key, i]
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return m % 2 ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
  }
  END {
    c = split(configs, column, " ")
    printf "%-8s", "part"; for (i = 1; i <= c; i++) printf " %10s", column[i]; printf "   (seconds)\n"
    for (p = 1; p <= parts; p++) {
      printf "%-8s", order[p]
      for (i = 1; i <= c; i++) {
        key = order[p] SUBSEP column[i]
        if (key in n) printf " %9.2f%s", median(key) / 1000, (key in bad ? "!" : " "); else printf " %10s", "-"
      }
      printf "\n"
    }
  }' "$results"
