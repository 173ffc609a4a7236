// The repetition test of the mate searches: a position compared with the boards it was reached
// from, the problem's solving plies bounding how far back an occurrence counts.
#pragma once

#include "board/reversible_plies.h"

#include <cstdint>

// The test below for a child whose run of reversible moves (GetReversiblePlies) is 4 or more.
const TChessboard* FindRepeatedPositionInRun(const TChessboard& child, uint16_t reversible);

// The repetition test after a White move: the earlier board whose position the child repeats
// (same side to move, reversible moves in between), or null. Most children end their run
// within four moves: that test is made at the call.
inline const TChessboard* FindRepeatedPosition(const TChessboard& child)
{
    const uint16_t reversible = GetReversiblePlies(child);
    return reversible < 4 ? nullptr : FindRepeatedPositionInRun(child, reversible);
}

// The repetition test of FindRepeatedPosition for the children of one White node, the walk made
// once for all of them. Every child compares with the same earlier boards (the node's 3rd, 5th,
// ... previous boards). A child inside a run of reversible moves, made by a move other than
// castling, is the node with one figure moved to an empty field: it can equal only an earlier
// board that is the node with that same figure moved, to that same field. From the second
// child with a run of four or more on, the earlier boards of that kind are filed under the
// field the figure went to; a child whose to-field holds none repeats nothing, a castling
// child, and every child in one-colour play, takes the plain test. The answers are
// FindRepeatedPosition's, board for board.
class TChildrenRepetitionTest {
public:
    explicit TChildrenRepetitionTest(const TChessboard& node) : m_pNode(&node) {}
    TChildrenRepetitionTest(const TChildrenRepetitionTest&) = delete;
    TChildrenRepetitionTest& operator=(const TChildrenRepetitionTest&) = delete;

    const TChessboard* Find(const TChessboard& child)
    {
        const uint16_t reversible = GetReversiblePlies(child);
        if (reversible < 4)
            return nullptr;
        // A castling child's to-field is among m_nFields: it takes FindInRun.
        const uint8_t to = child.m_LastMove.m_cTo;
        if (reversible < m_shReversibleBelow && !((m_nFields >> (to & 63)) & 1) && child.m_pPrevious == m_pNode)
            return nullptr;
        return FindInRun(child, reversible);
    }

private:
    const TChessboard* FindInRun(const TChessboard& child, uint16_t reversible);
    void File(uint16_t boards);
    static bool IsCastling(const TChessboard& child, uint8_t from, uint8_t to)
    {
        return child.m_cFields[to & 63] == WHITE_KING && (from == to + 2 || to == from + 2);
    }

    static constexpr uint8_t NONE = 0xFF;
    static constexpr int CAPACITY = 16;
    const TChessboard* m_pNode;
    uint64_t m_nFields = 0; // the fields the filed boards are filed under, and the king's castling fields
    // The children whose runs the filed boards cover: a run below this (0 before filing).
    uint16_t m_shReversibleBelow = 0;
    enum : uint8_t { FIRST_CHILD, SECOND_CHILD, FILED, WALK } m_cState = FIRST_CHILD; // WALK: the plain test
    uint8_t m_cCount = 0;
    uint8_t m_cFirst[64]; // by the field the figure went to: a filed board, chained to the others
    uint8_t m_cNext[CAPACITY];
    uint8_t m_cFrom[CAPACITY];     // the field the figure came from
    uint16_t m_shIndex[CAPACITY];  // 0 for the board 3 plies before the node, 1 for 5 plies, ...
    const TChessboard* m_pBoard[CAPACITY];
};

// The earlier boards a position after a Black reply to a child of one White node may repeat:
// the node's 2nd, 4th, ... previous boards while every move in between is reversible (a
// promotion counts as reversible here). They are the same for every child, so the walk is made
// once, at the first child that asks. The search holds one on its stack while it searches the
// node's children (the line back from the node stays as it is meanwhile); the innermost one is
// the thread's. A child whose own move is irreversible repeats nothing; the rest is the child's.
class TReplyRepetitionLine {
public:
    static constexpr uint8_t CAPACITY = 32;

    explicit TReplyRepetitionLine(const TChessboard& node) : m_pNode(&node), m_pOuter(s_pInnermost) { s_pInnermost = this; }
    ~TReplyRepetitionLine() { s_pInnermost = m_pOuter; }
    TReplyRepetitionLine(const TReplyRepetitionLine&) = delete;
    TReplyRepetitionLine& operator=(const TReplyRepetitionLine&) = delete;

    // The thread's line held for the child's previous board, or null.
    static TReplyRepetitionLine* Of(const TChessboard& child)
    {
        TReplyRepetitionLine* line = s_pInnermost;
        return line && line->m_pNode == child.m_pPrevious ? line : nullptr;
    }

    // Walks the line at the first call; false when it is longer than CAPACITY boards.
    bool Walk()
    {
        if (!m_bWalked) [[unlikely]]
            WalkLine();
        return !m_bOverflow;
    }
    uint8_t Count() const { return m_cCount; }
    const TChessboard* const* Boards() const { return m_pBoards; }
    // Some board differs from the node on the field.
    bool IsChangedOn(uint8_t field) const { return ((m_nChanged >> field) & 1) != 0; }

private:
    [[gnu::noinline]] void WalkLine();

    static constinit inline thread_local TReplyRepetitionLine* s_pInnermost = nullptr;
    const TChessboard* m_pNode;
    TReplyRepetitionLine* m_pOuter;
    bool m_bWalked = false;
    bool m_bOverflow = false;
    uint8_t m_cCount = 0;
    uint64_t m_nChanged = 0; // the fields some board differs from the node on
    const TChessboard* m_pBoards[CAPACITY]; // nearest first
};

// Whether a found repetition counts at a node with p plies left (quick mode always).
bool IsRepetitionAccepted(const TChessboard& node, const TChessboard& child, const TChessboard& earlier);
