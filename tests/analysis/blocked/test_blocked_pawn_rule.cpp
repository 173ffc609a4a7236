// A blocked black pawn is a pawn: it attacks and guards the two fields diagonally below it; only
// its straight step is stopped, so it never counts as a pawn that may step forward.
#include "common/search_boards.h"

#include <gtest/gtest.h>

namespace {

enum class TAsk { StepToAttack, AttacksWhiteFigure, AttacksNearBlackKing, WhiteSafeMove };

TEST(BlockedPawnRule, BlockedPawnsAttackAndGuardButDoNotStep)
{
    const struct {
        TAsk ask;
        const char* men;
        const char* field;
        bool bExpected;
    } cases[] = {
        // A pawn that steps to e4 and attacks d3 from there.
        {TAsk::StepToAttack, "Ka1 kh8 pe5", "d3", true},
        {TAsk::StepToAttack, "Ka1 kh8 xe5", "d3", false},
        // The pawn's own attacks.
        {TAsk::AttacksWhiteFigure, "Ka1 kh8 pe5 Nd4", "e5", true},
        {TAsk::AttacksWhiteFigure, "Ka1 kh8 xe5 Nd4", "e5", true},
        {TAsk::AttacksWhiteFigure, "Ka1 kh8 xe5 Nd5", "e5", false},
        {TAsk::AttacksNearBlackKing, "Ka1 kh6 pg5 Nf4", "g5", true},
        {TAsk::AttacksNearBlackKing, "Ka1 kh6 xg5 Nf4", "g5", true},
        // The pawn on a3 guards b2: the bishop's one diagonal ends there. (The guard is asked
        // only when the counts show a black pawn: blocked ones are not counted.)
        {TAsk::WhiteSafeMove, "Ka2 Ba1 kh8 ph7", "a1", true},
        {TAsk::WhiteSafeMove, "Ka2 Ba1 pa3 kh8 ph7", "a1", false},
        {TAsk::WhiteSafeMove, "Ka2 Ba1 xa3 kh8 ph7", "a1", false},
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.men, 5);
        ASSERT_NE(board, nullptr) << c.men;
        const uint8_t field = Field(c.field);
        bool bAnswer = false;
        switch (c.ask) {
        case TAsk::StepToAttack: bAnswer = board->CanBlackPawnAdvanceToAttackField(field); break;
        case TAsk::AttacksWhiteFigure: bAnswer = board->DoesBlackFigureAttackWhiteFigure(field); break;
        case TAsk::AttacksNearBlackKing: bAnswer = board->DoesBlackFigureAttackWhiteFigureNearBlackKing(field); break;
        case TAsk::WhiteSafeMove: bAnswer = board->HasWhiteFigureSafeMove(field); break;
        }
        EXPECT_EQ(bAnswer, c.bExpected) << c.men << " " << c.field;
    }
}

} // namespace
