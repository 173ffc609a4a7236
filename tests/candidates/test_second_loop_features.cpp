// The node features of the second scoring loop, their board services, and the root quick-mate
// probe with its log.
#include "candidates/candidate_setup.h"
#include "candidates/node_features.h"
#include "candidates/second_loop_features.h"
#include "common/search_boards.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "platform/user_folders.h"
#include "problems/engine_state.h"
#include "search/engine_control.h"
#include "temporary_register/solution_tree.h"
#include "temporary_register/temporary_register.h"

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

uint8_t F(const char* name) { return FieldOf(name[0] - 'a', name[1] - '1'); }

struct TFeatures {
    TCandidateNodeFeatures m_Node;
    std::unique_ptr<TSecondLoopFeatures> m_pLoop = std::make_unique<TSecondLoopFeatures>();
    const TSecondLoopFeatures* operator->() const { return m_pLoop.get(); }
};

TFeatures Compute(TChessboard& board)
{
    TFeatures f;
    ComputeCandidateNodeFeatures(&board, f.m_Node, nullptr);
    ComputeSecondLoopFeatures(board, f.m_Node, *f.m_pLoop);
    return f;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// ---- Features from positions ----

TEST_F(CandidateTest, SecondLoopPawnStopAndLeadingPawn)
{
    // No black pawn: no dangerous pawn and nothing stops one; no White pawn: no leading pawn.
    Root("7k/8/8/8/8/8/8/K6R w - - 0 1", 9);
    TFeatures f = Compute(root);
    EXPECT_EQ(f->m_cDangerousPawn, NO_FIELD);
    EXPECT_FALSE(f->m_bStopCount);
    EXPECT_FALSE(f->m_bStopAttack);
    EXPECT_FALSE(f->m_bLineFigureFlag);
    EXPECT_EQ(f->m_cLeadingPawnRank, -1);
    EXPECT_FALSE(f->m_bPromotionAttack || f->m_bLeadingPawnGuarded || f->m_bLeadingPawnAttacked ||
                 f->m_bLeadingPawnBlockedByWhite || f->m_bSecondPawn);

    // A leading pawn on the 6th rank: the promotion-field flags stay off although a black
    // figure covers e8.
    Root("r6k/8/4P3/8/8/8/8/K7 w - - 0 1", 9);
    f = Compute(root);
    EXPECT_EQ(f->m_cLeadingWhitePawn, F("e6"));
    EXPECT_EQ(f->m_cLeadingPawnRank, 5);
    EXPECT_FALSE(f->m_bPromotionAttack);
    EXPECT_FALSE(f->m_bPromotionFieldGuarded);

    // On the 7th rank the rook's attack on e8 counts, the pawn lifted.
    Root("r6k/4P3/8/8/8/8/8/K7 w - - 0 1", 9);
    f = Compute(root);
    EXPECT_TRUE(f->m_bPromotionAttack);
    EXPECT_EQ(f->m_cFirstPromotionAttacker, F("a8"));
    EXPECT_FALSE(f->m_bPromotionFieldGuarded);
}

TEST_F(CandidateTest, SecondLoopGuardedColumnWithoutAKingRoute)
{
    // In a locked position the undefended e4 pawn has the knight-guarded e5 pawn above it. The
    // White king, shut in on a1, finds no route to it; the column counts as guarded all the same.
    Root("7k/8/2n5/4p3/4p3/8/PP6/KB6 w - - 0 1", 9);
    TFeatures f;
    ComputeCandidateNodeFeatures(&root, f.m_Node, nullptr);
    f.m_Node.m_cLockedPosition = 1;
    ComputeSecondLoopFeatures(root, f.m_Node, *f.m_pLoop);
    EXPECT_TRUE(f->m_StoppedBlackPawns.Contains(F("e4")) || f->m_RunningBlackPawns.Contains(F("e4")));
    EXPECT_EQ(f->m_cFirstKingRoute[F("e4")], NO_FIELD);
    EXPECT_TRUE(f->m_GuardedColumnPawns.Contains(F("e4")));
    EXPECT_FALSE(f->m_GuardedColumnPawns.Contains(F("e5"))) << "Black defends e5";
}

TEST_F(CandidateTest, SecondLoopStopCountOfALowRunner)
{
    // The runner on c2 and the field below it, c1: blocked, twice guarded, or once guarded by a
    // figure other than the king gives the stop count; the board stays as it was.
    struct TCase {
        const char* fen;
        bool bStop;
    } cases[] = {
        {"7k/8/8/8/8/8/2p5/7K w - - 0 1", false},    // nothing there
        {"7k/8/8/8/8/8/2p5/2N4K w - - 0 1", true},   // c1 occupied
        {"7k/8/8/8/8/1N6/2p5/7K w - - 0 1", true},   // one knight guard
        {"7k/8/8/8/8/1N1N4/2p5/7K w - - 0 1", true}, // two knight guards
    };
    for (const TCase& c : cases) {
        Root(c.fen, 9);
        const std::vector<unsigned char> before = BoardBytes(root);
        TFeatures f = Compute(root);
        EXPECT_EQ(BoardBytes(root), before) << c.fen;
        if (f->m_cDangerousPawn != F("c2")) {
            ADD_FAILURE() << "no runner: " << c.fen << " " << int(f->m_cDangerousPawn);
            continue;
        }
        EXPECT_EQ(f->m_bStopCount, c.bStop) << c.fen;
        EXPECT_EQ(f->m_cPawnRank, 1) << c.fen;
        EXPECT_EQ(f->m_cPawnFile, 2) << c.fen;
    }
}

TEST_F(CandidateTest, SecondLoopPromotionFlag)
{
    struct TCase {
        const char* fen;
        bool bPromotion;
        uint16_t plies = 9;
    } cases[] = {
        {"k7/4P3/8/8/8/8/8/K7 w - - 0 1", true},      // e8 free
        {"k3r3/4P3/8/8/8/8/8/K7 w - - 0 1", false},   // blocked, nothing to take
        {"k2r1r2/4P3/8/8/8/8/8/K7 w - - 0 1", false}, // e8 covered; each capture is taken back
        {"k2rn3/4P3/8/8/8/8/8/K7 w - - 0 1", true},   // exd8 and nothing takes back
        {"k7/8/8/8/8/8/8/K7 w - - 0 1", false},
        // gxf8 would leave the king to the a7 rook, and g8 is no better.
        {"5b2/r5PK/8/8/8/8/8/k7 w - - 0 1", false},
        // gxh8 opens the e5-h8 diagonal: the new queen is taken at once.
        {"7r/6P1/8/4b3/8/8/8/K1k5 w - - 0 1", false},
        // bxc8 opens the a6-c8 diagonal, and the rook covers b8.
        {"2r4k/1P6/b7/8/8/8/8/K7 w - - 0 1", false},
        // Black to move: every reply leaves e8 to the pawn.
        {"7k/4P3/8/8/8/8/8/K7 b - - 0 1", true, 8},
        // Black to move with no legal reply (stalemate, mate): no reply stops the pawn.
        {"k7/2Q5/8/8/8/8/4P3/K7 b - - 0 1", true, 8},
        {"k7/1Q6/1K6/8/8/8/4P3/8 b - - 0 1", true, 8},
        // Black to move without White pawns: nothing to promote.
        {"k7/2Q5/8/8/8/8/8/K7 b - - 0 1", false, 8},
    };
    for (const TCase& c : cases) {
        Root(c.fen, c.plies);
        TFeatures f = Compute(root);
        EXPECT_EQ(f->m_bPromotion, c.bPromotion) << c.fen;
    }
}

TEST_F(CandidateTest, SecondLoopKingAndFigureFeatures)
{
    // White not in check: no checker; kings e1 and e8 are 7 apart.
    Root("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 9);
    TFeatures f = Compute(root);
    EXPECT_EQ(f->m_cWhiteCheckerCode, 0);
    EXPECT_EQ(f->m_cKingDistance, 7);
    EXPECT_EQ(f->m_cKingFileRankDistance, 7);
    for (uint8_t v : f->m_cWhiteFigureMobility)
        ASSERT_EQ(v, NO_FIELD);
    EXPECT_FALSE(f->m_bLoopRestarted);
    // Fewer than 17 plies: no walk and no bishop return; the region is edge distance + 1.
    EXPECT_EQ(f->m_cKingWalkDistance, NO_FIELD);
    EXPECT_EQ(f->m_cBishopReturnDistance, NO_FIELD);
    EXPECT_EQ(f->m_cRegionWidth, 1);
    EXPECT_FALSE(f->m_bWalkFlag);
    // 14 plies: no long threat line without its probe.
    Root("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 13);
    f = Compute(root);
    EXPECT_EQ(f->m_cLongThreatLine, 0);
}

// The black figures around the White king, counted once for the node: the king-move rules
// compare a move's to field with it, so it is the count of the king's own field.
TEST_F(CandidateTest, SecondLoopBlackFiguresAroundWhiteKing)
{
    struct Case {
        const char* fen;
        uint8_t count;
        const char* why;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0, "nothing near the king"},
        {"4k3/8/8/8/8/2p5/3K4/R7 w - - 0 1", 1, "a pawn on a diagonal neighbour"},
        {"7k/8/8/8/8/2pnb3/3K4/R7 w - - 0 1", 3, "three figures on the rank above"},
        {"7k/8/8/8/8/8/6pn/R5bK w - - 0 1", 3, "the king in the corner, every neighbour black"},
        {"7k/8/8/8/2n1n3/8/3K4/R7 w - - 0 1", 0, "knights two fields away are not around it"},
    };
    for (const Case& c : cases) {
        Root(c.fen, 9);
        TFeatures f = Compute(root);
        EXPECT_EQ(f->m_cBlackFiguresAroundWhiteKing, c.count) << c.why;
        const int king = root.WhiteKingField();
        EXPECT_EQ(f->m_cBlackFiguresAroundWhiteKing,
                  root.CountBlackFiguresAroundField(static_cast<uint8_t>(FileOf(king)), static_cast<uint8_t>(RankOf(king))))
            << c.why;
    }
}

TEST_F(CandidateTest, SecondLoopCaptureKnightRookTarget)
{
    // The knight's fields two steps away from the black king: (cf, cr).
    struct TCase {
        const char* fen;
        const char* target; // nullptr: none
    } cases[] = {
        // Knight a1, king c3: both coordinates fall off the board.
        {"8/8/8/8/8/2k5/8/n4K1R w - - 0 1", nullptr},
        // Knight d4, king f6: cf = b, cr = 2; the rook on b7 shares cf.
        {"8/1R6/5k2/8/3n4/8/8/4K3 w - - 0 1", "b2"},
        // Knight d4, king f6: the rook on h2 shares cr.
        {"8/8/5k2/8/3n4/8/7R/4K3 w - - 0 1", "b2"},
        // The rook two files from the knight (f8): its file on cr.
        {"5R2/8/6k1/8/3n4/8/8/4K3 w - - 0 1", "f2"},
        // Otherwise cf on the rook's rank.
        {"8/8/5k2/8/3n4/8/8/4K1R1 w - - 0 1", "b1"},
    };
    for (const TCase& c : cases) {
        Root(c.fen, 9);
        root.m_nSpecialHeuristics |= SH_CAPTUREKNIGHT;
        context.m_Control.m_bSkipRootGlobalRegisterProbe = 1; // the features without the probe
        TFeatures f = Compute(root);
        ASSERT_LT(f->m_cTargetKnightField, 64) << c.fen;
        EXPECT_EQ(root.m_cFields[f->m_cTargetKnightField], BLACK_KNIGHT) << c.fen;
        EXPECT_EQ(f->m_cRookTargetField, c.target ? F(c.target) : NO_FIELD) << c.fen;
        context.m_Control.m_bSkipRootGlobalRegisterProbe = 0;
    }
}

TEST(SecondLoopFeaturesLeaveBoard, OnRandomPositions)
{
    int checked = 0;
    for (uint16_t plies : {uint16_t(9), uint16_t(15), uint16_t(19)}) {
        for (auto& board : MakeRandomRootBoards(30, 4242u + plies, plies)) {
            if (!board->IsWhiteToMove())
                continue;
            TChessboard& b = *board;
            TAnalysisContext& c = *b.m_pAnalysisContext;
            b.m_nSpecialHeuristics = SH_AREKINGSNEAR | SH_ONECOLORPLAYPOSSIBLE;
            TCandidateNodeFeatures node;
            ComputeCandidateNodeFeatures(&b, node, nullptr);
            const std::vector<unsigned char> boardBefore = BoardBytes(b);
            const std::vector<unsigned char> contextBefore = ContextBytes(b);
            auto loop = std::make_unique<TSecondLoopFeatures>();
            ComputeSecondLoopFeatures(b, node, *loop);
            c.m_Evaluation.m_bReplyAnalysisPath = 0;
            // The make-move routine's own single-queen bookkeeping of the trial moves.
            const TAnalysisContextPlainData& data = c;
            c.m_Heuristics.m_bSingleQueenMateOneRound =
                contextBefore[static_cast<size_t>(&data.m_Heuristics.m_bSingleQueenMateOneRound - reinterpret_cast<const uint8_t*>(&data))];
            ASSERT_EQ(BoardBytes(b), boardBefore) << "plies " << plies;
            {
                const std::vector<unsigned char> now = ContextBytes(b);
                size_t diff = 0;
                while (diff < now.size() && now[diff] == contextBefore[diff])
                    ++diff;
                ASSERT_EQ(diff, now.size()) << "context byte " << diff << ", plies " << plies;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 40);
}

// ---- Board services ----

TEST_F(CandidateTest, SecondLoopBoardServices)
{
    // The c3 pawn runs: the White king on h8 is seven steps away.
    Root("7K/8/8/8/8/2p5/8/k7 w - - 0 1", 9);
    EXPECT_EQ(root.FindUnstoppableBlackPawn(), F("c3"));
    // A White pawn on c2 blocks it; a queen right in front of a pawn or a White pawn that can
    // take one answers none.
    Root("7K/8/8/8/8/2p5/2P5/k7 w - - 0 1", 9);
    EXPECT_EQ(root.FindUnstoppableBlackPawn(), NO_FIELD);
    Root("7K/8/8/8/8/2p5/2Q5/k7 w - - 0 1", 9);
    EXPECT_EQ(root.FindUnstoppableBlackPawn(), NO_FIELD);
    Root("7K/8/8/8/8/2p5/1P6/k7 w - - 0 1", 9);
    EXPECT_EQ(root.FindUnstoppableBlackPawn(), NO_FIELD);
    // The king close by catches it.
    Root("8/8/8/8/3K4/2p5/8/k7 w - - 0 1", 9);
    EXPECT_EQ(root.FindUnstoppableBlackPawn(), NO_FIELD);

    // King walk: a1 to the black king on a5 is four steps, less two; a wall of two rooks
    // guarding each other on the 3rd rank closes it.
    Root("8/8/8/k7/8/8/8/K7 w - - 0 1", 9);
    EXPECT_EQ(root.GetKingWalkDistance(), 2);
    Root("8/8/8/k7/8/6rr/8/K7 w - - 0 1", 9);
    EXPECT_EQ(root.GetKingWalkDistance(), NO_FIELD);
    // Kings in opposition: a walk of two steps is 0, nearer has none.
    Root("8/8/8/8/k7/8/K7/8 w - - 0 1", 9);
    EXPECT_EQ(root.GetKingWalkDistance(), 0);

    // The king's route to a black pawn around a guarded field.
    Root("7k/8/8/8/8/8/p7/2K5 w - - 0 1", 9);
    uint8_t route[64];
    ASSERT_TRUE(root.FindWhiteKingRoute(F("c1"), F("a2"), route, nullptr));
    EXPECT_EQ(route[0], F("c1"));
    EXPECT_EQ(KingDistance(route[1], F("c1")), 1);
    EXPECT_EQ(KingDistance(route[1], F("a2")), 1);
    TSmallFieldSet blocked;
    blocked.Clear();
    blocked.Add(F("b1"));
    blocked.Add(F("b2"));
    ASSERT_TRUE(root.FindWhiteKingRoute(F("c1"), F("a2"), route, &blocked));
    EXPECT_EQ(route[1], F("c2"));
    EXPECT_EQ(route[2], F("b3"));
    EXPECT_EQ(route[3], F("a2"));
    // A defended pawn cannot be walked to.
    Root("7k/8/8/8/8/1p6/p7/2K5 w - - 0 1", 9);
    EXPECT_FALSE(root.FindWhiteKingRoute(F("c1"), F("a2"), route, nullptr));

    // Material out of check: the king takes an undefended checker.
    Root("7k/8/8/8/8/8/3q4/4K3 w - - 0 1", 9);
    ASSERT_TRUE(root.UpdateCheckStates());
    EXPECT_TRUE(root.CanWhiteWinMaterialOutOfCheck());
    // The checking queen defended: only a cheaper capturer wins (the rook on d8).
    Root("7k/3R4/8/8/8/8/3q4/2b1K3 w - - 0 1", 9);
    root.UpdateCheckStates();
    EXPECT_TRUE(root.CanWhiteWinMaterialOutOfCheck());
    Root("7k/8/8/8/8/8/3q4/2b1K3 w - - 0 1", 9);
    root.UpdateCheckStates();
    EXPECT_FALSE(root.CanWhiteWinMaterialOutOfCheck());
    Root("7k/8/8/8/8/8/8/4K3 w - - 0 1", 9);
    EXPECT_FALSE(root.CanWhiteWinMaterialOutOfCheck());

    // Line figures reaching a field or a field below it on its file.
    Root("7k/8/8/8/2p5/8/8/K6R w - - 0 1", 9);
    EXPECT_TRUE(root.CanWhiteLineFigureReachField(F("c4")));  // the rook to c1
    Root("7k/8/8/8/2p5/8/8/K7 w - - 0 1", 9);
    EXPECT_FALSE(root.CanWhiteLineFigureReachField(F("c4"))); // no officer
}

TEST(SolutionTree, TextOfTheLog)
{
    TSolutionTreeNode tree;
    EXPECT_EQ(tree.FormatText(), "");
    TSolutionTreeNode& white = tree.AddChild(F("b2"), F("b8"));
    white.AddChild(F("h8"), F("h7")).AddChild(TSolutionTreeNode::SOLUTION_TREE_MARKER, TSolutionTreeNode::SOLUTION_TREE_MARKER);
    EXPECT_EQ(tree.FormatText(), std::string(58, '-') + "\nb2-b8\n\th8-h7\n\t\tFrom temporary register\n");
    // An empty tree writes nothing, not even the dash line.
    const std::string path = GetUserDataFolder() + "/solution_tree_test.log";
    std::remove(path.c_str());
    EXPECT_TRUE(TSolutionTreeNode().AppendToFile(path));
    EXPECT_EQ(ReadFile(path), "");
    EXPECT_TRUE(tree.AppendToFile(path));
    EXPECT_TRUE(tree.AppendToFile(path));
    EXPECT_EQ(ReadFile(path), tree.FormatText() + tree.FormatText());
    std::remove(path.c_str());
}

// ---- Root quick-mate probe ----

namespace {

struct QuickProbeTest : CandidateTest {
    // Rook against knight, no black pawn: the probe's set-up at the root.
    TChessboard& ProbeRoot(const char* fen, uint16_t plies)
    {
        Root(fen, plies);
        root.m_nSpecialHeuristics = SH_CAPTUREKNIGHT;
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        context.m_Heuristics.m_bCaptureKnightProbe = 0;
        context.m_Control.m_bCaptureKnightMark = 0;
        context.m_Control.m_shProbeHorizon = 777;
        problem.m_nNumber = 4711;
        return root;
    }
    std::string LogPath() const { return GetUserDataFolder() + "/P4711.log"; }
    // A heuristics sub-register entry that a clean-up between depths removes.
    void MarkSubregister()
    {
        Register().InsertIntoSubregister(5, root, 0x12345, 0x777);
        ASSERT_FALSE(Register().m_mapSubregisters.empty());
    }
};

} // namespace

TEST_F(QuickProbeTest, DepthsFollowThePliesLeft)
{
    // No mate in one or two: the depths probed leave their trace in the sub-registers, emptied
    // after every depth missed. The probe horizon is set for each depth and keeps the last one
    // (only the probe's own stores read it, and each depth sets it first).
    struct TCase {
        uint16_t plies;
        bool bProbed;
        uint16_t horizon;
    } cases[] = {{1, false, 777}, {3, true, 2}, {9, true, 6}};
    for (const TCase& c : cases) {
        ProbeRoot("8/8/2n5/3k4/8/8/7R/3K4 w - - 0 1", c.plies);
        std::remove(LogPath().c_str());
        MarkSubregister();
        const uint32_t params = root.m_nHeuristicParams;
        // While the probe runs its results are kept under a key of their own.
        context.m_Control.m_bEvaluationKeyMark = 1;
        EXPECT_NE(root.ComputeHeuristicParams(), params);
        context.m_Control.m_bEvaluationKeyMark = 0;
        root.m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
        auto f = std::make_unique<TSecondLoopFeatures>();
        ProbeRootQuickMate(root, *f);
        EXPECT_FALSE(f->m_bQuickProbeHit) << c.plies;
        EXPECT_EQ(context.m_Control.m_shProbeHorizon, c.horizon) << c.plies;
        EXPECT_EQ(Register().m_mapSubregisters.empty(), c.bProbed) << c.plies;
        // The probe was entered, even with no depth to run: node flag 0x800 is cleared; the key
        // and the marks are restored.
        EXPECT_FALSE(root.m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) << c.plies;
        EXPECT_EQ(root.m_nHeuristicParams, params);
        EXPECT_EQ(context.m_Control.m_bEvaluationKeyMark, 0);
        EXPECT_EQ(context.m_Control.m_shQuickProbePlies, 0);
        EXPECT_EQ(ReadFile(LogPath()), "") << c.plies;
        ClearRegister();
    }
}

TEST_F(QuickProbeTest, GateLeavesTheNodeAlone)
{
    // Without SH_CAPTUREKNIGHT, with a black pawn, with two White figures, below the root or
    // while the skip mark is set: no depth, node flag 0x800 untouched.
    const char* fen = "8/8/2n5/3k4/8/8/7R/3K4 w - - 0 1";
    auto run = [&](TChessboard& board) {
        board.m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
        auto f = std::make_unique<TSecondLoopFeatures>();
        ProbeRootQuickMate(board, *f);
        EXPECT_FALSE(f->m_bQuickProbeHit);
        EXPECT_EQ(context.m_Control.m_shProbeHorizon, 777);
        EXPECT_TRUE(board.m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER);
    };
    ProbeRoot(fen, 9).m_nSpecialHeuristics = 0;
    run(root);
    ProbeRoot("8/8/2n5/3k4/8/p7/7R/3K4 w - - 0 1", 9);
    run(root);
    ProbeRoot("8/8/2n5/3k4/8/8/6BR/3K4 w - - 0 1", 9);
    run(root);
    // The problem search's heuristics survey: no register check and no probe at its roots.
    ProbeRoot(fen, 9);
    context.m_Control.m_bSkipRootGlobalRegisterProbe = 1;
    run(root);
    context.m_Control.m_bSkipRootGlobalRegisterProbe = 0;
    ProbeRoot(fen, 9);
    context.m_Heuristics.m_bCaptureKnightProbe = 1;
    run(root);
    ProbeRoot(fen, 11);
    TChessboard* below = Line({"h2h3", "d5d4"});
    ASSERT_NE(below, nullptr);
    context.m_Control.m_shProbeHorizon = 777;
    run(*below);
}

// The mark the probe's own search clears at the root is no gate of the probe.
TEST_F(QuickProbeTest, KnightMarkDoesNotGate)
{
    ProbeRoot("8/8/2n5/3k4/8/8/7R/3K4 w - - 0 1", 3);
    context.m_Control.m_bCaptureKnightMark = 1;
    root.m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
    auto f = std::make_unique<TSecondLoopFeatures>();
    ProbeRootQuickMate(root, *f);
    EXPECT_EQ(context.m_Control.m_shProbeHorizon, 2);
    EXPECT_FALSE(root.m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER);
    ClearRegister();
}

namespace {

// The first progress report below the root asks for a skip at the root ply: the node stops at
// once, and the root serves the request before its next move, reordering its list.
uint16_t g_shSkipPly = 0;
void RequestSkipAtRoot(TChessboard* board, const char*)
{
    TChessProblem& problem = *board->m_pProblem;
    if (g_shSkipPly == 0 || board->m_shPliesLeft == g_shSkipPly)
        return;
    WriteEngineState(&problem, SCHEDULER_SWITCH, -1);
    problem.Solving().m_shSchedulerPly = g_shSkipPly;
    problem.Solving().m_cSchedulerReorder = 1;
    problem.Solving().m_nNextSchedulerStateAndThread = PackEngineState(SCHEDULER_RUN, -1);
    g_shSkipPly = 0;
}

} // namespace

// The probe's root list, put into the progress entries of the root ply by a served skip
// request, dies with the probe: once it is left the entries show the root's own list again.
TEST_F(QuickProbeTest, ProgressEntriesOutliveTheProbe)
{
    ProbeRoot("8/8/2n5/3k4/8/8/7R/3K4 w - - 0 1", 19);
    TMove rootList[2] = {{1, 2, 0, 0}, {3, 4, 0, 0}};
    context.m_Pass.m_pPlyMoveList[19] = rootList;
    context.m_Pass.m_cPlyMoveCount[19] = 2;
    g_shSkipPly = 19;
    SetSearchProgressCallback(RequestSkipAtRoot);
    auto f = std::make_unique<TSecondLoopFeatures>();
    ProbeRootQuickMate(root, *f);
    SetSearchProgressCallback(nullptr);
    ASSERT_EQ(g_shSkipPly, 0) << "a report came below the root";
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_RUN) << "the request was served";
    EXPECT_EQ(context.m_Pass.m_pPlyMoveList[19], rootList);
    EXPECT_EQ(context.m_Pass.m_cPlyMoveCount[19], 2);
    context.m_Pass.m_pPlyMoveList[19] = nullptr;
    context.m_Pass.m_cPlyMoveCount[19] = 0;
    ClearRegister();
}

TEST_F(QuickProbeTest, MateInOneIsLogged)
{
    ProbeRoot("7k/8/6K1/8/8/8/1R6/n7 w - - 0 1", 3);
    std::remove(LogPath().c_str());
    auto f = std::make_unique<TSecondLoopFeatures>();
    ProbeRootQuickMate(root, *f);
    ASSERT_TRUE(f->m_bQuickProbeHit);
    EXPECT_TRUE(AreMovesEqual(f->m_QuickProbeMove, TMove{F("b2"), F("b8"), 0, 0}));
    EXPECT_EQ(ReadFile(LogPath()), std::string(58, '-') + "\nb2-b8\n");
    // A second hit appends its own block.
    ProbeRootQuickMate(root, *f);
    EXPECT_EQ(ReadFile(LogPath()), std::string(58, '-') + "\nb2-b8\n" + std::string(58, '-') + "\nb2-b8\n");
    std::remove(LogPath().c_str());
}

TEST_F(QuickProbeTest, MateInTwoStopsTheLoop)
{
    // No mate in one (Rb8+ Kh7, Rh1+ Kg8); mate in two after Kg6 or Kf7, in three after Rxa1.
    // With 11 plies the depths 1, 3 and 5 could run: the hit at 3 ends the loop. Which mate the
    // ordered search meets first is its own business; the log shows the one it found.
    ProbeRoot("7k/8/5K2/8/8/8/8/nR6 w - - 0 1", 11);
    std::remove(LogPath().c_str());
    auto f = std::make_unique<TSecondLoopFeatures>();
    ProbeRootQuickMate(root, *f);
    ASSERT_TRUE(f->m_bQuickProbeHit);
    EXPECT_EQ(context.m_Control.m_shProbeHorizon, 11 - 3);
    // The line: White's move, a Black reply, then White's mate or the register's word for it,
    // each a tab deeper.
    const std::string log = ReadFile(LogPath());
    std::istringstream lines(log);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, std::string(58, '-'));
    ASSERT_TRUE(std::getline(lines, line));
    ASSERT_EQ(line.size(), 5u);
    EXPECT_EQ(F(line.substr(0, 2).c_str()), f->m_QuickProbeMove.m_cFrom);
    EXPECT_EQ(F(line.substr(3, 2).c_str()), f->m_QuickProbeMove.m_cTo);
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.substr(0, 1), "\t");
    EXPECT_EQ(line.size(), 6u);
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.substr(0, 2), "\t\t");
    EXPECT_TRUE(line.size() == 7u || line == "\t\tFrom temporary register") << line;
    EXPECT_FALSE(std::getline(lines, line));
    std::remove(LogPath().c_str());
}
