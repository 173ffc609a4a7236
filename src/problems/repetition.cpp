// The repetition tests: a position compared with the boards it was reached from; the mate
// search's with castling rights as the register guard reads them.
#include "problems/repetition.h"

#include "board/field_words.h"
#include "board/geometry.h"
#include "board/reversible_plies.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// The 64 fields as eight words, their differences gathered without a branch: the test runs
// on every board of a line back to its last irreversible move, and most of them differ.
bool AreFieldsEqual(const uint8_t* a, const uint8_t* b)
{
    uint64_t difference = 0;
    for (int i = 0; i < 8; ++i) {
        uint64_t x, y;
        std::memcpy(&x, a + 8 * i, sizeof(x));
        std::memcpy(&y, b + 8 * i, sizeof(y));
        difference |= x ^ y;
    }
    return difference == 0;
}

// Out of line: the walk calls it for few boards and needs no saved registers for it.
[[gnu::noinline]] bool IsSamePosition(const TChessboard& a, const TChessboard& b)
{
    if (!AreFieldsEqual(a.m_cFields, b.m_cFields))
        return false;
    const bool bCastlingFields = a.m_cFields[E8] == BLACK_KING && (a.m_cFields[A8] == BLACK_ROOK || a.m_cFields[H8] == BLACK_ROOK);
    return !bCastlingFields || a.GetBlackCastlingRights() == b.GetBlackCastlingRights();
}

// An earlier board with the child's position counts: same side to move, within maxPlies.
bool IsOccurrenceCounted(const TChessboard& child, const TChessboard& b, uint16_t maxPlies)
{
    const uint16_t plies = b.m_shPliesLeft;
    return ((plies ^ child.m_shPliesLeft) & 1) == 0 && plies != 0 && plies <= maxPlies;
}

// ... inside the problem's solving plies.
bool IsOccurrenceCounted(const TChessboard& child, const TChessboard& b)
{
    return IsOccurrenceCounted(child, b, static_cast<uint16_t>(child.m_pProblem ? child.m_pProblem->m_shSolvePlies : 0));
}

// The earlier board counts: same position, same side to move, inside the problem's plies.
bool IsRepeatedBy(const TChessboard& child, const TChessboard& b)
{
    return IsSamePosition(child, b) && IsOccurrenceCounted(child, b);
}

// The move into the board is a pawn move or a capture; a board without a known move before it
// is taken as reversible.
bool IsKnownPawnMoveOrCapture(const TChessboard& after)
{
    const TChessboard* before = after.m_pPrevious;
    const TMove& m = after.m_LastMove;
    if (!before || m.m_cFrom == m.m_cTo || (m.m_cFrom | m.m_cTo) >= 64)
        return false;
    return (before->m_cFields[m.m_cFrom] & FIGURE_TYPE_MASK) == FIGURE_PAWN || before->m_cFields[m.m_cTo] != 0;
}

// Black's castling rights of a board of the line: none when some move since the owner board
// ended on e8; else 2 for a8 and 1 for h8 with a rook there and in the owner board and no move
// of the line ending on its corner.
int BlackCastlingRightsSinceOwner(const TChessboard& board, const TChessboard* owner)
{
    for (const TChessboard* b = &board; b && b != owner; b = b->m_pPrevious)
        if (b->m_LastMove.m_cTo == 60)
            return 0;
    int rights = 0;
    auto corner = [&](uint8_t field, int bit) {
        if (board.m_cFields[field] != BLACK_ROOK || !owner || owner->m_cFields[field] != BLACK_ROOK)
            return;
        for (const TChessboard* b = &board; b && b != owner; b = b->m_pPrevious)
            if (b->m_LastMove.m_cTo == field)
                return;
        rights |= bit;
    };
    corner(56, 2);
    corner(63, 1);
    return rights;
}

// The move into the board is a pawn move or a capture; a board without a known move before it
// is taken as irreversible. A pass (from = to) moves no pawn and takes nothing.
bool IsPawnMoveOrCaptureOrUnknown(const TChessboard& after)
{
    const TChessboard* before = after.m_pPrevious;
    const TMove& m = after.m_LastMove;
    if (!before || (m.m_cFrom | m.m_cTo) >= 64)
        return true;
    if (m.m_cFrom == m.m_cTo)
        return false;
    return (before->m_cFields[m.m_cFrom] & FIGURE_TYPE_MASK) == FIGURE_PAWN || before->m_cFields[m.m_cTo] != 0;
}

// Some move of the line up to the board (not a pass) started or ended on the field: the figure
// there has moved. The first board's own last move is not the line's.
bool HasMovedAlongLine(const TChessboard& board, uint8_t field)
{
    for (const TChessboard* b = &board; b->m_pPrevious; b = b->m_pPrevious) {
        const TMove& m = b->m_LastMove;
        if (m.m_cFrom != m.m_cTo && (m.m_cFrom == field || m.m_cTo == field))
            return true;
    }
    return false;
}

