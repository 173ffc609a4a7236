#include "search/passes/progress_report.h"

#include "board/analysis_context.h"
#include "board/locks.h"
#include "board/chessboard.h"
#include "board/text.h"
#include "heuristics/special_heuristics.h"
#include "platform/relaxed.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>

std::atomic<uint64_t> g_nAllocationFailures{0};
std::atomic<const TAnalysisContext*> g_pLastReportedSearchData{nullptr};

namespace {

// Held while a report reads the last reported data and while the pointer is replaced, so the
// data's owner cannot free it under the reader.
CCriticalSection g_csLastReportedSearchData;

// The panel's values from one context's tables at ply p (p below the last slot).
void ReadPanelTables(const TAnalysisContext& data, uint16_t p, uint8_t& first, uint8_t& current, uint8_t& count,
                     const TMove*& list, bool& bStatus)
{
    first = RelaxedLoad(data.m_Pass.m_cFirstUnfinishedMove[p]);
    current = RelaxedLoad(data.m_Pass.m_cPlyMoveIndex[p]);
    count = RelaxedLoad(data.m_Pass.m_cPlyMoveCount[p]);
    list = RelaxedLoad(data.m_Pass.m_pPlyMoveList[p]);
    bStatus = (p == POSITION_STACK_SLOTS - 1 || !RelaxedLoad(data.m_Pass.m_pPlyMoveList[p + 1])) &&
              data.m_Control.m_pRootTaskOpen != nullptr;
}

int LineLimit(const TChessboard& board)
{
    const int plies = board.m_shPliesAtRoot;
    const int f = plies < 41 ? 1 : plies < 81 ? 2 : plies < 141 ? 6 : 12;
    return 24 * f;
}
static_assert(24 * 12 <= REPORTED_LINE_ROOM, "the longest shown line fits");

// The panel of the ply with pliesLeft plies left before its move, read from the reporting
// board's context; bPrepared false when entry (its index in the line) belongs to the search of
// another thread than the board's.
TCandidatePanel CaptureCandidatePanel(const TChessboard& board, size_t entry, uint16_t pliesLeft, bool& bPrepared)
{
    TCandidatePanel panel;
    bPrepared = false;
    const TAnalysisContext* context = board.m_pAnalysisContext;
    if (!context || !board.m_pProblem || pliesLeft >= POSITION_STACK_SLOTS)
        return panel;
    // The entries within the multithreading levels belong to the threads of those levels, the
    // entries below them to the workers of the deepest level: each shows the panel of its own.
    const TChessProblem& problem = *board.m_pProblem;
    const uint64_t levels = problem.m_cMultithreadingLevels;
    const uint64_t threads = problem.m_cThreadsPerLevel ? problem.m_cThreadsPerLevel : problem.m_cThreads;
    uint64_t deepFirst = 1;
    for (uint64_t level = 1; level < levels; ++level)
        deepFirst *= std::min<uint64_t>(threads, 64) + 1;
    deepFirst -= 1;
    const uint64_t number = static_cast<uint32_t>(RelaxedLoad(context->m_Pass.m_shThreadNumber));
    const bool bUpper = levels >= 2 && entry < 2 * levels - 2;
    if (bUpper ? number >= deepFirst : number < deepFirst)
        return panel;
    bPrepared = true;
    uint8_t first, current, count;
    const TMove* list;
    bool bStatus;
    ReadPanelTables(*context, pliesLeft, first, current, count, list, bStatus);
    // Held to the end: the moves and the root-move values may be the last reported data's.
    CCriticalSectionGuard last(g_csLastReportedSearchData);
    if (current == NO_MOVE_UNDER_ANALYSIS && (levels <= 1 || board.m_shPliesLeft + 2 * static_cast<int>(levels) <= board.m_shPliesAtRoot)) {
        if (const TAnalysisContext* data = g_pLastReportedSearchData.load()) {
            // A scheduler worker's data above its node's ply is its node thread's.
            const int16_t nodePlies = RelaxedLoad(data->m_Pass.m_shSchedulerNodePlies);
            if (nodePlies != 0 && nodePlies < pliesLeft && data->m_Control.m_pParentSearchData)
                data = data->m_Control.m_pParentSearchData;
            context = data;
            ReadPanelTables(*context, pliesLeft, first, current, count, list, bStatus);
        }
    }
    panel.m_shFirstUnfinished = first;
    panel.m_shCurrent = current;
    panel.m_cMoveCount = count;
    panel.m_bStatusMode = bStatus;
    if (!list)
        return panel;
    const int n = std::min<int>(count, CANDIDATE_PANEL_MOVES);
    panel.m_vMoves.assign(list, list + n);
    panel.m_bValid = true;
    if (panel.m_bStatusMode && context->m_Control.m_pRootTaskWorkers && context->m_Control.m_pRootTaskLevel) {
        // The pass's task table holds one entry per distinct root move: a list with a repeated
        // move has fewer entries than moves, and its values would not line up.
        bool bDistinct = true;
        for (int i = 0; i < n && bDistinct; ++i)
            for (int k = i + 1; k < n && bDistinct; ++k)
                bDistinct = !AreMovesEqual(panel.m_vMoves[i], panel.m_vMoves[k]);
        if (bDistinct) {
            for (int i = 0; i < n; ++i) {
                panel.m_vResults.push_back(RelaxedLoad(context->m_Control.m_pRootTaskOpen[i]));
                panel.m_vWorkers.push_back(RelaxedLoad(context->m_Control.m_pRootTaskWorkers[i]));
                panel.m_vPasses.push_back(RelaxedLoad(context->m_Control.m_pRootTaskLevel[i]));
            }
        }
    }
    return panel;
}

// Whether the board's context runs a quicker-mate probe (a parent's context belongs to another
// thread, hence the relaxed read).
bool IsInQuickerMateProbe(const TChessboard& board)
{
    return board.m_pAnalysisContext && RelaxedLoad(board.m_pAnalysisContext->m_Heuristics.m_cQuickerMateNesting) != 0;
}

// The board whose heuristics the pass line names: inside a quicker-mate probe the node's own set
// is the probe's, so the chain is climbed two plies at a time to a board whose context runs no
// probe (a worker's line goes on into its parent's boards), or as far as the chain goes.
const TChessboard& HeuristicsBoardOutsideProbe(const TChessboard& node)
{
    if (!IsInQuickerMateProbe(node) || !node.m_pPrevious || !node.m_pPrevious->m_pPrevious)
        return node;
    const TChessboard* board = node.m_pPrevious->m_pPrevious;
    while (IsInQuickerMateProbe(*board) && board->m_pPrevious && board->m_pPrevious->m_pPrevious)
        board = board->m_pPrevious->m_pPrevious;
    return *board;
}

} // namespace

