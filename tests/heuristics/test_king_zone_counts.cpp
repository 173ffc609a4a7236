// The king-zone counts and small position tests of the cut-off rules.
#include "common/board_setup.h"
#include "common/real_boards.h"
#include "heuristics/probes/probes_internal.h"
#include "probe_setup.h"

#include <algorithm>

struct TCountCase {
    const char* m_pFigures;
    int m_nAttackers, m_nSecondRing, m_nPawnNext, m_nPiecesNext, m_nPawnsInZone, m_nFiguresBeside;
    const char* m_pWhy;
};

TEST_F(ProbeTest, KingZoneCounts)
{
    const TCountCase cases[] = {
        // Every ring field of a king on the eighth rank lies on ranks 6 to 8.
        {"Ka1 ke8", 0, 9, 0, 0, 0, 0, "a free king on the edge: only the ring fields on the board"},
        {"Ka1 Qd1 Rh7 ke8", 2, 1, 0, 0, 0, 0, "the queen (d7, d8) and the rook (rank 7) count once each; only g8 leads on from f8"},
        {"Ka1 kh8 rg8 pa2", 0, 5, 0, 1, 0, 1, "a rook beside the king, the other black figure a far pawn"},
        {"Ka1 kh8 pg7 ph6", 0, 3, 1, 0, 2, 1, "pawns only: no pieces; h6 is in the 5 x 5 zone"},
        {"Ka1 ke5 pc3 pg7 nf5", 0, 14, 0, 1, 2, 1, "zone pawns two away, a knight beside"},
    };
    for (const TCountCase& c : cases) {
        auto board = MakeRootBoard(c.m_pFigures, 5);
        ASSERT_NE(board, nullptr) << c.m_pFigures;
        EXPECT_EQ(board->CountWhiteAttackersOfBlackKingZone(), c.m_nAttackers) << c.m_pWhy;
        EXPECT_EQ(board->CountBlackKingSecondRingFields(2), c.m_nSecondRing) << c.m_pWhy;
        EXPECT_EQ(board->HasBlackPawnNextToBlackKing(), c.m_nPawnNext == 1) << c.m_pWhy;
        EXPECT_EQ(board->CountBlackPiecesNextToBlackKing(), c.m_nPiecesNext) << c.m_pWhy;
        EXPECT_EQ(board->CountBlackPawnsInBlackKingZone(), c.m_nPawnsInZone) << c.m_pWhy;
        EXPECT_EQ(board->CountBlackFiguresBesideBlackKing(), c.m_nFiguresBeside) << c.m_pWhy;
    }
}

TEST_F(ProbeTest, AreBlackPiecesWalledIn)
{
    const struct {
        const char* m_pFigures;
        bool m_bWalled;
        const char* m_pWhy;
    } cases[] = {
        {"Ka1 ka8 rh8 bg8 ph7 pf7", true, "corner rook behind a bishop and pawns"},
        {"Ka1 kg8 rh8 ph7 pf7", false, "the king is no wall"},
        {"Ka1 ka8 nh8 pf7 pg6", true, "a corner knight whose jumps land on black pawns"},
        {"Ka1 ka8 nh8 pf7", false, "a knight with a free jump"},
        {"Ka1 ka8 pb7", true, "no pieces at all"},
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.m_pFigures, 5);
        ASSERT_NE(board, nullptr) << c.m_pFigures;
        TSmallFieldSet visited;
        EXPECT_EQ(board->AreBlackPiecesWalledIn(visited), c.m_bWalled) << c.m_pWhy;
    }
}

TEST_F(ProbeTest, CanWhiteKingApproachBlackKing)
{
    // Kings two or four apart: no trial at all.
    EXPECT_FALSE(MakeRootBoard("Kf6 kh8", 5)->CanWhiteKingApproachBlackKing());
    EXPECT_FALSE(MakeRootBoard("Kd4 kh8", 5)->CanWhiteKingApproachBlackKing());
    // Kd5-e6 takes the opposition: the black king on e8 keeps d8 and f8 (two flights).
    EXPECT_FALSE(MakeRootBoard("Kd5 ke8", 5)->CanWhiteKingApproachBlackKing());
    // The rooks hold the cornered king; Kf6 brings the White king in and Black has no check.
    EXPECT_TRUE(MakeRootBoard("Kf5 Rg1 Ra7 kh8", 5)->CanWhiteKingApproachBlackKing());
    // A black rook on the sixth rank holds both approach fields.
    EXPECT_FALSE(MakeRootBoard("Kf5 Rg1 Ra7 kh8 rb6", 5)->CanWhiteKingApproachBlackKing());
    // Black in check from a8 stays in check after the king step: Rb7+ or Rf1+ does not answer
    // it, so Black has no check to give.
    auto checked = MakeRootBoard("Ke6 Ra8 kh8 rb1", 5);
    ASSERT_NE(checked->m_cBlackKingCheck, -1);
    EXPECT_TRUE(checked->CanWhiteKingApproachBlackKing());
}

