// The queen-triangle zugzwang probe and the White move into a registered mate.
#include "board/special_heuristic_bits.h"
#include "search/engine_control.h"
#include "search/node/quicker_mate.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct QueenTriangleProbe : ::testing::Test, TSearchSetup {
    // The words the probe must leave as it found them, and those it may record.
    struct TSnapshot {
        uint8_t fields[64];
        uint16_t plies, atRoot;
        uint32_t heuristics, params;
        int8_t blackCheck;
    };
    TSnapshot Snap() const
    {
        TSnapshot s;
        std::memcpy(s.fields, root.m_cFields, 64);
        s.plies = root.m_shPliesLeft;
        s.atRoot = root.m_shPliesAtRoot;
        s.heuristics = root.m_nSpecialHeuristics;
        s.params = root.m_nHeuristicParams;
        s.blackCheck = root.m_cBlackKingCheck;
        return s;
    }
    void ExpectRestored(const TSnapshot& s, const char* what)
    {
        EXPECT_EQ(std::memcmp(s.fields, root.m_cFields, 64), 0) << what;
        EXPECT_EQ(root.m_shPliesLeft, s.plies) << what;
        EXPECT_EQ(root.m_shPliesAtRoot, s.atRoot) << what;
        EXPECT_EQ(root.m_nSpecialHeuristics, s.heuristics) << what;
        EXPECT_EQ(root.m_nHeuristicParams, s.params) << what;
        EXPECT_EQ(context.m_BlackMoves.m_shBlockBlackPawnsLevel, BLACK_PAWN_BLOCK_OFF) << what;
        EXPECT_EQ(context.m_Control.m_bQueenTriangleSearchActive, 0) << what;
    }
};

struct TProbeCase {
    const char* fen;
    uint16_t plies;
    const char* why;
};

} // namespace

TEST_F(QueenTriangleProbe, NoCandidateIsProbed)
{
    // Each is false before any search: the pattern or the guards fail, nothing is recorded.
    const TProbeCase cases[] = {
        {"7k/6r1/8/4Q3/8/8/8/K7 w - - 0 1", 20, "20 plies: too few"},
        {"7k/8/8/8/8/8/8/K6Q w - - 0 1", 21, "no rook between"},
        {"6rk/8/8/8/8/8/8/K5Q1 w - - 0 1", 21, "queen on the king's file side: not a diagonal"},
        {"7k/6r1/5n2/4Q3/8/8/8/K7 w - - 0 1", 21, "a knight between"},
        {"7k/8/6r1/8/4Q3/8/8/K7 w - - 0 1", 21, "the rook not next to the king"},
        {"7k/6r1/8/4Q3/8/8/8/K6r w - - 0 1", 21, "White in check"},
        {"7k/6r1/8/8/8/8/8/K7 w - - 0 1", 21, "no queen"},
    };
    for (const auto& c : cases) {
        SetUpFen(c.fen, c.plies);
        const TSnapshot before = Snap();
        const uint16_t flags = root.m_shNodeFlags;
        TMove key{9, 9, 0, 0};
        EXPECT_FALSE(root.ProbeQueenTriangleZugzwang(&key)) << c.why;
        ExpectRestored(before, c.why);
        EXPECT_EQ(root.m_shNodeFlags, flags) << c.why;
        EXPECT_EQ(context.m_Control.m_cZugzwangQueenField, -1) << c.why;
        EXPECT_EQ(key.m_cFrom, 9) << c.why;
    }
}

