// The node features of the candidate evaluation: what EvaluateCandidateMoves learns once per call
// about the node as a whole, before it chooses a scoring path. Both scoring paths read them.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

// The locked-position flag before the test has run.
constexpr uint8_t LOCKED_POSITION_UNKNOWN = 255;

struct TCandidateNodeFeatures {
    uint8_t m_cKeyFigureField;      // SH_KEYWHITEFIGURE: the White figure pinning the key black figure; 255 none
    bool m_bKeyFigureAttacked;      // Black attacks the key-figure field
    bool m_bSafeMode;               // the problem's safe mode
    int16_t m_shMoveNumber;         // White's move number in the solution, 1 at the root
    bool m_bIndication;             // sort indications exist for this move number or a later one
    uint8_t m_cValueBias;           // 1: every unfixed value is lowered by one at the end
    bool m_bFixedValueGiven;        // a scoring rule gave a move a fixed value
    uint8_t m_cKingMarchStepField;  // first step of the White king's march; 255 none
    uint8_t m_cKingMarchMove[2];    // from, to of a figure move that opens the king's route; 0, 0 none
    bool m_bMarchMode;              // STATE_KEY_FIELD after the march phase
    uint8_t m_cSafeWhiteQueens;     // White's queens less an endangered only queen
    uint8_t m_cWhiteOfficers;
    uint8_t m_cBlackOfficers;
    bool m_bDynamicBlocking;        // this call switched SH_DONTLETFIGUREUNBLOCK on and kept it
    int8_t m_cLoneQueenMode;        // 1, -1 or 0
    uint8_t m_cLockedPosition;      // LOCKED_POSITION_UNKNOWN until IsBlackKingInLockedPosition ran
    int8_t m_cPawnRaceClass;        // ClassifyBlackPawnRace with -1 read as 0
    bool m_bNegativeRace;           // ClassifyBlackPawnRace gave -1
    bool m_bFirstRankRook;          // IsFirstRankRookVersusBlackPawns, only with a negative race
    bool m_bCaptureIntoRace;        // CanCaptureIntoPawnRace
    bool m_bQueenShield;            // the lone queen against a bishop shield with harmless pawns
};

// Computes the features of the node (White to move) in their fixed order. The march phase may
// clear STATE_KEY_FIELD; the dynamic blocked figures may switch SH_DONTLETFIGUREUNBLOCK (and
// SH_KEYFIELD) on for the subtree with the context's blocked list, set STATE_KEY_FIELD and the
// problem's march-seen flag, and then set *pBlockedFiguresApplied (when given). Nothing else
// of the board or its context changes.
void ComputeCandidateNodeFeatures(TChessboard* board, TCandidateNodeFeatures& features, bool* pBlockedFiguresApplied);
