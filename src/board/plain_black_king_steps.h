// The black king's plain steps judged before the board is copied: the reply filter's shortcut
// for a lone black king.
#pragma once

#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/figures.h"
#include "board/geometry.h"
#include "board/white_attack_sets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// For the steps below: on a copy of the board before a king step, whether the step stays in
// the make-move routine's quiet king copy (the board's own range tests included: the full copy
// refuses a step outside them); that copy without the tests of the step's kind.
bool IsBlackKingStepQuiet(const TChessboard& copy);
// The same answer for a fresh copy of the board (CopyToSlot), asked of the board: no copy.
bool IsBlackKingStepQuietFrom(const TChessboard& board);
int8_t MakeQuietBlackKingStep(TChessboard& copy, TMove& move);
// For a node's replies: whether the tests of the quiet copies that read only the node pass
// (range, heuristic bits, check, reversible link, state, White's minor promotion, the single
// queen), stricter than each copy's own; then MakeBlackMoveOnQuietNode on a fresh copy of the
// node, given the node's ListedBlackMenOfQuietNode (or any wider set), gives what
// MakeBlackMove<false> gives, asking only the tests of the move, and the pin test and the
// walk for a discovered check only for a man on the list.
bool IsBlackReplyNodeQuiet(const TChessboard& node);
// The fields (a bit each) of the men that may be pinned to the black king, for the moves of a
// node asked once for them all: every field when it cannot tell.
uint64_t PinnedBlackMenOfQuietNode(const TChessboard& node);
// The same for the men whose leaving may open a black line onto the white king.
uint64_t DiscoveringBlackMenOfQuietNode(const TChessboard& node);
// Both lists in one.
uint64_t ListedBlackMenOfQuietNode(const TChessboard& node);
int8_t MakeBlackMoveOnQuietNode(TChessboard& copy, TMove& move, uint64_t listed);

// The plain steps of the black king: onto an empty neighbour field, with no promotion type.
// Every copy of the Black make-move routine refuses such a step when its target is attacked
// with the king lifted, writing nothing but the board it works on, and a step that passes asks
// no other legality test. A caller that makes many replies on copies of one board can ask that
// test before it copies: a refused step then costs no copy, and a passed one is made with the
// legality tests skipped. The neighbours are judged at once, on the board as it is given: it
// must stay so while its steps are asked.
class TPlainBlackKingSteps {
public:
    TPlainBlackKingSteps() = default; // judges no step
    explicit TPlainBlackKingSteps(TChessboard& board)
    {
        const int king = board.BlackKingField();
        if (static_cast<unsigned>(board.m_cBlackKingFile) < 8 && static_cast<unsigned>(board.m_cBlackKingRank) < 8 &&
            board.m_cFields[king] == BLACK_KING) {
            m_nKing = static_cast<uint32_t>(king);
            // The men with the king lifted, read by the attack test too. Only an empty
            // neighbour takes a plain step: the steps' field tests read this set.
            const uint64_t occupied = OccupiedFields(board.m_cFields) & ~(uint64_t{1} << king);
            m_nTargets = NEIGHBOUR_MASKS[king] & ~occupied;
            board.m_cFields[king] = 0;
            m_nPassed = WhiteUnattackedFields(board, m_nTargets, occupied);
            board.m_cFields[king] = BLACK_KING;
        }
    }

    // The move read as one word: its from field, the to byte's bits above a field and the
    // promotion byte's type and defer mark in one compare. A target off the board is no plain
    // step, so a passed step needs no field range test; the target's emptiness was judged with
    // the neighbours.
    bool IsPlainStep(const TMove& move) const { return IsPlainStepWord(MoveWord(move)); }
    static uint32_t MoveWord(const TMove& move)
    {
        uint32_t word;
        std::memcpy(&word, &move, sizeof(word));
        return word;
    }
    static unsigned TargetOfWord(uint32_t word) { return (word >> 8) & 63; }
    bool IsPlainStepWord(uint32_t word) const
    {
        constexpr uint32_t key = 0xFFu | 0xC0u << 8 | uint32_t{FIGURE_TYPE_MASK | MOVE_FLAG_DEFERRED_CHECK} << 16;
        const unsigned to = TargetOfWord(word);
        return ((word ^ m_nKing) & key) == 0 && ((m_nTargets >> to) & 1);
    }

    // The routine's attack test of the step's target, with the king lifted; by the target field
    // (a plain step's, on the board) for a caller that holds it.
    bool IsRefused(const TMove& move) const { return !IsPassedTarget(move.m_cTo & 63); }
    bool IsPassedTarget(unsigned to) const { return (m_nPassed >> to) & 1; }
    // The targets of the steps IsRefused lets through, a bit each.
    uint64_t PassedTargets() const { return m_nPassed; }

    // Makes a plain step IsRefused let through on a copy of the judged board (its previous board):
    // the make-move routine's copy for the king without the tests made here, or its full copy
    // when the step leaves the quiet one. That test reads only the copy and the board it copies,
    // the same for every step: it is asked at the first.
    int8_t MakePassed(TChessboard& copy, TMove& move)
    {
        if (m_cQuiet < 0)
            m_cQuiet = IsBlackKingStepQuiet(copy);
        return m_cQuiet ? MakeQuietBlackKingStep(copy, move) : copy.MakeBlackMoveInFull(move, true);
    }

private:
    static_assert(offsetof(TMove, m_cFrom) == 0 && offsetof(TMove, m_cPromotion) == 2);
    static constexpr std::array<uint64_t, 64> NEIGHBOUR_MASKS = [] {
        std::array<uint64_t, 64> masks{};
        for (int field = 0; field < 64; ++field)
            for (int i = 0; i < KING_NEIGHBOURS[field].m_cCount; ++i)
                masks[field] |= 1ull << KING_NEIGHBOURS[field].m_cFields[i];
        return masks;
    }();

    uint32_t m_nKing = 64; // 64: no king on its field, no step is plain
    uint64_t m_nTargets = 0; // the king's empty neighbours
    uint64_t m_nPassed = 0; // the targets White does not attack with the king lifted
    int8_t m_cQuiet = -1; // the steps stay in the quiet king copy: -1 not asked yet
};