TEST_F(ProbeTest, AreLinesFromFieldControlledByWhite)
{
    // The black rook h8 is shut by its own pawn and bishop; the diagonal meets White's g7 pawn,
    // which the h6 pawn covers, and stops there.
    EXPECT_TRUE(MakeRootBoard("Kb1 Pg7 Ph6 ka8 rh8 bg8 ph7", 5)->AreLinesFromFieldControlledByWhite(Field("h8")));
    // Without the g7 pawn the diagonal runs on to f6, which White does not cover.
    EXPECT_FALSE(MakeRootBoard("Kb1 Ph6 ka8 rh8 bg8 ph7", 5)->AreLinesFromFieldControlledByWhite(Field("h8")));
    EXPECT_FALSE(MakeRootBoard("Kb1 ka8", 5)->AreLinesFromFieldControlledByWhite(64));
}

TEST_F(ProbeTest, DidWhiteCaptureLeaveBlackPiecesWalledIn)
{
    // White takes the knight on g7; the rook h8 stays walled in by the pawns.
    TChessboard& start = Root("6kr/6np/8/7B/8/8/6R1/K7 w - - 0 1", 9);
    (void)start;
    TChessboard* afterCapture = White(root, "g2g7");
    ASSERT_NE(afterCapture, nullptr);
    EXPECT_FALSE(afterCapture->DidWhiteCaptureLeaveBlackPiecesWalledIn()); // g8 king is no wall for h8
    TChessboard& quiet = Root("6kr/6np/8/7B/8/8/6R1/K7 w - - 0 1", 9);
    TChessboard* afterQuiet = White(quiet, "g2f2");
    ASSERT_NE(afterQuiet, nullptr);
    EXPECT_FALSE(afterQuiet->DidWhiteCaptureLeaveBlackPiecesWalledIn()); // no capture
    TChessboard& walled = Root("k5nr/6pp/8/3B4/8/8/8/K7 w - - 0 1", 9);
    TChessboard* afterKnight = White(walled, "d5g8");
    ASSERT_NE(afterKnight, nullptr);
    EXPECT_FALSE(afterKnight->DidWhiteCaptureLeaveBlackPiecesWalledIn()); // the rook may take back on g8
    TChessboard& lastPiece = Root("k5n1/6pp/8/3B4/8/8/8/K7 w - - 0 1", 9);
    TChessboard* afterLast = White(lastPiece, "d5g8");
    ASSERT_NE(afterLast, nullptr);
    EXPECT_TRUE(afterLast->DidWhiteCaptureLeaveBlackPiecesWalledIn()); // Black has no piece left
}

// The word-wise count of the black men next to the black king is the walk over the king's
// neighbour list: the real positions with the black king put on every free field, the edges and
// corners among them.
TEST(KingNeighbourCount, WordCountMatchesNeighbourWalk)
{
    int boards = 0;
    for (const auto& fields : RealFieldSets()) {
        TChessboard b(false);
        std::copy(fields.begin(), fields.end(), b.m_cFields);
        for (int s = 0; s < 64; ++s) {
            if (b.m_cFields[s])
                continue;
            b.m_cFields[s] = BLACK_KING;
            b.m_cBlackKingFile = static_cast<int8_t>(FileOf(s));
            b.m_cBlackKingRank = static_cast<int8_t>(RankOf(s));
            int plain = 0;
            for (const uint8_t n : KING_NEIGHBOURS[s])
                plain += (b.m_cFields[n] & FIGURE_BLACK) != 0;
            ASSERT_EQ(probes::CountBlackNeighboursOfBlackKing(b), plain) << "king on " << s << ", set " << boards;
            b.m_cFields[s] = 0;
        }
        ++boards;
    }
    EXPECT_GT(boards, 100);
}

