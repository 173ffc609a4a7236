#!/usr/bin/env python3
"""Composes the missed part of the regression corpus: random mates in 4 whose keys quick mode missed.

    data/regression/make_missed.py [--solver PATH] [--jobs N] [--seed S] [--positions P] [--want W]
                                  [--verify-seconds S]

Random positions of 4 to 10 men (White to move, no castling rights) are set up from a fixed seed
and screened for a mate in at most 4 by mate_keys (an exhaustive solver of its own, beside this
script, sharing no code with the engine; built here with g++ when missing), which gives every key
of each: every first move after which White mates in at most 4, the slower keys of a position
with a quicker mate among them (those are what quick mode missed). Each mate is solved by solve_file --all --threads 1 twice: in quick
mode (--quick) and in the default mode of all solutions (safe mode). A position is taken when
quick mode gives fewer keys than mate_keys and the default mode gives exactly mate_keys' keys;
the first W such positions in the order of the seed make the part. A default-mode answer that
differs from mate_keys' goes to disagreements_missed.txt and is not taken. Each problem is then
confirmed by Stockfish, as the missed keys were first proven: after each key, every Black reply
(Stockfish's own move list) must leave a mate in at most 3 that "go mate 3" finds within
5 x --verify-seconds, and no other first move may show a mate in at most 4 to "go mate 4
searchmoves" within --verify-seconds (one thread, an empty hash for each search). Where
Stockfish's search stops at a longer mate, the check goes one move down: the key mate_keys gives
for that position, and every Black reply to it must leave the shorter mate Stockfish finds.
verify_problems.sh cannot be used: it asks for a mate of exactly n moves, and these positions
have quicker mates beside their slow keys. Its answers go to verify_missed.log; the keys quick
mode gave and those it missed to missed_keys.txt. --cache keeps mate_keys' answers between runs.
The part in this folder was made with
    make_missed.py --jobs 7 --positions 30000 --want 40 --limit 300000 --verify-seconds 1 --cache CACHE

The problems go to missed.cp, their rows (set "missed") to expected.tsv (the rows of the other
files are kept). The positions depend only on the seed; mate_keys gives up a position after
--limit White nodes, which depends on nothing but the position.

Needs Python 3 (standard library), g++, Debian's stockfish (/usr/games/stockfish or $STOCKFISH)
and a built solve_file (default: build/solve_file of the source tree).
"""
import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile
import threading

sys.dont_write_bytecode = True     # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_corpus import HERE, ROOT, attacks, king_distance, placement, problem_text  # noqa: E402

FILE = "missed.cp"
PART = "missed"
MOVES = 4
# White's and Black's men besides the kings.
WHITE = ["Q", "R", "QP", "RP", "QPP", "RPP", "RB", "RN", "QN", "QB", "RR", "QR", "BBN", "QPPP", "RBP", "BNP", "PPP"]
BLACK = ["", "p", "pp", "ppp", "n", "b", "pn", "pb", "r", "ppn", "pppp", "q"]


def random_position(rng):
    white, black = rng.choice(WHITE), rng.choice(BLACK)
    while True:
        board = {}
        free = list(range(64))
        rng.shuffle(free)
        for man in "Kk" + white + black:
            for i, square in enumerate(free):
                if man in "Pp" and not 8 <= square < 56:
                    continue
                board[square] = man
                free.pop(i)
                break
        wk = next(s for s, m in board.items() if m == "K")
        bk = next(s for s, m in board.items() if m == "k")
        if king_distance(wk, bk) < 2 or attacks(board, bk, True):
            continue
        # No castling rights can be read into the placement.
        if (board.get(4) == "K" and "R" in (board.get(0), board.get(7))) or \
           (board.get(60) == "k" and "r" in (board.get(56), board.get(63))):
            continue
        return placement(board)


def mate_keys_program():
    program = os.path.join(tempfile.gettempdir(), "velmora_mate_keys")
    source = os.path.join(HERE, "mate_keys.cpp")
    if not os.path.exists(program) or os.path.getmtime(program) < os.path.getmtime(source):
        subprocess.run(["g++", "-O2", "-std=c++20", "-o", program, source], check=True)
    return program


def run_mate_keys(program, fens, extra, moves=MOVES):
    out = subprocess.run([program] + extra, input="".join(f"{f} {moves}\n" for f in fens),
                         capture_output=True, text=True, check=True).stdout.split("\n")
    return out[:len(fens)]


def run_solver(solver, fens, quick):
    """Every position by solve_file --all --threads 1 (--quick): [(result, keys, ms, nodes)]."""
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "batch.cp")
        with open(path, "w") as f:
            f.write("UTF-8\n\n\n" + "".join(f"{i} #{MOVES}\n{{\n\tFEN: {fen}\n}}\n\n" for i, fen in enumerate(fens, 1)))
        out = subprocess.run([solver, path, "--all", "--threads", "1"] + (["--quick"] if quick else []),
                             capture_output=True, text=True, cwd=scratch, env=dict(os.environ, XDG_DATA_HOME=scratch)).stdout
    answers = {}
    for line in out.split("\n"):
        line = re.sub(r".*\r", "", line)
        fields = line.split("\t")
        if len(fields) >= 6 and fields[0].isdigit():
            answers[int(fields[0])] = (fields[2], fields[3] or "-", fields[4], fields[5])
    return [answers.get(i, ("none", "-", 0, 0)) for i in range(1, len(fens) + 1)]


