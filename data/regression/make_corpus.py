#!/usr/bin/env python3
"""Composes the regression corpus of direct mates and writes its table of expected answers.

    data/regression/make_corpus.py [--solver PATH] [--jobs N] [--seed S] [--solve-seconds S]
                                   [--minutes M] [--cache FILE] [--verify-seconds S]

Random sparse positions (White to move, few men) are set up from a fixed seed. Stockfish screens
them for a mate; our exhaustive single-threaded solve (solve_file --all, the real answer) then
gives the keys of the mate in n and proves that no mate in n-1 exists, which makes two problems
of one position: "#n" with its keys and "#n-1" without a solution. The problems are written to
nN.cp (one file per number of moves); data/verify_problems.sh then has Stockfish confirm every
claimed mate (and the absence of the unclaimed ones) problem by problem; a problem it cannot
confirm in that quick pass is checked again alone with more time. expected.tsv records keys,
verdict, the single-thread node count and whether Stockfish confirmed the problem; verify.log
keeps Stockfish's answers.

Positions where our solver and Stockfish disagree are never made problems; they are listed in
disagreements.txt. Stockfish's searches are bounded by node counts (one thread), so the screening
gives the same positions on every run; only a solve that takes longer than --solve-seconds is
dropped by time, and --minutes ends the composing early, so a slower machine may choose a few
problems differently. The corpus in this folder was made with
    make_corpus.py --jobs 7 --solve-seconds 30 --minutes 14 --cache FILE
(the cache of solves filled by earlier runs of the same seed). Problems 6-8 of n7.cp and 13-15 of
n6.cp came from a second step by hand: the positions this run rated mate in 8 but could not solve
in time, solved again at #7 and #6 with 150 s each; the three exact mates in 7 among them were
written and verified as above (verify.log).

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
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
STOCKFISH = os.environ.get("STOCKFISH", "/usr/games/stockfish")

# Problems wanted per stipulation: (mates, problems without a solution).
QUOTAS = {2: (30, 10), 3: (30, 10), 4: (22, 10), 5: (18, 8), 6: (8, 4), 7: (5, 2), 8: (3, 0)}
# At least this many problems whose keys include these features.
FEATURE_QUOTAS = {"castling": 6, "promotion": 8, "en-passant": 6}
SHORT_NODES = 150_000   # a problem up to this many nodes belongs to the set every test run solves

FILES = "abcdefgh"


def name(square):
    return FILES[square % 8] + str(square // 8 + 1)


def king_distance(a, b):
    return max(abs(a % 8 - b % 8), abs(a // 8 - b // 8))


def attacks(board, square, white):
    """Whether a man of the given side attacks the square."""
    f, r = square % 8, square // 8
    pawn_rank = r - 1 if white else r + 1
    for df in (-1, 1):
        if 0 <= f + df < 8 and 0 <= pawn_rank < 8:
            if board.get(pawn_rank * 8 + f + df) == ("P" if white else "p"):
                return True
    knight, king = ("N", "K") if white else ("n", "k")
    for df, dr in ((1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)):
        if 0 <= f + df < 8 and 0 <= r + dr < 8 and board.get((r + dr) * 8 + f + df) == knight:
            return True
    for df in (-1, 0, 1):
        for dr in (-1, 0, 1):
            if (df or dr) and 0 <= f + df < 8 and 0 <= r + dr < 8 and board.get((r + dr) * 8 + f + df) == king:
                return True
    straight, diagonal = ("RQ", "BQ") if white else ("rq", "bq")
    for df, dr in ((1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)):
        sliders = diagonal if df and dr else straight
        x, y = f + df, r + dr
        while 0 <= x < 8 and 0 <= y < 8:
            man = board.get(y * 8 + x)
            if man:
                if man in sliders:
                    return True
                break
            x, y = x + df, y + dr
    return False


def placement(board):
    ranks = []
    for r in range(7, -1, -1):
        text, empty = "", 0
        for f in range(8):
            man = board.get(r * 8 + f)
            if man:
                text += (str(empty) if empty else "") + man
                empty = 0
            else:
                empty += 1
        ranks.append(text + (str(empty) if empty else ""))
    return "/".join(ranks)


def castling_field(board):
    out = ""
    if board.get(4) == "K" and board.get(7) == "R":
        out += "K"
    if board.get(4) == "K" and board.get(0) == "R":
        out += "Q"
    if board.get(60) == "k" and board.get(63) == "r":
        out += "k"
    if board.get(60) == "k" and board.get(56) == "r":
        out += "q"
    return out or "-"


def full_fen(board):
    return f"{placement(board)} w {castling_field(board)} - 0 1"


# Material of the random positions per theme: White's and Black's men besides the kings.
THEMES = {
    "short": (["Q", "R", "RB", "QN", "RN", "QP", "RR", "BBN", "QB", "RP", "NNP"], ["", "p", "pp", "n", "b", "pn"]),
    "long": (["Q", "R", "RB", "RN", "BB", "QP", "RP", "BN", "RBP"], ["", "", "p", "pp"]),
    "castling": (["B", "N", "Q", "R", "BN"], ["", "p", "pp"]),
    "promotion": (["", "N", "B", "R", "PP"], ["", "p", "pp", "b"]),
    "en-passant": (["", "N", "B", "R", "Q"], ["", "p"]),
}


def random_position(rng, theme):
    white_men, black_men = THEMES[theme]
    board = {}
    if theme == "castling":
        board[4] = "K"
        for corner in rng.choice([(7,), (0,), (0, 7)]):
            board[corner] = "R"
    elif theme == "promotion":
        board[48 + rng.randrange(8)] = "P"
    elif theme == "en-passant":
        f = rng.randrange(8)
        g = f + rng.choice([-1, 1]) if 0 < f < 7 else (1 if f == 0 else 6)
        if rng.random() < 0.5:
            board[8 + f], board[24 + g] = "P", "p"      # a double step the black pawn can take
        else:
            board[32 + f], board[48 + g] = "P", "p"     # a double step the white pawn can take
    free = lambda: [s for s in range(64) if s not in board]
    # Short mates want the black king at the edge and the white king close by.
    edge = [s for s in free() if s % 8 in (0, 7) or s // 8 in (0, 7)]
    black_king = rng.choice(edge if theme != "long" and rng.random() < 0.8 else free())
    if theme == "castling":
        # On the file the castled rook comes to: the castling gives check.
        rook_file = rng.choice([5] * (7 in board) + [3] * (0 in board))
        black_king = rng.choice([s for s in free() if s % 8 == rook_file and s >= 16])
    board[black_king] = "k"
    if 4 not in board or board[4] != "K":
        near = [s for s in free() if 2 <= king_distance(s, black_king) <= 3]
        board[rng.choice(near if theme == "short" and rng.random() < 0.8 else free())] = "K"
    for man in rng.choice(white_men) + rng.choice(black_men):
        squares = [s for s in free() if man.upper() != "P" or 8 <= s < 56]
        board[rng.choice(squares)] = man
    kings = [s for s, m in board.items() if m in "Kk"]
    if len(kings) != 2 or king_distance(*kings) < 2:
        return None
    black_king = next(s for s, m in board.items() if m == "k")
    white_king = next(s for s, m in board.items() if m == "K")
    if attacks(board, black_king, True) or attacks(board, white_king, False):
        return None
    return board


class Stockfish:
    """One Stockfish process on one thread: searches bounded by nodes give the same answer on every run."""

    def __init__(self):
        self.process = subprocess.Popen([STOCKFISH], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1)
        self.send("uci")
        self.wait_for("uciok")
        self.send("setoption name Threads value 1")
        self.send("setoption name Hash value 32")
        self.send("isready")
        self.wait_for("readyok")

    def send(self, line):
        self.process.stdin.write(line + "\n")

    def wait_for(self, word):
        for line in self.process.stdout:
            if line.strip().startswith(word):
                return line.strip()
        raise RuntimeError("Stockfish ended")

    def search(self, fen, go):
        """The score ("mate", k) or ("cp", v) of the last full line and the best move."""
        return self.search_line(fen, go)[:2]

    def search_line(self, fen, go):
        """The score, the best move and the principal variation of the last full line."""
        self.send("ucinewgame")
        self.send("position fen " + fen)
        self.send("isready")
        self.wait_for("readyok")
        self.send(go)
        score, pv = None, []
        for line in self.process.stdout:
            if line.startswith("bestmove"):
                return score, line.split()[1], pv
            match = re.search(r" score (mate|cp) (-?\d+)", line)
            if match and " bound" not in line:
                score = (match.group(1), int(match.group(2)))
                pv = line.split(" pv ")[1].split() if " pv " in line else []
        raise RuntimeError("Stockfish ended")

    def close(self):
        self.send("quit")
        self.process.wait()


def make_move(board, uci):
    """The board after a move in engine notation (castling, en passant and promotion included)."""
    board = dict(board)
    start = FILES.index(uci[0]) + 8 * (int(uci[1]) - 1)
    end = FILES.index(uci[2]) + 8 * (int(uci[3]) - 1)
    man = board.pop(start)
    if man in "Kk" and abs(end - start) == 2:
        rook_from, rook_to = (start + 3, start + 1) if end > start else (start - 4, start - 1)
        board[rook_to] = board.pop(rook_from)
    if man in "Pp" and start % 8 != end % 8 and end not in board:
        board.pop(end - 8 if man == "P" else end + 8, None)
    if len(uci) == 5:
        man = uci[4].upper() if man == "P" else uci[4]
    board[end] = man
    return board


class SolveCache:
    """Solves already made (--cache FILE): a second run takes them over instead of solving again."""

    def __init__(self, path):
        self.path, self.lock, self.known = path, threading.Lock(), {}
        if path and os.path.exists(path):
            with open(path) as f:
                for line in f:
                    fen, moves, verdict, keys, ms, nodes = line.rstrip("\n").split("\t")
                    self.known[(fen, int(moves))] = None if verdict == "timeout" else (
                        verdict, [k for k in keys.split(",") if k], int(ms), int(nodes))

    def solve(self, solver, fen, moves, seconds):
        if (fen, moves) in self.known:
            return self.known[(fen, moves)]
        result = solve(solver, fen, moves, seconds)
        if self.path:
            with self.lock, open(self.path, "a") as f:
                verdict, keys, ms, nodes = result or ("timeout", [], 0, 0)
                f.write(f"{fen}\t{moves}\t{verdict}\t{','.join(keys)}\t{ms}\t{nodes}\n")
        return result


def solve(solver, fen, moves, seconds, ffm_count=False, options=""):
    """Our exhaustive single-threaded solve of #moves: (verdict, keys, ms, nodes) or None on time-out.
    With ffm_count, a fifth value: the root moves a FindForcedMate root loop decided. options are
    the problem's header options ("NOGLOBREG")."""
    with tempfile.NamedTemporaryFile("w", suffix=".cp", delete=False) as f:
        f.write(f"UTF-8\n\n\n1 #{moves}{' ' + options if options else ''}\n{{\n\tFEN: {fen}\n}}\n")
        path = f.name
    try:
        out = subprocess.run([solver, path, "--all", "--threads", "1"] + (["--ffm-count"] if ffm_count else []),
                             capture_output=True, text=True, timeout=seconds).stdout
    except subprocess.TimeoutExpired:
        return None
    finally:
        os.unlink(path)
    fields = out.rstrip("\n").split("\t")
    if len(fields) != (7 if ffm_count else 6):
        return ("error", [], 0, 0) + ((0,) if ffm_count else ())
    keys = [k for k in fields[3].split(",") if k]
    return (fields[2], keys, int(fields[4]), int(fields[5])) + ((int(fields[6]),) if ffm_count else ())


