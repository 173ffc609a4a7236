// FindMateDefence: the defender's step of the mate search (Black to move).
#include "board/field_words.h"
#include "board/geometry.h"
#include "filters/filter_defences.h"
#include "global_register/global_register.h"
#include "board/special_heuristic_bits.h"
#include "platform/relaxed.h"
#include "problems/chess_problem.h"
#include "search/engine_control.h"
#include "search/node/find_mate.h"
#include "global_register/global_register_use.h"
#include "search/node/level_searches.h"
#include "search/node/quicker_mate.h"
#include "search/node/search_internal.h"
#include "candidates/candidate_evaluation.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <thread>

// Skips the entries right after index that equal reply, then closes up the rest without any
// further equals. With A B B C B D and index 1, k stops at 3, the tail shrinks to C D, count
// becomes 5 and index 2, so a loop that steps index on next reads C. When nothing but repeats
// follows, list, count and index stay as they are.
void DropRepeatedPromotions(TAnalysisContext& c, uint16_t p, const TMove& reply, TMove* list, int& count, int& index)
{
    c.m_Control.m_bPromotionShortcut = 0;
    int k = index + 1;
    while (k < count && IsSameMove(list[k], reply))
        ++k;
    if (k < count) {
        int w = k;
        for (int x = k; x < count; ++x)
            if (!IsSameMove(list[x], reply))
                list[w++] = list[x];
        count = w;
        index = k - 1;
        // The stored count of this ply must match the shortened list. The relaxed store orders no
        // other memory.
        RelaxedStore(c.m_Pass.m_cPlyMoveCount[p], static_cast<uint8_t>(count));
    }
}

// The queen-versus-rook pin at the first Black reply: the white queen alone pins the black
// rook next to the black king on a diagonal.
void RecordQueenVersusRookPin(TChessboard* board)
{
    // Sets m_cZugzwangQueenField when the queen would mate after a black pass; every early return
    // leaves it alone.
    TAnalysisContext& c = *board->m_pAnalysisContext;
    const uint8_t* n = board->m_cFigureCounts;
    const int whiteKing = board->WhiteKingField(), blackKing = board->BlackKingField();
    const uint8_t queen = board->m_LastMove.m_cTo;
    // A field already recorded is kept. The range test on queen has to come before the board is
    // read with it.
    if (KingDistance(whiteKing, blackKing) != 2 || board->m_cBlackKingCheck != -1 ||
        (board->m_nSpecialHeuristics & SH_USEBLOCKBLACKPAWNSLEVEL) || c.m_Control.m_cZugzwangQueenField >= 0 || queen >= 64 ||
        board->m_cFields[queen] != WHITE_QUEEN)
        return;
    // Exactly three diagonal steps leave two fields between queen and king: the rook's and an
    // empty one. With the king on g8 and the queen on d5, both differences are -3, next is f7 and
    // after is e6.
    const int df = FileOf(queen) - FileOf(blackKing), dr = RankOf(queen) - RankOf(blackKing);
    if (std::abs(df) != 3 || std::abs(dr) != 3)
        return;
    // The one white officer allowed is the queen already found on her field. Pawns of either side
    // are not counted here.
    if (n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] != 1 ||
        n[COUNT_BLACK_ROOKS] != 1 || n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] != 0)
        return;
    const int sf = df > 0 ? 1 : -1, sr = dr > 0 ? 1 : -1;
    const int next = FieldOf(FileOf(blackKing) + sf, RankOf(blackKing) + sr);
    const int after = FieldOf(FileOf(blackKing) + 2 * sf, RankOf(blackKing) + 2 * sr);
    uint8_t attacker;
    if (board->m_cFields[next] != BLACK_ROOK || board->m_cFields[after] != 0 ||
        board->FindBlackAttackerOfField(FileOf(queen), RankOf(queen), &attacker))
        return;
    // The pass is played on a copy in the next slot as a king move onto its own field, so the node
    // itself keeps its position and last move.
    TChessboard* passed = board->CopyToNextSlot();
    const uint8_t king = static_cast<uint8_t>(blackKing);
    passed->m_LastMove = TMove{king, king, 0, 0};
    // The decrement comes first because the new number of plies left is the index of the
    // repetition entry being cleared.
    --passed->m_shPliesLeft;
    c.m_Pass.m_shRepetitionPlies[passed->m_shPliesLeft] = 0;
    passed->m_cWhiteKingCheck = -1;
    if (passed->CanWhiteFigureMateWithBlackPassing(queen))
        c.m_Control.m_cZugzwangQueenField = static_cast<int8_t>(queen);
}

