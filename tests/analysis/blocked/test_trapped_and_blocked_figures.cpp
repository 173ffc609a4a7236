// Figures shut in by pawns, slider lines through one figure, pawn geometry, the black king's
// surroundings, blocked black pawns and the pawn-race predicates, on small hand-made positions.
#include "board/special_heuristic_bits.h"
#include "common/board_setup.h"
#include "common/search_boards.h"
#include "global_register/global_register.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct TFieldCase {
    const char* m_pBoard;
    const char* m_pField;
    bool m_bExpected;
};

TEST(TrappedWhiteFigures, KnightBishopAndQueen)
{
    // Knight a1: both jump fields hold White pawns stuck behind black pawns.
    EXPECT_TRUE(MakeRootBoard("Na1 Pb3 pb4 Pc2 pc3 Kh1 kh8", 7)->IsWhiteKnightTrapped(Field("a1")));
    EXPECT_FALSE(MakeRootBoard("Na1 Pb3 pb4 Pc2 Kh1 kh8", 7)->IsWhiteKnightTrapped(Field("a1")));
    // Bishop c1 behind its blocked pawns b2 and d2.
    EXPECT_TRUE(MakeRootBoard("Bc1 Pb2 pb3 Pd2 pd3 Kh1 kh8", 7)->IsWhiteBishopTrapped(Field("c1")));
    EXPECT_FALSE(MakeRootBoard("Bc1 Pb2 pb3 Pd2 Kh1 kh8", 7)->IsWhiteBishopTrapped(Field("c1")));
    EXPECT_FALSE(MakeRootBoard("Bd4 Kh1 kh8", 7)->IsWhiteBishopTrapped(Field("d4")));
    // Queen a1: a2 and b2 are taken by pawns, b1 by the pawn c2 with the knight standing there.
    EXPECT_TRUE(MakeRootBoard("Qa1 Nb1 Pa2 pa3 Pb2 pb3 pc2 Kh1 kh8", 7)->AreAllLinesFromFieldClosed(Field("a1")));
    EXPECT_FALSE(MakeRootBoard("Qa1 Pa2 pa3 Pb2 pb3 pc2 Kh1 kh8", 7)->AreAllLinesFromFieldClosed(Field("a1")));
    EXPECT_FALSE(MakeRootBoard("Qd4 Kh1 kh8", 7)->AreAllLinesFromFieldClosed(Field("d4")));
}

TEST(TrappedWhiteFigures, SliderAimsThroughOneFigure)
{
    const TFieldCase cases[] = {
        {"Ra1 na4 ka8 Kh1", "a1", true},   // a knight cannot leave along the file
        {"Ra1 ra4 ka8 Kh1", "a1", false},  // a rook can
        {"Bb2 kh8 Kh1", "b2", false},      // a direct check has no figure between
        {"Ba1 Nb2 kh8 Kg1", "a1", true},   // a battery behind its own knight
        {"Ba1 Nb2 pd4 kh8 Kg1", "a1", false}, // two figures between
        {"Na1 nb2 kh8 Kg1", "a1", false},  // no slider
    };
    for (const TFieldCase& c : cases)
        EXPECT_EQ(MakeRootBoard(c.m_pBoard, 7)->DoesWhiteSliderAimThroughOneFigure(Field(c.m_pField)), c.m_bExpected) << c.m_pBoard;
}

