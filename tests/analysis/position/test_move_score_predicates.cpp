// The small board tests of the reply-analysis move scores: legal moves of one figure, reach of the
// black king's neighbours, lines through a field, the rook's line mask and the promotion patterns.
#include "board/chessboard.h"
#include "common/board_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct PredicateCase {
    const char* board;
    const char* field;
    bool expected;
};

void ExpectBoardUnchanged(const TChessboard& board, const uint8_t (&before)[64])
{
    EXPECT_EQ(std::memcmp(board.m_cFields, before, 64), 0);
}

} // namespace

TEST(MoveScorePredicates, FigureOnFieldHasLegalMove)
{
    const PredicateCase cases[] = {
        {"Ke1 Be2 re8 kh8", "e2", false}, // pinned on the file, a bishop cannot stay on it
        {"Ke1 Re2 re8 kh8", "e2", true},  // a rook moves along the pin line
        {"Kh1 Ra1 Pa2 Nb1 kh8", "a1", false},
        {"Kh1 Pa2 pa3 kh8", "a2", false}, // the pawn stands on a pawn
        {"Kh1 Pa2 pa3 pb3 kh8", "a2", true}, // it may take
        {"Ka1 Nd4 re1 ke8", "d4", false},    // in check on the rank: the knight can neither take nor block
        {"Ka1 Nd2 ra8 ke8", "d2", false},    // the same on the file
        {"Ka1 Nb6 ra8 ke8", "b6", true},     // the knight blocks on a4 or a8
        {"Ka1 Qb2 kh8", "a1", true},
        {"Ka1 Pa2 Pb2 Bb1 rh1 kh8", "a1", false}, // walled in; b1 belongs to the king's figure
        {"kh8", "e4", false},                // an empty field
    };
    for (const PredicateCase& c : cases) {
        std::string text = c.board;
        if (text.find('K') == std::string::npos)
            text = "Ka1 " + text;
        auto board = MakeBoard(text);
        uint8_t before[64];
        std::memcpy(before, board->m_cFields, 64);
        EXPECT_EQ(board->CanFigureOnFieldMove(Field(c.field)), c.expected) << c.board << " " << c.field;
        ExpectBoardUnchanged(*board, before);
    }
}

TEST(MoveScorePredicates, LinesThroughFields)
{
    {
        auto board = MakeBoard("Ka1 Rd1 nd5 kd8");
        // The knight on d5 can jump next to the king (c7, e7); the rook on d1 is no black figure.
        EXPECT_TRUE(board->CanBlackFigureReachKingNeighbour(3, 4));
        EXPECT_FALSE(board->CanBlackFigureReachKingNeighbour(3, 0));
    }
    {
        auto board = MakeBoard("Ka1 rh1 bh2 kd8");
        EXPECT_FALSE(board->CanBlackFigureReachKingNeighbour(7, 0)); // the bishop shuts h1's file, the rank misses
        EXPECT_TRUE(board->CanBlackFigureReachKingNeighbour(7, 1));  // h2-c7 along the diagonal
    }
    {
        // A White rook moving to d2 looks along the d-file through d5 at the black queen on d7.
        auto board = MakeBoard("Ka1 Rh2 qd7 kh8");
        EXPECT_TRUE(board->DoesMoveXRayThroughField(TMove{Field("h2"), Field("d2"), 0, 0}, Field("d5")));
        EXPECT_FALSE(board->DoesMoveXRayThroughField(TMove{Field("h2"), Field("d2"), 0, 0}, Field("e5")));
        SetFields(*board, "Pd4");
        EXPECT_FALSE(board->DoesMoveXRayThroughField(TMove{Field("h2"), Field("d2"), 0, 0}, Field("d5")));
    }
    {
        auto board = MakeBoard("Ka1 Re1 Pe6 ke8");
        EXPECT_TRUE(board->IsFieldBackedByHeavyFigure(4, 4));  // e5: the rook below on the file
        EXPECT_FALSE(board->IsFieldBackedByHeavyFigure(4, 6)); // e7: the pawn stands between
    }
}

TEST(MoveScorePredicates, RookLineMaskAndPawnPatterns)
{
    // The rook on d4 meets the undefended knight on d7 and the bishop on a4, which the pawn on b5
    // defends; neither stands near the king.
    auto board = MakeBoard("Ka1 Rd4 nd7 ba4 pb5 kh8");
    const uint8_t mask = board->GetRookLineAttackMask(3, 3);
    EXPECT_EQ(mask & 3, 2);
    EXPECT_EQ(mask & 0xC, 0xC);
    EXPECT_EQ(mask & 0x30, 0x20); // only the bishop on the rank is defended
    EXPECT_EQ(mask & 0xC0, 0);
    EXPECT_EQ(MakeBoard("Ka1 Rd4 kh8")->GetRookLineAttackMask(3, 3), 0);

    EXPECT_TRUE(MakeBoard("Ka1 Pd4 kh8")->IsLonePawnBelowField(3, 4));
    EXPECT_FALSE(MakeBoard("Ka1 Pd4 Pe4 kh8")->IsLonePawnBelowField(3, 4));
    EXPECT_FALSE(MakeBoard("Ka1 Pd4 pc5 kh8")->IsLonePawnBelowField(3, 4));

    EXPECT_TRUE(MakeBoard("Ke7 Pd7 ka1")->HasKingSupportedPromotion());
    EXPECT_FALSE(MakeBoard("Ke7 Pd7 kc7")->HasKingSupportedPromotion()); // the black king guards d8
    EXPECT_FALSE(MakeBoard("Ke6 Pd7 ka1")->HasKingSupportedPromotion()); // the king is too low

    EXPECT_TRUE(MakeBoard("Ka1 Pg6 pg7 kh8")->HasBlockingPawnNextToBlackKing());
    EXPECT_FALSE(MakeBoard("Ka1 pg7 kh8")->HasBlockingPawnNextToBlackKing());

    // The rook on a1 climbs the file to a7, one rank below the king, and meets the knight on c7.
    EXPECT_TRUE(MakeBoard("Kh1 Ra1 nc7 kd8")->IsRookApproachToKingOpen(Field("a1")));
    EXPECT_FALSE(MakeBoard("Kh1 Ra1 nc7 rb7 kd8")->IsRookApproachToKingOpen(Field("a1")));
}
