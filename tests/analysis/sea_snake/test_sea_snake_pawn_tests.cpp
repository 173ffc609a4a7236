// The sea-snake pawn tests, pendulum captures and tempo moves.
#include "board/analysis_context.h"
#include "board/special_heuristic_bits.h"
#include "common/board_setup.h"
#include "common/search_boards.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

bool HasMove(const TMove* list, int count, const char* from, const char* to, uint8_t promotion = 0)
{
    for (int i = 0; i < count; ++i)
        if (list[i].m_cFrom == Field(from) && list[i].m_cTo == Field(to) && (list[i].m_cPromotion & FIGURE_TYPE_MASK) == promotion)
            return true;
    return false;
}

void SetPendulum(TChessboard& board, const char* f2, const char* f1, uint8_t figure)
{
    TAnalysisContext& c = *board.m_pAnalysisContext;
    c.m_cSeaSnakePendulumField2 = Field(f2);
    c.m_cSeaSnakePendulumField1 = Field(f1);
    c.m_SeaSnake.m_cSeaSnakePendulumFigure = figure;
    c.m_cFigure = figure;
}

} // namespace

TEST(SeaSnakePawnTests, RateWhitePawnCapture)
{
    struct {
        const char* board;
        const char* pawn;
        const char* target;
        int rating;
    } cases[] = {
        {"Ka1 kh8 Pe5 pe6 pd6 Pe3", "e5", "d6", -1}, // blocked, a second white pawn behind on e3
        {"Ka1 kh8 Pe4 pd5", "e4", "d5", 1},          // open, nothing recaptures
        {"Ka1 kh8 Pe4 Nd5", "e4", "d5", 1},          // Black has no pawns at all
        {"Ka1 kh8 Pe4 pd5 pc6 pc3", "e4", "d5", 0},  // c6 retakes, a second black pawn on the c-file
        {"Ka1 kh8 Pe4 pd5 pc6", "e4", "d5", -1},     // c6 retakes: weakening
        {"Ka1 kh8 Pe4 pd5 pc6 Pe2", "e4", "d5", -1}, // white pawn behind
        {"Ka1 kh8 Pe6 pd7", "e6", "d7", 1},          // the target's rank is 6 or more
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.board, 11);
        ASSERT_TRUE(board) << c.board;
        const uint8_t p = Field(c.pawn), t = Field(c.target);
        EXPECT_EQ(board->RateWhitePawnCapture(FileOf(p), RankOf(p), FileOf(t), RankOf(t)), c.rating) << c.board;
    }
    // A key black pawn that would retake is never drawn away.
    auto key = MakeRootBoard("Ka1 kh8 Pe4 pd5 pc6", 11);
    ASSERT_TRUE(key);
    key->m_pAnalysisContext->m_SeaSnake.m_SeaSnakeKeyBlackPawnFields.Add(Field("c6"));
    EXPECT_EQ(key->RateWhitePawnCapture(4, 3, 3, 4), 0);
}

TEST(SeaSnakePawnTests, PawnAdvances)
{
    // A pawn on the seventh rank: four promotions, queen first; the second rank: both steps.
    auto board = MakeRootBoard("Ka1 kh6 Pb7 Pe2", 11);
    ASSERT_TRUE(board);
    TSmallFieldSet pawns;
    pawns.Add(Field("b7"));
    pawns.Add(Field("e2"));
    TMove list[MAX_MOVES];
    TSmallFieldSet b7;
    b7.Add(Field("b7"));
    ASSERT_EQ(board->AppendSeaSnakePawnAdvances(b7, NO_FIELD, list, nullptr, NO_FIELD), 4);
    EXPECT_EQ(list[0].m_cPromotion, FIGURE_QUEEN);
    EXPECT_EQ(list[1].m_cPromotion, FIGURE_ROOK);
    EXPECT_EQ(list[2].m_cPromotion, FIGURE_BISHOP);
    EXPECT_EQ(list[3].m_cPromotion, FIGURE_KNIGHT);
    const uint8_t n = board->AppendSeaSnakePawnAdvances(pawns, NO_FIELD, list, nullptr, NO_FIELD);
    ASSERT_EQ(n, 6);
    // A later step that frees no pendulum check changes places with the first move appended.
    EXPECT_EQ(list[0].m_cFrom, Field("e2"));
    EXPECT_TRUE(HasMove(list, n, "e2", "e3"));
    EXPECT_TRUE(HasMove(list, n, "e2", "e4"));
    // A no-advance field and a black pawn beside the double step's target.
    auto held = MakeRootBoard("Ka1 kh6 Pe2 pd4", 11);
    ASSERT_TRUE(held);
    TSmallFieldSet e2;
    e2.Add(Field("e2"));
    held->m_pAnalysisContext->m_SeaSnake.m_SeaSnakeNoAdvanceFields.Add(Field("e3"));
    EXPECT_EQ(held->AppendSeaSnakePawnAdvances(e2, NO_FIELD, list, nullptr, NO_FIELD), 0);
    // A pinned pawn does not step off the pin line.
    auto pinned = MakeRootBoard("Kc1 kh6 Pd2 be3", 11);
    ASSERT_TRUE(pinned);
    TSmallFieldSet d2;
    d2.Add(Field("d2"));
    EXPECT_EQ(pinned->AppendSeaSnakePawnAdvances(d2, NO_FIELD, list, nullptr, NO_FIELD), 0);
}

