// The position tests of the heuristic selection and the relaxation step: case tables of small
// positions, and every test leaves its board as it found it.
#include "board/analysis_context.h"
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace {

// Runs fn on the board and checks the board record is byte for byte the same afterwards.
template <class TFn>
auto Unchanged(TChessboard& board, TFn fn)
{
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(&board), sizeof before);
    auto result = fn(board);
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(&board), sizeof before), 0) << BoardText(board);
    return result;
}

struct TBoolCase {
    const char* m_pPosition;
    uint16_t m_shPlies;
    bool m_bExpected;
    const char* m_pWhy;
};

void RunBoolCases(const std::vector<TBoolCase>& cases, const std::function<bool(TChessboard&)>& test)
{
    for (const TBoolCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPosition, c.m_shPlies);
        ASSERT_TRUE(board) << c.m_pPosition;
        EXPECT_EQ(Unchanged(*board, test), c.m_bExpected) << c.m_pPosition << ": " << c.m_pWhy;
    }
}

// ---- Single-queen mate ----

TEST(SelectionSingleQueenMate, NoPatternLeavesTheBitOff)
{
    for (const char* position : {"Kh1 Rd1 ka8 pa7", "Kh1 Qd1 ka8", "Kh1 Qd1 Qe1 ka8 ra7 nb8"}) {
        auto board = MakeRootBoard(position, 11);
        board->m_pAnalysisContext->m_Heuristics.m_bSingleQueenMateOneRound = 0;
        EXPECT_FALSE(board->UpdateSingleQueenMate()) << position;
        EXPECT_EQ(board->m_nSpecialHeuristics & SH_SINGLEQUEENMATE, 0u) << position;
        EXPECT_EQ(board->m_pAnalysisContext->m_Heuristics.m_bSingleQueenMateOneRound, 0xFF) << position;
    }
}

TEST(SelectionSingleQueenMate, AnActiveBitAnswersTrue)
{
    auto board = MakeRootBoard("Kh1 Qd1 ka8 pa7", 11);
    board->m_nSpecialHeuristics = SH_SINGLEQUEENMATE;
    EXPECT_TRUE(board->UpdateSingleQueenMate());
}

TEST(SelectionSingleQueenMate, TiedFiguresSwitchTheHeuristicOn)
{
    // Black's figures walled in by their pawns; the white king stands under a held pawn.
    auto board = MakeRootBoard("Kc6 Pa6 Pb5 Qh1 ke8 na8 bb8 pa7 pb6 pc7", 9);
    TAnalysisContext& c = *board->m_pAnalysisContext;
    c.m_vUniqueMoves.PushUnique(TMove{Field("h1"), Field("h2"), 0, 0});
    const uint32_t packed = board->PackFirstFieldsPassingTest();
    uint8_t fields[64];
    std::memcpy(fields, board->m_cFields, 64);
    EXPECT_TRUE(board->UpdateSingleQueenMate());
    EXPECT_EQ(std::memcmp(fields, board->m_cFields, 64), 0);
    EXPECT_NE(board->m_nSpecialHeuristics & SH_SINGLEQUEENMATE, 0u);
    EXPECT_TRUE(c.m_vUniqueMoves.empty()) << "the replies of an earlier pattern are forgotten";
    if (board->IsSingleQueenMatePosition(false)) {
        EXPECT_EQ(c.m_Heuristics.m_bSingleQueenMateOneRound, 0);
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(c.m_Control.m_cSingleQueenMateFields[j], static_cast<uint8_t>(packed >> (8 * j)));
    } else {
        EXPECT_EQ(c.m_Heuristics.m_bSingleQueenMateOneRound, 1);
    }
}

// ---- Mobility and patterns ----

TEST(SelectionPatterns, WhiteDominance)
{
    RunBoolCases({{"Kh1 Rd1 Re1 Rf1 ka8 nb8 nc8", 9, true, "three rooks against knights: no mobility measured"},
                  {"Kh1 Rd1 Re1 Rf1 ka8 rg8", 9, false, "Black has a rook: the mobility decides, too low here"},
                  {"Kh1 Nb1 ka8", 9, false, "one knight is no dominance"}},
                 [](TChessboard& b) { return b.IsWhiteDominant(); });
}

TEST(SelectionPatterns, MobilityCountsFieldsNextToTheKing)
{
    // Rook a1: b1 counts and the white king c1 ends the rank; up the file a2..a7 count 6, a7
    // once more next to the black king, and a8 (no white man there) ends the file: 1 + 8.
    auto board = MakeRootBoard("Kc1 Ra1 ka8", 9);
    EXPECT_EQ(board->CountWhiteOrthogonalMobility(0, 0), 9);
    EXPECT_EQ(board->CountWhiteDiagonalMobility(0, 0), 7); // b2..h8, none next to a8
    // Black's measure counts fields without a black man.
    EXPECT_EQ(board->CountBlackOrthogonalMobility(0, 0), 2 + 7); // c1 counts, a8 does not
}

