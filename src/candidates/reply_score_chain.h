// Shared arithmetic and small views of the reply-analysis score chain: the 16-bit score grows by
// saturating steps (a large product never wraps into a small or negative score, which would
// move a bad candidate to the front), and the chain links read the same few facts of a move.
#pragma once

#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "candidates/reply_analysis_internal.h"
#include "candidates/reply_scoring.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace reply_chain {

inline int16_t Saturate(int value)
{
    return static_cast<int16_t>(std::clamp<int>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}
// S = S x k, held within 16 bits.
inline void Multiply(int16_t& s, int k) { s = Saturate(static_cast<int>(s) * k); }
// S = (S & mask) x k: the mask drops the sign and the top bits before the product.
inline void MaskAndMultiply(int16_t& s, int mask, int k) { s = Saturate((static_cast<int>(s) & mask) * k); }
inline void Add(int16_t& s, int k) { s = Saturate(static_cast<int>(s) + k); }
// S = S - k, a result below the floor becomes the floor.
inline void SubtractFloor(int16_t& s, int k, int floor) { s = Saturate(std::max(static_cast<int>(s) - k, floor)); }

inline uint8_t FigureType(uint8_t code) { return code & FIGURE_TYPE_MASK; }

inline bool IsBlackKingOnEdge(const TChessboard& b) { return (b.m_shState & STATE_EDGE_DISTANCE) == 0; }
inline bool GivesCheck(const TChessboard& after) { return after.m_cBlackKingCheck != -1; }
// The promotion type of the move that led to the board (0 none).
inline uint8_t PromotionOf(const TChessboard& after) { return after.m_LastMove.m_cPromotion & FIGURE_TYPE_MASK; }

// The capture class of a figure: king 5, queen 4, rook 3, minor 2 (3 when neither side has a rook
// or a queen), pawn 1, 0 for an empty field.
inline uint8_t CaptureClassOf(const TChessboard& b, uint8_t code)
{
    int e = ReplyFigureRank(code);
    const uint8_t* n = b.m_cFigureCounts;
    if (e == 2 && !(n[COUNT_WHITE_QUEENS] || n[COUNT_BLACK_QUEENS] || n[COUNT_WHITE_ROOKS] || n[COUNT_BLACK_ROOKS]))
        e = 3;
    return static_cast<uint8_t>(e);
}

// The first field from a1 that holds the code, NO_FIELD none.
inline uint8_t FirstFieldOf(const TChessboard& b, uint8_t code)
{
    for (int s = 0; s < 64; ++s)
        if (b.m_cFields[s] == code)
            return static_cast<uint8_t>(s);
    return NO_FIELD;
}
inline uint8_t FirstBlackPawnField(const TChessboard& b)
{
    for (int s = 0; s < 64; ++s)
        if (IsBlackPawnFigure(b.m_cFields[s]))
            return static_cast<uint8_t>(s);
    return NO_FIELD;
}

inline bool ShareStraightLine(int a, int b) { return FileOf(a) == FileOf(b) || RankOf(a) == RankOf(b); }
inline bool ShareDiagonal(int a, int b)
{
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return df == dr || df == -dr;
}

// White mates after a Black pass on a copy of the board (Black to move): a mate in one, in two
// (on a copy cut to three plies when more are left), or the seven-ply probe (five plies and
// fewer as it shrinks). False when the pass is illegal.
bool HasThreatAfterBlackPass(TChessboard& after);

// The rules' view of one candidate: the boards before and after, the record and the score.
struct TChainMove {
    TReplyScoringNode& node;
    TReplyMoveScore& move;
    TChessboard& b;      // before the move, White to move
    TChessboard& after;  // after the move, Black to move
    TReplyAnalysis& r;
    const TCandidateNodeFeatures& f;
    const TReplyPathFeatures& p;
    int16_t& s;
    uint8_t from, to, mover, taken, e;

    TChainMove(TReplyScoringNode& n, TReplyMoveScore& m)
        : node(n), move(m), b(*n.m_pBoard), after(*m.m_pRecord->m_pBoardAfter), r(*m.m_pRecord), f(*n.m_pFeatures),
          p(*n.m_pPathFeatures), s(m.m_shScore), from(m.m_Move.m_cFrom), to(m.m_Move.m_cTo), mover(m.m_cMoverCode),
          taken(m.m_cCapturedCode), e(m.m_cCaptureClass)
    {
    }
    bool Check() const { return GivesCheck(after); }
    uint8_t Promotion() const { return PromotionOf(after); }
    uint32_t Heuristics() const { return b.m_nSpecialHeuristics; }
    TAnalysisContext* Context() const { return b.m_pAnalysisContext; }
    bool BlackCanTakeOnTo() const { return after.CanBlackCaptureOnField(FileOf(to), RankOf(to)); }
    // The list entry carries the mark (bit 7 of its promotion byte).
    bool ListMarked() const
    {
        return move.m_cListPosition < node.m_cCount && (node.m_pMoves[move.m_cListPosition].m_cPromotion & 0x80);
    }
};

} // namespace reply_chain
