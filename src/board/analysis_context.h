// The per-thread analysis context: the stack of 600 boards every move of a search is made in,
// and the search data the search subsystems keep per thread.
#pragma once

#include "board/field_sets.h"
#include "board/figures.h"
#include "board/sea_snake_records.h"
#include "platform/critical_section.h"
#include "platform/relaxed.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <type_traits>
#include <vector>

constexpr int POSITION_STACK_SLOTS = 600;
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

// The search data is a set of records, each owned by the subsystem its comment names, each with
// a Reset() for the pass start. What a pass keeps sits in the record's ...Kept base (mostly zero by
// default), what it resets in its ...Fresh base, whose default member values are the pass-start
// values; a field added to the ...Fresh base is reset with it. A reset assigns only the ...Fresh
// base (and the few fields a record's Reset() names): other threads read some kept fields while
// the owner resets (the progress display, m_Control.m_shQuickProbePlies), so a reset never
// writes them. Records stay trivially copyable: a clone is a plain copy.

// ---- Position stack, thread and pass bookkeeping, moves logger (search/; board/ reads the stack) ----
// Kept by the pass start: the repetition table (it starts at plies left 0: there is no entry
// below it to clear) and the moves log's thread and relaxation marks.
struct TPassBookkeepingKept {
    uint16_t m_shRepetitionPlies[POSITION_STACK_SLOTS]{};
    int32_t m_nMovesLogThread = 0;           // the thread number m_pMovesLog was opened for
    uint8_t m_bRelaxSwapPending = 0;
    uint8_t m_bNoThreadProposal = 0;         // the pass never proposes a thread count
};

struct TPassBookkeepingFresh {
    // 32 bits, never wrapping. Scheduler workers share their node thread's number (its stops reach
    // them) and so never split; every other live thread of a solve has a number of its own.
    int32_t m_shThreadNumber = 0;
    uint8_t m_cPlyMoveIndex[POSITION_STACK_SLOTS];
    // The lowest index of the ply's list whose move is not finished yet: the current one in a
    // loop that searches its moves one after another, lower at a node whose workers take them.
    uint8_t m_cFirstUnfinishedMove[POSITION_STACK_SLOTS];
    uint8_t m_cPlyMoveCount[POSITION_STACK_SLOTS]{};
    TMove* m_pPlyMoveList[POSITION_STACK_SLOTS]{};
    TPassData* m_pPassData[3]{};
    int16_t m_shSchedulerNodePlies = 0;
    FILE* m_pMovesLog = nullptr;
    uint8_t m_bMovesLogInherited = 0;        // m_pMovesLog is the file of the context this one was cloned from

    TPassBookkeepingFresh()
    {
        std::memset(m_cPlyMoveIndex, NO_MOVE_UNDER_ANALYSIS, sizeof(m_cPlyMoveIndex));
        std::memset(m_cFirstUnfinishedMove, NO_MOVE_UNDER_ANALYSIS, sizeof(m_cFirstUnfinishedMove));
    }

    // Written as the ply starts a move; the progress display reads both from another thread.
    void StartPlyMove(int p, uint8_t current, uint8_t firstUnfinished)
    {
        RelaxedStore(m_cFirstUnfinishedMove[p], firstUnfinished);
        RelaxedStore(m_cPlyMoveIndex[p], current);
    }
    void StartPlyMove(int p, uint8_t current) { StartPlyMove(p, current, current); }
};

struct TPassBookkeeping : TPassBookkeepingKept, TPassBookkeepingFresh {
    // Reset only without bKeepRoot.
    TChessboard* m_pOwnerBoard = nullptr;
    TChessboard* m_pRootBoard = nullptr;

    // Without bKeepRoot also the owner and root boards are forgotten. The pass roots close
    // their moves log themselves; here it is only forgotten.
    void Reset(bool bKeepRoot)
    {
        static_cast<TPassBookkeepingFresh&>(*this) = TPassBookkeepingFresh{};
        if (!bKeepRoot) {
            m_pOwnerBoard = nullptr;
            m_pRootBoard = nullptr;
        }
    }
};
static_assert(std::is_trivially_copyable_v<TPassBookkeepingKept>);
static_assert(std::is_trivially_copyable_v<TPassBookkeepingFresh>);
static_assert(std::is_trivially_copyable_v<TPassBookkeeping>);

