#!/usr/bin/env python3
"""Composes the FindForcedMate part of the regression corpus: mates in 6 to 8 that run the template.

    data/regression/make_ffm.py [--solver PATH] [--jobs N] [--seed S] [--solve-seconds S]
                                [--budget-seconds S] [--minutes M] [--verify-seconds S]

The heuristic selection chooses FindForcedMate (White limited to checks and mate threats) only
with 11 plies or more, black figures that can move and a black king whose flights near the mate
are few; none of the other parts reaches it. Random attacking positions are set up from a fixed
seed: the black king on its back rank behind a few pawns, black figures around it, a white queen
with rooks, minor pieces and pawns. Stockfish screens them (bounded by nodes, one thread) and its
mating line is followed down to the positions that mate in 8, 7 and 6. Around each position taken,
its neighbours (one man less, or the white king a step away) are screened first: they share its
attack and run the template far more often than new random positions. Our exhaustive
single-threaded solve (solve_file --all --ffm-count, the real answer) gives the keys of the mate
in n, proves that no mate in n-1 exists and counts the root moves a FindForcedMate root loop
decided; only problems where that count is not 0 are taken (a position whose first solve has
none is not solved again): "#n" with its keys and, when n-1 is 6 or more and its solve ran the
template too, "#n-1" without a solution. Each problem is
confirmed by data/verify_problems.sh --all-keys (every key mates in n, every other first move
does not, no shorter mate; for a problem without a solution, no mate found) before it is taken;
a problem Stockfish cannot confirm is left out, and a mate that Stockfish sees and our solve
denies goes to disagreements_ffm.txt.

The part stays within --budget-seconds of single-threaded solving. The problems go to ffm.cp,
their rows (set "ffm") to expected.tsv (the rows of the other files are kept), Stockfish's
answers to verify_ffm.log. Solves and verifications are bounded by time, so a slower or busier
machine may choose a few problems differently. The part in this folder was made with
    make_ffm.py --jobs 8 --solver COPY --minutes 13
on a machine loaded about twice over, COPY a copy of build-test/solve_file (a build that relinks
the solver under a running composer makes it fail).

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
from make_corpus import (ROOT, Stockfish, attacks, castling_field, features, full_fen,  # noqa: E402
                         in_order, king_distance, make_move, placement, solve)
from make_dense import verify, write_part  # noqa: E402

FILE = "ffm.cp"
# Problems wanted per stipulation: (mates, problems without a solution).
QUOTAS = {6: (8, 3), 7: (6, 2), 8: (4, 1)}


def random_position(rng):
    board = {}
    # The black king on its back rank, a pawn shelter in front of it.
    king_file = rng.randrange(8)
    board[56 + king_file] = "k"
    for f in range(max(0, king_file - 1), min(8, king_file + 2)):
        if rng.random() < 0.7:
            board[(48 if rng.random() < 0.7 else 40) + f] = "p"
    white_king = rng.choice([s for s in range(16) if s not in board])
    board[white_king] = "K"
    white_men = "Q" + "".join(rng.sample("RRBBNN", rng.randint(2, 4))) + "P" * rng.randint(2, 5)
    black_men = "".join(rng.sample("qrrbbnn", rng.randint(3, 6))) + "p" * rng.randint(1, 4)
    free = lambda: [s for s in range(64) if s not in board]
    for man in white_men:
        # White's pieces come forward to attack; its pawns stay in their half.
        squares = [s for s in free() if (16 <= s < 40 if man == "P" else s >= 16)]
        board[rng.choice(squares)] = man
    for man in black_men:
        squares = [s for s in free() if (24 <= s < 56 if man == "p" else s >= 32)]
        board[rng.choice(squares)] = man
    black_king = 56 + king_file
    if king_distance(black_king, white_king) < 2 or attacks(board, black_king, True) or attacks(board, white_king, False):
        return None
    return board


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--solver", default=os.path.join(ROOT, "build", "solve_file"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--seed", type=int, default=20261220)
    parser.add_argument("--solve-seconds", type=float, default=8)
    parser.add_argument("--budget-seconds", type=float, default=60)
    parser.add_argument("--verify-seconds", type=float, default=1)
    parser.add_argument("--minutes", type=float, default=0, help="stop composing after this time (0: never)")
    args = parser.parse_args()
    deadline = time.monotonic() + 60 * args.minutes if args.minutes else None
    solver = os.path.realpath(args.solver)

    rng = random.Random(args.seed)
    stockfish = Stockfish()
    taken = {n: ([], []) for n in QUOTAS}     # n -> (mates, no-mates): [(fen, keys, ms, nodes, found, log)]
    disagreements = []
    seen = set()
    spent_ms = 0

    def wanted(n, mate):
        return n in QUOTAS and len(taken[n][0 if mate else 1]) < QUOTAS[n][0 if mate else 1]

    def anything_wanted():
        return any(wanted(n, m) for n in QUOTAS for m in (True, False))

    def confirmed(n, fen, keys):
        ok, log = verify(n, fen, keys, args.verify_seconds)
        if not ok:
            # Stockfish's time may run out on many men: once more, alone, with far more time.
            ok, log = verify(n, fen, keys, 6)
        return ok, log

    def work(fen, n):
        """Our solves and Stockfish's confirmations of the problems one position gives, each
        with its FindForcedMate count: ("mate", m, solve, log) and/or ("nomate", m-1, solve, log),
        or a disagreement."""
        found = []
        mate = solve(solver, fen, n, args.solve_seconds, ffm_count=True)
        if mate is None or mate[0].startswith("error"):
            return found, None
        if mate[0] != "mate":
            return found, (n, mate)
        # Most positions never reach the template: no second solve for them.
        if mate[4] == 0:
            return found, None
        # Down to the exact length: Stockfish's line need not be the shortest.
        shorter = solve(solver, fen, n - 1, args.solve_seconds, ffm_count=True)
        while shorter is not None and shorter[0] == "mate":
            n, mate = n - 1, shorter
            if n < 6:
                return found, None
            shorter = solve(solver, fen, n - 1, args.solve_seconds, ffm_count=True)
        if shorter is None or shorter[0].startswith("error"):
            return found, None
        if wanted(n, True) and mate[4] > 0:
            ok, log = confirmed(n, fen, mate[1])
            if ok:
                found.append(("mate", n, mate, log))
        if n - 1 >= 6 and wanted(n - 1, False) and shorter[4] > 0:
            ok, log = confirmed(n - 1, fen, [])
            if ok:
                found.append(("nomate", n - 1, shorter, log))
        return found, None

    # Positions next to a taken one (a man less, the white king a step away) share its attack
    # and so often run the template too: they are tried before new random ones.
    near = []

    def neighbours(board):
        boards = [{s: m for s, m in board.items() if s != square} for square, man in board.items() if man not in "Kk"]
        king = next(s for s, m in board.items() if m == "K")
        for step in (-9, -8, -7, -1, 1, 7, 8, 9):
            to = king + step
            if 0 <= to < 64 and to not in board and abs(to % 8 - king % 8) <= 1:
                moved = dict(board)
                moved[to] = moved.pop(king)
                boards.append(moved)
        black_king = next(s for s, m in board.items() if m == "k")
        white_king = lambda b: next(s for s, m in b.items() if m == "K")
        return [b for b in boards if king_distance(black_king, white_king(b)) >= 2 and castling_field(b) == "-" and
                not attacks(b, black_king, True) and not attacks(b, white_king(b), False)]

    def candidates():
        attempts = 0
        while anything_wanted() and attempts < 400_000:
            if deadline and time.monotonic() > deadline:
                return
            while near:
                board = near.pop(0)
                fen = full_fen(board)
                if fen in seen:
                    continue
                seen.add(fen)
                score, _ = stockfish.search(fen, "go nodes 150000")
                if score and score[0] == "mate" and score[1] in QUOTAS and (wanted(score[1], True) or
                                                                             wanted(score[1] - 1, False)):
                    yield attempts, board, fen, score[1]
            attempts += 1
            board = random_position(rng)
            if board is None:
                continue
            fen = full_fen(board)
            if fen in seen:
                continue
            seen.add(fen)
            score, _, pv = stockfish.search_line(fen, "go nodes 150000")
            if not score or score[0] != "mate" or not 6 <= score[1] <= 12:
                continue
            # Down Stockfish's mating line to the mates in 8, 7 and 6.
            k = score[1]
            for i in range(0, len(pv) - 1, 2):
                if k < 6:
                    break
                line_fen = full_fen(board)
                # Without castling rights, as in the deep part: the line may have moved a king
                # or a rook and brought it back.
                if (k in QUOTAS and (wanted(k, True) or wanted(k - 1, False)) and (i == 0 or line_fen not in seen)
                        and castling_field(board) == "-"):
                    seen.add(line_fen)
                    yield attempts, board, line_fen, k
                board = make_move(make_move(board, pv[i]), pv[i + 1])
                k -= 1

    # Results are taken in the order the candidates were made.
    pool = concurrent.futures.ThreadPoolExecutor(args.jobs)
    jobs = (((attempts, board, fen, n), (fen, n)) for attempts, board, fen, n in candidates())
    for (attempts, board, fen, n), (found, disagreement) in in_order(pool, jobs, work, 2 * args.jobs):
        if disagreement:
            # Stockfish shows a mate in n that our exhaustive solve does not find.
            k, ours = disagreement
            confirm, _ = stockfish.search(fen, f"go mate {k} nodes 5000000")
            if confirm and confirm[0] == "mate" and 0 < confirm[1] <= k:
                disagreements.append(f"{fen}\t#{k}\tours: {ours[0]}\tstockfish: mate {confirm[1]}")
        for verdict, k, (_, keys, ms, nodes, calls), log in found:
            mate = verdict == "mate"
            if not wanted(k, mate) or spent_ms + ms > 1000 * args.budget_seconds:
                continue
            taken[k][0 if mate else 1].append((placement(board), keys, ms, nodes,
                                               features(board, keys) if mate else set(), log))
            spent_ms += ms
            near.extend(neighbours(board))
            print(f"  taken #{k} {verdict} {placement(board)} {ms} ms, {calls} FindForcedMate root moves",
                  file=sys.stderr, flush=True)
        print(f"{attempts} tried: " + " ".join(f"#{k}:{len(m)}/{len(x)}" for k, (m, x) in taken.items()) +
              f" {spent_ms} ms  [#{n} {placement(board)}]", file=sys.stderr, flush=True)
    stockfish.close()
    pool.shutdown()
    write_part(FILE, "ffm", [(n, problem) for n, (mates, nomates) in taken.items() for problem in mates + nomates],
               disagreements)


if __name__ == "__main__":
    main()
