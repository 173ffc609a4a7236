// Single-queen mate fields, their packing and the move orderings of the field search; the black
// two-move reach filter and the pin-on-line test it uses.
#include "common/search_boards.h"
#include "problems/chess_problem.h"
#include "search/search_setup.h"

#include <algorithm>

#include <gtest/gtest.h>

TEST(TwoMoveReach, TargetFieldAndPinnedFiguresAreNotAsked)
{
    // The only black figure stands on the target: nothing can set out.
    auto board = MakeBoard("Ka1 kh8");
    EXPECT_FALSE(board->CanAnyBlackFigureReachFieldInTwoMoves(7, 7));
    // A knight pinned on the file is passed over; unpinned it is asked.
    auto pinned = MakeBoard("Ka1 kh8 nh5 Rh1");
    EXPECT_FALSE(pinned->CanAnyBlackFigureReachFieldInTwoMoves(7, 7));
    auto free = MakeBoard("Ka1 kh8 ng5 Rh1");
    EXPECT_TRUE(free->CanAnyBlackFigureReachFieldInTwoMoves(7, 7));
    TMove moves[MAX_MOVES];
    EXPECT_EQ(free->GenerateAllBlackMovesTowardField(7, 7, moves, Field("g5")), 0);
}

TEST(TwoMoveReach, BlackFigurePinnedOnLine)
{
    struct TCase {
        const char* position;
        const char* field;
        bool expected;
    };
    const TCase cases[] = {
        {"Ka1 ke8 pe7 Re1", "e7", false}, // the pawn can advance along the file
        {"Ka1 ke8 pd7 Ba4", "d7", true},
        {"Ka1 ke8 ne7 Re1", "e7", true},
        {"Ka1 ke8 re7 Re1", "e7", false}, // a rook moves along its file
        {"Ka1 ke8 nd7 Ba4", "d7", true},
        {"Ka1 ke8 bd7 Ba4", "d7", false},
        {"Ka1 ke8 nd7 Ra4", "d7", false}, // a rook on the diagonal pins nothing
        {"Ka1 ke8 ne7 ne6 Re1", "e7", false},
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.position);
        const uint8_t f = Field(c.field);
        EXPECT_EQ(board->IsBlackFigurePinnedOnLine(FileOf(f), RankOf(f)), c.expected) << c.position;
    }
}

TEST(SingleQueenMate, MateFieldPattern)
{
    // h4: g4 is free, g3 free and g5 held, h5 and h3 held by White figures other than the queen;
    // the candidate f4 is attacked by no black figure.
    auto board = MakeBoard("Ka1 ka8 Qd1 Ra5 Ng1");
    EXPECT_TRUE(board->IsSingleQueenMateField(7, 3));
    auto guarded = MakeBoard("Ka1 ka8 Qd1 Ra5 Ng1 ne6");
    EXPECT_FALSE(guarded->IsSingleQueenMateField(7, 3));
    // A field with a black figure, or attacked by a White figure besides the queen, never is.
    EXPECT_FALSE(MakeBoard("Ka1 ka8 Qd1 Ra5 Ng1 ph4")->IsSingleQueenMateField(7, 3));
    EXPECT_FALSE(MakeBoard("Ka1 ka8 Qd1 Ra5 Ng1 Rb4")->IsSingleQueenMateField(7, 3));
}

