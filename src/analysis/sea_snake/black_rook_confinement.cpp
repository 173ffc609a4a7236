// Black rook confinement for the sea-snake pendulum search: may the rook stand on a field
// without being won, does it get out along its lines, and does Black hold a field against the
// White figures that may take on it.
#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

constexpr int LINE_STEPS[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}}; // left, right, down, up

} // namespace

// Tells whether the figure now on figureFile, figureRank could stand on the given field without
// being lost. White attackers listed in T are discounted; if none remain, the field is open to it.
// Otherwise the cheapest remaining attacker and Black's cover decide.
bool TChessboard::CanBlackFigureStandOnField(int8_t file, int8_t rank, int8_t figureFile, int8_t figureRank,
                                             const TSmallFieldSet& T) const
{
    uint8_t white[64];
    const uint8_t whiteCount = ListWhiteAttackersOfFieldWithXRays(file, rank, white);
    if (whiteCount == 0)
        return true;
    int cheapest = -1;
    for (uint8_t i = 0; i < whiteCount; ++i) {
        if (white[i] >= 64 || T.Contains(white[i]))
            continue;
        if (cheapest < 0 || FigureValue(m_cFields[white[i]]) < FigureValue(m_cFields[cheapest]))
            cheapest = white[i];
    }
    if (cheapest < 0)
        return true;
    const int field = FieldOf(file, rank);
    // Against a pawn the field is given up unless that pawn is the sole attacker and the black
    // king is next to the field. whiteCount is the full list here, figures in T included.
    if (IsWhitePawnFigure(m_cFields[cheapest]) &&
        (whiteCount > 1 || KingDistance(field, BlackKingField()) > 1))
        return false;
    uint8_t black[64];
    const uint8_t blackCount = ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(file, rank, black);
    if (blackCount == 0)
        return false;
    // A sole defender that is the moving figure itself is no cover, since it would be the one
    // standing there. The mask strips the flags above the field number. Two or more defenders
    // suffice without comparing exchanges.
    if (blackCount == 1)
        return (black[0] & 0x3F) != FieldOf(figureFile, figureRank);
    return true;
}

// Walks the four lines from the start field, which may be a neighbour of the rook's real field,
// figure. In that case the walk back ends at once, because the board still has the rook standing
// there.
bool TChessboard::HasBlackRookLineEscape(int8_t file, int8_t rank, int8_t figureFile, int8_t figureRank,
                                         TSmallFieldSet& E)
{
    const int figure = FieldOf(figureFile, figureRank);
    for (const auto& step : LINE_STEPS) {
        for (int f = file + step[0], r = rank + step[1]; IsOnBoard(f, r); f += step[0], r += step[1]) {
            const int field = FieldOf(f, r);
            const uint8_t code = m_cFields[field];
            if (code & FIGURE_BLACK)
                break;
            // Empty fields next to the rook are stepped over, not treated as a block;
            // IsBlackRookShutIn examines those neighbours itself.
            if (code == 0 && KingDistance(field, figure) <= 1)
                continue;
            // Reaching a White figure that moves in straight lines counts as getting out, since
            // the rook can take it.
            if ((code & FIGURE_WHITE) && (code & FIGURE_ROOK) && code != WHITE_KING)
                return true;
            uint8_t bSingle = 0;
            if (TestWhitePawnCaptureBetween(static_cast<int8_t>(f), static_cast<int8_t>(r), figureFile, figureRank,
                                            bSingle, E))
                return true;
            // Tested only after the field was judged: the rook may take the figure here but cannot
            // pass it.
            if (code & FIGURE_WHITE)
                break;
        }
    }
    return false;
}

// True when the rook finds no way out along its lines, by a capture next to it, or along the lines
// of a neighbour field it could stand on. S gains the rook's field and the standable neighbours,
// and keeps them on false as well.
bool TChessboard::IsBlackRookShutIn(int8_t file, int8_t rank, TSmallFieldSet& S, TSmallFieldSet& T, TSmallFieldSet& E,
                                    TSmallFieldSet& U)
{
    S.Add(FieldOf(file, rank));
    if (HasBlackRookLineEscape(file, rank, file, rank, E))
        return false;
    constexpr int NEIGHBOURS[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& step : NEIGHBOURS) {
        const int f = file + step[0], r = rank + step[1];
        if (!IsOnBoard(f, r))
            continue;
        const uint8_t n = FieldOf(f, r);
        const uint8_t code = m_cFields[n];
        if (code & FIGURE_WHITE) {
            // If Black holds the field, the rook can take there and stay, which is a way out. T
            // serves as the punishers, and E receives the White figure that prevents it.
            if (DoesBlackHoldField(static_cast<int8_t>(f), static_cast<int8_t>(r), T, E, U))
                return false;
        } else if (code == 0) {
            if (CanBlackFigureStandOnField(static_cast<int8_t>(f), static_cast<int8_t>(r), file, rank, T)) {
                S.Add(n);
                if (HasBlackRookLineEscape(static_cast<int8_t>(f), static_cast<int8_t>(r), file, rank, E))
                    return false;
            }
        }
    }
    return true;
}

