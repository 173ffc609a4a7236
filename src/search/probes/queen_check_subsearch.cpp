// Whether SH_DONTLETBLACKQUEENCHECKTWICE is worth keeping: a small mate search with the black
// king held and repeated black queen checks dismissed, in a temporary register of its own.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"
#include "filters/filter_defences.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/node/find_mate.h"
#include "temporary_register/temporary_register.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t SUBSEARCH_KEY_BIT = 0x20000000; // only sets the sub-search's register key apart

bool IsRegisterConsistent(const TChessboard& board)
{
    return board.IsUnambiguousForRegister();
}

bool IsOneColourModeStorable(const TChessboard& board)
{
    // Only the low two bits decide: 0 and 3 may use the register, 1 and 2 may not.
    const uint8_t mode = board.m_cCaptures & 3;
    return mode == 0 || mode == 3;
}

// The queen on the field sees the white king along an open line.
bool DoesQueenSeeWhiteKing(const TChessboard& board, int field)
{
    const int king = board.WhiteKingField();
    const int d = DirectionBetween(field, king);
    if (d < 0)
        return false;
    // The direction found above leads to the king, so the walk ends there without a test for the
    // board's edge.
    for (int s = field + DIRECTION_OFFSET[d]; s != king; s += DIRECTION_OFFSET[d])
        if (board.m_cFields[s])
            return false;
    return true;
}

// White was in check on the board, by the figure on `from` or doubly.
bool WasWhiteCheckedFrom(const TChessboard& board, int from)
{
    // The value 64 stands for double check and is accepted whatever field is asked about; -1 means
    // no check.
    return board.m_cWhiteKingCheck == 64 || (board.m_cWhiteKingCheck >= 0 && board.m_cWhiteKingCheck == from);
}

// A stop for this thread: nothing uses the sub-search's answer any more, so it ends at once.
bool IsSubsearchStopped(const TChessboard& board)
{
    return TEngineStateView::Read(*board.m_pProblem).StopsThread(board.m_pAnalysisContext->m_Pass.m_shThreadNumber);
}

// The same black queen checked on each of the last four Black moves, ending with this board:
// each move ended on the queen, and two plies before it White stood in check from the field the
// queen came from.
bool HasQueenCheckedFourTimes(const TChessboard& board)
{
    // Each round steps back two plies, from one black move to the one before, so four rounds need
    // nine earlier boards and a shorter line answers false. Whether the newest move gives check is
    // not tested here; the caller asks that itself.
    const TChessboard* b = &board;
    for (int i = 0; i < 4; ++i) {
        if (b->m_cFields[b->m_LastMove.m_cTo & 63] != BLACK_QUEEN)
            return false;
        const TChessboard* before = b->m_pPrevious ? b->m_pPrevious->m_pPrevious : nullptr;
        if (!before || !before->m_pPrevious || !WasWhiteCheckedFrom(*before, b->m_LastMove.m_cFrom))
            return false;
        b = before;
    }
    return true;
}

// The reply puts the black queen on a field from which it sees the white king.
bool DoesQueenSeeWhiteKingAfter(TChessboard& board, const TMove& reply)
{
    // The old field must be empty for the look: a queen stepping away from the king along the same
    // line would otherwise block her own view. Both fields get their contents back on return.
    TFieldRestore from(board, reply.m_cFrom, 0);
    TFieldRestore to(board, reply.m_cTo, BLACK_QUEEN);
    return DoesQueenSeeWhiteKing(board, reply.m_cTo);
}

// A second queen check in a row, made on the copy, that the sub-search leaves out.
bool IsRepeatedQueenCheckDismissed(TChessboard& copy, const TMove& reply)
{
    // Four boards back White was to move two full moves earlier. The pointer ends as null when the
    // line is shorter, and then only the distance condition can open the way to a dismissal.
    const TChessboard* four = &copy;
    for (int i = 0; i < 4 && four; ++i)
        four = four->m_pPrevious;
    const bool bFar = copy.m_cFigureCounts[COUNT_WHITE_QUEENS] <= 1 && KingDistance(copy.WhiteKingField(), copy.BlackKingField()) > 2;
    const bool bEarlierCheck = four && four->m_pPrevious && four->m_cWhiteKingCheck >= 0;
    if (!bFar && !bEarlierCheck)
        return false;
    const int t = reply.m_cTo;
    const bool bInner = FileOf(t) >= 1 && FileOf(t) <= 6 && RankOf(t) >= 1 && RankOf(t) <= 6;
    // A single step onto an edge field is kept as a real defence. From field 9 to field 8 the
    // distance is 1 and the file is 0, so the reply is searched.
    if (!bInner && KingDistance(reply.m_cFrom, t) <= 1)
        return false;
    if (copy.IsQueenAndPawnCornerMatePattern() && !(copy.m_cWhiteKingCheck >= 0 && HasQueenCheckedFourTimes(copy)))
        return false;
    if (copy.CanWhiteRecaptureOnLastMoveField())
        return false;
    uint8_t attacker;
    // With two or more white queens the check is dismissed only if no white figure attacks the
    // queen's new field.
    return copy.m_cFigureCounts[COUNT_WHITE_QUEENS] <= 1 || !copy.FindWhiteAttackerOfField(FileOf(t), RankOf(t), &attacker);
}

