// White's safe move list, the count of mobile White figures, the chain of forcing checks and the
// holding probe.
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"
#include "search/engine_control.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> MoveTexts(const TMove* moves, int count)
{
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        std::string t;
        for (uint8_t s : {moves[i].m_cFrom, moves[i].m_cTo}) {
            t += static_cast<char>('a' + FileOf(s));
            t += static_cast<char>('1' + RankOf(s));
        }
        texts.push_back(t);
    }
    return texts;
}

bool Contains(const std::vector<std::string>& texts, const std::string& move)
{
    for (const std::string& t : texts)
        if (t == move)
            return true;
    return false;
}

std::vector<std::string> SafeMoves(TChessboard& board)
{
    TMove moves[MAX_MOVES + 32];
    return MoveTexts(moves, board.CollectSafeWhiteMoves(moves));
}

struct SafeWhiteMovesTest : ::testing::Test, TSearchSetup {};

} // namespace

TEST_F(SafeWhiteMovesTest, KingStepsOnlyWhenTheyUncoverALineFigure)
{
    SetUpFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1", 5);
    std::vector<std::string> moves = SafeMoves(root);
    EXPECT_TRUE(Contains(moves, "e1g1"));   // castling goes on
    EXPECT_TRUE(Contains(moves, "h1h7"));
    for (const char* step : {"e1d1", "e1d2", "e1e2", "e1f2", "e1f1"})
        EXPECT_FALSE(Contains(moves, step)) << step;

    SetUpFen("4k3/8/8/8/8/8/4K3/4R3 w - - 0 1", 5);
    moves = SafeMoves(root);
    EXPECT_TRUE(Contains(moves, "e2d3"));   // uncovers the rook e1
    EXPECT_TRUE(Contains(moves, "e2f2"));
    EXPECT_FALSE(Contains(moves, "e2e3"));  // along the file it uncovers nothing
}

TEST_F(SafeWhiteMovesTest, NoMoveBackToAPositionOfTheLine)
{
    SetUpFen("7k/8/8/8/8/8/8/R6K w - - 0 1", 9);
    TChessboard* b = White(root, "a1a2");
    ASSERT_NE(b, nullptr);
    b = Black(*b, "h8g8");
    ASSERT_NE(b, nullptr);
    b = White(*b, "a2a1");
    ASSERT_NE(b, nullptr);
    b = Black(*b, "g8h8");
    ASSERT_NE(b, nullptr);
    // a1-a2 again repeats the position after the first move, four plies back.
    EXPECT_FALSE(Contains(SafeMoves(*b), "a1a2"));
    EXPECT_TRUE(Contains(SafeMoves(*b), "a1a3"));
    TMove moves[MAX_MOVES + 32];
    EXPECT_TRUE(Contains(MoveTexts(moves, b->CollectWhiteMovesWithSafeFigure(moves)), "a1a2"));
}

// The earlier position has 8 plies left: the stipulation's plies bound the rule, not the plies of
// the solve in progress (a shown board solved with fewer).
TEST_F(SafeWhiteMovesTest, RepetitionCountsWithinTheStipulation)
{
    struct TCase {
        uint16_t m_shPlies;
        int16_t m_shSolvePlies;
        bool m_bKept;
    };
    const TCase cases[] = {{9, 5, false}, {7, 9, true}, {9, 9, false}};
    for (const TCase& c : cases) {
        SetUpFen("7k/8/8/8/8/8/8/R6K w - - 0 1", 9);
        problem.m_shPlies = c.m_shPlies;
        problem.m_shSolvePlies = c.m_shSolvePlies;
        TChessboard* b = Line({"a1a2", "h8g8", "a2a1", "g8h8"});
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Contains(SafeMoves(*b), "a1a2"), c.m_bKept) << c.m_shPlies << " " << c.m_shSolvePlies;
    }
}

TEST_F(SafeWhiteMovesTest, TheNearestEqualPositionDecides)
{
    // Two rounds of Ra1-a2 Kh8-g8 Ra2-a1 Kg8-h8: a1-a2 again equals the positions 4 and 8 plies
    // back. A line whose plies were re-based on the way (as a quicker-mate search does) can put
    // the nearer one above the solve's plies: it alone decides, and nothing repeats.
    for (const bool bNearestOutside : {false, true}) {
        SetUpFen("7k/8/8/8/8/8/8/R6K w - - 0 1", 13);
        TChessboard* b = Line({"a1a2", "h8g8", "a2a1", "g8h8", "a1a2"});
        ASSERT_NE(b, nullptr);
        TChessboard* nearest = b;
        b = Line({"a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8"});
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(nearest->m_shPliesLeft, 8);
        if (bNearestOutside)
            nearest->m_shPliesLeft = 14;
        EXPECT_EQ(Contains(SafeMoves(*b), "a1a2"), bNearestOutside) << bNearestOutside;
    }
}

