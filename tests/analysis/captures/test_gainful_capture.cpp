// A gainful capture by one White figure.
#include "board/special_heuristic_bits.h"
#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <utility>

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

TEST(GainfulCapture, PawnTakesBlockedOrNot)
{
    const std::pair<const char*, bool> cases[] = {
        {"Ka1 kh8 Pd4 ne5", true},
        {"Ka1 kh8 Xd4 ne5", true},
        {"Ka1 kh8 Xd4 pe5", false},      // no victim
        {"Kd1 kh8 Xd4 rd8 ne5", false},  // pinned on the file
    };
    for (const auto& [pieces, expected] : cases)
        EXPECT_EQ(MakeBoard(pieces)->CanWhiteFigureCaptureWithGain(Field("d4")), expected) << pieces;
}

TEST(GainfulCapture, BlockedBlackPawnIsNoVictim)
{
    for (const char* text : {"Kd4 kh8 pe5", "Ka1 kh8 Pd4 pe5"}) {
        auto board = MakeBoard(text);
        board->m_cFields[Field("e5")] = BLACK_BLOCKED_PAWN;
        const uint8_t white = MakeBoard(text)->m_cFields[Field("d4")];
        ASSERT_EQ(board->m_cFields[Field("d4")], white);
        EXPECT_FALSE(board->CanWhiteFigureCaptureWithGain(Field("d4"))) << text;
    }
}

TEST(GainfulCapture, MoveAgainstFieldWithoutCheck)
{
    // Rd1 keeps a1 and gives no check; the black king's step to e2 then attacks the rook.
    auto near = MakeRootBoard("Kh8 Ra1 kf3", 5);
    ASSERT_NE(near, nullptr);
    const TMove move{Field("a1"), Field("d1"), 0, 0};
    EXPECT_FALSE(near->TestWhiteMoveAgainstField(Field("a1"), move));
    // With the king out of reach of the rook's neighbourhood every step keeps it safe.
    auto far = MakeRootBoard("Kh8 Ra1 kg4", 5);
    ASSERT_NE(far, nullptr);
    EXPECT_TRUE(far->TestWhiteMoveAgainstField(Field("a1"), move));
}
