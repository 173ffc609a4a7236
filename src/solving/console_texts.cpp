#include "solving/console_texts.h"

#include "board/chessboard.h"
#include "board/text.h"
#include "platform/threads.h"
#include "search/passes/progress_report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

constexpr size_t PROGRESS_LINE_ROOM = 2048;

// Writes into the line's buffer; what does not fit is cut off, one byte kept for the end.
// Texts and counts are copied in place: a report line is mostly moves.
class TLineWriter {
public:
    explicit TLineWriter(char* out) : m_pOut(out) { m_pOut[0] = 0; }
    void Text(const char* text)
    {
        const size_t n = std::min(std::strlen(text), PROGRESS_LINE_ROOM - 1 - m_nUsed);
        std::memcpy(m_pOut + m_nUsed, text, n);
        m_nUsed += n;
        m_pOut[m_nUsed] = 0;
    }
    void Number(uint64_t value)
    {
        char digits[24];
        *std::to_chars(digits, digits + sizeof(digits) - 1, value).ptr = 0;
        Text(digits);
    }
    template <class... TArgs>
    void Format(const char* format, TArgs... args)
    {
        char part[96];
        std::snprintf(part, sizeof(part), format, args...);
        Text(part);
    }

private:
    char* m_pOut;
    size_t m_nUsed = 0;
};

void WriteLineHead(TLineWriter& line, const TProgressReport& report)
{
    line.Text("Pass ");
    line.Number(report.m_cPass);
    if (report.m_nSpecialHeuristics)
        line.Format("SH:%xh", report.m_nSpecialHeuristics);
    if (report.m_nTempRegElements > 0) {
        const uint32_t all = report.m_nTempRegElements;
        line.Text(",TR:");
        line.Number(all);
        line.Text("(");
        line.Number(all - report.m_nTempRegDoubtful);
        line.Text(")");
    }
    line.Text(", ");
}

// White's moves carry the plies left before them.
void WriteLineMove(TLineWriter& line, size_t index, uint16_t skipPly, const char* text)
{
    if (!*text)
        return;
    if (index % 2 == 0) {
        line.Number(skipPly);
        line.Text(". ");
    }
    line.Text(text);
    line.Text(", ");
}

void WriteLineTail(TLineWriter& line, const TProgressReport& report)
{
    line.Format("%0.1f%% ", static_cast<double>(report.m_fProgress));
    line.Number(report.m_nNodeCount);
    line.Text("             \r");
}

} // namespace

// Written straight from the boards of the line into the buffer: no report, no strings.
void TChessboard::FormatProgressLine(char* out) const
{
    TProgressReport head;
    TakeProgressReportHead(*this, head);
    TLineWriter line(out);
    WriteLineHead(line, head);
    const TChessboard* boards[REPORTED_LINE_ROOM];
    const int length = CollectReportedLine(*this, boards);
    for (int i = 0; i < length; ++i) {
        char text[MOVE_TEXT_SIZE + 1];
        WriteLineMoveText(*boards[i], true, text);
        WriteLineMove(line, static_cast<size_t>(i), static_cast<uint16_t>(boards[i]->m_shPliesLeft + 1), text);
    }
    WriteLineTail(line, head);
}

void ReportProgressToConsole(TChessboard* board, const char*)
{
    if (!board)
        return;
    // Written straight from the board: a line per report, and no report built for it.
    char line[PROGRESS_LINE_ROOM];
    board->FormatProgressLine(line);
    std::fputs(line, stdout);
    // A line that ends in a carriage return shows on a terminal only when flushed: one report in
    // an interval flushes the lines written since. Into a pipe or a file the buffer carries the
    // same lines with a write per few thousand bytes.
    static const bool bTerminal = isatty(fileno(stdout)) == 1;
    static TConsoleFlushTurns turns(CONSOLE_FLUSH_INTERVAL_MS);
    if (bTerminal && turns.Take(GetTickCount64()))
        std::fflush(stdout);
}

void ReportSparseProgressToConsole(TChessboard* board, const char*)
{
    static TConsoleFlushTurns turns(SPARSE_PROGRESS_INTERVAL_MS);
    if (!board || !turns.Take(GetTickCount64()))
        return;
    char line[PROGRESS_LINE_ROOM];
    board->FormatProgressLine(line);
    // Out at once: whoever follows the file sees the solve go on.
    std::fputs(line, stdout);
    std::fflush(stdout);
}

void ReportNoProgress(TChessboard*, const char*) {}

TConsoleProgressCallback ChooseConsoleProgress(bool bSilent)
{
    if (bSilent)
        return ReportNoProgress;
    return isatty(fileno(stdout)) == 1 ? nullptr : ReportSparseProgressToConsole;
}

void PrepareConsoleOutput()
{
    // The lines of a few hundred reports; the system's line-sized buffer wrote every few lines.
    static char buffer[size_t{1} << 16];
    if (isatty(fileno(stdout)) == 1)
        std::setvbuf(stdout, buffer, _IOLBF, sizeof(buffer));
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