TEST(SelectionPatterns, BlackKingOverAWhitePawnCountsNothing)
{
    // The pawn holds the king whether or not it may still step; one rank lower it holds nothing.
    RunBoolCases({{"Kh1 Pe7 ke8", 9, true, "a pawn below the king"},
                  {"Kh1 Xe7 ke8", 9, true, "a blocked pawn below the king"},
                  {"Kh1 Pe6 ke8", 9, false, "the pawn two ranks below"},
                  {"Kh1 Xe6 ke7", 9, false, "the king off the last rank"}},
                 [](TChessboard& b) { return b.SumBlackMobility() == 0; });
}

TEST(SelectionPatterns, FirstBlackPawnRace)
{
    RunBoolCases({{"Kh1 Qd1 ka8 pb7", 10, false, "rank index 6 counts as 5: 5 >= 6 fails"},
                  {"Kh1 Qd1 ka8 pb7", 12, true, "6 >= 6"},
                  {"Kh1 Qd1 ka8 pb2 ph7", 4, true, "the pawn nearest a1 counts: 2 >= 2"},
                  {"Kh1 Qd1 ka8 xb2 ph7", 4, false, "the race is a walk, which a blocked pawn cannot make: h7 races, 2 >= 6 fails"},
                  {"Kh1 Qd1 ka8", 20, false, "no black pawn"}},
                 [](TChessboard& b) { return b.CanFirstBlackPawnPromoteInTime(); });
}

TEST(SelectionPatterns, CornerEscapeField)
{
    RunBoolCases({{"Ka1 Qa2 kh6", 9, true, "two fields from the corner h8: g7 is free"},
                  {"Ka1 Qa2 Pf6 kh6", 9, false, "the pawn f6 covers g7"},
                  {"Ka1 Qa2 kh5", 9, false, "h5 is three from both corners"},
                  {"Ka1 Qa2 kg6", 9, false, "not on the edge"},
                  {"Kh8 Qe4 ka1", 9, true, "the corner itself: b2 is free"}},
                 [](TChessboard& b) { return b.HasCornerEscapeField(); });
}

TEST(SelectionPatterns, FieldsReachingTheKingZone)
{
    auto board = MakeRootBoard("Ka1 Ra5 Bh5 Nd7 pg5 ke6", 9);
    EXPECT_TRUE(board->DoesFieldReachBlackKingZone(Field("d5")));  // next to the king
    EXPECT_TRUE(board->DoesFieldReachBlackKingZone(Field("a5")));  // a rook needs no clear line
    EXPECT_FALSE(board->DoesFieldReachBlackKingZone(Field("h5"))); // g5 stands between h5 and the target f5
    EXPECT_FALSE(board->DoesFieldReachBlackKingZone(Field("h8"))); // off both axes
    EXPECT_TRUE(board->DoesFieldReachBlackKingZone(Field("e1")));  // the file up to e5 is clear
    // A white pawn on the target shuts the way, blocked or not.
    for (const char* pawn : {" Pe5", " Xe5"})
        EXPECT_FALSE(MakeRootBoard(std::string("Ka1 Ra5 Bh5 Nd7 pg5 ke6") + pawn, 9)->DoesFieldReachBlackKingZone(Field("e1"))) << pawn;
    TSmallFieldSet in, out, heavy;
    for (const char* f : {"a5", "h5", "d7", "a5"})
        in.Add(Field(f));
    board->FilterFieldsReachingBlackKingZone(out, in);
    EXPECT_EQ(out.m_cCount, 2);
    TChessboard::FilterRookAndQueenFields(*board, heavy, in);
    ASSERT_EQ(heavy.m_cCount, 1);
    EXPECT_EQ(heavy.m_cFields[0], Field("a5"));
}

// ---- King-zone counts ----

