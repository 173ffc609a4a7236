#include "board/chessboard.h"
#include "board/startup_tables.h"

#include <cstdio>

int main()
{
    std::printf("Velmora, a solver of orthodox chess problems.\n"
                "The program window, problem files and the mate search are not built yet;\n"
                "this build holds the board core. What the solver will use on this machine:\n");
    std::printf("  processor cores:       %u\n", g_nPhysicalCores);
    std::printf("  logical processors:    %u\n", g_nLogicalProcessors);
    std::printf("  threads per level:     %u\n", g_nThreadsPerLevel);
    std::printf("  physical memory:       %llu MB\n",
                static_cast<unsigned long long>(g_MemoryStatusAtStart.m_nTotalPhysical >> 20));
    return 0;
}
