// Engine control, result combination, the moves log, the problem bookkeeping, task preparation,
// the black king box tests and the heuristic pre-checks of a White move.
#include "board/chess_exception.h"
#include "board/position_setup.h"
#include "board/special_heuristic_bits.h"
#include "search/engine_control.h"
#include "analysis/king/king_box.h"
#include "search/moves_logger.h"
#include "search/passes/progress_report.h"
#include "search/threads/result_combination.h"
#include "search/search_setup.h"
#include "search/passes/task_preparation.h"
#include "solving/console_texts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

struct TStateCase {
    uint8_t m_cState;
    int16_t m_shThread;
};

void Force(TChessProblem& problem, TStateCase s)
{
    ResetEngineStateForSolve(&problem);
    WriteEngineState(&problem, s.m_cState, s.m_shThread);
}

std::string ReadFile(const std::string& name)
{
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(EngineControl, StopIsFinalAndRaisesFollowTheirRule)
{
    TChessProblem problem;
    Force(problem, {SCHEDULER_STOP, -1});
    for (uint8_t state : {SCHEDULER_RUN, SCHEDULER_WAIT, SCHEDULER_SWITCH, SCHEDULER_STOP})
        EXPECT_FALSE(SetEngineState(&problem, state, -1));
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_STOP);

    struct {
        TStateCase m_Before;
        uint8_t m_cState;
        int16_t m_shThread;
        bool m_bRaised;
    } cases[] = {
        {{SCHEDULER_STOP, 2}, SCHEDULER_STOP, 5, false},  // an equal state for another single thread
        {{SCHEDULER_WAIT, -1}, SCHEDULER_STOP, 5, true},  // a higher state
        {{SCHEDULER_STOP, 2}, SCHEDULER_WAIT, -1, false}, // a lower state
        {{SCHEDULER_STOP, 2}, SCHEDULER_STOP, -1, true},  // equal, for all threads
        {{SCHEDULER_STOP, 2}, SCHEDULER_STOP, 2, true},   // equal, the same thread
    };
    for (const auto& c : cases) {
        Force(problem, c.m_Before);
        EXPECT_EQ(RaiseEngineState(&problem, c.m_cState, c.m_shThread), c.m_bRaised);
        const TStateCase now = c.m_bRaised ? TStateCase{c.m_cState, c.m_shThread} : c.m_Before;
        EXPECT_EQ(TEngineStateView::Read(problem).m_cState, now.m_cState);
        EXPECT_EQ(TEngineStateView::Read(problem).m_nThread, now.m_shThread);
    }
    // A pause can be lifted; a skip request keeps the thread it was written for.
    Force(problem, {SCHEDULER_WAIT, -1});
    EXPECT_TRUE(SetEngineState(&problem, SCHEDULER_SWITCH, 3));
    EXPECT_EQ(TEngineStateView::Read(problem).m_nThread, 3);
    EXPECT_TRUE(SetEngineState(&problem, SCHEDULER_RUN, -1));
}

TEST(EngineControl, ANewSolveStartsRunningUnlessItWasPausedBeforeItStarted)
{
    TChessProblem problem;
    for (const bool bPaused : {false, true}) {
        Force(problem, {SCHEDULER_STOP, 4});
        ResetEngineStateForSolve(&problem, bPaused ? +[](const TChessProblem&) { return true; }
                                                   : +[](const TChessProblem&) { return false; });
        const TEngineStateView v = TEngineStateView::Read(problem);
        EXPECT_EQ(v.m_cState, bPaused ? SCHEDULER_WAIT : SCHEDULER_RUN);
        EXPECT_EQ(v.m_nThread, -1);
        EXPECT_EQ(v.IsPauseOfAll(), bPaused);
    }
}

