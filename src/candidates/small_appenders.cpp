// The small appenders of the FindForcedMate candidate lists: captures of the black queen or of
// the checking figure, safe captures and quiet pawn and bishop moves that threaten mate in one,
// captures near the black king and captures of a lone black queen.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "candidates/ffm_tests.h"

#include <cstdlib>

namespace {

// Every White figure's captures (or moves), field by field from a1.
template <bool bCaptures>
uint8_t GenerateWhiteMovesByField(const TChessboard& board, TMove* out, uint8_t code = 0)
{
    int n = 0;
    // A figure is generated only while more than 32 entries are free. A queen, the most mobile
    // figure, has at most 27 moves, so no single call can write past MAX_MOVES; a fuller list ends
    // the walk early.
    for (int s = 0; s < 64 && n < MAX_MOVES - 32; ++s) {
        const uint8_t c = board.m_cFields[s];
        // Code 0 takes every White figure; any other code takes only the figures with exactly that
        // code.
        if (!(c & FIGURE_WHITE) || (code && c != code))
            continue;
        n += bCaptures ? board.GenerateWhiteFigureCaptures(static_cast<uint8_t>(s), out + n)
                       : board.GenerateWhiteFigureMoves(static_cast<uint8_t>(s), out + n);
    }
    return static_cast<uint8_t>(n);
}

// The move made on a stack copy of the board; null when it is refused.
TChessboard* TryMove(const TChessboard& board, const TMove& move)
{
    TChessboard* after = board.CopyToNextSlot();
    // MakeWhiteMove works on its own copy, so the entry that is appended later stays as it was
    // generated.
    TMove m = move;
    return after->MakeWhiteMove(m) ? after : nullptr;
}

// The shared walk of the four appender pairs: candidates in order, each passing `keep` is
// appended; the first-move forms stop at the first.
template <bool bFirstOnly, class TKeep>
uint8_t AppendKept(uint8_t count, TMove* list, const TMove* moves, uint8_t n, TKeep&& keep)
{
    // Only this local count grows. The predicates keep testing duplicates against the caller's
    // count, that is, against the moves listed before the call: with count 5, kept moves go to
    // list[5], list[6] and so on, but ContainsMove still looks at the first five.
    uint8_t total = count;
    for (uint8_t i = 0; i < n; ++i) {
        if (!keep(moves[i]))
            continue;
        list[total++] = moves[i];
        if constexpr (bFirstOnly)
            return total;
    }
    return total;
}

} // namespace

// Keeps captures landing on a black queen or on the figure checking White's king, provided they
// give no check themselves. With fewer than two plies left, or no stack slot for the trial move,
// the list comes back unchanged.
template <bool bFirstOnly>
uint8_t TChessboard::AppendNonCheckingCapturesOfQueenOrChecker(uint8_t count, TMove* list)
{
    if (m_shPliesLeft < 2 || !HasTrialSlot(*this))
        return count;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateWhiteMovesByField<true>(*this, moves);
    // Only 0 to 63 names a checking figure's field. Any other value leaves the black queen as the
    // sole target.
    const int checker = m_cWhiteKingCheck;
    return AppendKept<bFirstOnly>(count, list, moves, n, [&](const TMove& m) {
        const bool bTarget = m_cFields[m.m_cTo] == BLACK_QUEEN || (checker >= 0 && checker < 64 && m.m_cTo == checker);
        // The cheap tests come first, so the board is copied only for captures that could still be
        // appended.
        if (!bTarget || ContainsMove(count, list, m))
            return false;
        const TChessboard* after = TryMove(*this, m);
        return after && after->m_cBlackKingCheck == -1;
    });
}

template <bool bFirstOnly>
uint8_t TChessboard::AppendSafeWhiteCapturesThreateningMate(uint8_t count, TMove* list)
{
    if (m_shPliesLeft < 2 || !HasTrialSlot(*this))
        return count;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateWhiteMovesByField<true>(*this, moves);
    return AppendKept<bFirstOnly>(count, list, moves, n, [&](const TMove& m) {
        if (ContainsMove(count, list, m))
            return false;
        TChessboard* after = TryMove(*this, m);
        // The null test for a refused move must stand before the check field is read.
        if (!after || after->m_cBlackKingCheck != -1)
            return false;
        // A pawn may stand guarded; any other capturer (a promoted pawn too) must be safe.
        if (!IsWhitePawnFigure(after->m_cFields[m.m_cTo]) && after->IsFieldAttackedByBlack(FileOf(m.m_cTo), RankOf(m.m_cTo)))
            return false;
        return after->ThreatensMateInOne();
    });
}

// Unlike the capture form above, this one keeps pawn moves that give check and does not ask
// whether Black attacks the pawn's new field.
template <bool bFirstOnly>
uint8_t TChessboard::AppendQuietWhitePawnMovesThreateningMate(uint8_t count, TMove* list)
{
    if (m_shPliesLeft < 2 || !HasTrialSlot(*this))
        return count;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateWhiteMovesByField<false>(*this, moves, WHITE_PAWN);
    return AppendKept<bFirstOnly>(count, list, moves, n, [&](const TMove& m) {
        if (m_cFields[m.m_cTo] != 0)
            return false;
        TChessboard* after = TryMove(*this, m);
        return after && !ContainsMove(count, list, m) && after->ThreatensMateInOne();
    });
}

