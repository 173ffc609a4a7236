// The white moves that give check, read off the geometry between each white figure and the
// black king instead of making moves. One pass over the board; per figure only the few fields
// that can check are looked at.
#include "board/checking_geometry.h"

#include <cassert>
#include <cstdlib>

namespace {

// Run or RunFigure picks the fields; for each white figure the direct checks go through Put first,
// then the discovered ones. The base holds the list pointer, the running count and the black
// king's place. The count is never set back here, so one writer serves one list.
class TCheckWriter : TCheckingGeometry<false> {
public:
    TCheckWriter(const TChessboard& board, TMove* out, bool bKingStepsOnly = false, const TChessboard* castlingRoot = nullptr)
        : TCheckingGeometry(board, out, castlingRoot), m_bKingStepsOnly(bKingStepsOnly)
    {
    }

    void UseMateByChecksOrder() { m_bMateByChecksOrder = true; }

    uint8_t Run()
    {
        for (int field = 0; field < 64; ++field)
            FigureChecks(field);
        return m_nCount;
    }

    // The checks of the one figure on the field: direct ones, then discovered ones not listed yet.
    uint8_t RunFigure(int field)
    {
        FigureChecks(field);
        return m_nCount;
    }

private:
    void FigureChecks(int field)
    {
        const uint8_t code = m_pFields[field];
        if (!(code & FIGURE_WHITE))
            return;
        // Marks where this figure's entries begin, so the duplicate search in DiscoveredChecks
        // stays within them; other figures' moves start from other fields and can't match.
        m_nSectionStart = m_nCount;
        switch (code) {
        case WHITE_KING: KingChecks(field); break;
        case WHITE_PAWN: PawnChecks(field); break;
        case WHITE_BISHOP: BishopChecks(field); break;
        case WHITE_ROOK: RookChecks(field); break;
        case WHITE_QUEEN: QueenChecks(field); break;
        case WHITE_KNIGHT: KnightChecks(field); break;
        default: return;
        }
        // A queen on an open line to the black king attacks it herself, so she can't be the screen
        // of another figure's check.
        if (code != WHITE_QUEEN)
            DiscoveredChecks(field, code);
    }

    void BishopChecks(int from)
    {
        // A bishop keeps its field colour, so it can't attack a king on the other one;
        // FigureChecks still looks for a discovered check afterwards.
        if (FieldColour(from) != FieldColour(m_nKing))
            return;
        const int file = FileOf(from), rank = RankOf(from);
        const int df = m_nKingFile - file, dr = m_nKingRank - rank;
        // Already on one of the king's diagonals: the bishop's other diagonal runs parallel to the
        // king's other one and never meets it, so only the shared line is left.
        if (std::abs(df) == std::abs(dr)) {
            ScreenCapture(from);
            return;
        }
        // Each of the two diagonals heading toward the king crosses one of the king's diagonals.
        if (std::abs(dr) < std::abs(df)) {
            // The king is farther off by files, so both crossings lie toward his file. Bishop c1,
            // king g3: df is 4, dr is 2; the downward walk leaves the board at once, the upward
            // one passes d2 and e3 and meets the king's diagonal on f4.
            WalkToCheckingDiagonal(from, Sign(df), -1);
            WalkToCheckingDiagonal(from, Sign(df), +1);
        } else {
            WalkToCheckingDiagonal(from, -1, Sign(dr));
            WalkToCheckingDiagonal(from, +1, Sign(dr));
        }
    }

    void WalkToCheckingDiagonal(int from, int fileStep, int rankStep)
    {
        int file = FileOf(from), rank = RankOf(from);
        for (;;) {
            file += fileStep;
            rank += rankStep;
            if (!IsOnBoard(file, rank))
                return;
            const int s = file + 8 * rank;
            const uint8_t code = m_pFields[s];
            if (code & FIGURE_WHITE)
                return;
            // Tested before the stop at a black figure below, so a capture on the crossing field
            // still counts. The walk ends here either way, since it can meet the king's diagonals
            // only once.
            if (std::abs(m_nKingFile - file) == std::abs(m_nKingRank - rank)) {
                if (IsLineEmptyBetween(m_pFields, s, m_nKing))
                    Put(from, s);
                return;
            }
            if (code)
                return;
        }
    }

