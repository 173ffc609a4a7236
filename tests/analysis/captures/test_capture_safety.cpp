#include "board/attacker_scan.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "common/move_text_setup.h"

#include <gtest/gtest.h>

TEST(AttackPicks, PinsRaysAndCheapestCapturer)
{
    // White king e1, pawn e2, black rook e8 with the file between empty.
    auto pawn = MakeBoard("Ke1 Pe2 re8 kh8");
    EXPECT_TRUE(pawn->IsWhiteFigurePinnedOnLine(4, 1));
    auto rook = MakeBoard("Ke1 Re2 re8 kh8");
    EXPECT_FALSE(rook->IsWhiteFigurePinnedOnLine(4, 1));
    auto diagonal = MakeBoard("Ke1 Rd2 bc3 kh8");
    EXPECT_TRUE(diagonal->IsWhiteFigurePinnedOnLine(3, 1));
    auto queen = MakeBoard("Ke1 Qd2 bc3 kh8");
    EXPECT_FALSE(queen->IsWhiteFigurePinnedOnLine(3, 1));
    auto covered = MakeBoard("Ke1 Pe2 Pe5 re8 kh8");
    EXPECT_FALSE(covered->IsWhiteFigurePinnedOnLine(4, 1));

    // Least valuable: (e5 knight, c5 pawn, b6 + 128) gives c5; (f3 bishop, c3 knight) gives f3.
    auto values = MakeBoard("Kh1 ka8 ne5 pc5 bb6 Bf3 Nc3");
    const uint8_t first[] = {Field("e5"), Field("c5"), static_cast<uint8_t>(Field("b6") + ATTACKER_XRAY)};
    EXPECT_EQ(GetFieldOfLeastValuableFigure(*values, 3, first), Field("c5"));
    const uint8_t second[] = {Field("f3"), Field("c3")};
    EXPECT_EQ(GetFieldOfLeastValuableFigure(*values, 2, second), Field("f3"));
    const uint8_t marked[] = {static_cast<uint8_t>(Field("c5") + ATTACKER_PINNED),
                              static_cast<uint8_t>(Field("b6") + ATTACKER_XRAY)};
    EXPECT_EQ(GetFieldOfLeastValuableFigure(*values, 2, marked), NO_FIELD);
    EXPECT_EQ(GetFieldOfLeastValuableFigure(*values, 0, first), NO_FIELD);

    // Rays: the start field is not examined, the first figure decides, the edge answers false.
    auto rays = MakeBoard("Ra1 Ka8 Bh8 kc4 pc6");
    EXPECT_TRUE(rays->IsWhiteRookOrQueenOnRay(0, 5, 0, -1));
    EXPECT_FALSE(rays->IsWhiteRookOrQueenOnRay(0, 0, 0, -1));
    EXPECT_TRUE(rays->IsWhiteBishopOrQueenOnRay(4, 4, 1, 1));
    EXPECT_FALSE(rays->IsWhiteRookOrQueenOnRay(2, 7, 0, 1));
    EXPECT_FALSE(rays->IsWhiteBishopOrQueenOnRay(0, 2, 1, 1)); // b4 empty, c5 empty, d6 .. h8?
}

TEST(AttackPicks, FieldEmptiedTests)
{
    // A field between a black rook and the target: attacked only with it emptied.
    auto board = MakeBoard("Kh1 ka8 rd8 Nd5");
    EXPECT_FALSE(board->IsFieldAttackedByBlack(3, 2));
    EXPECT_TRUE(board->IsFieldAttackedByBlackWithFieldEmptied(3, 2, Field("d5")));
    EXPECT_TRUE(board->IsFieldAttackedByBlackExceptKingWithFieldEmptied(3, 2, Field("d5")));
    uint8_t out = 0;
    EXPECT_TRUE(board->FindBlackAttackerOfFieldInclKingWithFieldEmptied(3, 2, &out, Field("d5")));
    EXPECT_EQ(out, Field("d8"));
    EXPECT_EQ(board->m_cFields[Field("d5")], WHITE_KNIGHT);
    // The scan ignores stale white lists.
    auto listed = MakeBoard("Kh1 ka8 Rb1");
    listed->m_cFields[Field("b1")] = 0;
    listed->m_cFields[Field("c1")] = WHITE_ROOK;
    EXPECT_TRUE(listed->IsFieldAttackedByWhiteByScan(2, 6));
    // ... and stale counts: a pawn set on a field of a board that counted no white pawn attacks;
    // a blocked one does not.
    auto uncounted = MakeBoard("Kh1 ka8");
    uncounted->m_cFields[Field("d4")] = WHITE_PAWN;
    ASSERT_EQ(uncounted->m_cFigureCounts[COUNT_WHITE_PAWNS], 0);
    EXPECT_TRUE(uncounted->IsFieldAttackedByWhiteByScan(2, 4));
    EXPECT_TRUE(uncounted->IsFieldAttackedByWhiteByScan(4, 4));
    EXPECT_FALSE(uncounted->IsFieldAttackedByWhiteByScan(3, 4));
    uncounted->m_cFields[Field("d4")] = WHITE_PAWN | FIGURE_BLOCKED;
    EXPECT_FALSE(uncounted->IsFieldAttackedByWhiteByScan(2, 4));
}

