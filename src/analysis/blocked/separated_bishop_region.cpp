// Position tests of the special-heuristic selection: the region of a black bishop walled in by
// blocked black pawns, and a single movable black heavy figure beside a boxed king.
#include "board/chessboard.h"

namespace {

} // namespace

// Walks the diagonals depth first and gives up at the first gap in the wall. The sets keep what
// was gathered until then, so they mean something only after a true result. `path` needs 32
// entries, and the first call starts at depth 0.
bool TChessboard::CollectSeparatedBishopRegion(uint8_t file, uint8_t rank, uint8_t* path, int8_t depth, TSmallFieldSet& pawns,
                                               TFieldSet& region)
{
    // One path entry per level; the walk over one colour's 32 fields cannot go deeper.
    if (depth < 0 || depth >= 32)
        return false;
    const uint8_t f = FieldOf(file, rank);
    path[depth] = f;
    if (!region.Contains(f))
        region.Add(f);
    for (int df : {-1, 1})
        for (int dr : {-1, 1}) {
            const int nf = file + df, nr = rank + dr;
            if (!IsOnBoard(nf, nr))
                continue;
            const uint8_t n = FieldOf(nf, nr);
            bool bOnPath = false;
            // Just the current path is barred. A field may be entered again by another route,
            // which is why both sets are checked before adding.
            for (int i = 0; i <= depth && !bOnPath; ++i)
                bOnPath = path[i] == n;
            if (bOnPath)
                continue;
            const uint8_t code = m_cFields[n];
            if (!code) {
                // The fields beside an empty region field must be empty as well; they have the
                // other colour, so the bishop itself could never clear them.
                for (const auto& step : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
                    const int of = nf + step.first, orank = nr + step.second;
                    if (IsOnBoard(of, orank) && m_cFields[FieldOf(of, orank)])
                        return false;
                }
                if (!CollectSeparatedBishopRegion(static_cast<uint8_t>(nf), static_cast<uint8_t>(nr), path, static_cast<int8_t>(depth + 1), pawns, region))
                    return false;
            } else if (code == BLACK_PAWN && nr > 0 && m_cFields[FieldOf(nf, nr - 1)] == WHITE_PAWN) {
                // A black pawn on d5 stopped by a White pawn on d4 is a wall if c4 and e4 hold no
                // White figure it could take and c5 and e5 hold no black figure.
                for (int side : {-1, 1}) {
                    if (!IsOnBoard(nf + side, nr))
                        continue;
                    if (m_cFields[FieldOf(nf + side, nr - 1)] & FIGURE_WHITE)
                        return false;
                    if (m_cFields[FieldOf(nf + side, nr)] & FIGURE_BLACK)
                        return false;
                }
                if (!pawns.Contains(n))
                    pawns.Add(n);
            } else {
                return false;
            }
        }
    return true;
}

bool TChessboard::IsOnlyMovableBlackFigureHeavyWithKingBoxed()
{
    TSmallFieldSet movable;
    const uint8_t n = ListMovableBlackPiecesAfterWhitePass(&movable);
    // The count is tested before the first entry is read, and the flight test runs last, once a
    // single heavy figure is known.
    return n == 1 && movable.m_cCount == 1 && (m_cFields[movable.m_cFields[0]] & 0x88) == 0x88 &&
           !HasBlackKingFlightFieldFrom(m_cBlackKingFile, m_cBlackKingRank);
}
