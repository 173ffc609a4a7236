// The black figures White may rely on staying hemmed in: the list SH_DONTLETFIGUREUNBLOCK is
// filled from at the start of a pass, with the per-kind counts the selection and the
// FindForcedMate estimate read at the root. Sweep 0 marks the hemmed-in figures, sweeps 1 and 2
// choose the listed ones from the marks.
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"
#include "heuristics/selection/selection.h"

#include <cstring>

namespace {

// Decides which black queens, rooks, bishops and knights cannot get out, and writes at most eight
// of their fields to the caller's array. The sweeps share one TFinderState, and sweep 0 has to
// finish first, because whether a figure is listed depends on the marks and loose counts of the
// others. The list is then widened or trimmed in numbered steps, and at the root the totals go to
// the analysis context for other code to read. The variant for a black move runs the same finder
// on a trial board and keeps just the count.
constexpr int ORTHOGONAL_STEPS[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int DIAGONAL_STEPS[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

bool IsExaminedFigure(uint8_t code)
{
    return code == BLACK_BISHOP || code == BLACK_ROOK || code == BLACK_QUEEN || code == BLACK_KNIGHT;
}

bool IsCornerField(int field) { return field == A1 || field == H1 || field == A8 || field == H8; }

// The black king in a corner and the figure beside it on the king's file or rank.
bool IsNextToCorneredKing(const TChessboard& board, int field)
{
    const int king = board.BlackKingField();
    // With the king on h8, a figure on g8 or h7 qualifies; one on g7 touches the king but shares
    // neither file nor rank.
    return IsCornerField(king) && KingDistance(king, field) == 1 && (FileOf(king) == FileOf(field) || RankOf(king) == RankOf(field));
}

// A white pawn diagonally next to a black bishop closes that diagonal: few black attackers, no
// black pawn that takes it, and White keeps the field.
bool IsHoldingWhitePawn(const TChessboard& board, int f, int r)
{
    uint8_t black[32];
    if (board.ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(f, r, black) > 2)
        return false;
    auto holds = [&](int pf, int pr, uint8_t code) { return IsOnBoard(pf, pr) && board.m_cFields[FieldOf(pf, pr)] == code; };
    // Black pawns capture downwards, so a taker stands one rank higher. From rank index 6 upwards
    // there can be none, as no pawn stands on the last rank.
    if (r < 6 && (holds(f - 1, r + 1, BLACK_PAWN) || holds(f + 1, r + 1, BLACK_PAWN)))
        return false;
    // A white pawn guarding from one rank below settles it without counting the other white
    // attackers.
    if (r > 1 && (holds(f - 1, r - 1, WHITE_PAWN) || holds(f + 1, r - 1, WHITE_PAWN)))
        return true;
    uint8_t white[32];
    const uint8_t n = board.ListWhiteAttackersWithPinFlags(f, r, white);
    if (n >= 2)
        return true;
    // A lone guard counts only while Black does not attack it. The list entries carry pin flags
    // above the six field bits, so 63 masks them off.
    return n == 1 && !board.IsFieldAttackedByBlack(FileOf(white[0] & 63), RankOf(white[0] & 63));
}

// A loose figure is an unmarked one; for rooks, bishops and knights it must also not be frozen by
// the key white figure. Marked and loose figures together can therefore be fewer than all the
// figures.
struct TFinderState {
    uint8_t m_cMarked[64] = {};  // A: the black figure is hemmed in
    uint8_t m_cCanMoveSafely[64]; // B, 0: the loose rook has no move that avoids a mate in one
    TSmallFieldSet m_Covered;    // L2: bishops and knights listed only because a marked figure covers them
    int m_nMobileRooks = 0, m_nLooseRooks = 0, m_nLooseBishops = 0, m_nLooseKnights = 0, m_nLooseQueens = 0;
    int m_nMet = 0;              // n: marked figures met in sweeps 1 and 2
    // Everything starts at 1, so 0 is left only for a loose rook that was tested and failed.
    // Marked, frozen and walled-in rooks keep the 1.
    TFinderState() { std::memset(m_cCanMoveSafely, 1, sizeof m_cCanMoveSafely); }
};

} // namespace

uint8_t TChessboard::FindBlockableBlackFigures(uint8_t out[8], uint8_t bExtend)
{
    // Field 0 is a real field as well, so only the returned count tells which entries are valid.
    for (int i = 0; i < 8; ++i)
        out[i] = 0;
    if (!m_pAnalysisContext)
        return 0;
    TAnalysisContext& context = *m_pAnalysisContext;
    const bool bRoot = m_shPliesLeft == m_shPliesAtRoot;
    if (bRoot)
        context.m_Control.m_bBlockableFiguresFound = 1;
    context.m_Analysis.m_cBlockableFigureCount = 0;

    const uint8_t* n = m_cFigureCounts;
    const int startFigures = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
    const bool bKeyFigure = (m_nSpecialHeuristics & SH_KEYWHITEFIGURE) != 0;
    const int king = BlackKingField();
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    TFinderState s;
    uint8_t count = 0;
    // Has no bound of its own: the loops that call it stop at a count of 8, the size of the array.
    auto append = [&](int t) { out[count++] = static_cast<uint8_t>(t); };

    // Sweep 0: marks and the loose-figure counts.
    for (int t = 0; t < 64; ++t) {
        const uint8_t code = m_cFields[t];
        if (!IsExaminedFigure(code))
            continue;
        const int f = FileOf(t), r = RankOf(t);
        const uint8_t field = static_cast<uint8_t>(t);
        uint8_t counter = 0;
        TSmallFieldSet visited, escape;
        switch (code) {
        case BLACK_QUEEN:
            s.m_cMarked[t] = IsBlackQueenImmobile(static_cast<int8_t>(f), static_cast<int8_t>(r), visited, escape, 1, 1);
            // Second chance for a queen the immobility test lets go: she is marked if no move of
            // hers avoids a mate in one and at most one neighbouring field is open to her.
            if (!s.m_cMarked[t] && !CanBlackPieceMoveAvoidingMateInOne(field) && CountOpenNeighbourFieldsQueenRule(field) <= 1)
                s.m_cMarked[t] = 1;
            s.m_nLooseQueens += !s.m_cMarked[t];
            break;
        case BLACK_ROOK: {
            // Every open neighbour asks the same test of the rook's field: it is asked once.
            bool bOpen = false;
            for (const auto& step : ORTHOGONAL_STEPS) {
                const int nf = f + step[0], nr = r + step[1];
                bOpen |= IsOnBoard(nf, nr) && !(m_cFields[FieldOf(nf, nr)] & FIGURE_BLACK);
            }
            // A neighbour held by a white man counts as open, since the rook could capture there.
            // With no open neighbour the mobility test is not needed.
            const bool bMarked = !bOpen || TestBlackRookMobility(static_cast<int8_t>(f), static_cast<int8_t>(r), counter, escape);
            s.m_cMarked[t] = bMarked;
            if (bMarked || (bKeyFigure && IsBlackFigureFrozenByKeyWhiteFigure(f, r)))
                break;
            ++s.m_nLooseRooks;
            // A walled-in rook is loose but not mobile, so it enters the root's unblocked count
            // without tightening the listing rules that mobile rooks trigger.
            if (IsRookFieldWalledIn(f, r))
                break;
            s.m_cCanMoveSafely[t] = CanBlackPieceMoveAvoidingMateInOne(field);
            s.m_nMobileRooks += s.m_cCanMoveSafely[t];
            break;
        }
        case BLACK_BISHOP: {
            // Neighbours that do not close the diagonal by themselves ask the bishop's test.
            bool bOpen = false;
            for (const auto& step : DIAGONAL_STEPS) {
                const int nf = f + step[0], nr = r + step[1];
                if (!IsOnBoard(nf, nr))
                    continue;
                const uint8_t neighbour = m_cFields[FieldOf(nf, nr)];
                bOpen |= !(neighbour & FIGURE_BLACK) && !(neighbour == WHITE_PAWN && IsHoldingWhitePawn(*this, nf, nr));
            }
            bool bMarked = !bOpen || TestBlackBishopMobility(static_cast<int8_t>(f), static_cast<int8_t>(r), counter, escape, 1);
            if (!bMarked && IsNextToCorneredKing(*this, t)) {
                TFieldSet destinations;
                ListBlackFigureDestinations(destinations, field);
                // King on h8, bishop on g8: if h7 is its one destination it stays beside the king
                // and is marked. If f7 is the one destination, two files away, it is not.
                bMarked = destinations.m_cCount == 1 && KingDistance(destinations.m_cFields[0], king) == 1;
            }
            s.m_cMarked[t] = bMarked;
            if (!bMarked && !(bKeyFigure && IsBlackFigureFrozenByKeyWhiteFigure(f, r)))
                ++s.m_nLooseBishops;
            break;
        }
        case BLACK_KNIGHT: {
            bool bMarked = true;
            for (int i = 0; i < KNIGHT_OFFSETS[t].m_cCount; ++i)
                if (!(m_cFields[t + KNIGHT_OFFSETS[t].m_cOffsets[i]] & FIGURE_BLACK))
                    bMarked = false;
            // Fields 0 to 7 are the first rank and 56 to 63 the last; 8 and 55 lie on the outer
            // files and pass by file anyway.
            const bool bEdge = f == 0 || f == 7 || t <= 8 || t >= 55;
            if (!bMarked && startFigures == 1 && bEdge) {
                int lowestPawn = 64;
                for (int p = 0; p < 64 && lowestPawn == 64; ++p)
                    if (IsBlackPawnFigure(m_cFields[p]))
                        lowestPawn = p;
                // The scan stops at the lowest black pawn, so this asks that none stands on the
                // first two ranks, fields 0 to 15. Without any black pawn the value stays 64 and
                // passes too.
                if (lowestPawn > 15) {
                    bMarked = IsBlackKnightShutIn(f, r, false);
                    // Failing that, one white move that shuts the knight in is enough. A move onto
                    // the knight's field is excluded, as it would capture the knight.
                    if (!bMarked && IsWhiteToMove() && HasTrialSlot(*this))
                        bMarked = AnyWhiteTrialMove(*this, [&](TChessboard& after, const TMove& move, uint8_t) {
                            return move.m_cTo != t && after.IsBlackKnightShutIn(f, r, false);
                        });
                }
            }
            s.m_cMarked[t] = bMarked;
            if (!bMarked && !(bKeyFigure && IsBlackFigureFrozenByKeyWhiteFigure(f, r)))
                ++s.m_nLooseKnights;
            break;
        }
        }
    }

    // Sweeps 1 and 2: the list, from the marks.
    const int white = WhiteMaterial(*this), black = BlackMaterial(*this);
    // Integer division rounds down: with White at 9 the limit is 27 / 2 = 13, so Black needs at
    // least 14.
    const bool bBlackFar = black > white * 3 / 2;
    const int looseMinors = s.m_nLooseBishops + s.m_nLooseKnights;
    bool bThirdSweepRan = false;
    for (int sweep = 1; sweep <= 2; ++sweep) {
        if (sweep == 2) {
            // The second listing sweep runs only if something was marked and the list holds
            // nothing beyond covered minor figures. One listed queen, with no covered figure,
            // gives 1 > 0 and ends it here.
            if (s.m_nMet == 0 || count > s.m_Covered.m_cCount)
                break;
            bThirdSweepRan = true;
        }
        for (int t = 0; t < 64 && count < 8; ++t) {
            const uint8_t code = m_cFields[t];
            if (!IsExaminedFigure(code))
                continue;
            const int f = FileOf(t), r = RankOf(t);
            const bool bMarked = s.m_cMarked[t] != 0;
            if (bMarked) {
                // Only the first sixteen fields are noted, though the count goes on.
                if (s.m_nMet < 16)
                    context.m_Analysis.m_cBlockableFigureFields[s.m_nMet] = static_cast<uint8_t>(t);
                ++s.m_nMet;
            }
            switch (code) {
            case BLACK_QUEEN:
                if (bMarked)
                    append(t);
                break;
            case BLACK_ROOK: {
                // While a black queen is loose, a rook is considered only if a marked figure can
                // reach its field.
                if (s.m_nLooseQueens && !IsFieldReachableFromMarkedFigure(f, r, s.m_cMarked))
                    break;
                if (s.m_nMobileRooks) {
                    const bool bGuardedKing = BlackKingEdgeDistance(*this) == 0 && KingDistance(t, king) == 1 &&
                                              !HasBlackKingFlightFieldFrom(kf, kr);
                    if (looseMinors || bGuardedKing) {
                        // With a mobile rook about, and loose minor figures or a shut-in king
                        // beside this rook, even a marked rook is dropped unless it has a marked
                        // neighbour of equal value.
                        if (!HasMarkedNeighbourOfEqualValue(static_cast<uint8_t>(t), s.m_cMarked))
                            break;
                        TSmallFieldSet& released = context.m_Control.m_ReleasedBlockedFigures;
                        if (released.m_cCount < 23)
                            released.Add(static_cast<uint8_t>(t));
                    }
                }
                // An unmarked rook gets in too if its moves all run into a mate in one and Black
                // is well ahead in material.
                if (bMarked || (!s.m_cCanMoveSafely[t] && bBlackFar))
                    append(t);
                break;
            }
            default: // bishops and knights
                if (!bMarked)
                    break;
                if (sweep == 1) {
                    if (!s.m_nMobileRooks && !s.m_nLooseQueens && (IsFieldReachableFromMarkedFigure(f, r, s.m_cMarked) || looseMinors <= 2)) {
                        append(t);
                        break;
                    }
                    if (IsNextToCorneredKing(*this, t)) {
                        TFieldSet destinations;
                        ListBlackFigureDestinations(destinations, static_cast<uint8_t>(t));
                        // Starts true, so a figure without any destination passes as well.
                        bool bAllNear = true;
                        for (int i = 0; i < destinations.m_cCount; ++i)
                            bAllNear &= KingDistance(destinations.m_cFields[i], king) == 1;
                        if (bAllNear) {
                            append(t);
                            break;
                        }
                    }
                    if (!HasMarkedNeighbourOfEqualValue(static_cast<uint8_t>(t), s.m_cMarked))
                        break;
                    // Notes the figure for step 2, which can take it off again. Without a black
                    // rook or queen it is not noted, and so stays listed.
                    if (n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_QUEENS] > 0)
                        s.m_Covered.Add(static_cast<uint8_t>(t));
                    append(t);
                } else if (!s.m_nLooseQueens && HasBlackKingFlightFieldFrom(kf, kr) && white <= black) {
                    // Sweep 2 has other terms for a marked minor figure: no loose queen, a flight
                    // field for the black king, and White not ahead in material.
                    append(t);
                }
                break;
            }
        }
    }
    context.m_Analysis.m_cBlockableFigureCount = static_cast<uint8_t>(s.m_nMet < 255 ? s.m_nMet : 255);
    if (bThirdSweepRan && count > 0)
        context.m_Heuristics.m_bBlockedFiguresAutoSelected = 1;

    auto isListed = [&](uint8_t field) {
        for (int i = 0; i < count; ++i)
            if (out[i] == field)
                return true;
        return false;
    };
    // 1. A list round the king may take in the figures that do not answer White's blockade.
    bool bAllNextToKing = count >= 1 && count <= 7;
    for (int i = 0; i < count && bAllNextToKing; ++i)
        bAllNextToKing = KingDistance(out[i], king) == 1;
    TMove blockade{};
    // The forcing-line search comes last, so it runs only when the cheaper conditions hold, and it
    // fills in the move made next.
    if (bExtend && bAllNextToKing && IsWhiteToMove() && HasTrialSlot(*this) && FindWhiteForcingLine(blockade)) {
        TChessboard* after = CopyToNextSlot();
        TMove move = blockade;
        if (after->MakeWhiteMove(move)) {
            TMove defence{};
            const uint8_t answer = after->FindOnlyBlackDefence(defence);
            // The figure that makes Black's only defence is kept off the list. If there is no
            // single defence, or the king makes it, v is NO_FIELD and nobody is held back.
            const uint8_t v = answer == 1 && defence.m_cFrom != after->BlackKingField() ? defence.m_cFrom : NO_FIELD;
            for (int t = 0; t < 64 && count < 8; ++t)
                if (IsExaminedFigure(m_cFields[t]) && t != v && !isListed(static_cast<uint8_t>(t)))
                    append(t);
        }
    }
    // 2. Figures listed only for their cover go when no rook or queen is listed to cover them.
    if (s.m_Covered.m_cCount) {
        bool bHeavyListed = false;
        for (int i = 0; i < count; ++i)
            bHeavyListed |= m_cFields[out[i]] == BLACK_ROOK || m_cFields[out[i]] == BLACK_QUEEN;
        if (!bHeavyListed) {
            uint8_t kept = 0;
            // Closes the gaps in place: fields 10 and 20 with 10 covered become 20 alone, and the
            // freed entry goes back to 0.
            for (int i = 0; i < count; ++i)
                if (!s.m_Covered.Contains(out[i]))
                    out[kept++] = out[i];
            for (int i = kept; i < count; ++i)
                out[i] = 0;
            count = kept;
        }
    }
    // 3. The root's counts.
    if (bRoot) {
        const int met = s.m_nMet;
        context.m_Control.m_cBlockableBlackFigures = static_cast<uint8_t>(met < 255 ? met : 255);
        // Total minus loose counts the frozen figures as blocked too: of two rooks, one marked and
        // one frozen, none is loose and both are blocked.
        context.m_Analysis.m_cRootBlockedQueens = static_cast<uint8_t>(n[COUNT_BLACK_QUEENS] - s.m_nLooseQueens);
        context.m_Analysis.m_cRootBlockedRooks = static_cast<uint8_t>(n[COUNT_BLACK_ROOKS] - s.m_nLooseRooks);
        context.m_Analysis.m_cRootBlockedBishops = static_cast<uint8_t>(n[COUNT_BLACK_BISHOPS] - s.m_nLooseBishops);
        context.m_Analysis.m_cRootBlockedKnights = static_cast<uint8_t>(n[COUNT_BLACK_KNIGHTS] - s.m_nLooseKnights);
        uint8_t* unblocked = context.m_Control.m_cUnblockedBlackFigureCounts;
        unblocked[0] = static_cast<uint8_t>(s.m_nLooseQueens);
        unblocked[1] = static_cast<uint8_t>(s.m_nLooseRooks);
        unblocked[2] = static_cast<uint8_t>(s.m_nLooseBishops);
        unblocked[3] = static_cast<uint8_t>(s.m_nLooseKnights);
        // The met count runs over both listing sweeps, so this can go below zero. A loose queen
        // and two marked knights that sweep 1 does not list give 3 - 4 = -1, stored as -1 in the
        // signed field and as 0 in the other.
        const int rest = startFigures - met;
        context.m_Heuristics.m_cRootUnblockedBlackFigureCount = static_cast<int8_t>(rest < -128 ? -128 : rest);
        context.m_Heuristics.m_cUnblockableBlackFigures = static_cast<uint8_t>(rest > 0 ? rest : 0);
        unblocked[4] = context.m_Heuristics.m_cUnblockableBlackFigures;
        context.m_Control.m_cWhiteKnightTestFigures = CountWhiteFiguresPassingKnightTest();
        CollectFurtherBlockedFigures(out, count);
    }
    // 4. Every black figure listed against a strong White: the farthest knight may go.
    if (count > 5 && count == n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS]) {
        bool bAllFigures = true;
        for (int i = 0; i < count; ++i)
            bAllFigures &= IsExaminedFigure(m_cFields[out[i]]);
        const int whiteFigures = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
        // White needs four figures besides king and pawns, and the pass test is asked only once
        // the rest holds.
        if (bAllFigures && whiteFigures >= 4 && !CanBlackFigureMoveAfterWhitePass()) {
            DropFarthestBlockedKnight(out, count);
            for (int i = count; i < 8; ++i)
                out[i] = 0;
        }
    }
    return count;
}