TEST(SeaSnakePawnTests, PendulumCheckAfterPawnMove)
{
    // The rook on c5 checks the white king on a3 by a5 once the pawn leaves b4... only through
    // the rank: the pawn on b3 stepping to b4 closes it, stepping from the rank opens it.
    auto board = MakeRootBoard("Ka4 kh8 Pb4 rc5 Pg2", 11);
    ASSERT_TRUE(board);
    SetPendulum(*board, "c5", "c6", BLACK_ROOK);
    bool bFlag = false;
    // b4-b5 takes nothing and the rook still cannot check; g2-g3 leaves b4 in place.
    EXPECT_FALSE(board->CanPendulumFigureCheckAfterWhitePawnMove(6, 1, 6, 2, Field("c5"), bFlag, nullptr, Field("c6")));
    // No pendulum field: never a refusal.
    EXPECT_FALSE(board->CanPendulumFigureCheckAfterWhitePawnMove(6, 1, 6, 2, NO_FIELD, bFlag, nullptr, Field("c6")));
    EXPECT_FALSE(bFlag);
    // A bishop on the other colour than the white king never checks.
    auto bishop = MakeRootBoard("Ka1 kh8 Pe2 bd4", 11);
    ASSERT_TRUE(bishop);
    SetPendulum(*bishop, "d4", "e5", BLACK_BISHOP);
    bool bSeen = false;
    EXPECT_FALSE(bishop->CanPendulumFigureCheckAfterWhitePawnMove(4, 1, 4, 2, Field("d4"), bSeen, nullptr, Field("e5")));
    // The rook checks from b5 (diagonally in front of the pawn's start a4) once a4-a5 is played?
    // Here: white king b1, pawn c4; after c4-c5 the rook on d5 reaches b5... not a check. The
    // rook on d3 checks by d1 after any pawn move, but d1 is not in front of the pawn.
    auto rook = MakeRootBoard("Kb1 kh8 Pg4 rd3", 11);
    ASSERT_TRUE(rook);
    SetPendulum(*rook, "d3", "d4", BLACK_ROOK);
    bool bCheck = false;
    EXPECT_FALSE(rook->CanPendulumFigureCheckAfterWhitePawnMove(6, 3, 6, 4, Field("d3"), bCheck, nullptr, Field("d4")));
    EXPECT_TRUE(bCheck) << "d1 and b3 give check, away from the pawn";
    EXPECT_TRUE(rook->m_pAnalysisContext->m_SeaSnake.m_bSeaSnakePendulumCheckSeen);
}

