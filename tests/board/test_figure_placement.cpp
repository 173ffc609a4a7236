/*
 * Places figures on boards and checks what PlaceFigure and RebuildWhiteFigureLists leave behind:
 * the field byte, the count by kind, the king fields and the short lists of White's figures. The
 * lists share one flag, m_bWhiteFigureListsValid: placing adds to them only while it is set, and
 * the rebuild fills them from the board and sets it. A test that expects placed figures in a list
 * therefore sets the flag by hand first.
 */
#include "board/chessboard.h"

#include <gtest/gtest.h>

namespace {

// File plus eight times rank, so a1 is 0, d1 is 3 and h8 is 63. Nothing is checked: the name must
// be a letter a to h and a digit 1 to 8.
constexpr uint8_t F(const char* name) { return static_cast<uint8_t>((name[0] - 'a') + 8 * (name[1] - '1')); }

} // namespace

TEST(PlaceFigure, ListsOnlyWhatFitsAndNeverTouchesTheFlag)
{
    TChessboard board(false);
    board.m_bWhiteFigureListsValid = 1;
    board.PlaceFigure(F("d1"), WHITE_QUEEN);
    board.PlaceFigure(F("d8"), WHITE_QUEEN);
    EXPECT_EQ(board.m_cFigureCounts[COUNT_WHITE_QUEENS], 2);
    EXPECT_EQ(board.m_cWhiteQueen, F("d1"));

    board.PlaceFigure(F("a1"), WHITE_ROOK);
    board.PlaceFigure(F("h1"), WHITE_ROOK);
    board.PlaceFigure(F("a8"), WHITE_ROOK);
    EXPECT_EQ(board.m_cFigureCounts[COUNT_WHITE_ROOKS], 3);
    EXPECT_EQ(board.m_cWhiteRooks[0], F("a1"));
    EXPECT_EQ(board.m_cWhiteRooks[1], F("h1"));
    EXPECT_EQ(board.m_bWhiteFigureListsValid, 1);

    // Invalid lists: counted, not listed.
    board.m_bWhiteFigureListsValid = 0;
    // c1 is field 2 and b1 is field 1, so an entry still at 0 shows that nothing was written.
    board.PlaceFigure(F("c1"), WHITE_BISHOP);
    board.PlaceFigure(F("b1"), WHITE_KNIGHT);
    EXPECT_EQ(board.m_cFigureCounts[COUNT_WHITE_BISHOPS], 1);
    EXPECT_EQ(board.m_cFigureCounts[COUNT_WHITE_KNIGHTS], 1);
    EXPECT_EQ(board.m_cWhiteBishops[0], 0);
    EXPECT_EQ(board.m_cWhiteKnights[0], 0);
    EXPECT_EQ(board.m_bWhiteFigureListsValid, 0);
}

TEST(PlaceFigure, KingsPawnsBlackFiguresAndOtherCodes)
{
    TChessboard board(false);
    board.PlaceFigure(F("g1"), WHITE_KING);
    board.PlaceFigure(F("c7"), BLACK_KING);
    EXPECT_EQ(board.WhiteKingField(), F("g1"));
    EXPECT_EQ(board.BlackKingField(), F("c7"));

    const struct {
        uint8_t code;
        int countIndex; // -1: only the field changes
    } cases[] = {{WHITE_PAWN, COUNT_WHITE_PAWNS},   {BLACK_PAWN, COUNT_BLACK_PAWNS},
                 {BLACK_BISHOP, COUNT_BLACK_BISHOPS}, {BLACK_ROOK, COUNT_BLACK_ROOKS},
                 {BLACK_QUEEN, COUNT_BLACK_QUEENS},   {BLACK_KNIGHT, COUNT_BLACK_KNIGHTS},
                 {WHITE_BLOCKED_PAWN, COUNT_WHITE_PAWNS}, {BLACK_BLOCKED_PAWN, COUNT_BLACK_PAWNS},
                 {0, -1},                             {0x03, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        TChessboard fresh(false);
        fresh.m_bWhiteFigureListsValid = 1;
        // A filler byte makes the write visible for code 0 too, which on an empty field would
        // change nothing.
        fresh.m_cFields[F("d4")] = 0x55;
        fresh.PlaceFigure(F("d4"), c.code);
        EXPECT_EQ(fresh.m_cFields[F("d4")], c.code);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(fresh.m_cFigureCounts[i], i == c.countIndex ? 1 : 0);
        EXPECT_EQ(fresh.m_cWhiteKingFile, -1);
        EXPECT_EQ(fresh.m_cBlackKingFile, -1);
    }
}

TEST(RebuildWhiteFigureLists, FirstFiguresInFieldOrder)
{
    TChessboard board(false);
    // Placed out of order: a1 is 0, b2 is 9, g5 is 38 and h8 is 63, so the first two must fill the
    // list.
    for (const char* field : {"h8", "b2", "a1", "g5"})
        board.PlaceFigure(F(field), WHITE_ROOK);
    board.PlaceFigure(F("e6"), WHITE_QUEEN);
    board.PlaceFigure(F("c4"), WHITE_QUEEN);
    board.PlaceFigure(F("f1"), WHITE_BISHOP);
    board.m_cWhiteBishops[1] = 77; // one bishop: the second entry is left alone
    board.m_cWhiteKnights[0] = 11; // no knights: their entries are left alone
    board.m_cWhiteKnights[1] = 12;

    board.RebuildWhiteFigureLists();
    EXPECT_EQ(board.m_bWhiteFigureListsValid, 1);
    EXPECT_EQ(board.m_cWhiteQueen, F("c4"));
    EXPECT_EQ(board.m_cWhiteRooks[0], F("a1"));
    EXPECT_EQ(board.m_cWhiteRooks[1], F("b2"));
    EXPECT_EQ(board.m_cWhiteBishops[0], F("f1"));
    EXPECT_EQ(board.m_cWhiteBishops[1], 77);
    EXPECT_EQ(board.m_cWhiteKnights[0], 11);
    EXPECT_EQ(board.m_cWhiteKnights[1], 12);

    // Counts ahead of the board: missing entries read 255.
    board.m_cFigureCounts[COUNT_WHITE_KNIGHTS] = 2;
    // Placing raises the forced count from 2 to 3 while one knight stands, so the second entry
    // finds no field; 255 lies outside 0 to 63.
    board.PlaceFigure(F("d5"), WHITE_KNIGHT);
    board.RebuildWhiteFigureLists();
    EXPECT_EQ(board.m_cWhiteKnights[0], F("d5"));
    EXPECT_EQ(board.m_cWhiteKnights[1], 255);
}
