// Attack tests around single figures, and the tests of how close White's figures come to the
// black king (the cut-off tests of the special heuristics).
#include "analysis/analysis_guards.h"
#include "analysis/figures/slider_box_walks.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace {

// Answers small questions about single figures: what a black figure attacks, whether a capture
// holds, and how near White's figures can come to the black king. Most methods read the board
// bytes directly, some take the figure lists while these are valid and scan all 64 fields
// otherwise. The approach counters all go through CanWhiteFigureApproachBlackKing, which picks the
// rule by figure type. Methods that must see a figure gone change the live board under a restoring
// object, whose scope therefore bounds the change.
constexpr int Sign(int x) { return (x > 0) - (x < 0); }

// Calls hit(target) for every field the black figure on the field attacks; white figures do not
// end a line, black ones do. Stops as soon as hit answers true.
template <typename THit>
bool ForEachBlackAttack(const TChessboard& board, int field, THit hit)
{
    const uint8_t code = board.m_cFields[field];
    const int f = FileOf(field), r = RankOf(field);
    if (IsBlackPawnFigure(code)) {
        for (int df : {-1, 1})
            if (IsOnBoard(f + df, r - 1) && hit(FieldOf(f + df, r - 1)))
                return true;
        return false;
    }
    if (code == BLACK_KNIGHT) {
        // Unequal absolute steps from 1 and 2 leave exactly the eight knight jumps of the sixteen
        // pairs.
        for (int df : {-2, -1, 1, 2})
            for (int dr : {-2, -1, 1, 2})
                if (std::abs(df) != std::abs(dr) && IsOnBoard(f + df, r + dr) && hit(FieldOf(f + df, r + dr)))
                    return true;
        return false;
    }
    for (int d = 0; d < 8; ++d) {
        const bool bDiagonal = IsDiagonalDirection(d);
        if (!(bDiagonal ? (code & 0x84) == 0x84 : (code & 0x88) == 0x88))
            continue;
        int s = field;
        for (int k = 0; k < RAY_LENGTH[field][d]; ++k) {
            s += DIRECTION_OFFSET[d];
            if (board.m_cFields[s] & FIGURE_BLACK)
                break;
            if (hit(s))
                return true;
        }
    }
    return false;
}

// The approach rules of a white figure toward the black king.
bool DiagonalWalkReachesKing(const TChessboard& board, int ff, int fr, int kf, int kr)
{
    // A bishop-like walk needs a step in both directions; on the king's own file or rank one sign
    // is 0 and the walk is refused.
    const int sf = Sign(kf - ff), sr = Sign(kr - fr);
    if (!sf || !sr)
        return false;
    for (int f = ff + sf, r = fr + sr; IsOnBoard(f, r); f += sf, r += sr) {
        // The distance is tested before the occupant, so a figure standing on a field next to the
        // king does not spoil the approach, while one earlier on the diagonal does.
        if (std::abs(f - kf) <= 1 && std::abs(r - kr) <= 1)
            return true;
        if (board.m_cFields[FieldOf(f, r)])
            return false;
    }
    return false;
}

bool QueenApproaches(const TChessboard& board, int ff, int fr, int kf, int kr)
{
    const int dF = std::abs(ff - kf), dR = std::abs(fr - kr);
    if (std::max(dF, dR) <= 2)
        return true;
    if (dF <= 1) {
        // The larger distance is at least 3 here, so the walk starts short of stop and is sure to
        // meet it. Unlike the rook's walk, this one wants the last field before the king's rank
        // empty too: from rank 0 to a king on rank 4 it needs ranks 1, 2 and 3 empty.
        const int step = Sign(kr - fr), stop = kr - step;
        bool bOpen = true;
        for (int r = fr + step; bOpen; r += step) {
            bOpen = !board.m_cFields[FieldOf(ff, r)];
            if (r == stop)
                break;
        }
        if (bOpen)
            return true;
    }
    if (dR <= 1) {
        const int step = Sign(kf - ff), stop = kf - step;
        bool bOpen = true;
        for (int f = ff + step; bOpen; f += step) {
            bOpen = !board.m_cFields[FieldOf(f, fr)];
            if (f == stop)
                break;
        }
        if (bOpen)
            return true;
    }
    // A diagonal step changes both distances by one, so the walk can come within one field only if
    // they differ by at most 2. Distances 4 and 2 become 3 and 1 after one step, then 2 and 0,
    // then 1 and 1; with 5 and 2 no step brings both down to 1.
    return std::abs(dF - dR) <= 2 && DiagonalWalkReachesKing(board, ff, fr, kf, kr);
}

