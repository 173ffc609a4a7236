#!/usr/bin/env bash
# Checks the direct mates of the problem files against Stockfish: each position must be a mate
# in exactly the stated number of moves, and each recorded key must keep it one.
#
#   data/verify_problems.sh [--all-keys] [file.cp ...]
#
# Without files it checks sample_problems.cp and myChessProblems.cp beside it. --all-keys also
# tries every other legal first move and fails when one of them mates in time too (a key the
# file does not record). A problem that records no answer states that there is no mate in its
# number of moves: Stockfish must find none. STOCKFISH names the engine (default
# /usr/games/stockfish, Debian's package "stockfish"); VERIFY_SECONDS (default 10, fractions
# allowed) bounds the searches that cannot end by themselves; the searches that end when they
# find the mate get a few times as long.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
stockfish=${STOCKFISH:-/usr/games/stockfish}
limit=${VERIFY_SECONDS:-10}
[[ $limit =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "VERIFY_SECONDS must be a number of seconds" >&2; exit 2; }
# The limit in milliseconds, the unit the searches count in.
limit=$(awk -v s="$limit" 'BEGIN { printf "%d", s * 1000 }')
all_keys=0
files=()
for arg in "$@"; do
  case $arg in
    --all-keys) all_keys=1 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) files+=("$arg") ;;
  esac
done
[ ${#files[@]} -gt 0 ] || files=("$here/sample_problems.cp" "$here/myChessProblems.cp")
[ -x "$stockfish" ] || { echo "no Stockfish at $stockfish (apt-get install stockfish)" >&2; exit 2; }

# One line per problem: file|number|moves|placement|keys. Selfmates and problems without a
# stipulation are listed with moves 0 and skipped.
list_problems() {
  awk -v file="$1" '
    function flush() { if (number != "") print file "|" number "|" moves "|" fen "|" keys; number = "" }
    /^[0-9]+[ \t]/ && !inbody {
      flush(); number = $1; moves = 0; fen = ""; keys = ""
      if ($2 ~ /^#[0-9]+$/) moves = substr($2, 2) + 0
      else if ($2 == "#" && $3 ~ /^[0-9]+$/) moves = $3 + 0
      next
    }
    /^[ \t]*\{/ { inbody = 1 }
    inbody && /^[ \t]*FEN:/ { sub(/^[ \t]*FEN:[ \t]*/, ""); sub(/[ \t\r]*$/, ""); fen = $0 }
    inbody && /^[ \t]*(Answer|Solution|A)[ \t]*:/ {
      line = $0; sub(/^[^:]*:/, "", line); sub(/\}.*/, "", line); gsub(/[,\r]/, " ", line)
      n = split(line, parts, /[ \t]+/)
      for (i = 1; i <= n; i++) if (parts[i] != "") keys = keys (keys == "" ? "" : " ") parts[i]
    }
    /\}/ && inbody { inbody = 0 }
    END { flush() }
  ' "$1"
}

# The castlings the solver allows: king and rook on their first fields.
castling_field() {
  awk -v placement="$1" 'BEGIN {
    n = split(placement, ranks, "/"); board = ""
    for (r = 1; r <= n; r++) {
      row = ranks[r]; line = ""
      for (i = 1; i <= length(row); i++) {
        c = substr(row, i, 1)
        if (c ~ /[1-8]/) line = line substr("........", 1, c + 0); else line = line c
      }
      board = board line
    }
    # board holds rank 8 first: a8 is character 1, a1 character 57.
    out = ""
    if (substr(board, 61, 1) == "K" && substr(board, 64, 1) == "R") out = out "K"
    if (substr(board, 61, 1) == "K" && substr(board, 57, 1) == "R") out = out "Q"
    if (substr(board, 5, 1) == "k" && substr(board, 8, 1) == "r") out = out "k"
    if (substr(board, 5, 1) == "k" && substr(board, 1, 1) == "r") out = out "q"
    print (out == "" ? "-" : out)
  }'
}

# A move of the problem file (Qd1-d5, d5:e6, e7-e8Q, 0-0) in the engine notation (d1d5).
to_uci() {
  local move=$1
  case $move in
    0-0) echo e1g1; return ;;
    0-0-0) echo e1c1; return ;;
  esac
  if [[ $move =~ ^[KQRBNPHWGS]?([a-h][1-8])[-:]([a-h][1-8])([QRBNHWGS]?)$ ]]; then
    local promotion=${BASH_REMATCH[3]}
    promotion=$(echo "$promotion" | tr 'QRBNHWGS' 'qrbnqrbn')
    echo "${BASH_REMATCH[1]}${BASH_REMATCH[2]}$promotion"
  else
    echo "?"
  fi
}