TEST(EngineControl, CombinedResults)
{
    TCombinedResult r;
    EXPECT_FALSE(r.Add(RESULT_NO_MATE, 0));
    EXPECT_FALSE(r.Add(RESULT_DOUBTFUL, 0));
    EXPECT_FALSE(r.Add(RESULT_REPETITION, 7));
    EXPECT_FALSE(r.Add(RESULT_REPETITION, 5));
    EXPECT_EQ(r.m_cResult, RESULT_REPETITION);
    EXPECT_EQ(r.m_shRepetitionPly, 5);

    TCombinedResult doubtful;
    doubtful.Add(RESULT_NO_MATE, 0);
    doubtful.Add(RESULT_DOUBTFUL, 0);
    EXPECT_EQ(doubtful.m_cResult, RESULT_DOUBTFUL);

    TCombinedResult mate;
    mate.Add(RESULT_REPETITION, 3);
    EXPECT_TRUE(mate.Add(RESULT_MATE, 0));
    EXPECT_TRUE(mate.Add(RESULT_NO_MATE, 0));
    EXPECT_EQ(mate.m_cResult, RESULT_MATE);
}

class SolvingServicesTest : public ::testing::Test, public TSearchSetup {};

TEST_F(SolvingServicesTest, MovesLogLineShapes)
{
    problem.m_nNumber = LogProblemNumber(1);
    const std::string name = MovesLogName(problem.m_nNumber);
    std::remove(name.c_str());
    SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 5);
    context.m_Pass.m_pOwnerBoard = &root;
    context.m_Control.m_bMovesLogEnabled = 1;
    root.m_cPass = 2;
    TChessboard* w1 = White(root, "g1g2");
    ASSERT_NE(w1, nullptr);
    TChessboard* b1 = Black(*w1, "a8b8");
    ASSERT_NE(b1, nullptr);
    TChessboard* w2 = White(*b1, "g2g3");
    ASSERT_NE(w2, nullptr);
    TChessboard* b2 = Black(*w2, "b8a8");
    ASSERT_NE(b2, nullptr);
    w1->LogMove(nullptr, true);
    b2->LogMove(nullptr, true); // a Black move at ply index 3
    b2->LogResult(RESULT_MATE);
    context.m_Control.m_nDoubtfulReason = -5;
    b2->LogResult(RESULT_DOUBTFUL);
    b2->LogResult(2);
    const TMove plain{F("h1"), F("h8"), 0, 0};
    b2->LogMove(&plain, false);
    // Nothing while a quicker-mate probe runs.
    context.m_Heuristics.m_cQuickerMateNesting = 1;
    b2->LogResult(RESULT_NO_MATE);
    context.m_Heuristics.m_cQuickerMateNesting = 0;
    std::fclose(context.m_Pass.m_pMovesLog);
    context.m_Pass.m_pMovesLog = nullptr;

    std::istringstream lines(ReadFile(name));
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0], std::string(52, '-'));
    EXPECT_EQ(got[1].rfind("\t1.Qg1-g2 ", 0), 0u) << got[1];
    EXPECT_NE(got[1].find(" Pass 2"), std::string::npos);
    EXPECT_EQ(got[2].rfind("\t\t\t\t2 ... Kb8-a8 ", 0), 0u) << got[2];
    EXPECT_EQ(got[3], "\t\t\t\t2 ...mate");
    EXPECT_EQ(got[4], "\t\t\t\t2 ...doubtful/impossible (-5)");
    EXPECT_EQ(got[5], "\t\t\t\t2 ...result error");
    EXPECT_EQ(got[6], "\t\t\t\t\t3.h1-h8");
    std::remove(name.c_str());

    EXPECT_EQ(FormatMovesLogResult(0, RESULT_REPETITION, 0), "1.position repetition");
    EXPECT_EQ(FormatMovesLogResult(2, -4, 0), "2.end of FindForcedMate depth");
    EXPECT_EQ(FormatMovesLogResult(1, RESULT_DOUBTFUL, 0), "1 ...doubtful (0 (temp.reg.))");
    EXPECT_EQ(FormatMovesLogResult(0, RESULT_DOUBTFUL, 0x80000), "1.doubtful (SH_ASSERTBLACKKINGSURROUNDED)");
}

