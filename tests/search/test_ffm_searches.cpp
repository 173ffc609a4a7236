// The FindForcedMate node predicates and protocols, the sequential FindForcedMate search and the
// queen-triangle probe of the adaptive quicker-mate search.
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "common/board_setup.h"
#include "platform/threads.h"
#include "search/engine_control.h"
#include "search/ffm/ffm_search.h"
#include "search/node/quicker_mate.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

#ifdef NDEBUG
constexpr int RANDOM_POSITIONS = 300;
#else
constexpr int RANDOM_POSITIONS = 120;
#endif

struct FFMSearchTest : ::testing::Test, TSearchSetup {};

} // namespace

TEST_F(FFMSearchTest, RootPositionApartFromTheTakenPawn)
{
    // Rxg2 Kh7 Rg1 Kh8: the root again but for the pawn taken on g2.
    SetUpFen("7k/8/8/8/8/8/6p1/K5R1 w - - 0 1", 11);
    TChessboard* back = Line({"g1g2", "h8h7", "g2g1", "h7h8"});
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsRootPositionApartFromCaptureField());
    // Half-way the rook and the king stand elsewhere; the positions since the capture are not
    // compared.
    EXPECT_FALSE(back->m_pPrevious->m_pPrevious->IsRootPositionApartFromCaptureField());
    // A knight taken is no pawn.
    SetUpFen("7k/8/8/8/8/8/6n1/K5R1 w - - 0 1", 11);
    back = Line({"g1g2", "h8h7", "g2g1", "h7h8"});
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->IsRootPositionApartFromCaptureField());
    // Kind widening reads it from 13 plies left on.
    SetUpFen("7k/8/8/8/8/8/6p1/K5R1 w - - 0 1", 17);
    back = Line({"g1g2", "h8h7", "g2g1", "h7h8"});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(GetWidenedCandidateKind(*back, 2), 4);
    back->m_shPliesLeft = 11;
    EXPECT_EQ(GetWidenedCandidateKind(*back, 2), 2);
}

TEST_F(FFMSearchTest, InnerOfficersAndCapturesThatLeaveBlackBlocked)
{
    // Rooks on a8 and h4 stand on the edge; the queen on d4 counts until it is listed blocked.
    SetUpFen("r6k/8/8/8/3q3r/8/8/K7 w - - 0 1", 11);
    EXPECT_EQ(root.CountUnguardedBlockedFigures(), 1);
    root.m_cBlockedFigures[0] = Field("d4");
    context.m_Heuristics.m_cBlockedFigureCount = 1;
    EXPECT_EQ(root.CountUnguardedBlockedFigures(), 0);
    context.m_Heuristics.m_cBlockedFigureCount = 0; // a listed field beyond the count does not lower it
    EXPECT_EQ(root.CountUnguardedBlockedFigures(), 1);

    // Taking a pawn never counts, even when Black keeps only the king; taking the last officer does.
    SetUpFen("k7/8/8/8/8/8/1p6/KR6 w - - 0 1", 11);
    EXPECT_FALSE(White(root, "b1b2")->IsCaptureLeavingBlackBlocked());
    SetUpFen("k7/8/8/8/8/8/1n6/KR6 w - - 0 1", 11);
    EXPECT_TRUE(White(root, "b1b2")->IsCaptureLeavingBlackBlocked());
    EXPECT_TRUE(root.CanBlackOfficerMove());
}

TEST_F(FFMSearchTest, NinthBlockedFigureIsRefused)
{
    SetUpFen("rnbqkbnr/8/2n2n2/8/8/8/8/4K3 w - - 0 1", 11);
    int accepted = 0;
    for (uint8_t s = 0; s < 64; ++s) {
        if (root.m_cFields[s] < BLACK_BISHOP)
            continue;
        const uint8_t slot = root.AddBlockedFigure(s);
        if (accepted < 8) {
            EXPECT_EQ(slot, accepted);
            ++accepted;
        } else {
            EXPECT_EQ(static_cast<int8_t>(slot), -1);
        }
    }
    EXPECT_EQ(context.m_Heuristics.m_cBlockedFigureCount, 8);
}