TEST(PawnFields, WhitePawnReachAndBlockFields)
{
    // The fields of a target position: the pawn of e2 has left its field there.
    const auto board = MakeRootBoard("nd5 ne4 Kh1 kh8", 7);
    const uint8_t* f = board->m_cFields;
    EXPECT_TRUE(CanWhitePawnReachField(f, 4, 1, Field("e2")));
    EXPECT_TRUE(CanWhitePawnReachField(f, 4, 1, Field("e3")));
    EXPECT_TRUE(CanWhitePawnReachField(f, 4, 1, Field("d3"))); // attacked, though never entered
    EXPECT_FALSE(CanWhitePawnReachField(f, 4, 1, Field("e1")));
    EXPECT_FALSE(CanWhitePawnReachField(f, 4, 1, Field("e5"))); // the knight e4 is in the way
    EXPECT_TRUE(CanWhitePawnReachField(f, 3, 1, Field("d4")));
    // A White pawn with a black figure in front and one diagonally in front can still take.
    EXPECT_FALSE(MakeRootBoard("Pe4 pe5 nd5 Kh1 kh8", 7)->TestWhitePawnBlockField(4, 3));
    EXPECT_TRUE(MakeRootBoard("Pe4 pe5 Kh1 kh8", 7)->TestWhitePawnBlockField(4, 3));
    // A field a black pawn may take on; never on the 7th and 8th ranks.
    EXPECT_TRUE(MakeRootBoard("pd5 Kh1 kh8", 7)->TestWhitePawnBlockField(4, 3));
    EXPECT_FALSE(MakeRootBoard("pd5 Kh1 kh8", 7)->TestWhitePawnBlockField(5, 3));
    // A field that holds a black figure above the plain pawn is never such a field, a blocked
    // black pawn's included.
    auto blocked = MakeRootBoard("pd5 pe4 Kh1 kh8", 7);
    EXPECT_TRUE(blocked->TestWhitePawnBlockField(4, 3));
    blocked->m_cFields[Field("e4")] = BLACK_BLOCKED_PAWN;
    EXPECT_FALSE(blocked->TestWhitePawnBlockField(4, 3));
    EXPECT_TRUE(MakeRootBoard("Nc4 Kh1 kh8", 7)->IsFieldAttackedByWhiteExceptKing(3, 5));
    EXPECT_FALSE(MakeRootBoard("Kh1 kh8", 7)->IsFieldAttackedByWhiteExceptKing(6, 1)); // the king does not count
}

TEST(BlackKingSurroundings, EdgeSideWallsAndOpposition)
{
    const struct {
        const char* m_pBoard;
        uint8_t m_cSide;
    } sides[] = {{"ka1 Kh8", 255}, {"kb2 Kh8", 255}, {"ka4 Kh8", 1}, {"kg5 Ka1", 3}, {"kd1 Ka8", 0}, {"kd7 Ka1", 2}, {"kd5 Ka1", 255}};
    for (const auto& c : sides)
        EXPECT_EQ(MakeRootBoard(c.m_pBoard, 7)->GetBlackKingEdgeSide(), c.m_cSide) << c.m_pBoard;
    EXPECT_TRUE(MakeRootBoard("ka8 pa7 pb7 nb8 Kh1", 7)->IsBlackKingWalledIn());
    EXPECT_FALSE(MakeRootBoard("ka8 pa7 pb7 Kh1", 7)->IsBlackKingWalledIn());
    EXPECT_TRUE(MakeRootBoard("ka8 Kh1", 7)->HasFewBlackFiguresAroundBlackKing());
    EXPECT_EQ(MakeRootBoard("ke8 Ke6", 7)->CountWhiteKingMovesToOpposition(), 0);
    EXPECT_EQ(MakeRootBoard("ke8 Ke4", 7)->CountWhiteKingMovesToOpposition(), 2);
    EXPECT_EQ(MakeRootBoard("kh8 rg1 ra7 Kf6", 7)->CountWhiteKingMovesToOpposition(), 255);
    // An edge field covered by a knight and a rook is not the knight's alone.
    EXPECT_TRUE(MakeRootBoard("ka8 nc3 Kh1", 7)->IsEdgeFieldGuardedOnlyByBlackKnight(Field("b1")));
    EXPECT_FALSE(MakeRootBoard("ka8 nc3 rh1 Kh3", 7)->IsEdgeFieldGuardedOnlyByBlackKnight(Field("b1")));
    EXPECT_TRUE(MakeRootBoard("kh7 Qf7 Pg7 Kg5", 7)->IsQueenAndPawnCornerMatePattern());
    EXPECT_TRUE(MakeRootBoard("ka7 Qc7 Pb7 Kb5", 7)->IsQueenAndPawnCornerMatePattern());
    EXPECT_FALSE(MakeRootBoard("kh7 Qf7 Pg7 Kc2", 7)->IsQueenAndPawnCornerMatePattern());
}

