// The threat rating of the last White move, pawn moves judged by their exchange, stuck black
// pawns and the promotion-guard test.
#include "common/search_boards.h"

#include <gtest/gtest.h>

namespace {

// Black to move after the White move from -> to.
std::unique_ptr<TChessboard> AfterWhiteMove(const char* position, const char* from, const char* to)
{
    auto board = MakeRootBoard(position, 6);
    board->m_LastMove = TMove{Field(from), Field(to), 0, 0};
    return board;
}

} // namespace

TEST(ThreatRating, LastWhiteMove)
{
    struct TCase {
        const char* position;
        const char* from;
        const char* to;
        bool bTieBreak;
        int expected;
        const char* threatened; // "" for 255
    };
    const TCase cases[] = {
        // A queen next to the black king, not covered.
        {"Ka1 kh8 Qg7", "g1", "g7", false, 9, ""},
        {"Ka1 kh8 Qg7 Rg1", "d4", "g7", false, 0, ""},
        // A rook a black pawn may take: at least 5.
        {"Ka1 kh8 Rd5 pe6", "d1", "d5", false, 5, ""},
        // A bishop taken by a knight and retaken by a pawn: an even exchange.
        {"Ka1 kh8 Bd5 nf6 Pe4", "a2", "d5", false, 0, ""},
        {"Ka1 kh8 Bd5 nf6 Pe4", "a2", "d5", true, 2, ""},
        // A quiet pawn move: the single-figure rating (two rooks: none).
        {"Ka1 kh8 Pe4 Rd1 Rc1", "e3", "e4", false, 0, ""},
        // ... with the single rook hanging: 5 and its field.
        {"Ka1 kb8 Pe4 Rh5 rh7", "e3", "e4", false, 5, "h5"},
        // The single queen attacked by a pawn: 9.
        {"Ka1 kh8 Pe4 Qd5 pc6", "e3", "e4", false, 9, "d5"},
    };
    for (const TCase& c : cases) {
        auto board = AfterWhiteMove(c.position, c.from, c.to);
        EXPECT_EQ(board->RateLastWhiteMoveThreat(c.bTieBreak), c.expected) << c.position;
        const uint8_t field = board->m_pAnalysisContext->m_Analysis.m_cThreatenedWhiteFigureField;
        EXPECT_EQ(field, *c.threatened ? Field(c.threatened) : 255) << c.position;
    }
}

// A blocked pawn ('X' / 'x') is a pawn of its colour: it takes, guards and threatens like any.
TEST(ThreatRating, BlockedPawnsArePawns)
{
    struct TCase {
        const char* position;
        const char* from;
        const char* to;
        int expected;
        const char* threatened; // "" for 255
    };
    const TCase cases[] = {
        // The blocked White pawn that has just taken on e5 hangs to the d6 pawn.
        {"Ka1 kh8 Xe5 pd6", "d4", "e5", 1, ""},
        // One White guard, two black attackers, the cheapest a blocked pawn.
        {"Ka1 kh8 Pe5 Re1 xd6 nf7", "e4", "e5", 1, ""},
        // A blocked black pawn beside the double step takes en passant.
        {"Ka1 kh8 Pe4 xd4", "e2", "e4", 1, ""},
        // The queen, rook and knight a blocked black pawn may take.
        {"Ka1 kh8 Qd5 xc6", "d1", "d5", 9, ""},
        {"Ka1 kh8 Rd5 xe6 Pc4", "d1", "d5", 5, ""},
        {"Ka1 kh8 Nd5 xe6 Pc4", "b4", "d5", 3, ""},
        // The single queen, covered by the pawn, still hangs to the blocked pawn.
        {"Ka1 kh8 Pe4 Qd5 xc6", "e3", "e4", 9, "d5"},
    };
    for (const TCase& c : cases) {
        auto board = AfterWhiteMove(c.position, c.from, c.to);
        EXPECT_EQ(board->RateLastWhiteMoveThreat(false), c.expected) << c.position;
        const uint8_t field = board->m_pAnalysisContext->m_Analysis.m_cThreatenedWhiteFigureField;
        EXPECT_EQ(field, *c.threatened ? Field(c.threatened) : 255) << c.position;
    }
}

TEST(ThreatRating, RookTakenByTheKingLeavingMoreUnguarded)
{
    // Kxc1 leaves the queen d3 to the bishop: 9 left unguarded against the rook's 5, so the
    // rating is the single-figure one (the moved rook is not rated), never a wrapped value.
    auto board = AfterWhiteMove("Kh8 Qh7 Rc1 Bf5 Pa2 Pb2 kc2 qd3", "c5", "c1");
    ASSERT_EQ(board->TestBlackKingEdgeNeighbourField(2, 0), 9);
    EXPECT_EQ(board->RateLastWhiteMoveThreat(false), 0);
}

