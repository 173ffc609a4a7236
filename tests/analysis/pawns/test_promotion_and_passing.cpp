// Safe promotions, probes with a passing side, the strict only defence and the capture lists.
#include "common/move_text_setup.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::unique_ptr<TChessboard> Board(const char* text, uint16_t plies)
{
    auto board = MakeRootBoard(text, plies);
    EXPECT_NE(board, nullptr) << text;
    return board;
}

} // namespace

TEST(PromotionSafety, WhiteToMoveAndBlackToMove)
{
    struct TCase {
        const char* m_pText;
        uint16_t m_shPlies;
        bool m_bSafe;
    };
    const TCase cases[] = {
        {"Ka1 Pg7 rh8 kc8", 5, true},       // g7xh8, the push to g8 is covered by the rook
        {"Ka1 Pg7 rh8 kg8", 5, false},      // the king takes back on h8
        {"Ka1 Pg7 rh8 kg8 Rh1", 5, true},   // ... unless White covers h8
        {"Kc1 rc8 Pb7 kh5", 5, true},       // in check: b7xc8 takes the checker
        {"Kf7 Qg6 Pb7 kh8", 6, false},      // Black stalemated: no reply at all
        {"Kf7 Qg6 Pb7 kh8", 5, true},
        {"Ka1 Pb7 kh8", 6, true},           // after every king move b8 is safe
        {"Ka1 Pb7 kc7", 6, false},          // Kxb7
        {"Ka1 Pa6 kh8", 1, false},          // a 6th-rank pawn with one ply left
        {"Kb3 Pc7 Pe7 bc8 bf8 nd8 nc6 rh8 kh1", 5, true},  // e7xd8, the c-pawn covers d8
        {"Kd6 Pc7 Pe7 bc8 bf8 nd8 nc6 rh8 kh1", 5, false}, // ... but not while Bf8 pins e7
    };
    for (const TCase& c : cases) {
        auto board = Board(c.m_pText, c.m_shPlies);
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->CanWhitePromoteSafely(), c.m_bSafe) << c.m_pText << " plies " << c.m_shPlies;
        EXPECT_EQ(board->CanWhitePromoteSafelyIgnoringBlackChecks(), c.m_bSafe) << c.m_pText;
    }
}

TEST(PromotionSafety, SinglePromotionsAndBlackGain)
{
    auto far = Board("Ka1 Pd7 kh8", 5);
    EXPECT_TRUE(far->IsWhitePromotionSafe(3, 6, 3, 7));
    EXPECT_TRUE(far->IsWhitePromotionSafeWithCheck(3, 6, 3, 7));
    auto offLine = Board("Ka1 Pd7 ke5", 5);
    EXPECT_TRUE(offLine->IsWhitePromotionSafe(3, 6, 3, 7));
    EXPECT_FALSE(offLine->IsWhitePromotionSafeWithCheck(3, 6, 3, 7));
    EXPECT_FALSE(Board("Ka1 Pd7 kh8 nf7", 5)->IsWhitePromotionSafe(3, 6, 3, 7));
    EXPECT_FALSE(Board("Ka1 Pd7 kh8 Rf8", 5)->IsWhitePromotionSafeWithCheck(3, 6, 3, 7)); // f8 shuts the line

    // b2xa1 wins the rook as well: 8 + 5; the push alone is 8.
    EXPECT_EQ(Board("Kh5 Ra1 pb2 kh8", 6)->GetBestBlackPawnPromotionValue(), 13);
    EXPECT_EQ(Board("Kh5 pb2 kh8", 6)->GetBestBlackPawnPromotionValue(), 8);
    EXPECT_EQ(Board("Kc2 pb2 kh8", 6)->GetBestBlackPawnPromotionValue(), 0);
    // A blocked pawn takes the rook but does not step to b1.
    EXPECT_EQ(Board("Kh5 Ra1 xb2 kh8", 6)->GetBestBlackPawnPromotionValue(), 13);
    EXPECT_EQ(Board("Kh5 xb2 kh8", 6)->GetBestBlackPawnPromotionValue(), 0);
}

