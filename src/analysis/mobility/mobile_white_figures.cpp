// The number of White figures that have a legal move, as the pawn probes of White's waiting
// moves count them.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"

namespace {

bool IsListedBlockedFigureField(const TChessboard& board, int field)
{
    for (uint8_t listed : board.m_cBlockedFigures)
        if (listed == field)
            return true;
    return false;
}

uint8_t CountMobileFigures(TChessboard& board)
{
    const TChessboard* previous = board.m_pPrevious;
    const bool bPassInCheck =
        previous && board.m_LastMove.m_cFrom == board.m_LastMove.m_cTo && previous->m_cBlackKingCheck != -1;
    const bool bBlockedList = board.m_pAnalysisContext && board.m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount != 0;
    uint8_t count = 0;
    for (int s = 0; s < 64; ++s) {
        if (!(board.m_cFields[s] & FIGURE_WHITE))
            continue;
        // A figure standing against a black pawn that the blocked black figures cover.
        if (RankOf(s) < 6 && bBlockedList && IsBlackPawnFigure(board.m_cFields[s + 8]) &&
            board.IsFieldCoveredFromSpecialList(static_cast<int8_t>(s + 8)))
            continue;
        if (bPassInCheck && s == previous->m_cBlackKingCheck) {
            ++count;
            continue;
        }
        TMove moves[MAX_MOVES];
        uint8_t n = board.GenerateWhiteFigureMoves(static_cast<uint8_t>(s), moves);
        if (n == 1 && (board.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK)) {
            // Its only move would take a blocked figure that stays covered: it does not count.
            const int to = moves[0].m_cTo;
            if (IsListedBlockedFigureField(board, to) && !board.CanBlackFigureMove(FileOf(to), RankOf(to)) &&
                board.IsFieldAttackedByBlackExceptKing(FileOf(to), RankOf(to)))
                continue;
        }
        n = board.RemoveIllegalWhiteMoves(moves, n);
        count += n > 0;
    }
    return count;
}

} // namespace

uint8_t TChessboard::CountMobileWhiteFigures()
{
    if (IsWhiteToMove())
        return CountMobileFigures(*this);
    // Black in check cannot pass: no count is made.
    if (m_cBlackKingCheck != -1 || !HasTrialSlot(*this))
        return 0;
    TChessboard* passed = CopyToNextSlot();
    if (!passed->MakeBlackPass())
        return 0;
    return CountMobileFigures(*passed);
}