// Lifts the black king off its field and moves it, by its file and rank, to each free field that
// wanted(s) accepts, and calls ask(s) there twice: with the figure lists as the board has them
// and with the board to be scanned. The field itself is left empty for ask to fill and clear;
// the king goes back home at the end.
template <class TWanted, class TAsk>
void ForEachBlackKingField(TChessboard& b, TWanted&& wanted, TAsk&& ask)
{
    const int home = b.BlackKingField();
    const uint8_t listed = b.m_bWhiteFigureListsValid;
    b.m_cFields[home] = 0;
    for (int s = 0; s < 64; ++s) {
        if (b.m_cFields[s] || !wanted(s))
            continue;
        b.m_cBlackKingFile = static_cast<int8_t>(FileOf(s));
        b.m_cBlackKingRank = static_cast<int8_t>(RankOf(s));
        for (uint8_t valid : {listed, uint8_t{0}}) {
            b.m_bWhiteFigureListsValid = valid;
            ask(s);
        }
        b.m_bWhiteFigureListsValid = listed;
    }
    b.m_cFields[home] = BLACK_KING;
    b.m_cBlackKingFile = static_cast<int8_t>(FileOf(home));
    b.m_cBlackKingRank = static_cast<int8_t>(RankOf(home));
}

// The shared attack set answers as the flight count and the second-ring count asked one by one:
// random and real boards with the black king put on every free inner field, with the figure
// lists trusted and with the board scanned.
TEST(OpenKingFreeRings, AgreeWithTheSeparateCounts)
{
    auto boards = MakeRandomAndRealBoards(300, 4242u);
    int asked = 0, open = 0;
    for (const auto& board : boards) {
        TChessboard& b = *board;
        const auto inner = [](int s) { return FileOf(s) >= 2 && FileOf(s) <= 5 && RankOf(s) >= 2 && RankOf(s) <= 5; };
        ForEachBlackKingField(b, inner, [&](int s) {
            b.m_cFields[s] = BLACK_KING;
            const bool expected = b.HasBlackKingMoreFlightFieldsThan(4) && b.CountFreeBlackKingSecondRingFields(2) >= 12;
            ASSERT_EQ(b.HasOpenBlackKingFreeRings(), expected)
                << "king on " << s << " lists " << int{b.m_bWhiteFigureListsValid} << " " << BoardText(b);
            ASSERT_EQ(b.m_cFields[s], BLACK_KING);
            b.m_cFields[s] = 0;
            ++asked;
            open += expected;
        });
    }
    EXPECT_GT(asked, 3000);
    EXPECT_GT(open, 200);
}

// The second-ring count from one attack set is the field-by-field count: each free field two
// steps off the king that a free neighbour between steps onto. Random and real boards with the
// black king put on every free field, edges and corners among them, with the figure lists
// trusted and with the board scanned.
TEST(SecondRingFields, AttackSetCountMatchesFieldByField)
{
    auto boards = MakeRandomAndRealBoards(200, 5151u);
    int asked = 0, counted = 0;
    for (const auto& board : boards) {
        TChessboard& b = *board;
        ForEachBlackKingField(b, [](int) { return true; }, [&](int s) {
            // The king off its field, as the count lifts it.
            const auto isFree = [&](int f) { return !(b.m_cFields[f] & FIGURE_BLACK) && !b.IsFieldAttackedByWhite(FileOf(f), RankOf(f)); };
            int expected = 0;
            for (int f = 0; f < 64; ++f) {
                if (KingDistance(f, s) != 2 || !isFree(f))
                    continue;
                TSmallFieldSet between;
                GetKingStepFieldsBetween(static_cast<uint8_t>(f), static_cast<uint8_t>(s), between);
                for (int i = 0; i < between.m_cCount; ++i)
                    if (isFree(between.m_cFields[i])) {
                        ++expected;
                        break;
                    }
            }
            b.m_cFields[s] = BLACK_KING;
            ASSERT_EQ(b.CountBlackKingSecondRingFields(2), expected)
                << "king on " << s << " lists " << int{b.m_bWhiteFigureListsValid} << " " << BoardText(b);
            ASSERT_EQ(b.m_cFields[s], BLACK_KING);
            b.m_cFields[s] = 0;
            ++asked;
            counted += expected > 0;
        });
    }
    EXPECT_GT(asked, 5000);
    EXPECT_GT(counted, 1000);
}
