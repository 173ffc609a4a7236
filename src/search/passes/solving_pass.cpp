/*
 * Solves one depth of a problem from its root. RunSolvingPass builds the root list,
 * PrepareRootMoveList chooses the heuristics and orders it, and numbered passes then go over the
 * moves. Pass 0 is a quick test, pass 1 searches with the heuristics, and pass 2 either turns back
 * into pass 1 with relaxed heuristics or is the last. A state byte per root move carries results
 * between passes. PollRootLoop lets the engine state pause, stop or reorder the loop, and scope
 * objects put shared board and context data back on return.
 */
#include "search/passes/solving_pass.h"

#include "analysis/short_mates/mate_within_plies.h"
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/legal_replies.h"
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "board/text.h"
#include "candidates/lichess_move_filters.h"
#include "candidates/root_answer_counts.h"
#include "platform/program_options.h"
#include "platform/relaxed.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/node/find_mate.h"
#include "search/passes/root_pass.h"
#include "search/node/search_internal.h"
#include "tablebase/lichess_cache.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <set>
#include <thread>
#include <vector>

namespace {

// State bytes of the root moves.
constexpr int8_t ROOT_OPEN = -1;    // not searched yet, or left open (also RESULT_DOUBTFUL)
constexpr int8_t ROOT_REFUSED = -2; // the move could not be made; tried again next pass

// With one of these bits in the root's set, pass 1 asks FailsHeuristicPreChecks about the position
// after a root move before it starts the full search.
constexpr uint32_t PRECHECK_BITS = SH_SWEEPINGWHITEROOK | SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL |
                                   SH_DONTLETFIGUREUNBLOCK | SH_DONTLETPROMOTEDQUEENMOVE | SH_ASSERTBLACKKINGSURROUNDED |
                                   SH_DONTLETPROMOTEDFIGUREMOVE;

// Milliseconds of the steady clock, which has no fixed relation to the time of day: compare such
// ticks with each other, not with a calendar time.
uint64_t NowTick()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// The quick test of pass 0 on the position after a root move: is every Black reply refuted by
// the register or a short mate? 1 mate, otherwise open.
int8_t QuickTest(TChessboard& child)
{
    TChessProblem& problem = *child.m_pProblem;
    TMove replies[MAX_MOVES];
    // A black king in check takes the check-reply generator; otherwise the replies are collected
    // field by field, each call appending behind the n moves already stored.
    const uint8_t count = child.m_cBlackKingCheck != -1 ? child.GenerateBlackCheckReplies(replies) : [&] {
        int n = 0;
        for (uint8_t field = 0; field < 64; ++field)
            if (child.m_cFields[field] & FIGURE_BLACK)
                n += child.GenerateBlackFigureMoves(field, replies + n);
        return static_cast<uint8_t>(n);
    }();
    // The tests run from a register lookup to a small search, and the first that succeeds settles
    // the reply. They depend on the plies left after it: with 2 left just the mate in one is
    // tried, with 3 also the register and the mate in two, and from 4 on FindMateNearLeaves too.
    const int legal = TestBlackReplies(child, replies, count, [&](TChessboard& after, const TMove&) {
        const uint16_t p = after.m_shPliesLeft;
        const uint8_t mode = after.m_cCaptures & CAPTURES_ONE_COLOUR_MODE;
        bool bRefuted = false;
        // Modes 1 and 2 are the ones TOneColourReduction sets, with a black bishop taken off the
        // board, so the register is not asked about such positions.
        const bool bMayAsk = (mode == 0 || mode == 3) && (after.m_shPliesAtRoot >= 10 || problem.m_bSolvingFromPosition) &&
                             p >= 3 && after.IsUnambiguousForRegister();
        if (bMayAsk)
            bRefuted = after.LookUpTemporaryRegisterUnguarded(p, false) == 1;
        if (bMayAsk && !bRefuted) {
            // A move from a field to itself cannot exist, so the zeroed move still having equal
            // fields means that no registered mate was found.
            TMove into{0, 0, 0, 0};
            after.FindWhiteMoveToRegisteredMate(into);
            bRefuted = into.m_cFrom != into.m_cTo;
        }
        if (!bRefuted)
            bRefuted = after.HasWhiteMateInOne();
        if (!bRefuted && p >= 3)
            bRefuted = HasWhiteMateInTwoWithinThreePlies(after);
        if (!bRefuted && p > 3)
            bRefuted = FindMateNearLeaves(&after);
        return bRefuted;
    });
    // A negative answer from the reply test proves nothing against the move; it stays open for the
    // searching passes.
    if (legal < 0)
        return ROOT_OPEN;
    // No legal reply is mate just when the black king stands in check. Without check it is
    // stalemate, and the move must not be taken for a solution.
    if (legal == 0)
        return child.m_cBlackKingCheck != -1 ? RESULT_MATE : ROOT_OPEN;
    return RESULT_MATE;
}

// Moves list[k - 1] behind list[k] or to the end, with its state byte.
void ReorderRootList(TMove* list, int8_t* states, int count, int k, uint8_t action)
{
    // k is the index the loop would search next, so list[k - 1] is the move it has just left. For
    // A B C D and k = 2, action 1 gives A C B D and another nonzero action gives A C D B. Moves
    // and state bytes shift together, or a result would end up with the wrong move.
    if (action == 0 || k <= 0 || k > count)
        return;
    if (action == 1) {
        if (k < count) {
            std::swap(list[k - 1], list[k]);
            std::swap(states[k - 1], states[k]);
        }
        return;
    }
    const TMove move = list[k - 1];
    const int8_t state = states[k - 1];
    for (int i = k - 1; i + 1 < count; ++i) {
        list[i] = list[i + 1];
        states[i] = states[i + 1];
    }
    list[count - 1] = move;
    states[count - 1] = state;
}

// What the root loop's poll tells it.
enum class TRootPoll { Go, Stop };

// Called before each root move with the loop's own index, which it may lower by one. Go means
// search list[k] as it now stands; Stop means leave the move loop.
TRootPoll PollRootLoop(TChessProblem& problem, TMove* list, int8_t* states, int count, int& k)
{
    for (;;) {
        // State and addressed thread come from one view, so the decisions below do not mix two
        // separate reads. The view is taken anew on every turn of the waiting loop.
        const TEngineStateView view = TEngineStateView::Read(problem);
        const uint8_t state = view.m_cState;
        const int32_t thread = view.m_nThread;
        // This driver answers to requests for thread 0 and to those for all threads, -1; a request
        // for another thread does not hold it up.
        const bool bForUs = thread == -1 || thread == 0;
        if (state == SCHEDULER_RUN || !bForUs)
            return TRootPoll::Go;
        if (state >= SCHEDULER_STOP)
            return TRootPoll::Stop;
        if (state == SCHEDULER_SWITCH) {
            const uint8_t action = problem.Solving().m_cSchedulerReorder.load(std::memory_order_relaxed);
            if (action != 0 && k > 0) {
                // After the reorder the next move sits one place earlier, hence the step back.
                // With A B C D, k = 2 and action 1 the list becomes A C B D and k becomes 1, so C
                // is searched next and B after it. Without the step back C would be passed over.
                ReorderRootList(list, states, count, k, action);
                --k;
            }
            // The switch is used up here even if nothing was moved, as at k = 0; left standing, it
            // would be carried out again at the next poll.
            SetEngineState(&problem, SCHEDULER_RUN, -1);
            return TRootPoll::Go;
        }
        // What is left is a state below stop that is neither run nor switch: the loop waits here
        // and looks again ten times a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// On every way out: the root list on the pass's stack is withdrawn from the per-ply tables, and
// the logging twin closes the context's moves log.
template <bool bLogMoves>
class TPassExitGuard {
public:
    TPassExitGuard(TAnalysisContext& context, uint16_t plies) : m_Context(context), m_shPlies(plies) {}
    // The tables hold a pointer to an array in RunSolvingPass's frame, which dies with the call.
    // Being a destructor, this also covers the many early returns, including those taken before
    // the list was entered.
    ~TPassExitGuard()
    {
        // The same bound under which the pass enters its list; a larger ply count has no slot in
        // the tables.
        if (m_shPlies < POSITION_STACK_SLOTS) {
            RelaxedStore(m_Context.m_Pass.m_cPlyMoveCount[m_shPlies], uint8_t{0});
            RelaxedStore(m_Context.m_Pass.m_pPlyMoveList[m_shPlies], static_cast<TMove*>(nullptr));
        }
        if constexpr (bLogMoves) {
            if (m_Context.m_Pass.m_pMovesLog)
                std::fclose(m_Context.m_Pass.m_pMovesLog);
            // Cleared so that a later user of the context cannot write to the closed file or close
            // it again.
            m_Context.m_Pass.m_pMovesLog = nullptr;
        }
    }
    TPassExitGuard(const TPassExitGuard&) = delete;
    TPassExitGuard& operator=(const TPassExitGuard&) = delete;

private:
    TAnalysisContext& m_Context;
    uint16_t m_shPlies;
};

// One-colour play: with opposite-coloured bishops White plays on its bishop's colour only and
// the black bishop leaves the board for the pass; Undo (or the end of the pass) puts it back.
class TOneColourReduction {
public:
    // Needs the heuristics already chosen, since IsFit reads them from the root. If the position
    // does not fit, the object stays inactive and the board is left as it was.
    explicit TOneColourReduction(TChessboard& root) : m_Root(root)
    {
        if (!IsFit(root))
            return;
        // Field colour is the parity of file plus rank: a1 gives an even sum and is dark. An even
        // sum therefore selects mode 2 and an odd one mode 1.
        const bool bDark = (FileOf(m_cWhiteBishop) + RankOf(m_cWhiteBishop)) % 2 == 0;
        root.m_cCaptures = static_cast<uint8_t>((root.m_cCaptures & ~CAPTURES_ONE_COLOUR_MODE) | (bDark ? 2 : 1));
        // The parameters are computed after the mode bits are set but before the bishop goes. Undo
        // also has the bishop back before it computes them, so both results come from the full
        // board and differ in the mode alone.
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        root.m_cFields[m_cBlackBishop] = 0;
        // Field and figure count must change together, here and in Undo, because the material
        // tests read the counts and the move generation reads the fields.
        --root.m_cFigureCounts[COUNT_BLACK_BISHOPS];
        m_bActive = true;
    }
    ~TOneColourReduction() { Undo(); }
    TOneColourReduction(const TOneColourReduction&) = delete;
    TOneColourReduction& operator=(const TOneColourReduction&) = delete;

    // May be called more than once: the flag is dropped first, so the destructor does nothing
    // after the explicit call at the start of pass 2. It relies on the bishop's field having
    // stayed empty at the root, where the moves are made on copies.
    void Undo()
    {
        if (!m_bActive)
            return;
        m_bActive = false;
        m_Root.m_cFields[m_cBlackBishop] = BLACK_BISHOP;
        ++m_Root.m_cFigureCounts[COUNT_BLACK_BISHOPS];
        m_Root.m_cCaptures = static_cast<uint8_t>(m_Root.m_cCaptures & ~CAPTURES_ONE_COLOUR_MODE);
        m_Root.m_nHeuristicParams = m_Root.ComputeHeuristicParams();
    }

private:
    // Notes both bishops' fields as it goes, which the constructor and Undo then use. The cheap
    // tests on flags and counts stand before the board scans.
    bool IsFit(TChessboard& root)
    {
        const uint8_t* n = root.m_cFigureCounts;
        // The reduction needs more than 12 plies left and a root that is already below the ply
        // count its search began with. A mode that is already set is respected, so reductions do
        // not stack.
        if (!(root.m_nSpecialHeuristics & SH_ONECOLORPLAYPOSSIBLE) || !root.m_bWhiteFigureListsValid ||
            (root.m_cCaptures & CAPTURES_ONE_COLOUR_MODE) != 0 || root.m_shPliesLeft >= root.m_shPliesAtRoot ||
            root.m_shPliesLeft <= 12)
            return false;
        // What may remain is kings, pawns, white knights and one bishop a side. The exact bishop
        // counts are also what lets the scan below keep a single field for each.
        if (n[COUNT_WHITE_QUEENS] || n[COUNT_BLACK_QUEENS] || n[COUNT_WHITE_ROOKS] || n[COUNT_BLACK_ROOKS] ||
            n[COUNT_BLACK_KNIGHTS] || n[COUNT_WHITE_BISHOPS] != 1 || n[COUNT_BLACK_BISHOPS] != 1)
            return false;
        for (uint8_t s = 0; s < 64; ++s) {
            if (root.m_cFields[s] == WHITE_BISHOP)
                m_cWhiteBishop = s;
            else if (root.m_cFields[s] == BLACK_BISHOP)
                m_cBlackBishop = s;
        }
        if (m_cWhiteBishop >= 64 || m_cBlackBishop >= 64)
            return false;
        // Equal parity would mean bishops of the same colour, where the black bishop can contest
        // the fields White plays on.
        const int colour = (FileOf(m_cWhiteBishop) + RankOf(m_cWhiteBishop)) % 2;
        if (colour == (FileOf(m_cBlackBishop) + RankOf(m_cBlackBishop)) % 2)
            return false;
        if ((root.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) && root.FindBlockedFigureIndex(m_cBlackBishop) != NO_FIELD)
            return false;
        if (!root.HasBlackFigureMoreThanFourMoves(m_cBlackBishop) && n[COUNT_BLACK_PAWNS] != 0)
            return false;
        if (!root.IsBlackBishopFitForOneColourPlay(m_cBlackBishop) ||
            (root.m_cWhiteKingFile + root.m_cWhiteKingRank) % 2 != colour || !root.AreWhiteKnightsFitForOneColourPlay() ||
            !root.ArePawnsFitForOneColourPlay(static_cast<uint8_t>(colour)))
            return false;
        // A single white knight on a field of the other colour rules the reduction out, just as a
        // white king off the bishop's colour did above.
        for (uint8_t s = 0; s < 64; ++s)
            if (root.m_cFields[s] == WHITE_KNIGHT && (FileOf(s) + RankOf(s)) % 2 != colour)
                return false;
        return root.AreWhiteKnightsCloseToBlackKing();
    }

    TChessboard& m_Root;
    uint8_t m_cWhiteBishop = NO_FIELD;
    uint8_t m_cBlackBishop = NO_FIELD;
    bool m_bActive = false;
};

} // namespace

// A one-time request for the heuristics dialog, beside the lasting program option; the first root
// preparation that sees it clears it.
std::atomic<bool> g_bPromptHeuristicsOnce{false};
// Null means that nobody watches the root list and the solve runs on without asking.
std::atomic<TRootListObserver> g_pfnRootListObserver{nullptr};

namespace {

// The observer's answer for the start board of a solve; a stop ends the solve there.
bool IsStoppedAtRootList(TChessProblem& problem, const TChessboard& root, const TMove* list, int count, int settled,
                         bool bPrepared)
{
    // Loaded once into a local, so the pointer tested for null is the one called even if another
    // thread replaces it in between.
    const TRootListObserver observer = g_pfnRootListObserver.load(std::memory_order_relaxed);
    if (!observer || &root != problem.m_pStartChessboard || !observer(root, list, count, settled, bPrepared))
        return false;
    SetEngineState(&problem, SCHEDULER_STOP, -1);
    return true;
}

} // namespace

namespace {

// The context bytes of a running root preparation, put back on every way out.
class TRootPreparationScope {
public:
    // The nesting is counted, while the preparing flag is saved and put back, so a preparation
    // inside another one does not end the outer one's state.
    explicit TRootPreparationScope(TAnalysisContext& context)
        : m_Context(context), m_bSavedPreparing(context.m_Evaluation.m_bPreparingRoot)
    {
        m_Context.m_Evaluation.m_bPreparingRoot = 1;
        ++m_Context.m_Evaluation.m_cEvaluationNesting;
    }
    ~TRootPreparationScope()
    {
        --m_Context.m_Evaluation.m_cEvaluationNesting;
        m_Context.m_Evaluation.m_bPreparingRoot = m_bSavedPreparing;
    }
    TRootPreparationScope(const TRootPreparationScope&) = delete;
    TRootPreparationScope& operator=(const TRootPreparationScope&) = delete;

private:
    TAnalysisContext& m_Context;
    uint8_t m_bSavedPreparing;
};

// The root's node-flag bit that marks a sea-snake pattern found without its second pendulum
// field (inner nodes use it for a recorded zugzwang queen field).
constexpr uint16_t ROOT_FLAG_SEA_SNAKE_PARTIAL = NODE_FLAG_ZUGZWANG_QUEEN_FIELD;

// Lone bishops of one colour cannot mate a bare king.
bool HasOnlyBishopsOfOneColour(const TChessboard& root)
{
    // The answer is also yes for two bare kings: no count objects, and without a white bishop the
    // colour stays -1.
    const uint8_t* n = root.m_cFigureCounts;
    if (n[COUNT_BLACK_QUEENS] || n[COUNT_BLACK_ROOKS] || n[COUNT_BLACK_BISHOPS] || n[COUNT_BLACK_KNIGHTS] ||
        n[COUNT_BLACK_PAWNS] || n[COUNT_WHITE_QUEENS] || n[COUNT_WHITE_ROOKS] || n[COUNT_WHITE_KNIGHTS] ||
        n[COUNT_WHITE_PAWNS])
        return false;
    int colour = -1;
    for (uint8_t s = 0; s < 64; ++s) {
        if (root.m_cFields[s] != WHITE_BISHOP)
            continue;
        const int c = (FileOf(s) + RankOf(s)) % 2;
        if (colour < 0)
            colour = c;
        else if (c != colour)
            return false;
    }
    return true;
}

int16_t MaterialPoints(const uint8_t* n, bool bWhite)
{
    // The usual values 9, 5, 3, 3 and 1: a queen, a rook, two knights and four pawns make 9 + 5 +
    // 6 + 4 = 24. The king is not counted.
    const int q = n[bWhite ? COUNT_WHITE_QUEENS : COUNT_BLACK_QUEENS], r = n[bWhite ? COUNT_WHITE_ROOKS : COUNT_BLACK_ROOKS];
    const int b = n[bWhite ? COUNT_WHITE_BISHOPS : COUNT_BLACK_BISHOPS], k = n[bWhite ? COUNT_WHITE_KNIGHTS : COUNT_BLACK_KNIGHTS];
    const int p = n[bWhite ? COUNT_WHITE_PAWNS : COUNT_BLACK_PAWNS];
    return static_cast<int16_t>(9 * q + 5 * r + 3 * (b + k) + p);
}

// The online tablebase's cached answer puts the moves it rates as wins in time first; it shortens
// nothing, so every key and every refutation is the search's own.
void OrderRootMovesByTablebase(TChessboard& root, uint8_t count, TMove* list)
{
    const TChessProblem& problem = *root.m_pProblem;
    const TAnalysisContext& context = *root.m_pAnalysisContext;
    // Either the program option or the problem's own switches this on; with both off the list
    // keeps the generator's order.
    if (!(g_ProgramOptions.LichessLevels > 0 || problem.m_shLichessLevelsOption > 0))
        return;
    // Both values must be nonzero for the position to count as part of a quicker-mate probe; the
    // nesting alone is not enough.
    const bool bQuickerMate = context.m_Heuristics.m_cQuickerMateNesting != 0 && context.m_Heuristics.m_shQuickerMateAdditionalMoves != 0;
    if (root.UpdateGlobalRegisterFlag(bQuickerMate) || CountLiChessMen(root) > 7)
        return;
    TLiChessAnswer answer;
    TLiChessScoredMoves scores;
    if (!FindLiChessCacheAnswer(root, answer) || !GroupLiChessMovesByScore(&answer, scores, root))
        return;
    OrderMovesByLiChessScores(root, list, count, scores);
}

// The sea-snake moves first, then the rest of the list handed in; each move carries its answer
// count in the value byte.
uint8_t BuildSeaSnakeRootList(TChessboard& root, uint8_t count, TMove* list, const TAnswerGroups& groups)
{
    root.PrepareSeaSnakeKingRegion();
    const std::vector<TMove> handed(list, list + count);
    TMove snake[256];
    TSeaSnakeResult result{};
    root.GenerateSeaSnakeWhiteMoves(&result, snake);
    const int k = result.m_cMoveCount;
    int out = k;
    for (const TMove& move : handed) {
        TMove placed = move;
        // The value is one byte, so just the low eight bits of the count are kept.
        placed.m_cValue = static_cast<uint8_t>(GetAnswerCountFromMap(move, groups) & 0xFF);
        int at = -1;
        for (int i = 0; i < k && at < 0; ++i)
            if (AreMovesEqual(snake[i], move))
                at = i;
        // A move found in both lists keeps its place among the snake moves but takes over the
        // handed-in move with its answer count. With snake moves A B and a handed list C B the
        // result is A B C. The comparison covers the first k entries, so appended moves are not
        // compared with each other.
        if (at >= 0)
            snake[at] = placed;
        else if (out < 256)
            snake[out++] = placed;
    }
    // Every move is a White move of the root, each once: the union fits a move list.
    assert(out <= MAX_MOVES);
    // Keeps the copy within the caller's array in builds where the assertion is compiled out.
    out = std::min(out, MAX_MOVES);
    std::copy(snake, snake + out, list);
    return static_cast<uint8_t>(out);
}

} // namespace

// Compacts in place and keeps the order: A B C D without B gives A C D and returns 3. The write
// index never passes the read index, so no unread move is overwritten. State bytes do not move
// along, which is why the pass calls this before it fills them.
uint8_t RemoveListedMoves(uint8_t count, TMove* list, const std::vector<TMove>& moves)
{
    uint8_t kept = 0;
    for (uint8_t i = 0; i < count; ++i)
        if (std::none_of(moves.begin(), moves.end(), [&](const TMove& m) { return AreMovesEqual(m, list[i]); }))
            list[kept++] = list[i];
    return kept;
}

bool LacksRequiredHeuristicParams(const TChessboard& root)
{
    const uint32_t required = root.m_pProblem ? root.m_pProblem->m_nRequiredHeuristicParams : 0;
    // Every required bit must be present: required 6 with parameters 2 lacks bit 4, while
    // parameters 7 satisfy it. A requirement of 0, also used when the board has no problem, is
    // always met.
    return (root.m_nHeuristicParams & required) != required;
}

// Chooses the root's heuristics and returns the list in search order, possibly with another
// length. settled tells how many moves at the front are proved mates; it can rise above 0 just
// where OrderRootMovesByEvaluation does the ordering. A return of 0 means nothing to search, and
// the caller reads the engine state to learn whether the solve was stopped.
uint8_t PrepareRootMoveList(TChessboard& root, uint8_t count, TMove* list, int& settled)
{
    settled = 0;
    TChessProblem& problem = *root.m_pProblem;
    TAnalysisContext& context = *root.m_pAnalysisContext;
    const TRootPreparationScope scope(context);
    // A solve from the shown position that got the remembered heuristics back keeps them, and
    // the node flags that came with them.
    const bool bKeepHeuristics = problem.m_bSolvingFromPosition && problem.m_bStartHeuristicsRestored;

    // Traces of an earlier preparation must go before the figures are looked at anew. The
    // blocked-figure fields are filled here because the heuristic selection further down works on
    // this root and context.
    if (!bKeepHeuristics) {
        root.m_nSpecialHeuristics = 0;
        root.m_nHeuristicParams = 0;
        root.m_cCaptures = static_cast<uint8_t>(root.m_cCaptures & ~CAPTURES_ONE_COLOUR_MODE);
        context.m_Heuristics.m_cBlockedFigureCount = 0;
        context.m_Evaluation.m_cSecondBlockedFigureCount = 0;
        context.m_Heuristics.m_cBlockedFigureCount = root.FindBlockableBlackFigures(context.m_Heuristics.m_cBlockedFigureFields, 0);
    }
    // The material is hopeless whatever the depth, so the empty list makes the pass end without a
    // solution.
    if (HasOnlyBishopsOfOneColour(root))
        return 0;
    OrderRootMovesByTablebase(root, count, list);
    problem.m_shWhiteMaterial = MaterialPoints(root.m_cFigureCounts, true);
    problem.m_shBlackMaterial = MaterialPoints(root.m_cFigureCounts, false);

    TAnswerGroups groups, quietGroups;
    TCheckLevels checkLevels;
    // One walk over the moves fills three results: the groups serve the ordering, the quiet groups
    // the choice of heuristics, and the check levels the ordering by answer count.
    CollectRootAnswerCounts(root, count, list, groups, quietGroups, checkLevels);

    if (!bKeepHeuristics) {
        // This assigns the node flags afresh, so flags added to them, such as the partial
        // sea-snake mark below, have to come after it.
        root.m_shNodeFlags = root.SelectSpecialHeuristics(quietGroups);
        // Each depth of a solve from the shown position shows its own progress from 0.
        if (problem.m_bSolvingFromPosition) {
            TRelaxationPassCount passes;
            root.CountRelaxationPasses(passes, false);
            problem.m_nProgressDone.store(0);
            problem.m_fProgressPercent.store(0.0f);
            // With 3 relaxation steps and the pass without heuristics switched on, this gives 3 +
            // 1 + 1 = 5 passes.
            problem.m_nProgressPasses.store(passes.m_nSteps + 1 + (context.m_Control.m_bRunPassWithoutHeuristics ? 1u : 0u));
        }
    }
    // The tablebase ordering may have called this with true for a quicker-mate probe, and the
    // heuristics have changed since; from here on the flag is the one for the plain search.
    root.UpdateGlobalRegisterFlag(false);

    // The user confirms the heuristics; a refusal stops the whole solve before anything is ordered.
    if (g_ProgramOptions.PromptHeuristics || g_bPromptHeuristicsOnce.load(std::memory_order_relaxed)) {
        // Cleared before the dialog opens, so one request brings up one dialog. Without a dialog
        // callback the solve simply goes on.
        g_bPromptHeuristicsOnce.store(false, std::memory_order_relaxed);
        if (problem.m_pfnHeuristicsDialog && problem.m_pfnHeuristicsDialog(&root, count, list) != 1) {
            problem.m_bHeuristicsPromptCancelled = 1;
            // The stop must be set along with the empty list: an empty list by itself also stands
            // for hopeless material, and the caller tells the two apart by the engine state.
            SetEngineState(&problem, SCHEDULER_STOP, -1);
            return 0;
        }
    }

    std::vector<TMove> preferred;
    if (problem.HasPassRootEntry()) {
        TMove buffer[MAX_MOVES];
        const uint8_t n = root.CollectMoveMapMoves(buffer);
        // The set drops repeated moves and leaves them in identity order, which makes the
        // preferred list independent of the order in which the map handed them out.
        std::set<TMove, MoveIdentityLess> unique(buffer, buffer + n);
        preferred.assign(unique.begin(), unique.end());
    }

    bool bZugzwang = false;
    // The second probe runs just when the first finds nothing. A hit adds the sea-snake bit and
    // takes out two heuristics, after which the parameters must be computed again, since they
    // belong to the old set.
    if (!(root.m_nSpecialHeuristics & SH_SEASNAKE) && context.m_Control.m_bRootZugzwangProbe && root.m_shPliesLeft >= 15 &&
        (root.FindSeaSnakeAfterWhiteMove(count, list) || root.FindSeaSnakeAfterForcedReply())) {
        bZugzwang = true;
        root.m_nSpecialHeuristics |= SH_SEASNAKE;
        root.m_nSpecialHeuristics &= ~(SH_KEYWHITEFIGURE | SH_FINDFORCEDMATE);
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
    }
    if (!(root.m_nSpecialHeuristics & SH_SEASNAKE) && context.m_Analysis.m_bSeaSnakePartial) {
        root.m_shNodeFlags |= ROOT_FLAG_SEA_SNAKE_PARTIAL;
        problem.m_bSafeMode = 1;
    }
    // Without a given set of moves the snake list is final and the other orderings are skipped.
    // With one, the ordinary ordering goes on and the root loop itself passes over moves outside
    // the set.
    if ((root.m_nSpecialHeuristics & SH_SEASNAKE) && problem.Solving().m_setMoves.empty())
        return BuildSeaSnakeRootList(root, count, list, groups);

    // From the shown position the candidate evaluation orders the list whatever the budget.
    if (problem.m_bSolvingFromPosition || IsEvaluatedRootOrderingChosen(root, count, list, bZugzwang))
        return static_cast<uint8_t>(OrderRootMovesByEvaluation(root, count, list, settled, groups));
    // The depth counts full moves from 1: with 9 plies at the root and 5 left it is (9 - 5) / 2 +
    // 1 = 3.
    const uint16_t depth = static_cast<uint16_t>((root.m_shPliesAtRoot - root.m_shPliesLeft) / 2 + 1);
    const TSortIndicationMap& indications = problem.Solving().m_mapActiveSortIndications;
    // The map is sorted by depth, so its last key is the deepest indication. With indications for
    // depths 1 and 2 a root at depth 3 gets none. Probes for a quicker mate go without them as
    // well.
    const bool bIndications = !indications.empty() && context.m_Heuristics.m_cQuickerMateNesting == 0 && indications.rbegin()->first >= depth;
    const int out = OrderRootMovesByAnswerCount(root, groups, checkLevels, bIndications ? &indications : nullptr, bZugzwang,
                                                problem.Solving().m_setMoves, preferred, list);
    // When the counts hardly tell the moves apart, an order built on them is worth little, so the
    // evaluation sorts the list again and may settle moves on the way.
    if (AreAnswerCountsTooUniform(root, list, out))
        return static_cast<uint8_t>(OrderRootMovesByEvaluation(root, out, list, settled, groups));
    problem.CheckExpectedSortWhiteMoves(list, out, &root);
    return static_cast<uint8_t>(out);
}

uint8_t GeneratePassRootMoves(const TChessboard& root, TMove* out)
{
    // -1 means no check. In check the special generator supplies the replies; otherwise the moves
    // come in field order from 0 to 63, which is the starting order before preparation.
    if (root.m_cWhiteKingCheck != -1)
        return root.GenerateWhiteCheckReplies(out);
    int count = 0;
    for (uint8_t field = 0; field < 64; ++field)
        if (root.m_cFields[field] & FIGURE_WHITE)
            count += root.GenerateWhiteFigureMoves(field, out + count);
    assert(count <= MAX_MOVES); // the validation refuses material that could give more
    return static_cast<uint8_t>(count);
}

uint8_t GenerateRootMoves(const TChessboard& root, uint16_t plies, TMove* out)
{
    // With one ply left the list comes from the general generator; such a pass is also too short
    // for the preparation and keeps this order.
    if (plies == 1)
        return root.GenerateAllWhiteMoves(out);
    return GeneratePassRootMoves(root, out);
}

// Searches one root move with the forced-mate template and returns whether it mates. The move is
// handed over through the context, not as an argument of the template, so both move fields must be
// set before the call.
template <bool bLogMoves>
bool SearchRootMoveFFM(TChessboard& root, const TMove& move, int index)
{
    TAnalysisContext& c = *root.m_pAnalysisContext;
    // The stop-move check reads the one, the root loop the other.
    c.m_Control.m_RootMove = move;
    c.m_Control.m_FFMRootMove = move;
    if (root.m_shPliesLeft < POSITION_STACK_SLOTS)
        c.m_Pass.StartPlyMove(root.m_shPliesLeft, static_cast<uint8_t>(index));
    // Taken before the swap below and put back after the search, so the next root move and the
    // relaxation in pass 2 start from the pass's own set.
    const uint32_t heuristics = root.m_nSpecialHeuristics, params = root.m_nHeuristicParams;
    root.SwapKeepKingOnTheEdgeForAssertBlackKingSurrounded();
    // Counted for solve_file's report of the problems that run the template (the kinds that
    // have a root loop).
    if (c.m_Control.m_cFindForcedMateKind <= 9)
        root.m_pProblem->Solving().m_nFindMateRootFFMCalls.fetch_add(1, std::memory_order_relaxed);
    const bool bMate = SelectFindMateRootFFM<bLogMoves>(&root) != 0;
    // The template's nodes reach the problem's counter here, not at a FindMate's return.
    FlushNodeCount(c, *root.m_pProblem);
    root.m_nSpecialHeuristics = heuristics;
    root.m_nHeuristicParams = params;
    return bMate;
}

// The template's body lives here, so both forms are instantiated for callers in other source
// files.
template bool SearchRootMoveFFM<false>(TChessboard&, const TMove&, int);
template bool SearchRootMoveFFM<true>(TChessboard&, const TMove&, int);

// Runs the passes of one depth and adds the mating root moves to solutions, which may be null. The
// root stays at its position; moves are tried on copies in the next slot. The verdict can also ask
// for another thread count or say that the preparation is done, in which case no pass has run.
template <bool bLogMoves>
TPassResult RunSolvingPass(TChessboard& root, uint16_t plies, TUniqueMoveVector<TMove>* solutions,
                           const TSolvingPassOptions& options)
{
    const bool bIntermediateDepth = options.m_bIntermediateDepth;
    const bool bMayProposeThreads = options.m_bMayProposeThreads;
    const bool bClearRegister = options.m_bClearRegister;
    const bool bFinalReport = options.m_bFinalReport;
    const TPassRecordCheck recordCheck(root);
    TChessProblem& problem = *root.m_pProblem;
    TAnalysisContext& context = *root.m_pAnalysisContext;
    TPassExitGuard<bLogMoves> exitGuard(context, plies);
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    // A start board of 13 plies gets 0x4000 = 16384 buckets, one of 15 or more gets 0x80000 =
    // 524288, and so does a problem without a start board.
    const uint32_t bucketCount =
        problem.m_pStartChessboard && problem.m_pStartChessboard->m_shPliesAtRoot < 15 ? 0x4000 : 0x80000;

    // Start of the pass.
    if (root.m_shPliesLeft == root.m_shPliesAtRoot) {
        if (!problem.m_bSolvingFromPosition)
            ResetAnalysisContextForPass(context, true);
        context.m_Pass.m_pRootBoard = &root;
    }
    // Clearing before the preparation needs both the program option and the caller's wish; the
    // caller's wish alone is enough for the clearing right before the passes.
    const bool bClearing = g_ProgramOptions.ClearRegisterOnStartSolving && bClearRegister;
    if (bClearing)
        reg.Clear(0, true);
    reg.SetBucketCount(bucketCount);
    problem.ClearPassMoves();
    context.m_Pass.m_bRelaxSwapPending = 0;
    root.m_shPliesLeft = plies;
    // A working value for the preparation; the loop's real first pass is set just before it
    // starts.
    root.m_cPass = 1;
    SetEngineState(&problem, SCHEDULER_RUN, -1);
    problem.m_cFinishedPassWorkers = 0;
    RelaxedStore(context.m_Pass.m_shThreadNumber, int32_t{0});
    context.m_Control.m_cThreadsPerLevel = 1;
    root.UpdateGlobalRegisterFlag(false);

    if (bMayProposeThreads && plies >= 13 && (root.m_shNodeFlags & NODE_FLAG_MANY_FIGURES) && solutions && solutions->size() > 3 &&
        !((*solutions)[0].m_cPromotion & 0x40))
        return {TPassVerdict::ThreadsProposed, 4};

    // A search of hundreds of plies would only prove what the material says.
    if (IsMateOutOfReachByMaterial(root)) {
        if (bFinalReport)
            ReportPassEnd(problem, nullptr);
        return {};
    }

    TMove list[MAX_MOVES];
    int8_t states[MAX_MOVES];
    int count = GenerateRootMoves(root, plies, list);
    // Short passes of up to 3 plies and passes below the root's full depth use the generated list
    // as it is, with the heuristics the root already carries.
    const bool bPrepare = plies > 3 && root.m_shPliesLeft == root.m_shPliesAtRoot;
    if (!bPrepare && root.m_shPliesLeft == root.m_shPliesAtRoot && IsStoppedAtRootList(problem, root, list, count, 0, false)) {
        if (bFinalReport)
            ReportPassEnd(problem, nullptr);
        return {};
    }

    if (bPrepare) {
        int settled = 0;
        count = PrepareRootMoveList(root, static_cast<uint8_t>(count), list, settled);
        if (IsStoppedAtRootList(problem, root, list, count, settled, true)) {
            if (bFinalReport)
                ReportPassEnd(problem, nullptr);
            return {};
        }
        // Refused heuristics: the preparation stopped the solve and left nothing to search.
        if (count == 0 && TEngineStateView::Read(problem).IsStopOfAll()) {
            if (bFinalReport)
                ReportPassEnd(problem, nullptr);
            return {};
        }
        // Can be asked just now, because the preparation above is what gives the root its
        // parameters.
        if (LacksRequiredHeuristicParams(root))
            return {TPassVerdict::MissingRequiredHeuristicParams};
        // A solve from the shown position counts its passes over all its depths itself.
        if (!problem.m_bSolvingFromPosition) {
            TRelaxationPassCount passes;
            root.CountRelaxationPasses(passes, false);
            // With 4 steps, 1 of them counted apart, a nonempty set and the pass without
            // heuristics switched on, this gives 4 - 1 + 1 + 1 = 5.
            problem.m_nPassCount = passes.m_nSteps - passes.m_nStepsApart + (context.m_Control.m_bRunPassWithoutHeuristics ? 1u : 0u) +
                                   (root.m_nSpecialHeuristics ? 1u : 0u);
        }
        // Moves the preparation proved to be mates are solutions, not searched again.
        if (settled > 0 && solutions) {
            // The settled moves are the first ones of the list, in the order the preparation left
            // them. PushUnique keeps a move already held from being entered twice.
            for (int i = 0; i < settled && i < count; ++i)
                solutions->PushUnique(list[i]);
            if ((problem.m_cSolutionMode & SOLVE_FIRST_SOLUTION) || IsStopDueToSolutionCount(problem, solutions->size()))
                return {TPassVerdict::Solution};
            if (problem.m_pfnSolutionsText)
                for (const TMove& s : *solutions) {
                    problem.AddFoundSolution(s);
                    ReportRootSolution(problem, root, s, nullptr);
                }
            // What is already a solution leaves the list here, so it gets no state byte and is not
            // reported again by the loop.
            count = RemoveListedMoves(static_cast<uint8_t>(count), list, *solutions);
        }
        if (options.m_bPrepareOnly)
            return {TPassVerdict::Prepared};
        if (solutions && root.SolveBySingleQueenMateFields(*solutions) && (problem.m_cSolutionMode & SOLVE_FIRST_SOLUTION))
            return {TPassVerdict::Solution};
        if (MayProposeThreadCount(problem, context, plies, bMayProposeThreads)) {
            // One marked move gives no work to share and the pass goes on alone; 5 marked moves
            // propose 5 threads, and more than 127 are cut to 127.
            const int marked = CountMarkedMoves(static_cast<uint8_t>(count), list);
            if (marked > 1)
                return ProposeThreadCount(problem, std::min(marked, 127));
        }
        problem.m_nPassStartTick = NowTick();
        // A queen triangle that an earlier probe proved for this position: its queen moves first.
        if (context.m_Control.m_bQueenTriangleMoveOrdering && root.MatchesQueenVersusRookPattern())
            MovePreferredMovesToFront(root, static_cast<uint8_t>(count), list);
        // The full chosen set is noted first, because the next call may change the root's set for
        // the preliminary pass.
        context.m_Control.m_nPassSpecialHeuristics = root.m_nSpecialHeuristics;
        root.ApplyPreliminaryPassHeuristics();
        // A queen-triangle zugzwang proves its key before the passes.
        context.m_Control.m_ZugzwangTriangleMateMove = TMove{0, 0, 0, 0};
        TMove key{0, 0, 0, 0};
        if (solutions && root.m_shPliesLeft > 20 && root.ProbeQueenTriangleZugzwang(&key)) {
            const TMove found = context.m_Control.m_ZugzwangTriangleMateMove.m_cFrom != 0 ? context.m_Control.m_ZugzwangTriangleMateMove : key;
            solutions->PushUnique(found);
            if (problem.m_cSolutionMode & 1)
                return {TPassVerdict::Solution};
            if (problem.m_bStopRelaxHeuristicsOnFirstSolution)
                problem.m_bRelaxationStopped = 1;
            ReportRootSolution(problem, root, found, &problem.m_sDescription);
            if (IsStopDueToSolutionCount(problem, solutions->size()))
                return {TPassVerdict::Solution};
            count = RemoveListedMoves(static_cast<uint8_t>(count), list, *solutions);
        }
    } else if (LacksRequiredHeuristicParams(root)) {
        return {TPassVerdict::MissingRequiredHeuristicParams};
    }

    // Before the passes. The time-dependent relaxation measures from the first pass of the solve.
    if (problem.Solving().m_nPassDriverStartTick <= problem.m_nSolveStartTick)
        problem.Solving().m_nPassDriverStartTick = GetTickCount64();
    for (int i = 0; i < count; ++i)
        states[i] = ROOT_OPEN;
    TPassVerdict result = TPassVerdict::NoSolution;
    // A pass that began with a cleared register skips the quick test and starts at pass 1.
    const uint8_t firstPass = bClearing ? 1 : 0;
    // Created after the preparation, which chooses the heuristics it depends on; its destructor
    // puts the bishop back on every return below.
    TOneColourReduction oneColour(root);
    if (bClearRegister) {
        // Also drops what the preparation stored. The known mates must be entered after the
        // clearing, or they would be wiped with the rest.
        reg.Clear(0, true);
        reg.SetBucketCount(bucketCount);
        problem.StoreKnownMatesInTemporaryRegister(root);
    }
    // The per-ply tables written next have no slot for such a count.
    if (plies >= POSITION_STACK_SLOTS)
        return {};
    // From here on other code can see the list through the context. Reordering changes it in
    // place, so the pointer stays good until the exit guard withdraws it.
    RelaxedStore(context.m_Pass.m_cPlyMoveCount[plies], static_cast<uint8_t>(count));
    RelaxedStore(context.m_Pass.m_pPlyMoveList[plies], static_cast<TMove*>(list));
    if (!problem.m_bSolvingFromPosition)
        RelaxedStore(problem.m_nProgressTotal, static_cast<uint64_t>(count));
    root.m_cPass = firstPass;
    // The number of moves not decided yet. It starts at the full count, so pass 0 ends at once
    // just for an empty list.
    int open = count;

    auto finish = [&]() -> TPassResult {
        // The counter can arrive here as 3, after the last pass has been counted up; the root is
        // left with a valid pass number.
        if (root.m_cPass > 2)
            root.m_cPass = 2;
        if (bFinalReport)
            ReportPassEnd(problem, count > 0 ? &list[0] : nullptr);
        return {result};
    };

    // With two successful relaxations the pass numbers run 0, 1, 1, 1, 2: each time pass 2 is
    // reached, a relaxed set turns it back into pass 1, until no step is left.
    for (;;) {
        if (root.m_cPass == 2) {
            const uint32_t edge = SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED;
            // An intermediate depth is not worth a pass with fewer heuristics unless one of the
            // two king-area heuristics is still on.
            if (bIntermediateDepth && !(root.m_nSpecialHeuristics & edge))
                return finish();
            // Must come before the relaxation, so that the register and the new parameters are
            // handled with the full board and without the one-colour mode.
            oneColour.Undo();
            if (root.m_nSpecialHeuristics) {
                // Called with the old set, before the relaxation replaces it: doubtful entries are
                // found by the heuristics they were made under.
                reg.RemoveDoubtful(root.m_nSpecialHeuristics, root.m_nHeuristicParams);
                // Relaxing goes on while there is no solution yet, or when the solution mode's
                // second bit asks for it regardless. Otherwise the heuristics are dropped in one
                // step and this stays pass 2.
                if (plies > 1 && ((problem.m_cSolutionMode & 2) || (solutions && solutions->empty()))) {
                    const uint8_t code = root.TryRelaxSpecialHeuristics();
                    if (code != 0) {
                        // A nonzero code means the set was relaxed; its top bit adds one more pass
                        // to the count the progress is measured against.
                        if (code & 0x80)
                            ++problem.m_nPassCount;
                        context.m_Control.m_nPassSpecialHeuristics = root.m_nSpecialHeuristics;
                        root.m_cPass = 1;
                    }
                } else {
                    root.m_nSpecialHeuristics = 0;
                    root.m_nHeuristicParams = 0;
                }
            }
            if (root.m_cPass == 2 && !context.m_Control.m_bRunPassWithoutHeuristics)
                return finish();
        }
        // Comes after the relaxation because it must name the set the coming pass really runs
        // with.
        if (root.m_nSpecialHeuristics)
            reg.SkipNextRemoveDoubtful(root.m_nSpecialHeuristics, root.m_nHeuristicParams);
        if (open == 0)
            return finish();
        // Searching passes count the open moves anew. Pass 0 leaves the full count standing, so
        // pass 1 runs even if the quick test settled everything.
        if (root.m_cPass != 0)
            open = 0;

        bool bStopped = false;
        for (int k = 0; k < count && !bStopped; ++k) {
            // A stop leaves the move loop but not the pass loop. The next pass sets open to 0 and
            // is stopped again before its first move, and the one after that finishes because
            // nothing is open.
            if (PollRootLoop(problem, list, states, count, k) == TRootPoll::Stop) {
                bStopped = true;
                break;
            }
            const TMove move = list[k];
            int8_t state = ROOT_OPEN;
            // The progress display follows the moves the defence step searched and the solutions;
            // the percentage counts every root move of passes 1 and 2.
            bool bSearchedByDefence = false;
            if (root.m_cPass != 0 && (root.m_nSpecialHeuristics & SH_FINDFORCEDMATE) && plies > 3) {
                // The FindForcedMate root loop decides every root move of the pass, a key it
                // proved in an earlier pass too (the proof goes through the solution steps
                // again); anything but a mate leaves the move's state and counts it open.
                if (!SearchRootMoveFFM<bLogMoves>(root, move, k)) {
                    ++open;
                    goto afterMove;
                }
                state = RESULT_MATE;
            } else {
                // Under the zugzwang heuristic a move without a root entry is put off, unless the
                // pass as a whole has an entry. It counts as open, so a later, relaxed pass takes
                // it up.
                if (root.m_cPass != 0 && (root.m_nSpecialHeuristics & SH_ZUGZWANG) && !problem.HasRootEntryForMove(move) &&
                    !problem.HasPassRootEntry()) {
                    ++open;
                    goto afterMove;
                }
                // 0 and above are final results from an earlier pass; such a move is not counted
                // as open again.
                if (states[k] >= 0)
                    goto afterMove;
                TChessboard* child = root.CopyToNextSlot();
                // The child is made with a copy, so the list entry, the context's root move and a
                // reported solution stay the generated move.
                TMove made = move;
                if (!child->MakeWhiteMove(made)) {
                    // Not counted as open: a refused move alone does not bring on another pass.
                    states[k] = ROOT_REFUSED;
                    goto afterMove;
                }
                context.m_Control.m_RootMove = move;
                context.m_Pass.StartPlyMove(plies, static_cast<uint8_t>(k));
                if constexpr (bLogMoves)
                    child->LogMove(nullptr, true);

                // With a single ply left there is no reply to test, so pass 0 goes straight to the
                // defence step.
                if (root.m_cPass == 0 && plies > 1) {
                    state = QuickTest(*child);
                } else {
                    uint32_t reason = 0;
                    // A failed pre-check says that the heuristics exclude the move, not that it
                    // fails. Its state stays open, and the pass with relaxed heuristics gets to
                    // search it.
                    if (root.m_cPass == 1 && (root.m_nSpecialHeuristics & PRECHECK_BITS) && child->FailsHeuristicPreChecks(&reason)) {
                        if constexpr (bLogMoves) {
                            context.m_Control.m_nDoubtfulReason = static_cast<int32_t>(reason);
                            child->LogResult(RESULT_DOUBTFUL);
                        }
                        ++open;
                        goto afterMove;
                    }
                    if (root.m_nSpecialHeuristics & SH_SEASNAKE) {
                        // The two heuristics are taken from the child alone; the root keeps its
                        // set for the next move.
                        child->ClearKeyWhiteFigureAndFindForcedMate();
                        if (!problem.Solving().m_setMoves.empty() && !problem.Solving().m_setMoves.count(move)) {
                            ++open;
                            goto afterMove;
                        }
                    }
                    state = FindMateDefence<bLogMoves>(child);
                    bSearchedByDefence = true;
                    if constexpr (bLogMoves)
                        child->LogResult(state);
                    // A doubtful result is negative and keeps the move for a later pass; a decided
                    // one is stored below and skipped from then on.
                    if (state < 0)
                        ++open;
                }
            }
            states[k] = state;
            if (state == RESULT_MATE) {
                result = TPassVerdict::Solution;
                // Pass 0 proves its mates without the heuristic search, so there is no set to
                // record for them.
                if (root.m_cPass != 0)
                    problem.RecordSolutionHeuristics(root);
                if (solutions) {
                    solutions->PushUnique(move);
                    // Returns directly instead of through finish, so the pass end is not reported;
                    // the caller has the move in solutions.
                    if (problem.m_cSolutionMode & 1)
                        return {result};
                    if (problem.m_bStopRelaxHeuristicsOnFirstSolution)
                        problem.m_bRelaxationStopped = 1;
                    ReportRootSolution(problem, root, move, &problem.m_sDescription);
                    if (IsStopDueToSolutionCount(problem, solutions->size()))
                        return {result};
                }
            }
        afterMove:
            if (solutions && (bSearchedByDefence || state == RESULT_MATE)) {
                if (TSearchProgressCallback callback = g_pProgressCallback.load(std::memory_order_relaxed)) {
                    callback(&root, nullptr);
                    context.m_Control.m_nLastProgressTick = NowTick();
                }
            }
            // Counts skipped and postponed moves as well, since the total was reckoned as passes
            // times root moves.
            if (root.m_cPass != 0)
                problem.AdvanceProgress();
        }
        // A switch requested during the last move finds no further poll in this pass; it is
        // dropped here so that the next pass starts in the running state.
        if (TEngineStateView::Read(problem).m_cState == SCHEDULER_SWITCH)
            SetEngineState(&problem, SCHEDULER_RUN, -1);
        if (++root.m_cPass > 2)
            return finish();
    }
}

// As above, the two forms that other source files link against.
template TPassResult RunSolvingPass<false>(TChessboard&, uint16_t, TUniqueMoveVector<TMove>*, const TSolvingPassOptions&);
template TPassResult RunSolvingPass<true>(TChessboard&, uint16_t, TUniqueMoveVector<TMove>*, const TSolvingPassOptions&);
