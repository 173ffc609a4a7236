#!/usr/bin/env python3
"""Composes the full part of the regression corpus: game positions with 20 to 32 men, #3 to #6.

    data/regression/make_full.py [--solver PATH] [--jobs N] [--seed S] [--solve-seconds S]
                                 [--budget-seconds S] [--minutes M] [--cache FILE]
                                 [--verify-seconds S]
    data/regression/make_full.py --ten [--seed S] [--minutes M]

The other parts are set up men by men and rarely hold more than 20 of them; a full board, where
every node has many moves to generate, order and take back, is what a game gives. Games are
played from the start position by Stockfish on one thread at a small depth, now and then with a
random move in place of its choice, so that one side goes wrong and a mate comes on a board
still full. Every position of a game with White to move, 20 to 32 men and neither king in check
is screened by Stockfish (bounded by nodes, one thread): a mate in 3 to 6 it sees makes a
candidate. Our exhaustive single-threaded solve (solve_file --all, the real answer) gives the
keys of the exact mate in n and proves that no mate in n-1 exists, which makes a "#n" problem
with its keys and, from n = 4 on, a "#n-1" problem without a solution; a position whose
Stockfish score is a clear win without a mate in its reach gives a "#3" or "#4" without a
solution when our solve proves none in time. Each problem is confirmed by
data/verify_problems.sh --all-keys before it is taken; a problem Stockfish cannot confirm is
left out, and a mate that Stockfish sees and our solve denies goes to disagreements_full.txt.

Only problems our solve finishes within --solve-seconds are taken, and the whole part stays
within --budget-seconds of single-threaded solving. The problems go to full.cp, their rows (set
"full") to expected.tsv (the rows of the other files are kept), Stockfish's answers to
verify_full.log. The games depend only on the seed; the solves and verifications are bounded by
time, so a slower or busier machine may choose a few problems differently.

--ten looks for a long problem instead, for measuring the all-keys solve by hand (it is no part
of the corpus: its solve takes far longer than any part's): a game position with 20 or more men
that Stockfish mates in exactly 10 (a mate in 10 from a deep search, none in 9 from a second),
reached along Stockfish's mating line from a longer mate. It prints the position as a problem
to standard output. full10.cp in this folder is what --ten --seed 8 found (game 5, ply 38).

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
from make_corpus import (ROOT, SolveCache, Stockfish, features, full_fen,  # noqa: E402
                         in_order, make_move, placement, problem_text)
from make_dense import verify, write_part  # noqa: E402

FILE = "full.cp"
MIN_MEN, MAX_MEN = 20, 32
# Problems wanted per stipulation: (mates, problems without a solution).
QUOTAS = {3: (4, 2), 4: (3, 2), 5: (2, 2), 6: (1, 1)}
# A position Stockfish rates at least this much for White, without a mate it sees, is tried as
# a problem without a solution.
CLEAR_WIN = 500
GAME_PLIES = 160


def board_of(fen):
    """The men of a FEN's placement by square (a1 = 0)."""
    board = {}
    for r, row in enumerate(fen.split()[0].split("/")):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            else:
                board[(7 - r) * 8 + f] = c
                f += 1
    return board


class GameEngine(Stockfish):
    """The Stockfish that plays the games: the position after a list of moves, its legal moves."""

    def position(self, moves):
        self.send("position startpos moves " + " ".join(moves) if moves else "position startpos")

    def legal_moves(self, moves):
        self.position(moves)
        self.send("go perft 1")
        found = []
        for line in self.process.stdout:
            if line.startswith("Nodes searched"):
                return found
            if ":" in line and len(line.split(":")[0]) in (4, 5):
                found.append(line.split(":")[0])
        raise RuntimeError("Stockfish ended")

    def fen_and_check(self, moves):
        self.position(moves)
        self.send("d")
        fen, checkers = None, ""
        for line in self.process.stdout:
            if line.startswith("Fen: "):
                fen = line[5:].strip()
            elif line.startswith("Checkers:"):
                checkers = line[9:].strip()
                return fen, checkers != ""
        raise RuntimeError("Stockfish ended")

    def best_move(self, moves, depth):
        self.send("ucinewgame")
        self.position(moves)
        self.send("isready")
        self.wait_for("readyok")
        self.send(f"go depth {depth}")
        line = self.wait_for("bestmove")
        move = line.split()[1]
        return None if move == "(none)" else move


