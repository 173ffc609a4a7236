// Check and reply questions of the cut-off rules about the position after a Black reply.
#include "analysis/analysis_guards.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"
#include "heuristics/probes/probes_internal.h"
#include "problems/chess_problem.h"

// Answers for the position on the board with White to move and in check: first by capture of the
// checking figure, then by a figure put in between, last by en passant, returning true at the
// first one found. False therefore doesn't mean mate, as king moves are left out, and it is also
// the answer when the check field lies outside 0 to 63.
bool TChessboard::CanWhiteParryCheckWithoutKingMove()
{
    const int check = m_cWhiteKingCheck;
    if (check < 0 || check >= 64)
        return false;
    const int cf = FileOf(check), cr = RankOf(check);
    // Taking the checking figure, free of pins.
    uint8_t attackers[16];
    const uint8_t n = ListWhiteAttackersOfFieldDirect(cf, cr, attackers);
    for (int i = 0; i < n; ++i) {
        // The low six bits of an entry are the field number. The king is skipped because its
        // capture would be a king move.
        const int from = attackers[i] & 63;
        if (from != WhiteKingField() && !IsWhiteFigureHeldByPin(*this, from, check))
            return true;
    }
    // Interposing on a line check from afar.
    const int king = WhiteKingField();
    const int df = cf - m_cWhiteKingFile, dr = cr - m_cWhiteKingRank;
    // A figure interposes only on a shared file, rank or diagonal. A knight's offset, such as 1
    // and 2, is none of these, and a neighbouring checker leaves no field between.
    const bool bLine = df == 0 || dr == 0 || df == dr || df == -dr;
    if (bLine && KingDistance(king, check) > 1) {
        const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        // Walks from the field next to the king up to the checker, which the line condition
        // guarantees it will meet. With the king on g1 and a bishop on c5 the step is (-1, +1), so
        // f2, e3 and d4 are tried.
        for (int f = m_cWhiteKingFile + sf, r = m_cWhiteKingRank + sr; FieldOf(f, r) != check; f += sf, r += sr) {
            int8_t figure[2];
            if (FindWhiteFigureMovingToField(f, r, figure))
                return true;
        }
    }
    // En passant: the checking pawn has just made its double step beside a White pawn.
    if (cr == 4 && IsBlackPawnFigure(m_cFields[check]) && m_LastMove.m_cTo == check && m_LastMove.m_cFrom == check + 16) {
        for (const int side : {-1, 1}) {
            const int f = cf + side;
            if (f < 0 || f > 7 || !IsWhitePawnFigure(m_cFields[FieldOf(f, 4)]))
                continue;
            // Steps 1, 2 and 4 of the pin rule: a capture off the pawn's line to its king.
            const int kdf = f - m_cWhiteKingFile, kdr = 4 - m_cWhiteKingRank;
            const bool bOnKingLine = kdf == 0 || kdr == 0 || kdf == kdr || kdf == -kdr;
            bool bFree = !bOnKingLine || !IsFieldPinnedToWhiteKing(f, 4);
            // A ray from the king along a rank or diagonal ends at the a- or h-file, with no field
            // behind the pawn for a pinning figure. Only a king on the same file can leave such a
            // pawn pinned: king d1 and pawn h5 share a diagonal, yet the pawn is free.
            if (bOnKingLine && (f == 0 || f == 7)) {
                const bool bKingOnEdge = m_cWhiteKingFile == 0 || m_cWhiteKingFile == 7 || m_cWhiteKingRank == 0 || m_cWhiteKingRank == 7;
                if (!bKingOnEdge || kdf != 0)
                    bFree = true;
            }
            if (bFree)
                return true;
        }
    }
    return false;
}

namespace {

// The rights the line from the root gives, against those the fields show, for one side.
bool CastlingAgreesWithFields(const TChessboard& board, bool bBlack)
{
    const uint8_t king = bBlack ? BLACK_KING : WHITE_KING, rook = bBlack ? BLACK_ROOK : WHITE_ROOK;
    const int base = bBlack ? A8 : A1;
    // With the king off its home field there is nothing to compare, so the side agrees.
    if (board.m_cFields[base + 4] != king)
        return true;
    // The a-file rook counts 2 and the h-file rook 1. With only the h-rook at home, the rights
    // must be exactly 1; rights of 0 disagree. With no rook at home any rights pass.
    const int apparent = (board.m_cFields[base] == rook ? 2 : 0) + (board.m_cFields[base + 7] == rook ? 1 : 0);
    return apparent == 0 || apparent == (bBlack ? board.GetBlackCastlingRights() : board.GetWhiteCastlingRights());
}

} // namespace

