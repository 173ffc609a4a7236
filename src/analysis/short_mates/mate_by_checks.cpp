// Does White force mate with a checking first move: a check that mates, or (with more than one
// ply left) a check Black cannot take after which every Black answer allows a mate in one?
#include "board/analysis_context.h"
#include "board/chessboard.h"

namespace {

// One candidate on the next stack slot. bDirectPawnChecksOnly: a figure other than a pawn counts
// only when its move uncovers a check.
bool ProbeCheck(TChessboard& board, const TMove& candidate, bool bDirectPawnChecksOnly)
{
    TChessboard* copy = board.CopyToNextSlot();
    TMove move{candidate.m_cFrom, candidate.m_cTo, static_cast<uint8_t>(candidate.m_cPromotion & FIGURE_TYPE_MASK), 0};
    const uint8_t mover = board.m_cFields[move.m_cFrom];
    if (!copy->MakeWhiteMove(move) || copy->m_cBlackKingCheck == -1)
        return false;
    if (bDirectPawnChecksOnly && (mover & FIGURE_TYPE_MASK) != FIGURE_PAWN && copy->m_cBlackKingCheck == move.m_cTo)
        return false;
    if (!copy->CanBlackAnswerCheck())
        return true;
    if (board.m_shPliesLeft > 1) {
        const int checker = copy->m_cBlackKingCheck;
        if (checker == 64 || !copy->IsFieldDefendedByBlack(FileOf(checker), RankOf(checker)))
            return copy->DoesEveryBlackMoveAllowMateInOne();
    }
    return false;
}

template <bool bStore>
bool SearchMateByChecks(TChessboard& board)
{
    if (!board.m_pAnalysisContext || board.m_shPliesLeft == 0 || board.m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    auto passes = [&](const TMove& move, bool bPawnsOnly) {
        if (!ProbeCheck(board, move, bPawnsOnly))
            return false;
        if constexpr (bStore)
            board.m_pAnalysisContext->m_Heuristics.m_FoundMove =
                TMove{move.m_cFrom, move.m_cTo, static_cast<uint8_t>(move.m_cPromotion & FIGURE_TYPE_MASK), 0};
        return true;
    };
    TMove moves[MAX_MOVES];
    if (board.m_cWhiteKingCheck != -1) {
        const uint8_t count = board.GenerateWhiteCheckReplies(moves);
        for (int i = 0; i < count; ++i)
            if (passes(moves[i], false))
                return true;
        return false;
    }

    // With little White material and the black king off the edges, its flight fields exclude a
    // mate by checks or leave only pawn checks and uncovered checks.
    bool bPawnsOnly = false;
    const uint8_t* n = board.m_cFigureCounts;
    const int pieces = n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
    const int bf = board.m_cBlackKingFile, br = board.m_cBlackKingRank;
    if (n[COUNT_WHITE_QUEENS] == 0 && !(board.m_shNodeFlags & NODE_FLAG_MANY_FIGURES) &&
        board.m_bWhiteFigureListsValid && pieces <= 1 && bf != 0 && bf != 7 && br != 0 && br != 7) {
        bool bPawnBeforePromotion = false;
        for (int s = 48; s < 56 && !bPawnBeforePromotion; ++s)
            bPawnBeforePromotion = IsWhitePawnFigure(board.m_cFields[s]);
        if (!bPawnBeforePromotion) {
            uint8_t bTwoOnDiagonal = 0, bThreeOnRank = 0;
            const uint8_t flights = board.MapBlackKingFlightFields(bTwoOnDiagonal, bThreeOnRank);
            if (pieces == 0) {
                if (flights >= 1)
                    return false;
            } else if (n[COUNT_WHITE_ROOKS]) {
                if (flights >= 3)
                    return false;
            } else if (n[COUNT_WHITE_BISHOPS]) {
                if (flights >= 3)
                    return false;
                bPawnsOnly = flights == 2 && !bTwoOnDiagonal;
            } else {
                if (flights >= 4 || (flights == 3 && !bThreeOnRank))
                    return false;
                bPawnsOnly = flights == 3;
            }
        }
    }
    const uint8_t count = board.GenerateWhiteChecksForMateByChecks(moves);
    for (int i = 0; i < count; ++i)
        if (passes(moves[i], bPawnsOnly))
            return true;
    return false;
}

} // namespace

bool TChessboard::HasWhiteMateByChecks() { return SearchMateByChecks<false>(*this); }

bool TChessboard::FindWhiteMateByChecks() { return SearchMateByChecks<true>(*this); }