def features(board, keys):
    found = set()
    if len(keys) > 1:
        found.add("multi-key")
    for key in keys:
        if key.startswith("0-0"):
            found.add("castling")
        if re.search(r"[a-h][18][QRBN]$", key):
            found.add("promotion")
        # A double step beside a black pawn: Black's en-passant capture is among the defences.
        match = re.fullmatch(r"([a-h])2-\1(4)", key)
        if match:
            f = FILES.index(match.group(1))
            if any(0 <= f + d < 8 and board.get(24 + f + d) == "p" for d in (-1, 1)):
                found.add("en-passant")
    # A black double step that the white pawn beside it may take en passant.
    for square, man in board.items():
        if man == "p" and 48 <= square < 56 and not board.get(square - 8) and not board.get(square - 16):
            if any(0 <= square % 8 + d < 8 and board.get(32 + square % 8 + d) == "P" for d in (-1, 1)):
                found.add("en-passant")
    return found


def problem_text(number, n, fen, keys, found, part="", options=""):
    """One problem of a corpus file; part names the corpus part in the description ("dense, "),
    options are its header options ("NOGLOBREG")."""
    text = f"{number} #{n}{' ' + options if options else ''}\n"
    if keys and found:
        text += "//#TAGS\n" + "".join(f"//#{f}\n" for f in sorted(found))
    verdict = f"mate in {n}" if keys else f"no mate in {n}"
    text += "{\n" + f"\tDescription: Regression corpus, {part}{verdict}\n\tFEN: {fen}\n"
    if keys:
        text += f"\tAnswer:  {', '.join(sorted(keys))}\n"
    return text + "}\n\n"