TEST(PassingSide, MateThreatAndMovableFigures)
{
    EXPECT_TRUE(Board("Kg6 Rb1 kh8", 6)->HasWhiteMateThreat());
    EXPECT_FALSE(Board("Kg6 Rb1 kh8 nd7", 6)->HasWhiteMateThreat());

    // Only the king and a plain pawn could move: 0; a knight changes it.
    EXPECT_EQ(Board("Kg6 Rb1 kh8 pa7", 5)->CanBlackFigureMoveAfterWhitePass(), 0);
    EXPECT_EQ(Board("Kg6 Rb1 kh8 pa7 nb5", 5)->CanBlackFigureMoveAfterWhitePass(), 1);

    // A pass made in check: the pinned knight that gives the check counts as movable.
    auto check = Board("Kf3 Re1 ne5 ke8", 5);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->CanBlackFigureMoveAfterWhitePass(), 1);
    EXPECT_TRUE(check->CanBlackFigureMoveSafelyAfterWhitePass());
    TSmallFieldSet set;
    set.Add(Field("a1"));
    EXPECT_EQ(check->ListMovableBlackPiecesAfterWhitePass(&set), 2);
    EXPECT_EQ(set.m_cCount, 3); // the field already held stays, two are appended
    EXPECT_TRUE(set.Contains(Field("e5")) && set.Contains(Field("e8")));
    EXPECT_EQ(check->ListMovableBlackPiecesAfterWhitePass(&set), 2);
    EXPECT_EQ(set.m_cCount, 3); // no field twice
    // Without the check the pinned knight is stuck.
    EXPECT_EQ(Board("Kf2 Re1 ne5 ke8", 5)->CanBlackFigureMoveAfterWhitePass(), 0);
}

TEST(PassingSide, WhitePassInPlace)
{
    auto check = Board("Kf3 Re1 ne5 ke8", 5);
    ASSERT_NE(check, nullptr);
    TChessboard* copy = check->CopyToNextSlot();
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(copy), sizeof before);
    EXPECT_FALSE(copy->MakeWhitePassInPlace());
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(copy), sizeof before), 0);

    auto quiet = Board("Kf2 Re1 ne5 ke8", 5);
    ASSERT_NE(quiet, nullptr);
    TChessboard* pass = quiet->CopyToNextSlot();
    ASSERT_TRUE(pass->MakeWhitePassInPlace());
    EXPECT_EQ(pass->m_shPliesLeft, 4);
    EXPECT_EQ(pass->m_LastMove.m_cFrom, Field("f2"));
    EXPECT_EQ(pass->m_LastMove.m_cTo, Field("f2"));
    EXPECT_EQ(pass->m_cBlackKingCheck, -1);
}

TEST(PassingSide, WhiteSafeMove)
{
    // A king step that uncovers nothing is never an answer, even as the only legal move.
    EXPECT_FALSE(Board("Ka1 kh8", 5)->HasWhiteSafeMove());
    EXPECT_TRUE(Board("Ka1 Rd4 kh8", 5)->HasWhiteSafeMove());
    EXPECT_TRUE(Board("Ba1 Kb2 kh8", 5)->HasWhiteSafeMove());
    // Black to move: asked after a Black pass.
    EXPECT_TRUE(Board("Ka1 Rd4 kh8", 6)->HasWhiteSafeMove());
}

TEST(PassingSide, WhiteSafeWaitingMoveWithBlackPassing)
{
    struct TCase {
        const char* m_pPieces;
        uint16_t m_shPlies;
        bool m_bSafe;
    };
    const TCase cases[] = {
        {"Ka1 kh8", 5, false},          // only king steps that uncover nothing
        {"Ka1 Rd4 kh8", 5, true},
        {"Ka1 Rd4 kh8", 6, true},       // Black passes first
        {"Ka1 Ra7 kh7", 6, false},      // Black in check cannot pass
        {"Kh1 Ng2 ka1 qa8", 5, false},  // the knight is pinned, the king uncovers nothing
        {"Kh1 Rg1 ka2 qa1", 5, false},  // the pinned rook finds no safe field on its line
        {"Kh1 Rg1 ka3 qa1", 5, true},   // ... and takes the queen where the king cannot take back
        {"Ka1 Rb2 kc3 pd4", 5, true},   // Rb2-b8 is far from the king
    };
    for (const TCase& c : cases) {
        auto board = Board(c.m_pPieces, c.m_shPlies);
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
        EXPECT_EQ(board->SearchWhiteMateWithBlackPassing(), c.m_bSafe) << c.m_pPieces << " " << c.m_shPlies;
        // Without a line behind the board no move can repeat: the twin with the repetition
        // test answers the same.
        EXPECT_EQ(board->HasWhiteSafeMove(), c.m_bSafe) << c.m_pPieces;
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0) << c.m_pPieces;
    }
}