// One-colour play: with one bishop each on fields of different colours, White's plan works on
// its bishop's colour alone, so the black bishop is taken off for the rest of the line.
void ReduceToOneColourPlay(TChessboard* copy)
{
    // All tests come before the first write, so a copy that fails one of them is left unchanged.
    const uint8_t* n = copy->m_cFigureCounts;
    if (!(copy->m_nSpecialHeuristics & SH_ONECOLORPLAYPOSSIBLE) || !copy->m_bWhiteFigureListsValid ||
        (copy->m_cCaptures & CAPTURES_ONE_COLOUR_MODE) != 0 || copy->m_shPliesLeft <= 12)
        return;
    if (n[COUNT_WHITE_QUEENS] + n[COUNT_BLACK_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_KNIGHTS] != 0 ||
        n[COUNT_WHITE_BISHOPS] != 1 || n[COUNT_BLACK_BISHOPS] != 1)
        return;
    // Without a black bishop the search ends at index 64, which the range test below turns away
    // before the field is used.
    const uint8_t* at = std::find(copy->m_cFields, copy->m_cFields + 64, BLACK_BISHOP);
    const uint8_t blackBishop = static_cast<uint8_t>(at - copy->m_cFields);
    const uint8_t whiteBishop = copy->m_cWhiteBishops[0];
    if (blackBishop >= 64 || whiteBishop >= 64 || FieldColour(blackBishop) == FieldColour(whiteBishop))
        return;
    const TAnalysisContext& c = *copy->m_pAnalysisContext;
    // A bishop listed among the blocked figures stays on the board, since that heuristic still has
    // to watch it.
    if (copy->m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK)
        for (int i = 0; i < c.m_Heuristics.m_cBlockedFigureCount && i < 8; ++i)
            if (copy->m_cBlockedFigures[i] == blackBishop)
                return;
    if (!copy->HasBlackFigureMoreThanFourMoves(blackBishop))
        return;
    // White's king and knights must stand on the colour of White's bishop; one knight on the other
    // colour is enough to give up the reduction.
    const int colour = FieldColour(whiteBishop);
    if (!copy->IsBlackBishopFitForOneColourPlay(blackBishop) || FieldColour(copy->WhiteKingField()) != colour ||
        !copy->AreWhiteKnightsFitForOneColourPlay() || !copy->ArePawnsFitForOneColourPlay(static_cast<uint8_t>(colour)))
        return;
    if (n[COUNT_WHITE_KNIGHTS] != 0) {
        for (int f = 0; f < 64; ++f)
            if (copy->m_cFields[f] == WHITE_KNIGHT && FieldColour(f) != colour)
                return;
        if (!copy->AreWhiteKnightsCloseToBlackKing())
            return;
    }
    // The old mode is masked out before the new one is set: 1 for colour 1, otherwise 2. The other
    // bits of m_cCaptures survive.
    copy->m_cCaptures = static_cast<uint8_t>((copy->m_cCaptures & ~CAPTURES_ONE_COLOUR_MODE) | (colour == 1 ? 1 : 2));
    copy->m_nHeuristicParams = copy->ComputeHeuristicParams();
    // Field and figure count change together, so that later material tests agree with the board.
    copy->m_cFields[blackBishop] = 0;
    --copy->m_cFigureCounts[COUNT_BLACK_BISHOPS];
}