// Only a stored mate gives true. False means that no mate is known here or that the register may
// not be asked, not that there is no mate.
bool TChessboard::IsMateInTemporaryRegister() const
{
    if (!m_pProblem || m_shPliesAtRoot <= 9)
        return false;
    // Near the end of the line the register is asked only inside a nested quicker-mate search that
    // has cut at least one move.
    if (m_shPliesLeft < 3) {
        const TAnalysisContext* c = m_pAnalysisContext;
        if (!c || c->m_Heuristics.m_cQuickerMateNesting == 0 || c->m_Heuristics.m_shQuickerMateMovesCut <= 0)
            return false;
    }
    if (m_pPrevious && !IsUnambiguousForRegister())
        return false;
    if (!CastlingAgreesWithFields(*this, false) || !CastlingAgreesWithFields(*this, true))
        return false;
    const uint8_t mode = m_cCaptures & CAPTURES_ONE_COLOUR_MODE;
    if (mode == 1 || mode == 2)
        return false;
    return LookUpTemporaryRegisterUnguarded(m_shPliesLeft) == TEMPREG_MATE;
}

// Tries White's answers on copies in the next slot and hands back the first nonzero result of the
// immobility test. Without a free slot the answer is 0.
uint8_t TChessboard::CanWhiteReplyLeaveBlackNearlyImmobile()
{
    if (!HasTrialSlot(*this))
        return 0;
    const uint8_t to = m_LastMove.m_cTo;
    // Once Black has taken a rook or queen, only recaptures on that field are tried. If none
    // succeeds the result is 0, without trying other replies.
    if (m_pPrevious && to < 64 && (m_pPrevious->m_cFields[to] & (FIGURE_WHITE | FIGURE_ROOK)) == (FIGURE_WHITE | FIGURE_ROOK) &&
        !(m_pPrevious->m_cFields[to] & FIGURE_KNIGHT)) {
        // Black took a White rook or queen: can White take back and leave Black nearly without moves?
        if (m_cWhiteKingCheck >= 0 && m_cWhiteKingCheck != to)
            return 0;
        uint8_t capturers[16];
        const uint8_t n = ListWhiteSafeCapturersOfField(FileOf(to), RankOf(to), capturers);
        for (int i = 0; i < n; ++i) {
            const uint8_t from = capturers[i] & 63;
            if (from != WhiteKingField() && IsWhiteFigureHeldByPin(*this, from, to))
                continue;
            TMove capture{from, to, 0, 0};
            if (IsWhitePawnFigure(m_cFields[from]) && RankOf(to) == 7)
                capture.m_cPromotion = FIGURE_QUEEN;
            // Each trial starts from a new copy, because making a move changes the board it is
            // made on.
            TChessboard* after = CopyToNextSlot();
            if (!after->MakeWhiteMove(capture))
                continue;
            if (const uint8_t r = after->IsBlackNearlyImmobile())
                return r;
        }
        return 0;
    }
    if (m_cWhiteKingCheck >= 0) {
        TMove replies[MAX_MOVES];
        const uint8_t n = GenerateWhiteCheckReplies(replies);
        for (int i = 0; i < n; ++i) {
            TChessboard* after = CopyToNextSlot();
            TMove reply = replies[i];
            if (!after->MakeWhiteMove(reply))
                continue;
            if (const uint8_t r = after->IsBlackNearlyImmobile())
                return r;
        }
        return 0;
    }
    // White passes: here no legal move at all counts like a single one.
    TChessboard* passed = CopyToNextSlot();
    if (!passed->MakeWhitePassInPlace())
        return 0;
    const uint8_t r = passed->IsBlackNearlyImmobile();
    TMove moves[probes::LIST_SIZE];
    // The stalemate case needs its own move count, since the immobility test has returned 0 for
    // it.
    if (r == 0 && passed->m_cBlackKingCheck == -1 && passed->GenerateLegalBlackMoves(moves) == 0)
        return 1;
    return r;
}

