// The problem record: one chess problem of a collection, with its stipulation, positions,
// header options, annotations and the state the engine keeps per problem while solving it.
#pragma once

#include "board/chessboard.h"
#include "board/field_sets.h"
#include "platform/critical_section.h"
#include "problems/move_map.h"
#include "problems/sort_indication.h"
#include "problems/variant.h"
#include "temporary_register/temporary_register.h"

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
constexpr uint8_t BOARD_FLAGS_SOLVING_ROOT = 5;

constexpr int32_t THREAD_PRIORITY_BELOW_NORMAL_VALUE = -1;

class TChessProblem;

// Callbacks the solving front end installs.
using TSolutionsTextCallback = void (*)(uint32_t move, const char* text, uint32_t problemNumber,
                                        const std::wstring& description);
using THeuristicsDialogCallback = int (*)(TChessboard* board, uint8_t moveCount, TMove* rootMoves);
using TProgressCallback = void (*)(TChessProblem* problem);
using TBoardFollowerCallback = void (*)(const TChessboard* board);

class TChessProblem {
public:
    uint8_t m_cProblemType = PROBLEM_MATE;
    uint32_t m_nNumber = 0;
    uint16_t m_shPlies = 3; // #n: 2n-1, s#n: 2n+1, no stipulation: 255
    TChessboard* m_pStartChessboard = nullptr; // owned; its m_pProblem points back here
    TChessboard* m_pCurrentChessboard = nullptr;
    uint8_t m_cInitialThreads = 1;
    uint8_t m_cMultithreadingLevels = 1;
    uint8_t m_cThreads = 1;
    TUniqueMoveVector<TMove> m_vAnswer;
    TUniqueMoveVector<TMove> m_vExpectedSortWhiteMoves;
    uint8_t m_bMirrored = 0;
    uint8_t m_bMirrorPass = 0;
    uint16_t m_shOptions = 0;
    uint8_t m_cThreadsOption = 0xFF; // THREADS a^b; 0xFF = not given
    uint8_t m_cThreadsOption2 = 0xFF;
    int16_t m_shSchedulerLevelsOption = -1;
    int16_t m_shLichessLevelsOption = -1;
    int32_t m_nGlobRegMB = -1;
    uint8_t m_bStopRelaxHeuristicsOnFirstSolution = 0;
    std::wstring m_sDescription;
    std::vector<TMove> m_vDefenceMoves;
    std::vector<bool> m_vDefenceMoveMarks;
    std::map<uint32_t, int64_t> m_mapDefenceNodeCounts; // keyed by the move's four bytes
    uint16_t m_shGuiCheckDepth = 1;
    std::vector<uint32_t> m_vPassMoves;
    FILE* m_pLogFile = nullptr;
    std::map<uint32_t, std::string> m_mapHeuristicOptions; // one SH_ bit -> parameters or "OFF"
    std::set<std::string> m_setRequires;
    std::set<std::string> m_setAllSolutionsRequires;
    uint8_t m_bCandidateEvaluationMark = 0;
    std::atomic<int64_t> m_nProgressDone{0};
    uint64_t m_nProgressTotal = 0;
    uint8_t m_cProgressFactor = 1;
    std::atomic<float> m_fProgressPercent{0.0f};
    CCriticalSection m_csProblem;
    TVariantMap m_mapVariants;

    // Engine control.
    std::atomic<uint8_t> m_cSchedulerLock{0};
    // Read by every search thread without the lock (relaxed loads); written under the lock.
    std::atomic<uint8_t> m_cSchedulerState{0};
    std::atomic<int16_t> m_shSchedulerThread{0};
    std::atomic<uint8_t> m_cNextSchedulerState{0};
    std::atomic<int16_t> m_shNextSchedulerThread{0};
    std::atomic<uint16_t> m_shSchedulerPly{0};
    std::atomic<uint8_t> m_cSchedulerReorder{0};
    std::atomic<uint64_t> m_nNodeCount{0};
    std::atomic<uint64_t> m_nNodeCount2{0};

    uint8_t m_cBoardFlags = BOARD_FLAGS_PLAIN;
    uint8_t m_cKeyLine = 255;
    int16_t m_shKeyDiagonal = -1;
    TChessboardRegister<bool> m_SolvedProblemsRegister;
    TAggregatedTemporaryChessboardRegister m_TemporaryRegister;
    int32_t m_nThreadPriority = THREAD_PRIORITY_BELOW_NORMAL_VALUE;
    uint8_t m_bSafeMode = 0;
    uint8_t m_cSchedulerLevels = 0;
    uint8_t m_bCustomScheduler = 0;
    uint8_t m_bBlackDefenceRunning = 0;
    uint8_t m_bSolvingFromPosition = 0;
    uint8_t m_bFreezeProgress = 0;
    int16_t m_shSolvePlies = 3;
    uint8_t m_bUseMainVariantAsSortIndications = 0;
    std::set<TMove, MoveIdentityLess> m_setMoves;
    std::set<std::wstring> m_setTags;
    std::unique_ptr<TMoveMap> m_pMoveMap;
    TSortIndicationMap m_mapSortIndications;
    TSortIndicationMap m_mapActiveSortIndications;
    TSolutionsTextCallback m_pfnSolutionsText = nullptr;
    THeuristicsDialogCallback m_pfnHeuristicsDialog = nullptr;
    TProgressCallback m_pfnProgress = nullptr;
    TBoardFollowerCallback m_pfnBoardFollower = nullptr;

    // Mate search.
    uint8_t m_bSchedulingDisabled = 0;  // set by the candidate evaluation: no scheduler levels
    uint8_t m_cStartBlackQueens = 0;    // black queens when the task started
    std::vector<TMove> m_PreferredSecondMoves; // tried first at the second White move under SH_SEASNAKE

    TChessProblem();
    // A throw-away copy for a trial pass (see CopyFrom).
    TChessProblem(const TChessProblem& source);
    TChessProblem& operator=(const TChessProblem&) = delete;
    ~TChessProblem();

    uint32_t GetNumber() const { return m_nNumber; }
    uint8_t GetProblemType() const { return m_cProblemType; }
    uint16_t GetOptions() const { return m_shOptions; }
    TChessboard* GetStartChessboard() const { return m_pStartChessboard; }
    TChessboard* GetCurrentChessboard() const { return m_pCurrentChessboard; }
    std::wstring& GetDescription() { return m_sDescription; }
    uint8_t GetThreadCount() const { return m_cThreads; }

    void SetProblemType(uint8_t type);
    void SetMateMoves(int moves);
    void SetSelfmateMoves(int moves);
    // "#n" or "s#n"; empty without a stipulation; throws a narrow text for other types.
    std::wstring GetStipulationText() const;

    void ClearPassMoves() { m_vPassMoves.clear(); }
    void AdvanceProgress();
    void SetCandidateEvaluationMark() { m_bCandidateEvaluationMark = 1; }

    void MarkDefenceMove(TMove move, bool bMark);
    bool RemoveMarkedDefenceMove(TMove move);
    void ClearDefenceMoves() { m_vDefenceMoves.clear(); }

private:
    void CopyFrom(const TChessProblem& source);
    void DeleteStartChessboard();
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

// A move as the 32-bit key of the defence node counts.
uint32_t MoveKey(const TMove& move);
