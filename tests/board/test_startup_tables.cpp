/*
 * Checks the tables and values that are ready once the program has started. The largest part
 * decodes the lists of the field-pair table and compares them with lists worked out anew from file
 * and rank: the entry of a pair holds an offset and a mark, and the list at that offset starts
 * with its length. Field numbers run from 0 to 63, rank by rank from a1. The remaining tests read
 * letter codes, processor counts, memory figures and solving slots straight from global objects.
 */
#include "board/startup_tables.h"
#include "board/text.h"
#include "platform/processor_count.h"
#include "platform/threads.h"
#include "problems/solving_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

int F(const char* name) { return String2Field(name); }

// The pair is ordered, with `to` as the high part of the index: a1 to h8 is 63 * 64 + 0 = 4032,
// while h8 to a1 is 63.
uint16_t Entry(int from, int to) { return g_FieldPairLines[to * 64 + from]; }

// The list of a pair as field names, a flagged field marked with '*'.
std::vector<std::string> ListOf(int from, int to)
{
    // Works only for a pair whose entry is not FIELD_PAIR_NEAR, since that value is no offset. The
    // aligned mark has to be masked out first.
    const uint8_t* list = g_pFieldPairLineData + (Entry(from, to) & ~FIELD_PAIR_ALIGNED);
    std::vector<std::string> names;
    for (int i = 1; i <= list[0]; ++i) {
        const bool bFlagged = list[i] >= FIELD_PAIR_RAY_START;
        names.push_back(Field2String(list[i] & 63, nullptr) + (bFlagged ? "*" : ""));
    }
    return names;
}

// Also true for a == b, so a caller that wants two different fields must rule that out itself.
bool ShareLine(int a, int b)
{
    const int df = FileOf(a) - FileOf(b);
    const int dr = RankOf(a) - RankOf(b);
    return df == 0 || dr == 0 || df == dr || df == -dr;
}

// Cross products avoid a division by zero for lines along a file. Fields beyond b count too: a1,
// c3, h8 gives 2 * 7 == 2 * 7.
bool Collinear(int a, int b, int c)
{
    return (FileOf(b) - FileOf(a)) * (RankOf(c) - RankOf(a)) == (RankOf(b) - RankOf(a)) * (FileOf(c) - FileOf(a));
}

int Sign(int x) { return (x > 0) - (x < 0); }
// Names a ray only when b shares a line with a; a1 to c2 would give {1, 1} as well.
std::pair<int, int> Direction(int a, int b) { return {Sign(FileOf(b) - FileOf(a)), Sign(RankOf(b) - RankOf(a))}; }
int Distance(int a, int b) { return std::max(std::abs(FileOf(b) - FileOf(a)), std::abs(RankOf(b) - RankOf(a))); }

} // namespace

TEST(FieldPairLines, Examples)
{
    EXPECT_EQ(ListOf(F("a1"), F("h8")), (std::vector<std::string>{"A8*", "H1*"}));
    EXPECT_NE(Entry(F("a1"), F("h8")) & FIELD_PAIR_ALIGNED, 0);
    // No line runs through a1 and c2, so nothing is left out. The three flags start the file, the
    // rank and the diagonal from a1.
    EXPECT_EQ(ListOf(F("a1"), F("c2")), (std::vector<std::string>{"A2*", "A4", "B1*", "C1", "D1", "B2*", "C3"}));
    EXPECT_EQ(Entry(F("a1"), F("c2")) & FIELD_PAIR_ALIGNED, 0);
    EXPECT_EQ(Entry(F("d4"), F("e5")), FIELD_PAIR_NEAR);
    EXPECT_EQ(Entry(F("d4"), F("d4")), FIELD_PAIR_NEAR);

    ASSERT_NE(Entry(F("a1"), F("a8")) & FIELD_PAIR_ALIGNED, 0);
    for (const std::string& name : ListOf(F("a1"), F("a8")))
        EXPECT_NE(name[0], 'A') << name;
}