TEST_F(QueenTriangleProbe, DirectMateIsLeftToTheSearch)
{
    // Black to move is mated at once (Kg8 Qxg7), but so is White to move (Qxg7): the probe
    // leaves the node to the ordinary search and records nothing.
    SetUpFen("7k/6r1/7K/4Q3/8/8/8/8 w - - 0 1", 21);
    root.m_nSpecialHeuristics = SH_REDUCTIONTOGLOBREGPOS;
    root.m_nHeuristicParams = root.ComputeHeuristicParams();
    const TSnapshot before = Snap();
    EXPECT_FALSE(root.ProbeQueenTriangleZugzwang(nullptr));
    ExpectRestored(before, "direct mate");
    EXPECT_EQ(root.m_shNodeFlags & NODE_FLAG_ZUGZWANG_QUEEN_FIELD, 0);
    EXPECT_EQ(context.m_Control.m_cZugzwangQueenField, -1);
}

TEST_F(QueenTriangleProbe, DirectTestFollowsTheNodeInItsLine)
{
    // Black to move is mated (Kg8 Qxg7), so the direct test runs on a copy in the slot of 2 + 4
    // plies that follows the node in its line (two plies below the task's root), or starts a
    // line of its own at the root; White mates there too, so no pattern is set. The same in
    // the probe and in both of its variants.
    for (const int form : {0, 1, 2}) {
        for (const bool bBelowRoot : {true, false}) {
            SCOPED_TRACE(testing::Message() << "form " << form << (bBelowRoot ? " below the root" : " at the root"));
            SetUpFen("7k/6r1/7K/4Q3/8/8/8/8 w - - 0 1", bBelowRoot ? 23 : 21);
            TChessboard before = root;
            before.m_shPliesLeft = 22;
            root.m_shPliesLeft = 21;
            root.m_pPrevious = bBelowRoot ? &before : nullptr;
            context.m_pBoards[6].m_pPrevious = &before;
            const bool bFound = form == 0   ? root.ProbeQueenTriangleZugzwang(nullptr)
                                : form == 1 ? ProbeQueenTriangleZugzwangVariant<1>(&root)
                                            : ProbeQueenTriangleZugzwangVariant<2>(&root);
            EXPECT_FALSE(bFound);
            const TChessboard& direct = context.m_pBoards[6];
            EXPECT_EQ(direct.m_shPliesLeft, 5);
            EXPECT_EQ(direct.m_shPliesAtRoot, bBelowRoot ? 7 : 5) << "the plies played kept";
            EXPECT_EQ(direct.m_pPrevious, bBelowRoot ? &root : nullptr);
            EXPECT_EQ(std::memcmp(direct.m_cFields, root.m_cFields, 64), 0);
            EXPECT_EQ(root.m_shNodeFlags & NODE_FLAG_ZUGZWANG_QUEEN_FIELD, 0);
            root.m_pPrevious = nullptr;
        }
    }
}

TEST_F(QueenTriangleProbe, StopRequestEndsTheProbe)
{
    SetUpFen("7k/6r1/7K/4Q3/8/8/8/8 w - - 0 1", 21);
    const TSnapshot before = Snap();
    SetEngineState(&problem, SCHEDULER_STOP, -1);
    EXPECT_FALSE(root.ProbeQueenTriangleZugzwang(nullptr));
    ExpectRestored(before, "stopped");
    EXPECT_EQ(root.m_shNodeFlags & NODE_FLAG_ZUGZWANG_QUEEN_FIELD, 0);
    SetEngineState(&problem, SCHEDULER_RUN, -1);
}

TEST_F(QueenTriangleProbe, NoSecondProbeWhileOneRuns)
{
    SetUpFen("7k/6r1/7K/4Q3/8/8/8/8 w - - 0 1", 21);
    context.m_Control.m_bQueenTriangleSearchActive = 1;
    EXPECT_FALSE(root.ProbeQueenTriangleZugzwang(nullptr));
    EXPECT_EQ(context.m_Control.m_bQueenTriangleSearchActive, 1) << "the running probe's flag stays";
    context.m_Control.m_bQueenTriangleSearchActive = 0;
    context.m_BlackMoves.m_shBlockBlackPawnsLevel = 7;
    EXPECT_FALSE(root.ProbeQueenTriangleZugzwang(nullptr)) << "pawn moves already blocked at a ply";
    context.m_BlackMoves.m_shBlockBlackPawnsLevel = BLACK_PAWN_BLOCK_OFF;
}

