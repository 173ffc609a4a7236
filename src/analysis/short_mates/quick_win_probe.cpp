// White's quick win with the queen: the White steps of the probe, the scoring of Black's
// replies with the test for a reply that defeats the probe at once, and the test that every
// reply to a check loses at once. Moves are made on the position stack.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"
#include "problems/engine_state.h"

#include <algorithm>
#include <cstring>

namespace {

// The distance is held in two bits, so it runs from 0 to 3; ScoreBlackReplies uses the change from
// one board to the next.
int EdgeDistance(const TChessboard& board) { return (board.m_shState >> STATE_EDGE_DISTANCE_SHIFT) & 3; }

bool IsNextTo(int a, int b) { return KingDistance(a, b) == 1; }

// A black heavy figure on the field against the white king: as the checker (or with White not
// in check) it is strong unless White can take it; after a discovered check it is strong unless
// it stands next to the white king uncovered.
bool IsBlackHeavyFigureStrong(TChessboard& board, uint8_t field)
{
    const int wk = board.WhiteKingField();
    const int f = FileOf(field), r = RankOf(field);
    // The white king's own field counts as empty here, so a black line figure behind the king
    // still covers the field. An uncovered figure beside the king is not strong, since the king
    // can take it.
    const bool bCovered = !IsNextTo(field, wk) || board.IsFieldAttackedByBlackWithFieldEmptied(f, r, static_cast<uint8_t>(wk));
    const int check = board.m_cWhiteKingCheck;
    // The check does not come from this field, so a White capture here is not looked for; only the
    // king beside it matters, and bCovered has settled that.
    if (check >= 0 && check != field)
        return bCovered;
    uint8_t white;
    return bCovered && !board.FindWhiteAttackerOfField(f, r, &white);
}

bool IsEngineHeld(const TChessboard& board)
{
    // Without a problem there is no scheduler state to read, and the probe goes on.
    if (!board.m_pProblem)
        return false;
    const TEngineStateView state = TEngineStateView::Read(*board.m_pProblem);
    const int32_t thread = board.m_pAnalysisContext ? board.m_pAnalysisContext->m_Pass.m_shThreadNumber : -1;
    return state.m_cState != SCHEDULER_RUN && state.IsForThread(thread);
}

// Gives the lowest field holding the code. The callers ask once the figure counts leave a single
// such figure, so the scan order does not affect them.
uint8_t FirstFieldOf(const TChessboard& board, uint8_t code)
{
    for (int s = 0; s < 64; ++s)
        if (board.m_cFields[s] == code)
            return static_cast<uint8_t>(s);
    return NO_FIELD;
}

// Shared body of the two public searches; bKeepMove decides only whether the winning move is
// stored. False means that no win was found, which includes a held engine and a lack of room for
// trial moves.
template <bool bKeepMove>
bool SearchWinningMove(TChessboard& board, uint16_t n)
{
    if (!board.m_cFigureCounts[COUNT_WHITE_QUEENS] || IsEngineHeld(board) || !HasTrialSlot(board))
        return false;
    const uint8_t* counts = board.m_cFigureCounts;
    // At the last step material decides instead of a further search. White still has a queen, so a
    // Black without heavy figures counts as lost, while a queen or two rooks count as holding. A
    // lone rook must be safely takeable, unless White mates at once.
    if (n <= 1) {
        if (counts[COUNT_BLACK_QUEENS] || counts[COUNT_BLACK_ROOKS] > 1)
            return false;
        if (!counts[COUNT_BLACK_ROOKS])
            return true;
        const uint8_t rook = FirstFieldOf(board, BLACK_ROOK);
        return rook == NO_FIELD || board.CanWhiteCaptureOnFieldSafely(FileOf(rook), RankOf(rook)) || board.HasWhiteMateInOne();
    }
    TMove moves[MAX_MOVES];
    uint8_t count = GenerateWhiteTrialMoves(board, moves);
    if (n > 3)
        count = board.ScoreWhiteMovesForMateProbe(moves, count);
    for (int i = 0; i < count; ++i) {
        // Read from the board before the move, since the copy no longer shows the taken figure.
        const uint8_t taken = board.m_cFields[moves[i].m_cTo];
        TChessboard* after = board.CopyToNextSlot();
        // MakeWhiteMove gets a copy, so moves[i] stays as generated for storing below.
        TMove move = moves[i];
        if (!after->MakeWhiteMove(move))
            continue;
        bool bWins = false;
        if (taken == BLACK_ROOK) {
            // One Black reply cannot take both queens.
            if (after->m_cFigureCounts[COUNT_WHITE_QUEENS] >= 2) {
                bWins = true;
            } else if (after->m_cFigureCounts[COUNT_WHITE_QUEENS] == 1) {
                const uint8_t queen = FirstFieldOf(*after, WHITE_QUEEN);
                const int bk = after->BlackKingField();
                const int check = after->m_cBlackKingCheck;
                if (queen < 64) {
                    const int qf = FileOf(queen), qr = RankOf(queen);
                    uint8_t black;
                    // With no check, or a check by the queen herself, any black figure may take
                    // her, so she must be unattacked and, beside the king, protected. When another
                    // figure checks, only the king's capture is considered, with his field emptied
                    // so that a white line through it protects her.
                    if (check == -1 || check == queen)
                        bWins = (!IsNextTo(queen, bk) || after->IsFieldAttackedByWhite(qf, qr)) &&
                                !after->FindBlackAttackerOfField(qf, qr, &black);
                    else
                        bWins = !IsNextTo(queen, bk) || after->IsFieldAttackedByWhiteWithFieldEmptied(qf, qr, static_cast<uint8_t>(bk));
                }
            }
        }
        // Other moves are followed only if they check or threaten mate, which keeps the search
        // narrow; n is passed on unchanged.
        if (!bWins)
            bWins = (after->m_cBlackKingCheck != -1 || after->ThreatensMateInOne()) && after->DoAllBlackMovesLoseWithin(n);
        if (bWins) {
            // Stored after the deeper search has returned, so nothing below can overwrite this
            // level's move.
            if constexpr (bKeepMove)
                board.m_pAnalysisContext->m_Analysis.m_QuickWinMove = moves[i];
            return true;
        }
    }
    return false;
}

} // namespace

