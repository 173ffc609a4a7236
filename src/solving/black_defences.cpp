/*
 * Tries Black's moves one at a time on copies of the board in the position stack and judges each
 * by how soon, or in how many ways, White then mates. The searches share one frame: generate the
 * moves, make each on a copy, skip the refused ones, and treat a result of -1 as a move that
 * leaves White no mate. Cheap tests for short mates run before the costly ones, so a full solving
 * pass or a deep mate search is spent only on moves that survive them. The caller's board keeps
 * its position, while its search data and the progress flag are restored after use.
 */
#include "solving/black_defences.h"

#include "board/analysis_context.h"
#include "board/interface_moves.h"
#include "board/locks.h"
#include "board/search_results.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/node/find_mate.h"
#include "search/passes/solving_pass.h"

#include <algorithm>
#include <stdexcept>

void TDefenceCandidate::Swap(TDefenceCandidate& other)
{
    std::swap(m_Move, other.m_Move);
    m_sText.swap(other.m_sText);
    std::swap(m_bOnlyThreatMates, other.m_bOnlyThreatMates);
}

TDefenceCandidates::iterator FindDefenceCandidate(TDefenceCandidates::iterator first, TDefenceCandidates::iterator last,
                                                  const TDefenceCandidate& candidate)
{
    // The flag is part of the identity: the same move with the other flag is not a match.
    return std::find_if(first, last, [&](const TDefenceCandidate& c) {
        return AreMovesEqual(c.m_Move, candidate.m_Move) && c.m_bOnlyThreatMates == candidate.m_bOnlyThreatMates;
    });
}

size_t CountUnflaggedCandidates(TDefenceCandidates::const_iterator first, TDefenceCandidates::const_iterator last)
{
    return static_cast<size_t>(std::count_if(first, last, [](const TDefenceCandidate& c) { return !c.m_bOnlyThreatMates; }));
}

std::string DefenceMoveText(const TChessboard& board, const TMove& move)
{
    // Field numbers run from 0 to 63, so the check keeps the two board accesses below inside the
    // array; a move off the board gives an empty text.
    if (move.m_cFrom >= 64 || move.m_cTo >= 64)
        return std::string();
    char text[MOVE_TEXT_SIZE + 1] = {};
    const uint8_t figure = board.m_cFields[move.m_cFrom];
    // A pawn that changes files onto an empty field is an en passant capture, which the target
    // field alone would not show.
    const bool bCapture = board.m_cFields[move.m_cTo] != 0 ||
                          ((figure & FIGURE_TYPE_MASK) == FIGURE_PAWN && FileOf(move.m_cFrom) != FileOf(move.m_cTo));
    Move2String(move, text, figure, bCapture);
    return text;
}

uint8_t GenerateBlackMoves(const TChessboard& board, TMove* list)
{
    // The value -1 means that Black's king is not in check; any other value limits the list to
    // replies to the check.
    if (board.m_cBlackKingCheck != -1)
        return board.GenerateBlackCheckReplies(list);
    int count = 0;
    // The loop stops while 32 entries are still free. One figure has at most 27 moves (a queen in
    // the centre), so the next figure cannot write past a list of MAX_MOVES entries.
    for (uint8_t field = 0; field < 64 && count < MAX_MOVES - 32; ++field)
        if (board.m_cFields[field] & FIGURE_BLACK)
            count += board.GenerateBlackFigureMoves(field, list + count);
    return static_cast<uint8_t>(count);
}

uint16_t RangeLookUpMoves(const TChessboard& board)
{
    const TAnalysisContext* context = board.m_pAnalysisContext;
    return context && context->m_Heuristics.m_cQuickerMateNesting != 0 ? context->m_Heuristics.m_shQuickerMateAdditionalMoves : 0;
}

bool HasWhiteMateInTwoCapped(TChessboard& board)
{
    // White's mate in one takes one ply and a mate in two takes three (White, Black, White), so up
    // to three plies the board can be tested as it stands.
    if (board.m_shPliesLeft <= 1)
        return board.HasWhiteMateInOne();
    if (board.m_shPliesLeft <= 3)
        return board.HasWhiteMateInTwo();
    // The test searches two moves whatever the plies say; the copy keeps the stack below it.
    TChessboard* capped = CopyToStackSlot(board);
    // Without a free stack slot the answer is "no mate found", so callers keep the move instead of
    // discarding it.
    if (!capped)
        return false;
    // The copy stands in for the board itself, not for a position after it, so it links to the
    // board's own predecessor.
    capped->m_pPrevious = board.m_pPrevious;
    capped->m_shPliesLeft = 3;
    return capped->HasWhiteMateInTwo();
}

