#!/usr/bin/env python3
"""Composes the bare part of the regression corpus: three and four men, mates in 8 to 16.

    data/regression/make_bare.py [--solver PATH] [--jobs N] [--seed S] [--solve-seconds S]
                                 [--budget-seconds S] [--minutes M] [--verify-seconds S]

On a nearly empty board the search goes deep with few moves a node, and the cost of a node is
that of the candidate scoring and the register look-ups more than of the move generation. Random
positions of a few endgame types (king and rook or queen against the bare king; two bishops, a
queen against a minor piece, a rook or queen against a pawn) are set up from a fixed seed and
screened by Stockfish (bounded by nodes, one thread) for a mate in 9 to 16. Our exhaustive
single-threaded solve (solve_file --all, the real answer) gives the keys of the exact mate in n
and proves that no mate in n-1 exists, which makes two problems of one position: "#n" with its
keys and "#n-1" without a solution (a mate in 8 gives only the first). Every problem carries the
option NOGLOBREG: without precalculated data the solve searches, where the generated data of
three and four men would answer at once. Each problem is confirmed by data/verify_problems.sh
--all-keys: a four-man problem before it is taken (one Stockfish cannot confirm is left out), a
three-man one, which the retrograde analysis of three_men.py has confirmed (shortest mate and
every key), after composing, with more time; its row says "no" in the stockfish column when
Stockfish's search did not reach the exact length in that time. A mate that Stockfish sees and
our solve denies, or an answer of ours the analysis contradicts, goes to disagreements_bare.txt.
The part in this folder was made with
    make_bare.py --jobs 8 --solver COPY --solve-seconds 300 --budget-seconds 4000 --verify-seconds 6 --minutes 24
on a machine loaded several times over (COPY a copy of the base solve_file); the Stockfish pass
was run once more afterwards (a few of its runs had been cut short), and verify_bare.log holds
each problem's confirming run.

Only positions whose two solves end within --solve-seconds each are taken, and the whole part
stays within --budget-seconds of single-threaded solving. The problems go to bare.cp, their rows
(set "bare") to expected.tsv (the rows of the other files are kept), Stockfish's answers to
verify_bare.log. The positions depend only on the seed; the solves and verifications are bounded
by time, so a slower or busier machine may choose a few problems differently.

Needs Python 3 (standard library), Debian's stockfish (/usr/games/stockfish or $STOCKFISH) and a
built solve_file (default: build/solve_file of the source tree).
"""
import argparse
import concurrent.futures
import os
import random
import sys
import time

sys.dont_write_bytecode = True     # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_corpus import (ROOT, Stockfish, attacks, full_fen, in_order, king_distance,  # noqa: E402
                         name, placement, solve)
from make_dense import verify, write_part  # noqa: E402
from three_men import ThreeMen  # noqa: E402

FILE = "bare.cp"
OPTIONS = "NOGLOBREG"
# Positions wanted per endgame type (White's men, Black's men besides the kings).
QUOTAS = {("R", ""): 7, ("Q", ""): 2, ("BB", ""): 1, ("Q", "n"): 1}
LONGEST = 16
# The mate lengths tried of the three-man types (the oracle gives them exactly), a few more than
# the quota in case a solve runs out of time; the longest
# cost our solve far more than the budget of a problem allows.
THREE_MEN_LENGTHS = {"R": [9, 10, 11, 9, 10, 11, 12, 9, 10], "Q": [9, 10, 9]}


