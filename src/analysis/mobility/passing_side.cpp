// What one side could do if the other gave up its move: White's mate threat, the black figures
// that can still move after a White pass, and White's quiet safe move. A pass is made on a copy
// in the position stack; the probed board is not changed.
#include "analysis/analysis_guards.h"
#include "board/castling_rule.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "problems/chess_problem.h"

#include <cstring>

namespace {

// The black figure on the field has a legal move.
bool HasLegalMove(TChessboard& board, uint8_t field)
{
    TMove moves[32];
    const uint8_t n = board.GenerateBlackFigureMoves(field, moves);
    return board.RemoveIllegalBlackMoves(moves, n) > 0;
}

// The probes after a White pass: with White to move they run on a pass copy.
template <typename TProbe>
auto AfterWhitePass(TChessboard& board, TProbe probe) -> decltype(probe(board))
{
    if (!board.IsWhiteToMove())
        return probe(board);
    if (!HasTrialSlot(board))
        return {};
    return probe(*MakeWhitePassCopy(board));
}

// Black's castling standing for the repetition test: 2 for the a8 side, 1 for the h8 side.
int BlackCastlingStanding(const TChessboard& board)
{
    return (AreCastlingFiguresAtHome(board, 60, 56, BLACK_ROOK) ? 2 : 0) + (AreCastlingFiguresAtHome(board, 60, 63, BLACK_ROOK) ? 1 : 0);
}

} // namespace

bool DoCastlingStandingsAgree(const TChessboard& earlier, const TChessboard& now)
{
    const TAnalysisContext* context = now.m_pAnalysisContext;
    const TChessboard* root = context ? context->m_Pass.m_pRootBoard : nullptr;
    auto hasRook = [](const TChessboard& b) { return b.m_cFields[56] == BLACK_ROOK || b.m_cFields[63] == BLACK_ROOK; };
    if (!root || root->m_cFields[60] != BLACK_KING || earlier.m_cFields[60] != BLACK_KING || now.m_cFields[60] != BLACK_KING ||
        !hasRook(earlier) || !hasRook(now) || HasLineMoveTo(&earlier, 60, 60))
        return true;
    return BlackCastlingStanding(earlier) == BlackCastlingStanding(now);
}

uint16_t SolvePliesOf(const TChessboard& board)
{
    return board.m_pProblem ? static_cast<uint16_t>(board.m_pProblem->m_shSolvePlies) : 0xFFFF;
}

uint16_t StipulationPliesOf(const TChessboard& board)
{
    return board.m_pProblem ? board.m_pProblem->m_shPlies : 0xFFFF;
}

bool DoesBoardRepeatEarlierPosition(const TChessboard& board, uint16_t maxPlies)
{
    const TChessboard* b = &board;
    for (int back = 1; b->m_pPrevious; ++back) {
        const TMove& move = b->m_LastMove;
        const TChessboard* before = b->m_pPrevious;
        // A pass lands on its own king's field, which was not empty: it breaks the chain too.
        if (move.m_cFrom >= 64 || move.m_cTo >= 64 || (b->m_cFields[move.m_cTo] & 0x3F) == FIGURE_PAWN ||
            before->m_cFields[move.m_cTo])
            return false;
        b = before;
        if (back < 4 || (back & 1))
            continue;
        if (std::memcmp(b->m_cFields, board.m_cFields, 64) != 0 || !DoCastlingStandingsAgree(*b, board))
            continue;
        return b->m_shPliesLeft > 0 && b->m_shPliesLeft <= maxPlies;
    }
    return false;
}

namespace {

// White to move: a legal move that leaves the moved figure safe (and, with bRepetition, repeats
// no position of the line); a king step only when it uncovers a check.
template <bool bRepetition>
bool HasSafeWhiteMove(TChessboard& board)
{
    if (!HasTrialSlot(board))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t n = board.GenerateAllWhiteMoves(moves);
    const int king = board.WhiteKingField();
    for (int i = 0; i < n; ++i) {
        if (moves[i].m_cFrom == king && KingDistance(moves[i].m_cFrom, moves[i].m_cTo) == 1 &&
            !DoesWhiteKingStepUncoverLine(board, moves[i]))
            continue;
        TChessboard* after = board.CopyToNextSlot();
        TMove move = moves[i];
        if (!after->MakeWhiteMove(move))
            continue;
        // The whole stipulation counts: the moves played on a shown board before its solve too.
        if (bRepetition && DoesBoardRepeatEarlierPosition(*after, StipulationPliesOf(board)))
            continue;
        if (IsArrivalFieldSafeForWhite(*after, moves[i].m_cTo))
            return true;
    }
    return false;
}

} // namespace

