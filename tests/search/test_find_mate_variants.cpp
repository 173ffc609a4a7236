#include "filters/filter_defences.h"
#include "search/node/find_mate.h"
#include "search/node/level_searches.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

#ifdef NDEBUG
constexpr int MAX_TABLE_MOVES = 4;
#else
constexpr int MAX_TABLE_MOVES = 3; // unoptimised builds (the sanitizer run)
#endif

struct FindMateVariantsTest : ::testing::Test, TSearchSetup {
    // A search on the node that must leave it byte for byte as it found it.
    template <int nVariant, bool bLogMoves = false>
    int8_t Search(TChessboard* node)
    {
        std::vector<unsigned char> before(sizeof(TChessboard));
        std::memcpy(before.data(), static_cast<const void*>(node), sizeof(TChessboard));
        const int8_t r = FindMate<bLogMoves, nVariant>(node, true);
        EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(node), sizeof(TChessboard)), 0);
        return r;
    }
    uint64_t Proof() const { return problem.Solving().m_nNodeCount2.load(); }
};

} // namespace

TEST_F(FindMateVariantsTest, SameVerdictsAsThePlainSearch)
{
    int searched = 0;
    for (const TTableLine& line : ReadMateTable()) {
        if (line.m_nMoves > MAX_TABLE_MOVES)
            continue;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        const int8_t expected = line.m_bMate ? RESULT_MATE : RESULT_NO_MATE;
        SetUpFen(line.m_sFen, plies);
        EXPECT_EQ(Search<1>(&root), expected) << line.m_sFen << " in " << line.m_nMoves;
        // The best-defence analysis runs variant 2 with its flag set and a fresh register.
        SetUpFen(line.m_sFen, plies);
        problem.Solving().m_TemporaryRegister.Clear(1, true);
        problem.m_bBlackDefenceRunning = 1;
        EXPECT_EQ(Search<2>(&root), expected) << line.m_sFen << " in " << line.m_nMoves;
        // The logging member decides alike (the moves log is off).
        problem.Solving().m_TemporaryRegister.Clear(1, true);
        EXPECT_EQ((Search<2, true>(&root)), expected) << line.m_sFen << " in " << line.m_nMoves;
        problem.m_bBlackDefenceRunning = 0;
        ++searched;
    }
    EXPECT_GE(searched, 30);
}

TEST_F(FindMateVariantsTest, ProofCounterAtTheLastPly)
{
    // One ply left: both counters rise by one, nothing is recorded.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 1);
    problem.m_bBlackDefenceRunning = 1;
    const uint64_t count = problem.Solving().m_nNodeCount, proof = Proof();
    EXPECT_EQ(Search<2>(&root), RESULT_MATE);
    EXPECT_EQ(problem.Solving().m_nNodeCount - count, 1u);
    EXPECT_EQ(Proof() - proof, 1u);
    EXPECT_TRUE(problem.Solving().m_mapAnalysedPositions.empty());
}

TEST_F(FindMateVariantsTest, MatingNodeIsChargedWithItsMatingMoveOnly)
{
    // Mates in 2 with a single mating move: the node's proof is that move's subtree, whatever
    // the moves tried before it cost; the plain node counter keeps those.
    int checked = 0;
    for (const TTableLine& line : ReadMateTable()) {
        if (!line.m_bMate || line.m_nMoves != 2)
            continue;
        SetUpFen(line.m_sFen, 3);
        problem.m_bBlackDefenceRunning = 1;
        TMove moves[MAX_MOVES];
        const int count = root.GenerateAllWhiteMoves(moves);
        int mating = 0;
        uint64_t keyProof = 0;
        for (int i = 0; i < count; ++i) {
            TChessboard* child = root.CopyToNextSlot();
            TMove move = moves[i];
            if (!child->MakeWhiteMove(move))
                continue;
            const uint64_t before = Proof();
            if (FindMateDefence<false, 2>(child) == RESULT_MATE) {
                ++mating;
                keyProof = Proof() - before;
            }
        }
        if (mating != 1)
            continue;
        problem.Solving().m_TemporaryRegister.Clear(1, true);
        const uint64_t count0 = problem.Solving().m_nNodeCount, proof0 = Proof();
        EXPECT_EQ(Search<2>(&root), RESULT_MATE) << line.m_sFen;
        EXPECT_EQ(Proof() - proof0, keyProof) << line.m_sFen;
        EXPECT_GE(problem.Solving().m_nNodeCount - count0, keyProof) << line.m_sFen;
        ++checked;
    }
    EXPECT_GE(checked, 3);
}

