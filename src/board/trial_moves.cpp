// Mate probes: one candidate White move tried on a copy in the position stack, or, for a quiet
// check by a rook, bishop or knight, made in place for the test and taken back.
#include "board/chessboard.h"
#include "board/pin_rule.h"
#include "board/tables.h"

namespace {

// The first figure met walking from the black king away through `through` (now empty) is a
// white slider of the kind that checks along that line.
bool IsCheckDiscoveredThrough(const TChessboard& board, int through, bool bDiagonalLines, bool bStraightLines)
{
    const int king = board.BlackKingField();
    const int d = DirectionBetween(king, through);
    if (d < 0)
        return false;
    const bool bDiagonal = IsDiagonalDirection(d);
    if (bDiagonal ? !bDiagonalLines : !bStraightLines)
        return false;
    const uint8_t mask = FIGURE_WHITE | (bDiagonal ? FIGURE_BISHOP : FIGURE_ROOK);
    const int step = DIRECTION_OFFSET[d];
    int s = king;
    for (int n = RAY_LENGTH[king][d]; n > 0; --n) {
        s += step;
        if (const uint8_t code = board.m_cFields[s])
            return (code & mask) == mask;
    }
    return false;
}

} // namespace

bool TChessboard::ProbeMateByTrialMove(uint8_t from, uint8_t to, uint8_t promotion)
{
    if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TChessboard* copy = CopyToNextSlot();
    TMove move{from, to, promotion, 0};
    return copy->TryMakeWhiteMove(move) && copy->m_cBlackKingCheck != -1 && !copy->CanBlackAnswerCheck();
}

bool TChessboard::ProbeMateByTrialMove(uint8_t from, uint8_t to)
{
    return ProbeMateByTrialMove(from, to, 0);
}

bool TChessboard::ProbeMateByTrialMove(int fromFile, int fromRank, int toFile, int toRank)
{
    return ProbeMateByTrialMove(FieldOf(fromFile, fromRank), FieldOf(toFile, toRank), 0);
}

bool TChessboard::ProbeMateByCastling(uint8_t kingTarget)
{
    return ProbeMateByTrialMove(4, kingTarget, 0);
}

namespace {

// The in-place probe of a quiet direct check by a rook, bishop or knight. The figure moves, the
// black king's check state is set by hand (64 when the move also uncovers a line), Black's
// answers are tested, and everything is put back.
template <uint8_t kType>
bool ProbeQuietCheckInPlace(TChessboard& board, int from, int to)
{
    if (IsWhiteFigureHeldByPin(board, from, to))
        return false;
    uint8_t* list = kType == FIGURE_ROOK     ? board.m_cWhiteRooks
                    : kType == FIGURE_BISHOP ? board.m_cWhiteBishops
                                             : board.m_cWhiteKnights;
    const uint8_t savedList[2] = {list[0], list[1]};
    const uint8_t code = board.m_cFields[from];
    board.m_cFields[from] = 0;
    board.m_cFields[to] = code;
    list[list[0] == from ? 0 : 1] = static_cast<uint8_t>(to);

    // A rook opens diagonals, a bishop files and ranks, a knight either.
    constexpr bool bDiagonalLines = kType != FIGURE_BISHOP;
    constexpr bool bStraightLines = kType != FIGURE_ROOK;
    board.m_cBlackKingCheck = static_cast<int8_t>(
        IsCheckDiscoveredThrough(board, from, bDiagonalLines, bStraightLines) ? 64 : to);
    const bool bMate = !board.CanBlackAnswerCheck();

    board.m_cBlackKingCheck = -1;
    board.m_cFields[to] = 0;
    board.m_cFields[from] = code;
    list[0] = savedList[0];
    list[1] = savedList[1];
    return bMate;
}

} // namespace

bool TChessboard::ProbeMateByRookMove(int fromFile, int fromRank, int toFile, int toRank)
{
    const int from = FieldOf(fromFile, fromRank), to = FieldOf(toFile, toRank);
    if (m_cFields[to])
        return ProbeMateByTrialMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to), 0);
    return ProbeQuietCheckInPlace<FIGURE_ROOK>(*this, from, to);
}

bool TChessboard::ProbeMateByBishopMove(int fromFile, int fromRank, int toFile, int toRank)
{
    const int from = FieldOf(fromFile, fromRank), to = FieldOf(toFile, toRank);
    if (m_cFields[to])
        return ProbeMateByTrialMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to), 0);
    return ProbeQuietCheckInPlace<FIGURE_BISHOP>(*this, from, to);
}

bool TChessboard::ProbeMateByKnightMove(int fromFile, int fromRank, int toFile, int toRank)
{
    const int from = FieldOf(fromFile, fromRank), to = FieldOf(toFile, toRank);
    if (m_cFields[to])
        return ProbeMateByTrialMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to), 0);
    return ProbeQuietCheckInPlace<FIGURE_KNIGHT>(*this, from, to);
}
