/*
 * Classifies Black's moves from two sources: the precalculated lengths of the global register and
 * the entries of the problem's temporary register. Both classifiers generate Black's moves, make
 * each on a stack copy of the board and turn the answer for the new position into a defence, a
 * mate length in plies or an unknown. The temporary-register path fills gaps with short mate tests
 * and with two board methods that pair one White move with all Black replies. The last function
 * prepares a private copy of the problem to learn which heuristics its start position gets.
 */
#include "solving/defence_classification.h"

#include "board/analysis_context.h"
#include "board/interface_moves.h"
#include "board/search_results.h"
#include "board/special_heuristic_bits.h"
#include "global_register/global_register.h"
#include "global_register/global_register_use.h"
#include "problems/chess_problem.h"
#include "search/node/quicker_mate.h"
#include "search/passes/solving_pass.h"
#include "solving/black_defences.h"

#include <map>
#include <memory>
#include <vector>

namespace {

// Sums the board's figure counters without looking at the fields; both callers add 2 before they
// compare the sum with a limit on men.
int CountMen(const TChessboard& board)
{
    int men = 0;
    for (uint8_t count : board.m_cFigureCounts)
        men += count;
    return men;
}

// The men on the board, kings included.
int CountFieldMen(const TChessboard& board)
{
    int men = 0;
    for (uint8_t code : board.m_cFields)
        men += code != 0;
    return men;
}

// The mode is a mask of several bits. None or all of them set is a clear state; anything in
// between makes the board ambiguous for the registers.
bool IsOneColourModePartlySet(const TChessboard& board)
{
    const uint8_t mode = board.m_cCaptures & CAPTURES_ONE_COLOUR_MODE;
    return mode != 0 && mode != CAPTURES_ONE_COLOUR_MODE;
}

// A board the temporary-register probes may ask about.
bool QualifiesForRegisterProbe(const TChessboard& board)
{
    return board.m_shPliesAtRoot > 9 && (board.m_shPliesLeft > 2 || RangeLookUpMoves(board) > 0) && !IsAmbiguousForRegisters(board);
}

uint8_t GenerateWhiteMoves(const TChessboard& board, TMove* list)
{
    if (board.m_cWhiteKingCheck != -1)
        return board.GenerateWhiteCheckReplies(list);
    // Another figure is started only while more than 32 slots are free. A queen has at most 27
    // moves, so a single figure cannot overrun the list.
    int count = 0;
    for (uint8_t field = 0; field < 64 && count < MAX_MOVES - 32; ++field)
        if (board.m_cFields[field] & FIGURE_WHITE)
            count += board.GenerateWhiteFigureMoves(field, list + count);
    return static_cast<uint8_t>(count);
}

TMoveWithText WithText(const TChessboard& board, const TMove& move)
{
    return TMoveWithText{move, DefenceMoveText(board, move)};
}

} // namespace

bool IsAmbiguousForRegisters(const TChessboard& board)
{
    return !board.IsUnambiguousForRegister() || IsOneColourModePartlySet(board);
}

