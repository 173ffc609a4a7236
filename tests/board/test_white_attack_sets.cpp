#include "board/chessboard.h"
#include "board/white_attack_sets.h"
#include "common/board_setup.h"
#include "common/real_boards.h"

#include <gtest/gtest.h>

namespace {

// The set, where it is given, bit for bit as the field test answers field by field.
int ExpectSetAsFieldByField(const TChessboard& board)
{
    uint64_t attacked = 0;
    if (!FieldsAttackedByWhite(board, attacked))
        return 0;
    for (int t = 0; t < 64; ++t)
        EXPECT_EQ((attacked >> t) & 1, uint64_t{board.IsFieldAttackedByWhite(FileOf(t), RankOf(t))})
            << t << " lists " << int{board.m_bWhiteFigureListsValid} << " " << BoardText(board);
    return 1;
}

} // namespace

TEST(WhiteAttackSets, AgreeWithFieldByField)
{
    // Random and real boards with the lists trusted and with the board scanned; then with a
    // listed knight and a listed rook taken off behind the lists' back (the lists still name the
    // rook's field), and with the black king lifted as the flight counts do.
    auto boards = MakeRandomAndRealBoards(800, 31337u);
    int given = 0;
    for (const auto& board : boards) {
        TChessboard& b = *board;
        const uint8_t listed = b.m_bWhiteFigureListsValid;
        for (uint8_t valid : {listed, uint8_t{0}}) {
            b.m_bWhiteFigureListsValid = valid;
            given += ExpectSetAsFieldByField(b);
        }
        b.m_bWhiteFigureListsValid = listed;
        const int king = b.BlackKingField();
        b.m_cFields[king] = 0;
        given += ExpectSetAsFieldByField(b);
        b.m_cFields[king] = BLACK_KING;
        for (const uint8_t stale : {b.m_cWhiteKnights[0], b.m_cWhiteRooks[0]})
            if (listed && stale < 64 && b.m_cFields[stale] != 0) {
                const uint8_t code = b.m_cFields[stale];
                b.m_cFields[stale] = 0;
                given += ExpectSetAsFieldByField(b);
                b.m_cFields[stale] = code;
            }
    }
    EXPECT_GT(given, 2000);
}

TEST(WhiteAttackSets, OffBoardFiguresLeaveItToTheFieldTests)
{
    auto board = MakeBoard("Kh1 kh8 Ra1");
    ASSERT_TRUE(board->m_bWhiteFigureListsValid);
    uint64_t attacked = 0;
    ASSERT_TRUE(FieldsAttackedByWhite(*board, attacked));
    EXPECT_EQ(attacked & 0xFF, 0xFEull); // the first rank from b1 to the king on h1, and g1 by the king
    board->m_cWhiteRooks[0] = 64;
    EXPECT_FALSE(FieldsAttackedByWhite(*board, attacked));
}