TEST_F(FFMSearchTest, QueenMoveClampsTheReplyBudget)
{
    struct TCase {
        const char* fen;
        const char* move;
        uint16_t budget;
        uint16_t expected;
    };
    const TCase cases[] = {
        {"k7/8/8/8/8/8/8/KQR5 w - - 0 1", "b1b5", 6, 4},
        {"k7/8/8/8/8/8/8/KQR5 w - - 0 1", "b1b5", 5, 4},
        {"k7/8/8/8/8/8/8/KQR5 w - - 0 1", "b1b5", 3, 2},
        {"k7/8/8/8/8/8/8/KQR5 w - - 0 1", "c1c5", 6, 5},
        // The budget 0 wraps to 0xFFFF like every budget taken one move from: a queen move clamps it.
        {"k7/8/8/8/8/8/8/KQR5 w - - 0 1", "b1b5", 0, 4},
        {"k7/8/8/8/8/8/8/KQR5 w - - 0 1", "c1c5", 0, 0xFFFF},
        {"k7/6P1/8/8/8/8/8/K7 w - - 0 1", "g7g8q", 7, 4},
        {"k7/6P1/8/8/8/8/8/K7 w - - 0 1", "g7g8r", 7, 6},
        // Three black officers inside the board: no clamp.
        {"k7/8/3nnn2/8/8/8/8/KQ6 w - - 0 1", "b1b2", 6, 5},
    };
    for (const TCase& c : cases) {
        SetUpFen(c.fen, 15);
        const TChessboard* after = White(root, c.move);
        ASSERT_NE(after, nullptr) << c.fen << " " << c.move;
        EXPECT_EQ(GetReplyBudgetAfterWhiteMove(root, *after, c.budget), c.expected) << c.fen << " " << c.move;
    }
}

TEST_F(FFMSearchTest, RookApproachNeedsMoreThanTenPlies)
{
    // Ra7 (or Ra8 mate at once) next to the boxed king.
    SetUpFen("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 11);
    EXPECT_TRUE(root.HasRookOrQueenMoveNextToBlackKing());
    root.m_shPliesLeft = 9;
    EXPECT_FALSE(root.HasRookOrQueenMoveNextToBlackKing());
    // Nothing to approach with.
    SetUpFen("k7/8/8/8/8/8/8/K6B w - - 0 1", 11);
    EXPECT_FALSE(root.HasRookOrQueenMoveNextToBlackKing());
}

TEST_F(FFMSearchTest, QuickerMateDepthByPliesAndBudget)
{
    // Rh8 mates at once, so the look before the moves finds it; the mate goes into the register
    // with the depth the look answered for.
    struct TCase {
        uint16_t plies;
        uint16_t budget;
        uint16_t stored;
    };
    const TCase cases[] = {{11, 8, 11}, {11, 9, 11}, {13, 6, 9}, {13, 5, 7}, {15, 7, 11}, {15, 9, 7}};
    for (const TCase& c : cases) {
        for (const bool bKind3 : {false, true}) {
            SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", c.plies);
            ClearRegister();
            const int8_t r = bKind3 ? FindMateFFMSequential<3>(&root, c.budget) : FindMateFFMSequential<2>(&root, c.budget);
            EXPECT_EQ(r, RESULT_MATE) << c.plies << " " << c.budget;
            EXPECT_EQ(Register().IsMate(c.stored, root, 0, 0), TEMPREG_MATE) << c.plies << " " << c.budget;
            EXPECT_NE(Register().IsMate(static_cast<uint16_t>(c.stored - 2), root, 0, 0), TEMPREG_MATE)
                << c.plies << " " << c.budget;
        }
    }
}

TEST_F(FFMSearchTest, FullRegisterStillGivesMate)
{
    SetUpFen("k7/8/8/8/8/8/8/K6R w - - 0 1", 11);
    Register().Insert(5, root, false);
    Register().m_nCapacity = Register().m_nItemCount.load();
    Register().m_nLastCleanUpTick = GetTickCount64() + 3'600'000; // no clean-up now
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 11);
    EXPECT_EQ(FindMateFFMSequential<2>(&root, 6), RESULT_MATE);
    EXPECT_EQ(Register().IsMate(11, root, 0, 0), TEMPREG_NO_ENTRY);
}