TEST(SeaSnakePawnTests, SortPawnCaptures)
{
    // b4xc5 cannot be retaken and no black pawn is on the b- or a-file (-15); f4xe5 is retaken
    // by f6 (0, a black pawn on the f-file) and Kb1-c1 is no pawn capture (0).
    auto board = MakeRootBoard("Kb1 kh8 Pb4 pc5 Pf4 pe5 pf6", 11);
    ASSERT_TRUE(board);
    TMove list[3] = {{Field("f4"), Field("e5"), 0, 0}, {Field("b1"), Field("c1"), 0, 0}, {Field("b4"), Field("c5"), 0, 0}};
    board->SortSeaSnakePawnCaptures(list, 3);
    EXPECT_EQ(list[0].m_cFrom, Field("b4"));
    EXPECT_EQ(static_cast<int8_t>(list[0].m_cValue), -15);
    EXPECT_EQ(static_cast<int8_t>(list[1].m_cValue), 0);
    EXPECT_EQ(static_cast<int8_t>(list[2].m_cValue), 0);
    // A refused move goes last.
    TMove refused[2] = {{Field("b1"), Field("a2"), 0, 0}, {Field("b4"), Field("c5"), 0, 0}};
    auto guarded = MakeRootBoard("Kb1 kh8 Pb4 pc5 rh2", 11);
    ASSERT_TRUE(guarded);
    guarded->SortSeaSnakePawnCaptures(refused, 2);
    EXPECT_EQ(refused[1].m_cValue, MOVE_DROPPED);
}

TEST(SeaSnakePawnTests, PendulumCaptures)
{
    struct {
        const char* board;
        const char* attacker;
        bool bMay;
        const char* fixed;
    } cases[] = {
        {"Ka1 kh8 Rc1 bc5", "c1", true, nullptr},
        {"Ka1 kh8 Rc1 bc5", "c1", false, "c1"},          // the rook keeps its post
        {"Ka1 ke8 Re3 ne5 be2", "e3", true, "e3"},       // but may take along its pin of the knight
        {"Ka1 kg8 Rc1 bh7", "c1", false, nullptr},       // next to the black king
        {"Kb1 kh8 bc2", "b1", true, nullptr},            // unguarded: the king takes
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.board, 11);
        if (!board)
            continue;
        if (c.fixed)
            board->m_pAnalysisContext->m_SeaSnake.m_SeaSnakeFixedWhiteFields.Add(Field(c.fixed));
        uint8_t P = 255;
        for (int f = 0; f < 64; ++f)
            if (board->m_cFields[f] == BLACK_BISHOP)
                P = static_cast<uint8_t>(f);
        EXPECT_EQ(board->MayWhiteFigureTakePendulumFigure(P, Field(c.attacker)), c.bMay) << c.board;
    }
    // The pendulum bishop has just left its fields: its new field comes from the last move.
    auto previous = MakeRootBoard("Ka1 kh8 Rc1 bd6", 11);
    auto board = MakeRootBoard("Ka1 kh8 Rc1 bc5", 10);
    ASSERT_TRUE(previous && board);
    SetPendulum(*board, "d6", "e7", BLACK_BISHOP);
    SetPendulum(*previous, "d6", "e7", BLACK_BISHOP);
    board->m_pPrevious = previous.get();
    board->m_LastMove = TMove{Field("d6"), Field("c5"), 0, 0};
    TMove list[MAX_MOVES];
    const uint8_t n = board->GeneratePendulumFigureCaptures(list);
    ASSERT_EQ(n, 1);
    EXPECT_TRUE(HasMove(list, n, "c1", "c5"));
    board->m_pPrevious = nullptr;
}

TEST(SeaSnakePawnTests, AddWhitePawnUnlessStopped)
{
    auto board = MakeRootBoard("Ka1 kh8 Pc3 pc6 Pf3", 11);
    ASSERT_TRUE(board);
    board->m_LastMove = TMove{Field("h8"), Field("h8"), 0, 0};
    TSmallFieldSet list;
    board->AddWhitePawnUnlessStopped(list, 2, 2);
    EXPECT_FALSE(list.Contains(Field("c3"))) << "the black pawn on c6 stops it";
    board->AddWhitePawnUnlessStopped(list, 5, 2);
    EXPECT_TRUE(list.Contains(Field("f3")));
    board->m_pAnalysisContext->m_SeaSnake.m_SeaSnakeFixedWhiteFields.Add(Field("f3"));
    TSmallFieldSet fixed;
    board->AddWhitePawnUnlessStopped(fixed, 5, 2);
    EXPECT_EQ(fixed.m_cCount, 0);
}

