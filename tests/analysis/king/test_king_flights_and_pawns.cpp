// Black king flights, black pawn tests and counts, and the small predicates.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "common/real_boards.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

namespace {

TMove Mv(const char* from, const char* to) { return TMove{Field(from), Field(to), 0, 0}; }

TEST(KingFlights, CountAndList)
{
    struct TCase {
        const char* m_pPieces;
        uint8_t m_cFlights;
    };
    const TCase cases[] = {
        {"Kh8 ka1", 3},             // a2, b1, b2
        {"Kh8 ka1 pa2", 2},
        {"Kc3 ka1", 2},             // the white king covers b2
        {"Kh8 Nc3 ka1", 1},         // the knight covers a2 and b1
        {"Kh8 Rb7 ka1", 1},         // the rook covers b1 and b2
        {"Kh8 Bd5 ka1", 2},         // the bishop covers a2
        {"Kh8 Nb2 ka1", 3},         // an undefended white knight next to the king is a flight
            };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, 4);
        ASSERT_TRUE(board) << c.m_pPieces;
        EXPECT_EQ(board->CountBlackKingFlightFields(), c.m_cFlights) << c.m_pPieces;
        EXPECT_EQ(board->ListBlackKingFlightFields(), c.m_cFlights) << c.m_pPieces;
    }
    auto corner = MakeRootBoard("Kh8 ka1", 4);
    EXPECT_EQ(corner->CountBlackKingFlightFields(), 3);
    ASSERT_EQ(corner->ListBlackKingFlightFields(), 3);
    const uint8_t* list = corner->m_pAnalysisContext->m_Analysis.m_cBlackKingFlightFields;
    // File offset outer, rank offset inner: a2, b1, b2.
    EXPECT_EQ(list[0], Field("a2"));
    EXPECT_EQ(list[1], Field("b1"));
    EXPECT_EQ(list[2], Field("b2"));

    // The lifted-king rule: with the king standing, a4 behind it on the rook's file is open.
    auto rook = MakeRootBoard("Kh1 Ra8 ka5", 4);
    const uint8_t standing = rook->CountBlackKingFlightFields();
    {
        TFieldRestore lifted(*rook, Field("a5"), 0);
        EXPECT_EQ(rook->CountBlackKingFlightFields(), standing - 1);
    }
    EXPECT_EQ(standing, 4); // a4, b4, b5, b6; a6 is on the rook's file
}

TEST(KingFlights, AfterMovesAndEscapes)
{
    // White to move; the count after the move is taken with the king lifted.
    auto white = MakeRootBoard("Kh8 Rb6 ka1", 3);
    EXPECT_EQ(white->CountBlackKingFlightsAfterMove(Mv("b6", "b7")), 1);
    EXPECT_EQ(white->CountBlackKingFlightsAfterMove(Mv("b6", "a6")), 2); // b1, b2 (a2 on the file)

    // Black to move: the largest count over Black's moves, 0 without a legal move.
    auto black = MakeRootBoard("Kc3 Qb3 ka1", 4);
    EXPECT_EQ(black->GetMaxBlackKingFlightsAfterBlackMove(), 0); // stalemate: no legal move
    auto free = MakeRootBoard("Kh8 ka1", 4);
    EXPECT_EQ(free->GetMaxBlackKingFlightsAfterBlackMove(), 8); // Kb2 has all eight neighbours

    // Confining to the edge: the king on h8 has only g7 as an inner field.
    EXPECT_TRUE(MakeRootBoard("Kf6 Ra1 kh8", 3)->CanWhiteConfineBlackKingToEdge());
    EXPECT_FALSE(MakeRootBoard("Ka1 Nb1 ke5", 3)->CanWhiteConfineBlackKingToEdge());

    // Two-step escape: every neighbour attacked answers false at once.
    EXPECT_FALSE(MakeRootBoard("Kc3 Qb3 ka1", 3)->HasBlackKingTwoStepEscape());
    EXPECT_TRUE(MakeRootBoard("Kh8 ka1", 3)->HasBlackKingTwoStepEscape());
    // The king on a1 with a2, b1, b2 open but every field of rank 3 and file c covered.
    EXPECT_FALSE(MakeRootBoard("Kh8 Rh3 Rc8 ka1", 3)->HasBlackKingTwoStepEscape());
}

