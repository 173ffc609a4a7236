// The node features of the reply-analysis scoring path: computed once before the per-reply
// analysis of the candidate moves, read by its move scores.
#pragma once

#include "board/chessboard.h"
#include "board/field_sets.h"

#include <cstdint>

struct TReplyPathFeatures {
    TSmallFieldSet m_WhitePins;         // White rooks, bishops and knights pinned to their king
    uint8_t m_cFirstBlackPawn;          // 255 none
    uint8_t m_cFirstBlackPawnRank;      // 8 none
    bool m_bSafeMode;
    bool m_bRecapture;                  // Black has just taken back on White's marked capture field
    uint8_t m_cPromotionCandidate;      // first 7th-rank White pawn that promotes safely; 255 none
    bool m_bPassed;                     // a king step of the candidates leaves the kings' free line
    bool m_bHangingArrival;             // Black's last move put an officer en prise on White's marked line
    bool m_bLoneBishop;                 // White has a bishop and nothing else but pawns-free king
    uint8_t m_cWhiteAttacksAroundBlackKing;
    uint8_t m_cMainDiagonalFigureField; // SH_DONTLEAVEMAINDIAGONAL: the watched black figure; 255 none
    uint8_t m_cMainDiagonalGap;         // free diagonal fields around it (set with the field)
    uint32_t m_nShuttle;                // FindWhiteRookShuttle when Black just reversed its move, else 0
    int8_t m_cSweepingRookValue;        // SH_SWEEPINGWHITEROOK only
    bool m_bSweepingRookReply;          // SH_SWEEPINGWHITEROOK only
    bool m_bCaptureInCheck;             // White in check only: a legal capture answers it
    int8_t m_cKingRouteLength;          // SH_AREKINGSNEAR with SH_ONECOLORPLAYPOSSIBLE, else -1
    bool m_bRookPairCorner;
    uint8_t m_cCornerRook;
    uint8_t m_cCornerRank;              // set with the rook-pair corner
    uint8_t m_cCornerFile;
    uint8_t m_cCornerValue;             // set while the rook-pair corner holds
    uint8_t m_cBlackKingBoxValue;
    uint8_t m_cBlackKingFlights;        // flights with the black king lifted
    uint8_t m_cWhiteQueenValue, m_cWhiteRookValue, m_cWhiteKnightValue, m_cWhiteBishopValue, m_cWhitePawnValue;
    uint8_t m_cBlackQueenValue, m_cBlackRookValue, m_cBlackKnightValue, m_cBlackBishopValue, m_cBlackPawnValue;
    int16_t m_shZonePressure;           // GetBlackKingZonePressure
    bool m_bZoneDefence;
    TSmallFieldSet m_BlackZoneDefenders;
    TSmallFieldSet m_WhiteZoneAttackers;
    bool m_bQueenField;                 // the context's first queen field is set and Black has a rook
    uint16_t m_shFirstProbeCount;
    TMove m_FirstProbeMove;
    uint16_t m_shSecondProbeCount;
    TMove m_SecondProbeMove;
};

// Computes the features (steps 1-12) for the node (White to move) and its candidate list, which
// the context keeps as the evaluated list. Writes on the board only STATE_CAPPED_QUICKER_MATE_DEPTH
// (set with the rook-pair corner ending, cleared without it), in the context the reply-path
// marker, the evaluated list and the first queen field's pawn.
void ComputeReplyPathFeatures(TChessboard* board, uint8_t count, TMove* moves, TReplyPathFeatures& features);
