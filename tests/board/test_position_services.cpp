/*
 * Checks the queries a board answers about its own position: mate and its kind, check, stalemate,
 * mirroring, record consistency, scheduler limits, display chain, known mates and mate by
 * material. Positions come mainly from short setup texts, and the parity of the plies left decides
 * who moves: odd is White, even is Black. Boards reached by playing moves stay linked through
 * m_pPrevious, which the display and heuristics queries depend on. Mirroring and the register
 * lookup also reach into the problem a board points to, so those tests attach one first.
 */
#include "common/move_text_setup.h"
#include "problems/chess_problem.h"
#include "solving/shown_board.h"

#include <gtest/gtest.h>

namespace {

// A position with Black to move (even plies left).
std::unique_ptr<TChessboard> BlackToMove(const char* text) { return MakeRootBoard(text, 8); }

} // namespace

TEST(PositionServices, StandardInitialPosition)
{
    TChessboard board(false);
    board.SetStandardInitialPosition();
    ASSERT_TRUE(board.TryRecountAndValidate(true));
    // The text runs from a1 to h8 whatever order a setup names the figures in, with capitals for
    // White and small letters for Black.
    EXPECT_EQ(FieldsText(board), "Ra1 Nb1 Bc1 Qd1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 "
                                 "pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7 ra8 nb8 bc8 qd8 ke8 bf8 ng8 rh8");
    EXPECT_EQ(board.WhiteKingField(), Field("e1"));
    EXPECT_EQ(board.BlackKingField(), Field("e8"));
    EXPECT_EQ(board.m_cFigureCounts[COUNT_WHITE_PAWNS], 8);
    EXPECT_EQ(board.m_cFigureCounts[COUNT_BLACK_KNIGHTS], 2);
    EXPECT_TRUE(board.IsRecordConsistent());
}

TEST(PositionServices, CheckmateAndItsKind)
{
    // White mated: only Black's mates are classified.
    auto initial = MakeInitialBoard(9);
    TChessboard* foolsMate = Play(*initial, "1.f3 e5 2.g4 Qh4");
    ASSERT_NE(foolsMate, nullptr);
    // The argument asks for a classification, yet a mate against White stays at plain 1 either
    // way.
    EXPECT_EQ(foolsMate->IsCheckmate(true), 1);
    EXPECT_EQ(foolsMate->IsCheckmate(false), 1);
    TChessboard* notYet = Play(*initial, "1.f3 e5 2.g4");
    ASSERT_NE(notYet, nullptr);
    EXPECT_EQ(notYet->IsCheckmate(true), 0);
    TChessboard* check = Play(*initial, "1.e4 f5 2.Qh5");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->GetCheckState(), 1);
    EXPECT_EQ(check->IsCheckmate(true), 0) << "g6 answers";

    // Grades with classification on: 0 is no mate, 1 an impure mate, 2 a model mate, 3 an ideal
    // one. In the first row the rook checks along the 8th rank and covers g8, while the king alone
    // covers g7 and h7, so nothing is guarded twice and nobody is idle. Without classification
    // each row gives just 1.
    struct Case {
        const char* position;
        uint8_t expected;
    } cases[] = {
        {"Ra8 Kg6 kh8", 3},             // every white figure guards one field once: ideal
        {"Ra8 Kg6 Pa2 kh8", 2},         // an idle pawn: model
        {"Ra8 Ra7 Ka1 kh8", 2},         // the king is idle
        {"Ra8 Rb7 Kg6 kh8", 1},         // g7 and h7 guarded twice: impure
        {"Ra8 Kg6 Ba1 ng7 kh8", 3},     // the bishop's pin keeps the knight from e8
        {"Ra8 Kg6 Ba1 pg7 kh8", 2},     // the pinned pawn could not have helped
    };
    for (const Case& c : cases) {
        auto board = BlackToMove(c.position);
        ASSERT_NE(board, nullptr) << c.position;
        EXPECT_EQ(board->IsCheckmate(true), c.expected) << c.position;
        EXPECT_EQ(board->IsCheckmate(false), 1) << c.position;
        // Compared with a freshly built board after both calls, so a figure left displaced by
        // either of them shows up here.
        EXPECT_EQ(FieldsText(*board), FieldsText(*BlackToMove(c.position))) << "figures are put back";
    }
}