// Keeps a running longest mate over Black's moves until a defence replaces it with 0. With bExact
// the list also takes shorter mates that lie beyond the plies left. Example with 5 plies left and
// mates of 7, 9 and 9: the result is 9 and the list holds the second and third move, plus the
// first one with bExact.
int16_t ClassifyDefencesByGlobalRegister(TChessboard& board, TUniqueMoveVector<TMoveWithText>& list, bool bExact)
{
    list.clear();
    // The data outlive the heuristic bit: relaxation drops the bit and keeps the fields.
    const bool bSingleQueenData =
        board.m_pAnalysisContext && static_cast<int8_t>(board.m_pAnalysisContext->m_Heuristics.m_bSingleQueenMateOneRound) >= 0;
    if (CountMen(board) + 2 > 7 && !bSingleQueenData)
        return -1;
    if (!g_pGlobalRegisterContainer)
        return -1;
    TMove moves[MAX_MOVES];
    uint8_t count = GenerateBlackMoves(board, moves);
    count = board.RemoveIllegalBlackMoves(moves, count);
    // No legal move means mate or stalemate, so there is nothing to classify.
    if (count == 0)
        return -1;
    int best = -1;
    int32_t longest = -1; // -1 none; 0 a defence
    bool bDefence = false, bAllKnown = true;
    // Keyed by move index, so moves behind the best one are listed in generation order. A false
    // flag marks a mate that fits into the plies left; such a move gets listed only as the best
    // one.
    std::map<uint8_t, bool> listed;
    const uint16_t left = board.m_shPliesLeft;
    const auto defence = [&](uint8_t i) {
        // Without bExact the first defence drops the losing moves gathered so far. With it they
        // stay, and those flagged as outlasting the plies left are listed behind the defences.
        if (!bExact && !bDefence)
            listed.clear();
        listed[i] = true;
        bDefence = true;
        longest = 0;
        best = i;
    };
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* copy = CopyToStackSlot(board);
        if (!copy)
            return -1;
        // The move is made from a local copy, so moves[i] keeps its generated form for the list.
        TMove made = moves[i];
        const int8_t result = copy->MakeBlackMove<false>(made);
        if (result < 0) {
            defence(i);
            continue;
        }
        if (result == 0)
            continue;
        const TGlobalRegisterUse reg(g_pGlobalRegisterContainer, *copy);
        if (!reg.Get() || !copy->HasNoCastlingOrEnPassantRights()) {
            bAllKnown = false;
            continue;
        }
        const uint16_t length = reg.Get()->IsMateByIndex(*copy);
        if (length == GLOBREG_NO_MATE) {
            defence(i);
        } else if (length == GLOBREG_UNKNOWN) {
            bAllKnown = false;
        } else if (bDefence) {
            // Once a defence is known, mate lengths no longer compete for best place; they matter
            // just for the exact list.
            if (bExact && left < length)
                listed[i] = true;
        } else if (static_cast<int32_t>(length) == longest) {
            listed[i] = left < length;
        } else if (static_cast<int32_t>(length) > longest) {
            if (!bExact)
                listed.clear();
            listed[i] = left < length;
            longest = length;
            best = i;
        } else if (bExact && left < length) {
            listed[i] = true;
        }
    }
    // One defence settles the result even if other moves are unknown. A longest mate counts only
    // when all lengths are known, because an unknown move might hold out longer.
    if (best < 0 || (!bDefence && !bAllKnown))
        return -1;
    list.push_back(WithText(board, moves[best]));
    for (const auto& [i, bFlag] : listed)
        if (bFlag && i != best)
            list.push_back(WithText(board, moves[i]));
    return bDefence ? 0 : static_cast<int16_t>(longest);
}

// Returns the first White move after which all Black replies are known to be mated in time. The
// out move is emptied first, so an empty move tells the caller that nothing was found.
void TChessboard::FindRegisterMatingMove(TMove& out, uint16_t n)
{
    out = EMPTY_MOVE;
    if (n == 0)
        n = m_shPliesLeft;
    if (!QualifiesForRegisterProbe(*this) || n < 3)
        return;
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateWhiteMoves(*this, moves);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* copy = CopyToStackSlot(*this);
        if (!copy)
            return;
        TMove made = moves[i];
        // The comparison with 1 matters, because 255 stands for unknown and would pass as true. As
        // n is at least 3, n - 2 stays above 0 and the callee does not fall back to its default.
        // With n = 5, the replies must be mated within 3 plies.
        if (copy->MakeWhiteMove(made) && copy->AreAllBlackRepliesRegisterMates(static_cast<uint16_t>(n - 2)) == 1) {
            out = moves[i];
            return;
        }
    }
}

