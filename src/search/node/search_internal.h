// Helpers the attacker's and the defender's steps share.
#pragma once

#include "analysis/short_mates/mate_within_plies.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/tables.h"
#include "board/special_heuristic_bits.h"
#include "filters/filter_defences.h"
#include "global_register/global_register_use.h"
#include "platform/relaxed.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"
#include "search/node/find_mate.h"
#include "search/node/quicker_mate.h"
#include "search/threads/worker_searches.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <set>

// Puts the zugzwang-triangle queen moves of the board first in the list (each one found is
// rotated to the front); the other moves keep their order.
void MovePreferredMovesToFront(TChessboard& board, uint8_t count, TMove* moves);

// Orders a candidate list so that the moves the set holds (same from, to and promotion type)
// come before the others. Nothing of the order inside either group is kept or promised.
void SortMovesInSetFirst(TMove* moves, uint8_t count, const std::set<TMove, MoveIdentityLess>& set);

// What an engine poll tells the node to do.
constexpr int POLL_GO_ON = 0;
constexpr int POLL_NO_MATE = 1; // stopped, or below a skip request's ply
constexpr int POLL_MATE = 2;    // the attacker's node one ply below a skip request's ply

// Polls the engine-control fields before move i of the list: waits while paused, serves a skip
// request (with bReorder, moving the abandoned move i - 1 behind the next one or to the end and
// stepping i back). A pause sleeps nPauseMs per cycle. Asked before every move, so its common
// answer (the engine runs, or its state is meant for another thread) comes without a call.
// The call gets a copy of the index: the caller's loop index then never has its address taken
// and stays in a register. The two flags and the pause come packed in one word (POLL_ATTACKER,
// POLL_REORDER, the pause above POLL_PAUSE_SHIFT): with all arguments in registers, the nodes
// that poll need no frame pointer for a stack argument.
constexpr int POLL_ATTACKER = 1;
constexpr int POLL_REORDER = 2;
constexpr int POLL_PAUSE_SHIFT = 2;
int PollEngineStateHeld(TChessboard* node, TMove* list, int count, int& i, int flagsAndPause);
// The poll with the node's problem's solving state found by the caller: a node that polls before
// each of many moves finds it once (the problem makes it once and keeps it).
inline int PollEngineStateOf(const TProblemSolvingState& solving, TChessboard* node, TMove* list, int count, int& i, bool bAttacker,
                             bool bReorder, int nPauseMs = 100)
{
    const TEngineStateView v = TEngineStateView::FromWord(solving.m_nSchedulerStateAndThread.load(std::memory_order_relaxed));
    if (v.m_cState == SCHEDULER_RUN || !v.IsForThread(node->m_pAnalysisContext->m_Pass.m_shThreadNumber))
        return POLL_GO_ON;
    int index = i;
    const int flagsAndPause = (bAttacker ? POLL_ATTACKER : 0) | (bReorder ? POLL_REORDER : 0) | (nPauseMs << POLL_PAUSE_SHIFT);
    const int served = PollEngineStateHeld(node, list, count, index, flagsAndPause);
    i = index;
    return served;
}
inline int PollEngineState(TChessboard* node, TMove* list, int count, int& i, bool bAttacker, bool bReorder, int nPauseMs = 100)
{
    return PollEngineStateOf(node->m_pProblem->Solving(), node, list, count, i, bAttacker, bReorder, nPauseMs);
}
// Serves a skip request addressed to the node's thread, as the poll does: POLL_MATE or
// POLL_NO_MATE below the request's ply; else the reorder, the saved state and addressee put
// back, and POLL_GO_ON (POLL_NO_MATE when a stop of this thread or of its worker comes first).
int ServeSwitchAtNode(TChessboard* node, TMove* list, int count, int& i, bool bAttacker, bool bReorder);

// After a search below the White node: a skip request whose ply lies below the node, addressed
// to this thread, to all, or to a thread of the next multithreading level, goes back to the
// state saved with it (unless a stop came in, or another node served it, meanwhile). True when
// the request skipped a defence deeper than the node's own replies: a mate the search answered
// is then not proven, and the reply counts as not mated.
bool ServeSkipAfterCall(const TChessboard& node);

// A skip request of a Black ply below the node is in force for this thread (or all): the
// searches that the node ran meanwhile (the reply filter) answered mates for defences nobody
// asked to skip.
bool IsSkipRequestPendingBelow(const TChessboard& node);

