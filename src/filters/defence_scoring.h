// The scoring groups of the reply filter: each judges one legal Black reply on the position
// after it and moves its main and fine scores; a few put it first, skip it or settle the node.
#pragma once

#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"
#include "filters/filter_defences.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

enum class TDefenceAction : uint8_t {
    SCORE,     // go on with the next group
    PUT_FIRST, // the reply goes to the first place; the next reply follows
    SKIP,      // the value byte stays as it is; the next reply follows
    SETTLE,    // the call returns at once with m_nSettleCode
};

// Black has a queen, rook or bishop on the board.
inline bool HasBlackLineFigure(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] != 0;
}

// One reply as the groups see it. The groups run in a fixed order and later ones read what
// earlier ones noted (captured weight, centre-access mark, edge delta, blocked-figure sum).
struct TDefenceScoring {
    // The same for every reply of a filter call: the replies are made on one slot.
    TChessboard* m_pNode;  // before the reply, Black to move
    TChessboard* m_pAfter; // after the reply, White to move
    TFilterDefencesFrame* m_pFrame;
    bool m_bVerifyHeuristics; // the VerifyHeuristics 1 flavour
    bool m_bBasic;            // the reduced form
    // The node's White figure lists are valid and list one or two queens: a reply takes at most
    // one, so only then may one be left for the queen-attack gate. One byte of the record for
    // the lists' flag and the count on both boards, for most replies.
    bool m_bWhiteQueenListed;
    // The node's black king stands on the board (not lifted off for a probe): its side below is
    // then the fields KingDistance puts at most a step from it.
    bool m_bBlackKingOnBoard;
    // The queen is listed and Black has a queen, rook or bishop: the queen-attack gate's part
    // that a move of a piece or the king leaves as the node has it (neither changes Black's
    // counts), asked once for the call instead of three counts per reply.
    bool m_bQueenListedWithLines;
    // The node's black king field and the fields a king step from it: the king's side that the
    // promotion gate asks for, one bit instead of a file and a rank compare per reply.
    uint64_t m_nBlackKingSide;

    // The reply's own, set anew for each reply. The groups read its fields from the reply itself:
    // a copy of its from and to bytes cost each reply two stores.
    TMove m_Reply;
    uint8_t m_cMover;        // code of the moving black figure in the node
    uint8_t m_cCapturedType; // code & 0x1F of the to-field in the node, 0 when empty

    int m_nMainScore; // weight 4 in the value byte; starts at 0, or -2 after a doubtful probe
    int m_nFineScore; // weight 1

    // Noted by one group for the later ones. The notes and the runner's fields below start at 0
    // for each reply: side by side, the ints first, sixteen bytes, they are cleared by one wide
    // store.
    int m_nCapturedWeight;   // the capture scores: weight of the white figure taken
    int m_nEdgeDelta;        // the king tests' edge delta, which the neighbourhood may take back
    int m_nBlockedSum;       // the blocked-figure sum, read by the figure replies
    bool m_bCentreAccess;    // the centre-access score marked the reply for the king tests

    TDefenceAction m_Action;
    bool m_bSettleLogged; // with SETTLE: the logging copies write the reply to the moves log

    // The runner's place: the group after the last one it ran. The level-search copies record a
    // settling reply as an answer and run the later groups on it, with the scores the settling
    // group left as they stood before its probe, less 2 on the fine score.
    uint8_t m_cNextGroup;

    // With SETTLE: the filter's result (-1, -2, -k). The group that settles writes it, and it is
    // read only then: a reply leaves it as the last settling one did.
    int m_nSettleCode;
};
static_assert(offsetof(TDefenceScoring, m_cNextGroup) + 1 - offsetof(TDefenceScoring, m_nCapturedWeight) == 16,
              "the reply's notes and the runner's fields fill one wide store");

// The fields a file and a rank step at most from the node's black king (its field included),
// each as one unsigned compare; on the board the king's neighbour set with its own field.
inline uint64_t BlackKingSideOf(const TChessboard& node)
{
    const int file = node.m_cBlackKingFile, rank = node.m_cBlackKingRank;
    if (static_cast<unsigned>(file) < 8 && static_cast<unsigned>(rank) < 8) [[likely]]
        return KING_STEP_FIELDS[file + 8 * rank] | uint64_t(1) << (file + 8 * rank);
    uint64_t side = 0; // a king lifted off for a probe
    for (int field = 0; field < 64; ++field)
        if (static_cast<unsigned>(FileOf(field) - file + 1) <= 2u && static_cast<unsigned>(RankOf(field) - rank + 1) <= 2u)
            side |= uint64_t(1) << field;
    return side;
}

