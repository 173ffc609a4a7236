// How badly does the last White move expose the moved figure, or White's only heavy figure? A
// rating from 0 (nothing to fear) to 9 (a queen or a promoted figure can be lost), judged on the
// board after the move with Black to move.
#include "analysis/analysis_guards.h"
#include "analysis/captures/capture_exchange.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"

namespace {

bool IsEdgeField(int field) { return FileOf(field) == 0 || FileOf(field) == 7 || RankOf(field) == 0 || RankOf(field) == 7; }

// Pawn 1, bishop and knight 2, rook 3, queen 4, king 5.
uint8_t RankValue(uint8_t code)
{
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_PAWN: return 1;
    case FIGURE_BISHOP:
    case FIGURE_KNIGHT: return 2;
    case FIGURE_ROOK: return 3;
    case FIGURE_QUEEN: return 4;
    case FIGURE_KING: return 5;
    default: return 0;
    }
}

// A black pawn diagonally above the field may take on it (the pin-safe step rule, black form);
// a blocked pawn takes as well.
bool CanBlackPawnTakeFromAbove(const TChessboard& board, int field)
{
    // Ranks count from 0 and a taking pawn stands one rank higher, so for a field on rank 6 or 7
    // it would have to stand on the last rank or beyond the board, where no black pawn can be.
    if (board.m_cFigureCounts[COUNT_BLACK_PAWNS] == 0 || RankOf(field) >= 6)
        return false;
    for (const int side : {-1, 1}) {
        const int f = FileOf(field) + side, r = RankOf(field) + 1;
        // IsOnBoard has to come first: beside an edge file f becomes -1 or 8 and names no field to
        // read.
        if (IsOnBoard(f, r) && IsBlackPawnFigure(board.m_cFields[FieldOf(f, r)]) && !IsBlackFigureHeldByPin(board, FieldOf(f, r), field))
            return true;
    }
    return false;
}

int CountPieces(const uint8_t* counts, int colour)
{
    // The white and black counts of a kind lie side by side, so colour is 0 for White and 1 for
    // Black. Pawns and kings are left out.
    return counts[COUNT_WHITE_QUEENS + colour] + counts[COUNT_WHITE_ROOKS + colour] + counts[COUNT_WHITE_BISHOPS + colour] +
           counts[COUNT_WHITE_KNIGHTS + colour];
}

// The cheapest direct entry of an attacker list is a black pawn.
bool IsCheapestBlackAttackerPawn(const TChessboard& board, const uint8_t* list, uint8_t count)
{
    int best = -1;
    // Entries of 64 and above carry flags and are passed over. Between equal values the first one
    // listed stays.
    for (int i = 0; i < count; ++i)
        if (list[i] < 64 && (best < 0 || FigureValue(board.m_cFields[list[i]]) < FigureValue(board.m_cFields[best])))
            best = list[i];
    return best >= 0 && IsBlackPawnFigure(board.m_cFields[best]);
}

} // namespace

