// One White move ahead of a Black reply: which White checks of a handed-over move list keep
// their checking figure, which black figure they can win, and whether White's only queen can
// take hold of a field.
#include "analysis/analysis_guards.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/figures.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool IsSingleKingStep(const TChessboard& board, const TMove& move)
{
    return board.m_cFields[move.m_cFrom] == WHITE_KING && KingDistance(move.m_cFrom, move.m_cTo) == 1;
}

// The move keeps its figure for the moment: a quiet move or a check by the moved figure stands
// on a field the black king cannot take (covered, or not next to it) and no other black figure
// can take it; a discovered or double check next to the king stands only on a field White
// covers with the king lifted.
bool DoesMoveKeepItsFigure(TChessboard& after, uint8_t to)
{
    const int f = FileOf(to), r = RankOf(to);
    const int distance = KingDistance(after.BlackKingField(), to);
    if (after.m_cBlackKingCheck == -1 || after.m_cBlackKingCheck == to) {
        if (distance < 2 && !after.IsFieldAttackedByWhite(f, r))
            return false;
        uint8_t black[4];
        return !after.FindBlackAttackerOfField(f, r, black);
    }
    if (distance != 1)
        return true;
    TFieldRestore lifted(after, static_cast<uint8_t>(after.BlackKingField()), 0);
    return after.IsFieldAttackedByWhiteByScan(f, r);
}

bool IsOnLineOf(int a, int b)
{
    const int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
    return a != b && (df == 0 || dr == 0 || std::abs(df) == std::abs(dr));
}

} // namespace

uint8_t TChessboard::ProbePresetWhiteMoves(TMove* out)
{
    if (!HasTrialSlot(*this))
        return 0;
    if (!IsWhiteToMove()) {
        // Black passes first; with Black in check there is no pass and nothing to keep.
        TChessboard* passed = CopyToNextSlot();
        if (!passed->MakeBlackPass() || !HasTrialSlot(*passed))
            return 0;
        return passed->ProbePresetWhiteMoves(out);
    }
    const TAnalysisContext& context = *m_pAnalysisContext;
    const TMove* preset = context.m_Control.m_pPresetMoves;
    const uint8_t count = preset ? context.m_Control.m_cPresetMoveCount : 0;
    uint8_t kept = 0;
    for (uint8_t i = 0; i < count; ++i) {
        const TMove move = preset[i];
        if (IsSingleKingStep(*this, move) && !DoesWhiteKingStepUncoverLine(*this, move))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove made = move;
        if (!after->MakeWhiteMove(made) || after->m_cBlackKingCheck == -1 || !DoesMoveKeepItsFigure(*after, move.m_cTo))
            continue;
        // Every move is written at or before its own place, so out may be the preset list.
        out[kept++] = move;
    }
    return kept;
}

uint8_t TChessboard::ScorePresetMovesAgainstBlack(uint8_t flag)
{
    const TAnalysisContext* context = m_pAnalysisContext;
    if (!context || !context->m_Control.m_pPresetMoves)
        return 0;
    const uint8_t* n = m_cFigureCounts;
    const bool bNoHeavyFigures = n[COUNT_WHITE_QUEENS] + n[COUNT_BLACK_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_BLACK_ROOKS] == 0;
    int best = 0;
    for (uint8_t i = 0; i < context->m_Control.m_cPresetMoveCount; ++i) {
        const TMove& move = context->m_Control.m_pPresetMoves[i];
        const uint8_t target = m_cFields[move.m_cTo];
        if (!(target & FIGURE_BLACK))
            continue;
        if (m_cFields[move.m_cFrom] == WHITE_KING) {
            TFieldRestore lifted(*this, move.m_cFrom, 0);
            if (IsFieldAttackedByBlack(FileOf(move.m_cTo), RankOf(move.m_cTo)))
                continue;
        } else if (IsWhiteFigureHeldByPin(*this, move.m_cFrom, move.m_cTo)) {
            continue;
        }
        best = std::max(best, FigureWeight(target, bNoHeavyFigures && flag == 0));
    }
    return static_cast<uint8_t>(best);
}

