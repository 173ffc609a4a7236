// Small board tests and scoring steps of the reply filters.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/field_sets.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"

#include <algorithm>
#include <cstdlib>

// Scores fields and answers yes-or-no questions about one position. The plain tests read fields
// and king coordinates, or lift a figure through TFieldRestore, which puts it back on return. The
// mate tests work as a chain: HasWhiteMoveWithoutMateThreat tries White moves on the next position
// slot and asks CanBlackMateInTwo there, which takes one slot more, swaps the colours and runs
// White's own search. They check for a free slot first and give a fixed answer when there is none.
uint8_t TChessboard::GetBlackKingDistanceScore(int file, int rank) const
{
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    if (rank > kr)
        return static_cast<uint8_t>((rank - kr) * 12);
    if (file == kf)
        return rank == kr ? 255 : 0;
    const int df = std::abs(kf - file);
    if (kr >= 6 && df == 1)
        return 0;
    // Here the field is on another file and not above the king, so its rank no longer counts. With
    // the king on file 4, rank 3 and the field on file 2, df is 2 and the score is 2 + max(2, 4) =
    // 6.
    return static_cast<uint8_t>(df + std::max(df, std::abs(kr - 7)));
}

bool TChessboard::DoAllMovesStartFromSameField(const TMove* list, uint8_t count) const
{
    if (!count || list[0].m_cValue == MOVE_DROPPED || m_cFields[list[0].m_cFrom & 63] == BLACK_PAWN)
        return false;
    // The scan ends at the first dropped move, so what stands behind it has no say; a single live
    // move counts as the same field.
    for (uint8_t i = 1; i < count && list[i].m_cValue != MOVE_DROPPED; ++i)
        if (list[i].m_cFrom != list[0].m_cFrom)
            return false;
    return true;
}

void TChessboard::AdjustWhiteKingMoveScoresAtEdge(TMove* list, int count) const
{
    static constexpr uint8_t PENALTY[3] = {18, 9, 5};
    if (count <= 0 || count > MAX_MOVES)
        return;
    const uint8_t from = list[0].m_cFrom;
    const int kf = m_cWhiteKingFile, kr = m_cWhiteKingRank;
    bool bLowered = false;
    auto lower = [&](bool (*concerns)(int, int, int, int), uint8_t penalty) {
        for (int i = 0; i < count; ++i) {
            TMove& m = list[i];
            if (m.m_cValue == MOVE_DROPPED || m.m_cFrom != from || !concerns(FileOf(m.m_cTo), RankOf(m.m_cTo), kf, kr))
                continue;
            // Held at the first place: a wrapped value would sort last, or read as dropped (127).
            const int lowered = std::max(static_cast<int8_t>(m.m_cValue) - penalty, -128);
            m.m_cValue = static_cast<uint8_t>(static_cast<int8_t>(lowered));
            bLowered = true;
        }
    };
    for (int i = 0; i < 3; ++i) {
        // A king i files from a side edge has its steps along the rank lowered, one i ranks from
        // the top or bottom its steps along the file. On file 0, rank 2, sideways steps lose 18
        // and steps up or down lose 5.
        if (kf == i || kf == 7 - i)
            lower([](int f, int r, int kfile, int krank) { return r == krank && std::abs(f - kfile) == 1; }, PENALTY[i]);
        if (kr == i || kr == 7 - i)
            lower([](int f, int r, int kfile, int krank) { return f == kfile && std::abs(r - krank) == 1; }, PENALTY[i]);
    }
    // Reached for a king on the four central fields, or when the list held none of the steps
    // judged above; each straight step then loses 4.
    if (!bLowered)
        lower([](int f, int r, int kfile, int krank) { return (f == kfile || r == krank) && std::max(std::abs(f - kfile), std::abs(r - krank)) == 1; }, 4);
    if (bLowered)
        SortMovesByValue(list, count);
}

bool TChessboard::CanBlackKingWalkToOpenField(uint8_t steps, int file, int rank)
{
    if (steps == 0)
        return false;
    for (const uint8_t neighbour : KING_NEIGHBOURS[FieldOf(file, rank)]) {
        const int f = FileOf(neighbour), r = RankOf(neighbour);
        if (IsFieldAttackedByWhite(f, r))
            continue;
        // Only file and rank advance, the board is not changed; the last step must reach a field
        // with at least four flight fields.
        if (steps == 1 ? CountBlackKingFlightFieldsFrom(f, r) > 3 : CanBlackKingWalkToOpenField(static_cast<uint8_t>(steps - 1), f, r))
            return true;
    }
    return false;
}

bool TChessboard::IsLowFileZoneObstructed(int file, int ranks) const
{
    for (int f = std::max(file - 1, 0); f <= std::min(file + 1, 7); ++f)
        for (int r = 0; r < ranks && r < 8; ++r) {
            const uint8_t code = m_cFields[FieldOf(f, r)];
            if (code == WHITE_KING || code == WHITE_PAWN || code == BLACK_PAWN)
                return true;
        }
    return false;
}

uint8_t TChessboard::CountLowFieldsNearBlackKing(const TSmallFieldSet& set) const
{
    uint8_t n = 0;
    for (int i = 0; i < set.m_cCount && i < 23; ++i) {
        const int f = set.m_cFields[i];
        n += f >= 8 && f <= 16 && KingDistance(f - 8, BlackKingField()) <= 2;
    }
    return n;
}