TEST(SelectionKingZone, CountTable)
{
    struct TCase {
        const char* m_pPosition;
        std::function<int(TChessboard&)> m_Count;
        int m_nExpected;
        const char* m_pWhat;
    };
    const std::vector<TCase> cases = {
        {"Ka1 Pa7 Pc7 Ph7 kf5 nb8", [](TChessboard& b) { return b.CountWhitePawnsOnSeventhRank(); }, 3, "seventh-rank pawns"},
        {"Ka1 Pa7 Pc7 Ph7 kf5 nb8 ra8 rc8 rh8", [](TChessboard& b) { return b.CountMobileWhitePawnsOnSeventhRank(); }, 2,
         "a7 takes b8, c7 takes b8; h7 is stuck"},
        // A held-up pawn is a white pawn all the same.
        {"Ka1 Xa7 Pc7 kf5 nb8", [](TChessboard& b) { return b.CountWhitePawnsOnSeventhRank(); }, 2, "a blocked pawn on a7 counts"},
        {"Ka1 Xa7 Xh7 kf5 rh8", [](TChessboard& b) { return b.CountMobileWhitePawnsOnSeventhRank(); }, 1,
         "blocked a7 has a8 free; blocked h7 is stuck"},
        {"Ka1 Xd5 Rh6 ke7", [](TChessboard& b) {
             TSmallFieldSet guards;
             b.CollectWhiteGuardsOfBlackKingZone(guards);
             return guards.m_cCount == 1 && guards.Contains(Field("h6")) ? 1 : 0;
         },
         1, "the blocked pawn guarding e6 is no guard; the rook is"},
        {"Ka1 Pc2 Pc3 Pg2 Pd6 Ph6 ke5", [](TChessboard& b) { return b.CountWhitePawnsInFrontOfBlackKing(); }, 4,
         "king on rank index 4: ranks 2 to 6 of files c-g (c2 included)"},
        {"Ka1 Pc2 Pc3 Pg2 Pd6 ke4", [](TChessboard& b) { return b.CountWhitePawnsInFrontOfBlackKing(); }, 3,
         "king on rank index 3: ranks 2 to 5, d6 above"},
        {"Ka1 Ph2 pe3 pd7 pg6 pa3 ke5", [](TChessboard& b) { return b.CountBlackPawnsNearBlackKing(1); }, 3, "5 x 5 box (the make-move routines' form)"},
        {"Ka1 Ph2 pe4 pd7 pg6 pa3 ke5", [](TChessboard& b) { return b.CountBlackPawnsAroundBlackKing(); }, 1, "3 x 3 box"},
        // The second ring of d5 (16 fields): the a5 rook takes b5; f5 lies behind the king,
        // which stays on its field for this count (the king-lifted count loses f5 too).
        {"Kh1 Ra5 kd5", [](TChessboard& b) { return b.CountUnattackedSecondRingFields(); }, 15, "second ring, king in place"},
        {"Kh1 Ra5 kd5", [](TChessboard& b) { return b.CountFreeBlackKingSecondRingFields(2); }, 14, "second ring, king lifted"},
        {"Kh1 Ra5 kd5 pd7 nf3", [](TChessboard& b) { return b.CountUnattackedSecondRingFields(); }, 13, "black men fill two"},
        {"Ka1 Rd1 Rh6 ke5", [](TChessboard& b) { return b.CountBlackKingZoneFieldsOnWhiteRookLines(); }, 5,
         "d4 d5 d6 see the d1 rook, d6 e6 f6 the h6 rook (d6 once)"},
        {"Ke1 ra2 rh3 rd8 kg8", [](TChessboard& b) { return b.CountBlackRooksGuardingWhiteKingZone(); }, 2,
         "a2 guards d2 e2 f2, d8 guards d1 and d2; h3 none"},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPosition, 9);
        ASSERT_TRUE(board) << c.m_pPosition;
        const int got = Unchanged(*board, c.m_Count);
        EXPECT_EQ(got, c.m_nExpected) << c.m_pPosition << ": " << c.m_pWhat;
    }
}


// ---- Double-check confinement ----

TEST(SelectionDoubleCheck, CaseTable)
{
    RunBoolCases({{"Ka1 Ra8 Nf8 kh8 pg7 ph7", 3, true, "Nf8-g6 is a double check that mates"},
                  {"Ka1 Nf8 kh8 pg7 ph7", 3, false, "no line piece behind the knight"},
                  {"Ka1 Ra8 Be8 kh8 pg7 ph7", 3, false, "a bishop of the other colour in front of a rook is not tried"},
                  {"Ka1 Ra8 Nf8 kh8 pg7 ph7 rh1 bc3", 3, false, "White in double check"},
                  {"Ka1 Qa8 Nf8 kh8 pg7 ph7", 3, false, "valid figure lists: the queen's rank is not looked at"}},
                 [](TChessboard& b) { return b.HasWhiteDoubleCheckConfiningBlackKing(0); });
}

