#include "solving/console_texts.h"

#include "search/progress_report.h"

#include <cinttypes>
#include <cstdio>
#include <new>

#include <unistd.h>

void FormatProgressLine(const TProgressReport& report, char* out)
{
    // Built in line order: an allocation failure keeps what was built so far.
    std::string text;
    try {
        text = "Pass " + std::to_string(report.m_cPass);
        if (report.m_nSpecialHeuristics) {
            char bits[32];
            std::snprintf(bits, sizeof(bits), "SH:%xh", report.m_nSpecialHeuristics);
            text += bits;
        }
        if (report.m_nTempRegElements > 0) {
            const uint32_t all = report.m_nTempRegElements;
            char counts[64];
            std::snprintf(counts, sizeof(counts), ",TR:%u(%u)", all, all - report.m_nTempRegDoubtful);
            text += counts;
        }
        text += ", ";
        for (size_t i = 0; i < report.m_vLine.size(); ++i) {
            const TPeekLineItem& item = report.m_vLine[i];
            if (item.m_sConsoleText.empty())
                continue;
            // White's moves carry the plies left before them.
            if (i % 2 == 0)
                text += std::to_string(item.m_shSkipPly) + ". ";
            text += item.m_sConsoleText;
            text += ", ";
        }
        char tail[96];
        std::snprintf(tail, sizeof(tail), "%0.1f%% %" PRIu64 "             \r", static_cast<double>(report.m_fProgress),
                      report.m_nNodeCount);
        text += tail;
    } catch (const std::bad_alloc&) {
        g_nAllocationFailures.fetch_add(1, std::memory_order_relaxed);
    }
    std::snprintf(out, 2048, "%s", text.c_str());
}

void ReportProgressToConsole(TChessboard* board, const char*)
{
    if (!board)
        return;
    char line[2048];
    FormatProgressLine(MakeProgressReport(*board, false), line);
    std::fputs(line, stdout);
    // A line that ends in a carriage return shows on a terminal only when flushed; into a pipe or a
    // file the buffer carries the same lines with a write per few thousand bytes instead of per line.
    static const bool bTerminal = isatty(fileno(stdout)) == 1;
    if (bTerminal)
        std::fflush(stdout);
}

void FormatSolveTag(std::string& out, uint8_t solveMode, uint64_t threads)
{
    char part[32];
    std::snprintf(part, sizeof(part), "%2zdthrd(s)", static_cast<size_t>(threads));
    const char* mode = (solveMode == 1 || solveMode == 5) ? "SnglSolution,"
                       : (solveMode == 2 || solveMode == 6) ? "AllSolutions,"
                                                           : "";
    out = std::string(mode) + part;
}
