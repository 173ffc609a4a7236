// Node flag 0x800 of a node as it stands (the roots of a pass and the candidate evaluation):
// registers held in the container's map stand for loaded data, in memory or read from disk.
#include "board/analysis_context.h"
#include "candidates/candidate_evaluation.h"
#include "global_register/global_register.h"
#include "board/special_heuristic_bits.h"
#include "platform/program_options.h"
#include "problems/fen.h"
#include "common/kqk_register.h"
#include "search/search_setup.h"
#include "solving/position_solve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

struct TTestRegister : TGlobalRegister {
    TTestRegister(bool bLoaded, bool bFromDisk)
    {
        m_bLoaded = bLoaded;
        if (bFromDisk)
            m_pDataFile = std::tmpfile();
    }
};

struct GlobalRegisterFlag : ::testing::Test, TSearchSetup {
    TGlobalRegisterContainer container;
    TGlobalRegisterContainer* savedContainer = g_pGlobalRegisterContainer;
    uint8_t savedRatio = g_ProgramOptions.MaxMemRatioForPrecalculatedData;

    void SetUp() override { g_pGlobalRegisterContainer = &container; }
    void TearDown() override
    {
        // The registers live on the test's stack: the container must not delete them.
        container.m_mapRegisters.clear();
        container.m_mapUse.clear();
        g_pGlobalRegisterContainer = savedContainer;
        g_ProgramOptions.MaxMemRatioForPrecalculatedData = savedRatio;
    }

    // The register stands in the map for the root's material and may be handed out.
    void Offer(TGlobalRegister& reg)
    {
        container.m_mapRegisters[root.GetMaterialSignature()] = &reg;
        container.m_mapUse[&reg] = TRegisterUse{};
    }
    bool Flag() const { return (root.m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) != 0; }
    // Decides the flag from the opposite value, so that both ways are seen.
    bool Decide(bool bPreset = false)
    {
        if (bPreset)
            root.m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
        else
            root.m_shNodeFlags &= ~NODE_FLAG_GLOBAL_REGISTER;
        const bool bSet = root.UpdateGlobalRegisterFlag(false);
        EXPECT_EQ(bSet, Flag());
        return bSet;
    }
};

} // namespace

TEST_F(GlobalRegisterFlag, KingsAloneClear)
{
    g_ProgramOptions.MaxMemRatioForPrecalculatedData = 20;
    SetUpFen("7k/8/8/8/8/8/8/K7 w - - 0 1", 13);
    TTestRegister plain(true, false);
    Offer(plain);
    EXPECT_FALSE(Decide(true));
}

TEST_F(GlobalRegisterFlag, LoadAndPlies)
{
    g_ProgramOptions.MaxMemRatioForPrecalculatedData = 20;
    SetUpFen("7k/8/8/8/3Q4/2K5/8/8 w - - 0 1", 10);
    // Ten plies: only data already in memory count, and nothing is taken or given back.
    TTestRegister plain(true, false);
    Offer(plain);
    EXPECT_TRUE(Decide());
    EXPECT_EQ(container.m_mapUse[&plain].m_nUseCount, 0);

    // Data read from disk pay off only with 13 plies left; the register is given back.
    TTestRegister disk(true, true);
    Offer(disk);
    for (const uint16_t plies : {11, 12, 13}) {
        root.m_shPliesLeft = root.m_shPliesAtRoot = plies;
        EXPECT_EQ(Decide(plies < 13), plies >= 13) << plies;
        EXPECT_EQ(container.m_mapUse[&disk].m_nUseCount, 0) << plies;
    }
}

TEST_F(GlobalRegisterFlag, NoPrecalculatedDataRatio)
{
    // Ratio 0: only the look-up among the registers in memory applies.
    g_ProgramOptions.MaxMemRatioForPrecalculatedData = 0;
    SetUpFen("7k/8/8/8/3Q4/2K5/8/8 w - - 0 1", 13);
    TTestRegister disk(true, true), packed(true, false), unloaded(false, false), plain(true, false);
    packed.m_cBufferKind = BUFFER_KIND_LZW;
    for (TGlobalRegister* reg : {static_cast<TGlobalRegister*>(&disk), static_cast<TGlobalRegister*>(&packed),
                                 static_cast<TGlobalRegister*>(&unloaded)}) {
        Offer(*reg);
        EXPECT_FALSE(Decide(true));
    }
    Offer(plain);
    EXPECT_TRUE(Decide());
    // Kings alone go the same way: two plies too few for anything.
    SetUpFen("7k/8/8/8/8/8/8/K7 w - - 0 1", 1);
    Offer(plain);
    EXPECT_FALSE(Decide(true));
}

TEST_F(GlobalRegisterFlag, ManyMenAtTheRootWithoutSingleQueenPattern)
{
    // Six men and no single-queen pattern: the look-up among the loaded registers, which hold
    // none for so many men.
    g_ProgramOptions.MaxMemRatioForPrecalculatedData = 20;
    SetUpFen("7k/ppp5/8/8/3Q4/2K5/PP6/8 w - - 0 1", 13);
    EXPECT_FALSE(Decide(true));
}