TEST(BlockedFigureTests, BlackPawnPathAndHeuristicOff)
{
    EXPECT_FALSE(MakeRootBoard("pa3 Kh1 kh8", 7)->IsBlackPawnPathBlocked(Field("a3"), true));
    EXPECT_TRUE(MakeRootBoard("pa3 Pa2 Kh1 kh8", 7)->IsBlackPawnPathBlocked(Field("a3"), true));
    // A capture target on b2 opens the way again.
    EXPECT_FALSE(MakeRootBoard("pa3 Pa2 Nb2 Kh1 kh8", 7)->IsBlackPawnPathBlocked(Field("a3"), true));
    EXPECT_FALSE(MakeRootBoard("Na3 Kh1 kh8", 7)->IsBlackPawnPathBlocked(Field("a3"), true));
    const auto board = MakeRootBoard("ka8 bc8 Kh1", 7);
    board->m_cBlockedFigures[0] = Field("c8");
    board->m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount = 1;
    board->m_LastMove = TMove{Field("d7"), Field("c8"), 0, 0};
    board->m_nSpecialHeuristics = 0;
    EXPECT_FALSE(board->IsLastMoveToBlockedFigureField());
    board->m_nSpecialHeuristics = SH_DONTLETFIGUREUNBLOCK;
    EXPECT_TRUE(board->IsLastMoveToBlockedFigureField());
}

TEST(BlockedFigureTests, BishopReleasedThroughVacatedField)
{
    // White's figure has left b7: the blocked bishop c8 may go b7 (one field from home), a6 beyond.
    const auto board = MakeRootBoard("ka8 bc8 pd7 Kh1", 6);
    TAnalysisContext& c = *board->m_pAnalysisContext;
    board->m_cBlockedFigures[0] = Field("c8");
    c.m_Heuristics.m_cBlockedFigureCount = 1;
    c.m_Heuristics.m_cBlockedFigureFields[0] = Field("c8");
    board->m_LastMove = TMove{Field("b7"), Field("b1"), 0, 0};
    c.m_Heuristics.m_bUseBoardBlockedFigures = 1;
    EXPECT_TRUE(board->IsBlockedFigureReleasedByLastMove(0, 0xFF));
    c.m_Heuristics.m_bUseBoardBlockedFigures = 0;
    EXPECT_TRUE(board->IsBlockedFigureReleasedByLastMove(0, 0xFF));
    // With a6 held by Black only b7 is free; from b7 the bishop's cross fields decide (a8 holds
    // the king, c6 is free).
    const auto held = MakeRootBoard("ka8 bc8 pa6 pd7 Kh1", 6);
    TAnalysisContext& h = *held->m_pAnalysisContext;
    held->m_cBlockedFigures[0] = Field("c8");
    h.m_Heuristics.m_cBlockedFigureCount = 1;
    h.m_Heuristics.m_cBlockedFigureFields[0] = Field("c8");
    h.m_Heuristics.m_bUseBoardBlockedFigures = 1;
    held->m_LastMove = TMove{Field("b7"), Field("b1"), 0, 0};
    EXPECT_EQ(held->IsBlockedFigureReleasedByLastMove(0, 0xFF),
              held->CanBlockedFigureLeaveZoneFromField(Field("c8"), Field("b7"), BLACK_BISHOP, -1, -1));
}

TEST(BlockedFigureTests, LastMoveFromTheFigureFieldTestsNoOtherInitialField)
{
    // The second blocked figure's initial field e6 lies on the bishop's open diagonal; it is
    // asked only when the last move did not start on the bishop's own field.
    const auto board = MakeRootBoard("ka8 bc8 Kh1", 6);
    TAnalysisContext& c = *board->m_pAnalysisContext;
    board->m_cBlockedFigures[0] = Field("c8");
    board->m_cBlockedFigures[1] = Field("e6");
    c.m_Heuristics.m_cBlockedFigureCount = 2;
    c.m_Heuristics.m_cBlockedFigureFields[0] = Field("c8");
    c.m_Heuristics.m_cBlockedFigureFields[1] = Field("e6");
    c.m_Heuristics.m_bUseBoardBlockedFigures = 0;
    board->m_LastMove = TMove{Field("h2"), Field("h1"), 0, 0};
    EXPECT_TRUE(board->IsBlockedFigureReleasedByLastMove(0, 1));
    board->m_LastMove = TMove{Field("c8"), Field("h1"), 0, 0};
    EXPECT_FALSE(board->IsBlockedFigureReleasedByLastMove(0, 1));
}

