// Black moves onto a field, single steps under a pin, and the White king's route step.
#include "common/brute_moves.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

namespace {
std::set<std::pair<int, int>> FromPromotion(const TMove* moves, int count)
{
    std::set<std::pair<int, int>> out;
    for (int i = 0; i < count; ++i)
        out.insert({moves[i].m_cFrom, moves[i].m_cPromotion});
    return out;
}
} // namespace

TEST(BlackMovesOntoField, CheckPromotionsAndEnPassant)
{
    TMove moves[64];
    // Double check by the rook and the bishop: only the king's step, and only next to the king.
    auto check = MakeRootBoard("Ka1 Re2 Bb5 ke8 nf6", 6);
    ASSERT_EQ(check->m_cBlackKingCheck, 64);
    ASSERT_EQ(check->GenerateBlackMovesOntoField(Field("d7"), moves), 1);
    EXPECT_EQ(moves[0].m_cFrom, Field("e8"));
    EXPECT_EQ(check->GenerateBlackMovesOntoField(Field("a5"), moves), 0);
    // A single check by the rook: the knight may interpose on e4, not go to d5.
    auto single = MakeRootBoard("Ka1 Re1 ke8 nf6", 6);
    EXPECT_EQ(FromPromotion(moves, single->GenerateBlackMovesOntoField(Field("e4"), moves)),
              (std::set<std::pair<int, int>>{{Field("f6"), 0}}));
    EXPECT_EQ(single->GenerateBlackMovesOntoField(Field("d5"), moves), 0);
    // A pawn taking onto the first rank: four moves, queen, rook, bishop, knight.
    auto promotion = MakeRootBoard("Kh3 Ra1 kh8 pb2", 6);
    ASSERT_EQ(promotion->GenerateBlackMovesOntoField(Field("a1"), moves), 4);
    EXPECT_EQ(moves[0].m_cPromotion, FIGURE_QUEEN);
    EXPECT_EQ(moves[1].m_cPromotion, FIGURE_ROOK);
    EXPECT_EQ(moves[2].m_cPromotion, FIGURE_BISHOP);
    EXPECT_EQ(moves[3].m_cPromotion, FIGURE_KNIGHT);
    // En passant onto e3 only right after e2-e4.
    auto ep = MakeRootBoard("Ka1 Pe4 kh8 pd4", 6);
    EXPECT_EQ(ep->GenerateBlackMovesOntoField(Field("e3"), moves), 0);
    TChessboard previous;
    ASSERT_TRUE(SetDoubleStepLastMove(*ep, previous, Field("e4")));
    ASSERT_EQ(ep->GenerateBlackMovesOntoField(Field("e3"), moves), 1);
    EXPECT_EQ(moves[0].m_cFrom, Field("d4"));
    ep->m_pPrevious = nullptr;
}

// A blocked black pawn ('x') takes, en passant too, and a pinned one may take its pinner; only
// its step is stopped. Every pawn move onto the first rank promotes.
TEST(BlackMovesOntoField, BlockedPawnsTakeAndFirstRankMovesPromote)
{
    struct TCase {
        const char* position;
        const char* field;
        std::set<std::pair<int, int>> expected; // from, promotion
    };
    const int Q = FIGURE_QUEEN, R = FIGURE_ROOK, B = FIGURE_BISHOP, N = FIGURE_KNIGHT;
    const TCase cases[] = {
        {"Kh1 Pe4 ka8 xd5", "e4", {{Field("d5"), 0}}},
        {"Kh3 Ra1 kh8 xb2", "a1", {{Field("b2"), Q}, {Field("b2"), R}, {Field("b2"), B}, {Field("b2"), N}}},
        {"Kh1 ka8 xd3", "d2", {}},
        {"Kh1 ka8 pd2", "d1", {{Field("d2"), Q}, {Field("d2"), R}, {Field("d2"), B}, {Field("d2"), N}}},
    };
    TMove moves[64];
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.position, 6);
        EXPECT_EQ(FromPromotion(moves, board->GenerateBlackMovesOntoField(Field(c.field), moves)), c.expected) << c.position;
    }
    auto ep = MakeRootBoard("Ka1 Pe4 kh8 xd4", 6);
    TChessboard previous;
    ASSERT_TRUE(SetDoubleStepLastMove(*ep, previous, Field("e4")));
    EXPECT_EQ(FromPromotion(moves, ep->GenerateBlackMovesOntoField(Field("e3"), moves)),
              (std::set<std::pair<int, int>>{{Field("d4"), 0}}));
    ep->m_pPrevious = nullptr;
    // The pawn pinned by the bishop takes it and then bears on b5.
    auto pinned = MakeRootBoard("Ka1 Bc6 ke8 xd7", 6);
    TMove toward[MAX_MOVES];
    const uint8_t n = pinned->ListBlackMovesToAttackField(1, 4, toward);
    EXPECT_EQ(FromPromotion(toward, n), (std::set<std::pair<int, int>>{{Field("d7"), 0}}));
}