// The record's boards, frame and flavour, once for all the replies a filter call makes on the
// slot `after`. bKingRepliesOnly: Black has only its king, whose replies never ask the king's
// side (left 0) and uncover no line figure for the queen-attack gate (left closed).
inline void SetUpDefenceScoring(TDefenceScoring& s, TChessboard& node, TChessboard& after, TFilterDefencesFrame& frame,
                                bool bVerifyHeuristics, bool bBasic, bool bKingRepliesOnly = false)
{
    s.m_pNode = &node;
    s.m_pAfter = &after;
    s.m_pFrame = &frame;
    s.m_bVerifyHeuristics = bVerifyHeuristics;
    s.m_bBasic = bBasic;
    const uint8_t queens = node.m_cFigureCounts[COUNT_WHITE_QUEENS];
    s.m_bWhiteQueenListed = !bKingRepliesOnly && node.m_bWhiteFigureListsValid && (queens == 1 || queens == 2);
    s.m_bQueenListedWithLines = s.m_bWhiteQueenListed && HasBlackLineFigure(node);
    s.m_nBlackKingSide = bKingRepliesOnly ? 0 : BlackKingSideOf(node);
    // With no side (king replies only) the flag stays unread.
    s.m_bBlackKingOnBoard = !bKingRepliesOnly && static_cast<unsigned>(node.m_cBlackKingFile) < 8 &&
                            static_cast<unsigned>(node.m_cBlackKingRank) < 8;
    s.m_nSettleCode = 0;
}

// The reply's part of the record, the slot fresh from the make-move routine: the scores as
// given, every note and the runner's place as for a new record (the settle code, read only with
// SETTLE, as it stood).
inline void BeginReplyScoring(TDefenceScoring& s, const TMove& reply, int mainScore, int fineScore)
{
    const TChessboard& node = *s.m_pNode;
    s.m_Reply = reply;
    s.m_cMover = node.m_cFields[reply.m_cFrom];
    s.m_cCapturedType = node.m_cFields[reply.m_cTo] & 0x1F;
    s.m_nMainScore = mainScore;
    s.m_nFineScore = fineScore;
    s.m_nCapturedWeight = 0;
    s.m_nEdgeDelta = 0;
    s.m_nBlockedSum = 0;
    s.m_bCentreAccess = false;
    s.m_Action = TDefenceAction::SCORE;
    s.m_bSettleLogged = false;
    s.m_cNextGroup = 0;
}

// The record of a reply fresh from the make-move routine, both scores 0.
inline void BeginDefenceScoring(TDefenceScoring& s, TChessboard& node, TChessboard& after, TFilterDefencesFrame& frame,
                                const TMove& reply, bool bVerifyHeuristics, bool bBasic)
{
    s = TDefenceScoring{};
    SetUpDefenceScoring(s, node, after, frame, bVerifyHeuristics, bBasic);
    BeginReplyScoring(s, reply, 0, 0);
}

// The groups in the order the filter runs them; each decides itself whether it applies. Only the
// promotion group acts otherwise than by scoring: the runner's table marks it, and the runner
// reads the action after no other group.
void ScoreKingThreatReplies(TDefenceScoring& s);    // threats to the White king, the promotion candidate, escaping figures
void ScoreCheckAndAttackReplies(TDefenceScoring& s); // checks, skewers, attacks, pins, vacated promotion fields
void ScoreCheckAndAttackRepliesInFull(TDefenceScoring& s); // the same the whole way (the short way is checked against it)
void ScoreBlockedFigureReplies(TDefenceScoring& s); // blocked figures, figure loss, the sea snake
void ScoreCentreAccessReplies(TDefenceScoring& s);  // centre access, the sweeping rook, the main diagonal
void ScoreCaptureReplies(TDefenceScoring& s);       // captures
void ScorePromotionReplies(TDefenceScoring& s);     // promotions, moves toward the own king
void ScoreBlackKingReplies(TDefenceScoring& s);     // the black king: its place, neighbourhood, White's answers
void ScoreBlackPawnReplies(TDefenceScoring& s);     // passed black pawns and pawn replies
void ScoreFigureReplies(TDefenceScoring& s);        // bishops, knights, rooks and queens
// The figure group's copy for a mover of the given type (FIGURE_BISHOP, FIGURE_KNIGHT,
// FIGURE_ROOK or FIGURE_QUEEN): the runner's piece copies call it without the group's dispatch.
template <uint8_t type>
void ScorePieceReply(TDefenceScoring& s);
void ScoreQueenAttackReplies(TDefenceScoring& s);   // attacks on the White queen
void ScoreLeadingPawnReplies(TDefenceScoring& s);   // the leading pawn, stopped promotions, edge escapes

