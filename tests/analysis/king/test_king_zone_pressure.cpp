// The black king's zone pressure, counted figure by figure, against the sum over the attacker
// lists of every zone field; White's safe moves, judged before the legality filter, against the
// count over the legal list.
#include "analysis/analysis_guards.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/legal_replies.h"
#include "common/board_setup.h"
#include "common/real_boards.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

uint8_t SafeWhiteMovesOfLegalList(TChessboard& board)
{
    if (!board.IsWhiteToMove() || !HasTrialSlot(board))
        return board.CountSafeWhiteMoves(255);
    TMove moves[MAX_MOVES];
    const uint8_t count = board.RemoveIllegalWhiteMoves(moves, board.GenerateAllWhiteMoves(moves));
    int safe = 0;
    for (uint8_t i = 0; i < count; ++i) {
        const TMove& m = moves[i];
        if (board.m_cFields[m.m_cFrom] == WHITE_KING && KingDistance(m.m_cFrom, m.m_cTo) == 1 &&
            !DoesWhiteKingStepUncoverLine(board, m))
            continue;
        TFieldRestore lifted(board, m.m_cFrom, 0);
        safe += !board.IsFieldAttackedByBlack(FileOf(m.m_cTo), RankOf(m.m_cTo));
    }
    return static_cast<uint8_t>(safe);
}

uint16_t ZonePressureByLists(TChessboard& board)
{
    int score = SafeWhiteMovesOfLegalList(board);
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int f = kf + df, r = kr + dr;
            if ((!df && !dr) || !IsOnBoard(f, r))
                continue;
            uint8_t white[32], black[32];
            if (std::max(std::abs(df), std::abs(dr)) == 2) {
                score += board.ListWhiteAttackersOfFieldInclKing(f, r, white);
                score -= board.ListBlackAttackersOfFieldLegal(f, r, black);
                continue;
            }
            const uint8_t w = board.ListWhiteAttackersWithPinFlags(f, r, white);
            const uint8_t b = board.ListBlackAttackersOfFieldWithXRays(f, r, black);
            for (uint8_t i = 0; i < w; ++i)
                score += white[i] >= 64 ? 1 : (board.m_cFields[white[i]] == WHITE_QUEEN ? 3 : 2);
            if ((board.m_cFields[FieldOf(f, r)] & FIGURE_BLACK) && w >= 2 && b == 0)
                score += 1;
            for (uint8_t i = 0; i < b; ++i)
                score -= black[i] < 64 ? 2 : 1;
        }
    return static_cast<uint16_t>(score);
}

} // namespace

TEST(KingZonePressure, MatchesTheAttackerListsOnRandomBoards)
{
    const auto boards = MakeRandomBoards(4000, 5417u);
    int index = 0;
    for (const auto& board : boards) {
        // Every other board without the White figure lists: the knights come from the fields then.
        if (index++ % 2)
            board->m_bWhiteFigureListsValid = 0;
        const uint16_t expected = ZonePressureByLists(*board);
        EXPECT_EQ(board->GetBlackKingZonePressure(), expected) << "board " << index;
    }
}

// On root boards with White to move, where the safe moves are counted (random and real
// placements, one of every two with plies left for a move of Black after White's).
TEST(KingZonePressure, SafeWhiteMovesMatchTheLegalListOnRootBoards)
{
    auto boards = MakeRandomAndRealBoards(1500, 8123u);
    int index = 0, counted = 0;
    for (const auto& source : boards) {
        auto board = MakeRootBoard(source->m_cFields, index++ % 2 ? 3 : 5);
        if (!board || board->m_cBlackKingCheck != -1)
            continue;
        const uint8_t expected = SafeWhiteMovesOfLegalList(*board);
        counted += expected > 0;
        EXPECT_EQ(board->CountSafeWhiteMoves(255), expected) << "board " << index;
        EXPECT_EQ(board->GetBlackKingZonePressure(), ZonePressureByLists(*board)) << "board " << index;
    }
    EXPECT_GT(counted, 500);
}