// Black's castling rights as the line shows them: the king on e8 and each rook on its corner
// that never moved along the line (2 for a8, 1 for h8).
int BlackCastlingRightsOfLine(const TChessboard& board)
{
    if (board.m_cFields[E8] != BLACK_KING || HasMovedAlongLine(board, E8))
        return 0;
    int rights = 0;
    if (board.m_cFields[A8] == BLACK_ROOK && !HasMovedAlongLine(board, A8))
        rights += 2;
    if (board.m_cFields[H8] == BLACK_ROOK && !HasMovedAlongLine(board, H8))
        rights += 1;
    return rights;
}

} // namespace

const TChessboard* FindRepeatedPositionInRun(const TChessboard& child, uint16_t reversible)
{
    return FindRepeatedPositionInRun(child, reversible, static_cast<uint16_t>(child.m_pProblem ? child.m_pProblem->m_shSolvePlies : 0));
}

const TChessboard* FindRepeatedPositionInRun(const TChessboard& child, uint16_t reversible, uint16_t maxPlies)
{
    // The four moves back to the first candidate, and the two between candidates, must all be
    // reversible: the candidates are the boards 4, 6, ... plies back inside the run.
    const TChessboard* b = child.m_pPrevious->m_pPrevious->m_pPrevious->m_pPrevious;
    // The moved figure must stand on its to-field there too: one byte turns most boards away.
    const uint8_t to = child.m_LastMove.m_cTo, onTo = child.m_cFields[to];
    // 'later': the candidates after this one. The nearest equal board decides: one that does not
    // count ends the walk.
    for (int later = (reversible - 4) / 2;; --later) {
        if (b->m_cFields[to] == onTo && IsSamePosition(child, *b))
            return IsOccurrenceCounted(child, *b, maxPlies) ? b : nullptr;
        if (later == 0)
            return nullptr;
        b = b->m_pPrevious->m_pPrevious;
    }
}

bool RepeatsPositionWithinTaskPlies(const TChessboard& after)
{
    const int taskPlies = after.m_pProblem ? after.m_pProblem->m_shSolvePlies : 0;
    const bool bCastlingFields =
        after.m_cFields[E8] == BLACK_KING && (after.m_cFields[A8] == BLACK_ROOK || after.m_cFields[H8] == BLACK_ROOK);
    const TChessboard* b = &after;
    int plies = 0;
    while (b->m_pPrevious) {
        if (IsKnownPawnMoveOrCapture(*b))
            return false;
        b = b->m_pPrevious;
        ++plies;
        if (plies < 4 || (plies & 1) || !std::equal(b->m_cFields, b->m_cFields + 64, after.m_cFields))
            continue;
        // Equal fields: the rights can differ only while the castling figures stand at home.
        if (bCastlingFields && BlackCastlingRightsOfLine(*b) != BlackCastlingRightsOfLine(after))
            continue;
        const uint16_t e = b->m_shPliesLeft;
        if (((e ^ after.m_shPliesLeft) & 1) == 0 && e != 0 && e <= taskPlies)
            return true;
    }
    return false;
}

bool RepeatsNearestEqualPosition(const TChessboard& board)
{
    const TChessboard* b = &board;
    for (int i = 0; i < 4; ++i) {
        if (!b->m_pPrevious || IsPawnMoveOrCaptureOrUnknown(*b))
            return false;
        b = b->m_pPrevious;
    }
    const TChessboard* owner = board.m_pAnalysisContext->m_Pass.m_pOwnerBoard;
    const bool bOwnerKing = owner && owner->m_cFields[60] == BLACK_KING;
    for (const TChessboard* earlier = b;;) {
        if (std::equal(board.m_cFields, board.m_cFields + 64, earlier->m_cFields)) {
            bool bEqual = true;
            if (bOwnerKing && board.m_cFields[60] == BLACK_KING && earlier->m_cFields[60] == BLACK_KING &&
                (board.m_cFields[56] == BLACK_ROOK || board.m_cFields[63] == BLACK_ROOK)) {
                const int earlierRights = BlackCastlingRightsSinceOwner(*earlier, owner);
                bEqual = earlierRights == 0 || earlierRights == BlackCastlingRightsSinceOwner(board, owner);
            }
            if (bEqual) {
                const TChessProblem* problem = board.m_pProblem;
                const int taskPlies = problem ? problem->m_shSolvePlies : 0;
                return earlier->IsWhiteToMove() == board.IsWhiteToMove() && earlier->m_shPliesLeft <= taskPlies;
            }
        }
        // Two plies further back, while neither move in between is a pawn move or a capture.
        if (!earlier->m_pPrevious || !earlier->m_pPrevious->m_pPrevious || IsPawnMoveOrCaptureOrUnknown(*earlier) ||
            IsPawnMoveOrCaptureOrUnknown(*earlier->m_pPrevious))
            return false;
        earlier = earlier->m_pPrevious->m_pPrevious;
    }
}