bool RookApproaches(const TChessboard& board, int ff, int fr, int kf, int kr)
{
    const int dF = std::abs(ff - kf), dR = std::abs(fr - kr);
    if (std::max(dF, dR) <= 1)
        return true;
    if (dF < 2) {
        const int step = Sign(kr - fr);
        for (int r = fr + step; r >= 0 && r <= 7; r += step) {
            // Nearness is tested before occupancy, so the field next to the king may hold a
            // figure.
            if (std::abs(r - kr) < 2)
                return true;
            if (board.m_cFields[FieldOf(ff, r)])
                return false;
        }
        return false;
    }
    if (dR < 2) {
        const int step = Sign(kf - ff);
        for (int f = ff + step; f >= 0 && f <= 7; f += step) {
            if (std::abs(f - kf) < 2)
                return true;
            if (board.m_cFields[FieldOf(f, fr)])
                return false;
        }
    }
    return false;
}

} // namespace

// True when a white figure other than king or pawn is attacked. As white figures do not end a
// line, a black rook on a8 finds a knight on a3 even with a white pawn on a5.
bool TChessboard::DoesBlackFigureAttackWhiteFigure(uint8_t field) const
{
    return ForEachBlackAttack(*this, field, [&](int s) {
        const uint8_t code = m_cFields[s];
        return (code & FIGURE_WHITE) && code != WHITE_KING && code != WHITE_PAWN;
    });
}

// Here white pawns and the king count as well, as long as they stand within two fields of the
// black king.
bool TChessboard::DoesBlackFigureAttackWhiteFigureNearBlackKing(uint8_t field) const
{
    const int king = BlackKingField();
    return ForEachBlackAttack(*this, field, [&](int s) { return (m_cFields[s] & FIGURE_WHITE) && KingDistance(s, king) <= 2; });
}

bool TChessboard::CanBlackCaptureOnFieldWithFigureLifted(int file, int rank, uint8_t field)
{
    // Must come before the lift, so that the position with the figure still in place is what gets
    // restored.
    TPositionRestore restore(*this);
    LiftFigure(field);
    const int x = FieldOf(file, rank), king = BlackKingField();
    if (m_cBlackKingCheck < 0 || m_cBlackKingCheck == x) {
        if (KingDistance(king, x) <= 1 && !IsFieldAttackedByWhite(file, rank))
            return true;
        uint8_t attacker;
        return FindBlackAttackerOfField(file, rank, &attacker);
    }
    if (KingDistance(king, x) != 1)
        return true;
    TFieldRestore lifted(*this, static_cast<uint8_t>(king), 0);
    return IsFieldAttackedByWhiteByScan(file, rank);
}

