// One White figure mating by its own moves while Black passes.
#include "common/brute_moves.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(LoneFigureMates, Cases)
{
    struct TCase {
        const char* m_pPieces;
        const char* m_pFigure;
        uint16_t m_shPlies;
        bool m_bMates;
    };
    const TCase cases[] = {
        {"Kb6 Qc1 ka8", "c1", 1, true},       // Qc8 mate
        {"Kb6 Qc1 ka8", "c1", 2, true},       // Black passes first
        {"Kb6 Qc1 ka8", "b6", 3, false},      // the king's steps never check
        {"Kh1 Qa1 ka8", "a1", 2, false},      // Black in check cannot pass
        {"Ka1 Qh1 ka8", "h1", 9, false},      // the queen alone never mates a lone king
        {"Kb6 Rd1 ka8 Pd7", "d1", 1, false},  // the pawn stands in the rook's way
        {"Kb6 Rd1 ka8 Pd7", "d1", 3, true},   // Rh1 and Rh8 mate
        {"Kb6 Rd1 ka8 Pd7", "d7", 1, true},   // the pawn mates by promoting
        {"Kb6 Rd1 ka8 Pd7", "a8", 3, false},  // no white figure there
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, c.m_shPlies);
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
        EXPECT_EQ(board->CanWhiteFigureMateWithBlackPassing(Field(c.m_pFigure)), c.m_bMates) << c.m_pPieces << " " << c.m_shPlies;
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0) << c.m_pPieces;
    }
}

// Brute force over the figure's legal moves with Black passing: mate within plies (odd), never
// straight back to the field left one move earlier.
bool BruteMatesAlone(const uint8_t* fields, int figure, int plies, int left)
{
    for (const TBruteMove& m : BrutePseudoMoves(fields, false, TMove{}, false)) {
        if (m.m_nFrom != figure || m.m_nTo == left || !BruteIsLegal(fields, m))
            continue;
        uint8_t after[64];
        std::memcpy(after, fields, 64);
        BruteApply(after, m);
        if (BruteIsAttacked(after, BruteKingField(after, true), FIGURE_WHITE)) {
            if (BruteLegalMoves(after, true, ToMove(m), false).empty())
                return true;
            continue;
        }
        if (plies >= 3 && BruteMatesAlone(after, m.m_nTo, plies - 2, figure))
            return true;
    }
    return false;
}

TEST(LoneFigureMates, AgreesWithBruteForce)
{
    int checked = 0, mates = 0;
    for (uint16_t plies : {uint16_t(1), uint16_t(3)}) {
        for (auto& board : MakeRandomRootBoards(plies == 1 ? 400 : 120, 9001u + plies, plies)) {
            if (board->m_cBlackKingCheck != -1)
                continue;
            for (int s = 0; s < 64; ++s) {
                const uint8_t code = board->m_cFields[s];
                if (!(code & FIGURE_WHITE) || code == WHITE_KING)
                    continue;
                const bool bExpected = BruteMatesAlone(board->m_cFields, s, plies, -1);
                ASSERT_EQ(board->CanWhiteFigureMateWithBlackPassing(static_cast<uint8_t>(s)), bExpected)
                    << BoardText(*board) << " figure " << s << " plies " << plies;
                ++checked;
                mates += bExpected;
            }
        }
    }
    EXPECT_GT(checked, 500);
    EXPECT_GT(mates, 5);
}

} // namespace