TEST(PawnRaces, GuardsRunnersAndRunaways)
{
    EXPECT_EQ(MakeRootBoard("Pb7 kd8 Kh1", 7)->FindSingleGuardOfWhitePromotionField(), 0);
    EXPECT_EQ(MakeRootBoard("Pb7 rh8 ka1 Kh3", 7)->FindSingleGuardOfWhitePromotionField(), Field("h8"));
    EXPECT_EQ(MakeRootBoard("Pb7 rh8 rg8 ka1 Kh3", 7)->FindSingleGuardOfWhitePromotionField(), NO_FIELD);
    {
        auto board = MakeRootBoard("Pa5 nh8 kh1 Kc3", 7);
        EXPECT_FALSE(IsWhitePawnRunner(*board, 0, 4)); // any black piece but a lone bishop
        auto alone = MakeRootBoard("Pa5 kh1 Kc3", 7);
        EXPECT_TRUE(IsWhitePawnRunner(*alone, 0, 4)); // the black king is out of the square
        auto near = MakeRootBoard("Pa5 kc6 Kh1", 7);
        EXPECT_FALSE(IsWhitePawnRunner(*near, 0, 4));
        // Black in check along the 5th rank: the fields behind the king are no way to the h-file.
        auto boxed = MakeRootBoard("Ph3 Ra4 Ra5 Ra6 Kh1 ke5", 6);
        ASSERT_NE(boxed, nullptr);
        ASSERT_EQ(boxed->m_cBlackKingCheck, Field("a5"));
        EXPECT_TRUE(IsWhitePawnRunner(*boxed, 7, 2));
    }
    EXPECT_EQ(FindRunawayBlackPawn(*MakeRootBoard("pd3 Qd2 Kh8 ka8", 7)), NO_FIELD);
    EXPECT_TRUE(MakeRootBoard("qa8 pb2 ka1 Kh8", 7)->CanBlackFigureCaptureSeventhRankPawn(Field("a8")) == false);
    EXPECT_TRUE(MakeRootBoard("qa8 Pc7 kh2 Kh6", 7)->CanBlackFigureCaptureSeventhRankPawn(Field("a8")) == false);
    EXPECT_TRUE(MakeRootBoard("qa7 Pc7 kh2 Kh5", 7)->CanBlackFigureCaptureSeventhRankPawn(Field("a7")));
    EXPECT_TRUE(MakeRootBoard("nb5 Pc7 kh2 Kh5", 7)->CanBlackFigureCaptureSeventhRankPawn(Field("b5")));
    EXPECT_TRUE(IsFileBelowFieldFreeOfWhiteControl(*MakeRootBoard("pa4 ka8 Kh8", 7), Field("a4")));
    EXPECT_FALSE(IsFileBelowFieldFreeOfWhiteControl(*MakeRootBoard("pa4 Rh2 ka8 Kh8", 7), Field("a4")));
    // The rook is the only guard of a1: leaving the first rank gives the pawn a2 away.
    auto board = MakeRootBoard("pa2 Rh1 ke8 Kc3", 7);
    EXPECT_FALSE(DoesMoveKeepBlackPromotionFieldsGuarded(*board, Field("h1"), Field("h7")));
    EXPECT_TRUE(DoesMoveKeepBlackPromotionFieldsGuarded(*board, Field("h1"), Field("b1")));
    EXPECT_TRUE(DoesMoveKeepBlackPromotionFieldsGuarded(*board, Field("h1"), Field("h8"))); // a check instead
}

TEST(SingleQueenMate, NeedsOneQueenAndEightPlies)
{
    // Black's pieces all walled in behind pawns and the White pawns blocked: the position type.
    const char* text = "ka8 rb8 na7 pa6 pb7 Pa5 Qh1 Kh3";
    EXPECT_FALSE(MakeRootBoard(text, 7)->IsSingleQueenMatePosition(false));
    EXPECT_FALSE(MakeRootBoard("ka8 rb8 na7 pa6 pb7 Pa5 Qh1 Qh2 Kh3", 9)->IsSingleQueenMatePosition(false));
    auto board = MakeRootBoard(text, 9);
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
    board->IsSingleQueenMatePosition(true);
    board->IsSingleQueenMatePosition(false);
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0);
}

} // namespace

