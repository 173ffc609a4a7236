// Attack tests around single figures and the approach tests of the cut-off heuristics.
#include "analysis/figures/slider_box_walks.h"
#include "common/real_boards.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Random boards and the real ones.
const std::vector<std::unique_ptr<TChessboard>>& MixedBoards()
{
    static const auto boards = MakeRandomAndRealBoards(500, 20251229u);
    return boards;
}

int PlainSign(int x) { return (x > 0) - (x < 0); }

// The count as first written: each walk goes on to the edge and collects the box fields it
// passes into a set.
int PlainSliderFieldsNextToField(const uint8_t* fields, int target, int figureField)
{
    const uint8_t code = fields[figureField];
    const int tf = FileOf(target), tr = RankOf(target), ff = FileOf(figureField), fr = RankOf(figureField);
    const int df = PlainSign(tf - ff), dr = PlainSign(tr - fr);
    uint64_t reached = 0;
    auto walk = [&](int sf, int sr) {
        if (!sf && !sr)
            return;
        for (int f = ff + sf, r = fr + sr; IsOnBoard(f, r); f += sf, r += sr) {
            if (std::abs(f - tf) <= 1 && std::abs(r - tr) <= 1)
                reached |= uint64_t(1) << FieldOf(f, r);
            if (fields[FieldOf(f, r)])
                break;
        }
    };
    if (code & FIGURE_ROOK) {
        if (std::abs(tf - ff) <= 1)
            walk(0, dr);
        if (std::abs(tr - fr) <= 1)
            walk(df, 0);
    }
    if (code & FIGURE_BISHOP) {
        if (std::abs((ff - tf) + (tr - fr)) <= 2)
            walk(df ? df : dr, dr ? dr : df);
        if (std::abs((tr - fr) + (tf - ff)) <= 2)
            walk(df ? df : PlainSign(fr - tr), dr ? dr : PlainSign(ff - tf));
    }
    int n = 0;
    for (; reached; reached &= reached - 1)
        ++n;
    return n;
}

