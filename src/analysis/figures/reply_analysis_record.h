// The record of the per-reply analysis of one White candidate move: what the caller hands in
// (the move, a flag, a watched pawn, the king-zone pressure of the node) and what the analysis
// learns about the move and about Black's unanswered replies. A plain value, a local of its
// caller.
#pragma once

#include "board/chessboard.h"
#include "board/field_sets.h"

#include <cstdint>
#include <type_traits>

struct TReplyAnalysis {
    TMove m_Move;                  // from = to: a White pass
    uint8_t m_cPassedFlag;         // the caller's flag; some threat tests are skipped while set
    uint8_t m_cPromotionPawnField; // a White pawn whose advance the caller watches; 255 none
    int16_t m_shKingZonePressure;  // the node's black-king zone pressure, kept for the caller
    TChessboard* m_pBoardAfter;    // the position after the move (a stack slot)
    bool m_bCheck;
    bool m_bMate;
    bool m_bIndirectCheck;         // double check, or the checker is not the moved figure
    bool m_bLosesMaterial;         // the threat flag: a White figure of rank 2 or more left en prise
    bool m_bSacrifice;             // the special-figure flag: the loss is a sacrifice near the king
    bool m_bRefutedNoMate;
    bool m_bDoubtfulReply;
    bool m_bRepetition;
    bool m_bPromotionThreatKept;
    bool m_bKingFlightPairProbe;
    TMove m_LastUnansweredReply;
    uint8_t m_cReplies;
    uint8_t m_cPromotingReplies;
    uint8_t m_cSafePromotingReplies;
    uint8_t m_cPawnReplies;
    uint8_t m_cKingReplies;
    uint8_t m_cKingEdgeReplies;
    uint8_t m_cRecaptures;
    uint8_t m_cDistantRecaptures;
    int16_t m_shDoubtfulExits;
    uint8_t m_cGuardingPawnReplies;
    uint8_t m_cUnblockingReplies;
    uint8_t m_cRookSweepAnswers;
    uint8_t m_cRookLineInterpositions;
    bool m_bFigureCheckReply;
    bool m_bCheckReply;
    bool m_bSafeCheckReply;
    uint8_t m_cSafeRefutations;
    bool m_bZugzwang;
    bool m_bRefutationPassesUnblockTest;
    TSmallFieldSet m_BlockedPawnFields;
    uint8_t m_cFigureCaptures;
    uint8_t m_cPinnedWhiteFigures;
    bool m_bPromotionPawnTaken;
    bool m_bPromotionPawnStopped;
    bool m_bQueenCheckParried;
    int16_t m_shMinZonePressure;          // least zone pressure after an unanswered reply; 0x7FFF none
    int16_t m_shMinZonePressureRecapture; // the same over replies onto the move's to-field
    uint8_t m_bReplyInTempRegister;
};
static_assert(std::is_trivially_copyable_v<TReplyAnalysis>);

// Zero in every field, then the move, the flag, the watched pawn's field (255 none) and the
// zone pressure in the leading fields, and both minima at 0x7FFF. Returns the record.
TReplyAnalysis& InitCandidateReplyRecord(TReplyAnalysis& record, const TMove* move, uint8_t passedFlag,
                                         uint8_t promotionPawnField, uint16_t kingZonePressure);
