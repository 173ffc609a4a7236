// Safe checks by one White figure, the counts around the black king and the small heuristic
// predicates and board utilities.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "common/brute_moves.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(SafeCheck, ByFigure)
{
    struct TCase {
        const char* position;
        const char* field;
        bool expected;
    };
    const TCase cases[] = {
        {"Ka1 ke8 Nh5", "h5", true},          // f6 and g7 check
        {"Ka1 ke8 Nh5 pe7 bh8", "h5", false}, // both checking fields are covered
        {"Ka1 ke8 Nf3", "f3", false},         // no checking field in reach
        {"Ka1 ke8 Nh5", "a2", false},         // an empty field
        {"Ka1 ke8 Nh5 pa7", "a7", false},     // a black figure
        {"Ka1 ke3 Pe7", "e7", true},          // the straight promotion sees down its own file
        {"Ka1 ke8 Re1 Ne2", "e2", true},      // a discovered check
        {"Ka1 ke8 Qd1", "d1", true},          // Qd1-a4 (or h5)
        {"Ka1 ke8 Qd1 pb5 pg6", "d1", true},  // the d-file check Qd7 is covered, Qe2 is not
        {"Ka1 ke8 Bd1", "d1", true},          // the diagonals meet on a4 and h5
        {"Ka1 ke8 Bc1", "c1", false},         // a bishop of the other colour
        {"Ka1 kh8 ph7 Rg1 Nf6", "g1", false}, // Rg8 is covered by the knight, but the black king attacks g8
        {"Ka1 kh8 ph7 Qg1 Nf6", "g1", false}, // Qg8 and Qg7: the king attacks both
        {"Ka1 kh8 ph7 pe5 Qg1", "g1", false}, // Qg8 and Qg7 uncovered, the king takes
        {"Ka1 ke8 Re1 Ne4 pd6 pf6", "e4", true}, // the knight uncovers the rook wherever it goes
        {"Ka1 kh8 Rh1 Nh2 be2", "h2", false},    // it uncovers the rook, but only onto fields the bishop sees
        {"Ka1 kd5 Pb7 ra8", "b7", true},         // b7xa8=Q (or B) sees d5 over the field the pawn left
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.position, 5);
        EXPECT_EQ(board->CanWhiteFigureGiveSafeCheck(Field(c.field)), c.expected) << c.position << " " << c.field;
    }
}

TEST(SafeCheck, AfterABlackPassAndCastling)
{
    // Black to move and not in check: the answer after a Black pass.
    auto black = MakeRootBoard("Ka1 ke8 Nh5", 6);
    EXPECT_TRUE(black->CanWhiteFigureGiveSafeCheck(Field("h5")));
    // Castling gives check through the rook on f1.
    auto castle = MakeRootBoard("Ke1 Rh1 kf8 pg7 ph7", 5);
    EXPECT_TRUE(castle->CanWhiteFigureGiveSafeCheck(Field("e1")));
    // Not after the rook has moved in the line and come back.
    TChessboard* child = castle->CopyToNextSlot();
    child->m_LastMove = TMove{Field("h2"), Field("h1"), 0, 0};
    child->m_shPliesLeft = 3;
    EXPECT_FALSE(child->CanWhiteFigureGiveSafeCheck(Field("e1")));
}

// The castling check reads the home fields of the board the context belongs to; a search root
// that still shows king and rook at home does not restore a right the owner board lacks.
TEST(SafeCheck, CastlingFollowsTheOwnerBoard)
{
    auto castle = MakeRootBoard("Ke1 Rh1 kf8 pg7 ph7", 5);
    TAnalysisContext& context = *castle->m_pAnalysisContext;
    for (const char* owner : {"Ke1 Rh1 kf8", "Ke1 Rg1 kf8", "Kd1 Rh1 kf8"}) {
        auto ownerBoard = MakeRootBoard(owner, 5);
        context.m_Pass.m_pOwnerBoard = ownerBoard.get();
        EXPECT_EQ(castle->CanWhiteFigureGiveSafeCheck(Field("e1")), owner[1] == 'e' && owner[5] == 'h') << owner;
    }
    context.m_Pass.m_pOwnerBoard = castle.get();
}