TEST(SeaSnakeTempoMoves, CheckingCaptureWithReturn)
{
    // Rxh7+ Kg8 (only move: g7 is covered by the pawn f6... ) Rg7+? Use the plain shuttle: after
    // Rxa7+ Kb8 the rook goes back to a1? No check. A rook taking on h7 with check where the king
    // must step aside to g8 and, after Rh7-h1?? The test below checks the two clear outcomes:
    // a capture that mates is appended; one whose check can be met by capturing the rook is not.
    auto mate = MakeRootBoard("Kf6 Ra1 kh8 pa7", 11);
    ASSERT_TRUE(mate);
    // No black pawn capture with check here: nothing appended.
    TMove list[MAX_MOVES];
    EXPECT_EQ(mate->AppendCheckingPawnCapturesWithReturn(0, list), 0);
    auto mating = MakeRootBoard("Kf7 Rh1 kh8 ph2", 11);
    ASSERT_TRUE(mating);
    // Rxh2 is mate (g8, g7 covered by the king): appended.
    const uint8_t n = mating->AppendCheckingPawnCapturesWithReturn(0, list);
    EXPECT_TRUE(HasMove(list, n, "h1", "h2"));
    // The rook takes with check next to the king: the king takes it.
    auto retaken = MakeRootBoard("Ka1 Rh1 kg7 ph7", 11);
    ASSERT_TRUE(retaken);
    const uint8_t m = retaken->AppendCheckingPawnCapturesWithReturn(0, list);
    EXPECT_FALSE(HasMove(list, m, "h1", "h7")) << "the king takes the rook";
}

TEST(SeaSnakeTempoMoves, RunnerMovesFollowTheFigure)
{
    // The runner on e4 goes e4-e5, Black answers; the runner list still names e4.
    struct TLine {
        std::unique_ptr<TChessboard> root;
        TChessboard* afterBlack = nullptr;
    };
    auto play = [](const char* pieces, const char* blackFrom, const char* blackTo, TLine& line) {
        line.root = MakeRootBoard(pieces, 11);
        ASSERT_TRUE(line.root);
        line.root->m_shNodeFlags |= NODE_FLAG_SEASNAKE_RUNNERS;
        TChessboard* afterWhite = line.root->CopyToNextSlot();
        TMove w{Field("e4"), Field("e5"), 0, 0};
        ASSERT_TRUE(afterWhite->MakeWhiteMove(w));
        line.afterBlack = afterWhite->CopyToNextSlot();
        TMove b{Field(blackFrom), Field(blackTo), 0, 0};
        const int8_t result = line.afterBlack->MakeBlackMove<false>(b);
        if (afterWhite->m_cFields[Field(blackTo)])
            ASSERT_NE(result, 0);
        else
            ASSERT_EQ(result, 1);
        line.afterBlack->m_pAnalysisContext->m_SeaSnake.m_SeaSnakeRunnerFields.Clear();
        line.afterBlack->m_pAnalysisContext->m_SeaSnake.m_SeaSnakeRunnerFields.Add(Field("e4"));
    };
    TMove list[MAX_MOVES];
    // Followed to its new field.
    TLine quiet;
    play("Ka1 kh8 Pe4 ph7", "h7", "h6", quiet);
    ASSERT_NE(quiet.afterBlack, nullptr);
    const uint8_t n = quiet.afterBlack->GenerateSeaSnakeRunnerMoves(list);
    EXPECT_TRUE(HasMove(list, n, "e5", "e6"));
    // Followed but taken by Black: skipped.
    TLine taken;
    play("Ka1 kh8 Pe4 pd6", "d6", "e5", taken);
    ASSERT_NE(taken.afterBlack, nullptr);
    EXPECT_EQ(taken.afterBlack->GenerateSeaSnakeRunnerMoves(list), 0);
}

TEST(SeaSnakeMoveGeneration, DepthBoundSwitchesTheHeuristicOff)
{
    TChessProblem problem;
    for (uint16_t plies : {9, 11}) {
        auto board = MakeRootBoard("Ke1 Pe2 kh8 ph7", plies);
        ASSERT_TRUE(board);
        board->m_pProblem = &problem;
        board->m_pAnalysisContext->m_SeaSnake.m_cSeaSnakeAfterMoves = 2;
        board->m_nSpecialHeuristics = SH_SEASNAKE;
        TMove list[MAX_MOVES];
        TSeaSnakeResult result{};
        board->GenerateSeaSnakeWhiteMoves(&result, list);
        EXPECT_FALSE(result.m_bSettled);
        // 9 <= 2 x 2 + 5: all White moves, the heuristic off; with 11 the pattern list runs.
        EXPECT_EQ((board->m_nSpecialHeuristics & SH_SEASNAKE) == 0, plies == 9) << plies;
        if (plies == 9) {
            EXPECT_EQ(result.m_cMoveCount, 6); // four king steps and two pawn steps
        }
    }
}