// Returns 1 if all legal replies are mated within d plies, 0 as soon as one is not, and 255 if no
// reply refutes but at least one is unknown. An unknown reply does not end the loop, since a later
// one may still give a firm 0.
uint8_t TChessboard::AreAllBlackRepliesRegisterMates(uint16_t d)
{
    if (d == 0)
        d = static_cast<uint16_t>(m_shPliesLeft - 1);
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackMoves(*this, moves);
    bool bKnown = true, bLegal = false;
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* copy = CopyToStackSlot(*this);
        if (!copy)
            return 255;
        TMove made = moves[i];
        const int8_t result = copy->MakeBlackMove<false>(made);
        if (result == 0)
            continue;
        if (result < 0)
            return 0;
        bLegal = true;
        if (m_pProblem && QualifiesForRegisterProbe(*copy)) {
            const uint8_t answer = copy->LookUpTemporaryRegisterUnguarded(d);
            // Answers from 1 to 127 count as a mate. 253 and 254 leave the question open for the
            // tests below, and any other answer refutes.
            if (answer >= 1 && answer <= 127)
                continue;
            if (answer != 253 && answer != 254)
                return 0;
        }
        if (copy->HasWhiteMateInOne())
            continue;
        // The precalculated data worth probing at a search node are asked; without the flag
        // only few men, while a reply filter works on a deep node (it may load them).
        bool bMayLoad = false;
        if (!(copy->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER)) {
            const TAnalysisContext* context = copy->m_pAnalysisContext;
            bMayLoad = CountFieldMen(*copy) <= 6 && context && context->m_Evaluation.m_bInFilterDefences &&
                       context->m_Evaluation.m_pFilterDefencesBoard && context->m_Evaluation.m_pFilterDefencesBoard->m_shPliesLeft >= 16;
            if (!bMayLoad) {
                bKnown = false;
                continue;
            }
        }
        const TGlobalRegisterUse reg(g_pGlobalRegisterContainer, *copy, bMayLoad);
        if (!reg.Get() || !copy->HasNoCastlingOrEnPassantRights()) {
            bKnown = false;
            continue;
        }
        const uint16_t length = reg.Get()->IsMateByIndex(*copy);
        if (length == GLOBREG_UNKNOWN) {
            bKnown = false;
            continue;
        }
        if (length == GLOBREG_NO_MATE || length > d)
            return 0;
    }
    // Without a legal reply, a king in check is mated (1) and a king not in check is stalemated
    // (0).
    if (!bLegal)
        return m_cBlackKingCheck == -1 ? 0 : 1;
    return bKnown ? 1 : 255;
}

// The list is meaningful with results 0 and 1; an undecided exit can leave defences of earlier
// moves in it.
uint8_t ClassifyDefencesByTemporaryRegister(TChessboard& board, TUniqueMoveVector<TMoveWithText>& list, bool bExact)
{
    list.clear();
    if (board.m_shPliesLeft <= 2 || !board.m_pProblem)
        return CLASSIFY_UNDECIDED;
    const TAggregatedTemporaryChessboardRegister& reg = board.m_pProblem->Solving().m_TemporaryRegister;
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackMoves(board, moves);
    std::map<uint16_t, std::vector<uint8_t>> lengths;
    bool bDefenceFound = false;
    // The first pass looks just for defences and lists all it finds. The second runs if there were
    // none; it shortens the mates and groups the moves by length.
    for (int pass = 1; pass <= 2 && !bDefenceFound; ++pass) {
        for (uint8_t i = 0; i < count; ++i) {
            TChessboard* copy = CopyToStackSlot(board);
            if (!copy)
                return CLASSIFY_UNDECIDED;
            TMove made = moves[i];
            const int8_t result = copy->MakeBlackMove<false>(made);
            if (result == 0)
                continue;
            if (result < 0 || IsAmbiguousForRegisters(*copy))
                return CLASSIFY_UNDECIDED;
            const uint16_t left = copy->m_shPliesLeft;
            int n = -1; // open
            bool bDecided = false;
            uint16_t movesMate = 0, movesNoMate = 0;
            if (reg.FindMainTableItem(*copy, movesMate, movesNoMate)) {
                if (movesMate != 0 && movesMate <= left) {
                    n = movesMate;
                    // A stored 3, 5 or 7 is only an upper bound, so shorter mates are tried below.
                    // For 7 the tests for 1, 3 and 5 run in turn, and if all fail n stays 7.
                    bDecided = n != 3 && n != 5 && n != 7;
                } else if (movesNoMate != 0 && movesNoMate >= left) {
                    n = 0;
                    bDecided = true;
                }
            }
            if (!bDecided) {
                if (copy->HasWhiteMateInOne()) {
                    n = 1;
                } else if (n == 3 || HasWhiteMateInTwoCapped(*copy)) {
                    n = 3;
                } else if (n == 5 || FindMateNearLeaves(copy)) {
                    n = 5;
                } else if (n < 0) {
                    TMove mating;
                    copy->FindRegisterMatingMove(mating, 0);
                    if (IsEmptyMove(mating))
                        return CLASSIFY_UNDECIDED;
                    n = left;
                }
            }
            if (pass == 2) {
                // Tightens the bound two plies at a time. From 9 it asks for a mate in 7, then in
                // 5; if the second request fails, n stays 7.
                while (n > 3) {
                    TMove mating;
                    copy->FindRegisterMatingMove(mating, static_cast<uint16_t>(n - 2));
                    if (IsEmptyMove(mating))
                        break;
                    n -= 2;
                }
            }
            if (n == 0) {
                bDefenceFound = true;
                list.PushUnique(WithText(board, moves[i]));
            } else if (n > 0 && pass == 2) {
                lengths[static_cast<uint16_t>(n)].push_back(i);
            }
        }
    }
    if (bDefenceFound)
        return 0;
    if (lengths.empty())
        return CLASSIFY_UNDECIDED;
    std::vector<uint8_t>& longest = lengths.rbegin()->second;
    // The longest moves must really outlast the second-longest group, so each is searched for a
    // mate within e plies and dropped if one is found.
    if (lengths.size() >= 2) {
        const uint16_t d = lengths.rbegin()->first;
        uint16_t e = std::next(lengths.rbegin())->first;
        const int men = CountMen(board) + 2;
        if (e > 13 || (e == 13 && men > 12)) {
            // The search depth is capped. With d = 19, e = 15 and 10 men it searches to 13; with d
            // = 17 and e = 15 it gives up, as it does for any capped case with bExact.
            if (bExact || d == e + 2)
                return CLASSIFY_UNDECIDED;
            e = men <= 12 ? 13 : 11;
        }
        for (size_t k = 0; k < longest.size();) {
            TChessboard* copy = CopyToStackSlot(board);
            TMove made = moves[longest[k]];
            if (!copy || copy->MakeBlackMove<false>(made) != 1) {
                ++k;
                continue;
            }
            // The check must not inherit heuristics that narrow the search.
            copy->m_nSpecialHeuristics = 0;
            copy->m_nHeuristicParams = 0;
            // After an erase the next move slides into slot k, so k advances only when the move
            // stays.
            if (LookForQuickerMateByDepth(copy, e))
                longest.erase(longest.begin() + static_cast<std::ptrdiff_t>(k));
            else
                ++k;
        }
        if (longest.empty())
            return CLASSIFY_UNDECIDED;
    }
    for (uint8_t i : longest)
        list.PushUnique(WithText(board, moves[i]));
    return 1;
}