TEST(BlackMovesOntoField, StepsUnderAPinAndTheKingRoute)
{
    // The rook pinned on the e-file steps along it only; the bishop pinned on the diagonal too.
    auto rook = MakeRootBoard("Ka1 Re1 ke8 re5", 6);
    EXPECT_TRUE(rook->TestFieldsBesideField(4, 4));
    EXPECT_FALSE(rook->TestFieldsDiagonalToField(4, 4));
    auto bishop = MakeRootBoard("Kh1 Ba4 ke8 bc6", 6);
    EXPECT_FALSE(bishop->TestFieldsBesideField(2, 5));
    EXPECT_TRUE(bishop->TestFieldsDiagonalToField(2, 5));
    // The kings alone: the route starts one rank up; a black rook on the fourth rank bars it.
    const uint8_t step = MakeRootBoard("Ke1 ke8", 21)->FindWhiteKingRouteToBlackKing();
    EXPECT_TRUE(step == Field("d2") || step == Field("e2") || step == Field("f2")) << int(step);
    EXPECT_EQ(MakeRootBoard("Ke1 ke8 ra4", 21)->FindWhiteKingRouteToBlackKing(), 255);
}

TEST(BlackMovesOntoField, SomeBlackFigureMovesThere)
{
    struct TCase {
        const char* m_pPieces;
        const char* m_pField;
        bool m_bCan;
    };
    const TCase cases[] = {
        {"Kh1 Pa7 ka1 rb2", "a8", false}, // nothing reaches the field
        {"Kh1 Pa7 ka1 rb8", "a8", true},  // the rook slides over
        {"Kh1 Qa8 kb7", "a8", true},      // the king takes the unguarded checking queen
        {"Kh1 Qa8 kc7 Bd5", "b7", false}, // the king's step is attacked twice
        {"Kh1 Qb3 kb8 rb6", "a6", false}, // the rook is pinned on the file
        {"Kh1 Qb3 kb8 rb6", "b4", true},  // ... and may move along it
        {"Ka1 Be5 kh8 rg7", "g1", false}, // pinned on the diagonal
        {"Kh1 Pe4 ka8 pd5", "e4", true},  // a pawn takes
        {"Kh1 Pe4 ka8 pe5", "e4", false}, // a pawn does not take straight ahead
        {"Kh1 ka8 pd7", "d5", true},      // the double step
        {"Kh1 ka8 pd7 Nd6", "d5", false}, // blocked on the way
        {"Kh1 ka7 nb6", "b6", false},     // a black figure stands there
        {"Ke1 Re2 ke8 nc6", "d4", false}, // in check only an answer counts
        {"Ke1 Re2 ke8 nc6", "e5", true},  // the knight interposes
        {"Kh3 Ra1 kh8 pb2", "a1", true},  // a promotion by capture
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, 6);
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
        const uint8_t field = Field(c.m_pField);
        EXPECT_EQ(board->CanBlackFigureMoveToField(FileOf(field), RankOf(field)), c.m_bCan) << c.m_pPieces << " " << c.m_pField;
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0) << c.m_pPieces;
    }
    // En passant onto e3 only right after e2-e4.
    auto ep = MakeRootBoard("Ka1 Pe4 kh8 pd4", 6);
    EXPECT_FALSE(ep->CanBlackFigureMoveToField(4, 2));
    TChessboard previous;
    ASSERT_TRUE(SetDoubleStepLastMove(*ep, previous, Field("e4")));
    EXPECT_TRUE(ep->CanBlackFigureMoveToField(4, 2));
    ep->m_pPrevious = nullptr;
}

// Brute force: a legal Black move other than castling ends on the field.
TEST(BlackMovesOntoField, SomeBlackFigureMovesThereAgreesWithBruteForce)
{
    int checked = 0, reachable = 0;
    for (auto& board : MakeRandomRootBoards(150, 4242u, 6)) {
        if (board->m_cWhiteKingCheck != -1)
            continue;
        const std::set<TBruteMove> legal = BruteLegalMoves(board->m_cFields, true, TMove{}, false);
        for (int field = 0; field < 64; ++field) {
            if (board->m_cFields[field] & FIGURE_BLACK)
                continue;
            bool bExpected = false;
            for (const TBruteMove& m : legal)
                bExpected |= m.m_nTo == field &&
                             !(board->m_cFields[m.m_nFrom] == BLACK_KING && std::abs(FileOf(m.m_nTo) - FileOf(m.m_nFrom)) == 2);
            ASSERT_EQ(board->CanBlackFigureMoveToField(FileOf(field), RankOf(field)), bExpected)
                << BoardText(*board) << " field " << field;
            ++checked;
            reachable += bExpected;
        }
    }
    EXPECT_GT(checked, 3000);
    EXPECT_GT(reachable, 500);
}
