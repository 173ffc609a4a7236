// Small exhaustive searches for a White material gain within a few plies against every Black
// defence, counting captures and promotions by figure value; and White's safe heavy-figure moves
// that cut the black king off from a file. Moves are made on the position stack.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The probes of the family differ in the promotion gain, the value of a pawn taken on the 7th
// rank and the condition of a White success.
enum EMaterialProbe { PROBE_RACE, PROBE_RACE_MOVES, PROBE_GAIN, PROBE_GAIN_PAWN_WEIGHTS };

bool HasBlackOfficers(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] != 0;
}

// What Black's move costs White: the figure taken (a pawn on the 7th rank counting 3 where the
// probe weighs pawns) and a promotion's value less one.
template <int nKind>
int BlackMoveLoss(uint8_t taken, const TMove& move)
{
    // Black's loss is counted from White's side: a positive value is later subtracted from the
    // balance or added to the gain White needs. A capture that also promotes adds both parts.
    int loss = 0;
    if (taken & FIGURE_WHITE) {
        constexpr bool bPawnWeights = nKind == PROBE_RACE || nKind == PROBE_GAIN_PAWN_WEIGHTS;
        loss = bPawnWeights && (taken & FIGURE_TYPE_MASK) == FIGURE_PAWN && RankOf(move.m_cTo) == 6 ? 3 : FigureValue(taken);
    }
    const uint8_t promotion = move.m_cPromotion & FIGURE_TYPE_MASK;
    return promotion ? loss + FigureValue(promotion) - 1 : loss;
}

// With a list (the top level of the move-collecting probe) every successful White first move is
// stored and counted; otherwise the answer is 1 at the first success.
template <int nKind>
uint8_t ProbeMaterial(TChessboard& board, uint8_t plies, int16_t threshold, int16_t balance, TMove* out)
{
    // Odd ply counts are White's and even ones Black's, so a line ends with a White move at ply 1.
    // The recursion never passes 0 down; that test serves callers from outside. The slot test must
    // come before any copy of the position is made.
    if (plies == 0 || !HasTrialSlot(board))
        return 0;
    TMove moves[MAX_MOVES];
    if (plies & 1) {
        uint8_t found = 0;
        const uint8_t n = GenerateWhiteTrialMoves(board, moves);
        for (int i = 0; i < n; ++i) {
            // The taken figure is read from the board before the move, since on the copy the
            // moving figure already stands there.
            const uint8_t taken = board.m_cFields[moves[i].m_cTo];
            TChessboard* after = board.CopyToNextSlot();
            TMove move = moves[i];
            if (!after->MakeWhiteMove(move))
                continue;
            // The kinds that charge 3 for a promotion are the same two that count a pawn lost on
            // the 7th rank as 3 in BlackMoveLoss, so both sides of the balance use one weight for
            // that pawn.
            constexpr int promotionCost = nKind == PROBE_RACE || nKind == PROBE_GAIN_PAWN_WEIGHTS ? 3 : 1;
            const uint8_t promotion = moves[i].m_cPromotion & FIGURE_TYPE_MASK;
            const int gain = ((taken & FIGURE_BLACK) ? FigureValue(taken) : 0) + (promotion ? FigureValue(promotion) - promotionCost : 0);
            const int total = balance + gain;
            bool bSuccess = false;
            if (total >= threshold) {
                // Only the larger of Black's two threats is taken off, not their sum. With a
                // threshold of 3, a total of 5 and threats of 0 and 3, reduced is 2, so the move
                // is no success yet and has to prove itself deeper.
                const int reduced = total - std::max(after->GetMaxBlackPromotionGain(), after->GetMaxValueWinnableByBlack());
                if (reduced >= threshold) {
                    if constexpr (nKind == PROBE_RACE)
                        bSuccess = true;
                    else if constexpr (nKind == PROBE_RACE_MOVES)
                        bSuccess = !HasBlackOfficers(*after) || reduced >= 11;
                    else if constexpr (nKind == PROBE_GAIN)
                        bSuccess = !HasBlackOfficers(*after);
                    else
                        bSuccess = gain > 1;
                }
            }
            if (!bSuccess && plies > 1) {
                // The full total goes down, not the reduced one: the threats were only an
                // estimate, and Black's real replies are subtracted when they are made.
                const auto next = static_cast<int16_t>(total);
                // Once a move has gained more than 1, the remaining plies are searched by the race
                // probe, which asks only that the threshold holds. Until then the search stays
                // with this kind and still waits for such a gain.
                if constexpr (nKind == PROBE_GAIN_PAWN_WEIGHTS)
                    bSuccess = gain > 1 ? after->ProbeMaterialRace(static_cast<uint8_t>(plies - 1), threshold, next)
                                        : after->ProbeMaterialGainWithPawnWeights(static_cast<uint8_t>(plies - 1), threshold, next);
                else
                    bSuccess = ProbeMaterial<nKind>(*after, static_cast<uint8_t>(plies - 1), threshold, next, nullptr) != 0;
            }
            if (!bSuccess)
                continue;
            // Recursive calls pass no list, so below the top level the first success ends the
            // search of a White node.
            if (!out)
                return 1;
            out[found++] = moves[i];
        }
        return found;
    }
    const uint8_t n = GenerateBlackTrialMoves(board, moves);
    bool bMade = false;
    for (int i = 0; i < n; ++i) {
        const uint8_t taken = board.m_cFields[moves[i].m_cTo];
        TChessboard* after = board.CopyToNextSlot();
        TMove move = moves[i];
        const int8_t made = after->MakeBlackMove(move, false);
        // A result of 0 drops the move without counting it as a reply, while a negative one makes
        // the whole node a failure for White.
        if (made == 0)
            continue;
        if (made < 0)
            return 0;
        bMade = true;
        const auto next = static_cast<int16_t>(balance - BlackMoveLoss<nKind>(taken, moves[i]));
        // White must succeed against each reply that was made, so the first failure decides. With
        // a balance of 5 and a loss of 3, the next ply starts from 2.
        if (!ProbeMaterial<nKind>(*after, static_cast<uint8_t>(plies - 1), threshold, next, nullptr))
            return 0;
    }
    // With no reply made, the position counts for White only if the black king is in check: mate
    // succeeds, stalemate does not.
    return bMade || board.m_cBlackKingCheck != -1 ? 1 : 0;
}

} // namespace