TEST_F(SolvingServicesTest, FoundSolutionsAreKeptOnce)
{
    TSolvingSlot slot{};
    problem.m_pSolvingSlot = &slot;
    const TMove key{F("g1"), F("g8"), 0, 0};
    problem.AddFoundSolution(key);
    problem.AddFoundSolution(key);
    EXPECT_EQ(problem.Solving().m_vPassMoves.size(), 1u);
    EXPECT_EQ(slot.m_cPublishedCount, 1);
    EXPECT_TRUE(ContainsMove(&slot, &key));
    problem.m_pSolvingSlot = nullptr;

    // With STOPONDUAL the second distinct solution stops every thread.
    ResetEngineStateForSolve(&problem);
    problem.m_shOptions = OPTION_STOPONDUAL;
    problem.AddFoundSolution(TMove{F("h1"), F("h8"), 0, 0});
    EXPECT_EQ(TEngineStateView::Read(problem).m_cState, SCHEDULER_STOP);
    EXPECT_EQ(TEngineStateView::Read(problem).m_nThread, -1);
}

TEST_F(SolvingServicesTest, SolveTagFigureCodesAndTaskChecks)
{
    std::string tag;
    FormatSolveTag(tag, 5, 4);
    EXPECT_EQ(tag, "SnglSolution, 4thrd(s)");
    FormatSolveTag(tag, 2, 16);
    EXPECT_EQ(tag, "AllSolutions,16thrd(s)");
    FormatSolveTag(tag, 0, 1);
    EXPECT_EQ(tag, " 1thrd(s)");

    for (uint8_t code : {0, 0x41, 0x42, 0x44, 0x48, 0x4C, 0x50, 0x81, 0x90, 0xA2})
        EXPECT_TRUE(IsValidFigureCode(code)) << int(code);
    for (uint8_t code : {0x01, 0x43, 0x62, 0xC1, 0x80, 0x40})
        EXPECT_FALSE(IsValidFigureCode(code)) << int(code);

    SetUpFen("k7/8/8/8/8/8/8/R6K w - - 0 1", 3);
    try {
        root.PrepareTask(3, true, nullptr);
        FAIL();
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), "Black king cannot be checked in the mate task starting postition.");
    }
    SetUpFen("k6r/8/8/8/8/8/8/7K w - - 0 1", 2);
    try {
        root.PrepareTask(2, true, nullptr);
        FAIL();
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), "White king cannot be checked in the mate-defence task starting postition.");
    }
    SetUpFen("k7/pp6/8/8/8/8/P7/6QK w - - 0 1", 3);
    problem.Solving().m_nNodeCount = 77;
    root.PrepareTask(3, true, nullptr);
    EXPECT_EQ(problem.Solving().m_nNodeCount.load(), 0u);
    EXPECT_EQ(problem.Solving().m_cStartMaterial.m_cFigures, 3);
    EXPECT_EQ(problem.Solving().m_cStartMaterial.m_cPawns, 3);
    EXPECT_EQ(problem.Solving().m_cStartMaterial.m_cBlackMen, 3);
    EXPECT_EQ(problem.Solving().m_cStartMaterial.m_cWhiteMen, 3);
}

TEST_F(SolvingServicesTest, ProgressLineListsTheLineAboveTheBoard)
{
    SetUpFen("k7/8/1K6/8/8/8/8/6QR w - - 0 1", 5);
    TChessboard* w1 = White(root, "g1g2");
    TChessboard* b1 = Black(*w1, "a8b8");
    TChessboard* w2 = White(*b1, "g2g3");
    ASSERT_NE(w2, nullptr);
    char line[2048];
    w2->FormatProgressLine(line);
    EXPECT_EQ(std::string(line).rfind("Pass 1, 5. Qg1-g2, Ka8-b8, 0.0% ", 0), 0u) << line;
}

