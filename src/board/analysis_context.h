// The per-thread analysis context: the stack of 600 boards every move of a search is made in,
// and the search data the search subsystems keep per thread.
#pragma once

#include "board/field_sets.h"
#include "board/figures.h"
#include "board/sea_snake_records.h"
#include "platform/critical_section.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

constexpr int POSITION_STACK_SLOTS = 600;
constexpr int SPARE_BOARD_SLOTS = 13;
constexpr uint16_t NO_SPARE_SLOT = 0xFFFF;
constexpr uint8_t NO_MOVE_UNDER_ANALYSIS = 0xFF;
// m_shBlockBlackPawnsLevel when no ply has Black's pawn moves refused.
constexpr uint16_t BLACK_PAWN_BLOCK_OFF = 0xFFFF;

class TAnalysisContext;
class TChessboard;
class TSchedulerLevel;

// A record of the search subsystems' result vector; opaque to the board code.
struct TSearchRecord {
    uint64_t m_nData[2];
};

// The pass drivers' vectors that the progress display reads.
using TPassData = std::vector<TMove>;

// The queen-against-interposed-rook pattern (search/probes/queen_versus_rook.cpp; 255 in a
// field entry: none).
struct TQueenRookTriangle {
    uint8_t m_cMirrorField;      // the king mirrored through the queen; 255 when the pattern does not hold
    uint8_t m_cCheckFieldOnFile; // (king's file, mirror's rank)
    uint8_t m_cCheckFieldOnRank; // (mirror's file, king's rank)
    uint8_t m_cQueenField;
    uint8_t m_cRookField;
    uint8_t m_cCorner1; // (king's file, rook's rank)
    uint8_t m_cCorner2; // (rook's file, king's rank)
    uint8_t m_cSpare;
    uint8_t m_cFields[64]; // the board's fields, copied by the callers
    uint8_t m_cFlags[2];
};

// The plain part of the search data: copied bytewise as a unit. The per-ply tables and the
// thread number are read by the progress display while the search writes them: access them
// across threads with RelaxedLoad / RelaxedStore.
// It starts with the sea-snake record of SH_SEASNAKE, so that the record's first four bytes are
// the heuristic's parameter fields m_cSeaSnakePendulumField2 ... m_cSeaSnakeTurnBackField.
struct TAnalysisContextPlainData : TSeaSnakeRecord {
    TSeaSnakeRecord& SeaSnakeRecord() { return *this; }
    const TSeaSnakeRecord& SeaSnakeRecord() const { return *this; }

    // ---- Position stack, thread and pass bookkeeping (board/, search/) ----
    TChessboard* m_pOwnerBoard;
    TChessboard* m_pRootBoard;
    // 32 bits, never wrapping. Scheduler workers share their node thread's number (its stops reach
    // them) and so never split; every other live thread of a solve has a number of its own.
    int32_t m_nThreadNumber;
    uint8_t m_cPlyMoveIndex[POSITION_STACK_SLOTS];
    uint8_t m_cPlyMoveCount[POSITION_STACK_SLOTS];
    TMove* m_pPlyMoveList[POSITION_STACK_SLOTS];
    TPassData* m_pPassData[3];
    int16_t m_shSchedulerNodePlies;
    FILE* m_pMovesLog;
    uint16_t m_shSpareSlot; // NO_SPARE_SLOT, or the spare slot used for boards with at most this many plies left
    uint16_t m_shRepetitionPlies[POSITION_STACK_SLOTS];

    // ---- Special-heuristic parameters the board core reads (heuristics/, board/) ----
    uint8_t m_cBlockedFigureCount;

    // ---- FindForcedMate settings (search/) ----
    uint8_t m_cFindForcedMateKind;
    uint8_t m_bFFMAddCapturesNearBlackKing;
    int8_t m_cFFMWithOtherHeuristics;
    uint8_t m_cMainDiagonalBlackFigureField;

