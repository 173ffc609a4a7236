// Black mobility and material, Black's reply probes, forcing White moves with the rook probe,
// winning White captures and the slider pin test.
#include "analysis/analysis_guards.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

TEST(BlackMobility, SensibleMoves)
{
    // The king is boxed in; only the a-pawn's advance is left.
    auto black = MakeRootBoard("Ka1 kh8 Qf7 pa6", 6);
    EXPECT_TRUE(black->CanBlackMove(true));
    EXPECT_FALSE(black->CanBlackMove(false));
    // With White to move the question is asked after a White pass.
    auto white = MakeRootBoard("Ka1 kh8 Qf7 pa6", 7);
    EXPECT_TRUE(white->CanBlackMove(true));
    EXPECT_FALSE(white->CanBlackMove(false));
}

TEST(BlackMobility, HangingLastMovedFigure)
{
    struct TCase {
        const char* position;
        bool expected;
    };
    const TCase cases[] = {
        {"Ka1 kh8 bd5 Nf4 pe6", false}, // attacked by a knight, defended by a pawn
        {"Ka1 kh8 bd5 Pe4 pe6", true},  // attacked by a pawn
        {"Ka1 kh8 bd5 Nf4", true},      // attacked and undefended
        {"Ka1 kh8 bd5", false},
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.position);
        board->m_LastMove = TMove{Field("a8"), Field("d5"), 0, 0};
        EXPECT_EQ(board->IsLastMovedFigureHanging(), c.expected) << c.position;
    }
    // A knight that took a rook never hangs.
    auto before = MakeBoard("Ka1 kh8 nc3 Rd5 Pe4");
    auto after = MakeBoard("Ka1 kh8 nd5 Pe4");
    after->m_pPrevious = before.get();
    after->m_LastMove = TMove{Field("c3"), Field("d5"), 0, 0};
    EXPECT_FALSE(after->IsLastMovedFigureHanging());
}

TEST(BlackMobility, CheapestAttackerAndMaterial)
{
    // The knight is pinned to its king: the rook is the cheapest legal attacker.
    EXPECT_EQ(MakeBoard("Ke1 kh8 re8 Ne2 Rh4")->GetCheapestWhiteAttackerOfField(3, 3), WHITE_ROOK);
    EXPECT_EQ(MakeBoard("Ke1 kh8 re8 Ne2")->GetCheapestWhiteAttackerOfField(3, 3), 0);
    EXPECT_EQ(MakeBoard("Ke1 kh8 Ne2 Rh4")->GetCheapestWhiteAttackerOfField(3, 3), WHITE_KNIGHT);
    // In check from an undefended queen next to the king: the queen.
    EXPECT_EQ(MakeRootBoard("Ka1 kh8 Qg7", 6)->GetMaxValueWinnableByBlack(), 9);
    EXPECT_EQ(MakeRootBoard("Ka1 kh8 Qg7 Rg1", 6)->GetMaxValueWinnableByBlack(), 0);
    // Not in check: the best White figure Black takes.
    EXPECT_EQ(MakeRootBoard("Ka1 kh8 Nd4 Rd5 pe5 pe6", 6)->GetMaxValueWinnableByBlack(), 5);
    // A promotion onto a rook: the rook and the new figure.
    EXPECT_EQ(MakeRootBoard("Ka8 kh8 pb2 Rc1", 6)->GetMaxBlackPromotionGain(), 8 + 5);
}

TEST(BlackReplies, SavingReplies)
{
    TMove reply{};
    // Mate: no saving reply while in check.
    EXPECT_EQ(MakeRootBoard("Kf6 kh8 Qg7", 6)->TestBlackRepliesExceptToField(&reply, -1), 2);
    // Stalemate: none without check.
    EXPECT_EQ(MakeRootBoard("Kf7 kh8 Qg6", 6)->TestBlackRepliesExceptToField(&reply, -1), 0);
    // One flight: the only reply.
    auto single = MakeRootBoard("Kf6 kh8 Qe8", 6);
    ASSERT_EQ(single->TestBlackRepliesExceptToField(&reply, -1), 1);
    EXPECT_EQ(reply.m_cTo, Field("h7"));
    // Two flights without a field: not forcing.
    EXPECT_EQ(MakeRootBoard("Ka1 kh8 Rd8", 6)->TestBlackRepliesExceptToField(&reply, -1), 0);
}

