// The forcing-move appenders of the FindForcedMate search: of White's moves, those that force
// Black's hand at the node's kind. The cheap acceptances come before the threat searches.
#include "analysis/analysis_guards.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/tables.h"
#include "candidates/ffm_tests.h"

namespace {

// The threat test of the kind, or after a capture White can keep the deeper one; after a cheap
// capture while a black queen could be taken instead, only the plain one.
template <uint8_t nKind>
bool PassesForcingThreat(TChessboard& node, TChessboard& after, const TMove& m, uint8_t captured)
{
    const uint8_t* n = node.m_cFigureCounts;
    if (!captured || n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] == 0 || BlackOfficers(node) > 4)
        return PassesThreatTestFFM<nKind>(after);
    if (FigureValue(captured) <= 3 && n[COUNT_BLACK_QUEENS] > 0)
        for (int s = 0; s < 64; ++s)
            if (node.m_cFields[s] == BLACK_QUEEN && node.CanWhiteCaptureOnField(static_cast<uint8_t>(s)))
                return PassesThreatTestFFM<nKind>(after);
    if (after.CanBlackCaptureOnField(FileOf(m.m_cTo), RankOf(m.m_cTo)))
        return PassesThreatTestFFM<nKind>(after);
    return PassesThreatTestFFM<DeeperThreatKindFFM(nKind)>(after);
}

} // namespace

bool IsQuietSqueezeFFM(const TChessboard& node, TChessboard& after, const TMove& move)
{
    if (after.m_shPliesLeft <= 2 || CountMaterialFFM(after, false) >= CountMaterialFFM(after, true))
        return false;
    const uint8_t flights = CountLiftedBlackKingFlights(after);
    const uint8_t captured = node.m_cFields[move.m_cTo];
    const uint8_t type = captured & FIGURE_TYPE_MASK;
    uint8_t allowed = 0;
    if (captured && type >= FIGURE_BISHOP)
        allowed = 1;
    else if (type == FIGURE_PAWN && after.IsFigureSoleGuardAgainstBlackPromotion(move.m_cTo))
        allowed = 1;
    if (flights > allowed || after.FindWhiteFigureEnPrise() != NO_FIELD)
        return false;
    return after.CanBlackMove(true) == (flights > 0);
}

bool TChessboard::CanWhiteCaptureOnField(uint8_t field)
{
    const int file = FileOf(field), rank = RankOf(field);
    bool bKing = false;
    if (KingDistance(WhiteKingField(), field) == 1) {
        TFieldRestore lifted(*this, static_cast<uint8_t>(WhiteKingField()), 0);
        bKing = !IsFieldAttackedByBlack(file, rank);
    }
    if (bKing)
        return true;
    if (m_cWhiteKingCheck != -1 && m_cWhiteKingCheck != field)
        return false;
    uint8_t attacker;
    return FindWhiteAttackerOfField(file, rank, &attacker);
}

template <uint8_t nKind, uint8_t nFlavour, bool bFirstOnly>
uint8_t TChessboard::AppendForcingWhiteMovesFFM(uint8_t count, TMove* list)
{
    static_assert(nKind >= 3 && nKind <= 9 && nFlavour <= 1);
    if (!HasTrialSlot(*this))
        return count;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateWhiteTrialMoves(*this, moves);
    const uint8_t* counts = m_cFigureCounts;
    const bool bHeavy = counts[COUNT_WHITE_ROOKS] + counts[COUNT_WHITE_QUEENS] != 0;
    const bool bFewOfficers = BlackOfficers(*this) <= 4;
    // Kind 3 never takes a capture near the king for itself; kind 4 only with a rook or queen.
    const bool bNearKingCaptures = nKind != 3 && (nKind != 4 || bHeavy) && bFewOfficers;
    const int king = BlackKingField();
    uint8_t total = count;
    for (uint8_t i = 0; i < n; ++i) {
        const TMove& m = moves[i];
        if (ContainsMove(count, list, m))
            continue;
        TChessboard* after = CopyToNextSlot();
        TMove made = m;
        if (!after->MakeWhiteMove(made))
            continue;
        const uint8_t captured = m_cFields[m.m_cTo];
        bool bAccept = after->m_cBlackKingCheck != -1;
        if constexpr (nFlavour == 1)
            bAccept = bAccept || after->HasBlackExactlyOneLegalMove();
        // The capturer is read on the to-field of the child: a pawn that takes and promotes
        // stands there as its new figure and passes.
        if (!bAccept && captured && after->m_cFields[m.m_cTo] != WHITE_PAWN)
            bAccept = after->IsFieldBetweenBlackKingAndWhiteSlider(m.m_cTo);
        if (!bAccept && bNearKingCaptures && captured > 0x83 && KingDistance(m.m_cTo, king) <= 3)
            bAccept = !after->CanBlackCaptureOnField(FileOf(m.m_cTo), RankOf(m.m_cTo)) &&
                      !IsBlackFigureWalledIn(static_cast<int8_t>(FileOf(m.m_cTo)), static_cast<int8_t>(RankOf(m.m_cTo)));
        // Both flavours ask the same threat test: the verifying one differs only by the moves
        // that leave Black a single legal move.
        if (!bAccept)
            bAccept = PassesForcingThreat<nKind>(*this, *after, m, captured);
        if (!bAccept)
            bAccept = IsQuietSqueezeFFM(*this, *after, m);
        if (!bAccept)
            continue;
        list[total++] = m;
        if constexpr (bFirstOnly)
            return total;
    }
    return total;
}

#define VELMORA_FORCING_COPIES(kind)                                                                                   \
    template uint8_t TChessboard::AppendForcingWhiteMovesFFM<kind, 0, false>(uint8_t, TMove*);                         \
    template uint8_t TChessboard::AppendForcingWhiteMovesFFM<kind, 0, true>(uint8_t, TMove*);                          \
    template uint8_t TChessboard::AppendForcingWhiteMovesFFM<kind, 1, false>(uint8_t, TMove*);                         \
    template uint8_t TChessboard::AppendForcingWhiteMovesFFM<kind, 1, true>(uint8_t, TMove*);
VELMORA_FORCING_COPIES(3)
VELMORA_FORCING_COPIES(4)
VELMORA_FORCING_COPIES(5)
VELMORA_FORCING_COPIES(6)
VELMORA_FORCING_COPIES(7)
VELMORA_FORCING_COPIES(8)
VELMORA_FORCING_COPIES(9)
#undef VELMORA_FORCING_COPIES
