// What a problem keeps only while it is solved or analysed: its registers, the engine's control
// words and the passes' bookkeeping. A read collection holds many problems that are never
// solved, so the problem makes this block on its first use (TChessProblem::Solving).
#pragma once

#include "board/chessboard.h"
#include "board/field_sets.h"
#include "board/locks.h"
#include "platform/critical_section.h"
#include "problems/king_region.h"
#include "problems/move_map.h"
#include "problems/sort_indication.h"
#include "temporary_register/temporary_register.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TChessProblem;

// The 64 fields of a position as an ordered key.
struct TFields64 {
    uint8_t m_cFields[64];
    friend bool operator<(const TFields64& a, const TFields64& b);
};

// The material of a task's start position (kings among the figures).
struct TStartMaterial {
    uint8_t m_cFigures, m_cPawns, m_cWhiteFigures, m_cWhitePawns, m_cBlackFigures, m_cBlackPawns;
    uint8_t m_cMen, m_cWhiteMen, m_cBlackMen;
};

// A position known to be mate within a length.
struct TKnownMate {
    TFields64 m_Fields;
    uint16_t m_shLength;
    friend bool operator<(const TKnownMate& a, const TKnownMate& b);
};

// The special-heuristic settings under which the first solution of a root was found.
struct THeuristicsSnapshot {
    uint8_t m_cFields[64];
    int8_t m_cKind; // 0 empty, 1 a normal solve, -1 a solve from the shown position
    uint32_t m_nSpecialHeuristics;
    uint32_t m_nHeuristicParams;
    uint8_t m_bDontLetBlackKingMove;
    uint8_t m_bDontLetBlackKingMoveExceptions;
    uint8_t m_bAssertBlackKingSurroundedStrict;
    int8_t m_cKeepKingNearCornerMax;
    uint8_t m_cBlockedFigureCount;
    uint8_t m_cBlockedFigureFields[8];
    uint8_t m_cBlockedFigureRootFields[8];
    uint8_t m_bBlockedFiguresInclPawns;
    uint8_t m_bBlockedFiguresAtRoot;
    uint8_t m_cKeyWhiteFigureField;
    uint8_t m_cKeyLine;
    int16_t m_shKeyDiagonal;
    uint16_t m_shRelaxEdgeDeferCheck;
    uint16_t m_shRelaxEdgeDeferMoves;
    uint16_t m_shSaveQueenDeferPly; // the save-queen rule's deferred check: where it falls due
    uint8_t m_bSaveQueenLostRook;   // and whether a rook's loss armed it
    uint8_t m_cRelaxEdgeOnCapturedFigures;
    uint8_t m_bRelaxEdgeOnAdvancedPawn;
    uint8_t m_bRelaxOnlyExtEdge;
    uint8_t m_bSkipDeferCheckIfBalanceChangeImpossible;
    uint8_t m_bAutoRelaxEdgeHeuristics;
    uint8_t m_bEdgeInclCorner;
    uint8_t m_cDontLoseAnyFiguresPawns;
    uint8_t m_bCaptureKnightProbe;
    uint8_t m_bLetRelaxHeuristics;
    uint8_t m_bEnableHeuristicsFallback;
    uint8_t m_bRunPassWithoutHeuristics;
    uint8_t m_bApplyDLFUDynamically;
    uint8_t m_bDontLetPromotedMoveStrict;
    uint8_t m_cFindForcedMateKind;
    uint8_t m_cFindForcedMateRelaxations;
    uint8_t m_cFindForcedMateKindSet;
    uint8_t m_bFFMAddCapturesNearBlackKing;
    int8_t m_cFFMWithOtherHeuristics;
    uint8_t m_bFFMCustom;
    uint8_t m_bFFMPreliminaryEdgePass;
    uint32_t m_nSavedSpecialHeuristics; // the bits the relaxation falls back to
    uint8_t m_cUnblockableBlackFigures; // found at the root; the search reads it, no pass start sets it
    uint8_t m_cMainDiagonalBlackFigureField;
    uint8_t m_cKeyPinnedFigureField;
    // The selection's flags that enter the key: a key recomputed after a restore stays the same.
    uint8_t m_bExtEdgeStrict;
    uint8_t m_bSaveQueenDeferCheck;
};


struct TProblemSolvingState {
    explicit TProblemSolvingState(TChessProblem* problem);
    TProblemSolvingState(const TProblemSolvingState&) = delete;
    TProblemSolvingState& operator=(const TProblemSolvingState&) = delete;