// The figure's checks are judged on the position: no move is made, so a heuristic that would
// refuse the move in the search does not hide a legal check; the count makes its moves.
TEST(SafeCheck, ByFigureMakesNoMove)
{
    // One-colour play on the light fields bars Nf6 and Ng7 in the search, not on the board.
    auto oneColour = MakeRootBoard("Ka1 ke8 Nh5", 5);
    oneColour->m_cCaptures = static_cast<uint8_t>(oneColour->m_cCaptures | ONE_COLOR_WHITE_FIELDS_ONLY);
    EXPECT_TRUE(oneColour->CanWhiteFigureGiveSafeCheck(Field("h5")));
    EXPECT_EQ(oneColour->CountWhiteFigureSafeChecks(Field("h5")), 0);
    // The king in front of its rook on the first rank uncovers a check by its steps only, which
    // the black rook covers; castling is no candidate here.
    auto rank = MakeRootBoard("Ke1 Rh1 ka1 rh2", 5);
    EXPECT_FALSE(rank->CanWhiteFigureGiveSafeCheck(Field("e1")));
    EXPECT_TRUE(MakeRootBoard("Ke1 Rh1 ka1 rh3", 5)->CanWhiteFigureGiveSafeCheck(Field("e1")));
}

TEST(BlackKingCounts, ZoneAttackersAndBox)
{
    TSmallFieldSet set;
    // A pawn attacking a neighbour field of the king is never added.
    EXPECT_EQ(MakeBoard("Ka1 ke8 Pc6")->CollectWhiteFiguresAttackingBlackKingZone(set), 0);
    set.Clear();
    EXPECT_EQ(MakeBoard("Ka1 ke8 Pc6 Rd1")->CollectWhiteFiguresAttackingBlackKingZone(set), 1);
    EXPECT_TRUE(set.Contains(Field("d1")));
    // The king on a8: the box holds only the eight fields of files a-c and ranks 6-8.
    auto corner = MakeBoard("Ka1 ka8 Rh6");
    EXPECT_EQ(corner->CountWhiteAttacksAroundBlackKing(), 3);
    EXPECT_EQ(corner->CountFreeFieldsTwoFromBlackKing(), 2);
    EXPECT_EQ(MakeBoard("Ka1 ke8 Qe4 Pe5 Nh1")->CountWhiteFiguresNearBlackKing(4), 1);
    EXPECT_EQ(MakeBoard("Ka1 ke8 Qe4 Pe5 Nh1")->CountWhiteFiguresNearBlackKing(1), 0);
    // Within radius 3 only the plain pawn code is left out, so a blocked pawn counts with the
    // figures there; the radius-4 count leaves out every pawn, blocked or not.
    auto blocked = MakeBoard("Ka1 ke8 Qe4 Pe5 Nh1");
    blocked->m_cFields[Field("e5")] = WHITE_BLOCKED_PAWN;
    EXPECT_EQ(blocked->CountWhiteFiguresNearBlackKing(3), 1);
    EXPECT_EQ(blocked->CountWhiteFiguresNearBlackKing(4), 1);
}

TEST(BlackKingCounts, LineFigureCutOff)
{
    EXPECT_TRUE(MakeBoard("Ka1 ke5 Rd1")->DoesWhiteLineFigureCutOffBlackKing());
    EXPECT_FALSE(MakeBoard("Ka1 ke5 Rd1 Pd3")->DoesWhiteLineFigureCutOffBlackKing());
    EXPECT_TRUE(MakeBoard("Ka1 ke5 Qh4")->DoesWhiteLineFigureCutOffBlackKing());
    // A rook the black king can take cuts nothing off.
    EXPECT_FALSE(MakeBoard("Ka1 ke5 Rd6")->DoesWhiteLineFigureCutOffBlackKing());
    // A rook Black can take cuts nothing off either.
    EXPECT_FALSE(MakeBoard("Ka1 ke5 Rd1 nc3")->DoesWhiteLineFigureCutOffBlackKing());
}