TEST(BlackReplies, SafeFigureMoves)
{
    // White in check: a reply taking the figure leaves it without a safe move.
    EXPECT_FALSE(MakeRootBoard("Ka1 kh8 nb3 Pc2", 7)->HasSafeMoveOfBlackFigureOnField(Field("b3")));
    // A free knight far from everything has a safe move.
    EXPECT_TRUE(MakeRootBoard("Ka1 kh8 ne5", 6)->HasSafeBlackFigureMove(Field("e5"), false));
    // Captures only: the knight has nothing to take.
    EXPECT_FALSE(MakeRootBoard("Ka1 kh8 ne5", 6)->HasSafeBlackFigureMove(Field("e5"), true));
    EXPECT_TRUE(MakeRootBoard("Ka1 kh8 ne5 Pd3", 6)->HasSafeBlackFigureMove(Field("e5"), true));
}

TEST(ForcingMoves, MateThreatsAndRookProbe)
{
    auto board = MakeRootBoard("Kf6 kh8 Qa1", 7);
    TMove moves[MAX_MOVES];
    const uint8_t n = board->CollectForcingWhiteMoves(moves);
    bool bFound = false;
    for (int i = 0; i < n; ++i)
        bFound |= moves[i].m_cFrom == Field("a1") && moves[i].m_cTo == Field("a7");
    EXPECT_TRUE(bFound);
    // In check only the check replies are candidates.
    auto inCheck = MakeRootBoard("Ka1 kh8 Qd3 ra8 pb5", 7);
    TMove replies[MAX_MOVES];
    const uint8_t nr = inCheck->GenerateWhiteCheckReplies(replies);
    const uint8_t nf = inCheck->CollectForcingWhiteMoves(moves);
    for (int i = 0; i < nf; ++i)
        EXPECT_TRUE(ContainsMove(nr, replies, moves[i]));

    // The rook takes the pawn above h2 with check and mate (a 2nd-rank black pawn makes it look).
    auto probe = MakeRootBoard("Kf7 kh8 Ra1 ph5 pb2", 7);
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(probe.get()), sizeof before);
    EXPECT_EQ(probe->TestBlackPawnOnFileAbove(Field("h2")), Field("h5"));
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(probe.get()), sizeof before), 0);
    // The mate by the rook's check needs no ply beyond its own.
    EXPECT_EQ(MakeRootBoard("Kf7 kh8 Ra1 ph5 pb2", 1)->TestBlackPawnOnFileAbove(Field("h2")), Field("h5"));
    // Defended pawn, no rook, or no black pawn first above: 0.
    EXPECT_EQ(MakeRootBoard("Kf7 kh8 Ra1 ph5 pg6", 7)->TestBlackPawnOnFileAbove(Field("h2")), 0);
    EXPECT_EQ(MakeRootBoard("Kf7 kh8 Ba1 ph5", 7)->TestBlackPawnOnFileAbove(Field("h2")), 0);
    EXPECT_EQ(MakeRootBoard("Kf7 kh8 Ra1 Ph4 ph5", 7)->TestBlackPawnOnFileAbove(Field("h2")), 0);
    // The rook only stands in for the capture: the taken pawn still counts for Black, so the
    // mate Ra8 (five against five) fails the material test of the forcing moves.
    EXPECT_EQ(MakeRootBoard("Kh1 Rd1 kg8 pa5 pb2 pf7 pg7 ph7", 7)->TestBlackPawnOnFileAbove(Field("a2")), 0);
}