bool TChessboard::ProbeMaterialRace(uint8_t plies, int16_t threshold, int16_t balance)
{
    return ProbeMaterial<PROBE_RACE>(*this, plies, threshold, balance, nullptr) != 0;
}

// The list needs room for all of White's moves, as no bound is checked. With an even ply count
// Black moves first, the list stays unwritten and the answer is just 0 or 1.
uint8_t TChessboard::CollectMaterialRaceMoves(uint8_t plies, int16_t threshold, int16_t balance, TMove* out)
{
    return ProbeMaterial<PROBE_RACE_MOVES>(*this, plies, threshold, balance, out);
}

bool TChessboard::ProbeMaterialGain(uint8_t plies, int16_t threshold, int16_t balance)
{
    return ProbeMaterial<PROBE_GAIN>(*this, plies, threshold, balance, nullptr) != 0;
}

bool TChessboard::ProbeMaterialGainWithPawnWeights(uint8_t plies, int16_t threshold, int16_t balance)
{
    return ProbeMaterial<PROBE_GAIN_PAWN_WEIGHTS>(*this, plies, threshold, balance, nullptr) != 0;
}

// After each reply White starts from a balance of 0 and must win back what the reply cost plus 2.
// A reply that takes a figure of value 3 without promoting sets the threshold to 5.
bool TChessboard::DoAllBlackRepliesLoseMaterialRace(uint8_t depth)
{
    if (!HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateBlackTrialMoves(*this, moves);
    bool bMade = false;
    for (int i = 0; i < n; ++i) {
        const uint8_t taken = m_cFields[moves[i].m_cTo];
        TChessboard* after = CopyToNextSlot();
        TMove move = moves[i];
        const int8_t made = after->MakeBlackMove(move, false);
        if (made == 0)
            continue;
        if (made < 0)
            return false;
        bMade = true;
        const auto needed = static_cast<int16_t>(BlackMoveLoss<PROBE_RACE>(taken, moves[i]) + 2);
        // The depth goes to the probe as it is and its parity decides who moves first, so it has
        // to be odd for White to answer the reply. The deeper attempt below adds 2 and so keeps
        // the same side to move.
        if (after->ProbeMaterialGainWithPawnWeights(depth, needed, 0))
            continue;
        // A reply that leaves its figure hanging while it checks or attacks may be won back deeper.
        const bool bDeeper = depth + 4 < after->m_shPliesLeft && after->IsLastMovedFigureHanging() &&
                             (after->m_cWhiteKingCheck != -1 || after->DoesBlackFigureAttackWhiteFigure(moves[i].m_cTo)) &&
                             after->ProbeMaterialGainWithPawnWeights(static_cast<uint8_t>(depth + 2), needed, 0);
        if (!bDeeper)
            return false;
    }
    return bMade || m_cBlackKingCheck != -1;
}

uint8_t TChessboard::ListSafeWhiteMajorMovesTowardBlackKing(uint8_t file, TMove* out)
{
    const int kf = m_cBlackKingFile;
    // If the files are equal or adjacent, no file lies strictly between them and no move could
    // qualify.
    if (std::abs(kf - file) <= 1 || (!m_cFigureCounts[COUNT_WHITE_QUEENS] && !m_cFigureCounts[COUNT_WHITE_ROOKS]))
        return 0;
    uint8_t figures[64];
    int count = 0;
    if (m_bWhiteFigureListsValid) {
        // Each list entry is checked against the board before use, so a stale one is passed over.
        // Both branches put queens before rooks.
        if (m_cFigureCounts[COUNT_WHITE_QUEENS] && m_cWhiteQueen < 64 && m_cFields[m_cWhiteQueen] == WHITE_QUEEN)
            figures[count++] = m_cWhiteQueen;
        const int rooks = std::min<int>(2, m_cFigureCounts[COUNT_WHITE_ROOKS]);
        for (int i = 0; i < rooks; ++i)
            if (m_cWhiteRooks[i] < 64 && m_cFields[m_cWhiteRooks[i]] == WHITE_ROOK)
                figures[count++] = m_cWhiteRooks[i];
    } else {
        for (uint8_t code : {WHITE_QUEEN, WHITE_ROOK})
            for (int s = 0; s < 64; ++s)
                if (m_cFields[s] == code)
                    figures[count++] = static_cast<uint8_t>(s);
    }
    // Both ends are excluded. With file 1 and the king on file 5, only moves to files 2, 3 and 4
    // are kept.
    const int low = std::min<int>(file, kf), high = std::max<int>(file, kf);
    uint8_t written = 0;
    for (int i = 0; i < count; ++i) {
        TMove moves[MAX_MOVES];
        uint8_t n = GenerateWhiteFigureMoves(figures[i], moves);
        n = RemoveIllegalWhiteMoves(moves, n);
        for (int m = 0; m < n; ++m) {
            const int f = FileOf(moves[m].m_cTo);
            if (f <= low || f >= high)
                continue;
            // The figure is lifted from its starting field for this test, as after the move it no
            // longer blocks a black line through that field.
            if (CanBlackCaptureOnFieldWithFigureLifted(f, RankOf(moves[m].m_cTo), figures[i]))
                continue;
            // Three members are copied one by one; the rest of the entry keeps what the caller had
            // there.
            out[written].m_cFrom = moves[m].m_cFrom;
            out[written].m_cTo = moves[m].m_cTo;
            out[written].m_cPromotion = moves[m].m_cPromotion;
            ++written;
        }
    }
    return written;
}