// MayUseTemporaryRegister for White to move with three plies or more left, its common yes in
// line: a board after a Black move that was no pawn's double step, with neither king on its
// castling field, outside one-colour play; the guard itself answers the others. bLinked: the
// board has a problem and a board before it, and ten plies or more at the root; a Black node
// that made the board on a copy of itself (its polls read the problem) knows that from its own.
inline bool MayUseTemporaryRegisterAfterReply(const TChessboard& board, bool bLinked)
{
    const uint8_t mode = board.m_cCaptures & CAPTURES_ONE_COLOUR_MODE;
    if (bLinked && board.m_shPliesLeft >= 3 && board.IsWhiteToMove() && board.m_LastMove.m_cFrom != board.m_LastMove.m_cTo + 16 &&
        board.m_cFields[E1] != WHITE_KING && board.m_cFields[E8] != BLACK_KING && (mode == 0 || mode == 3))
        return true;
    return board.MayUseTemporaryRegister();
}
// The same for any White node, which tells those three itself.
inline bool MayUseTemporaryRegisterAtWhiteNode(const TChessboard& board)
{
    return MayUseTemporaryRegisterAfterReply(board, board.m_pProblem && board.m_pPrevious && board.m_shPliesAtRoot >= 10);
}

// MayUseTemporaryRegister with its answer for the last plies in line: there only a quicker-mate
// deepening with added moves may ask, and the many last-ply nodes save the call.
inline bool MayAskTemporaryRegister(const TChessboard& node)
{
    if (node.m_shPliesLeft < 3) {
        const TAnalysisContext* c = node.m_pAnalysisContext;
        if (!c || c->m_Heuristics.m_cQuickerMateNesting == 0 || c->m_Heuristics.m_shQuickerMateAdditionalMoves == 0)
            return false;
    }
    return node.MayUseTemporaryRegister();
}

// Clears the per-ply list pointer of a node when the node's frame ends, so that the progress
// display never follows a pointer into a finished frame.
class TPlyListScope {
public:
    // The list by a non-const pointer: it is only compared, and gcc takes a const pointer to a
    // list not yet written as a read of it.
    TPlyListScope(TAnalysisContext& context, uint16_t plies, TMove* list)
        : m_Context(context), m_shPlies(plies), m_pList(list)
    {
    }
    // In line on the unwinding path too: a call there would take the scope's address, and the
    // node would keep its fields in memory and read them back at every return.
    [[gnu::always_inline]] ~TPlyListScope()
    {
        if (m_shPlies < POSITION_STACK_SLOTS && RelaxedLoad(m_Context.m_Pass.m_pPlyMoveList[m_shPlies]) == m_pList) {
            RelaxedStore(m_Context.m_Pass.m_pPlyMoveList[m_shPlies], static_cast<TMove*>(nullptr));
            RelaxedStore(m_Context.m_Pass.m_cPlyMoveCount[m_shPlies], uint8_t{0});
        }
    }
    TPlyListScope(const TPlyListScope&) = delete;
    TPlyListScope& operator=(const TPlyListScope&) = delete;

private:
    TAnalysisContext& m_Context;
    uint16_t m_shPlies;
    const TMove* m_pList;
};

// Black's moves are told apart by their fields alone: the promotions of one pawn move are one move.
inline bool IsSameMove(const TMove& a, const TMove& b) { return a.m_cFrom == b.m_cFrom && a.m_cTo == b.m_cTo; }

// The defender's move cursor: the next black figure's moves from the field cursor on, written
// from the start of out; false when no black figure with moves is left. In line: the nodes two
// plies from the end call it for nearly every node, and by reference it would keep its cursor
// and count out of registers.
[[gnu::always_inline]] inline bool NextBlackFigureMoves(const TChessboard& board, TMove* out, int& count, uint8_t& cursor)
{
    count = 0;
    for (uint64_t bits = FieldsOfColourFrom<FIGURE_BLACK>(board.m_cFields, cursor); bits; bits &= bits - 1) {
        const int field = std::countr_zero(bits);
        cursor = static_cast<uint8_t>(field + 1);
        count = board.GenerateBlackFigureMoves(static_cast<uint8_t>(field), out);
        if (count)
            return true;
    }
    cursor = 64;
    return false;
}

// NextBlackFigureMoves with the black figures still to try kept in `left` (all of the board's
// before the first call): a caller that knows them spares each call the scan of the fields.
[[gnu::always_inline]] inline bool NextBlackFigureMovesOf(const TChessboard& board, TMove* out, int& count, uint64_t& left)
{
    count = 0;
    while (left) {
        const int field = std::countr_zero(left);
        left &= left - 1;
        count = board.GenerateBlackFigureMoves(static_cast<uint8_t>(field), out);
        if (count)
            return true;
    }
    return false;
}