TEST(SelectionDoubleCheck, ABlockedPawnIsAFrontMan)
{
    // g7xf8=N opens the a7 rook on h7: h6 and h8 are left, and Kh6 leaves g5 and h5 only.
    // The plain and the blocked pawn give the same answer.
    for (const uint8_t pawn : {WHITE_PAWN, WHITE_BLOCKED_PAWN}) {
        auto board = MakeRootBoard("Ka1 Ra7 Pg7 kh7 bg8 nf8", 9);
        ASSERT_TRUE(board);
        board->m_cFields[FieldOf(6, 6)] = pawn;
        EXPECT_TRUE(Unchanged(*board, [](TChessboard& b) { return b.HasWhiteDoubleCheckConfiningBlackKing(0); }))
            << "pawn code " << int(pawn);
    }
}

TEST(SelectionDoubleCheck, QueenRankFoundByTheScan)
{
    auto board = MakeRootBoard("Ka1 Qa8 Nf8 kh8 pg7 ph7", 3);
    board->m_bWhiteFigureListsValid = 0;
    EXPECT_TRUE(Unchanged(*board, [](TChessboard& b) { return b.HasWhiteDoubleCheckConfiningBlackKing(0); }));
}

TEST(SelectionDoubleCheck, AKingStepWhiteCannotMateAfterIsJudgedByItsFlights)
{
    // Ng5-e6 is a double check leaving h6 and h8. With the wrong bishop of the h-pawn marked,
    // Kg7-h8 reaches the drawn corner and White can no longer force mate; the step is legal all
    // the same and leaves the king no flight, so the check still confines it.
    const auto test = [](TChessboard& b) { return b.HasWhiteDoubleCheckConfiningBlackKing(0); };
    auto board = MakeRootBoard("Ke7 Rg1 Ng5 Be4 Ph4 kg7", 9);
    ASSERT_TRUE(board);
    EXPECT_TRUE(Unchanged(*board, test)) << "h6 leaves one flight, h8 none";
    board->m_shState |= STATE_WRONG_BISHOP;
    EXPECT_TRUE(Unchanged(*board, test)) << "the drawn corner changes no flight";
}

// ---- Relaxation position tests ----

TEST(RelaxationTests, LoneQueenAgainstShutInFigures)
{
    auto queenAndKnight = MakeRootBoard("Kh1 Qd1 Nb1 ka8 rb8", 9);
    EXPECT_FALSE(queenAndKnight->IsLoneQueenAgainstShutInFigures());
    auto lone = MakeRootBoard("Kh1 Qd1 ka8 rb8 pa7 pb7", 9);
    lone->m_pAnalysisContext->m_Control.m_cBlockableBlackFigures = 1;
    EXPECT_TRUE(Unchanged(*lone, [](TChessboard& b) { return b.IsLoneQueenAgainstShutInFigures(); }));
    lone->m_pAnalysisContext->m_Control.m_cBlockableBlackFigures = 0;
    EXPECT_FALSE(lone->IsLoneQueenAgainstShutInFigures()) << "the rook is not blockable";
    auto offEdge = MakeRootBoard("Kh1 Qd1 kb6 rb8 pa7 pb7", 9);
    offEdge->m_pAnalysisContext->m_Control.m_cBlockableBlackFigures = 1;
    EXPECT_FALSE(offEdge->IsLoneQueenAgainstShutInFigures());
}

TEST(RelaxationTests, ExtEdgeHeuristic)
{
    RunBoolCases({{"Kh1 Qd1 Pa2 Pb2 Pc2 Pd2 ka8 pa7 pb7 pc7 pd7 pe7 pf7", 9, false,
                   "13 men and six white men: the box rule, which a queen fails"},
                  {"Kh1 Qd1 Pa2 Pb2 Pc2 Pd2 ka8 pa7 pb7 pc7 pd7 pe7", 9, true, "12 men: White's material is larger"},
                  {"Kh1 Bf1 Nb1 ka8", 9, true, "box rule in the corner: enough free fields"},
                  {"Kh1 Bf1 Nb1 ke5", 9, false, "box rule off the edge"}},
                 [](TChessboard& b) { return b.ShouldUseExtEdgeHeuristic(); });
}