// Looks for a Black move other than the given one and returns false at the first found. Quiet
// moves of queens, rooks and bishops don't count, so true can stand beside such a move. A Black
// king in check always gives false.
bool TChessboard::IsBlackMoveForced(const TMove& move) const
{
    if (m_cBlackKingCheck != -1)
        return false;
    // Only the two fields are compared, so different promotions of one pawn step count as the same
    // move.
    auto isMove = [&](int from, int to) { return move.m_cFrom == from && move.m_cTo == to; };
    const int king = BlackKingField();
    for (const uint8_t n : KING_NEIGHBOURS[king])
        if (!(m_cFields[n] & FIGURE_BLACK) && !IsFieldAttackedByWhite(FileOf(n), RankOf(n)) && !isMove(king, n))
            return false;
    bool bPieces = false;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_BLACK) || code == BLACK_KING)
            continue;
        const int f = FileOf(s), r = RankOf(s);
        if (IsBlackPawnFigure(code)) {
            if (r == 0)
                continue;
            const int ahead = s - 8;
            if (m_cFields[ahead] == 0 && !IsBlackFigureHeldByPin(*this, s, ahead) && !isMove(s, ahead))
                return false;
            for (const int side : {-1, 1}) {
                if (f + side < 0 || f + side > 7)
                    continue;
                const int target = ahead + side;
                if ((m_cFields[target] & FIGURE_WHITE) && !IsBlackFigureHeldByPin(*this, s, target) && !isMove(s, target))
                    return false;
                // En passant from the fourth rank against a pawn that has just made its double step.
                const int beside = s + side;
                // After e2-e4 (12 to 28) a Black pawn on d4, field 27, may take on e3, field 20.
                // The captured pawn isn't on the target field, so the pin test is also told to
                // treat its field as empty.
                if (r == 3 && IsWhitePawnFigure(m_cFields[beside]) && m_LastMove.m_cTo == beside && m_LastMove.m_cFrom == beside - 16 &&
                    m_cFields[target] == 0 && !isMove(s, target) &&
                    !const_cast<TChessboard*>(this)->IsBlackMovePinnedWithFieldEmptied(static_cast<int8_t>(f), static_cast<int8_t>(r),
                                                                                    static_cast<int8_t>(FileOf(target)),
                                                                                    static_cast<int8_t>(RankOf(target)),
                                                                                    static_cast<uint8_t>(beside)))
                    return false;
            }
            continue;
        }
        bPieces = true;
    }
    // The first pass has already settled the king and pawns, so without other figures the answer
    // is known.
    if (!bPieces)
        return true;
    static const int knightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_BLACK) || code == BLACK_KING || IsBlackPawnFigure(code))
            continue;
        const int f = FileOf(s), r = RankOf(s);
        if ((code & FIGURE_TYPE_MASK) == FIGURE_KNIGHT) {
            for (const auto& step : knightSteps) {
                const int nf = f + step[0], nr = r + step[1];
                if (!IsOnBoard(nf, nr) || (m_cFields[FieldOf(nf, nr)] & FIGURE_BLACK))
                    continue;
                if (!IsBlackFigureHeldByPin(*this, s, FieldOf(nf, nr)) && !isMove(s, FieldOf(nf, nr)))
                    return false;
            }
            continue;
        }
        // Line figures: only the captures of the first figure met in each direction count.
        for (int d = 0; d < 8; ++d) {
            // The bishop bit opens the diagonals and the rook bit the straight lines; a code with
            // both bits uses all eight directions.
            if (!(code & (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK)))
                continue;
            int t = s;
            for (int n = RAY_LENGTH[s][d]; n > 0; --n) {
                t += DIRECTION_OFFSET[d];
                if (!m_cFields[t])
                    continue;
                if ((m_cFields[t] & FIGURE_WHITE) && !IsBlackFigureHeldByPin(*this, s, t) && !isMove(s, t))
                    return false;
                // The first figure met blocks the ray, whatever its colour.
                break;
            }
        }
    }
    return true;
}

// Asks CanBlackSpoilWhiteMove with the forced-mate bit switched off for the duration of the call.
bool TChessboard::CanBlackSpoilWhiteMoveWithoutFFM()
{
    if (m_nSpecialHeuristics & SH_FINDFORCEDMATE) {
        // Both fields are saved before the bit is cleared and put back after the call, so the
        // caller finds the node's set and parameters unchanged. An early return in between would
        // leave the node with the reduced set.
        const uint32_t set = m_nSpecialHeuristics, params = m_nHeuristicParams;
        m_nSpecialHeuristics &= ~SH_FINDFORCEDMATE;
        m_nHeuristicParams = ComputeHeuristicParams();
        const bool bSpoils = CanBlackSpoilWhiteMove();
        m_nSpecialHeuristics = set;
        m_nHeuristicParams = params;
        return bSpoils;
    }
    return CanBlackSpoilWhiteMove();
}
