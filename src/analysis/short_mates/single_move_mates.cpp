// Does one White move mate? The last-ply search asks these for the destinations from which a
// figure gives check; a mating move is kept in the context's m_MatingMove. Quiet rook, bishop
// and knight checks use the board's in-place mate probes (no copy).
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"


namespace {

void StoreMatingMove(TChessboard& board, int from, int to)
{
    board.m_pAnalysisContext->m_Analysis.m_MatingMove = TMove{static_cast<uint8_t>(from), static_cast<uint8_t>(to), 0, 0};
}

using TInPlaceProbe = bool (TChessboard::*)(int, int, int, int);

// The board's in-place probe serves a quiet direct check of the named figure with White not in
// check; anything else (a capture, another figure, White in check, a destination that does not
// check) goes through the copy, where the make-move routine judges it.
template <uint8_t figureCode>
bool DoesFigureMoveMate(TChessboard& board, TInPlaceProbe probe, int fromFile, int fromRank, int toFile, int toRank)
{
    if (!IsOnBoard(fromFile, fromRank) || !IsOnBoard(toFile, toRank) || !HasTrialSlot(board))
        return false;
    const uint8_t from = FieldOf(fromFile, fromRank), to = FieldOf(toFile, toRank);
    bool bInPlace = board.m_cFields[to] == 0 && board.m_cFields[from] == figureCode && board.m_cWhiteKingCheck == -1;
    if (bInPlace) {
        TFieldRestore vacated(board, from, 0);
        TFieldRestore placed(board, to, figureCode);
        bInPlace = board.DoesFigureAttackField(static_cast<uint8_t>(board.BlackKingField()), to);
    }
    const bool bMate = bInPlace ? (board.*probe)(fromFile, fromRank, toFile, toRank) : board.ProbeMateByTrialMove(from, to, 0);
    if (bMate)
        StoreMatingMove(board, from, to);
    return bMate;
}

} // namespace

bool TChessboard::DoesWhiteMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    if (!IsOnBoard(fromFile, fromRank) || !IsOnBoard(toFile, toRank) || !HasTrialSlot(*this))
        return false;
    const uint8_t from = FieldOf(fromFile, fromRank), to = FieldOf(toFile, toRank);
    if (!ProbeMateByTrialMove(from, to, 0))
        return false;
    StoreMatingMove(*this, from, to);
    return true;
}

bool TChessboard::DoesWhiteRookMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    return DoesFigureMoveMate<WHITE_ROOK>(*this, &TChessboard::ProbeMateByRookMove, fromFile, fromRank, toFile, toRank);
}

bool TChessboard::DoesWhiteBishopMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    return DoesFigureMoveMate<WHITE_BISHOP>(*this, &TChessboard::ProbeMateByBishopMove, fromFile, fromRank, toFile, toRank);
}

bool TChessboard::DoesWhiteKnightMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    return DoesFigureMoveMate<WHITE_KNIGHT>(*this, &TChessboard::ProbeMateByKnightMove, fromFile, fromRank, toFile, toRank);
}

// ---- The check test of the mate-by-checks search ----

bool TChessboard::TryWhiteCheckForMateByChecks(int fromFile, int fromRank, int toFile, int toRank)
{
    if (!IsOnBoard(fromFile, fromRank) || !IsOnBoard(toFile, toRank) || !HasTrialSlot(*this))
        return false;
    const int from = FieldOf(fromFile, fromRank), to = FieldOf(toFile, toRank);
    TChessboard* after = CopyToNextSlot();
    TMove move{static_cast<uint8_t>(from), static_cast<uint8_t>(to), 0, 0};
    if (!after->MakeWhiteMove(move) || after->m_cBlackKingCheck == -1)
        return false;
    if (after->CanBlackAnswerCheck()) {
        if (m_shPliesLeft < 2)
            return false;
        const int checker = after->m_cBlackKingCheck;
        if (checker < 64 && after->IsFieldDefendedByBlack(FileOf(checker), RankOf(checker)))
            return false;
        if (!after->DoesEveryBlackMoveAllowMateInOne())
            return false;
    }
    StoreMatingMove(*this, from, to);
    return true;
}
