// The instance census of the FindMateFFM template: per kind, its entry and thread instances and
// its fan-out launchers, counted by expanding the lists the instance and launcher units expand.
#include "search_template/find_mate_ffm.h"
#include "search_template/multithreading_level_ffm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <compare>
#include <set>
#include <vector>

namespace {

struct TTuple {
    int m_nKind, m_nLog, m_nVerify, m_nRegister, m_nClamp, m_nDepth;
    auto operator<=>(const TTuple&) const = default;
};

#define VELMORA_CENSUS(K, LOG, VH, REG, CLAMP, DEPTH) TTuple{K, LOG, VH, REG, CLAMP, DEPTH},
#define VELMORA_CENSUS_KIND0_LAUNCHER(LOG, DEPTH, REG, VH, QUEEN) TTuple{0, LOG, VH, REG, QUEEN, DEPTH},

const std::vector<TTuple> ENTRY = {
    VELMORA_FOR_EACH_FFM_ENTRY_TUPLE_OF_KIND(VELMORA_CENSUS, 0) VELMORA_FOR_EACH_FFM_ENTRY_TUPLE_OF_KIND(VELMORA_CENSUS, 1)
    VELMORA_FOR_EACH_FFM_ENTRY_TUPLE_OF_KIND(VELMORA_CENSUS, 2) VELMORA_FOR_EACH_FFM_ENTRY_TUPLE_OF_KIND(VELMORA_CENSUS, 3)
    VELMORA_FOR_EACH_FFM_ENTRY_TUPLE_OF_KIND(VELMORA_CENSUS, 4) VELMORA_FOR_EACH_FFM_ENTRY_TUPLE_OF_KIND(VELMORA_CENSUS, 5)
    VELMORA_FOR_EACH_FFM_ENTRY_TUPLE_OF_KIND(VELMORA_CENSUS, 6) VELMORA_FOR_EACH_FFM_ENTRY_TUPLE_OF_KIND(VELMORA_CENSUS, 7)
    VELMORA_FOR_EACH_FFM_ENTRY_TUPLE_OF_KIND(VELMORA_CENSUS, 8) VELMORA_FOR_EACH_FFM_ENTRY_TUPLE_OF_KIND(VELMORA_CENSUS, 9)
    VELMORA_FOR_EACH_FFM_ROOT_KIND2_TUPLE(VELMORA_CENSUS)};
const std::vector<TTuple> THREAD = {
    VELMORA_FOR_EACH_FFM_THREAD_TUPLE_OF_KIND(VELMORA_CENSUS, 0) VELMORA_FOR_EACH_FFM_THREAD_TUPLE_OF_KIND(VELMORA_CENSUS, 1)
    VELMORA_FOR_EACH_FFM_THREAD_TUPLE_OF_KIND(VELMORA_CENSUS, 2) VELMORA_FOR_EACH_FFM_THREAD_TUPLE_OF_KIND(VELMORA_CENSUS, 3)
    VELMORA_FOR_EACH_FFM_THREAD_TUPLE_OF_KIND(VELMORA_CENSUS, 4) VELMORA_FOR_EACH_FFM_THREAD_TUPLE_OF_KIND(VELMORA_CENSUS, 5)
    VELMORA_FOR_EACH_FFM_THREAD_TUPLE_OF_KIND(VELMORA_CENSUS, 6) VELMORA_FOR_EACH_FFM_THREAD_TUPLE_OF_KIND(VELMORA_CENSUS, 7)
    VELMORA_FOR_EACH_FFM_THREAD_TUPLE_OF_KIND(VELMORA_CENSUS, 8) VELMORA_FOR_EACH_FFM_THREAD_TUPLE_OF_KIND(VELMORA_CENSUS, 9)};
const std::vector<TTuple> INSTANCES = {VELMORA_FOR_EACH_FFM_TUPLE(VELMORA_CENSUS)};
const std::vector<TTuple> PROBES = {VELMORA_FOR_EACH_FFM_PROBE_TUPLE(VELMORA_CENSUS)};
const std::vector<TTuple> LAUNCHERS = {VELMORA_FOR_EACH_FAN_OUT_KIND0(VELMORA_CENSUS_KIND0_LAUNCHER)
                                           VELMORA_FOR_EACH_FAN_OUT_ABOVE_KIND0(VELMORA_CENSUS)};

#undef VELMORA_CENSUS
#undef VELMORA_CENSUS_KIND0_LAUNCHER

std::array<size_t, 10> PerKind(const std::vector<TTuple>& list)
{
    std::array<size_t, 10> counts{};
    for (const TTuple& t : list)
        ++counts.at(static_cast<size_t>(t.m_nKind));
    return counts;
}

std::set<TTuple> OfKind(const std::vector<TTuple>& list, int kind)
{
    std::set<TTuple> out;
    for (const TTuple& t : list)
        if (t.m_nKind == kind)
            out.insert(t);
    return out;
}

} // namespace