// Sums up the listed fields as one number: u is the best class among captures that win outright, p
// the best among those Black guards. Positive favours the captures, negative says the guarded ones
// outweigh them, 0 means nothing was found.
int8_t TChessboard::EvaluateListedCaptures(uint8_t count, const uint8_t* fields, const uint8_t* flags, uint8_t extra)
{
    static constexpr int8_t CLASS[32] = {0, 5, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 2};
    const uint8_t* n = m_cFigureCounts;
    const bool bNoHeavy = !n[COUNT_WHITE_ROOKS] && !n[COUNT_BLACK_ROOKS] && !n[COUNT_WHITE_QUEENS] && !n[COUNT_BLACK_QUEENS];
    int u = 0, p = 0;
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t s = fields[i];
        // Entries off the board, the field the last move left and fields now empty give nothing to
        // capture.
        if (s >= 64 || s == m_LastMove.m_cFrom || !m_cFields[s])
            continue;
        int c = CLASS[m_cFields[s] & FIGURE_TYPE_MASK];
        // Without rooks and queens on either side, class 2 rises to 3, unless the caller passes a
        // non-zero extra.
        if (c == 2 && bNoHeavy && extra == 0)
            c = 3;
        const int f = FileOf(s), r = RankOf(s);
        if (m_cWhiteKingCheck < 0) {
            // Flag 0 splits by whether Black covers the field. With another flag the capture
            // counts only if a white pawn can make it, or if the black queen stands there and a
            // cheaper attacker exists.
            if (flags[i] == 0) {
                if (!IsFieldAttackedByBlack(f, r))
                    u = std::max(u, c);
                else
                    p = std::max(p, c);
            } else if (CanWhitePawnCaptureOnField(f, r)) {
                u = std::max(u, c);
            } else if (m_cFields[s] == BLACK_QUEEN) {
                uint8_t list[32];
                const uint8_t k = ListWhiteAttackersWithPinFlags(f, r, list);
                // Entries of 64 and above are no plain field numbers and are passed over, which
                // also keeps the board read in range.
                for (uint8_t j = 0; j < k; ++j)
                    if (list[j] < 64 && FigureValue(m_cFields[list[j]]) < 6) {
                        u = std::max(u, 5);
                        break;
                    }
            }
        } else if (KingDistance(s, WhiteKingField()) == 1) {
            TFieldRestore lifted(*this, static_cast<uint8_t>(WhiteKingField()), 0);
            uint8_t attacker;
            if (!FindBlackAttackerOfFieldInclKingWithPinFlag(f, r, &attacker))
                u = std::max(u, c);
        }
    }
    // With u = 3 and p = 3 the result is 3, with u = 3 and p = 4 it is -1, and with u = 0 and p =
    // 4 it is -4.
    if (u > 0 && u >= p)
        return static_cast<int8_t>(u);
    if (u > 0)
        return static_cast<int8_t>(u - p);
    return static_cast<int8_t>(-p);
}

// Both arrays need room for sixteen entries, as each of the two collections can add eight.
uint8_t TChessboard::CollectSlidersUnmaskedByLastMove(uint8_t* fields, uint8_t* flags)
{
    uint8_t count = CollectWhiteSlidersThroughField(m_LastMove.m_cFrom, fields, flags);
    const uint8_t to = m_LastMove.m_cTo;
    // A black pawn that changed files onto a field empty before has captured en passant, so the
    // white pawn one rank higher left the board as well. After d4xe3 the second field is e4. A
    // slider on h4 can then be listed twice, once through d4 and once through e4.
    if (m_pPrevious && to < 56 && IsBlackPawnFigure(m_cFields[to]) && FileOf(to) != FileOf(m_LastMove.m_cFrom) && !m_pPrevious->m_cFields[to])
        count = static_cast<uint8_t>(count + CollectWhiteSlidersThroughField(static_cast<uint8_t>(to + 8), fields + count, flags + count));
    return count;
}

// Looks along file and rank only, and only at the first figure each way; whatever stands behind it
// is not considered.
bool TChessboard::IsUnprotectedWhiteMinorFigureInLine(uint8_t field) const
{
    static constexpr int8_t STEPS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : STEPS)
        for (int f = FileOf(field) + step[0], r = RankOf(field) + step[1]; IsOnBoard(f, r); f += step[0], r += step[1]) {
            const uint8_t code = m_cFields[FieldOf(f, r)];
            if (!code)
                continue;
            if ((code == WHITE_BISHOP || code == WHITE_KNIGHT) && !IsFieldAttackedByWhite(f, r))
                return true;
            break;
        }
    return false;
}

// Counts the fields the slider reaches among the target and its neighbours. The table lists
// straight walks before diagonal ones, so begin and end cut out the part that fits the figure's
// line bits.
uint8_t TChessboard::CountSliderFieldsNextToField(uint8_t target, uint8_t figureField) const
{
    const uint8_t code = m_cFields[figureField];
    const TBoxWalks& walks = BoxWalksToward(target, figureField);
    const int begin = (code & FIGURE_ROOK) ? 0 : walks.m_cStraight;
    const int end = walks.m_cStraight + ((code & FIGURE_BISHOP) ? walks.m_cDiagonal : 0);
    if (begin >= end)
        return 0;
    // Each walk ends at the first occupied field, or at the edge; distinct lines through the
    // figure share no other field, so the walks' counts add up. Only the steps up to the box's
    // far side matter, and those few fields are read one by one.
    int n = 0;
    for (int i = begin; i < end; ++i) {
        const TBoxWalk& walk = walks.m_Walks[i];
        const int d = walk.m_cDirection;
        const int last = std::min<int>(walk.m_cLast, RAY_LENGTH[figureField][d]);
        if (last < walk.m_cFirst)
            continue;
        const int step = DIRECTION_OFFSET[d];
        // Here reach is the number of the last step the slider can make, including a first
        // occupied field. With steps 2 to 4 in the box and a figure on step 3, reach ends at 3 and
        // two fields count; with a figure on step 1 it stays 1 and the sum is 0.
        int reach = 1;
        for (int s = figureField + step; reach < last && !m_cFields[s]; s += step)
            ++reach;
        n += std::max(0, reach - walk.m_cFirst + 1);
    }
    return static_cast<uint8_t>(n);
}

