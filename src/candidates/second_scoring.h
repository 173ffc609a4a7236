// The second scoring path of the candidate evaluation: every candidate White move is made on the
// position stack, given a fixed value when the registers, a repetition, a sort indication or the
// main line decide it, and otherwise scored by a chain of positional rules (main score x 4 plus
// fine score, lower is better). The list is then sorted by the signed value byte.
#pragma once

#include "board/chessboard.h"
#include "candidates/candidate_evaluation.h"
#include "candidates/node_features.h"
#include "candidates/second_loop_features.h"
#include "problems/sort_indication.h"

#include <algorithm>
#include <cstdint>

// Signed value bytes with a fixed meaning; computed values stay within -127..125.
constexpr int8_t SECOND_VALUE_INDICATED = -128;     // a sort indication or the main line names the move
constexpr int8_t SECOND_VALUE_KNOWN_MATE = -127;    // every Black reply is a known mate
constexpr int8_t SECOND_VALUE_KNOWN_NO_MATE = 125;  // a reply is known not to be mated, or a "~" indication
constexpr int8_t SECOND_VALUE_REPETITION = 126;     // the move repeats a position of the line
constexpr int8_t SECOND_VALUE_REFUSED = 127;        // the make-move routine refused it; it leaves the list
constexpr int SECOND_VALUE_MIN = -127;
constexpr int SECOND_VALUE_MAX = 125;

// The frame of one run of the loop over a node's list (one call of the evaluation).
struct TSecondScoringNode {
    TChessboard* m_pBoard = nullptr;               // the node B, White to move
    TMove* m_pMoves = nullptr;
    int m_nMoves = 0;                              // the list length; every pass walks all of it
    int m_nLiveCount = 0;                          // moves that stay: the list length less the refused
    int m_nMoveIndex = 0;                          // the move being scored
                                                   // (the restart mark is m_pLoop->m_bLoopRestarted)
    TCandidateNodeFeatures* m_pFeatures = nullptr; // value bias, fixed-value-given flag, move number,
                                                   // indication flag, safe mode, lone-queen mode, ...
    TSecondLoopFeatures* m_pLoop = nullptr;        // the second loop's own node features
    const TTablebaseValues* m_pTablebase = nullptr; // the tablebase byte of each list position, or none
};

// The state of the move being scored; reset at the head of every move.
struct TSecondScoringMove {
    TMove m_Move{};                       // the list entry as it was before the move was made
    uint8_t m_cFrom = 0, m_cTo = 0;
    uint8_t m_cFromFile = 0, m_cFromRank = 0, m_cToFile = 0, m_cToRank = 0;
    uint8_t m_cMovedFigure = 0;           // the code on the from field before the move
    TChessboard* m_pAfter = nullptr;      // the board after the move (its stack slot), Black to move
    int8_t m_cMainScore = 0;              // 8-bit, signed
    uint8_t m_cFineScore = 0;             // 8-bit, wrapping; 255 (-1) for a queen promotion
    // First stage.
    uint8_t m_cCapturedFigure = 0;        // the black figure on the to field before the move, 0 none
    uint8_t m_cCapturedValue = 0;         // its figure value as the capture rules leave it
    uint8_t m_cMovedFigureRisk = 0;       // GetMovedFigureRisk(true) after the move; 0 Black cannot win it
    bool m_bPawnCapture = false;          // the capture term goes to the fine score
    uint8_t m_cKingWalkDistanceAfter = 255;    // GetKingWalkDistance after the move (17+ plies), else 255
    uint8_t m_cBishopReturnDistanceAfter = 255; // lone queen against a bishop on M (17+ plies), else 255
    // Per-figure rules.
    bool m_bEndangersLeadingPawn = false; // the leading-pawn safety rule found the pawn lost

    bool IsCapture() const { return m_cCapturedFigure != 0; }
    bool IsQueenPromotion() const { return (m_Move.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN; }

    // The rules add to the scores through these: a long chain of terms saturates at the ends of
    // the signed byte instead of wrapping round to the other end of the ordering.
    void AddMain(int delta) { m_cMainScore = static_cast<int8_t>(std::clamp(m_cMainScore + delta, -128, 127)); }
    void AddFine(int delta)
    {
        m_cFineScore = static_cast<uint8_t>(std::clamp(static_cast<int8_t>(m_cFineScore) + delta, -128, 127));
    }
    void SetMain(int value) { m_cMainScore = static_cast<int8_t>(std::clamp(value, -128, 127)); }
};

// ---- The path ----

// The second scoring path for a node the path choice (or the reply-analysis ordering, with the
// tablebase bytes put in the list's new order) hands over: the node features of the second
// loop, then the loop, the ordering and the cut. Returns the count of moves the caller searches.
int RunSecondScoringPath(TChessboard& board, int nMoves, TMove* pMoves, TCandidateNodeFeatures& features,
                         const TTablebaseValues& tablebase);

// The loop over a node whose features are computed: every move scored, the values stored, the
// list sorted (signed, ascending) and the count returned (the live count, cut under
// SH_SKIPWORSTWHITEMOVES).
int RunSecondScoringLoop(TSecondScoringNode& node);

// ---- Loop head and values ----

// The move, made on the position stack (move.m_pAfter), repeats a position of the line: quiet
// moves only, four plies back and then two at a time, the same black castling state, the same
// side to move and plies left within the task.
bool RepeatsPositionOfLine(const TChessboard& after);

// The item names the move made from the node to `after` (moved figure, fields, capture, check
// level, promotion, and the line when the item follows it).
bool DoesSortIndicationMatchMove(const TSortIndication& item, const TSecondScoringMove& move, int16_t key,
                                 const TSortIndicationMap& map);

// The value byte of a scored move: (signed 8-bit)(fine + bias) + 4 x main, with the tablebase byte
// (255 none) less 5 added, clamped to -127..125.
int8_t ComputeSecondLoopValue(int8_t mainScore, uint8_t fineScore, uint8_t valueBias, uint8_t tablebaseByte);

// ---- The chain of rules, in the order the loop runs them for a move without a fixed value ----

// Captures, promotions, en-prise figures and the black king (first stage).
void ScoreCapturesAndThreats(TSecondScoringNode& node, TSecondScoringMove& move);
// Rook, queen, bishop, pawn and knight moves (their rules, then the rules every move passes).
void ScoreFigureMoveRules(TSecondScoringNode& node, TSecondScoringMove& move);
// White king moves, then the closing rules every move passes.
void ScoreKingMoveAndClosingRules(TSecondScoringNode& node, TSecondScoringMove& move);
// The king-move rule in a locked position, else the black-pawn rules; true asks the loop to
// start again from the first move (honoured once per call).
bool ScoreKingRuleAndBlackPawnRules(TSecondScoringNode& node, TSecondScoringMove& move);
// The look-ahead adjustments: the runner reply, threat lists, queen race, pawn race, rook file.
void ApplyFinalMoveAdjustments(TSecondScoringNode& node, TSecondScoringMove& move);
// The bonus of the precalculated no-move data (TChessboard::GetNoMoveMateDistance) for a king
// or pawn move in a rook ending with the first-rank rook.
void ApplyNoMoveDataBonus(TSecondScoringNode& node, TSecondScoringMove& move);