// Runs the groups in order, from s.m_cNextGroup on, until one acts otherwise than by scoring;
// returns s.m_Action. A group whose gate below is closed for the reply is not called; a plain
// king step (IsPlainKingReply) asks only the two gates that may be open, and a queen, rook,
// bishop, knight, the king or a pawn that is not blocked none of the gates' tests of the mover.
TDefenceAction ScoreDefence(TDefenceScoring& s);
// ScoreDefence on a record fresh from BeginReplyScoring (the runner's place 0): the filter's
// first run on each reply skips the place's test.
TDefenceAction ScoreNewDefence(TDefenceScoring& s);

// A black pawn for the first-rank, pawn and queen-attack terms. The reduced form reads a blocked
// pawn as a pawn too: it still captures, and its promotion field is as open as a free pawn's.
// The full filter's terms were tuned on the free pawn only.
inline bool IsScoredBlackPawn(const TDefenceScoring& s, uint8_t code)
{
    return s.m_bBasic ? IsBlackPawnFigure(code) : code == BLACK_PAWN;
}
// The reply leaves a first-rank field below its own pawn.
inline bool LeavesFieldBelowOwnPawn(const TDefenceScoring& s)
{
    return RankOf(s.m_Reply.m_cFrom) == 0 && IsScoredBlackPawn(s, s.m_pNode->m_cFields[s.m_Reply.m_cFrom + 8]);
}

// The figure-loss scores around a hemmed-in king: with the full filter's heuristic pair, or, in
// the reduced filter, where one-colour play is possible.
constexpr uint32_t FigureLossHeuristics(bool bBasic)
{
    return (bBasic ? SH_ONECOLORPLAYPOSSIBLE : SH_DONTLOSEANYFIGURES) | SH_ASSERTBLACKKINGSURROUNDED;
}
// The pawn-step and king-line scores of the sweeping rook: the full filter asks its heuristic,
// the reduced filter any heuristic on a node whose material was judged.
inline bool IsSweepingRookNode(uint32_t heuristics, uint16_t nodeFlags, bool bBasic)
{
    return bBasic ? heuristics != 0 && (nodeFlags & NODE_FLAG_MATERIAL_JUDGED) != 0 : (heuristics & SH_SWEEPINGWHITEROOK) != 0;
}