// ---- Special-heuristic parameters and the captured-figure records (heuristics/; the board
// core reads them) ----
// Kept by the pass start: the blocked-figure lists, the single-queen fields, the captured-figure
// records, and what only the start of a selection resets (ResetSelectionParameters).
struct THeuristicParametersKept {
    uint8_t m_cBlockedFigureFields[8]{};
    uint8_t m_cBlockedFigureSlot = 0; // the listed blocked figure that made the last move (doubt test)
    uint8_t m_cBlockedFigureKeyFields[8]{};
    uint8_t m_bBlockedFiguresIncludePawns = 0;
    uint8_t m_bBlockedFiguresSetAtRoot = 0;
    uint16_t m_shBlockedListPlies = 0; // plies left where the list was switched on below the root
    TMove m_FoundMove{}; // the White move a storing probe found; read right after the call
    uint8_t m_cKeyField = 0;
    uint8_t m_cZugzwangTriangleFields[5]{};
    uint8_t m_bSaveQueenDeferCheck = 0; // SH_SAVEQUEEN/ROOK may arm a deferred check instead of cutting at once
    uint8_t m_bCaptureKnightProbe = 0;
    uint8_t m_bFFMCustom = 0;
    uint8_t m_cSingleQueenMateFieldIndex = 0;
    uint8_t m_cUnblockableBlackFigures = 0;
    uint8_t m_bKeepEdgeHeuristicsOnQueenPromotion = 0;
    uint8_t m_bSaveBishopToo = 0; // with no white queen, a white bishop counts like a major figure
    TFieldSet m_SingleQueenMateWhiteFields{};
    TFieldSet m_SingleQueenMateBlackPawnFields{};
    // Search state: the captured-figure records, indexed [CAPTURED_WHITE or CAPTURED_BLACK]
    // [slot]; TChessboard::m_cCaptures counts the slots in use.
    uint8_t m_cCapturedFigures[2][3]{};
    uint8_t m_cCaptureFields[2][3]{};
    // 0: the mating fields are known; 1: the search determines them at the first node whose
    // black pawns are all blocked (one call covers every field); 255: no single-queen position.
    // A context starts with none (InitSearchData): only the selection finds the pattern, and a
    // context made without one (the Black-to-move analysis) must not read data that no
    // selection has found for it.
    uint8_t m_bSingleQueenMateOneRound = 0xFF;
};

// The parameters the heuristic selection chooses, at their starting values: the edge and
// king-move rules, the dynamic DLFU, the main diagonal's figure, FindForcedMate with other
// heuristics, the edge trial and the blocked-figure choice.
struct THeuristicChoices {
    int8_t m_cFFMWithOtherHeuristics = -1;
    uint8_t m_cMainDiagonalBlackFigureField = NO_FIELD;
    uint8_t m_bApplyDLFUDynamically = 1;
    uint8_t m_bDontLetBlackKingMove = 1;
    uint8_t m_bDontLetBlackKingMoveExceptions = 0;
    uint8_t m_bEdgeInclCorner = 0;
    uint8_t m_bExtEdgeStrict = 0;
    uint8_t m_cRelaxEdgeOnCapturedFigures = 0;
    uint8_t m_bAssertBlackKingSurroundedStrict = 0;
    uint8_t m_cDontLoseAnyFiguresPawns = 0;
    int8_t m_cKeepKingNearCornerMax = 0;
    uint8_t m_bBlockedFiguresAutoSelected = 0;  // the engine filled the blocked list; it may be shortened
    uint8_t m_bRelaxEdgeOnAdvancedPawn = 0;
    uint8_t m_bWhiteDominant = 0;               // SH_DONTLETPROMOTEDQUEENMOVE was set for White's dominance
    uint8_t m_bBlackQueenCheckTwiceTentative = 0; // SH_DONTLETBLACKQUEENCHECKTWICE was set on a doubtful probe
    // Written by the selection by material: the edge trial of a long task failed (White's
    // dominance and the engine-filled blocked list have their own fields above).
    uint8_t m_bEdgeTrialFailed = 0;
};

static_assert(std::is_trivially_copyable_v<THeuristicChoices>);

// The pass start also gives the choices their starting values.
struct THeuristicParametersFresh : THeuristicChoices {
    uint8_t m_cBlockedFigureCount = 0;
    uint8_t m_bUseBoardBlockedFigures = 1;
    uint8_t m_cKeyWhiteFigureField = NO_FIELD; // 0xFF none
    uint8_t m_bFFMPreliminaryEdgePass = 0;
    uint8_t m_bAutoRelaxEdgeHeuristics = 1;
    uint8_t m_cRootBlackMajorCount = 0;
    uint8_t m_bRootPromotionThreat = 0; // the pass's root: White can promote a pawn safely
    int8_t m_cRootUnblockedBlackFigureCount = -1; // black figures not found blockable at the root; -1 not counted
    // One-colour mode 3: the pawns that wall the separated black bishop in (White may not land
    // there, nor go on once Black has moved one) and the bishop's closed region (White may not
    // land in it or pass through it); filled by the selection by material.
    TSmallFieldSet m_OneColorForbiddenFields{};
    TFieldSet m_OneColorBarrierFields{};
    uint8_t m_cQuickerMateNesting = 0;
    uint16_t m_shQuickerMateAdditionalMoves = 0;
    int16_t m_shQuickerMateMovesCut = 0; // moves the running quicker-mate searches cut from the budget
};

