#include "solving/program_log.h"

#include "board/chessboard.h"

void TChessboard::LogSolveResult(const char* resultFormat, const char* text, bool bAllSolutions) const
{
    std::string placement;
    GetFEN(placement, true);
    std::string message = placement + " #" + std::to_string(m_shPliesLeft / 2 + 1) +
                          (bAllSolutions ? " (AllSolutions) " : "") + ": " + FillLogFormat(resultFormat, text ? text : "");
    // The whole message is the format of the log line, so '%' in it must stay literal.
    std::string escaped;
    for (char c : message)
        escaped += c == '%' ? std::string("%%") : std::string(1, c);
    WriteGUILog(escaped.c_str());
}