    // ---- The sea snake (analysis/sea_snake/, search/probes/sea_snake_moves.cpp; the record is
    // the base above) ----
    TSmallFieldSet m_SeaSnakeMobileFigures; // the black figures the pattern leaves mobile
    uint8_t m_cSeaSnakePendulumFigure; // figure code
    int8_t m_cSeaSnakeProbeKind;       // the third number of the sea-snake parameter text
    uint8_t m_cSeaSnakeFieldTable[64];
    TFieldSet m_SeaSnakeFixedFigures; // black figures every move of which is punished
    TSeaSnakeRegion m_SeaSnakeRegion;   // the region of the pattern found, with its route
    uint8_t m_bSeaSnakePawnRouteAccepted; // listed black pawns do not force the tempo path
    uint8_t m_bSeaSnakeNotFound;    // a pattern candidate failed late
    uint8_t m_bSeaSnakeUserPattern; // the record was given by the user: only complete it
    uint8_t m_cSeaSnakeLevel;       // the rating of the pattern's fixed figures
    TSmallFieldSet m_cBishopWallPawns;  // black pawns that wall in a black bishop
    TSmallFieldSet m_SeaSnakeIdlePawns; // White pawns the pattern leaves idle
    // Sea-snake data read by the move generator and its pawn, tempo and pendulum tests; filled
    // by the pattern finder and the root's preliminary analysis (empty: no restriction). The
    // black figures those tests leave out when they count attackers and mobility are the
    // pattern's fixed figures (m_SeaSnakeFixedFigures).
    TSmallFieldSet m_SeaSnakeFixedWhiteFields;  // white figures that keep their posts (no captures)
    TSmallFieldSet m_SeaSnakePawnRootFields;    // root fields of the pattern's white pawns
    TSmallFieldSet m_SeaSnakeNoAdvanceFields;   // fields a white pawn must not advance to
    TSmallFieldSet m_SeaSnakeKeyBlackPawnFields; // black pawns a white pawn capture must not draw away
    TSmallFieldSet m_SeaSnakeForcedCaptureFields; // a black figure leaving one of these is taken
    int8_t m_cSeaSnakeTempoPawnCount;
    uint8_t m_cSeaSnakeTempoPawnFields[8];
    // Per line (dynamic): white pawns that became runners, a pendulum check seen by the pawn
    // tests, and the king target chosen at each White node (index plies left / 2).
    TSmallFieldSet m_SeaSnakeRunnerFields;
    uint8_t m_bSeaSnakePendulumCheckSeen;
    uint8_t m_cSeaSnakeKingTargets[POSITION_STACK_SLOTS / 2 + 2];

    // ---- Special-heuristic parameters and the captured-figure records (heuristics/, board/) ----
    uint8_t m_bUseBoardBlockedFigures;
    uint8_t m_cBlockedFigureFields[8];
    uint8_t m_cMovedBlockedFigureIndex; // the listed blocked figure that made the last move (doubt test)
    uint8_t m_cBlockedFigureKeyFields[8];
    uint8_t m_bBlockedFiguresIncludePawns;
    uint8_t m_bBlockedFiguresSetAtRoot;
    uint16_t m_shBlockedListPlies; // plies left where the list was switched on below the root
    TMove m_FoundMove; // the White move a storing probe found; read right after the call
    uint8_t m_bApplyDLFUDynamically;
    uint8_t m_cKeyField;
    uint8_t m_cKeyWhiteFigureField; // 0xFF none
    uint8_t m_bDontLetBlackKingMove;
    uint8_t m_bDontLetBlackKingMoveExceptions;
    uint8_t m_bEdgeInclCorner;
    uint8_t m_bExtEdgeStrict;
    uint8_t m_cRelaxEdgeOnCapturedFigures;
    uint8_t m_bAssertBlackKingSurroundedStrict;
    uint8_t m_cZugzwangTriangleFields[5];
    uint8_t m_bSaveQueenDeferCheck; // SH_SAVEQUEEN/ROOK may arm a deferred check instead of cutting at once
    uint8_t m_cDontLoseAnyFiguresPawns;
    uint8_t m_bCaptureKnightProbe;
    int8_t m_cKeepKingNearCornerMax;
    uint8_t m_bFFMCustom;
    uint8_t m_bFFMPreliminaryEdgePass;
    uint8_t m_cSingleQueenMateFieldIndex;
    uint8_t m_bAutoRelaxEdgeHeuristics;
    uint8_t m_cUnblockableBlackFigures;
    uint8_t m_cBlackHeavyFiguresAtPassStart;
    uint8_t m_bKeepEdgeHeuristicsOnQueenPromotion;
    uint8_t m_bRootPromotionThreat; // the pass's root: White can promote a pawn safely
    uint8_t m_bSaveBishopToo; // with no white queen, a white bishop counts like a major figure
    int8_t m_cRootUnblockedBlackFigureCount; // black figures not found blockable at the root; -1 not counted
    // One-colour mode 3: the pawns that wall the separated black bishop in (White may not land
    // there, nor go on once Black has moved one) and the bishop's closed region (White may not
    // land in it or pass through it); filled by the selection by material.
    TSmallFieldSet m_OneColorForbiddenFields;
    TFieldSet m_OneColorBarrierFields;
    TFieldSet m_SingleQueenMateWhiteFields;
    TFieldSet m_SingleQueenMateBlackPawnFields;
    // Search state: the captured-figure records, indexed [CAPTURED_WHITE or CAPTURED_BLACK]
    // [slot]; TChessboard::m_cCaptures counts the slots in use.
    uint8_t m_cCapturedFigures[2][3];
    uint8_t m_cCaptureFields[2][3];
    uint8_t m_cQuickerMateNesting;
    uint16_t m_shQuickerMateAdditionalMoves;
    int16_t m_shQuickerMateMovesCut; // moves the running quicker-mate searches cut from the budget