TEST_F(GlobalRegisterFlag, RootOfAPositionSolve)
{
    // Ten plies with a queen: only the registers already loaded and in memory count, none is
    // taken; from eleven plies on kings alone clear the flag, and data read from disk count
    // from thirteen plies on.
    g_ProgramOptions.MaxMemRatioForPrecalculatedData = 20;
    TTestRegister plain(true, false), disk(true, true), unloaded(false, false);
    const struct {
        const char* fen;
        uint16_t plies;
        TTestRegister* reg;
        bool flag;
    } rows[] = {
        {"7k/8/8/8/3Q4/2K5/8/8 w - - 0 1", 10, &plain, true},
        {"7k/8/8/8/3Q4/2K5/8/8 w - - 0 1", 10, &disk, false},
        {"7k/8/8/8/3Q4/2K5/8/8 w - - 0 1", 10, &unloaded, false},
        {"7k/8/8/8/3Q4/2K5/8/8 w - - 0 1", 13, &disk, true},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 11, &plain, false},
    };
    for (const auto& row : rows) {
        SetUpFen(row.fen, row.plies);
        Offer(*row.reg);
        if (row.flag)
            root.m_shNodeFlags &= ~NODE_FLAG_GLOBAL_REGISTER;
        else
            root.m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
        UpdateRootGlobalRegisterFlag(root);
        EXPECT_EQ(Flag(), row.flag) << row.fen << " " << row.plies;
        EXPECT_EQ(container.m_mapUse[row.reg].m_nUseCount, 0) << row.fen << " " << row.plies;
        container.m_mapRegisters.clear();
        container.m_mapUse.clear();
    }
}

TEST(GlobalRegisterFlagWithData, KingAndQueenInMemory)
{
    // The real king-and-queen data, loaded into memory: the flag goes on from 11 plies through
    // the probe (with fewer, the look-up among the loaded registers finds it too), and every
    // register taken is given back.
    kqk::TLoadedRegister data;
    data.Load();
    TSearchSetup setup;
    for (const uint16_t plies : {5, 11, 13}) {
        setup.SetUpFen("k7/8/1K6/8/8/8/8/7Q w - - 0 1", plies);
        setup.root.m_shNodeFlags &= ~NODE_FLAG_GLOBAL_REGISTER;
        EXPECT_TRUE(setup.root.UpdateGlobalRegisterFlag(false)) << plies;
        EXPECT_TRUE(setup.root.m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) << plies;
        EXPECT_EQ(data.UseCount(), 0) << plies;
    }
    // A rook instead of the queen: no data.
    setup.SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 13);
    setup.root.m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
    EXPECT_FALSE(setup.root.UpdateGlobalRegisterFlag(false));
}

TEST_F(GlobalRegisterFlag, OwnDataSpareTheTablebase)
{
    // Kb6 Qc1 against Ka8 at the root with 15 plies; the tablebase's cached answer claims Ka6
    // mates, which puts it first only when the tablebase is asked.
    SetUpFen("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 15);
    char fen[FEN_BUFFER_SIZE];
    root.WriteFEN(fen, false, 1);
    std::string key = fen;
    std::replace(key.begin(), key.end(), ' ', '_');
    const TLiChessMove mate{Field("b6"), Field("a6"), 0, 0, -1, -1, 1};
    TLiChessAnswer answer;
    answer.SetMoves(&mate, 1);
    {
        std::lock_guard<std::mutex> lock(g_csLiChessCache);
        g_LiChessCache[key] = answer;
    }
    TMove moves[MAX_MOVES];
    const int count = root.RemoveIllegalWhiteMoves(moves, root.GenerateAllWhiteMoves(moves));
    auto evaluate = [&]() {
        int settled = 0;
        uint8_t marked = 0;
        TMove list[MAX_MOVES];
        std::copy(moves, moves + count, list);
        EvaluateCandidateMoves(&root, count, list, &settled, &marked, 0, nullptr);
        return settled == 0 && list[0].m_cFrom == Field("b6") && list[0].m_cTo == Field("a6");
    };
    // Data read from disk count with 15 plies: the tablebase is not asked.
    g_ProgramOptions.MaxMemRatioForPrecalculatedData = 20;
    TTestRegister disk(true, true);
    Offer(disk);
    EXPECT_FALSE(evaluate());
    EXPECT_TRUE(Flag());
    // Without precalculated data only registers in memory count: the flag goes and the
    // tablebase orders the node.
    g_ProgramOptions.MaxMemRatioForPrecalculatedData = 0;
    EXPECT_TRUE(evaluate());
    EXPECT_FALSE(Flag());
    ClearLiChessCache();
}

TEST_F(GlobalRegisterFlag, QuickerMateFormLiftsTheQueenWithItsCount)
{
    // Black's bishops and pawns stand blocked; the White king is held by a protected pawn chain.
    // With the queen lifted White has no queen, so its pawns (a2 among them) need not be
    // blocked: the capture check follows and the register probe sets the flag. Data read from
    // disk: the look-up among the loaded registers could not.
    g_ProgramOptions.MaxMemRatioForPrecalculatedData = 20;
    SetUpFen("b3k2b/1p4p1/1Pp3P1/2Pp4/3K4/8/P7/7Q w - - 0 1", 9);
    TFieldSet fixed, second;
    const uint64_t key = root.GetRegisterKey(fixed, second);
    ASSERT_NE(key, 0u);
    TTestRegister disk(true, true);
    container.m_mapRegisters[key] = &disk;
    container.m_mapUse[&disk] = TRegisterUse{};
    root.m_shNodeFlags &= ~NODE_FLAG_GLOBAL_REGISTER;
    EXPECT_TRUE(root.UpdateGlobalRegisterFlag(true));
    EXPECT_TRUE(Flag());
    EXPECT_EQ(root.m_cFigureCounts[COUNT_WHITE_QUEENS], 1);
    EXPECT_EQ(root.m_cFields[Field("h1")], WHITE_QUEEN);
}