def random_position(rng, white, black):
    board = {}
    free = lambda: [s for s in range(64) if s not in board]
    black_king = rng.choice(free())
    board[black_king] = "k"
    board[rng.choice([s for s in free() if king_distance(s, black_king) >= 2])] = "K"
    for man in white + black:
        squares = [s for s in free() if man.upper() != "P" or 8 <= s < 56]
        if man == "B" and "B" in board.values():
            # The second bishop on the other colour: two of one colour cannot mate.
            first = next(s for s, m in board.items() if m == "B")
            squares = [s for s in squares if (s % 8 + s // 8) % 2 != (first % 8 + first // 8) % 2]
        board[rng.choice(squares)] = man
    white_king = next(s for s, m in board.items() if m == "K")
    if attacks(board, black_king, True) or attacks(board, white_king, False):
        return None
    return board


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--solver", default=os.path.join(ROOT, "build", "solve_file"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--seed", type=int, default=20261228)
    parser.add_argument("--solve-seconds", type=float, default=60)
    parser.add_argument("--budget-seconds", type=float, default=600)
    parser.add_argument("--verify-seconds", type=float, default=1)
    parser.add_argument("--minutes", type=float, default=0, help="stop composing after this time (0: never)")
    args = parser.parse_args()
    deadline = time.monotonic() + 60 * args.minutes if args.minutes else None
    solver = os.path.realpath(args.solver)

    rng = random.Random(args.seed)
    stockfish = Stockfish()
    taken = {kind: [] for kind in QUOTAS}   # kind -> [(n, (fen, keys, ms, nodes, found, log)), ...]
    disagreements = []
    seen = set()
    spent_ms = 0
    # Mates in 9 to 16 are rare among random positions: the wanted lengths are spread over them.
    lengths = {}

    def wanted(kind):
        return len({problem[1][0] for problem in taken[kind]}) < QUOTAS[kind]

    def confirmed(n, fen, keys):
        ok, log = verify(n, fen, keys, args.verify_seconds)
        if not ok:
            ok, log = verify(n, fen, keys, 6)
        return ok, log

    def work(fen, n, oracle_keys):
        """Our solves of #n and #n-1 and Stockfish's confirmations: a list of problems (n, solve,
        log) when both solves end in time, and a disagreement or None. oracle_keys: the keys the
        retrograde analysis gives (three men), None where Stockfish's length is only a bound and
        our solve goes down to the exact one."""
        mate = solve(solver, fen, n, args.solve_seconds, options=OPTIONS)
        if mate is None or mate[0].startswith("error"):
            return [], None
        if mate[0] != "mate":
            return [], (n, mate, "mate in %d" % n)
        while True:
            shorter = solve(solver, fen, n - 1, args.solve_seconds, options=OPTIONS)
            if shorter is None or shorter[0].startswith("error"):
                return [], None
            if shorter[0] == "nomate":
                break
            if oracle_keys is not None:
                return [], (n - 1, shorter, "no mate in %d" % (n - 1))
            n, mate = n - 1, shorter
            if n < 9:
                return [], None
        if oracle_keys is not None and sorted(mate[1]) != sorted(oracle_keys):
            return [], (n, mate, "mate in %d, keys %s" % (n, ",".join(sorted(oracle_keys))))
        if oracle_keys is not None:
            # The retrograde analysis has confirmed both; Stockfish confirms them at the end.
            return [(n, mate, None), (n - 1, shorter, None)], None
        ok, log = confirmed(n, fen, mate[1])
        if not ok:
            return [], None
        found = [(n, mate, log)]
        ok, log = confirmed(n - 1, fen, [])
        if not ok:
            return [], None
        found.append((n - 1, shorter, log))
        return found, None

    def three_men_candidates():
        for piece, lengths in THREE_MEN_LENGTHS.items():
            finder = ThreeMen(piece)
            print(f"the mate lengths of K{piece}K ...", file=sys.stderr, flush=True)
            table, black_lost = finder.mate_lengths()
            for n in lengths:
                # Not the king and the rook on their first squares: the solver would castle.
                choices = sorted(pos for pos, moves in table.items()
                                 if moves == n and not (pos[0] == 4 and pos[1] in (0, 7)))
                wk, p, bk = rng.choice(choices)
                board = {wk: "K", p: piece, bk: "k"}
                keys = [(f"K{name(wk)}-{name(w)}" if w != wk else f"{piece}{name(p)}-{name(q)}")
                        for w, q in finder.keys(black_lost, wk, p, bk, n)]
                yield 0, (piece, ""), board, full_fen(board), n, keys

    def candidates():
        yield from three_men_candidates()
        attempts = 0
        while any(wanted(kind) for kind in QUOTAS if kind[1] or len(kind[0]) > 1) and attempts < 200_000:
            if deadline and time.monotonic() > deadline:
                return
            attempts += 1
            kind = rng.choice([kind for kind in QUOTAS if wanted(kind) and (kind[1] or len(kind[0]) > 1)])
            board = random_position(rng, *kind)
            if board is None:
                continue
            fen = full_fen(board)
            if fen in seen:
                continue
            seen.add(fen)
            score, _ = stockfish.search(fen, "go nodes 2000000")
            if not score or score[0] != "mate" or not 9 <= score[1] <= LONGEST:
                continue
            # Not two positions of one type with the same length while others are free.
            if lengths.get((kind, score[1]), 0) >= 1 and rng.random() < 0.7:
                continue
            lengths[(kind, score[1])] = lengths.get((kind, score[1]), 0) + 1
            yield attempts, kind, board, fen, score[1], None

    pool = concurrent.futures.ThreadPoolExecutor(args.jobs)
    jobs = (((attempts, kind, board, fen, n), (fen, n, keys)) for attempts, kind, board, fen, n, keys in candidates())
    for (attempts, kind, board, fen, n), (found, disagreement) in in_order(pool, jobs, work, 2 * args.jobs):
        if disagreement:
            k, ours, other = disagreement
            if kind[0] in THREE_MEN_LENGTHS and not kind[1]:
                disagreements.append(f"{fen}\t#{k}\tours: {ours[0]} {','.join(sorted(ours[1]))}\tretrograde analysis: {other}")
            else:
                confirm, _ = stockfish.search(fen, "go nodes 5000000")
                if confirm and confirm[0] == "mate" and 0 < confirm[1] <= k:
                    disagreements.append(f"{fen}\t#{k}\tours: {ours[0]}\tstockfish: mate {confirm[1]}")
        ms = sum(result[2] for _, result, _ in found)
        if found and wanted(kind) and spent_ms + ms <= 1000 * args.budget_seconds:
            for k, (verdict, keys, ms_one, nodes), log in found:
                taken[kind].append((k, (fen, keys, ms_one, nodes, set(), log)))
            spent_ms += ms
        print(f"{attempts} tried: " + " ".join(f"K{w}K{b}:{len(t)}" for (w, b), t in taken.items()) +
              f" {spent_ms} ms  [#{n} {placement(board)}{' taken' if found else ''}]", file=sys.stderr, flush=True)
    stockfish.close()
    pool.shutdown()
    # Each position's mate, then its problem without a solution; the types in the order above.
    problems = [problem for kind in QUOTAS for problem in taken[kind]]
    # Stockfish's confirmation of the problems the retrograde analysis confirmed, all at once:
    # its search for the exact length of a long mate of few men needs far more time than a quick
    # pass gives.
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as verifiers:
        runs = {i: verifiers.submit(verify, n, problem[0], problem[1], 6)
                for i, (n, problem) in enumerate(problems) if problem[5] is None}
        for i, run in runs.items():
            ok, log = run.result()
            n, (fen, keys, ms, nodes, found, _) = problems[i]
            problems[i] = (n, (fen, keys, ms, nodes, found, log if ok else "# not confirmed by Stockfish:\n" + log))
    write_part(FILE, "bare", problems, disagreements, OPTIONS)


if __name__ == "__main__":
    sys.exit(main())
