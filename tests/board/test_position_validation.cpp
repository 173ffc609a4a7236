#include "board/chess_exception.h"
#include "board/chessboard.h"
#include "common/board_setup.h"

#include <gtest/gtest.h>

namespace {

// The message RecountAndValidate throws for the fields, or "" when it accepts them; the
// non-throwing form must agree.
std::string Fault(const std::string& text)
{
    TChessboard board(false), probe(false);
    SetFields(board, text);
    SetFields(probe, text);
    const bool accepted = probe.TryRecountAndValidate(false);
    try {
        EXPECT_TRUE(board.RecountAndValidate(false));
        EXPECT_TRUE(accepted);
        return "";
    } catch (const ChessException& e) {
        EXPECT_FALSE(accepted);
        return e.what();
    }
}

int EdgeDistanceBits(const TChessboard& board) { return (board.m_shState >> 3) & 3; }

} // namespace

TEST(PositionValidation, Faults)
{
    const std::string pawnMessage = "Pawns cannot occupy 1st nor 8th line of the chessboard.";
    EXPECT_EQ(Fault("Ke1 ke8"), "");
    EXPECT_EQ(Fault("Ph8"), pawnMessage); // the pawn is reported before the missing kings
    EXPECT_EQ(Fault("Ke1 ke8 pa1"), pawnMessage);
    EXPECT_EQ(Fault("Ke1"), "Illegal number of kings.");
    EXPECT_EQ(Fault("Ke1 Kh1 ke8"), "Illegal number of kings.");
    EXPECT_EQ(Fault("Ke1 ke2"), "Both kings attacked.");
    EXPECT_EQ(Fault("Ke1 ke8 Ra8 re2"), "Both kings attacked.");
    EXPECT_EQ(Fault("Ke1 ke8 Ra8"), ""); // one king in check is the caller's business
    // Blocked pawns are not figure codes here, so one on the first rank is passed over.
    EXPECT_EQ(Fault("Ke1 ke8 Xa1"), "");
}

TEST(PositionValidation, DerivedData)
{
    auto kings = MakeBoard("Ke1 ke8");
    for (uint8_t count : kings->m_cFigureCounts)
        EXPECT_EQ(count, 0);
    EXPECT_EQ(kings->m_cWhiteKingCheck, -1);
    EXPECT_EQ(kings->m_cBlackKingCheck, -1);
    EXPECT_EQ(kings->m_bWhiteFigureListsValid, 1);
    EXPECT_EQ(kings->m_cWhiteKingFile, 4);
    EXPECT_EQ(kings->m_cBlackKingRank, 7);

    auto different = MakeBoard("Ke1 ke8 Bc1 Bf1");
    EXPECT_EQ(different->m_bWhiteFigureListsValid, 1);
    EXPECT_EQ(different->m_cWhiteBishops[0], Field("c1"));
    EXPECT_EQ(different->m_cWhiteBishops[1], Field("f1"));
    auto same = MakeBoard("Ke1 ke8 Bc1 Bd2");
    EXPECT_EQ(same->m_bWhiteFigureListsValid, 0);
    EXPECT_EQ(same->m_cFigureCounts[COUNT_WHITE_BISHOPS], 2);
    auto rooks = MakeBoard("Ke1 ke8 Ra1 Rb1 Rc1");
    EXPECT_EQ(rooks->m_bWhiteFigureListsValid, 0);
    EXPECT_EQ(rooks->m_cFigureCounts[COUNT_WHITE_ROOKS], 3);
    auto mixed = MakeBoard("Ke1 kh8 Qd1 Na3 Nb1 rc5 pd7 Pg2");
    EXPECT_EQ(mixed->m_cWhiteQueen, Field("d1"));
    EXPECT_EQ(mixed->m_cWhiteKnights[0], Field("b1"));
    EXPECT_EQ(mixed->m_cWhiteKnights[1], Field("a3"));
    EXPECT_EQ(mixed->m_cFigureCounts[COUNT_BLACK_ROOKS], 1);
    EXPECT_EQ(mixed->m_cFigureCounts[COUNT_BLACK_PAWNS], 1);
    EXPECT_EQ(mixed->m_cFigureCounts[COUNT_WHITE_PAWNS], 1);

    // Check states: one checker's field, or 64 for a double check.
    auto check = MakeBoard("Ke1 ke8 Re2 Bb5");
    EXPECT_EQ(check->m_cBlackKingCheck, 64);
    auto single = MakeBoard("Ke1 ke8 Re2 Bc4");
    EXPECT_EQ(single->m_cBlackKingCheck, Field("e2"));
    EXPECT_EQ(single->m_cWhiteKingCheck, -1);
}

TEST(PositionValidation, BlackKingEdgeDistance)
{
    for (auto [king, distance] : {std::pair{"b7", 1}, {"d4", 3}, {"a5", 0}, {"e8", 0}, {"c6", 2}}) {
        auto board = MakeBoard(std::string("Kh1 k") + king);
        EXPECT_EQ(EdgeDistanceBits(*board), distance) << king;
        EXPECT_EQ(board->m_shState & ~0x18, 4) << king; // other state bits untouched
    }
}

TEST(PositionValidation, HeuristicsResetOnlyWhenAsked)
{
    TChessboard board(false);
    SetFields(board, "Ke1 ke8");
    board.m_nSpecialHeuristics = 0x80;
    board.m_shNodeFlags = 0x20;
    board.m_nHeuristicParams = 7;
    board.m_cCaptures = 0xFF;
    ASSERT_TRUE(board.TryRecountAndValidate(false));
    EXPECT_EQ(board.m_nSpecialHeuristics, 0x80u);
    EXPECT_EQ(board.m_shNodeFlags, 0x20);
    EXPECT_EQ(board.m_cCaptures, 0xC3); // recorded captures cleared
    ASSERT_TRUE(board.RecountAndValidate(true));
    EXPECT_EQ(board.m_nSpecialHeuristics, 0u);
    EXPECT_EQ(board.m_shNodeFlags, 0);
    EXPECT_EQ(board.m_nHeuristicParams, 7u);
}

TEST(PositionValidation, UpdateCheckStates)
{
    auto board = MakeBoard("Ke1 kd4");
    board->m_shState = 4 | (3 << 3);
    EXPECT_FALSE(board->UpdateCheckStates());
    board->m_cFields[Field("d4")] = 0;
    board->m_cFields[Field("a4")] = BLACK_KING;
    board->m_cBlackKingFile = 0;
    board->m_cFields[Field("h4")] = WHITE_ROOK;
    board->m_cFigureCounts[COUNT_WHITE_ROOKS] = 1;
    EXPECT_TRUE(board->UpdateCheckStates());
    EXPECT_EQ(board->m_cBlackKingCheck, Field("h4"));
    EXPECT_EQ(board->m_cWhiteKingCheck, -1);
    EXPECT_EQ(EdgeDistanceBits(*board), 0);
}