// The moved figure is rated by its kind, and most branches weigh that against the rating of
// White's single queen or rook, returning the higher. The recorded field is set only when the
// single figure decides the answer.
uint8_t TChessboard::RateLastWhiteMoveThreat(bool bTieBreak)
{
    TAnalysisContext* context = m_pAnalysisContext;
    uint8_t scratch = NO_FIELD;
    // Without an analysis context the reference binds to a local, so the code below can write it
    // unconditionally. With one, it is the same member that TestSingleWhiteQueenConstellation
    // fills.
    uint8_t& threatened = context ? context->m_Analysis.m_cThreatenedWhiteFigureField : scratch;
    threatened = NO_FIELD;
    const int to = m_LastMove.m_cTo, from = m_LastMove.m_cFrom;
    if (to >= 64 || from >= 64)
        return 0;
    const int toFile = FileOf(to), toRank = RankOf(to);
    const uint8_t code = m_cFields[to];
    auto single = [&]() { return TestSingleWhiteQueenConstellation(); };
    // The answer x unless the single queen or rook is worse off (its field stays recorded).
    auto combine = [&](uint8_t x) -> uint8_t {
        // single() may record a field as a side effect, so it has to be cleared again when x wins.
        // A tie goes to x: with 5 against 5 the answer is 5 and no field stays recorded.
        const uint8_t s = single();
        if (s > x)
            return s;
        threatened = NO_FIELD;
        return x;
    };
    auto fixed = [&](uint8_t x) -> uint8_t {
        threatened = NO_FIELD;
        return x;
    };

    // 64 stands for a double check, which only a king move can answer.
    if (m_cBlackKingCheck == 64)
        return 0;
    if (m_cBlackKingCheck >= 0 && m_cBlackKingCheck != to) {
        // A discovered check: only a figure stepping next to the king unprotected can be lost.
        if (KingDistance(to, BlackKingField()) != 1 || IsFieldAttackedByWhite(toFile, toRank))
            return 0;
        const uint8_t value = RankValue(code);
        const uint8_t* n = m_cFigureCounts;
        // A bishop or knight counts 3 instead of 2 once neither side has a rook or queen left.
        if (value == 2 && n[COUNT_WHITE_ROOKS] + n[COUNT_BLACK_ROOKS] + n[COUNT_WHITE_QUEENS] + n[COUNT_BLACK_QUEENS] == 0)
            return 3;
        return value;
    }
    uint8_t black[40], white[40];
    // A blocked pawn that has just taken is rated as a pawn too.
    if (IsWhitePawnFigure(code)) {
        const uint8_t nb = ListBlackAttackersOfFieldInclKingWithXRay(toFile, toRank, black);
        if (nb > 0) {
            const uint8_t nw = ListWhiteAttackersOfFieldInclKingWithXRay(toFile, toRank, white);
            // A single defender is not enough when a pawn opens the captures and another attacker
            // follows: pawn takes, defender retakes, the second attacker takes again.
            if (nw == 0 || (nw == 1 && nb > 1 && IsCheapestBlackAttackerPawn(*this, black, nb)))
                return combine(1);
        }
        // Fields are numbered eight to a rank, so a difference of 16 is the pawn's double step.
        // Only that step allows a capture in passing.
        if (to - from != 16)
            return single();
        // The field stepped over is where the black pawn would land: after 12 to 28 it is 20, and
        // the pawns that could take stand on 27 and 29. Both the pin test and White's guard are
        // therefore asked about that field, not about the pawn's own.
        const int passed = to - 8;
        for (const int side : {-1, 1}) {
            const int f = toFile + side;
            if (IsOnBoard(f, toRank) && IsBlackPawnFigure(m_cFields[FieldOf(f, toRank)]) &&
                !IsBlackFigureHeldByPin(*this, FieldOf(f, toRank), passed) && !IsFieldAttackedByWhite(toFile, toRank - 1))
                return combine(1);
        }
        return single();
    }
    if (code == WHITE_QUEEN || (m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) != 0) {
        const uint8_t* n = m_cFigureCounts;
        // This applies when Black has just one piece besides king and pawns, while White has a
        // second piece or a pawn. Being able to retake then keeps the promoted figure from being
        // rated 9.
        if ((m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) != 0 && ((m_shNodeFlags & 0x8) || CountPieces(n, 0) >= 1) &&
            (CountPieces(n, 0) > 1 || n[COUNT_WHITE_PAWNS] >= 1) && CountPieces(n, 1) == 1) {
            const uint8_t nb = ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(toFile, toRank, black);
            if (nb == 0)
                return single();
            if (nb == 1 && ListWhiteAttackersOfFieldInclKing(toFile, toRank, white) > 0)
                return single();
            if (nb > 1 && ListWhiteAttackersOfFieldLegal(toFile, toRank, white) > 0)
                return single();
            return fixed(9);
        }
        // A pawn, knight or bishop that can take settles the rating at 9, whether or not White
        // could retake.
        if (CanBlackPawnTakeFromAbove(*this, to))
            return fixed(9);
        const int8_t tf = static_cast<int8_t>(toFile), tr = static_cast<int8_t>(toRank);
        if (CanBlackKnightCaptureOnField(tf, tr) || CanBlackBishopCaptureOnField(tf, tr))
            return fixed(9);
        if (CanBlackRookCaptureOnField(tf, tr)) {
            if (!IsFieldAttackedByWhite(toFile, toRank))
                return fixed(9);
            // A guarded queen lost to a rook costs 9 less 5, hence 4. The single figure can still
            // outweigh that: after a promotion to bishop, an exposed only rook gives 5.
            const uint8_t s = single();
            return s > 4 ? s : fixed(4);
        }
        if (CanBlackQueenCaptureOnField(tf, tr)) {
            uint8_t defender;
            if (!FindWhiteAttackerOfFieldInclKingWithPinFlag(toFile, toRank, &defender))
                return fixed(9);
            const uint8_t nw = ListWhiteAttackersWithPinFlags(toFile, toRank, white);
            // If the only defender is another queen and Black has a second attacker, retaking
            // would put that queen at risk as well. The mask strips the pin flag from the entry.
            if (nw == 1 && m_cFields[white[0] & 63] == WHITE_QUEEN &&
                ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(toFile, toRank, black) > 1)
                return fixed(9);
        }
        // No other black figure decided the matter, so what remains is the king taking an
        // unguarded neighbour.
        return fixed(KingDistance(to, BlackKingField()) == 1 && !IsFieldAttackedByWhite(toFile, toRank) ? 9 : 0);
    }
    if (code == WHITE_ROOK) {
        if (CanBlackPawnTakeFromAbove(*this, to))
            return combine(5);
        const int8_t tf = static_cast<int8_t>(toFile), tr = static_cast<int8_t>(toRank);
        if (CanBlackKnightCaptureOnField(tf, tr) || CanBlackBishopCaptureOnField(tf, tr))
            return combine(2);
        const uint8_t nb = ListBlackAttackersOfFieldInclKing(toFile, toRank, black);
        if (nb == 0)
            return single();
        if (nb >= 2) {
            if (IsFieldAttackedByWhite(toFile, toRank))
                return single();
        } else {
            // The sole attacker leaves its field when it takes, so it is lifted before White's
            // guard is asked. A white rook standing behind a black rook on the same line then
            // counts as a defender.
            TFieldRestore lifted(*this, black[0] & 63, 0);
            if (IsFieldAttackedByWhiteByScan(toFile, toRank))
                return single();
        }
        // The king's capture may leave more unguarded than the rook is worth: x is then below 0
        // and the single-figure rating stands.
        const int x = 5 - TestBlackKingEdgeNeighbourField(toFile, toRank);
        // s is never below 0, so a negative x always loses here and the cast sees only 0 to 5.
        const uint8_t s = single();
        return s > x ? s : fixed(static_cast<uint8_t>(x));
    }
    if (code == WHITE_BISHOP || code == WHITE_KNIGHT || code == WHITE_KING) {
        if (CanBlackPawnTakeFromAbove(*this, to))
            return combine(3);
        TCaptureExchange exchange{};
        // The exchange reads the live board, so the fields must not change until it has been
        // evaluated. Black, who takes first here, fills the recapturer list and White the capturer
        // list.
        exchange.m_pFields = m_cFields;
        exchange.m_cRecapturerCount = ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(toFile, toRank, exchange.m_cRecapturers);
        if (exchange.m_cRecapturerCount == 0)
            return single();
        exchange.m_cCapturerCount = ListWhiteAttackersWithPinFlags(toFile, toRank, exchange.m_cCapturers);
        if (exchange.m_cCapturerCount == 0)
            return combine(3);
        const int u = FigureValue(code);
        const uint8_t v = exchange.TakeCheapestRecapturer();
        int r = 0, w = 0;
        if (v > 0) {
            w = exchange.EvaluateCapture(v);
            // The loss is the figure's value less what White regains, never below 0: with u 3 and
            // w 1 the rating is 2.
            r = std::max(0, u - w);
        }
        // An even exchange normally rates 0. With the tie-break it counts one less than the
        // figure's value, so u 3 gives 2 unless the single figure rates higher.
        if (v > 0 && r == 0 && u == w && bTieBreak) {
            const uint8_t s = single();
            return s > u - 1 ? s : fixed(static_cast<uint8_t>(u - 1));
        }
        return combine(static_cast<uint8_t>(r));
    }
    return 0;
}