struct THeuristicParameters : THeuristicParametersKept, THeuristicParametersFresh {
    void Reset() { static_cast<THeuristicParametersFresh&>(*this) = THeuristicParametersFresh{}; }
    // The choices get their starting values; at the start of a selection (bSelectionStart)
    // also the save-queen and save-bishop rules, the blocked figures' pawn and root marks and
    // the single-queen mate round, which the start of a pass leaves alone.
    void ResetSelectionParameters(bool bSelectionStart)
    {
        static_cast<THeuristicChoices&>(*this) = THeuristicChoices{};
        if (!bSelectionStart)
            return;
        m_bSaveQueenDeferCheck = 1; // the save-queen verdict may be deferred
        m_bSaveBishopToo = 0;
        m_bBlockedFiguresIncludePawns = 0;
        m_bBlockedFiguresSetAtRoot = 0;
        m_bSingleQueenMateOneRound = 0xFF;
    }
};
static_assert(std::is_trivially_copyable_v<THeuristicParametersKept>);
static_assert(std::is_trivially_copyable_v<THeuristicParametersFresh>);
static_assert(std::is_trivially_copyable_v<THeuristicParameters>);

// ---- Black moves (board/make_black_move.cpp) ----
// Kept by the pass start: the promotion and probe marks.
struct TBlackMoveStateKept {
    uint8_t m_bPromotedFigureCaptured = 0;   // cleared by every black promotion
    uint8_t m_bKeyWhiteFigureProbeActive = 0; // held while the key-figure probe makes Black moves itself
    uint8_t m_bQuickerMateProbe = 0;
};

struct TBlackMoveStateFresh {
    uint16_t m_shBlockBlackPawnsLevel = BLACK_PAWN_BLOCK_OFF;   // SH_USEBLOCKBLACKPAWNSLEVEL: no black pawn moves at these plies left
    uint8_t m_bKeyWhiteFigureIsRook = 0;     // SH_KEYWHITEFIGURE: the key figure guards lines, else diagonals
    // SH_SAVEQUEEN/ROOK: the plies left at which an armed deferred check falls due; 0 arms one
    // without a due ply.
    uint16_t m_shSaveQueenDeferPly = 0;
    uint16_t m_shRelaxEdgeDeferCheck = 0;
    uint16_t m_shRelaxEdgeDeferMoves = 0;    // plies left when a flagged king move left the edge
};

struct TBlackMoveState : TBlackMoveStateKept, TBlackMoveStateFresh {
    void Reset() { static_cast<TBlackMoveStateFresh&>(*this) = TBlackMoveStateFresh{}; }
};
static_assert(std::is_trivially_copyable_v<TBlackMoveStateKept>);
static_assert(std::is_trivially_copyable_v<TBlackMoveStateFresh>);
static_assert(std::is_trivially_copyable_v<TBlackMoveState>);