    // ---- Black moves (board/make_black_move.cpp) ----
    uint16_t m_shBlockBlackPawnsLevel;   // SH_USEBLOCKBLACKPAWNSLEVEL: no black pawn moves at these plies left
    uint8_t m_bPromotedFigureCaptured;   // cleared by every black promotion
    uint8_t m_bKeyWhiteFigureIsRook;     // SH_KEYWHITEFIGURE: the key figure guards lines, else diagonals
    uint8_t m_bKeyWhiteFigureProbeActive; // held while the key-figure probe makes Black moves itself
    uint8_t m_bQuickerMateProbe;
    // SH_SAVEQUEEN/ROOK: the plies left at which an armed deferred check falls due; 0 arms one
    // without a due ply.
    uint16_t m_shSaveQueenDeferPly;
    uint16_t m_shRelaxEdgeDeferCheck;
    uint16_t m_shRelaxEdgeDeferPlies;    // plies left when a flagged king move left the edge

    // ---- Mate search: scheduler, probes in progress, pass-start state (search/) ----
    // Written by the thread's scheduler level: 0 run, 1 suspended, 2 or more stop; the stop
    // count rises with each stop. While either shows a stop nothing is stored.
    uint8_t m_cSchedulerPause;
    uint8_t m_cSchedulerStopCount;
    uint8_t m_cThreadsPerLevel;
    TMove m_RootMove;     // the root move the thread's pass task analyses
    TMove m_PassRootMove; // the root move copied by the pass roots and workers
    // Quicker-mate probes (zero while none runs).
    TChessboard* m_pQuickerMateRoot;
    uint16_t m_shQuickerMateRootPlies;
    uint8_t m_bQuickerMateAdditionalMovesUsed;
    uint8_t m_bLimitQuickerMateAdditionalMoves;
    uint8_t m_cUncountedNesting; // positions searched while non-zero stay out of the node counter
    // What runs on the thread: each routine raises its counter and restores it on every way out.
    uint8_t m_cHeuristicTestNesting; // heuristic doubt tests: nothing is logged meanwhile
    uint8_t m_cCandidateEvaluationBase;
    uint8_t m_cEdgeHeuristicFirstNesting;
    uint8_t m_bQueenTriangleSearchActive;
    uint8_t m_bQueenTriangleMoveOrdering;
    TMove m_ZugzwangTriangleMateMove;
    int8_t m_cQueenVersusRookQueenField; // negative = none
    uint16_t m_shQueenVersusRookPlies;
    // A move list handed to the next FindMate node (2: dealt by a split, no store at that node).
    uint8_t m_cPresetMovesFlag;
    // Set by a FindMateFFM node that answered mate with a mate proven only within its plies
    // left, not within its move budget (a reply mated by the capture fallback's full search):
    // the node above stores its own mate under its plies left then, never under its budget.
    uint8_t m_bFFMMateBeyondBudget;
    uint8_t m_cPresetMoveCount;
    TMove* m_pPresetMoves;
    uint8_t m_bPromotionShortcut;
    uint8_t m_bStoppedForFinishedRootMove;
    uint64_t m_nLastProgressTick;
    // Positions this thread searched that are not yet added to the problem's m_nNodeCount: the
    // thread adds them now and then and when its outermost FindMate returns, so that the nodes
    // do not all write one shared counter (AddNodeToCount, FlushNodeCount).
    uint64_t m_nNodeCount;
    uint16_t m_shFindMateNesting; // FindMate calls running on this thread
    // Plies left at the root of Black's defence analysis: its root defence step reports every
    // refutation there (written by the thread that runs the analysis).
    uint16_t m_shDefenceRootPlies;
    uint8_t m_bEnableHeuristicsFallback;
    uint8_t m_bDLFUFallback;
    uint8_t m_bDontLetPromotedMoveStrict;
    uint16_t m_shReplyAnalysisDepthBound;
    int32_t m_nDoubtfulReason;
    // The multithreaded pass driver's per-root-move byte lists.
    uint8_t* m_pRootTaskOpen;
    uint8_t* m_pRootTaskWorkers;
    uint8_t* m_pRootTaskLevel;
    // Pass-start state of the heuristic selection, relaxation and drivers.
    uint8_t m_cBlockedFigureCountBeforeRelease; // the blocked-figure count before the relaxation first shortened the list
    // Blocked rooks that a marked black figure covers: the relaxation releases them first.
    TSmallFieldSet m_ReleasedBlockedFigures;
    uint8_t m_bDLFUAppliedDynamically;
    uint8_t m_bBlockableFiguresFound;
    uint8_t m_cBlockableBlackFigures;       // black figures found blockable at the root
    uint8_t m_bBlockedFiguresAutoSelected;  // the engine filled the blocked list; it may be shortened
    uint8_t m_bRelaxAllowed[3];
    uint8_t m_cBlockedMinorFigureCount;
    uint8_t m_cUnblockedBlackFigureCounts[5]; // black queens, rooks, bishops, knights the finder did not find blockable
    uint8_t m_cStartWhiteHeavyFigures;
    uint8_t m_cStartWhiteMinorFigures;
    uint8_t m_cBlockableFieldCount;
    uint8_t m_cWhiteKnightTestFigures;
    uint8_t m_bMaterialSelectionFlag;
    uint8_t m_cMaterialSelectionValue;
    uint8_t m_bRelaxOnlyExtEdge;
    uint8_t m_bRelaxEdgeOnAdvancedPawn;
    uint8_t m_bSkipDeferCheckIfBalanceChangeImpossible;
    uint8_t m_cKeyPinnedFigureField;
    uint8_t m_cRelaxationMarks[2];
    uint8_t m_bWhiteQueenEndangered;
    uint8_t m_bQueenTestOff;
    uint8_t m_bPrepareRootOnly;
    uint8_t m_bBlockedFieldSetValid;
    uint8_t m_bSaveQueenLostRook; // the loss that armed the deferred check was a rook
    uint8_t m_cDontLoseAnyFiguresSlack;
    uint8_t m_bEvaluationKeyMark; // 1 while the root quick-mate probe runs; enters the heuristic key
    uint8_t m_bCaptureKnightMark; // set: the candidate evaluation leaves out its root quick-mate probe
    uint8_t m_bDetectSeaSnake;
    uint8_t m_bSeaSnakeFieldsGiven;
    uint8_t m_bSeaSnakeFromStart; // the user asked for the sea snake with no "only after" moves
    uint8_t m_bLetRelaxHeuristics;
    uint8_t m_bRunPassWithoutHeuristics;
    TAnalysisContext* m_pParentSearchData;
    TChessboard* m_pParentBoards;
    uint8_t m_bSchedulerObserver;
    uint8_t m_bSchedulerOff;
    uint8_t m_cRelaxationCount;
    uint8_t m_bBlockableFiguresAtRoot;
    uint8_t m_cSingleQueenMateFields[4];
    // 0: the mating fields are known; 1: the search determines them at the first node whose
    // black pawns are all blocked (one call covers every field); 255: no single-queen position.
    uint8_t m_bSingleQueenMateOneRound;
    uint8_t m_cSingleQueenMateVariant;
    uint8_t m_cSingleQueenMateMark;
    uint8_t m_cFindForcedMateRelaxations;
    uint8_t m_cFindForcedMateKindSet; // the kind the selection installed; a custom set-up falls back to it
    // The relaxation between passes: the two-call exchanges it has pending, and what the
    // selection told it about the root.
    uint8_t m_bSwapDLFUAndKeyWhiteFigure;   // the next step runs one pass with SH_KEYWHITEFIGURE instead of SH_DONTLETFIGUREUNBLOCK
    uint8_t m_bRestoreDLFU;                 // the next step puts SH_DONTLETFIGUREUNBLOCK back
    uint8_t m_bDLFUDroppedWithFallback;     // the last step dropped SH_DONTLETFIGUREUNBLOCK under the fallback
    uint8_t m_bWhiteDominant;               // SH_DONTLETPROMOTEDQUEENMOVE was set for White's dominance
    uint8_t m_bBlackQueenCheckTwiceTentative; // SH_DONTLETBLACKQUEENCHECKTWICE was set on a doubtful probe
    uint8_t m_bEdgeSwapToSurroundedAllowed; // the strict edge heuristic may give way to SH_ASSERTBLACKKINGSURROUNDED
    uint8_t m_cRootMovableBlackFigures;     // movable black figures at the selection
    TSmallFieldSet m_SeaSnakeFields;        // the sea-snake pattern finder's fields for the move generator
    // Root analysis of the heuristic selection (reset for each pass by the selection).
    uint16_t m_shRootWhiteMaterial;
    uint16_t m_shRootWhitePawnsOn7th;
    uint32_t m_nPassSpecialHeuristics;
    // The set before the preliminary edge pass switched the edge heuristics; its relaxation
    // puts it back.
    uint32_t m_nSavedSpecialHeuristics;
    // The recursive win probes of the candidate evaluation: the field their decisive tests watch
    // (negative: the probes are off), the field whose figure's moves count as strong replies,
    // and the White move of the last success.
    int8_t m_cProbeTargetField;
    int8_t m_cProbeTrackedField;
    TMove m_ProbeFoundMove;
    uint8_t m_bSelectionMark;
    uint8_t m_bKeyWhiteFigureChecked;
    bool (*m_pfnSimpleSearchTest)(TChessboard* board);
    uint8_t m_bMovesLogEnabled; // the context may write a moves log
    // ---- Reply filter and candidate evaluation (filters/, candidates/) ----
    uint8_t m_bInFilterDefences;         // 1 while a reply filter runs on this thread
    TChessboard* m_pFilterDefencesBoard; // the node of the outermost filter call
    uint8_t m_cKeyWhiteFigurePinField;   // SH_KEYWHITEFIGURE: the pin field the filter found
    uint16_t m_shQuickMateProbeDepth;    // depth of the last quick mate probe at a node
    uint8_t m_cDeepeningNesting;         // SearchMateByDeepening calls running
    TChessboard* m_pDeepeningRoot;       // the board of the outermost of them
    uint8_t m_cEvaluationNesting;        // EvaluateCandidateMoves calls (and root preparations) running
    uint8_t m_bPreparingRoot;            // 1 while the root move list of a pass is prepared
    uint8_t m_bBlockedFiguresDynamic;    // the blocked figures in force were switched on by an evaluation
    uint8_t m_bReplyAnalysisPath;        // the running evaluation scores by the per-reply analysis
    uint8_t m_cEvaluatedMoveCount;       // the candidate list of the running evaluation
    TMove* m_pEvaluatedMoves;
    int8_t m_cFirstQueenField;           // the to field of White's first queen move the defence step recorded; -1 none
    uint8_t m_cFirstQueenFieldPawn;      // the lone undefended black pawn guarding that field; 0 none
    uint8_t m_cSecondBlockedFigureCount; // kept by the blockable-figure search beside the blocked count
    int16_t m_shReplySearchClass;        // plies within which a reply of the running analysis must be answered
    uint8_t m_bBlockingRelaxed;          // the relaxation dropped SH_DONTLETFIGUREUNBLOCK for this pass

