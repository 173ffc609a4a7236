// The problem record: one chess problem of a collection, with its stipulation, positions,
// header options, annotations and the state the engine keeps per problem while solving it.
#pragma once

#include "board/chessboard.h"
#include "problems/problem_solving_state.h"
#include "problems/solving_slots.h"
#include "problems/sort_indication.h"
#include "problems/variant.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Problem types.
constexpr uint8_t PROBLEM_MATE = 1;
constexpr uint8_t PROBLEM_SELFMATE = 2;
constexpr uint8_t PROBLEM_NO_STIPULATION = 4;
// The pass total a solve from the shown position shows until its first long depth counts the passes.
constexpr uint64_t PROGRESS_PASS_TOTAL_UNKNOWN = 0x8000;

// Option bits of TChessProblem::m_shOptions (the problem file header's keywords).
constexpr uint16_t OPTION_NOMIRROR = 0x1;
constexpr uint16_t OPTION_ALLSOLUTIONS = 0x2;
constexpr uint16_t OPTION_ANSWER_GIVEN = 0x4;
constexpr uint16_t OPTION_STOPONDUAL = 0x8;
constexpr uint16_t OPTION_STOPON3SOL = 0x10;
constexpr uint16_t OPTION_USEMAINVARIANTASSORTINDICATIONS = 0x20;
constexpr uint16_t OPTION_NOGLOBREG = 0x40;
constexpr uint16_t OPTION_SAFEMODE = 0x80;
constexpr uint16_t OPTION_MIRRORONLY = 0x100;
constexpr uint16_t OPTION_EXPECTED_SORT_GIVEN = 0x200;
constexpr uint16_t OPTION_EXPECTEDSORTWHITEMOVESONLY = 0x400;
constexpr uint16_t OPTION_GUICHECKBESTDEFENCE = 0x800;
constexpr uint16_t OPTION_GUICHECK = 0x1000;
constexpr uint16_t OPTION_REQUIRESSYZYGY = 0x2000;
constexpr uint16_t OPTION_ALLSOLUTIONSREQUIRESSYZYGY = 0x4000;

// Values of TChessProblem::m_cBoardFlags for the kind of start board.
constexpr uint8_t BOARD_FLAGS_PLAIN = 1;
// Solve-mode bits of TChessProblem::m_cSolutionMode.
constexpr uint8_t SOLVE_FIRST_SOLUTION = 0x1;
constexpr uint8_t SOLVE_ALL_SOLUTIONS = 0x2;
constexpr uint8_t SOLVE_MULTITHREADED = 0x4;
constexpr uint8_t SOLVE_KEEP_MODE = 0x8; // the bits survive the next PrepareForSolving
constexpr uint8_t BOARD_FLAGS_SOLVING_ROOT = 5;

constexpr int32_t THREAD_PRIORITY_BELOW_NORMAL_VALUE = -1;

// The THREADS numbers of a header that did not give them.
constexpr uint8_t NO_HEADER_VALUE = 0xFF;

class TChessProblem;

// Callbacks the solving front end installs.
// The solution report: the move with its text; a null text ends a pass. The description is
// given for solutions found by the passes, null for those settled before them.
using TReportSolutionCallback = void (*)(uint32_t move, const char* text, uint32_t problemNumber,
                                         const std::wstring* description);
// The answer report of the level searches' defence step: the defending reply itself.
using TAnswerFoundCallback = void (*)(TMove move, const char* text, uint32_t problemNumber, const std::wstring* description);
using THeuristicsDialogCallback = int (*)(TChessboard* board, uint8_t moveCount, TMove* rootMoves);
// The engine's progress report: a search node, or a null board and the text of a worker that
// has gone.
using TSearchProgressCallback = void (*)(TChessboard* board, const char* text);
using TBoardFollowerCallback = void (*)(const TChessboard* board);

class TChessProblem {
public:
    // The registers and bookkeeping of a solve, made on the first use; two threads meeting it
    // first get the same block.
    TProblemSolvingState& Solving() const
    {
        TProblemSolvingState* state = m_pSolvingState.load(std::memory_order_acquire);
        return state ? *state : CreateSolvingState();
    }
    // The block when it has been made, else null: for readers that must not make it.
    TProblemSolvingState* FindSolvingState() const { return m_pSolvingState.load(std::memory_order_acquire); }