TEST(QuickMateAvoidance, StrictOnlyDefence)
{
    TMove out{};
    EXPECT_EQ(Board("Kg6 Rh1 Ra2 kh8", 4)->FindOnlyBlackDefenceStrict(out), 2);
    EXPECT_EQ(Board("Kg6 Ra1 kh8 pc7", 10)->FindOnlyBlackDefenceStrict(out), 0);
    // Several escapes: 0, and out holds what the plain search leaves there.
    auto knight = Board("Kg6 Ra1 kh8 pc7 nb5", 10);
    ASSERT_NE(knight, nullptr);
    TMove plain{};
    EXPECT_EQ(knight->FindOnlyBlackDefence(plain), 0);
    EXPECT_EQ(knight->FindOnlyBlackDefenceStrict(out), 0);
    EXPECT_TRUE(AreMovesEqual(out, plain));
}

TEST(CaptureLists, CapturesOnAField)
{
    TMove out[16];
    auto promotion = Board("Ka1 Pg7 rh8 kc6", 5);
    ASSERT_NE(promotion, nullptr);
    ASSERT_EQ(promotion->ListWhiteCapturesOnField(Field("h8"), out), 1);
    EXPECT_EQ(out[0].m_cFrom, Field("g7"));
    EXPECT_EQ(out[0].m_cPromotion, FIGURE_KNIGHT);

    EXPECT_EQ(Board("ke8 Re1 Ka1 nc6 Bd4", 6)->ListBlackCapturesOnField(Field("d4"), out), 0);
    ASSERT_EQ(Board("ke8 Ka1 nc6 Bd4", 6)->ListBlackCapturesOnField(Field("d4"), out), 1);
    EXPECT_EQ(out[0].m_cFrom, Field("c6"));

    // In check from a1, only the king may take on e2.
    auto check = Board("Kd1 ra1 ne2 kh8 Bb5", 5);
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(check->ListWhiteCapturesOnFieldInclKing(Field("e2"), out), 1);
    EXPECT_EQ(out[0].m_cFrom, Field("d1"));
    EXPECT_EQ(check->ListWhiteCapturesOnField(Field("e2"), out), 0);
}

// A pawn that takes onto its last rank promotes whether or not it carries the blocked mark: the
// mark forbids only the step straight ahead. (White's attacker list names only plain pawns.)
TEST(CaptureLists, PawnTakingOntoLastRankPromotesBlockedOrNot)
{
    struct TCase {
        const char* m_pText;
        uint16_t m_shPlies;
        const char* m_pPawn;
        uint8_t m_cCode;
        const char* m_pTarget;
    };
    const TCase cases[] = {
        {"Ka1 Pg7 rh8 kc6", 5, "g7", WHITE_PAWN, "h8"},
        {"Kh1 Ra1 pb2 ke8", 6, "b2", BLACK_PAWN, "a1"},
        {"Kh1 Ra1 pb2 ke8", 6, "b2", BLACK_BLOCKED_PAWN, "a1"},
    };
    for (const TCase& c : cases) {
        auto board = Board(c.m_pText, c.m_shPlies);
        ASSERT_NE(board, nullptr);
        board->m_cFields[Field(c.m_pPawn)] = c.m_cCode;
        const bool bWhite = (c.m_cCode & FIGURE_WHITE) != 0;
        const uint8_t target = Field(c.m_pTarget);
        TMove out[16];
        const uint8_t n = bWhite ? board->ListWhiteCapturesOnField(target, out) : board->ListBlackCapturesOnField(target, out);
        ASSERT_EQ(n, 1) << c.m_pText << " pawn code " << int(c.m_cCode);
        EXPECT_EQ(out[0].m_cFrom, Field(c.m_pPawn));
        EXPECT_EQ(out[0].m_cPromotion, FIGURE_KNIGHT) << c.m_pText << " pawn code " << int(c.m_cCode);
        if (bWhite) {
            ASSERT_EQ(board->ListWhiteCapturesOnFieldInclKing(target, out), 1);
            EXPECT_EQ(out[0].m_cPromotion, FIGURE_KNIGHT) << "pawn code " << int(c.m_cCode);
        }
    }
}

// Black's pawn taken en passant is a pawn lost: after e2-e4 Black's only move is d4xe3, and the
// rook that takes the pawn back only restores the balance.
TEST(CaptureLists, MaterialSearchCountsAPawnTakenEnPassant)
{
    struct TCase {
        int16_t m_shThreshold;
        bool m_bGain;
    };
    const TCase cases[] = {
        {1, false}, // d4xe3 costs White a pawn, Re1xe3 wins it back: no gain of one
        {0, true},  // ... the balance is even again
    };
    for (const TCase& c : cases) {
        auto root = Board("Kc7 Pa6 Nd3 Re1 Pe2 pd4 pa7 ka8", 5);
        ASSERT_NE(root, nullptr);
        TChessboard* after = Play(*root, "e2-e4");
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->SearchWhiteMaterialGain(2, c.m_shThreshold, 0), c.m_bGain) << "threshold " << c.m_shThreshold;
    }
}

