// The forced-return test: a White move after which every legal Black reply goes back to the
// field Black's last move left (SH_KEYWHITEFIGURE keeps its key figure only while one exists).
#include "board/analysis_context.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/legal_replies.h"
#include "board/special_heuristic_bits.h"
#include "problems/repetition.h"

#include <cstring>

namespace {

constexpr int LIST_SIZE = MAX_MOVES + 32;

} // namespace

uint8_t TChessboard::TestMovesAgainstPreviousPly(TMove* out)
{
    if (!m_pAnalysisContext || m_shPliesLeft < 2 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return 0;
    // The caller is itself making a move on the stack: the two slots the test uses below this
    // board are put back on every exit.
    TBoardRestore<2> saved(&m_pAnalysisContext->m_pBoards[m_shPliesLeft - 1]);
    const uint8_t vacated = m_LastMove.m_cFrom, arrived = m_LastMove.m_cTo;
    TMove moves[LIST_SIZE];
    const uint8_t count = GenerateAllWhiteMoves(moves);
    for (int i = 0; i < count; ++i) {
        TChessboard* afterWhite = CopyToNextSlot();
        TMove white = moves[i];
        if (!afterWhite->MakeWhiteMove(white))
            continue;
        TMove replies[LIST_SIZE];
        int replyCount = 0;
        if (afterWhite->m_cBlackKingCheck >= 0) {
            replyCount = afterWhite->GenerateBlackCheckReplies(replies);
        } else {
            for (int s = 0; s < 64 && replyCount <= MAX_MOVES - 32; ++s)
                if (afterWhite->m_cFields[s] & FIGURE_BLACK)
                    replyCount += afterWhite->GenerateBlackFigureMoves(static_cast<uint8_t>(s), replies + replyCount);
        }
        const int made = TestBlackReplies(*afterWhite, replies, static_cast<uint8_t>(replyCount), [&](TChessboard& afterBlack, const TMove& reply) {
            if (reply.m_cTo != vacated)
                return false;
            // The going back must not repeat a position of the line.
            if (reply.m_cFrom == arrived)
                return !RepeatsPositionOfSearch(afterBlack);
            if (afterBlack.m_shPliesLeft == 1)
                return false;
            // Another figure steps into the vacated field: it must leave Black nothing better.
            return (afterBlack.m_nSpecialHeuristics & SH_SEASNAKE) ? afterBlack.HasBlackFigureMoveAvoidingQuickMate() == 0
                                                                   : afterBlack.HasBlackFigureMoveAvoidingMateInOne() == 0;
        });
        if (made >= 0) {
            out[0] = moves[i];
            return 1;
        }
    }
    return 0;
}

bool TChessboard::HasWhiteMoveAgainstPreviousPly()
{
    TMove moves[250];
    return TestMovesAgainstPreviousPly(moves) != 0;
}

TFieldScorePair& UnpackMoveScoreItem(TFieldScorePair& out, const TMoveScoreItem& item)
{
    out.m_cField = item.m_Move.m_cFrom;
    out.m_cScore = item.m_cScore;
    return out;
}
