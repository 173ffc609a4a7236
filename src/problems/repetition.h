// The repetition tests: a position compared with the boards it was reached from. The mate
// searches' test, the reply filter's and the short probes' count an occurrence within the
// problem's solving plies; two probe rules of their own walk on past a pass, named for how they
// differ.
#pragma once

#include "board/analysis_context.h"
#include "board/castling_rule.h"
#include "board/geometry.h"
#include "board/reversible_plies.h"
#include "problems/chess_problem.h"

#include <cstdint>
#include <cstring>

// The earlier board that GetRepetitionPly's test finds for a board whose run of reversible moves
// (GetReversiblePlies) is 4 or more, or null.
const TChessboard* FindRepeatedPositionInRun(const TChessboard& child, uint16_t reversible);
// The same walk, an earlier board counted when its plies left are within maxPlies.
const TChessboard* FindRepeatedPositionInRun(const TChessboard& child, uint16_t reversible, uint16_t maxPlies);

// Most boards end their run within four moves: that test is made at the call.
inline uint16_t TChessboard::GetRepetitionPly() const
{
    const uint16_t reversible = GetReversiblePlies(*this);
    if (reversible < 4)
        return 0;
    const TChessboard* earlier = FindRepeatedPositionInRun(*this, reversible);
    return earlier ? earlier->m_shPliesLeft : 0;
}

// GetRepetitionPly's test with the stipulation's plies for bound: the sequential FindForcedMate
// search counts the moves played before a shown board too.
inline bool IsRepetitionWithinStipulation(const TChessboard& board)
{
    const uint16_t reversible = GetReversiblePlies(board);
    if (reversible < 4)
        return false;
    return FindRepeatedPositionInRun(board, reversible, board.m_pProblem ? board.m_pProblem->m_shPlies : 0) != nullptr;
}

// The repetition test of GetRepetitionPly for the children of one White node, the walk made
// once for all of them. Every child compares with the same earlier boards (the node's 3rd, 5th,
// ... previous boards). A child inside a run of reversible moves, made by a move other than
// castling, is the node with one figure moved to an empty field: it can equal only an earlier
// board that is the node with that same figure moved, to that same field. From the second
// child with a run of four or more on, the earlier boards of that kind are filed under the
// field the figure went to; a child whose to-field holds none repeats nothing, a castling
// child, and every child in one-colour play, takes the plain test. The answers are
// GetRepetitionPly's, board for board.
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
// bMatingMoveSearch: the mating-move search's narrower test of a third occurrence.
bool IsRepetitionAccepted(const TChessboard& node, const TChessboard& child, const TChessboard& earlier, bool bMatingMoveSearch);

// ---- The probes' own repetition tests ----

// The single queen's mate probe and the queen manoeuvre's king replies: the position after a
// reply occurred four plies earlier (or every two plies further back) with no pawn move or
// capture in between (a pass is neither), with the same side to move and within the solve's
// plies. Any such earlier position counts, not only the nearest; Black's castling rights (king
// and rooks that never moved along the line) must be the same in both.
bool RepeatsPositionWithinTaskPlies(const TChessboard& after);

// The tracked-reply probe: the board repeats an earlier one of the line with the same side to
// move within the solve's plies, over moves that are neither pawn moves nor captures (a pass is
// neither). The nearest earlier board with the same fields decides; castling rights are counted
// since the thread's owner board, and an earlier board without them matches any.
bool RepeatsNearestEqualPosition(const TChessboard& board);

// ---- The reply filter's test: the position after a Black reply against the line ----

// The board has count boards before it in its line.
inline bool HasPredecessors(const TChessboard* board, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!board || !board->m_pPrevious)
            return false;
        board = board->m_pPrevious;
    }
    return true;
}

// Black's castling rights against the root board of the thread: 2 for a8, 1 for h8, 0 when the
// king left e8 at some point.
inline int BlackCastlingRightsAgainstRoot(const TChessboard& board)
{
    const TChessboard* root = board.m_pAnalysisContext ? board.m_pAnalysisContext->m_Pass.m_pOwnerBoard : nullptr;
    if (!root || board.m_cFields[E8] != BLACK_KING || root->m_cFields[E8] != BLACK_KING || HasLineMoveTo(&board, E8, E8))
        return 0;
    int rights = 0;
    if (board.m_cFields[A8] == BLACK_ROOK && root->m_cFields[A8] == BLACK_ROOK && !HasLineMoveTo(&board, A8, A8))
        rights += 2;
    if (board.m_cFields[H8] == BLACK_ROOK && root->m_cFields[H8] == BLACK_ROOK && !HasLineMoveTo(&board, H8, H8))
        rights += 1;
    return rights;
}

inline bool ArePositionsRepeated(const TChessboard& a, const TChessboard& b)
{
    return std::memcmp(a.m_cFields, b.m_cFields, sizeof(a.m_cFields)) == 0 &&
           BlackCastlingRightsAgainstRoot(a) == BlackCastlingRightsAgainstRoot(b);
}