int GetPassCheckerField(const TChessboard& board)
{
    if (board.m_LastMove.m_cFrom != board.m_LastMove.m_cTo || !board.m_pPrevious)
        return -1;
    const int check = board.m_pPrevious->m_cWhiteKingCheck;
    return check >= 0 && check < 64 ? check : -1;
}

bool TChessboard::MakeWhitePassInPlace()
{
    const TChessboard* before = m_pPrevious ? m_pPrevious : this;
    if (before->m_cWhiteKingCheck >= 0 || !m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft > POSITION_STACK_SLOTS)
        return false;
    RecordWhitePass(*this);
    return true;
}

bool TChessboard::HasWhiteMateThreat()
{
    if (!HasTrialSlot(*this))
        return false;
    TChessboard* copy = CopyToNextSlot();
    if (m_cBlackKingCheck < 0)
        copy->MakeBlackPass();
    return copy->HasWhiteMateInOne();
}

uint8_t TChessboard::CanBlackFigureMoveAfterWhitePass()
{
    return AfterWhitePass(*this, [](TChessboard& board) -> uint8_t {
        const int checker = GetPassCheckerField(board);
        for (int s = 0; s < 64; ++s) {
            const uint8_t code = board.m_cFields[s];
            if (!(code & FIGURE_BLACK) || code == BLACK_KING || code == BLACK_PAWN)
                continue;
            if (s == checker || HasLegalMove(board, static_cast<uint8_t>(s)))
                return 1;
        }
        return 0;
    });
}

uint8_t TChessboard::ListMovableBlackPiecesAfterWhitePass(TSmallFieldSet* out)
{
    return AfterWhitePass(*this, [out](TChessboard& board) -> uint8_t {
        const int checker = GetPassCheckerField(board);
        uint8_t count = 0;
        for (int s = 0; s < 64; ++s) {
            if (!(board.m_cFields[s] & FIGURE_BLACK))
                continue;
            if (s != checker && !HasLegalMove(board, static_cast<uint8_t>(s)))
                continue;
            ++count;
            if (out && (out->Contains(static_cast<uint8_t>(s)) || out->m_cCount < 23))
                out->Add(static_cast<uint8_t>(s));
        }
        return count;
    });
}

bool TChessboard::CanBlackFigureMoveSafelyAfterWhitePass()
{
    return AfterWhitePass(*this, [](TChessboard& board) -> bool {
        const int checker = GetPassCheckerField(board);
        for (int s = 0; s < 64; ++s) {
            const uint8_t code = board.m_cFields[s];
            if (!(code & FIGURE_BLACK) || code == BLACK_KING)
                continue;
            if (checker >= 0 ? s == checker || HasLegalMove(board, static_cast<uint8_t>(s))
                             : board.HasBlackFigureSafeMove(static_cast<uint8_t>(s), false))
                return true;
        }
        return false;
    });
}

bool TChessboard::HasWhiteSafeMove()
{
    if (IsWhiteToMove())
        return HasSafeWhiteMove<true>(*this);
    return SearchWhiteMateWithBlackPassing();
}

bool TChessboard::SearchWhiteMateWithBlackPassing()
{
    if (IsWhiteToMove())
        return HasSafeWhiteMove<false>(*this);
    // In check Black cannot pass: no White move to judge.
    if (m_cBlackKingCheck != -1 || !HasTrialSlot(*this))
        return false;
    TChessboard* copy = CopyToNextSlot();
    copy->MakeBlackPass();
    return HasSafeWhiteMove<false>(*copy);
}

bool TChessboard::CanBlackManOtherThanKingMove()
{
    return AfterWhitePass(*this, [](TChessboard& board) -> bool {
        const int checker = GetPassCheckerField(board);
        for (int s = 0; s < 64; ++s) {
            const uint8_t code = board.m_cFields[s];
            if (!(code & FIGURE_BLACK) || code == BLACK_KING)
                continue;
            if (s == checker || HasLegalMove(board, static_cast<uint8_t>(s)))
                return true;
        }
        return false;
    });
}