namespace {

// The Black move on a copy in the next stack slot: the make-move result (0 refused, 1 made,
// -1 made and no mate possible any more) and the copy.
int8_t MakeBlackOnCopy(TChessboard& board, const TMove& move, TChessboard*& copy)
{
    copy = CopyToStackSlot(board);
    // A full stack looks like a refused move, and the callers skip it in the same way.
    if (!copy)
        return 0;
    // The move is made from a local copy, so the entry in the caller's list stays unchanged.
    TMove made = move;
    return copy->MakeBlackMove<false>(made);
}

void ThrowWhenStopped(const TChessProblem* problem)
{
    // The exception leaves through the restoring objects in the callers, so the frozen progress
    // flag and the search data are put back on a stop as well.
    if (problem && TEngineStateView::Read(*problem).m_cState > SCHEDULER_SWITCH)
        throw std::runtime_error("Thread stopped");
}

} // namespace

// Ranks the moves by the number of White's mating first moves that a solving pass of n plies
// collects. Progress stays frozen meanwhile, because these passes are side work of the caller's
// solve.
void FindBestLosingDefence(TChessboard& board, TMove& out, uint16_t n, const TMove* threat, TDefenceCandidates* equivalents)
{
    TChessProblem* problem = board.m_pProblem;
    uint8_t ignored = 0;
    // The local variable only gives the restoring object something to hold when the board has no
    // problem.
    const CRestoreOnExit<uint8_t> frozen(problem ? problem->m_bFreezeProgress : ignored, 1);
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackMoves(board, moves);
    if (equivalents)
        equivalents->clear();
    int best = -1;
    size_t smallest = 255;
    int matches = 0;
    TDefenceCandidates list;
    // Each round loosens the filters. With n = 7 the levels are 1, 3 and 5: the mate-in-two filter
    // works at 1 and 3 and the near-leaves filter at all three. The second condition gives n = 1
    // its single round, which level < n alone would refuse.
    for (uint16_t level = 1; level < n || (n == 1 && level == 1);) {
        bool bRestart = false;
        for (uint8_t i = 0; i < count; ++i) {
            ThrowWhenStopped(problem);
            TChessboard* copy;
            const int8_t made = MakeBlackOnCopy(board, moves[i], copy);
            if (made == 0)
                continue;
            // Ranking makes sense only while every tested move loses. A move that rules out the
            // mate, or a pass without a solution below, therefore ends the round without a best
            // move.
            if (made < 0) {
                bRestart = true;
                break;
            }
            // The moves that allow a quick mate are no candidates for the best losing move.
            if (copy->m_shPliesLeft > 1 && copy->HasWhiteMateInOne())
                continue;
            if (n > 1) {
                if (level == 1 && copy->HasWhiteMateInOne())
                    continue;
                if (level <= 3 && n > 3 && HasWhiteMateInTwoCapped(*copy))
                    continue;
                if (level <= 5 && n > 5 && FindMateNearLeaves(copy))
                    continue;
            }
            TUniqueMoveVector<TMove> solutions;
            solutions.m_bUnique = true;
            TPassVerdict result;
            {
                // The pass works on the board's own search data: the caller's come back after it.
                const CRestoreOnExit<TAnalysisContextPlainData> searchData(*board.m_pAnalysisContext);
                result = RunSolvingPass<false>(*copy, n, &solutions,
                                               {.m_bIntermediateDepth = n != copy->m_shPliesLeft, .m_bFinalReport = true})
                             .m_Verdict;
            }
            if (result != TPassVerdict::Solution) {
                bRestart = true;
                break;
            }
            size_t mates = solutions.size();
            bool bFlag = false;
            if (threat && mates == 1 && AreMovesEqual(solutions[0], *threat)) {
                bFlag = true;
                ++matches;
            }
            // Zero ranks such a move ahead of those with a plain single mate: counts of 2, 1 and 0
            // would leave only the last in the list.
            if (copy->m_shPliesLeft >= 5 && mates == 1 && copy->HasUniqueContinuationAfterMove(solutions[0]))
                mates = 0;
            const TDefenceCandidate candidate(TMoveWithText{moves[i], DefenceMoveText(board, moves[i])}, bFlag);
            // A smaller count starts the list afresh and an equal one extends it, so the list
            // holds only moves that share the smallest count, in generation order.
            if (mates < smallest) {
                smallest = mates;
                best = i;
                list.clear();
                list.push_back(candidate);
            } else if (mates == smallest) {
                list.push_back(candidate);
            }
        }
        if (bRestart) {
            best = -1;
            level = static_cast<uint16_t>(level + 2);
            continue;
        }
        if (best >= 0)
            break;
        level = static_cast<uint16_t>(level + 2);
    }
    if (best < 0) {
        if (equivalents)
            *equivalents = list;
        out = EMPTY_MOVE;
        return;
    }
    if (matches > 0) {
        // Moves that do more than allow the threat come first. The stable sort keeps the
        // generation order within both groups, so the choice is repeatable.
        std::stable_sort(list.begin(), list.end(), [](const TDefenceCandidate& a, const TDefenceCandidate& b) {
            return a.m_bOnlyThreatMates < b.m_bOnlyThreatMates;
        });
        out = list.front().m_Move;
    } else {
        out = moves[best];
    }
    if (equivalents)
        *equivalents = list;
}

