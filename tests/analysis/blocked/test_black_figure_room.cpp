#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(BlackFigureFurtherStep, Cases)
{
    using TStep = bool (TChessboard::*)(int, int, int, int) const;
    struct TCase {
        const char* m_sBoard;
        TStep m_pStep;
        const char* m_sFigure;
        const char* m_sNeighbour;
        bool m_bWayOut;
    };
    const TCase cases[] = {
        {"Kh1 kh8 ra1 nb1", &TChessboard::HasBlackRookFurtherStep, "a1", "a2", true},         // onward to a3
        {"Kh1 kh8 ra1 nb1 pa3", &TChessboard::HasBlackRookFurtherStep, "a1", "a2", true},     // round the corner to b2
        {"Kh1 kh8 ra1 nb1 pa3 pb2", &TChessboard::HasBlackRookFurtherStep, "a1", "a2", false},
        // The bishop is pinned on the e-file: every step leaves the pin line.
        // (From d6 the onward field e5 lies on the pin line again and would count.)
        {"Kh1 Re1 ke8 be7", &TChessboard::HasBlackBishopFurtherStep, "e7", "d8", false},
        {"Kh1 Re1 ke8 be7", &TChessboard::HasBlackBishopFurtherStep, "e7", "d6", true},
        {"Kh1 ke8 be7", &TChessboard::HasBlackBishopFurtherStep, "e7", "d8", true},
        // A queen pinned on the file may still step along it.
        {"Kh1 Re1 ke8 qe7", &TChessboard::HasBlackQueenFurtherStep, "e7", "d6", true},
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.m_sBoard);
        const uint8_t figure = Field(c.m_sFigure), neighbour = Field(c.m_sNeighbour);
        EXPECT_EQ((board.get()->*c.m_pStep)(FileOf(figure), RankOf(figure), FileOf(neighbour), RankOf(neighbour)),
                  c.m_bWayOut)
            << c.m_sBoard;
    }
}

TEST(BlockedFigureRelease, Cases)
{
    struct TCase {
        const char* m_sBoard;
        const char* m_sBlocked; // its field on the board and in the context's list
        const char* m_sListed;  // the context's field, when it differs
        const char* m_sTarget;
        bool m_bReleased;
    };
    const TCase cases[] = {
        {"Kh1 kh8 na1", "a1", nullptr, "b3", false},         // two open jumps: room enough
        {"Kh1 kh8 na1 pc2", "a1", nullptr, "b3", true},      // its only jump
        {"Kh1 kh8 na1 pc2", "a1", "h8", "b3", false},        // listed far from the target
        {"Kh1 kh8 pe5", "e5", nullptr, "e4", true},          // a pawn's step
        {"Kh1 kh8 pe5", "e5", nullptr, "d4", false},
        {"Kh1 kh8 re8 nd8 nf8", "e8", nullptr, "e6", true},  // down the file, e5 open beyond
        {"Kh1 kh8 re8 nd8 nf8 pe7", "e8", nullptr, "e6", false}, // a figure between
        {"Kh1 kh8 re8 nd8 nf8", "e8", nullptr, "e8", false}, // its own field
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_sBoard, 4);
        ASSERT_TRUE(board) << c.m_sBoard;
        TAnalysisContext& context = *board->m_pAnalysisContext;
        std::memset(board->m_cBlockedFigures, NO_FIELD, sizeof(board->m_cBlockedFigures));
        board->m_cBlockedFigures[0] = Field(c.m_sBlocked);
        context.m_Heuristics.m_cBlockedFigureCount = 1;
        context.m_Heuristics.m_cBlockedFigureFields[0] = Field(c.m_sListed ? c.m_sListed : c.m_sBlocked);
        EXPECT_EQ(board->MatchBlockedFiguresWithContextList(Field(c.m_sTarget)), c.m_bReleased) << c.m_sBoard;
    }
}

TEST(BlockedFigureRelease, FollowsTheFigureTheLastMoveMoved)
{
    auto board = MakeRootBoard("Kh1 kh8 pe5", 4);
    TAnalysisContext& context = *board->m_pAnalysisContext;
    std::memset(board->m_cBlockedFigures, NO_FIELD, sizeof(board->m_cBlockedFigures));
    board->m_cBlockedFigures[1] = Field("e7");
    context.m_Heuristics.m_cBlockedFigureCount = 2; // slot 0 free
    context.m_Heuristics.m_cBlockedFigureFields[1] = Field("e7");
    board->m_LastMove = TMove{Field("e7"), Field("e5"), 0, 0};
    EXPECT_TRUE(board->MatchBlockedFiguresWithContextList(Field("e4")) == false)
        << "the listed field e7 is three steps from e4";
    EXPECT_EQ(board->m_cBlockedFigures[1], Field("e5"));
    EXPECT_TRUE(board->MatchBlockedFiguresWithContextList(Field("e6")) == false) << "not the pawn's step";
    context.m_Heuristics.m_cBlockedFigureFields[1] = Field("e6");
    EXPECT_TRUE(board->MatchBlockedFiguresWithContextList(Field("e4")));
}