TEST(SingleQueenMate, PackingAndEdgeOrder)
{
    const uint8_t corner = Field("a1"), inner = Field("d4"), edge = Field("a4");
    EXPECT_GT(CompareFieldsByEdgeDistance(&corner, &inner), 0);
    EXPECT_LT(CompareFieldsByEdgeDistance(&inner, &corner), 0);
    EXPECT_LT(CompareFieldsByEdgeDistance(&inner, &edge), 0);
    auto board = MakeBoard("Ka1 ka8 Qd1 Ra5 Ng1");
    const uint32_t packed = board->PackFirstFieldsPassingTest();
    ASSERT_NE(packed, 255u);
    // Fewer than four fields: the byte above the first field is 255.
    bool bFoundH4 = false;
    for (int i = 0; i < 4 && static_cast<uint8_t>(packed >> (8 * i)) != 255; ++i)
        bFoundH4 |= static_cast<uint8_t>(packed >> (8 * i)) == Field("h4");
    EXPECT_TRUE(bFoundH4);
    // One field f packs as 0xFF00 + f and is read up to the 255 byte.
    auto near = MakeBoard("Kg3 ka8");
    EXPECT_FALSE(near->IsAnyPackedFieldFarFromWhiteKing(0xFF00u + Field("h4")));
    EXPECT_TRUE(near->IsAnyPackedFieldFarFromWhiteKing(0xFF00u + Field("d4")));
    EXPECT_FALSE(near->IsAnyPackedFieldFarFromWhiteKing(255));
}

TEST(SingleQueenMate, PawnPredicates)
{
    struct TCase {
        const char* position;
        bool expected;
    };
    const TCase cases[] = {
        {"Ka1 kh8", true},
        {"Ka1 kh8 pe5", false},
        {"Ka1 kh8 pe5 Pe4", true},
        {"Ka1 kh8 pe5 Pe4 Pd4", false}, // it can take
        {"Ka1 kh8 pe5 Pe4 Xd4", false}, // a blocked pawn takes too
        {"Ka1 kh8 pe2 Ne1", true},
        {"Ka1 kh8 xe5", true},          // a blocked pawn is not looked at
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MakeBoard(c.position)->AreAllBlackPawnsBlocked(), c.expected) << c.position;
    auto board = MakeBoard("Ka1 kh8 Pc3 pf7");
    EXPECT_TRUE(board->HasWhitePawnInRange(2, 2, 3, 3));
    EXPECT_FALSE(board->HasWhitePawnInRange(3, 2, 5, 5));
    EXPECT_TRUE(board->HasBlackPawnInRangeUpTo7thRank(5, 3, 5));
    EXPECT_FALSE(board->HasBlackPawnInRangeUpTo7thRank(0, 0, 4));
}

TEST(SingleQueenMate, BlackRepliesOrderedAwayFromTheField)
{
    // A rook move ends the single-queen search with "give up".
    auto rook = MakeRootBoard("Ka1 Qd1 kh8 ra8", 6);
    TMove replies[MAX_MOVES];
    uint8_t n = rook->GenerateAllBlackMoves(replies);
    EXPECT_LT(rook->OrderBlackRepliesForSingleQueenMate(n, replies, Field("f6")), 0);
    // King moves only: the farthest from f6 first, the nearest last.
    auto king = MakeRootBoard("Ka1 Qd1 kh8", 6);
    n = king->GenerateAllBlackMoves(replies);
    ASSERT_EQ(king->OrderBlackRepliesForSingleQueenMate(n, replies, Field("f6")), 3);
    EXPECT_EQ(replies[2].m_cTo, Field("g7"));
    // Without a queen and without pawns White cannot go on.
    auto none = MakeRootBoard("Ka1 Rd1 kh8", 6);
    n = none->GenerateAllBlackMoves(replies);
    EXPECT_LT(none->OrderBlackRepliesForSingleQueenMate(n, replies, Field("f6")), 0);
}

TEST(SingleQueenMate, BlackNodeCutsWhenTheKingIsTooFar)
{
    // Four plies left: after the reply the king must be within one step of the mate field.
    auto board = MakeRootBoard("Ka1 Qd1 kh8", 4);
    TAnalysisContext& c = *board->m_pAnalysisContext;
    c.m_Control.m_cSingleQueenMateFields[0] = Field("e5");
    c.m_Control.m_cSingleQueenMateFields[1] = 0xFF;
    c.m_Heuristics.m_cSingleQueenMateFieldIndex = 0;
    EXPECT_EQ(board->TestSingleQueenMateFields(0), -1);
}