TEST_F(SolvingServicesTest, BlackKingFlightCounts)
{
    // a2 and b1 are edge flights and count once; b2 is the second.
    SetUpFen("7K/8/8/8/8/8/8/k7 w - - 0 1", 3);
    EXPECT_TRUE(root.HasMoreBlackKingFlightsThan(1));
    EXPECT_FALSE(root.HasMoreBlackKingFlightsThan(2));
    EXPECT_EQ(root.m_cFields[F("a1")], BLACK_KING);
    // e1: d1 or f1 once, d2, e2, f2.
    SetUpFen("7K/8/8/8/8/8/8/4k3 w - - 0 1", 3);
    EXPECT_TRUE(root.HasMoreBlackKingFlightsThan(3));
    EXPECT_FALSE(root.HasMoreBlackKingFlightsThan(4));
    // Several central flights still give 1.
    SetUpFen("7K/8/8/4k3/8/8/8/8 w - - 0 1", 3);
    EXPECT_EQ(root.HasBlackKingCentralFlight(), 1);
    // h4 with g3, g4, g5, h3, h5 free: five, two of them on the edge.
    SetUpFen("8/8/8/8/7k/8/8/K7 w - - 0 1", 3);
    EXPECT_EQ(root.CountBlackKingBoxFlightsEdgeWeighted(4, 1), 4);
    EXPECT_EQ(root.CountBlackKingBoxFlights(5, -2), 5);
    EXPECT_EQ(root.CountBlackKingFlightFieldsFrom(7, 3), 5);
    EXPECT_EQ(root.CountFreeFieldsAroundWithEdgeHalf(7, 3), 4);
    EXPECT_EQ(root.m_cFields[F("h4")], BLACK_KING);
    // A white queen takes the g-file and the diagonals through g3 and g5.
    SetUpFen("8/8/8/8/7k/8/6Q1/K7 w - - 0 1", 3);
    EXPECT_EQ(root.CountBlackKingBoxFlights(2, 0), 1); // only h5
    EXPECT_FALSE(root.IsPromotedBlackFigureNotReplacingQueen(static_cast<int8_t>(F("h4"))));
}

TEST(KingBox, CornerPocketsAndCoveredLines)
{
    const uint8_t a1b1[] = {F("a1"), F("b1")}, a1b1c1[] = {F("a1"), F("b1"), F("c1")}, a1b1a2[] = {F("a1"), F("b1"), F("a2")},
                  b1a2[] = {F("b1"), F("a2")};
    EXPECT_FALSE(IsCornerPocketInFieldList(a1b1, 2));
    EXPECT_TRUE(IsCornerPocketInFieldList(a1b1c1, 3));
    EXPECT_TRUE(IsCornerPocketInFieldList(a1b1a2, 3));
    EXPECT_FALSE(IsCornerPocketInFieldList(b1a2, 2));

    TSearchSetup s;
    s.SetUpFen("4k3/8/R7/8/8/8/8/7K w - - 0 1", 3);
    EXPECT_TRUE(s.root.IsRankCoveredByWhiteRook(5));
    s.SetUpFen("4k3/8/R1n5/8/8/8/8/7K w - - 0 1", 3);
    EXPECT_FALSE(s.root.IsRankCoveredByWhiteRook(5));
    s.SetUpFen("2Q1k3/8/8/8/8/8/8/7K w - - 0 1", 3);
    EXPECT_TRUE(s.root.IsFileCoveredByWhiteRook(2));
    EXPECT_FALSE(s.root.IsFileCoveredByWhiteRook(8));
}