TEST(SmallPredicates, FieldCoveredFromSpecialList)
{
    auto board = MakeRootBoard("Ka1 kh8 qd4 rb2 ng6", 5);
    TAnalysisContext& c = *board->m_pAnalysisContext;
    EXPECT_FALSE(board->IsFieldCoveredFromSpecialList(static_cast<int8_t>(Field("e5"))));
    c.m_Heuristics.m_cBlockedFigureCount = 3;
    c.m_Heuristics.m_cBlockedFigureFields[0] = Field("d4");
    c.m_Heuristics.m_cBlockedFigureFields[1] = Field("b2");
    c.m_Heuristics.m_cBlockedFigureFields[2] = Field("g6");
    EXPECT_TRUE(board->IsFieldCoveredFromSpecialList(static_cast<int8_t>(Field("e5")))); // queen, diagonally
    EXPECT_TRUE(board->IsFieldCoveredFromSpecialList(static_cast<int8_t>(Field("d5")))); // queen, straight
    EXPECT_TRUE(board->IsFieldCoveredFromSpecialList(static_cast<int8_t>(Field("b3")))); // rook, straight
    EXPECT_FALSE(board->IsFieldCoveredFromSpecialList(static_cast<int8_t>(Field("a3")))); // rook, diagonally
    EXPECT_TRUE(board->IsFieldCoveredFromSpecialList(static_cast<int8_t>(Field("e5")))); // knight g6 too
    EXPECT_FALSE(board->IsFieldCoveredFromSpecialList(static_cast<int8_t>(Field("d4")))); // never itself
}

TEST(SmallPredicates, SwapColoursAndRootBoard)
{
    auto board = MakeBoard("Ke1 ke8 Qd1 pa7 Xc3");
    uint8_t before[64];
    std::memcpy(before, board->m_cFields, 64);
    board->SwapColoursAndMirrorRanks();
    EXPECT_EQ(board->m_cFields[Field("e8")], BLACK_KING);
    EXPECT_EQ(board->m_cFields[Field("e1")], WHITE_KING);
    EXPECT_EQ(board->m_cFields[Field("d8")], BLACK_QUEEN);
    EXPECT_EQ(board->m_cFields[Field("a2")], WHITE_PAWN);
    EXPECT_EQ(board->m_cFields[Field("c6")], BLACK_BLOCKED_PAWN);
    board->SwapColoursAndMirrorRanks();
    EXPECT_EQ(std::memcmp(before, board->m_cFields, 64), 0);

    auto root = MakeRootBoard("Ka1 kh8", 5);
    EXPECT_EQ(root->FindRootBoard(), root.get());
    TChessboard* child = root->CopyToNextSlot();
    --child->m_shPliesLeft;
    TChessboard* grandChild = child->CopyToNextSlot();
    EXPECT_EQ(grandChild->FindRootBoard(), root.get());
}

TEST(SmallPredicates, LoneBlackQueenAndSurroundedKing)
{
    // Two black queens: never.
    auto two = MakeBoard("Ka1 kh8 qd4 qe4 Rd1");
    two->m_LastMove = TMove{Field("b2"), Field("c3"), 0, 0};
    EXPECT_FALSE(two->IsLoneBlackQueenExposedByLastMove());
    // The last move left a diagonal of the queen and a rook takes it safely.
    auto one = MakeBoard("Ka1 kh8 qd4 Rd1");
    one->m_LastMove = TMove{Field("b2"), Field("c3"), 0, 0};
    EXPECT_TRUE(one->IsLoneBlackQueenExposedByLastMove());
    // White with at most two pieces and no queen with a minor figure: no surrounding.
    EXPECT_FALSE(MakeBoard("Ka1 kh8 Rb7")->CanAssertBlackKingSurrounded());
}