// The gates of the groups: a few loads the runner tests before the call. A gate is closed only
// when its group would leave the reply, the frame and the boards as they are.
inline bool MayScoreKingThreatReplies(const TDefenceScoring& s) { return !s.m_pFrame->m_bShallow; }
inline bool MayScoreCheckAndAttackReplies(const TDefenceScoring& s)
{
    // Without a check only a line figure's pin and the first-rank field below a pawn count.
    const TChessboard& after = *s.m_pAfter;
    return after.m_cWhiteKingCheck != -1 ||
           (s.m_pFrame->m_bMaterial && (after.m_cFields[s.m_Reply.m_cTo] & (FIGURE_BISHOP | FIGURE_ROOK)) != 0) ||
           LeavesFieldBelowOwnPawn(s);
}
inline bool MayScoreBlockedFigureReplies(const TDefenceScoring& s)
{
    // Shut-in figures (of the full set too, when the 0/-1 copy narrowed the node), figure loss
    // around a surrounded king, the sea snake: the pass's start asked the node for each copy.
    return s.m_pFrame->m_bBlockedFigureGate[s.m_bVerifyHeuristics ? 1 : 0];
}
inline bool MayScoreCentreAccessReplies(const TDefenceScoring& s)
{
    // A from-field is a field, never NO_FIELD: the one compare says both.
    return s.m_pFrame->m_bCentreAccessGate || s.m_pFrame->m_cMainDiagonalFigure == s.m_Reply.m_cFrom;
}
inline bool MayScoreCaptureReplies(const TDefenceScoring& s) { return s.m_cCapturedType != 0; }
// The reply goes to the king's side: a file and rank step at most from the king, each as one
// unsigned compare.
inline bool IsToBlackKingSide(const TDefenceScoring& s)
{
    return ((s.m_nBlackKingSide >> s.m_Reply.m_cTo) & 1) != 0;
}
inline bool MayScorePromotionReplies(const TDefenceScoring& s)
{
    // A figure other than the king counts only on its king's side.
    if ((s.m_Reply.m_cPromotion & FIGURE_TYPE_MASK) != 0)
        return true;
    if (s.m_cMover == BLACK_KING)
        return false; // before any load of the king's place: most bare-ending replies are king moves
    return IsToBlackKingSide(s);
}
// A figure other than the king that comes onto its king's side from farther away only closes the
// king in: the promotion group's score (1 or 0) of a reply onto the side of a king on the board.
inline int KingSideApproach(const TDefenceScoring& s)
{
    return static_cast<int>((~s.m_nBlackKingSide >> s.m_Reply.m_cFrom) & 1);
}
inline bool MayScoreBlackKingReplies(const TDefenceScoring& s) { return s.m_cMover == BLACK_KING; }
// The pass flagged black pawn captures: the pawn group then judges every reply.
inline bool HasBlackPawnCaptureFlags(const TFilterDefencesFrame& frame)
{
    return frame.m_bBlackPawnCaptureFlags && frame.m_BlackPawns.m_cCount != 0;
}
inline bool MayScoreBlackPawnReplies(const TDefenceScoring& s)
{
    return HasBlackPawnCaptureFlags(*s.m_pFrame) || IsScoredBlackPawn(s, s.m_cMover);
}
inline bool MayScoreFigureReplies(const TDefenceScoring& s)
{
    // Beyond the four piece types only the field in front of a running pawn counts.
    const uint8_t type = s.m_cMover & FIGURE_TYPE_MASK;
    return !IsBlackPawnFigure(s.m_cMover) && (type == FIGURE_BISHOP || type == FIGURE_KNIGHT || type == FIGURE_ROOK ||
                                        type == FIGURE_QUEEN || s.m_pFrame->m_BlackPawns.m_cCount != 0);
}
// The bishop's scores beyond the corner knights and the running pawn's front: only the node
// and the pass decide whether one of them can score.
inline bool MayScoreBishopLines(const TChessboard& node, const TFilterDefencesFrame& frame)
{
    return (!(node.m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) && !frame.m_bShallow) ||
           (node.m_shNodeFlags & NODE_FLAG_OPPOSITE_BISHOPS) || (node.m_nSpecialHeuristics & SH_KEYDIAGONAL);
}
// A bishop's reply scores in front of a running pawn, with a White knight in a corner or where its
// lines may: the bishop copy's figure gate.
inline bool MayScoreBishopReply(const TDefenceScoring& s)
{
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    return ((frame.m_nBishopReplyFields >> s.m_Reply.m_cTo) & 1) != 0 || MayScoreBishopLines(*s.m_pNode, frame);
}
// White has almost nothing besides the queen: the queen may be trapped.
inline bool HasLittleBesidesQueen(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_WHITE_ROOKS] == 0 && n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] <= 1;
}
// The board's answer whether White's queen on `queen` has a safe line move, found by field sets
// where Black has only its king and knights (the trapped-queen test of the knight endings).
bool HasWhiteQueenSafeLineMoveByFields(TChessboard& after, uint8_t queen);
// A black mover of the type (FIGURE_PAWN: Black's pawn) on `to` stands where it may attack the
// queen on `queen`, lines not yet asked; a king or queen never does so in the queen-attack group.
template <uint8_t type>
constexpr bool IsQueenAttackStep(int to, int queen)
{
    const int fileDelta = FileOf(to) - FileOf(queen), rankDelta = RankOf(to) - RankOf(queen);
    const int fileStep = fileDelta < 0 ? -fileDelta : fileDelta, rankStep = rankDelta < 0 ? -rankDelta : rankDelta;
    if constexpr (type == FIGURE_ROOK)
        return fileStep == 0 || rankStep == 0;
    else if constexpr (type == FIGURE_BISHOP)
        return fileStep == rankStep;
    else if constexpr (type == FIGURE_KNIGHT)
        return fileStep * rankStep == 2;
    else if constexpr (type == FIGURE_PAWN)
        return RankOf(to) == RankOf(queen) + 1 && fileStep == 1;
    else
        return false;
}
// IsQueenAttackStep's answers for a queen on the board, a word of target fields per queen field.
template <uint8_t type>
constexpr std::array<uint64_t, 64> QUEEN_ATTACK_STEPS = [] {
    std::array<uint64_t, 64> steps{};
    for (int queen = 0; queen < 64; ++queen)
        for (int to = 0; to < 64; ++to)
            if (IsQueenAttackStep<type>(to, queen))
                steps[static_cast<size_t>(queen)] |= uint64_t(1) << to;
    return steps;
}();
// IsQueenAttackStep as one bit test where the queen's field is a field (`to` always is); the
// gates ask it for nearly every reply of a board with a queen.
template <uint8_t type>
inline bool IsQueenAttackStepOnBoard(int to, uint8_t queen)
{
    if constexpr (type == FIGURE_ROOK || type == FIGURE_BISHOP || type == FIGURE_KNIGHT || type == FIGURE_PAWN) {
        if (queen < 64) [[likely]]
            return ((QUEEN_ATTACK_STEPS<type>[queen] >> to) & 1) != 0;
    }
    return IsQueenAttackStep<type>(to, queen);
}
inline bool MayScoreQueenAttackReplies(const TDefenceScoring& s)
{
    // A king move only uncovers a line figure, and without a black line figure there is none; a
    // knight or pawn may attack the queen itself.
    const TChessboard& after = *s.m_pAfter;
    return s.m_bWhiteQueenListed && after.m_cFigureCounts[COUNT_WHITE_QUEENS] == 1 &&
           ((s.m_cMover & (FIGURE_KNIGHT | FIGURE_PAWN)) != 0 || HasBlackLineFigure(after));
}
// The fields are a king step apart (KingDistance 1): one bit of the neighbour sets, where `b`
// is a field at all (a missing king's field is measured as before).
inline bool IsKingStepAway(int a, int b)
{
    return static_cast<unsigned>(b) < 64 ? ((KING_STEP_FIELDS[a] >> b) & 1) != 0 : KingDistance(a, b) == 1;
}