// Plays a knock-out over growing depths. If three moves lose in 1, 3 and 5 plies, depth 1 strikes
// the first and depth 3 the second, and the third is returned without being searched. When the
// last two fall at the same depth, the later one in the list wins, because the earlier is struck
// first.
void FindDefenceByElimination(TChessboard& board, TMove& out)
{
    const bool bWindow = MainWindowExists();
    TMove moves[MAX_MOVES];
    uint8_t count = GenerateBlackMoves(board, moves);
    // Legal moves are needed here: with none the answer is the empty move, and a single one is
    // returned without any search.
    count = board.RemoveIllegalBlackMoves(moves, count);
    if (count <= 1) {
        out = count == 1 ? moves[0] : EMPTY_MOVE;
        return;
    }
    std::vector<uint8_t> candidates;
    for (uint8_t i = 0; i < count; ++i)
        candidates.push_back(i);
    constexpr int REGISTER_STAGE = -3;
    constexpr int END_MARK = -1;
    // The odd depths end one ply below the board's, at 13 at most. With 8 plies left they are 1,
    // 3, 5 and 7; with 20 left they stop at 13, and the register stage follows in both cases.
    const int limit = std::max(1, std::min(board.m_shPliesLeft - 1, 13));
    int depth = 1;
    int hits = 0;
    const TAggregatedTemporaryChessboardRegister* reg = board.m_pProblem ? &board.m_pProblem->Solving().m_TemporaryRegister : nullptr;
    while (candidates.size() > 1 && depth != END_MARK) {
        const bool bRegisterStage = depth == REGISTER_STAGE;
        for (size_t k = 0; k < candidates.size();) {
            const TMove& move = moves[candidates[k]];
            TChessboard* copy;
            const int8_t made = MakeBlackOnCopy(board, move, copy);
            // No mate is possible after this move, so no other defence can be better and the
            // search ends.
            if (made < 0) {
                out = move;
                return;
            }
            if (made == 0) {
                // The next candidate slides into position k, so k does not advance after an erase.
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            bool bMated = false;
            if (!bRegisterStage) {
                if (depth == 1) {
                    bMated = copy->HasWhiteMateInOne();
                } else if (depth == 3) {
                    bMated = HasWhiteMateInTwoCapped(*copy);
                } else {
                    copy->m_shPliesLeft = static_cast<uint16_t>(depth);
                    bMated = FindMate(copy, true) == RESULT_MATE;
                }
            } else if (const uint16_t range = RangeLookUpMoves(*copy);
                       reg && copy->m_shPliesAtRoot >= 10 && (copy->m_shPliesLeft >= 3 || range > 0) && copy->IsUnambiguousForRegister() &&
                       ((copy->m_cCaptures & CAPTURES_ONE_COLOUR_MODE) == 0 ||
                        (copy->m_cCaptures & CAPTURES_ONE_COLOUR_MODE) == CAPTURES_ONE_COLOUR_MODE)) {
                // Under a quicker-mate probe the register answers for its whole range of plies.
                const uint16_t left = copy->m_shPliesLeft;
                // With 9 plies left and a range of 2 the question covers mates in 9 to 13 plies.
                // The signed cast lets the tests below tell negative answers from a mate, which is
                // positive.
                const int8_t answer = static_cast<int8_t>(
                    range > 0 ? reg->IsMateInRange(left, static_cast<uint16_t>(left + 2 * range), *copy, copy->m_nSpecialHeuristics,
                                                   copy->m_nHeuristicParams)
                              : copy->LookUpTemporaryRegisterUnguarded(left));
                if (answer > -2) {
                    ++hits;
                    if (!(board.m_cPass >= 2 && answer == -1))
                        bMated = answer > 0;
                }
            }
            if (bMated) {
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
                if (candidates.size() == 1) {
                    out = moves[candidates[0]];
                    return;
                }
                continue;
            }
            ++k;
        }
        // With 14 plies or fewer the rounds have already searched up to 13, the full length after
        // Black's move. Only beyond that does the result lean on the register, so an empty one is
        // worth a warning.
        if (bRegisterStage && hits == 0 && board.m_shPliesLeft > 14 && bWindow)
            ShowMessageBox(WideToNarrow(SelectTextByLanguage(
                               L"Brak danych w rejestrze tymczasowym.\n\nPrzedstawiona obrona czarnych może być niepoprawna.",
                               L"No data in temporary register.\n\nDefence by black that will be presented may be incorrect.",
                               L"Немає даних у тимчасовому реєстрі.\n\nПоказаний захист чорних може бути неправильним.")),
                           WideToNarrow(SelectTextByLanguage(L"Ostrzeżenie", L"Warning", L"Попередження")),
                           MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        if (bRegisterStage)
            depth = END_MARK;
        else if (depth >= limit)
            depth = REGISTER_STAGE;
        else
            depth += 2;
    }
    // Several moves may survive all stages; the first in generation order is then taken.
    out = candidates.empty() ? EMPTY_MOVE : moves[candidates[0]];
}

void PreferQueenPromotion(TMoveWithText& out, TDefenceCandidates& candidates)
{
    if (candidates.empty()) {
        out = TMoveWithText{EMPTY_MOVE, std::string()};
        return;
    }
    TDefenceCandidate& front = candidates.front();
    const uint8_t type = front.m_Move.m_cPromotion & FIGURE_TYPE_MASK;
    if (type != 0 && type != FIGURE_QUEEN && candidates.size() >= 2) {
        for (size_t i = 1; i < candidates.size(); ++i) {
            TDefenceCandidate& c = candidates[i];
            // An unflagged front is not exchanged for a flagged queen promotion, since that would
            // show a defence which merely allows the threat. The swap changes the caller's list
            // too, so its front and the returned move agree.
            if (c.m_Move.m_cFrom == front.m_Move.m_cFrom && c.m_Move.m_cTo == front.m_Move.m_cTo &&
                (c.m_Move.m_cPromotion & FIGURE_TYPE_MASK) == FIGURE_QUEEN && (!c.m_bOnlyThreatMates || front.m_bOnlyThreatMates)) {
                front.Swap(c);
                break;
            }
        }
    }
    out = TMoveWithText{front.m_Move, front.m_sText};
}

// Looks for exactly one move that avoids the short mates. It gives up at the second escape, and it
// writes the result only when it returns true.
bool TChessboard::FindOnlyReplyAgainstFastMate(TMove& out)
{
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackMoves(*this, moves);
    int escapes = 0;
    TMove escape = EMPTY_MOVE;
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* copy;
        const int8_t made = MakeBlackOnCopy(*this, moves[i], copy);
        if (made == 0)
            continue;
        bool bCaught = false;
        if (made > 0) {
            const uint16_t left = copy->m_shPliesLeft;
            // Each longer test runs only when more plies are left than it needs, cheapest first.
            // With 7 left the first three tests may run and the last does not. A move with result
            // -1 skips them all and counts as an escape.
            bCaught = copy->HasWhiteMateInOne() || (left > 3 && HasWhiteMateInTwoCapped(*copy)) ||
                      (left > 5 && FindMateNearLeaves(copy)) || (left > 7 && FindMateNearLeavesDefence(copy) == RESULT_MATE);
        }
        if (bCaught)
            continue;
        if (++escapes > 1)
            return false;
        escape = moves[i];
    }
    if (escapes != 1)
        return false;
    out = escape;
    return true;
}

bool TChessboard::IsKnownMateAfterBlackMove(const TMove& move)
{
    if (!m_pProblem)
        return false;
    TChessboard* copy;
    if (MakeBlackOnCopy(*this, move, copy) < 1)
        return false;
    const uint8_t answer = copy->LookUpTemporaryRegisterUnguarded(copy->m_shPliesLeft);
    // The answer is unsigned here, so negative values appear as 128 to 255: -2 reads as 254 and is
    // rejected, as is 0.
    return answer >= 1 && answer <= 127;
}