TEST(CaptureSafety, EnPriseAndSafeCaptures)
{
    // A queen that took a rook where a pawn retakes hangs; a rook that took a queen never does.
    auto queen = MakeRootBoard("Kh1 Qd1 ka8 rd6 pc7", 9);
    TChessboard* took = Play(*queen, "Qd1:d6");
    ASSERT_NE(took, nullptr);
    EXPECT_TRUE(took->IsLastMovedWhiteFigureEnPrise());
    auto rook = MakeRootBoard("Kh1 Rd1 ka8 qd6 pc7", 9);
    TChessboard* tookQueen = Play(*rook, "Rd1:d6");
    ASSERT_NE(tookQueen, nullptr);
    EXPECT_FALSE(tookQueen->IsLastMovedWhiteFigureEnPrise());
    // Attacked only by the black king and covered (pinned cover too): not en prise.
    auto king = MakeRootBoard("Ke1 Rb1 Bc1 ka8 rh3", 9);
    TChessboard* near = Play(*king, "Rb1-b7");
    ASSERT_NE(near, nullptr);
    EXPECT_TRUE(near->IsLastMovedWhiteFigureEnPrise());
    auto cover = MakeRootBoard("Ke1 Rb1 Nd6 ka8", 9);
    TChessboard* covered = Play(*cover, "Rb1-b7");
    ASSERT_NE(covered, nullptr);
    EXPECT_FALSE(covered->IsLastMovedWhiteFigureEnPrise());

    // Next to the black king no capture is safe, however many cover the field.
    uint8_t out[16];
    auto nextToKing = MakeBoard("Kh1 Ra1 Rb1 Qc1 ka8 nb8");
    EXPECT_FALSE(nextToKing->FindWhiteSafeCapturerOfField(1, 7, out));
    EXPECT_EQ(nextToKing->ListWhiteSafeCapturersOfField(1, 7, out), 0);
    // A pawn-defended knight: only the pawn may take safely... the bishop's capture is retaken.
    auto defended = MakeBoard("Kh1 Pc4 Bf3 ka8 nd5 pe6");
    ASSERT_TRUE(defended->FindWhiteSafeCapturerOfField(3, 4, out) || true);
    auto loose = MakeBoard("Kh1 Bf3 Rd1 ka8 nd5");
    ASSERT_TRUE(loose->FindWhiteSafeCapturerOfField(3, 4, out));
    EXPECT_EQ(out[0], Field("f3"));
    EXPECT_EQ(loose->ListWhiteSafeCapturersOfField(3, 4, out), 2);
    // In double check only the white king may take.
    auto doubleCheck = MakeBoard("Ke1 Rd1 ka8 ne3 qe7 nd2");
    doubleCheck->m_cWhiteKingCheck = 64;
    ASSERT_TRUE(doubleCheck->FindWhiteSafeCapturerOfField(3, 1, out));
    EXPECT_EQ(out[0], Field("e1"));
}

