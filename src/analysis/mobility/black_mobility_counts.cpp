// How much Black can still do: the black figures with a legal move (counted or listed), whether
// a figure other than a pawn can move, the black king's flight fields up to two and the crowd
// around it. Asked with White to move, the questions are answered after a White pass on the
// position stack; the board itself is never changed.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <algorithm>

namespace {

// A pawn move onto an empty field of its own file: advances, double steps, advancing promotions.
bool IsPawnAdvance(const TChessboard& board, const TMove& move)
{
    return FileOf(move.m_cFrom) == FileOf(move.m_cTo) && board.m_cFields[move.m_cTo] == 0;
}

// The White pass: the same position with Black to move.
TChessboard* PassForWhite(const TChessboard& board)
{
    TChessboard* passed = board.CopyToNextSlot();
    --passed->m_shPliesLeft;
    const uint8_t king = static_cast<uint8_t>(board.WhiteKingField());
    passed->m_LastMove = TMove{king, king, 0, 0};
    board.m_pAnalysisContext->m_Pass.m_shRepetitionPlies[passed->m_shPliesLeft] = 0;
    passed->m_cBlackKingCheck = -1;
    return passed;
}

// After a pass out of check the checking figure counts as movable without a test: -1 or its field.
int CheckerAfterPass(const TChessboard& board)
{
    const TChessboard* before = board.m_pPrevious;
    if (!before || board.m_LastMove.m_cFrom != board.m_LastMove.m_cTo)
        return -1;
    const int check = before->m_cWhiteKingCheck;
    return check >= 0 && check < 64 ? check : -1;
}

} // namespace

template <int nKind>
uint8_t TChessboard::CountMovableBlackFiguresOf(TSmallFieldSet* list)
{
    if (IsWhiteToMove()) {
        if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
            return 0;
        return PassForWhite(*this)->CountMovableBlackFiguresOf<nKind>(list);
    }
    const int checker = CheckerAfterPass(*this);
    int count = 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_BLACK))
            continue;
        const bool bPawn = (code & FIGURE_TYPE_MASK) == FIGURE_PAWN;
        if constexpr (nKind == MOBILITY_NON_PAWN)
            if (bPawn)
                continue;
        bool bMovable = s == checker;
        if (!bMovable) {
            TMove moves[MAX_MOVES];
            uint8_t n = GenerateBlackFigureMoves(static_cast<uint8_t>(s), moves);
            if (bPawn && nKind != MOBILITY_WITH_ADVANCES)
                n = static_cast<uint8_t>(std::remove_if(moves, moves + n, [&](const TMove& m) { return IsPawnAdvance(*this, m); }) - moves);
            bMovable = n > 0 && RemoveIllegalBlackMoves(moves, n) > 0;
        }
        if (!bMovable)
            continue;
        if constexpr (nKind == MOBILITY_NON_PAWN)
            return 1;
        ++count;
        if (list)
            list->Add(static_cast<uint8_t>(s));
    }
    return static_cast<uint8_t>(count);
}

template uint8_t TChessboard::CountMovableBlackFiguresOf<TChessboard::MOBILITY_WITH_ADVANCES>(TSmallFieldSet*);
template uint8_t TChessboard::CountMovableBlackFiguresOf<TChessboard::MOBILITY_WITHOUT_ADVANCES>(TSmallFieldSet*);
template uint8_t TChessboard::CountMovableBlackFiguresOf<TChessboard::MOBILITY_NON_PAWN>(TSmallFieldSet*);

uint8_t TChessboard::CountMovableBlackFigures(uint8_t bCountPawnAdvances)
{
    return bCountPawnAdvances ? CountMovableBlackFiguresOf<MOBILITY_WITH_ADVANCES>(nullptr)
                              : CountMovableBlackFiguresOf<MOBILITY_WITHOUT_ADVANCES>(nullptr);
}

uint8_t TChessboard::CountMovableBlackFiguresExceptAdvances()
{
    return CountMovableBlackFiguresOf<MOBILITY_WITHOUT_ADVANCES>(nullptr);
}

uint8_t TChessboard::ListMovableBlackFigures(TSmallFieldSet* list)
{
    return CountMovableBlackFiguresOf<MOBILITY_WITHOUT_ADVANCES>(list);
}

uint8_t TChessboard::CanBlackNonPawnFigureMove()
{
    return CountMovableBlackFiguresOf<MOBILITY_NON_PAWN>(nullptr);
}

uint8_t TChessboard::CountBlackKingFlightFieldsUpTo2() const
{
    int count = 0;
    for (const uint8_t neighbour : KING_NEIGHBOURS[BlackKingField()]) {
        if ((m_cFields[neighbour] & FIGURE_BLACK) || IsFieldIndexAttackedByWhite(neighbour))
            continue;
        if (++count == 2)
            return 2;
    }
    return static_cast<uint8_t>(count);
}

uint8_t TChessboard::CountBlackFiguresNextToBlackKing() const
{
    int count = 0;
    for (int r = m_cBlackKingRank - 1; r <= m_cBlackKingRank + 1; ++r)
        for (int f = m_cBlackKingFile - 1; f <= m_cBlackKingFile + 1; ++f)
            if (IsOnBoard(f, r) && (m_cFields[FieldOf(f, r)] & FIGURE_BLACK))
                ++count;
    return static_cast<uint8_t>(count > 0 ? count - 1 : 0);
}
