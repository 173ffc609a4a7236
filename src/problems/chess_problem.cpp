/*
 * Keeps a problem's own data in order: it builds, copies and destroys the record with its start
 * board, converts between move counts and plies, advances the progress percentage and maintains
 * the list of Black defences. The solving block and the node-count marks are made on first use by
 * compare-and-swap, so threads need no lock for that. The defence list has no lock here.
 * SelectBestDefence fills it through MarkDefenceMove and leaves a list that already has entries
 * alone.
 */
#include "problems/chess_problem.h"

#include "board/geometry.h"
#include "platform/processor_count.h"
#include "platform/program_options.h"
#include "platform/relaxed.h"
#include "problems/multithreaded_chessboard.h"

#include <algorithm>
#include <cstring>

std::set<std::wstring> g_setAllTags;


namespace {

bool IsSameDefenceMove(const TMove& a, const TMove& b)
{
    // Promotions are compared under FIGURE_TYPE_MASK, so moves that differ only in the other bits
    // of m_cPromotion count as the same.
    return a.m_cFrom == b.m_cFrom && a.m_cTo == b.m_cTo &&
           (a.m_cPromotion & FIGURE_TYPE_MASK) == (b.m_cPromotion & FIGURE_TYPE_MASK);
}

} // namespace

// Chooses the start board's kind by the processor count. m_cBoardFlags must be set along with it,
// since DeleteChessboard casts the pointer by that value.
TChessProblem::TChessProblem()
{
    const uint64_t cores = GetProcessorCount(false, true);
    if (cores > 1) {
        // The thread counts are single bytes, so a larger processor count is cut to 255.
        m_cThreads = m_cInitialThreads = static_cast<uint8_t>(std::min<uint64_t>(cores, 255));
        // The analysis context comes with the first solve or played move (EnsureAnalysisContext):
        // a collection read whole holds only positions.
        m_pStartChessboard = new TMultithreadedChessboard(m_cThreads, false);
        m_cBoardFlags = BOARD_FLAGS_SOLVING_ROOT;
    } else {
        m_cThreads = m_cInitialThreads = 1;
        m_pStartChessboard = new TChessboard(false);
        m_cBoardFlags = BOARD_FLAGS_PLAIN;
    }
    m_cThreadsPerLevel = m_cBoardThreadCount = m_cThreads;
    m_cMultithreadingLevels = g_ProgramOptions.MultithreadingLevels;
    m_pStartChessboard->m_pProblem = this;
    m_pStartChessboard->m_shPliesLeft = m_pStartChessboard->m_shPliesAtRoot = 5;
    m_pCurrentChessboard = m_pStartChessboard;

    m_bSafeMode = g_ProgramOptions.QuickMode ? 0 : 1;
    m_cSchedulerLevels = static_cast<uint8_t>(g_ProgramOptions.SchedulerLevels);
    m_bCustomScheduler = g_ProgramOptions.CustomScheduler ? 1 : 0;
    m_bUseMainVariantAsSortIndications = g_ProgramOptions.UseMainVariantAsSortIndications ? 1 : 0;
}

TChessProblem::TChessProblem(const TChessProblem& source)
{
    CopyFrom(source);
}

TChessProblem::~TChessProblem()
{
    // Relaxed loads are enough, because no other thread may still use the problem when it is
    // destroyed. The move map goes before the boards, the rest of the block after them.
    TProblemSolvingState* state = m_pSolvingState.load(std::memory_order_relaxed);
    if (state)
        state->m_pMoveMap.reset();
    delete[] m_pNodeCount2Marks.load(std::memory_order_relaxed);
    DeleteStartChessboard();
    if (m_pLogFile)
        std::fclose(m_pLogFile);
    // The registers go last, after the boards that may still refer to them.
    delete state;
}

void TChessProblem::DeleteChessboard(TChessboard* board, uint8_t boardFlags)
{
    // The board kind is recorded in the flags; a solving root board must be deleted as such.
    if (boardFlags == BOARD_FLAGS_SOLVING_ROOT)
        delete static_cast<TMultithreadedChessboard*>(board);
    else
        delete board;
}