// ---- The sea snake (analysis/sea_snake/, search/probes/sea_snake_moves.cpp; its pattern
// record is the base of TAnalysisContextPlainData) ----
// Kept by the pass start: the pattern and what the move generator's tests read of it.
struct TSeaSnakeStateKept {
    uint8_t m_cSeaSnakePendulumFigure = 0; // figure code
    int8_t m_cSeaSnakeAfterMoves = 0;      // moves before the pattern applies (0 from the start): the
                                           // third number of the sea-snake parameter text
    uint8_t m_cSeaSnakeFieldTable[64];
    TFieldSet m_SeaSnakeFixedFigures{}; // black figures every move of which is punished
    TSeaSnakeRegion m_SeaSnakeRegion{};   // the region of the pattern found, with its route
    uint8_t m_bSeaSnakePawnRouteAccepted = 0; // listed black pawns do not force the tempo path
    uint8_t m_bSeaSnakeNotFound = 0;    // a pattern candidate failed late
    uint8_t m_bSeaSnakeUserPattern = 0; // the record was given by the user: only complete it
    uint8_t m_cSeaSnakeLevel = 0;       // the rating of the pattern's fixed figures
    TSmallFieldSet m_cBishopWallPawns{};  // black pawns that wall in a black bishop
    TSmallFieldSet m_SeaSnakeIdlePawns{}; // White pawns the pattern leaves idle
    TSmallFieldSet m_SeaSnakePunishers{}; // White figures that punish the fixed figures' moves
    TSmallFieldSet m_SeaSnakeWalkDownPawns{}; // black pawns that walk down their file
    TSmallFieldSet m_SeaSnakePushFields{};    // the push fields of the fixed figures' rating
    // Sea-snake data read by the move generator and its pawn, tempo and pendulum tests; filled
    // by the pattern finder and the root's preliminary analysis (empty: no restriction). The
    // black figures those tests leave out when they count attackers and mobility are the
    // pattern's fixed figures (m_SeaSnakeFixedFigures).
    TSmallFieldSet m_SeaSnakeFixedWhiteFields{};  // white figures that keep their posts (no captures)
    TSmallFieldSet m_SeaSnakePawnRootFields{};    // root fields of the pattern's white pawns
    TSmallFieldSet m_SeaSnakeNoAdvanceFields{};   // fields a white pawn must not advance to
    TSmallFieldSet m_SeaSnakeKeyBlackPawnFields{}; // black pawns a white pawn capture must not draw away
    TSmallFieldSet m_SeaSnakeForcedCaptureFields{}; // a black figure leaving one of these is taken
    int8_t m_cSeaSnakeTempoPawnCount = 0;
    uint8_t m_cSeaSnakeTempoPawnFields[8]{};
    // Per line (dynamic): white pawns that became runners, a pendulum check seen by the pawn
    // tests, and the king target chosen at each White node (index plies left / 2).
    TSmallFieldSet m_SeaSnakeRunnerFields{};
    uint8_t m_bSeaSnakePendulumCheckSeen = 0;
    uint8_t m_cSeaSnakeKingTargets[POSITION_STACK_SLOTS / 2 + 2]{};

    TSeaSnakeStateKept() { std::memset(m_cSeaSnakeFieldTable, 0xFE, sizeof(m_cSeaSnakeFieldTable)); }
};

struct TSeaSnakeStateFresh {
    TSmallFieldSet m_SeaSnakeMobileFigures{}; // the black figures the pattern leaves mobile
};

struct TSeaSnakeState : TSeaSnakeStateKept, TSeaSnakeStateFresh {
    void Reset() { static_cast<TSeaSnakeStateFresh&>(*this) = TSeaSnakeStateFresh{}; }
};
static_assert(std::is_trivially_copyable_v<TSeaSnakeStateKept>);
static_assert(std::is_trivially_copyable_v<TSeaSnakeStateFresh>);
static_assert(std::is_trivially_copyable_v<TSeaSnakeState>);

// ---- Mate search: FindForcedMate settings, scheduler, probes in progress, pass-start state
// (search/) ----
// Kept by the pass start: the thread's node counting and FindMate nesting, the root analysis
// the selection writes, the preset move list and the probes' results and horizons.
struct TSearchControlKept {
    uint8_t m_bQuickerMateAdditionalMovesUsed = 0;
    uint8_t m_bQueenTriangleSearchActive = 0;
    uint8_t m_bQueenTriangleMoveOrdering = 0;
    TMove m_ZugzwangTriangleMateMove{};
    // Set by a FindMateFFM node that answered mate with a mate proven only within its plies
    // left, not within its move budget (a reply mated by the capture fallback's full search):
    // the node above stores its own mate under its plies left then, never under its budget.
    uint8_t m_bFFMMateBeyondBudget = 0;
    uint8_t m_cPresetMoveCount = 0;
    TMove* m_pPresetMoves = nullptr;
    uint64_t m_nLastProgressTick = 0;
    // Positions this thread searched that are not yet added to the problem's m_nNodeCount: the
    // thread adds them now and then and when its outermost FindMate returns, so that the nodes
    // do not all write one shared counter (AddNodeToCount, FlushNodeCount).
    uint64_t m_nNodeCount = 0;
    uint16_t m_shFindMateNesting = 0; // FindMate calls running on this thread
    // Plies left at the root of Black's defence analysis: its root defence step reports every
    // refutation there (written by the thread that runs the analysis).
    uint16_t m_shDefenceRootPlies = 0;
    int32_t m_nDoubtfulReason = 0;
    uint8_t m_bSeaSnakeFromStart = 0; // the user asked for the sea snake with no "only after" moves
    // Root analysis of the heuristic selection (reset for each pass by the selection).
    uint16_t m_shRootWhiteMaterial = 0;
    uint16_t m_shRootWhitePawnsOn7th = 0;
    // The set before the preliminary edge pass switched the edge heuristics; its relaxation
    // puts it back.
    uint32_t m_nSavedSpecialHeuristics = 0;
    TMove m_ProbeFoundMove{};
    uint16_t m_shProbeHorizon = 0; // plies left at the horizon of the running quick mate probe
    uint16_t m_shQuickProbePlies = 0; // the depth the root quick-mate probe searches, 0 none (progress display)
    // Set by the heuristics survey of the problem search around its root preparation: the
    // candidate evaluation leaves out its root register check and quick-mate probe then.
    uint8_t m_bSkipRootGlobalRegisterProbe = 0;
    // The only root move the FindForcedMate root loop searches: the pass writes it (with
    // m_RootMove) just before it runs the loop, which reads it once at its entry. The pass
    // start leaves it alone, and the root moves the defence step searches do not change it.
    TMove m_FFMRootMove{};
};

