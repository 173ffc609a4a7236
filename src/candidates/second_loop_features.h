// The node features of the second scoring loop of the candidate evaluation: what the loop
// learns once about the node (White to move) before it scores the candidate moves one by one,
// and the root quick-mate probe that runs among them. Fields are 0..63, 255 none; a flag,
// count or distance that is not computed is 0 unless its comment says otherwise.
#pragma once

#include "board/chessboard.h"
#include "board/field_sets.h"
#include "candidates/node_features.h"

#include <cstdint>

// Room for the White moves a threat probe lists.
constexpr int SECOND_LOOP_PROBE_MOVES = MAX_MOVES;

struct TSecondLoopFeatures {
    // ---- First half: runner, pawn stop, promotion and material (in the order computed) ----
    // The locked-position flag lives in TCandidateNodeFeatures::m_cLockedPosition; it is
    // computed here when the path choice did not need it.
    // Lone-queen mode only (TCandidateNodeFeatures::m_cLoneQueenMode != 0):
    uint8_t m_cRunnerField = 255;        // FindUnstoppableBlackPawn, R
    bool m_bRunnerUnguarded = false;     // R set: Black does not attack R except with its king
    bool m_bRunnerCatch = false;         // R set: the queen can take R now
    uint8_t m_cRunnerStopField = 255;    // R set: R - 8, the field the loop reads as the runner's
    uint8_t m_cBlackMinorField = 255;    // first black knight (from a1), else first black bishop, M
    bool m_bBlackMinorUnguarded = false; // M set: Black does not attack M
    // Always:
    bool m_bCorner = false;              // the black king stands in a corner
    uint8_t m_cEdgeDistance = 0;         // the black king's edge distance, 0 on the edge
    uint8_t m_cLeadingWhitePawn = 255;   // FindLeadingWhitePawn
    bool m_bKnightPair = false;          // White: two knights, nothing else; Black: no officer
    TSmallFieldSet m_FirstBlackPawns;    // classified black pawns: those that run
    uint8_t m_cBlackPawnFlags[23] = {};  // their capture flags (with at most two White officers)
    TSmallFieldSet m_SecondBlackPawns;   // classified black pawns: those a figure blocks
    uint8_t m_cDangerousPawn = 255;      // FindRunnerBlackPawn, P
    bool m_bKingTooFar = false;          // P wins the race against a White king too far away
    bool m_bLineFigureFlag = false;      // P set: no White line figure reaches P or below it
    uint8_t m_cPawnRank = 0;             // P's rank and file
    uint8_t m_cPawnFile = 0;
    bool m_bStopCount = false;           // the field below P is occupied or held by White
    bool m_bStopAttack = false;          // White attacks P's field
    bool m_bPromotion = false;           // White promotes (or runs a 6th-rank pawn through) safely
    bool m_bFirstPromotionInTime = false;  // CanWhitePawnPromoteWithinPlies
    bool m_bSecondPromotionInTime = false; // that, or a promotion once M is gone
    bool m_bBareKings = false;           // no officer on either side
    bool m_bAdvancedPawn = false;        // bare kings, promotion flag and a 7th-rank pawn through
    TFieldSet m_LooseBlackPawns;         // bare kings only
    uint8_t m_cLooseBlackPawnKey = 127;  // White king's key to the nearest loose black pawn
    uint8_t m_cLooseBlackPawnKingKey = 127; // the black king's key to that pawn
    TFieldSet m_LooseWhitePawns;         // bare kings only
    uint8_t m_cLooseWhitePawnKey = 255;  // the largest White king key to a loose White pawn

    // ---- Leading White pawn ----
    int8_t m_cLeadingPawnRank = -1;      // -1 without a White pawn
    uint8_t m_cLeadingPawnFile = 0;
    bool m_bSecondPawn = false;          // CanOtherPawnOfRankAdvance
    bool m_bPromotionAttack = false;     // 7th rank: Black can take on the promotion field
    uint8_t m_cFirstPromotionAttacker = 255;
    bool m_bPromotionFieldGuarded = false; // with the attack flag: White covers the promotion field
    bool m_bLeadingPawnGuarded = false;
    bool m_bLeadingPawnAttacked = false;
    bool m_bLeadingPawnBlockedByWhite = false;

    // ---- Black king and rook ending ----
    bool m_bKingNeighbourhood = false;
    bool m_bRookEnding = false;
    uint8_t m_cRookEndingFiles[2] = {0, 0};

    // ---- Black pawns ----
    TSmallFieldSet m_ClassifiedBlackPawns; // union of the two classified sets
    TSmallFieldSet m_DangerousBlackPawns;
    bool m_bTwoPawnCatch = false;          // also cleared by the first evaluation phase
    uint8_t m_cCatchMap[64] = {};          // per field: a lone White figure catches that pawn
    bool m_bRating = false;                // RateBlackKingDistanceToPawns is not 0
    uint8_t m_cRookTargetFile = 0;         // FindRookFileBetweenPawns, 0 none

    // ---- Black target figure ----
    uint8_t m_cBlackTargetField = 255;
    uint8_t m_cBlackTargetDistance = 0;    // to the black king
    bool m_bBlackTargetValid = false;      // two or more from the king and not defended
    bool m_bBlackTargetAttacked = false;   // valid only: White attacks it
    uint8_t m_cBlackTargetCode = 0;        // valid only: its figure code