TEST_F(QueenTriangleProbe, RegisteredMateNeedsTheRegisterConditions)
{
    // King and rook mate at once; whatever the register holds, a short task, few plies or a
    // pending en-passant capture give the zero move, and the board stays as it was.
    struct TCase {
        const char* fen;
        uint16_t plies, atRoot;
        const char* why;
    };
    const TCase cases[] = {
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 7, 9, "a short task"},
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", 1, 11, "one ply"},
    };
    for (const auto& c : cases) {
        SetUpFen(c.fen, c.atRoot);
        root.m_shPliesLeft = c.plies;
        const TSnapshot before = Snap();
        TMove out{1, 2, 3, 4};
        const TMove result = root.FindWhiteMoveToRegisteredMate(out);
        EXPECT_EQ(out.m_cFrom | out.m_cTo | out.m_cPromotion | out.m_cValue, 0) << c.why;
        EXPECT_TRUE(AreMovesEqual(result, out)) << c.why;
        EXPECT_EQ(std::memcmp(before.fields, root.m_cFields, 64), 0) << c.why;
    }
    // En passant pending after Black's d7-d5 next to the white pawn e5.
    TChessboard previous{true};
    SetUpFen("k7/8/1K6/3pP3/8/8/8/7R w - - 0 1", 11);
    root.m_shPliesLeft = 7;
    std::memcpy(previous.m_cFields, root.m_cFields, 64);
    root.m_pPrevious = &previous;
    root.m_LastMove = TMove{Field("d7"), Field("d5"), 0, 0};
    EXPECT_FALSE(root.IsRegisterKeyUnambiguous());
    TMove out{1, 2, 3, 4};
    root.FindWhiteMoveToRegisteredMate(out);
    EXPECT_EQ(out.m_cFrom | out.m_cTo, 0) << "en passant pending";
    root.m_pPrevious = nullptr;
}

TEST_F(QueenTriangleProbe, AdaptiveProbeRunsOnlyWithoutAPawnBlock)
{
    // The adaptive search's probe runs only with no pawn block at all (a level of 0 is one, and
    // the probe leaves it as it is); a stop in its first search leaves no block behind.
    struct TLevelCase {
        uint16_t before, after;
    };
    for (const int form : {1, 2}) {
        for (const TLevelCase& c : {TLevelCase{BLACK_PAWN_BLOCK_OFF, BLACK_PAWN_BLOCK_OFF}, TLevelCase{0, 0}, TLevelCase{7, 7}}) {
            SCOPED_TRACE(testing::Message() << "form " << form << ", level " << c.before);
            SetUpFen("7k/6r1/7K/4Q3/8/8/8/8 w - - 0 1", 21);
            const uint32_t heuristics = root.m_nSpecialHeuristics, params = root.m_nHeuristicParams;
            context.m_BlackMoves.m_shBlockBlackPawnsLevel = c.before;
            SetEngineState(&problem, SCHEDULER_STOP, -1);
            EXPECT_FALSE(form == 1 ? ProbeQueenTriangleZugzwangVariant<1>(&root) : ProbeQueenTriangleZugzwangVariant<2>(&root));
            SetEngineState(&problem, SCHEDULER_RUN, -1);
            EXPECT_EQ(context.m_BlackMoves.m_shBlockBlackPawnsLevel, c.after);
            EXPECT_EQ(root.m_nSpecialHeuristics, heuristics);
            EXPECT_EQ(root.m_nHeuristicParams, params);
            EXPECT_EQ(root.m_shNodeFlags & NODE_FLAG_ZUGZWANG_QUEEN_FIELD, 0);
            context.m_BlackMoves.m_shBlockBlackPawnsLevel = BLACK_PAWN_BLOCK_OFF;
        }
    }
}