bool TChessboard::DoesUnattackedBlackKnightCoverField(uint8_t field)
{
    const int manhattan = std::abs(FileOf(field) - m_cWhiteKingFile) + std::abs(RankOf(field) - m_cWhiteKingRank);
    if ((manhattan & 1) || manhattan > 6 || (m_cFields[field] & FIGURE_KNIGHT))
        return false;
    for (int s = 0; s < 64; ++s) {
        if (m_cFields[s] != BLACK_KNIGHT)
            continue;
        TMove checks[8];
        if (ListBlackKnightCheckingMoves(FileOf(s), RankOf(s), checks) == 0)
            continue;
        if (std::abs(FileOf(s) - FileOf(field)) * std::abs(RankOf(s) - RankOf(field)) == 2 && !IsFieldAttackedByWhite(FileOf(s), RankOf(s)))
            return true;
    }
    return false;
}

// True when the last move captured within three fields of the black king and Black cannot take
// back.
bool TChessboard::IsLastCaptureNearBlackKingSafe()
{
    const uint8_t t = m_LastMove.m_cTo;
    if (!m_pPrevious || t >= 64 || !m_pPrevious->m_cFields[t])
        return false;
    const int king = BlackKingField();
    if (KingDistance(t, king) > 3)
        return false;
    // A check from elsewhere is not ended by another figure taking on t, so only the king could
    // recapture. It can when it stands next to t and White does not cover t; the king is lifted so
    // that a line running through it counts as cover.
    if (m_cBlackKingCheck >= 0 && m_cBlackKingCheck != t) {
        if (KingDistance(t, king) != 1)
            return true;
        TFieldRestore lifted(*this, static_cast<uint8_t>(king), 0);
        return IsFieldAttackedByWhiteByScan(FileOf(t), RankOf(t));
    }
    if (KingDistance(t, king) <= 1 && !IsFieldAttackedByWhite(FileOf(t), RankOf(t)))
        return false;
    uint8_t attacker;
    return !FindBlackAttackerOfField(FileOf(t), RankOf(t), &attacker);
}

bool TChessboard::IsFindForcedMateKindAbove3() const
{
    return (m_nSpecialHeuristics & SH_FINDFORCEDMATE) && m_pAnalysisContext && m_pAnalysisContext->m_Control.m_cFindForcedMateKind >= 4;
}

// Tests the straight lines only, also for the queen, and lets the figure see through one other: a
// rook on a1 bears on a8 past a single figure on a4, but not past two.
bool TChessboard::DoesWhiteRookOrQueenBearOnField(int file, int rank) const
{
    uint8_t figures[24];
    int n = 0;
    if (m_bWhiteFigureListsValid) {
        for (int i = 0; i < m_cFigureCounts[COUNT_WHITE_ROOKS] && i < 2; ++i)
            figures[n++] = m_cWhiteRooks[i];
        if (m_cFigureCounts[COUNT_WHITE_QUEENS])
            figures[n++] = m_cWhiteQueen;
    } else {
        for (uint8_t code : {WHITE_ROOK, WHITE_QUEEN})
            for (int s = 0; s < 64 && n < 24; ++s)
                if (m_cFields[s] == code)
                    figures[n++] = static_cast<uint8_t>(s);
    }
    for (int i = 0; i < n; ++i) {
        const int h = figures[i];
        // Equal answers mean either the figure's own field or no shared line, and both are passed
        // over. The walk below relies on this, since it ends only on meeting h.
        if (h >= 64 || ((FileOf(h) == file) == (RankOf(h) == rank)))
            continue;
        const int sf = Sign(FileOf(h) - file), sr = Sign(RankOf(h) - rank);
        int between = 0;
        for (int f = file + sf, r = rank + sr; FieldOf(f, r) != h; f += sf, r += sr)
            between += m_cFields[FieldOf(f, r)] != 0;
        if (between <= 1)
            return true;
    }
    return false;
}