namespace {

TEST(BlockadePredicates, ReducedPositionWithoutFarPawns)
{
    // The pawn a3 is far from the black king and goes; g7 stays. Without precalculated data for
    // the reduced material the answer is false and the node flag is cleared.
    auto board = MakeRootBoard("Qd1 Kc1 kh8 pg7 pa3", 9);
    board->m_shNodeFlags = NODE_FLAG_GLOBAL_REGISTER;
    EXPECT_FALSE(board->TestBlackPawnWithoutWhitePawns());
    EXPECT_EQ(board->m_cFields[Field("a3")], 0);
    EXPECT_EQ(board->m_cFields[Field("g7")], BLACK_PAWN);
    EXPECT_EQ(board->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER, 0);
    // White pawns on the board: nothing is touched.
    auto pawns = MakeRootBoard("Qd1 Kc1 Pb2 kh8 pa3", 9);
    EXPECT_FALSE(pawns->TestBlackPawnWithoutWhitePawns());
    EXPECT_EQ(pawns->m_cFields[Field("a3")], BLACK_PAWN);
}

TEST(BlockadePredicates, FarPawnKeptBySliderBehindIt)
{
    // A far pawn on a line with a king stays when the first man beyond it, seen from that king,
    // is a slider of the other side on that line, whatever stands between the king and the pawn.
    const struct {
        const char* position;
        bool bStays;
    } cases[] = {
        {"Kc1 Bb2 kh8 nf6 pd4", true},       // f6 between h8 and d4, White bishop behind
        {"Kc1 Bb2 kh8 pd4", true},
        {"Kc1 Nb2 Re1 kh8 pd4", false},      // a knight behind: no slider
        {"Ka1 Nb2 Re1 kh8 bf6 pd4", true},   // b2 between a1 and d4, black bishop behind
        {"Kc1 Re1 kh8 ra5 pa3", false},      // a file, not the White king's line
        {"Ka1 Nb2 Re1 kh8 rf6 pd4", false},  // a rook on a diagonal
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.position, 9);
        const uint8_t pawn = Field(strrchr(c.position, 'p') + 1);
        EXPECT_FALSE(board->TestBlackPawnWithoutWhitePawns()) << c.position;
        EXPECT_EQ(board->m_cFields[pawn] == BLACK_PAWN, c.bStays) << c.position;
    }
}

TEST(BlockadePredicates, FewMenAskTheRegisterWithoutSingleQueenRules)
{
    // With at most five men besides the kings left, the single-queen rules (no White queen, a
    // capture on a locked field, a quiet last move) do not end the test: the register is asked.
    // The reduced material has a register here (one without data: the castling right h1 keeps
    // it from being read), so node flag 0x800 shows whether it was asked.
    const struct {
        const char* m_pBoard;
        std::vector<const char*> m_Moves;
        const char* m_pLocked;
        const char* m_pLoose;
        uint32_t m_nHeuristics;
    } cases[] = {
        {"Ke1 Rh1 Bc1 Nb1 kh8 pg7 pa4", {"b1c3"}, nullptr, nullptr, SH_SINGLEQUEENMATE}, // no White queen
        {"Ke1 Rh1 Qc1 Nb1 nc3 kh8 pg7 pa4", {"b1c3"}, "c3", nullptr, SH_SINGLEQUEENMATE}, // took on a locked field
        {"Ke1 Rh1 Qc1 Nb1 Pd2 kh8 pg7 pe4 pa4", {"d2d4", "e4d3"}, "d4", nullptr, SH_SINGLEQUEENMATE}, // en passant
        // Without the heuristic, after a quiet move.
        {"Ke1 Rh1 Qc1 Nb1 kh8 pg7 pa4", {"b1c3"}, nullptr, nullptr, 0},
        {"Ke1 Rh1 Qc1 Nb1 kh8 ph7 pg7 pa4", {"b1c3"}, nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_pBoard);
        auto root = MakeRootBoard(c.m_pBoard, 9);
        ASSERT_TRUE(root);
        TChessboard* node = root.get();
        for (const char* text : c.m_Moves) {
            TChessboard* next = node->CopyToNextSlot();
            TMove move{Field(text), Field(text + 2), 0, 0};
            ASSERT_TRUE(node->IsWhiteToMove() ? next->MakeWhiteMove(move) : next->MakeBlackMove<false>(move) > 0) << text;
            node = next;
        }
        node->m_nSpecialHeuristics = (node->m_nSpecialHeuristics & ~SH_SINGLEQUEENMATE) | c.m_nHeuristics;
        THeuristicParameters& h = root->m_pAnalysisContext->m_Heuristics;
        h.m_SingleQueenMateWhiteFields.Clear();
        h.m_SingleQueenMateBlackPawnFields.Clear();
        if (c.m_pLocked)
            h.m_SingleQueenMateWhiteFields.Add(Field(c.m_pLocked));
        if (c.m_pLoose)
            h.m_SingleQueenMateBlackPawnFields.Add(Field(c.m_pLoose));

        // The reduced position, by a first run without a register, gives the register's key.
        TGlobalRegisterContainer* saved = g_pGlobalRegisterContainer;
        g_pGlobalRegisterContainer = nullptr;
        TChessboard reduced;
        std::memcpy(static_cast<void*>(&reduced), node, sizeof reduced);
        EXPECT_FALSE(reduced.TestBlackPawnWithoutWhitePawns());
        EXPECT_EQ(reduced.m_cFields[Field("a4")], 0);
        TFieldSet fixed, second;
        TGlobalRegisterContainer container;
        TGlobalRegister reg;
        container.m_mapRegisters[reduced.GetRegisterKey(fixed, second)] = &reg;
        container.m_mapUse[&reg] = TRegisterUse{};
        g_pGlobalRegisterContainer = &container;

        TChessboard copy;
        std::memcpy(static_cast<void*>(&copy), node, sizeof copy);
        copy.m_shNodeFlags = 0;
        EXPECT_FALSE(copy.TestBlackPawnWithoutWhitePawns());
        EXPECT_TRUE(copy.m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER)
            << (c.m_pLocked ? " locked " : "") << (c.m_pLocked ? c.m_pLocked : "") << (c.m_pLoose ? " loose" : "");
        EXPECT_EQ(container.m_mapUse[&reg].m_nUseCount, 0) << "released";

        g_pGlobalRegisterContainer = saved;
        container.m_mapUse.clear();
        container.m_mapRegisters.clear();
    }
}