def game_positions(rng, engine, plies=GAME_PLIES, blunders=(0.10, 0.22)):
    """The positions of one game with White to move: (ply, fen, board). blunders: how often
    White and Black play a random move."""
    moves = []
    for ply in range(plies):
        legal = engine.legal_moves(moves)
        if not legal:
            return
        if ply % 2 == 0 and ply >= 16:
            fen, in_check = engine.fen_and_check(moves)
            board = board_of(fen)
            if MIN_MEN <= len(board) <= MAX_MEN and not in_check:
                yield ply, fen, board
        # Mostly the engine's choice at a small depth; now and then a random move, Black's more
        # often, so that White gets the attack.
        blunder = blunders[ply % 2]
        move = rng.choice(legal) if rng.random() < blunder else engine.best_move(moves, rng.randint(1, 4))
        if move is None:
            return
        moves.append(move)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--solver", default=os.path.join(ROOT, "build", "solve_file"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--seed", type=int, default=20261228)
    parser.add_argument("--solve-seconds", type=float, default=40)
    parser.add_argument("--budget-seconds", type=float, default=300)
    parser.add_argument("--verify-seconds", type=float, default=1)
    parser.add_argument("--minutes", type=float, default=0, help="stop composing after this time (0: never)")
    parser.add_argument("--cache", default="", help="file of solves kept between runs")
    parser.add_argument("--ten", action="store_true", help="look for a game position that mates in 10")
    args = parser.parse_args()
    deadline = time.monotonic() + 60 * args.minutes if args.minutes else None
    if args.ten:
        return find_ten(args.seed, deadline)
    cache = SolveCache(args.cache)
    solver = os.path.realpath(args.solver)

    rng = random.Random(args.seed)
    engine = GameEngine()
    stockfish = Stockfish()
    taken = {n: ([], []) for n in QUOTAS}     # n -> (mates, no-mates): [(fen, keys, ms, nodes, found, log)]
    disagreements = []
    seen = set()
    spent_ms = 0

    def wanted(n, mate):
        return n in QUOTAS and len(taken[n][0 if mate else 1]) < QUOTAS[n][0 if mate else 1]

    def anything_wanted():
        return any(wanted(n, m) for n in QUOTAS for m in (True, False))

    def solve(fen, n):
        return cache.solve(solver, fen, n, args.solve_seconds)

    def confirmed(n, fen, keys):
        ok, log = verify(n, fen, keys, args.verify_seconds)
        if not ok:
            # Stockfish's time may run out on many men: once more, alone, with far more time.
            ok, log = verify(n, fen, keys, 6)
        return ok, log

    def work(fen, n, mate_seen):
        """Our solves and Stockfish's confirmations of the problems one position gives:
        ("mate", m, solve, log) and/or ("nomate", m-1, solve, log), or a disagreement."""
        found = []
        if not mate_seen:
            # A clear win without a mate in Stockfish's reach: a problem without a solution.
            result = solve(fen, n)
            if result is not None and result[0] == "nomate" and wanted(n, False):
                ok, log = confirmed(n, fen, [])
                if ok:
                    found.append(("nomate", n, result, log))
            elif result is not None and result[0] == "mate":
                return found, (n, result, True)
            return found, None
        mate = solve(fen, n)
        if mate is None or mate[0].startswith("error"):
            return found, None
        if mate[0] != "mate":
            return found, (n, mate, False)
        # Down to the exact length: Stockfish's first mate is often not the shortest.
        shorter = solve(fen, n - 1)
        while shorter is not None and shorter[0] == "mate":
            n, mate = n - 1, shorter
            if n < 3:
                return found, None
            shorter = solve(fen, n - 1)
        if shorter is None or shorter[0].startswith("error"):
            return found, None
        if wanted(n, True):
            ok, log = confirmed(n, fen, mate[1])
            if ok:
                found.append(("mate", n, mate, log))
        if n - 1 >= 3 and wanted(n - 1, False):
            ok, log = confirmed(n - 1, fen, [])
            if ok:
                found.append(("nomate", n - 1, shorter, log))
        return found, None

    def candidates():
        games = 0
        while anything_wanted() and games < 2000:
            games += 1
            for ply, fen, board in game_positions(rng, engine):
                if deadline and time.monotonic() > deadline or not anything_wanted():
                    return
                key = placement(board)
                if key in seen:
                    continue
                seen.add(key)
                fen = full_fen(board)
                score, _ = stockfish.search(fen, "go nodes 200000")
                if score and score[0] == "mate" and 3 <= score[1] <= 6:
                    n = score[1]
                    if any(wanted(k, True) or wanted(k - 1, False) for k in range(3, n + 1)):
                        yield games, ply, board, fen, n, True
                    # The game goes on from a mate: its later positions are the same attack.
                    break
                if score is None or score[0] != "cp" or score[1] < CLEAR_WIN:
                    continue
                n = rng.choice([k for k in (3, 4) if wanted(k, False)] or [0])
                if n:
                    yield games, ply, board, fen, n, False

    # Results are taken in the order the candidates were made.
    pool = concurrent.futures.ThreadPoolExecutor(args.jobs)
    jobs = (((games, ply, board, fen, n), (fen, n, seen_mate))
            for games, ply, board, fen, n, seen_mate in candidates())
    for (games, ply, board, fen, n), (found, disagreement) in in_order(pool, jobs, work, 2 * args.jobs):
        if disagreement:
            k, ours, ours_mate = disagreement
            if ours_mate:
                # Our solve finds a mate Stockfish did not see in its screening: asked again.
                confirm, _ = stockfish.search(fen, f"go mate {k} nodes 5000000")
                if not (confirm and confirm[0] == "mate" and 0 < confirm[1] <= k):
                    disagreements.append(f"{fen}\t#{k}\tours: mate {','.join(ours[1])}\tstockfish: none")
            else:
                # Stockfish shows a mate in n that our exhaustive solve does not find.
                confirm, _ = stockfish.search(fen, f"go mate {k} nodes 5000000")
                if confirm and confirm[0] == "mate" and 0 < confirm[1] <= k:
                    disagreements.append(f"{fen}\t#{k}\tours: {ours[0]}\tstockfish: mate {confirm[1]}")
        for verdict, k, (_, keys, ms, nodes), log in found:
            mate = verdict == "mate"
            tags = features(board, keys) if mate else set()
            if not wanted(k, mate) or spent_ms + ms > 1000 * args.budget_seconds:
                continue
            taken[k][0 if mate else 1].append((full_fen(board), keys, ms, nodes, tags, log))
            spent_ms += ms
        print(f"game {games} ply {ply}: " + " ".join(f"#{k}:{len(m)}/{len(x)}" for k, (m, x) in taken.items()) +
              f" {spent_ms} ms  [#{n} {len(board)} men {placement(board)}]", file=sys.stderr, flush=True)
    engine.close()
    stockfish.close()
    pool.shutdown()
    write_part(FILE, "full", [(n, problem) for n, (mates, nomates) in taken.items() for problem in mates + nomates],
               disagreements)