uint8_t TChessboard::FindDiagonalNeighbourNextToBlackKing(uint8_t field) const
{
    static constexpr int8_t STEPS[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& step : STEPS) {
        const int f = FileOf(field) + step[0], r = RankOf(field) + step[1];
        if (IsOnBoard(f, r) && KingDistance(FieldOf(f, r), BlackKingField()) == 1)
            return FieldOf(f, r);
    }
    return 0xFF;
}

bool TChessboard::HasBlackFiguresNotJustPromoted() const
{
    const uint8_t* c = m_cFigureCounts;
    const int n = c[COUNT_BLACK_QUEENS] + c[COUNT_BLACK_ROOKS] + c[COUNT_BLACK_BISHOPS] + c[COUNT_BLACK_KNIGHTS];
    if (n == 0)
        return false;
    // Two figures cannot both come from the last move, and at the root the last move is not asked
    // about.
    if (n >= 2 || m_shPliesLeft == m_shPliesAtRoot)
        return true;
    // Black's latest move is on this board when White is to move, otherwise on the previous one.
    // If there is no previous board, the figure counts as an old one.
    const TMove* blackMove = IsWhiteToMove() ? &m_LastMove : (m_pPrevious ? &m_pPrevious->m_LastMove : nullptr);
    return !blackMove || !(blackMove->m_cPromotion & FIGURE_TYPE_MASK);
}

bool TChessboard::CanWhiteQueenMateWithBlackPassing()
{
    for (int s = 0; s < 64; ++s) {
        if (m_cFields[s] != WHITE_QUEEN)
            continue;
        // With Black to move, a queen already giving check is skipped; the value 64 skips every
        // queen.
        if (!IsWhiteToMove() && (m_cBlackKingCheck == s || m_cBlackKingCheck == 64))
            continue;
        if (CanWhiteFigureMateWithBlackPassing(static_cast<uint8_t>(s)))
            return true;
    }
    return false;
}

bool TChessboard::CanWhiteFigureApproachBlackKing(uint8_t field) const
{
    const int ff = FileOf(field), fr = RankOf(field), kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    const int dF = std::abs(ff - kf), dR = std::abs(fr - kr);
    // By the figure's type: callers also ask it of a black figure about to be taken, as if the
    // taker stood there.
    switch (m_cFields[field] & FIGURE_TYPE_MASK) {
    case FIGURE_QUEEN: return QueenApproaches(*this, ff, fr, kf, kr);
    case FIGURE_BISHOP: return std::max(dF, dR) <= 2 || (std::abs(dF - dR) < 3 && DiagonalWalkReachesKing(*this, ff, fr, kf, kr));
    case FIGURE_ROOK: return RookApproaches(*this, ff, fr, kf, kr);
    // Within three files and ranks, this excludes only the corner offset of 3 and 3, whose sum is
    // 6.
    case FIGURE_KNIGHT: return std::max(dF, dR) <= 3 && dF + dR < 6;
    default: return false;
    }
}

// With valid lists the result is 0 or 1; the scan returns how many queens qualify, so only zero
// against non-zero means the same on both paths.
uint8_t TChessboard::IsWhiteQueenNearBlackKing() const
{
    if (m_bWhiteFigureListsValid)
        return m_cFigureCounts[COUNT_WHITE_QUEENS] && m_cWhiteQueen < 64 && CanWhiteFigureApproachBlackKing(m_cWhiteQueen) ? 1 : 0;
    uint8_t n = 0;
    for (int s = 0; s < 64; ++s)
        n += m_cFields[s] == WHITE_QUEEN && CanWhiteFigureApproachBlackKing(static_cast<uint8_t>(s));
    return n;
}

uint8_t TChessboard::CountWhiteHeavyFiguresApproachingBlackKing() const
{
    uint8_t n = 0;
    for (uint8_t code : {WHITE_QUEEN, WHITE_ROOK})
        for (int s = 0; s < 64; ++s)
            n += m_cFields[s] == code && CanWhiteFigureApproachBlackKing(static_cast<uint8_t>(s));
    return n;
}