TEST(WinningCaptures, GainAndSafety)
{
    EXPECT_TRUE(MakeBoard("Ka1 kh8 Qd1 rd5")->HasWhiteWinningCapture());
    EXPECT_FALSE(MakeBoard("Ka1 kh8 Qd1 rd5 pe6")->HasWhiteWinningCapture());
    EXPECT_TRUE(MakeBoard("Ka1 kh8 Pe4 rd5 pe6")->HasWhiteWinningCapture());
    EXPECT_TRUE(MakeRootBoard("Ka1 kh8 Rd1 nd5", 5)->HasWhiteSafeCapture(255));
    EXPECT_FALSE(MakeRootBoard("Ka1 kh8 Rd1 nd5 pe6", 5)->HasWhiteSafeCapture(255));
    TSmallFieldSet set;
    set.Add(Field("d5"));
    EXPECT_EQ(MakeBoard("Ka1 kh8 Rd1 nd5")->ClassifySafeWhiteCapturesInSet(set), 1);
    set.Add(Field("a5"));
    EXPECT_EQ(MakeBoard("Kb1 kh8 Rd1 nd5 na5 Ra2")->ClassifySafeWhiteCapturesInSet(set), 2);
}

TEST(SliderPins, BlackNonPawnFigures)
{
    struct TCase {
        const char* position;
        const char* slider;
        const char* expected; // "" for none
    };
    const TCase cases[] = {
        {"Ka1 ke8 Bb5 nd7", "b5", "d7"},
        {"Ka1 ke8 Rb5 nd7", "b5", ""}, // a rook on the diagonal
        {"Ka1 ke8 Be1 ne5", "e1", ""}, // a bishop on the file
        {"Ka1 ke8 Bb5 pd7", "b5", ""}, // a pawn is not reported
        {"Ka1 ke8 Bb5 nc6 nd7", "b5", ""},
        {"Ka1 ke8 Re1 re5", "e1", ""},
        {"Ka1 ke8 Re1 ne5", "e1", "e5"},
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.position);
        const uint8_t expected = *c.expected ? Field(c.expected) : 0;
        EXPECT_EQ(board->FindBlackFigurePinnedBySlider(Field(c.slider)), expected) << c.position;
        EXPECT_EQ(board->DoesWhiteSliderPinBlackNonPawn(Field(c.slider)), expected != 0) << c.position;
    }
}

TEST(MoveItems, UnpackLeavesTheItem)
{
    const TMoveScoreItem item{TMove{12, 28, 0, 7}, 42};
    TFieldScorePair pair{};
    EXPECT_EQ(&UnpackMoveScoreItem(pair, item), &pair);
    EXPECT_EQ(pair.m_cField, 12);
    EXPECT_EQ(pair.m_cScore, 42);
    EXPECT_EQ(item.m_Move.m_cTo, 28);
}

TEST(BlackReplies, SingleReply)
{
    TMove reply{};
    auto single = MakeRootBoard("Kf6 kh8 Qe8", 6);
    ASSERT_TRUE(single->FindBlackSingleReply(&reply));
    EXPECT_EQ(reply.m_cTo, Field("h7"));
    EXPECT_FALSE(MakeRootBoard("Kf6 kh8 Qg7", 6)->FindBlackSingleReply(&reply)); // mated
    EXPECT_FALSE(MakeRootBoard("Ka1 kh8 pa7 pb7", 6)->FindBlackSingleReply(&reply));
    // Two saving replies: false, and the reply given is the first of them, not the second.
    reply = TMove{};
    EXPECT_FALSE(MakeRootBoard("Ka1 Qb1 kh8 pg7 ph7 pa6 pc6", 6)->FindBlackSingleReply(&reply));
    EXPECT_EQ(reply.m_cFrom, Field("a6"));
    EXPECT_EQ(reply.m_cTo, Field("a5"));
}

