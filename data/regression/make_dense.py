#!/usr/bin/env python3
"""Composes the dense part of the regression corpus: direct mates in 3 to 7 with many men.

    data/regression/make_dense.py [--solver PATH] [--jobs N] [--seed S] [--solve-seconds S]
                                  [--budget-seconds S] [--minutes M] [--cache FILE]
                                  [--verify-seconds S]

The sparse problems of n2.cp ... n7.cp hardly show how the solver fares on composed problems,
where many men (blocked pawns, pieces that guard and block) meet. Random positions with 14 or
more men are set up from a fixed seed, either open (pieces and pawns anywhere) or with locked
pawn pairs (a white pawn under a black one), which keep many men on the board while the play
stays narrow enough for mates in 5 to 7. Stockfish screens them for a mate; our exhaustive
single-threaded solve (solve_file --all, the real answer) gives the keys of the exact mate in n
and proves that no mate in n-1 exists, which makes a "#n" problem with its keys and, from n = 4
on, a "#n-1" problem without a solution. A position whose #8 Stockfish sees gives a #7 without a
solution when our solve proves it quickly. Each problem is confirmed by data/verify_problems.sh
--all-keys (every key mates in n, no other first move does, no shorter mate; for a problem
without a solution, no mate found) before it is taken; a problem Stockfish cannot confirm is
left out.

Only problems our solve finishes within --solve-seconds are taken, and the whole part stays
within --budget-seconds of single-threaded solving, so that scripts/regression.sh --dense runs
in a few minutes. The problems go to dense.cp, their rows (set "dense") to expected.tsv (the
rows of the other files are kept), Stockfish's answers to verify_dense.log, positions where our
solver and Stockfish disagree to disagreements_dense.txt. Stockfish's screening is bounded by
nodes on one thread, so it gives the same positions on every run; solves and verifications are
bounded by time, so a slower or busier machine may choose a few problems differently. The dense
part in this folder was made with
    make_dense.py --jobs 2 --solver build-rel/solve_file --minutes 45 --cache FILE
on a busy machine; the time ran out before the quotas of #6 without a solution (1 of 2) and #7
mates (1 of 3) were filled.

Needs Python 3 (standard library), Debian's stockfish (/usr/games/stockfish or $STOCKFISH) and a
built solve_file (default: build/solve_file of the source tree).
"""
import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True     # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_corpus import (HERE, ROOT, SolveCache, Stockfish, attacks, features, full_fen,  # noqa: E402
                         in_order, king_distance, placement, problem_text, write_disagreements)

FILE = "dense.cp"
MIN_MEN = 14
# Problems wanted per stipulation: (mates, problems without a solution).
QUOTAS = {3: (10, 4), 4: (9, 4), 5: (6, 3), 6: (4, 2), 7: (3, 1)}
# At most this share of each stipulation's mates may have several keys: composed problems have one.
MULTI_KEY_SHARE = 0.5
VERIFY = os.path.join(ROOT, "data", "verify_problems.sh")


def random_position(rng, theme):
    board = {}
    if theme == "locked":
        for f in rng.sample(range(8), rng.randint(3, 5)):
            r = rng.randint(1, 5)
            board[r * 8 + f], board[(r + 1) * 8 + f] = "P", "p"
        white_men = rng.sample("QRRBBNNPP", rng.randint(2, 5))
        black_men = rng.sample("rbbnnpppp", rng.randint(1, 4))
    else:
        white_men = rng.sample("QRRBBNNPPPPPPPP", rng.randint(5, 9))
        black_men = rng.sample("qrrbbnnpppppppp", rng.randint(5, 9))
    free = lambda: [s for s in range(64) if s not in board]
    black_king = rng.choice(free())
    board[black_king] = "k"
    white_king = rng.choice([s for s in free() if king_distance(s, black_king) >= 2])
    board[white_king] = "K"
    for man in white_men + black_men:
        board[rng.choice([s for s in free() if man.upper() != "P" or 8 <= s < 56])] = man
    if len(board) < MIN_MEN or attacks(board, black_king, True) or attacks(board, white_king, False):
        return None
    return board