uint8_t TChessboard::CountWhiteMinorFiguresApproachingBlackKing() const
{
    uint8_t n = 0;
    for (uint8_t code : {WHITE_BISHOP, WHITE_KNIGHT})
        for (int s = 0; s < 64; ++s)
            n += m_cFields[s] == code && CanWhiteFigureApproachBlackKing(static_cast<uint8_t>(s));
    return n;
}

// Returns true for material the test does not cover, so true alone does not say that such an
// ending is on the board.
bool TChessboard::TestQueenEndingFlights()
{
    const uint8_t* c = m_cFigureCounts;
    const bool bBlack = c[COUNT_BLACK_QUEENS] && c[COUNT_BLACK_PAWNS];
    const bool bWhiteQueen = c[COUNT_WHITE_QUEENS] == 1 && !c[COUNT_WHITE_PAWNS] &&
                             c[COUNT_WHITE_KNIGHTS] + c[COUNT_WHITE_BISHOPS] + c[COUNT_WHITE_ROOKS] <= c[COUNT_BLACK_ROOKS] - 1 + c[COUNT_BLACK_QUEENS];
    const bool bWhitePawn = c[COUNT_WHITE_PAWNS] == 1 && !c[COUNT_WHITE_QUEENS] && !c[COUNT_WHITE_ROOKS] && !c[COUNT_WHITE_BISHOPS] && !c[COUNT_WHITE_KNIGHTS];
    if (!bBlack || !(bWhiteQueen || bWhitePawn))
        return true;
    uint8_t flights;
    {
        // The black king is lifted so that it does not shade the fields behind it from White's
        // lines. The inner block ends the lift before the distances and checks below are read.
        TFieldRestore lifted(*this, static_cast<uint8_t>(BlackKingField()), 0);
        flights = CountBlackKingFlightFields();
    }
    // The fewer flights, the less is asked: none passes, one needs White not in check, two also
    // need the kings within three fields, and more fail.
    if (flights > 2)
        return false;
    if (flights == 2)
        return KingDistance(WhiteKingField(), BlackKingField()) <= 3 && m_cWhiteKingCheck < 0;
    if (flights == 1)
        return m_cWhiteKingCheck < 0;
    return true;
}

namespace {

// The moves the white pawn on s needs to promote, two more behind a black pawn on its file
// that no black pawn beside it backs.
uint16_t PromotionDistanceOfWhitePawn(const uint8_t* fields, int s)
{
    const int f = FileOf(s), r = RankOf(s);
    // Ranks are counted, not the double step, so a pawn on its starting rank gives 6. A pawn on e4
    // gives 4, and 6 with a black pawn on e6 and none on the d- or f-file from rank 5 to 7.
    int d = 7 - r;
    bool bAhead = false, bBeside = false;
    // For a pawn already on rank 6 the loop reads just that rank, where no black pawn can be ahead
    // on its file, so nothing is added.
    for (int rr = std::min(r + 1, 6); rr <= 6; ++rr) {
        bAhead |= fields[FieldOf(f, rr)] == BLACK_PAWN;
        bBeside |= (f > 0 && fields[FieldOf(f - 1, rr)] == BLACK_PAWN) || (f < 7 && fields[FieldOf(f + 1, rr)] == BLACK_PAWN);
    }
    if (bAhead && !bBeside)
        d += 2;
    return static_cast<uint16_t>(d);
}

} // namespace

uint16_t TChessboard::GetWhitePawnPromotionDistance() const
{
    // The ranks 2 to 7 a word at a time: only the fields whose colour bit is white are looked
    // at, so a board with few white men costs a few steps.
    uint16_t best = 0xFFFF;
    for (int first = 8; first < 56; first += 8) {
        // The mask leaves the colour bit of each byte, so dividing the bit's position by 8 gives
        // the file: a bit in 24 to 31 is file 3. Clearing the lowest bit moves on to the next
        // white figure.
        for (uint64_t white = FieldWord(m_cFields, first) & EachByte(FIGURE_WHITE); white != 0; white &= white - 1) {
            const int s = first + std::countr_zero(white) / 8;
            if (m_cFields[s] == WHITE_PAWN)
                best = std::min(best, PromotionDistanceOfWhitePawn(m_cFields, s));
        }
    }
    // Still 0xFFFF when White has no pawn, which compares as farther than any real distance.
    return best;
}