TEST(BlockedFigures, UnblockingMove)
{
    // A bishop on c8 shut in by pawns on b7 and d7.
    auto board = MakeRootBoard("Ka1 kh8 bc8 pb7 pd7 pe6", 6);
    TAnalysisContext& c = *board->m_pAnalysisContext;
    c.m_Heuristics.m_cBlockedFigureCount = 1;
    c.m_Heuristics.m_cBlockedFigureFields[0] = Field("c8");
    c.m_Heuristics.m_bUseBoardBlockedFigures = 0;
    // d7 steps off: the diagonal on through e6 holds a black pawn (1); b7 steps off onto an open
    // diagonal (2).
    EXPECT_EQ(board->CheckBlockedFiguresAfterMove(Field("d7"), Field("d6")), 1);
    EXPECT_EQ(board->CheckBlockedFiguresAfterMove(Field("b7"), Field("b6")), 2);
    // The blocked figure's own move never counts; a move far away does not unblock.
    EXPECT_EQ(board->CheckBlockedFiguresAfterMove(Field("c8"), Field("b7")), 0);
    EXPECT_EQ(board->CheckBlockedFiguresAfterMove(Field("h8"), Field("g8")), 0);
    // A bishop with two open diagonals is not shut in any more.
    auto open = MakeRootBoard("Ka1 kh8 bd4", 6);
    TAnalysisContext& o = *open->m_pAnalysisContext;
    o.m_Heuristics.m_cBlockedFigureCount = 1;
    o.m_Heuristics.m_cBlockedFigureFields[0] = Field("d4");
    EXPECT_EQ(open->CheckBlockedFiguresAfterMove(Field("e5"), Field("e4")), 0);
}

TEST(BlackReplies, PawnLossTestsDiffer)
{
    // e6-e5 leaves the pawn en prise to d4: a safe move for the full test (pawns are not judged
    // by loss there), not for the reduced test.
    auto board = MakeRootBoard("Ka1 kh8 pe6 Pd4", 6);
    EXPECT_TRUE(board->HasSafeBlackFigureMove(Field("e6"), false));
    EXPECT_FALSE(board->HasSafeBlackFigureMoveNoHangingTest(Field("e6"), false));
}

TEST(ForcingMoves, MatingMoveAfterABlackPass)
{
    auto board = MakeRootBoard("Kf6 kh8 Qa7", 6);
    ASSERT_TRUE(board->HasWhiteMatingMoveAfterBlackPass());
    const TMove mate = board->m_pAnalysisContext->m_Analysis.m_MatingMove;
    EXPECT_EQ(mate.m_cFrom, Field("a7"));
    EXPECT_TRUE(mate.m_cTo == Field("g7") || mate.m_cTo == Field("a8") || mate.m_cTo == Field("h7"));
    EXPECT_FALSE(MakeRootBoard("Ka1 kh8 Qa7", 6)->HasWhiteMatingMoveAfterBlackPass());
}

TEST(WinningCaptures, MoveAgainstField)
{
    auto board = MakeRootBoard("Ka1 kh8 Rd1 nd5", 5);
    const TMove capture{Field("d1"), Field("d5"), 0, 0};
    EXPECT_TRUE(board->TestWhiteMoveAgainstField(Field("h5"), capture));
    EXPECT_FALSE(board->TestWhiteMoveAgainstField(Field("a3"), capture));
    // The capturer is taken back: the field is not held.
    auto defended = MakeRootBoard("Ka1 kh8 Rd1 nd5 pe6", 5);
    EXPECT_FALSE(defended->TestWhiteMoveAgainstField(Field("h5"), capture));
}