void TChessProblem::DeleteStartChessboard()
{
    DeleteChessboard(m_pStartChessboard, m_cBoardFlags);
    // The other three pointers are not owned: they refer to the start board or to boards that
    // belong to it, so they must not outlive it.
    m_pStartChessboard = m_pCurrentChessboard = m_pLineStartChessboard = m_pSolveRootChessboard = nullptr;
}

// Fills a newly constructed record; an existing start board would be overwritten without being
// freed. Members not listed keep their initial values, among them m_sDescription, m_mapVariants
// and m_pfnHeuristicsDialog. m_pLogFile has to stay out, because both destructors would close the
// same file. A new member that a trial pass needs must be added here.
void TChessProblem::CopyFrom(const TChessProblem& source)
{
    m_cProblemType = source.m_cProblemType;
    m_nNumber = source.m_nNumber;
    m_shPlies = source.m_shPlies;
    m_shSolvePlies = source.m_shSolvePlies;
    m_cInitialThreads = source.m_cInitialThreads;
    m_cThreads = source.m_cThreads;
    m_cThreadsPerLevel = source.m_cThreadsPerLevel;
    m_cBoardThreadCount = source.m_cBoardThreadCount;
    m_cSolutionsRequested = source.m_cSolutionsRequested;
    m_bQuickModeAsked = source.m_bQuickModeAsked;
    m_cMultithreadingLevels = source.m_cMultithreadingLevels;
    m_bMirrored = source.m_bMirrored;
    m_bMirrorPass = source.m_bMirrorPass;
    m_vAnswer = source.m_vAnswer;
    m_vExpectedSortWhiteMoves = source.m_vExpectedSortWhiteMoves;
    m_shOptions = source.m_shOptions;
    m_cThreadsOption = source.m_cThreadsOption;
    m_cThreadsOption2 = source.m_cThreadsOption2;
    m_shLichessLevelsOption = source.m_shLichessLevelsOption;
    m_nGlobRegMB = source.m_nGlobRegMB;
    m_bStopRelaxHeuristicsOnFirstSolution = source.m_bStopRelaxHeuristicsOnFirstSolution;
    m_bUseMainVariantAsSortIndications = source.m_bUseMainVariantAsSortIndications;
    m_shGuiCheckDepth = source.m_shGuiCheckDepth;
    m_cKeyLine = source.m_cKeyLine;
    m_shKeyDiagonal = source.m_shKeyDiagonal;
    m_setTags = source.m_setTags;
    m_mapSortIndications = source.m_mapSortIndications;
    m_mapHeuristicOptions = source.m_mapHeuristicOptions;
    m_setRequires = source.m_setRequires;
    m_setAllSolutionsRequires = source.m_setAllSolutionsRequires;
    // Atomics cannot be copied by assignment, so each is loaded and stored singly. The values
    // together are no snapshot if the source is being solved meanwhile.
    m_nProgressDone.store(source.m_nProgressDone.load());
    m_nProgressTotal = RelaxedLoad(source.m_nProgressTotal);
    m_nPassCount.store(source.m_nPassCount.load());
    m_nProgressPasses.store(source.m_nProgressPasses.load());
    m_nProgressPassTotal.store(source.m_nProgressPassTotal.load());
    m_fProgressPercent.store(source.m_fProgressPercent.load());
    m_bProgressWaitsForLastDepth.store(source.m_bProgressWaitsForLastDepth.load());
    m_bSafeMode.store(source.m_bSafeMode.load());
    m_cSchedulerLevels = source.m_cSchedulerLevels;
    m_bCustomScheduler = source.m_bCustomScheduler;
    m_nThreadPriority = source.m_nThreadPriority;
    m_pfnSolutionsText = source.m_pfnSolutionsText;
    m_pfnAnswerFound = source.m_pfnAnswerFound;
    m_pfnBoardFollower = source.m_pfnBoardFollower;
    m_cStartBlackQueens = source.m_cStartBlackQueens;
    m_cStartWhiteFigures = source.m_cStartWhiteFigures;
    m_cStartBlackFigures = source.m_cStartBlackFigures;

    // A plain start board of its own: the copy never runs the multithreaded front end's board.
    m_pStartChessboard = new TChessboard(*source.m_pStartChessboard);
    // This is set to plain even when the source has a solving root board, as the new board is a
    // plain TChessboard and must be deleted as one.
    m_cBoardFlags = BOARD_FLAGS_PLAIN;
    m_pStartChessboard->m_pProblem = this;
    m_pStartChessboard->m_pPrevious = nullptr;
    m_pCurrentChessboard = m_pStartChessboard;

    // The copy runs a pass: its solving block is made now, from the source's when it has one.
    TProblemSolvingState& state = Solving();
    // FindSolvingState is asked instead of Solving, so that copying does not create a block in a
    // source that has none.
    if (const TProblemSolvingState* from = source.FindSolvingState()) {
        state.m_vPassMoves = from->m_vPassMoves;
        state.m_mapActiveSortIndications = from->m_mapActiveSortIndications;
        state.m_setMoves = from->m_setMoves;
        state.m_KingRegionCache.CopyFrom(from->m_KingRegionCache);
        state.m_setKnownMates = from->m_setKnownMates;
        state.m_mapDefenceNodeCounts = from->m_mapDefenceNodeCounts;
        state.m_nSchedulerStateAndThread.store(from->m_nSchedulerStateAndThread.load());
        state.m_nNextSchedulerStateAndThread.store(from->m_nNextSchedulerStateAndThread.load());
        state.m_shSchedulerPly.store(from->m_shSchedulerPly.load());
        state.m_pfnIsPauseRequested.store(from->m_pfnIsPauseRequested.load());
        *state.m_pMoveMap = *from->m_pMoveMap;
        // The move map above is copied by content into the copy's own map, so changes made by the
        // trial pass stay out of the source.
        state.m_PreferredSecondMoves = from->m_PreferredSecondMoves;
    }
    // The temporary register's entries are not copied; it only gets a size that fits the root's
    // plies, whether or not the source had a block.
    state.m_TemporaryRegister.SetBucketCount(RegisterBucketCountForPlies(m_pStartChessboard->m_shPliesAtRoot));
}