TEST(ThreatRating, SingleQueenConstellation)
{
    // The queen that just moved is not rated here.
    auto moved = AfterWhiteMove("Ka1 kh8 Qd5 pc6", "d1", "d5");
    EXPECT_EQ(moved->TestSingleWhiteQueenConstellation(), 0);
    auto other = AfterWhiteMove("Ka1 kh8 Qd5 pc6", "a2", "a1");
    EXPECT_EQ(other->TestSingleWhiteQueenConstellation(), 9);
    // Defended by White and attacked only by a rook: no.
    auto defended = AfterWhiteMove("Ka1 kh8 Qd5 rd8 Pe4", "a2", "a1");
    EXPECT_EQ(defended->TestSingleWhiteQueenConstellation(), 0);
    // Two queens: no single figure.
    auto two = AfterWhiteMove("Ka1 kh8 Qd5 Qe5 pc6", "a2", "a1");
    EXPECT_EQ(two->TestSingleWhiteQueenConstellation(), 0);
}

TEST(PawnMoves, ExchangeOnTheDestination)
{
    struct TCase {
        const char* position;
        bool bWhite;
        const char* from;
        const char* to;
        int acceptable, gain;
    };
    const TCase cases[] = {
        {"Ka1 kh8 Pe4", true, "e4", "e5", 1, 8},
        // Only the black king covers e5: a second White attacker makes it safe.
        {"Ka1 kf6 Pd4 ne5 Re1", true, "d4", "e5", 1, 8},
        {"Ka1 kf6 Pd4 ne5", true, "d4", "e5", 0, 0},
        // A knight defends: the pawn is worth the exchange when White has another attacker.
        {"Ka1 kh8 Pe4 nf7 Re1", true, "e4", "e5", 1, 2},
        {"Ka1 kh8 Pe4 nf7", true, "e4", "e5", 0, 0},
        // White in check: a push that blocks the check is no answer here.
        {"Ke1 kh8 ba5 Pc2", true, "c2", "c3", 0, 0},
        // The black twin.
        {"Ka1 kh8 pe5", false, "e5", "e4", 1, 8},
        {"Ka1 kh8 pe5 Nf2", false, "e5", "e4", 0, 0},
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.position);
        uint8_t out[2] = {9, 9};
        const uint8_t from = Field(c.from), to = Field(c.to);
        const auto f = static_cast<int8_t>(FileOf(from)), r = static_cast<int8_t>(RankOf(from));
        const auto tf = static_cast<int8_t>(FileOf(to)), tr = static_cast<int8_t>(RankOf(to));
        if (c.bWhite)
            board->EvaluateWhitePawnMove(out, f, r, tf, tr);
        else
            board->EvaluateBlackPawnMove(out, f, r, tf, tr);
        EXPECT_EQ(out[0], c.acceptable) << c.position;
        EXPECT_EQ(out[1], c.gain) << c.position;
        EXPECT_EQ(board->m_cFields[from], MakeBoard(c.position)->m_cFields[from]) << "pawn put back";
    }
}

TEST(PawnMoves, StuckBlackPawn)
{
    struct TCase {
        const char* position;
        bool expected;
    };
    const TCase cases[] = {
        {"Ka1 kh8 pe5", false},
        {"Ka1 kh8 pe5 Re2", false},         // White figures on the way are no wall
        {"Ka1 kh8 pe5 ne3", true},
        {"Ka1 kh8 pe5 ne3 Bd4", false},     // taking on d4 opens the d-file
        {"Ka1 kh8 pe5 ne3 Bd4 nd2", true},  // which is stuck as well
        {"Ke3 kh8 pe5", true},              // the White king blocks
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.position);
        int pawn = -1;
        for (int s = 0; s < 64; ++s)
            if (board->m_cFields[s] == BLACK_PAWN && pawn < 0 && FileOf(s) == 4)
                pawn = s;
        ASSERT_GE(pawn, 0);
        EXPECT_EQ(board->IsBlackPawnStuck(static_cast<int8_t>(FileOf(pawn)), static_cast<int8_t>(RankOf(pawn))), c.expected)
            << c.position;
    }
}

TEST(PawnMoves, PromotionGuardGivenUp)
{
    auto rook = MakeBoard("Ka1 kh1 Pe7 ra8");
    const TMove alongRank{Field("a8"), Field("b8"), 0, 0}, offRank{Field("a8"), Field("a5"), 0, 0};
    EXPECT_FALSE(rook->DoesBlackMoveGiveUpPromotionGuard(&alongRank, Field("e7")));
    EXPECT_TRUE(rook->DoesBlackMoveGiveUpPromotionGuard(&offRank, Field("e7")));
    // A second guard, also one behind the first on the rank, keeps the field guarded.
    auto knight = MakeBoard("Ka1 kh1 Pe7 ra8 nd6");
    EXPECT_FALSE(knight->DoesBlackMoveGiveUpPromotionGuard(&offRank, Field("e7")));
    auto xray = MakeBoard("Ka1 kc1 Pe7 rf8 qg8");
    const TMove rookAway{Field("f8"), Field("f5"), 0, 0};
    EXPECT_FALSE(xray->DoesBlackMoveGiveUpPromotionGuard(&rookAway, Field("e7")));
    auto alone = MakeBoard("Ka1 kc1 Pe7 rf8");
    EXPECT_TRUE(alone->DoesBlackMoveGiveUpPromotionGuard(&rookAway, Field("e7")));
    // A move onto the promotion field itself never gives it up.
    const TMove onto{Field("a8"), Field("e8"), 0, 0};
    EXPECT_FALSE(rook->DoesBlackMoveGiveUpPromotionGuard(&onto, Field("e7")));
}