    // ---- Solving pass and moves logger (search/) ----
    int32_t m_nMovesLogThread;           // the thread number m_pMovesLog was opened for
    uint8_t m_bMovesLogInherited;        // m_pMovesLog is the file of the context this one was cloned from
    uint8_t m_bRelaxSwapPending;
    uint8_t m_bNoThreadProposal;         // the pass never proposes a thread count

    // ---- Quick mate probe (search/probes/quick_mate_probe.cpp) ----
    uint16_t m_shProbeHorizon; // plies left at the horizon of the running quick mate probe
    uint16_t m_shQuickProbePlies; // the depth the root quick-mate probe searches, 0 none (progress display)

    // ---- Position analysis: flights, blocked figures, tracked pawns, king routes (analysis/) ----
    uint8_t m_cBlackKingFlightFields[8]; // written by ListBlackKingFlightFields, its count valid
    // Blocked black figures: the set-up's record and the root analysis's counts.
    uint8_t m_bBlockedPawnAtRoot;
    uint16_t m_shBlockedFiguresPliesLeft;
    TSmallFieldSet m_BlockedFigureCandidates;
    uint8_t m_bFurtherBlockedPawnMove; // further figures were chosen while a black pawn can move
    uint8_t m_cRootBlockedQueens;
    uint8_t m_cRootBlockedRooks;
    uint8_t m_cRootBlockedBishops;
    uint8_t m_cRootBlockedKnights;
    // The other listed black rooks and queens while a single-figure blocked trial runs.
    uint8_t m_cHiddenBlockedHeavyFigures;
    uint8_t m_cLastTrialDepth; // the depth of the last heuristic trial search
    // Written by the selection by material: the edge trial of a long task failed (White's
    // dominance and the engine-filled blocked list have their own fields above).
    uint8_t m_bEdgeTrialFailed;
    // The selection's black-pawn mobility test at pass start: several black pawns stay mobile
    // against a White bishop in a long task.
    uint8_t m_bMobileBlackPawns;
    // The sea-snake pattern was found without its second pendulum field.
    uint8_t m_bSeaSnakePartial;
    uint8_t m_cBlockableFigureCount;
    uint8_t m_cBlockableFigureFields[16];
    // Root fields of the white pawns the FindMate routines follow.
    uint8_t m_cTrackedPawnCount;
    uint8_t m_cTrackedPawnRootFields[8];
    // The leaf test of White's material search, set around the call that needs it.
    bool (*m_pMaterialLeafTest)(TChessboard* board);
    uint8_t m_cFFMCustomRelaxations; // relaxations allowed while m_bFFMCustom is set
    int16_t m_shBlackMaterialSum;    // Black's material at the pass start (Q 9, R 5, B 3, N 3, P 1)
    // Fields the white king's march must not use, filled by the candidate evaluation.
    uint8_t m_cMarchFields[64];
    uint8_t m_cMarchFieldCount;
    TQueenRookTriangle m_QueenRookTriangle;

