// Does White's capture of the figure Black just moved lead to a forced mate? With few men on the
// board the defence search answers it exactly; the figure's field is the only one tried.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/search_results.h"
#include "search/node/find_mate.h"

namespace {

constexpr int LIST_SIZE = MAX_MOVES + 32;

int CountMen(const TChessboard& b)
{
    int men = 2;
    for (const uint8_t count : b.m_cFigureCounts)
        men += count;
    return men;
}

} // namespace

bool TChessboard::HasFollowUpMoveOfLastMovedFigure(uint8_t maxMen)
{
    if (!m_pAnalysisContext || !IsWhiteToMove() || m_shPliesLeft <= 1 || m_shPliesLeft >= POSITION_STACK_SLOTS ||
        CountMen(*this) > maxMen)
        return false;
    const uint8_t to = m_LastMove.m_cTo;
    if (to >= 64 || m_LastMove.m_cFrom == to || !(m_cFields[to] & FIGURE_BLACK) || m_cFields[to] == BLACK_KING)
        return false;
    const uint8_t king = static_cast<uint8_t>(WhiteKingField());
    // In check by another figure only the king can take and get out of check at once.
    const bool bKingOnly = m_cWhiteKingCheck != -1 && m_cWhiteKingCheck != to;
    TMove moves[LIST_SIZE];
    const uint8_t count = GenerateAllWhiteMoves(moves);
    for (uint8_t i = 0; i < count; ++i) {
        const TMove& m = moves[i];
        if (m.m_cTo != to || (bKingOnly && m.m_cFrom != king))
            continue;
        if (m.m_cFrom != king && IsFieldPinnedToWhiteKing(FileOf(m.m_cFrom), RankOf(m.m_cFrom)))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove capture = m;
        if (after->MakeWhiteMove(capture) && FindMateDefence<false>(after) == RESULT_MATE)
            return true;
    }
    return false;
}
