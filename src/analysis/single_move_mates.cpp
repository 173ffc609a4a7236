// Does one White move mate? The last-ply search asks these for the destinations from which a
// figure gives check; a mating move is kept in the context's m_MatingMove. Quiet rook, bishop
// and knight moves are tried on the board itself and taken back at once (no copy).
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"

#include <algorithm>
#include <cstdlib>

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

void StoreMatingMove(TChessboard& board, int from, int to)
{
    board.m_pAnalysisContext->m_MatingMove = TMove{static_cast<uint8_t>(from), static_cast<uint8_t>(to), 0, 0};
}

// The move on a copy in the next stack slot: made, the black king in check, no answer.
bool DoesMoveMateOnCopy(TChessboard& board, int from, int to)
{
    if (!HasTrialSlot(board))
        return false;
    TChessboard* after = board.CopyToNextSlot();
    TMove move{static_cast<uint8_t>(from), static_cast<uint8_t>(to), 0, 0};
    if (!after->TryMakeWhiteMove(move) || after->m_cBlackKingCheck < 0 || after->CanBlackAnswerCheck())
        return false;
    StoreMatingMove(board, from, to);
    return true;
}

// With the origin emptied: a White line figure uncovered on the black king through the origin,
// along a line of the kinds allowed (diagonal, straight).
bool UncoversLineCheck(const uint8_t* fields, int king, int origin, bool bDiagonal, bool bStraight)
{
    const int df = FileOf(origin) - FileOf(king), dr = RankOf(origin) - RankOf(king);
    const bool bIsStraight = df == 0 || dr == 0, bIsDiagonal = std::abs(df) == std::abs(dr);
    if (!((bIsStraight && bStraight) || (bIsDiagonal && bDiagonal)))
        return false;
    const int fs = Sign(df), rs = Sign(dr);
    const int originSteps = std::max(std::abs(df), std::abs(dr));
    int steps = 1;
    for (int f = FileOf(king) + fs, r = RankOf(king) + rs; IsOnBoard(f, r); f += fs, r += rs, ++steps) {
        const uint8_t code = fields[FieldOf(f, r)];
        if (!code)
            continue;
        // A figure before the origin shields the king.
        if (steps < originSteps)
            return false;
        const uint8_t bits = bIsStraight ? WHITE_ROOK : WHITE_BISHOP;
        return (code & bits) == bits;
    }
    return false;
}

uint8_t* WhiteFigureList(TChessboard& board, uint8_t code)
{
    switch (code) {
    case WHITE_ROOK: return board.m_cWhiteRooks;
    case WHITE_BISHOP: return board.m_cWhiteBishops;
    case WHITE_KNIGHT: return board.m_cWhiteKnights;
    default: return nullptr;
    }
}

template <uint8_t figureCode>
bool DoesFigureMoveMate(TChessboard& board, int fromFile, int fromRank, int toFile, int toRank)
{
    if (!IsOnBoard(fromFile, fromRank) || !IsOnBoard(toFile, toRank) || !board.m_pAnalysisContext)
        return false;
    const int from = FieldOf(fromFile, fromRank), to = FieldOf(toFile, toRank);
    const int king = board.BlackKingField();
    uint8_t* fields = board.m_cFields;
    // Captures, another figure than named, White in check or a destination that does not check
    // the king: the make-move routine decides.
    if (fields[to] || fields[from] != figureCode || board.m_cWhiteKingCheck != -1)
        return DoesMoveMateOnCopy(board, from, to);
    if (!board.IsWhiteMoveAllowedByPin(static_cast<uint8_t>(from), static_cast<uint8_t>(to)))
        return false;

    uint8_t* list = WhiteFigureList(board, figureCode);
    const uint8_t savedList[2] = {list[0], list[1]};
    const int8_t savedCheck = board.m_cBlackKingCheck;
    fields[from] = 0;
    fields[to] = figureCode;
    list[list[0] == from ? 0 : 1] = static_cast<uint8_t>(to);
    const bool bChecks = board.DoesFigureAttackField(static_cast<uint8_t>(king), static_cast<uint8_t>(to));

    constexpr bool bDiagonal = figureCode != WHITE_BISHOP, bStraight = figureCode != WHITE_ROOK;
    const bool bDouble = UncoversLineCheck(fields, king, from, bDiagonal, bStraight);
    board.m_cBlackKingCheck = static_cast<int8_t>(bDouble ? 64 : to);
    const bool bAnswer = !bChecks || board.CanBlackAnswerCheck();

    board.m_cBlackKingCheck = savedCheck;
    fields[from] = figureCode;
    fields[to] = 0;
    list[0] = savedList[0];
    list[1] = savedList[1];
    // A destination that does not check after all: the make-move routine decides.
    if (!bChecks)
        return DoesMoveMateOnCopy(board, from, to);
    if (bAnswer)
        return false;
    StoreMatingMove(board, from, to);
    return true;
}

} // namespace

bool TChessboard::DoesWhiteMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    if (!IsOnBoard(fromFile, fromRank) || !IsOnBoard(toFile, toRank))
        return false;
    return DoesMoveMateOnCopy(*this, FieldOf(fromFile, fromRank), FieldOf(toFile, toRank));
}

bool TChessboard::DoesWhiteRookMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    return DoesFigureMoveMate<WHITE_ROOK>(*this, fromFile, fromRank, toFile, toRank);
}

bool TChessboard::DoesWhiteBishopMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    return DoesFigureMoveMate<WHITE_BISHOP>(*this, fromFile, fromRank, toFile, toRank);
}

bool TChessboard::DoesWhiteKnightMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    return DoesFigureMoveMate<WHITE_KNIGHT>(*this, fromFile, fromRank, toFile, toRank);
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