// The black figures of a board after a White move to `to`, from those before it: the one taken
// on `to` is gone, and en passant the pawn behind it, whose field the move emptied.
[[gnu::always_inline]] inline uint64_t BlackFiguresAfterWhiteMove(const TChessboard& after, uint64_t before, uint8_t to)
{
    uint64_t black = before & ~(1ull << to);
    if (RankOf(to) == 5 && after.m_cFields[to - 8] == 0)
        black &= ~(1ull << (to - 8));
    return black;
}

// The fields a black pawn's scan reads besides its own: the push, the double step from its start
// rank, the two capture fields and, on its en-passant rank, the fields beside it (a White double
// step lands there).
constexpr std::array<uint64_t, 64> BuildBlackPawnScanFields()
{
    std::array<uint64_t, 64> table{};
    for (int field = 8; field < 64; ++field) {
        const int file = FileOf(field), rank = RankOf(field);
        uint64_t read = uint64_t{1} << (field - 8);
        if (rank == 6)
            read |= uint64_t{1} << (field - 16);
        if (file > 0)
            read |= uint64_t{1} << (field - 9) | (rank == 3 ? uint64_t{1} << (field - 1) : 0);
        if (file < 7)
            read |= uint64_t{1} << (field - 7) | (rank == 3 ? uint64_t{1} << (field + 1) : 0);
        table[field] = read;
    }
    return table;
}
inline constexpr std::array<uint64_t, 64> BLACK_PAWN_SCAN_FIELDS = BuildBlackPawnScanFields();

// The fields whose content (empty, white or black) GenerateBlackFigureMoves reads for the man on
// field, its own included, or more: all of them for the king on its home field, whose castling
// asks White's attacks. A line figure's rays end with the first man on them.
inline uint64_t BlackScanFields(const TChessboard& board, int field)
{
    const uint8_t code = board.m_cFields[field];
    const uint64_t own = uint64_t{1} << field;
    if (code == BLACK_PAWN)
        return own | BLACK_PAWN_SCAN_FIELDS[field];
    if (code == BLACK_KNIGHT)
        return own | KNIGHT_JUMP_FIELDS[field];
    if (code == BLACK_KING)
        return field == 60 ? ~uint64_t{0} : own | KING_STEP_FIELDS[field];
    const bool bStraight = code == BLACK_ROOK || code == BLACK_QUEEN, bDiagonal = code == BLACK_BISHOP || code == BLACK_QUEEN;
    uint64_t read = own;
    for (int d = 0; d < 8; ++d) {
        if (!(IsDiagonalDirection(d) ? bDiagonal : bStraight))
            continue;
        for (int k = 0, to = field; k < RAY_LENGTH[field][d]; ++k) {
            to += DIRECTION_OFFSET[d];
            read |= uint64_t{1} << to;
            if (board.m_cFields[to])
                break;
        }
    }
    return read;
}

// A White node's first black figure with moves (by NextBlackFigureMovesOf's order) and its
// moves, made once for the children whose replies start with them. The scans up to it read only
// the colours of m_nReadFields (pins and checks are the make-move's) and White's last move, which
// opens en passant only by landing on one of them; a child whose move's from and to fields miss
// them changes none, so it has these moves in this order, and these figures after them.
struct TFirstBlackMoves {
    // The most moves one black man has is a queen's 27.
    static constexpr int MAX_FIGURE_MOVES = 32;
    uint64_t m_nReadFields;
    uint64_t m_nFiguresAfter;
    int m_nCount;
    TMove m_Moves[MAX_FIGURE_MOVES];
};
inline void MakeFirstBlackMoves(const TChessboard& board, uint64_t figures, TFirstBlackMoves& first)
{
    uint64_t read = 0;
    int count = 0;
    while (figures) {
        const int field = std::countr_zero(figures);
        figures &= figures - 1;
        read |= BlackScanFields(board, field);
        count = board.GenerateBlackFigureMoves(static_cast<uint8_t>(field), first.m_Moves);
        if (count)
            break;
    }
    // A White move changes its from and to fields and more: en passant (to the sixth rank) the
    // pawn behind to, castling (from e1) the rook's fields on the first rank. Those are folded
    // into the read fields, so that a child tests its move's two fields alone.
    constexpr uint64_t FIFTH_RANK = uint64_t{0xFF} << 32;
    read |= (read & FIFTH_RANK) << 8;
    if (read & 0xFF)
        read |= uint64_t{1} << 4;
    first.m_nReadFields = read;
    first.m_nFiguresAfter = figures;
    first.m_nCount = count;
}
// NextBlackFigureMovesOf's first call on a child of the White node that made first (figures:
// the node's black figures), from first where the child's move leaves them unchanged.
[[gnu::always_inline]] inline void FirstBlackMovesOfChild(const TChessboard& child, const TFirstBlackMoves& first, TMove* out,
                                                          int& count, uint64_t& figures)
{
    if (((uint64_t{1} << child.m_LastMove.m_cFrom | uint64_t{1} << child.m_LastMove.m_cTo) & first.m_nReadFields) != 0) {
        NextBlackFigureMovesOf(child, out, count, figures);
        return;
    }
    // Most lists are a pawn's, within the first eight entries.
    std::memcpy(out, first.m_Moves, 8 * sizeof(TMove));
    if (first.m_nCount > 8) [[unlikely]]
        std::memcpy(out + 8, first.m_Moves + 8, (TFirstBlackMoves::MAX_FIGURE_MOVES - 8) * sizeof(TMove));
    count = first.m_nCount;
    figures = first.m_nFiguresAfter;
}

