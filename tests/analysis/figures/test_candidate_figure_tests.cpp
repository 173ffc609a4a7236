// Small figure tests of the candidate evaluation: blocked and promoted black figures, a knight
// against a running pawn, figure lookups, protecting moves and the single-move mate tests.
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(CandidateFigureTests, BlockedFigures)
{
    auto board = MakeRootBoard("Ka1 kh8 nc6", 6);
    TAnalysisContext& c = *board->m_pAnalysisContext;
    c.m_Heuristics.m_cBlockedFigureCount = 1;
    board->m_cBlockedFigures[0] = Field("c6");
    c.m_Heuristics.m_cBlockedFigureFields[0] = Field("c6");
    EXPECT_FALSE(board->IsBlockedFigureOnInitialField(Field("c6"))); // the heuristic is off
    board->m_nSpecialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
    EXPECT_TRUE(board->IsBlockedFigureOnInitialField(Field("c6")));
    EXPECT_FALSE(board->IsBlockedFigureInFieldSet(Field("c6")));
    c.m_Analysis.m_MarkedFieldSet.Add(Field("c6"));
    EXPECT_TRUE(board->IsBlockedFigureInFieldSet(Field("c6")));
    EXPECT_TRUE(board->IsUndefendedMarkedBlockedFigureNear(Field("d5")));
    EXPECT_FALSE(board->IsUndefendedMarkedBlockedFigureNear(Field("e4")));
    board->m_cBlockedFigures[0] = 0xFF; // a free slot matches nothing
    EXPECT_FALSE(board->IsBlockedFigureOnInitialField(Field("c6")));
    EXPECT_FALSE(board->IsUndefendedMarkedBlockedFigureNear(Field("c6")));
}

// A line in which Black promoted on b1 and then walked the queen along the first rank for
// blackMoves - 1 moves while White shuffled on the h-file; the queen's field last.
bool FindsPromotion(int blackMoves)
{
    std::vector<TChessboard> boards(2 * blackMoves);
    boards[0].m_cFields[Field("b2")] = BLACK_PAWN;
    uint8_t queen = Field("b1");
    for (size_t i = 1; i < boards.size(); ++i) {
        TChessboard& b = boards[i];
        b.m_pPrevious = &boards[i - 1];
        b.m_shPliesAtRoot = 60;
        b.m_shPliesLeft = static_cast<uint16_t>(60 - i);
        if (i == 1)
            b.m_LastMove = TMove{Field("b2"), queen, 0, 0};
        else if (i % 2 == 1) {
            b.m_LastMove = TMove{queen, static_cast<uint8_t>(queen + 1), 0, 0};
            ++queen;
        } else {
            b.m_LastMove = i % 4 ? TMove{Field("h7"), Field("h6"), 0, 0} : TMove{Field("h6"), Field("h7"), 0, 0};
        }
    }
    return boards.back().IsRecentlyPromotedBlackFigure(queen);
}

TEST(CandidateFigureTests, RecentlyPromotedFigures)
{
    EXPECT_TRUE(FindsPromotion(1));
    EXPECT_TRUE(FindsPromotion(3));
    EXPECT_TRUE(FindsPromotion(7));
    EXPECT_FALSE(FindsPromotion(8));
}

TEST(CandidateFigureTests, KnightAgainstPawn)
{
    EXPECT_TRUE(MakeRootBoard("Kh1 Pe4 kh8 nc4", 6)->CanBlackKnightHoldPawnPath(Field("c4"), 4, 4)); // Ne5
    EXPECT_FALSE(MakeRootBoard("Kh1 Pe4 kh8 ne5", 6)->CanBlackKnightHoldPawnPath(Field("e5"), 4, 4)); // there already
    // e5 is covered, but the pursuit goes on: Nd6 and Nc8 still catch the pawn.
    EXPECT_TRUE(MakeRootBoard("Kh1 Pe4 Qa1 kh8 nc4", 6)->CanBlackKnightHoldPawnPath(Field("c4"), 4, 4));

    for (uint8_t field = 0; field < 64; ++field) {
        if (std::abs(FileOf(field) - FileOf(Field("d5"))) >= 3) {
            EXPECT_FALSE(TestFieldAgainstBlackPawn(field, Field("d5")));
        }
    }
    EXPECT_TRUE(TestFieldAgainstBlackPawn(Field("d4"), Field("d5")));
    EXPECT_TRUE(TestFieldAgainstBlackPawn(Field("d1"), Field("d5")));
    EXPECT_FALSE(TestFieldAgainstBlackPawn(Field("d3"), Field("d2"))); // above a pawn on the 2nd rank
    EXPECT_TRUE(TestFieldAgainstBlackPawn(Field("d4"), Field("d3")));  // above one on the 3rd
}