def chunks(items, size):
    return [items[i:i + size] for i in range(0, len(items), size)]


class Engine:
    """Debian's Stockfish over UCI, one thread."""

    def __init__(self):
        self.lock = threading.Lock()
        self.p = subprocess.Popen([os.environ.get("STOCKFISH", "/usr/games/stockfish")], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.wait("uciok")
        self.send("setoption name Threads value 1")
        self.send("setoption name Hash value 16")
        self.send("isready")
        self.wait("readyok")

    def send(self, line):
        with self.lock:
            self.p.stdin.write(line + "\n")

    def wait(self, word):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("Stockfish ended")
            lines.append(line.rstrip("\n"))
            if line.startswith(word):
                return lines

    def moves(self, position):
        self.send(f"position {position}")
        self.send("go perft 1")
        return [line.split(":")[0] for line in self.wait("Nodes searched") if re.fullmatch(r"[a-h][1-8][a-h][1-8][qrbn]?: 1", line)]

    def mate(self, position, go, seconds=None):
        """The mate score (moves, negative when the side to move is mated) of the last info line, or None.
        Each search starts with an empty hash: what an earlier one left there can hide a mate."""
        self.send("ucinewgame")
        self.send(f"position {position}")
        self.send(go)
        # A search for a mate that is not there goes on until it is stopped.
        timer = threading.Timer(seconds, lambda: self.send("stop")) if seconds else None
        if timer:
            timer.start()
        lines = self.wait("bestmove")
        if timer:
            timer.cancel()
            timer.join()
        score = None
        for line in lines:
            m = re.search(r" score (mate|cp) (-?\d+)", line)
            if m:
                score = int(m.group(2)) if m.group(1) == "mate" else None
        return score

    def fen(self, position):
        self.send(f"position {position}")
        self.send("d")
        return next(line[5:] for line in self.wait("Checkers") if line.startswith("Fen: "))

    def close(self):
        self.send("quit")
        self.p.wait()


def uci(key):
    m = re.fullmatch(r"[KQRBN]?([a-h][1-8])[-:]([a-h][1-8])([QRBN]?)", key)
    return m.group(1) + m.group(2) + m.group(3).lower()


def proven(engine, position, n, seconds, program, down=1):
    """Whether White, to move, mates in at most n: Stockfish finds it, or (down levels deep) mate_keys'
    key leaves a shorter mate after every reply that Stockfish finds."""
    score = engine.mate(position, f"go mate {n}", 5 * seconds)
    if score is not None and 0 < score <= n:
        return True
    placement, _, _, ep = engine.fen(position).split()[:4]
    if down == 0 or n == 1 or ep != "-":
        return False
    key = run_mate_keys(program, [placement], ["--first"], n)[0]
    if key in ("-", "?", "error"):
        return False
    after = f"{position} {uci(key)}"
    answers = engine.moves(after)
    if not answers:
        return engine.mate(after, "go depth 1") == 0
    return all(proven(engine, f"{after} {reply}", n - 1, seconds, program, down - 1) for reply in answers)


def confirm(number, fen, keys, seconds, program):
    """Stockfish's check of one problem: one log line, "OK ..." or "FAIL ..."."""
    engine = Engine()
    try:
        start = f"fen {fen} w - - 0 1"
        problems = []
        legal = engine.moves(start)
        ucis = [uci(k) for k in keys]
        replies = 0
        for key, move in zip(keys, ucis):
            if move not in legal:
                problems.append(f"{key} is no legal move")
                continue
            after = f"{start} moves {move}"
            answers = engine.moves(after)
            if not answers and engine.mate(after, "go depth 1") != 0:
                problems.append(f"{key} stalemates")
            for reply in answers:
                replies += 1
                if not proven(engine, f"{after} {reply}", MOVES - 1, seconds, program):
                    problems.append(f"after {key} {reply} no mate in {MOVES - 1}")
        others = [m for m in legal if m not in ucis]
        for move in others:
            score = engine.mate(start, f"go mate {MOVES} searchmoves {move}", seconds)
            if score is not None and 0 < score <= MOVES:
                problems.append(f"{move} also mates in {score}")
        head = f"{FILE} problem {number} ({fen}): "
        if problems:
            return "FAIL " + head + "; ".join(problems) + "\n"
        return (f"OK   {head}keys {','.join(sorted(keys))}: {replies} replies each mated in at most {MOVES - 1}; "
                f"{len(others)} other moves, no mate in {MOVES}\n")
    finally:
        engine.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--solver", default=os.path.join(ROOT, "build", "solve_file"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--seed", type=int, default=20270103)
    parser.add_argument("--positions", type=int, default=12000)
    parser.add_argument("--want", type=int, default=40)
    parser.add_argument("--limit", type=int, default=2000000, help="White nodes mate_keys spends on a position")
    parser.add_argument("--verify-seconds", type=float, default=1)
    parser.add_argument("--cache", default="", help="file of mate_keys' answers kept between runs")
    args = parser.parse_args()
    solver = os.path.realpath(args.solver)
    program = mate_keys_program()

    rng = random.Random(args.seed)
    seen, fens = set(), []
    while len(fens) < args.positions:
        fen = random_position(rng)
        if fen not in seen:
            seen.add(fen)
            fens.append(fen)

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        cache = {}
        if args.cache and os.path.exists(args.cache):
            with open(args.cache) as f:
                cache = dict(line.rstrip("\n").split("\t") for line in f if "\t" in line)
        todo = [fen for fen in fens if fen not in cache]
        for fen, keys in zip(todo, sum(pool.map(lambda c: run_mate_keys(program, c, ["--limit", str(args.limit)]),
                                                chunks(todo, 200)), [])):
            cache[fen] = keys
        if args.cache:
            with open(args.cache, "w") as f:
                f.write("".join(f"{fen}\t{keys}\n" for fen, keys in cache.items()))
        exact = [cache[fen] for fen in fens]
        mates = [(fen, keys) for fen, keys in zip(fens, exact) if keys not in ("-", "?", "error")]
        print(f"{len(fens)} positions, {len(mates)} mates in {MOVES} or less, "
              f"{sum(k == '?' for k in exact)} given up", file=sys.stderr)
        parts = chunks([fen for fen, _ in mates], 100)
        quick = sum(pool.map(lambda c: run_solver(solver, c, True), parts), [])
        safe = sum(pool.map(lambda c: run_solver(solver, c, False), parts), [])

    taken, disagreements, missed = [], [], 0
    for (fen, keys), (qr, qk, _, _), (sr, sk, ms, nodes) in zip(mates, quick, safe):
        if sk != keys or sr != "mate":
            disagreements.append(f"{fen} #{MOVES}: default mode {sr} {sk}, mate_keys {keys}")
            continue
        if qk != keys:
            missed += 1
            if set(qk.split(",")) - set(keys.split(",")) - {"-"}:
                disagreements.append(f"{fen} #{MOVES}: quick mode gives a key mate_keys denies: {qk}, mate_keys {keys}")
            elif len(taken) < args.want:
                taken.append((fen, keys.split(","), qk, ms, nodes))
    print(f"quick mode missed keys in {missed} of {len(mates)} mates; {len(disagreements)} disagreements",
          file=sys.stderr)

    with open(os.path.join(HERE, FILE), "w") as out:
        out.write("UTF-8\n\n\n")
        for number, (fen, keys, *_) in enumerate(taken, 1):
            out.write(problem_text(number, MOVES, fen, keys, set(), f"{PART} (keys quick mode missed), "))
    def verify(item):
        number, (fen, keys, *_) = item
        return confirm(number, fen, keys, args.verify_seconds, program)

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        logs = list(pool.map(verify, enumerate(taken, 1)))
    with open(os.path.join(HERE, f"verify_{PART}.log"), "w") as log:
        log.write(f"# Each problem of {FILE} confirmed by Stockfish: every reply to every key mated in at most "
                  f"{MOVES - 1}, no other first move mating in at most {MOVES}\n" + "".join(logs))
    confirmed = {n for n, text in enumerate(logs, 1) if text.startswith("OK ")}

    table = os.path.join(HERE, "expected.tsv")
    with open(table) as f:
        kept = [line for line in f if line.split("\t", 1)[0] != FILE]
    with open(table, "w") as out:
        out.write("".join(kept))
        for number, (fen, keys, qk, ms, nodes) in enumerate(taken, 1):
            row = [FILE, number, f"#{MOVES}", "mate", ",".join(sorted(keys)), nodes, ms, PART, "multi-key" if len(keys) > 1 else "-",
                   "yes" if number in confirmed else "no"]
            out.write("\t".join(str(v) for v in row) + "\n")
    with open(os.path.join(HERE, f"disagreements_{PART}.txt"), "w") as out:
        out.write(f"# Answers of the default mode that differ from mate_keys' ({FILE})\n" +
                  "".join(line + "\n" for line in disagreements))
    with open(os.path.join(HERE, "missed_keys.txt"), "w") as out:
        out.write(f"# Problem of {FILE}, the keys quick mode gave, the keys it missed\n")
        for number, (fen, keys, qk, *_) in enumerate(taken, 1):
            out.write(f"{number}\t{qk}\t{','.join(sorted(set(keys) - set(qk.split(','))))}\n")
    print(f"{len(taken)} problems, {len(confirmed)} confirmed by Stockfish", file=sys.stderr)


if __name__ == "__main__":
    main()