TEST(SingleQueenMate, NoFieldKeepsNoDistanceOnlyInPawnMode)
{
    // A mate field of 255 lies off the board: outside pawn mode it is out of reach and cuts.
    auto board = MakeRootBoard("Ka1 Qd1 kh8", 4);
    // In pawn mode the field is searched, which reads the problem record.
    TChessProblem problem;
    board->m_pProblem = &problem;
    TAnalysisContext& c = *board->m_pAnalysisContext;
    c.m_Control.m_cSingleQueenMateFields[0] = 0xFF;
    c.m_Heuristics.m_cSingleQueenMateFieldIndex = 0;
    c.m_Analysis.m_bSingleQueenMatePawnMode = 0;
    EXPECT_EQ(board->TestSingleQueenMateFields(0), -1);
    c.m_Analysis.m_bSingleQueenMatePawnMode = 1;
    EXPECT_NE(board->TestSingleQueenMateFields(0), -1);
}

TEST(SingleQueenMate, WhiteMovesOrderedTowardTheField)
{
    // The black king on the mate field with a mate in one: found at once.
    auto mate = MakeRootBoard("Kf6 kh8 Qa7", 5);
    TMove moves[MAX_MOVES];
    uint8_t n = mate->GenerateAllWhiteMoves(moves);
    EXPECT_TRUE(mate->OrderWhiteMovesForSingleQueenMate(n, moves, Field("h8")));
    // Otherwise sorted ascending by the value byte.
    auto board = MakeRootBoard("Ka1 kh8 Qd1", 5);
    n = board->GenerateWhiteFigureMoves(Field("d1"), moves);
    EXPECT_FALSE(board->OrderWhiteMovesForSingleQueenMate(n, moves, Field("f6")));
    for (int i = 1; i < n; ++i)
        EXPECT_LE(static_cast<int8_t>(moves[i - 1].m_cValue), static_cast<int8_t>(moves[i].m_cValue));
}

namespace {

// Makes the move on a copy of the board in the next stack slot; the copy, or null when refused.
TChessboard* Play(TChessboard& board, const char* from, const char* to)
{
    TChessboard* next = board.CopyToNextSlot();
    TMove move{Field(from), Field(to), 0, 0};
    const bool bMade = board.IsWhiteToMove() ? next->MakeWhiteMove(move) : next->MakeBlackMove<false>(move) > 0;
    return bMade ? next : nullptr;
}

} // namespace

TEST(SingleQueenMate, RepeatingReplyGivesUp)
{
    TSearchSetup setup;
    setup.problem.m_shPlies = setup.problem.m_shSolvePlies = 15;
    auto source = MakeBoard("Ka1 Qd1 kh8");
    std::copy(source->m_cFields, source->m_cFields + 64, setup.root.m_cFields);
    ASSERT_TRUE(setup.root.TryRecountAndValidate(false));
    setup.root.m_shPliesLeft = setup.root.m_shPliesAtRoot = 10;
    TChessboard* p1 = Play(setup.root, "h8", "g8");
    ASSERT_NE(p1, nullptr);
    TChessboard* p2 = Play(*p1, "d1", "d2");
    ASSERT_NE(p2, nullptr);
    TChessboard* p3 = Play(*p2, "g8", "h8");
    ASSERT_NE(p3, nullptr);
    TChessboard* b = Play(*p3, "d2", "d1");
    ASSERT_NE(b, nullptr);
    // Kh8-g8 would bring back the position after the first Black move.
    TMove replies[MAX_MOVES];
    uint8_t n = b->GenerateAllBlackMoves(replies);
    EXPECT_LT(b->OrderBlackRepliesForSingleQueenMate(n, replies, Field("f6")), 0);
    // With the queen elsewhere nothing repeats.
    TChessboard* other = Play(*p3, "d2", "d3");
    ASSERT_NE(other, nullptr);
    n = other->GenerateAllBlackMoves(replies);
    EXPECT_GT(other->OrderBlackRepliesForSingleQueenMate(n, replies, Field("f6")), 0);
}