// Brute force: a safe check is a legal White move that checks the black king, after which no
// legal black move captures on the field the figure went to. The board itself is not changed,
// and with Black to move (not in check) the answers are those after a Black pass.
TEST(SafeCheck, AgreesWithBruteForce)
{
    int compared = 0, safe = 0, unsafe = 0, several = 0;
    for (auto& board : MakeRandomRootBoards(400, 4242u, 5)) {
        TChessboard& b = *board;
        if (b.m_cBlackKingCheck != -1)
            continue;
        const std::set<TBruteMove> legal = BruteLegalMoves(b.m_cFields, false, b.m_LastMove, true);
        int perField[64] = {};
        bool anyCheck[64] = {}, unattacked[64] = {};
        for (const TBruteMove& m : legal) {
            uint8_t after[64];
            std::copy(b.m_cFields, b.m_cFields + 64, after);
            BruteApply(after, m);
            if (!BruteIsAttacked(after, BruteKingField(after, true), FIGURE_WHITE))
                continue;
            anyCheck[m.m_nFrom] = true;
            // One figure's safe check: Black does not attack the field, the figure lifted.
            uint8_t lifted[64];
            std::copy(b.m_cFields, b.m_cFields + 64, lifted);
            lifted[m.m_nFrom] = 0;
            unattacked[m.m_nFrom] |= !BruteIsAttacked(lifted, m.m_nTo, FIGURE_BLACK);
            bool bTaken = false;
            for (const TBruteMove& r : BruteLegalMoves(after, true, ToMove(m), false))
                bTaken |= r.m_nTo == m.m_nTo;
            perField[m.m_nFrom] += !bTaken;
            (bTaken ? unsafe : safe)++;
        }
        uint8_t fields[64];
        std::memcpy(fields, b.m_cFields, 64);
        bool bAny = false;
        auto blackToMove = MakeRootBoard(b.m_cFields, 6);
        for (int s = 0; s < 64; ++s) {
            if (!(b.m_cFields[s] & FIGURE_WHITE))
                continue;
            const uint8_t f = static_cast<uint8_t>(s);
            ASSERT_EQ(b.CountWhiteFigureSafeChecks(f), perField[s]) << BoardText(b) << " figure " << s;
            ASSERT_EQ(b.CanWhiteFigureGiveSafeCheck(f), unattacked[s]) << BoardText(b) << " figure " << s;
            ASSERT_EQ(b.CanWhiteFigureGiveSafeCheckWithoutRepetition(f), perField[s] > 0) << BoardText(b);
            ASSERT_EQ(b.CanWhiteFigureGiveCheck(f), anyCheck[s]) << BoardText(b) << " figure " << s;
            if (blackToMove && blackToMove->m_cWhiteKingCheck == -1) {
                ASSERT_EQ(blackToMove->CountWhiteFigureSafeChecks(f), perField[s]) << BoardText(b) << " figure " << s;
            }
            bAny |= perField[s] > 0;
            several += perField[s] >= 2;
            ++compared;
        }
        ASSERT_EQ(b.CanWhiteGiveSafeCheck(), bAny) << BoardText(b);
        ASSERT_EQ(std::memcmp(fields, b.m_cFields, 64), 0);
    }
    EXPECT_GT(compared, 500);
    EXPECT_GT(safe, 50);
    EXPECT_GT(unsafe, 50);
    EXPECT_GT(several, 10);
}

TEST(SafeCheck, PromotionsBlackInCheckAndEmptyFields)
{
    // Queen and rook promotions checking down the g-file both count.
    auto promotion = MakeRootBoard("Ka1 kg3 Pg7", 5);
    EXPECT_EQ(promotion->CountWhiteFigureSafeChecks(Field("g7")), 2);
    // Black to move and in check: no pass, every member false.
    auto inCheck = MakeRootBoard("Ka1 ke8 Re1 Nh5", 6);
    ASSERT_NE(inCheck->m_cBlackKingCheck, -1);
    EXPECT_FALSE(inCheck->CanWhiteGiveSafeCheck());
    EXPECT_FALSE(inCheck->CanWhiteFigureGiveSafeCheck(Field("h5")));
    EXPECT_EQ(inCheck->CountWhiteFigureSafeChecks(Field("h5")), 0);
    EXPECT_FALSE(inCheck->CanWhiteFigureGiveSafeCheckWithoutRepetition(Field("h5")));
    EXPECT_FALSE(inCheck->CanWhiteFigureGiveCheck(Field("h5")));
    // A field without a White figure.
    auto board = MakeRootBoard("Ka1 ke8 Nh5 pa7", 5);
    EXPECT_EQ(board->CountWhiteFigureSafeChecks(Field("a7")), 0);
    EXPECT_FALSE(board->CanWhiteFigureGiveCheck(Field("c3")));
    // A check onto a field Black covers is a check, not a safe one.
    auto covered = MakeRootBoard("Ka1 ke8 Nh5 pe7 bh8", 5);
    EXPECT_TRUE(covered->CanWhiteFigureGiveCheck(Field("h5")));
    EXPECT_FALSE(covered->CanWhiteFigureGiveSafeCheck(Field("h5")));
}