bool TChessboard::HasUncoveredFieldNextToWhiteKing()
{
    // White's own attack test counts the king's adjacency; the cover asked for is that of the
    // other white figures, so the king is lifted and each figure's geometry is asked.
    const uint8_t king = static_cast<uint8_t>(WhiteKingField());
    TFieldRestore lifted(*this, king, 0);
    for (const uint8_t neighbour : KING_NEIGHBOURS[king]) {
        const int f = FileOf(neighbour), r = RankOf(neighbour);
        bool bCovered = false;
        // A figure on the neighbour field does not cover that field itself; the lifted king reads
        // as 0 and is passed over.
        for (int s = 0; s < 64 && !bCovered; ++s)
            bCovered = s != FieldOf(f, r) && (m_cFields[s] & FIGURE_WHITE) && DoesFigureAttackField(FieldOf(f, r), static_cast<uint8_t>(s));
        if (!bCovered)
            return true;
    }
    return false;
}

bool TChessboard::CanBlackMateInTwo()
{
    // The mirrored copy searches with plies 3 below its slot; with fewer plies left here its
    // boards would overwrite this one, so nothing is claimed.
    if (!HasTrialSlot(*this) || m_shPliesLeft < 4)
        return false;
    TChessboard* mirrored = CopyToNextSlot();
    // Turned round, Black's pawns run up the board like White's, so the White search can answer
    // for Black.
    mirrored->SwapColoursAndMirrorRanks();
    mirrored->m_shPliesLeft = 3;
    mirrored->TryRecountAndValidate(true);
    mirrored->m_nSpecialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
    mirrored->m_shState &= static_cast<uint16_t>(~STATE_WRONG_BISHOP);
    mirrored->m_nHeuristicParams = mirrored->ComputeHeuristicParams();
    return mirrored->HasWhiteMateInTwo();
}

bool TChessboard::HasWhiteMoveWithoutMateThreat()
{
    if (!HasTrialSlot(*this))
        return true;
    // CanBlackMateInTwo also says false when it lacks a slot or plies, so such a move counts as
    // free of the threat.
    return AnyWhiteTrialMove(*this, [](TChessboard& next, const TMove&, uint8_t) { return !next.CanBlackMateInTwo(); });
}

bool TChessboard::HasWhiteMoveSafeFromBlackChecks()
{
    if (!HasTrialSlot(*this) || m_shPliesLeft < 2)
        return true;
    return AnyWhiteTrialMove(*this, [](TChessboard& next, const TMove&, uint8_t) {
        TMove replies[MAX_MOVES];
        const uint8_t replyCount = next.GenerateAllBlackMoves(replies);
        return TestBlackReplies(next, replies, replyCount, [](TChessboard& after, const TMove&) {
                   return after.m_cWhiteKingCheck == -1 || after.CanWhiteParryCheck();
               }) >= 0;
    });
}

bool TChessboard::IsBlackPromotionFieldBeyondWhiteKing(uint8_t pawnField)
{
    if (pawnField >= 16 || m_cWhiteKingCheck == -1)
        return false;
    const int file = FileOf(pawnField);
    int t = file;
    // The file number is also the number of its first-rank field. If White stands there the pawn
    // must capture sideways, the lower file first: with white figures on 3 and 4, a pawn on 11
    // takes on 4.
    if (m_cFields[t] & FIGURE_WHITE) {
        if (file > 0 && (m_cFields[t - 1] & FIGURE_WHITE))
            t = t - 1;
        else if (file < 7 && (m_cFields[t + 1] & FIGURE_WHITE))
            t = t + 1;
        else
            return false;
    }
    const int king = WhiteKingField();
    const int dkf = std::abs(FileOf(t) - FileOf(king)), dkr = std::abs(RankOf(t) - RankOf(king));
    if (dkf == 0 || dkr == 0 || dkf == dkr)
        return false;
    if (KingDistance(pawnField, king) == 1 && !IsFieldAttackedByBlack(file, RankOf(pawnField)))
        return false;
    const int last = m_LastMove.m_cTo & 63;
    const int dlf = std::abs(FileOf(last) - FileOf(t)), dlr = std::abs(RankOf(last) - RankOf(t));
    if (dlf != 0 && dlr != 0 && dlf != dlr)
        return false;
    if (KingDistance(last, t) <= 1) {
        // Promoting empties the pawn's field, which may open a line to t, so the cover is asked
        // with the pawn gone.
        TFieldRestore lifted(*this, pawnField, 0);
        if (!IsFieldAttackedByBlack(FileOf(t), RankOf(t)))
            return false;
    }
    if (KingDistance(t, king) > 2)
        return true;
    // A king in line with t was refused above, so this one is a knight's jump away; each step
    // between must be barred by Black.
    TSmallFieldSet between;
    GetKingStepFieldsBetween(static_cast<uint8_t>(king), static_cast<uint8_t>(t), between);
    for (int i = 0; i < between.m_cCount; ++i)
        if (!IsFieldAttackedByBlack(FileOf(between.m_cFields[i]), RankOf(between.m_cFields[i])))
            return false;
    return true;
}
