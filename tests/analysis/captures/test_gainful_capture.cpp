// A gainful capture by one White figure.
#include "board/special_heuristic_bits.h"
#include "common/board_setup.h"

#include <gtest/gtest.h>

TEST(GainfulCapture, ByFigure)
{
    // A rook takes a rook defended only by the king next to it: no gain; two fields away: gain.
    EXPECT_FALSE(MakeBoard("Ka1 kf7 Re1 re6")->CanWhiteFigureCaptureWithGain(Field("e1")));
    EXPECT_TRUE(MakeBoard("Ka1 kg8 Re1 re6")->CanWhiteFigureCaptureWithGain(Field("e1")));
    // Cheaper than its victim: always.
    EXPECT_TRUE(MakeBoard("Ka1 kf7 Ne1 pg7 qd3")->CanWhiteFigureCaptureWithGain(Field("e1")));
    // A pinned knight never counts.
    EXPECT_FALSE(MakeBoard("Ke1 kh8 Ne2 re8 qd4")->CanWhiteFigureCaptureWithGain(Field("e2")));
    // Pawns and the king; pawns are never victims.
    EXPECT_TRUE(MakeBoard("Ka1 kh8 Pd4 ne5")->CanWhiteFigureCaptureWithGain(Field("d4")));
    EXPECT_FALSE(MakeBoard("Ka1 kh8 Pd4 pe5")->CanWhiteFigureCaptureWithGain(Field("d4")));
    EXPECT_TRUE(MakeBoard("Kd4 kh8 ne5")->CanWhiteFigureCaptureWithGain(Field("d4")));
    EXPECT_FALSE(MakeBoard("Kd4 kh8 ne5 pf6")->CanWhiteFigureCaptureWithGain(Field("d4")));
    // Under SH_SWEEPINGWHITEROOK the queen does not capture.
    auto sweeping = MakeBoard("Ka1 kh8 Qd1 qd5");
    EXPECT_TRUE(sweeping->CanWhiteFigureCaptureWithGain(Field("d1")));
    sweeping->m_nSpecialHeuristics = SH_SWEEPINGWHITEROOK;
    EXPECT_FALSE(sweeping->CanWhiteFigureCaptureWithGain(Field("d1")));
}
