// The closing material tests of the cut-off test: endings in which White's material cannot mate
// within the moves left (2) or hardly can (1). They run for every set. Most of them are
// judgements, not proofs, so with no heuristic active (the pass whose "no mate" must hold) a
// "hardly" never cuts, and a "cannot" stands only where the material itself rules a mate out.
#include "board/field_words.h"
#include "heuristics/cut_off_rules.h"
#include "heuristics/probes/probes_internal.h"

#include <algorithm>
#include <cstdlib>

using namespace probes;

namespace {

// A white pawn within K moves of promotion: on the K ranks below the eighth.
bool HasWhitePawnInPromotionZone(const TChessboard& b, int moves)
{
    // The count first: the lone rook's and the bare endings have no pawn to look for.
    if (b.m_cFigureCounts[COUNT_WHITE_PAWNS] == 0)
        return false;
    // The zone's ranks one word each, the seventh first: only those few are read.
    for (int first = 48; first >= std::max(0, 56 - 8 * moves); first -= 8)
        if (WhitePawnBytes(FieldWord(b.m_cFields, first)) != 0)
            return true;
    return false;
}

// No position of this material is a mate: White has no pawn and at most one minor figure
// against the bare black king.
bool IsMateImpossibleByMaterial(const TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    if (n[COUNT_WHITE_PAWNS] || n[COUNT_WHITE_QUEENS] || n[COUNT_WHITE_ROOKS])
        return false;
    if (n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 0)
        return true;
    return n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 1 && n[COUNT_BLACK_PAWNS] == 0 && BlackOfficers(b) == 0;
}

// A lone rook or no figure: with a pawn about to promote no test applies (the others need
// figures, or no pawn); else the distances, then the walks around the black king. The
// distance, the black men near the king and the pawn each let the line go on, so they come in
// the order of their cost and their odds: the distance, then the black men (which most lines
// with black men have near the king, and a bare king never), then the pawns' ranks.
template <bool bLogMoves>
[[gnu::noinline]] int8_t LoneRookTests(TCutOffTest<bLogMoves>& test)
{
    TChessboard& b = test.m_Node;
    const uint8_t* n = b.m_cFigureCounts;
    const int plies = b.m_shPliesLeft;
    const int K = (plies + 1) / 2;
    const int H = plies / 2 + 1;
    // The kings' distance from their files and ranks, which the fields would only be split into.
    const int d = std::max(std::abs(b.m_cWhiteKingFile - b.m_cBlackKingFile), std::abs(b.m_cWhiteKingRank - b.m_cBlackKingRank));
    const int e = BlackKingEdgeDistance(b);
    if (d + 2 * (e - 1) <= K)
        return CUT_OFF_ALLOWED;
    // Black's figure counts are the odd bytes of the first count word.
    static_assert(COUNT_BLACK_QUEENS == 1 && COUNT_BLACK_ROOKS == 3 && COUNT_BLACK_BISHOPS == 5 && COUNT_BLACK_KNIGHTS == 7);
    const bool bBlackMen = (FieldWord(n, 0) & 0xFF00FF00FF00FF00ull) != 0 || n[COUNT_BLACK_PAWNS] != 0;
    if ((bBlackMen && b.HasBlackFigureNearBlackKing(static_cast<uint8_t>(H))) || HasWhitePawnInPromotionZone(b, K))
        return CUT_OFF_ALLOWED;
    // No white pawn: none near the king either.
    if (n[COUNT_WHITE_PAWNS] == 0 || b.CountWhitePawnsNearBlackKing(static_cast<uint8_t>(K + 1)) <= 1) {
        // With no heuristic active only a proof may end the line.
        if (b.m_nSpecialHeuristics != 0 || IsMateImpossibleByMaterial(b))
            return test.Doubtful(-2, CUT_OFF_MATE_IMPOSSIBLE);
    }
    return CUT_OFF_ALLOWED;
}

// Minor figures, or a queen: every other material.
template <bool bLogMoves>
[[gnu::noinline]] int8_t FigureMaterialTests(TCutOffTest<bLogMoves>& test)
{
    TChessboard& b = test.m_Node;
    const int plies = b.m_shPliesLeft;
    // With no heuristic active only a proof may end the line.
    const bool bHeuristic = b.m_nSpecialHeuristics != 0;
    // Each decisive test has its own code for the moves log.
    const auto doubtful = [&](int32_t reason) { return bHeuristic ? test.Doubtful(reason) : CUT_OFF_ALLOWED; };
    const auto impossible = [&](int32_t reason) {
        return bHeuristic || IsMateImpossibleByMaterial(b) ? test.Doubtful(reason, CUT_OFF_MATE_IMPOSSIBLE) : CUT_OFF_ALLOWED;
    };

    const uint8_t* n = b.m_cFigureCounts;
    const int K = (plies + 1) / 2;
    const int H = plies / 2 + 1;
    const int blackKing = b.BlackKingField();
    // Asked by the few tests that need it: most nodes end before them.
    const auto kingsApart = [&]() { return KingDistance(b.WhiteKingField(), blackKing); };
    const int e = BlackKingEdgeDistance(b);
    const int whiteBishops = n[COUNT_WHITE_BISHOPS], whiteKnights = n[COUNT_WHITE_KNIGHTS];
    const int minors = whiteBishops + whiteKnights;
    // Asked only where the figure counts leave it to decide: most nodes never need the walk.
    const auto pawnInZone = [&]() { return HasWhitePawnInPromotionZone(b, K); };
    const auto emptyKingFlights = [&]() {
        return b.CountBlackKingFlightFieldsFrom(b.m_cBlackKingFile, b.m_cBlackKingRank);
    };

    if (n[COUNT_WHITE_ROOKS] == 0 && n[COUNT_WHITE_QUEENS] == 0) {
        // One minor figure.
        if (minors == 1 && plies >= 2) {
            if (n[COUNT_WHITE_PAWNS] == 0 || b.AreWhitePawnsTooFarToPromote()) {
                if ((n[COUNT_BLACK_PAWNS] == 0 || b.CountBlackPawnsNearBlackKing(static_cast<uint8_t>(plies / 2)) == 0) &&
                    (b.m_bWhiteFigureListsValid || b.CountBlackPiecesNextToBlackKing() == 0))
                    return impossible(-3);
                if (e != 0 && emptyKingFlights() > 4)
                    return doubtful(-4);
                const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
                const bool bCorner = (kf == 0 || kf == 7) && (kr == 0 || kr == 7);
                if (BlackOfficers(b) != 0 && !bCorner) {
                    TSmallFieldSet visited;
                    if (!b.AreBlackPiecesWalledIn(visited) && emptyKingFlights() > 2)
                        return doubtful(-5);
                }
            }
        }
        // Minor figures far from the black king.
        if (whiteBishops <= 2 && whiteKnights <= 1 && e >= K && !b.HasBlackFigureNearBlackKing(static_cast<uint8_t>(H)) &&
            b.CountWhitePawnsNearBlackKing(static_cast<uint8_t>(K + 1)) == 0 && !pawnInZone())
            return impossible(-6);
        // Two knights.
        if (whiteBishops == 0 && whiteKnights == 2 && kingsApart() > K + 1 && b.CountWhitePawnsNearBlackKing(static_cast<uint8_t>(K + 1)) == 0 &&
            !pawnInZone() && b.CountBlackFiguresNextToBlackKing() + b.CountBlackPawnsInBlackKingZone() <= 1)
            return impossible(-9);
    }

    if (n[COUNT_WHITE_PAWNS] != 0 || n[COUNT_WHITE_ROOKS] != 0)
        return CUT_OFF_ALLOWED;

    if (n[COUNT_WHITE_QUEENS] == 0) {
        // Bishops and knights only.
        const int blackPawns = n[COUNT_BLACK_PAWNS];
        if (whiteBishops == 1 && whiteKnights == 1 && e >= 1 && b.CountBlackFiguresBesideBlackKing() <= 1 && kingsApart() + e > K)
            return doubtful(-10);
        if (whiteBishops == 2 && whiteKnights == 0 && blackPawns <= 1 && e >= K)
            return doubtful(-11);
        if (minors == 2 && n[COUNT_BLACK_ROOKS] != 0 && e != 0 && blackPawns <= 1 && b.CountBlackFiguresBesideBlackKing() == 0 &&
            b.TestBlackRookNearBlackKing())
            return doubtful(-12);
        return CUT_OFF_ALLOWED;
    }

    // A lone queen against a black queen, the kings apart.
    if (n[COUNT_WHITE_QUEENS] == 1 && minors == 0 && n[COUNT_BLACK_QUEENS] != 0 && kingsApart() >= 4) {
        int q = -1;
        for (int f = 0; f < 64 && q < 0; ++f)
            if (b.m_cFields[f] == BLACK_QUEEN)
                q = f;
        if (q < 0)
            return CUT_OFF_ALLOWED;
        const int flights = emptyKingFlights();
        const int df = FileOf(q) - b.m_cBlackKingFile, dr = RankOf(q) - b.m_cBlackKingRank;
        if (KingDistance(q, blackKing) == 1) {
            if (flights <= 2)
                return CUT_OFF_ALLOWED;
        } else if (flights < 4 || df == 0 || dr == 0 || df == dr || df == -dr) {
            return CUT_OFF_ALLOWED;
        }
        if (b.AreLinesFromFieldControlledByWhite(static_cast<uint8_t>(q)))
            return CUT_OFF_ALLOWED;
        if (!b.IsFieldAttackedByWhite(FileOf(q), RankOf(q)))
            return doubtful(-13);
    }
    return CUT_OFF_ALLOWED;
}

// Minor figures and pawns, no queen or rook (plies left above 0): with a pawn no test past
// the minor figures' own applies, and those need one minor figure with the pawns too far to
// promote, few minor figures with the black king at least K lines off the edge, or two
// knights. Most such nodes meet none of them, and the line goes on. Without a pawn, two
// bishops alone with the king fewer than K lines off the edge meet none either, but the black
// rook's. In line in the tests in full, which it ends for most of their calls.
[[gnu::always_inline]] inline bool IsMinorFigureLineAllowedAtOnce(const TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    if ((closing_material::WhiteFigureCounts(n) & closing_material::QUEENS_AND_ROOKS) != 0)
        return false;
    const int plies = b.m_shPliesLeft;
    const int bishops = n[COUNT_WHITE_BISHOPS], knights = n[COUNT_WHITE_KNIGHTS];
    if (n[COUNT_WHITE_PAWNS] == 0)
        return bishops == 2 && knights == 0 && n[COUNT_BLACK_ROOKS] == 0 && BlackKingEdgeDistance(b) < (plies + 1) / 2;
    if ((bishops <= 2 && knights <= 1 && BlackKingEdgeDistance(b) >= (plies + 1) / 2) || (bishops == 0 && knights == 2))
        return false;
    return bishops + knights != 1 || plies < 2 || !b.AreWhitePawnsTooFarToPromote();
}

} // namespace

template <bool bLogMoves>
template <bool bShortcuts>
int8_t TCutOffTest<bLogMoves>::ClosingMaterialTestsInFull()
{
    const TChessboard& b = m_Node;
    const uint8_t* n = b.m_cFigureCounts;
    if (closing_material::IsLoneRookOrNoFigure(n))
        return LoneRookTests(*this);
    if constexpr (bShortcuts)
        if (IsMinorFigureLineAllowedAtOnce(b))
            return CUT_OFF_ALLOWED;
    return FigureMaterialTests(*this);
}

template int8_t TCutOffTest<false>::ClosingMaterialTestsInFull<true>();
template int8_t TCutOffTest<false>::ClosingMaterialTestsInFull<false>();
template int8_t TCutOffTest<true>::ClosingMaterialTestsInFull<true>();
template int8_t TCutOffTest<true>::ClosingMaterialTestsInFull<false>();
