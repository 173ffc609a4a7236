#include "solving/solve_file.h"

#include "board/text_utils.h"
#include "problems/chess_problem.h"

#include <algorithm>

std::string FormatSolveLine(uint32_t number, const std::string& stipulation, const TSolveOutcome& outcome)
{
    std::string result;
    switch (outcome.m_Verdict) {
    case TSolveVerdict::Mate: result = "mate"; break;
    case TSolveVerdict::NoMate: result = "nomate"; break;
    case TSolveVerdict::Stopped: result = "stopped"; break;
    case TSolveVerdict::Error: result = "error: " + outcome.m_sError; break;
    }
    std::vector<std::string> keys = outcome.m_vKeyTexts;
    std::sort(keys.begin(), keys.end());
    std::string joined;
    for (const std::string& key : keys)
        joined += (joined.empty() ? "" : ",") + key;
    // A tab or line end inside an error text would break the line's shape.
    std::replace_if(result.begin(), result.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return std::to_string(number) + '\t' + stipulation + '\t' + result + '\t' + joined + '\t' +
           std::to_string(outcome.m_nMilliseconds) + '\t' + std::to_string(outcome.m_nNodes);
}

int SolveProblems(std::vector<TReadProblem>& problems, const TSolveFileOptions& options, std::ostream& out)
{
    int errors = 0;
    for (TReadProblem& entry : problems) {
        const uint32_t number = entry.m_pProblem ? entry.m_pProblem->m_nNumber : entry.m_nNumber;
        if (!options.m_setNumbers.empty() && !options.m_setNumbers.count(number))
            continue;
        TSolveOutcome outcome;
        std::string stipulation;
        if (!entry.m_pProblem) {
            outcome.m_Verdict = TSolveVerdict::Error;
            outcome.m_sError = entry.m_sError;
        } else {
            TChessProblem& problem = *entry.m_pProblem;
            try {
                stipulation = WideToNarrow(problem.GetStipulationText());
            } catch (...) {
            }
            if (options.m_nThreads > 0)
                problem.m_cThreads = static_cast<uint8_t>(std::min(options.m_nThreads, 255));
            TSolveRequest request;
            request.m_bAllSolutions = options.m_bAllSolutions;
            outcome = SolveProblem(problem, request);
        }
        errors += outcome.m_Verdict == TSolveVerdict::Error;
        out << FormatSolveLine(number, stipulation, outcome) << '\n' << std::flush;
    }
    return errors;
}

bool ReadProblemsForSolving(const std::string& path, std::vector<TReadProblem>& out, std::string& error)
{
    // STAND-IN: the problem-file reader is being built; until it lands no file can be read.
    (void)out;
    error = "the problem-file reader is not built yet: " + path;
    return false;
}