// Spreads out from the rook over fields it could stand on, and returns false as soon as they give
// it too much room. S gains each such field on the way, also when the result is false.
bool TChessboard::IsBlackRookConfined(int8_t file, int8_t rank, TSmallFieldSet& S, const TSmallFieldSet& T)
{
    const int ownSafe = CanBlackFigureStandOnField(file, rank, file, rank, T) ? 1 : 0;
    TFieldSet work;
    work.Add(FieldOf(file, rank));
    TSmallFieldSet walkedFiles, walkedRanks, safeFiles, safeRanks;
    // The list grows while it is walked, so the count is read anew each time. It ends because each
    // of the 8 files and 8 ranks is walked at most once.
    for (int i = 0; i < work.m_cCount; ++i) {
        const int x = work.m_cFields[i];
        // bFile: walk the file (down, then up); else the rank (left, then right).
        for (bool bFile : {true, false}) {
            // These sets hold line numbers 0 to 7, not fields.
            TSmallFieldSet& walked = bFile ? walkedFiles : walkedRanks;
            TSmallFieldSet& safeLines = bFile ? safeFiles : safeRanks;
            const uint8_t line = static_cast<uint8_t>(bFile ? FileOf(x) : RankOf(x));
            if (walked.Contains(line))
                continue;
            walked.Add(line);
            int safeCount = 0;
            for (int sense : {-1, 1}) {
                const int sf = bFile ? 0 : sense, sr = bFile ? sense : 0;
                for (int f = FileOf(x) + sf, r = RankOf(x) + sr; IsOnBoard(f, r); f += sf, r += sr) {
                    const uint8_t y = FieldOf(f, r);
                    const uint8_t code = m_cFields[y];
                    if (code & FIGURE_BLACK)
                        break;
                    if (CanBlackFigureStandOnField(static_cast<int8_t>(f), static_cast<int8_t>(r), file, rank, T)) {
                        S.Add(y);
                        work.Add(y);
                        safeLines.Add(line);
                        ++safeCount;
                        // A standable field on a second file, or on a second rank, is too much
                        // room, and so are more than two on one line counting the rook's own. With
                        // the own field standable, two others give 1 + 2 = 3 and fail; without it,
                        // three are needed.
                        if (safeLines.m_cCount >= 2 || ownSafe + safeCount > 2)
                            return false;
                    }
                    if (code & FIGURE_WHITE)
                        break;
                }
            }
        }
    }
    return true;
}

// True only for a pin that takes something from the black figure. The White figure must move along
// the shared line, the fields between must be empty, and the first figure beyond must be the black
// king. Example: rook on 4, black bishop on 28, king on 60, with 12, 20, 36, 44 and 52 empty,
// gives true.
bool TChessboard::DoesWhiteFigurePinBlackFigure(int8_t blackFile, int8_t blackRank, int8_t whiteFile,
                                                int8_t whiteRank) const
{
    const int df = blackFile - whiteFile, dr = blackRank - whiteRank;
    if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && std::abs(df) != std::abs(dr)))
        return false;
    const bool diagonal = df != 0 && dr != 0;
    const uint8_t white = m_cFields[FieldOf(whiteFile, whiteRank)];
    if (!(white & FIGURE_WHITE) || !(white & (diagonal ? FIGURE_BISHOP : FIGURE_ROOK)) || white == WHITE_KING)
        return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = whiteFile + sf, r = whiteRank + sr; f != blackFile || r != blackRank; f += sf, r += sr)
        if (m_cFields[FieldOf(f, r)] != 0)
            return false;
    int f = blackFile + sf, r = blackRank + sr;
    while (IsOnBoard(f, r) && m_cFields[FieldOf(f, r)] == 0) {
        f += sf;
        r += sr;
    }
    if (!IsOnBoard(f, r) || m_cFields[FieldOf(f, r)] != BLACK_KING)
        return false;
    const uint8_t black = m_cFields[FieldOf(blackFile, blackRank)];
    // A figure that moves along the pinning line can still slide on it or take the pinner, so it
    // does not count as pinned.
    if ((black & FIGURE_TYPE_MASK) != FIGURE_PAWN)
        return !(black & (diagonal ? FIGURE_BISHOP : FIGURE_ROOK));
    // A pawn: right above the White figure it can take it.
    if (dr == 1 && std::abs(df) == 1)
        return false;
    // Black pawns capture towards lower ranks, hence the rank below.
    auto canTake = [&](int tf) {
        const int tr = blackRank - 1;
        return IsOnBoard(tf, tr) && (m_cFields[FieldOf(tf, tr)] & FIGURE_WHITE);
    };
    const bool bCanTake = canTake(blackFile - 1) || canTake(blackFile + 1);
    // A pin along the file leaves the advance legal, so it only matters when the pawn has a
    // capture to lose. On a rank or diagonal it forbids the advance too.
    if (df == 0)
        return bCanTake;
    const bool bCanAdvance = !(black & FIGURE_BLOCKED) && blackRank > 0 && m_cFields[FieldOf(blackFile, blackRank - 1)] == 0;
    return bCanAdvance || bCanTake;
}

