#include "common/board_setup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The count from the black king's field with the king lifted, as the reply filters ask it.
uint8_t StepsFromBlackKing(TChessboard& board)
{
    uint8_t attack[64];
    int8_t memo[64];
    std::memset(attack, 255, sizeof(attack));
    std::memset(memo, 0xFF, sizeof(memo));
    const uint8_t king = static_cast<uint8_t>(board.BlackKingField());
    board.m_cFields[king] = 0;
    const uint8_t steps = board.CountKingStepsToCentre(king, attack, memo, 0);
    board.m_cFields[king] = BLACK_KING;
    return steps;
}

} // namespace

TEST(KingStepsToCentre, Cases)
{
    struct TCase {
        const char* m_sBoard;
        uint8_t m_cSteps;
    };
    const TCase cases[] = {
        {"Ka1 kd4", 0},                 // in the zone already
        {"Ka1 kh8", 2},                 // g7, f6
        {"Ka8 kh8 Ba1", 3},             // g7 and f6 attacked: a detour by g8-f7-e6 or h7-g6-f5
        {"Ka1 kh8 Rg1", 64},            // the g-file cannot be crossed
        {"Kc1 ka8 Rb1 Rh7", 64},        // every neighbour attacked
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.m_sBoard);
        EXPECT_EQ(StepsFromBlackKing(*board), c.m_cSteps) << c.m_sBoard;
    }
}

TEST(KingStepsToCentre, WithCaptureCountsWhiteFiguresAtDepthOne)
{
    auto fresh = [](uint8_t* attack, int8_t* memo) {
        std::memset(attack, 255, 64);
        std::memset(memo, 0xFF, 64);
    };
    uint8_t attack[64];
    int8_t memo[64];
    // An unprotected White knight on a zone field next to the king's neighbour is reached.
    auto board = MakeBoard("Ka1 kh8 Nf6");
    fresh(attack, memo);
    EXPECT_EQ(board->CountKingStepsToCentreWithCapture(Field("f6"), attack, memo, 1), 0);
    fresh(attack, memo);
    EXPECT_EQ(board->CountKingStepsToCentre(Field("f6"), attack, memo, 1), 1);

    // From h7 the capture form may step onto the knight on g6 and on to f5; the plain form has to
    // go round by g8, f7 and e6 (g7 and h6 are covered by the bishop).
    auto detour = MakeBoard("Ka1 kh8 Ng6 Bf8");
    detour->m_cFields[Field("h8")] = 0;
    fresh(attack, memo);
    EXPECT_EQ(detour->CountKingStepsToCentreWithCapture(Field("h7"), attack, memo, 1), 2);
    fresh(attack, memo);
    EXPECT_EQ(detour->CountKingStepsToCentre(Field("h7"), attack, memo, 1), 3);
    detour->m_cFields[Field("h8")] = BLACK_KING;
}

TEST(PathObstacleCost, Cases)
{
    struct TCase {
        const char* m_sBoard;
        uint8_t m_cCost;
    };
    // The path e1 -> e5, fields e2..e4.
    const TCase cases[] = {
        {"Kh1 kh8", 0},
        {"Kh1 kh8 re4 pd5", 8},     // a black rook Black protects
        {"Kh1 kh8 ne4", 1},         // an unprotected black knight
        {"Kh1 kh8 Pe4 pe5", 8},     // a White pawn blocked, nothing to take
        {"Kh1 kh8 Pe4 pe5 nd5", 1}, // the pawn can take on d5
        {"Kh1 kh8 Be3 Ne2", 2},     // other White figures 1 each
    };
    for (const TCase& c : cases) {
        auto board = MakeBoard(c.m_sBoard);
        EXPECT_EQ(board->GetPathObstacleCost(4, 0, 4, 4), c.m_cCost) << c.m_sBoard;
    }
}

TEST(PathObstacleCost, EdgePawnLooksOnlyInward)
{
    // On the a-file only b5 counts as a capture field.
    auto blocked = MakeBoard("Kh1 kh8 Pa4 pa5");
    EXPECT_EQ(blocked->GetPathObstacleCost(0, 2, 0, 4), 8);
    auto free = MakeBoard("Kh1 kh8 Pa4 pa5 nb5");
    EXPECT_EQ(free->GetPathObstacleCost(0, 2, 0, 4), 1);
}

TEST(LineCostFromBlackKing, Cases)
{
    auto board = MakeBoard("Kh1 ke8 Ne3");
    EXPECT_EQ(board->GetLineCostFromBlackKing(3, 5), 0) << "two steps from the king";
    // Along the e-file from e6 down to e1: the knight on e3.
    EXPECT_EQ(board->GetLineCostFromBlackKing(4, 0), 1);
    // Along the 2nd rank from c2 to a2: b2 is empty.
    EXPECT_EQ(board->GetLineCostFromBlackKing(0, 1), 0);
    // Two files off: the path starts on the field itself.
    auto near = MakeBoard("Kh1 ke8 Nc4");
    EXPECT_EQ(near->GetLineCostFromBlackKing(2, 3), 0);
}
