#!/usr/bin/env python3
"""Composes the deep part of the regression corpus: direct mates in 8 with pawns and pieces.

    data/regression/make_deep.py [--solver PATH] [--jobs N] [--seed S] [--solve-seconds S]
                                 [--budget-seconds S] [--minutes M] [--cache FILE]
                                 [--verify-seconds S]

The problems of n2.cp ... n7.cp and dense.cp end within seven moves, so the parts of the reply
filter that only run with many plies left are never solved by scripts/regression.sh. Random
positions with a few pieces and pawns on each side are set up from a fixed seed; Stockfish
screens them (bounded by nodes, one thread) and its mating line is followed down to the position
that mates in 8 (or in 9). Our exhaustive single-threaded solve (solve_file --all, the real
answer) gives the keys of #8 and proves that no mate in 7 exists, which makes an exact "#8"
problem; a position Stockfish mates in 9 gives a "#8" without a solution when our solve proves
none. Each problem is confirmed by data/verify_problems.sh --all-keys (every key mates in 8, no
other first move does, no shorter mate; for a problem without a solution, no mate found) before
it is taken; a problem Stockfish cannot confirm is left out.

Only problems our solve of #8 finishes within --solve-seconds are taken, and the whole part stays
within --budget-seconds of single-threaded solving. The problems go to n8.cp, their rows (set
"deep") to expected.tsv (the rows of the other files are kept), Stockfish's answers to
verify_deep.log, positions where our solver and Stockfish disagree to disagreements_deep.txt.
Solves and verifications are bounded by time, so a slower or busier machine may choose a few
problems differently. No deep part is in this folder yet: two runs on a machine loaded about
three times over (seed 20261219 for 14 minutes with --jobs 3, seed 7 for 5 minutes with --jobs 4,
--solver build-test/solve_file) found no position whose #8 our solve finishes within 40 s and
that has no mate in 7; Stockfish's bounded mates in 8 and 9 there were mostly mates in 7 or
shorter. A longer run on a quieter machine (--minutes 60) is the way to fill it.

Needs Python 3 (standard library), Debian's stockfish (/usr/games/stockfish or $STOCKFISH) and a
built solve_file (default: build/solve_file of the source tree).
"""
import argparse
import concurrent.futures
import os
import random
import re
import sys
import time

sys.dont_write_bytecode = True     # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_corpus import (HERE, ROOT, SolveCache, Stockfish, attacks, castling_field, features,  # noqa: E402
                         full_fen, in_order, king_distance, make_move, placement, problem_text,
                         write_disagreements)
from make_dense import verify, write_part  # noqa: E402

FILE = "n8.cp"
# Problems wanted: (mates in 8, #8 without a solution).
QUOTAS = (4, 1)
# White's and Black's men besides the kings: a pawn on each side as a rule, so that pawn moves,
# promotions and captures are among the replies.
# No white queen: its many quiet moves that mate in time make problems of dozens of keys.
WHITE_MEN = ["RBP", "RNP", "RPP", "BNP", "BBP", "RRP", "RBPP", "RNPP", "BNPP"]
BLACK_MEN = ["p", "pp", "pn", "pb", "ppp", "ppn", "ppb"]


