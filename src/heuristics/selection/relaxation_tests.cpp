// The position tests the relaxation step decides some of its steps by: the lone queen against
// shut-in figures, the choice of the extended edge, the edge with the corner's neighbours, and
// the shortening of the blocked-figure list.
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "heuristics/selection/selection.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <cstdlib>
#include <map>

// These tests read the board and the analysis context to decide how a relaxation step goes on. The
// first three are yes-or-no tests, of which the corner test also sets a flag in the context when
// it succeeds. The last two shorten the blocked-figure list in place, and their answer tells the
// step whether the heuristic may stay: on false the caller switches the blocked-figure heuristic
// off. Because both consume what they work on, a repeated call finds nothing more to remove and
// answers false, which keeps the relaxation moving towards its end.
bool TChessboard::IsLoneQueenAgainstShutInFigures()
{
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_QUEENS] != 1 || n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] != 0)
        return false;
    if (CanWhitePromoteSafely() || BlackKingEdgeDistance(*this) != 0 || !m_pAnalysisContext)
        return false;
    const int black = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
    return black == m_pAnalysisContext->m_Control.m_cBlockableBlackFigures;
}

// Asked when the edge heuristic is dropped with the king at most one field from the edge and the
// material not yet judged. Either of two independent rules can say yes: the first wants few men
// and a strong White, the second counts the room around the king.
bool TChessboard::ShouldUseExtEdgeHeuristic()
{
    const uint8_t* n = m_cFigureCounts;
    uint8_t figures = 0, pawns = 0, whiteFigures = 0, whitePawns = 0;
    CountFiguresAndPawns(figures, pawns, whiteFigures, whitePawns);
    const int men = figures + pawns;
    const int heavy = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS];
    if ((men <= 12 || whiteFigures + whitePawns <= 5) && CountWhiteFiguresNearBlackKing(3) < 3) {
        if (heavy != 0 || CanWhitePromoteSafely()) {
            int blackNeighbours = 0;
            for (uint8_t s : KING_NEIGHBOURS[BlackKingField()])
                blackNeighbours += (m_cFields[s] & FIGURE_BLACK) != 0;
            // One of these signs is enough.
            if (WhiteMaterial(*this) > BlackMaterial(*this) || n[COUNT_BLACK_QUEENS] == 0 || BlackKingFlightsKingLifted(*this) < 2 ||
                CountFreeFieldsTwoFromBlackKing() < 4 || blackNeighbours > 1)
                return true;
        }
    }
    // The box rule: a few minor figures with the king near an edge leave it much room.
    if (whiteFigures > 3 || heavy != 0)
        return false;
    int free = 0;
    for (int f = m_cBlackKingFile - 3; f <= m_cBlackKingFile + 3; ++f)
        for (int r = m_cBlackKingRank - 3; r <= m_cBlackKingRank + 3; ++r) {
            if (!IsOnBoard(f, r))
                continue;
            const uint8_t code = m_cFields[FieldOf(f, r)];
            // Fields of other black men are no room for the king, but its own field counts when
            // White does not attack it.
            if ((code & FIGURE_BLACK) && code != BLACK_KING)
                continue;
            free += !IsFieldAttackedByWhite(f, r);
        }
    const bool bFileEdge = m_cBlackKingFile == 0 || m_cBlackKingFile == 7;
    const bool bRankEdge = m_cBlackKingRank == 0 || m_cBlackKingRank == 7;
    // The box is cut off by the board, so the thresholds differ: a king in the corner has 16
    // fields in its box and needs 7 free, one elsewhere on an edge has 20 to 28 and needs 9.
    if (bFileEdge && bRankEdge)
        return free >= 7;
    if (bFileEdge || bRankEdge)
        return free >= 9;
    return false;
}

// All three fields diagonally around the corner's 3x3 block must be closed to set the flag. On
// false nothing has changed, and the caller keeps the extended edge without the corner fields.
bool TChessboard::TrySetEdgeInclCorner()
{
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    if (kf == 3 || kf == 4 || kr == 3 || !m_pAnalysisContext)
        return false;
    const bool lo = kf < 3, low = kr < 3;
    // A king on b2 (file 1, rank 1) gives d3, c4 and d4. The ranks stay within 2 to 5, so the
    // field below, s - 8, is on the board.
    const uint8_t fields[3] = {FieldOf(lo ? 3 : 4, low ? 2 : 5), FieldOf(lo ? 2 : 5, low ? 3 : 4), FieldOf(lo ? 3 : 4, low ? 3 : 4)};
    for (uint8_t s : fields) {
        const int f = FileOf(s), r = RankOf(s);
        // A black pawn held by a white pawn below it (either blocked or not), with no capture on
        // either side.
        bool bPass = IsBlackPawnFigure(m_cFields[s]) && IsWhitePawnFigure(m_cFields[s - 8]);
        for (int df : {-1, 1}) {
            if (!bPass || !IsOnBoard(f + df, r))
                continue;
            // A white man diagonally below could be taken by the black pawn, and a black man
            // beside it by the white pawn; either would open the file.
            bPass = !(m_cFields[FieldOf(f + df, r - 1)] & FIGURE_WHITE) && !(m_cFields[FieldOf(f + df, r)] & FIGURE_BLACK);
        }
        if (!bPass && !CanWhitePawnCaptureOnField(static_cast<int8_t>(f), static_cast<int8_t>(r)))
            return false;
    }
    m_pAnalysisContext->m_Heuristics.m_bEdgeInclCorner = 1;
    return true;
}