TEST(RelaxationTests, EdgeInclCorner)
{
    auto board = MakeRootBoard("Ka1 Pd5 Pd4 Pg4 kg5 pe6 pf5 pe5", 9);
    EXPECT_TRUE(Unchanged(*board, [](TChessboard& b) { return b.TrySetEdgeInclCorner(); }));
    EXPECT_EQ(board->m_pAnalysisContext->m_Heuristics.m_bEdgeInclCorner, 1) << "e6, f5 and e5 each taken by a white pawn";
    // King g7: e6 and f5 held by rams (no pawn can take there), e5 taken from f4. Blocked pawns
    // hold a ram as well.
    for (const char* position : {"Ka1 Pe5 Pf4 kg7 pe6 pf5", "Ka1 Pe5 Pf4 kg7 xe6 pf5", "Ka1 Xe5 Pf4 kg7 pe6 pf5",
                                 "Ka1 Pe5 Xf4 kg7 pe6 xf5"}) {
        auto rams = MakeRootBoard(position, 9);
        ASSERT_TRUE(rams) << position;
        EXPECT_TRUE(rams->TrySetEdgeInclCorner()) << position;
        EXPECT_EQ(rams->m_pAnalysisContext->m_Heuristics.m_bEdgeInclCorner, 1) << position;
    }
    for (const char* position : {"Ka1 Pd5 Pg4 kg5 pe6 pf5 pe5", "Ka1 Pd5 Pd4 Pg3 kg4 pe6 pf5 pe5", "Ka1 Pd5 Pd4 Pg4 kd8 pe6 pf5 pe5"}) {
        auto other = MakeRootBoard(position, 9);
        ASSERT_TRUE(other) << position;
        EXPECT_FALSE(other->TrySetEdgeInclCorner()) << position;
        EXPECT_EQ(other->m_pAnalysisContext->m_Heuristics.m_bEdgeInclCorner, 0) << position;
    }
}

// The context's blocked-figure list set to the fields.
void SetBlockedList(TChessboard& board, std::initializer_list<const char*> fields)
{
    TAnalysisContext& c = *board.m_pAnalysisContext;
    c.m_Heuristics.m_cBlockedFigureCount = 0;
    for (int i = 0; i < 8; ++i)
        c.m_Heuristics.m_cBlockedFigureFields[i] = c.m_Heuristics.m_cBlockedFigureKeyFields[i] = board.m_cBlockedFigures[i] = NO_FIELD;
    for (const char* f : fields) {
        const uint8_t i = c.m_Heuristics.m_cBlockedFigureCount++;
        c.m_Heuristics.m_cBlockedFigureFields[i] = c.m_Heuristics.m_cBlockedFigureKeyFields[i] = board.m_cBlockedFigures[i] = Field(f);
    }
}

TEST(RelaxationTests, ReleaseBlockedFigures)
{
    auto board = MakeRootBoard("Kh1 Qd1 ka8 ra7 rb8 nc8", 9);
    TAnalysisContext& c = *board->m_pAnalysisContext;
    SetBlockedList(*board, {"a7", "b8", "c8"});
    EXPECT_FALSE(board->ReleaseBlockedFigures()) << "nothing to release";
    c.m_Control.m_ReleasedBlockedFigures.Add(Field("a7"));
    c.m_Control.m_ReleasedBlockedFigures.Add(Field("h5"));
    EXPECT_TRUE(board->ReleaseBlockedFigures());
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureCount, 2);
    EXPECT_EQ(c.m_Control.m_cBlockedFigureCountBeforeRelease, 3);
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureFields[0], Field("c8")) << "exchanged with the last entry";
    EXPECT_EQ(c.m_Control.m_ReleasedBlockedFigures.m_cCount, 0);
    c.m_Control.m_ReleasedBlockedFigures.Add(Field("b8"));
    c.m_Control.m_ReleasedBlockedFigures.Add(Field("c8"));
    EXPECT_FALSE(board->ReleaseBlockedFigures()) << "every blocked figure released";
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureCount, 0);
}

TEST(RelaxationTests, DropBlockedBishopsAndKnights)
{
    auto board = MakeRootBoard("Kh1 Qd1 ka8 qa7 rb8 nc8 bd8", 9);
    TAnalysisContext& c = *board->m_pAnalysisContext;
    SetBlockedList(*board, {"c8", "b8", "d8", "a7"});
    EXPECT_TRUE(board->DropBlockedBishopsAndKnights());
    ASSERT_EQ(c.m_Heuristics.m_cBlockedFigureCount, 2);
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureFields[0], Field("a7"));
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureFields[1], Field("b8"));
    EXPECT_EQ(board->m_cBlockedFigures[1], Field("b8"));
    EXPECT_EQ(board->m_cBlockedFigures[2], NO_FIELD);
    EXPECT_EQ(c.m_Control.m_cBlockedFigureCountBeforeRelease, 4);

    SetBlockedList(*board, {"c8", "d8", "b8"});
    EXPECT_FALSE(board->DropBlockedBishopsAndKnights()) << "no blocked queen";
    EXPECT_EQ(c.m_Heuristics.m_cBlockedFigureCount, 3);
}

// ---- Sea-snake fields ----

