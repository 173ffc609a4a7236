// White captures by the search's copy against the interface copy, which always runs the
// reviews after a capture: the two differ only in the rules for the knights alone and for
// bishops against the bare king, so captures that reach those are left out.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "common/real_boards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct TMadeCapture {
    bool m_bMade = false;
    uint8_t m_cFields[64] = {};
    uint8_t m_cCounts[sizeof(TChessboard::m_cFigureCounts)] = {};
    uint16_t m_shState = 0, m_shNodeFlags = 0;
    uint32_t m_nHeuristics = 0;
    int8_t m_cBlackKingCheck = 0;
    uint8_t m_cCaptures = 0;

    bool operator==(const TMadeCapture& other) const
    {
        if (m_bMade != other.m_bMade)
            return false;
        return !m_bMade || (!std::memcmp(m_cFields, other.m_cFields, sizeof(m_cFields)) &&
                            !std::memcmp(m_cCounts, other.m_cCounts, sizeof(m_cCounts)) && m_shState == other.m_shState &&
                            m_shNodeFlags == other.m_shNodeFlags && m_nHeuristics == other.m_nHeuristics &&
                            m_cBlackKingCheck == other.m_cBlackKingCheck && m_cCaptures == other.m_cCaptures);
    }
};

template <bool bInterface>
TMadeCapture MakeCapture(const TChessboard& board, TMove move)
{
    TChessboard* slot = board.CopyToNextSlot();
    TMadeCapture made;
    made.m_bMade = slot->MakeWhiteMove<bInterface>(move);
    std::memcpy(made.m_cFields, slot->m_cFields, sizeof(made.m_cFields));
    std::memcpy(made.m_cCounts, slot->m_cFigureCounts, sizeof(made.m_cCounts));
    made.m_shState = slot->m_shState;
    made.m_shNodeFlags = slot->m_shNodeFlags;
    made.m_nHeuristics = slot->m_nSpecialHeuristics;
    made.m_cBlackKingCheck = slot->m_cBlackKingCheck;
    made.m_cCaptures = slot->m_cCaptures;
    return made;
}

// After taking the man on 'to': White keeps a pawn or a line figure, Black a man besides its king.
bool LeavesBothRulesOut(const TChessboard& board, const TMove& move)
{
    const uint8_t* n = board.m_cFigureCounts;
    const uint8_t taken = board.m_cFields[move.m_cTo];
    const int black = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] +
                      n[COUNT_BLACK_PAWNS] - (taken != 0);
    const int white = n[COUNT_WHITE_PAWNS] + n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS];
    return black > 0 && white > 0;
}

} // namespace

// Plies from the last White move to above the edge heuristics' threshold, with the heuristic
// bits and context switches the reviews read, and the register flag set so that its clearing shows.
TEST(WhiteCaptureReview, SearchCopyMatchesTheInterfaceCopy)
{
    const uint16_t pliesList[] = {1, 3, 5, 11};
    const uint32_t heuristicsList[] = {0, SH_CAPTUREKNIGHT, SH_DONTLETFIGUREUNBLOCK, SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED};
    int compared = 0, nearTheEnd = 0;
    for (auto& board : MakeRandomAndRealBoards(400, 5150)) {
        TMove list[MAX_MOVES];
        for (uint16_t plies : pliesList)
            for (uint32_t heuristics : heuristicsList)
                for (int relax = 0; relax < 2; ++relax) {
                    board->m_shPliesLeft = board->m_shPliesAtRoot = plies;
                    board->m_nSpecialHeuristics = heuristics;
                    board->m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
                    board->EnsureAnalysisContext().m_Heuristics.m_bAutoRelaxEdgeHeuristics = relax != 0;
                    const int count = board->GenerateAllWhiteMoves(list);
                    for (int i = 0; i < count; ++i) {
                        const TMove move = list[i];
                        if (!(board->m_cFields[move.m_cTo] & FIGURE_BLACK) || (move.m_cPromotion & FIGURE_TYPE_MASK) ||
                            !LeavesBothRulesOut(*board, move))
                            continue;
                        EXPECT_TRUE(MakeCapture<false>(*board, move) == MakeCapture<true>(*board, move))
                            << "plies " << plies << " heuristics " << heuristics << " relax " << relax << " move "
                            << int(move.m_cFrom) << "-" << int(move.m_cTo);
                        ++compared;
                        nearTheEnd += plies <= 3;
                    }
                }
    }
    EXPECT_GT(compared, 2000);
    EXPECT_GT(nearTheEnd, 1000);
}