TEST(BlackPawnTests, WhiteWeakForPawnStops)
{
    struct TCase {
        const char* m_pPieces;
        uint32_t m_nHeuristics;
        bool m_bExactPawns;   // blocked black pawns not counted
        bool m_bBlockedPawns; // blocked black pawns counted
    };
    const TCase cases[] = {
        {"Kh8 Rd1 ka8", 0, true, true},                                          // one figure
        {"Kh8 Bd1 Nc1 ka8", 0, true, true},                                      // two minor ones
        {"Kh8 Rd1 Bc1 ka8", 0, false, false},                                    // a heavy one among two
        {"Kh8 Qd1 Rc1 ka8 nb8 pa2 pb2 pc3", 0, false, false},                    // edge heuristic off
        {"Kh8 Qd1 Rc1 ka8 nb8 pa2 pb2 pc3", SH_KEEPKINGONTHEEDGE, true, true},   // figure and three low pawns
        {"Kh8 Qd1 Rc1 ka8 nb8 pa2 pb2 xc3", SH_KEEPKINGONTHEEDGE, false, true},  // one of them blocked
        {"Kh8 Qd1 Rc1 ka8 pa2 pb2 pc3", SH_KEEPKINGONTHEEDGE, false, false},     // no black figure
        {"Kh8 Qd1 Rc1 ka8 nb8 pa2 pb2 pc4", SH_KEEPKINGONTHEEDGE, false, false}, // third pawn too high
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, 3);
        ASSERT_TRUE(board) << c.m_pPieces;
        board->m_nSpecialHeuristics = c.m_nHeuristics;
        EXPECT_EQ(board->IsWhiteWeakForPawnStops<false>(), c.m_bExactPawns) << c.m_pPieces;
        EXPECT_EQ(board->IsWhiteWeakForPawnStops<true>(), c.m_bBlockedPawns) << c.m_pPieces;
    }
}

TEST(BlackPawnTests, Counts)
{
    // The white box of the king on e4 (n = 0) is d3..f5, widened to d2..f5.
    auto box = MakeRootBoard("Kh8 Pd2 Pf5 Pc4 ke4", 3);
    EXPECT_EQ(box->CountWhitePawnsNearBlackKing(0), 2);
    // Clipped at the edge: a1 with n = 1 looks at a-c, 1-3.
    auto clipped = MakeRootBoard("Kh8 ka1 pc3 pd3 pa4", 3);
    EXPECT_EQ(clipped->CountBlackPawnsNearBlackKing(1), 1);
    EXPECT_EQ(clipped->CountBlackPawnsNearBlackKing(2), 3);
    EXPECT_EQ(MakeRootBoard("Kh8 ka1 pc2 xb2", 3)->CountBlackPawnsNearBlackKing(1), 1); // blocked not counted

    auto low = MakeRootBoard("Kh8 ka8 pa2 pb2 pc3 pd4", 3);
    EXPECT_EQ(low->CountLowBlackPawns(false), 2);
    EXPECT_EQ(low->CountLowBlackPawns(true), 3);
    EXPECT_EQ(MakeRootBoard("Kh8 ka8 pd6 pe6 pc7", 3)->CountBlackPawnsAheadOfField(3, 3), 3);
    EXPECT_EQ(MakeRootBoard("Kh8 ka8 pe5 pd5", 3)->CountBlackPawnsAheadOfField(3, 3), 1); // beside one rank ahead: no

    EXPECT_FALSE(MakeRootBoard("Kh8 ka8 Pd7", 3)->IsWhitePawnPathObstructed(3, 6));
    EXPECT_TRUE(MakeRootBoard("Kh8 ka8 Pd4 pe6", 3)->IsWhitePawnPathObstructed(3, 3));
    EXPECT_FALSE(MakeRootBoard("Kh8 ka8 Pd4 pf6", 3)->IsWhitePawnPathObstructed(3, 3));

    EXPECT_TRUE(MakeRootBoard("Kh8 ke3 pd2", 3)->IsBlackKingNearOwnLowPawn());
    EXPECT_FALSE(MakeRootBoard("Kh8 Rc8 ke3 pc2", 3)->IsBlackKingNearOwnLowPawn()); // attacked, unprotected
    EXPECT_TRUE(MakeRootBoard("Kh8 ke3 pc2", 3)->IsBlackKingNearOwnLowPawn());
    EXPECT_FALSE(MakeRootBoard("Kh8 ke5 pd2", 3)->IsBlackKingNearOwnLowPawn());
}