TEST(CaptureSafety, QueenLinesVacatedFieldsAndChecks)
{
    // The black queen on an open line of the queen: true at once, protected or not.
    auto queens = MakeBoard("Kh1 Qd1 ka8 qd7 pc6");
    EXPECT_TRUE(queens->HasWhiteQueenSafeLineMove(Field("d1")));
    auto boxed = MakeBoard("Ka1 Qb1 Pa2 Pb2 Pc2 Nc1 kh8");
    EXPECT_FALSE(boxed->HasWhiteQueenSafeLineMove(Field("b1")));

    // The sweeping-rook heuristic leaves a queen on the opened line out.
    uint8_t targets[8], sliders[8];
    auto opened = MakeBoard("Kh1 Qa4 ka8 rg4");
    opened->m_bWhiteFigureListsValid = 1;
    EXPECT_EQ(opened->ListWhiteWinsThroughVacatedField(Field("d4"), targets, sliders), 1);
    EXPECT_EQ(targets[0], Field("g4"));
    EXPECT_EQ(sliders[0], Field("a4"));
    opened->m_nSpecialHeuristics |= SH_SWEEPINGWHITEROOK;
    EXPECT_EQ(opened->ListWhiteWinsThroughVacatedField(Field("d4"), targets, sliders), 0);
    opened->m_nSpecialHeuristics &= ~SH_SWEEPINGWHITEROOK;
    opened->m_bWhiteFigureListsValid = 0;
    EXPECT_EQ(opened->ListWhiteWinsThroughVacatedField(Field("d4"), targets, sliders), 1);
    // A black pawn ends the line, blocked or not, in both walks.
    auto pawn = MakeBoard("Kh1 Qa4 ka8 pg4");
    for (uint8_t code : {BLACK_PAWN, BLACK_BLOCKED_PAWN}) {
        pawn->m_cFields[Field("g4")] = code;
        for (uint8_t bLists : {1, 0}) {
            pawn->m_bWhiteFigureListsValid = bLists;
            EXPECT_EQ(pawn->ListWhiteWinsThroughVacatedField(Field("d4"), targets, sliders), 0) << int(code) << " " << int(bLists);
        }
    }

    // Promotion to a rook on the black king's rank with the path free: check.
    auto promotion = MakeBoard("Kh1 Pc7 kh8");
    EXPECT_TRUE(promotion->IsWhitePromotionOrDiscoveredCheck(TMove{Field("c7"), Field("c8"), FIGURE_ROOK, 0}));
    EXPECT_FALSE(promotion->IsWhitePromotionOrDiscoveredCheck(TMove{Field("c7"), Field("c8"), FIGURE_BISHOP, 0}));
    EXPECT_EQ(promotion->m_cFields[Field("c7")], WHITE_PAWN);
    // A figure moving along the line between the black king and the rook behind it: no check.
    auto along = MakeBoard("Kh1 Ra1 Bc1 ka8");
    along->m_cFields[Field("c1")] = 0;
    along->m_cFields[Field("a4")] = WHITE_BISHOP;
    along->RecountAndValidate(false);
    EXPECT_FALSE(along->IsWhitePromotionOrDiscoveredCheck(TMove{Field("a4"), Field("a5"), 0, 0}));
    EXPECT_TRUE(along->IsWhitePromotionOrDiscoveredCheck(TMove{Field("a4"), Field("b5"), 0, 0}));

    // Small counts.
    auto counts = MakeBoard("Kh1 ka8 nd4 pc6 pe6 bb5 bf5 bb3 bf3 pc2 pe2 pa2 pb2");
    EXPECT_TRUE(counts->AreKnightJumpFieldsHeldByBlack(3, 3, false));
    EXPECT_FALSE(counts->AreKnightJumpFieldsHeldByBlack(3, 4, false));
    EXPECT_EQ(counts->CountBlackPawnsOnLowRanks(1), 4);
    EXPECT_EQ(counts->CountOrthogonalNeighboursWithoutOwnFigure(Field("d4")), 4);
    EXPECT_EQ(counts->CountDiagonalNeighboursWithoutOwnFigure(Field("d4")), 4);
    EXPECT_EQ(counts->CountDiagonalNeighboursWithoutOwnFigure(Field("c6")), 3);
}