// Swaps the problem's register with a local one for its life; everything stored meanwhile leaves
// with the local register.
class TRegisterExchange {
public:
    explicit TRegisterExchange(TChessProblem& problem) : m_Problem(problem)
    {
        m_Local.m_pProblem = &problem;
        m_Local.SetBucketCount(0x4000);
        // This sizes the problem's own register before it is set aside: a root of 13 plies gives
        // 0x4000 buckets, one of 15 gives 0x80000. The sub-search works in the 0x4000 buckets of
        // the local one.
        const bool bShort = !problem.m_pStartChessboard || problem.m_pStartChessboard->m_shPliesAtRoot < 15;
        problem.Solving().m_TemporaryRegister.SetBucketCount(bShort ? 0x4000 : 0x80000);
        problem.Solving().m_TemporaryRegister.Swap(m_Local);
    }
    ~TRegisterExchange()
    {
        // Swapping back comes first, so that the clearing hits the sub-search's entries and not
        // the problem's.
        m_Problem.Solving().m_TemporaryRegister.Swap(m_Local);
        m_Local.Clear(0, true);
    }
    TRegisterExchange(const TRegisterExchange&) = delete;
    TRegisterExchange& operator=(const TRegisterExchange&) = delete;

private:
    TChessProblem& m_Problem;
    TAggregatedTemporaryChessboardRegister m_Local;
};

// Restores the context's root board and king-hold flag.
class TSubsearchContext {
public:
    // Must be built before the root board or the hold flag is changed, because the values to
    // restore are read here.
    explicit TSubsearchContext(TAnalysisContext& context)
        : m_Context(context), m_pRoot(context.m_Pass.m_pRootBoard), m_bHold(context.m_Heuristics.m_bDontLetBlackKingMove)
    {
    }
    ~TSubsearchContext()
    {
        m_Context.m_Pass.m_pRootBoard = m_pRoot;
        m_Context.m_Heuristics.m_bDontLetBlackKingMove = m_bHold;
    }
    TSubsearchContext(const TSubsearchContext&) = delete;
    TSubsearchContext& operator=(const TSubsearchContext&) = delete;

private:
    TAnalysisContext& m_Context;
    TChessboard* m_pRoot;
    uint8_t m_bHold;
};

bool SearchQueenChecksDismissed(TChessboard& board);

} // namespace

uint8_t TChessboard::IsQueenCheckTwiceHeuristicUseful() { return TestBlackQueenCheckTwice() == 0 ? 0 : 1; }