TEST(SelectionKingZone, SeaSnakeFieldsLeaveTheBlockedList)
{
    auto board = MakeRootBoard("Kh1 Qd1 ka8 rb8 nc8", 9);
    SetBlockedList(*board, {"b8"});
    board->m_nSpecialHeuristics = SH_DONTLETFIGUREUNBLOCK;
    const uint8_t pair[2] = {Field("b8"), Field("b7")};
    board->RemoveSeaSnakeFieldsFromBlockedList(pair);
    EXPECT_EQ(board->m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount, 0);
    EXPECT_EQ(board->m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK, 0u);
    // Without the heuristic nothing happens.
    SetBlockedList(*board, {"b8", "c8"});
    board->RemoveSeaSnakeFieldsFromBlockedList(pair);
    EXPECT_EQ(board->m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount, 2);
}

TEST(SelectionKingZone, SeaSnakeFieldsOnlyARemovalEndsTheHeuristic)
{
    auto board = MakeRootBoard("Kh1 Qd1 ka8 rb8 nc8", 9);
    const uint8_t pair[2] = {Field("b8"), Field("b7")};
    // An empty list with the heuristic on: nothing is removed, so the bit stays.
    SetBlockedList(*board, {});
    board->m_nSpecialHeuristics = SH_DONTLETFIGUREUNBLOCK;
    board->RemoveSeaSnakeFieldsFromBlockedList(pair);
    EXPECT_EQ(board->m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK, SH_DONTLETFIGUREUNBLOCK);
    // A removal that leaves a figure keeps the bit; the key is the caller's to recompute.
    SetBlockedList(*board, {"b8", "c8"});
    board->m_nSpecialHeuristics = SH_DONTLETFIGUREUNBLOCK;
    board->m_nHeuristicParams = 0x1234;
    board->RemoveSeaSnakeFieldsFromBlockedList(pair);
    EXPECT_EQ(board->m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount, 1);
    EXPECT_EQ(board->m_cBlockedFigures[0], Field("c8"));
    EXPECT_EQ(board->m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK, SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(board->m_nHeuristicParams, 0x1234u);
}

TEST(SelectionKingZone, HeavyFigureReach)
{
    RunBoolCases({{"Ka1 Rd1 ke6", 9, true, "the d-file runs beside the king and is open"},
                  {"Ka1 Rd1 Pd3 ke6", 9, false, "the pawn closes the d-file"},
                  {"Ka1 Qa2 ke7", 9, true, "the queen's diagonal a2-g8 reaches e6"},
                  {"Ka1 Ba2 ke7", 9, false, "no rook or queen"}},
                 [](TChessboard& b) { return b.CanWhiteHeavyFigureReachBlackKingZone(); });
}

// ---- Black mobility probes ----

TEST(SelectionMobilityProbes, TwoStuckFiguresEndTheScan)
{
    // Black to move: the knights h1 and a8 can only step into capture; the rook h8, met last,
    // has safe moves.
    auto board = MakeRootBoard("Ka2 Qd4 Ra3 Bb8 ke8 na8 nh1 rh8", 10);
    EXPECT_EQ(Unchanged(*board, [](TChessboard& b) { return b.HasBlackFigureSafeMove(); }), 0);
    EXPECT_EQ(Unchanged(*board, [](TChessboard& b) { return b.CountBlackMenWithSafeNonMatingMoves(); }), 0);
    // With one stuck knight the rook answers.
    auto one = MakeRootBoard("Ka2 Qd4 Ra3 Bb8 ke8 na8 rh8", 10);
    EXPECT_EQ(Unchanged(*one, [](TChessboard& b) { return b.HasBlackFigureSafeMove(); }), 1);
    EXPECT_EQ(Unchanged(*one, [](TChessboard& b) { return b.CountBlackMenWithSafeNonMatingMoves(); }), 2); // king and rook
    // After a White pass the same answers come for White to move.
    auto white = MakeRootBoard("Ka2 Qd4 Ra3 Bb8 ke8 na8 rh8", 11);
    EXPECT_EQ(Unchanged(*white, [](TChessboard& b) { return b.HasBlackFigureSafeMove(); }), 1);
}

TEST(SelectionMobilityProbes, MovableMenAndMateProbes)
{
    auto board = MakeRootBoard("Ka2 Qd4 Ra3 Bb8 ke8 na8 rh8", 10);
    TSmallFieldSet movable;
    const uint8_t n = Unchanged(*board, [&](TChessboard& b) { return b.CollectMovableBlackMen(&movable); });
    EXPECT_EQ(n, movable.m_cCount);
    EXPECT_TRUE(movable.Contains(Field("h8")));
    EXPECT_TRUE(movable.Contains(Field("e8")));
    EXPECT_GE(Unchanged(*board, [](TChessboard& b) { return b.CountBlackMenWithMovesAvoidingMateInOne(); }), 2);
    // One ply left: no move can be followed by a mate in one.
    auto last = MakeRootBoard("Kb6 Qc1 ka8", 1);
    EXPECT_FALSE(last->HasWhiteMoveWithForcedMateInOne());
    EXPECT_FALSE(last->HasQuietMateThreatMove());
    // Qc8+ Ka7 Qb7 mate: no Black reply spoils the queen's move.
    EXPECT_EQ(Unchanged(*MakeRootBoard("Kb6 Qc1 ka8", 3), [](TChessboard& b) { return b.HasWhiteFigureMoveBlackCannotSpoil(); }), 1);
    auto mate = MakeRootBoard("Kb6 Qc1 ka8", 3);
    EXPECT_TRUE(Unchanged(*mate, [](TChessboard& b) { return b.HasWhiteMoveWithForcedMateInOne(); }));
}

// A figure escapes only where the near-leaves search proves there is no mate: a search that
// could not look at every White move (the single-queen mate refuses some) proves nothing.
TEST(SelectionMobilityProbes, OnlyAProvenNoMateIsAnEscape)
{
    for (const auto& [bits, nExpected] : {std::pair{0u, 1}, std::pair{uint32_t(SH_SINGLEQUEENMATE), 0}}) {
        auto board = MakeRootBoard("Ka1 kh8 nd5", 8);
        board->m_nSpecialHeuristics = bits;
        board->m_nHeuristicParams = board->ComputeHeuristicParams();
        EXPECT_EQ(Unchanged(*board, [](TChessboard& b) { return b.HasBlackFigureMoveEscapingNearLeavesMate(); }), nExpected) << bits;
    }
}

// ---- Surrounded-king promotion test ----

TEST(SelectionSurroundedKing, PromotionTable)
{
    struct TCase {
        const char* m_pPosition;
        uint16_t m_shPlies;
        uint8_t m_cWhiteFigures;
        bool m_bSet;
        const char* m_pWhy;
    };
    const std::vector<TCase> cases = {
        {"Kh1 Rd1 Bc1 Nb1 ke5", 9, 3, true, "three white figures"},
        {"Kh1 Nb1 ke5", 9, 1, false, "one figure"},
        {"Ke3 Na1 Nh1 Pa2 ke5 pd6 pe6 pf6 pd5 pf5", 9, 2, true, "no promotion, but the king has no flight and White a pawn"},
        {"Ke3 Na1 Nh1 ke5 pd6 pe6 pf6 pd5 pf5", 9, 2, false, "the same without the white pawn"},
        {"Ke3 Na1 Nh1 Ph6 ke5", 3, 2, true, "h6-h7 promotes next"},
        {"Ke3 Na1 Nh1 Ph6 ke5", 1, 2, false, "one ply left: the sixth rank is not looked at"},
        {"Ke3 Na1 Nh1 Ph7 ke5", 1, 2, true, "the seventh-rank push"},
        // Blocked pawns: no straight step, but every capture route stands.
        {"Ke3 Na1 Nh1 Xh7 ke5", 1, 2, false, "a blocked seventh-rank pawn does not push"},
        {"Ke3 Na1 Nh1 Xh7 ke5 ng8", 1, 2, true, "a blocked seventh-rank pawn takes to promote"},
        {"Kc3 Na1 Nh1 Pc7 Xe7 ke3 rc8 nd8", 1, 2, true, "c7 is pinned; the blocked e7 pawn is the second taker on d8"},
        {"Ke3 Na1 Nh1 Xh6 ke5", 3, 2, false, "a blocked sixth-rank pawn has no straight run"},
        {"Ke3 Na1 Nh1 Xh6 ke5 ng7", 3, 2, false, "a blocked pawn that takes on g7 keeps its mark: no step to g8"},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPosition, c.m_shPlies);
        ASSERT_TRUE(board) << c.m_pPosition;
        uint8_t figures = 0, pawns = 0, whiteFigures = 0, whitePawns = 0;
        board->CountFiguresAndPawns(figures, pawns, whiteFigures, whitePawns);
        const uint32_t before = board->m_nSpecialHeuristics;
        uint8_t fields[64];
        std::memcpy(fields, board->m_cFields, 64);
        EXPECT_EQ(board->TestSurroundedKingPromotion(c.m_cWhiteFigures, static_cast<uint8_t>(figures + pawns)), c.m_bSet)
            << c.m_pPosition << ": " << c.m_pWhy;
        EXPECT_EQ((board->m_nSpecialHeuristics & SH_ASSERTBLACKKINGSURROUNDED) != 0, c.m_bSet) << c.m_pPosition;
        EXPECT_EQ(board->m_nSpecialHeuristics & ~SH_ASSERTBLACKKINGSURROUNDED, before) << c.m_pPosition;
        EXPECT_EQ(std::memcmp(fields, board->m_cFields, 64), 0) << c.m_pPosition;
    }
}