def random_position(rng):
    board = {}
    free = lambda: [s for s in range(64) if s not in board]
    black_king = rng.choice(free())
    board[black_king] = "k"
    board[rng.choice([s for s in free() if king_distance(s, black_king) >= 2])] = "K"
    for man in rng.choice(WHITE_MEN) + rng.choice(BLACK_MEN):
        board[rng.choice([s for s in free() if man.upper() != "P" or 8 <= s < 56])] = man
    white_king = next(s for s, m in board.items() if m == "K")
    if attacks(board, black_king, True) or attacks(board, white_king, False):
        return None
    return board


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--solver", default=os.path.join(ROOT, "build", "solve_file"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--seed", type=int, default=20261219)
    parser.add_argument("--solve-seconds", type=float, default=40)
    parser.add_argument("--budget-seconds", type=float, default=110)
    parser.add_argument("--verify-seconds", type=float, default=2)
    parser.add_argument("--minutes", type=float, default=0, help="stop composing after this time (0: never)")
    parser.add_argument("--cache", default="", help="file of solves kept between runs")
    args = parser.parse_args()
    cache = SolveCache(args.cache)
    deadline = time.monotonic() + 60 * args.minutes if args.minutes else None
    solver = os.path.realpath(args.solver)

    rng = random.Random(args.seed)
    stockfish = Stockfish()
    taken = ([], [])      # (mates, no-mates): [(fen, keys, ms, nodes, found, log)]
    disagreements = []
    seen = set()
    spent_ms = 0

    def wanted(mate):
        return len(taken[0 if mate else 1]) < QUOTAS[0 if mate else 1]

    def confirmed(fen, keys):
        ok, log = verify(8, fen, keys, args.verify_seconds)
        if not ok:
            # Stockfish's time may run out with many first moves: once more, alone, with more time.
            ok, log = verify(8, fen, keys, 8)
        return ok, log

    def work(fen, n):
        """Our solves and Stockfish's confirmation of the #8 the position gives:
        ("mate" or "nomate", solve, log), or a disagreement."""
        eight = cache.solve(solver, fen, 8, args.solve_seconds)
        if eight is None or eight[0].startswith("error"):
            return None, None
        if n == 9 and eight[0] == "nomate":
            ok, log = confirmed(fen, [])
            return (("nomate", eight, log) if ok else None), None
        # Stockfish's mate in 9 may be a mate in 8 it missed: a mate problem when it is exact.
        if eight[0] != "mate":
            return None, eight
        # The exact length: no mate in 7.
        seven = cache.solve(solver, fen, 7, 3 * args.solve_seconds)
        if seven is None or seven[0] != "nomate":
            return None, None
        ok, log = confirmed(fen, eight[1])
        return (("mate", eight, log) if ok else None), None

    def candidates():
        attempts = 0
        while (wanted(True) or wanted(False)) and attempts < 400_000:
            if deadline and time.monotonic() > deadline:
                return
            attempts += 1
            board = random_position(rng)
            if board is None:
                continue
            fen = full_fen(board)
            if fen in seen:
                continue
            seen.add(fen)
            score, _, pv = stockfish.search_line(fen, "go nodes 200000")
            if not score or score[0] != "mate" or not 8 <= score[1] <= 14:
                continue
            # Down Stockfish's mating line to the mate in 8 (and the mate in 9 before it).
            k = score[1]
            for i in range(0, len(pv) - 1, 2):
                if k in (8, 9) and (wanted(k == 8) or k == 9 and wanted(True)):
                    line_fen = full_fen(board)
                    if line_fen not in seen or i == 0:
                        seen.add(line_fen)
                        # Without castling rights (the problem files state none), and no shorter
                        # mate that a longer look of Stockfish finds.
                        if castling_field(board) == "-":
                            shorter, _ = stockfish.search(line_fen, f"go mate {k - 1} nodes 400000")
                            if not shorter or shorter[0] != "mate":
                                yield attempts, board, line_fen, k
                if k == 8:
                    break
                board = make_move(make_move(board, pv[i]), pv[i + 1])
                k -= 1

    pool = concurrent.futures.ThreadPoolExecutor(args.jobs)
    jobs = (((attempts, board, fen, n), (placement(board), n)) for attempts, board, fen, n in candidates())
    for (attempts, board, fen, n), (found, disagreement) in in_order(pool, jobs, work, 2 * args.jobs):
        if disagreement:
            # Stockfish shows a mate in 8 that our exhaustive solve does not find.
            confirm, _ = stockfish.search(fen, "go mate 8 nodes 5000000")
            if confirm and confirm[0] == "mate" and 0 < confirm[1] <= 8:
                disagreements.append(f"{fen}\t#8\tours: {disagreement[0]}\tstockfish: mate {confirm[1]}")
        if found:
            verdict, (_, keys, ms, nodes), log = found
            mate = verdict == "mate"
            if wanted(mate) and spent_ms + ms <= 1000 * args.budget_seconds:
                taken[0 if mate else 1].append((placement(board), keys, ms, nodes,
                                                features(board, keys) if mate else set(), log))
                spent_ms += ms
        print(f"{attempts} tried: #8:{len(taken[0])}/{len(taken[1])} {spent_ms} ms  [#{n} {placement(board)}]",
              file=sys.stderr, flush=True)
    stockfish.close()
    pool.shutdown()
    write_deep(taken, disagreements)


def write_deep(taken, disagreements):
    write_part(FILE, "deep", [(8, problem) for problem in taken[0] + taken[1]], disagreements)


if __name__ == "__main__":
    main()