uint8_t TChessboard::TestSingleWhiteQueenConstellation()
{
    const uint8_t* n = m_cFigureCounts;
    int q = -1;
    uint8_t value = 0;
    auto find = [&](uint8_t kind, uint8_t listed) {
        // The listed field is used only while the board still shows the figure there. Otherwise
        // the whole board is scanned.
        if (m_bWhiteFigureListsValid && listed < 64 && m_cFields[listed] == kind)
            return static_cast<int>(listed);
        for (int s = 0; s < 64; ++s)
            if (m_cFields[s] == kind)
                return s;
        return -1;
    };
    if (n[COUNT_WHITE_QUEENS] == 1) {
        q = find(WHITE_QUEEN, m_cWhiteQueen);
        value = 9;
    } else if (n[COUNT_WHITE_QUEENS] == 0 && n[COUNT_WHITE_ROOKS] == 1) {
        q = find(WHITE_ROOK, m_cWhiteRooks[0]);
        value = 5;
    }
    // The moved figure is rated by the caller, so it is skipped here. When Black is in check from
    // anything but this figure, taking it is no answer to the check; a double check, 64, fails the
    // same comparison.
    if (q < 0 || m_LastMove.m_cTo == q || (m_cBlackKingCheck >= 0 && m_cBlackKingCheck != q))
        return 0;
    // A pawn's capture exposes the figure even when it is guarded. Any other attacker counts only
    // if White does not cover the field.
    bool bExposed = CanBlackPawnTakeFromAbove(*this, q);
    if (!bExposed) {
        uint8_t attacker;
        bExposed = FindBlackAttackerOfFieldInclKing(FileOf(q), RankOf(q), &attacker) && !IsFieldAttackedByWhite(FileOf(q), RankOf(q));
    }
    if (!bExposed)
        return 0;
    if (m_pAnalysisContext)
        m_pAnalysisContext->m_Analysis.m_cThreatenedWhiteFigureField = static_cast<uint8_t>(q);
    return value;
}

