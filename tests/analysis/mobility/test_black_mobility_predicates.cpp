// The black mobility predicates: safe-move counts, whether a black figure can move at all (against
// brute-force legal moves), the blockade of a protected black pawn and Black's single reply.
#include "analysis/analysis_guards.h"
#include "board/special_heuristic_bits.h"
#include "common/brute_moves.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

TEST(BlackSafeMoves, CountsWithAndWithoutTheKing)
{
    struct TCase {
        const char* position;
        uint8_t withKing, exceptKing;
    };
    const TCase cases[] = {
        {"Ka1 ke5", 1, 0},                         // the king alone
        {"Ka1 ke5 pc4 pd4", 1, 0},                 // pawns never count
        {"Ka1 ke5 xc4", 1, 0},                     // nor blocked ones
        // Re8 mates unless the king steps to g8 first; the bishop on a8 cannot move at all.
        {"Kc1 kh8 pg7 ph7 Re1 ba8 pb7", 1, 0},
        // The rook on d8 guards the back rank and has safe moves along it.
        {"Kc1 kh8 pg7 ph7 Re1 ba8 pb7 rd8", 2, 1},
        // The knight too: the first count stops at 2, the second goes on.
        {"Kc1 kh8 pg7 ph7 Re1 ba8 pb7 rd8 na5", 2, 2},
    };
    for (const TCase& c : cases) {
        auto black = MakeRootBoard(c.position, 6);
        EXPECT_EQ(black->CountBlackFiguresWithSafeMoves(), c.withKing) << c.position;
        EXPECT_EQ(black->CountBlackFiguresWithSafeMovesExceptKing(), c.exceptKing) << c.position;
        // With White to move the counts are taken after a White pass: the same.
        auto white = MakeRootBoard(c.position, 5);
        EXPECT_EQ(white->CountBlackFiguresWithSafeMoves(), c.withKing) << c.position;
        EXPECT_EQ(white->CountBlackFiguresWithSafeMovesExceptKing(), c.exceptKing) << c.position;
    }
}

TEST(BlackSafeMoves, BlockedFigureRecordUnderItsHeuristic)
{
    auto board = MakeRootBoard("Kc1 kh8 pg7 ph7 Re1 ba8 pb7 rd8 na5", 6);
    ASSERT_EQ(board->CountBlackFiguresWithSafeMovesExceptKing(), 2);
    // The rook is recorded as blocked but not among the figures the record marks: skipped.
    std::memset(board->m_cBlockedFigures, 0xFF, sizeof board->m_cBlockedFigures);
    board->m_cBlockedFigures[0] = Field("d8");
    board->m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount = 0;
    board->m_nSpecialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
    EXPECT_EQ(board->CountBlackFiguresWithSafeMovesExceptKing(), 1);
    // Without the heuristic the record does not matter.
    board->m_nSpecialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
    EXPECT_EQ(board->CountBlackFiguresWithSafeMovesExceptKing(), 2);
}

TEST(BlackFigureMove, CasesOfThePinRuleAndEnPassant)
{
    struct TCase {
        const char* position;
        const char* field;
        bool expected;
    };
    const TCase cases[] = {
        {"Ka1 ke8 re5 Re1", "e5", true},                // pinned along the file, it moves along it
        {"Ka1 ke8 rd7 Bb5", "d7", false},               // pinned on a diagonal it cannot move
        {"Ka1 ke8 pd7 Bc6 bd6", "d7", true},            // the capture of the pinner stays legal
        {"Ka1 ke8 pd7 Bb5 bd6 Ne6", "d7", false},       // the capture off the pin line does not
        {"Ka1 ke8 pe7 Re1", "e7", true},                // a pawn on its king's file may step
        {"Ka1 ke8 xd5", "d5", false},                   // a blocked pawn never moves here
        {"Ka1 ke8 pd5", "c5", false},                   // an empty field
        {"Ka1 ke8 pd5", "a1", false},                   // a white figure
        {"Ka1 ke8 nb8 Bd6", "b8", true},                // a knight with free jumps
        {"Ka1 kh8 bg8 ph7 pf7", "g8", false},           // a bishop walled in by its pawns
        {"Ka1 kh8 qg8 ph7 pf7 pg7 bf8", "g8", false},   // a queen walled in
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.position, 6);
        ASSERT_TRUE(board) << c.position;
        const uint8_t f = Field(c.field);
        EXPECT_EQ(board->CanBlackFigureMove(FileOf(f), RankOf(f)), c.expected) << c.position << " " << c.field;
    }
    // En passant after the white double step d2-d4, and not when it would expose the king.
    TChessboard previous;
    auto ep = MakeRootBoard("Kc1 kh8 pe4 Pd4 Pe3", 6);
    ASSERT_TRUE(SetDoubleStepLastMove(*ep, previous, Field("d4")));
    EXPECT_TRUE(ep->CanBlackFigureMove(FileOf(Field("e4")), 3));
    auto exposed = MakeRootBoard("Kc1 ka4 pe4 Pd4 Pe3 Rh4", 6);
    ASSERT_TRUE(SetDoubleStepLastMove(*exposed, previous, Field("d4")));
    EXPECT_FALSE(exposed->CanBlackFigureMove(FileOf(Field("e4")), 3));
}