TEST(SeaSnakeMoveGeneration, BlackPromotionNextToTheKing)
{
    TChessProblem problem;
    for (bool bGuarded : {false, true}) {
        auto previous = MakeRootBoard(bGuarded ? "Kc2 kh8 pd2 bf3" : "Kc2 kh8 pd2", 12);
        ASSERT_TRUE(previous);
        previous->m_pProblem = &problem;
        previous->m_nSpecialHeuristics = SH_SEASNAKE;
        TChessboard* board = previous->CopyToNextSlot();
        TMove promotion{Field("d2"), Field("d1"), FIGURE_QUEEN, 0};
        ASSERT_NE(board->MakeBlackMove<false>(promotion), 0);
        board->m_nSpecialHeuristics = SH_SEASNAKE;
        TMove list[MAX_MOVES];
        TSeaSnakeResult result{};
        board->GenerateSeaSnakeWhiteMoves(&result, list);
        EXPECT_FALSE(result.m_bSettled);
        if (bGuarded) {
            EXPECT_EQ(result.m_cMoveCount, 0) << "the new queen is guarded";
        } else {
            ASSERT_EQ(result.m_cMoveCount, 1);
            EXPECT_TRUE(HasMove(list, 1, "c2", "d1"));
        }
    }
}

namespace {

// The board after Black's move from-to on a Black-to-move board, both under SH_SEASNAKE.
TChessboard* AfterBlackMove(TChessboard& previous, TChessProblem& problem, const char* from, const char* to)
{
    previous.m_pProblem = &problem;
    previous.m_nSpecialHeuristics = SH_SEASNAKE;
    TChessboard* board = previous.CopyToNextSlot();
    TMove move{Field(from), Field(to), 0, 0};
    if (board->MakeBlackMove<false>(move) == 0)
        return nullptr;
    board->m_nSpecialHeuristics = SH_SEASNAKE;
    return board;
}

} // namespace

TEST(SeaSnakeMoveGeneration, ForcedCaptureByTheKingLeavesTheRunnersAlone)
{
    TChessProblem problem;
    auto previous = MakeRootBoard("Kd3 kh8 re5 Pa2", 12);
    ASSERT_TRUE(previous);
    TAnalysisContext& c = *previous->m_pAnalysisContext;
    c.m_SeaSnake.m_SeaSnakeForcedCaptureFields.Add(Field("e5"));
    c.m_SeaSnake.m_SeaSnakeRunnerFields.Clear();
    TChessboard* board = AfterBlackMove(*previous, problem, "e5", "e4");
    ASSERT_TRUE(board);
    TMove list[MAX_MOVES];
    TSeaSnakeResult result{};
    board->GenerateSeaSnakeWhiteMoves(&result, list);
    EXPECT_FALSE(result.m_bSettled);
    ASSERT_EQ(result.m_cMoveCount, 1);
    EXPECT_TRUE(HasMove(list, 1, "d3", "e4"));
    EXPECT_EQ(c.m_SeaSnake.m_SeaSnakeRunnerFields.m_cCount, 0);
    EXPECT_FALSE(board->m_shNodeFlags & NODE_FLAG_SEASNAKE_RUNNERS);
    // Taken by a rook instead: the capture makes the rook's field a runner field.
    auto rook = MakeRootBoard("Ka1 Rb4 kh8 re5 Pa2", 12);
    ASSERT_TRUE(rook);
    rook->m_pAnalysisContext->m_SeaSnake.m_SeaSnakeForcedCaptureFields.Add(Field("e5"));
    TChessboard* after = AfterBlackMove(*rook, problem, "e5", "e4");
    ASSERT_TRUE(after);
    after->GenerateSeaSnakeWhiteMoves(&result, list);
    EXPECT_TRUE(HasMove(list, result.m_cMoveCount, "b4", "e4"));
    EXPECT_TRUE(after->m_shNodeFlags & NODE_FLAG_SEASNAKE_RUNNERS);
    EXPECT_TRUE(rook->m_pAnalysisContext->m_SeaSnake.m_SeaSnakeRunnerFields.Contains(Field("e4")));
}