uint8_t TChessboard::FindBlockableBlackFiguresAfterBlackMove(TMove move)
{
    if (!HasTrialSlot(*this) || IsWhiteToMove())
        return 0;
    TChessboard* after = CopyToNextSlot();
    // Turns away an illegal move (0) and also a negative result, so the finder sees only boards
    // whose move was made with a positive answer.
    if (after->MakeBlackMove<false>(move) < 1)
        return 0;
    TAnalysisContext& c = *m_pAnalysisContext;
    // The finder leaves the blocked-figure list alone away from the root; kept all the same.
    const uint8_t savedCount = c.m_Heuristics.m_cBlockedFigureCount;
    uint8_t savedFields[8], savedKeyFields[8];
    std::memcpy(savedFields, c.m_Heuristics.m_cBlockedFigureFields, 8);
    std::memcpy(savedKeyFields, c.m_Heuristics.m_cBlockedFigureKeyFields, 8);
    const uint8_t savedPawns = c.m_Heuristics.m_bBlockedFiguresIncludePawns, savedAtRoot = c.m_Heuristics.m_bBlockedFiguresSetAtRoot;
    const uint16_t savedListPlies = c.m_Heuristics.m_shBlockedListPlies, savedPlies = c.m_Analysis.m_shBlockedFiguresPliesLeft;
    uint8_t scratch[8];
    // The fields go to a scratch array and are dropped. Passing 0 leaves out the widening of step
    // 1.
    const uint8_t count = after->FindBlockableBlackFigures(scratch, 0);
    c.m_Heuristics.m_cBlockedFigureCount = savedCount;
    std::memcpy(c.m_Heuristics.m_cBlockedFigureFields, savedFields, 8);
    std::memcpy(c.m_Heuristics.m_cBlockedFigureKeyFields, savedKeyFields, 8);
    c.m_Heuristics.m_bBlockedFiguresIncludePawns = savedPawns;
    c.m_Heuristics.m_bBlockedFiguresSetAtRoot = savedAtRoot;
    c.m_Heuristics.m_shBlockedListPlies = savedListPlies;
    c.m_Analysis.m_shBlockedFiguresPliesLeft = savedPlies;
    return count;
}