// Waits while the thread control is 1. Returns true once a stop is asked for, by a control of 2 or
// more or by the engine state, and false when the control is back at 0.
[[gnu::noinline, gnu::cold]] bool IsStoppedWhileSuspended(const TAnalysisContext& c, const TChessProblem& pr)
{
    while (RelaxedLoad(c.m_Control.m_cThreadControl) != 0) {
        if (RelaxedLoad(c.m_Control.m_cThreadControl) >= 2)
            return true;
        // The engine state is polled as well, since a stop may come that way while the control
        // still says suspended. A stop meant for another thread is ignored.
        const TEngineStateView v = TEngineStateView::Read(pr);
        if (v.m_cState >= SCHEDULER_STOP && v.IsForThread(c.m_Pass.m_shThreadNumber))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The frameless values, the context and the set of black fields are passed as zeros or null here;
// the two-ply form below fills them in.
template <bool bLogMoves, int nVariant>
[[gnu::noinline]] int8_t FindMateDefenceAboveTwoPlies(TChessboard* board, TChessboard* replySlot, const TProblemSolvingState* solving)
{
    return DefendNode<bLogMoves, nVariant, false>(board, replySlot, TFramelessLastPlies{0, 0}, solving, nullptr, 0);
}

template <bool bLogMoves, int nVariant>
[[gnu::noinline]] int8_t FindMateDefenceAtTwoPlies(TChessboard* board, TChessboard* replySlot, TFramelessLastPlies frameless)
{
    return DefendNode<bLogMoves, nVariant, true>(board, replySlot, frameless, &board->m_pProblem->Solving(),
                                                 board->m_pAnalysisContext, FieldsOfColour<FIGURE_BLACK>(board->m_cFields));
}

template <bool bLogMoves, int nVariant>
int8_t FindMateDefence(TChessboard* board)
{
    // With two plies left there is one black reply and one white move to come, and this case has
    // its own instance of DefendNode.
    if (board->m_shPliesLeft == 2) {
        const TAnalysisContext& c = *board->m_pAnalysisContext;
        return FindMateDefenceAtTwoPlies<bLogMoves, nVariant>(board, board->NextSlot(),
                                                              FramelessLastPliesOf(c, IsFramelessLastPlyContext<false>(c, true)));
    }
    // The replies share one slot: the one of the node's plies left.
    return FindMateDefenceAboveTwoPlies<bLogMoves, nVariant>(board, board->NextSlot(), &board->m_pProblem->Solving());
}

// A positive result under the edge heuristic stands. Zero or less may come from the restriction
// alone, as it can turn white moves down, so the node is then searched again with the caller's
// settings.
template <bool bLogMoves, int nVariant>
int8_t FindMateDefenceWithEdgeHeuristicFirst(TChessboard* board)
{
    // The two callees take their template arguments in different order: the variant comes first in
    // FindMateDefenceVariant.
    auto defence = [board] {
        if constexpr (nVariant == 0)
            return FindMateDefence<bLogMoves>(board);
        else
            return FindMateDefenceVariant<nVariant, bLogMoves>(board);
    };
    TAnalysisContext& c = *board->m_pAnalysisContext;
    const uint32_t savedBits = board->m_nSpecialHeuristics;
    const uint32_t savedKey = board->m_nHeuristicParams;
    // This flag lives in the analysis context and not on the board, so without the restore below
    // it would stay set for nodes searched later.
    const uint8_t savedStrict = c.m_Heuristics.m_bDontLetBlackKingMove;
    board->m_nSpecialHeuristics |= SH_KEEPKINGONTHEEDGE;
    c.m_Heuristics.m_bDontLetBlackKingMove = 1;
    board->m_nHeuristicParams = board->ComputeHeuristicParams();
    int8_t r = defence();
    // The saved values are put back before the second run. Clearing the bit instead would lose it
    // for a caller that had already set it.
    board->m_nSpecialHeuristics = savedBits;
    board->m_nHeuristicParams = savedKey;
    c.m_Heuristics.m_bDontLetBlackKingMove = savedStrict;
    if (r <= 0)
        r = defence();
    return r;
}

// The templates are defined in this source file, so other sources can link only to instances made
// here. The two ply forms are named for variant 0; FindMateDefence brings in those of variants 1
// and 2 itself.
template int8_t FindMateDefenceAtTwoPlies<false, 0>(TChessboard*, TChessboard*, TFramelessLastPlies);
template int8_t FindMateDefenceAtTwoPlies<true, 0>(TChessboard*, TChessboard*, TFramelessLastPlies);
template int8_t FindMateDefenceAboveTwoPlies<false, 0>(TChessboard*, TChessboard*, const TProblemSolvingState*);
template int8_t FindMateDefenceAboveTwoPlies<true, 0>(TChessboard*, TChessboard*, const TProblemSolvingState*);
template int8_t FindMateDefence<false, 0>(TChessboard*);
template int8_t FindMateDefence<true, 0>(TChessboard*);
template int8_t FindMateDefence<false, 1>(TChessboard*);
template int8_t FindMateDefence<true, 1>(TChessboard*);
template int8_t FindMateDefence<false, 2>(TChessboard*);
template int8_t FindMateDefence<true, 2>(TChessboard*);
template int8_t FindMateDefenceWithEdgeHeuristicFirst<false, 0>(TChessboard*);
template int8_t FindMateDefenceWithEdgeHeuristicFirst<true, 0>(TChessboard*);
template int8_t FindMateDefenceWithEdgeHeuristicFirst<false, 1>(TChessboard*);
template int8_t FindMateDefenceWithEdgeHeuristicFirst<true, 1>(TChessboard*);
template int8_t FindMateDefenceWithEdgeHeuristicFirst<false, 2>(TChessboard*);
template int8_t FindMateDefenceWithEdgeHeuristicFirst<true, 2>(TChessboard*);
