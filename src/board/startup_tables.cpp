/*
 * Computes at compile time a table of line relations between field pairs and a table of figure
 * codes by letter, then records a few machine values once at start-up. The list builder runs first
 * without output, to check the declared list size, and then again to fill the table and lists
 * together, because the table's entries are offsets into the lists. The process-wide values start
 * as constants and are overwritten by a single early static object.
 */
#include "board/startup_tables.h"

#include "platform/processor_count.h"
#include "platform/threads.h"

namespace {

constexpr int Sign(int x) { return (x > 0) - (x < 0); }
constexpr int Abs(int x) { return x < 0 ? -x : x; }

// Also true for two equal fields. Even so, a list never holds `to` itself: only the ray towards it
// could reach it, and that ray is skipped for an aligned pair.
constexpr bool ShareLine(int file1, int rank1, int file2, int rank2)
{
    return file1 == file2 || rank1 == rank2 || Abs(file1 - file2) == Abs(rank1 - rank2);
}

// Fills the table and the lists (either may be null) and returns the size of the lists.
constexpr std::size_t BuildFieldPairLines(uint16_t* lines, uint8_t* data)
{
    constexpr int RAYS[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    std::size_t size = 0;
    for (int from = 0; from < 64; ++from) {
        const int fromFile = from & 7;
        const int fromRank = from >> 3;
        for (int to = 0; to < 64; ++to) {
            const int toFile = to & 7;
            const int toRank = to >> 3;
            if (Abs(toFile - fromFile) <= 1 && Abs(toRank - fromRank) <= 1) {
                if (lines)
                    lines[to * 64 + from] = FIELD_PAIR_NEAR;
                continue;
            }
            const bool bAligned = ShareLine(fromFile, fromRank, toFile, toRank);
            const int b = Sign(toFile - fromFile);
            const int c = Sign(toRank - fromRank);
            // Reserves the count byte, which is written after the rays are walked. For from a1 and
            // to c2 the list is 7, 72, 24, 65, 2, 3, 73, 18: a2 and a4, then b1, c1 and d1, then
            // b2 and c3, with 64 added to a2, b1 and b2.
            const std::size_t offset = size++;
            int count = 0;
            for (const auto& ray : RAYS) {
                if (bAligned && ((ray[0] == b && ray[1] == c) || (ray[0] == -b && ray[1] == -c)))
                    continue;
                // The mark goes to the first field kept on the ray, which need not be the
                // neighbour of `from`.
                bool bFirst = true;
                for (int f = fromFile + ray[0], r = fromRank + ray[1]; f >= 0 && f < 8 && r >= 0 && r < 8;
                     f += ray[0], r += ray[1]) {
                    if (!ShareLine(f, r, toFile, toRank))
                        continue;
                    if (data)
                        data[size] = static_cast<uint8_t>(f + 8 * r + (bFirst ? FIELD_PAIR_RAY_START : 0));
                    // Advances with or without output, so the measuring run and the filling run
                    // agree on each offset.
                    ++size;
                    ++count;
                    bFirst = false;
                }
            }
            if (data)
                data[offset] = static_cast<uint8_t>(count);
            // An aligned entry cannot be mistaken for FIELD_PAIR_NEAR: that would take offset
            // 32767, and the lists end before 25924.
            if (lines)
                lines[to * 64 + from] = static_cast<uint16_t>(offset | (bAligned ? FIELD_PAIR_ALIGNED : 0));
        }
    }
    return size;
}

static_assert(BuildFieldPairLines(nullptr, nullptr) == FIELD_PAIR_LINE_DATA_SIZE);
static_assert(FIELD_PAIR_LINE_DATA_SIZE < FIELD_PAIR_ALIGNED, "offsets must leave the aligned flag free");

struct TFieldPairLineTables {
    std::array<uint16_t, 64 * 64> m_Lines{};
    std::array<uint8_t, FIELD_PAIR_LINE_DATA_SIZE> m_Data{};
};

constexpr TFieldPairLineTables MakeFieldPairLineTables()
{
    TFieldPairLineTables tables;
    BuildFieldPairLines(tables.m_Lines.data(), tables.m_Data.data());
    return tables;
}

constexpr TFieldPairLineTables FIELD_PAIR_LINE_TABLES = MakeFieldPairLineTables();

// White codes carry 0x40 and black ones 0x80 over the same low bits. The queen's 0x0C joins the
// bishop's 0x04 and the rook's 0x08, so a test for either bit finds her too.
constexpr std::array<uint8_t, 256> MakeFigureCodeOfLetter()
{
    std::array<uint8_t, 256> table{};
    table['K'] = 0x41, table['Q'] = 0x4C, table['R'] = 0x48, table['B'] = 0x44, table['N'] = 0x50, table['P'] = 0x42;
    table['k'] = 0x81, table['q'] = 0x8C, table['r'] = 0x88, table['b'] = 0x84, table['n'] = 0x90, table['p'] = 0x82;
    return table;
}

constinit const std::array<uint8_t, FIELD_PAIR_LINE_DATA_SIZE> s_FieldPairLineData = FIELD_PAIR_LINE_TABLES.m_Data;

} // namespace

// The tables are constant-initialised: they exist before any code of the program runs.
constinit const std::array<uint16_t, 64 * 64> g_FieldPairLines = FIELD_PAIR_LINE_TABLES.m_Lines;
constinit const uint8_t* const g_pFieldPairLineData = s_FieldPairLineData.data();
constinit const std::array<uint8_t, 256> g_FigureCodeOfLetter = MakeFigureCodeOfLetter();

// Constant initialisation of these variables comes before any constructor runs, so it cannot wipe
// out what TStartupValues stores in them.
constinit TMemoryStatus g_MemoryStatusAtStart{};
constinit unsigned g_nPhysicalCores = 0;
constinit unsigned g_nLogicalProcessors = 0;
constinit unsigned g_nThreadsPerLevel = 0;
constinit std::atomic<uint64_t> g_nLastProgressPaintTick{0};

namespace {

// Fills in the values taken from the machine, ahead of the ordinary static initialisers.
struct TStartupValues {
    TStartupValues()
    {
        g_MemoryStatusAtStart = GetMemoryStatus();
        g_nPhysicalCores = static_cast<unsigned>(GetProcessorCount(false, true));
        g_nLogicalProcessors = static_cast<unsigned>(GetProcessorCount(true, true));
        g_nThreadsPerLevel = g_nPhysicalCores;
        g_nLastProgressPaintTick.store(GetTickCount64() - 3600, std::memory_order_relaxed);
    }
};

// Lower priorities are constructed first and objects without one come last, which gives an order
// across source files that the language alone does not promise.
__attribute__((init_priority(200))) TStartupValues s_StartupValues;

} // namespace
