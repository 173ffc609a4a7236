// The reply-analysis scoring of the candidate evaluation: each White candidate is analysed reply
// by reply, its score is adjusted by a chain of rules and stored in the move's value byte (lower
// is searched first); afterwards the list is ordered. The node values are computed once per call,
// the move state lives for one candidate.
#pragma once

#include "analysis/figures/reply_analysis_record.h"
#include "board/chessboard.h"
#include "candidates/candidate_evaluation.h"
#include "candidates/node_features.h"
#include "candidates/reply_path_features.h"

#include <cstdint>

// Value bytes of the reply-analysis path with a meaning of their own.
constexpr uint8_t REPLY_VALUE_DROPPED = 255;      // illegal, or off the key figure's line below the root
constexpr uint8_t REPLY_VALUE_STALEMATE = 254;    // stalemates, or repeats the line in safe mode
constexpr uint8_t REPLY_VALUE_NEGATED = 253;      // a "~" sort indication names it; also the cap of a score
constexpr uint8_t REPLY_VALUE_ROOT_OFF_LINE = 127; // off the key figure's line at the root (kept)
constexpr uint8_t REPLY_TRAP_LEVEL_UNKNOWN = 255;

// The rook-pair corner of the node: in force from the node features, or switched on by the
// corner restart of the tail.
struct TReplyCornerData {
    bool m_bCornerMode;
    uint8_t m_cCornerRank;
    uint8_t m_cCornerFile;
    uint8_t m_cCornerValue; // GetCornerValue for the corner lines on the node board
    bool m_bRestarted;      // the loop has restarted once for the corner; never again in this call
};

// What the loop and its score chain know of the node. Computed before the first candidate; the
// loop changes only the counts, the mate seen and the corner data.
struct TReplyScoringNode {
    TChessboard* m_pBoard;                  // B, White to move
    TMove* m_pMoves;                        // the candidate list
    uint8_t m_cCount;
    TCandidateNodeFeatures* m_pFeatures;    // key figure, move number, value bias, march mode, officers...
    TReplyPathFeatures* m_pPathFeatures;    // pins, promotion candidate, corner, zone pressure...
    const TTablebaseValues* m_pTablebase;   // per-position value bytes of the tablebase step
    bool m_bAtRoot;                         // m_shPliesLeft == m_shPliesAtRoot
    bool m_bReplyProbe;                     // bQuickFirst of the per-reply analysis
    bool m_bWhitePin;                       // some White figure is pinned against its king
    uint8_t m_cWhitePinCount;
    bool m_bJudgeCheckingReplies;           // White in check and no legal capture answers it
    bool m_bRecordWhiteAnswers;             // SH_SWEEPINGWHITEROOK: the analysis flavour that keeps White's answers
    uint8_t* m_pMarked;                     // the caller's marked count
    uint8_t m_cDropped;                     // moves given REPLY_VALUE_DROPPED in this pass of the loop
    bool m_bMateSeen;                       // a candidate mates at once
    TMove m_MatingMove;
    TReplyCornerData m_Corner;
};

// One candidate on its way through the loop and the chain.
struct TReplyMoveScore {
    TMove m_Move;                  // M as listed (value byte not yet written)
    uint8_t m_cListPosition;       // its place in the list (for the tablebase value)
    TReplyAnalysis* m_pRecord;     // the analysis; m_pBoardAfter is B'
    int16_t m_shScore;             // S: the analysis result, then the chain's score
    int16_t m_shReplyDifference;   // D, from the base score on
    uint8_t m_cMoverCode;          // the figure on the from-field of B
    uint8_t m_cMoverValue;         // king 10, pawn 1, bishop 3, rook 5, queen 9, knight 3
    uint8_t m_cCapturedCode;       // the figure on the to-field of B, 0 quiet
    uint8_t m_cCaptureClass;       // e: king 5, queen 4, rook 3, minor 2 (3 without heavy figures), pawn 1; 0 quiet
    bool m_bQueenCheck;            // the queen's check leaves Black at most one reply she answers
    bool m_bMarked;                // bit 7 of the promotion byte was set or the marked count raised
    bool m_bOneReply;              // exactly one reply unanswered
    bool m_bCheckingMate;          // the one reply is met by a checking mate (the rook-check rule); 1 unless tested
    bool m_bKingBoxed;             // the base score found the black king boxed after every reply
    uint8_t m_cTrapLevel;          // GetTrappedBlackFigureLevel of the captured figure; REPLY_TRAP_LEVEL_UNKNOWN
    bool m_bStoreUnchanged;        // the edge-play capture cap: the score is the value, without bias or tablebase
};

// ---- The score chain, in order ----

// The per-reply analysis score becomes the base move score (reply counts, material, the quiet
// queen move and the king-march rules).
void ComputeBaseMoveScore(TReplyScoringNode& node, TReplyMoveScore& move);
// The moving and captured figures, promotions, the special heuristics and the material.
void ScoreMoveByFigureAndMaterial(TReplyScoringNode& node, TReplyMoveScore& move);
// The heuristic rules of blocked and promoted figures, the extended edge, the sweeping rook, rook
// play, the main-diagonal figure, the edge-play capture cap (m_bStoreUnchanged) and the corner factor.
void ScoreMoveByHeuristicsAndRookPlay(TReplyScoringNode& node, TReplyMoveScore& move);
// The tail: the corner restart test (corner mode off), threat and geometry rules, one-colour
// play, the king attack count, the march mode and the promotion halving. True asks the loop to
// restart for the corner (node.m_Corner switched on); the move's score is then meaningless.
bool ScoreMoveTail(TReplyScoringNode& node, TReplyMoveScore& move);

// ---- The loop and its ordering ----

// The value byte of a scored move: score + value bias, times (tablebase value + 1) / 4 when the
// tablebase gave one (255 none), limited to 0..REPLY_VALUE_NEGATED.
uint8_t StoreReplyScore(int score, uint8_t valueBias, uint8_t tablebaseValue);
// Scores every candidate of the node into its value byte (the loop with its restart); the node
// values must be filled. Leaves node.m_cDropped, node.m_bMateSeen and the marks.
void ScoreCandidatesByReplies(TReplyScoringNode& node);
// Orders the scored list, applies the tie rules, the re-analysis of equal leaders and the hand
// over to the second scoring loop; the number of moves the caller searches.
int OrderRepliedCandidates(TReplyScoringNode& node);

// ---- Board probes of the scoring (reply_scoring_probes.cpp) ----

// 1 plus the number of moves after the first, in order, with the first one's value byte.
int CountLeadingEqualValues(const TMove* moves, int count);
// The longest run of neighbouring moves with equal value bytes; 1 for fewer than two moves.
int LongestEqualValueRun(const TMove* moves, int count);