TEST(FFMCensus, EveryKindHasTheMembersItsTablesName)
{
    // Launchers: 48 per kind, kind 2 with its three depth -11 root nodes 51. Thread instances:
    // 42 per kind, 39 in kinds 2 and 3 (their depth-11 instances without moves log are entered
    // by the hand-over of kinds 7-9 and by the depth -11 root nodes).
    EXPECT_EQ(PerKind(LAUNCHERS), (std::array<size_t, 10>{48, 48, 51, 48, 48, 48, 48, 48, 48, 48}));
    EXPECT_EQ(PerKind(THREAD), (std::array<size_t, 10>{42, 42, 39, 39, 42, 42, 42, 42, 42, 42}));
    EXPECT_EQ(PerKind(ENTRY), (std::array<size_t, 10>{6, 6, 12, 9, 6, 6, 6, 6, 6, 6}));
    EXPECT_EQ(PROBES.size(), 3u);
    EXPECT_EQ(INSTANCES.size(), 480u + 3u + 3u);
}

TEST(FFMCensus, EntryAndThreadInstancesPartitionTheInstancesThatSplit)
{
    // No tuple twice in any list, none both entry and thread instance, and every instance that
    // may split has exactly the launcher of its own tuple.
    for (const auto* list : {&ENTRY, &THREAD, &INSTANCES, &LAUNCHERS})
        EXPECT_EQ(std::set<TTuple>(list->begin(), list->end()).size(), list->size());
    for (int kind = 0; kind <= 9; ++kind) {
        std::set<TTuple> members = OfKind(ENTRY, kind);
        for (const TTuple& t : OfKind(THREAD, kind))
            EXPECT_TRUE(members.insert(t).second) << kind;
        EXPECT_EQ(members, OfKind(LAUNCHERS, kind)) << kind;
        std::set<TTuple> instances = OfKind(INSTANCES, kind);
        for (const TTuple& t : PROBES)
            instances.erase(t);
        EXPECT_EQ(members, instances) << kind;
    }
    // The probes split never and have no launcher.
    for (const TTuple& t : PROBES)
        EXPECT_EQ(std::count(LAUNCHERS.begin(), LAUNCHERS.end(), t), 0);
}

TEST(FFMCensus, EntryInstancesAreThoseTheRootLoopsRetriesAndHandOversEnter)
{
    // Register on and clamp off everywhere; depth 9 in kinds 0-6, 11 in kinds 7-9; kinds 2 and 3
    // also at depth 11 without moves log; kind 2 also at depth -11 without moves log.
    for (const TTuple& t : ENTRY) {
        EXPECT_EQ(t.m_nRegister, 1);
        EXPECT_EQ(t.m_nClamp, 0);
        const int rootDepth = t.m_nKind <= 6 ? 9 : 11;
        const bool bKindTwoOrThreeDeep = (t.m_nKind == 2 || t.m_nKind == 3) && t.m_nLog == 0 && t.m_nDepth == 11;
        const bool bKindTwoRoot = t.m_nKind == 2 && t.m_nLog == 0 && t.m_nDepth == -11;
        EXPECT_TRUE(t.m_nDepth == rootDepth || bKindTwoOrThreeDeep || bKindTwoRoot)
            << t.m_nKind << " " << t.m_nLog << " " << t.m_nDepth;
    }
}