TEST(CaptureLists, ScansAndMaterial)
{
    TMove out[8];
    auto board = Board("Ke1 kh8", 5);
    EXPECT_EQ(board->ListBlackKnightCheckingMoves(2, 3, out), 0); // c4: odd distance
    ASSERT_EQ(board->ListBlackKnightCheckingMoves(4, 4, out), 2); // e5
    EXPECT_EQ(out[0].m_cTo, Field("d3"));
    EXPECT_EQ(out[1].m_cTo, Field("f3"));

    auto lines = Board("Ka1 Qf6 Rc6 kh8", 6);
    EXPECT_EQ(lines->FindWhiteDiagonalMoverInDirection(2, 2, 1, 1), Field("f6"));
    EXPECT_EQ(lines->FindWhiteDiagonalMoverInDirection(2, 2, 0, 1), NO_FIELD);
    EXPECT_EQ(lines->FindWhiteDiagonalMoverInDirection(2, 2, -1, -1), NO_FIELD);

    EXPECT_EQ(Board("Ka1 Rd1 qd8 rb5 kh8", 6)->GetMaxValueWinnableByWhite(), 9);
    EXPECT_EQ(Board("Ke1 re8 nd3 Ra3 kh8", 5)->GetMaxValueWinnableByWhite(), 0); // double check
    EXPECT_EQ(Board("Ke1 nd3 Ra3 kh8", 5)->GetMaxValueWinnableByWhite(), 3);

    EXPECT_TRUE(Board("Ka1 Rd1 rd8 kh8", 5)->SearchWhiteMaterialGain(3, 2, 0));
    EXPECT_FALSE(Board("Ka1 Rd1 kh8 pa7", 5)->SearchWhiteMaterialGain(3, 2, 0));

    // A node test that turns down the position after the rook is won: the search goes on
    // through Black's replies and counts the gain at White's next move; refusing every node
    // refuses the gain.
    auto guarded = Board("Ka1 Rd1 rd8 kh8", 5);
    auto& test = guarded->m_pAnalysisContext->m_Analysis.m_pfnMaterialSearchNodeTest;
    test = [](TChessboard* b) { return b->m_shPliesLeft != 4; };
    EXPECT_TRUE(guarded->SearchWhiteMaterialGain(3, 2, 0));
    test = [](TChessboard*) { return false; };
    EXPECT_FALSE(guarded->SearchWhiteMaterialGain(3, 2, 0));
    test = nullptr;

    TFieldSet mobile;
    Board("Ka1 kh8 qd4 rb5", 6)->ListMobileBlackFiguresOfTopKind(&mobile);
    ASSERT_EQ(mobile.m_cCount, 1);
    EXPECT_EQ(mobile.m_cFields[0], Field("d4"));
}

TEST(PassingSide, WhiteSafeMoveRepetitionCountsWithinTheStipulation)
{
    // The knight's only safe move goes back to c2 (b3 is covered by the c4-pawn), recreating the
    // board of four plies earlier, which has 8 plies left. The stipulation's plies bound the
    // rule, not the plies of the solve in progress.
    struct TCase {
        uint16_t m_shPlies;
        int16_t m_shSolvePlies;
        bool m_bSafe;
    };
    const TCase cases[] = {
        {9, 5, false}, // a shown board solved with 5 plies: the played line still counts
        {7, 9, true},  // the earlier board lies above a stipulation of 7 plies
        {9, 9, false},
    };
    for (const TCase& c : cases) {
        TChessProblem problem;
        problem.m_shPlies = c.m_shPlies;
        problem.m_shSolvePlies = c.m_shSolvePlies;
        auto root = Board("Kh1 Na1 pc4 kh8", 9);
        ASSERT_NE(root, nullptr);
        root->m_pProblem = &problem;
        TChessboard* board = Play(*root, "Na1-c2 Kh8-g8 Nc2-a1 Kg8-h8");
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->m_shPliesLeft, 5);
        EXPECT_EQ(board->HasWhiteSafeMove(), c.m_bSafe) << c.m_shPlies << " " << c.m_shSolvePlies;
        EXPECT_TRUE(board->SearchWhiteMateWithBlackPassing()); // the twin without the repetition test
        root->m_pProblem = nullptr;
    }
}