    // ---- Single-queen mate fields, threat rating, mating moves (search/probes/, analysis/) ----
    uint8_t m_bSingleQueenMatePawnMode;     // SH_SINGLEQUEENMATE: black pawn moves count as king moves
    uint8_t m_cThreatenedWhiteFigureField;  // the single White queen or rook a threat rating found exposed; 255 none
    TMove m_MatingMove;                     // the last mating move FindMatingMove found

    // ---- Short mate searches and candidate figures (analysis/short_mates/, analysis/figures/) ----
    TMove m_QuickWinMove; // the first White move of the quick win the queen-ending probe found
    // The White figure (normally the queen) the small queen-against-rook searches follow; -1 none.
    int8_t m_cTrackedWhiteFigureField;
    // Initial fields of blocked figures marked by the root analysis.
    TSmallFieldSet m_MarkedFieldSet;

    // ---- Queen-triangle probe (search/probes/queen_triangle_probe.cpp) ----
    // Plies left at the node where the queen-triangle probe recorded the queen's field (in
    // m_cProbeTargetField, node flag NODE_FLAG_ZUGZWANG_QUEEN_FIELD).
    uint16_t m_shZugzwangQueenPlies;
};

// Rows of the captured-figure records: the losing side.
constexpr int CAPTURED_WHITE = 0;
constexpr int CAPTURED_BLACK = 1;

