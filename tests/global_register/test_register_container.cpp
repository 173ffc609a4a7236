/*
 * Checks how a register container loads precalculated data by a board's material, shares one
 * register among callers and drops it again. A request leaves an entry in m_mapRegisters under the
 * material key, null when the load failed, while m_mapUse counts uses by register pointer. The
 * tests read both maps directly to tell a refused request from a failed load and a held register
 * from an idle one. Data files have to be in place before the first request, because a failure is
 * kept until it is removed or unloaded. A held use protects a register from eviction, so the order
 * of get and release decides what survives.
 */
#include "board/special_heuristic_bits.h"
#include "board/startup_tables.h"
#include "packing/lz4_container.h"
#include "problems/chess_problem.h"
#include "register_fixture.h"

#include <chrono>
#include <thread>

using register_test::Board;
using register_test::Boxes;
using register_test::RegisterDirectoryTest;

namespace {

// Returns -99 when the register has no use entry, which cannot be confused with the counts 0 and
// -1 that occur below. The look-up uses find, since operator[] would insert an entry and change
// what is being checked.
int32_t UseCount(TGlobalRegisterContainer& container, TGlobalRegister* reg)
{
    CCriticalSection& lock = container.m_csUse;
    lock.Enter();
    const auto it = container.m_mapUse.find(reg);
    const int32_t count = it == container.m_mapUse.end() ? -99 : it->second.m_nUseCount;
    lock.Leave();
    return count;
}

// True for a recorded failure as well as for a loaded register, because a null entry counts as an
// entry. The map is read without a lock.
bool IsKnown(TGlobalRegisterContainer& container, uint64_t key)
{
    return container.m_mapRegisters.count(key) != 0;
}

// Spaces two uses in time so that their last-use ticks can differ; with equal ticks the eviction
// order would not be determined.
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }

} // namespace