TEST_F(SafeWhiteMovesTest, CastlingRightsAreJudgedAgainstTheOwnerBoard)
{
    // Ra1-a2 Rh8-h7 Ra2-a1 Rh7-h8: a1-a2 again gives the fields of four plies back, but the rook
    // h8 has moved since. Against an owner board with the rook at home the rights differ and
    // nothing repeats; against one without it neither position has a right. The pass root, not
    // on the line here, is no reference.
    const TChessboard other = [] {
        TSearchSetup setup;
        setup.SetUpFen("7k/8/8/8/8/8/8/R6K w - - 0 1", 9);
        TChessboard board;
        board = setup.root;
        board.m_pAnalysisContext = nullptr;
        board.m_pProblem = nullptr;
        return board;
    }();
    for (const bool bOwnerAtHome : {true, false}) {
        SetUpFen("4k2r/8/8/8/8/Q7/8/R1K5 w - - 0 1", 9);
        if (bOwnerAtHome)
            context.m_Pass.m_pRootBoard = const_cast<TChessboard*>(&other);
        else
            context.m_Pass.m_pOwnerBoard = const_cast<TChessboard*>(&other);
        TChessboard* b = Line({"a1a2", "h8h7", "a2a1", "h7h8"});
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Contains(SafeMoves(*b), "a1a2"), bOwnerAtHome) << bOwnerAtHome;
        context.m_Pass.m_pOwnerBoard = context.m_Pass.m_pRootBoard = &root;
    }
}

TEST(SafeWhiteMoves, MovedFigureMustStaySafe)
{
    struct TCase {
        const char* m_pBoard;
        const char* m_pMove;
        bool m_bKept;
    };
    const TCase cases[] = {
        {"Kh1 Bb4 Nb5 ke7", "b5d6", true},       // only the king could take, and d6 is covered
        {"Kh1 Bb4 Nb5 ke7 pc7", "b5d6", false},  // the pawn c7 takes
        {"Kh1 Nb5 ke7", "b5d6", false},          // the king takes the loose knight
        {"Kh1 Re1 Ne4 ke6", "e4d6", false},      // a discovered check, the knight loose beside the king
        {"Kh1 Re1 Ne4 ke6", "e4c5", true},       // the same check away from the king
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pBoard, 3);
        ASSERT_NE(board, nullptr) << c.m_pBoard;
        EXPECT_EQ(Contains(SafeMoves(*board), c.m_pMove), c.m_bKept) << c.m_pBoard << " " << c.m_pMove;
    }
}

TEST(SafeWhiteMoves, BlackToMovePassesFirst)
{
    auto board = MakeRootBoard("Kh1 Ra1 Bc1 ke8", 4);
    TMove moves[MAX_MOVES + 32], twin[MAX_MOVES + 32];
    const uint8_t n = board->CollectSafeWhiteMoves(moves);
    EXPECT_GT(n, 10);
    EXPECT_EQ(MoveTexts(moves, n), MoveTexts(twin, board->CollectWhiteMovesWithSafeFigure(twin)));
    // Black in check cannot pass.
    EXPECT_EQ(MakeRootBoard("Kh1 Re1 ke8", 4)->CollectSafeWhiteMoves(moves), 0);
}

TEST(MobileWhiteFigures, Counts)
{
    struct TCase {
        const char* m_pBoard;
        uint16_t m_shPlies;
        int m_nExpected;
    };
    const TCase cases[] = {
        {"Kh1 Ra1 Bc1 Pe2 ke8", 3, 4},
        {"Kh1 Ra1 Bc1 Pe2 ke8", 4, 4},     // Black to move: counted after a Black pass
        {"Ke1 Ne2 Ra1 re8 kh8", 3, 2},     // the pinned knight has no legal move
        {"Kh1 Pa2 pa3 ke8", 3, 1},         // the pawn is blocked
        {"Kh1 Re1 ke8", 4, 0},             // Black in check cannot pass
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pBoard, c.m_shPlies);
        ASSERT_NE(board, nullptr) << c.m_pBoard;
        EXPECT_EQ(board->CountMobileWhiteFigures(), c.m_nExpected) << c.m_pBoard << " " << c.m_shPlies;
    }
}