// The caller provides the five bytes: the first four of the move, then the score. The same pointer
// comes back.
uint8_t* MakeMoveScoreItem(uint8_t item[5], const TMove& move, uint8_t score)
{
    std::memcpy(item, &move, 4);
    item[4] = score;
    return item;
}

// Returns the number of playable replies, or 255 as soon as one defeats the probe; the list is
// then only partly scored and not sorted. Low scores mark replies that are good for Black.
uint8_t TChessboard::ScoreBlackReplies(uint8_t count, TMove* list)
{
    if (!HasTrialSlot(*this))
        return 0;
    uint8_t legal = 0;
    for (int i = 0; i < count; ++i) {
        TMove& reply = list[i];
        const uint8_t from = reply.m_cFrom, to = reply.m_cTo;
        TChessboard* after = CopyToNextSlot();
        TMove move = reply;
        const int8_t made = after->MakeBlackMove(move, false);
        if (made == 0) {
            // A dropped move stays in the list, so the returned number can be smaller than count.
            reply.m_cValue = MOVE_DROPPED;
            continue;
        }
        if (made < 0 || after->IsStrongBlackReply())
            return 255;
        ++legal;
        int s = 0;
        if (after->m_cWhiteKingCheck != -1) {
            if (!after->CanWhiteParryCheck()) {
                // As a signed byte this is -128, the lowest possible score, for a check White
                // cannot parry.
                reply.m_cValue = 0x80;
                continue;
            }
            s = -1;
        }
        if (m_cFields[to] & FIGURE_WHITE)
            s -= FigureValue(m_cFields[to]);
        const uint8_t promotion = reply.m_cPromotion & FIGURE_TYPE_MASK;
        // A checking queen promotion on an empty field scores -1 - 2 = -3, stored as 253.
        if (promotion)
            s -= promotion == FIGURE_QUEEN ? 2 : 1;
        const uint8_t mover = m_cFields[from];
        if (mover == BLACK_KING) {
            // A king going from edge distance 2 to 1 adds 8; going from 1 to 2 subtracts 8.
            s += 8 * (EdgeDistance(*this) - EdgeDistance(*after));
        } else if (mover > BLACK_PAWN) {
            if (after->CanWhitePawnCaptureOnFieldInclEnPassant(to))
                s += 1;
            else {
                uint8_t capturers[32];
                if (after->FindWhiteSafeCapturerOfField(FileOf(to), RankOf(to), capturers))
                    s += 1;
            }
        }
        reply.m_cValue = static_cast<uint8_t>(static_cast<int8_t>(std::clamp(s, -128, 127)));
    }
    std::sort(list, list + count, [](const TMove& a, const TMove& b) { return MoveValueLess(a, b) < 0; });
    return legal;
}