TEST_F(RegisterDirectoryTest, MissingDataIsRememberedAsAFailure)
{
    // Bare kings give null without leaving an entry, unlike the rook below, whose failed load is
    // recorded.
    EXPECT_EQ(m_Container.GetRegister(*Board("Ke1 ke8")), nullptr);
    EXPECT_TRUE(m_Container.m_mapRegisters.empty());
    auto board = Board("Ke1 Rd1 ke8");
    EXPECT_EQ(m_Container.GetRegister(*board), nullptr);
    // Has to come before the indexing: operator[] would insert a null entry for a missing key and
    // the next check would then pass for the wrong reason.
    ASSERT_TRUE(IsKnown(m_Container, 4));
    EXPECT_EQ(m_Container.m_mapRegisters[4], nullptr);
    // Data that turn up later are not looked for until the failure is forgotten.
    ASSERT_TRUE(kqk::WriteFile(m_sPrecalc + "R.precalc", kqk::DataFile().data(), 40960));
    EXPECT_EQ(m_Container.GetRegister(*board), nullptr);
    // Removing works on a null entry too, and this is what lets the next request read the new
    // file.
    m_Container.RemoveRegisterOfBoard(*board);
    EXPECT_FALSE(IsKnown(m_Container, 4));
    TGlobalRegister* reg = m_Container.GetRegister(*board);
    ASSERT_NE(reg, nullptr);
    m_Container.ReleaseRegister(reg);
    m_Container.RemoveRegisterOfBoard(*board);
    EXPECT_FALSE(IsKnown(m_Container, 4));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(RegisterDirectoryTest, UsesAreCountedAndToolModeCountsNone)
{
    WriteKqkPlain();
    auto board = Board("Kc3 Qd4 ka8");
    TGlobalRegister* first = m_Container.GetRegister(*board);
    TGlobalRegister* second = m_Container.GetRegisterByMaterial(*board);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // A look-up that takes no use: the count below is 2, from the two calls above, and not 3.
    EXPECT_EQ(m_Container.FindLoadedRegister(*board), first);
    EXPECT_EQ(UseCount(m_Container, first), 2);
    m_Container.ReleaseRegister(first);
    m_Container.ReleaseGlobalRegister(&second);
    // Releasing a null pointer is accepted and leaves the count of the other register alone.
    TGlobalRegister* none = nullptr;
    m_Container.ReleaseGlobalRegister(&none);
    EXPECT_EQ(UseCount(m_Container, first), 0);
    EXPECT_NE(m_Container.m_mapUse[first].m_nLastUseTick, 0u);

    m_Container.HoldPositionType("Q", true);
    EXPECT_TRUE(m_Container.IsToolMode());
    // In tool mode acquiring succeeds without counting, and the plain release does not count
    // either, so 0 stays 0.
    EXPECT_TRUE(m_Container.AcquireRegister(first));
    m_Container.ReleaseRegister(first);
    EXPECT_EQ(UseCount(m_Container, first), 0);
    // The second argument makes the release count even in tool mode, taking 0 to -1.
    m_Container.ReleaseRegister(first, true);
    EXPECT_EQ(UseCount(m_Container, first), -1);
    m_Container.HoldPositionType("Q", false);
    EXPECT_FALSE(m_Container.IsToolMode());
    EXPECT_TRUE(m_Container.m_mapHeldTypes.empty());
    // Counting is back once no type is held: the acquire raises -1 to 0.
    EXPECT_TRUE(m_Container.AcquireRegister(first));
    EXPECT_EQ(UseCount(m_Container, first), 0);
    m_Container.ReleaseRegister(first);
}

TEST_F(RegisterDirectoryTest, ToolModeDeleteLeavesTheUseTableAlone)
{
    WriteKqkPlain();
    auto board = Board("Kc3 Qd4 ka8");
    TGlobalRegister* reg = m_Container.GetRegister(*board);
    ASSERT_NE(reg, nullptr);
    m_Container.HoldPositionType("Q", true);
    m_Container.DeleteRegister(reg, false); // no wait for the use still counted
    EXPECT_FALSE(IsKnown(m_Container, 2));
    // The pointer may dangle by now; it serves only as a map key and is not dereferenced.
    EXPECT_EQ(UseCount(m_Container, reg), 1);
    m_Container.HoldPositionType("Q", false);
    // A new load of the type starts its own use entry.
    TGlobalRegister* again = m_Container.GetRegister(*board);
    ASSERT_NE(again, nullptr);
    // The new register may be given the old address. A count of 1 instead of 2 shows that the
    // leftover entry was not added to.
    EXPECT_EQ(UseCount(m_Container, again), 1);
    m_Container.ReleaseRegister(again);
}

TEST_F(RegisterDirectoryTest, UnloadKeepsWhatIsInUse)
{
    WriteKqkPlain();
    ASSERT_TRUE(kqk::WriteFile(m_sPrecalc + "R.precalc", kqk::DataFile().data(), 40960));
    TGlobalRegister* queen = m_Container.GetRegister(*Board("Kc3 Qd4 ka8"));
    TGlobalRegister* rook = m_Container.GetRegister(*Board("Kc3 Rd4 ka8"));
    ASSERT_NE(queen, nullptr);
    ASSERT_NE(rook, nullptr);
    EXPECT_EQ(m_Container.GetRegister(*Board("Kc3 Bd4 ka8")), nullptr);
    // Only the rook is given back, so the queen still has one use when the unload comes.
    m_Container.ReleaseRegister(rook);
    m_Container.Unload(true);
    EXPECT_TRUE(IsKnown(m_Container, 2));
    EXPECT_FALSE(IsKnown(m_Container, 4));
    // Only the register and its map entry go; the use entry waits to be overwritten by a load.
    EXPECT_EQ(UseCount(m_Container, rook), 0);
    EXPECT_TRUE(IsKnown(m_Container, 6)); // the recorded failure
    // With false everything goes: the queen despite its open use, the recorded failure and the
    // whole use table.
    m_Container.Unload(false);
    EXPECT_TRUE(m_Container.m_mapRegisters.empty());
    EXPECT_TRUE(m_Container.m_mapUse.empty());
}

TEST_F(RegisterDirectoryTest, QuotaEvictsTheLeastRecentlyUsed)
{
    // Three types of 40,960 bytes each, read whole from LZ4 images; room for two.
    const auto& data = kqk::DataFile();
    for (const char* name : {"Q", "R", "B"})
        ASSERT_TRUE(CompressToLZ4File(data.data(), data.size(), m_sPrecalc + name + ".precalc.lz4"));
    // Disk access is forced, yet data from LZ4 images still count in full as memory, as the check
    // for 2 * 40960 bytes below shows.
    g_ProgramOptions.GlobalRegisterForceDiskAccess = true;
    // Two types take 81,920 bytes and fit; a third would make 122,880, so one has to go.
    g_nPrecalcQuota = 100000;
    auto queen = Board("Kc3 Qd4 ka8"), rook = Board("Kc3 Rd4 ka8"), bishop = Board("Kc3 Bd4 ka8");

    TGlobalRegister* reg = m_Container.GetRegister(*queen);
    ASSERT_NE(reg, nullptr);
    m_Container.ReleaseRegister(reg);
    Pause();
    TGlobalRegister* rookRegister = m_Container.GetRegister(*rook);
    ASSERT_NE(rookRegister, nullptr);
    m_Container.ReleaseRegister(rookRegister);
    Pause();
    // The queen's data were used longest ago.
    reg = m_Container.GetRegister(*bishop);
    ASSERT_NE(reg, nullptr);
    m_Container.ReleaseRegister(reg);
    EXPECT_FALSE(IsKnown(m_Container, 2));
    // The same pointer as before: the rook's data stayed loaded and were not read again.
    EXPECT_EQ(m_Container.FindLoadedRegister(*rook), rookRegister);
    EXPECT_EQ(m_Container.GetMemoryUsed(), 2 * 40960u);

    // A register in use stays, however old.
    Pause();
    rookRegister = m_Container.GetRegister(*rook);
    ASSERT_NE(rookRegister, nullptr);
    Pause();
    reg = m_Container.GetRegister(*bishop);
    m_Container.ReleaseRegister(reg);
    Pause();
    // The rook's last use is older than the bishop's, but the rook is still held, so the bishop is
    // the one evicted.
    reg = m_Container.GetRegister(*queen);
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(m_Container.FindLoadedRegister(*rook), rookRegister);
    EXPECT_FALSE(IsKnown(m_Container, 6));

    // Nothing unused is left to evict: refused, and in tool mode told.
    TGlobalRegister* both[2] = {reg, rookRegister};
    // 81,920 bytes are in use by two held registers; 40,000 more make 121,920, above the quota of
    // 100,000. Outside tool mode the refusal is silent.
    EXPECT_FALSE(m_Container.ReserveMemory(40000, 99));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(m_Container.ReserveMemory(100000, 99));
    m_Container.HoldPositionType("QR", true);
    EXPECT_FALSE(m_Container.ReserveMemory(200000, 99));
    m_Container.HoldPositionType("QR", false);
    // One box for three refusals: only the request made while types were held reports.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Warning|Cannot load subregister: memory quota for data generation exceeded");
    // 81,920 + 18,000 = 99,920 just fits, so nothing has to be evicted.
    EXPECT_TRUE(m_Container.ReserveMemory(18000, 99));
    for (TGlobalRegister* r : both)
        m_Container.ReleaseRegister(r);
}

TEST_F(RegisterDirectoryTest, OneLoadForThreadsAskingTogether)
{
    WriteKqkPlain();
    for (int round = 0; round < 20; ++round) {
        TGlobalRegister* got[4] = {};
        std::vector<std::thread> threads;
        // The index is captured by value because the loop goes on changing it, and each thread
        // writes only its own slot of the array.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] { got[t] = m_Container.GetRegister(*Board("Kc3 Qd4 ka8")); });
        // All threads are joined before the first ASSERT, which returns from the test on failure;
        // destroying a joinable std::thread would end the program.
        for (auto& thread : threads)
            thread.join();
        ASSERT_NE(got[0], nullptr);
        for (TGlobalRegister* reg : got)
            ASSERT_EQ(reg, got[0]);
        // One map entry but four uses: the threads share the load, and each has its own use to
        // give back.
        EXPECT_EQ(UseCount(m_Container, got[0]), 4);
        EXPECT_EQ(m_Container.m_mapRegisters.size(), 1u);
        for (TGlobalRegister* reg : got)
            m_Container.ReleaseRegister(reg);
        // Empties the container so that the threads of the next round compete for a fresh load.
        m_Container.Unload(false);
    }
}

TEST_F(RegisterDirectoryTest, SearchNodesLoadOnlyWhereItPays)
{
    // No data: a node that may load records the failure of its attempt.
    struct TCase {
        const char* men;
        uint16_t plies;
        bool bQuick;
        bool bEdge; // a king-region heuristic: group B even with a queen
        bool bLoads;
    };
    // Rows come in pairs: the highest number of plies that does not load, then the next one, which
    // does. The quick mode lowers each threshold by 6, for example 15 to 9 for the lone queen and
    // 21 to 15 for three rooks.
    const TCase cases[] = {
        {"Ke1 Qd1 ke8", 14, false, false, false},        {"Ke1 Qd1 ke8", 15, false, false, true},
        {"Ke1 Qd1 Ra1 Rb1 ke8", 18, false, false, false}, {"Ke1 Qd1 Ra1 Rb1 ke8", 19, false, false, true},
        {"Ke1 Qd1 ke8", 8, true, false, false},          {"Ke1 Qd1 ke8", 9, true, false, true},
        {"Ke1 Qd1 Ra1 Rb1 ke8", 12, true, false, false},  {"Ke1 Qd1 Ra1 Rb1 ke8", 13, true, false, true},
        {"Ke1 Ra1 Rb1 ke8", 18, false, false, false},     {"Ke1 Ra1 Rb1 ke8", 19, false, false, true},
        {"Ke1 Ra1 Rb1 Rc1 ke8", 20, false, false, false}, {"Ke1 Ra1 Rb1 Rc1 ke8", 21, false, false, true},
        {"Ke1 Qd1 Ra1 ke8", 16, false, true, false},     {"Ke1 Qd1 Ra1 ke8", 17, false, true, true},
        {"Ke1 Ra1 Rb1 ke8", 12, true, false, false},      {"Ke1 Ra1 Rb1 ke8", 13, true, false, true},
        {"Ke1 Qd1 Ra1 ke8", 10, true, true, false},      {"Ke1 Qd1 Ra1 ke8", 11, true, true, true},
        {"Ke1 Ra1 Rb1 Rc1 ke8", 14, true, false, false},  {"Ke1 Ra1 Rb1 Rc1 ke8", 15, true, false, true},
    };
    TChessProblem problem;
    for (const TCase& c : cases) {
        auto board = Board(c.men, c.plies);
        board->m_pProblem = &problem;
        problem.m_cAnalysisMode = c.bQuick ? 2 : 0;
        board->m_nSpecialHeuristics = c.bEdge ? SH_KEEPKINGONTHEEDGE : 0;
        // The result is null in every row, as there are no data; only the recorded key tells
        // whether a load was tried.
        EXPECT_EQ(m_Container.GetRegisterForSearch(*board), nullptr);
        EXPECT_EQ(IsKnown(m_Container, board->GetMaterialSignature()), c.bLoads) << c.men << " " << c.plies;
        // Once known, the thresholds are passed over.
        board->m_shPliesLeft = 1;
        EXPECT_EQ(m_Container.GetRegisterForSearch(*board), nullptr);
        // Without this the failure from the queen's 15-ply row would still be known in the 8-ply
        // quick row, which expects no entry.
        m_Container.Unload(false);
    }

    // Inside a candidate evaluation or a reply filter: five men only with packed data.
    TChessboard board(true);
    SetFields(board, "Ke1 Qd1 Rh1 ke8 qd8");
    ASSERT_TRUE(board.TryRecountAndValidate(false));
    // With 25 plies the attempt is made when neither flag is set, so a refusal below comes from
    // the flags and not from the depth.
    board.m_shPliesLeft = board.m_shPliesAtRoot = 25;
    for (int inside = 0; inside < 3; ++inside) {
        for (uint8_t packed : {1, 2}) {
            board.m_pAnalysisContext->m_Evaluation.m_cEvaluationNesting = inside == 1;
            board.m_pAnalysisContext->m_Evaluation.m_bInFilterDefences = inside == 2;
            g_ProgramOptions.UseDataPackedForRandomAccess = packed;
            EXPECT_EQ(m_Container.GetRegisterForSearch(board), nullptr);
            // Of the six combinations only two refuse: either flag set together with the packed
            // value 1.
            EXPECT_EQ(IsKnown(m_Container, 588), inside == 0 || packed == 2) << inside << " " << int(packed);
            m_Container.Unload(false);
        }
    }
}

TEST_F(RegisterDirectoryTest, StatusListsNameEveryKey)
{
    WriteKqkPlain();
    TGlobalRegister* reg = m_Container.GetRegister(*Board("Kc3 Qd4 ka8"));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(m_Container.GetRegister(*Board("Kc3 Qd4 Re4 ka8 qa1")), nullptr);
    // A failure recorded under a custom (odd) key.
    m_Container.m_mapRegisters[0xF1] = nullptr;
    std::map<std::string, TRegisterStatus> status;
    m_Container.GetRegisterStatus(status);
    ASSERT_EQ(status.size(), 3u);
    // Rows are keyed by the type's name; a key without one appears as # and its hexadecimal value.
    // Memory of -1 marks an entry that has no register.
    EXPECT_EQ(status["Q"].m_pRegister, reg);
    EXPECT_EQ(status["#f1"].m_nMemoryUsed, -1);
    // A register whose type name is another key's still gets its own row.
    auto* twin = new TGlobalRegister();
    twin->m_sPosType = "Q";
    m_Container.m_mapRegisters[4] = twin;
    m_Container.GetRegisterStatus(status);
    ASSERT_EQ(status.size(), 4u);
    EXPECT_EQ(status["R"].m_pRegister, twin);
    EXPECT_EQ(status["Q"].m_pRegister, reg);
    // The test owns the twin, so its entry has to leave the map before the delete, or the
    // container would hold a dangling pointer.
    m_Container.m_mapRegisters.erase(4);
    delete twin;
    m_Container.GetRegisterStatus(status);
    EXPECT_EQ(status["Q"].m_nMemoryUsed, 40960);
    EXPECT_EQ(status["Q"].m_nUseCount, 1);
    EXPECT_EQ(status["QRq"].m_nMemoryUsed, -1);
    EXPECT_EQ(status["#f1"].m_nMemoryUsed, -1);

    m_Container.ReleaseRegister(reg);
    std::map<uint64_t, std::map<TGlobalRegister*, TRegisterMemoryUse>> byUse;
    m_Container.ListRegistersByLastUse(byUse);
    // Two groups for three entries: the register under its last-use tick, and both failures under
    // UINT64_MAX, which sorts them last. Their null pointers are one key of the inner map.
    ASSERT_EQ(byUse.size(), 2u);
    EXPECT_EQ(byUse.begin()->second.begin()->first, reg);
    EXPECT_EQ(byUse.rbegin()->first, UINT64_MAX);
    EXPECT_EQ(byUse.rbegin()->second.begin()->first, nullptr);
}

// The default quota is the setting's share of the machine's memory, rounded down once at the end.
TEST(PrecalculatedDataQuota, TheShareOfTheTotalMemory)
{
    // Both globals are put back at the end. The loop uses EXPECT, which does not return early, so
    // a failed case cannot skip that.
    const TMemoryStatus saved = g_MemoryStatusAtStart;
    const uint8_t savedRatio = g_ProgramOptions.MaxMemRatioForPrecalculatedData;
    // The cases fix the order of the arithmetic: 199 * 50 / 100 gives 99, whereas dividing first
    // would give 50. A total of 2^40 needs 64-bit arithmetic, and a ratio of 0 gives a quota of 0.
    const struct {
        uint64_t m_nTotal;
        uint8_t m_cRatio;
        uint64_t m_nQuota;
    } cases[] = {{1050, 10, 105}, {199, 50, 99}, {uint64_t{1} << 40, 25, uint64_t{1} << 38}, {12345, 0, 0}};
    for (const auto& c : cases) {
        g_MemoryStatusAtStart.m_nTotalPhysical = c.m_nTotal;
        g_ProgramOptions.MaxMemRatioForPrecalculatedData = c.m_cRatio;
        EXPECT_EQ(ComputeDefaultPrecalcQuota(), c.m_nQuota) << c.m_nTotal << " " << int(c.m_cRatio);
    }
    g_ProgramOptions.MaxMemRatioForPrecalculatedData = savedRatio;
    g_MemoryStatusAtStart = saved;
}
