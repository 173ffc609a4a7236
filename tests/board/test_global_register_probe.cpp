/*
 * Sets up boards as they stand just after a capture and checks when the probe sets or clears
 * NODE_FLAG_GLOBAL_REGISTER on them. Registers are keyed by material signature in a container
 * reached through a global pointer; the outcome depends on the plies left, White's queen, whether
 * the data is loaded and unpacked, and the memory option. The fixture points the global at its own
 * container, which the tests fill with registers from their stack. TearDown clears the pointer and
 * restores the option, so one test does not affect the next.
 */
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "global_register/global_register.h"
#include "platform/program_options.h"
#include "position_setup.h"

#include <gtest/gtest.h>

namespace {


// A register that only claims its state: the tests need no data behind it, just the loaded flag
// and the buffer kind.
struct TLoadedRegister : TGlobalRegister {
    TLoadedRegister(bool bLoaded, bool bPacked)
    {
        m_bLoaded = bLoaded;
        m_cBufferKind = bPacked ? BUFFER_KIND_LZW : BUFFER_KIND_PLAIN;
    }
};

struct ProbeFixture : ::testing::Test {
    TGlobalRegisterContainer container;
    TChessboard root{true};
    uint8_t savedRatio = g_ProgramOptions.MaxMemRatioForPrecalculatedData;

    void SetUp() override { g_pGlobalRegisterContainer = &container; }
    void TearDown() override
    {
        // The registers above live on the stack: the container must not delete them.
        container.m_mapRegisters.clear();
        g_pGlobalRegisterContainer = nullptr;
        g_ProgramOptions.MaxMemRatioForPrecalculatedData = savedRatio;
    }

    // The board after White's capture Qd1xd7 in "Ke1 Qd1 ke8 rd7", with pliesLeft plies left.
    TChessboard* AfterCapture(uint16_t pliesLeft, bool bWithQueen = true)
    {
        // The capture uses up one ply, so the root gets one more than the board asked for: 12
        // plies after it means 13 before.
        SetUpPosition(root, bWithQueen ? "Ke1 Qd1 ke8 rd7 pa7" : "Ke1 Rd1 ke8 rd7 pa7", static_cast<uint16_t>(pliesLeft + 1));
        TChessboard* slot = root.CopyToNextSlot();
        // The move is made by raw writes to the fields, which leave the counts alone, so the
        // captured rook is taken off its count by hand. Without the queen the same steps play
        // Rd1xd7.
        slot->m_cFields[F("d7")] = slot->m_cFields[F("d1")];
        slot->m_cFields[F("d1")] = 0;
        slot->m_cFigureCounts[COUNT_BLACK_ROOKS] = 0;
        slot->m_LastMove = Mv("d1", "d7");
        slot->m_shPliesLeft = pliesLeft;
        return slot;
    }
};

} // namespace

TEST_F(ProbeFixture, LoadedOnlyLookUp)
{
    g_ProgramOptions.MaxMemRatioForPrecalculatedData = 0;
    TChessboard* board = AfterCapture(12);
    board->ProbeGlobalRegisterAfterMaterialChange<true>();
    EXPECT_FALSE(board->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER);

    TLoadedRegister plain(true, false);
    container.m_mapRegisters[board->GetMaterialSignature()] = &plain;
    board->ProbeGlobalRegisterAfterMaterialChange<true>();
    EXPECT_TRUE(board->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER);

    // Packed or not yet loaded data do not count.
    TLoadedRegister packed(true, true);
    // The flag is still set from the plain register, so this probe must clear it, not merely leave
    // it unset.
    container.m_mapRegisters[board->GetMaterialSignature()] = &packed;
    board->ProbeGlobalRegisterAfterMaterialChange<true>();
    EXPECT_FALSE(board->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER);
    TLoadedRegister unloaded(false, false);
    container.m_mapRegisters[board->GetMaterialSignature()] = &unloaded;
    board->ProbeGlobalRegisterAfterMaterialChange<true>();
    EXPECT_FALSE(board->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER);

    // Too few plies: 2 always, 4 without a white queen.
    container.m_mapRegisters.clear();
    for (uint16_t plies : {2, 4, 6}) {
        for (bool bQueen : {true, false}) {
            TChessboard* b = AfterCapture(plies, bQueen);
            container.m_mapRegisters[b->GetMaterialSignature()] = &plain;
            // Set beforehand, so that a refusal has to clear the flag. Six plies accept both
            // boards, four only the one with the queen, two neither.
            b->m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
            b->ProbeGlobalRegisterAfterMaterialChange<true>();
            const bool bExpected = plies >= 5 || (plies >= 3 && bQueen);
            EXPECT_EQ((b->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) != 0, bExpected) << plies << " " << bQueen;
        }
    }
}