TEST_F(SolvingServicesTest, HeuristicPreChecks)
{
    auto after = [&](const char* fen, uint32_t bits, const char* move) {
        SetUpFen(fen, 5);
        root.m_nSpecialHeuristics = bits;
        TChessboard* child = White(root, move);
        EXPECT_NE(child, nullptr) << fen << " " << move;
        return child;
    };
    uint32_t reason = 0;
    TChessboard* c = nullptr;
    // A rook stepping to the first rank: the rook rule does not apply.
    EXPECT_FALSE(after("n3k3/8/8/8/8/8/1R6/7K w - - 0 1", SH_SWEEPINGWHITEROOK, "b2b1")->FailsHeuristicPreChecks(&reason));
    // An undefended rook next to the black king.
    EXPECT_TRUE(after("n3k3/8/8/8/8/8/7R/K7 w - - 0 1", SH_SWEEPINGWHITEROOK, "h2d7")->FailsHeuristicPreChecks(&reason));
    EXPECT_EQ(reason, SH_SWEEPINGWHITEROOK);
    // A rook level with the lowest black pawn, capturing nothing and giving no check.
    EXPECT_TRUE(after("n3k3/8/8/p7/8/8/7R/K7 w - - 0 1", SH_SWEEPINGWHITEROOK, "h2h5")->FailsHeuristicPreChecks());
    EXPECT_FALSE(after("n3k3/8/8/p7/8/8/7R/K7 w - - 0 1", SH_SWEEPINGWHITEROOK, "h2h4")->FailsHeuristicPreChecks());
    // The first black pawn sets the level, held up or not: the blocked a5 pawn rejects the rook
    // on the fifth rank as it would free.
    for (const auto& [move, bRejected] : {std::pair{"h2h5", true}, std::pair{"h2h6", true}, std::pair{"h2h4", false}}) {
        SetUpFen("n3k3/8/p7/p7/8/8/7R/K7 w - - 0 1", 5);
        root.m_cFields[F("a5")] = BLACK_BLOCKED_PAWN;
        root.m_nSpecialHeuristics = SH_SWEEPINGWHITEROOK;
        TChessboard* held = White(root, move);
        ASSERT_NE(held, nullptr) << move;
        EXPECT_EQ(held->FailsHeuristicPreChecks(), bRejected) << move;
    }
    // Without black pieces the rook rule never runs.
    EXPECT_FALSE(after("4k3/8/8/p7/8/8/7R/K7 w - - 0 1", SH_SWEEPINGWHITEROOK, "h2h5")->FailsHeuristicPreChecks());

    // The surrounded king on the edge with a white rook and no queen: a white pawn on the
    // seventh rank raises the allowance, held up or not.
    for (const auto& [pawn, bRejected] : {std::pair{WHITE_PAWN, false}, std::pair{WHITE_BLOCKED_PAWN, false}, std::pair{uint8_t(0), true}}) {
        SetUpFen("4k3/P2p1p2/8/8/8/8/8/K5R1 w - - 0 1", 5);
        root.m_cFields[F("a7")] = 0;
        if (pawn)
            root.m_cFields[F("a7")] = pawn;
        root.m_nSpecialHeuristics = SH_ASSERTBLACKKINGSURROUNDED;
        TChessboard* moved = White(root, "g1g2");
        ASSERT_NE(moved, nullptr) << int(pawn);
        EXPECT_EQ(moved->FailsHeuristicPreChecks(), bRejected) << int(pawn);
    }

    // The strict surrounded form: three flights (edge ones once) are too many, two are not.
    c = after("7K/8/8/8/8/8/7P/1k6 w - - 0 1", SH_ASSERTBLACKKINGSURROUNDED, "h2h3");
    context.m_Heuristics.m_bAssertBlackKingSurroundedStrict = 1;
    EXPECT_TRUE(c->FailsHeuristicPreChecks(&reason));
    EXPECT_EQ(reason, SH_ASSERTBLACKKINGSURROUNDED);
    c = after("7K/8/8/8/8/8/7P/k7 w - - 0 1", SH_ASSERTBLACKKINGSURROUNDED, "h2h3");
    context.m_Heuristics.m_bAssertBlackKingSurroundedStrict = 1;
    EXPECT_FALSE(c->FailsHeuristicPreChecks());
    // The count's bound is the king's neighbours free of its own men: three of them open are
    // too many, with one of them taken the test ends before any count.
    for (const auto& [fen, bRejected] : {std::pair{"8/8/8/3pkp2/3ppp2/8/7P/7K w - - 0 1", true},
                                         std::pair{"8/8/5p2/3pkp2/3ppp2/8/7P/7K w - - 0 1", false}}) {
        c = after(fen, SH_ASSERTBLACKKINGSURROUNDED, "h2h3");
        context.m_Heuristics.m_bAssertBlackKingSurroundedStrict = 1;
        EXPECT_EQ(c->FailsHeuristicPreChecks(), bRejected) << fen;
    }

    // A bishop on the black king's diagonal may step along it, not leave it.
    const uint32_t diagonal = SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL;
    EXPECT_FALSE(after("7k/8/8/8/8/2B5/8/K7 w - - 0 1", diagonal, "c3d4")->FailsHeuristicPreChecks());
    EXPECT_TRUE(after("7k/8/8/8/8/2B5/8/K7 w - - 0 1", diagonal, "c3b4")->FailsHeuristicPreChecks(&reason));
    EXPECT_EQ(reason, SH_DONTLEAVEMAINDIAGONAL);

    // From the start position (no Black move before) the promotion and lost-figure tests stay out.
    c = after("7k/8/8/8/8/8/8/K6R w - - 0 1", SH_DONTLOSEANYFIGURES | SH_DONTLETPROMOTEDQUEENMOVE, "h1h2");
    EXPECT_FALSE(c->FailsHeuristicPreChecks());
    EXPECT_EQ(c->m_shState & 0x2000, 0);

    // Without the moved-figure bits and after a move without the list mark nothing is rejected
    // or written, whatever other bits are set: the search's move loop does not ask then. The
    // moves are ones the moved-figure tests judge (some rejected under their bits, first).
    struct TCase {
        const char* fen;
        const char* move;
        uint32_t figureBit; // rejects the move, 0 when none does
    };
    const TCase cases[] = {
        {"n3k3/8/8/8/8/8/7R/K7 w - - 0 1", "h2d7", SH_SWEEPINGWHITEROOK},
        {"n3k3/8/8/p7/8/8/7R/K7 w - - 0 1", "h2h5", SH_SWEEPINGWHITEROOK},
        {"7k/8/8/8/8/2B5/8/K7 w - - 0 1", "c3b4", SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL},
        {"n3k3/8/8/p7/8/8/7R/K7 w - - 0 1", "h2h4", 0},
        {"7K/8/8/8/8/8/7P/1k6 w - - 0 1", "h2h3", 0},
        {"r3k3/1q6/8/3n4/8/2N5/1PB1Q3/4K2R w - - 0 1", "e2e7", 0},
    };
    const uint32_t otherBits[] = {SH_DONTLETFIGUREUNBLOCK, SH_KEEPKINGONTHEEDGE, SH_DONTLETPROMOTEDQUEENMOVE,
                                  SH_DONTLETPROMOTEDFIGUREMOVE, SH_DONTLOSEANYFIGURES};
    for (const TCase& k : cases) {
        if (k.figureBit) {
            context.m_Heuristics.m_bAssertBlackKingSurroundedStrict = 0;
            context.m_Heuristics.m_bDontLetBlackKingMove = 1;
            EXPECT_TRUE(after(k.fen, k.figureBit, k.move)->FailsHeuristicPreChecks()) << k.fen << " " << k.move;
        }
        for (unsigned mask = 0; mask < 32; ++mask) {
            uint32_t bits = 0;
            for (unsigned i = 0; i < 5; ++i)
                if (mask & (1u << i))
                    bits |= otherBits[i];
            c = after(k.fen, bits, k.move);
            ASSERT_EQ(c->m_nSpecialHeuristics & SH_MOVED_FIGURE_TESTS, 0u);
            ASSERT_EQ(c->m_pPrevious->m_LastMove.m_cPromotion & PROMOTION_FLAG_SORT_INDICATION, 0);
            TChessboard before;
            before = *c;
            reason = 0x5A5A;
            EXPECT_FALSE(c->FailsHeuristicPreChecks(&reason)) << k.fen << " " << k.move << " " << bits;
            EXPECT_EQ(reason, 0x5A5Au);
            EXPECT_EQ(std::memcmp(&before, c, sizeof(TChessboard)), 0) << k.fen << " " << k.move << " " << bits;
        }
    }
}