// Returns 0 when the heuristic is not needed, either because White's material is far ahead or
// because the sub-search mates without it, and 1 otherwise. Cheap tests come first, and any that
// leaves the question open answers 1, so the search runs only for the remaining positions.
int8_t TChessboard::TestBlackQueenCheckTwice()
{
    const uint8_t* n = m_cFigureCounts;
    if (!n[COUNT_BLACK_QUEENS])
        return 0;
    const int w = 3 * (n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS]) + 5 * n[COUNT_WHITE_ROOKS] + 9 * n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_PAWNS];
    const int b = 3 * (n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS]) + 5 * n[COUNT_BLACK_ROOKS] + 9 * n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_PAWNS];
    // b - 9 is Black's material without one queen. Queen, rook and two pawns make 16, so the limit
    // is 2 * 7 = 14 and a white queen, rook and pawn (15) exceed it.
    if (n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] >= 2 && w > 2 * (b - 9))
        return 0;
    if (m_shPliesLeft <= 16)
        return 1;
    int queen = -1;
    for (int s = 0; s < 64 && queen < 0; ++s)
        if (m_cFields[s] == BLACK_QUEEN)
            queen = s;
    const int bk = BlackKingField(), wk = WhiteKingField();
    uint8_t flights;
    {
        // While its flight fields are counted the king is off the board and shields nothing behind
        // it; the end of the scope puts it back for the tests below.
        TFieldRestore lifted(*this, static_cast<uint8_t>(bk), 0);
        flights = CountBlackKingFlightFields();
    }
    if (flights >= 2)
        return 1;
    if (flights == 1 && DirectionBetween(queen, wk) < 0)
        return 1;
    if (CountWhiteFiguresNearBlackKing(2) == 0)
        return 1;
    int nq = 0, nf = 0;
    // The square reaches two fields each way and is clipped at the edge: a king on file 0 and rank
    // 7 gives files 0 to 2 and ranks 5 to 7.
    for (int r = std::max(RankOf(bk) - 2, 0); r <= std::min(RankOf(bk) + 2, 7); ++r)
        for (int f = std::max(FileOf(bk) - 2, 0); f <= std::min(FileOf(bk) + 2, 7); ++f) {
            const uint8_t code = m_cFields[FieldOf(f, r)];
            nq += code == BLACK_QUEEN;
            nf += code > BLACK_PAWN;
        }
    if (nq > 0 ? nf > 1 : nf > 0) {
        // m_cWhiteQueen is read only while the figure lists are valid. Without them the fields
        // next to the king are scanned, so the queen has to stand closer to count.
        if (!m_bWhiteFigureListsValid) {
            bool bQueenNext = false;
            for (const uint8_t n : KING_NEIGHBOURS[bk])
                bQueenNext |= m_cFields[n] == WHITE_QUEEN;
            if (!bQueenNext)
                return 1;
        } else if (!n[COUNT_WHITE_QUEENS] || KingDistance(m_cWhiteQueen, bk) > 2) {
            return 1;
        }
    }
    if (!m_pProblem || !m_pAnalysisContext || m_pProblem->m_bSolvingFromPosition)
        return 1;

    TAnalysisContext& context = *m_pAnalysisContext;
    int men = 2;
    for (int i = 0; i < 10; ++i)
        men += n[i];
    const uint16_t g = men <= 6 ? 15 : 13;
    // The slot is 16 or 14, below this board's plies left, which are more than 16 here.
    const uint16_t slotIndex = static_cast<uint16_t>(g + 1);
    if (!context.m_pBoards || slotIndex >= POSITION_STACK_SLOTS)
        return 1;
    bool bMate;
    {
        // The guards are undone in reverse order: first the context's fields, then the register.
        TRegisterExchange exchange(*m_pProblem);
        TSubsearchContext saved(context);
        TChessboard* copy = &context.m_pBoards[slotIndex];
        *copy = *this;
        copy->m_pPrevious = this;
        // Both 13 and 15 are above 9, the root depth from which the sub-search consults the
        // register.
        copy->m_shPliesLeft = copy->m_shPliesAtRoot = g;
        copy->m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE | SUBSEARCH_KEY_BIT;
        context.m_Pass.m_pRootBoard = copy;
        context.m_Heuristics.m_bDontLetBlackKingMove = 1;
        copy->m_nHeuristicParams = copy->ComputeHeuristicParams();
        // Cutting the link makes the copy the start of the line, so the look-backs for earlier
        // queen checks cannot reach moves played before the sub-search.
        copy->m_pPrevious = nullptr;
        // A stopped search proved nothing, whatever it answered.
        bMate = SearchQueenChecksDismissed(*copy) && !IsSubsearchStopped(*this);
    }
    return bMate ? 0 : 1;
}

bool TChessboard::SearchMateDismissingQueenChecks() { return SearchQueenChecksDismissed(*this); }

