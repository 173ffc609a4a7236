// The board-level trial guards: a restore of a board changed in place, the trial slot test, the
// trial-move lists, and the loops that make each legal reply on the next stack slot.
#pragma once

#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/field_sets.h"

#include <cstdint>
#include <cstddef>
#include <cstring>
#include <utility>

// Keeps the fields, counts, white figure lists, king fields and check states of a board, so a
// test may lift and place figures with their bookkeeping and leave the board exactly as it was.
class TPositionRestore {
public:
    explicit TPositionRestore(TChessboard& board) : m_Board(board)
    {
        std::memcpy(m_cFields, board.m_cFields, 64);
        std::memcpy(m_cCounts, board.m_cFigureCounts, sizeof m_cCounts);
        std::memcpy(m_cLists, board.m_cWhiteRooks, sizeof m_cLists);
        std::memcpy(m_cKings, &board.m_cWhiteKingFile, sizeof m_cKings);
    }
    ~TPositionRestore()
    {
        std::memcpy(m_Board.m_cFields, m_cFields, 64);
        std::memcpy(m_Board.m_cFigureCounts, m_cCounts, sizeof m_cCounts);
        std::memcpy(m_Board.m_cWhiteRooks, m_cLists, sizeof m_cLists);
        std::memcpy(&m_Board.m_cWhiteKingFile, m_cKings, sizeof m_cKings);
    }
    TPositionRestore(const TPositionRestore&) = delete;
    TPositionRestore& operator=(const TPositionRestore&) = delete;

private:
    TChessboard& m_Board;
    uint8_t m_cFields[64];
    uint8_t m_cCounts[10];
    uint8_t m_cLists[8];  // rooks, bishops, knights, queen, list flag
    int8_t m_cKings[6];   // king files and ranks, both check states
};

static_assert(offsetof(TChessboard, m_bWhiteFigureListsValid) - offsetof(TChessboard, m_cWhiteRooks) == 7);
static_assert(offsetof(TChessboard, m_cBlackKingCheck) - offsetof(TChessboard, m_cWhiteKingFile) == 5);

// A move may be tried in the next slot of the position stack: the board has a context and a
// slot below the top of the stack, and plies are left to make it.
inline bool HasTrialSlot(const TChessboard& board)
{
    return board.m_pAnalysisContext && board.m_pAnalysisContext->m_pBoards && board.m_shPliesLeft > 0 &&
           board.m_shPliesLeft < POSITION_STACK_SLOTS;
}

// The legal-reply loop with the way each listed move is made handed in: make(listed, after)
// copies the board and makes the move there (setting after), or turns the move down before any
// copy; it answers as the make-move routine does, 0 for a move passed over. Otherwise as
// TestBlackReplies below.
template <class TMake, class TReplyTest>
int TestBlackRepliesMadeBy(const TMove* moves, uint8_t count, TMake&& make, TReplyTest&& test)
{
    int made = 0;
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* after = nullptr;
        const int8_t result = make(moves[i], after);
        if (result == 0)
            continue;
        if (result < 0 || !test(*after, moves[i]))
            return -1;
        ++made;
    }
    return made;
}

// The legal-reply loop over the listed moves keep(move) accepts: a move it turns down is passed
// over before it is made, as if it were not listed. Otherwise as TestBlackReplies below.
template <class TKeep, class TReplyTest>
int TestBlackRepliesWhere(TChessboard& board, const TMove* moves, uint8_t count, TKeep&& keep, TReplyTest&& test)
{
    return TestBlackRepliesMadeBy(
        moves, count,
        [&](const TMove& listed, TChessboard*& after) -> int8_t {
            if (!keep(listed))
                return 0;
            after = board.CopyToNextSlot();
            TMove move = listed;
            return after->MakeBlackMove<false>(move);
        },
        std::forward<TReplyTest>(test));
}

// The one legal-reply loop. Guarantees: every Black move of the list, in list order, is made on
// a fresh copy of the same board in the next stack slot; a move the make-move routine refuses (0)
// is skipped unseen; test(after, move) sees each one made, with the move as listed (the made copy
// may carry a changed value byte). The walk ends at the first one made with a negative answer
// (White can no longer force mate) or that the test answers false, giving -1; else it gives the
// number of moves made (0: none was legal). The caller has made sure a trial slot exists.
template <class TReplyTest>
int TestBlackReplies(TChessboard& board, const TMove* moves, uint8_t count, TReplyTest&& test)
{
    return TestBlackRepliesWhere(board, moves, count, [](const TMove&) { return true; }, std::forward<TReplyTest>(test));
}

// The White figure a Black move takes on the board before it: the code on its destination, or
// the White pawn beside it when a black pawn takes en passant; 0 when it takes nothing.
inline uint8_t WhiteFigureTakenByBlackMove(const TChessboard& board, const TMove& move)
{
    const uint8_t taken = board.m_cFields[move.m_cTo];
    if (taken || !IsBlackPawnFigure(board.m_cFields[move.m_cFrom]) || FileOf(move.m_cTo) == FileOf(move.m_cFrom) || move.m_cTo >= 56)
        return taken & FIGURE_WHITE ? taken : 0;
    const uint8_t beside = board.m_cFields[move.m_cTo + 8];
    return IsWhitePawnFigure(beside) ? beside : 0;
}

// The black figure a White move takes on the board before it: the code on its destination, or
// the black pawn beside it when a White pawn takes en passant; 0 when it takes nothing.
inline uint8_t BlackFigureTakenByWhiteMove(const TChessboard& board, const TMove& move)
{
    const uint8_t taken = board.m_cFields[move.m_cTo];
    if (taken || !IsWhitePawnFigure(board.m_cFields[move.m_cFrom]) || FileOf(move.m_cTo) == FileOf(move.m_cFrom) || move.m_cTo < 8)
        return taken & FIGURE_BLACK ? taken : 0;
    const uint8_t beside = board.m_cFields[move.m_cTo - 8];
    return IsBlackPawnFigure(beside) ? beside : 0;
}

// Black's moves for a trial: the check replies in check, else every black figure's moves in
// field order. The list holds MAX_MOVES.
uint8_t GenerateBlackTrialMoves(const TChessboard& board, TMove* out);
// White's moves likewise.
uint8_t GenerateWhiteTrialMoves(const TChessboard& board, TMove* out);

// The one White trial-move loop. Guarantees: each White trial move (GenerateWhiteTrialMoves), in
// list order, is made on a fresh copy of the same board in the next stack slot; a refused one is
// skipped unseen; test(after, move, taken) sees each one made, with the move as listed and the
// code it took. True at the first move the test answers true for (the walk ends there), else
// false. The caller has made sure a trial slot exists.
template <class TWhiteMoveTest>
bool AnyWhiteTrialMove(TChessboard& board, TWhiteMoveTest&& test)
{
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateWhiteTrialMoves(board, moves);
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t taken = board.m_cFields[moves[i].m_cTo];
        TChessboard* after = board.CopyToNextSlot();
        TMove made = moves[i];
        if (!after->MakeWhiteMove(made))
            continue;
        if (test(*after, moves[i], taken))
            return true;
    }
    return false;
}