// The nearest earlier position with the same side to move that the board repeats, with only
// reversible moves in between; null when there is none.
inline const TChessboard* FindEarlierOccurrence(const TChessboard& board)
{
    if (!HasPredecessors(&board, 4))
        return nullptr;
    const TChessboard* found = nullptr;
    WalkReversibleRun(board, 0, 4, [&](const TChessboard& earlier) {
        if (!ArePositionsRepeated(board, earlier))
            return true;
        found = &earlier;
        return false;
    });
    return found;
}

// The earlier positions that a reply's position may repeat depend on the line before the node
// alone: the walk back is made once per call, at the first reply that needs it. A board that
// differs on the reply's own two fields cannot repeat it; only the others are compared whole.
class TRepetitionCandidates {
public:
    explicit TRepetitionCandidates(const TChessboard& node) : m_Node(node) {}

    // The same answer as FindEarlierOccurrence(after) for a position after a reply to the node,
    // linked to it (as the reply loop makes each): the move into it is IsLastMoveIrreversible's
    // test with the node for the board before.
    const TChessboard* FindAfterReply(const TChessboard& after)
    {
        const uint8_t landed = after.m_LastMove.m_cTo;
        if (landed >= 64 || (after.m_cFields[landed] & 0x3F) == FIGURE_PAWN || m_Node.m_cFields[landed] != 0)
            return nullptr;
        if (!m_bWalked)
            Walk();
        if (!m_bComplete)
            return FindEarlierOccurrence(after);
        const uint8_t from = after.m_LastMove.m_cFrom & 63, to = after.m_LastMove.m_cTo;
        const uint8_t onFrom = after.m_cFields[from], onTo = after.m_cFields[to];
        for (uint8_t i = 0; i < m_cCount; ++i) {
            const TChessboard& earlier = *m_pBoards[i];
            if (earlier.m_cFields[to] == onTo && earlier.m_cFields[from] == onFrom && ArePositionsRepeated(after, earlier))
                return &earlier;
        }
        return nullptr;
    }

    // The walk is made and left no board: no reply to the node repeats a position.
    bool IsEmpty() const { return m_bEmpty; }
    // The same, the walk made now if it is not yet: as FindAfterReply makes it for a reversible reply.
    bool IsEmptyOnceWalked()
    {
        if (!m_bWalked)
            Walk();
        return m_bEmpty;
    }

private:
    // Once per call, at the first reply that asks: out of line, the replies' tests stay short.
    // The answer of IsEmpty is kept as it ends, for the test after each reply.
    [[gnu::noinline]] void Walk()
    {
        WalkLine();
        m_bEmpty = m_bComplete && m_cCount == 0;
    }

    void WalkLine()
    {
        m_bWalked = true;
        m_bComplete = true;
        // The run kept on the node answers for the boards it covers: a move reversible there is
        // reversible here too. Past it each board is looked at (a promotion passes here). A run
        // of three has the three boards before the node.
        uint16_t known = GetReversiblePlies(m_Node);
        // A sibling walked the line behind the White node already: only this child's move and
        // its landed field are its own.
        if (TReplyRepetitionLine* line = TReplyRepetitionLine::Of(m_Node); line && line->Walk()) {
            if (known == 0 && m_Node.IsLastMoveIrreversible())
                return;
            Take(*line);
            return;
        }
        if (known < 3 && !HasPredecessors(&m_Node, 3))
            return;
        // White's last figure stays where it went for every reply that can repeat: only a capture
        // moves it, and a capture repeats nothing. A board without it there is left out.
        const uint8_t landed = m_Node.m_LastMove.m_cTo;
        const uint8_t lander = m_Node.m_cFields[landed];
        const bool bPrune = (lander & FIGURE_WHITE) != 0;
        WalkReversibleRun(m_Node, known, 3, [&](const TChessboard& earlier) {
            if (bPrune && earlier.m_cFields[landed] != lander)
                return true;
            if (m_cCount == MAX_BOARDS) {
                m_bComplete = false; // a longer line takes the full walk
                return false;
            }
            m_pBoards[m_cCount++] = &earlier;
            return true;
        });
    }

    // The boards of a walked line on which White's last figure stands where it went: the White
    // node had that field empty, so none does when no board differs from the node there.
    void Take(const TReplyRepetitionLine& line)
    {
        const uint8_t landed = m_Node.m_LastMove.m_cTo;
        const uint8_t lander = m_Node.m_cFields[landed];
        const bool bPrune = (lander & FIGURE_WHITE) != 0;
        if (bPrune && !line.IsChangedOn(landed))
            return;
        const TChessboard* const* boards = line.Boards();
        for (uint8_t i = 0; i < line.Count(); ++i) {
            const TChessboard* b = boards[i];
            if (!bPrune || b->m_cFields[landed] == lander) {
                if (m_cCount == MAX_BOARDS) {
                    m_bComplete = false;
                    return;
                }
                m_pBoards[m_cCount++] = b;
            }
        }
    }