struct TSearchControlFresh {
    uint8_t m_cFindForcedMateKind = 2;
    uint8_t m_bFFMAddCapturesNearBlackKing = 1;
    // Written by the thread's scheduler level: 0 run, 1 suspended, 2 or more stop; the stop
    // count rises with each stop. While either shows a stop nothing is stored.
    uint8_t m_cThreadControl = 0;
    uint8_t m_cSchedulerStopCount = 0;
    uint8_t m_cThreadsPerLevel = 1;
    // Quicker-mate probes (zero while none runs).
    TChessboard* m_pQuickerMateRoot = nullptr;
    uint16_t m_shQuickerMateRootPlies = 0;
    uint8_t m_bLimitQuickerMateAdditionalMoves = 0;
    uint8_t m_cUncountedNesting = 0; // positions searched while non-zero stay out of the node counter
    // Of those nestings, the ones that still count White's proof (m_nNodeCount2): its nodes
    // count while both nestings are equal.
    uint8_t m_cProofCountedNesting = 0;
    bool CountsNodes() const { return m_cUncountedNesting == 0; }
    bool CountsProof() const { return m_cUncountedNesting == m_cProofCountedNesting; }
    // What runs on the thread: each routine raises its counter and restores it on every way out.
    uint8_t m_cHeuristicTestNesting = 0; // heuristic doubt tests: nothing is logged meanwhile
    uint8_t m_cCandidateEvaluationBase = 0;
    // A move list handed to the next FindMate node (2: dealt by a split, no store at that node).
    uint8_t m_cPresetMovesPending = 0;
    uint8_t m_bPromotionShortcut = 0;
    uint8_t m_bSelfStopRaised = 0;
    uint8_t m_bEnableHeuristicsFallback = 1;
    uint8_t m_bDLFUFallback = 0;
    uint8_t m_bDontLetPromotedMoveStrict = 0;
    uint16_t m_shReplyAnalysisDepthBound = 1;
    // The multithreaded pass driver's per-root-move byte lists.
    uint8_t* m_pRootTaskOpen = nullptr;
    uint8_t* m_pRootTaskWorkers = nullptr;
    uint8_t* m_pRootTaskLevel = nullptr;
    // Pass-start state of the heuristic selection, relaxation and drivers.
    uint8_t m_cBlockedFigureCountBeforeRelease = 0; // the blocked-figure count before the relaxation first shortened the list
    // Blocked rooks that a marked black figure covers: the relaxation releases them first.
    TSmallFieldSet m_ReleasedBlockedFigures{};
    uint8_t m_bDLFUAppliedDynamically = 0;
    uint8_t m_bBlockableFiguresFound = 0;
    uint8_t m_cBlockableBlackFigures = 0;       // black figures found blockable at the root
    uint8_t m_bRelaxAllowed[3]{};
    uint8_t m_cBlockedMinorFigureCount = 0;
    uint8_t m_cUnblockedBlackFigureCounts[5]{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}; // black queens, rooks, bishops, knights the finder did not find blockable
    uint8_t m_cRootWhiteMajorCount = 0;
    uint8_t m_cRootWhiteMinorCount = 0;
    uint8_t m_cBlockableFieldCount = 0;
    uint8_t m_cWhiteKnightTestFigures = 0;
    uint8_t m_bMaterialSelectionFlag = 0;
    uint8_t m_cMaterialSelectionValue = 0xFF;
    uint8_t m_bRelaxOnlyExtEdge = 1;
    uint8_t m_bSkipDeferCheckIfBalanceChangeImpossible = 1;
    uint8_t m_cKeyPinnedFigureField = NO_FIELD;
    uint8_t m_cRelaxationMarks[2]{};
    uint8_t m_bWhiteQueenEndangered = 0;
    uint8_t m_bQueenTestOff = 0;
    uint8_t m_bPrepareRootOnly = 0;
    uint8_t m_bBlockedFieldSetValid = 0;
    uint8_t m_bSaveQueenLostRook = 0; // the loss that armed the deferred check was a rook
    uint8_t m_cDontLoseAnyFiguresSlack = 0;
    uint8_t m_bEvaluationKeyMark = 0; // 1 while the root quick-mate probe runs; enters the heuristic key
    uint8_t m_bCaptureKnightMark = 0; // set: the candidate evaluation leaves out its root quick-mate probe
    uint8_t m_bRootZugzwangProbe = 1;
    uint8_t m_bSeaSnakeFieldsGiven = 0;
    uint8_t m_bLetRelaxHeuristics = 1;
    uint8_t m_bRunPassWithoutHeuristics = 1;
    TAnalysisContext* m_pParentSearchData = nullptr;
    TChessboard* m_pParentBoards = nullptr;
    uint8_t m_bSchedulerObserver = 0;
    uint8_t m_bSchedulerOff = 0;
    uint8_t m_cRelaxationNumber = 0;
    uint8_t m_bBlockableFiguresAtRoot = 0;
    uint8_t m_cSingleQueenMateFields[4]{NO_FIELD, 0, 0, 0};
    uint8_t m_cSingleQueenMateVariant = 0;
    uint8_t m_cSingleQueenMateMark = 0xFF;
    uint8_t m_cFindForcedMateRelaxations = 0;
    uint8_t m_cFindForcedMateKindSet = 2; // the kind the selection installed; a custom set-up falls back to it
    // The relaxation between passes: the two-call exchanges it has pending, and what the
    // selection told it about the root.
    uint8_t m_bSwapDLFUAndKeyWhiteFigure = 0;   // the next step runs one pass with SH_KEYWHITEFIGURE instead of SH_DONTLETFIGUREUNBLOCK
    uint8_t m_bRestoreDLFU = 0;                 // the next step puts SH_DONTLETFIGUREUNBLOCK back
    uint8_t m_bDLFUDroppedWithFallback = 0;     // the last step dropped SH_DONTLETFIGUREUNBLOCK under the fallback
    uint8_t m_bEdgeSwapToSurroundedAllowed = 0; // the strict edge heuristic may give way to SH_ASSERTBLACKKINGSURROUNDED
    uint8_t m_cRootMovableBlackFigures = 0;     // movable black figures at the selection
    TSmallFieldSet m_SeaSnakeFields{};        // the sea-snake pattern finder's fields for the move generator
    uint32_t m_nPassSpecialHeuristics = 0;
    // The zugzwang queen's field (negative: none), recorded by the queen-triangle probes and by
    // the defence step's queen-versus-rook pin; the recursive win probes of the candidate
    // evaluation watch it (off while none), and no scheduler level opens while one is set.
    int8_t m_cZugzwangQueenField = -1;
    // The field whose figure's moves count as strong replies in those probes.
    int8_t m_cProbeTrackedField = -1;
    uint8_t m_bSelectionMark = 0;
    uint8_t m_bKeyWhiteFigureChecked = 0;
    bool (*m_pfnSimpleSearchTest)(TChessboard* board) = nullptr;
    uint8_t m_bMovesLogEnabled = 1; // the context may write a moves log
    // Plies left at the node where the queen-triangle probe recorded the queen's field (in
    // m_cZugzwangQueenField, node flag NODE_FLAG_ZUGZWANG_QUEEN_FIELD).
    uint16_t m_shZugzwangQueenPlies = 0;
};