TEST(BlackPawnTests, Moves)
{
    EXPECT_FALSE(MakeRootBoard("Kh1 ka8 xe5", 4)->HasBlackPawnMove()); // blocked pawn
    EXPECT_TRUE(MakeRootBoard("Kh1 ka8 pe5", 4)->HasBlackPawnMove());
    EXPECT_FALSE(MakeRootBoard("Kh1 ka8 pe5 Pe4", 4)->HasBlackPawnMove());
    EXPECT_TRUE(MakeRootBoard("Kh1 ka8 pe5 Pe4 Nd4", 4)->HasBlackPawnMove());

    // En passant: the white pawn came d2-d4.
    auto ep = MakeRootBoard("Kh1 ka8 pe4 Pd4 Pe3", 4);
    ep->m_LastMove = Mv("d2", "d4");
    EXPECT_TRUE(ep->CanBlackPawnOnFieldMove(Field("e4")));
    ep->m_LastMove = Mv("d3", "d4");
    EXPECT_FALSE(ep->CanBlackPawnOnFieldMove(Field("e4")));
    // Pinned on the file, the pawn still advances; pinned on a diagonal, it does not.
    EXPECT_TRUE(MakeRootBoard("Kh1 Re1 pe6 ke8", 4)->CanBlackPawnOnFieldMove(Field("e6")));
    EXPECT_FALSE(MakeRootBoard("Kh1 Bb4 pd6 ke7", 4)->CanBlackPawnOnFieldMove(Field("d6")));
    EXPECT_TRUE(MakeRootBoard("Kh1 Bb4 pd6 ke7 Nc5", 4)->CanBlackPawnOnFieldMove(Field("d6"))); // along the pin line

    EXPECT_TRUE(MakeRootBoard("Kh1 Nd4 pe5 ka8", 4)->CanBlackPawnCaptureWhiteFigure());
    EXPECT_FALSE(MakeRootBoard("Kh1 Nd4 Re1 pe5 ke8", 4)->CanBlackPawnCaptureWhiteFigure()); // pinned on the file
}