def verify(n, fen, keys, seconds):
    """Whether data/verify_problems.sh --all-keys confirms the one problem, and its output."""
    with tempfile.NamedTemporaryFile("w", suffix=".cp", delete=False) as f:
        f.write("UTF-8\n\n\n" + problem_text(1, n, fen, keys, set(), "dense, "))
        path = f.name
    try:
        run = subprocess.run([VERIFY, "--all-keys", path], capture_output=True, text=True,
                             env=dict(os.environ, VERIFY_SECONDS=str(seconds)))
    finally:
        os.unlink(path)
    return re.search(r"^OK ", run.stdout, re.M) is not None, run.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--solver", default=os.path.join(ROOT, "build", "solve_file"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--seed", type=int, default=20261218)
    parser.add_argument("--solve-seconds", type=float, default=8)
    parser.add_argument("--budget-seconds", type=float, default=120)
    parser.add_argument("--verify-seconds", type=float, default=0.5)
    parser.add_argument("--minutes", type=float, default=0, help="stop composing after this time (0: never)")
    parser.add_argument("--cache", default="", help="file of solves kept between runs")
    args = parser.parse_args()
    cache = SolveCache(args.cache)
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

    def solve(fen, n):
        return cache.solve(solver, fen, n, args.solve_seconds)

    def confirmed(n, fen, keys):
        ok, log = verify(n, fen, keys, args.verify_seconds)
        if not ok:
            # Stockfish's time may run out on many men: once more, alone, with far more time.
            ok, log = verify(n, fen, keys, 6)
        return ok, log

    def work(fen, n):
        """Our solves and Stockfish's confirmations of the problems one position gives:
        ("mate", m, solve, log) and/or ("nomate", m-1, solve, log), or a disagreement."""
        found = []
        if n == 8:
            # Stockfish's mate in 8: a #7 without a solution when our solve proves none.
            n = 7
            mate = solve(fen, n)
            if mate is not None and mate[0] == "nomate":
                if wanted(7, False):
                    ok, log = confirmed(7, fen, [])
                    if ok:
                        found.append(("nomate", 7, mate, log))
                return found, None
        else:
            mate = solve(fen, n)
        if mate is None or mate[0].startswith("error"):
            return found, None
        if mate[0] != "mate":
            return found, (n, mate)
        # Down to the exact length: Stockfish's first mate is often not the shortest.
        shorter = solve(fen, n - 1)
        while shorter is not None and shorter[0] == "mate":
            n, mate = n - 1, shorter
            if n < 3:
                return found, None
            shorter = solve(fen, n - 1)
        if shorter is None or shorter[0].startswith("error"):
            return found, None
        if wanted(n, True) and mate[2] <= 1000 * args.solve_seconds:
            ok, log = confirmed(n, fen, mate[1])
            if ok:
                found.append(("mate", n, mate, log))
        if n - 1 >= 3 and wanted(n - 1, False):
            ok, log = confirmed(n - 1, fen, [])
            if ok:
                found.append(("nomate", n - 1, shorter, log))
        return found, None

    def candidates():
        attempts = 0
        while anything_wanted() and attempts < 400_000:
            if deadline and time.monotonic() > deadline:
                return
            attempts += 1
            board = random_position(rng, rng.choice(["open", "locked"]))
            if board is None:
                continue
            fen = full_fen(board)
            if fen in seen:
                continue
            seen.add(fen)
            score, _ = stockfish.search(fen, "go mate 8 nodes 150000")
            if not score or score[0] != "mate" or not 3 <= score[1] <= 8:
                continue
            n = score[1]
            if n == 8 and not wanted(7, False):
                continue
            if n < 8 and not any(wanted(k, True) or wanted(k - 1, False) for k in range(3, n + 1)):
                continue
            yield attempts, board, fen, n

    # Results are taken in the order the candidates were made.
    pool = concurrent.futures.ThreadPoolExecutor(args.jobs)
    jobs = (((attempts, board, fen, n), (placement(board), n)) for attempts, board, fen, n in candidates())
    for (attempts, board, fen, n), (found, disagreement) in in_order(pool, jobs, work, 2 * args.jobs):
        if disagreement:
            # Stockfish shows a mate in n that our exhaustive solve does not find.
            k, ours = disagreement
            confirm, _ = stockfish.search(fen, f"go mate {k} nodes 5000000")
            if confirm and confirm[0] == "mate" and 0 < confirm[1] <= k:
                disagreements.append(f"{fen}\t#{k}\tours: {ours[0]}\tstockfish: mate {confirm[1]}")
        for verdict, k, (_, keys, ms, nodes), log in found:
            mate = verdict == "mate"
            tags = features(board, keys) if mate else set()
            if not wanted(k, mate) or spent_ms + ms > 1000 * args.budget_seconds:
                continue
            multi = sum(1 for problem in taken[k][0] if len(problem[1]) > 1)
            if mate and len(keys) > 1 and multi >= MULTI_KEY_SHARE * QUOTAS[k][0]:
                continue
            taken[k][0 if mate else 1].append((placement(board), keys, ms, nodes, tags, log))
            spent_ms += ms
        print(f"{attempts} tried: " + " ".join(f"#{k}:{len(m)}/{len(x)}" for k, (m, x) in taken.items()) +
              f" {spent_ms} ms  [#{n} {placement(board)}]", file=sys.stderr, flush=True)
    stockfish.close()
    pool.shutdown()
    write_dense(taken, disagreements)


def write_dense(taken, disagreements):
    write_part(FILE, "dense", [(n, problem) for n, (mates, nomates) in taken.items() for problem in mates + nomates],
               disagreements)


def write_part(file, part, problems, disagreements, options=""):
    """Writes one part of the corpus: the problems (n, (fen, keys, ms, nodes, features, log)) to
    file, each with the header options given, their rows (set part) to expected.tsv in place of
    the file's old ones, Stockfish's answers to verify_<part>.log and the disagreements to
    disagreements_<part>.txt."""
    rows, logs = [], []
    with open(os.path.join(HERE, file), "w") as out:
        out.write("UTF-8\n\n\n")
        for number, (n, (fen, keys, ms, nodes, found, log)) in enumerate(problems, 1):
            out.write(problem_text(number, n, fen, keys, found, f"{part}, ", options))
            rows.append([file, number, f"#{n}", "mate" if keys else "nomate", ",".join(sorted(keys)) or "-",
                         nodes, ms, part, ",".join(sorted(found)) or "-", "no" if log.startswith("# not confirmed") else "yes"])
            logs.append(re.sub(r"\S+\.cp problem 1\b", f"{file} problem {number}", log))
    with open(os.path.join(HERE, f"verify_{part}.log"), "w") as log:
        log.write(f"# Each problem of {file} confirmed alone by data/verify_problems.sh --all-keys when taken\n")
        log.write("".join(logs))
    table = os.path.join(HERE, "expected.tsv")
    with open(table) as f:
        kept = [line for line in f if line.split("\t", 1)[0] != file]
    with open(table, "w") as out:
        out.write("".join(kept))
        for row in rows:
            out.write("\t".join(str(v) for v in row) + "\n")
    write_disagreements(f"disagreements_{part}.txt", disagreements)
    print(f"{len(rows)} problems, {sum(int(r[6]) for r in rows)} ms, {len(disagreements)} disagreements",
          file=sys.stderr)


if __name__ == "__main__":
    main()
