// A White promotion judged before it is made: does it check, and what does it gain?
#include "common/brute_moves.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TMove Promotion(const char* from, const char* to, uint8_t type) { return TMove{Field(from), Field(to), type, 0}; }

TEST(WhitePromotionCheck, Cases)
{
    struct TCase {
        const char* m_pPieces;
        TMove m_Move;
        bool m_bCheck;
    };
    const TCase cases[] = {
        {"Kh1 Pb7 ke8", Promotion("b7", "b8", FIGURE_QUEEN), true},        // along the 8th rank
        {"Kh1 Pb7 ke8", Promotion("b7", "b8", FIGURE_ROOK), true},
        {"Kh1 Pb7 ke8", Promotion("b7", "b8", FIGURE_BISHOP), false},
        {"Kh1 Pb7 ke8", Promotion("b7", "b8", FIGURE_KNIGHT), false},
        {"Kh1 Pb7 ke8", Promotion("b7", "b8", 0), true},                   // type 0 is a queen
        {"Kh1 Pb7 kd7", Promotion("b7", "b8", FIGURE_KNIGHT), true},       // the knight's jump
        {"Kh1 Pd7 kd3", Promotion("d7", "d8", FIGURE_QUEEN), true},        // the pawn's own field is free
        {"Kh1 Pd7 kd3 nd5", Promotion("d7", "d8", FIGURE_QUEEN), false},   // a figure between
        {"Kh1 Ba6 Pb7 kc8 na8", Promotion("b7", "a8", FIGURE_KNIGHT), true}, // the bishop is uncovered
        {"Kh1 Ba6 Pb7 kc8", Promotion("b7", "b8", FIGURE_BISHOP), true},
        {"Kh1 Pb6 ke8", TMove{Field("b6"), Field("b7"), 0, 0}, false},     // no promotion
        // A blocked pawn still promotes by its capture, and the new queen checks along the a-file.
        {"Kh1 Pb7 rb8 na8 ka1", Promotion("b7", "a8", FIGURE_QUEEN), true},
        {"Kh1 Xb7 rb8 na8 ka1", Promotion("b7", "a8", FIGURE_QUEEN), true},
        {"Kh1 Xb7 rb8 na8 ka1", Promotion("b7", "a8", FIGURE_BISHOP), false},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, 5);
        EXPECT_EQ(board->DoesWhitePromotionGiveCheck(c.m_Move), c.m_bCheck) << c.m_pPieces << " " << int(c.m_Move.m_cTo);
    }
}

// Brute force: the promotion made on a copy of the fields attacks the black king.
TEST(WhitePromotionCheck, AgreesWithBruteForce)
{
    int checked = 0, checks = 0;
    for (auto& board : MakeRandomRootBoards(400, 777u, 5)) {
        if (board->m_cBlackKingCheck != -1)
            continue;
        for (const TBruteMove& m : BrutePseudoMoves(board->m_cFields, false, TMove{}, false)) {
            if (!m.m_nPromotion)
                continue;
            uint8_t after[64];
            std::memcpy(after, board->m_cFields, 64);
            BruteApply(after, m);
            const bool bExpected = BruteIsAttacked(after, BruteKingField(after, true), FIGURE_WHITE);
            ASSERT_EQ(board->DoesWhitePromotionGiveCheck(ToMove(m)), bExpected) << BoardText(*board) << " " << m.m_nFrom << "-" << m.m_nTo;
            ++checked;
            checks += bExpected;
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(checks, 10);
}

TEST(WhitePromotionGain, Cases)
{
    struct TCase {
        const char* m_pPieces;
        const char* m_pFrom;
        const char* m_pTo;
        uint8_t m_cPays;
        uint8_t m_cGain;
    };
    const TCase cases[] = {
        {"Kh1 Pa7 kh8", "a7", "a8", 1, 8},              // nothing takes the queen
        {"Kh1 Pa7 kh8 rb8", "a7", "a8", 0, 0},          // the rook takes, nothing takes back
        {"Kh1 Pa7 kb7", "a7", "a8", 0, 0},              // the king takes
        {"Kh1 Pa7 Nc7 kb7", "a7", "a8", 1, 8},          // ... not when the knight covers a8
        {"Kh1 Pb7 Nc6 ka1 rb2", "b7", "b8", 1, 1},      // rook takes, knight back, rook less knight less 1
        {"Kh1 Pb7 ka1 rc8 qd8", "b7", "c8", 1, 0},      // the capture pays, the queen is lost
        {"Kh2 Pa7 kh8 rh5", "a7", "a8", 0, 0},          // White in check from elsewhere
        {"Ke6 Pd7 kh1 bc8", "d7", "d8", 0, 0},          // pinned off the diagonal
        {"Ke6 Pd7 kh1 bc8", "d7", "c8", 1, 8},          // taking the pinner
        {"Kh1 Pa6 kh8", "a6", "a7", 0, 0},              // not a promotion
        {"Ke6 Xd7 kh1 bc8", "d7", "c8", 1, 8},          // a blocked pawn takes all the same
        {"Kh1 Xa7 kh8", "a7", "a8", 0, 0},              // ... but does not step straight
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, 5);
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
        const uint8_t from = Field(c.m_pFrom), to = Field(c.m_pTo);
        uint8_t out[2] = {99, 99};
        EXPECT_EQ(board->EvaluateWhitePromotionMove(out, FileOf(from), RankOf(from), FileOf(to), RankOf(to)), out);
        EXPECT_EQ(out[0], c.m_cPays) << c.m_pPieces << " " << c.m_pTo;
        EXPECT_EQ(out[1], c.m_cGain) << c.m_pPieces << " " << c.m_pTo;
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0) << c.m_pPieces;
    }
}

} // namespace
