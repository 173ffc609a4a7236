// The black king's flight fields: listed, counted after a move, the most any Black move leaves,
// whether White can shut the king onto the edge, and whether it can walk two fields away.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"

namespace {

bool IsOpenForBlackKing(const TChessboard& board, int file, int rank)
{
    // Empty fields and white figures both qualify: only black codes have the sign bit.
    return !(board.m_cFields[FieldOf(file, rank)] & FIGURE_BLACK) && !board.IsFieldAttackedByWhite(file, rank);
}

} // namespace

uint8_t TChessboard::ListBlackKingFlightFields() const
{
    uint8_t* out = m_pAnalysisContext ? m_pAnalysisContext->m_Analysis.m_cBlackKingFlightFields : nullptr;
    uint8_t n = 0;
    for (const uint8_t neighbour : KING_NEIGHBOURS[BlackKingField()]) {
        const int f = FileOf(neighbour), r = RankOf(neighbour);
        if (!IsOpenForBlackKing(*this, f, r))
            continue;
        if (out)
            out[n] = FieldOf(f, r);
        ++n;
    }
    return n;
}

uint8_t TChessboard::CountBlackKingFlightsAfterMove(const TMove& move)
{
    if (!HasTrialSlot(*this))
        return 8; // nothing can be tried: the most room
    TChessboard* next = CopyToNextSlot();
    TMove made = move;
    if (IsWhiteToMove()) {
        next->MakeWhiteMove(made);
    } else if (next->MakeBlackMove<false>(made) < 0) {
        return 8;
    }
    TFieldRestore lifted(*next, static_cast<uint8_t>(next->BlackKingField()), 0);
    return next->CountBlackKingFlightFields();
}

uint8_t TChessboard::GetMaxBlackKingFlightsAfterBlackMove()
{
    if (!HasTrialSlot(*this))
        return 9;
    TMove moves[MAX_MOVES];
    uint8_t count = GenerateBlackTrialMoves(*this, moves);
    count = RemoveIllegalBlackMoves(moves, count);
    uint8_t most = 0;
    const int made = TestBlackReplies(*this, moves, count, [&most](TChessboard& next, const TMove&) {
        TFieldRestore lifted(next, static_cast<uint8_t>(next.BlackKingField()), 0);
        const uint8_t n = next.CountBlackKingFlightFields();
        if (n > most)
            most = n;
        return true;
    });
    return made < 0 ? 9 : most;
}

bool TChessboard::CanWhiteConfineBlackKingToEdge()
{
    if (!HasTrialSlot(*this))
        return false;
    return AnyWhiteTrialMove(*this, [](TChessboard& next, const TMove&, uint8_t) {
        bool bConfined = true;
        for (int df = -1; df <= 1 && bConfined; ++df)
            for (int dr = -1; dr <= 1 && bConfined; ++dr) {
                const int f = next.m_cBlackKingFile + df, r = next.m_cBlackKingRank + dr;
                if ((df == 0 && dr == 0) || f < 1 || f > 6 || r < 1 || r > 6)
                    continue;
                bConfined = !IsOpenForBlackKing(next, f, r);
            }
        return bConfined;
    });
}

bool TChessboard::HasBlackKingTwoStepEscape()
{
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank, king = FieldOf(kf, kr);
    TFieldRestore lifted(*this, static_cast<uint8_t>(king), 0);
    for (const uint8_t neighbour : KING_NEIGHBOURS[king]) {
        if (!IsOpenForBlackKing(*this, FileOf(neighbour), RankOf(neighbour)))
            continue;
        // The neighbour's own field is next to the king and so left out with the others.
        for (const uint8_t beyond : KING_NEIGHBOURS[neighbour])
            if (KingDistance(beyond, king) > 1 && IsOpenForBlackKing(*this, FileOf(beyond), RankOf(beyond)))
                return true;
    }
    return false;
}
