#include "board/chessboard.h"

#include <cstring>

void ResetAnalysisContextForPass(TAnalysisContext& c, bool bKeepRoot)
{
    if (!bKeepRoot) {
        c.m_pOwnerBoard = nullptr;
        c.m_pRootBoard = nullptr;
    }
    c.m_shSpareSlot = NO_SPARE_SLOT;
    c.m_nThreadNumber = 0;
    c.m_cThreadsPerLevel = 1;
    // The value byte of the root move stays.
    c.m_RootMove.m_cFrom = c.m_RootMove.m_cTo = c.m_RootMove.m_cPromotion = 0;
    c.m_bPromotionShortcut = 0;
    c.m_cTrackedWhiteFigureField = -1;
    c.m_cProbeTargetField = -1;
    c.m_cProbeTrackedField = -1;

    // Heuristic selection and relaxation.
    c.ResetSelectionParameters(false);
    c.m_bUseBoardBlockedFigures = 1;
    c.m_cBlockedFigureCount = 0;
    c.m_cBlockedFigureCountBeforeRelease = 0;
    c.m_ReleasedBlockedFigures.Clear();
    c.m_bDLFUAppliedDynamically = 0;
    c.m_bSwapDLFUAndKeyWhiteFigure = 0;
    c.m_bRestoreDLFU = 0;
    c.m_bDLFUDroppedWithFallback = 0;
    c.m_bEdgeSwapToSurroundedAllowed = 0;
    c.m_cRootMovableBlackFigures = 0;
    c.m_SeaSnakeFields.Clear();
    c.m_bBlockableFiguresFound = 0;
    c.m_cBlockableBlackFigures = 0;
    c.m_bDLFUFallback = 0;
    std::memset(c.m_bRelaxAllowed, 0, sizeof(c.m_bRelaxAllowed));
    c.m_cBlockedMinorFigureCount = 0;
    std::memset(c.m_cUnblockedBlackFigureCounts, 0xFF, sizeof(c.m_cUnblockedBlackFigureCounts));
    c.m_cRootUnblockedBlackFigureCount = -1; // not counted in this pass (0 would say: none)
    c.m_cBlackHeavyFiguresAtPassStart = 0;
    c.m_cStartWhiteHeavyFigures = 0;
    c.m_cStartWhiteMinorFigures = 0;
    c.m_cBlockableFieldCount = 0;
    c.m_cWhiteKnightTestFigures = 0;
    c.m_bMaterialSelectionFlag = 0;
    c.m_cMaterialSelectionValue = 0xFF;
    c.m_bRelaxOnlyExtEdge = 1;
    c.m_bSkipDeferCheckIfBalanceChangeImpossible = 1;
    c.m_bAutoRelaxEdgeHeuristics = 1;
    c.m_cKeyWhiteFigureField = NO_FIELD;
    c.m_cKeyPinnedFigureField = NO_FIELD;
    c.m_cKeyWhiteFigurePinField = NO_FIELD;
    c.m_bKeyWhiteFigureIsRook = 0;
    std::memset(c.m_cRelaxationMarks, 0, sizeof(c.m_cRelaxationMarks));
    c.m_bWhiteQueenEndangered = 0;
    c.m_bRootPromotionThreat = 0;
    c.m_shReplyAnalysisDepthBound = 1;
    c.m_shQuickMateProbeDepth = 0;
    c.m_bQueenTestOff = 0;
    c.m_bPrepareRootOnly = 0;
    c.m_bBlockedFieldSetValid = 0;
    c.m_OneColorForbiddenFields.Clear();
    c.m_OneColorBarrierFields.Clear();
    c.m_bMobileBlackPawns = 0;
    c.m_bSeaSnakePartial = 0;

    // Probes: nothing runs at pass start.
    c.m_cHeuristicTestNesting = 0;
    c.m_cQuickerMateNesting = 0;
    c.m_pQuickerMateRoot = nullptr;
    c.m_shQuickerMateMovesCut = 0;
    c.m_shQuickerMateAdditionalMoves = 0;
    c.m_bLimitQuickerMateAdditionalMoves = 0;
    c.m_shQuickerMateRootPlies = 0;
    c.m_cUncountedNesting = 0;
    c.m_cDeepeningNesting = 0;

    // Per-ply progress tables and the pass driver's lists.
    c.ResetPlyTables();
    c.m_pRootTaskOpen = c.m_pRootTaskWorkers = c.m_pRootTaskLevel = nullptr;

    c.m_cSchedulerStopCount = 0;
    c.m_cQueenVersusRookQueenField = -1;
    c.m_shQueenVersusRookPlies = 0;
    c.m_shZugzwangQueenPlies = 0;
    c.m_shBlockBlackPawnsLevel = BLACK_PAWN_BLOCK_OFF;
    c.m_shSaveQueenDeferPly = 0;
    c.m_bSaveQueenLostRook = 0;
    c.m_shRelaxEdgeDeferCheck = 0;
    c.m_shRelaxEdgeDeferPlies = 0;
    c.m_cDontLoseAnyFiguresSlack = 0;
    c.m_bEvaluationKeyMark = 0;
    c.m_bCaptureKnightMark = 0;
    c.SeaSnakeRecord().Clear();
    c.m_SeaSnakeMobileFigures.Clear();
    c.m_bDetectSeaSnake = 1;
    c.m_bSeaSnakeFieldsGiven = 0;
    // The repetition table starts at plies left 0: there is no entry below it to clear.
    c.m_bLetRelaxHeuristics = 1;
    c.m_bEnableHeuristicsFallback = 1;
    c.m_cEdgeHeuristicFirstNesting = 0;
    c.m_bRunPassWithoutHeuristics = 1;
    c.m_shSchedulerNodePlies = 0;
    c.m_pParentSearchData = nullptr;
    c.m_pParentBoards = nullptr;
    c.m_bSchedulerObserver = 0;
    c.m_bSchedulerOff = 0;
    c.m_cSchedulerPause = 0;
    c.m_cRelaxationCount = 0;
    c.m_bBlockableFiguresAtRoot = 0;
    c.m_cSingleQueenMateFields[0] = NO_FIELD;
    c.m_cSingleQueenMateFields[1] = c.m_cSingleQueenMateFields[2] = c.m_cSingleQueenMateFields[3] = 0;
    c.m_cSingleQueenMateVariant = 0;
    c.m_cSingleQueenMateMark = 0xFF;

    // FindForcedMate settings of the pass.
    c.m_cFindForcedMateKind = 2;
    c.m_cFindForcedMateRelaxations = 0;
    c.m_cFindForcedMateKindSet = 2;
    c.m_PassRootMove.m_cFrom = c.m_PassRootMove.m_cTo = c.m_PassRootMove.m_cPromotion = 0;
    c.m_bFFMAddCapturesNearBlackKing = 1;
    c.m_bFFMPreliminaryEdgePass = 0;
    c.m_bDontLetPromotedMoveStrict = 0;
    c.m_nPassSpecialHeuristics = 0;
    c.m_cCandidateEvaluationBase = 0;
    c.m_cEvaluationNesting = 0;
    c.m_bPreparingRoot = 0;
    c.m_bBlockedFiguresDynamic = 0;
    c.m_cFirstQueenField = -1;
    c.m_cSecondBlockedFigureCount = 0;
    c.m_bInFilterDefences = 0;
    c.m_bSelectionMark = 0;
    c.m_cPresetMovesFlag = 0;
    c.m_bKeyWhiteFigureChecked = 0;
    c.m_pfnSimpleSearchTest = nullptr;
    c.m_bMovesLogEnabled = 1;
    // The pass roots close their moves log themselves; here it is only forgotten.
    c.m_pMovesLog = nullptr;
    c.m_bMovesLogInherited = 0;
    c.m_bStoppedForFinishedRootMove = 0;
}
