// The register guard and the repetition test of the mate search: both compare a position with
// the boards it was reached from.
#include "board/geometry.h"
#include "problems/chess_problem.h"
#include "search/find_mate.h"

namespace {

const TChessboard* RootFor(const TChessboard& board)
{
    if (const TChessboard* root = board.m_pAnalysisContext ? board.m_pAnalysisContext->m_pRootBoard : nullptr)
        return root;
    const TChessboard* b = &board;
    while (b->m_pPrevious)
        b = b->m_pPrevious;
    return b;
}

// No move along the chain of previous boards went to the field.
bool IsFieldUntouched(const TChessboard& board, uint8_t field)
{
    for (const TChessboard* b = &board; b->m_pPrevious; b = b->m_pPrevious)
        if (b->m_LastMove.m_cTo == field)
            return false;
    return true;
}

// 2 for an a-rook still unmoved beside an unmoved king, plus 1 for the h-rook; 0 when the
// king moved.
int CastlingValue(const TChessboard& board, uint8_t king, uint8_t rook, uint8_t kingField, uint8_t aField, uint8_t hField)
{
    const TChessboard& root = *RootFor(board);
    if (root.m_cFields[kingField] != king || !IsFieldUntouched(board, kingField))
        return 0;
    int value = 0;
    if (board.m_cFields[aField] == rook && root.m_cFields[aField] == rook && IsFieldUntouched(board, aField))
        value += 2;
    if (board.m_cFields[hField] == rook && root.m_cFields[hField] == rook && IsFieldUntouched(board, hField))
        value += 1;
    return value;
}

// The fields show king and rooks on their castling fields: do the rights match?
bool CastlingMatchesFields(const TChessboard& board, uint8_t king, uint8_t rook, uint8_t kingField, uint8_t aField,
                           uint8_t hField)
{
    if (board.m_cFields[kingField] != king)
        return true;
    const int expected = (board.m_cFields[aField] == rook ? 2 : 0) + (board.m_cFields[hField] == rook ? 1 : 0);
    if (expected == 0)
        return true;
    return CastlingValue(board, king, rook, kingField, aField, hField) == expected;
}

int BlackCastlingValue(const TChessboard& board)
{
    return CastlingValue(board, BLACK_KING, BLACK_ROOK, E8, A8, H8);
}

// The move that led from 'before' to 'after' moved no pawn and captured nothing.
bool IsReversible(const TChessboard& after)
{
    const TChessboard* before = after.m_pPrevious;
    const TMove& m = after.m_LastMove;
    if (!before || m.m_cFrom >= 64 || m.m_cTo >= 64)
        return false;
    return (before->m_cFields[m.m_cFrom] & 0x3F) != FIGURE_PAWN && before->m_cFields[m.m_cTo] == 0;
}

bool IsSamePosition(const TChessboard& a, const TChessboard& b)
{
    for (int i = 0; i < 64; ++i)
        if (a.m_cFields[i] != b.m_cFields[i])
            return false;
    const bool bCastlingFields = a.m_cFields[E8] == BLACK_KING && (a.m_cFields[A8] == BLACK_ROOK || a.m_cFields[H8] == BLACK_ROOK);
    return !bCastlingFields || BlackCastlingValue(a) == BlackCastlingValue(b);
}

} // namespace

bool PassesRegisterGuard(const TChessboard& board)
{
    if (!board.m_pPrevious)
        return true;
    const uint8_t from = board.m_LastMove.m_cFrom, to = board.m_LastMove.m_cTo;
    if (board.IsWhiteToMove()) {
        if (to >= 32 && to < 40 && from == to + 16 && board.m_cFields[to] == BLACK_PAWN &&
            (board.m_cWhiteKingCheck == -1 || board.m_cWhiteKingCheck == to) &&
            ((FileOf(to) > 0 && board.m_cFields[to - 1] == WHITE_PAWN) || (FileOf(to) < 7 && board.m_cFields[to + 1] == WHITE_PAWN)))
            return false;
    } else {
        if (to >= 24 && to < 32 && from + 16 == to && board.m_cFields[to] == WHITE_PAWN &&
            (board.m_cBlackKingCheck == -1 || board.m_cBlackKingCheck == to) &&
            ((FileOf(to) > 0 && board.m_cFields[to - 1] == BLACK_PAWN) || (FileOf(to) < 7 && board.m_cFields[to + 1] == BLACK_PAWN)))
            return false;
    }
    return CastlingMatchesFields(board, WHITE_KING, WHITE_ROOK, E1, A1, H1) &&
           CastlingMatchesFields(board, BLACK_KING, BLACK_ROOK, E8, A8, H8);
}

const TChessboard* FindRepeatedPosition(const TChessboard& child)
{
    const uint16_t solvingPlies = static_cast<uint16_t>(child.m_pProblem ? child.m_pProblem->m_shSolvePlies : 0);
    // The four moves back to the first candidate must all be reversible.
    const TChessboard* b = &child;
    for (int k = 0; k < 4; ++k) {
        if (!IsReversible(*b))
            return nullptr;
        b = b->m_pPrevious;
    }
    for (;;) {
        if (IsSamePosition(child, *b)) {
            const uint16_t plies = b->m_shPliesLeft;
            if (((plies ^ child.m_shPliesLeft) & 1) == 0 && plies != 0 && plies <= solvingPlies)
                return b;
        }
        if (!IsReversible(*b) || !IsReversible(*b->m_pPrevious))
            return nullptr;
        b = b->m_pPrevious->m_pPrevious;
    }
}

bool IsRepetitionAccepted(const TChessboard& node, const TChessboard& child, const TChessboard& earlier)
{
    const TChessProblem& pr = *node.m_pProblem;
    if (!pr.m_bSafeMode)
        return true;
    const uint16_t p = node.m_shPliesLeft;
    if (p <= 13)
        return false;
    if (p > 15)
        return true;
    const TAnalysisContext& c = *node.m_pAnalysisContext;
    if (c.m_cQuickerMateNesting == 0) {
        if (earlier.m_shPliesLeft - child.m_shPliesLeft <= 4)
            return true;
    }
    // A third occurrence: the earlier position itself repeats one before it.
    const uint16_t plies = earlier.m_shPliesLeft;
    const TChessboard* board = nullptr;
    if (plies > 13 && plies + 1 < POSITION_STACK_SLOTS && c.m_pBoards[plies + 1].m_shPliesLeft == plies)
        board = &c.m_pBoards[plies + 1];
    for (const TChessboard* b = &node; !board && b; b = b->m_pPrevious)
        if (b->m_shPliesLeft == plies)
            board = b;
    return board && FindRepeatedPosition(*board) != nullptr;
}