TEST(PositionServices, CheckStates)
{
    auto doubleCheck = BlackToMove("Ka1 Re1 Nd6 ke8");
    // 64 lies just past the last field number, so it can mark a double check where a single check
    // stores the checker's field.
    EXPECT_EQ(doubleCheck->m_cBlackKingCheck, 64);
    EXPECT_EQ(doubleCheck->GetCheckState(), 2);
    auto single = BlackToMove("Ka1 Re1 ke8");
    EXPECT_EQ(single->GetCheckState(), 1);
    // Same figures as the single check above, but nine plies make it White's turn: the state
    // describes the side to move, not whichever king is attacked.
    auto none = MakeRootBoard("Ka1 Re1 ke8", 9);
    EXPECT_EQ(none->GetCheckState(), 0) << "White to move is not in check";
}

TEST(PositionServices, StalemateOfBlack)
{
    // The queen on b6 covers a7, b7 and b8 without attacking a8. The variants below change one
    // thing at a time around this base.
    EXPECT_TRUE(BlackToMove("Kc6 Qb6 ka8")->IsBlackStalemated());
    EXPECT_FALSE(BlackToMove("Kc6 Qb6 ka8 ph7")->IsBlackStalemated());
    EXPECT_TRUE(BlackToMove("Kc6 Qb6 ka8 ph4 Ph3")->IsBlackStalemated()) << "the pawn is stuck";
    EXPECT_FALSE(BlackToMove("Kc6 Qb7 ka8")->IsBlackStalemated()) << "mate is no stalemate";
    EXPECT_FALSE(BlackToMove("Kc6 Qc5 ka8")->IsBlackStalemated()) << "b8 is free";
    EXPECT_TRUE(BlackToMove("Kc6 Qb6 Ra1 ka8 na7")->IsBlackStalemated()) << "the knight is pinned";
    // Without the rook on a1 the knight is no longer pinned to the a-file and can go to b5 or c8.
    EXPECT_FALSE(BlackToMove("Kc6 Qb6 ka8 na7")->IsBlackStalemated());
    // A pawn with the blocked mark is passed over, even where it could take.
    auto blocked = BlackToMove("Kc6 Qb6 ka8 ph4 Pg3 Ph3");
    blocked->m_cFields[Field("h4")] = BLACK_BLOCKED_PAWN;
    EXPECT_TRUE(blocked->IsBlackStalemated());
    EXPECT_FALSE(BlackToMove("Kc6 Qb6 ka8 ph4 Pg3 Ph3")->IsBlackStalemated()) << "hxg3";
}

TEST(PositionServices, MirroringLeftToRight)
{
    TChessProblem problem;
    // The second item has 255 as its from-field, which is no field of the board: mirroring must
    // leave it alone while still turning a2 into h2.
    problem.m_mapSortIndications[1] = {TSortIndication{WHITE_ROOK, Field("h1"), Field("f1")}, TSortIndication{0, 255, Field("a2")}};
    auto castling = MakeRootBoard("Ke1 Rh1 ke8", 9);
    castling->m_pProblem = &problem;
    // False does not mean that nothing happened: figures, king field and sort indications are all
    // mirrored, as the next checks show. It is returned here with king and rook on their castling
    // fields, since castling has no mirror image from d1.
    EXPECT_FALSE(castling->MirrorLeftRight());
    EXPECT_EQ(FieldsText(*castling), "Ra1 Kd1 kd8");
    EXPECT_EQ(castling->WhiteKingField(), Field("d1"));
    const auto& items = problem.m_mapSortIndications[1];
    EXPECT_EQ(items[0].m_cFrom, Field("a1"));
    EXPECT_EQ(items[0].m_cTo, Field("c1"));
    EXPECT_EQ(items[1].m_cFrom, 255);
    EXPECT_EQ(items[1].m_cTo, Field("h2"));

    auto plain = MakeRootBoard("Kb1 Nc3 pg7 kf8", 9);
    EXPECT_TRUE(plain->MirrorLeftRight());
    EXPECT_EQ(FieldsText(*plain), "Kg1 Nf3 pb7 kc8");
    auto blackOnly = MakeRootBoard("Ka1 ke8 ra8", 9);
    // Black's king and rook on their home fields are enough for false, even with White's king far
    // from e1.
    EXPECT_FALSE(blackOnly->MirrorLeftRight());
}