class TAnalysisContext : public TAnalysisContextPlainData {
public:
    TChessboard* m_pBoards = nullptr;      // POSITION_STACK_SLOTS slots, indexed by plies left
    TChessboard* m_pSpareBoards = nullptr; // SPARE_BOARD_SLOTS slots, right after the stack

    TUniqueMoveVector<TMove> m_vUniqueMoves;
    std::vector<TSeaSnakeRouteRecord> m_vSeaSnakeRoute; // the sea snake's king route of a walking White bishop
    // The scheduler levels open on this thread's line by the plies left of their nodes (a clone
    // inherits its parent's); guarded by m_csThreadLevels.
    std::map<uint16_t, TSchedulerLevel*> m_mapThreadLevels;
    CCriticalSection m_csThreadLevels;
    std::vector<TSearchRecord> m_vSearchRecords;

    // Builds the search data and a zero-filled stack for board; throws std::runtime_error
    // "Cannot allocate memory" when the stack cannot be had.
    explicit TAnalysisContext(TChessboard* board);
    TAnalysisContext(const TAnalysisContext&) = delete;
    TAnalysisContext& operator=(const TAnalysisContext&) = delete;
    ~TAnalysisContext();
    // Contexts come from a store of reused blocks (analysis_context.cpp).
    static void* operator new(size_t bytes);
    static void operator delete(void* block, size_t bytes);