// Called on the board after Black's reply; the first test that applies decides.
bool TChessboard::IsStrongBlackReply()
{
    const uint8_t t = m_LastMove.m_cTo;
    // Without a valid arrival field no test is made, not even the one for a missing queen.
    if (t >= 64)
        return false;
    if ((m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) && m_pAnalysisContext && m_pAnalysisContext->m_Heuristics.m_bDontLetBlackKingMove &&
        BlackKingField() == t && !HasWhiteMateInOne())
        return true;
    if ((m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN) {
        uint8_t capturers[32];
        if (!FindWhiteSafeCapturerOfField(FileOf(t), RankOf(t), capturers) && !HasWhiteMateInOne())
            return true;
    }
    if (m_cWhiteKingCheck != -1) {
        // 64 lies outside the board, so there is no single checking field to judge.
        if (m_cWhiteKingCheck == 64)
            return true;
        if (m_cFields[t] == BLACK_ROOK && IsBlackHeavyFigureStrong(*this, t))
            return true;
    }
    if (!m_cFigureCounts[COUNT_WHITE_QUEENS])
        return true;
    if (KingDistance(WhiteKingField(), BlackKingField()) > 3) {
        const int heavy = m_cFigureCounts[COUNT_BLACK_QUEENS] + m_cFigureCounts[COUNT_BLACK_ROOKS];
        if (heavy >= 2)
            return true;
        if (heavy == 1) {
            uint8_t h = FirstFieldOf(*this, BLACK_ROOK);
            if (h == NO_FIELD)
                h = FirstFieldOf(*this, BLACK_QUEEN);
            if (h != NO_FIELD && IsBlackHeavyFigureStrong(*this, h))
                return true;
        }
    }
    return DoesBoardRepeatEarlierPosition(*this, StipulationPliesOf(*this));
}

bool TChessboard::HasWhiteWinningMoveWithin(uint16_t n)
{
    return SearchWinningMove<false>(*this, n);
}

bool TChessboard::FindWhiteWinningMoveWithin(uint16_t n)
{
    return SearchWinningMove<true>(*this, n);
}

// Zero tested replies also pass, so a Black without a legal reply counts as losing.
bool TChessboard::DoAllBlackRepliesLoseAtOnce()
{
    if (!HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    uint8_t n = GenerateBlackTrialMoves(*this, moves);
    n = RemoveIllegalBlackMoves(moves, n);
    return TestBlackReplies(*this, moves, n, [this](TChessboard& after, const TMove& move) {
        const uint8_t mover = m_cFields[move.m_cFrom];
        if (mover == BLACK_KING)
            return after.HasWhiteMateInOne();
        if (mover == BLACK_ROOK || mover == BLACK_QUEEN)
            return after.CanWhiteCaptureOnFieldSafely(FileOf(move.m_cTo), RankOf(move.m_cTo));
        // A reply by a pawn or light figure is not followed further, and a single one ends the
        // test with false.
        return false;
    }) >= 0;
}