    uint8_t m_cProblemType = PROBLEM_MATE;
    uint32_t m_nNumber = 0;
    uint16_t m_shPlies = 3; // #n: 2n-1, s#n: 2n+1, no stipulation: 255
    TChessboard* m_pStartChessboard = nullptr; // owned; its m_pProblem points back here
    TChessboard* m_pCurrentChessboard = nullptr;
    // The first position of the line played by hand on the board (a position-stack board of the
    // start board, not owned); null again whenever the problem is navigated to.
    TChessboard* m_pLineStartChessboard = nullptr;
    // The board a solve works on (the start board, not owned); null until a solve or the
    // heuristics survey sets it, and again whenever the start board is replaced.
    TChessboard* m_pSolveRootChessboard = nullptr;
    uint8_t m_cInitialThreads = 1;
    uint8_t m_cMultithreadingLevels = 1;
    uint8_t m_cThreads = 1;
    TUniqueMoveVector<TMove> m_vAnswer;
    TUniqueMoveVector<TMove> m_vExpectedSortWhiteMoves;
    uint8_t m_bMirrored = 0;
    uint8_t m_bMirrorPass = 0;
    uint16_t m_shOptions = 0;
    uint8_t m_cThreadsOption = NO_HEADER_VALUE; // THREADS a^b
    uint8_t m_cThreadsOption2 = NO_HEADER_VALUE;
    int16_t m_shSchedulerLevelsOption = -1;
    int16_t m_shLichessLevelsOption = -1;
    int32_t m_nGlobRegMB = -1;
    uint8_t m_bStopRelaxHeuristicsOnFirstSolution = 0;
    uint8_t m_bDefenceSearchRunning = 0; // the best-defence search of a shown position runs
    std::wstring m_sDescription;
    uint16_t m_shGuiCheckDepth = 1;
    FILE* m_pLogFile = nullptr;
    std::map<uint32_t, std::string> m_mapHeuristicOptions; // one SH_ bit -> parameters or "OFF"
    std::set<std::string> m_setRequires;
    std::set<std::string> m_setAllSolutionsRequires;
    uint8_t m_bCandidateEvaluationMark = 0;
    std::atomic<int64_t> m_nProgressDone{0};
    uint64_t m_nProgressTotal = 0; // root moves of the pass; set before the pass's workers start
    std::atomic<float> m_fProgressPercent{0.0f};
    // A solve from the shown position advances the root progress only in the passes of its
    // largest depth while this is set (the solve's workers read it).
    std::atomic<uint8_t> m_bProgressWaitsForLastDepth{0};
    TVariantMap m_mapVariants;


    uint8_t m_cBoardFlags = BOARD_FLAGS_PLAIN;
    uint8_t m_cKeyLine = 255;
    int16_t m_shKeyDiagonal = -1;
    int32_t m_nThreadPriority = THREAD_PRIORITY_BELOW_NORMAL_VALUE;
    // Switched on by search threads (the relaxation, the reply scoring, the safe-mode decision)
    // while the other threads of the solve read it: a reader must never keep a stale quick mode.
    std::atomic<uint8_t> m_bSafeMode{0};
    uint8_t m_cSchedulerLevels = 0;
    uint8_t m_bCustomScheduler = 0;
    uint8_t m_bBlackDefenceRunning = 0;
    // Set while a solve from the shown position or a Black-to-move analysis of the problem runs;
    // the window reads them too.
    std::atomic<uint8_t> m_bSolvingFromPosition{0};
    std::atomic<uint8_t> m_bBlackToMoveAnalysis{0};
    // The heuristics remembered for the problem's start position were put on the board of this
    // solve; with m_bSolvingFromPosition the pass keeps them instead of selecting anew.
    uint8_t m_bStartHeuristicsRestored = 0;
    uint8_t m_bAdaptiveQuickerMateDepth = 1; // clear: the adaptive deepening searches to plies left - 2
    uint8_t m_bFreezeProgress = 0;
    int16_t m_shSolvePlies = 3;
    uint8_t m_bUseMainVariantAsSortIndications = 0;
    // Global register: bit 0x2 while the move helper probes Black's defence (lower thresholds
    // for loading precalculated data at search nodes).
    uint8_t m_cAnalysisMode = 0;
    std::set<std::wstring> m_setTags;
    TSortIndicationMap m_mapSortIndications;
    // The key moves the solving passes find.
    TReportSolutionCallback m_pfnSolutionsText = nullptr;
    // The Black defences the defence search of the level searches and their reply filters find.
    TAnswerFoundCallback m_pfnAnswerFound = nullptr;
    // Asked at the root preparation when the heuristics are to be confirmed; any answer but 1
    // refuses them and stops the solve.
    THeuristicsDialogCallback m_pfnHeuristicsDialog = nullptr;
    uint8_t m_bHeuristicsPromptCancelled = 0;
    TBoardFollowerCallback m_pfnBoardFollower = nullptr;