    // A new context for newOwner with a copy of this stack (pointing to the clone) and of the
    // search data.
    TAnalysisContext* Clone(TChessboard* newOwner) const;

    void InitSearchData();
    void FreeSearchData();
    void AssignSearchData(const TAnalysisContext& source);
    // Fresh vectors, map and lock, then the source's search data; pass data duplicated,
    // the per-ply list pointers cleared.
    void CopySearchData(const TAnalysisContext& source);
    void ResetPlyTables();
    // The display's lists of the plies above plies left p forgotten (written without a lock: the
    // display only reads them).
    void ForgetPlyListsAbove(int p);
    // The parameters the heuristic selection chooses get their starting values: the edge and
    // king-move rules, the dynamic DLFU, the main diagonal's figure, FindForcedMate with other
    // heuristics, the edge trial and the blocked-figure choice. At the start of a selection
    // (bSelectionStart) also the save-queen and save-bishop rules, the blocked figures' pawn
    // and root marks and the single-queen mate round, which the start of a pass leaves alone.
    void ResetSelectionParameters(bool bSelectionStart);

    // The board whose destructor frees this context. Not part of the search data, so no
    // pass reset or search-data copy can ever hand the ownership to a stack slot.
    TChessboard* OwningBoard() const { return m_pOwningBoard; }

private:
    friend class TChessboard;
    TChessboard* m_pOwningBoard = nullptr;

    // The slots without their contents and the search data unset: for a clone, which copies
    // both over.
    struct TUnfilled {};
    TAnalysisContext(TChessboard* board, TUnfilled);
};

// Resets the per-pass state of a context's search data; without bKeepRoot it also forgets the
// owner and root boards.
void ResetAnalysisContextForPass(TAnalysisContext& context, bool bKeepRoot);