struct TSearchControl : TSearchControlKept, TSearchControlFresh {
    // The pass start clears all but their value bytes.
    TMove m_RootMove{};     // the root move the thread's pass task analyses
    TMove m_PassRootMove{}; // the root move copied by the pass roots and workers

    void Reset()
    {
        static_cast<TSearchControlFresh&>(*this) = TSearchControlFresh{};
        m_RootMove.m_cFrom = m_RootMove.m_cTo = m_RootMove.m_cPromotion = 0;
        m_PassRootMove.m_cFrom = m_PassRootMove.m_cTo = m_PassRootMove.m_cPromotion = 0;
    }
};
static_assert(std::is_trivially_copyable_v<TSearchControlKept>);
static_assert(std::is_trivially_copyable_v<TSearchControlFresh>);
static_assert(std::is_trivially_copyable_v<TSearchControl>);

// ---- Reply filter and candidate evaluation (filters/, candidates/) ----
// Kept by the pass start: the outermost filter and deepening boards and the running
// evaluation's lists and classes.
struct TEvaluationStateKept {
    TChessboard* m_pFilterDefencesBoard = nullptr; // the node of the outermost filter call
    TChessboard* m_pDeepeningRoot = nullptr;       // the board of the outermost of them
    uint8_t m_bReplyAnalysisPath = 0;        // the running evaluation scores by the per-reply analysis
    uint8_t m_cEvaluatedMoveCount = 0;       // the candidate list of the running evaluation
    TMove* m_pEvaluatedMoves = nullptr;
    uint8_t m_cFirstQueenFieldPawn = 0;      // the lone undefended black pawn guarding that field; 0 none
    int16_t m_shReplySearchClass = 0;        // plies within which a reply of the running analysis must be answered
    uint8_t m_bBlockingRelaxed = 0;          // the relaxation dropped SH_DONTLETFIGUREUNBLOCK for this pass
};