TEST_F(FFMSearchTest, StoppedSearchAnswersNoMateAndStoresNothing)
{
    // Its caller acts on mates only: a stop ends the search with no mate, never with another
    // code, and a level's stop, which the poll does not see, lets the mate be found unstored.
    struct TCase {
        const char* what;
        void (*arrange)(TSearchSetup&);
        bool bSearchesOn;
    };
    const TCase cases[] = {
        {"stop of all threads", [](TSearchSetup& s) { ASSERT_TRUE(RaiseEngineState(&s.problem, SCHEDULER_STOP, -1)); }, false},
        {"paused out", [](TSearchSetup& s) { s.context.m_Control.m_cThreadControl = 2; }, false},
        {"stopped by its level", [](TSearchSetup& s) { s.context.m_Control.m_cSchedulerStopCount = 1; }, true},
    };
    // Without a stop: a mate, and no mate.
    SetUpFen("8/8/8/8/8/8/R7/k1K5 w - - 0 1", 11);
    root.m_shPliesLeft = 5;
    ASSERT_EQ(FindMateFFMSequential<2>(&root, 3), RESULT_MATE);
    SetUpFen("k7/8/1K6/8/8/8/6B1/8 w - - 0 1", 11);
    root.m_shPliesLeft = 5;
    ASSERT_EQ(FindMateFFMSequential<2>(&root, 3), RESULT_NO_MATE);
    for (const TCase& c : cases) {
        for (const bool bMate : {true, false}) {
            SetUpFen(bMate ? "8/8/8/8/8/8/R7/k1K5 w - - 0 1" : "k7/8/1K6/8/8/8/6B1/8 w - - 0 1", 11);
            ClearRegister();
            root.m_shPliesLeft = 5;
            c.arrange(*this);
            const int8_t r = FindMateFFMSequential<2>(&root, 3);
            ResetEngineStateForSolve(&problem);
            context.m_Control.m_cThreadControl = 0;
            context.m_Control.m_cSchedulerStopCount = 0;
            EXPECT_EQ(r, bMate && c.bSearchesOn ? RESULT_MATE : RESULT_NO_MATE) << c.what << " " << bMate;
            for (const uint16_t plies : {3, 5})
                EXPECT_EQ(Register().IsMate(plies, root, 0, 0), TEMPREG_NO_ENTRY) << c.what << " " << bMate;
        }
    }
}

TEST_F(FFMSearchTest, EnPassantPositionIsNeverStored)
{
    SetUpFen("k7/8/1K6/3pP3/8/8/8/7R w - d6 0 1", 11);
    TChessboard before{true};
    root.m_pPrevious = &before;
    root.m_shPliesLeft = 5;
    EXPECT_EQ(FindMateFFMSequential<3>(&root, 3), RESULT_MATE);
    EXPECT_EQ(Register().IsMate(5, root, 0, 0), TEMPREG_NO_ENTRY);
    root.m_pPrevious = nullptr;
    root.m_LastMove = TMove{0, 0, 0, 0};
    EXPECT_EQ(FindMateFFMSequential<3>(&root, 3), RESULT_MATE);
    EXPECT_EQ(Register().IsMate(5, root, 0, 0), TEMPREG_MATE);
}