// The attacker's staged list: the next white figure's moves as GetNextWhiteFigureMoves gives
// them (cursor 0 before the first stage), the white figures still to try kept in `left`, made at
// the first stage: every stage of a node reads the same fields, and the set of them once.
[[gnu::always_inline]] inline bool NextWhiteFigureMoves(const TChessboard& board, TMove* out, uint8_t& count, uint8_t& cursor,
                                                        uint64_t& left)
{
    if (board.m_cWhiteKingCheck != -1) {
        count = static_cast<uint8_t>(count + board.GenerateWhiteCheckReplies(out));
        return false;
    }
    if (cursor == 0)
        left = FieldsOfColour<FIGURE_WHITE>(board.m_cFields);
    for (; left; left &= left - 1) {
        const uint8_t field = static_cast<uint8_t>(std::countr_zero(left));
        const uint8_t n = board.GenerateWhiteFigureMoves(field, out);
        if (n) {
            count = n;
            cursor = static_cast<uint8_t>(field + 1);
            left &= left - 1;
            return true;
        }
    }
    return false;
}

// The part of CountFramelessLastPly's test that the context alone decides: below another
// FindMate, and no quicker-mate deepening with added moves that asks the temporary register.
// A White node with three plies left keeps the answer for all its replies' last-ply nodes: none
// of the searches below it leaves the nesting counts or the added moves changed.
template <bool bRecordMatingMove>
[[gnu::always_inline]] inline bool IsFramelessLastPlyContext(const TAnalysisContext& c, bool bUseTemporaryRegister)
{
    return c.m_Control.m_shFindMateNesting != 0 &&
           (bRecordMatingMove || !bUseTemporaryRegister || c.m_Heuristics.m_cQuickerMateNesting == 0 || c.m_Heuristics.m_shQuickerMateAdditionalMoves == 0);
}

// The common last-ply node of FindMate: no register to ask (the temporary one only in a
// quicker-mate deepening with added moves), below another FindMate, and the count (if it counts)
// short of its flush. Its nesting would come back to a count above 0 with no flush here nor in
// any FindMate the test may run, so the node counts itself here (true) and the caller ends it in
// the mate-in-one test, without a frame of FindMate's own. c is the node's context, by the
// caller: a defender's node holds it in a register, a copy's field would be read again.
template <bool bRecordMatingMove>
[[gnu::always_inline]] inline bool CountFramelessLastPly(TAnalysisContext& c, const TChessboard& node, bool bUseTemporaryRegister)
{
    const bool bCounted = c.m_Control.m_cUncountedNesting == 0;
    if (node.m_shPliesLeft <= 1 && (bRecordMatingMove || !(node.m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER)) &&
        IsFramelessLastPlyContext<bRecordMatingMove>(c, bUseTemporaryRegister) && (!bCounted || c.m_Control.m_nNodeCount + 1 < NODE_COUNT_FLUSH)) {
        c.m_Control.m_nNodeCount += bCounted;
        return true;
    }
    return false;
}
// The rest of CountFramelessLastPly's test once its context's part (bFramelessContext) and the
// counting are decided, as a White node with three plies left decides them for all its replies'
// last-ply nodes (the searches below it leave the uncounted nesting as they found it, too): the
// way is open while the thread's count is below m_nCountBelow (0: the context rules it out; no
// limit for an uncounted node; else short of the flush), and the node adds m_nStep to it.
struct TFramelessLastPlies {
    uint64_t m_nCountBelow;
    uint64_t m_nStep;
};
[[gnu::always_inline]] inline TFramelessLastPlies FramelessLastPliesOf(const TAnalysisContext& c, bool bFramelessContext)
{
    if (!bFramelessContext)
        return {0, 0};
    if (c.m_Control.m_cUncountedNesting != 0)
        return {UINT64_MAX, 0};
    return {NODE_COUNT_FLUSH - 1, 1};
}
// CountFramelessLastPly with the context's part and the counting decided by the caller.
// bOnePlyLeft: the caller knows the node has one ply left (a reply made at two), so its plies
// go untested.
template <bool bRecordMatingMove, bool bOnePlyLeft = false>
[[gnu::always_inline]] inline bool CountFramelessLastPlyIn(TAnalysisContext& c, const TChessboard& node, TFramelessLastPlies frameless)
{
    if ((bOnePlyLeft || node.m_shPliesLeft <= 1) && (bRecordMatingMove || !(node.m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER)) &&
        c.m_Control.m_nNodeCount < frameless.m_nCountBelow) {
        c.m_Control.m_nNodeCount += frameless.m_nStep;
        return true;
    }
    return false;
}

