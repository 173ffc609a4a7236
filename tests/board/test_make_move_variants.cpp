// The make-move copies for the user interface, variant replay and verification: where they part
// from the engine copies, and the pin query of the mate classification.
#include "board/position_setup.h"
#include "board/special_heuristic_bits.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives the caller ownership of the root board; the slots that moves are made on come from
// CopyToNextSlot and are handled as plain pointers. The plies passed in are odd where White moves
// and even where Black does.
std::unique_ptr<TChessboard> Position(const std::string& pieces, uint16_t plies)
{
    auto board = std::make_unique<TChessboard>(true);
    SetUpPosition(*board, pieces, plies);
    // Must follow the set-up, since the kings' check marks depend on where the figures stand.
    board->UpdateCheckStates();
    return board;
}

// Black has a branch for each of the four. White has none for VARIANT, which would fall into the
// default branch and run the verification copy.
enum TCopy { ENGINE, INTERFACE, VARIANT, VERIFICATION };

// The move made on a fresh slot by one copy; the slot (or null when refused) and the result.
std::pair<TChessboard*, int> Black(TChessboard& board, TMove move, TCopy copy)
{
    TChessboard* slot = board.CopyToNextSlot();
    int result = 0;
    switch (copy) {
    case ENGINE: result = slot->MakeBlackMove(move, false); break;
    case INTERFACE: result = slot->MakeBlackMove<false, true>(move); break;
    case VARIANT: result = slot->MakeBlackMoveOfVariant(move, false); break;
    case VERIFICATION: result = slot->MakeBlackMoveForVerification(move, false); break;
    }
    // Black's answer has three values: 1 made, 0 refused, -1 a material verdict. Both 0 and -1
    // give a null slot, so the number is returned too, to tell them apart.
    return {result > 0 ? slot : nullptr, result};
}

std::pair<TChessboard*, bool> White(TChessboard& board, TMove move, TCopy copy)
{
    TChessboard* slot = board.CopyToNextSlot();
    bool bMade = false;
    switch (copy) {
    case ENGINE: bMade = slot->MakeWhiteMove(move); break;
    case INTERFACE: bMade = slot->MakeWhiteMove<true>(move); break;
    default: bMade = slot->MakeWhiteMoveForVerification(move); break;
    }
    return {bMade ? slot : nullptr, bMade};
}

} // namespace

TEST(MakeMoveVariants, InterfaceTakesTheLastBlackFigureWithOneColouredBishops)
{
    // Both bishops stand on dark fields and the knight is Black's last figure beside the king, so
    // Bxf6 leaves a bare king that these bishops cannot mate.
    auto board = Position("Kc1 Bb2 Bd4 nf6 ke8", 9);
    EXPECT_FALSE(White(*board, Mv("d4", "f6"), ENGINE).second);
    const auto [slot, bMade] = White(*board, Mv("d4", "f6"), INTERFACE);
    ASSERT_TRUE(bMade);
    EXPECT_TRUE(slot->m_shNodeFlags & NODE_FLAG_BARE_BLACK_KING);
}

TEST(MakeMoveVariants, InterfaceKeepsTheBlackBishopInModeThree)
{
    auto board = Position("Kc1 Ra2 ke8 bf5", 9);
    board->m_cCaptures = 3;
    // The rook's step to a3 does not touch f5, so an empty f5 comes from the mode, not from a
    // capture.
    EXPECT_EQ(White(*board, Mv("a2", "a3"), ENGINE).first->m_cFields[F("f5")], 0);
    EXPECT_EQ(White(*board, Mv("a2", "a3"), INTERFACE).first->m_cFields[F("f5")], BLACK_BISHOP);
}

TEST(MakeMoveVariants, MaterialVerdictsOnlyInTheEngineAndVerification)
{
    // Black takes White's last figure: White cannot mate any more.
    auto board = Position("Ke1 Ra2 ke8 ra8", 6);
    EXPECT_EQ(Black(*board, Mv("a8", "a2"), ENGINE).second, -1);
    EXPECT_EQ(Black(*board, Mv("a8", "a2"), VERIFICATION).second, -1);
    EXPECT_EQ(Black(*board, Mv("a8", "a2"), INTERFACE).second, 1);
    EXPECT_EQ(Black(*board, Mv("a8", "a2"), VARIANT).second, 1);
    // Verification gives the verdict with few plies left too.
    auto late = Position("Ke1 Ra2 ke8 ra8", 2);
    // Only the plies differ from the board above: with 6 left the engine answers -1, with 2 it
    // plays the capture as an ordinary move.
    EXPECT_EQ(Black(*late, Mv("a8", "a2"), ENGINE).second, 1);
    EXPECT_EQ(Black(*late, Mv("a8", "a2"), VERIFICATION).second, -1);
}