// Every pair's list is exactly the fields a line figure on `from` reaches on an empty board
// and from which it sees `to`, leaving out the line through both when they are aligned.
TEST(FieldPairLines, ListsAreTheCheckingFieldsOfALineFigure)
{
    std::size_t dataSize = 0;
    std::set<uint16_t> offsets;
    for (int from = 0; from < 64; ++from) {
        for (int to = 0; to < 64; ++to) {
            const bool bNear = std::abs(FileOf(from) - FileOf(to)) <= 1 && std::abs(RankOf(from) - RankOf(to)) <= 1;
            if (bNear) {
                EXPECT_EQ(Entry(from, to), FIELD_PAIR_NEAR);
                continue;
            }
            const bool bAligned = ShareLine(from, to);
            ASSERT_NE(Entry(from, to), FIELD_PAIR_NEAR);
            EXPECT_EQ((Entry(from, to) & FIELD_PAIR_ALIGNED) != 0, bAligned);
            const uint16_t offset = Entry(from, to) & ~FIELD_PAIR_ALIGNED;
            // Fatal on purpose of the read below: an offset past the end must not be followed.
            ASSERT_LT(offset, FIELD_PAIR_LINE_DATA_SIZE);
            EXPECT_TRUE(offsets.insert(offset).second);
            const uint8_t* list = g_pFieldPairLineData + offset;
            dataSize += 1 + list[0];

            std::set<int> expected;
            for (int g = 0; g < 64; ++g)
                if (g != from && g != to && ShareLine(from, g) && ShareLine(g, to) && !(bAligned && Collinear(from, to, g)))
                    expected.insert(g);
            std::set<int> listed;
            // No field yet, so the first entry of a list has to carry the flag.
            int previous = -1;
            for (int i = 1; i <= list[0]; ++i) {
                const int field = list[i] & 63;
                listed.insert(field);
                // Each ray starts with a flagged field and goes outwards from `from`.
                const bool bSameRay = previous >= 0 && Direction(from, previous) == Direction(from, field);
                EXPECT_EQ(list[i] >= FIELD_PAIR_RAY_START, !bSameRay) << from << "->" << to << " at " << field;
                if (bSameRay) {
                    EXPECT_GT(Distance(from, field), Distance(from, previous));
                }
                previous = field;
            }
            EXPECT_EQ(listed, expected) << from << "->" << to;
        }
    }
    EXPECT_EQ(dataSize, FIELD_PAIR_LINE_DATA_SIZE);
}

TEST(StartupTables, FigureCodeOfLetter)
{
    const std::pair<char, uint8_t> codes[] = {{'K', 0x41}, {'Q', 0x4C}, {'R', 0x48}, {'B', 0x44}, {'N', 0x50}, {'P', 0x42},
                                              {'k', 0x81}, {'q', 0x8C}, {'r', 0x88}, {'b', 0x84}, {'n', 0x90}, {'p', 0x82}};
    for (const auto& [letter, code] : codes)
        EXPECT_EQ(g_FigureCodeOfLetter[static_cast<unsigned char>(letter)], code) << letter;
    // Shows that no character besides the twelve letters has a code.
    EXPECT_EQ(std::count_if(g_FigureCodeOfLetter.begin(), g_FigureCodeOfLetter.end(), [](uint8_t c) { return c != 0; }),
              std::ssize(codes));
    EXPECT_EQ(g_FigureCodeOfLetter['x'], 0);
    EXPECT_EQ(g_FigureCodeOfLetter['1'], 0);
}

TEST(StartupTables, MachineValues)
{
    EXPECT_GT(g_nPhysicalCores, 0u);
    EXPECT_LE(g_nPhysicalCores, g_nLogicalProcessors);
    EXPECT_EQ(g_nThreadsPerLevel, g_nPhysicalCores);
    // The first argument selects logical processors instead of physical cores; for the cores the
    // second one changes nothing.
    EXPECT_EQ(GetProcessorCount(false, true), g_nPhysicalCores);
    EXPECT_EQ(GetProcessorCount(true, true), g_nLogicalProcessors);
    EXPECT_EQ(GetProcessorCount(false, false), g_nPhysicalCores);
    EXPECT_GT(g_MemoryStatusAtStart.m_nTotalPhysical, 0u);
    EXPECT_LE(g_MemoryStatusAtStart.m_nAvailablePhysical, g_MemoryStatusAtStart.m_nTotalPhysical);
    EXPECT_GE(GetTickCount64() - g_nLastProgressPaintTick.load(), 3600u);
    // The slots are shared by the whole process, so this holds only if nothing run earlier has
    // left a count in them.
    for (const TSolvingSlot& slot : g_SolvingSlots.m_Slots)
        EXPECT_TRUE(slot.m_cNextEntry == 0 && slot.m_cPublishedCount == 0 && slot.m_cInUse == 0 && slot.m_cSpare == 0);
    EXPECT_EQ(g_SolvingSlots.m_nUsedCount.load(), 0u);
}