template <bool bFirstOnly>
uint8_t TChessboard::AppendSafeWhiteBishopMovesThreateningMate(uint8_t count, TMove* list)
{
    if (m_shPliesLeft < 2 || !HasTrialSlot(*this))
        return count;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateWhiteMovesByField<false>(*this, moves, WHITE_BISHOP);
    return AppendKept<bFirstOnly>(count, list, moves, n, [&](const TMove& m) {
        if (m_cFields[m.m_cTo] != 0)
            return false;
        TChessboard* after = TryMove(*this, m);
        // Three conditions in order: no check, a field Black does not attack, and last the mate
        // threat, which is asked only for bishops that passed the other two.
        return after && after->m_cBlackKingCheck == -1 &&
               !after->IsFieldAttackedByBlack(FileOf(m.m_cTo), RankOf(m.m_cTo)) && after->ThreatensMateInOne();
    });
}

uint8_t TChessboard::AppendCapturesNearBlackKing(uint8_t count, TMove* list)
{
    // The slot is needed only for captures of the figure Black just moved, but without it the
    // whole routine appends nothing.
    if (!HasTrialSlot(*this))
        return count;
    uint8_t total = count;
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    for (int df = -3; df <= 3; ++df) {
        for (int dr = -3; dr <= 3; ++dr) {
            const int f = kf + df, r = kr + dr;
            // Skips the king's own field and offsets beyond the edge. With the king on e8 the walk
            // covers files b to h and ranks 5 to 8: a rook on b5 is still considered, a bishop
            // there is not.
            if ((df == 0 && dr == 0) || !IsOnBoard(f, r))
                continue;
            const uint8_t field = FieldOf(f, r);
            const uint8_t code = m_cFields[field];
            // Rooks and queens up to three fields away; bishops, knights and blocked pawns (and
            // the heavy figures) up to two.
            const bool bHeavy = (code & FIGURE_BLACK) && (code & FIGURE_ROOK);
            const bool bNear = code >= BLACK_BISHOP && std::abs(df) <= 2 && std::abs(dr) <= 2;
            if (!bHeavy && !bNear)
                continue;
            // The figure Black just moved is taken only where the capture threatens mate.
            const bool bJustMoved = m_pPrevious && m_LastMove.m_cTo == field;
            if (bJustMoved && m_shPliesLeft < 5)
                continue;
            // A field Black attacks is dropped before any capture is generated, since the capturer
            // could be retaken there.
            if (!IsBlackFigureNearBlackKing(f, r) || IsFieldAttackedByBlack(f, r))
                continue;
            TMove captures[32];
            // The figure lists are used only while their flag marks them valid; otherwise the
            // captures are generated without them.
            const uint8_t n = m_bWhiteFigureListsValid ? GenerateWhiteCapturesOnFieldByFigureLists(captures, field)
                                                       : GenerateWhiteCapturesOnField(captures, field);
            for (uint8_t i = 0; i < n; ++i) {
                if (bJustMoved) {
                    // Only captures of the just-moved figure are tried on the stack; the others
                    // are appended as generated.
                    TChessboard* after = TryMove(*this, captures[i]);
                    if (!after || !after->ThreatensMateFFM<6>())
                        continue;
                }
                // Compares against the running total, so moves appended for earlier fields count
                // as duplicates too.
                if (!ContainsMove(total, list, captures[i]))
                    list[total++] = captures[i];
            }
        }
    }
    return total;
}

// Applies when Black has exactly one queen and no rook; bishops, knights and pawns do not matter.
// No move is made here, so neither a trial slot nor a number of plies is required.
uint8_t TChessboard::AppendCapturesOfLoneBlackQueen(uint8_t count, TMove* list)
{
    if (m_cFigureCounts[COUNT_BLACK_QUEENS] != 1 || m_cFigureCounts[COUNT_BLACK_ROOKS] != 0)
        return count;
    int queen = 0;
    while (queen < 64 && m_cFields[queen] != BLACK_QUEEN)
        ++queen;
    // If no field holds the queen despite the count, the list stays unchanged.
    if (queen == 64)
        return count;
    const uint8_t field = static_cast<uint8_t>(queen);
    TMove captures[32];
    const uint8_t n = m_bWhiteFigureListsValid ? GenerateWhiteCapturesOnFieldByFigureLists(captures, field)
                                               : GenerateWhiteCapturesOnField(captures, field);
    uint8_t total = count;
    for (uint8_t i = 0; i < n; ++i)
        if (!ContainsMove(count, list, captures[i]))
            list[total++] = captures[i];
    return total;
}

// The template bodies are visible only in this source file, so both forms of each appender are
// instantiated here for callers elsewhere to link against.
template uint8_t TChessboard::AppendNonCheckingCapturesOfQueenOrChecker<false>(uint8_t, TMove*);
template uint8_t TChessboard::AppendNonCheckingCapturesOfQueenOrChecker<true>(uint8_t, TMove*);
template uint8_t TChessboard::AppendSafeWhiteCapturesThreateningMate<false>(uint8_t, TMove*);
template uint8_t TChessboard::AppendSafeWhiteCapturesThreateningMate<true>(uint8_t, TMove*);
template uint8_t TChessboard::AppendQuietWhitePawnMovesThreateningMate<false>(uint8_t, TMove*);
template uint8_t TChessboard::AppendQuietWhitePawnMovesThreateningMate<true>(uint8_t, TMove*);
template uint8_t TChessboard::AppendSafeWhiteBishopMovesThreateningMate<false>(uint8_t, TMove*);
template uint8_t TChessboard::AppendSafeWhiteBishopMovesThreateningMate<true>(uint8_t, TMove*);