int CollectReportedLine(const TChessboard& node, const TChessboard** line)
{
    // The positions from the node's previous one back toward the root, newest first; the ring
    // keeps the oldest ones, which are the ones shown.
    const int limit = LineLimit(node);
    int taken = 0;
    for (const TChessboard* p = node.m_pPrevious;
         p && p->m_pPrevious && p->m_shPliesLeft != p->m_shPliesAtRoot && taken < p->m_shPliesAtRoot; p = p->m_pPrevious)
        line[taken++ % limit] = p;
    // Root side first.
    const int length = std::min(taken, limit);
    std::reverse(line, line + length);
    if (taken > limit)
        std::rotate(line, line + length - taken % limit, line + length);
    return length;
}

void WriteLineMoveText(const TChessboard& after, bool bConsole, char* buffer)
{
    const TChessboard& before = *after.m_pPrevious;
    const TMove& move = after.m_LastMove;
    // The console line names the figure on the to-field; the area takes an emptied to-field of
    // one-colour play for a pawn.
    const uint8_t figure = after.m_cFields[move.m_cTo] & FIGURE_TYPE_MASK & ~FIGURE_BLOCKED;
    uint8_t shown = figure;
    if (!bConsole && figure == 0 && (after.m_nSpecialHeuristics & SH_ONECOLORPLAYPOSSIBLE) &&
        (after.m_cCaptures & CAPTURES_ONE_COLOUR_MODE) != 0)
        shown = FIGURE_PAWN;
    const bool bCapture =
        before.m_cFields[move.m_cTo] != 0 || (shown == FIGURE_PAWN && FileOf(move.m_cFrom) != FileOf(move.m_cTo));
    Move2String(move, buffer, shown, bCapture);
}

void TakeProgressReportHead(const TChessboard& node, TProgressReport& report)
{
    report.m_bRoot = node.m_shPliesAtRoot == node.m_shPliesLeft;
    report.m_shPliesAtRoot = node.m_shPliesAtRoot;
    report.m_cPass = node.m_cPass;
    report.m_nSpecialHeuristics = node.m_nSpecialHeuristics;
    if (TChessProblem* problem = node.m_pProblem) {
        report.m_bHasProblem = true;
        report.m_nProblemNumber = problem->m_nNumber;
        report.m_nMultithreadingLevels = problem->m_cMultithreadingLevels;
        const TAggregatedTemporaryChessboardRegister& reg = problem->Solving().m_TemporaryRegister;
        report.m_nTempRegElements = reg.GetElementsCount();
        if (report.m_nTempRegElements > 0)
            report.m_nTempRegDoubtful = reg.GetDoubtfulElementsCount();
        report.m_fProgress = problem->m_fProgressPercent.load(std::memory_order_relaxed);
        report.m_nNodeCount = problem->Solving().m_nNodeCount.load(std::memory_order_relaxed);
    }
    if (const TAnalysisContext* context = node.m_pAnalysisContext) {
        report.m_bHasContext = true;
        // Scheduler-level workers report under the thread that owns their levels.
        report.m_nThreadKey = reinterpret_cast<uint64_t>(context->m_pBoards);
        if (context->m_Pass.m_shSchedulerNodePlies != 0) {
            const TAnalysisContext* worker = context;
            while (worker->m_Control.m_pParentSearchData && worker->m_Control.m_pParentSearchData->m_Pass.m_shSchedulerNodePlies != 0)
                worker = worker->m_Control.m_pParentSearchData;
            report.m_nThreadKey = reinterpret_cast<uint64_t>(worker->m_Control.m_pParentBoards);
        }
        report.m_nThreadNumber = context->m_Pass.m_shThreadNumber;
        report.m_cRelaxationStep = context->m_Control.m_cRelaxationNumber;
        report.m_nThreadsPerLevel = context->m_Control.m_cThreadsPerLevel;
        report.m_nFanOutWidth = node.GetFanOutWidth();
    }
}