TEST_F(FindMateVariantsTest, RegisterAnswersOnlyForRecordedPositions)
{
    // A mate in 2 late in a long problem: results are stored and recorded.
    SetUpFen("3K4/8/p2k4/5P1R/8/8/3P4/7B w - - 0 1", 11);
    root.m_shPliesLeft = 3;
    problem.m_bBlackDefenceRunning = 1;
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;

    // A wrong answer for a position without a record is ignored: the node is searched.
    reg.Insert(3, root, false);
    EXPECT_EQ(Search<2>(&root), RESULT_MATE);
    reg.Clear(1, true);

    uint64_t proof = Proof();
    EXPECT_EQ(Search<2>(&root), RESULT_MATE);
    const uint64_t growth = Proof() - proof;
    ASSERT_GT(growth, 0u);
    ASSERT_EQ(reg.IsMate(3, root, 0, 0), TEMPREG_MATE);
    EXPECT_EQ(problem.Solving().m_mapAnalysedPositions[0].size(), 1u);

    // Now the register answers, and the recorded growth counts again in both counters.
    const uint64_t count = problem.Solving().m_nNodeCount;
    proof = Proof();
    EXPECT_EQ(Search<2>(&root), RESULT_MATE);
    EXPECT_EQ(Proof() - proof, growth);
    EXPECT_EQ(problem.Solving().m_nNodeCount - count, growth);

    // Variant 0 inside the analysis takes the answer too and adds to the node counter only.
    proof = Proof();
    EXPECT_EQ(Search<0>(&root), RESULT_MATE);
    EXPECT_EQ(Proof(), proof);
}

TEST_F(FindMateVariantsTest, RecountOfARecordedPositionCountsWhereTheThreadsPositionsCount)
{
    SetUpFen("3K4/8/p2k4/5P1R/8/8/3P4/7B w - - 0 1", 11);
    root.m_shPliesLeft = 3;
    problem.m_bBlackDefenceRunning = 1;
    uint64_t proof = Proof();
    ASSERT_EQ(Search<2>(&root), RESULT_MATE);
    const uint64_t growth = Proof() - proof;
    ASSERT_GT(growth, 0u);

    // The register answers the recorded position each time; the recount goes where a search of
    // it would count. A probe that leaves its positions out of both counters (the long-line probe
    // of a variant-2 deepening runs with no quicker-mate nesting) leaves the recount out of both;
    // the variant-1 deepening still counts the proof.
    struct TCase {
        int nVariant;
        uint8_t uncounted, proofCounted;
        uint64_t count, proof;
    };
    const TCase cases[] = {
        {2, 0, 0, growth, growth}, {2, 1, 0, 0, 0}, {2, 1, 1, 0, growth}, {0, 0, 0, growth, 0}, {0, 1, 0, 0, 0},
    };
    for (const TCase& t : cases) {
        context.m_Control.m_cUncountedNesting = t.uncounted;
        context.m_Control.m_cProofCountedNesting = t.proofCounted;
        const uint64_t count = problem.Solving().m_nNodeCount;
        proof = Proof();
        EXPECT_EQ(t.nVariant == 2 ? Search<2>(&root) : Search<0>(&root), RESULT_MATE);
        EXPECT_EQ(problem.Solving().m_nNodeCount - count, t.count) << t.nVariant << " " << int(t.uncounted);
        EXPECT_EQ(Proof() - proof, t.proof) << t.nVariant << " " << int(t.uncounted);
    }
    context.m_Control.m_cUncountedNesting = 0;
    context.m_Control.m_cProofCountedNesting = 0;
}