// FindMateDefence at two plies left, without the dispatch on the plies, with what is the same
// for all children of a White node with three plies left: the slot the replies are made in
// (NextSlot of a child) and FramelessLastPliesOf(c, IsFramelessLastPlyContext(c, true)). That
// node itself has DefendNode's copy for two plies in line (below).
template <bool bLogMoves, int nVariant>
int8_t FindMateDefenceAtTwoPlies(TChessboard* board, TChessboard* replySlot, TFramelessLastPlies frameless);
// FindMateDefence with more than two plies left (or none), without the dispatch on the plies,
// with what is the same for all children of a White node: the slot the replies are made in
// (NextSlot of a child) and the problem's solving state (for the polls). Its context it reads
// itself: in a register for the whole node, it costs one load.
template <bool bLogMoves, int nVariant>
int8_t FindMateDefenceAboveTwoPlies(TChessboard* board, TChessboard* replySlot, const TProblemSolvingState* solving);

// After a mated promotion under the promotion shortcut (which it clears): the other promotions
// of the same pawn move count as mated too. Those right behind list[index] are stepped over
// (index moves to the last of them), later ones leave the list; nothing changes when nothing
// else follows them. The ply's shown move count follows the list.
void DropRepeatedPromotions(TAnalysisContext& c, uint16_t p, const TMove& reply, TMove* list, int& count, int& index);

enum class TStoreKind { Mate, NoMate, Doubtful };
// Stores the node's result for the given plies, freeing room first when the register is full.
void StoreSearchResult(TChessboard& node, uint16_t plies, TStoreKind kind);

// The first Black reply of the line (Black to move on the board): when the white queen alone
// pins the lone black rook beside the black king on a diagonal and mates while Black passes,
// its field goes into the context (once per pass).
void RecordQueenVersusRookPin(TChessboard* board);
// Pass 1, after a Black reply: with one bishop each on fields of different colours and every
// figure fit for it, the copy goes to one-colour play on the white bishop's colour and the
// black bishop is taken off.
void ReduceToOneColourPlay(TChessboard* copy);

// White to move with at least three plies left: some White move checks and leaves Black at most
// two legal replies, each mated in one (none: mate).
bool IsMetByCheckWithFewReplies(TChessboard& P);
// The verdict of a short White search at its depth (held to the plies left) under the store
// guards; a "no mate" only while no White move is refused by the single-queen mate.
void StoreShortSearchVerdict(TChessboard& board, uint16_t plies, bool bMate);

// Waits while the thread's scheduler level suspends it; true when a stop ends the wait. Out of
// line: the many nodes two plies from the end then keep the test of the pause alone.
[[gnu::cold]] bool IsStoppedWhileSuspended(const TAnalysisContext& c, const TChessProblem& pr);