TEST(SeaSnakeMoveGeneration, BlackPawnCaptureFreesTheBlockedPawn)
{
    TChessProblem problem;
    auto previous = MakeRootBoard("Ka1 Pd4 Nc4 kh8 pd5 ph7", 12);
    ASSERT_TRUE(previous);
    previous->m_shNodeFlags |= NODE_FLAG_SEASNAKE_RUNNERS;
    previous->m_pAnalysisContext->m_SeaSnake.m_SeaSnakeRunnerFields.Clear();
    TChessboard* board = AfterBlackMove(*previous, problem, "d5", "c4");
    ASSERT_TRUE(board);
    TMove list[MAX_MOVES];
    TSeaSnakeResult result{};
    board->GenerateSeaSnakeWhiteMoves(&result, list);
    EXPECT_TRUE(board->m_pAnalysisContext->m_SeaSnake.m_SeaSnakeRunnerFields.Contains(Field("d4")));
    EXPECT_FALSE(board->m_shNodeFlags & NODE_FLAG_SEASNAKE_TEMPO);
}

TEST(SeaSnakePawnTests, PawnPathBarredByBlack)
{
    struct {
        const char* board;
        bool bBarred;
    } cases[] = {
        {"Ka1 kh8 Pd4 pd5", false},      // the first field's black pawn is excepted
        {"Ka1 kh8 Pd4 pd5 nd7", true},   // a black figure further up
        {"Ka1 kh8 Pd4 pd5 rg6", true},   // d6 attacked by a free rook
        {"Ka1 kd8 Pd4 pd5", true},       // the king covers d7
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.board, 11);
        ASSERT_TRUE(board) << c.board;
        EXPECT_EQ(board->IsPawnPathBarredByBlack(3, 3, NO_FIELD), c.bBarred) << c.board;
    }
    auto tied = MakeRootBoard("Ka1 kh8 Pd4 pd5 rg6", 11);
    ASSERT_TRUE(tied);
    tied->m_pAnalysisContext->m_SeaSnake.m_SeaSnakeFixedFigures.Add(Field("g6"));
    EXPECT_FALSE(tied->IsPawnPathBarredByBlack(3, 3, NO_FIELD)) << "a tied rook does not count";
}

TEST(SeaSnakeTempoMoves, GuardKeepingMoves)
{
    // The bishop (root field c1) must keep f4 covered while the black knight (root field g6)
    // could reach it.
    TChessProblem problem;
    problem.Solving().m_mapSeaSnakeTiedFigures[Field("c1")][Field("g6")].Add(Field("f4"));
    auto board = MakeRootBoard("Ka1 Bc1 kh8 ng6", 11);
    ASSERT_TRUE(board);
    board->m_pProblem = &problem;
    TMove list[MAX_MOVES];
    const uint8_t n = board->AppendGuardKeepingFigureMoves(0, list);
    EXPECT_TRUE(HasMove(list, n, "c1", "d2")) << "d2 still covers f4";
    EXPECT_TRUE(HasMove(list, n, "c1", "e3"));
    EXPECT_FALSE(HasMove(list, n, "c1", "b2")) << "leaves f4 to the knight";
    EXPECT_FALSE(HasMove(list, n, "a1", "a2")) << "only the guard's moves";
}

TEST(SeaSnakeMoveGeneration, DeviatedPendulumFigureMetByMateByChecks)
{
    // The pendulum rook leaves d5 for a5; Rb8 mates.
    TChessProblem problem;
    auto previous = MakeRootBoard("Kg6 Rb1 kh8 rd5 pa7", 12);
    ASSERT_TRUE(previous);
    SetPendulum(*previous, "d5", "d6", BLACK_ROOK);
    TChessboard* board = AfterBlackMove(*previous, problem, "d5", "a5");
    ASSERT_TRUE(board);
    TMove list[MAX_MOVES];
    TSeaSnakeResult result{};
    board->GenerateSeaSnakeWhiteMoves(&result, list);
    EXPECT_GT(board->HasBlackFigureMoveAvoidingQuickMate(), 0);
    if (board->HasBlackFigureMoveAvoidingQuickMate() > 0) {
        EXPECT_TRUE(result.m_bSettled);
        EXPECT_EQ(result.m_cMoveCount, 1);
        EXPECT_TRUE(HasMove(list, 1, "b1", "b8"));
    }
    // Settled or not, the generator never claims a mate here that is not one.
    EXPECT_TRUE(!result.m_bSettled || board->HasWhiteMateInOne());
}