    // Mate search.
    uint8_t m_bSchedulingDisabled = 0;  // set by the candidate evaluation: no scheduler levels
    // The candidate evaluation put a node into the king's march; cleared per solve. Search
    // threads of one solve set it side by side.
    std::atomic<uint8_t> m_bDynamicMarchSeen{0};
    uint8_t m_cStartBlackQueens = 0;    // black queens when the task started
    // Figures other than pawns, kings included, on the board the solve started from: the
    // figures lost since then are counted against them.
    uint8_t m_cStartWhiteFigures = 0;
    uint8_t m_cStartBlackFigures = 0;

    // ---- Solving passes and their bookkeeping ----
    uint8_t m_cSolutionMode = 0; // bit 0: stop at the first solution; bit 1: all solutions
    // Bits 0-1: what the last solve from a shown position asked for (1 first, 2 all solutions);
    // the window's own record, which a main solve does not overwrite.
    uint8_t m_cPositionSolveFlags = 0;
    uint8_t m_bRelaxationStopped = 0;
    uint8_t m_bThreadCountProposed = 0;
    // The passes the progress percentage of a solve from the start position counts; it grows
    // while workers read it.
    std::atomic<uint64_t> m_nPassCount{1};
    // The passes the root preparation counts for one depth of a solve from the shown position.
    std::atomic<uint64_t> m_nProgressPasses{1};
    // The passes a solve from the shown position expects over all its depths: the divisor of
    // its percentage (PROGRESS_PASS_TOTAL_UNKNOWN until the depth driver knows it).
    std::atomic<uint64_t> m_nProgressPassTotal{1};
    uint64_t m_nPassStartTick = 0;
    uint8_t m_cFinishedPassWorkers = 0;
    // Material points of the pass's root (queen 9, rook 5, bishop and knight 3, pawn 1).
    int16_t m_shWhiteMaterial = 0;
    int16_t m_shBlackMaterial = 0;
    TSolvingSlot* m_pSolvingSlot = nullptr;
    // The best-defence analysis: m_nNodeCount2 when the White node with plies left 2k + 1 passed
    // its register probes (entry k), and when it began its current move. Written and read by
    // the analysis's one thread, each entry read only after the node wrote it; made by the
    // first use, as a read collection holds many records that never run it.
    uint64_t* NodeCount2AtNodeEntry() { return NodeCount2Marks(); }
    uint64_t* NodeCount2AtMoveStart() { return NodeCount2Marks() + MAX_NODE_COUNT2_MARKS; }
    static constexpr size_t MAX_NODE_COUNT2_MARKS = 300;

    void AddFoundSolution(TMove move);
    void RecordSolutionHeuristics(const TChessboard& root);
    static void SaveHeuristicsSnapshot(THeuristicsSnapshot& snapshot, const TChessboard& board, bool bFromShownPosition);
    bool RestoreSolutionHeuristics(TChessboard& board);
    void RecordMatePosition(const uint8_t fields[64], uint16_t mateLength);
    void StoreKnownMatesInTemporaryRegister(const TChessboard& board);
    void RecordAnalysedPosition(const uint8_t fields[64], uint32_t heuristics, uint32_t params, uint64_t startCount);
    // Whether the position is recorded under the key; a recorded one adds its node count to
    // m_nNodeCount and to m_nNodeCount2, as a search of it again would: bCounted and
    // bProofCounted say whether the asking thread's positions count in them now (a probe that
    // leaves its positions out leaves these out too).
    bool AddNodeCountOfAnalysedPosition(const uint8_t fields[64], uint32_t heuristics, uint32_t params, bool bCounted,
                                        bool bProofCounted);
    // Finds the move in m_vAnswer (from, to and promotion type equal) and sets its selection
    // bit to bSelected, or appends it with that bit. Takes no lock.
    void SelectAnswerMove(const TMove& move, bool bSelected);
    // Whether the position is recorded under the key; a recorded one adds its node count to
    // m_nNodeCount when bCounted (as AddNodeCountOfAnalysedPosition).
    bool FindAnalysedPosition(const uint8_t fields[64], uint32_t heuristics, uint32_t params, bool bCounted);
    // A root move (or, from = to, the pass) after which Black is in zugzwang: the position after it
    // and the fields go to the move map under the move.
    void AddRootMoveEntry(const TChessboard& board, TMove move, const TSmallFieldSet& fields);
    bool HasMoveMapEntries() const;
    bool HasRootEntryForMove(TMove move) const;
    bool HasPassRootEntry() const;
    void CheckExpectedSortWhiteMoves(const TMove* list, int count, TChessboard* board);
    // The problem's own settings of single heuristics (m_mapHeuristicOptions) applied to the
    // board: "OFF" switches a bit off, any other text on (heuristics/selection/header_switches.cpp).
    void ApplyHeaderSpecialHeuristics(TChessboard* board);