// ---- The black king's own men ----

TEST(SelectionPatterns, KingWalledByOwnMen)
{
    RunBoolCases({{"Ka8 Nh1 ke5 pd6 pe6 pf6 pd4 pe4 pf4 pc7 pg3 na1", 9, true, "held inner ring on four sides, two outer men"},
                  {"Ka8 ke5 pd6 pe6 pf6 pd4 pe4 pf4 pc7 pg3", 9, false, "eight black men are too few"},
                  {"Ka8 kh1 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7 pa6", 9, false, "nine men, none near the king"}},
                 [](TChessboard& b) { return b.IsBlackKingWalledByOwnMen(); });
}

TEST(SelectionPatterns, QueenAndBlockedPawns)
{
    auto board = MakeRootBoard("Kb1 Qa8 Pg2 kg4 pg3 pf5 ph5 pb2 pc3", 5);
    EXPECT_EQ(Unchanged(*board, [](TChessboard& b) { return b.MatchQueenAndBlockedPawnsPattern(); }), 255);
    EXPECT_EQ(MakeRootBoard("Kb1 Ra8 Pg2 kg4 pg3 pf5 ph5 pb2 pc3", 5)->MatchQueenAndBlockedPawnsPattern(), 0) << "a rook is no queen";
    EXPECT_EQ(MakeRootBoard("Kb1 Qa8 Pg2 kg4 pg3 pf5 pb2 pc3", 5)->MatchQueenAndBlockedPawnsPattern(), 0) << "two pawns by the king";
    // Blocked pawns make the pattern as well: below the king (the three in its box plain), in
    // front of the white king; a blocked white pawn on h7 cannot walk to h8, so it is no runner.
    for (const char* position : {"Kb1 Qa8 Xg2 kg4 pg3 pf5 ph5 pb2 pc3", "Kb1 Qa8 Pg2 kg4 xg3 pf5 ph5 ph4 pb2 pc3",
                                 "Kb1 Qa8 Pg2 kg4 pg3 pf5 ph5 xb2 pc3", "Kb1 Qa8 Pg2 Xh7 kg4 pg3 pf5 ph5 pb2 pc3"})
        EXPECT_EQ(MakeRootBoard(position, 5)->MatchQueenAndBlockedPawnsPattern(), 255) << position;
    EXPECT_EQ(MakeRootBoard("Kb1 Qa8 Pg2 Ph7 kg4 pg3 pf5 ph5 pb2 pc3", 5)->MatchQueenAndBlockedPawnsPattern(), 0) << "h7 promotes";
}