    static constexpr uint8_t MAX_BOARDS = 32;
    const TChessboard& m_Node;
    bool m_bWalked = false;
    bool m_bComplete = false;
    bool m_bEmpty = false;
    uint8_t m_cCount = 0;
    const TChessboard* m_pBoards[MAX_BOARDS];
};

// The earlier occurrence may count: same side to move, inside the solve, not a final position.
inline bool IsOccurrenceInsideSolve(const TChessboard& occurrence, int plies, int solvePlies)
{
    const int e = occurrence.m_shPliesLeft;
    return ((e ^ plies) & 1) == 0 && e <= solvePlies && e != 0;
}

// The short probes' test after a move of their own lines: the nearest earlier position the board
// repeats decides alone, castling judged against the owner board; it counts when its plies left
// are within maxPlies (and not 0), else nothing repeats.
inline bool RepeatsPositionOfLine(const TChessboard& after, int maxPlies)
{
    // The kept run answers most boards at once: a promotion, which it ends and the walk below
    // passes, leaves no earlier position with the board's fields.
    if (GetReversiblePlies(after) < 4)
        return false;
    const TChessboard* earlier = FindEarlierOccurrence(after);
    return earlier && IsOccurrenceInsideSolve(*earlier, after.m_shPliesLeft, maxPlies);
}

// The forced return, the queen manoeuvre against all replies and the check chains: within the
// solve's plies.
inline bool RepeatsPositionOfSearch(const TChessboard& after)
{
    return RepeatsPositionOfLine(after, after.m_pProblem ? after.m_pProblem->m_shSolvePlies : 0);
}

// White's safe moves: within the stipulation's plies, so a shown board's solve counts the moves
// played before it too.
inline bool RepeatsPositionWithinStipulation(const TChessboard& after)
{
    return RepeatsPositionOfLine(after, after.m_pProblem ? after.m_pProblem->m_shPlies : 0);
}

enum class TRepetition { NONE, SETTLE, PUT_FIRST, NEAR };

// A repetition found in safe mode counts only when near, deep enough or confirmed by a third
// occurrence; e is the earlier occurrence's plies.
[[gnu::noinline]] inline TRepetition JudgeSafeModeRepetition(const TChessboard& node, const TChessboard& after, uint16_t e)
{
    const TChessProblem* problem = node.m_pProblem;
    // Inside a quicker-mate search the plies are re-based: count board steps instead.
    const TAnalysisContext& context = *node.m_pAnalysisContext;
    const bool bQuickerMate = context.m_Heuristics.m_cQuickerMateNesting != 0;
    int distance = 0xFFFF;
    if (!bQuickerMate) {
        distance = e - after.m_shPliesLeft;
    } else {
        int steps = 0;
        for (const TChessboard* b = &after; b; b = b->m_pPrevious, ++steps)
            if (b->m_shPliesLeft == e) {
                distance = steps;
                break;
            }
    }

    bool bAccepted = (distance <= 4 && !bQuickerMate) || node.m_shPliesLeft > 15;
    if (!bAccepted) {
        // A third occurrence confirms it.
        const TChessboard* second = &node;
        while (second && second->m_shPliesLeft != e)
            second = second->m_pPrevious;
        if (second) {
            const TChessboard* older = FindEarlierOccurrence(*second);
            bAccepted = older && IsOccurrenceInsideSolve(*older, e, problem->m_shSolvePlies);
        }
    }
    if (!bAccepted)
        return TRepetition::NONE;
    return distance > 4 ? TRepetition::PUT_FIRST : TRepetition::NEAR;
}

// The replies of the node are compared with earlier positions: inside a problem, and in safe
// mode not near the leaves.
inline bool IsRepetitionTested(const TChessboard& node)
{
    const TChessProblem* problem = node.m_pProblem;
    return problem && !(problem->m_bSafeMode != 0 && node.m_shPliesLeft < 14);
}

// The repetition test of one reply: `after` is the position after it, linked to `node`, the
// board of the call; bTested: IsRepetitionTested(node), asked once for the call. Settling and
// near repetitions report the earlier occurrence's plies in *pPly. In line in the reply loop:
// most tests end at the first few loads.
[[gnu::always_inline]] inline TRepetition TestRepetition(const TChessboard& node, bool bTested, const TChessboard& after,
                                                         TRepetitionCandidates& candidates, uint16_t* pPly)
{
    if (!bTested)
        return TRepetition::NONE;
    const TChessboard* earlier = candidates.FindAfterReply(after);
    if (!earlier)
        return TRepetition::NONE;
    const TChessProblem* problem = node.m_pProblem;
    if (!IsOccurrenceInsideSolve(*earlier, after.m_shPliesLeft, problem->m_shSolvePlies))
        return TRepetition::NONE;
    const uint16_t e = earlier->m_shPliesLeft;
    *pPly = e;
    if (problem->m_bSafeMode == 0)
        return TRepetition::SETTLE;
    return JudgeSafeModeRepetition(node, after, e);
}