TEST(BlockadePredicates, MatingMoveGuards)
{
    // The guards of the black king's free neighbours after the White move, and whether each
    // neighbour ends with a single guard of its own.
    const struct {
        const char* m_pBoard;
        const char* m_pMove;
        const char* m_pGuards;
        bool m_bResult;
    } cases[] = {
        {"Kb6 Rc1 ka8", "c1c8", "b6 c8", true},  // a7, b7 by the king, b8 by the rook
        {"Kb6 Qc1 ka8", "c1c8", "b6 c8", false}, // b7 is held by both, named already
        {"Kc6 Rc1 ka8", "c1b1", "b1 c6", false}, // a7 is free; b7 gets the king in the second pass
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.m_pBoard, 9);
        ASSERT_TRUE(board) << c.m_pBoard;
        TSmallFieldSet guards;
        guards.Clear();
        const TMove move{Field(c.m_pMove), Field(c.m_pMove + 2), 0, 0};
        EXPECT_EQ(board->AddMatingMoveFields(guards, move), c.m_bResult) << c.m_pBoard << " " << c.m_pMove;
        std::string text;
        for (int i = 0; i < guards.m_cCount; ++i)
            text += std::string(i ? " " : "") + static_cast<char>('a' + FileOf(guards.m_cFields[i])) +
                    static_cast<char>('1' + RankOf(guards.m_cFields[i]));
        EXPECT_EQ(text, c.m_pGuards) << c.m_pBoard << " " << c.m_pMove;
    }
}

TEST(BlockadePredicates, StalemateAndPawnSupport)
{
    // A lone black king: every White move is tried; Qb6 stalemates the king a8.
    EXPECT_TRUE(MakeRootBoard("ka8 Qc6 Kh1", 7)->CanWhiteStalemateBlack());
    EXPECT_FALSE(MakeRootBoard("ke5 Qa1 Kh1", 7)->CanWhiteStalemateBlack());
    // The White king without a black pawn above it keeps the White figures unblocked.
    EXPECT_FALSE(MakeRootBoard("Kd4 Bc3 pc4 pb5 kh8", 7)->AreWhiteFiguresBlockedByBlackPawns());
    EXPECT_TRUE(MakeRootBoard("Kd4 pd5 Bc3 pc4 nb6 kh8", 7)->AreWhiteFiguresBlockedByBlackPawns());
    EXPECT_TRUE(MakeRootBoard("Pe4 ke8 Kh1", 7)->IsWhitePawnBelowFieldUnflanked(4, 4));
    EXPECT_FALSE(MakeRootBoard("Pe4 Pd4 ke8 Kh1", 7)->IsWhitePawnBelowFieldUnflanked(4, 4));
    EXPECT_EQ(MakeRootBoard("Pd3 Pf3 ke8 Kh1", 7)->GetPawnGuardField(4, 3, TSmallFieldSet{}), Field("d3"));
}

} // namespace