TEST(PositionServices, RecordConsistency)
{
    auto board = MakeInitialBoard(9);
    EXPECT_TRUE(board->IsRecordConsistent());
    TChessboard noBlackKing(false);
    SetFields(noBlackKing, "Ke1 Qd1");
    // The refusal is expected and its result is ignored; this form returns false instead of
    // throwing, so the test can go on with the faulty record.
    noBlackKing.TryRecountAndValidate(true);
    EXPECT_FALSE(noBlackKing.IsRecordConsistent());
    // Valid values are -1 for no check, 0 to 63 for a single checker and 64 for a double check, so
    // 65 is the first one too high.
    board->m_cWhiteKingCheck = 65;
    EXPECT_FALSE(board->IsRecordConsistent());
    // Restored first, so that the last expectation fails on the list flag alone, which may only be
    // 0 or 1.
    board->m_cWhiteKingCheck = -1;
    board->m_bWhiteFigureListsValid = 2;
    EXPECT_FALSE(board->IsRecordConsistent());
}

TEST(PositionServices, SchedulerLevels)
{
    // A request of 4 survives at 25 root plies, drops to 3 at 21 and to 0 at 15. Node flag 2
    // tightens the limit, turning the 3 at 21 plies into 2. Negative requests come back unchanged
    // at 10 and at 41 plies.
    struct Case {
        uint16_t plies;
        uint16_t nodeFlags;
        int16_t request;
        int16_t expected;
    } cases[] = {
        {15, 0, 4, 0}, {25, 0, 4, 4}, {21, 0, 4, 3}, {10, 0, -1, -1}, {10, 0, 3, 0}, {21, 2, 4, 2}, {17, 2, 4, 0}, {41, 0, -2, -2},
    };
    TChessboard board(false);
    for (const Case& c : cases) {
        board.m_shPliesAtRoot = c.plies;
        board.m_shNodeFlags = c.nodeFlags;
        EXPECT_EQ(board.LimitSchedulerLevels(c.request), c.expected) << c.plies << " " << c.request;
    }
}

TEST(PositionServices, DisplayedPositionsAndMainSearchHeuristics)
{
    g_pDisplayedChessboard = nullptr;
    EXPECT_EQ(CountDisplayedPositions(), 0);
    auto initial = MakeInitialBoard(9);
    initial->m_nSpecialHeuristics = 0x11;
    g_pDisplayedChessboard = initial.get();
    EXPECT_EQ(CountDisplayedPositions(), 1);
    TChessboard* line = Play(*initial, "e4 e5 Nf3");
    ASSERT_NE(line, nullptr);
    g_pDisplayedChessboard = line;
    // Three plies plus the starting board make four, counted back along the chain of previous
    // boards.
    EXPECT_EQ(CountDisplayedPositions(), 4);
    // The pointer is global and the boards die with this test, so it must not outlive them.
    g_pDisplayedChessboard = nullptr;

    TChessboard* twoPlies = line->m_pPrevious;
    twoPlies->m_nSpecialHeuristics = 0x22;
    EXPECT_EQ(twoPlies->GetMainSearchSpecialHeuristics(), 0x22u);
    // Set through the first board but read from the later one: both consult the same analysis
    // context.
    initial->m_pAnalysisContext->m_Heuristics.m_cQuickerMateNesting = 1;
    EXPECT_EQ(twoPlies->GetMainSearchSpecialHeuristics(), 0x11u) << "back to the start of the chain";
    initial->m_pAnalysisContext->m_Heuristics.m_cQuickerMateNesting = 0;
}

