/*
 * Finds Black's best defence in the displayed position and shows it, as the body of a solving
 * thread. Cheap sources come first (a lone legal reply, what the registers already hold), and the
 * full search runs when none of them settles the question. In the local result, 0 means that Black
 * refutes the mate and 1 or more that every defence loses. The answer is then refined or
 * completed, stored for later where allowed, and written to the status line with its animation, or
 * played silently when another problem is on display. The analysis swaps the problem's temporary
 * register for a fresh one, so each way out has to swap it back and go through endThread.
 */
#include "solving/black_analysis.h"

#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/chess_exception.h"
#include "board/interface_moves.h"
#include "board/locks.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "platform/program_options.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/node/level_searches.h"
#include "board/search_results.h"
#include "solving/black_defences.h"
#include "solving/defence_classification.h"
#include "solving/heuristics_prompt.h"
#include "solving/shown_board.h"
#include "solving/solution_texts.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_thread.h"
#include "solving/solving_window.h"

#include <algorithm>
#include <map>
#include <set>
#include <thread>

namespace {

bool IsShownProblem(uint32_t number)
{
    // The answer holds for the moment of the lock alone, because the user may switch to another
    // problem right after. That is why the thread asks again before each step that touches the
    // window instead of remembering one answer.
    CCriticalSectionGuard display(g_csDisplay);
    const TChessboard* board = g_pDisplayedChessboard;
    return board && board->m_pProblem && board->m_pProblem->GetNumber() == number;
}

std::wstring Text(const wchar_t* polish, const wchar_t* english, const wchar_t* ukrainian)
{
    return SelectTextByLanguage(polish, english, ukrainian);
}

// A pawn move or a capture, after which no earlier position can come back. A board without a
// predecessor, or one whose last move has no real squares, also counts, which ends the walk of
// IsLineRepetition there.
bool IsIrreversible(const TChessboard& after)
{
    const TChessboard* before = after.m_pPrevious;
    if (!before)
        return true;
    const TMove& m = after.m_LastMove;
    if (m.m_cFrom >= 64 || m.m_cTo >= 64)
        return true;
    // Both squares are read on the board before the move, where the mover still stands on its
    // origin and the captured piece on the target. En passant has an empty target but is caught by
    // the pawn test.
    return (before->m_cFields[m.m_cFrom] & FIGURE_TYPE_MASK) == FIGURE_PAWN || before->m_cFields[m.m_cTo] != 0;
}

// Black's castling as the fields show it: king on e8 with a rook on a8 (2) or h8 (1).
int BlackCastlingFields(const TChessboard& board)
{
    if (board.m_cFields[60] != BLACK_KING)
        return 0;
    // The two bits are independent: 3 means both rooks are at home.
    return (board.m_cFields[56] == BLACK_ROOK ? 2 : 0) + (board.m_cFields[63] == BLACK_ROOK ? 1 : 0);
}

// The piece has not moved along the line back to its root.
bool HasStayed(const TChessboard& board, uint8_t field)
{
    // The walk stops at the root, which has no move of its own to look at. Arrivals count as well
    // as departures, so another rook that lands on the corner does not pass for the original one.
    for (const TChessboard* b = &board; b && b->m_pPrevious; b = b->m_pPrevious)
        if (b->m_LastMove.m_cFrom == field || b->m_LastMove.m_cTo == field)
            return false;
    return true;
}

// Narrows what the fields show by what the line has played. After Rh8-g8 and back to h8 the fields
// still give 1, but HasStayed(63) is false and the right is 0. Moves made before the root are
// unknown here, so a king and rook at home there count as unmoved.
int BlackCastlingRights(const TChessboard& board)
{
    const int fields = BlackCastlingFields(board);
    if (fields == 0 || !HasStayed(board, 60))
        return 0;
    return ((fields & 2) && HasStayed(board, 56) ? 2 : 0) + ((fields & 1) && HasStayed(board, 63) ? 1 : 0);
}

void ShowInformation(const std::wstring& text)
{
    ShowMessageBox(WideToNarrow(text), WideToNarrow(Text(L"Informacja", L"Information", L"Інформація")),
                   MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
}

std::wstring ListText(const TChessboard& board, const std::vector<TMove>& moves, bool bStopped)
{
    std::wstring text;
    for (size_t i = 0; i < moves.size(); ++i)
        text += (i ? L", " : L"") + NarrowToWide(DefenceMoveText(board, moves[i]));
    if (bStopped)
        text += Text(L" (zatrzymane przez użytkownika)", L" (stopped by user)", L" (зупинено користувачем)");
    return text;
}

// White's mate after the Black move, in plies: the shortest of the quick tests that finds one,
// else the plies left after it.
uint16_t MeasureMateAfter(TChessboard& board, const TMove& move)
{
    TChessboard* after;
    {
        CCriticalSectionGuard display(g_csDisplay);
        // The move is played on a copy, so the caller's board keeps its position. If no slot is
        // had or the move cannot be made, the longest mate that still fits is returned: 7 for a
        // board with 8 plies left.
        after = CopyToStackSlot(board);
        TMove made = move;
        if (!after || after->MakeBlackMove<false, true>(made) != 1)
            return static_cast<uint16_t>(board.m_shPliesLeft - 1);
    }
    const uint16_t left = after->m_shPliesLeft;
    // The tests run from short to long, so the first hit is the shortest mate they can find. Each
    // is skipped once the plies left equal its length: with 3 left and no mate in one the answer
    // is 3 without a search, which takes for granted that the mate exists. Callers must therefore
    // ask this for losing moves alone.
    if (left == 1 || after->HasWhiteMateInOne())
        return 1;
    if (left == 3 || HasWhiteMateInTwoCapped(*after))
        return 3;
    if (left == 5 || FindMateNearLeaves(after))
        return 5;
    if (left == 7 || FindMateNearLeavesDefence(after) == RESULT_MATE)
        return 7;
    return left;
}

// In a short stipulation every Black move loses: the defence shown is the one after which White
// has the fewest mating first moves, among equals the one the search spent most nodes on.
// The equivalents go to list, the index of the first flagged one to separatorIndex.
TMove RefineLosingDefence(TChessboard& board, const TMove& recorded, TUniqueMoveVector<TMoveWithText>& list, size_t& separatorIndex)
{
    TChessProblem& p = *board.m_pProblem;
    const uint16_t left = board.m_shPliesLeft;
    TThreatMap threats;
    // Looks for threats of 1, 3, 5 and 7 plies and stops at the first length that has one. A
    // threat must fit after Black's move: with left = 6 the lengths 1, 3 and 5 are tried, while 7
    // would need left = 8.
    for (uint16_t plies = 1; plies <= 7 && threats.empty() && (plies == 1 || left >= plies + 1); plies = static_cast<uint16_t>(plies + 2))
        board.FindWhiteThreats(plies, threats);
    TMove threat = EMPTY_MOVE;
    // A threat is passed on when it is unambiguous, that is one group holding one move. With
    // several, the defence search gets a null pointer instead.
    if (threats.size() == 1 && threats.begin()->second.size() == 1)
        threat = threats.begin()->second[0].m_Move;
    const uint16_t length = MeasureMateAfter(board, recorded);
    TDefenceCandidates equivalents;
    TMove best;
    {
        // The comparison needs all mating first moves and must not report them as solutions. Both
        // settings come back at the end of this block, also when the search throws, which matters
        // because the caller swallows the exception and carries on.
        const CRestoreOnExit<uint8_t> mode(p.m_cSolutionMode, SOLVE_ALL_SOLUTIONS);
        const CRestoreOnExit<TReportSolutionCallback> silent(p.m_pfnSolutionsText, nullptr);
        FindBestLosingDefence(board, best, length, IsEmptyMove(threat) ? nullptr : &threat, &equivalents);
    }
    TMove first = best;
    // With fewer than two equivalents there is nothing to choose between, and the move from
    // FindBestLosingDefence stands.
    if (equivalents.size() >= 2) {
        // The unflagged equivalents by the node count the defence search spent on them.
        std::map<int64_t, std::set<TMove, MoveIdentityLess>> groups;
        for (const TDefenceCandidate& c : equivalents) {
            if (c.m_bOnlyThreatMates)
                continue;
            // A candidate without a recorded node count takes no part in the choice, but it stays
            // in the list of equivalents.
            const auto it = p.Solving().m_mapDefenceNodeCounts.find(MoveKey(c.m_Move));
            if (it != p.Solving().m_mapDefenceNodeCounts.end())
                groups[it->second].insert(c.m_Move);
        }
        if (!groups.empty()) {
            // The last group has the highest count, and its first move in MoveIdentityLess order
            // settles a tie. With counts 500, 1200 and 1200 the choice falls on the earlier of the
            // two moves at 1200, so equal counts always give the same defence.
            const TMove chosen = *groups.rbegin()->second.begin();
            if (!AreMovesEqual(chosen, equivalents.front().m_Move)) {
                const TDefenceCandidate key(TMoveWithText{chosen, DefenceMoveText(board, chosen)}, false);
                const auto it = FindDefenceCandidate(equivalents.begin(), equivalents.end(), key);
                if (it != equivalents.end())
                    equivalents.front().Swap(*it);
            }
        }
        first = equivalents.front().m_Move;
        // Type 0 is a move without promotion. For an underpromotion the choice is handed to
        // PreferQueenPromotion.
        const uint8_t type = first.m_cPromotion & FIGURE_TYPE_MASK;
        if (type != 0 && type != FIGURE_QUEEN) {
            TMoveWithText preferred;
            PreferQueenPromotion(preferred, equivalents);
            first = preferred.m_Move;
        }
    }
    // Whatever the caller had in the list is replaced. This happens after the searches, so an
    // exception thrown by one of them leaves the old list untouched.
    list.clear();
    for (const TDefenceCandidate& c : equivalents)
        list.PushUnique(TMoveWithText{c.m_Move, c.m_sText});
    // With five equivalents of which two are flagged this is 3, and the status text puts its bar
    // before entry 3.
    separatorIndex = CountUnflaggedCandidates(equivalents.begin(), equivalents.end());
    return first;
}

} // namespace

// Walks back from the board and compares it with the positions 4, 6, 8 and so on plies earlier, up
// to the last irreversible move. Equal fields are not enough: the parity of the plies left and
// Black's castling rights must match too, and the earlier position must have between 1 ply and the
// full stipulation left. If each side moves a piece out and back, the position 4 plies earlier
// matches. Without a problem the stipulation is 0 and the answer is false.
bool IsLineRepetition(const TChessboard& board)
{
    const TChessProblem* problem = board.m_pProblem;
    const uint16_t stipulation = problem ? problem->m_shPlies : 0;
    const TChessboard* e = &board;
    for (int back = 0; e; ++back) {
        // Checked before stepping back, so no pawn move or capture lies between the two positions
        // compared. The root itself is still compared, in the round before the one that stops at
        // it.
        if (IsIrreversible(*e))
            return false;
        e = e->m_pPrevious;
        if (!e)
            return false;
        if (back + 1 >= 4 && (back + 1) % 2 == 0 && std::equal(e->m_cFields, e->m_cFields + 64, board.m_cFields) &&
            (e->m_shPliesLeft & 1) == (board.m_shPliesLeft & 1) && BlackCastlingRights(*e) == BlackCastlingRights(board) &&
            e->m_shPliesLeft != 0 && e->m_shPliesLeft <= stipulation)
            return true;
    }
    return false;
}

void BlackToMoveThreadProc()
{
    // Start.
    while (g_nPositionSolves.load() != 0 || g_nMoveAnimations.load() != 0)
        std::this_thread::yield();
    // Counted after the wait for running solves and animations has ended. The guard takes the
    // count back on every return, including the early ones.
    g_nBlackDefenceSolves.fetch_add(1);
    const TCounterDecrementGuard counted(g_nBlackDefenceSolves);
    TChessboard* board;
    {
        // The lock covers the read of the pointer, not the analysis. The thread keeps working on
        // this board even if the user displays another one meanwhile.
        CCriticalSectionGuard display(g_csDisplay);
        board = g_pDisplayedChessboard;
    }
    if (!board || !board->m_pProblem)
        return;
    TChessProblem& p = *board->m_pProblem;
    p.m_bBlackToMoveAnalysis = 1;
    // Clears the flag on every way out. Locals are destroyed in reverse order, so the flag falls
    // while g_nBlackDefenceSolves still counts this thread.
    struct TAnalysisFlag {
        TChessProblem& m_Problem;
        ~TAnalysisFlag() { m_Problem.m_bBlackToMoveAnalysis = 0; }
    } analysisFlag{p};
    p.EnsureSolvedProblemsLoaded();
    const uint32_t number = p.GetNumber();
    const bool bQuick = g_bBlackDefenceQuick.load();
    p.Solving().m_nNodeCount.store(0);
    p.Solving().m_nNodeCount2.store(0);
    p.m_nProgressDone.store(0);
    p.m_fProgressPercent.store(0.0f);
    ReportSolutionFound(0, nullptr, number, nullptr);
    // The defences found are reported as found so far; the solving passes inside the analysis
    // report no key moves.
    const CRestoreOnExit<TAnswerFoundCallback> defenceCallback(p.m_pfnAnswerFound, ReportSolutionFound);
    const CRestoreOnExit<TReportSolutionCallback> solutionCallback(p.m_pfnSolutionsText, nullptr);
    const uint32_t buckets =
        p.m_pStartChessboard && p.m_pStartChessboard->m_shPliesAtRoot < 15 ? REGISTER_BUCKETS_SMALL : REGISTER_BUCKETS_LARGE;
    // Takes the problem's place further down, so both registers are given the same bucket count
    // first.
    auto ownRegister = std::make_unique<TAggregatedTemporaryChessboardRegister>();
    ownRegister->SetBucketCount(buckets);
    p.Solving().m_TemporaryRegister.SetBucketCount(buckets);
    TAnalysisContext& context = board->EnsureAnalysisContext();
    // An earlier search on this board may have relaxed its heuristics: this one starts afresh.
    context.m_Control.m_cRelaxationNumber = 0;
    if (board->m_cPass == 0)
        board->m_cPass = 1;
    const uint16_t left = board->m_shPliesLeft;

    // Quick classification.
    TUniqueMoveVector<TMoveWithText> regList;
    // Asked from 12 plies upwards, and before the swap below, while the problem's own temporary
    // register is still in place.
    const uint8_t regClass = left > 11 ? ClassifyDefencesByTemporaryRegister(*board, regList, !bQuick) : CLASSIFY_UNDECIDED;
    TMove moves[MAX_MOVES];
    uint8_t count = GenerateBlackMoves(*board, moves);
    count = board->RemoveIllegalBlackMoves(moves, count);
    bool bSingle = count == 1, bFastMateReply = false;
    if (!bSingle && count > 0) {
        board->m_nHeuristicParams = board->ComputeHeuristicParams();
        TMove only;
        // A lone reply that stops a fast mate is treated like a lone legal move: it replaces the
        // generated list and no other move is considered.
        if (board->FindOnlyReplyAgainstFastMate(only)) {
            moves[0] = only;
            bSingle = bFastMateReply = true;
        }
    }
    // Keeps the fact for the wording at the end, because the next step may clear bSingle. The
    // exact mode accepts a lone move without a search if it is already known to lose; otherwise it
    // goes through the routes below to learn whether it refutes the mate. The quick mode shows it
    // as it is.
    const bool bSingleAtStart = bSingle;
    if (!bQuick && bSingle && !board->IsKnownMateAfterBlackMove(moves[0]))
        bSingle = false;
    TUniqueMoveVector<TMoveWithText> globalList;
    // -1 means that the global register gives no answer. Otherwise 0 or a length above the plies
    // left is read as a refutation: with left = 12, a length of 13 refutes and 11 is a mate in
    // time.
    const int16_t globalLength = ClassifyDefencesByGlobalRegister(*board, globalList, !bQuick);

    // The analysis starts with an empty temporary register; the problem's comes back at the end.
    p.Solving().m_TemporaryRegister.Swap(*ownRegister);
    // From here on ownRegister holds the problem's register and would destroy it at the end of the
    // function. It has to be swapped back exactly once, since a second swap would bring the
    // analysis's register in again.
    const auto restoreRegister = [&] { p.Solving().m_TemporaryRegister.Swap(*ownRegister); };
    SetProgressFrozen(p, true);
    p.m_shSolvePlies = static_cast<int16_t>(left);
    p.ClearAnalysedPositions();
    // The exact analysis deepens for quicker mates without the adaptive depth rules; the flag
    // stays for the problem's later solves until an analysis sets it again.
    p.m_bAdaptiveQuickerMateDepth = bQuick ? 1 : 0;
    g_RememberedHeuristics.m_cKind = 0; // a choice made for another solve is not this one's
    // Safe mode as the setting and the problem's option ask, in both modes: the exact analysis
    // differs by its classifications and its deepening, not by the register's mode.
    p.m_bSafeMode = p.IsSafeModeRun(false) ? 1 : 0;
    g_nDialogMilliseconds = 0;
    ForgetPeekedThread();
    // The smaller of the user's setting and the board's own limit, raised to 0 before the cast: a
    // setting of -1 gives 0 and not 255.
    p.m_cSchedulerLevels = static_cast<uint8_t>(
        std::max<int16_t>(0, std::min<int16_t>(g_ProgramOptions.SchedulerLevels,
                                               board->LimitSchedulerLevels(g_ProgramOptions.SchedulerLevels))));
    const auto endThread = [&] {
        SetProgressFrozen(p, false);
        p.m_bBlackDefenceRunning = 0;
        p.m_shSolvePlies = static_cast<int16_t>(p.m_shPlies);
        RepaintMainWindow();
    };
    // With no plies left there is nothing to defend against. restoreOnce does not exist yet, so
    // the register is swapped back directly.
    if (left == 0) {
        SetProblemSolving(false, static_cast<int32_t>(number));
        RefreshMenusAndButtons();
        restoreRegister();
        endThread();
        return;
    }
    bool bRestored = false;
    // Can be called repeatedly: the flag lets the first call swap and makes later ones harmless.
    // The normal path, the failure path and the end of the function can all call it without
    // knowing of each other.
    const auto restoreOnce = [&] {
        if (!bRestored)
            restoreRegister();
        bRestored = true;
        SetProgressFrozen(p, false);
    };
    // Reports a failure in a message box when the problem is on display, else as a background
    // error. It does not end the thread: control goes on after the catch blocks, where endThread
    // runs.
    const auto fail = [&](const std::string& message) {
        SetProblemSolving(false, static_cast<int32_t>(number));
        restoreOnce();
        SetStatusText(std::wstring());
        if (IsShownProblem(number)) {
            RepaintMainWindow();
            ShowMessageBox(message, WideToNarrow(ErrorOccurredCaption()), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_WARNING);
        } else {
            ShowBackgroundSolveError(p, message);
        }
    };
    try {
        // Preparation.
        // A stop of an earlier solve of the problem is over; a pause of all threads stays.
        ResetEngineStateForSolve(&p, IsPauseRequested);
        p.m_bStoppedByUser.store(0);
        board->m_cPass = 1;
        board->RecountAndValidate(true);
        // A length from the global register takes precedence over the repetition test. Like the
        // other returns inside the try, this one skips the cleanup after the catch blocks, so the
        // register and endThread must be seen to before it.
        if (globalLength == -1 && IsLineRepetition(*board)) {
            SetProblemSolving(false, static_cast<int32_t>(number));
            restoreOnce();
            RepaintMainWindow();
            ShowInformation(Text(L"Program wykrył powtórzenie pozycji\nZe względów optymalizacyjnych każde powtórzenie pozycji jest traktowane jako "
                                 L"zapobiegające matowi i program kończy w takim przypadku analizę.",
                                 L"Program detected position repetition\nFor optimization reasons every postion repetition is treated as "
                                 L"preventing mate and, thus, program terminates analysis in such case.",
                                 L"Програма виявила повторення позиції\nЗ міркувань оптимізації кожне повторення позиції вважається таким, що "
                                 L"запобігає мату, і програма в такому разі припиняє аналіз."));
            endThread();
            return;
        }
        SetSearchProgressCallback(ReportSolvingProgress);
        p.ClearDefenceMoves();
        bool bFromRegister = false;
        int8_t result = static_cast<int8_t>(-128); // undecided
        constexpr int8_t UNDECIDED = static_cast<int8_t>(-128);

        // Route.
        bool bFullAnalysis = false;
        // The routes are tried from cheapest to dearest. A lone move and an answer from the global
        // register leave result undecided, as the presentation below does not need it for them.
        if (bSingle) {
        } else if (regClass != CLASSIFY_UNDECIDED) {
            if (!regList.empty())
                p.MarkDefenceMove(regList[0].m_Move, false);
            result = static_cast<int8_t>(regClass);
        } else if (globalLength != -1) {
        } else if (!AreStoredResultsWanted() || IsAmbiguousForRegisters(*board)) {
            bFullAnalysis = true;
        } else {
            TMove stored = EMPTY_MOVE;
            // The stored flag tells whether the defence refutes the mate, the way InsertDefence is
            // given result == 0 further down. A found 0 therefore becomes result 1, and any other
            // known value becomes 0.
            const uint8_t known = p.Solving().m_SolvedProblemsRegister.FindDefence(left, TChessboardRegisterItem(*board), &stored);
            if (known != REGISTER_UNKNOWN) {
                bFromRegister = true;
                result = known == 0 ? 1 : 0;
                p.MarkDefenceMove(stored, false);
                // A defence the temporary register named before it stopped deciding goes with it.
                if (!regList.empty())
                    p.MarkDefenceMove(regList[0].m_Move, false);
            } else {
                bFullAnalysis = true;
            }
        }
        ResetProblemClock(number);
        SetProblemClockTimer(number, true);
        UpdateActivityIcons(ACTIVITY_STARTED);

        // Full analysis.
        if (bFullAnalysis) {
            p.m_bBlackDefenceRunning = 1;
            // Heuristics kept from an earlier solution come first, and the probe runs if there are
            // none and the board has none set. The parameters are recomputed after each change of
            // m_nSpecialHeuristics in this function, because the search would otherwise run with
            // values for the old set.
            if (!p.RestoreSolutionHeuristics(*board) && board->m_nSpecialHeuristics == 0) {
                board->m_nSpecialHeuristics = ProbeStartPositionHeuristics(p, context);
                board->m_nHeuristicParams = board->ComputeHeuristicParams();
            }
            // Saved before the loop relaxes them, so that the second pass can put the original set
            // back.
            const uint32_t heuristics = board->m_nSpecialHeuristics;
            // A mate found under special heuristics ends the loop at once. A refutation does not,
            // since the heuristics may have hidden the mate: they are relaxed a step and the
            // position is searched again, until none are left or nothing more can be relaxed.
            for (;;) {
                context.ResetPlyTables();
                context.m_Control.m_shDefenceRootPlies = left;
                result = FindMateDefenceVariant<1, false>(board);
                // A stop makes every further search return at once: the loop still ends when
                // nothing is left to relax.
                if (result >= 1 || board->m_nSpecialHeuristics == 0 || board->TryRelaxSpecialHeuristics() == 0)
                    break;
            }
            // A negative result is neither mate nor refutation, for instance doubtful or a
            // repetition. A second pass without special heuristics tries to settle it, and a
            // repetition there counts as a defence.
            if (result < 0) {
                board->m_cPass = 2;
                board->m_nSpecialHeuristics = 0;
                board->m_nHeuristicParams = board->ComputeHeuristicParams();
                context.ResetPlyTables();
                board->UpdateGlobalRegisterFlag(false);
                result = FindMateDefenceVariant<1, false>(board);
                board->m_cPass = 1;
                board->m_nSpecialHeuristics = heuristics;
                board->m_nHeuristicParams = board->ComputeHeuristicParams();
                if (result == RESULT_REPETITION)
                    result = 0;
            }
            p.m_bBlackDefenceRunning = 0;
        }
        UpdateActivityIcons(ACTIVITY_ENDED);
        SetProblemClockTimer(number, false);
        // Whatever is still unsettled counts as refuted, because no mate was proved. Lone moves
        // and answers of the global register keep their undecided value.
        if ((result < 0 || result == UNDECIDED) && !bSingle && globalLength == -1)
            result = 0;
        SetProblemSolving(false, static_cast<int32_t>(number));
        restoreOnce();

        // Stop.
        bool bStoppedByUser = false;
        if (TEngineStateView::Read(p).m_cState != SCHEDULER_RUN) {
            // A stop with nothing found yet ends the run and resets the engine state. If defences
            // were already reported, the run goes on with them and the state is left alone, so the
            // check before InsertDefence can still see the stop.
            if (GetSolutionsFoundText(number).empty()) {
                WriteEngineState(&p, SCHEDULER_RUN, -1);
                SetStatusText(Text(L"Analiza zatrzymana przez użytkownika", L"Analysis stopped by user", L"Аналіз зупинено користувачем"));
                endThread();
                return;
            }
            bStoppedByUser = true;
        }

        // Presented moves.
        std::vector<TMove> presented;
        // Stays at 255, past the end of any list of chess moves, when no refinement sets it: the
        // text then has no bar.
        size_t separatorIndex = 255;
        if (globalLength != -1) {
            // The register's answer stands alone: nothing searched, so nothing to refine or
            // store; an empty list is no valid move.
            if (!globalList.empty())
                presented.push_back(globalList[0].m_Move);
        } else if (bSingle) {
            presented.push_back(moves[0]);
        } else {
            TMove first = p.Solving().m_vDefenceMoves.empty() ? EMPTY_MOVE : p.Solving().m_vDefenceMoves[0];
            // Refines when every defence loses and at most 8 plies are left. If it throws, first
            // keeps the recorded defence, which is still a valid answer, and the solving state is
            // switched off again as usual.
            if (result != 0 && left <= 8 && !IsEmptyMove(first)) {
                SetProblemSolving(true, static_cast<int32_t>(number));
                try {
                    first = RefineLosingDefence(*board, first, regList, separatorIndex);
                } catch (...) {
                }
                SetProblemSolving(false, static_cast<int32_t>(number));
            }
            // No route has named a move, so one is sought by elimination. If that fails too, the
            // empty move is marked, which is why the check below also looks for a list holding one
            // empty move.
            if (IsEmptyMove(first)) {
                SetProblemSolving(true, static_cast<int32_t>(number));
                FindDefenceByElimination(*board, first);
                SetProblemSolving(false, static_cast<int32_t>(number));
                p.MarkDefenceMove(first, false);
            }
            // A result that came from the register is not written back, and one cut short by a
            // stop is not kept. Positions are stored from 13 plies upwards, out of reach of the
            // refinement, which ends at 8.
            if (!bFromRegister && TEngineStateView::Read(p).m_cState != SCHEDULER_STOP && left >= 13 && !IsAmbiguousForRegisters(*board))
                p.Solving().m_SolvedProblemsRegister.InsertDefence(left, TChessboardRegisterItem(*board), result == 0, &first, true);
            if (!p.Solving().m_vDefenceMoves.empty() && !AreMovesEqual(p.Solving().m_vDefenceMoves[0], first))
                p.Solving().m_vDefenceMoves[0] = first;
            presented.assign(p.Solving().m_vDefenceMoves.begin(), p.Solving().m_vDefenceMoves.end());
        }
        if (presented.empty() || (presented.size() == 1 && IsEmptyMove(presented[0]))) {
            if (IsShownProblem(number)) {
                EndMainLineReplay();
                ShowInformation(Text(L"Nie znaleziono poprawnego ruchu", L"No valid move found", L"Не знайдено правильного ходу"));
            }
            endThread();
            return;
        }

        if (IsShownProblem(number)) {
            const std::wstring list = ListText(*board, presented, bStoppedByUser);
            const std::wstring suffix = bFromRegister ? Text(L" (z rejestru)", L" (from register)", L" (з реєстру)") : L"";
            std::wstring text;
            // The order of the tests matters. In the exact mode a lone move that had to be
            // searched arrives with bSingle false: with result 0 it gets the refutation text, and
            // if it loses, bSingleAtStart leads it past the "best looks" wording to one of the
            // last two texts.
            if (bSingle && bFastMateReply)
                text = Text(L"Jedyna odpowiedź zapobiegająca szybkiemu matowi: ", L"The only reply that prevents fast mate: ",
                            L"Єдина відповідь, що запобігає швидкому мату: ") + list;
            else if (bSingle && board->IsKnownMateAfterBlackMove(moves[0]))
                text = Text(L"Jedyna odpowiedź (nie jest obroną przed matem) : ", L"The only reply (not a defence against mate) : ",
                            L"Єдина відповідь (не захист від мату) : ") + list + suffix;
            else if (bSingle)
                text = Text(L"Jedyna odpowiedź: ", L"The only reply: ", L"Єдина відповідь: ") + list;
            else if ((globalLength != -1 && (globalLength == 0 || globalLength > static_cast<int16_t>(left))) ||
                     (globalLength == -1 && result == 0))
                text = Text(L"Mat w zadanej liczbie ruchów został obalony przez: ", L"Mate in the requested stipulation was refuted with: ",
                            L"Мат у заданій кількості ходів спростовано ходом: ") + list + suffix;
            else if (!bSingleAtStart)
                text = Text(L"Nie znaleziono obrony przed matem. Najlepszy wydaje się: ",
                            L"Not found any defence against mate. The best looks: ",
                            L"Не знайдено захисту від мату. Найкращим видається: ") + list + suffix;
            else if (bFastMateReply)
                text = Text(L"Jedyna odpowiedź zapobiegająca szybkiemu matowi (nie jest obroną przed matem) : ",
                            L"The only reply that prevents fast mate (not a defence against mate) : ",
                            L"Єдина відповідь, що запобігає швидкому мату (не захист від мату) : ") + list + suffix;
            else
                text = Text(L"Jedyna odpowiedź (nie jest obroną przed matem) : ", L"The only reply (not a defence against mate) : ",
                            L"Єдина відповідь (не захист від мату) : ") + list + suffix;
            const std::wstring head = Text(L"\nRuchy równoważne: ", L"\nEquivalent moves: ", L"\nРівноцінні ходи: ");
            if (globalLength == -1 && regList.size() >= 2) {
                text += head;
                // Entry 0 stands for the move already named in the text, so the list starts at 1.
                // With separatorIndex 3 and four entries a, b, c, d the text reads "b, c | d".
                for (size_t i = 1; i < regList.size(); ++i) {
                    if (i > 1)
                        text += i == separatorIndex ? L" | " : L", ";
                    text += NarrowToWide(regList[i].m_sText);
                }
            } else if (globalLength != -1 && globalList.size() >= 2) {
                text += head;
                for (size_t i = 1; i < globalList.size(); ++i)
                    text += (i > 1 ? L", " : L"") + NarrowToWide(globalList[i].m_sText);
            }
            SetStatusText(text);
            RepaintMainWindow();
            AnimateMove(presented[0], g_bRegressionRequested ? 100 : 800);
            TChessboard* shown;
            {
                // Read again because the animated move may have put a new board on display. The
                // repetition test below is made for a new board alone, as the starting one was
                // dealt with before the search.
                CCriticalSectionGuard display(g_csDisplay);
                shown = g_pDisplayedChessboard;
            }
            if (shown && shown != board && IsLineRepetition(*shown)) {
                SetStatusText(Text(L"Powtórzenie pozycji", L"Position repetition", L"Повторення позиції"));
                RepaintMainWindow();
                ShowInformation(Text(L"Program wykrył powtórzenie pozycji\nZe względów optymalizacyjnych każde powtórzenie pozycji jest traktowane jako "
                                     L"zapobiegające matowi i program kończy w takim przypadku analizę.",
                                     L"Program detected position repetition.\nFor performance reasons every position repetition is assumed to "
                                     L"prevent possibility of mate within the required stipulation and program stops analysis in such case.",
                                     L"Програма виявила повторення позиції.\nЗ міркувань продуктивності кожне повторення позиції вважається "
                                     L"таким, що унеможливлює мат у заданій кількості ходів, і програма в такому разі зупиняє аналіз."));
            } else if (IsMainLineReplayRunning() && IsShownProblem(number)) {
                // During a replay of the main line White's turn is solved next, as long as plies
                // are left; otherwise the replay ends here.
                if (shown && shown->m_shPliesLeft > 0) {
                    RepaintMainWindow();
                    RequestStartSolving(false);
                } else {
                    EndMainLineReplay();
                    RefreshMenusAndButtons();
                }
            }
        } else {
            // Another problem is on display, so nothing is shown or animated. The defence is
            // played on a copy that becomes the problem's current board; if the copy or the move
            // fails, the current board stays as it was.
            CCriticalSectionGuard display(g_csDisplay);
            TChessboard* copy = CopyToStackSlot(*board);
            TMove made = presented[0];
            if (copy && copy->MakeBlackMove<false, true>(made) == 1)
                p.m_pCurrentChessboard = copy;
        }
    } catch (const std::exception& e) {
        fail(e.what());
    } catch (const std::string& text) {
        fail(text);
    } catch (const std::wstring& text) {
        fail(WideToNarrow(text));
    }
    restoreOnce();
    endThread();
}