struct TEvaluationStateFresh {
    uint8_t m_bInFilterDefences = 0;         // 1 while a reply filter runs on this thread
    uint8_t m_cKeyWhiteFigurePinField = NO_FIELD;   // SH_KEYWHITEFIGURE: the pin field the filter found
    uint16_t m_shQuickMateProbeDepth = 0;    // depth of the last quick mate probe at a node
    uint8_t m_cDeepeningNesting = 0;         // SearchMateByDeepening calls running
    uint8_t m_cEvaluationNesting = 0;        // EvaluateCandidateMoves calls (and root preparations) running
    uint8_t m_bPreparingRoot = 0;            // 1 while the root move list of a pass is prepared
    uint8_t m_bBlockedFiguresDynamic = 0;    // the blocked figures in force were switched on by an evaluation
    int8_t m_cFirstQueenField = -1;           // the to field of White's first queen move the defence step recorded; -1 none
    uint8_t m_cSecondBlockedFigureCount = 0; // kept by the blockable-figure search beside the blocked count
};

struct TEvaluationState : TEvaluationStateKept, TEvaluationStateFresh {
    void Reset() { static_cast<TEvaluationStateFresh&>(*this) = TEvaluationStateFresh{}; }
};
static_assert(std::is_trivially_copyable_v<TEvaluationStateKept>);
static_assert(std::is_trivially_copyable_v<TEvaluationStateFresh>);
static_assert(std::is_trivially_copyable_v<TEvaluationState>);

// ---- Position analysis: flights, blocked figures, tracked pawns, king routes, single-queen
// mate fields, threat rating, mating moves, short mates (analysis/; search/probes/ reads) ----
// Kept by the pass start: all but the pass-start marks below.
struct TAnalysisScratchKept {
    uint8_t m_cBlackKingFlightFields[8]{}; // written by ListBlackKingFlightFields, its count valid
    // Blocked black figures: the set-up's record and the root analysis's counts.
    uint8_t m_bBlockedPawnAtRoot = 0;
    uint16_t m_shBlockedFiguresPliesLeft = 0;
    TSmallFieldSet m_BlockedFigureCandidates{};
    uint8_t m_bFurtherBlockedPawnMove = 0; // further figures were chosen while a black pawn can move
    uint8_t m_cRootBlockedQueens = 0;
    uint8_t m_cRootBlockedRooks = 0;
    uint8_t m_cRootBlockedBishops = 0;
    uint8_t m_cRootBlockedKnights = 0;
    // The other listed black rooks and queens while a single-figure blocked trial runs.
    uint8_t m_cOtherBlockedHeavyFigures = 0;
    uint8_t m_cLastTrialDepth = 0; // the depth of the last heuristic trial search
    uint8_t m_cBlockableFigureCount = 0;
    uint8_t m_cBlockableFigureFields[16]{};
    // Root fields of the white pawns the FindMate routines follow.
    uint8_t m_cTrackedPawnCount = 0;
    uint8_t m_cTrackedPawnRootFields[8]{};
    // The leaf test of White's material search, set around the call that needs it.
    bool (*m_pfnMaterialSearchNodeTest)(TChessboard* board) = nullptr;
    uint8_t m_cFFMCustomRelaxations = 0; // relaxations allowed while m_bFFMCustom is set
    int16_t m_shBlackMaterialSum = 0;    // Black's material at the pass start (Q 9, R 5, B 3, N 3, P 1)
    // Fields the white king's march must not use, filled by the candidate evaluation.
    uint8_t m_cMarchFields[64]{};
    uint8_t m_cMarchFieldCount = 0;
    TQueenRookTriangle m_QueenRookTriangle{};
    uint8_t m_bSingleQueenMatePawnMode = 0;     // SH_SINGLEQUEENMATE: black pawn moves count as king moves
    uint8_t m_cThreatenedWhiteFigureField = 0;  // the single White queen or rook a threat rating found exposed; 255 none
    TMove m_MatingMove{};                     // the last mating move FindMatingMove found
    TMove m_QuickWinMove{}; // the first White move of the quick win the queen-ending probe found
    // Initial fields of blocked figures marked by the root analysis.
    TSmallFieldSet m_MarkedFieldSet{};
};