// Builds a block first and then tries to install it in place of null. If another thread was
// quicker, the exchange fails and puts that thread's pointer into expected; the own block is freed
// and the other returned. The acquire ordering on failure makes the winner's finished block
// visible here.
TProblemSolvingState& TChessProblem::CreateSolvingState() const
{
    auto* state = new TProblemSolvingState(const_cast<TChessProblem*>(this));
    TProblemSolvingState* expected = nullptr;
    if (m_pSolvingState.compare_exchange_strong(expected, state, std::memory_order_acq_rel))
        return *state;
    delete state;
    return *expected;
}

uint64_t* TChessProblem::CreateNodeCount2Marks()
{
    // One zeroed array of 600 entries serves both kinds of marks: the first 300 for node entry,
    // the rest for move start. A node with 11 plies left has k = 5 and uses entries 5 and 305.
    uint64_t* marks = new uint64_t[2 * MAX_NODE_COUNT2_MARKS]();
    uint64_t* expected = nullptr;
    if (m_pNodeCount2Marks.compare_exchange_strong(expected, marks, std::memory_order_acq_rel))
        return marks;
    delete[] marks;
    return expected;
}

// Reads the files only when the register is not already loaded for this start board, so repeated
// calls are cheap. The call creates the solving block if there is none.
void TChessProblem::EnsureSolvedProblemsLoaded()
{
    if (m_pStartChessboard && !Solving().m_SolvedProblemsRegister.IsLoadedFor(*m_pStartChessboard))
        Solving().m_SolvedProblemsRegister.LoadSolvedProblems(*m_pStartChessboard);
}