uint8_t TChessboard::TestBlackKingEdgeNeighbourField(int file, int rank)
{
    const int field = FieldOf(file, rank);
    // Only a capture that the king alone can make is tried. If another black figure covers the
    // field, the king need not leave his post.
    if (!IsEdgeField(field) || KingDistance(field, BlackKingField()) != 1 || IsFieldAttackedByBlackExceptKing(file, rank))
        return 0;
    // The slot must be confirmed before the copy is made. Without one the result is 0, and the
    // caller then rates the rook at its full 5.
    if (!HasTrialSlot(*this))
        return 0;
    TChessboard* after = CopyToNextSlot();
    TMove step{static_cast<uint8_t>(BlackKingField()), static_cast<uint8_t>(field), 0, 0};
    if (after->MakeBlackMove<false>(step) != 1)
        return 0;
    // The copy's last move is now the king's step, and its origin is where the search for
    // abandoned figures starts.
    return after->GetValueLeftUnguardedByBlackKingStep();
}

uint8_t TChessboard::GetValueLeftUnguardedByBlackKingStep()
{
    const int king = BlackKingField();
    const int former = m_LastMove.m_cFrom;
    if (former >= 64 || !IsEdgeField(king) || IsEdgeField(former))
        return 0;
    uint8_t best = 0;
    // Off the edge, the former field has all eight neighbours.
    for (const uint8_t field : KING_NEIGHBOURS[former]) {
        const int f = FileOf(field), r = RankOf(field);
        const uint8_t code = m_cFields[field];
        if (!(code & FIGURE_BLACK) || (code & FIGURE_TYPE_MASK) == FIGURE_PAWN)
            continue;
        // A figure counts when the king no longer stands beside it, White attacks it and no other
        // black figure guards it. After a king step from 9 to 0, a rook on 18 has lost the king's
        // guard, while one on 1 still has it.
        if (KingDistance(field, king) > 1 && IsFieldAttackedByWhite(f, r) && !IsFieldAttackedByBlackExceptKing(f, r))
            best = std::max<uint8_t>(best, FigureValue(code));
    }
    return best;
}
