// Steps of the edge probes: checks judged before the move, unmasking king steps, pinning moves.
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TMove Mv(const char* from, const char* to) { return TMove{Field(from), Field(to), 0, 0}; }

TEST(EdgeProbeSteps, WhiteMoveGivesCheck)
{
    // The queen unmasks the rook but does not check by itself: false (no discovery for queens).
    EXPECT_FALSE(MakeRootBoard("Ka1 Re1 Qe4 ke8", 3)->DoesWhiteMoveGiveCheck(Mv("e4", "h4")));
    EXPECT_TRUE(MakeRootBoard("Ka1 Re1 Qe4 ke8", 3)->DoesWhiteMoveGiveCheck(Mv("e4", "b5")));
    // A knight leaving the line between bishop and king checks by discovery, not along the line.
    EXPECT_TRUE(MakeRootBoard("Ka1 Bb2 Nd4 kg7", 3)->DoesWhiteMoveGiveCheck(Mv("d4", "b5")));
    // Castling with the black king on the rook's new file, the file empty above it.
    EXPECT_TRUE(MakeRootBoard("Ke1 Rh1 kf8", 3)->DoesWhiteMoveGiveCheck(Mv("e1", "g1")));
    EXPECT_FALSE(MakeRootBoard("Ke1 Rh1 kf8 pf7", 3)->DoesWhiteMoveGiveCheck(Mv("e1", "g1")));
    EXPECT_TRUE(MakeRootBoard("Ka1 Pd6 ke8", 3)->DoesWhiteMoveGiveCheck(Mv("d6", "d7")));
    // A blocked pawn checks by its capture all the same.
    auto blocked = MakeRootBoard("Ka1 Pc6 nc7 bd7 ke8", 3);
    blocked->m_cFields[Field("c6")] |= FIGURE_BLOCKED;
    EXPECT_TRUE(blocked->DoesWhiteMoveGiveCheck(Mv("c6", "d7")));
}

TEST(EdgeProbeSteps, UnmaskingAndPins)
{
    TMove list[16];
    // A rook behind the king on the file toward e8: the king's side steps uncover it.
    auto board = MakeRootBoard("Ke2 Re1 ka8", 3);
    const uint8_t n = board->ListWhiteKingUnmaskingMoves(4, 7, list);
    EXPECT_EQ(n, 6); // d1 d2 d3 f1 f2 f3; e1 and e3 lie on the line
    EXPECT_EQ(MakeRootBoard("Ke2 re1 ka8", 4)->ListWhiteKingUnmaskingMoves(4, 7, list), 0); // black figure behind

    // Re1 pins the knight on e5 against e8: the knight may not go to c4.
    auto pin = MakeRootBoard("Ka1 Rd1 ne5 ke8", 3);
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(pin.get()), sizeof before);
    EXPECT_TRUE(pin->DoesWhiteMovePinBlackFigure(Mv("d1", "e1"), Field("e5"), Field("c4")));
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(pin.get()), sizeof before), 0);
    // A pawn pinned on the file may still step along it.
    EXPECT_FALSE(MakeRootBoard("Ka1 Rd1 pe5 ke8", 3)->DoesWhiteMovePinBlackFigure(Mv("d1", "e1"), Field("e5"), Field("e4")));
    // Taking the figure pins nothing, whatever stands behind it on the king's line; the board
    // is left as it was, the order of the rook list included.
    for (const char* position : {"Ka1 Ra5 ne5 ke8", "Ka1 Ra5 Re1 ne5 ke8", "Ka1 Ra5 Qe2 ne5 ke8", "Ka1 Ra5 Rh7 Re1 ne5 ke8"}) {
        auto capture = MakeRootBoard(position, 3);
        std::memcpy(before, static_cast<const void*>(capture.get()), sizeof before);
        EXPECT_FALSE(capture->DoesWhiteMovePinBlackFigure(Mv("a5", "e5"), Field("e5"), Field("c4"))) << position;
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(capture.get()), sizeof before), 0) << position;
    }

    // 13 plies left or fewer: false.
    EXPECT_FALSE(MakeRootBoard("Ka1 Rd1 pe2 kd3", 13)->CanBlackKingSupportPawnAfterWhiteMove(Mv("d1", "c1"), Field("e2"), Field("e1")));
}

TEST(EdgeProbeSteps, MaterialGateCountsBlockedLowPawns)
{
    // Two white rooks pass the gate only under the edge heuristic with three black pawns on the
    // first three ranks; Ra2 is pinned, so Ra2-b2 is refused and the step answers true.
    for (const bool bBlocked : {false, true}) {
        auto board = MakeRootBoard("Ka1 Ra2 Rh1 ra8 kd4 pe5 pc3 pf2 pg3", 15);
        ASSERT_NE(board, nullptr);
        board->m_nSpecialHeuristics |= SH_KEEPKINGONTHEEDGE;
        if (bBlocked)
            board->m_cFields[Field("g3")] |= FIGURE_BLOCKED;
        EXPECT_TRUE(board->CanBlackKingSupportPawnAfterWhiteMove(Mv("a2", "b2"), Field("e5"), Field("e4"))) << bBlocked;
    }
    // Two such pawns are too few.
    auto two = MakeRootBoard("Ka1 Ra2 Rh1 ra8 kd4 pe5 pc3 pf2", 15);
    two->m_nSpecialHeuristics |= SH_KEEPKINGONTHEEDGE;
    EXPECT_FALSE(two->CanBlackKingSupportPawnAfterWhiteMove(Mv("a2", "b2"), Field("e5"), Field("e4")));
}

} // namespace