struct TAnalysisScratchFresh {
    // The selection's black-pawn mobility test at pass start: several black pawns stay mobile
    // against a White bishop in a long task.
    uint8_t m_bMobileBlackPawns = 0;
    // The sea-snake pattern was found without its second pendulum field.
    uint8_t m_bSeaSnakePartial = 0;
    // The White figure (normally the queen) the small queen-against-rook searches follow; -1 none.
    int8_t m_cTrackedWhiteFigureField = -1;
};

struct TAnalysisScratch : TAnalysisScratchKept, TAnalysisScratchFresh {
    void Reset() { static_cast<TAnalysisScratchFresh&>(*this) = TAnalysisScratchFresh{}; }
};
static_assert(std::is_trivially_copyable_v<TAnalysisScratchKept>);
static_assert(std::is_trivially_copyable_v<TAnalysisScratchFresh>);
static_assert(std::is_trivially_copyable_v<TAnalysisScratch>);

// The plain part of the search data: copied bytewise as a unit. The per-ply tables and the
// thread number (m_Pass) are read by the progress display while the search writes them: access
// them across threads with RelaxedLoad / RelaxedStore.
// It starts with the sea-snake record of SH_SEASNAKE, so that the record's first four bytes are
// the heuristic's parameter fields m_cSeaSnakePendulumField2 ... m_cSeaSnakeTurnBackField.
struct TAnalysisContextPlainData : TSeaSnakeRecord {
    TSeaSnakeRecord& SeaSnakeRecord() { return *this; }
    const TSeaSnakeRecord& SeaSnakeRecord() const { return *this; }

    TPassBookkeeping m_Pass;
    THeuristicParameters m_Heuristics;
    TBlackMoveState m_BlackMoves;
    TSeaSnakeState m_SeaSnake;
    TSearchControl m_Control;
    TEvaluationState m_Evaluation;
    TAnalysisScratch m_Analysis;
};
static_assert(std::is_trivially_copyable_v<TAnalysisContextPlainData>);

// Rows of the captured-figure records: the losing side.
constexpr int CAPTURED_WHITE = 0;
constexpr int CAPTURED_BLACK = 1;

// Called with a context's search data before the data goes (replacement: where a reader of
// it may go on, or none); installed by the progress display, which keeps a pointer to the data
// it last showed.
using TReplaceReportedSearchData = void (*)(const TAnalysisContext* old, const TAnalysisContext* replacement);
extern std::atomic<TReplaceReportedSearchData> g_pfnReplaceReportedSearchData;

class TAnalysisContext : public TAnalysisContextPlainData {
public:
    TChessboard* m_pBoards = nullptr; // POSITION_STACK_SLOTS slots, indexed by plies left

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
    // The pass reset of a solve from a shown position (keeping the root): the sea-snake record
    // stays, since the heuristics the solve takes over from the problem's solve may name the
    // pattern and no selection runs to find it again; the relaxation steps count from 0.
    void ResetForPositionSolve();
    // The display's lists of the plies above plies left p forgotten (written without a lock: the
    // display only reads them).
    void ForgetPlyListsAbove(int p);

    // The board whose destructor frees this context. Not part of the search data, so no
    // pass reset or search-data copy can ever hand the ownership to a stack slot.
    TChessboard* OwningBoard() const { return m_pOwningBoard; }

private:
    friend class TChessboard;
    TChessboard* m_pOwningBoard = nullptr;

    // The slots without their contents and the search data unset: for a clone, which copies
    // both over.
    struct TUnfilled {};
    explicit TAnalysisContext(TUnfilled);
};

// Resets the per-pass state of a context's search data; without bKeepRoot it also forgets the
// owner and root boards.
void ResetAnalysisContextForPass(TAnalysisContext& context, bool bKeepRoot);