void TakeProgressReportLine(const TChessboard& node, TProgressReport& report, bool bPanels)
{
    report.m_vLine.clear();
    report.m_vPanels.clear();
    report.m_vPassLineItems.clear();
    report.m_nPassLineHeuristics = HeuristicsBoardOutsideProbe(node).m_nSpecialHeuristics;
    if (const TAnalysisContext* context = node.m_pAnalysisContext) {
        report.m_bFFMPreliminaryEdgePass = context->m_Heuristics.m_bFFMPreliminaryEdgePass != 0;
        report.m_cFFMWithOtherHeuristics = context->m_Heuristics.m_cFFMWithOtherHeuristics;
        report.m_bFFMCustom = context->m_Heuristics.m_bFFMCustom != 0;
    }
    try {
        std::set<uint32_t> bits;
        SplitSpecialHeuristics(report.m_nPassLineHeuristics, bits);
        for (const uint32_t bit : bits) {
            std::string params = GetSpecialHeuristicParamsText(bit, &node);
            // The depth of the quick-mate probe the candidate evaluation runs at the node.
            if (bit == SH_CAPTUREKNIGHT && node.m_pAnalysisContext && node.m_pAnalysisContext->m_Control.m_shQuickProbePlies) {
                if (!params.empty())
                    params += ", ";
                params += std::to_string(node.m_pAnalysisContext->m_Control.m_shQuickProbePlies);
            }
            report.m_vPassLineItems.push_back({bit, FormatSpecialHeuristicItem(bit, params)});
        }
        const TChessboard* line[REPORTED_LINE_ROOM];
        const int length = CollectReportedLine(node, line);
        for (int i = 0; i < length; ++i) {
            const TChessboard& after = *line[i];
            TPeekLineItem item{};
            item.m_Move = after.m_LastMove;
            char buffer[MOVE_TEXT_SIZE + 1];
            WriteLineMoveText(after, false, buffer);
            item.m_sText = buffer;
            item.m_shSkipPly = static_cast<uint16_t>(after.m_shPliesLeft + 1);
            item.m_shPliesPlayed = static_cast<uint16_t>(node.m_shPliesAtRoot - after.m_shPliesLeft);
            item.m_nThreadNumber = after.m_pAnalysisContext ? after.m_pAnalysisContext->m_Pass.m_shThreadNumber : 0;
            std::memcpy(item.m_cFields, after.m_cFields, 64);
            report.m_vLine.push_back(std::move(item));
        }
        if (bPanels) {
            report.m_vPanels.resize(report.m_vLine.size());
            for (size_t i = 0; i < report.m_vLine.size(); ++i)
                report.m_vPanels[i].m_Panel =
                    CaptureCandidatePanel(node, i, report.m_vLine[i].m_shSkipPly, report.m_vPanels[i].m_bPrepared);
        }
    } catch (const std::bad_alloc&) {
        g_nAllocationFailures.fetch_add(1, std::memory_order_relaxed);
        report.m_vPanels.clear();
    } catch (...) {
        // A report never stops the search that makes it: the line ends where it failed.
        report.m_vPanels.clear();
    }
}

TProgressReport MakeProgressReport(const TChessboard& node, bool bPanels)
{
    TProgressReport report;
    TakeProgressReportHead(node, report);
    TakeProgressReportLine(node, report, bPanels);
    return report;
}

void ReplaceLastReportedSearchData(const TAnalysisContext* old, const TAnalysisContext* replacement)
{
    CCriticalSectionGuard last(g_csLastReportedSearchData);
    g_pLastReportedSearchData.compare_exchange_strong(old, replacement);
}

void NoteLastReportedSearchData(const TChessboard& node)
{
    // The hook first: the pointer is never set while a context could go without replacing it.
    TReplaceReportedSearchData none = nullptr;
    g_pfnReplaceReportedSearchData.compare_exchange_strong(none, ReplaceLastReportedSearchData);
    CCriticalSectionGuard last(g_csLastReportedSearchData);
    g_pLastReportedSearchData.exchange(node.m_pAnalysisContext);
}