// Only the type without stipulation sets the lengths here; for the others they stay as they are
// until SetMateMoves or SetSelfmateMoves is called.
void TChessProblem::SetProblemType(uint8_t type)
{
    m_cProblemType = type;
    if (type == PROBLEM_NO_STIPULATION)
        m_shPlies = m_shSolvePlies = 255;
}

void TChessProblem::SetMateMoves(int moves)
{
    // A mate in 3 takes three White moves and two replies, 5 plies. At least one move is required,
    // as 0 would wrap to 65535 in the unsigned field.
    m_shPlies = static_cast<uint16_t>(2 * moves - 1);
    m_shSolvePlies = static_cast<int16_t>(m_shPlies);
}

void TChessProblem::SetSelfmateMoves(int moves)
{
    // A selfmate in 2 also gives 5 plies, so m_shPlies can only be read together with the problem
    // type.
    m_shPlies = static_cast<uint16_t>(2 * moves + 1);
    m_shSolvePlies = static_cast<int16_t>(m_shPlies);
}

// Reverses the two setters: 5 plies give (5 + 1) / 2 = 3 for a mate and 5 / 2 = 2 for a selfmate.
// The exception is a std::string, which a handler for std::exception does not catch.
std::wstring TChessProblem::GetStipulationText() const
{
    switch (m_cProblemType) {
    case PROBLEM_MATE: return L"#" + std::to_wstring((m_shPlies + 1) / 2);
    case PROBLEM_SELFMATE: return L"s#" + std::to_wstring(m_shPlies / 2);
    case PROBLEM_NO_STIPULATION: return std::wstring();
    default: throw std::string("Only mate problems (type=1) supported currently.");
    }
}

// Counts one finished root move and recomputes the percentage. Nothing is counted during the
// best-defence search, nor in a solve from the shown position while progress is frozen or waits
// for the last depth.
void TChessProblem::AdvanceProgress()
{
    if (m_bBlackDefenceRunning ||
        (m_bSolvingFromPosition && (m_bFreezeProgress || m_bProgressWaitsForLastDepth.load(std::memory_order_relaxed))))
        return;
    // The atomic addition gives each worker its own count. The percentage is stored separately, so
    // with several workers an older value may briefly replace a newer one.
    const int64_t done = m_nProgressDone.fetch_add(1) + 1;
    // The root moves times the passes counted so far: a relaxation that adds a pass during the
    // solve enlarges the whole at once. A solve from the shown position counts the passes of all
    // its depths instead.
    const uint64_t passes = m_bSolvingFromPosition ? m_nProgressPassTotal.load(std::memory_order_relaxed)
                                                   : m_nPassCount.load(std::memory_order_relaxed);
    // With 30 root moves and 2 passes the whole is 60, so the 15th finished move shows 25 percent.
    // A pass count of 0 is treated as 1.
    const double total = static_cast<double>(RelaxedLoad(m_nProgressTotal)) * static_cast<double>(std::max<uint64_t>(passes, 1));
    // Without a known total there is no percentage to show. Passes the count does not know of
    // yet (relaxation steps not counted ahead) may do more work than it says: the percentage
    // stays at 100 then rather than pass it.
    if (total > 0)
        m_fProgressPercent.store(static_cast<float>(std::min(100.0, 100.0 * static_cast<double>(done) / total)));
}

// Adds the move with the given mark, or updates the entry already there. Moves and marks are two
// parallel vectors; a move without an entry among the marks counts as unmarked.
void TChessProblem::MarkDefenceMove(TMove move, bool bMark)
{
    TProblemSolvingState& state = Solving();
    for (size_t i = 0; i < state.m_vDefenceMoves.size(); ++i) {
        if (!IsSameDefenceMove(state.m_vDefenceMoves[i], move))
            continue;
        // Only a mark that is set can be changed, so a call with bMark false clears it, while an
        // entry listed without a mark never gains one here.
        if (i < state.m_vDefenceMoveMarks.size() && state.m_vDefenceMoveMarks[i])
            state.m_vDefenceMoveMarks[i] = bMark;
        return;
    }
    // Brings the marks to the length of the moves before both grow by one. This fills in missing
    // marks as unset and drops those left over, since ClearDefenceMoves empties only the moves.
    state.m_vDefenceMoveMarks.resize(state.m_vDefenceMoves.size());
    state.m_vDefenceMoves.push_back(move);
    state.m_vDefenceMoveMarks.push_back(bMark);
}

