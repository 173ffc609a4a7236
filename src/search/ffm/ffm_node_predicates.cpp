// The small board questions the FindForcedMate nodes ask before and after their moves, and the
// protocols built on them that every FindForcedMate search follows the same way: kind widening,
// the reply budget after a queen move, the capture fallback to FindMate, the progress report,
// the mate store and Black's figure-by-figure replies.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/ffm/ffm_search.h"
#include "search/node/find_mate.h"
#include "search/node/quicker_mate.h"
#include "temporary_register/temporary_register.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int LIST_SIZE = MAX_MOVES + 32;

int BlackOfficerCount(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
}

// The 64 fields agree except on the one given.
bool IsSameApartFrom(const TChessboard& a, const TChessboard& b, int skip)
{
    for (int s = 0; s < 64; ++s)
        if (s != skip && a.m_cFields[s] != b.m_cFields[s])
            return false;
    return true;
}

} // namespace

bool TChessboard::IsRootPositionApartFromCaptureField() const
{
    const TAnalysisContext* c = m_pAnalysisContext;
    if (!c || !c->m_Pass.m_pRootBoard)
        return false;
    // Exactly one black figure taken by White, and no white figure taken by Black.
    if ((m_cCaptures & CAPTURES_BY_WHITE) != CAPTURES_BY_WHITE_ONE || (m_cCaptures & CAPTURES_BY_BLACK) != 0)
        return false;
    if (c->m_Heuristics.m_cCapturedFigures[CAPTURED_BLACK][0] != BLACK_PAWN)
        return false;
    const int f = c->m_Heuristics.m_cCaptureFields[CAPTURED_BLACK][0];
    if (f >= 64)
        return false;
    if (KingDistance(FileOf(f), RankOf(f), m_cBlackKingFile, m_cBlackKingRank) >= 2 && f >= 16)
        return false;
    if (IsSameApartFrom(*this, *c->m_Pass.m_pRootBoard, f))
        return true;
    // The positions after the line's first, second and third full move, read from the line's
    // own boards.
    const int played = m_shPliesAtRoot - m_shPliesLeft;
    for (int moves = 1; moves <= 3 && 2 * moves <= played; ++moves) {
        const int plies = m_shPliesAtRoot - 2 * moves;
        const TChessboard* b = this;
        while (b && b->m_shPliesLeft < plies)
            b = b->m_pPrevious;
        if (!b || b->m_shPliesLeft != plies)
            continue;
        if ((b->m_cCaptures & (CAPTURES_BY_WHITE | CAPTURES_BY_BLACK)) != 0)
            continue;
        if (IsSameApartFrom(*this, *b, f))
            return true;
    }
    return false;
}

uint8_t TChessboard::CountUnguardedBlockedFigures() const
{
    TFieldSet inner;
    for (const uint8_t code : {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT})
        CollectInnerFieldsOfFigure(m_cFields, inner, code);
    int n = inner.m_cCount;
    const int listed = m_pAnalysisContext ? std::min<int>(m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount, 8) : 0;
    for (int i = 0; i < listed; ++i)
        if (m_cBlockedFigures[i] < 64 && inner.Contains(m_cBlockedFigures[i]))
            --n;
    return static_cast<uint8_t>(std::max(n, 0));
}

bool TChessboard::IsCaptureLeavingBlackBlocked()
{
    const uint8_t to = m_LastMove.m_cTo;
    if (!m_pPrevious || to >= 64 || m_pPrevious->m_cFields[to] < BLACK_BISHOP)
        return false;
    if (BlackOfficerCount(*this) == 0)
        return true;
    TSmallFieldSet scratch;
    return AreAllBlackFiguresImmobile(scratch);
}

bool TChessboard::CanBlackOfficerMove()
{
    if (BlackOfficerCount(*this) == 0)
        return false;
    for (int s = 0; s < 64; ++s)
        if (m_cFields[s] >= BLACK_BISHOP && CanBlackFigureOnFieldMove(static_cast<int8_t>(FileOf(s)), static_cast<int8_t>(RankOf(s))))
            return true;
    return false;
}