TEST(SelectionPatterns, MateWithoutThePromotingPawn)
{
    // A search result, as the near-leaves search gives it, not a yes or no.
    static_assert(std::is_same_v<decltype(std::declval<TChessboard&>().FindMateWithoutPromotingBlackPawn()), int8_t>);
    auto board = MakeRootBoard("Kb6 Qc1 ka8 ph2", 15);
    EXPECT_EQ(Unchanged(*board, [](TChessboard& b) { return b.FindMateWithoutPromotingBlackPawn(); }), RESULT_MATE);
    EXPECT_EQ(MakeRootBoard("Kb6 Qc1 ka8 ph2", 13)->FindMateWithoutPromotingBlackPawn(), RESULT_NO_MATE) << "13 plies are too few";
    EXPECT_EQ(MakeRootBoard("Kb6 Qd1 ka8 pa2 ph2", 15)->FindMateWithoutPromotingBlackPawn(), RESULT_NO_MATE)
        << "another pawn on the rank to its right";
    // A blocked pawn is the pawn all the same, both as the one taken off and as the one beside it.
    auto blocked = MakeRootBoard("Kb6 Qc1 ka8 ph2", 15);
    blocked->m_cFields[FieldOf(7, 1)] = BLACK_BLOCKED_PAWN;
    EXPECT_EQ(blocked->FindMateWithoutPromotingBlackPawn(), RESULT_MATE);
    auto beside = MakeRootBoard("Kb6 Qd1 ka8 pa2 ph2", 15);
    beside->m_cFields[FieldOf(7, 1)] = BLACK_BLOCKED_PAWN;
    EXPECT_EQ(beside->FindMateWithoutPromotingBlackPawn(), RESULT_NO_MATE);
}

} // namespace