TEST(SharedControl, FieldsHeldByOneFigureOnly)
{
    // The black rook on a8 and the White rook on h1 both control a1 and h8; the black rook is
    // Black's only guard of each.
    auto board = MakeBoard("Kc3 ke5 ra8 Rh1");
    TSmallFieldSet others;
    std::map<uint8_t, TSmallFieldSet> shared;
    EXPECT_FALSE(board->CollectSharedControlFields(Field("a8"), others, shared));
    others.Add(Field("h1"));
    ASSERT_TRUE(board->CollectSharedControlFields(Field("a8"), others, shared));
    ASSERT_EQ(shared.count(Field("h1")), 1u);
    EXPECT_TRUE(shared[Field("h1")].Contains(Field("a1")));
    EXPECT_TRUE(shared[Field("h1")].Contains(Field("h8")));
    // Two White rooks on a1 and h2 share a2 and h1, but both attack them: nothing is kept.
    auto white = MakeBoard("Kd4 kh8 Ra1 Rh2");
    TSmallFieldSet rook;
    rook.Add(Field("h2"));
    std::map<uint8_t, TSmallFieldSet> none;
    EXPECT_FALSE(white->CollectSharedControlFields(Field("a1"), rook, none));
    // A figure that controls the first figure's field clears the map.
    auto guarded = MakeBoard("Kc3 ke5 ra8 Rh8");
    TSmallFieldSet other;
    other.Add(Field("h8"));
    EXPECT_TRUE(guarded->CollectSharedControlFields(Field("a8"), other, shared));
    EXPECT_TRUE(shared.empty());
}

TEST(BlackMobility, RookLineNeighbours)
{
    // From e4, the step to the right left out: e5 holds a White rook (counted), d4 and e3 are
    // empty with an empty field behind (counted); a black figure behind d4 takes it away.
    const uint16_t right = 0x0001;
    EXPECT_EQ(MakeBoard("Ka1 kh8 Re5")->CountRookLineNeighbours(Field("e4"), right), 3);
    EXPECT_EQ(MakeBoard("Ka1 kh8 Re5 pc4")->CountRookLineNeighbours(Field("e4"), right), 2);
    // A black figure on the neighbour itself never counts; the edge behind a neighbour neither.
    EXPECT_EQ(MakeBoard("Ka1 kh8 Re5 pd4")->CountRookLineNeighbours(Field("e4"), right), 2);
    EXPECT_EQ(MakeBoard("Ka1 kh8")->CountRookLineNeighbours(Field("b1"), right), 1);
}

TEST(BlackMobility, EnPassantCaptureDoesNotHang)
{
    // d4xe3 e.p. took a pawn as good as itself: the knight's attack on e3 does not make it hang;
    // the same pawn stepping to e3 does hang.
    auto before = MakeBoard("Ka1 kh8 pd4 Pe4 Nc2");
    auto after = MakeBoard("Ka1 kh8 pe3 Nc2");
    after->m_pPrevious = before.get();
    after->m_LastMove = TMove{Field("d4"), Field("e3"), 0, 0};
    EXPECT_FALSE(after->IsLastMovedFigureHanging());
    auto stepBefore = MakeBoard("Ka1 kh8 pe4 Nc2");
    auto step = MakeBoard("Ka1 kh8 pe3 Nc2");
    step->m_pPrevious = stepBefore.get();
    step->m_LastMove = TMove{Field("e4"), Field("e3"), 0, 0};
    EXPECT_TRUE(step->IsLastMovedFigureHanging());
}

TEST(BlackMobility, LineNeighboursCountAMarkedQueenAsAQueen)
{
    // e5 holds a White queen, covered by the king on f6: a queen counts at once, marked or not.
    const uint16_t right = 0x0001;
    for (const uint8_t queen : {WHITE_QUEEN, uint8_t(WHITE_QUEEN | FIGURE_BLOCKED)}) {
        auto board = MakeBoard("Kf6 kh8 Qe5");
        board->m_cFields[Field("e5")] = queen;
        EXPECT_EQ(board->CountRookLineNeighbours(Field("e4"), right), 3) << int(queen);
        auto plain = MakeBoard("Kf6 kh8 Qe5");
        EXPECT_EQ(board->CountQueenLineNeighbours(Field("e4"), right), plain->CountQueenLineNeighbours(Field("e4"), right)) << int(queen);
    }
}
