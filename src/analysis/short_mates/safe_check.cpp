// Safe checks: can White give a check that does not cost the figure giving it? With Black to
// move, Black passes first and the question is asked of the position that results. The checking
// moves come from the geometric checking-move generator and, but for the one-figure question, are
// made on the position stack; the board asked about is left as it was.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"

namespace {

enum class ESafeCheck {
    Any,                // every White checking move, true at the first safe one
    Count,              // the figure's checking moves, every safe one counted
    WithoutRepetition,  // the figure's checking moves, a move that repeats an earlier position of the line skipped
    CheckOnly,          // the figure's legal checks, safe or not
};

// Room for a whole list: the generator may write discovered checks beyond its count while it
// builds the list.
constexpr int CHECK_LIST_SIZE = MAX_MOVES + 32;

// Does the figure on the field have a legal check onto a field Black does not attack, the figure
// lifted? Nothing is made: a make-move would also refuse legal checks that an active heuristic
// bars, and the answer is about the position, not about the search's rules. Only Black's pass
// uses a slot of the position stack.
bool HasSafeFigureCheck(TChessboard& board, uint8_t field)
{
    if (field >= 64 || !(board.m_cFields[field] & FIGURE_WHITE))
        return false;
    if (!board.IsWhiteToMove()) {
        if (board.m_cBlackKingCheck != -1 || !HasTrialSlot(board))
            return false;
        TChessboard* passed = board.CopyToNextSlot();
        return passed->MakeBlackPass() && HasSafeFigureCheck(*passed, field);
    }
    // Castling is judged against the board the context belongs to.
    const TChessboard* owner = board.m_pAnalysisContext ? board.m_pAnalysisContext->m_Pass.m_pOwnerBoard : nullptr;
    TMove moves[CHECK_LIST_SIZE];
    uint8_t count = board.GenerateWhiteFigureCheckingMoves(field, moves, true, owner);
    count = board.RemoveIllegalWhiteMoves(moves, count);
    const uint8_t whiteKing = static_cast<uint8_t>(board.WhiteKingField());
    for (uint8_t i = 0; i < count; ++i) {
        const TMove& move = moves[i];
        // A king step checks only by uncovering a line figure behind the king.
        if (move.m_cFrom == whiteKing && KingDistance(move.m_cFrom, move.m_cTo) == 1 && !DoesWhiteKingStepUncoverLine(board, move))
            continue;
        // Black's attack on the arrival field, the black king's included even where White covers
        // it, and a discovered check does not make an attacked field safe.
        TFieldRestore lifted(board, move.m_cFrom, 0);
        if (!board.IsFieldAttackedByBlack(FileOf(move.m_cTo), RankOf(move.m_cTo)))
            return true;
    }
    return false;
}

template <ESafeCheck eKind>
uint8_t CountSafeChecks(TChessboard& board, uint8_t field)
{
    constexpr bool bFigure = eKind != ESafeCheck::Any;
    if (bFigure && (field >= 64 || !(board.m_cFields[field] & FIGURE_WHITE)))
        return 0;
    if (!HasTrialSlot(board))
        return 0;
    if (!board.IsWhiteToMove()) {
        // No pass while Black is in check. After the pass the repetition test is not asked.
        if (board.m_cBlackKingCheck != -1)
            return 0;
        TChessboard* passed = board.CopyToNextSlot();
        if (!passed->MakeBlackPass())
            return 0;
        // After the pass the question is the plain one-figure question.
        if constexpr (eKind == ESafeCheck::WithoutRepetition)
            return HasSafeFigureCheck(*passed, field) ? 1 : 0;
        else
            return CountSafeChecks<eKind>(*passed, field);
    }
    TMove moves[CHECK_LIST_SIZE];
    const uint8_t count = bFigure ? board.GenerateWhiteFigureCheckingMoves(field, moves) : board.GenerateWhiteCheckingMoves(moves);
    const uint8_t whiteKing = static_cast<uint8_t>(board.WhiteKingField());
    uint8_t passed = 0;
    for (uint8_t i = 0; i < count; ++i) {
        const TMove& move = moves[i];
        // A king step checks only by uncovering a line figure behind the king.
        if constexpr (eKind != ESafeCheck::CheckOnly) {
            if (move.m_cFrom == whiteKing && KingDistance(move.m_cFrom, move.m_cTo) == 1 && !DoesWhiteKingStepUncoverLine(board, move))
                continue;
        }
        TChessboard* after = board.CopyToNextSlot();
        TMove made = move;
        if (!after->MakeWhiteMove(made))
            continue;
        bool bPasses;
        if constexpr (eKind == ESafeCheck::CheckOnly)
            bPasses = after->m_cBlackKingCheck != -1;
        else if constexpr (eKind == ESafeCheck::WithoutRepetition)
            bPasses = !DoesBoardRepeatEarlierPosition(*after, SolvePliesOf(*after)) && IsArrivalFieldSafeForWhite(*after, move.m_cTo);
        else
            bPasses = IsArrivalFieldSafeForWhite(*after, move.m_cTo);
        if (!bPasses)
            continue;
        if constexpr (eKind != ESafeCheck::Count)
            return 1;
        ++passed;
    }
    return passed;
}

} // namespace

bool TChessboard::CanWhiteGiveSafeCheck() { return CountSafeChecks<ESafeCheck::Any>(*this, 0) != 0; }

bool TChessboard::CanWhiteFigureGiveSafeCheck(uint8_t field) { return HasSafeFigureCheck(*this, field); }

uint8_t TChessboard::CountWhiteFigureSafeChecks(uint8_t field) { return CountSafeChecks<ESafeCheck::Count>(*this, field); }

bool TChessboard::CanWhiteFigureGiveSafeCheckWithoutRepetition(uint8_t field)
{
    return CountSafeChecks<ESafeCheck::WithoutRepetition>(*this, field) != 0;
}

bool TChessboard::CanWhiteFigureGiveCheck(uint8_t field) { return CountSafeChecks<ESafeCheck::CheckOnly>(*this, field) != 0; }
