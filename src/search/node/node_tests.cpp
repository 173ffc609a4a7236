// The attacker's node tests: staged move generation, the edge-first test and run, the
// one-colour probe, the candidate builders of two special heuristics and the move tests of the
// first pass.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"
#include "problems/repetition.h"
#include "search/node/find_mate.h"
#include "search/node/quicker_mate.h"
#include "search/node/search_internal.h"
#include "candidates/candidate_evaluation.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

bool IsEdgeField(int f) { return FileOf(f) == 0 || FileOf(f) == 7 || RankOf(f) == 0 || RankOf(f) == 7; }

} // namespace

// Hands out White's moves one figure per call, in rising field order, writing from the start of
// out each time. With figures on fields 4 and 12 and no moves for the first, a call with cursor 0
// returns the moves from 12 and leaves the cursor at 13. False means that no further stage
// follows, but in check the list still holds moves, so the caller must look at the count too.
bool TChessboard::GetNextWhiteFigureMoves(TMove* out, uint8_t* count, uint8_t* cursor) const
{
    // In check the replies are one stage, added to what the caller counts.
    if (m_cWhiteKingCheck != -1) {
        *count = static_cast<uint8_t>(*count + GenerateWhiteCheckReplies(out));
        return false;
    }
    // Count and cursor move only with a figure that has moves.
    for (uint64_t bits = FieldsOfColourFrom<FIGURE_WHITE>(m_cFields, *cursor); bits; bits &= bits - 1) {
        const uint8_t field = static_cast<uint8_t>(std::countr_zero(bits));
        const uint8_t n = GenerateWhiteFigureMoves(field, out);
        if (n) {
            *count = n;
            *cursor = static_cast<uint8_t>(field + 1);
            return true;
        }
    }
    return false;
}

// Recognises a black king that has just stepped from the interior to the edge and has no flight
// field there, in an ending without queens and rooks. Black must have a single bishop and no
// knight, or neither of them in one-colour play. The cheap tests on the last move and the figure
// counts come first; the board copy is made only when they all pass.
bool TChessboard::IsEdgeHeuristicFirstPromising() const
{
    const TAnalysisContext& c = *m_pAnalysisContext;
    if (!c.m_Control.m_bEnableHeuristicsFallback || !m_pPrevious)
        return false;
    const uint8_t from = m_LastMove.m_cFrom, to = m_LastMove.m_cTo;
    // The range test must come first, as the field is then used as an index.
    if (to >= 64 || m_cFields[to] != BLACK_KING || IsEdgeField(from) || !IsEdgeField(to))
        return false;
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_QUEENS] + n[COUNT_BLACK_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_BLACK_ROOKS] != 0)
        return false;
    const bool bBlackBishop = n[COUNT_BLACK_BISHOPS] == 1 && n[COUNT_BLACK_KNIGHTS] == 0;
    const bool bOneColour = n[COUNT_BLACK_BISHOPS] == 0 && n[COUNT_BLACK_KNIGHTS] == 0 &&
                            (m_nSpecialHeuristics & SH_ONECOLORPLAYPOSSIBLE) && (m_cCaptures & CAPTURES_ONE_COLOUR_MODE) != 0;
    if (!bBlackBishop && !bOneColour)
        return false;
    // The white bishop's field is read from the figure list below, so a list that is not valid
    // ends the test here.
    if (n[COUNT_WHITE_BISHOPS] > 1 || !m_bWhiteFigureListsValid)
        return false;
    if (bBlackBishop) {
        const uint8_t* at = std::find(m_cFields, m_cFields + 64, BLACK_BISHOP);
        // The count of exactly one bishop guarantees that the search finds it, so the index stays
        // below 64. The two bishops must stand on different colours to go on.
        const int blackBishop = static_cast<int>(at - m_cFields);
        // Without a white bishop there is no colour to compare with.
        if (n[COUNT_WHITE_BISHOPS] == 0 || FieldColour(blackBishop) == FieldColour(m_cWhiteBishops[0]))
            return false;
    }
    TChessboard probe;
    probe = *this;
    return !probe.HasBlackKingFlightFieldFrom(m_cBlackKingFile, m_cBlackKingRank);
}

