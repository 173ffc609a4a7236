#include "common/board_setup.h"
#include "search/engine_control.h"
#include "search/small/probe_mate.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct ProbeMateTest : ::testing::Test, TSearchSetup {
    // The probe must leave the node byte for byte as it found it.
    uint8_t Probe(TChessboard* node, uint16_t depth)
    {
        std::vector<unsigned char> before(sizeof(TChessboard));
        std::memcpy(before.data(), static_cast<const void*>(node), sizeof(TChessboard));
        const uint8_t r = ProbeMate(node, depth);
        EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(node), sizeof(TChessboard)), 0);
        return r;
    }
};

} // namespace

TEST_F(ProbeMateTest, NeverRefutesARealMate)
{
    // Every mate of the table, probed at every depth its plies allow: the probe may miss a
    // refutation but never find one against a mate. The mates in 2 are found at depth 2.
    for (const TTableLine& line : ReadMateTable()) {
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        for (uint16_t depth = 2; depth + 1 <= plies; depth += 2) {
            SetUpFen(line.m_sFen, plies);
            const uint8_t r = Probe(&root, depth);
            if (line.m_bMate) {
                EXPECT_EQ(r, PROBE_NO_REFUTATION) << line.m_sFen << " depth " << depth;
            }
        }
    }
}

TEST_F(ProbeMateTest, NodesWithoutMovesOrReplies)
{
    struct TCase {
        const char* m_pFen;
        uint16_t m_shPlies;
        uint8_t m_cExpected;
    };
    const TCase cases[] = {
        {"7k/8/8/8/8/8/2q5/K7 w - - 0 1", 5, PROBE_NO_MATE},         // White is stalemated
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 3, PROBE_NO_REFUTATION},   // Rh8 mates at once
    };
    for (const TCase& t : cases) {
        SetUpFen(t.m_pFen, t.m_shPlies);
        EXPECT_EQ(Probe(&root, 2), t.m_cExpected) << t.m_pFen;
    }

    // The Black node itself: no reply in check is mate, without check a stalemate.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5);
    TChessboard* mated = White(root, "h1h8");
    ASSERT_NE(mated, nullptr);
    EXPECT_EQ(ProbeMateDefence(mated, 1), PROBE_NO_REFUTATION);
    SetUpFen("k7/8/2K5/8/8/8/8/1Q6 w - - 0 1", 5);
    TChessboard* stalemate = White(root, "b1b6");
    ASSERT_NE(stalemate, nullptr);
    EXPECT_EQ(ProbeMateDefence(stalemate, 1), PROBE_NO_MATE);
}

TEST_F(ProbeMateTest, TemporaryRegisterAnswersAndStores)
{
    // A long problem's late node: the register is asked, and a no-mate answer is only doubtful.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 11);
    root.m_shPliesLeft = 3;
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    reg.Insert(3, root, false);
    EXPECT_EQ(Probe(&root, 2), PROBE_DOUBTFUL);
    reg.Clear(0, true);

    // A mate the probe finds goes to the sub-register of the node's heuristics.
    EXPECT_EQ(Probe(&root, 2), PROBE_NO_REFUTATION);
    EXPECT_EQ(reg.GetDoubtfulElementsCount(), 1u);

    // A short problem stores nothing.
    reg.Clear(0, true);
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 3);
    EXPECT_EQ(Probe(&root, 2), PROBE_NO_REFUTATION);
    EXPECT_EQ(reg.GetDoubtfulElementsCount(), 0u);
}

TEST_F(ProbeMateTest, StopAndSkipInterrupt)
{
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 5);
    for (uint8_t state : {SCHEDULER_STOP, SCHEDULER_SWITCH}) {
        WriteEngineState(&problem, state, -1);
        EXPECT_EQ(Probe(&root, 2), PROBE_INTERRUPTED);
    }
    // A request for another thread changes nothing.
    WriteEngineState(&problem, SCHEDULER_SWITCH, 7);
    EXPECT_EQ(Probe(&root, 2), PROBE_NO_REFUTATION);
}

TEST_F(ProbeMateTest, LastPlyRepetitionHandsItsPliesUp)
{
    // The knight goes out and back; at the last Black ply of the probe the king's return
    // brings back the root position, four plies up.
    SetUpFen("7k/p7/8/8/8/8/8/RN4K1 w - - 0 1", 21);
    TChessboard* a = White(root, "b1c3");
    ASSERT_NE(a, nullptr);
    TChessboard* b = Black(*a, "h8g8");
    ASSERT_NE(b, nullptr);
    TChessboard* node = White(*b, "c3b1");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ProbeMateDefence(node, 1), PROBE_INTERRUPTED);
    EXPECT_EQ(context.m_Pass.m_shRepetitionPlies[node->m_shPliesLeft], 21);
    // Above the solve the earlier position does not count.
    problem.m_shSolvePlies = 19;
    EXPECT_EQ(ProbeMateDefence(node, 1), PROBE_NO_REFUTATION);
}