void TChildrenRepetitionTest::File(uint16_t boards)
{
    // One-colour play may take a black bishop off with a White move: more than the move's fields.
    if (m_pNode->m_cCaptures & CAPTURES_ONE_COLOUR_MODE) {
        m_cState = WALK;
        return;
    }
    std::memset(m_cFirst, NONE, sizeof(m_cFirst));
    const uint8_t* node = m_pNode->m_cFields;
    uint64_t fields = 0;
    const TChessboard* b = m_pNode->m_pPrevious->m_pPrevious->m_pPrevious;
    for (uint16_t index = 0;; ++index) {
        const uint64_t difference = ChangedFields(node, b->m_cFields);
        const uint64_t rest = difference & (difference - 1);
        if (rest != 0 && (rest & (rest - 1)) == 0) {
            // Two fields: one figure moved to an empty field, or not a board a child can be.
            uint8_t from = static_cast<uint8_t>(std::countr_zero(difference)), to = static_cast<uint8_t>(std::countr_zero(rest));
            if (node[from] == 0) {
                const uint8_t swap = from;
                from = to;
                to = swap;
            }
            if (node[to] == 0 && b->m_cFields[from] == 0 && b->m_cFields[to] == node[from]) {
                if (m_cCount == CAPACITY) {
                    m_cState = WALK;
                    return;
                }
                const uint8_t k = m_cCount++;
                m_cFrom[k] = from;
                m_pBoard[k] = b;
                m_shIndex[k] = index;
                m_cNext[k] = m_cFirst[to];
                m_cFirst[to] = k;
                fields |= 1ull << to;
            }
        }
        if (index + 1 == boards)
            break;
        b = b->m_pPrevious->m_pPrevious;
    }
    // The fields a castling king goes to, two from its own: Find sends a child there on to the
    // full test, so it need not look at the castling itself for every child.
    const int king = m_pNode->WhiteKingField();
    if (king < 0 || king >= 64 || node[king] != WHITE_KING) {
        m_cState = WALK;
        return;
    }
    if (king >= 2)
        fields |= 1ull << (king - 2);
    if (king < 62)
        fields |= 1ull << (king + 2);
    m_nFields = fields;
    m_shReversibleBelow = static_cast<uint16_t>(2 * boards + 4);
    m_cState = FILED;
}

const TChessboard* TChildrenRepetitionTest::FindInRun(const TChessboard& child, uint16_t reversible)
{
    const uint16_t boards = static_cast<uint16_t>((reversible - 4) / 2 + 1);
    const uint8_t from = child.m_LastMove.m_cFrom, to = child.m_LastMove.m_cTo;
    if (m_cState == WALK || child.m_pPrevious != m_pNode || (from | to) >= 64 || IsCastling(child, from, to))
        return FindRepeatedPositionInRun(child, reversible);
    if (m_cState != FILED) {
        // A node that its first child settles files nothing.
        if (m_cState == FIRST_CHILD) {
            m_cState = SECOND_CHILD;
            return FindRepeatedPositionInRun(child, reversible);
        }
        File(boards);
        if (m_cState == WALK)
            return FindRepeatedPositionInRun(child, reversible);
    }
    if (reversible >= m_shReversibleBelow)
        return FindRepeatedPositionInRun(child, reversible);
    // The chain runs far to near: the nearest equal board is the one found, and it decides.
    const TChessboard* found = nullptr;
    for (uint8_t k = m_cFirst[to]; k != NONE; k = m_cNext[k])
        if (m_cFrom[k] == from && m_shIndex[k] < boards && IsSamePosition(child, *m_pBoard[k]))
            found = m_pBoard[k];
    return found && IsOccurrenceCounted(child, *found) ? found : nullptr;
}

void TReplyRepetitionLine::WalkLine()
{
    m_bWalked = true;
    // The run kept on the node answers for the boards it covers; past it each move is looked at.
    WalkReversibleRun(*m_pNode, GetReversiblePlies(*m_pNode), 2, [this](const TChessboard& earlier) {
        if (m_cCount == CAPACITY) {
            m_bOverflow = true;
            return false;
        }
        m_nChanged |= ChangedFields(m_pNode->m_cFields, earlier.m_cFields);
        m_pBoards[m_cCount++] = &earlier;
        return true;
    });
}

bool IsRepetitionAccepted(const TChessboard& node, const TChessboard& child, const TChessboard& earlier, bool bMatingMoveSearch)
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
    if (c.m_Heuristics.m_cQuickerMateNesting == 0) {
        if (earlier.m_shPliesLeft - child.m_shPliesLeft <= 4)
            return true;
    }
    // A third occurrence. The mating-move search asks only whether the earlier position is the
    // one four plies before it, on the line's own board.
    if (bMatingMoveSearch) {
        if (GetReversiblePlies(earlier) < 4)
            return false;
        return IsRepeatedBy(earlier, *earlier.m_pPrevious->m_pPrevious->m_pPrevious->m_pPrevious);
    }
    // The mate search asks whether the earlier position repeats one before it by the test that
    // found it (4, 6, 8 ... plies back). It is the board of the line, not whatever a stack slot
    // of its plies holds: a worker whose search began below that ply keeps there what it last
    // put there.
    return earlier.GetRepetitionPly() != 0;
}