// True means that something was removed and something is left.
bool TChessboard::ReleaseBlockedFigures()
{
    if (!m_pAnalysisContext)
        return false;
    TAnalysisContext& c = *m_pAnalysisContext;
    if (c.m_Control.m_ReleasedBlockedFigures.m_cCount == 0 || c.m_Heuristics.m_cBlockedFigureCount == 0)
        return false;
    bool bRemoved = false;
    for (int i = 0; i < c.m_Control.m_ReleasedBlockedFigures.m_cCount; ++i) {
        const uint8_t field = c.m_Control.m_ReleasedBlockedFigures.m_cFields[i];
        // Taken afresh for each released field, since the count shrinks with every removal.
        const int n = std::min<int>(c.m_Heuristics.m_cBlockedFigureCount, 8);
        for (int j = 0; j < n; ++j) {
            if (c.m_Heuristics.m_cBlockedFigureFields[j] != field)
                continue;
            if (!bRemoved)
                c.m_Control.m_cBlockedFigureCountBeforeRelease = c.m_Heuristics.m_cBlockedFigureCount;
            // The removed entry moves behind the new end, and both arrays swap alike so that each
            // field keeps its key field. Releasing 10 from {10, 20, 30} leaves {30, 20} with count
            // 2.
            std::swap(c.m_Heuristics.m_cBlockedFigureFields[j], c.m_Heuristics.m_cBlockedFigureFields[n - 1]);
            std::swap(c.m_Heuristics.m_cBlockedFigureKeyFields[j], c.m_Heuristics.m_cBlockedFigureKeyFields[n - 1]);
            c.m_Heuristics.m_cBlockedFigureCount = static_cast<uint8_t>(n - 1);
            bRemoved = true;
            break;
        }
    }
    c.m_Control.m_ReleasedBlockedFigures.Clear();
    return bRemoved && c.m_Heuristics.m_cBlockedFigureCount > 0;
}

// Works only on a list with a black queen and at least one minor figure, so the queen always
// remains in it.
bool TChessboard::DropBlockedBishopsAndKnights()
{
    if (!m_pAnalysisContext)
        return false;
    TAnalysisContext& c = *m_pAnalysisContext;
    if (c.m_Heuristics.m_cBlockedFigureCount < 2 || (m_pProblem && m_pProblem->m_bSolvingFromPosition))
        return false;
    std::map<uint8_t, uint8_t> kept; // field -> its root field, ascending by field
    int minors = 0;
    bool bQueen = false;
    const int n = std::min<int>(c.m_Heuristics.m_cBlockedFigureCount, 8);
    for (int i = 0; i < n; ++i) {
        const uint8_t field = c.m_Heuristics.m_cBlockedFigureFields[i];
        const uint8_t code = field < 64 ? m_cFields[field] : 0;
        if (code == BLACK_BISHOP || code == BLACK_KNIGHT) {
            ++minors;
            continue;
        }
        kept.emplace(field, c.m_Heuristics.m_cBlockedFigureKeyFields[i]);
        bQueen |= code == BLACK_QUEEN;
    }
    // Nothing has been written up to here, so a refusal leaves the lists as they were.
    if (!bQueen || minors == 0)
        return false;
    c.m_Control.m_cBlockedFigureCountBeforeRelease = c.m_Heuristics.m_cBlockedFigureCount;
    // All eight slots are emptied first, so that no old entry survives behind the shorter list.
    // Fields 59 (queen), 58 (bishop) and 56 (rook) become 56, 59 with count 2.
    for (int i = 0; i < 8; ++i) {
        c.m_Heuristics.m_cBlockedFigureFields[i] = NO_FIELD;
        c.m_Heuristics.m_cBlockedFigureKeyFields[i] = NO_FIELD;
        m_cBlockedFigures[i] = NO_FIELD;
    }
    uint8_t count = 0;
    for (const auto& [field, rootField] : kept) {
        c.m_Heuristics.m_cBlockedFigureFields[count] = field;
        c.m_Heuristics.m_cBlockedFigureKeyFields[count] = rootField;
        m_cBlockedFigures[count] = field;
        ++count;
    }
    c.m_Heuristics.m_cBlockedFigureCount = count;
    c.m_Control.m_cBlockedMinorFigureCount = 0;
    return true;
}
