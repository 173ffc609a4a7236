// Black moves onto a field and Black figure steps: interpositions and recaptures, single steps
// that keep a pin, moves that bring a figure into an attack, and the first step of a White king
// route over fields Black cannot contest.
#include "analysis/analysis_guards.h"
#include "analysis/king/white_king_route_step.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// Finds black moves by their destination and uses them to judge which fields Black can contest.
// The basic generator looks outward from the target field for figures that reach it, without
// testing pins, and its two wrappers pass the list through RemoveIllegalBlackMoves. Two small
// tests ask whether a single straight or diagonal step is open to a figure under its pin. The last
// part gathers moves that would bring a new attacker to a field, and the white king route turns
// that answer into a map of open and closed fields. All of this works on the current board without
// playing a move.
constexpr uint8_t PROMOTIONS[4] = {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT};

} // namespace

// A target holding a black figure is not rejected here: knights, line figures and the king are
// still listed, pawns are not. Callers that need a real move must rule that out, as
// CanBlackFigureMoveToField does. The caller's array must have room for every move, since no limit
// is checked.
uint8_t TChessboard::GenerateBlackMovesOntoField(uint8_t target, TMove* out) const
{
    if (target >= 64)
        return 0;
    uint8_t count = 0;
    const int king = BlackKingField();
    auto add = [&](int from, uint8_t promotion = 0) {
        out[count++] = TMove{static_cast<uint8_t>(from), target, promotion, 0};
    };
    // Returns the count so that the check case can leave through it directly. A distance of
    // exactly 1 also excludes the king's own field; whether White attacks the target is not tested
    // here.
    auto kingStep = [&] {
        if (KingDistance(king, target) == 1)
            add(king);
        return count;
    };
    // 1. In check only the king's step, or an interposition or capture of the checker.
    if (m_cBlackKingCheck != -1 && m_cBlackKingCheck != target) {
        // With the king on e8 and the checker on e1, target e5 lies between them and all figures
        // are tried, while d7 leaves just the king's step. The test for 64 must come first,
        // because such a value is no field to measure a line from.
        if (m_cBlackKingCheck >= 64 || !IsFieldBetween(target, static_cast<uint8_t>(king), static_cast<uint8_t>(m_cBlackKingCheck)))
            return kingStep();
    }
    const int tf = FileOf(target), tr = RankOf(target);
    const uint8_t* n = m_cFigureCounts;
    // 2. Knights.
    if (n[COUNT_BLACK_KNIGHTS]) {
        // Knight jumps are symmetric, so the fields reached from the target are also the fields a
        // knight can come from.
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[target];
        for (int i = 0; i < jumps.m_cCount; ++i)
            if (m_cFields[target + jumps.m_cOffsets[i]] == BLACK_KNIGHT)
                add(target + jumps.m_cOffsets[i]);
    }
    // 3-4. Line figures: the first figure met on each line.
    auto line = [&](int fs, int rs, uint8_t kind) {
        // Empty fields are passed over, and the first figure of either colour ends the walk,
        // because nothing behind it can reach the target.
        for (int f = tf + fs, r = tr + rs; IsOnBoard(f, r); f += fs, r += rs) {
            const uint8_t code = m_cFields[FieldOf(f, r)];
            if (code == 0)
                continue;
            // The mask test accepts the queen along with the bishop or rook asked for, which is
            // why lines are also walked when only queens are left. The type comparisons keep out
            // other figures whose bits might fit the mask.
            if ((code & FIGURE_BLACK) && (code & FIGURE_TYPE_MASK) != FIGURE_KNIGHT && (code & kind) == kind &&
                (code & FIGURE_TYPE_MASK) != FIGURE_KING && (code & FIGURE_TYPE_MASK) != FIGURE_PAWN)
                add(FieldOf(f, r));
            return;
        }
    };
    if (n[COUNT_BLACK_BISHOPS] || n[COUNT_BLACK_QUEENS])
        for (int fs = -1; fs <= 1; fs += 2)
            for (int rs = -1; rs <= 1; rs += 2)
                line(fs, rs, FIGURE_BISHOP);
    if (n[COUNT_BLACK_ROOKS] || n[COUNT_BLACK_QUEENS]) {
        line(-1, 0, FIGURE_ROOK);
        line(1, 0, FIGURE_ROOK);
        line(0, -1, FIGURE_ROOK);
        line(0, 1, FIGURE_ROOK);
    }
    // 5. Pawns; every pawn move onto the first rank promotes, four times.
    if (n[COUNT_BLACK_PAWNS] && target <= 47) {
        auto addPawn = [&](int from) {
            if (tr == 0)
                for (uint8_t p : PROMOTIONS)
                    add(from, p);
            else
                add(from);
        };
        const uint8_t code = m_cFields[target];
        // An empty target allows a step, a double step or en passant. For en passant on e3 (20),
        // White's last move must be e2 to e4 (12 to 28), and black pawns on d4 (27) or f4 (29) may
        // take.
        if (code == 0) {
            // Stepping requires the plain BLACK_PAWN code, while the captures below accept
            // whatever IsBlackPawnFigure does, so a blocked pawn can take but not step.
            if (m_cFields[target + 8] == BLACK_PAWN)
                addPawn(target + 8);
            else if (tr == 4 && m_cFields[target + 8] == 0 && m_cFields[target + 16] == BLACK_PAWN)
                add(target + 16);
            else if (tr == 2 && m_pPrevious && m_LastMove.m_cTo == target + 8 && m_LastMove.m_cFrom == target - 8 &&
                     m_cFields[target + 8] == WHITE_PAWN) {
                // A blocked pawn takes en passant too.
                if (tf > 0 && IsBlackPawnFigure(m_cFields[target + 7]))
                    add(target + 7);
                if (tf < 7 && IsBlackPawnFigure(m_cFields[target + 9]))
                    add(target + 9);
            }
        } else if (code & FIGURE_WHITE) {
            // The file tests stop wrap-around: for a1 (0) the offset +7 would read h1 (7), which
            // is no capture origin.
            if (tf > 0 && IsBlackPawnFigure(m_cFields[target + 7]))
                addPawn(target + 7);
            if (tf < 7 && IsBlackPawnFigure(m_cFields[target + 9]))
                addPawn(target + 9);
        }
    }
    // 6. The king last.
    return kingStep();
}