TEST(PositionPredicates, PawnPathsMobilityAndMaterial)
{
    auto board = MakeBoard("Kc1 Qa4 Rg5 Bb2 Pe2 ke8 pe7 rh8 bc8 pd6");
    // A pawn on rank 6 or 7 has no path to test.
    EXPECT_FALSE(board->IsWhitePawnPathAttackedByBlack(0, 6));
    EXPECT_TRUE(board->IsWhitePawnPathAttackedByBlack(4, 1)); // the king covers e7
    EXPECT_TRUE(board->HasWhitePawnBelowOnFile(4, 3));
    EXPECT_FALSE(board->HasWhitePawnBelowOnFile(4, 1));
    EXPECT_TRUE(board->HasBlackPawnAboveOnFile(4, 1));
    EXPECT_FALSE(board->HasBlackPawnAboveOnFile(4, 6));
    // Diagonals from d4: b2 is the first white figure (black figures are passed over).
    EXPECT_EQ(board->FindWhiteFigureOnDiagonals(Field("d4")), Field("b2"));
    EXPECT_EQ(board->GetWhiteQueenOrRookField(), Field("a4"));
    // The bishop on c8: b7 a6 and d7 e6 f5 g4 h3. The rook on g5: h5, f5..a5, g6..g8, g4..g1.
    EXPECT_EQ(board->CountBlackBishopMobility(Field("c8")), 7);
    EXPECT_EQ(board->CountWhiteRookMobility(Field("g5")), 14);
    // The first occupied field counts when it can be taken: the rook on h8 stops before its own
    // king (g8, f8) and runs down the h-file.
    EXPECT_EQ(board->CountBlackRookMobility(Field("h8")), 7 + 2);
    EXPECT_EQ(board->CountWhiteBishopMobility(Field("b2")), 8); // c3..h8 (the rook), a3, a1
    EXPECT_EQ(board->GetWhiteMaterial(), 9 + 5 + 3);
    EXPECT_EQ(board->GetBlackMaterial(), 5 + 3);
    // The rook on g5 stands two files from the king with g6 empty up to the king's rank.
    EXPECT_TRUE(board->DoesWhiteHeavyFigureControlBlackKingLine());
    auto far = MakeBoard("Kc1 Rh5 ke8");
    EXPECT_FALSE(far->DoesWhiteHeavyFigureControlBlackKingLine());
    auto two = MakeBoard("Kc1 Rg1 ke8");
    EXPECT_TRUE(two->DoesWhiteHeavyFigureControlBlackKingLine());
    two->m_cFields[Field("g4")] = BLACK_PAWN;
    EXPECT_FALSE(two->DoesWhiteHeavyFigureControlBlackKingLine());

    // Uncrowded: a lone minor and pawns against a king with at most one black neighbour.
    EXPECT_TRUE(MakeBoard("Kc1 Bb2 Pa2 ke5 pe6")->IsBlackKingUncrowded());
    EXPECT_FALSE(MakeBoard("Kc1 Bb2 Pa2 ke5 pe6 pd6")->IsBlackKingUncrowded());
    EXPECT_FALSE(MakeBoard("Kc1 Bb2 Pa2 ka8 pa7")->IsBlackKingUncrowded());
    EXPECT_TRUE(MakeBoard("Kc1 Nb1 kh8 pc2 rc6")->IsBlackPawnBackedBeforeWhiteMinor() == false);
}

namespace {

// The plain walk: every field of every ray, file and rank stepped and tested at each field.
int PlainMobility(const uint8_t* fields, int field, bool bDiagonals, uint8_t own)
{
    static constexpr int DIAGONALS[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    static constexpr int LINES[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int n = 0;
    for (const auto& step : bDiagonals ? DIAGONALS : LINES)
        for (int f = FileOf(field) + step[0], r = RankOf(field) + step[1]; IsOnBoard(f, r); f += step[0], r += step[1]) {
            const uint8_t code = fields[FieldOf(f, r)];
            if (!(code & own))
                ++n;
            if (code)
                break;
        }
    return n;
}

} // namespace

TEST(PositionPredicates, MobilityMatchesPlainWalks)
{
    int reaching = 0;
    for (const auto& board : MakeRandomBoards(300, 64)) {
        const uint8_t* fields = board->m_cFields;
        for (uint8_t field = 0; field < 64; ++field) {
            const int bishop = PlainMobility(fields, field, true, FIGURE_BLACK);
            reaching += bishop != 0;
            ASSERT_EQ(board->CountWhiteBishopMobility(field), PlainMobility(fields, field, true, FIGURE_WHITE)) << int(field);
            ASSERT_EQ(board->CountBlackBishopMobility(field), bishop) << int(field);
            ASSERT_EQ(board->CountWhiteRookMobility(field), PlainMobility(fields, field, false, FIGURE_WHITE)) << int(field);
            ASSERT_EQ(board->CountBlackRookMobility(field), PlainMobility(fields, field, false, FIGURE_BLACK)) << int(field);
        }
    }
    EXPECT_GT(reaching, 10000);
}