// Empty fields along the rays and the first occupied one unless it holds a figure of `own`.
int PlainMobility(const uint8_t* fields, int field, bool bDiagonal, uint8_t own)
{
    static constexpr int steps[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    int n = 0;
    for (int i = bDiagonal ? 0 : 4; i < (bDiagonal ? 4 : 8); ++i)
        for (int f = FileOf(field) + steps[i][0], r = RankOf(field) + steps[i][1]; IsOnBoard(f, r); f += steps[i][0], r += steps[i][1]) {
            if (const uint8_t code = fields[FieldOf(f, r)]) {
                n += (code & own) == 0;
                break;
            }
            ++n;
        }
    return n;
}

TEST(SingleFigureTests, BlackAttacks)
{
    EXPECT_FALSE(MakeRootBoard("Kh1 ka8 pe5 nd4", 4)->DoesBlackFigureAttackWhiteFigure(Field("e5")));
    EXPECT_TRUE(MakeRootBoard("Kh1 ka8 pe5 Nd4", 4)->DoesBlackFigureAttackWhiteFigure(Field("e5")));
    EXPECT_FALSE(MakeRootBoard("Kh1 ka8 pe5 Pd4", 4)->DoesBlackFigureAttackWhiteFigure(Field("e5")));
    // White figures do not end the rook's line: the bishop behind the pawn counts.
    EXPECT_TRUE(MakeRootBoard("Kh1 ka8 re8 Pe5 Be2", 4)->DoesBlackFigureAttackWhiteFigure(Field("e8")));
    EXPECT_FALSE(MakeRootBoard("Kh1 ke8 rb1 Pe7", 4)->DoesBlackFigureAttackWhiteFigureNearBlackKing(Field("b1")));
    EXPECT_TRUE(MakeRootBoard("Kh1 ke8 rb7 Pe7", 4)->DoesBlackFigureAttackWhiteFigureNearBlackKing(Field("b7")));

    // Lifting the defender lets the king take.
    auto board = MakeRootBoard("Kh1 Bb5 Nd7 ke8", 4);
    EXPECT_FALSE(board->CanBlackCaptureOnField(3, 6));
    EXPECT_TRUE(board->CanBlackCaptureOnFieldWithFigureLifted(3, 6, Field("b5")));
    EXPECT_EQ(board->m_cFields[Field("b5")], WHITE_BISHOP);
}

TEST(SingleFigureTests, ListedCapturesAndLines)
{
    // One unprotected knight (class 2) and one protected queen (class 4): -2; the queen alone: -4.
    auto board = MakeRootBoard("Kh1 Rd1 Rg1 ka8 nd5 qg6 ph7", 3);
    const uint8_t both[2] = {Field("d5"), Field("g6")};
    const uint8_t flags[2] = {0, 0};
    EXPECT_EQ(board->EvaluateListedCaptures(2, both, flags, 1), -2);
    EXPECT_EQ(board->EvaluateListedCaptures(1, both + 1, flags + 1, 1), -4);
    EXPECT_EQ(board->EvaluateListedCaptures(1, both, flags, 1), 2);

    EXPECT_TRUE(MakeRootBoard("Kh1 Nf4 ka8", 4)->IsUnprotectedWhiteMinorFigureInLine(Field("c4")));
    EXPECT_FALSE(MakeRootBoard("Kh1 Nf4 Rf1 ka8", 4)->IsUnprotectedWhiteMinorFigureInLine(Field("c4")));
    EXPECT_FALSE(MakeRootBoard("Kh1 Nf4 pe4 ka8", 4)->IsUnprotectedWhiteMinorFigureInLine(Field("c4")));

    // A rook on d1 reaches d3, d4 and d5 next to d4 (with d4 itself); a queen also the diagonals.
    EXPECT_EQ(MakeRootBoard("Kh1 Rd1 ka8", 4)->CountSliderFieldsNextToField(Field("d4"), Field("d1")), 3);

    EXPECT_FALSE(MakeRootBoard("Ke1 ka8 nb6", 4)->DoesUnattackedBlackKnightCoverField(Field("h3"))); // distance 5

    auto quiet = MakeRootBoard("Kh1 Rd4 ka8", 3);
    TChessboard previous(false);
    quiet->m_pPrevious = &previous;
    quiet->m_LastMove = TMove{Field("d1"), Field("d4"), 0, 0};
    EXPECT_FALSE(quiet->IsLastCaptureNearBlackKingSafe()); // no capture
}

TEST(ApproachTests, WhiteFiguresNearTheBlackKing)
{
    EXPECT_TRUE(MakeRootBoard("Kh1 Re1 Ne3 ke8", 4)->DoesWhiteRookOrQueenBearOnField(4, 5));  // one between
    EXPECT_FALSE(MakeRootBoard("Kh1 Re1 Ne3 Be4 ke8", 4)->DoesWhiteRookOrQueenBearOnField(4, 5)); // two between

    EXPECT_EQ(MakeRootBoard("Kh1 kc3", 4)->FindDiagonalNeighbourNextToBlackKing(Field("a1")), Field("b2"));
    EXPECT_EQ(MakeRootBoard("Kh1 kh8", 4)->FindDiagonalNeighbourNextToBlackKing(Field("a1")), 0xFF);

    // A queen three fields away on an empty diagonal approaches; with a figure in the way not.
    EXPECT_TRUE(MakeRootBoard("Kh1 Qb2 ke5", 4)->CanWhiteFigureApproachBlackKing(Field("b2")));
    EXPECT_FALSE(MakeRootBoard("Kh1 Qb2 Pc3 ke5", 3)->CanWhiteFigureApproachBlackKing(Field("b2")));
    // A rook two files away does not approach on an empty board.
    EXPECT_FALSE(MakeRootBoard("Kh1 Rc2 ke5", 3)->CanWhiteFigureApproachBlackKing(Field("c2")));
    EXPECT_TRUE(MakeRootBoard("Kh1 Rd1 ke5", 3)->CanWhiteFigureApproachBlackKing(Field("d1")));

    // Queen endings: Q + R against q + r + pawns looks at the flights; two white rooks do not.
    EXPECT_FALSE(MakeRootBoard("Kf1 Qa1 Rb1 ke5 qh8 rg8 pa7", 4)->TestQueenEndingFlights());
    EXPECT_TRUE(MakeRootBoard("Kf1 Qa1 Rb1 Rc2 ke5 qh8 rg8 pa7", 4)->TestQueenEndingFlights());

    EXPECT_EQ(MakeRootBoard("Kh1 Pd5 pd6 ka8", 3)->GetWhitePawnPromotionDistance(), 5);
    EXPECT_EQ(MakeRootBoard("Kh1 Pd5 pd6 pe7 ka8", 3)->GetWhitePawnPromotionDistance(), 3);
    EXPECT_EQ(MakeRootBoard("Kh1 ka8", 3)->GetWhitePawnPromotionDistance(), 0xFFFF);

    // A black knight from a promotion on Black's last move.
    auto promoted = MakeRootBoard("Kh1 ka8 nc1", 3);
    promoted->m_LastMove = TMove{Field("c2"), Field("c1"), FIGURE_KNIGHT, 0};
    promoted->m_shPliesAtRoot = 7;
    EXPECT_FALSE(promoted->HasBlackFiguresNotJustPromoted());
    promoted->m_shPliesAtRoot = 3;
    EXPECT_TRUE(promoted->HasBlackFiguresNotJustPromoted());
}

TEST(ApproachTests, TheFigureOnTheFieldCountsByItsType)
{
    // A black figure on the field is asked as a white one of its type would be: the filters ask
    // it of the figure a capture takes.
    const struct {
        const char* m_szSetup;
        const char* m_szField;
        bool m_bApproaches;
    } rows[] = {
        {"Kh3 Qb2 ke5", "b2", true},  {"Kh3 qb2 ke5", "b2", true},  // three fields off, open diagonal
        {"Kh3 qb2 Pc3 ke5", "b2", false},                           // the diagonal shut
        {"Kh3 Rd1 ke5", "d1", true},  {"Kh3 rd1 ke5", "d1", true},  // the file open to the king
        {"Kh3 rc1 ke5", "c1", false},                               // two files off
        {"Kh3 bc3 ke5", "c3", true},  {"Kh3 nc2 ke5", "c2", true},  // within two, a knight's reach
        {"Kh3 pd4 ke5", "d4", false}, {"Kh3 ke5", "b2", false},     // a pawn, an empty field
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.m_szSetup);
        EXPECT_EQ(MakeRootBoard(row.m_szSetup, 3)->CanWhiteFigureApproachBlackKing(Field(row.m_szField)), row.m_bApproaches);
    }
}