def find_ten(seed, deadline):
    rng = random.Random(seed)
    engine = GameEngine()
    stockfish = Stockfish()
    games = 0
    seen = set()
    while not deadline or time.monotonic() < deadline:
        games += 1
        for ply, fen, board in game_positions(rng, engine):
            if deadline and time.monotonic() > deadline:
                break
            score, _, pv = stockfish.search_line(full_fen(board), "go nodes 400000")
            if score and (score[0] == "cp" and score[1] >= 700 or score[0] == "mate" and score[1] >= 8):
                # A clear win: a longer search may see the mate.
                score, _, pv = stockfish.search_line(full_fen(board), "go nodes 4000000")
            if not score or score[0] != "mate" or not 10 <= score[1] <= 16 or len(pv) < 2 * (score[1] - 10):
                continue
            # Along the mating line down to the position that mates in 10.
            for move in pv[:2 * (score[1] - 10)]:
                board = make_move(board, move)
            if len(board) < MIN_MEN:
                continue
            fen = full_fen(board)
            if fen in seen:
                continue
            seen.add(fen)
            if stockfish.search(fen, "go nodes 4000000")[0] != ("mate", 10):
                continue
            # Still a mate in 10, and none shorter, in searches fifty times as long.
            deep, _ = stockfish.search(fen, "go nodes 20000000")
            shorter, _ = stockfish.search(fen, "go mate 9 nodes 20000000")
            print(f"game {games} ply {ply}: {len(board)} men, mate 10, deeper {deep}, #9 {shorter}  {fen}",
                  file=sys.stderr, flush=True)
            if deep != ("mate", 10) or (shorter and shorter[0] == "mate" and 0 < shorter[1] <= 9):
                continue
            print(problem_text(1, 10, fen, [], set(), "a game position, ").replace("no mate in 10", "mate in 10"))
            engine.close()
            stockfish.close()
            return 0
        print(f"game {games}: no mate in 10", file=sys.stderr, flush=True)
    engine.close()
    stockfish.close()
    return 1


if __name__ == "__main__":
    sys.exit(main())