TEST(SeaSnakeMoveGeneration, TempoRetreatAfterACheckingCapture)
{
    // Rd1xd5+ Kd8-e8: the rook goes back to d1 as the only move, White in the tempo manoeuvre.
    TChessProblem problem;
    auto two = MakeRootBoard("Ka1 Rd1 kd8 pd5 ph7", 13);
    ASSERT_TRUE(two);
    two->m_pProblem = &problem;
    two->m_nSpecialHeuristics = SH_SEASNAKE;
    TChessboard* afterWhite = two->CopyToNextSlot();
    TMove capture{Field("d1"), Field("d5"), 0, 0};
    ASSERT_TRUE(afterWhite->MakeWhiteMove(capture));
    ASSERT_GE(afterWhite->m_cBlackKingCheck, 0);
    TChessboard* board = AfterBlackMove(*afterWhite, problem, "d8", "e8");
    ASSERT_TRUE(board);
    TMove list[MAX_MOVES];
    TSeaSnakeResult result{};
    board->GenerateSeaSnakeWhiteMoves(&result, list);
    EXPECT_FALSE(result.m_bSettled);
    ASSERT_EQ(result.m_cMoveCount, 1);
    EXPECT_TRUE(HasMove(list, 1, "d5", "d1"));
    EXPECT_TRUE(board->m_shNodeFlags & NODE_FLAG_SEASNAKE_TEMPO);
}

TEST(SeaSnakeMoveGeneration, PawnMoveTakenByAFigureRenewsTheKingRegion)
{
    // d4-d5 Nb6xd5: White's last move was a pawn move though a knight now stands on d5.
    TChessProblem problem;
    auto two = MakeRootBoard("Ka1 Pd4 kh8 nb6 bh7", 13);
    ASSERT_TRUE(two);
    two->m_pProblem = &problem;
    two->m_nSpecialHeuristics = SH_SEASNAKE;
    SetPendulum(*two, "h7", "g8", BLACK_BISHOP);
    two->m_pAnalysisContext->m_cSeaSnakeApproachField = Field("b2");
    two->m_pAnalysisContext->m_cSeaSnakeTurnBackField = Field("b3");
    TChessboard* afterWhite = two->CopyToNextSlot();
    TMove push{Field("d4"), Field("d5"), 0, 0};
    ASSERT_TRUE(afterWhite->MakeWhiteMove(push));
    TChessboard* board = AfterBlackMove(*afterWhite, problem, "b6", "d5");
    ASSERT_TRUE(board);
    ASSERT_EQ(problem.Solving().m_KingRegionCache.Size(), 0u);
    TMove list[MAX_MOVES];
    TSeaSnakeResult result{};
    board->GenerateSeaSnakeWhiteMoves(&result, list);
    EXPECT_EQ(problem.Solving().m_KingRegionCache.Size(), 1u);
}

TEST(SeaSnakeMoveGeneration, BlockedBlackPawnThatMovedIsTakenLikeAPiece)
{
    // c3-c2 leaves the black pawn blocked by the bishop. After Nxc2 Black has only the pendulum
    // figure's moves, so the capture joins the pattern list.
    TChessProblem problem;
    auto previous = MakeRootBoard("Kc7 Pa6 Bc1 Ne3 ka8 pa7 pc3 bg8", 12);
    ASSERT_TRUE(previous);
    SetPendulum(*previous, "g8", "h7", BLACK_BISHOP);
    previous->m_pAnalysisContext->m_cSeaSnakeApproachField = Field("f6");
    previous->m_pAnalysisContext->m_cSeaSnakeTurnBackField = Field("f5");
    TChessboard* board = AfterBlackMove(*previous, problem, "c3", "c2");
    ASSERT_TRUE(board);
    board->m_cFields[Field("c2")] |= FIGURE_BLOCKED;
    TMove list[MAX_MOVES];
    TSeaSnakeResult result{};
    board->GenerateSeaSnakeWhiteMoves(&result, list);
    EXPECT_FALSE(result.m_bSettled);
    EXPECT_TRUE(HasMove(list, result.m_cMoveCount, "e3", "c2"));
    EXPECT_TRUE(board->m_nSpecialHeuristics & SH_SEASNAKE);
}