    void KnightChecks(int from)
    {
        const int file = FileOf(from), rank = RankOf(from);
        const int dx = m_nKingFile - file, dy = m_nKingRank - rank;
        const int sx = Sign(dx), sy = Sign(dy);
        auto jump = [&](int df, int dr) {
            if (!IsOnBoard(file + df, rank + dr))
                return;
            const int to = from + df + 8 * dr;
            if (!(m_pFields[to] & FIGURE_WHITE))
                Put(from, to);
        };
        // The fields a knight's jump from both the knight and the king, by their distance.
        switch (std::abs(dx) * 8 + std::abs(dy)) {
        // The signs turn each pattern toward the king. Knight e4, king g8: dx 2 and dy 4 give key
        // 20, and jump (1, 2) lands on f6, which attacks g8. Distances not listed share no such
        // field.
        case 1 * 8 + 1: jump(2 * sx, -sy); jump(-sx, 2 * sy); break;
        case 1 * 8 + 3: jump(2 * sx, sy); jump(-sx, 2 * sy); break;
        case 3 * 8 + 1: jump(2 * sx, -sy); jump(sx, 2 * sy); break;
        case 2 * 8 + 0: jump(sx, 2); jump(sx, -2); break;
        case 0 * 8 + 2: jump(2, sy); jump(-2, sy); break;
        case 4 * 8 + 0: jump(2 * sx, 1); jump(2 * sx, -1); break;
        case 0 * 8 + 4: jump(1, 2 * sy); jump(-1, 2 * sy); break;
        case 3 * 8 + 3: jump(sx, 2 * sy); jump(2 * sx, sy); break;
        case 2 * 8 + 4: jump(sx, 2 * sy); break;
        case 4 * 8 + 2: jump(2 * sx, sy); break;
        default: break;
        }
    }

    // A figure screening a white line figure from the black king checks by leaving the line.
    void DiscoveredChecks(int from, uint8_t code)
    {
        if (!ScreensLineFigure(from, code))
            return;

        // The tail of the output list is the scratch space, so the list needs room for all
        // generated moves of the figure, not just for those kept.
        TMove* extra = m_pOut + m_nCount;
        const int file = FileOf(from), rank = RankOf(from);
        uint8_t count = 0;
        // A king or pawn can step along the line and remain a screen, so their generators leave
        // such moves out. A rook, bishop or knight that screens without attacking the king leaves
        // the line with any move.
        switch (code) {
        case WHITE_KING:
            count = m_bKingStepsOnly ? m_Board.GenerateWhiteKingStepsOffBlackKingLine(file, rank, extra)
                                     : m_Board.GenerateWhiteKingMovesOffBlackKingLine(file, rank, extra);
            break;
        case WHITE_PAWN: count = m_Board.GenerateWhitePawnMovesForMateTest(file, rank, extra); break;
        case WHITE_ROOK: count = m_Board.GenerateWhiteRookMoves(static_cast<uint8_t>(from), extra); break;
        case WHITE_BISHOP: count = m_Board.GenerateWhiteBishopMoves(static_cast<uint8_t>(from), extra); break;
        case WHITE_KNIGHT: count = m_Board.GenerateWhiteKnightMoves(file, rank, extra); break;
        default: return;
        }
        // Compacted in place: an entry only ever moves toward the front.
        const int directEnd = m_nCount;
        for (uint8_t i = 0; i < count; ++i) {
            const TMove move = extra[i];
            bool listed = false;
            for (int j = m_nSectionStart; j < directEnd && !listed; ++j)
                listed = AreMovesEqual(m_pOut[j], move);
            if (!listed)
                Put(move.m_cFrom, move.m_cTo, move.m_cPromotion);
        }
    }

    const bool m_bKingStepsOnly;
};

} // namespace

uint8_t TChessboard::GenerateWhiteCheckingMoves(TMove* out) const
{
    return TCheckWriter(*this, out).Run();
}

uint8_t TChessboard::GenerateWhiteChecksForMateByChecks(TMove* out) const
{
    TCheckWriter writer(*this, out);
    writer.UseMateByChecksOrder();
    return writer.Run();
}

uint8_t TChessboard::GenerateWhiteFigureCheckingMoves(uint8_t field, TMove* out, bool bKingStepsOnly,
                                                      const TChessboard* castlingRoot) const
{
    // The field indexes the board directly; an empty or black field gives 0 entries.
    assert(field < 64);
    return TCheckWriter(*this, out, bKingStepsOnly, castlingRoot).RunFigure(field);
}