bool TChessboard::TestSingleWhiteQueenMoves(int file, int rank)
{
    if (m_cFigureCounts[COUNT_WHITE_QUEENS] != 1 || !HasTrialSlot(*this))
        return false;
    if (!m_bWhiteFigureListsValid) {
        const uint8_t* found = std::find(m_cFields, m_cFields + 64, WHITE_QUEEN);
        m_cWhiteQueen = found == m_cFields + 64 ? NO_FIELD : static_cast<uint8_t>(found - m_cFields);
    }
    const int queen = m_cWhiteQueen;
    if (queen >= 64)
        return false;
    const int x = FieldOf(file, rank), king = BlackKingField();
    TMove moves[MAX_MOVES];
    uint8_t count = GenerateAllWhiteMoves(moves);
    count = RemoveIllegalWhiteMoves(moves, count);
    uint8_t found[4];
    for (uint8_t i = 0; i < count; ++i) {
        const TMove move = moves[i];
        if (move.m_cFrom != queen)
            continue;
        const int t = move.m_cTo;
        if (t == x) {
            TChessboard* after = CopyToNextSlot();
            TMove made = move;
            if (!after->MakeWhiteMove(made) || after->FindBlackAttackerOfField(file, rank, found))
                return false;
            // Next to the black king the queen holds the field only when protected there.
            if (KingDistance(x, king) < 2)
                return after->FindWhiteAttackerOfFieldInclKingWithPinFlag(file, rank, found);
            return true;
        }
        // A checking field from which the queen sees x.
        if (!IsOnLineOf(t, king) || !IsOnLineOf(t, x) || !IsLineEmptyBetween(m_cFields, t, x) ||
            !IsLineEmptyBetween(m_cFields, king, t) || IsWhiteFigureHeldByPin(*this, queen, t))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove made = move;
        if (!after->MakeWhiteMove(made) || after->FindBlackAttackerOfField(FileOf(t), RankOf(t), found))
            continue;
        if (KingDistance(t, king) < 2 && !after->FindWhiteAttackerOfFieldInclKingWithPinFlag(FileOf(t), RankOf(t), found))
            continue;
        const int e = KingDistance(x, king);
        if (e > 2 || (e == 2 && after->AreKingStepFieldsBetweenCovered(file, rank, FileOf(king), RankOf(king))))
            return true;
    }
    return false;
}

uint8_t TChessboard::CountSafeWhiteMoves()
{
    if (!HasTrialSlot(*this))
        return 0;
    if (!IsWhiteToMove()) {
        // Black passes first; with Black in check there is no pass and nothing to count.
        TChessboard* passed = CopyToNextSlot();
        if (!passed->MakeBlackPass() || !HasTrialSlot(*passed))
            return 0;
        return passed->CountSafeWhiteMoves();
    }
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateAllWhiteMoves(moves);
    int safe = 0;
    for (uint8_t i = 0; i < count; ++i) {
        const TMove move = moves[i];
        if (IsSingleKingStep(*this, move) && !DoesWhiteKingStepUncoverLine(*this, move))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove made = move;
        safe += after->MakeWhiteMove(made) && DoesMoveKeepItsFigure(*after, move.m_cTo);
    }
    return static_cast<uint8_t>(safe);
}

bool TChessboard::HasWhiteMoveThreateningMateInOneAfterReply()
{
    if (m_shPliesLeft <= 1 || !HasTrialSlot(*this))
        return false;
    // A check every answer of which is mated next move, or a quiet move after which a Black pass
    // allows mate in one.
    auto threatens = [this](const TMove& candidate) {
        TChessboard* child = CopyToNextSlot();
        TMove move = candidate;
        if (!child->MakeWhiteMove(move) || !HasTrialSlot(*child))
            return false;
        if (child->m_cBlackKingCheck == -1)
            return child->ThreatensMateInOne();
        TMove answers[MAX_MOVES];
        const uint8_t count = child->GenerateBlackCheckReplies(answers);
        return TestBlackReplies(*child, answers, count,
                                [](TChessboard& answered, const TMove&) { return answered.HasWhiteMateInOne(); }) >= 0;
    };
    TMove moves[MAX_MOVES];
    if (m_cWhiteKingCheck != -1) {
        const uint8_t count = GenerateWhiteCheckReplies(moves);
        for (uint8_t i = 0; i < count; ++i)
            if (threatens(moves[i]))
                return true;
        return false;
    }
    for (int f = 0; f < 64; ++f) {
        if (!(m_cFields[f] & FIGURE_WHITE))
            continue;
        const uint8_t count = GenerateWhiteFigureMoves(static_cast<uint8_t>(f), moves);
        for (uint8_t i = 0; i < count; ++i)
            if (threatens(moves[i]))
                return true;
    }
    return false;
}
