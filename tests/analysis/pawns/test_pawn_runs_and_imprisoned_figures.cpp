// Unstoppable White pawns, White bishops, rooks and knights imprisoned by their own stuck pawns,
// and the counts built on them; every test leaves the board as it found it.
#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct TCase {
    const char* m_pBoard;
    const char* m_pField;
    uint16_t m_shPlies;
    bool m_bExpected;
};

// Runs the test on a fresh board and checks the board is the same afterwards.
template <typename TTest>
bool Ask(const TCase& c, TTest test)
{
    auto board = MakeRootBoard(c.m_pBoard, c.m_shPlies);
    EXPECT_NE(board, nullptr) << c.m_pBoard;
    if (!board)
        return false;
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
    const bool bAnswer = test(*board, Field(c.m_pField));
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0) << c.m_pBoard;
    return bAnswer;
}

} // namespace

TEST(UnstoppableWhitePawn, RaceCases)
{
    const TCase cases[] = {
        {"Ka1 Pe7 kh1", "e7", 1, true},           // e8 free and unguarded: promotes at once
        {"Ka1 Pe7 kd7", "e7", 1, false},          // the king guards e8
        {"Ka1 Pe7 kc7 ne8 nf8", "e7", 1, true},   // takes the unguarded knight on f8
        {"Ka1 Pb5 kh3", "b5", 5, true},           // outside the square: b6, b7, b8
        {"Ka1 Pb5 kh3", "b5", 3, false},          // two moves are not enough
        {"Ka1 Pb5 kd6", "b5", 9, false},          // the king stands in the pawn's square
        {"Ka1 Pb5 kh3 pc7", "b5", 9, false},      // a black pawn on the way, White without pieces
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Ask(c, [](TChessboard& b, uint8_t f) { return b.IsWhitePawnUnstoppable(f); }), c.m_bExpected)
            << c.m_pBoard << " " << c.m_shPlies;
        // The promotion test shares the race.
        EXPECT_EQ(Ask(c, [](TChessboard& b, uint8_t f) { return b.CanWhitePawnPromoteInTime(f); }), c.m_bExpected)
            << c.m_pBoard << " " << c.m_shPlies;
    }
}

TEST(UnstoppableWhitePawn, OneFreeBlackFigureLeavesTheRaceToTheCount)
{
    // The unstoppable-pawn test counts moves while Black has at most one free figure besides king
    // and pawns (it is asked after a capture that left Black at most one); the estimate of
    // promotion in time only while Black has none, so there the free figure stops the pawn.
    struct TRaceCase {
        TCase m_Case;
        bool m_bPromotesInTime;
    };
    const TRaceCase cases[] = {
        // Black king behind the pawn, one free knight (it takes on b6): b6, b7, b8 in three moves
        // count for the unstoppable test.
        {{"Ka1 Pb5 kh3 nc8", "b5", 5, true}, false},
        {{"Ka1 Pb5 kh3 qh8", "b5", 9, true}, false},  // a free queen, the same count
        {{"Ka1 Pb5 kh3 nc8", "b5", 3, false}, false}, // two moves are not enough
        {{"Ka1 Pb5 kh3 nc8 nd8", "b5", 5, false}, false}, // two free knights
    };
    for (const TRaceCase& c : cases) {
        EXPECT_EQ(Ask(c.m_Case, [](TChessboard& b, uint8_t f) { return b.IsWhitePawnUnstoppable(f); }),
                  c.m_Case.m_bExpected)
            << c.m_Case.m_pBoard << " " << c.m_Case.m_shPlies;
        EXPECT_EQ(Ask(c.m_Case, [](TChessboard& b, uint8_t f) { return b.CanWhitePawnPromoteInTime(f); }),
                  c.m_bPromotesInTime)
            << c.m_Case.m_pBoard << " " << c.m_Case.m_shPlies;
    }
}

TEST(UnstoppableWhitePawn, BishopColourOfEveryBlackPawnNearTheFile)
{
    // A rook and the bishop h1 escort the pawn b5 past black pawns: every black pawn within a file
    // must stand on the bishop's colour (c6 does, a7 does not), not only the first one.
    const TCase cases[] = {
        {"Kh2 Bh1 Rg1 Pb5 pc6 ke8", "b5", 21, true},
        {"Kh2 Bh1 Rg1 Pb5 pc6 pa7 ke8", "b5", 21, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Ask(c, [](TChessboard& b, uint8_t f) { return b.IsWhitePawnUnstoppable(f); }), c.m_bExpected) << c.m_pBoard;
        EXPECT_EQ(Ask(c, [](TChessboard& b, uint8_t f) { return b.CanWhitePawnPromoteInTime(f); }), c.m_bExpected) << c.m_pBoard;
    }
}