TEST_F(ProbeFixture, SearchNodePaths)
{
    g_ProgramOptions.MaxMemRatioForPrecalculatedData = 20;
    // The container has nothing to give: the probe falls back on the loaded-only look-up.
    TLoadedRegister plain(true, false);
    TChessboard* board = AfterCapture(12);
    container.m_mapRegisters[board->GetMaterialSignature()] = &plain;
    board->ProbeGlobalRegisterAfterMaterialChange<true>();
    EXPECT_TRUE(board->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER);

    // Kings alone: a miss, whatever is loaded.
    SetUpPosition(root, "Ke1 ke8", 13);
    // The flag goes in set and a loaded register lies under this signature, so neither an unset
    // flag nor a missing entry can explain the miss.
    root.m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
    container.m_mapRegisters[root.GetMaterialSignature()] = &plain;
    root.ProbeGlobalRegisterAfterMaterialChange<true>();
    EXPECT_FALSE(root.m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER);
    root.m_pAnalysisContext->m_Heuristics.m_cQuickerMateNesting = 1;
    root.m_pAnalysisContext->m_Heuristics.m_shQuickerMateAdditionalMoves = 2;
    root.m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
    root.ProbeGlobalRegisterAfterMaterialChange<true>();
    EXPECT_FALSE(root.m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER);
}

TEST(MaterialSignature, Examples)
{
    struct Case {
        const char* pieces;
        uint64_t signature;
    };
    // Figures do not simply add up: a queen gives 2 and a rook 4, but both together give 36. Nor
    // is 0 kept for bare kings, as three pawns on both sides give it too.
    const Case cases[] = {{"Ke1 ke8", 0},           {"Ke1 Qd1 ke8", 2},         {"Ke1 Rd1 ke8", 4},
                          {"Ke1 Qd1 Rh1 ke8", 36},  {"Ke1 Pe2 ke8 pe7", 180},   {"Ke1 Qd1 Rh1 ke8 qd8", 588},
                          {"Ke1 Na1 Nb1 Nc1 ke8 pa7", 34964}, {"Ke1 Pa2 Pb2 Pc2 ke8 pa7 pb7 pc7", 0}};
    for (const Case& c : cases) {
        TChessboard board(false);
        SetUpPosition(board, c.pieces, 1);
        EXPECT_EQ(board.GetMaterialSignature(), c.signature) << c.pieces;
    }
}

TEST_F(ProbeFixture, ShortOfPliesTable)
{
    // Plies left 0..6, with and without a white queen: short at 0..2, and at 3..4 without a queen.
    for (uint16_t plies = 0; plies <= 6; ++plies) {
        for (bool bQueen : {true, false}) {
            const TChessboard* b = AfterCapture(plies, bQueen);
            // This is the exact opposite of the plies condition in LoadedOnlyLookUp: four plies
            // are short with a rook but enough with a queen.
            EXPECT_EQ(b->IsShortOfPliesForGlobalRegister(), plies < 3 || (plies < 5 && !bQueen)) << plies << " " << bQueen;
        }
    }
}

TEST_F(ProbeFixture, SearchFormProbeAgreesWithTheFullRule)
{
    // The in-line probe after a capture against the full search-form rule, on every mix of
    // plies, queen, loaded data, memory setting and the flag's previous state.
    TLoadedRegister plain(true, false);
    for (uint8_t ratio : {0, 20}) {
        g_ProgramOptions.MaxMemRatioForPrecalculatedData = ratio;
        for (uint16_t plies = 0; plies <= 14; ++plies) {
            for (bool bQueen : {true, false}) {
                for (bool bLoaded : {false, true}) {
                    for (bool bFlagBefore : {false, true}) {
                        TChessboard* b = AfterCapture(plies, bQueen);
                        // Entries of earlier passes share these signatures and would make the
                        // unloaded case find data.
                        container.m_mapRegisters.clear();
                        if (bLoaded)
                            container.m_mapRegisters[b->GetMaterialSignature()] = &plain;
                        const uint16_t before = bFlagBefore ? (b->m_shNodeFlags | NODE_FLAG_GLOBAL_REGISTER)
                                                            : (b->m_shNodeFlags & ~NODE_FLAG_GLOBAL_REGISTER);
                        // Both forms write the flags, so they must start from the same value: the
                        // full rule's result is kept and the old flags are put back before the
                        // second form runs.
                        b->m_shNodeFlags = before;
                        const bool bExpected = b->ApplyGlobalRegisterRule<false, false>();
                        const uint16_t expectedFlags = b->m_shNodeFlags;
                        b->m_shNodeFlags = before;
                        b->ProbeGlobalRegisterAfterMaterialChange<false>();
                        EXPECT_EQ(b->m_shNodeFlags, expectedFlags) << int(ratio) << " " << plies << " " << bQueen << " " << bLoaded;
                        EXPECT_EQ((b->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) != 0, bExpected);
                        if (plies < 3) {
                            EXPECT_FALSE(bExpected);
                        }
                        // Holds the rule to a known yes, since two forms that refused throughout
                        // would agree as well.
                        if (bLoaded && ratio == 0 && plies >= 5) {
                            EXPECT_TRUE(bExpected);
                        }
                    }
                }
            }
        }
    }
    container.m_mapRegisters.clear();
}