// Asks the same question one ply later, on the child after White's move. Here m_LastMove is
// White's and the parent's m_LastMove is Black's, so both boards are needed; the black king must
// still stand where its own move took it.
bool TChessboard::IsEdgeHeuristicFirstPromisingAfterWhiteMove() const
{
    const TChessboard* node = m_pPrevious;
    if (!m_pAnalysisContext->m_Control.m_bEnableHeuristicsFallback || !node || !node->m_pPrevious)
        return false;
    const uint8_t blackTo = node->m_LastMove.m_cTo;
    if (blackTo >= 64 || m_cFields[blackTo] != BLACK_KING || IsEdgeField(node->m_LastMove.m_cFrom))
        return false;
    // The white king walks up to the black king from the first rank over a black pawn.
    const uint8_t whiteTo = m_LastMove.m_cTo;
    // For example, the white king goes from field 1 to field 2 with a black pawn on 10 and the
    // black king on 20: the distance falls from 3 to 2. The parent supplies the distance before
    // the move.
    if (whiteTo < 8 && m_cFields[whiteTo] == WHITE_KING && m_cFields[whiteTo + 8] == BLACK_PAWN &&
        KingDistance(whiteTo, BlackKingField()) == 2 && KingDistance(node->WhiteKingField(), node->BlackKingField()) > 2) {
        TChessboard probe;
        probe = *this;
        if (!probe.HasBlackKingFlightFieldFrom(m_cBlackKingFile, m_cBlackKingRank))
            return true;
    }
    // Otherwise the node test on the child, with Black's last move being the node's.
    TChessboard probe;
    probe = *this;
    // The node test takes m_LastMove for the black king's step, so White's move has to be replaced
    // in the copy.
    probe.m_LastMove = node->m_LastMove;
    return probe.IsEdgeHeuristicFirstPromising();
}

// Searches the node with the edge restriction switched on and leaves bits, key and the strict flag
// as they were. Only a positive result is passed on; everything else becomes 0, because a failure
// under the restriction does not show that there is no mate.
template <bool bLogMoves, int nVariant>
int8_t FindMateWithEdgeHeuristicFirst(TChessboard* node)
{
    TAnalysisContext& c = *node->m_pAnalysisContext;
    const uint32_t savedBits = node->m_nSpecialHeuristics;
    const uint32_t savedKey = node->m_nHeuristicParams;
    const uint8_t savedStrict = c.m_Heuristics.m_bDontLetBlackKingMove;
    node->m_nSpecialHeuristics |= SH_KEEPKINGONTHEEDGE;
    const uint8_t* n = node->m_cFigureCounts;
    TSmallFieldSet zone;
    // Two white minor figures at most, without queen or rook, and at least one attacker of the
    // king's zone add the second bit. It has to be set before the parameters are computed.
    if (n[COUNT_WHITE_QUEENS] == 0 && n[COUNT_WHITE_ROOKS] == 0 && n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] <= 2 &&
        node->CollectWhiteFiguresAttackingBlackKingZone(zone) >= 1)
        node->m_nSpecialHeuristics |= SH_AREKINGSNEAR;
    c.m_Heuristics.m_bDontLetBlackKingMove = 1;
    node->m_nHeuristicParams = node->ComputeHeuristicParams();
    const int8_t r = FindMate<bLogMoves, nVariant>(node, true);
    node->m_nSpecialHeuristics = savedBits;
    node->m_nHeuristicParams = savedKey;
    c.m_Heuristics.m_bDontLetBlackKingMove = savedStrict;
    return r > 0 ? r : 0;
}

// Replaces the one-colour mode by a real black bishop, placed in turn on each empty field of one
// colour, and demands a mate against all of them. The first field without a mate ends the test.
// The node itself is used for the searches and restored on both ways out.
template <bool bLogMoves, int nVariant>
bool FindMateAgainstAddedBlackBishop(TChessboard* node)
{
    const uint8_t mode = node->m_cCaptures & CAPTURES_ONE_COLOUR_MODE;
    const uint16_t p = node->m_shPliesLeft;
    auto restore = [node, mode](const TChessboard& copy) {
        *node = copy;
        // The copy was taken after the mode had been cleared, so the mode bits must be put back by
        // hand and the parameters computed once more.
        node->m_cCaptures = static_cast<uint8_t>((node->m_cCaptures & ~CAPTURES_ONE_COLOUR_MODE) | mode);
        node->m_nHeuristicParams = node->ComputeHeuristicParams();
    };
    node->m_cCaptures &= static_cast<uint8_t>(~CAPTURES_ONE_COLOUR_MODE);
    node->m_nHeuristicParams = node->ComputeHeuristicParams();
    TChessboard copy;
    copy = *node;
    const int modeBit = mode & 1;
    for (int i = 0; i < 32; ++i) {
        *node = copy;
        const int rank = i / 4;
        // Shifting the file by one on alternate ranks keeps to one field colour. Mode 1 gives 0,
        // 2, 4, 6, then 9, 11, 13, 15; mode 2 gives 1, 3, 5, 7, then 8, 10, 12, 14.
        const int c = (rank & 1) ? modeBit : 1 - modeBit;
        const uint8_t f = static_cast<uint8_t>(8 * rank + 2 * (i % 4) + c);
        node->m_LastMove.m_cFrom = node->m_LastMove.m_cTo = f;
        if (node->m_cFields[f] != 0)
            continue;
        node->m_cFields[f] = BLACK_BISHOP;
        ++node->m_cFigureCounts[COUNT_BLACK_BISHOPS];
        auto quickerMate = [node] {
            if constexpr (nVariant == 0)
                return LookForQuickerMateBounded(node);
            else
                return LookForQuickerMateAdaptive<nVariant>(node);
        };
        // The quicker-mate test comes first and needs at least three plies; FindMate runs only if
        // it is left out or fails.
        const bool bMated = (p >= 3 && !(node->m_nSpecialHeuristics & SH_ZUGZWANGTRIANGLES) && quickerMate()) ||
                            FindMate<bLogMoves, nVariant>(node, true) > 0;
        if (!bMated) {
            restore(copy);
            return false;
        }
    }
    restore(copy);
    return true;
}