TEST(ApproachTests, EnPassantUnmasksSlidersThroughTheTakenPawnsField)
{
    // e4xd3 e.p. has emptied d4 as well: the rook on d8 now looks through it. A pawn counts
    // marked blocked or not.
    const struct {
        uint8_t m_cPawn;
        bool m_bEmptyBefore; // d3 was empty before the move: en passant
        uint8_t m_cCount;
    } rows[] = {{BLACK_PAWN, true, 1}, {BLACK_BLOCKED_PAWN, true, 1}, {BLACK_PAWN, false, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.m_cPawn));
        auto board = MakeRootBoard("Kh1 Rd8 ka2 pd3", 3);
        board->m_cFields[Field("d3")] = row.m_cPawn;
        TChessboard previous(false);
        if (!row.m_bEmptyBefore)
            previous.m_cFields[Field("d3")] = WHITE_KNIGHT;
        board->m_pPrevious = &previous;
        board->m_LastMove = TMove{Field("e4"), Field("d3"), 0, 0};
        uint8_t fields[16], flags[16];
        EXPECT_EQ(board->CollectSlidersUnmaskedByLastMove(fields, flags), row.m_cCount);
        board->m_pPrevious = nullptr;
    }
}

TEST(SingleFigureTests, SliderFieldsNextToFieldAgreeWithPlainWalk)
{
    int reaching = 0;
    for (const auto& board : MixedBoards()) {
        const uint8_t* fields = board->m_cFields;
        uint64_t occupied = 0;
        for (int field = 0; field < 64; ++field)
            occupied |= uint64_t(fields[field] != 0) << field;
        // Every field as the figure's, empty ones and kings too: the count reads the code alone.
        for (int figure = 0; figure < 64; ++figure)
            for (int target = 0; target < 64; ++target) {
                const int expected = PlainSliderFieldsNextToField(fields, target, figure);
                ASSERT_EQ(board->CountSliderFieldsNextToField(static_cast<uint8_t>(target), static_cast<uint8_t>(figure)), expected)
                    << BoardText(*board) << " figure " << figure << " target " << target;
                ASSERT_EQ(CountSliderFieldsNextToFieldOnBits(occupied, fields[figure], static_cast<uint8_t>(target), static_cast<uint8_t>(figure)),
                          expected)
                    << "bits: " << BoardText(*board) << " figure " << figure << " target " << target;
                // The copies by code: each as the plain count for a figure of that code.
                const uint8_t t = static_cast<uint8_t>(target), f = static_cast<uint8_t>(figure);
                ASSERT_EQ(CountSliderFieldsNextToFieldOnBits<BLACK_QUEEN>(occupied, t, f),
                          CountSliderFieldsNextToFieldOnBits(occupied, BLACK_QUEEN, t, f))
                    << BoardText(*board) << " queen " << figure << " target " << target;
                ASSERT_EQ(CountSliderFieldsNextToFieldOnBits<BLACK_ROOK>(occupied, t, f),
                          CountSliderFieldsNextToFieldOnBits(occupied, BLACK_ROOK, t, f))
                    << BoardText(*board) << " rook " << figure << " target " << target;
                ASSERT_EQ(CountSliderFieldsNextToFieldOnBits<BLACK_BISHOP>(occupied, t, f),
                          CountSliderFieldsNextToFieldOnBits(occupied, BLACK_BISHOP, t, f))
                    << BoardText(*board) << " bishop " << figure << " target " << target;
                reaching += expected > 0;
            }
    }
    EXPECT_GT(reaching, 100000);
}

TEST(SingleFigureTests, LineMobilityAgreesWithPlainWalk)
{
    for (const auto& board : MixedBoards()) {
        const uint8_t* fields = board->m_cFields;
        for (uint8_t s = 0; s < 64; ++s) {
            ASSERT_EQ(board->CountBlackRookMobility(s), PlainMobility(fields, s, false, FIGURE_BLACK)) << BoardText(*board) << " " << int(s);
            ASSERT_EQ(board->CountBlackBishopMobility(s), PlainMobility(fields, s, true, FIGURE_BLACK)) << BoardText(*board) << " " << int(s);
            ASSERT_EQ(board->CountWhiteRookMobility(s), PlainMobility(fields, s, false, FIGURE_WHITE)) << BoardText(*board) << " " << int(s);
            ASSERT_EQ(board->CountWhiteBishopMobility(s), PlainMobility(fields, s, true, FIGURE_WHITE)) << BoardText(*board) << " " << int(s);
        }
    }
}

} // namespace