uint8_t TChessboard::GenerateLegalBlackMovesToField(int file, int rank, TMove* out, uint8_t excluded)
{
    uint8_t count = GenerateBlackMovesOntoField(FieldOf(file, rank), out);
    // An excluded value of 64 or more leaves nobody out. Otherwise the list is compacted in place,
    // which works because kept never runs ahead of i, and the legality test then sees fewer moves.
    if (excluded < 64) {
        uint8_t kept = 0;
        for (uint8_t i = 0; i < count; ++i)
            if (out[i].m_cFrom != excluded)
                out[kept++] = out[i];
        count = kept;
    }
    return RemoveIllegalBlackMoves(out, count);
}

bool TChessboard::CanBlackFigureMoveToField(int file, int rank)
{
    // Off-board coordinates must be turned away before FieldOf makes an index of them.
    if (!IsOnBoard(file, rank))
        return false;
    const uint8_t target = FieldOf(file, rank);
    // A black figure standing there keeps every other one off the field.
    if (m_cFields[target] & FIGURE_BLACK)
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackMovesOntoField(target, moves);
    return RemoveIllegalBlackMoves(moves, count) > 0;
}

// One step is enough to ask about, since a longer straight move has to cross the neighbouring
// field first. A white figure there counts as a capture; a check on the black king is not
// considered.
bool TChessboard::TestFieldsBesideField(int file, int rank) const
{
    static constexpr int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const uint8_t from = FieldOf(file, rank);
    for (const auto& s : steps) {
        const int f = file + s[0], r = rank + s[1];
        if (IsOnBoard(f, r) && !(m_cFields[FieldOf(f, r)] & FIGURE_BLACK) && IsBlackMoveAllowedByPin(from, FieldOf(f, r)))
            return true;
    }
    return false;
}