TEST(ImprisonedWhiteFigures, Bishop)
{
    const TCase cases[] = {
        // a7 behind its stuck pawns b6 and c7: the bishop only shuffles between a7 and b8.
        {"Ba7 Pb6 pb7 Pc7 nc8 Kh1 kh8", "a7", 3, true},
        {"Bb8 Pb6 pb7 Pc7 nc8 Kh1 kh8", "b8", 3, true},
        // c7 free to advance: b8 leads out by c7.
        {"Ba7 Pb6 pb7 Pc7 Kh1 kh8", "a7", 3, false},
        // c7 may take on d8: not stuck.
        {"Ba7 Pb6 pb7 Pc7 nc8 bd8 Kh1 kh8", "a7", 3, false},
        // Blocked pawns (X) are pawns: stuck the same way, they wall the bishop in too.
        {"Ba7 Xb6 pb7 Xc7 nc8 Kh1 kh8", "a7", 3, true},
        {"Ba1 Xb2 pb3 Kh1 kh8", "a1", 3, true},
        {"Ba7 Xb6 pb7 Xc7 nc8 bd8 Kh1 kh8", "a7", 3, false},
        // a1 behind the stuck b2.
        {"Ba1 Pb2 pb3 Kh1 kh8", "a1", 3, true},
        // A black pawn ahead is no wall of its own: the bishop gets out.
        {"Ba1 pb2 Kh1 kh8", "a1", 3, false},
        {"Bd4 Kh1 kh8", "d4", 3, false},
        // From c2 the bishop reaches b1, whose bounce field a2 is on the edge: it is followed there
        // and gets back out.
        {"Bc2 Pb3 pb4 Pd3 pd4 Kh1 kh8", "c2", 3, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Ask(c, [](TChessboard& b, uint8_t f) { return b.IsWhiteBishopImprisoned(f); }), c.m_bExpected) << c.m_pBoard;
}

TEST(ImprisonedWhiteFigures, Rook)
{
    const TCase cases[] = {
        // a2 is stuck; b1 holds the White king on the 1st rank behind the defended pawn b2.
        {"Ra1 Pa2 pa3 Kb1 pb2 pc3 kh8", "a1", 3, true},
        // The same with b1 empty: the rook goes there.
        {"Ra1 Pa2 pa3 Kh1 pb2 pc3 kh8", "a1", 3, false},
        // A blocked pawn on a2 is as stuck as a plain one.
        {"Ra1 Xa2 pa3 Kb1 pb2 pc3 kh8", "a1", 3, true},
        {"Ra1 Xa2 pa3 Kh1 pb2 pc3 kh8", "a1", 3, false},
        // a2 not stuck (nothing in front): it is judged as any White figure, and moves away.
        {"Ra1 Pa2 Kb1 pb2 pc3 kh8", "a1", 3, false},
        {"Rd4 Kh1 kh8", "d4", 3, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Ask(c, [](TChessboard& b, uint8_t f) { return b.IsWhiteRookImprisoned(f); }), c.m_bExpected) << c.m_pBoard;
}

TEST(ImprisonedWhiteFigures, Counts)
{
    struct TCountCase {
        const char* m_pBoard;
        int m_nExpected;
    };
    const TCountCase cases[] = {
        {"Kh1 Ba1 Pb2 pb3 ke8", 1},
        {"Kh1 Ba1 Pb2 ke8", 0},
        {"Kh1 Na1 Pb3 pb4 Pc2 pc3 ke8", 1},   // both jump fields hold stuck pawns
        {"Kh1 Na1 Pb3 pb4 Pc2 ke8", 0},
        {"Kh1 Ba1 Xb2 pb3 ke8", 1},           // a blocked stuck pawn walls the bishop in
        {"Kh1 Na1 Xb3 pb4 Pc2 pc3 ke8", 0},   // the knight's walls are plain pawns only
        {"Ra1 Pa2 pa3 Kb1 pb2 pc3 kh8 Ba7 Pb6 pb7 Pc7 nc8", 2},
        {"Kh1 Qa1 Pa2 pa3 Pb2 pb3 ke8", 0},   // queens are not counted
    };
    for (const TCountCase& c : cases) {
        auto board = MakeRootBoard(c.m_pBoard, 3);
        ASSERT_NE(board, nullptr) << c.m_pBoard;
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
        EXPECT_EQ(board->CountImprisonedWhiteFigures(), c.m_nExpected) << c.m_pBoard;
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0) << c.m_pBoard;
    }
}

TEST(WhitePawnAttack, ReachesAttackOnField)
{
    struct TAttackCase {
        const char* m_pBoard;
        const char* m_pPawn;
        const char* m_pTarget;
        bool m_bExpected;
    };
    const TAttackCase cases[] = {
        {"Kh1 Pe2 ke8", "e2", "d3", true},      // attacks it now
        {"Kh1 Pe2 ke8", "e2", "f3", true},
        {"Kh1 Pe2 ke8", "e2", "e3", false},     // a pawn never attacks the field in front of it
        {"Kh1 Pe2 ke8", "e2", "e1", false},     // nor a field behind it
        {"Kh1 Pe2 Ne4 ke8", "e2", "f5", true},  // from e4, once the knight has gone
        {"Kh1 Pa2 ke8", "a2", "h5", false},
    };
    for (const TAttackCase& c : cases) {
        auto board = MakeRootBoard(c.m_pBoard, 3);
        ASSERT_NE(board, nullptr) << c.m_pBoard;
        const uint8_t p = Field(c.m_pPawn);
        EXPECT_EQ(board->CanWhitePawnReachAttackOnField(FileOf(p), RankOf(p), Field(c.m_pTarget)), c.m_bExpected)
            << c.m_pBoard << " " << c.m_pTarget;
    }
}
