// The companions of the relaxation step: its log, the count of the passes it will still allow,
// and the two switches the pass drivers make at the root of a pass.
#include "board/analysis_context.h"
#include "board/locks.h"
#include "heuristics/selection/root_heuristics_guard.h"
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
    const int thread = m_pAnalysisContext ? RelaxedLoad(m_pAnalysisContext->m_Pass.m_shThreadNumber) : 0;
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
    const TRootHeuristicsGuard restore(*this, TRootHeuristicsGuard::EWhen::Always);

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
    if (!m_pAnalysisContext || !m_pAnalysisContext->m_Heuristics.m_bFFMPreliminaryEdgePass || !(m_nSpecialHeuristics & SH_FINDFORCEDMATE))
        return false;
    m_pAnalysisContext->m_Control.m_nSavedSpecialHeuristics = m_nSpecialHeuristics;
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
