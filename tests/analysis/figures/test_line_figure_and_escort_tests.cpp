// Single figures near the black king: black figures that get back beside their king, White line
// figures that hit a piece beside it, the rook-line code and the White king escorting a pawn.
#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

namespace {

struct TFieldCase {
    const char* m_pBoard;
    const char* m_pField;
    bool m_bExpected;
};

} // namespace

TEST(LineFigureTests, BlackFigureGetsNextToItsKing)
{
    const TFieldCase cases[] = {
        {"Kh1 ke8 ra8", "a8", true},           // along the king's rank to d8
        {"Kh1 ke8 ra8 nb8", "a8", false},      // its own knight is in the way
        {"Kh1 ke8 ra8 Nb8", "a8", false},      // taking on b8 is not next to the king
        {"Kh1 ke8 rd1", "d1", true},           // up the d-file to d7
        {"Kh1 ke8 rd1 pd7 nd2", "d1", false},  // d2 blocks at once
        {"Kh1 ke8 ng6", "g6", true},           // jumps to e7 or f8
        {"Kh1 ke8 na1", "a1", false},          // too far
        {"Kh1 ke8 nh5", "h5", false},          // three files and three ranks away
        {"Kh1 ke8 be6", "e6", true},           // on the king's file: d7 is free
        {"Kh1 ke8 be6 pd7 pf7", "e6", false},  // both diagonal neighbours are taken
        {"Kh1 ke8 bb5", "b5", true},           // down the diagonal to d7
        {"Kh1 ke8 bb5 Pc6", "b5", false},      // stopped on c6
        {"Kh1 ke8 qb5 pc6", "b5", false},      // neither line leads there
        {"Kh1 ke8 qa7", "a7", true},           // a queen along the 7th rank
        {"Kh1 ke8 Ra8", "a8", true},           // only the code's line bits count: a White rook too
        {"Kh1 ke8 Ng6", "g6", false},          // a White knight has no line bit
    };
    for (const TFieldCase& c : cases) {
        auto board = MakeRootBoard(c.m_pBoard, 4);
        ASSERT_NE(board, nullptr) << c.m_pBoard;
        const uint8_t s = Field(c.m_pField);
        EXPECT_EQ(board->CanBlackFigureGetNextToBlackKing(FileOf(s), RankOf(s)), c.m_bExpected) << c.m_pBoard;
    }
}

TEST(LineFigureTests, LineFigureHitsPieceNextToBlackKing)
{
    const TFieldCase cases[] = {
        {"Kh1 Ra1 ke8 nd7", "a1", true},       // from a7 along the 7th rank onto the knight
        {"Kh1 Ra1 ke8 pd7", "a1", false},      // a pawn is no such piece
        {"Kh1 Ra1 ke8 nd7 bb6", "a1", false},  // a7 is guarded, and a8 sees only the king
        {"Kh1 Ra1 ke8 nd7 pa4", "a1", false},  // the file is closed before the 7th rank
        {"Kh1 Rd1 ke8 nd7", "d1", false},      // the rook's file is next to the king's
    };
    for (const TFieldCase& c : cases) {
        auto board = MakeRootBoard(c.m_pBoard, 3);
        ASSERT_NE(board, nullptr) << c.m_pBoard;
        EXPECT_EQ(board->CanLineFigureHitPieceNextToBlackKing(Field(c.m_pField)), c.m_bExpected) << c.m_pBoard;
    }
}

TEST(LineFigureTests, RookLineCodes)
{
    struct TCase {
        const char* m_pBoard;
        int m_nExpected;
    };
    const TCase cases[] = {
        {"Ra1 Nc1 Kh2 ke8", 0},              // a minor figure on the rank ends at once
        {"Ra1 Pa4 Kh2 ke8", 1},              // an open rank; a pawn closes the file
        {"Ra1 Kh2 ke8", 3},                  // open rank (1) and open file (2)
        {"Ra1 Rh1 Kh2 ke8", 7},              // a partner on the rank's edge: 5, and the file 2
        {"Ra1 Kh2 ke8 rd1", 0},              // a free black rook on the rank, White does not attack it
        {"Ra1 Kh2 ke8 na5 pb6", 1},          // one guard of the knight on the file: nothing added
        {"Ra1 Ra7 Kh2 ke8 na5 pb6", 11},     // ... unless a partner stands behind it
        {"Ra1 Ra7 Kh2 ke8 na5 pb6 nc4", 1},  // two guards end the file test
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pBoard, 3);
        ASSERT_NE(board, nullptr) << c.m_pBoard;
        EXPECT_EQ(board->RateRookLines(0, 0), c.m_nExpected) << c.m_pBoard;
    }
}

TEST(LineFigureTests, WhiteKingEscortsPawn)
{
    struct TCase {
        const char* m_pBoard;
        const char* m_pKingFrom; // the White king's field before White's last move
        bool m_bExpected;
    };
    const TCase cases[] = {
        {"Kg7 Pf7 ka1 ra8", "h6", true},       // only the rook covers f8 and no other figure comes
        {"Kg7 Pf7 ka1 ra8", "g8", false},      // the king stood next to f8 already
        {"Kg7 Pf7 ka1 ra8 ne6", "h6", false},  // two black figures cover f8
        {"Kg7 Pf7 ka1 ra8 nc5", "h6", false},  // the knight comes to d7 or e6 next
        {"Kg7 Pf7 ka1 ra8 be8", "h6", false},  // a black figure beside the promotion field
        {"Kg6 Pf7 ka1 ra8", "h5", false},      // the king is not on the 7th or 8th rank
        {"Kg7 Pf7 ka1 nf8", "h6", true},       // the knight on f8 is lost
        {"Kg7 Pf7 ka1 nf8 rb8", "h6", false},  // ... unless it is defended
        {"Kg7 Xf7 ka1 ra8", "h6", true},       // a blocked pawn is a candidate as well
        {"Kg7 Xf7 ka1 nf8", "h6", true},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pBoard, 4);
        ASSERT_NE(board, nullptr) << c.m_pBoard;
        const uint8_t king = static_cast<uint8_t>(board->WhiteKingField());
        board->m_LastMove = TMove{Field(c.m_pKingFrom), king, 0, 0};
        EXPECT_EQ(board->DoesWhiteKingEscortPawnToPromotion(), c.m_bExpected) << c.m_pBoard << " from " << c.m_pKingFrom;
    }
}
