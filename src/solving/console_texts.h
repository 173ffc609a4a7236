// The console of a solve without a window: the progress line of a report, the tag of the result
// lines, and how often a terminal's line is flushed.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class TChessboard;
struct TProgressReport;

// The progress line of a board is TChessboard::FormatProgressLine (board/chessboard.h).
// The progress callback of solves without a window: the reporting node's progress line on
// stdout, written by the reporting thread from its own node.
void ReportProgressToConsole(TChessboard* board, const char* text);
// The turns of the reporting threads to flush the progress line onto a terminal: at most one in
// an interval. Flushed at every report, the lines of 16 threads (tens of thousands a second)
// went to the terminal one write each under the stream's lock, and every reporting thread
// queued behind the terminal: a solve in a terminal took a fifth longer than into a pipe.
class TConsoleFlushTurns {
public:
    explicit TConsoleFlushTurns(uint64_t intervalMs) : m_nIntervalMs(intervalMs) {}
    // True for the one caller whose turn it is at nowMs (a tick count in milliseconds).
    bool Take(uint64_t nowMs)
    {
        uint64_t last = m_nLastMs.load(std::memory_order_relaxed);
        return nowMs - last >= m_nIntervalMs && m_nLastMs.compare_exchange_strong(last, nowMs, std::memory_order_relaxed);
    }

private:
    const uint64_t m_nIntervalMs;
    std::atomic<uint64_t> m_nLastMs{0};
};
// How often a terminal's progress line is brought up to date.
constexpr uint64_t CONSOLE_FLUSH_INTERVAL_MS = 100;
// The progress callback of solves whose standard output is a file or a pipe: the line of one
// report in an interval, written at once, the others dropped. Written at every report, the
// lines made the file of a long solve grow by megabytes a minute.
void ReportSparseProgressToConsole(TChessboard* board, const char* text);
// The interval of those lines: a few a second.
constexpr uint64_t SPARSE_PROGRESS_INTERVAL_MS = 250;
// The progress callback that writes nothing.
void ReportNoProgress(TChessboard* board, const char* text);
// The progress callback of a console program: none with bSilent; else every line on a terminal
// (null: the solve's own console callback) and the sparse lines into a file or a pipe.
using TConsoleProgressCallback = void (*)(TChessboard* board, const char* text);
TConsoleProgressCallback ChooseConsoleProgress(bool bSilent);
// Gives stdout on a terminal a buffer large enough for the progress lines between two flushes;
// a line that ends in a newline still goes out at once. Called before anything is written.
void PrepareConsoleOutput();
// "SnglSolution," (modes 1 and 5) or "AllSolutions," (2 and 6) before the thread part.
void FormatSolveTag(std::string& out, uint8_t solveMode, uint64_t threads);