template int8_t FindMateWithEdgeHeuristicFirst<false, 0>(TChessboard*);
template int8_t FindMateWithEdgeHeuristicFirst<true, 0>(TChessboard*);
template int8_t FindMateWithEdgeHeuristicFirst<false, 1>(TChessboard*);
template int8_t FindMateWithEdgeHeuristicFirst<true, 1>(TChessboard*);
template int8_t FindMateWithEdgeHeuristicFirst<false, 2>(TChessboard*);
template int8_t FindMateWithEdgeHeuristicFirst<true, 2>(TChessboard*);
template bool FindMateAgainstAddedBlackBishop<false, 0>(TChessboard*);
template bool FindMateAgainstAddedBlackBishop<true, 0>(TChessboard*);
template bool FindMateAgainstAddedBlackBishop<false, 1>(TChessboard*);
template bool FindMateAgainstAddedBlackBishop<true, 1>(TChessboard*);
template bool FindMateAgainstAddedBlackBishop<false, 2>(TChessboard*);
template bool FindMateAgainstAddedBlackBishop<true, 2>(TChessboard*);

// Puts preferred moves in front of the list if this position can generate them and they are not
// listed yet; a move already listed keeps its place. Each goes to the front, so the order turns
// round: A and B before X give B, A, X. The list must have room for MAX_MOVES entries.
uint8_t TChessboard::PrependPreferredSecondMoves(TMove* list, uint8_t count, const std::vector<TMove>& moves) const
{
    if (moves.empty())
        return count;
    TMove generated[MAX_MOVES];
    const uint8_t generatedCount = GenerateAllWhiteMoves(generated);
    for (const TMove& move : moves) {
        if (std::any_of(list, list + count, [&](const TMove& m) { return AreMovesEqual(m, move); }))
            continue;
        if (count >= MAX_MOVES ||
            std::none_of(generated, generated + generatedCount, [&](const TMove& m) { return AreMovesEqual(m, move); }))
            continue;
        std::memmove(list + 1, list, sizeof(TMove) * count);
        list[0] = move;
        ++count;
    }
    return count;
}

// Keeps the White moves after which each legal Black reply lands on the field that Black's last
// moved figure came from. That figure may simply go back, while another figure arriving there must
// run into a quick mate. One reply that breaks this drops the White move. The output needs room
// for all generated moves.
uint8_t TChessboard::CollectKeyFigureWaitingMoves(TMove* out) const
{
    TMove whiteMoves[MAX_MOVES];
    const uint8_t whiteCount = GenerateAllWhiteMoves(whiteMoves);
    uint8_t kept = 0;
    for (uint8_t w = 0; w < whiteCount; ++w) {
        TChessboard* child = CopyToNextSlot();
        // The move is made from a copy, and the entry as generated is what goes into the output.
        TMove white = whiteMoves[w];
        if (!child->MakeWhiteMove(white))
            continue;
        TMove replies[MAX_MOVES];
        int replyCount = 0;
        if (child->m_cBlackKingCheck != -1) {
            replyCount = child->GenerateBlackCheckReplies(replies);
        } else {
            for (uint8_t f = 0; f < 64; ++f)
                if (child->m_cFields[f] & FIGURE_BLACK)
                    replyCount += child->GenerateBlackFigureMoves(f, replies + replyCount);
        }
        const bool bDropped = TestBlackReplies(*child, replies, static_cast<uint8_t>(replyCount), [&](TChessboard& after, const TMove& reply) {
            if (reply.m_cFrom == m_LastMove.m_cTo && reply.m_cTo == m_LastMove.m_cFrom) {
                // Going back must not repeat a position from within the solution: with 9 solving
                // plies an earlier ply of 7 drops the move, while 0 or 11 lets it stand.
                const uint16_t earlier = after.GetRepetitionPly();
                return !(earlier != 0 && earlier <= m_pProblem->m_shSolvePlies);
            }
            if (reply.m_cTo != m_LastMove.m_cFrom || after.m_shPliesLeft <= 1)
                return false;
            // Under the sea snake a quick mate counts, otherwise a mate in one.
            return (m_nSpecialHeuristics & SH_SEASNAKE) ? !after.HasBlackFigureMoveAvoidingQuickMate()
                                                        : !after.HasBlackFigureMoveAvoidingMateInOne();
        }) < 0;
        if (!bDropped)
            out[kept++] = whiteMoves[w];
    }
    return kept;
}