uint32_t ProbeStartPositionHeuristics(const TChessProblem& problem, TAnalysisContext& context)
{
    try {
        auto copy = std::make_unique<TChessProblem>(problem);
        TChessboard* start = copy->m_pStartChessboard;
        if (!start)
            return 0;
        // The copy must neither print solutions nor open the heuristics dialog.
        copy->m_pfnSolutionsText = nullptr;
        copy->m_pfnHeuristicsDialog = nullptr;
        start->PrepareTask(start->m_shPliesAtRoot, true, nullptr);
        // The root preparation selects the heuristics. A whole pass would hand back what its
        // relaxation left of them (none at all when it looks for every key) and, on a copy with
        // engine-control fields of its own, could not be stopped from the window.
        TUniqueMoveVector<TMove> solutions;
        RunSolvingPass<false>(*start, start->m_shPliesAtRoot, &solutions, {.m_bPrepareOnly = true});
        const uint32_t heuristics = start->m_nSpecialHeuristics;
        // The three key-figure fields belong together, so they are copied as a set, and a field
        // the caller already has is kept.
        if ((heuristics & SH_KEYWHITEFIGURE) && context.m_Heuristics.m_cKeyWhiteFigureField == 0xFF && start->m_pAnalysisContext) {
            context.m_Heuristics.m_cKeyWhiteFigureField = start->m_pAnalysisContext->m_Heuristics.m_cKeyWhiteFigureField;
            context.m_Control.m_cKeyPinnedFigureField = start->m_pAnalysisContext->m_Control.m_cKeyPinnedFigureField;
            context.m_Evaluation.m_cKeyWhiteFigurePinField = start->m_pAnalysisContext->m_Evaluation.m_cKeyWhiteFigurePinField;
        }
        return heuristics;
    } catch (...) {
        return 0;
    }
}
