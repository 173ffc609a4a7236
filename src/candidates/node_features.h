// The node features of the candidate evaluation: what a node is as a whole (key figure,
// indications, the White king's march, material, endgame pattern), computed once per call
// before the scoring path is chosen and read by the scoring rules.
#pragma once

#include "board/chessboard.h"

#include <cstdint>

struct TCandidateNodeFeatures {
    uint8_t m_cKeyFigureField = 255;
    bool m_bKeyFigureAttacked = false;
    bool m_bSafeMode = false;
    int16_t m_shMoveNumber = 0;
    bool m_bIndication = false;
    // 1: every value is lowered by 1 at the end unless a fixed value was given.
    uint8_t m_cValueBias = 0;
    bool m_bFixedValueGiven = false;
    uint8_t m_cKingMarchStepField = 255;
    uint8_t m_cKingMarchMove[2] = {0, 0};
    bool m_bMarchMode = false;
    uint8_t m_cSafeWhiteQueens = 0;
    uint8_t m_cWhiteOfficers = 0;
    uint8_t m_cBlackOfficers = 0;
    bool m_bDynamicBlocking = false;
    int8_t m_cLoneQueenMode = 0;
    uint8_t m_cLockedPosition = 255; // 255: not computed yet
    int8_t m_cPawnRaceClass = 0;
    bool m_bNegativeRace = false;
    bool m_bFirstRankRook = false;
    bool m_bCaptureIntoRace = false;
    bool m_bQueenShield = false;
};

// Computes the features; may switch SH_DONTLETFIGUREUNBLOCK (and SH_KEYFIELD) on for the
// subtree, and then sets *pBlockedFiguresApplied when given.
void ComputeCandidateNodeFeatures(TChessboard& board, TCandidateNodeFeatures& features, bool* pBlockedFiguresApplied);