TEST(MobileWhiteFigures, OnlyMoveOntoAKeptBlockedFigure)
{
    // The rook's only move takes the knight b1, which cannot move and which the pawn c2 covers.
    auto board = MakeRootBoard("Kh1 Ra1 Pa2 pa3 nb1 pc3 pd2 pc2 kh8", 3);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->CountMobileWhiteFigures(), 2);
    board->m_nSpecialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
    std::memset(board->m_cBlockedFigures, 0xFF, sizeof board->m_cBlockedFigures);
    board->m_cBlockedFigures[0] = Field("b1");
    EXPECT_EQ(board->CountMobileWhiteFigures(), 1);
}

TEST(CheckSequences, ChainOfSafeChecks)
{
    // Ra8 mates on the back rank.
    EXPECT_TRUE(MakeRootBoard("Kg1 Ra1 kg8 pf7 pg7 ph7", 3)->ProbeMovesRecursivelyB(-1));
    // The knight b6 takes the checking rook: the check is not followed.
    EXPECT_FALSE(MakeRootBoard("Kg1 Ra1 kg8 pf7 pg7 ph7 nb6", 3)->ProbeMovesRecursivelyB(-1));
    // One ply left: no room for a check and a reply.
    EXPECT_FALSE(MakeRootBoard("Kg1 Ra1 kg8 pf7 pg7 ph7", 1)->ProbeMovesRecursivelyB(-1));
    // No check at all.
    EXPECT_FALSE(MakeRootBoard("Kg1 Pa2 kg8 pf7 pg7 ph7", 3)->ProbeMovesRecursivelyB(-1));
}

TEST(CheckSequences, HoldingProbe)
{
    auto mate = MakeRootBoard("Kg6 Qa1 kg8", 5);
    EXPECT_FALSE(mate->ProbeMovesRecursivelyB2(0));
    EXPECT_TRUE(mate->ProbeMovesRecursivelyB2(1));  // Qa8 mates
    EXPECT_TRUE(mate->ProbeMovesRecursivelyB2(2));

    // A stop for all threads or this one ends the probe with nothing found.
    TChessProblem problem;
    mate->m_pProblem = &problem;
    for (const int32_t thread : {-1, 0}) {
        WriteEngineState(&problem, SCHEDULER_STOP, thread);
        EXPECT_FALSE(mate->ProbeMovesRecursivelyB2(2)) << thread;
    }
    WriteEngineState(&problem, SCHEDULER_STOP, 5);
    EXPECT_TRUE(mate->ProbeMovesRecursivelyB2(2));
    mate->m_pProblem = nullptr;

    // Three moves asked on the line's last ply: no reply can be made there, so a check that
    // Black answers must not pass for mate.
    for (const char* pieces : {"Kh1 Ra1 ke8", "Kh1 Qd1 ke8"})
        EXPECT_FALSE(MakeRootBoard(pieces, 1)->ProbeMovesRecursivelyB2(3)) << pieces;
    EXPECT_TRUE(MakeRootBoard("Kg6 Qa1 kg8", 3)->ProbeMovesRecursivelyB2(3)); // Qa8 mates

    auto quiet = MakeRootBoard("Kh1 Ra1 ke8", 5);
    EXPECT_EQ(quiet->ProbeMovesRecursivelyB2(1), quiet->HasWhiteSafeMove());
    EXPECT_TRUE(quiet->ProbeMovesRecursivelyB2(2));

    // Every safe White move (the knight's) stalemates Black: none holds.
    auto stalemate = MakeRootBoard("Kf7 Na1 Ph6 kh8 ph7", 5);
    TMove moves[MAX_MOVES + 32];
    std::vector<std::string> safe = MoveTexts(moves, stalemate->CollectSafeWhiteMoves(moves));
    std::sort(safe.begin(), safe.end());
    EXPECT_EQ(safe, (std::vector<std::string>{"a1b3", "a1c2"}));
    EXPECT_FALSE(stalemate->ProbeMovesRecursivelyB2(2));
}
