// Guards of the analysis tests that change a board in place: whatever way a test leaves (an
// answer, an early return, an exception), the board is put back byte for byte.
#pragma once

#include "board/analysis_context.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/white_pass.h"

#include <cstdint>
#include <cstddef>
#include <cstring>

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

// Stable ascending order of a move list by the signed value byte (MoveValueLess), in place: the
// probes sort at every node and may not allocate.
inline void SortMovesByValue(TMove* list, int count)
{
    for (int i = 1; i < count; ++i) {
        const TMove move = list[i];
        int j = i;
        for (; j > 0 && MoveValueLess(move, list[j - 1]) < 0; --j)
            list[j] = list[j - 1];
        list[j] = move;
    }
}

// Makes each Black move of the list on a copy of the board in the next stack slot and asks
// test(after, move) about every one made (the move as listed); refused moves are skipped. -1 at
// the first one made with a negative answer (White can no longer force mate) or that the test
// answers false, else the number of moves made. The caller has made sure a trial slot exists.
template <class TReplyTest>
int TestBlackReplies(TChessboard& board, const TMove* moves, uint8_t count, TReplyTest&& test)
{
    int made = 0;
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* after = board.CopyToNextSlot();
        TMove move = moves[i];
        const int8_t result = after->MakeBlackMove<false>(move);
        if (result == 0)
            continue;
        if (result < 0 || !test(*after, moves[i]))
            return -1;
        ++made;
    }
    return made;
}

// Black's moves for a trial: the check replies in check, else every black figure's moves in
// field order. The list holds MAX_MOVES.
uint8_t GenerateBlackTrialMoves(const TChessboard& board, TMove* out);
// White's moves likewise.
uint8_t GenerateWhiteTrialMoves(const TChessboard& board, TMove* out);

// Makes each legal White trial move (GenerateWhiteTrialMoves) on a copy of the board in the next
// stack slot and asks test(after, move, taken) about it: the move as listed, the code it took.
// True at the first move the test answers true for (the walk ends there), else false. The
// caller has made sure a trial slot exists.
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

// A white figure arriving on the field (already lifted from its own field) stays there: with
// the black king not in check, or in check from that field, neither the king (where White does
// not cover the field) nor another black figure takes it; in check from elsewhere only the king
// may take, judged with its own field emptied.
bool IsArrivalFieldSafeForWhite(TChessboard& board, uint8_t field);
// The white king's step uncovers a white line figure onto the black king: the kings share a
// clear line, the step leaves it, and the first figure behind the white king moves along it.
bool DoesWhiteKingStepUncoverLine(const TChessboard& board, const TMove& move);
// The White move opens a line from the king's field over its from-field to a white line figure
// of the line's kind (a discovered check); a move along that line opens nothing.
bool IsDiscoveredCheck(const TChessboard& board, const TMove& move, int king);
// The board is a White pass made while White was in check: the checker's field, else -1.
int GetPassCheckerField(const TChessboard& board);
// The position after the last move equals one 4, 6, 8 ... plies earlier, no pawn move or capture
// between and Black's castling standing the same, and that board lies within the stipulation.
bool DoesBoardRepeatEarlierPosition(const TChessboard& board);
// Black's castling stands the same on both boards, as the repetition rule compares it.
bool DoCastlingStandingsAgree(const TChessboard& earlier, const TChessboard& now);