// The defender's step; bLastPly: two plies left, where neither the reply filter nor the
// registers nor the quicker-mate search run, so that copy's frame holds the reply loop alone.
// Both get the reply slot and the problem's solving state (for the polls) from the caller, which
// finds them once for all its children; the copy for two plies also gets FramelessLastPliesOf's
// answer, the context and the board's black figures (as FieldsOfColour gives them, or
// more fields with no black man on them: the scan gives those no moves). Here rather
// than beside FindMateDefence: the White node with three plies left has the copy for two in line,
// where a call for each of its many children would save and restore the registers of both loops.
// bSlotHasContext: the caller gave the reply slot the context once for all its children.
// firstBlackMoves (two plies, or null): the White node's first list, taken where the move allows.
template <bool bLogMoves, int nVariant, bool bLastPly, bool bSlotHasContext = false>
[[gnu::always_inline]] inline int8_t DefendNode(TChessboard* board, TChessboard* const replySlot,
                                                [[maybe_unused]] const TFramelessLastPlies frameless,
                                                const TProblemSolvingState* const solving,
                                                [[maybe_unused]] TAnalysisContext* const lastPlyContext,
                                                [[maybe_unused]] const uint64_t lastPlyBlackFigures,
                                                [[maybe_unused]] const TFirstBlackMoves* const firstBlackMoves = nullptr)
{
    // A copy keeps its board's context: the copy for two plies has it from the White node, the
    // same for all its children, and need not read it from each child.
    TAnalysisContext& c = bLastPly ? *lastPlyContext : *board->m_pAnalysisContext;
    TChessProblem& pr = *board->m_pProblem;
    const uint16_t p = bLastPly ? 2 : board->m_shPliesLeft;
    const uint16_t R = board->m_shPliesAtRoot;
    const int32_t thread = c.m_Pass.m_shThreadNumber;
    // The repetition entries through the context, where used: only the rare repetition answers
    // read them, and a pointer taken here was computed and kept in the frame of every node.
    auto repetition = [&c](int plies) -> uint16_t& { return c.m_Pass.m_shRepetitionPlies[plies]; };

    // 1. Suspended by the thread's scheduler level. The problem read in the rare branch: read
    // through pr, gcc loaded it on every node.
    if (RelaxedLoad(c.m_Control.m_cThreadControl) != 0 && IsStoppedWhileSuspended(c, *board->m_pProblem)) [[unlikely]]
        return RESULT_NO_MATE;

    // 2. No plies left: only a checkmate counts.
    const bool bInCheck = board->m_cBlackKingCheck != -1;
    if (!bLastPly && p == 0)
        return bInCheck && !board->CanBlackAnswerCheck() ? RESULT_MATE : RESULT_NO_MATE;

    // 3. The replies: lazily, figure by figure, at the last Black move.
    TMove list[MAX_MOVES];
    TPlyListScope listScope(c, p, list);
    int count = 0;
    uint8_t cursor = 0;
    [[maybe_unused]] uint64_t blackLeft = lastPlyBlackFigures;
    bool bMore = false;
    // In check at the last Black move: the king's steps first, as the list of check replies
    // starts, and the rest of that list only when no step refutes. In the same order, so the
    // same replies are made up to the same refutation.
    [[maybe_unused]] bool bCheckAnswersLeft = false;
    if (bInCheck) {
        if constexpr (bLastPly) {
            count = board->GenerateBlackKingMoves(board->m_cBlackKingFile, board->m_cBlackKingRank, list);
            bCheckAnswersLeft = true;
        } else {
            count = board->GenerateBlackCheckReplies(list);
        }
    } else if constexpr (bLastPly) {
        // Its answer is count != 0, and with no figure left the next call finds none again: the
        // lazy loop below needs no flag of its own.
        if (firstBlackMoves)
            FirstBlackMovesOfChild(*board, *firstBlackMoves, list, count, blackLeft);
        else
            NextBlackFigureMovesOf(*board, list, count, blackLeft);
    } else if (p <= 2) {
        bMore = NextBlackFigureMoves(*board, list, count, cursor);
    } else {
        for (uint64_t bits = FieldsOfColour<FIGURE_BLACK>(board->m_cFields); bits; bits &= bits - 1)
            count += board->GenerateBlackFigureMoves(static_cast<uint8_t>(std::countr_zero(bits)), list + count);
    }

    if (!bLastPly && p >= 4) {
        // 4. The reply filter.
        const int32_t filtered = FilterDefences<true, bLogMoves, false>(board, count, list);
        if (filtered < 0) {
            const TEngineStateView v = TEngineStateView::Read(pr);
            if (v.m_cState == SCHEDULER_SWITCH && v.IsForThread(thread) && c.m_Evaluation.m_pDeepeningRoot &&
                c.m_Evaluation.m_pDeepeningRoot->m_shPliesLeft < pr.Solving().m_shSchedulerPly.load(std::memory_order_relaxed))
                return RESULT_NO_MATE;
            if (filtered <= RESULT_REPETITION) {
                if (repetition(p - 1) > p) {
                    repetition(p) = repetition(p - 1);
                    return static_cast<int8_t>(std::max<int32_t>(filtered, -128));
                }
                return RESULT_DOUBTFUL;
            }
            const int8_t result = filtered == RESULT_REFUTED ? RESULT_NO_MATE : RESULT_DOUBTFUL;
            if constexpr (bLogMoves)
                board->LogResult(result);
            return result;
        }
        count = filtered;

        // 5. A queen-versus-rook pin after the key move.
        if (p + 1 == R)
            RecordQueenVersusRookPin(board);
    }

    // 6. In one-colour play Black may also pass.
    if ((board->m_cCaptures & CAPTURES_ONE_COLOUR_MODE) != 0 && !bInCheck && count < MAX_MOVES) {
        const uint8_t king = static_cast<uint8_t>(board->BlackKingField());
        list[count++] = TMove{king, king, 0, 0};
    }

    // At two plies the replies' slot gets the board's context once, so that their copies leave
    // that word; above, too few replies are made a node for the store to pay.
    if constexpr (bLastPly && !bSlotHasContext)
        replySlot->m_pAnalysisContext = &c;
    bool bAnyLegal = false;
    // 7. The list is published for the progress view, and again for each figure's replies. Not
    // at the loop's head: there gcc kept the fields' addresses in memory for the whole loop.
    auto publish = [&c, p, &list, &count] {
        RelaxedStore(c.m_Pass.m_pPlyMoveList[p], static_cast<TMove*>(list));
        RelaxedStore(c.m_Pass.m_cPlyMoveCount[p], static_cast<uint8_t>(count));
    };
    publish();
    for (;;) {
        // 8. The replies in order.
        for (int j = 0; j < count; ++j) {
            if (PollEngineStateOf(*solving, board, list, count, j, false, true) != POLL_GO_ON)
                return RESULT_NO_MATE;

            TChessboard* copy = bLastPly ? board->CopyToSlotKeepingContext(replySlot) : board->CopyToSlot(replySlot);
            TMove reply = list[j];
            const int8_t made = copy->MakeBlackMove(reply, !bLastPly && p >= 4);
            if (made == 0)
                continue;
            bAnyLegal = true;
            c.m_Pass.StartPlyMove(p, static_cast<uint8_t>(j));
            if constexpr (bLogMoves)
                copy->LogMove(&reply, made > 0);
            if (made < 0)
                return RESULT_NO_MATE;

            if ((board->m_nSpecialHeuristics & SH_ZUGZWANGTRIANGLES) && !copy->MatchesQueenVersusRookPattern()) {
                copy->m_nSpecialHeuristics &= ~SH_ZUGZWANGTRIANGLES;
                copy->m_nHeuristicParams = copy->ComputeHeuristicParams();
            }

            // One-colour play starts only with more than twelve plies left.
            if (!bLastPly && board->m_cPass == 1)
                ReduceToOneColourPlay(copy);

            bool bMated = false;
            bool bSettledByRegister = false;
            if (!bLastPly && p > 2) {
                // 9. The temporary register.
                const uint8_t mode = copy->m_cCaptures & CAPTURES_ONE_COLOUR_MODE;
                // The copy has the node's problem, which the polls read.
                if (MayUseTemporaryRegisterAfterReply(*copy, R >= 10)) {
                    const int8_t answer = static_cast<int8_t>(copy->LookUpTemporaryRegisterUnguarded(copy->m_shPliesLeft));
                    if (answer == 0 || (answer == -1 && board->m_cPass <= 1)) {
                        if constexpr (bLogMoves) {
                            c.m_Control.m_nDoubtfulReason = answer;
                            copy->LogResult(answer);
                        }
                        return answer;
                    }
                    // The best-defence analysis trusts a register mate only for a position it
                    // searched itself, and counts that search again.
                    bool bTrusted = answer == 1;
                    if (bTrusted && pr.m_bBlackDefenceRunning && c.m_Heuristics.m_cQuickerMateNesting == 0) {
                        if constexpr (nVariant == 2)
                            bTrusted = pr.AddNodeCountOfAnalysedPosition(copy->m_cFields, copy->m_nSpecialHeuristics,
                                                                         copy->m_nHeuristicParams, c.m_Control.CountsNodes(),
                                                                         c.m_Control.CountsProof());
                        else
                            bTrusted = pr.FindAnalysedPosition(copy->m_cFields, copy->m_nSpecialHeuristics,
                                                               copy->m_nHeuristicParams, c.m_Control.CountsNodes());
                    }
                    if (bTrusted) {
                        bSettledByRegister = true;
                        if constexpr (bLogMoves)
                            copy->LogText("Mate found (pos.in temp.reg.)");
                    }
                }
                // 10. The global register, else a quicker mate.
                if (!bSettledByRegister && !(copy->m_nSpecialHeuristics & SH_ZUGZWANGTRIANGLES) && mode == 0) {
                    const bool bRegister = (copy->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER) && copy->HasNoCastlingOrEnPassantRights() &&
                                           TGlobalRegisterUse::IsAvailable(g_pGlobalRegisterContainer, *copy);
                    if (!bRegister) {
                        if constexpr (nVariant == 0)
                            bMated = LookForQuickerMateBounded(copy);
                        else
                            bMated = LookForQuickerMateAdaptive<nVariant>(copy);
                    }
                    if constexpr (bLogMoves) {
                        if (bMated && c.m_Control.m_bQuickerMateAdditionalMovesUsed)
                            copy->LogText("QuickerMate with AdditionalMoves found (with glob.reg./Nalimov lookup)");
                    }
                }
            }
            if (bSettledByRegister)
                continue;

            if (!bMated) {
                // 8.6 The search, first keeping the blockade when the fallback asks for it.
                int8_t r;
                if (!bLastPly && p >= 17 && R - p < 7 && c.m_Control.m_bDLFUFallback && copy->IsBlockadeIntactAfterLastMove()) {
                    const uint32_t bits = copy->m_nSpecialHeuristics, key = copy->m_nHeuristicParams;
                    copy->m_nSpecialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
                    copy->m_nHeuristicParams = copy->ComputeHeuristicParams();
                    r = FindMate<bLogMoves, nVariant>(copy, true);
                    copy->m_nSpecialHeuristics = bits;
                    copy->m_nHeuristicParams = key;
                    if (r <= 0)
                        r = FindMate<bLogMoves, nVariant>(copy, true);
                } else if constexpr (bLastPly && nVariant != 2) {
                    // FindMate's own last-ply way, here in line; a made reply leaves one ply.
                    if (CountFramelessLastPlyIn<false, true>(c, *copy, frameless))
                        r = copy->HasWhiteMateInOne() ? RESULT_MATE : RESULT_NO_MATE;
                    else
                        r = FindMate<bLogMoves, nVariant>(copy, true);
                } else {
                    r = FindMate<bLogMoves, nVariant>(copy, true);
                }
                // 8.7 Its result.
                if (r == RESULT_NO_MATE || r == RESULT_DOUBTFUL || r == RESULT_REFUTED) {
                    if constexpr (bLogMoves)
                        copy->LogResult(r);
                    return r;
                }
                if (r <= RESULT_REPETITION) {
                    const uint16_t start = repetition(p - 1);
                    if (start > p) {
                        repetition(p) = start;
                        return r;
                    }
                    return board->m_cPass <= 1 ? RESULT_DOUBTFUL : RESULT_NO_MATE;
                }
            }

            // 8.8 A mated promotion: with the shortcut flag the other promotions of the same
            // pawn move count as mated too, unless nothing else follows them.
            // By copies: the loop's index and count keep their registers.
            if ((reply.m_cPromotion & FIGURE_TYPE_MASK) != 0 && c.m_Control.m_bPromotionShortcut) {
                int n = count, k = j;
                DropRepeatedPromotions(c, p, reply, list, n, k);
                count = n;
                j = k;
            }
        }

        // 11. One more poll, then the next figure's replies or the verdict.
        int none = 0;
        if (PollEngineStateOf(*solving, board, list, count, none, false, false) != POLL_GO_ON)
            return RESULT_NO_MATE;
        if constexpr (bLastPly) {
            if (bInCheck) {
                if (!bCheckAnswersLeft)
                    break;
                bCheckAnswersLeft = false;
                count = board->GenerateBlackCheckAnswersBesideKing(list);
                if (count == 0)
                    break;
            } else if (!NextBlackFigureMovesOf(*board, list, count, blackLeft)) {
                break;
            }
        } else {
            if (!bMore)
                break;
            bMore = NextBlackFigureMoves(*board, list, count, cursor);
            if (count == 0)
                break;
        }
        publish();
    }
    return bAnyLegal || bInCheck ? RESULT_MATE : RESULT_NO_MATE;
}