bool TChessboard::HasRookOrQueenMoveNextToBlackKing()
{
    if (m_shPliesLeft <= 10 || !HasTrialSlot(*this) || !IsWhiteToMove())
        return false;
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    TMove moves[LIST_SIZE];
    int count = 0;
    for (int s = 0; s < 64 && count < MAX_MOVES; ++s)
        if ((m_cFields[s] & (FIGURE_WHITE | FIGURE_ROOK)) == (FIGURE_WHITE | FIGURE_ROOK))
            count += GenerateWhiteFigureMoves(static_cast<uint8_t>(s), moves + count);
    count = std::min(count, MAX_MOVES);

    for (int i = 0; i < count; ++i) {
        const int s = moves[i].m_cFrom, t = moves[i].m_cTo;
        const int sf = FileOf(s), sr = RankOf(s), tf = FileOf(t), tr = RankOf(t);
        // The figure crosses onto a file or rank next to (or of) the black king.
        if (!((std::abs(tf - kf) <= 1 && tf != sf) || (std::abs(tr - kr) <= 1 && tr != sr)))
            continue;
        if (KingDistance(tf, tr, kf, kr) >= 4 && GetLineCostFromBlackKing(tf, tr) >= 3)
            continue;
        if ((std::abs(sf - kf) <= 1 || std::abs(sr - kr) <= 1) &&
            !(KingDistance(sf, sr, kf, kr) >= 4 && GetLineCostFromBlackKing(sf, sr) >= 3))
            continue;

        TChessboard* after = CopyToNextSlot();
        TMove move = moves[i];
        if (!after->MakeWhiteMove(move))
            continue;
        const bool bNextToKing = KingDistance(tf, tr, kf, kr) <= 1;
        const int8_t check = after->m_cBlackKingCheck;
        if (check == -1 || check == t) {
            if (bNextToKing && !after->IsFieldAttackedByWhite(tf, tr))
                continue;
            uint8_t attacker = 0;
            if (after->FindBlackAttackerOfField(tf, tr, &attacker))
                continue;
        } else if (bNextToKing) {
            // A discovered or double check: is the figure covered once the king stands aside?
            const int king = after->BlackKingField();
            const uint8_t code = after->m_cFields[king];
            after->m_cFields[king] = 0;
            const bool bCovered = after->IsFieldAttackedByWhiteByScan(tf, tr);
            after->m_cFields[king] = code;
            if (!bCovered)
                continue;
        }
        const bool bCheck = after->m_cBlackKingCheck != -1;
        if (!bCheck && after->ProbeNearLeavesAfterBlackPass() != RESULT_MATE)
            continue;

        TMove replies[FFM_REPLY_ROOM];
        int replyCount = 0;
        // Every reply must be answered: a list cut short proves nothing.
        if (!GenerateBlackRepliesFFM(*after, replies, replyCount))
            continue;
        const int made = TestBlackReplies(*after, replies, static_cast<uint8_t>(replyCount),
                                          [](TChessboard& reply, const TMove&) { return LookForQuickerMate<9>(&reply); });
        if (made < 0)
            continue;
        if (made > 0 || bCheck)
            return true;
        // No reply and no check: stalemate.
    }
    return false;
}

uint8_t GetWidenedCandidateKind(const TChessboard& node, uint8_t kind)
{
    if (node.m_shPliesLeft < 13)
        return kind;
    if (node.IsRootPositionApartFromCaptureField())
        return static_cast<uint8_t>(kind + 2);
    const TChessboard* twoBack = node.m_pPrevious ? node.m_pPrevious->m_pPrevious : nullptr;
    if (node.m_shPliesAtRoot - node.m_shPliesLeft >= 6 && twoBack && twoBack->IsRootPositionApartFromCaptureField())
        return static_cast<uint8_t>(kind + 1);
    return kind;
}

uint16_t GetReplyBudgetAfterWhiteMove(const TChessboard& node, const TChessboard& afterMove, uint16_t budget)
{
    // One move less, in 16 bits as every budget: 0 wraps to 0xFFFF, which a queen move clamps.
    const uint16_t next = static_cast<uint16_t>(budget - 1);
    const uint8_t to = afterMove.m_LastMove.m_cTo;
    if (to < 64 && afterMove.m_cFields[to] == WHITE_QUEEN && node.CountUnguardedBlockedFigures() < 3 && next > 4)
        return 4;
    return next;
}