// Out of check, a black figure can move exactly when it has a legal move (castling aside: the
// king's flights decide).
TEST(BlackFigureMove, AgreesWithTheLegalMovesOutOfCheck)
{
    int compared = 0, movable = 0, immobile = 0;
    for (auto& board : MakeRandomRootBoards(2500, 314159u, 6)) {
        if (board->m_cBlackKingCheck != -1 || board->m_cWhiteKingCheck != -1)
            continue;
        const std::set<TBruteMove> legal = BruteLegalMoves(board->m_cFields, true, board->m_LastMove, false);
        for (int s = 0; s < 64; ++s) {
            if (!(board->m_cFields[s] & FIGURE_BLACK))
                continue;
            bool bExpected = false;
            for (const TBruteMove& m : legal)
                bExpected |= m.m_nFrom == s;
            // Blocked pawns never count as movable here.
            if (board->m_cFields[s] == BLACK_BLOCKED_PAWN)
                bExpected = false;
            ASSERT_EQ(board->CanBlackFigureMove(FileOf(s), RankOf(s)), bExpected) << BoardText(*board) << " field " << s;
            ++compared;
            (bExpected ? movable : immobile)++;
        }
    }
    EXPECT_GT(compared, 3000);
    EXPECT_GT(immobile, 100);
    EXPECT_GT(movable, 1000);
}

TEST(BlackPawnBlockade, ProtectedPawnOnTheSecondRank)
{
    struct TCase {
        const char* position;
        bool expected;
    };
    const TCase cases[] = {
        {"Kh5 kh8 pb2 pa3 Nb1", true},   // protected from a3, a knight in front
        {"Kh5 kh8 pb2 pc3 Rb1", true},   // protected from c3, a rook in front
        {"Kb1 kh8 pb2 pa3", false},      // the king in front is no blockader
        {"Kh5 kh8 pb2 Nb1", false},      // no protector
        {"Kh5 kh8 pb2 xa3 Nb1", false},  // a blocked pawn is no protector
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MakeRootBoard(c.position, 6)->IsWhiteFigureBlockadingProtectedBlackPawn(), c.expected) << c.position;
    // The protector pinned to its king cannot take on b2: no protection.
    EXPECT_FALSE(MakeRootBoard("Kh1 kd3 pb2 pc3 Nb1 Ra3", 6)->IsWhiteFigureBlockadingProtectedBlackPawn());
}

TEST(BlackSingleReply, TwoFlightsAnswerWithoutATrial)
{
    // The black king has two flight fields: false before any move is tried, so the trial slot
    // keeps what it held.
    auto board = MakeRootBoard("Ka1 ke5 ra8 nb8", 6);
    TChessboard& slot = board->m_pAnalysisContext->m_pBoards[board->m_shPliesLeft];
    std::memset(static_cast<void*>(&slot), 0x5A, sizeof slot);
    TMove reply{};
    EXPECT_FALSE(board->FindBlackSingleReply(&reply));
    const auto* bytes = reinterpret_cast<const uint8_t*>(&slot);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof slot, [](uint8_t b) { return b == 0x5A; }));
}