// Tells whether both fields beside a White rook or bishop, at right angles to its line to the
// target, are closed. Figures with any other code, and a rook not in line with the target, give
// false.
bool TChessboard::IsWhiteLineFigureFlankHeld(int8_t file, int8_t rank, int8_t targetFile, int8_t targetRank) const
{
    // A White figure closes a field; a black one does so only if Black covers it and this line
    // figure does not pin it. An empty field is open.
    auto held = [&](int f, int r) {
        const uint8_t code = m_cFields[FieldOf(f, r)];
        if (code & FIGURE_WHITE)
            return true;
        return (code & FIGURE_BLACK) && IsFieldAttackedByBlack(f, r) &&
               !DoesWhiteFigurePinBlackFigure(static_cast<int8_t>(f), static_cast<int8_t>(r), file, rank);
    };
    // The edge of the board closes a side just as a held field does.
    auto heldOrOff = [&](int f, int r) { return !IsOnBoard(f, r) || held(f, r); };
    const uint8_t code = m_cFields[FieldOf(file, rank)];
    if (code == WHITE_ROOK) {
        if (rank == targetRank) {
            // Across the rank: a White figure just above settles it.
            if (IsOnBoard(file, rank + 1)) {
                const uint8_t upper = m_cFields[FieldOf(file, rank + 1)];
                if (upper & FIGURE_WHITE)
                    return true;
                // On the top rank this block is skipped and the field below decides alone.
                if (upper == 0 || !held(file, rank + 1))
                    return false;
            }
            return heldOrOff(file, rank - 1);
        }
        if (file == targetFile)
            return heldOrOff(file - 1, rank) && heldOrOff(file + 1, rank);
        return false;
    }
    if (code == WHITE_BISHOP) {
        const int df = targetFile - file, dr = targetRank - rank;
        const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        // The step towards the target turned by 90 degrees both ways. For a bishop on file 2, rank
        // 2 aiming at file 5, rank 5 the flanks are (1, 3) and (3, 1).
        const int a[2][2] = {{file - sr, rank + sf}, {file + sr, rank - sf}};
        for (const auto& n : a)
            if (!heldOrOff(n[0], n[1]))
                return false;
        return true;
    }
    return false;
}

// Black holds the field with two free attackers, or when no White figure other than the king can
// take there freely. The first White figure that can is put in freeAttackers, and the search stops
// there.
bool TChessboard::DoesBlackHoldField(int8_t file, int8_t rank, const TSmallFieldSet& punishers,
                                     TSmallFieldSet& freeAttackers, const TSmallFieldSet& fixedFigures) const
{
    uint8_t black[64];
    const uint8_t blackCount = ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(file, rank, black);
    if (blackCount >= 2) {
        int free = 0;
        // Only black figures in neither set are free to take back; the mask drops the pin flags
        // first.
        for (uint8_t i = 0; i < blackCount; ++i) {
            const uint8_t f = black[i] & 0x3F;
            free += !punishers.Contains(f) && !fixedFigures.Contains(f);
        }
        if (free >= 2)
            return true;
    }
    uint8_t white[64];
    const uint8_t whiteCount = ListWhiteAttackersWithPinFlags(file, rank, white);
    for (uint8_t i = 0; i < whiteCount; ++i) {
        const uint8_t f = white[i] & 0x3F;
        if (m_cFields[f] == WHITE_KING)
            continue;
        // A White figure outside punishers is free to take. One that is listed still counts as
        // free if its flanks are closed.
        if (!punishers.Contains(f) ||
            IsWhiteLineFigureFlankHeld(static_cast<int8_t>(FileOf(f)), static_cast<int8_t>(RankOf(f)), file, rank)) {
            freeAttackers.Add(f);
            return false;
        }
    }
    return true;
}