TEST(MakeMoveVariants, VariantReplayDoesNotProbeTheRegisterAfterAPromotion)
{
    auto board = Position("Kh1 Ra7 kg8 pb2", 6);
    board->m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
    // The flag set on the root is carried into the slot, so finding it still there shows that the
    // step which clears it did not run.
    EXPECT_TRUE(Black(*board, Mv("b2", "b1", FIGURE_QUEEN), VARIANT).first->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER);
    EXPECT_FALSE(Black(*board, Mv("b2", "b1", FIGURE_QUEEN), INTERFACE).first->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER);
}

TEST(MakeMoveVariants, RepetitionEntryOnlyFromTheEngineOrAPass)
{
    auto board = Position("Kh1 Ra1 kg8 pb7", 6);
    uint16_t* repetition = board->m_pAnalysisContext->m_Pass.m_shRepetitionPlies;
    for (const TCopy copy : {INTERFACE, VARIANT, VERIFICATION, ENGINE}) {
        // The root has 6 plies left and a move leaves 5, hence entry 5. The 7 is planted again
        // before each copy, because a copy that writes the entry sets it to 0.
        repetition[5] = 7;
        ASSERT_TRUE(Black(*board, Mv("b7", "b6"), copy).first);
        EXPECT_EQ(repetition[5], copy == ENGINE ? 0 : 7) << copy;
    }
    repetition[5] = 7;
    // A move from a field to itself is a pass.
    ASSERT_TRUE(Black(*board, Mv("g8", "g8"), INTERFACE).first);
    EXPECT_EQ(repetition[5], 0);
}

TEST(MakeMoveVariants, VerificationLeavesTheHeuristicsAlone)
{
    auto board = Position("Kh1 Rd1 ke8 rd7", 7);
    board->PlaceFigure(F("a4"), BLACK_BLOCKED_PAWN);
    board->m_nSpecialHeuristics = SH_DONTLETFIGUREUNBLOCK | SH_KEYFIELD;
    // Planted so that a recomputation of the parameters would show; verification must hand it on
    // unchanged for both colours.
    board->m_nHeuristicParams = 0x1234;
    board->m_pAnalysisContext->m_Heuristics.m_cKeyField = F("c8");
    board->m_cBlockedFigures[0] = F("d7");
    // White takes a blocked figure next to the key field.
    auto [white, bWhite] = White(*board, Mv("d1", "d7"), VERIFICATION);
    ASSERT_TRUE(bWhite);
    EXPECT_EQ(white->m_cBlockedFigures[0], F("d7"));
    EXPECT_EQ(white->m_nSpecialHeuristics, SH_DONTLETFIGUREUNBLOCK | SH_KEYFIELD);
    EXPECT_EQ(white->m_nHeuristicParams, 0x1234u);
    auto [engine, bEngine] = White(*board, Mv("d1", "d7"), ENGINE);
    ASSERT_TRUE(bEngine);
    // 0xFF marks an entry whose figure is gone.
    EXPECT_EQ(engine->m_cBlockedFigures[0], 0xFF);
    EXPECT_FALSE(engine->m_nSpecialHeuristics & SH_KEYFIELD);

    // Black: the blocked figure's entry stays, and even a blocked pawn may advance.
    board->m_shPliesLeft = 6;
    const auto [black, result] = Black(*board, Mv("d7", "d2"), VERIFICATION);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(black->m_cBlockedFigures[0], F("d7"));
    EXPECT_EQ(black->m_nHeuristicParams, 0x1234u);
    EXPECT_EQ(Black(*board, Mv("a4", "a3"), VERIFICATION).second, 1);
    EXPECT_EQ(Black(*board, Mv("a4", "a3"), ENGINE).second, 0);
}

TEST(MakeMoveVariants, FindBlackFigurePinnedBy)
{
    // The answer is the pinned figure's field, or 0 for none. Here the knight alone stands between
    // rook and king on the a-file.
    EXPECT_EQ(Position("Kh1 Ra1 na4 ka8", 5)->FindBlackFigurePinnedBy(F("a1")), F("a4"));
    // A black rook in the same place can still move along the file, even take on a1, and does not
    // count as pinned.
    EXPECT_EQ(Position("Kh1 Ra1 ra4 ka8", 5)->FindBlackFigurePinnedBy(F("a1")), 0);
    EXPECT_EQ(Position("Kh1 Ra1 na4 kb8", 5)->FindBlackFigurePinnedBy(F("a1")), 0);
    // With two figures on the line, moving either one still leaves the king covered.
    EXPECT_EQ(Position("Kh1 Ra1 na4 pa6 ka8", 5)->FindBlackFigurePinnedBy(F("a1")), 0);
    EXPECT_EQ(Position("Kh1 Bb2 pd4 kg7", 5)->FindBlackFigurePinnedBy(F("b2")), F("d4"));
    // The pawn stands on the diagonal from b2 to g7, which a rook does not attack along.
    EXPECT_EQ(Position("Kh1 Rb2 pd4 kg7", 5)->FindBlackFigurePinnedBy(F("b2")), 0);
}