    // ---- White king and the undefended black pawns (locked position only) ----
    TSmallFieldSet m_StoppedBlackPawns;
    TSmallFieldSet m_RunningBlackPawns;
    uint8_t m_cFirstKingRoute[64];         // per pawn field: first step of the king's route; 255 none
    TSmallFieldSet m_GuardedColumnPawns;
    uint8_t m_cSecondKingRoute[64];        // the same with a blocking black figure avoided

    // ---- SH_CAPTUREKNIGHT (the knight, mode 0) ----
    uint8_t m_cTargetKnightField = 255;
    uint8_t m_cTargetKnightFile = 255;
    uint8_t m_cTargetKnightRank = 255;
    bool m_bTargetKnightProtected = false;
    uint8_t m_cRookTargetField = 255;
    // The root quick-mate probe.
    TMove m_QuickProbeMove = {0, 0, 0, 0}; // first move of the mate it found
    bool m_bQuickProbeHit = false;

    // ---- White king and figures ----
    uint8_t m_cWhiteCheckerCode = 0;       // 0 when White is not in check
    uint8_t m_cWhiteCheckerFile = 0;
    uint8_t m_cWhiteCheckerRank = 0;
    uint8_t m_cWhiteFigureMobility[64];    // per field, filled by the per-figure rules; 255 unknown
    uint8_t m_cWhiteFigureEnPriseField = 255;
    uint8_t m_cWhiteFigureEnPriseValue = 0;
    bool m_bLoopRestarted = false;         // the scoring loop's restart mark
    uint8_t m_cBlackFiguresAroundWhiteKing = 0; // the king-move rules compare the count at the to field
    uint8_t m_cKingDistance = 0;           // between the kings
    uint8_t m_cKingFileRankDistance = 0;   // file plus rank difference between the kings
    uint8_t m_cOneColourTargetValue = 255;

    // ---- Knights against the pawns ----
    uint8_t m_cKnightMeasure[64] = {};     // per White knight field: GetKnightPawnMeasure

    // ---- Black pawns against the White king (pawn-race class not 0) ----
    uint8_t m_cPawnAttackTotal = 0;
    uint8_t m_cAttackedPawns = 0;
    uint8_t m_cLostPawns = 0;
    uint8_t m_cNearestLonePawnDistance = 0;
    uint8_t m_cNearestUnbackedPawnDistance = 0;
    uint8_t m_cLowAttackedPawns = 0;
    uint8_t m_cLowLostPawns = 0;
    uint8_t m_cHelplessPawns = 0;

    // ---- Threat probes: counts and the White moves they found ----
    uint8_t m_cLongThreatLine = 0;
    TMove m_LongThreatMoves[SECOND_LOOP_PROBE_MOVES];
    // The threshold of the node's race probe (capture race 10, short threat line 1; 0 none):
    // each move that asks is judged alone (IsRaceMoveOfNode), the list is not made. The node's
    // White trial moves that the probe walks, listed at the first ask (count 255 till then).
    uint8_t m_cRaceThreshold = 0;
    uint8_t m_cRaceMoveCount = 255;
    TMove m_RaceMoves[SECOND_LOOP_PROBE_MOVES];
    uint8_t m_cQueenRaceDepth = 3;

    // ---- Promotion guard and traps ----
    uint8_t m_cLonePromotionGuard = 255;   // 0: a promotion field without black guard
    TSmallFieldSet m_BlockingBlackPawns;
    uint8_t m_cTrappedWhiteFigures = 0;

    // ---- Lone queen ----
    uint8_t m_cBishopReturnDistance = 255;
    uint8_t m_cKingWalkDistance = 255;
    uint8_t m_cRegionWidth = 0;
    bool m_bRegionFlag = false;
    bool m_bWalkFlag = false;
    bool m_bBlockingPawnTakeable = false;
    bool m_bWinsMaterialOutOfCheck = false; // CanWhiteWinMaterialOutOfCheck

    // ---- Last ----
    bool m_bSafePromotion = false;         // CanWhitePromoteSafely on the node
};

// Every feature above for the node (White to move), in their fixed order, the root quick-mate
// probe among them. Reads the features of the first evaluation phase and may write their
// locked-position flag; clears the context's reply-analysis mark. The board is the same
// afterwards, but for node flag 0x800 (the quick probe's register precheck) and what the probe's
// searches leave in the temporary register.
void ComputeSecondLoopFeatures(TChessboard& board, TCandidateNodeFeatures& node, TSecondLoopFeatures& features);

// The first half (runner, pawn stop, promotion and material features).
void ComputeSecondLoopFirstFeatures(TChessboard& board, TCandidateNodeFeatures& node, TSecondLoopFeatures& features);
// The pawn, king, figure and threat features that follow the first half.
void ComputeSecondLoopRemainingFeatures(TChessboard& board, TCandidateNodeFeatures& node, TSecondLoopFeatures& features);

// Whether the node's race probe (m_cRaceThreshold) lists the move, for the node board and the
// board made for the move. The probe makes its moves on the slot of that board: its bytes are
// kept and put back.
bool IsRaceMoveOfNode(TChessboard& board, TChessboard& after, TSecondLoopFeatures& features, const TMove& move);

// The root of a solve under SH_CAPTUREKNIGHT with a lone White figure and no black pawn: a
// quick search for a short mate (mate in one, two, ... up to half the plies left), unless the
// global register covers the position (node flag 0x800). A mate found sets the hit and its first
// move and is logged to "P<number>.log" in the user's data folder.
void ProbeRootQuickMate(TChessboard& board, TSecondLoopFeatures& features);