TEST_F(FFMSearchTest, SequentialSearchAgreesWithTheExhaustiveSearches)
{
    // The kind-2 list holds every legal White move, so that search answers exactly as the
    // oracle and FindMate do; the kind-3 list holds forcing moves only, so it may miss a mate,
    // but a mate it claims must always be one.
    int checked = 0, kind3Mates = 0;
    for (const TTableLine& line : ReadMateTable()) {
        const uint16_t p = static_cast<uint16_t>(2 * line.m_nMoves - 1);
        for (const bool bKind3 : {false, true}) {
            SetUpFen(line.m_sFen, 11);
            ClearRegister();
            root.m_shPliesLeft = p;
            const uint16_t a = static_cast<uint16_t>(line.m_nMoves);
            const int8_t r = bKind3 ? FindMateFFMSequential<3>(&root, a) : FindMateFFMSequential<2>(&root, a);
            if (bKind3) {
                ASSERT_NE(r, RESULT_DOUBTFUL) << line.m_sFen;
                if (r == RESULT_MATE) {
                    EXPECT_TRUE(line.m_bMate) << line.m_sFen << " in " << line.m_nMoves;
                    ++kind3Mates;
                }
            } else {
                EXPECT_EQ(r, line.m_bMate ? RESULT_MATE : RESULT_NO_MATE) << line.m_sFen << " in " << line.m_nMoves;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(kind3Mates, 10);

    int mates = 0, noMates = 0;
    for (const auto& board : MakeRandomBoards(RANDOM_POSITIONS, 41)) {
        if (!SetUpRandom(*board, 5))
            continue;
        // As in the last pass: the first pass's doubt test calls a reply that mates White
        // doubtful, whatever the heuristics.
        root.m_cPass = 2;
        const int8_t findMate = FindMate(&root, false);
        root.m_cPass = 1;
        ASSERT_NE(findMate, RESULT_DOUBTFUL);
        ASSERT_EQ(FindMateFFMSequential<2>(&root, 3), findMate) << "random position " << mates + noMates;
        for (const uint16_t budget : {3, 40}) {
            // A budget beyond the plies left searches no deeper than they allow.
            const int8_t kind3 = FindMateFFMSequential<3>(&root, budget);
            ASSERT_TRUE(kind3 == RESULT_NO_MATE || (kind3 == RESULT_MATE && findMate == RESULT_MATE))
                << "random position " << mates + noMates;
        }
        (findMate == RESULT_MATE ? mates : noMates) += 1;
    }
    EXPECT_GT(mates, RANDOM_POSITIONS / 15);
    EXPECT_GT(noMates, RANDOM_POSITIONS / 15);
}

TEST_F(FFMSearchTest, QueenTriangleProbeSearchesOnlyWhereThePatternStands)
{
    // The queen on b2 pins the rook on f6 beside the king on g7; the knight on d1 takes the
    // queen whenever Black is to move, so no zugzwang is ever proven.
    constexpr uint16_t MARK = 0x1234;
    struct TCase {
        const char* fen;
        uint16_t plies;
        uint8_t pass;
    };
    const TCase quiet[] = {
        {"8/6k1/5r2/8/8/8/1Q6/K2n4 w - - 0 1", 20, 1},
        {"8/6k1/5r2/8/8/1n6/1Q6/K7 w - - 0 1", 27, 1}, // White in check
        {"8/6k1/5r2/8/8/8/1Q6/K2n4 w - - 0 1", 27, 2},
        {"8/6k1/8/4r3/8/8/1Q6/K2n4 w - - 0 1", 27, 1}, // the rook two fields from the king
    };
    for (const TCase& c : quiet) {
        SetUpFen(c.fen, c.plies);
        root.m_cPass = c.pass;
        context.m_pBoards[c.plies].m_shPliesLeft = MARK;
        EXPECT_FALSE(ProbeQueenTriangleZugzwangVariant<2>(&root)) << c.fen;
        EXPECT_EQ(context.m_pBoards[c.plies].m_shPliesLeft, MARK) << c.fen << " searched";
    }

    // 27 plies: the zugzwang is tried at 2, 4, 6, 8 and 10 plies; the position with Black to
    // move at depth i lies in slot i + 1.
    SetUpFen("8/6k1/5r2/8/8/8/1Q6/K2n4 w - - 0 1", 27);
    ASSERT_TRUE(root.m_bWhiteFigureListsValid);
    const uint32_t heuristics = root.m_nSpecialHeuristics;
    context.m_pBoards[11].m_shPliesLeft = MARK;
    context.m_pBoards[13].m_shPliesLeft = MARK;
    EXPECT_FALSE(ProbeQueenTriangleZugzwangVariant<2>(&root));
    const TChessboard& deepest = context.m_pBoards[11];
    EXPECT_EQ(deepest.m_shPliesLeft, 10);
    EXPECT_EQ(deepest.m_LastMove.m_cFrom, Field("a1"));
    EXPECT_EQ(deepest.m_LastMove.m_cTo, Field("a1"));
    EXPECT_EQ(context.m_pBoards[13].m_shPliesLeft, MARK);
    EXPECT_EQ(root.m_nSpecialHeuristics, heuristics);
    EXPECT_EQ(context.m_BlackMoves.m_shBlockBlackPawnsLevel, BLACK_PAWN_BLOCK_OFF);
    EXPECT_FALSE(context.m_Control.m_bQueenTriangleSearchActive);
}

TEST_F(FFMSearchTest, FigureRepliesHoldEveryLegalMove)
{
    // Every legal Black move of the independent generator is in the list, a1 to h8 figure by
    // figure, and the list is accepted.
    for (const char* fen : {"4k3/pppppppp/8/8/8/8/8/4K3 b - - 0 1", "r3k2r/8/2n1b3/3q4/8/8/8/4K3 b - - 0 1",
                            "k7/8/8/3K4/8/8/8/7R b - - 0 1"}) {
        SCOPED_TRACE(fen);
        SetUpFen(fen, 6);
        TMove list[MAX_MOVES + 32];
        int count = -1;
        ASSERT_TRUE(GenerateBlackFigureReplies(root, list, count));
        for (const TBruteMove& m : BruteMoves(BruteFrom(root), true))
            EXPECT_TRUE(std::any_of(list, list + count, [&](const TMove& t) { return t.m_cFrom == m.m_nFrom && t.m_cTo == m.m_nTo; }))
                << m.m_nFrom << "-" << m.m_nTo;
    }
}

namespace {

// Takes the first report at 11 plies and hangs up, so that no search below it stamps the tick.
TChessProblem* g_pReportingProblem = nullptr;
int g_nElevenPlyReports = 0;
void TakeOneReport(TChessboard* board, const char* text)
{
    if (board && !text && board->m_shPliesLeft == 11) {
        ++g_nElevenPlyReports;
        SetSearchProgressCallback(nullptr);
    }
}

} // namespace

TEST_F(FFMSearchTest, ProgressReportStampsTheTick)
{
    const TSearchProgressCallback previous = g_pProgressCallback.load();
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 11);
    for (const bool bKind3 : {false, true}) {
        g_pReportingProblem = &problem;
        g_nElevenPlyReports = 0;
        SetSearchProgressCallback(TakeOneReport);
        context.m_Control.m_nLastProgressTick = 0;
        const int8_t r = bKind3 ? FindMateFFMSequential<3>(&root, 8) : FindMateFFMSequential<2>(&root, 8);
        EXPECT_EQ(r, RESULT_MATE);
        EXPECT_EQ(g_nElevenPlyReports, 1) << bKind3;
        EXPECT_NE(context.m_Control.m_nLastProgressTick, 0u) << bKind3;
    }
    SetSearchProgressCallback(previous);
}