TEST(PositionServices, BlackMoveKnownAsMateInTheRegister)
{
    TChessProblem problem;
    problem.Solving().m_TemporaryRegister.SetBucketCount(REGISTER_BUCKETS_SMALL);
    auto board = BlackToMove("Kf6 Rg1 kh8 pa7");
    board->m_pProblem = &problem;
    const TMove a6{Field("a7"), Field("a6"), 0, 0};
    EXPECT_FALSE(board->IsBlackMoveKnownMate(a6));
    TChessboard* after = MakeMove(*board, "a7-a6", nullptr);
    ASSERT_NE(after, nullptr);
    // The entry is filed under the position after the move and that board's own plies left. The
    // lookup must arrive at the same pair, which is why a7-a5 finds nothing.
    problem.Solving().m_TemporaryRegister.Insert(after->m_shPliesLeft, *after, true);
    EXPECT_TRUE(board->IsBlackMoveKnownMate(a6));
    EXPECT_FALSE(board->IsBlackMoveKnownMate(TMove{Field("a7"), Field("a5"), 0, 0}));
    EXPECT_FALSE(board->IsBlackMoveKnownMate(TMove{Field("h8"), Field("g8"), 0, 0})) << "illegal: the rook covers g8";
    board->m_pProblem = nullptr;
    // The entry is still in the register, but the board reaches it only through its problem, so
    // without one the answer is false.
    EXPECT_FALSE(board->IsBlackMoveKnownMate(a6));
}

TEST(PositionServices, MateByMaterial)
{
    // 0 rules a mate out, 1 confirms one, and 255 leaves the question open. A lone knight against
    // a queen gives 0, but against a pawn 255. In the rows with 1, Ng6 checks h8 while the king on
    // f7 and the knight on f6 cover g8, g7 and h7.
    struct Case {
        const char* position;
        uint16_t plies;
        uint8_t expected;
    } cases[] = {
        {"Ka1 kh8 qd4", 3, 0},                 // White has only the king
        {"Ka1 Bb2 kh8", 3, 0},
        {"Ka1 Nb2 kh8", 3, 0},
        {"Ka1 Qb2 kh8", 3, 255},
        {"Ka1 Pb2 kh8", 3, 255},
        {"Kf7 Nf6 Ne5 kh8", 3, 1},             // Ng6 mates
        {"Kf7 Nf6 Na1 kh8", 3, 0},
        {"Ka1 Nb2 kh8 pa7", 3, 255},
        {"Ka1 Nb2 kh8 qa7", 3, 0},
        {"Ka1 Bc1 kd5 nd4 ne4", 3, 0},         // the black king off the edge
        {"Ka1 Bc1 kd5 pd4 ne4", 3, 255},
        {"Ka1 Rc1 kd5 nd4 ne4", 3, 255},
        {"Kf7 Nf6 Ne5 kh8 ra1", 1, 1},         // the short exhaustive test, every depth
        {"Kf7 Nf6 Ne5 kh8 ra1", 3, 1},
        {"Kf7 Nf6 Ne5 kh8 ra1", 7, 1},
        {"Ka1 Nb1 Nc1 kh8 rh2", 7, 0},
        {"Kf7 Nf6 Ne5 kh8 ra1 qa3", 3, 1},     // knights against queens and rooks
        {"Kf7 Nf6 Ne5 kh8 ra1 pb2", 3, 255},
    };
    for (const Case& c : cases) {
        auto board = MakeRootBoard(c.position, c.plies);
        ASSERT_NE(board, nullptr) << c.position;
        EXPECT_EQ(board->JudgeMateByMaterial(), c.expected) << c.position << " plies " << c.plies;
        EXPECT_EQ(FieldsText(*board), FieldsText(*MakeRootBoard(c.position, c.plies)));
    }
}