coproc SF { "$stockfish"; }
send() { printf '%s\n' "$*" >&"${SF[1]}"; }
now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }
receive() { # receive SECONDS: one line into $line; status 1 on a time-out, exit when the engine is gone
  local status
  IFS= read -r -t "$1" -u "${SF[0]}" line; status=$?
  if [ $status -gt 128 ]; then return 1; fi
  if [ $status -ne 0 ]; then echo "Stockfish ended unexpectedly" >&2; exit 2; fi
  line=${line%$'\r'}
  return 0
}
sync_engine() { send isready; while receive 60 || { echo "Stockfish does not answer" >&2; exit 2; }; do [ "$line" = readyok ] && break; done; }
# search POSITION GO-COMMAND MILLISECONDS: the score of the last full-width line ("mate 3",
# "cp 120" or ""), the search stopped after that time (searches for a mate end by themselves).
search() {
  local start stopped=0
  start=$(now_ms)
  score=""
  send ucinewgame; send "$1"; sync_engine; send "$2"
  while :; do
    if receive 0.05; then
      case $line in
        bestmove*) break ;;
        info*" score "*)
          if [[ $line != *bound* && $line =~ \ score\ (mate|cp)\ (-?[0-9]+) ]]; then
            score="${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
          fi ;;
      esac
    fi
    if [ $stopped -eq 0 ] && [ $(($(now_ms) - start)) -ge "$3" ]; then send stop; stopped=1; fi
  done
}
legal_moves() {
  moves_list=()
  send "$1"; send "go perft 1"
  while receive 60 || { echo "Stockfish does not answer" >&2; exit 2; }; do
    case $line in
      "Nodes searched"*) break ;;
      [a-h][1-8][a-h][1-8]*:*) moves_list+=("${line%%:*}") ;;
    esac
  done
}

send uci
while receive 60 || { echo "Stockfish does not answer" >&2; exit 2; }; do [ "$line" = uciok ] && break; done
# One thread: a search that ends by itself at the depth limit then gives the same answer on
# every run, where several threads could now and then end it without the mate.
send "setoption name Threads value 1"
send "setoption name Hash value 256"
sync_engine

passed=0
failed=0
skipped=0
for file in "${files[@]}"; do
  [ -r "$file" ] || { echo "cannot read $file" >&2; failed=$((failed + 1)); continue; }
  while IFS='|' read -r _ number n placement keys; do
    name="$(basename "$file") problem $number"
    if [ "$n" -eq 0 ] || [ -z "$placement" ]; then
      echo "SKIP $name: not a direct mate given by FEN"; skipped=$((skipped + 1)); continue
    fi
    fen="$placement w $(castling_field "$placement") - 0 1"
    start="position fen $fen"
    problems=()

    if [ -z "$keys" ]; then
      # No answer recorded: the position has no mate in n.
      search "$start" "go mate $n" $((limit * 6))
      if [[ $score =~ ^mate\ ([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -gt 0 ] && [ "${BASH_REMATCH[1]}" -le "$n" ]; then
        echo "FAIL $name ($fen):"
        echo "       no answer recorded, but Stockfish finds a mate in ${BASH_REMATCH[1]}"
        failed=$((failed + 1))
      else
        echo "OK   $name: no mate in $n"
        passed=$((passed + 1))
      fi
      continue
    fi

    search "$start" "go mate $n" $((limit * 6))
    [ "$score" = "mate $n" ] || problems+=("go mate $n gives '$score', not 'mate $n'")
    if [ "$n" -gt 1 ]; then
      search "$start" "go mate $((n - 1))" "$limit"
      # The search reports the mate in n it keeps finding; only a shorter one stops it.
      if [[ $score =~ ^mate\ ([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -gt 0 ] && [ "${BASH_REMATCH[1]}" -lt "$n" ]; then
        problems+=("a mate in ${BASH_REMATCH[1]} exists")
      fi
    fi

    legal_moves "$start"
    uci_keys=()
    for key in $keys; do
      uci=$(to_uci "$key")
      uci_keys+=("$uci")
      if [[ " ${moves_list[*]} " != *" $uci "* ]]; then problems+=("key $key is no legal move"); continue; fi
      # From Black's side after the key: Black is mated in n-1.
      if [ "$n" -eq 1 ]; then
        search "$start moves $uci" "go depth 1" "$limit"
        [ "$score" = "mate 0" ] || problems+=("$key does not mate ('$score')")
      else
        search "$start moves $uci" "go mate $((n - 1))" "$limit"
        [ "$score" = "mate -$((n - 1))" ] || problems+=("after $key Stockfish gives '$score', not 'mate -$((n - 1))'")
      fi
      search "$start" "go mate $n searchmoves $uci" $((limit * 3))
      [ "$score" = "mate $n" ] || problems+=("go mate $n with the key $key alone gives '$score'")
    done

    if [ $all_keys -eq 1 ]; then
      for move in "${moves_list[@]}"; do
        [[ " ${uci_keys[*]} " == *" $move "* ]] && continue
        search "$start" "go mate $n searchmoves $move" "$limit"
        if [[ $score =~ ^mate\ ([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -gt 0 ] && [ "${BASH_REMATCH[1]}" -le "$n" ]; then
          problems+=("$move also mates in ${BASH_REMATCH[1]}")
        fi
      done
    fi

    if [ ${#problems[@]} -eq 0 ]; then
      echo "OK   $name: mate in $n, key $keys"
      passed=$((passed + 1))
    else
      echo "FAIL $name ($fen):"
      printf '       %s\n' "${problems[@]}"
      failed=$((failed + 1))
    fi
  done < <(list_problems "$file")
done

send quit
wait "$SF_PID" 2>/dev/null
[ $skipped -eq 0 ] || echo "($skipped skipped)"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
