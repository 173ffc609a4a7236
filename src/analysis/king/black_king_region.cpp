// The room of the black king (how wide the fields it can walk to are) and the black pawn that
// can still run to promotion.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <algorithm>

namespace {

// min(files, ranks) spanned by the fields the black king reaches by steps over fields free of
// black figures that White does not attack. The king is lifted for the attack tests, so a field
// behind it on a White line counts as attacked.
uint8_t MeasureRegionOf(TChessboard& board)
{
    const uint8_t king = static_cast<uint8_t>(board.BlackKingField());
    TFieldRestore lifted(board, king, 0);
    bool seen[64] = {};
    uint8_t queue[64];
    int head = 0, tail = 0;
    seen[king] = true;
    queue[tail++] = king;
    uint8_t files = 0, ranks = 0; // bit sets
    while (head < tail) {
        const int field = queue[head++];
        files = static_cast<uint8_t>(files | (1u << FileOf(field)));
        ranks = static_cast<uint8_t>(ranks | (1u << RankOf(field)));
        for (const uint8_t neighbour : KING_NEIGHBOURS[field]) {
            const int f = FileOf(neighbour), r = RankOf(neighbour);
            const int next = neighbour;
            if (seen[next] || (board.m_cFields[next] & FIGURE_BLACK))
                continue;
            seen[next] = true;
            if (board.IsFieldAttackedByWhiteByScan(f, r))
                continue;
            queue[tail++] = static_cast<uint8_t>(next);
        }
    }
    return static_cast<uint8_t>(std::min(__builtin_popcount(files), __builtin_popcount(ranks)));
}

} // namespace

uint8_t TChessboard::MeasureBlackKingRegion() { return MeasureRegionOf(*this); }

uint8_t TChessboard::MeasureBlackKingRegionAfterMove(uint8_t from, uint8_t to)
{
    if (from >= 64 || to >= 64)
        return MeasureRegionOf(*this);
    TPositionRestore restore(*this);
    const uint8_t code = m_cFields[from];
    if (from != to && code) {
        if (m_cFields[to])
            LiftFigure(to);
        LiftFigure(from);
        PlaceFigure(to, code);
        m_bWhiteFigureListsValid = 0;
    }
    return MeasureRegionOf(*this);
}

uint8_t TChessboard::FindRunningBlackPawn()
{
    // Ranks 1-4 (indices 0-3); a black pawn never stands on the first.
    for (int field = 8; field < 32; ++field) {
        const uint8_t code = m_cFields[field];
        if ((code & ~FIGURE_BLOCKED) != BLACK_PAWN)
            continue;
        const int file = FileOf(field), rank = RankOf(field);
        if (IsFieldPinnedToBlackKing(file, rank))
            continue;
        if (!(code & FIGURE_BLOCKED) && IsBlackPawnPathFree(file, rank))
            return static_cast<uint8_t>(field);
        for (const int f : {file - 1, file + 1}) {
            if (f < 0 || f > 7)
                continue;
            const int target = FieldOf(f, rank - 1);
            if (IsWhitePawnFigure(m_cFields[target]) && !IsFieldAttackedByWhite(f, rank - 1) &&
                IsBlackPawnPathFree(f, rank - 1))
                return static_cast<uint8_t>(field);
        }
    }
    return NO_FIELD;
}