namespace {

// Handles both sides: a white node succeeds with one move that mates, a black node only if every
// reply not dismissed loses. False therefore covers a refutation, a stop and a node that cannot be
// searched.
bool SearchQueenChecksDismissed(TChessboard& board)
{
    if (!board.m_pAnalysisContext || !board.m_pProblem || board.m_shPliesLeft == 0 || board.m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    // Every node polls: the caller tells a stopped answer apart, and nothing stopped is stored.
    if (IsSubsearchStopped(board))
        return false;
    TAnalysisContext& context = *board.m_pAnalysisContext;
    const uint16_t plies = board.m_shPliesLeft;
    if (board.IsWhiteToMove()) {
        if (plies == 1)
            return board.HasWhiteMateInOne();
        if (board.m_shPliesAtRoot > 9 && (plies >= 3 || (context.m_Heuristics.m_cQuickerMateNesting > 0 && context.m_Heuristics.m_shQuickerMateAdditionalMoves > 0)) &&
            IsRegisterConsistent(board) && IsOneColourModeStorable(board)) {
            const uint8_t r = board.LookUpTemporaryRegisterUnguarded(plies);
            // 0xFE is no answer, so the node is searched. 0xFF is a no-mate that holds only under
            // the heuristics and is accepted in passes below 2; from pass 2 on the node is
            // searched again.
            if (r != 0xFE && !(r == 0xFF && board.m_cPass >= 2))
                return r == 1;
        }
        TMove moves[MAX_MOVES];
        const uint8_t count = GenerateWhiteTrialMoves(board, moves);
        for (uint8_t i = 0; i < count; ++i) {
            TChessboard* next = board.CopyToNextSlot();
            TMove move = moves[i];
            if (!next->MakeWhiteMove(move))
                continue;
            if (SearchQueenChecksDismissed(*next)) {
                board.StoreProbeResultInRegister(plies, 1);
                return true;
            }
            // A stopped child answers false just like a refuted move. Without this test the loop
            // would run out and store a no-mate that was never shown.
            if (IsSubsearchStopped(board))
                return false;
        }
        board.StoreProbeResultInRegister(plies, -1);
        return false;
    }

    TMove moves[MAX_MOVES];
    int count = GenerateBlackTrialMoves(board, moves);
    bool bFiltered = false;
    if (count > 2 && plies >= 4) {
        count = FilterDefences<true, false, false>(&board, count, moves);
        // A negative count means the filter could not judge the replies, and the node then counts
        // as not mated.
        if (count < 0)
            return false;
        bFiltered = true;
    }
    if (count == 0)
        return true;
    const TChessboard* p = board.m_pPrevious;
    // p is the board before White's last move: White stood in check there and Black's move had
    // ended on a queen, so another queen check now would be a repeated one. The sub-search's root
    // has no previous board and never qualifies as p.
    const bool bQ2 = p && p->m_pPrevious && p->m_cWhiteKingCheck >= 0 && p->m_cFields[p->m_LastMove.m_cTo & 63] == BLACK_QUEEN;
    for (int i = 0; i < count; ++i) {
        const TMove& reply = moves[i];
        if (bQ2 && board.m_cFields[reply.m_cFrom] == BLACK_QUEEN && DoesQueenSeeWhiteKingAfter(board, reply)) {
            // A trial copy: the dismissal test needs the move made. A reply that is not dismissed
            // is made again on a fresh copy below.
            TChessboard* copy = board.CopyToNextSlot();
            TMove made = reply;
            const int8_t result = copy->MakeBlackMove<false>(made);
            if (result < 0)
                continue; // dismissed
            if (result == 1 && IsRepeatedQueenCheckDismissed(*copy, reply))
                continue;
        }
        TChessboard* copy = board.CopyToNextSlot();
        TMove made = reply;
        const int8_t result = bFiltered ? copy->MakeBlackMove<true>(made) : copy->MakeBlackMove<false>(made);
        // Here a negative result defeats White, while for a repeated queen check above it drops
        // the reply.
        if (result < 0)
            return false;
        if (result == 0)
            continue;
        if (plies > 2 && copy->m_shPliesAtRoot > 9 && IsRegisterConsistent(*copy) && IsOneColourModeStorable(*copy)) {
            const uint8_t r = copy->LookUpTemporaryRegisterUnguarded(copy->m_shPliesLeft);
            if (r == 1)
                continue;
            if (r != 0xFE && !(r == 0xFF && board.m_cPass >= 2))
                return false;
        }
        // 1, 3, 5 ... plies up to the copy's own, then its own plies once more.
        const uint16_t own = copy->m_shPliesLeft;
        bool bRefuted = false;
        // With 8 plies at the black node the copy has 7 and is tried with 1, 3, 5 and 7. The first
        // depth that mates ends the loop and spares the final search; the copy's own plies are put
        // back after each try.
        for (uint16_t j = 1; j < plies && !bRefuted; j = static_cast<uint16_t>(j + 2)) {
            copy->m_shPliesLeft = j;
            bRefuted = SearchQueenChecksDismissed(*copy);
            copy->m_shPliesLeft = own;
        }
        if (!bRefuted && !SearchQueenChecksDismissed(*copy))
            return false;
    }
    return true;
}

} // namespace