    // ---- The solving front end's per-run state ----
    // m_cSolutionMode carries the solve-mode bits of a run: SOLVE_FIRST_SOLUTION,
    // SOLVE_ALL_SOLUTIONS, SOLVE_MULTITHREADED and SOLVE_KEEP_MODE.
    uint8_t m_cSolutionsRequested = 0; // 1 first solution, 2 all solutions, 0 none (set by the solve command)
    // Quick mode asked for even where it is not the default: an all-solutions run (solve_file --quick).
    uint8_t m_bQuickModeAsked = 0;
    uint8_t m_cThreadsPerLevel = 0;    // threads per level asked for by the solve command; 0 all processors
    uint8_t m_cBoardThreadCount = 0;   // threads the start board was built with, or the count forced
    uint32_t m_nRequiredHeuristicParams = 0;
    std::atomic<uint8_t> m_bStoppedByUser{0};
    std::atomic<uint8_t> m_bOutOfMemory{0}; // a search thread of the run ran out of memory
    std::atomic<uint8_t> m_bEngineIdle{1}; // 0 while SolveProblem runs
    uint64_t m_nSolveStartTick = 0;
    uint64_t* m_pDialogMilliseconds = nullptr;
    TChessboard* m_pBoardAfterKeyMove = nullptr; // a position-stack board of the start board
    // Online tablebase queries started for the problem and not answered yet.
    std::atomic<int16_t> m_shPendingLiChessQueries{0};
    // The window's follower of the shown board, called after the problem is prepared again.
    // SetThreadCount calls it too, under g_csDisplay, when it has replaced the start board and
    // before it frees the old one (the thread count the new board was built for); it must not
    // wait for the window's thread.
    void (*m_pfnShowBoardChange)(TChessProblem* problem, uint8_t forcedThreads) = nullptr;

    // Prepares the problem for a solve (solve-mode bits, scheduler levels, thread count) and
    // returns the start board, which may be a new one.
    TChessboard* PrepareForSolving(uint8_t nForcedThreads);
    // The solve-mode bits PrepareForSolving gives the run, without the thread bit.
    uint8_t RequestedSolutionMode() const;
    // Whether a run starts in safe mode: the setting QuickMode off, the problem's SAFEMODE, or a
    // run for all solutions, whose key list quick mode can leave short, unless quick mode was
    // asked for.
    bool IsSafeModeRun(bool bAllSolutions) const;
    // Rebuilds the start board for the header's thread count or nDefault (0: all processors)
    // when it was built for another count; its position survives.
    void SetThreadCount(uint8_t nDefault);
    // Once a solve is over and nothing shows the problem: frees the start board's analysis
    // context (its position stack; the position-stack boards the problem points to go with it)
    // and the solving block with its registers. The next solve makes both again; a file of
    // many problems solved in turn keeps only their positions.
    void ReleaseSolvingMemory();
    void ClearAnalysedPositions();
    // Sleeps in 100 ms steps while more than nBefore queries are pending, at most nMaxMs; true
    // when none is pending any more.
    bool WaitForLiChessAnswer(uint32_t nMaxMs, int16_t nBefore);
    // More than 9 queens and pawns of one colour: with a window asks whether to go on (false:
    // no), without one prints the note and goes on.
    bool ConfirmUnusualMaterial(bool bWindow);
    // "ExpectedSortWhiteMoves failed: move n" for the first expected move the search marked as
    // not met (its mark is taken off again); empty when all were met.
    std::string CheckExpectedSortWhiteMoves();

    TChessProblem();
    // A throw-away copy for a trial pass (see CopyFrom).
    TChessProblem(const TChessProblem& source);
    TChessProblem& operator=(const TChessProblem&) = delete;
    ~TChessProblem();

    uint32_t GetNumber() const { return m_nNumber; }
    void SetDynamicMarchSeen(uint8_t) { m_bDynamicMarchSeen.store(1, std::memory_order_relaxed); }
    // The thread count the start board ran with before the engine forced another one (the
    // deeper levels keep it); 0 without such an override or without threads.
    uint32_t GetThreadCountOverride() const;
    uint8_t GetProblemType() const { return m_cProblemType; }
    uint16_t GetOptions() const { return m_shOptions; }
    TChessboard* GetStartChessboard() const { return m_pStartChessboard; }
    TChessboard* GetCurrentChessboard() const { return m_pCurrentChessboard; }
    std::wstring& GetDescription() { return m_sDescription; }
    uint8_t GetThreadCount() const { return m_cThreads; }