template <bool bLogMoves>
bool TryCaptureFallback(const TChessboard& node, TChessboard& afterMove, TChessboard& reply)
{
    if (reply.m_shPliesLeft < 2)
        return false;
    const uint8_t to = afterMove.m_LastMove.m_cTo;
    const bool bQueenTaken = to < 64 && node.m_cFields[to] == BLACK_QUEEN && afterMove.m_cFigureCounts[COUNT_BLACK_QUEENS] == 0;
    if (!bQueenTaken && !afterMove.IsCaptureLeavingBlackBlocked())
        return false;

    const uint8_t* n = reply.m_cFigureCounts;
    const int heavy = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS];
    const bool bKingsNear = KingDistance(reply.WhiteKingField(), reply.BlackKingField()) <= 3;
    if (heavy == 0 || heavy + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] + (bKingsNear ? 1 : 0) < 3)
        return false;
    const int black = BlackOfficerCount(reply);
    if (black > 1 || (black == 1 && reply.CanBlackOfficerMove()))
        return false;

    reply.m_nSpecialHeuristics &= ~SH_FINDFORCEDMATE;
    if (heavy >= 2 && node.m_shPliesLeft > 13)
        reply.m_nSpecialHeuristics |= SH_SKIPWORSTWHITEMOVES;
    reply.m_nHeuristicParams = reply.ComputeHeuristicParams();
    if (FindMate<bLogMoves>(&reply, true) > 0)
        return true;

    constexpr uint32_t EDGE_BITS = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    if (!(reply.m_nSpecialHeuristics & EDGE_BITS))
        return false;
    reply.m_nSpecialHeuristics &= ~EDGE_BITS;
    reply.m_nSpecialHeuristics |= SH_SAVEQUEENROOK | SH_DONTLETPROMOTEDFIGUREMOVE;
    uint8_t slot = NO_FIELD;
    if (black > 0)
        for (uint8_t s = 0; s < 64; ++s)
            if (reply.m_cFields[s] >= BLACK_BISHOP) {
                slot = reply.AddBlockedFigure(s);
                break;
            }
    reply.m_nHeuristicParams = reply.ComputeHeuristicParams();
    const bool bMate = FindMate<bLogMoves>(&reply, true) > 0;
    if (slot != NO_FIELD)
        reply.RemoveBlockedFigure(slot);
    return bMate;
}

template bool TryCaptureFallback<false>(const TChessboard&, TChessboard&, TChessboard&);
template bool TryCaptureFallback<true>(const TChessboard&, TChessboard&, TChessboard&);

int8_t RecordMateInTemporaryRegister(TChessboard& node, uint16_t bound)
{
    const TAnalysisContext& c = *node.m_pAnalysisContext;
    uint32_t plies = std::min(node.m_shPliesLeft, bound);
    // A mate found with the quicker-mate searches' extra moves is only that long. A length past
    // the item's range is kept at its top: wrapped, it would claim a short mate.
    if (c.m_Control.m_bQuickerMateAdditionalMovesUsed)
        plies = std::min<uint32_t>(plies + 2u * c.m_Heuristics.m_shQuickerMateAdditionalMoves, UINT16_MAX);
    if (node.MayStoreInTemporaryRegister()) {
        TAggregatedTemporaryChessboardRegister& reg = node.m_pProblem->Solving().m_TemporaryRegister;
        if (reg.MakeRoomInMainTable())
            reg.Insert(static_cast<uint16_t>(plies), node, true);
    }
    return RESULT_MATE;
}

bool GenerateBlackFigureReplies(const TChessboard& after, TMove* list, int& count, int room)
{
    // One figure has at most 27 moves (a queen in the centre; a pawn 12, a king 10).
    constexpr int ONE_FIGURE_ROOM = 32;
    count = 0;
    // A bit scan over the black figures' fields, lowest first: field order, and no empty field read.
    for (uint64_t black = FieldsOfColour<FIGURE_BLACK>(after.m_cFields); black != 0; black &= black - 1) {
        const uint8_t f = static_cast<uint8_t>(std::countr_zero(black));
        if (count + ONE_FIGURE_ROOM <= room) {
            count += after.GenerateBlackFigureMoves(f, list + count);
            continue;
        }
        // Near the end of the list: the figure's moves go in only when all of them fit.
        TMove one[ONE_FIGURE_ROOM];
        const int n = after.GenerateBlackFigureMoves(f, one);
        if (count + n > room)
            return false;
        std::memcpy(list + count, one, sizeof(TMove) * n);
        count += n;
    }
    return true;
}

bool GenerateBlackRepliesFFM(const TChessboard& after, TMove* list, int& count, int room)
{
    if (after.m_cBlackKingCheck == -1)
        return GenerateBlackFigureReplies(after, list, count, room);
    // The answers to check: at most 8 king steps and 2 en-passant captures, and for every other
    // black figure a move to each of the at most 7 fields between king and checker (the
    // checker's included), a pawn at most 12 with its promotions.
    int most = 10;
    for (const uint8_t code : after.m_cFields)
        if ((code & FIGURE_BLACK) && (code & FIGURE_TYPE_MASK) != FIGURE_KING)
            most += (code & FIGURE_TYPE_MASK) == FIGURE_PAWN ? 12 : 7;
    if (most > room) {
        count = 0;
        return false;
    }
    count = after.GenerateBlackCheckReplies(list);
    return true;
}

bool IsProgressReportDueFFM(const TChessboard& node)
{
    const uint16_t p = node.m_shPliesLeft;
    return p % 32 == 11 && (p == 11 || node.m_shPliesAtRoot - p >= 11);
}

bool ReportProgressFFM(TChessboard& node)
{
    if (!IsProgressReportDueFFM(node))
        return false;
    const TSearchProgressCallback callback = g_pProgressCallback.load(std::memory_order_relaxed);
    if (!callback)
        return false;
    callback(&node, nullptr);
    return true;
}