// Takes the move off the list only if it is marked; a move listed without a mark stays and the
// result is false, as for one not found.
bool TChessProblem::RemoveMarkedDefenceMove(TMove move)
{
    TProblemSolvingState& state = Solving();
    for (size_t i = 0; i < state.m_vDefenceMoves.size(); ++i) {
        if (!IsSameDefenceMove(state.m_vDefenceMoves[i], move))
            continue;
        if (i >= state.m_vDefenceMoveMarks.size() || !state.m_vDefenceMoveMarks[i])
            return false;
        // Both vectors lose the same index, otherwise the later marks would belong to the wrong
        // moves.
        state.m_vDefenceMoves.erase(state.m_vDefenceMoves.begin() + static_cast<std::ptrdiff_t>(i));
        state.m_vDefenceMoveMarks.erase(state.m_vDefenceMoveMarks.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

// Picks one Black reply by the effort spent on it, taking many nodes as the sign of a stubborn
// defence. It does nothing without entries or a problem, or when the problem already lists a
// defence.
void TMoveStatistics::SelectBestDefence()
{
    if (m_vEntries.empty() || !m_pProblem || !m_pProblem->Solving().m_vDefenceMoves.empty())
        return;
    // The counts of the previous step are dropped even if no defence is chosen below. Moves with 0
    // nodes get no entry, so a missing key means that nothing was counted.
    m_pProblem->Solving().m_mapDefenceNodeCounts.clear();
    for (const TMoveStatisticsEntry& entry : m_vEntries)
        if (entry.m_nNodes != 0)
            m_pProblem->Solving().m_mapDefenceNodeCounts[MoveKey(entry.m_Move)] = entry.m_nNodes;

    size_t chosen = 0;
    int64_t best = m_vEntries[0].m_nNodes;
    uint32_t chosenTime = 0;
    size_t maxTimeEntry = 0;
    uint32_t maxTime = m_vEntries[0].m_nMilliseconds;
    bool bFirstUnflaggedPending = true;
    for (size_t i = 1; i < m_vEntries.size(); ++i) {
        const TMoveStatisticsEntry& entry = m_vEntries[i];
        // The first entry from index 1 on that is no short cut is taken whatever its count; after
        // it only a larger count displaces the choice, and ties keep the earlier move. A short cut
        // with 500 nodes followed by searched moves with 40 and 60 ends at the one with 60.
        if (bFirstUnflaggedPending && !entry.m_bShortCut) {
            chosen = i;
            best = entry.m_nNodes;
            bFirstUnflaggedPending = false;
        } else if (entry.m_nNodes > best) {
            chosen = i;
            best = entry.m_nNodes;
            chosenTime = entry.m_nMilliseconds;
        }
        if (entry.m_nMilliseconds > maxTime) {
            maxTime = entry.m_nMilliseconds;
            maxTimeEntry = i;
        }
    }
    if (best <= 0)
        return;
    // Below 33 nodes the counts say little, so time may decide instead: with best = 20, chosenTime
    // = 10 and maxTime = 90, 10 is under 30 and the slowest move is taken.
    if (best < 33 && maxTime > 50 && chosenTime < maxTime / 3)
        chosen = maxTimeEntry;
    // The list was empty on entry, so this appends the move as marked. Until the list is emptied
    // again, further calls return at the first test.
    m_pProblem->MarkDefenceMove(m_vEntries[chosen].m_Move, true);
}
