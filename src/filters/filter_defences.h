// The reply filter: at a node after a White move it makes each of Black's replies, drops the
// illegal ones, scores and orders the legal ones (the most dangerous defence first) and may
// settle the node at once.
#pragma once

#include "board/chessboard.h"
#include "board/field_sets.h"

#include <cstdint>

// Results: n >= 0 replies remain, the first n entries sorted ascending by their value byte read
// as signed, the dropped ones (value 127) behind them; 1 with a reply that refutes White's move
// by itself in entry 0; -1 doubtful, -2 no mate, -3 repetition (the repetition ply travels in the
// context's m_shRepetitionPlies[plies left - 1]), -k the cut code k of a probe. After a negative
// result the list is not to be used.
//
// bVerifyHeuristics: the copy for VerifyHeuristics 1 (false serves both 0 and -1).
// bLogMoves: the copy writes the moves log. bLevelSearch: the copy of the level searches, which
// record a refuting reply as an answer and go on. bBasic: the reduced form, as if every call ran
// near the leaves.
template <bool bVerifyHeuristics, bool bLogMoves, bool bLevelSearch, bool bBasic = false>
int FilterDefences(TChessboard* board, int count, TMove* replies);

template <bool bVerifyHeuristics, bool bLogMoves>
inline int FilterDefencesBasic(TChessboard* board, int count, TMove* replies)
{
    return FilterDefences<bVerifyHeuristics, bLogMoves, false, true>(board, count, replies);
}

// Value bytes of the reply list: the first place, the last place of a legal reply (127 marks a
// dropped one).
constexpr int8_t VALUE_FIRST = -128;
constexpr int VALUE_HIGHEST = 126;

// The value byte of a legal reply from its main and fine scores: 4 x main + fine, held within
// the legal places so that no sum reaches the dropped mark or wraps round.
constexpr uint8_t ReplyValueByte(int mainScore, int fineScore)
{
    const long long sum = 4LL * mainScore + fineScore;
    // The usual sum lies inside: one unsigned compare tells.
    if (static_cast<unsigned long long>(sum - VALUE_FIRST) <= static_cast<unsigned long long>(VALUE_HIGHEST - VALUE_FIRST)) [[likely]]
        return static_cast<uint8_t>(static_cast<int8_t>(sum));
    return static_cast<uint8_t>(sum < VALUE_FIRST ? VALUE_FIRST : static_cast<int8_t>(VALUE_HIGHEST));
}

// Black's move into `after` took a white piece or, in the surrounded-king case, a white pawn
// beside which the king then stood with a flight: the deepening pass then probes every reply.
bool IsBlackCaptureWorthProbing(const TChessboard& after, bool bSurroundedCase, bool bBasic);

// The repetition ply of a line travels up in the context's table (one entry per plies left):
// an entry is only raised, never lowered, and indices outside the table are passed over.
void RaiseRepetitionPly(uint16_t* table, int index, uint16_t ply);
// A cut code 3 below the node: the child's entry (plies - 1) becomes the node's (plies).
void CarryRepetitionPly(uint16_t* table, int plies);

// The filter's working storage: what it learns of the node once per call and once per pass.
struct TFilterDefencesFrame {
    // Per call.
    uint8_t m_cKeyPinField;
    uint8_t m_bKeyPinFlag;
    uint8_t m_cEnPriseCount;
    uint8_t m_cEnPriseFields[16];
    uint8_t m_cEnPriseFlags[16];
    bool m_bShallow; // near the leaves or inside a probe: the costly analyses are left out
    bool m_bReduced; // implied by m_bShallow
    bool m_bBasic;   // the reduced filter's own scoring gates
    uint8_t m_cWhitePieces; // queens, rooks, bishops and knights
    uint8_t m_cBlackPieces;
    uint8_t m_cBlackKingStepsToCentre;
    uint8_t m_cPromotionCandidate; // a black pawn that promotes safely, 0xFF none
    bool m_bPromotionCandidate;
    uint8_t m_cLoneBlackPieceState; // 0 safe, 1 attacked but held, 2 hanging
    uint8_t m_cLoneBlackPieceField;
    TSmallFieldSet m_BlackPawns;
    TSmallFieldSet m_BlackPawnsSecond;
    uint8_t m_cBlackPawnFlags[23];
    bool m_bWeakWhite; // taken only with pawns in the sets (false without)
    bool m_bBlackPawnsAgainstWeakWhite;
    uint8_t m_cDeepeningLimit;

