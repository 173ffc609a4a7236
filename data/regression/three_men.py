"""Exact mate lengths of king and rook (or queen) against the bare king, by retrograde analysis.

    dtm, _ = ThreeMen("R").mate_lengths()    # {(white king, rook, black king): moves}, White to move

A square is 0 (a1) to 63 (h8). A position of the table has White to move and the black king not
in check; a position missing from the result has no mate (Black takes the piece, or stalemate).
Only the kings can block the piece's lines. This is the oracle the bare part of the regression
corpus checks its three-man problems against: it knows the shortest mate and every key.
"""

KING_STEPS = [(df, dr) for df in (-1, 0, 1) for dr in (-1, 0, 1) if df or dr]
LINES = {"R": [(1, 0), (-1, 0), (0, 1), (0, -1)],
         "Q": [(1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)]}


def neighbours(square):
    f, r = square % 8, square // 8
    return [(r + dr) * 8 + f + df for df, dr in KING_STEPS if 0 <= f + df < 8 and 0 <= r + dr < 8]


NEIGHBOURS = [neighbours(s) for s in range(64)]


def adjacent(a, b):
    return max(abs(a % 8 - b % 8), abs(a // 8 - b // 8)) <= 1


class ThreeMen:
    def __init__(self, piece):
        self.lines = LINES[piece]

    def piece_squares(self, piece, blockers):
        """The squares the piece reaches (attacks) from its square, stopped by the kings."""
        out = []
        f0, r0 = piece % 8, piece // 8
        for df, dr in self.lines:
            f, r = f0 + df, r0 + dr
            while 0 <= f < 8 and 0 <= r < 8:
                s = r * 8 + f
                out.append(s)
                if s in blockers:
                    break
                f, r = f + df, r + dr
        return out

    def attacked(self, wk, piece, square):
        """Whether White attacks the square, the black king taken off the board."""
        if adjacent(wk, square):
            return True
        return square != piece and square in self.piece_squares(piece, {wk})

    def black_moves(self, wk, piece, bk):
        """Black's moves: (new black king square, whether it takes the piece)."""
        moves = []
        for s in NEIGHBOURS[bk]:
            if s == wk or adjacent(s, wk):
                continue
            if s == piece:
                # Takes the piece when the white king does not guard it.
                moves.append((s, True))
                continue
            if not self.attacked(wk, piece, s):
                moves.append((s, False))
        return moves

    def white_moves(self, wk, piece, bk):
        """White's moves as the positions after them (white king, piece)."""
        out = []
        for s in NEIGHBOURS[wk]:
            if s != piece and not adjacent(s, bk) and s != bk:
                out.append((s, piece))
        for s in self.piece_squares(piece, {wk, bk}):
            if s not in (wk, bk):
                out.append((wk, s))
        return out

    def mate_lengths(self):
        """The mate lengths with White to move, and with Black to move the moves until mated."""
        positions = [(wk, p, bk) for wk in range(64) for p in range(64) for bk in range(64)
                     if len({wk, p, bk}) == 3 and not adjacent(wk, bk)]
        # White to move: the black king must not stand in check.
        unresolved = {pos for pos in positions if not self.attacked(*pos)}
        dtm, black_lost = {}, {}
        for wk, p, bk in positions:
            if self.attacked(wk, p, bk) and not self.black_moves(wk, p, bk):
                black_lost[(wk, p, bk)] = 0
        depth = 0
        while True:
            depth += 1
            newly = [pos for pos in unresolved
                     if any(black_lost.get((w, q, pos[2]), 99) == depth - 1 for w, q in self.white_moves(*pos))]
            if not newly:
                return dtm, black_lost
            for pos in newly:
                dtm[pos] = depth
            unresolved.difference_update(newly)
            # Black to move, mated in depth: every move leads to a white win within depth.
            candidates = {(wk, p, b) for wk, p, bk in newly for b in NEIGHBOURS[bk]
                          if b not in (wk, p) and not adjacent(b, wk)}
            for pos in candidates:
                if pos in black_lost:
                    continue
                moves = self.black_moves(*pos)
                if moves and all(not took and dtm.get((pos[0], pos[1], s), 99) <= depth for s, took in moves):
                    black_lost[pos] = depth

    def keys(self, black_lost, wk, p, bk, n):
        """White's first moves that mate in n at most, as (white king, piece) after the move."""
        return [(w, q) for w, q in self.white_moves(wk, p, bk) if black_lost.get((w, q, bk), 99) <= n - 1]
