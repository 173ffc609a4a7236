// The texts a solve writes to the console: the progress line of a report and the tag of the
// result lines.
#pragma once

#include <cstdint>
#include <string>

class TChessboard;
struct TProgressReport;

// "Pass 1SH:204h,TR:12(10), 5. Qg1-g2, Ka8-b8, 0.0% 1234" and blanks up to a carriage return;
// out has room for at least 2048 bytes.
void FormatProgressLine(const TProgressReport& report, char* out);
// The same line for a node, written straight from its boards without making a report.
void FormatNodeProgressLine(const TChessboard& node, char* out);
// The progress callback of solves without a window: the reporting node's progress line on
// stdout, from the report the reporting thread makes of it.
void ReportProgressToConsole(TChessboard* board, const char* text);
// "SnglSolution," (modes 1 and 5) or "AllSolutions," (2 and 6) before the thread part.
void FormatSolveTag(std::string& out, uint8_t solveMode, uint64_t threads);