TEST(CandidateFigureTests, Lookups)
{
    EXPECT_EQ(MakeRootBoard("Ka1 kh8", 5)->GetWhiteBishopField(), NO_FIELD);
    EXPECT_EQ(MakeRootBoard("Ka1 Bf5 kh8", 5)->GetWhiteBishopField(), Field("f5"));
    EXPECT_EQ(FindFirstBlackPieceField(*MakeRootBoard("Ka1 kh8 qc3 rh5", 5)), Field("h5"));
    EXPECT_EQ(FindFirstBlackPieceField(*MakeRootBoard("Ka1 kh8 qc3 rh5 nh7", 5)), Field("h7"));
    EXPECT_EQ(FindFirstBlackPieceField(*MakeRootBoard("Ka1 kh8", 5)), NO_FIELD);
    EXPECT_EQ(MakeRootBoard("Ka1 Bb1 kh8", 5)->CountTrappedWhiteFigures(nullptr), 0);
    auto edge = MakeRootBoard("Ka1 kh8 ph7", 5);
    EXPECT_EQ(edge->IsFieldAwayFromBlackKingEdgeLine(Field("h5")), 255); // a corner has no edge line
    EXPECT_FALSE(MakeRootBoard("Ka1 kh8 pa7", 5)->HasBlackPawnNextToBlackKingWithSafeMove());
}

TEST(CandidateFigureTests, ProtectingMoves)
{
    struct TCase {
        const char* m_pPieces;
        const char* m_pField;
        bool m_bExpected;
    };
    const TCase cases[] = {
        {"Ke1 Nb1 Pe4 kh8", "e4", true},          // Nc3 guards e4
        {"Ke1 Nb1 Pe4 kh8 ra1", "e4", false},     // the knight is pinned
        {"Ka1 Rd1 pd3 Nd5 kh8", "d5", true},      // Rxd3 opens the file
        {"Ka1 Rd1 Pd3 Nd5 kh8", "d5", false},     // a White pawn in between
        {"Ka1 Rd1 Bd3 Nd6 kh8", "d6", true},      // the bishop steps aside, the rook sees d6
        {"Ka1 Pb7 Ne5 kh8", "e5", true},          // b8 on e5's diagonal
        {"Kh1 Rb2 Nc5 kh8 pc3", "c5", true},      // Rb5 or Rc2 crossing c5's lines
        {"Kh1 Rb2 Nc5 kh8 pb3 pc2 pb5", "c5", true},  // Rxc2
        {"Kh1 Rb2 Nc5 kh8 pb3 Pc2 pb5", "c5", false}, // both crossings closed
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, 5);
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
        EXPECT_EQ(board->CanWhiteMoveProtectField(static_cast<int8_t>(FileOf(Field(c.m_pField))), static_cast<int8_t>(RankOf(Field(c.m_pField)))),
                  c.m_bExpected)
            << c.m_pPieces;
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0) << c.m_pPieces;
    }
}

// The mate tests of single White moves: quiet moves in place, captures on the stack.
TEST(CandidateFigureTests, SingleMoveMates)
{
    struct TCase {
        const char* m_pPieces;
        const char* m_pFrom;
        const char* m_pTo;
        bool m_bMate;
    };
    const TCase cases[] = {
        {"Kc1 Ba1 Rd4 Pg6 kh8 rb8", "d4", "d8", true},  // double check: taking the rook does not help
        {"Kc1 Rd4 Pg6 kh8 rb8", "d4", "d8", false},     // Rxd8
        {"Ke1 Be2 ka8 pa7 bb8", "e2", "f3", true},
        {"Ke1 Be2 ka8 pa7 bb8 re8", "e2", "f3", false}, // the bishop is pinned to its king
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, 5);
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
        const int ff = FileOf(Field(c.m_pFrom)), fr = RankOf(Field(c.m_pFrom)), tf = FileOf(Field(c.m_pTo)), tr = RankOf(Field(c.m_pTo));
        const bool bMate = (board->m_cFields[Field(c.m_pFrom)] & FIGURE_TYPE_MASK) == FIGURE_ROOK ? board->ProbeMateByRookMove(ff, fr, tf, tr)
                                                                                                   : board->ProbeMateByBishopMove(ff, fr, tf, tr);
        EXPECT_EQ(bMate, c.m_bMate) << c.m_pPieces;
        EXPECT_EQ(board->ProbeMateByTrialMove(Field(c.m_pFrom), Field(c.m_pTo)), c.m_bMate) << c.m_pPieces;
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0) << c.m_pPieces;
    }
}

} // namespace