def in_order(pool, items, work, ahead):
    """Runs work(*args) on the pool for each (item, args) of items, at most `ahead` at once, and
    yields (item, result) in the order of the items: what is taken does not depend on which run
    ends first. items is read only as far as needed, so it may look at what was taken so far."""
    pending = []
    items = iter(items)
    done = False
    while True:
        while not done and len(pending) < ahead:
            try:
                item, args = next(items)
            except StopIteration:
                done = True
                break
            pending.append((item, pool.submit(work, *args)))
        if not pending:
            return
        item, future = pending.pop(0)
        yield item, future.result()


def write_disagreements(file, lines):
    with open(os.path.join(HERE, file), "w") as out:
        out.write("# Positions where our solver and Stockfish disagree (FEN, stipulation, both answers).\n")
        for line in lines:
            out.write(line + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--solver", default=os.path.join(ROOT, "build", "solve_file"))
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--seed", type=int, default=20261218)
    parser.add_argument("--solve-seconds", type=float, default=40)
    parser.add_argument("--verify-seconds", default="0.5")
    parser.add_argument("--minutes", type=float, default=0, help="stop composing after this time (0: never)")
    parser.add_argument("--cache", default="", help="file of solves kept between runs")
    args = parser.parse_args()
    cache = SolveCache(args.cache)
    deadline = time.monotonic() + 60 * args.minutes if args.minutes else None

    rng = random.Random(args.seed)
    stockfish = Stockfish()
    mates = {n: [] for n in QUOTAS}       # n -> [(fen, board, keys, ms, nodes, features)]
    nomates = {n: [] for n in QUOTAS}
    feature_counts = {f: 0 for f in FEATURE_QUOTAS}
    disagreements = []
    seen = set()

    def wanted(n, verdict):
        quota = QUOTAS.get(n, (0, 0))[0 if verdict == "mate" else 1]
        return len((mates if verdict == "mate" else nomates).get(n, [])) < quota

    def theme_wanted(theme):
        if theme in FEATURE_QUOTAS:
            return feature_counts[theme] < FEATURE_QUOTAS[theme]
        if theme == "short":
            return any(wanted(n, "mate") for n in (2, 3))
        return any(wanted(n, "mate") or wanted(n, "nomate") for n in QUOTAS)

    themes = ["short", "long", "castling", "promotion", "en-passant"]

    def solve_pair(board, n):
        """(m, #m solved, #m-1 solved): #n first, then shorter ones down to the first without a
        mate (Stockfish's first mate is often not the shortest), so m is the exact length."""
        seconds = args.solve_seconds if n > 3 else min(args.solve_seconds, 8)
        mate = cache.solve(args.solver, placement(board), n, seconds)
        while mate is not None and mate[0] == "mate" and n > 1:
            shorter = cache.solve(args.solver, placement(board), n - 1, seconds)
            if shorter is None or shorter[0] != "mate":
                return n, mate, shorter
            if n == 2:
                return 1, None, None          # a mate in one: no problem of the corpus
            n, mate = n - 1, shorter
        return n, mate, ("nomate", [], 0, 0)

    def candidates():
        attempts = 0
        while any(theme_wanted(t) for t in themes) and attempts < 400_000:
            if deadline and time.monotonic() > deadline:
                return
            attempts += 1
            theme = rng.choice([t for t in themes if theme_wanted(t)] or themes)
            board = random_position(rng, theme)
            if board is None:
                continue
            fen = full_fen(board)
            if fen in seen:
                continue
            seen.add(fen)
            score, best, pv = stockfish.search_line(fen, "go mate 8 nodes 100000")
            if not score or score[0] != "mate" or not 2 <= score[1] <= 8:
                continue
            n = score[1]
            # The positions along Stockfish's mating line: mates in n-1, n-2 ... (plain themes).
            line_board = board
            for i in range(0, len(pv) - 2, 2):
                line_board = make_move(make_move(line_board, pv[i]), pv[i + 1])
                k = n - 1 - i // 2
                line_fen = full_fen(line_board)
                if k >= 2 and line_fen not in seen and (wanted(k, "mate") or wanted(k - 1, "nomate")):
                    seen.add(line_fen)
                    yield attempts, "short" if k <= 3 else "long", line_board, line_fen, k
            # Most positions mate late; only some of those are solved.
            if n >= 7 and rng.random() < 0.5:
                continue
            if theme == "castling" and best not in ("e1g1", "e1c1") and n > 3:
                continue
            if theme == "promotion" and len(best) != 5:
                continue
            if theme in ("short", "long") and not (wanted(n, "mate") or wanted(n - 1, "nomate")):
                continue
            if (theme == "short" and n > 4) or (theme == "long" and n < 4):
                continue
            yield attempts, theme, board, fen, n

    def take(theme, board, fen, n, mate, shorter):
        if mate is None or shorter is None or mate[0].startswith("error") or shorter[0].startswith("error"):
            return
        if mate[0] != "mate":
            # Stockfish shows a mate in n that our exhaustive solve does not find.
            confirm, _ = stockfish.search(fen, f"go mate {n} nodes 5000000")
            if confirm and confirm[0] == "mate" and 0 < confirm[1] <= n:
                disagreements.append(f"{fen}\t#{n}\tours: {mate[0]}\tstockfish: mate {confirm[1]}")
            return
        found = features(board, mate[1])
        # A problem with a feature still wanted is taken beyond the quota of its stipulation.
        useful = wanted(n, "mate") if theme in ("short", "long") else any(
            f in found and feature_counts[f] < FEATURE_QUOTAS[f] for f in FEATURE_QUOTAS)
        if useful:
            mates[n].append((placement(board), board, mate[1], mate[2], mate[3], found))
            for f in FEATURE_QUOTAS:
                feature_counts[f] += f in found
        if n > 2 and wanted(n - 1, "nomate") and theme in ("short", "long"):
            nomates[n - 1].append((placement(board), board, [], shorter[2], shorter[3], set()))

    # Results are taken in the order the candidates were made.
    pool = concurrent.futures.ThreadPoolExecutor(args.jobs)
    jobs = (((attempts, theme, board, fen, n), (board, n)) for attempts, theme, board, fen, n in candidates())
    for (attempts, theme, board, fen, n), (m, mate, shorter) in in_order(pool, jobs, solve_pair, 3 * args.jobs):
        if m < n and theme in ("short", "long") and not wanted(m, "mate") and not wanted(m - 1, "nomate"):
            continue
        take(theme, board, fen, m, mate, shorter)
        print(f"{attempts} tried: " + " ".join(f"#{k}:{len(mates[k])}/{len(nomates[k])}" for k in QUOTAS) +
              " " + " ".join(f"{f}:{c}" for f, c in feature_counts.items()) +
              f"  [{theme} #{n} {placement(board)}]", file=sys.stderr, flush=True)
    stockfish.close()
    pool.shutdown()

    write_corpus(mates, nomates, disagreements, args.verify_seconds)


def write_corpus(mates, nomates, disagreements, verify_seconds):
    rows = []
    for n in QUOTAS:
        problems = mates[n] + nomates[n]
        if not problems:
            continue
        file = f"n{n}.cp"
        with open(os.path.join(HERE, file), "w") as out:
            out.write("UTF-8\n\n\n")
            for number, (fen, board, keys, ms, nodes, found) in enumerate(problems, 1):
                out.write(problem_text(number, n, fen, keys, found))
                rows.append([file, number, f"#{n}", "mate" if keys else "nomate", ",".join(sorted(keys)) or "-",
                             nodes, ms, "short" if nodes <= SHORT_NODES else "long", ",".join(sorted(found)) or "-"])

    # Stockfish confirms each problem: every key mates in n, no other move and no shorter mate does.
    confirmed = {}
    logs = []
    env = dict(os.environ, VERIFY_SECONDS=str(verify_seconds))
    verify = os.path.join(ROOT, "data", "verify_problems.sh")
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        runs = {file: pool.submit(subprocess.run, [verify, "--all-keys", os.path.join(HERE, file)],
                                  capture_output=True, text=True, env=env)
                for file in sorted({row[0] for row in rows})}
        for file, run in runs.items():
            output = run.result().stdout
            for match in re.finditer(r"^(OK  |FAIL) (\S+) problem (\d+)", output, re.M):
                confirmed[(file, int(match.group(3)))] = match.group(1) == "OK  "
            logs.append(output)
    # A failure may be Stockfish's time running out (sparse positions with several queens, a
    # loaded machine): those problems are checked again alone, with far more time per search.
    again = [(file, number) for (file, number), ok in sorted(confirmed.items()) if not ok]
    env_long = dict(os.environ, VERIFY_SECONDS="6")
    with tempfile.TemporaryDirectory() as folder, concurrent.futures.ThreadPoolExecutor(8) as pool:
        runs = {}
        for file, number in again:
            with open(os.path.join(HERE, file)) as f:
                text = f.read()
            block = re.search(rf"^{number} #.*?^}}\n", text, re.M | re.S).group(0)
            path = os.path.join(folder, f"{file[:-3]}_{number}.cp")
            with open(path, "w") as f:
                f.write("UTF-8\n\n\n" + block)
            runs[(file, number)] = pool.submit(subprocess.run, [verify, path], capture_output=True, text=True,
                                               env=env_long)
        for (file, number), run in runs.items():
            output = run.result().stdout
            confirmed[(file, number)] = re.search(r"^OK ", output, re.M) is not None
            logs.append(f"# again, {file} problem {number}, VERIFY_SECONDS=6\n" + output)
    with open(os.path.join(HERE, "verify.log"), "w") as log:
        log.write("".join(logs))
    # The rows of the other files (the dense part, make_dense.py) stay as they are.
    table = os.path.join(HERE, "expected.tsv")
    others = []
    if os.path.exists(table):
        with open(table) as f:
            others = [line for line in f if not line.startswith("#") and not line.startswith("file\t")
                      and not re.fullmatch(r"n\d+\.cp", line.split("\t", 1)[0])]
    with open(table, "w") as out:
        out.write("# Made by make_corpus.py and make_dense.py: our exhaustive single-threaded solve\n")
        out.write("# (solve_file --all --threads 1); stockfish: whether data/verify_problems.sh --all-keys\n")
        out.write("# confirmed the problem.\n")
        out.write("file\tnumber\tstipulation\tverdict\tkeys\tnodes\tms\tset\tfeatures\tstockfish\n")
        for row in rows:
            row.append("yes" if confirmed.get((row[0], row[1])) else "no")
            out.write("\t".join(str(v) for v in row) + "\n")
        out.write("".join(others))
    write_disagreements("disagreements.txt", disagreements)
    print(f"{len(rows)} problems, {sum(1 for r in rows if r[-1] == 'yes')} confirmed by Stockfish, "
          f"{len(disagreements)} disagreements", file=sys.stderr)


if __name__ == "__main__":
    main()