bool TChessboard::TestFieldsDiagonalToField(int file, int rank) const
{
    const uint8_t from = FieldOf(file, rank);
    for (int df = -1; df <= 1; df += 2)
        for (int dr = -1; dr <= 1; dr += 2) {
            const int f = file + df, r = rank + dr;
            // The board test must stay first, because it protects the array read after it.
            if (IsOnBoard(f, r) && !(m_cFields[FieldOf(f, r)] & FIGURE_BLACK) && IsBlackMoveAllowedByPin(from, FieldOf(f, r)))
                return true;
        }
    return false;
}

uint8_t TChessboard::ListBlackMovesToAttackField(int file, int rank, TMove* out)
{
    const uint8_t target = FieldOf(file, rank);
    const int king = BlackKingField();
    uint8_t count = 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_BLACK) || s == target)
            continue;
        // A pinned figure is skipped even if it could slide along the pin line; just pawns get the
        // exceptions below.
        if (code != BLACK_KING && IsBlackFigurePinnedOnLine(FileOf(s), RankOf(s))) {
            bool bKept = false;
            if (IsBlackPawnFigure(code)) {
                // On the king's file with the field in front empty (a blocked pawn does not
                // step), or taking its pinner.
                bKept = IsBlackPawnFreeToStep(code) && FileOf(s) == FileOf(king) && s >= 8 && m_cFields[s - 8] == 0;
                // Covers a king directly behind the pawn on the diagonal: with the king on e8 (60)
                // and the pawn on d7 (51), dx = -1 gives behind = 60 and front = 42, so a white
                // figure on c6 can be taken.
                for (int dx = -1; dx <= 1 && !bKept; dx += 2) {
                    const int behind = s + 8 - dx, front = s - 8 + dx;
                    bKept = IsOnBoard(FileOf(s) - dx, RankOf(s) + 1) && IsOnBoard(FileOf(s) + dx, RankOf(s) - 1) && behind == king &&
                            (m_cFields[front] & FIGURE_WHITE);
                }
            }
            if (!bKept)
                continue;
        }
        // Figures that already attack the target add nothing new. Each batch is appended at out +
        // count, so the caller's array must hold the moves of all figures together.
        if (!DoesFigureAttackField(target, static_cast<uint8_t>(s)))
            count = static_cast<uint8_t>(count + GenerateBlackMovesTowardField(static_cast<uint8_t>(s), target, out + count));
    }
    return count;
}

uint8_t TChessboard::FindWhiteKingRouteToBlackKing()
{
    const TAnalysisContext* c = m_pAnalysisContext;
    const int whiteKing = WhiteKingField(), blackKing = BlackKingField();
    int8_t map[64];
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        bool bOpen;
        // Both ends of the route are open by definition. Without this case the White king's own
        // field would be closed by the test for white figures.
        if (s == whiteKing || s == blackKing) {
            bOpen = true;
        } else if (code & FIGURE_WHITE) {
            bOpen = false;
        } else {
            bool bKept = false;
            // Without an analysis context no march field closes anything; the limit of 64 bounds
            // the loop whatever the stored count says.
            for (int i = 0; c && i < c->m_Analysis.m_cMarchFieldCount && i < 64 && !bKept; ++i)
                bKept = c->m_Analysis.m_cMarchFields[i] == s;
            if (bKept) {
                bOpen = false;
            } else if (IsFieldAttackedByBlackExceptKing(FileOf(s), RankOf(s))) {
                bOpen = TestWhitePromotionField(static_cast<uint8_t>(s));
            } else {
                TMove moves[MAX_MOVES + 32];
                uint8_t n = ListBlackMovesToAttackField(FileOf(s), RankOf(s), moves);
                // An unattacked field is open only if no black move towards attacking it survives
                // this filter, so a single remaining move closes it.
                n = RemoveMovesToFieldsNextTo(moves, n, static_cast<int8_t>(BlackKingField()), static_cast<int8_t>(s));
                bOpen = n == 0;
            }
        }
        map[s] = bOpen ? 1 : 0;
    }
    return FirstWhiteKingRouteStep(*this, map);
}