inline bool MayScoreLeadingPawnReplies(const TDefenceScoring& s)
{
    // The leading pawn and the promotion threat open it for every reply of the pass; the edge
    // escape needs a figure that leaves a field beside the king.
    const TFilterDefencesFrame& frame = *s.m_pFrame;
    return frame.m_bLeadingPawnGate ||
           (frame.m_bEdgeEscapeGate && IsKingStepAway(s.m_Reply.m_cFrom, s.m_pAfter->BlackKingField()));
}

// The gates' parts that only the node decides, at the start of each pass (the gate fields of
// the frame); bLoneKing: Black has only its king.
inline void PlanScoringGates(const TChessboard& node, TFilterDefencesFrame& frame, bool bLoneKing = false)
{
    // Every answer is taken before the first store: a byte store may alias any field read here.
    const uint32_t heuristics = node.m_nSpecialHeuristics;
    const uint32_t loss = FigureLossHeuristics(frame.m_bBasic);
    const bool bBlocked = (heuristics & (SH_DONTLETFIGUREUNBLOCK | SH_SEASNAKE)) != 0 || (heuristics & loss) == loss;
    const bool bNarrowedBlocked = (heuristics & SH_FINDFORCEDMATE) && (frame.m_nEntryHeuristics & SH_DONTLETFIGUREUNBLOCK);
    const bool bCentreAccess = (heuristics & SH_KEEPKINGWITHINEXTEDGE) != 0 ||
                               IsSweepingRookNode(node.m_nSpecialHeuristics, node.m_shNodeFlags, frame.m_bBasic);
    const bool bLeadingPawn =
        ((node.m_shNodeFlags & NODE_FLAG_BLACK_NEAR_KING) && frame.m_cLeadingWhitePawn < 64) || frame.m_bWhitePromotionThreat;
    const bool bEdgeEscape = (heuristics & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)) != 0;
    // Gate [1] is open only where gate [0] is.
    const bool bRareOpen = bBlocked || bNarrowedBlocked || bCentreAccess;
    const uint8_t mainDiagonalFigure = frame.m_cMainDiagonalFigure;
    const bool bNoBlackPawns = bLoneKing || frame.m_BlackPawns.m_cCount == 0;
    // Only a piece's or a pawn's reply reads it: a lone king's pass leaves it unasked.
    const bool bRareClosed =
        !bLoneKing && !bRareOpen && mainDiagonalFigure == NO_FIELD && (bNoBlackPawns || !frame.m_bBlackPawnCaptureFlags);

    // For a plain king step the figure gates ask the mover, the queen-attack gate the counts a
    // quiet king move keeps, the check gate the field below a first-rank king; the rest only the
    // node.
    static_assert((BLACK_KING & (FIGURE_BISHOP | FIGURE_ROOK)) == 0, "the king is no line figure");
    const bool bPlainKing =
        bNoBlackPawns && !bRareOpen && !bLeadingPawn && !bEdgeEscape && mainDiagonalFigure != node.BlackKingField() &&
        !(node.m_bWhiteFigureListsValid && node.m_cFigureCounts[COUNT_WHITE_QUEENS] == 1 && HasBlackLineFigure(node)) &&
        BytesEqual(FieldWord(node.m_cFields, 8), BLACK_PAWN) == 0;
    // A field of the first rank has no front: its bit leaves the word.
    uint64_t pawnFronts = 0;
    if (!bNoBlackPawns)
        for (int i = 0; i < frame.m_BlackPawns.m_cCount; ++i)
            pawnFronts |= (uint64_t(1) << frame.m_BlackPawns.m_cFields[i]) >> 8;

    // A listed knight may carry the blocked mark: the corners are asked without it, and only
    // where White has a knight and a figure reply may follow.
    const auto isKnight = [&](uint8_t corner) { return (node.m_cFields[corner] & ~FIGURE_BLOCKED) == WHITE_KNIGHT; };
    const bool bCornerKnight = !bLoneKing && node.m_cFigureCounts[COUNT_WHITE_KNIGHTS] != 0 &&
                               (isKnight(A1) || isKnight(H1) || isKnight(A8) || isKnight(H8));

    frame.m_bBlockedFigureGate[0] = bBlocked || bNarrowedBlocked;
    frame.m_bBlockedFigureGate[1] = bBlocked;
    frame.m_bCentreAccessGate = bCentreAccess;
    frame.m_bLeadingPawnGate = bLeadingPawn;
    frame.m_bEdgeEscapeGate = bEdgeEscape;
    frame.m_bRareGatesClosed = bRareClosed;
    frame.m_bPlainKingReplies = bPlainKing;
    if (!bLoneKing) { // a lone king's pass runs no figure reply: the words stay unread
        frame.m_nBlackPawnFronts = pawnFronts;
        frame.m_nBishopReplyFields = bCornerKnight ? ~uint64_t{0} : pawnFronts;
    }
}

