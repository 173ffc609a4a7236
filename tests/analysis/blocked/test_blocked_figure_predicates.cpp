// The reply filter's tests of the shut-in (blocked) and the blockable black figures.
#include "common/search_boards.h"

#include "board/special_heuristic_bits.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A board with one blocked figure followed from its initial field.
std::unique_ptr<TChessboard> MakeBlockedBoard(const char* position, const char* blocked, uint16_t plies)
{
    auto board = MakeRootBoard(position, plies);
    TAnalysisContext& c = *board->m_pAnalysisContext;
    std::memset(board->m_cBlockedFigures, NO_FIELD, sizeof board->m_cBlockedFigures);
    c.m_Heuristics.m_cBlockedFigureCount = 0;
    c.m_Analysis.m_cBlockableFigureCount = 0;
    c.m_Heuristics.m_bUseBoardBlockedFigures = 0;
    if (blocked) {
        board->m_cBlockedFigures[0] = Field(blocked);
        c.m_Heuristics.m_cBlockedFigureFields[0] = Field(blocked);
        c.m_Heuristics.m_cBlockedFigureCount = 1;
    }
    board->m_nSpecialHeuristics = SH_DONTLETFIGUREUNBLOCK;
    return board;
}

TEST(BlockedFigurePredicates, Lookups)
{
    auto board = MakeBlockedBoard("Kh1 ka8 rb8 pa7 pb7 ra6", "b8", 4);
    EXPECT_EQ(board->FindActiveBlockedFigureIndex(Field("b8")), 0);
    EXPECT_TRUE(board->IsBlockedFigureField(Field("b8")));
    EXPECT_EQ(board->FindActiveBlockedFigureIndex(Field("a6")), NO_FIELD);
    EXPECT_FALSE(board->IsBlockedFigureField(Field("a6")));
    // A free slot is never a field, and without the heuristic nothing is found.
    board->m_cBlockedFigures[0] = NO_FIELD;
    EXPECT_EQ(board->FindActiveBlockedFigureIndex(NO_FIELD), NO_FIELD);
    board->m_cBlockedFigures[0] = Field("b8");
    board->m_nSpecialHeuristics = 0;
    EXPECT_EQ(board->FindActiveBlockedFigureIndex(Field("b8")), NO_FIELD);
    EXPECT_FALSE(board->IsBlockedFigureField(Field("b8")));
}

TEST(BlockedFigurePredicates, BlockableUnblock)
{
    struct TCase {
        const char* position; // Black to move
        const char* blockable;
        const char* from;
        const char* to;
        int expected;
    };
    const TCase cases[] = {
        // The rook on a8, shut in by a7 and b8: the b8 rook steps off its rank.
        {"Kh1 kh8 ra8 rb8 pa7", "a8", "b8", "b6", 2},
        {"Kh1 kh8 ra8 rb8 pa7 Nc8", "a8", "b8", "b6", 2}, // a white figure beyond is no wall
        {"Kh1 kh8 ra8 rb8 pa7 bc8", "a8", "b8", "b6", 1}, // a black one is
        // The bishop on a1 behind the knight on b2: c3 beyond decides.
        {"Kh8 ke8 ba1 nb2", "a1", "b2", "d3", 2},
        {"Kh8 ke8 ba1 nb2 pc3", "a1", "b2", "d3", 1},
        {"Kh8 ke8 ba1 nb2", "a1", "a1", "a1", 0},          // the reply moves the figure itself
        {"Kh8 ke8 ba1 nb2 pa7", "a1", "a7", "a6", 0},      // a reply elsewhere
        {"Kh8 ke8 bd4 nc3", "d4", "c3", "b5", 0},          // two free diagonals: a mobile bishop
        // A knight shut in by b6 and c7: a reply from one of its jump fields frees it.
        {"Kh1 kh8 na8 pb6 pc7 rd6", "a8", "c7", "c5", 2},
        {"Kh1 kh8 na8 pb6 pc7 rd6", "a8", "d6", "d1", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " " << c.from << "-" << c.to);
        auto board = MakeBlockedBoard(c.position, nullptr, 4);
        TAnalysisContext& context = *board->m_pAnalysisContext;
        context.m_Analysis.m_cBlockableFigureCount = 1;
        context.m_Analysis.m_cBlockableFigureFields[0] = Field(c.blockable);
        EXPECT_EQ(board->RateBlockableFigureUnblock(Field(c.from), Field(c.to)), c.expected);
        // No more blockable than blocked figures: nothing to rate.
        context.m_Heuristics.m_cBlockedFigureCount = 1;
        context.m_Heuristics.m_cBlockedFigureFields[0] = Field("h4");
        EXPECT_EQ(board->RateBlockableFigureUnblock(Field(c.from), Field(c.to)), 0);
    }
}

TEST(BlockedFigurePredicates, BlockableFollowedOnTheBoard)
{
    // Followed on the board, a blockable figure counts only where the owner board had it, and a
    // vacated field two steps off along its line counts too.
    auto board = MakeBlockedBoard("Kh1 kh8 ra8 rb8 pa7", nullptr, 4);
    TAnalysisContext& context = *board->m_pAnalysisContext;
    context.m_Analysis.m_cBlockableFigureCount = 1;
    context.m_Analysis.m_cBlockableFigureFields[0] = Field("a8");
    context.m_Heuristics.m_bUseBoardBlockedFigures = 1;
    TChessboard* const ownBoard = context.m_Pass.m_pOwnerBoard;
    auto owner = MakeRootBoard("Kh1 kh8 ra8 rb8 pa7", 4);
    context.m_Pass.m_pOwnerBoard = owner.get();
    EXPECT_EQ(board->RateBlockableFigureUnblock(Field("b8"), Field("b6")), 2);
    auto moved = MakeRootBoard("Kh1 kh8 qa8 rb8 pa7", 4);
    context.m_Pass.m_pOwnerBoard = moved.get();
    EXPECT_EQ(board->RateBlockableFigureUnblock(Field("b8"), Field("b6")), 0);
    context.m_Pass.m_pOwnerBoard = ownBoard;
}

TEST(BlockedFigurePredicates, BlockedFiguresMobility)
{
    struct TCase {
        const char* position; // after the reply
        const char* blocked;
        const char* to;
        bool expected;
    };
    const TCase cases[] = {
        {"Kh1 kh8 xd6 nd5", "d6", "d5", true},   // a reply landing in front of the blocked pawn
        {"Kh1 kh8 xd6 nd4", "d6", "d4", false},  // two fields in front
        {"Kh1 kh8 xd6 nd5", "d5", "d5", false},  // the blocked figure stands on the reply's field
        {"Kh1 kh8 na8 pb6 pc7 bc6", "a8", "c6", false}, // no knight jump onto c6 from a8
        {"Kh1 kh8 na8 pb6 pc7", "a8", "b6", true},      // b6 is a jump field of the knight
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " " << c.to);
        auto board = MakeBlockedBoard(c.position, c.blocked, 5);
        EXPECT_EQ(board->TestBlockedFiguresMobility(Field(c.to)), c.expected);
    }
    auto board = MakeBlockedBoard("Kh1 kh8 xd6 nd5", "d6", 5);
    board->m_cBlockedFigures[0] = NO_FIELD; // a free slot
    EXPECT_FALSE(board->TestBlockedFiguresMobility(Field("d5")));
}

} // namespace