TEST_F(FindMateVariantsTest, DefenceStepRecountsOnlyWhereTheThreadsPositionsCount)
{
    // After the key of a mate in 3 every reply is mated; the first defence step stores and
    // records the replies' positions, so a second one finds them in the register.
    int checked = 0;
    for (const TTableLine& line : ReadMateTable()) {
        if (!line.m_bMate || line.m_nMoves != 3 || checked >= 2)
            continue;
        SetUpFen(line.m_sFen, 11);
        root.m_shPliesLeft = 5;
        problem.m_bBlackDefenceRunning = 1;
        TMove moves[MAX_MOVES];
        const int count = root.GenerateAllWhiteMoves(moves);
        for (int i = 0; i < count; ++i) {
            TChessboard* child = root.CopyToNextSlot();
            TMove move = moves[i];
            if (!child->MakeWhiteMove(move) || FindMateDefenceVariant<2, false>(child) != RESULT_MATE)
                continue;
            const uint64_t proof = Proof();
            ASSERT_EQ((FindMateDefenceVariant<2, false>(child)), RESULT_MATE) << line.m_sFen;
            if (Proof() == proof)
                continue; // no reply's position was recorded
            // Inside a probe that counts none of its positions the same step counts nothing.
            context.m_Control.m_cUncountedNesting = 1;
            const uint64_t nodes = problem.Solving().m_nNodeCount, proofInProbe = Proof();
            EXPECT_EQ((FindMateDefenceVariant<2, false>(child)), RESULT_MATE) << line.m_sFen;
            EXPECT_EQ(problem.Solving().m_nNodeCount, nodes) << line.m_sFen;
            EXPECT_EQ(Proof(), proofInProbe) << line.m_sFen;
            // So does variant 0's step, whose recount goes to the node counter alone.
            EXPECT_EQ((FindMateDefence<false, 0>(child)), RESULT_MATE) << line.m_sFen;
            EXPECT_EQ(problem.Solving().m_nNodeCount, nodes) << line.m_sFen;
            context.m_Control.m_cUncountedNesting = 0;
            ++checked;
            break;
        }
        problem.Solving().m_TemporaryRegister.Clear(1, true);
        problem.Solving().m_mapAnalysedPositions.clear();
    }
    EXPECT_GE(checked, 1);
}

TEST_F(FindMateVariantsTest, LevelSearchFilterKeepsEveryRefutingReply)
{
    // The Black nodes after every White first move of the table's problems: the level-search
    // copy keeps each reply after which White has no mate left, never answers -2, and a node
    // it keeps replies for is judged as by the plain filter.
    int refutations = 0;
    for (const TTableLine& line : ReadMateTable()) {
        if (line.m_nMoves != 3)
            continue;
        const uint16_t plies = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        SetUpFen(line.m_sFen, plies);
        TMove moves[MAX_MOVES];
        const int count = root.GenerateAllWhiteMoves(moves);
        for (int i = 0; i < count; ++i) {
            TChessboard* node = root.CopyToNextSlot();
            TMove move = moves[i];
            if (!node->MakeWhiteMove(move))
                continue;
            TMove replies[MAX_MOVES];
            int n = 0;
            if (node->m_cBlackKingCheck != -1) {
                n = node->GenerateBlackCheckReplies(replies);
            } else {
                for (uint8_t f = 0; f < 64; ++f)
                    if (node->m_cFields[f] & FIGURE_BLACK)
                        n += node->GenerateBlackFigureMoves(f, replies + n);
            }
            TMove level[MAX_MOVES], plain[MAX_MOVES];
            std::memcpy(level, replies, sizeof(TMove) * n);
            std::memcpy(plain, replies, sizeof(TMove) * n);
            std::vector<unsigned char> before(sizeof(TChessboard));
            std::memcpy(before.data(), static_cast<const void*>(node), sizeof(TChessboard));
            const int kept = FilterDefences<true, false, true>(node, n, level);
            const int plainKept = FilterDefences<true, false, false>(node, n, plain);
            EXPECT_EQ(std::memcmp(before.data(), static_cast<const void*>(node), sizeof(TChessboard)), 0);
            ASSERT_NE(kept, -2) << line.m_sFen;
            if (kept < 0 || kept == 1)
                continue;
            EXPECT_EQ(kept, plainKept) << line.m_sFen;
            for (int r = 0; r < n; ++r) {
                TChessboard* after = node->CopyToNextSlot();
                TMove reply = replies[r];
                if (after->MakeBlackMove(reply, false) <= 0)
                    continue;
                if (FindMate(after, false) == RESULT_MATE)
                    continue;
                ++refutations;
                const bool bKept = std::any_of(level, level + kept, [&](const TMove& m) { return AreMovesEqual(m, replies[r]); });
                EXPECT_TRUE(bKept) << line.m_sFen << " reply " << int(replies[r].m_cFrom) << "-" << int(replies[r].m_cTo);
            }
        }
    }
    EXPECT_GT(refutations, 50);
}