// A king step that captures nothing, gives no check and promotes nothing (mover and captured
// type as the record notes them).
inline bool IsQuietKingStep(uint8_t mover, uint8_t capturedType, const TChessboard& after, const TMove& reply)
{
    return mover == BLACK_KING && capturedType == 0 && after.m_cWhiteKingCheck == -1 && (reply.m_cPromotion & FIGURE_TYPE_MASK) == 0;
}

// The reply is a quiet king step, for which the frame found every gate but two closed.
inline bool IsPlainKingReply(const TDefenceScoring& s)
{
    return s.m_pFrame->m_bPlainKingReplies && IsQuietKingStep(s.m_cMover, s.m_cCapturedType, *s.m_pAfter, s.m_Reply);
}

inline bool IsOnEdge(int field) { return FileOf(field) == 0 || FileOf(field) == 7 || RankOf(field) == 0 || RankOf(field) == 7; }
inline bool IsCorner(int field) { return (FileOf(field) == 0 || FileOf(field) == 7) && (RankOf(field) == 0 || RankOf(field) == 7); }


// Queens, rooks, bishops and knights of one colour (0 White, 1 Black).
inline int PieceCount(const TChessboard& board, int colour)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS + colour] + n[COUNT_WHITE_ROOKS + colour] + n[COUNT_WHITE_BISHOPS + colour] +
           n[COUNT_WHITE_KNIGHTS + colour];
}

inline bool HasWhiteRookOrQueen(const TChessboard& board)
{
    return board.m_cFigureCounts[COUNT_WHITE_ROOKS] + board.m_cFigureCounts[COUNT_WHITE_QUEENS] != 0;
}

// Neither side has a queen or a rook: a bishop or knight then weighs 3 in several scores.
inline bool HasNoQueenOrRook(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS] + n[COUNT_BLACK_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_BLACK_ROOKS] == 0;
}
