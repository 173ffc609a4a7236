// The companions of the relaxation step: its log, the count of the passes it will still allow,
// and the two switches the pass drivers make at the root of a pass.
#include "board/analysis_context.h"
#include "board/locks.h"
#include "heuristics/selection/selection.h"
#include "heuristics/special_heuristics.h"
#include "platform/program_options.h"
#include "platform/relaxed.h"
#include "platform/safe_file.h"
#include "platform/user_folders.h"
#include "problems/chess_problem.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

// Each line of the log is one unit: time, word, thread and set together.
CCriticalSection g_csRelaxLog{2000};
std::atomic<TRelaxationLogWriter> g_pfnRelaxationLogWriter{nullptr};

} // namespace

std::string GetRelaxationLogPath() { return GetUserDataFolder() + "/TryRelaxSpecialHeuristics.log"; }

TRelaxationLogWriter SetRelaxationLogWriter(TRelaxationLogWriter writer) { return g_pfnRelaxationLogWriter.exchange(writer); }

void TChessboard::LogTryRelaxSpecialHeuristics(bool bBefore)
{
    if (!g_ProgramOptions.TryRelaxSpecialHeuristicsLog)
        return;
    CCriticalSectionGuard guard(g_csRelaxLog);
    const std::string set = GetSpecialHeuristicsText(this);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int thread = m_pAnalysisContext ? RelaxedLoad(m_pAnalysisContext->m_nThreadNumber) : 0;
    char head[96];
    std::snprintf(head, sizeof head, "%d-%02d-%02d %02d:%02d:%02d %s th=%d ", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, bBefore ? "BEFORE" : "AFTER ", thread);
    const std::string line = head + set;
    if (TRelaxationLogWriter writer = g_pfnRelaxationLogWriter.load())
        writer(line);
    else
        AppendLineToFile(GetRelaxationLogPath(), line); // a log that cannot be written loses the line
}

TRelaxationPassCount& TChessboard::CountRelaxationPasses(TRelaxationPassCount& out, bool bStopWhenEdgeHeuristicsGone)
{
    out = TRelaxationPassCount{};
    if (!m_pAnalysisContext)
        return out;
    // Everything the steps change is put back on every way out, also when a step throws.
    class TRestore {
    public:
        explicit TRestore(TChessboard& board)
            : m_Board(board), m_pData(std::make_unique<TAnalysisContextPlainData>(*board.m_pAnalysisContext))
        {
            m_SavedBoard = board;
            if (TChessProblem* problem = board.m_pProblem) {
                m_bSafeMode = problem->m_bSafeMode;
                for (int i = 0; i < 16; ++i)
                    m_nTicks[i] = RelaxedLoad(problem->m_nRelaxationTicks[i]);
            }
        }
        ~TRestore()
        {
            m_Board = m_SavedBoard;
            static_cast<TAnalysisContextPlainData&>(*m_Board.m_pAnalysisContext) = *m_pData;
            if (TChessProblem* problem = m_Board.m_pProblem) {
                problem->m_bSafeMode = m_bSafeMode;
                for (int i = 0; i < 16; ++i)
                    RelaxedStore(problem->m_nRelaxationTicks[i], m_nTicks[i]);
            }
        }
        TRestore(const TRestore&) = delete;
        TRestore& operator=(const TRestore&) = delete;

    private:
        TChessboard& m_Board;
        TChessboard m_SavedBoard;
        std::unique_ptr<TAnalysisContextPlainData> m_pData;
        uint8_t m_bSafeMode = 0;
        uint64_t m_nTicks[16] = {};
    } restore(*this);

    // The first counted step is the one that ends the preliminary pass.
    ApplyPreliminaryPassHeuristics();
    TRelaxationPassCount count;
    for (uint8_t result = TryRelaxSpecialHeuristics(); result != 0; result = TryRelaxSpecialHeuristics()) {
        ++count.m_nSteps;
        if (result & 0x80)
            ++count.m_nStepsApart;
        if (bStopWhenEdgeHeuristicsGone && !(m_nSpecialHeuristics & (SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED)))
            break;
    }
    out = count;
    return out;
}

bool TChessboard::ApplyPreliminaryPassHeuristics()
{
    if (!m_pAnalysisContext || !m_pAnalysisContext->m_bFFMPreliminaryEdgePass || !(m_nSpecialHeuristics & SH_FINDFORCEDMATE))
        return false;
    m_pAnalysisContext->m_nSavedSpecialHeuristics = m_nSpecialHeuristics;
    m_nSpecialHeuristics &= ~(SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED);
    m_nSpecialHeuristics |= SH_KEEPKINGWITHINEXTEDGE;
    m_nHeuristicParams = ComputeHeuristicParams();
    return true;
}

void TChessboard::ClearKeyWhiteFigureAndFindForcedMate()
{
    if (m_nSpecialHeuristics & SH_KEYWHITEFIGURE) {
        m_nSpecialHeuristics &= ~SH_KEYWHITEFIGURE;
        m_nHeuristicParams = ComputeHeuristicParams();
    }
    if (m_nSpecialHeuristics & SH_FINDFORCEDMATE) {
        m_nSpecialHeuristics &= ~SH_FINDFORCEDMATE;
        m_nHeuristicParams = ComputeHeuristicParams();
    }
}