TEST_F(ProbeMateTest, RegisterOrShortMateAnswers)
{
    // The register's proved answers, in a problem long enough to use them.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 11);
    root.m_shPliesLeft = 3;
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    std::vector<unsigned char> before(sizeof(TChessboard));
    std::memcpy(before.data(), static_cast<const void*>(&root), sizeof(TChessboard));
    EXPECT_EQ(ProbeRegisterOrShortMate(root, 2), 254) << "no entry, too shallow for the short tests";
    reg.Insert(3, root, true);
    EXPECT_EQ(ProbeRegisterOrShortMate(root, 2), 1);
    EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(&root), sizeof(TChessboard)), 0);
    SetUpFen("k7/8/2K5/8/8/8/8/6R1 w - - 0 1", 11);
    root.m_shPliesLeft = 3;
    reg.Insert(3, root, false);
    EXPECT_EQ(ProbeRegisterOrShortMate(root, 2), 0);
    EXPECT_EQ(ProbeRegisterOrShortMate(root, 6), 0) << "the register's answer comes first";
    reg.Clear(0, true);

    // Deep enough, the short tests answer: Rh8 mates in one; with more plies left a mate in two
    // is looked for on a copy capped at three plies.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 9);
    EXPECT_EQ(ProbeRegisterOrShortMate(root, 6), 1);
    SetUpFen("7k/8/5K2/8/8/8/8/1R6 w - - 0 1", 9); // Kg6 Kg8 Rb8#
    EXPECT_EQ(ProbeRegisterOrShortMate(root, 6), 1);
    root.m_shPliesLeft = 1;
    EXPECT_EQ(ProbeRegisterOrShortMate(root, 6), 254) << "a mate in two does not fit one ply";
    SetUpFen("7k/8/8/8/8/8/8/KR6 w - - 0 1", 9);
    EXPECT_EQ(ProbeRegisterOrShortMate(root, 6), 254);
}

TEST_F(ProbeMateTest, BatteryOnRayFromBlackKing)
{
    struct TCase {
        const char* m_pFen;
        int m_nFileStep, m_nRankStep;
        bool m_bExpected;
    };
    const TCase cases[] = {
        // The black pawn in front of the king keeps it out of check; it does not matter.
        {"k7/p7/8/8/8/8/R7/R3K3 w - - 0 1", 0, -1, true},   // two rooks down the a-file
        {"k7/p7/8/8/8/8/Q7/R3K3 w - - 0 1", 0, -1, true},   // queen and rook
        {"k7/p7/8/8/N7/8/R7/R3K3 w - - 0 1", 0, -1, true},  // a knight between changes nothing
        {"k7/p7/8/8/8/8/B7/R3K3 w - - 0 1", 0, -1, false},  // a bishop does not act on a file
        {"k7/p7/8/8/8/8/8/R3K3 w - - 0 1", 0, -1, false},   // one rook alone
        {"k7/1p6/8/8/4Q3/8/8/4K2B w - - 0 1", 1, -1, true}, // queen and bishop on the diagonal
        {"k7/1p6/8/8/4B3/8/8/Q3K3 w - - 0 1", 1, -1, false}, // the queen is not on it
        {"k7/1p6/8/8/4Q3/8/8/4K2R w - - 0 1", 1, -1, false}, // a rook does not act on a diagonal
        {"k7/1p6/8/8/4Q3/8/8/4K2B w - - 0 1", 0, -1, false}, // nothing on the file
    };
    for (const TCase& c : cases) {
        SetUpFen(c.m_pFen, 5);
        EXPECT_EQ(IsWhiteBatteryOnRayFromBlackKing(root, c.m_nFileStep, c.m_nRankStep), c.m_bExpected) << c.m_pFen;
    }
}

TEST(ProbeFigureMoves, AgreeWithTheScanOfTheSixtyFourFields)
{
    // Random boards with both sides to list: the same moves in the same order as a scan that
    // reads every field, byte for byte (the lists start alike, as some moves leave the value
    // byte as they find it).
    for (const auto& board : MakeRandomBoards(400, 7541u)) {
        for (const bool bBlack : {false, true}) {
            TMove expected[MAX_MOVES], got[MAX_MOVES];
            std::memset(expected, 0x5A, sizeof(expected));
            std::memset(got, 0x5A, sizeof(got));
            int count = 0;
            for (uint8_t field = 0; field < 64 && count < MAX_MOVES; ++field)
                if (board->m_cFields[field] & (bBlack ? FIGURE_BLACK : FIGURE_WHITE))
                    count += bBlack ? board->GenerateBlackFigureMoves(field, expected + count)
                                    : board->GenerateWhiteFigureMoves(field, expected + count);
            const int n = bBlack ? GenerateProbeFigureMoves<true>(*board, got) : GenerateProbeFigureMoves<false>(*board, got);
            ASSERT_EQ(n, count) << BoardText(*board);
            ASSERT_EQ(std::memcmp(got, expected, sizeof(got)), 0) << BoardText(*board);
        }
    }
}
