// The reply filter's counts round the kings and the surrounded-king doubt test.
#include "common/search_boards.h"

#include "board/special_heuristic_bits.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The parts of a board a predicate may touch for a moment and must give back.
struct TBoardImage {
    uint8_t fields[64];
    uint8_t counts[10];
    int8_t kings[6];
    explicit TBoardImage(const TChessboard& b)
    {
        std::memcpy(fields, b.m_cFields, 64);
        std::memcpy(counts, b.m_cFigureCounts, 10);
        std::memcpy(kings, &b.m_cWhiteKingFile, 6);
    }
    bool operator==(const TBoardImage& o) const
    {
        return !std::memcmp(fields, o.fields, 64) && !std::memcmp(counts, o.counts, 10) && !std::memcmp(kings, o.kings, 6);
    }
};

TChessboard* MakeReply(TChessboard& board, const char* from, const char* to)
{
    TChessboard* after = board.CopyToNextSlot();
    TMove move{Field(from), Field(to), 0, 0};
    EXPECT_GT(after->MakeBlackMove<false>(move), 0) << from << to;
    return after;
}

TEST(KingAreaCounts, StepsToCentre)
{
    struct TCase {
        const char* position;
        int steps, overEmpty;
    };
    const TCase cases[] = {
        {"Ka1 kc3", 0, 0},
        {"Ka1 kf6", 0, 0},
        {"Kh1 kc6 Qd7", 0, 0},                     // inside the block, whatever surrounds it
        {"Kh1 ka8 rb8 pa7 pb7", 6, 6},             // every neighbour holds a black man
        {"Kh1 ka8 Rh7 Rb1", 6, 6},                 // a7 and b7 covered, b8 on the rook's file
        {"Kh1 ka8", 2, 2},                         // b7, then c6
        // The only way leads over the unprotected knight on c6, taken on the second step; the
        // knight's own field is no arrival, d5 one step further is.
        {"Kh1 Nc6 ka8 rb8 bc8 pa7 pa6 pb6 pc7", 3, 6},
        // The same knight covered by the bishop: no way at all.
        {"Kg1 Nc6 Bh1 ka8 rb8 bc8 pa7 pa6 pb6 pc7", 6, 6},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.position);
        auto board = MakeRootBoard(c.position, 4);
        ASSERT_TRUE(board);
        const TBoardImage before(*board);
        EXPECT_EQ(board->CountBlackKingStepsToCentre(), c.steps);
        EXPECT_EQ(board->CountBlackKingStepsToCentreOverEmptyFields(), c.overEmpty);
        EXPECT_TRUE(TBoardImage(*board) == before);
    }
}

TEST(KingAreaCounts, WhiteFiguresNextToBlackKing)
{
    struct TCase {
        const char* position;
        int expected;
    };
    const TCase cases[] = {
        {"Kh1 Rb7 ka8", 1},                 // one figure: no loose count
        {"Kh1 Pa7 Pb7 ka8", 0},             // pawns do not count (a corner, three neighbours)
        {"Kh1 Qd4 Ne6 ke5", 0x0202},        // the knight is loose and the queen's one defender
        {"Kh1 Qd4 Ne6 Pf5 ke5", 0x0002},    // the pawn covers the knight, so neither is loose
        {"Kh1 Rd4 Rf4 ke5", 0x0002},        // the rooks cover each other
        {"Kh1 Nd4 Nf4 ke5", 0x0202},        // neither knight covered
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.position);
        auto board = MakeRootBoard(c.position, 4);
        ASSERT_TRUE(board);
        EXPECT_EQ(board->CountWhiteFiguresNextToBlackKing(), c.expected);
    }
}

TEST(KingAreaCounts, BlackPawnNearKingLostCover)
{
    auto board = MakeRootBoard("Kh1 ke8 pf6 pg7 pa7", 4);
    ASSERT_TRUE(board);
    EXPECT_TRUE(MakeReply(*board, "g7", "g5")->HasBlackPawnNearKingLostCover());  // f6 no longer covered
    EXPECT_FALSE(MakeReply(*board, "e8", "d8")->HasBlackPawnNearKingLostCover()); // g7 still covers f6
    EXPECT_FALSE(MakeReply(*board, "a7", "a6")->HasBlackPawnNearKingLostCover());
    EXPECT_FALSE(board->HasBlackPawnNearKingLostCover()); // no move made: no earlier board
}

TEST(KingAreaCounts, SurroundedKingDoubt)
{
    // The black king in the open with more than four flights before and after the reply.
    auto open = MakeRootBoard("Ka1 Rh2 kd5 pa7", 6);
    ASSERT_TRUE(open);
    open->m_nSpecialHeuristics = SH_ASSERTBLACKKINGSURROUNDED;
    TChessboard* after = MakeReply(*open, "a7", "a6");
    const TBoardImage before(*after);
    EXPECT_TRUE(after->IsMateDoubtfulByKingSurrounding());
    EXPECT_TRUE(TBoardImage(*after) == before);
    EXPECT_EQ(open->m_pAnalysisContext->m_Control.m_cHeuristicTestNesting, 0);

    // With no ply left no mate can come: the free king is doubtful without a search.
    after->m_shPliesLeft = 0;
    EXPECT_TRUE(after->IsMateDoubtfulByKingSurrounding());
    EXPECT_EQ(open->m_pAnalysisContext->m_Control.m_cHeuristicTestNesting, 0);
    after->m_shPliesLeft = 5;

    after->m_nSpecialHeuristics = 0;
    EXPECT_FALSE(after->IsMateDoubtfulByKingSurrounding());

    // Two flights only (the rooks take the 4th and the 6th rank): no doubt.
    auto boxed = MakeRootBoard("Ka1 Rh6 Rh4 kd5 pa7", 6);
    ASSERT_TRUE(boxed);
    boxed->m_nSpecialHeuristics = SH_ASSERTBLACKKINGSURROUNDED;
    TChessboard* boxedAfter = MakeReply(*boxed, "a7", "a5");
    EXPECT_EQ(boxedAfter->m_nSpecialHeuristics & SH_ASSERTBLACKKINGSURROUNDED, SH_ASSERTBLACKKINGSURROUNDED);
    EXPECT_FALSE(boxedAfter->IsMateDoubtfulByKingSurrounding());
    EXPECT_EQ(boxed->m_pAnalysisContext->m_Control.m_cHeuristicTestNesting, 0);
}

} // namespace
