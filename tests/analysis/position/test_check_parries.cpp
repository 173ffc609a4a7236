// White's answers to a check by a Black reply: any parry, the skewered figure behind the king,
// and an interposition.
#include "common/brute_moves.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TChessboard* MakeReply(TChessboard& board, const char* from, const char* to)
{
    TChessboard* after = board.CopyToNextSlot();
    TMove move{Field(from), Field(to), 0, 0};
    EXPECT_GT(after->MakeBlackMove<false>(move), 0) << from << to;
    return after;
}

TEST(CheckParries, ParryTable)
{
    struct TCase {
        const char* position; // White to move, in check
        bool expected;
    };
    const TCase cases[] = {
        {"Ka1 qb2 kh8", true},                   // the king takes the queen
        {"Ka1 qb2 kc3", false},                  // protected adjacent queen, no capture
        {"Ka1 Rh2 qb2 kc3", true},               // the rook takes her
        {"Ke1 Rd1 Rf1 Pd2 Pf2 Rh4 re4 ka8", true},  // only Rh4xe4 meets the check
        {"Ke1 Rd1 Rf1 Pd2 Pf2 re4 kh8", false},      // no capture, no interposition, no flight
        {"Ke1 Rd1 Rf1 Pd2 Pf2 Nc2 re4 kh8", true},   // the knight interposes on e3
        {"Ke1 Rd1 Rf1 Pd2 Nf2 re4 kh8", true},         // Nf2xe4
        {"Ke1 Rd1 Rf1 Pd2 Nf2 re4 bh4 kh8", false},    // the same knight pinned by the bishop
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.position);
        auto board = MakeRootBoard(c.position, 5);
        ASSERT_TRUE(board);
        ASSERT_NE(board->m_cWhiteKingCheck, -1);
        uint8_t fields[64];
        std::memcpy(fields, board->m_cFields, 64);
        EXPECT_EQ(board->CanWhiteParryCheck(), c.expected);
        EXPECT_EQ(std::memcmp(fields, board->m_cFields, 64), 0);
    }
}

TEST(CheckParries, AgreesWithLegalMoves)
{
    // White has a parry exactly when White has a legal move, in every random position with White
    // in check; a checked king without a legal move is mated.
    int checks = 0, mates = 0;
    for (auto& board : MakeRandomRootBoards(6000, 53, 5)) {
        if (board->m_cWhiteKingCheck == -1)
            continue;
        ++checks;
        const bool bLegal = !BruteLegalMoves(board->m_cFields, false, board->m_LastMove, false).empty();
        mates += !bLegal;
        EXPECT_EQ(board->CanWhiteParryCheck(), bLegal) << BoardText(*board);
        if (board->m_cWhiteKingCheck == 64) {
            EXPECT_FALSE(board->CanWhiteInterposeCheck()) << BoardText(*board);
        }
    }
    EXPECT_GT(checks, 100);
    EXPECT_GT(mates, 0);
}

TEST(CheckParries, EnPassantAnswer)
{
    // d7-d5 checks the boxed king on c4; c5 is pinned by the rook, e5 takes en passant.
    for (const bool bWithE5 : {true, false}) {
        SCOPED_TRACE(bWithE5);
        const std::string text = std::string("Kc4 Pb3 Pb4 Pb5 Pc3 Pd3 Pd4 Pc5 ") + (bWithE5 ? "Pe5 " : "") + "kh8 rc8 pd5 pe6";
        auto board = MakeRootBoard(text, 5);
        ASSERT_TRUE(board);
        auto previous = MakeRootBoard(text, 6);
        ASSERT_TRUE(SetDoubleStepLastMove(*board, *previous, Field("d5")));
        ASSERT_EQ(board->m_cWhiteKingCheck, Field("d5"));
        EXPECT_EQ(board->CanWhiteParryCheck(), bWithE5);
    }
}

TEST(CheckParries, SkeweredFigure)
{
    struct TCase {
        const char* position;
        const char* expected; // nullptr: none
    };
    const TCase cases[] = {
        {"Ke4 Qg4 Rg1 ra4 kh8", "g4"},       // the queen is worth more than the rook, protected or not
        {"Ke4 Rg4 Rg1 ra4 kh8", nullptr},    // an equal, protected rook
        {"Ke4 Rg4 ra4 kh8", "g4"},           // White's last rook
        {"Ke4 Rg4 Ra1 ra4 kh8", "g4"},       // an equal rook without cover
        {"Kc3 Nd4 Pe3 Bh1 ba1 kh8", nullptr}, // a protected knight while a second minor figure remains
        {"Kc3 Nd4 Pe3 ba1 kh8", "d4"},       // White's only minor figure
        {"Kc3 Pd4 ba1 kh8", nullptr},        // a pawn behind the king
        {"Kc3 Nd4 na2 kh8", nullptr},        // a knight check has no line
        {"Ke4 Nf4 Qh4 ra4 ka8", nullptr},    // the first man behind decides: a cheaper, protected knight
        {"Ke4 Nf4 ra4 kh8", nullptr},        // the king itself still covers the knight
        {"Ke4 Ng4 ra4 kh8", "g4"},           // a knight with no cover at all
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.position);
        auto board = MakeRootBoard(c.position, 5);
        ASSERT_TRUE(board);
        ASSERT_NE(board->m_cWhiteKingCheck, -1);
        EXPECT_EQ(board->FindSkeweredWhiteFigure(), c.expected ? Field(c.expected) : NO_FIELD);
    }
}

TEST(CheckParries, DoubleCheck)
{
    // Bd6-b4 checks the king on d2 and uncovers the rook on the d-file; the queen behind the king
    // on the bishop's line is lost.
    auto board = MakeRootBoard("Kd2 Qe1 kh8 rd8 bd6", 6);
    ASSERT_TRUE(board);
    TChessboard* after = MakeReply(*board, "d6", "b4");
    ASSERT_EQ(after->m_cWhiteKingCheck, 64);
    EXPECT_EQ(after->FindSkeweredWhiteFigure(), Field("e1"));
    EXPECT_FALSE(after->CanWhiteInterposeCheck());
    EXPECT_TRUE(after->CanWhiteParryCheck()); // c1, c2, e2 and e3 are flights
}

TEST(CheckParries, Interposition)
{
    EXPECT_TRUE(MakeRootBoard("Ke1 Nc2 re8 kh8", 5)->CanWhiteInterposeCheck());
    EXPECT_FALSE(MakeRootBoard("Ke1 Na1 re8 kh8", 5)->CanWhiteInterposeCheck());
    EXPECT_FALSE(MakeRootBoard("Ke1 Nc2 re2 kh8", 5)->CanWhiteInterposeCheck());
    EXPECT_TRUE(MakeRootBoard("Ke1 Pc2 ba5 kh8", 5)->CanWhiteInterposeCheck()); // c2-c3
    // Nc1-e2 steps in between, unless the rook on a1 pins the knight along the first rank.
    EXPECT_TRUE(MakeRootBoard("Ke1 Nc1 re8 kh8", 5)->CanWhiteInterposeCheck());
    EXPECT_FALSE(MakeRootBoard("Ke1 Nc1 re8 ra1 kh8", 5)->CanWhiteInterposeCheck());
}

} // namespace