    // Engine control, on a cache line of its own: every search node polls it.
    alignas(64) std::atomic<uint8_t> m_cSchedulerLock{0};
    // The engine state and the thread it is addressed to as one word (PackEngineState, state in
    // the low byte, thread number in the high half), so that a poller reads the pair at once and
    // never acts on a new state with an old thread. Read without the lock (relaxed loads);
    // written under the lock.
    std::atomic<uint64_t> m_nSchedulerStateAndThread{0};
    // The pair a skip request saved, restored once the request has been served.
    std::atomic<uint64_t> m_nNextSchedulerStateAndThread{0};
    std::atomic<uint16_t> m_shSchedulerPly{0};
    std::atomic<uint8_t> m_cSchedulerReorder{0};
    // Answers whether the user's pause of all threads holds (the solving layer's record, which
    // a resume clears before it writes SCHEDULER_RUN); null where nobody can pause. A fan-out
    // that stopped its workers over a pending pause asks it before giving the pause back: the
    // fields alone cannot tell the user's resume from the SCHEDULER_RUN a worker leaves behind.
    std::atomic<bool (*)(const TChessProblem&)> m_pfnIsPauseRequested{nullptr};
    // The node counters, on their own line: threads add to them only now and then (their own
    // counts are kept on their contexts, TSearchControl::m_nNodeCount).
    alignas(64) std::atomic<uint64_t> m_nNodeCount{0};
    std::atomic<uint64_t> m_nNodeCount2{0};
    // Root moves a FindForcedMate root loop decided: solve_file --ffm-count shows it, the corpus
    // keeps a part that must run the template.
    std::atomic<uint64_t> m_nFindMateRootFFMCalls{0};

    alignas(64) CCriticalSection m_csProblem;
    TChessboardRegister<bool> m_SolvedProblemsRegister;
    TAggregatedTemporaryChessboardRegister m_TemporaryRegister;
    TKingRegionCache m_KingRegionCache;

    std::vector<TMove> m_vDefenceMoves;
    std::vector<bool> m_vDefenceMoveMarks;
    std::map<uint32_t, int64_t> m_mapDefenceNodeCounts; // keyed by the move's four bytes
    TUniqueMoveVector<TMove> m_vPassMoves; // solutions of the running pass
    std::set<TMove, MoveIdentityLess> m_setMoves;
    // Root moves (from = to: the pass) after which Black is in zugzwang, each with the position
    // after it and the fields marked for it: filled by a pass's root analysis or the heuristics
    // dialog, read by the selection and the searches of the pass.
    std::unique_ptr<TMoveMap> m_pMoveMap;
    TSortIndicationMap m_mapActiveSortIndications;
    // The main-line move from each field (figure code, 0 none; to field), read at nodes of the
    // main line, and the black king's field it holds for (255 any).
    uint8_t m_cMainLineFigure[64] = {};
    int8_t m_cMainLineTo[64] = {};
    uint8_t m_cMainLineBlackKingField = 0xFF;
    std::vector<TMove> m_PreferredSecondMoves; // tried first at the second White move under SH_SEASNAKE
    // The White figures the sea-snake pattern ties to guard duties: the figure's field at the
    // start of the line, and the fields it controls together with a mobile black figure.
    std::map<uint8_t, std::map<uint8_t, TSmallFieldSet>> m_mapSeaSnakeTiedFigures;

    TStartMaterial m_cStartMaterial{};
    std::set<TKnownMate> m_setKnownMates;
    // Positions (Black to move after the first Black reply) that transpose into the root's lines.
    std::set<TFields64> m_RootTranspositions;
    THeuristicsSnapshot m_SolutionHeuristics{};
    // Heuristics key (SH bits low, parameters key high) -> 64 fields -> nodes searched.
    std::map<uint64_t, std::map<TFields64, uint64_t>> m_mapAnalysedPositions;
    CCriticalSection m_csAnalysedPositions{2000};
    // The relaxation keys (SH bits, parameters) already counted in m_nPassCount; guarded by
    // m_csProblem.
    std::set<std::pair<uint32_t, uint32_t>> m_setPassHeuristicsKeys;
    // Uses of each heuristics key (SH bits + parameters << 32) by the pass workers.
    std::map<uint64_t, uint32_t> m_mapHeuristicsKeyUses;
    CSharedSpinLock m_lockHeuristicsKeyUses;

    // When the pass drivers began the passes of the solve, and when each relaxation number
    // (1..16) was first reached; an entry older than m_nSolveStartTick is one of an earlier solve.
    // The entries are written under g_nRelaxationTickLock.
    uint64_t m_nPassDriverStartTick = 0;
    uint64_t m_nRelaxationTicks[16] = {};
    TUniqueMoveVector<TMove> m_vLastSolutions;
    // Why the last solve's result could not be stored in its solved-problem file; empty when
    // it was, or when nothing was to be stored.
    std::string m_sResultSaveError;
};