namespace {

TEST(HeavyFigureApproaches, LinesAndDiagonals)
{
    EXPECT_EQ(MakeRootBoard("ke8 Qb5 Kh1", 7)->CountWhiteHeavyFigureApproaches(), 1);
    EXPECT_EQ(MakeRootBoard("ke8 Ra7 nb7 Kh1", 7)->CountWhiteHeavyFigureApproaches(), 1); // b7 is not looked at
    EXPECT_EQ(MakeRootBoard("ke8 Ra7 nc7 Kh1", 7)->CountWhiteHeavyFigureApproaches(), 0);
    EXPECT_EQ(MakeRootBoard("ke8 Bb5 Kh1", 7)->CountWhiteHeavyFigureApproaches(), 0);
    // The only White capturer is a pawn: not held, the flag 0, the pawn listed.
    auto board = MakeRootBoard("ne5 ka8 Pd4 Kh1", 7);
    uint8_t single = 7;
    TSmallFieldSet capturers;
    capturers.Clear();
    EXPECT_FALSE(board->IsFieldHeldAgainstWhite(4, 4, 0, 0, single, capturers));
    EXPECT_EQ(single, 0);
    EXPECT_TRUE(capturers.Contains(Field("d4")));
}

TEST(BishopReach, UnreachableFieldStaysOpen)
{
    // The bishop a1 is walled in by its own pawn b2: no chain of bishop moves reaches it.
    auto board = MakeRootBoard("ba1 pb2 ka8 Kh8", 7);
    uint8_t map[64];
    std::memset(map, 0xFF, sizeof map);
    map[Field("e5")] = 0;
    TFieldSet frontier;
    frontier.Clear();
    frontier.Add(Field("e5"));
    EXPECT_EQ(board->SpreadBlackBishopReach(map, frontier, Field("a1")), 0);
    EXPECT_EQ(frontier.m_cCount, 0);
    EXPECT_EQ(map[Field("a1")], 0xFF);
    EXPECT_EQ(map[Field("c3")], 1);
    // Free: a1 lies on a diagonal of e5 (one move), a3 is two moves away.
    auto free = MakeRootBoard("ba1 ka8 Kh8", 7);
    std::memset(map, 0xFF, sizeof map);
    map[Field("e5")] = 0;
    frontier.Clear();
    frontier.Add(Field("e5"));
    free->SpreadBlackBishopReach(map, frontier, Field("a1"));
    EXPECT_EQ(map[Field("a1")], 1);
    EXPECT_EQ(map[Field("h2")], 1);
    EXPECT_EQ(map[Field("a3")], 2);
}

} // namespace

namespace {

TEST(ApproachingBishops, StepsAndBox)
{
    // d5 is next to the black king e6, whatever stands there.
    EXPECT_TRUE(MakeRootBoard("Bc4 Pd5 ke6 Kh1", 7)->CanWhiteBishopApproachBlackKing(Field("c4")));
    // A central step: b1 to c2 is no central field, a2 to b3 neither; c2 to d3 is.
    EXPECT_FALSE(MakeRootBoard("Ba1 kh8 Kh1", 7)->CanWhiteBishopApproachBlackKing(Field("a1")));
    EXPECT_TRUE(MakeRootBoard("Bc2 kh8 Kh1", 7)->CanWhiteBishopApproachBlackKing(Field("c2")));
    // The box of d4 spans a1-g7; inside and one step outside need no board.
    uint8_t full[64];
    std::memset(full, WHITE_PAWN, sizeof full);
    EXPECT_TRUE(IsFieldWithinBox3OrNext(full, Field("g7"), Field("d4")));
    EXPECT_TRUE(IsFieldWithinBox3OrNext(full, Field("h8"), Field("d4")));
    uint8_t empty[64] = {};
    EXPECT_FALSE(IsFieldWithinBox3OrNext(full, Field("h8"), Field("b2")));
    EXPECT_TRUE(IsFieldWithinBox3OrNext(empty, Field("h8"), Field("b2")));
}

} // namespace