TEST(SmallPredicates, Table)
{
    EXPECT_TRUE(IsFieldOnLongDiagonal(Field("a1")));
    EXPECT_TRUE(IsFieldOnLongDiagonal(Field("e4")));
    EXPECT_TRUE(IsFieldOnLongDiagonal(Field("d4")));
    EXPECT_TRUE(IsFieldOnLongDiagonal(Field("a8")));
    EXPECT_FALSE(IsFieldOnLongDiagonal(Field("b1")));
    EXPECT_EQ(ClampCoordinateToInnerSquare(0), 1);
    EXPECT_EQ(ClampCoordinateToInnerSquare(7), 6);
    EXPECT_EQ(ClampCoordinateToInnerSquare(3), 3);

    auto diagonal = MakeRootBoard("Kh1 ka8 nd4 bc6", 3);
    EXPECT_EQ(diagonal->FindFirstBlackFigureOnLongDiagonal(Field("e5")), Field("d4"));
    EXPECT_EQ(diagonal->FindFirstBlackFigureOnLongDiagonal(Field("b1")), Field("c6")); // off both: h1-a8
    EXPECT_EQ(MakeRootBoard("Kh1 kb8 bc5", 3)->FindFirstBlackFigureOnLongDiagonal(Field("b1")), 0xFF);
    EXPECT_EQ(MakeRootBoard("Kh1 kb8 bd5", 3)->FindFirstBlackFigureOnLongDiagonal(Field("b1")), Field("d5"));

    EXPECT_FALSE(MakeRootBoard("Kh1 ka8 rh8", 3)->IsBlackRookOrQueenFirstOnLine(7, 7, 1, 0));
    EXPECT_FALSE(MakeRootBoard("Kh1 ka8 rh8", 3)->IsBlackRookOrQueenFirstOnLine(7, 0, -1, 0));
    EXPECT_TRUE(MakeRootBoard("Kh1 ka8 rh8", 3)->IsBlackRookOrQueenFirstOnLine(7, 2, 0, 1));

    // A queen in the corner walled in by two pawns with one diagonal field: one move.
    EXPECT_TRUE(MakeRootBoard("Kh1 kh8 qa8 pa7 nb8 pc6", 3)->IsBlackQueenNearlyTrapped(Field("a8")));
    EXPECT_FALSE(MakeRootBoard("Kh1 kh8 qa8 pa7 pc6", 3)->IsBlackQueenNearlyTrapped(Field("a8")));
    EXPECT_FALSE(MakeRootBoard("Kh1 kh8 ra8 pa7 nb8 pc6", 3)->IsBlackQueenNearlyTrapped(Field("a8")));

    EXPECT_TRUE(MakeRootBoard("Kh1 ke5 Pe4", 4)->IsWhitePawnNextToBlackKing());
    EXPECT_FALSE(MakeRootBoard("Kh1 ke5 Pe3", 4)->IsWhitePawnNextToBlackKing());
    EXPECT_TRUE(MakeRootBoard("Kh1 ke5 Pe4 Pd3", 4)->HasProtectedWhitePawnNextToBlackKing());
    EXPECT_FALSE(MakeRootBoard("Kh1 ke5 Pe4 Pe3", 4)->HasProtectedWhitePawnNextToBlackKing());

    auto near = MakeRootBoard("Kh1 ke5 nc3", 3);
    EXPECT_FALSE(near->HasBlackFigureNearBlackKing(0)); // 3 x 3 box only
    EXPECT_TRUE(near->HasBlackFigureNearBlackKing(1));

    auto edge = MakeRootBoard("Kh1 ke5", 3);
    EXPECT_FALSE(edge->HasEdgeHeuristic(true));
    edge->m_nSpecialHeuristics = SH_ASSERTBLACKKINGSURROUNDED;
    EXPECT_FALSE(edge->HasEdgeHeuristic(false));
    EXPECT_TRUE(edge->HasEdgeHeuristic(true));
    edge->m_nSpecialHeuristics = SH_KEEPKINGWITHINEXTEDGE;
    EXPECT_TRUE(edge->HasEdgeHeuristic(false));
}

} // namespace

// The figure-near-king test against a walk of the square's fields, the black king's place moved
// over every field (the king is told by its code) and every reach.
TEST(SmallPredicates, BlackFigureNearBlackKingAgreesWithSquareWalk)
{
    int near = 0, far = 0;
    for (const auto& board : MakeRealBoards())
        for (int king = 0; king < 64; ++king) {
            board->m_cBlackKingFile = static_cast<int8_t>(FileOf(king));
            board->m_cBlackKingRank = static_cast<int8_t>(RankOf(king));
            for (int n = 0; n <= 9; ++n) {
                bool expected = false;
                for (int field = 0; field < 64; ++field)
                    if (KingDistance(field, king) <= n + 1 && (board->m_cFields[field] & FIGURE_BLACK) &&
                        board->m_cFields[field] != BLACK_KING)
                        expected = true;
                ASSERT_EQ(board->HasBlackFigureNearBlackKing(static_cast<uint8_t>(n)), expected) << "king " << king << " n " << n;
                ++(expected ? near : far);
            }
        }
    EXPECT_GT(near, 1000);
    EXPECT_GT(far, 1000);
}