    // Per pass.
    uint16_t m_shMinRepetitionPly;
    uint8_t m_cBlackKingMoves;
    uint8_t m_cEnPriseFromField;
    bool m_bEnPriseFrom;
    uint8_t m_cLeadingWhitePawn; // 0xFF none
    int8_t m_cLeadingWhitePawnFile;
    int8_t m_cLeadingWhitePawnRank;
    bool m_bLeadingWhitePawnAttacked;
    bool m_bLeadingWhitePawnStopped; // Black attacks the field ahead of it
    // The node's reach of Black's attack on the pawn's field and, with the pawn lifted off, on
    // the field ahead, and the latter's answer: taken at the first reply that asks.
    bool m_bLeadingWhitePawnReach;
    bool m_bLeadingWhitePawnAheadLifted;
    // Taken with the reaches: the pass asks the leading-pawn group for the pawn's holds alone
    // (no promotion threat, no edge escape), which the runner's mover copies then score.
    bool m_bLeadingPawnHoldsAlone;
    uint64_t m_nLeadingWhitePawnReach;
    uint64_t m_nLeadingWhitePawnAheadReach;
    // With the reaches: the fields a reply must leave alone for the node's answers to score it,
    // and the fine score they then give (the stop's and the lifted test's).
    uint64_t m_nLeadingWhitePawnAsked;
    int8_t m_cLeadingWhitePawnKept;
    int8_t m_cKingEdgeWeight;
    int m_nWhiteQueensRooksBishops;
    uint8_t m_cFieldMap[2][64]; // per-field caches of the node, 0xFF = not yet computed
    // The node's line mobility of the last rook or queen from-field the figure replies asked
    // (a rook's lines; a queen's lines and diagonals): one figure's replies follow each other.
    uint8_t m_cMobilityFromField; // 0xFF none
    uint8_t m_cMobilityFrom;
    // A rook's file and rank apart (a queen's four lines, QUEEN_LINE_* of line_mobility.h), and
    // the rook's nearest White figures on each: a quiet move along one line keeps its share.
    uint8_t m_cMobilityFromLines[4];
    uint64_t m_nWhiteNearestFromLines[2];
    // The flags of the node's sets below that the first reply to ask takes, side by side: the
    // pass start clears the four in one store.
    bool m_bNodeFieldBits;
    bool m_bKnightLineFigures;
    bool m_bRookNodeSets;
    bool m_bRingMen;
    // The node's fields as bit sets (all, black), taken at the first rook or queen reply that
    // asks: each reply's line mobility moves one figure in them.
    uint64_t m_nNodeOccupied;
    uint64_t m_nNodeBlack;
    // The White bishops, rooks and queens a knight reply counts beside its jumps, taken at the
    // first knight reply: the node's where White has at most two figures and Black at least
    // two, none otherwise. A knight's move leaves White's men where they stand.
    uint64_t m_nKnightLineFigures;
    // The node's White bishops and knights and the White king's rank and file without its
    // field, taken at the first rook reply that asks: a rook's move moves neither.
    uint64_t m_nWhiteMinors;
    uint64_t m_nWhiteKingLines;
    // The node's men the black king's rings look for (filters/king_rings.h), taken at the first
    // king reply that asks: white men or black pawns, and black men.
    uint64_t m_nRingWhiteOrPawn;
    uint64_t m_nRingBlack;
    bool m_bWhitePromotionThreat;
    bool m_bMaterial;
    uint8_t m_cMainDiagonalFigure; // 0xFF none
    // The way of the king replies, which the node decides: the KING_WAY_* bits of
    // black_king_scores.h, planned last in the pass from the fields above.
    uint8_t m_cKingReplyWay;
    // The scoring gates' parts the node decides (defence_scoring.h), planned with the way: the
    // blocked-figure group for the other copies and the VerifyHeuristics-1 copy; the
    // centre-access and leading-pawn groups for every reply; the edge escape's heuristics.
    bool m_bBlockedFigureGate[2];
    bool m_bCentreAccessGate;
    bool m_bLeadingPawnGate;
    bool m_bEdgeEscapeGate;
    // The blocked-figure gate of both copies, the centre-access gate with no main-diagonal
    // figure and the flagged pawn captures are closed for every reply of the pass.
    bool m_bRareGatesClosed;
    // Every gate but the king threats' and the black king's is closed for a king step that
    // captures nothing, gives no check and promotes nothing (defence_scoring.h).
    bool m_bPlainKingReplies;
    // The fields in front of the running pawns (m_BlackPawns): a figure reply onto one scores a
    // point, one bit instead of a walk of the set.
    uint64_t m_nBlackPawnFronts;
    // The to-fields on which a bishop's reply may score by the running pawns or the corner knights
    // (every field with a White knight in a corner): the bishop copy's gate beside its lines.
    uint64_t m_nBishopReplyFields;
    // When the edge weight is all the plain king steps score (black_king_scores.h): the king's
    // field and the row of the steps' shares of the value byte; NO_FIELD and null otherwise.
    uint8_t m_cKingStepFrom;
    const int8_t* m_pKingStepValues;
    uint8_t m_cBlackKingFlights; // read through NodeBlackKingFlights (black_king_scores.h)
    bool m_bBlackKingFlights;    // counted
    // The node's HasBlackKingFlightFieldFrom at the king's field, which the pawn replies ask:
    // 0 or 1, 0xFF not yet asked.
    uint8_t m_cBlackKingHasFlight;
    uint8_t m_cLoneWhiteWinningMoveCount;
    TMove m_LoneWhiteWinningMoves[MAX_MOVES];
    uint8_t m_cLastWhitePawn;
    int8_t m_cLastWhitePawnFile;
    int8_t m_cLastWhitePawnRank;
    int8_t m_cLastWhitePawnScore;
    bool m_bNoSafeMove;
    // White's candidates after a reply, only their count read; the appenders may add to the
    // generated moves.
    TMove m_WhiteCandidates[MAX_MOVES + 32];

    // For the whole call: 1 on the second pass.
    bool m_bRetry;

    // Per call: the first black pawn set carries White's capture flags (the set-up classified
    // the pawns with them), so the pawn scores can compare them with the flags after a reply.
    bool m_bBlackPawnCaptureFlags;

    // The node's heuristic set at entry: in the 0/-1 copy under SH_FINDFORCEDMATE the node runs
    // under that bit alone, and a few groups still read the full set.
    uint32_t m_nEntryHeuristics;

    // The black king replies under the forced-mate heuristic: White's legal moves after the
    // reply, handed to the probes as the context's preset list, and White's pawn advances from
    // the sixth rank (at most three per pawn).
    TMove m_PresetMoves[MAX_MOVES];
    TMove m_PawnAdvances[24];
};

// The values of the frame that do not depend on a reply: once per call, then at the start of
// each pass. The board is left as it was.
void SetUpFilterDefences(TChessboard& node, TFilterDefencesFrame& frame, bool bBasic);
void StartFilterDefencesPass(TChessboard& node, TFilterDefencesFrame& frame);