    void SetProblemType(uint8_t type);
    void SetMateMoves(int moves);
    // The precalculated data named by the REQUIRES (ALLSOLUTIONSREQUIRES) material texts is
    // there; true for none. Defined with the solving front end, which may load that data.
    bool AreRequiredRegistersAvailable() const;
    bool AreAllSolutionsRequiredRegistersAvailable() const;
    void SetSelfmateMoves(int moves);
    // "#n" or "s#n"; empty without a stipulation; throws a narrow text for other types.
    std::wstring GetStipulationText() const;

    void ClearPassMoves() { Solving().m_vPassMoves.clear(); }
    void AdvanceProgress();
    void SetCandidateEvaluationMark() { m_bCandidateEvaluationMark = 1; }

    // The search of a solve from the shown position over the rising depths (plies); the key
    // moves go to solutions by depth and their text to solutionText (solving/position_solve.cpp).
    void SolveFromPositionByDepths(TChessboard& board, const TChessboard* lineStart, const std::set<uint16_t>& depths,
                                   uint8_t registerPhase, bool bPromptHeuristics, uint16_t rootNodeFlags, bool& found,
                                   TUniqueMoveVector<TMove>& solutions, std::wstring& solutionText);

    // ---- Stored variants as the window matches them (problems/variant_matching.cpp) ----
    // The main variant of the user-interface language; null when the problem has none.
    TVariant* GetMainVariant();
    // The leading moves of the main variant that agree with the line to the board continued by
    // the redo list (the next move last); 0 without a main variant.
    uint16_t GetMainVariantMatchLength(const TChessboard* board, const std::vector<TMoveWithText>& redo);
    // The largest such count over all variants; the first variant in name order reaching it goes
    // to pBest (null when no variant matches a move).
    uint16_t FindBestMatchingVariant(const TChessboard* board, const std::vector<TMoveWithText>& redo, TVariant** pBest);
    // The line from the start board to the current board is exactly the main variant.
    bool IsCurrentLineMainVariant();

    // ---- Whole-position changes of the start board (problems/position_transforms.cpp) ----
    // Every figure one file left (-1) or right (+1), one rank up (+8) or down (-8); the figures
    // pushed off the board are lost.
    void ShiftFigures(int8_t step);
    // A clockwise quarter turn (a1 to a8); the description counts the angle in a
    // "Rotated N°: " prefix, which the fourth turn takes off again.
    void Rotate90();
    // Colours swapped and ranks mirrored; the description gets the prefix "B&Wh.swapped: ".
    void SwapColours();

    void MarkDefenceMove(TMove move, bool bMark);
    bool RemoveMarkedDefenceMove(TMove move);
    void ClearDefenceMoves() { Solving().m_vDefenceMoves.clear(); }

    // The solved-problem files of the start position are read on the first need (a solve, an
    // analysis, a search for unsolved problems), not for every problem of a file read.
    void EnsureSolvedProblemsLoaded();

private:
    TProblemSolvingState& CreateSolvingState() const;
    mutable std::atomic<TProblemSolvingState*> m_pSolvingState{nullptr}; // owned

    uint64_t* NodeCount2Marks()
    {
        uint64_t* marks = m_pNodeCount2Marks.load(std::memory_order_acquire);
        return marks ? marks : CreateNodeCount2Marks();
    }
    // Two threads meeting here first get the same array: the one that loses the race frees its own.
    uint64_t* CreateNodeCount2Marks();
    std::atomic<uint64_t*> m_pNodeCount2Marks{nullptr}; // owned

    void CopyFrom(const TChessProblem& source);
    void DeleteStartChessboard();
    static void DeleteChessboard(TChessboard* board, uint8_t boardFlags);
};

// Statistics of one defence step: per Black move the nodes and time spent on it.
struct TMoveStatisticsEntry {
    TMove m_Move;
    int64_t m_nNodes;
    uint32_t m_nMilliseconds;
    uint8_t m_bShortCut; // the result came from a register or tablebase short cut
};

class TMoveStatistics {
public:
    std::vector<TMoveStatisticsEntry> m_vEntries;
    TChessProblem* m_pProblem = nullptr;
    uint8_t m_bUnique = 0; // a move already listed is not listed again

    // Chooses the defence that deserves to be shown first and marks it in the problem.
    void SelectBestDefence();
};

// The tags of every problem read since start-up.
extern std::set<std::wstring> g_setAllTags;

