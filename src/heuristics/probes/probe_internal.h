// Helpers the selective mate probes share: list room, the capped mate in two and the screen of
// forcing White moves.
#pragma once

#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"

namespace probe_internal {

constexpr int LIST_SIZE = MAX_MOVES + 32;

// Mate in two on a copy capped at three plies with the same previous board.
inline bool HasMateInTwoCapped(TChessboard& board)
{
    if (board.m_shPliesLeft <= 3)
        return board.HasWhiteMateInTwo();
    TChessboard* copy = board.CopyToNextSlot();
    copy->m_pPrevious = board.m_pPrevious;
    copy->m_shPliesLeft = 3;
    return copy->HasWhiteMateInTwo();
}

inline bool IsSliderCode(uint8_t code) { return (code & (FIGURE_BISHOP | FIGURE_ROOK)) != 0 && (code & FIGURE_KNIGHT) == 0; }

// The ply-3 screen of a White move W made from `before` onto `after`: a check, a capture that
// opens or aims a line at the black king, or a queen promotion Black cannot take.
inline bool PassesForcingScreen(const TChessboard& before, const TChessboard& after, const TMove& w)
{
    if (after.m_cBlackKingCheck != -1)
        return true;
    const uint8_t to = w.m_cTo;
    if (before.m_cFields[to] & FIGURE_BLACK) {
        if (after.IsFieldBetweenBlackKingAndWhiteSlider(to))
            return true;
        if (IsSliderCode(after.m_cFields[to]) && after.DoesWhiteSliderPinBlackFigure(to))
            return true;
    }
    if ((w.m_cPromotion & FIGURE_TYPE_MASK) != FIGURE_QUEEN)
        return false;
    TChessboard& a = const_cast<TChessboard&>(after);
    if (KingDistance(to, a.BlackKingField()) <= 1) {
        TFieldRestore lifted(a, static_cast<uint8_t>(a.BlackKingField()), 0);
        if (!a.IsFieldAttackedByWhiteByScan(FileOf(to), RankOf(to)))
            return false;
    }
    uint8_t attacker;
    return !a.FindBlackAttackerOfField(FileOf(to), RankOf(to), &attacker);
}

} // namespace probe_internal
