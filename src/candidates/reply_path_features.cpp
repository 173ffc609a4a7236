// The node features of the reply-analysis scoring path, and the board tests only it reads: the
// locked black king, the one-colour king route, the rook shuttle, the rook-pair corner ending.
#include "candidates/reply_path_features.h"

#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/move_direction.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Bit 0x40 of the promotion byte of White's move: the search marked the capture it answers.
constexpr uint8_t WHITE_MOVE_RECAPTURE_MARK = 0x40;

// Masking before the shift keeps the other flags held in m_shState out of the distance.
int EdgeDistance(const TChessboard& b) { return (b.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT; }

bool IsCorner(int field) { return (FileOf(field) == 0 || FileOf(field) == 7) && (RankOf(field) == 0 || RankOf(field) == 7); }

int Sign(int v) { return (v > 0) - (v < 0); }

// A black pawn higher up the file of the field, with only empty fields or the White king between:
// a figure on such a file still has a pawn to work against.
bool HasBlackPawnUpFile(const TChessboard& b, int field)
{
    // From the top rank the loop does not run at all and the answer is false.
    for (int s = field + 8; s < 64; s += 8) {
        const uint8_t code = b.m_cFields[s];
        if (IsBlackPawnFigure(code))
            return true;
        if (code && code != WHITE_KING)
            return false;
    }
    return false;
}

constexpr int KNIGHT_JUMP_OFFSETS[8] = {-17, -15, -10, -6, 6, 10, 15, 17};

// The file and distance tests reject jumps that wrap round the board: offset 10 from field 7 gives
// 17, six files away, so it is no knight jump.
bool IsKnightJumpOnBoard(int from, int offset)
{
    const int to = from + offset;
    return to >= 0 && to < 64 && std::abs(FileOf(to) - FileOf(from)) <= 2 && KingDistance(from, to) == 2;
}

// Neighbours off the board are skipped, so a corner field is judged by its single diagonal
// neighbour. The first failing field ends the search.
template <class TTest>
bool AllDiagonalNeighbours(int field, TTest&& test)
{
    for (int df : {-1, 1})
        for (int dr : {-1, 1}) {
            const int f = FileOf(field) + df, r = RankOf(field) + dr;
            if (IsOnBoard(f, r) && !test(FieldOf(f, r)))
                return false;
        }
    return true;
}

// True when the black king cannot use the field: one of its own figures stands there or White
// attacks it.
bool IsBlackOrWhiteAttacked(TChessboard& b, int s)
{
    return (b.m_cFields[s] & FIGURE_BLACK) || b.IsFieldAttackedByWhite(FileOf(s), RankOf(s));
}

// The rook-pair corner searches along ranks (bByRank) or, exchanged, along files.
template <bool bByRank>
uint8_t FindCornerLine(TChessboard& b, uint8_t& cornerRook)
{
    const auto line = [](int s) { return bByRank ? RankOf(s) : FileOf(s); };  // the coordinate compared
    const auto along = [](int s) { return bByRank ? FileOf(s) : RankOf(s); }; // the other one
    const auto at = [](int lineValue, int alongValue) {
        return bByRank ? FieldOf(alongValue, lineValue) : FieldOf(lineValue, alongValue);
    };
    const int bk = b.BlackKingField();
    const uint8_t* n = b.m_cFigureCounts;
    // The caller has made sure that Black has exactly one bishop or knight, so the first match is
    // the only one.
    const uint8_t minorCode = n[COUNT_BLACK_BISHOPS] ? BLACK_BISHOP : BLACK_KNIGHT;
    for (int s = 0; s < 64; ++s)
        if (b.m_cFields[s] == minorCode) {
            // A minor figure on the king's own line settles the result at once, even if that line
            // is not an edge; the caller checks for that afterwards.
            if (line(s) == line(bk))
                return static_cast<uint8_t>(line(bk));
            break;
        }
    uint8_t rooks[10];
    int count = 0;
    if (b.m_bWhiteFigureListsValid) {
        // List entries are checked against the board, so an empty slot or an outdated field is not
        // taken for a rook.
        for (uint8_t r : b.m_cWhiteRooks)
            if (r < 64 && b.m_cFields[r] == WHITE_ROOK)
                rooks[count++] = r;
    } else {
        for (int s = 0; s < 64 && count < 10; ++s)
            if (b.m_cFields[s] == WHITE_ROOK)
                rooks[count++] = static_cast<uint8_t>(s);
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t r = rooks[i];
        if (std::abs(line(r) - line(bk)) > 1)
            continue;
        // A rook already on an edge line beside the king, or on the king's own, needs no drop.
        // This test comes before the exclusion below, so such a rook can serve for both the rank
        // and the file.
        if (line(r) == 0 || line(r) == 7)
            return static_cast<uint8_t>(line(r));
        // The rook chosen by the rank search is passed into the file search and may not drop a
        // second time. With NO_FIELD on entry nothing is excluded.
        if (r == cornerRook)
            continue;
        // The rook drops to the edge line next to the king, its way and the edge line open.
        for (int edge : {0, 7}) {
            if ((edge == 0 && line(bk) > 1) || (edge == 7 && line(bk) < 6))
                continue;
            const int step = edge == 0 ? -1 : 1;
            bool bOpen = true;
            for (int l = line(r) + step; bOpen && l != edge + step; l += step)
                bOpen = !b.m_cFields[at(l, along(r))];
            const int dir = Sign(along(r) - along(bk));
            // Walks the edge line from the king's position up to the rook's, ignoring the king
            // itself. If both share the same position, dir is 0, but the loop ends before its
            // first step.
            for (int a = along(bk); bOpen && a != along(r); a += dir) {
                const int s = at(edge, a);
                bOpen = !b.m_cFields[s] || s == bk;
            }
            if (!bOpen)
                continue;
            const int corner = at(edge, along(r));
            if (b.IsFieldAttackedByBlackExceptKing(FileOf(corner), RankOf(corner)))
                continue;
            // Written only for a rook that has to drop; the earlier returns leave the caller's
            // value alone. The line returned equals the edge just tested, as the king is within
            // one line of it.
            cornerRook = r;
            return static_cast<uint8_t>(line(bk) < 4 ? 0 : 7);
        }
    }
    return NO_FIELD;
}

} // namespace

// Nine tests, each of which can only reject; the answer is true when none of them does. The cheap
// material test comes first and spares most positions the attack scans.
bool TChessboard::IsBlackKingInLockedPosition()
{
    const uint8_t* n = m_cFigureCounts;
    // 1. Black pawns on the board, and no queens or rooks of either side.
    if (!n[COUNT_BLACK_PAWNS] || n[COUNT_WHITE_QUEENS] || n[COUNT_WHITE_ROOKS] || n[COUNT_BLACK_ROOKS] || n[COUNT_BLACK_QUEENS])
        return false;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        // 2. White pawns neither advance nor capture.
        if (IsWhitePawnFigure(code)) {
            // The White king in front counts as no obstacle, because it can step aside and let the
            // pawn advance.
            const uint8_t front = s + 8 < 64 ? m_cFields[s + 8] : 0;
            if (!front || front == WHITE_KING)
                return false;
            for (int df : {-1, 1}) {
                const int f = FileOf(s) + df;
                if (IsOnBoard(f, RankOf(s) + 1) && (m_cFields[FieldOf(f, RankOf(s) + 1)] & FIGURE_BLACK))
                    return false;
            }
        }
        // 3. White knights jump only onto their own pawns.
        if (code == WHITE_KNIGHT && !HasBlackPawnUpFile(*this, s))
            for (int offset : KNIGHT_JUMP_OFFSETS)
                if (IsKnightJumpOnBoard(s, offset) && !IsWhitePawnFigure(m_cFields[s + offset]))
                    return false;
        // 4. White bishops are walled in by their own pawns.
        if (code == WHITE_BISHOP && !HasBlackPawnUpFile(*this, s) &&
            !AllDiagonalNeighbours(s, [&](int t) { return IsWhitePawnFigure(m_cFields[t]); }))
            return false;
        // 5. Black knights find every jump field held by their own figures.
        if (code == BLACK_KNIGHT && !AreKnightJumpFieldsHeldByBlackFigures(static_cast<int8_t>(FileOf(s)), static_cast<int8_t>(RankOf(s))))
            return false;
        // 6. Black bishops are walled in by their own figures.
        if (code == BLACK_BISHOP &&
            !AllDiagonalNeighbours(s, [&](int t) { return (m_cFields[t] & FIGURE_BLACK) && m_cFields[t] != BLACK_KING; }))
            return false;
    }
    const int bk = BlackKingField(), wk = WhiteKingField();
    // 7. The fields between kings two apart are shut for the black king.
    if (KingDistance(wk, bk) == 2) {
        TSmallFieldSet between;
        GetKingStepFieldsBetween(static_cast<uint8_t>(wk), static_cast<uint8_t>(bk), between);
        for (int i = 0; i < between.m_cCount; ++i) {
            const uint8_t s = between.m_cFields[i];
            uint8_t attacker;
            if (!(m_cFields[s] & FIGURE_BLACK) && !FindWhiteAttackerOfFieldWithPinFlag(FileOf(s), RankOf(s), &attacker))
                return false;
        }
    }
    // 8. One flight, a dead end.
    int flight = -1;
    // Exactly one flight is required. None fails as well as two, so a king without any move is not
    // called locked here.
    for (uint8_t s : KING_NEIGHBOURS[bk]) {
        if (IsBlackOrWhiteAttacked(*this, s))
            continue;
        if (flight >= 0)
            return false;
        flight = s;
    }
    if (flight < 0)
        return false;
    // The king may only step back to where it came from. With the king on 63 and its flight on 62,
    // the fields 53, 54, 55 and 61 must be closed, while 63 is exempt.
    for (uint8_t s : KING_NEIGHBOURS[flight])
        if (s != bk && !IsBlackOrWhiteAttacked(*this, s))
            return false;
    // 9. The White king still has an unattacked neighbour field.
    return HasWhiteKingUnattackedNeighbourField();
}

// Gives the White king's first step toward the black king in out[0] and the number of steps in
// out[1]. Both stay NO_FIELD when no route is found.
void TChessboard::GetOneColourTarget(uint8_t out[2])
{
    out[0] = out[1] = NO_FIELD;
    const int bk = BlackKingField();
    int8_t map[64];
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        const bool bWhiteFigure = (code & FIGURE_WHITE) && code != WHITE_KING;
        // A field is open to the White king if no White figure stands there and no Black figure
        // but the king attacks it. The black king's field stays open here because it is the goal
        // of the route.
        map[s] = !bWhiteFigure && (s == bk || !IsFieldAttackedByBlackExceptKing(FileOf(s), RankOf(s))) ? 1 : 0;
    }
    // Without the one-colour heuristic the mode is 0, and fields of both colours remain in the
    // map.
    const int mode = (m_nSpecialHeuristics & SH_ONECOLORPLAYPOSSIBLE) ? (m_cCaptures & CAPTURES_ONE_COLOUR_MODE) : 0;
    if (mode == 1 || mode == 2) {
        // Mode 1 keeps the fields of odd file + rank, mode 2 those of even.
        const int removed = mode == 1 ? 0 : 1;
        // Field 27 has file 3 and rank 3, sum 6, so mode 1 removes it and mode 2 keeps it.
        for (int s = 0; s < 64; ++s)
            if (((FileOf(s) + RankOf(s)) & 1) == removed)
                map[s] = 0;
        if (m_cFigureCounts[COUNT_WHITE_BISHOPS] && (m_nSpecialHeuristics & SH_KEEPKINGONTHEEDGE) && m_pAnalysisContext &&
            m_pAnalysisContext->m_Heuristics.m_bDontLetBlackKingMove) {
            // The first bishop standing on the colour that was kept, the only colour on which the
            // king's route could cross its diagonals.
            int bishop = -1;
            for (int s = 0; s < 64 && bishop < 0; ++s)
                if (m_cFields[s] == WHITE_BISHOP && ((FileOf(s) + RankOf(s)) & 1) != removed)
                    bishop = s;
            if (bishop >= 0 && IsWhiteKnightOrLineFigureNearBlackKing(FileOf(bishop), RankOf(bishop))) {
                const uint8_t wk = static_cast<uint8_t>(WhiteKingField());
                for (int s = 0; s < 64; ++s) {
                    // Only open, empty fields on the bishop's diagonals matter: standing there,
                    // the White king could cut the bishop's line.
                    if (!map[s] || m_cFields[s] || s == bishop ||
                        std::abs(FileOf(s) - FileOf(bishop)) != std::abs(RankOf(s) - RankOf(bishop)))
                        continue;
                    // The king is placed on the field for this one pass. If that gives the black
                    // king a flight, the field is taken off the map, so the route must go round
                    // it.
                    TTemporaryMove king(*this, wk, static_cast<uint8_t>(s), 0);
                    if (HasBlackKingFlightFieldFrom(m_cBlackKingFile, m_cBlackKingRank))
                        map[s] = 0;
                }
            }
        }
    }
    uint8_t route[64];
    const uint8_t length = FindKingRoute(m_cWhiteKingFile, m_cWhiteKingRank, m_cBlackKingFile, m_cBlackKingRank, map, route, 0,
                                         nullptr, NO_FIELD);
    // A list of four fields yields route[1] as the next step and 3 as the number of steps; a list
    // of one holds no step to give.
    if (length != NO_FIELD && length > 1) {
        out[0] = route[1];
        out[1] = static_cast<uint8_t>(length - 1);
    }
}

// Keeps only the number of steps from GetOneColourTarget and folds a missing route or a zero into
// NO_FIELD, so any other result is at least 1.
uint8_t TChessboard::GetOneColourTargetValue()
{
    uint8_t target[2];
    GetOneColourTarget(target);
    return target[1] != NO_FIELD && target[1] > 0 ? target[1] : NO_FIELD;
}

uint8_t TChessboard::CountFreeDiagonalFields(uint8_t field) const
{
    // The signs give a true line to the king only if the field shares a rank, file or diagonal
    // with it; the caller here checks the diagonal first.
    const int sf = Sign(m_cBlackKingFile - FileOf(field)), sr = Sign(m_cBlackKingRank - RankOf(field));
    // The king's own field gives no direction; it is occupied, so nothing is free there anyway.
    if (!sf && !sr)
        return 0;
    uint8_t count = 0;
    // Counts both ways until the first figure or the board's edge. With the king on 63 and the
    // figure on 27, an otherwise empty diagonal gives 36, 45, 54 and 18, 9, 0, six in all.
    for (int dir : {1, -1})
        for (int f = FileOf(field) + dir * sf, r = RankOf(field) + dir * sr; IsOnBoard(f, r) && !m_cFields[FieldOf(f, r)];
             f += dir * sf, r += dir * sr)
            ++count;
    return count;
}

uint32_t TChessboard::FindWhiteRookShuttle() const
{
    const TChessboard* p = m_pPrevious;
    // White's last two moves lie one and three boards back, so a shorter history cannot show a
    // shuttle.
    if (!p || !p->m_pPrevious || !p->m_pPrevious->m_pPrevious)
        return 0;
    const TMove w1 = p->m_LastMove, w0 = p->m_pPrevious->m_pPrevious->m_LastMove;
    // Both arrival fields must hold White rooks now, so the pattern is one of two rooks exchanging
    // lines, not of one rook going back and forth.
    if (m_cFields[w1.m_cTo] != WHITE_ROOK || m_cFields[w0.m_cTo] != WHITE_ROOK)
        return 0;
    // Packs both arrival fields into one word, the older move in the high byte: fields 3 and 56
    // give 3 * 256 + 56 = 824. Zero is kept for no shuttle.
    const uint32_t word = w0.m_cTo * 256u + w1.m_cTo;
    // For moves that change file, the files must cross over. Rook 0 to 3 and then rook 59 to 56
    // fits: the second leaves file 3 for file 0, the first did the reverse. Moves along a file are
    // compared by rank instead.
    if (FileOf(w1.m_cFrom) != FileOf(w1.m_cTo)) {
        const bool bBack = FileOf(w0.m_cFrom) != FileOf(w0.m_cTo) && FileOf(w1.m_cFrom) == FileOf(w0.m_cTo) &&
                           FileOf(w0.m_cFrom) == FileOf(w1.m_cTo);
        return bBack ? word : 0;
    }
    const bool bBack = FileOf(w0.m_cFrom) == FileOf(w0.m_cTo) && RankOf(w1.m_cFrom) == RankOf(w0.m_cTo) &&
                       RankOf(w1.m_cTo) == RankOf(w0.m_cFrom);
    return bBack ? word : 0;
}

bool TChessboard::IsRookPairCornerEnding()
{
    if (m_cWhiteKingCheck >= 0 || m_cBlackKingCheck >= 0 || EdgeDistance(*this) != 0)
        return false;
    // Distances to the nearer edge in both directions. File 6, rank 7 gives 1 and 0 and passes;
    // file 2, rank 0 gives 2 and fails, so only the two-by-two block in a corner remains.
    const int fd = std::min<int>(m_cBlackKingFile, 7 - m_cBlackKingFile), rd = std::min<int>(m_cBlackKingRank, 7 - m_cBlackKingRank);
    if (std::max(fd, rd) >= 2)
        return false;
    const uint8_t* n = m_cFigureCounts;
    // White must have exactly two rooks and one minor figure, Black one minor figure and no heavy
    // ones. Pawns of either side are not looked at.
    if (n[COUNT_WHITE_ROOKS] != 2 || n[COUNT_WHITE_QUEENS] || n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] != 1)
        return false;
    if (n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] != 1 || n[COUNT_BLACK_ROOKS] || n[COUNT_BLACK_QUEENS])
        return false;
    // The rooks cut the king off in its corner.
    return CountWhiteRooksCuttingOffBlackKing() != 0;
}

// Returns 1 when the kings face each other on an open line and the stored candidates include a
// king step off that line. The candidates must be in the context beforehand; without them the
// answer is 0. Both arguments are ignored.
uint8_t TChessboard::ProbeWhiteKingLineMoves(uint8_t, uint8_t) const
{
    const TAnalysisContext* c = m_pAnalysisContext;
    if (!c || !c->m_Evaluation.m_pEvaluatedMoves)
        return 0;
    const int wk = WhiteKingField(), bk = BlackKingField();
    const int df = FileOf(bk) - FileOf(wk), dr = RankOf(bk) - RankOf(wk);
    // Lets through only a common rank, file or diagonal. The walk below depends on this, as it
    // ends only on reaching the black king's field.
    if (df && dr && std::abs(df) != std::abs(dr))
        return 0;
    const int sf = Sign(df), sr = Sign(dr);
    for (int f = FileOf(wk) + sf, r = RankOf(wk) + sr; FieldOf(f, r) != bk; f += sf, r += sr)
        if (m_cFields[FieldOf(f, r)])
            return 0;
    const TMove* moves = c->m_Evaluation.m_pEvaluatedMoves;
    // The distance of 1 leaves out castling, which moves the king two files.
    for (int i = 0; i < c->m_Evaluation.m_cEvaluatedMoveCount; ++i)
        if (moves[i].m_cFrom == wk && KingDistance(wk, moves[i].m_cTo & 63) == 1 &&
            !IsMoveAlongDirection(moves[i], static_cast<int8_t>(sf), static_cast<int8_t>(sr)))
            return 1;
    return 0;
}

// cornerRook is both input and output: the rook it names on entry may not drop to the edge, and a
// rook found for that is written back.
uint8_t TChessboard::FindCornerRank(uint8_t& cornerRook) { return FindCornerLine<true>(*this, cornerRook); }
uint8_t TChessboard::FindCornerFile(uint8_t& cornerRook) { return FindCornerLine<false>(*this, cornerRook); }

// Scores from 0 to 2 how well White's minor figure reaches the corner's two lines, one point for
// the file and one for the rank. A bishop takes precedence over a knight; with neither the score
// is 0.
uint8_t TChessboard::GetCornerValue(uint8_t file, uint8_t rank) const
{
    int s = -1;
    for (uint8_t code : {WHITE_BISHOP, WHITE_KNIGHT}) {
        for (int t = 0; t < 64 && s < 0; ++t)
            if (m_cFields[t] == code)
                s = t;
        if (s >= 0)
            break;
    }
    if (s < 0)
        return 0;
    const int sf = FileOf(s), sr = RankOf(s);
    // A knight earns a point for each line at most two away. From file 5, rank 4 toward file 7 and
    // rank 7 the distances are 2 and 3, which gives 1.
    if (m_cFields[s] == WHITE_KNIGHT)
        return static_cast<uint8_t>((std::abs(sf - file) < 3 ? 1 : 0) + (std::abs(sr - rank) <= 2 ? 1 : 0));
    // The bishop reaches the line in one move: a field of it on one of its diagonals, empty and open.
    const auto reaches = [&](int f, int r) {
        return IsOnBoard(f, r) && !m_cFields[FieldOf(f, r)] && IsLineEmptyBetween(m_cFields, s, FieldOf(f, r));
    };
    // A bishop moves as many ranks as files, so each line offers just two landing fields. From
    // file 4, rank 3 to file 7 these are ranks 6 and 0.
    const int dFile = std::abs(static_cast<int>(file) - sf), dRank = std::abs(static_cast<int>(rank) - sr);
    const int h = (sf == file || reaches(file, sr + dFile) || reaches(file, sr - dFile)) ? 1 : 0;
    const bool bRank = sr == rank || reaches(sf + dRank, rank) || reaches(sf - dRank, rank);
    return static_cast<uint8_t>(h + (bRank ? 1 : 0));
}

// Fills the whole feature record for one node, but also writes to the shared context and to the
// board's state bits, so the call is not a pure query. The board must have a context, since it is
// used without a test.
void ComputeReplyPathFeatures(TChessboard* board, uint8_t count, TMove* moves, TReplyPathFeatures& f)
{
    TChessboard& b = *board;
    TAnalysisContext& c = *b.m_pAnalysisContext;
    const uint8_t* n = b.m_cFigureCounts;
    const uint32_t sh = b.m_nSpecialHeuristics;
    const int bk = b.BlackKingField(), wk = b.WhiteKingField();
    // Clears everything first, because many of the values below are written only on some branches
    // and otherwise have to read as zero or false.
    f = TReplyPathFeatures{};

    // 1. White's pins and Black's first pawn.
    c.m_Evaluation.m_bReplyAnalysisPath = 1;
    b.CollectPinnedWhiteFigures(f.m_WhitePins);
    f.m_cFirstBlackPawn = NO_FIELD;
    // Rank 8 lies beyond the board and marks the absence of pawns. The scan runs from field 0
    // upward, so the pawn found is one of those nearest to promotion.
    f.m_cFirstBlackPawnRank = 8;
    for (int s = 0; s < 64; ++s)
        if (IsBlackPawnFigure(b.m_cFields[s])) {
            f.m_cFirstBlackPawn = static_cast<uint8_t>(s);
            f.m_cFirstBlackPawnRank = static_cast<uint8_t>(RankOf(s));
            break;
        }
    f.m_bSafeMode = b.m_pProblem && b.m_pProblem->m_bSafeMode;
    // Needs both signs: the mark on White's previous move and Black's answer landing on the very
    // field White had moved to.
    f.m_bRecapture = b.m_pPrevious && (b.m_pPrevious->m_LastMove.m_cPromotion & WHITE_MOVE_RECAPTURE_MARK) &&
                     b.m_LastMove.m_cTo == b.m_pPrevious->m_LastMove.m_cTo;

    // 2. A White pawn of the seventh rank that promotes safely.
    f.m_cPromotionCandidate = NO_FIELD;
    for (int p = 48; p < 56; ++p)
        if (b.CanWhitePawnOnFieldPromoteSafely(static_cast<uint8_t>(p))) {
            f.m_cPromotionCandidate = static_cast<uint8_t>(p);
            break;
        }

    // 3. The candidates go into the context; a king step among them may leave the kings' line.
    c.m_Evaluation.m_cEvaluatedMoveCount = count;
    // Only the pointer is stored, so the caller's list must outlive its use through the context.
    // It has to be set before the king-line probe in the next line, which reads it.
    c.m_Evaluation.m_pEvaluatedMoves = moves;
    f.m_bPassed = b.ProbeWhiteKingLineMoves(NO_FIELD, 0) != 0;
    if (b.m_shPliesLeft < b.m_shPliesAtRoot && b.m_pPrevious &&
        (b.m_pPrevious->m_LastMove.m_cPromotion & PROMOTION_FLAG_SORT_INDICATION)) {
        const uint8_t to = b.m_LastMove.m_cTo;
        const uint8_t code = to < 64 ? b.m_cFields[to] : 0;
        // Marks a Black figure, neither king nor pawn, that has just arrived on a field no Black
        // figure guards.
        f.m_bHangingArrival = code && code != BLACK_KING && !IsBlackPawnFigure(code) && !b.IsFieldAttackedByBlack(FileOf(to), RankOf(to));
    }
    f.m_bLoneBishop = !n[COUNT_WHITE_PAWNS] && n[COUNT_WHITE_BISHOPS] == 1 && !n[COUNT_WHITE_KNIGHTS] && !n[COUNT_WHITE_ROOKS] &&
                      !n[COUNT_WHITE_QUEENS];
    f.m_cWhiteAttacksAroundBlackKing = b.CountWhiteAttacksAroundBlackKing();

    // 4. The Black figure on the main diagonal.
    f.m_cMainDiagonalFigureField = NO_FIELD;
    if ((sh & SH_DONTLEAVEMAINDIAGONAL) && c.m_Heuristics.m_cMainDiagonalBlackFigureField != NO_FIELD) {
        // The heuristic remembers the figure by its field at the root, so its present field must
        // be looked up. It is used only if still on the board and on a diagonal with the king, as
        // the gap count requires.
        const uint8_t now = b.GetFieldOfRootFigureNow(c.m_Heuristics.m_cMainDiagonalBlackFigureField);
        if (now < 64 && now != bk && std::abs(FileOf(now) - FileOf(bk)) == std::abs(RankOf(now) - RankOf(bk))) {
            f.m_cMainDiagonalFigureField = now;
            f.m_cMainDiagonalGap = b.CountFreeDiagonalFields(now);
        }
    }

    // 5. Black has just taken back its previous move: White's rooks may be shuttling too.
    const TChessboard* p = b.m_pPrevious;
    if (p && p->m_pPrevious && p->m_pPrevious->m_pPrevious) {
        const TMove before = p->m_pPrevious->m_LastMove;
        // Black's last move must be the exact reverse of the one before, such as 62 to 45 and then
        // 45 to 62; only then is White's history searched.
        if (b.m_LastMove.m_cTo == before.m_cFrom && b.m_LastMove.m_cFrom == before.m_cTo)
            f.m_nShuttle = b.FindWhiteRookShuttle();
    }

    // 6. The sweeping rook.
    if (sh & SH_SWEEPINGWHITEROOK) {
        f.m_cSweepingRookValue = b.GetSweepingRookValue();
        f.m_bSweepingRookReply = b.ProbeSweepingRookReply(0, 0);
    }

    // 7. A White capture out of check, and the king route of one-colour play.
    if (b.m_cWhiteKingCheck >= 0 && HasTrialSlot(b))
        for (int i = 0; i < count && !f.m_bCaptureInCheck; ++i) {
            // Only a move onto an occupied field is tried, so an en passant capture is passed
            // over. Each try gets a fresh board copy and a copy of the move, and the first one
            // that succeeds ends the loop.
            if (IsPassMove(moves[i]) || !b.m_cFields[moves[i].m_cTo])
                continue;
            TChessboard* after = b.CopyToNextSlot();
            TMove move = moves[i];
            f.m_bCaptureInCheck = after->MakeWhiteMove(move);
        }
    f.m_cKingRouteLength = -1;
    if ((sh & SH_AREKINGSNEAR) && (sh & SH_ONECOLORPLAYPOSSIBLE)) {
        uint8_t target[2];
        b.GetOneColourTarget(target);
        f.m_cKingRouteLength = static_cast<int8_t>(target[1]);
    }

    // 8. The rook pair's corner ending.
    f.m_bRookPairCorner = b.IsRookPairCornerEnding();
    f.m_cCornerRook = NO_FIELD;
    if (f.m_bRookPairCorner) {
        b.m_shState |= STATE_CAPPED_QUICKER_MATE_DEPTH;
        // The rank search has to come first: the rook it picks for a drop is handed on to the file
        // search, which must then find another.
        f.m_cCornerRank = b.FindCornerRank(f.m_cCornerRook);
        f.m_cCornerFile = b.FindCornerFile(f.m_cCornerRook);
        const auto isEdge = [](uint8_t v) { return v == 0 || v == 7; };
        if (isEdge(f.m_cCornerRank) && isEdge(f.m_cCornerFile))
            f.m_cCornerValue = b.GetCornerValue(f.m_cCornerFile, f.m_cCornerRank);
        else
            f.m_bRookPairCorner = false;
    } else {
        b.m_shState &= ~STATE_CAPPED_QUICKER_MATE_DEPTH;
    }

    // 9. The black king's box, its flights and the material values.
    const int e = EdgeDistance(b);
    // Attackers and blockers are summed, with extra points on the edge and in the corner: 5
    // attackers, 2 Black neighbours and a king in the corner give 5 + 2 + 4 + 1 = 12.
    f.m_cBlackKingBoxValue = static_cast<uint8_t>(b.SumWhiteAttackersAroundBlackKing() + b.CountBlackFiguresNextToBlackKing() +
                                                  (e == 0 ? 4 : 0) + (IsCorner(bk) ? 1 : 0));
    {
        // With the king lifted, lines run on through its field, so the field behind it on a rook's
        // file is not taken for a flight. The braces end the lifting before later calls need the
        // king on the board.
        TFieldRestore lifted(b, static_cast<uint8_t>(bk), 0);
        f.m_cBlackKingFlights = b.CountBlackKingFlightFields();
    }
    // Only queens and rooks are weighted; minor figures and pawns are stored as plain counts. Two
    // rooks and two knights give 10 and 2.
    f.m_cWhiteQueenValue = static_cast<uint8_t>(9 * n[COUNT_WHITE_QUEENS]);
    f.m_cWhiteRookValue = static_cast<uint8_t>(5 * n[COUNT_WHITE_ROOKS]);
    f.m_cWhiteKnightValue = n[COUNT_WHITE_KNIGHTS];
    f.m_cWhiteBishopValue = n[COUNT_WHITE_BISHOPS];
    f.m_cWhitePawnValue = n[COUNT_WHITE_PAWNS];
    f.m_cBlackQueenValue = static_cast<uint8_t>(9 * n[COUNT_BLACK_QUEENS]);
    f.m_cBlackRookValue = static_cast<uint8_t>(5 * n[COUNT_BLACK_ROOKS]);
    f.m_cBlackKnightValue = n[COUNT_BLACK_KNIGHTS];
    f.m_cBlackBishopValue = n[COUNT_BLACK_BISHOPS];
    f.m_cBlackPawnValue = n[COUNT_BLACK_PAWNS];
    f.m_shZonePressure = static_cast<int16_t>(b.GetBlackKingZonePressure());

    // 10. Below this many plies left the defence of the black king's zone is judged.
    int threshold = 41;
    const int officers = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] +
                         n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
    const int heavy = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS];
    // The sweeping-rook case goes first and wins if both conditions hold. The crowded-board case
    // needs at least nine officers, four of them heavy; otherwise the threshold stays at 41.
    if (sh & SH_SWEEPINGWHITEROOK)
        threshold = 15;
    else if ((sh & SH_FINDFORCEDMATE) && c.m_Control.m_cFindForcedMateKind >= 5 && officers >= 9 && heavy >= 4)
        threshold = 21;
    // If the test fails, m_bZoneDefence remains false and the two lists stay as the reset left
    // them.
    if (b.m_shPliesLeft <= threshold && f.m_cPromotionCandidate == NO_FIELD) {
        if (n[COUNT_WHITE_QUEENS] && RankOf(bk) >= 6 && KingDistance(wk, bk) <= 2 && b.HasFreeSeventhRankPawnNearBlackKing()) {
            f.m_bZoneDefence = false;
        } else {
            const uint8_t defenders = b.ListBlackPiecesDefendingBlackKingZone(f.m_BlackZoneDefenders);
            const uint8_t attackers = b.CollectWhiteFiguresAttackingBlackKingZone(f.m_WhiteZoneAttackers);
            // False only when no Black piece defends the zone and at least three White figures
            // attack it.
            f.m_bZoneDefence = defenders >= 1 || attackers < 3;
        }
    }

    // 11. White's first queen field, with Black rooks on the board.
    f.m_bQueenField = c.m_Evaluation.m_cFirstQueenField >= 0 && n[COUNT_BLACK_ROOKS];

    // 12. Probes around White's first queen field, deeper the longer the task.
    if (b.m_shPliesLeft >= 23 && f.m_bQueenField) {
        const int d = std::max(n[COUNT_BLACK_PAWNS] - n[COUNT_WHITE_PAWNS], 0);
        // Each extra Black pawn costs two steps of depth, and the result is held between 0 and 9.
        // With 25 plies left and one extra pawn it is (25 - 4 - 11) / 2 = 5; with 41 and two it
        // would be 11 and is cut to 9.
        const int limit = std::clamp((b.m_shPliesLeft - 4 * d - 11) / 2, 0, 9);
        f.m_shFirstProbeCount = b.FindRookWinByDeepening(f.m_FirstProbeMove, static_cast<uint16_t>(limit));
        // The second group of probes runs only if the first found nothing, so at most one of the
        // two counts is set.
        if (!f.m_shFirstProbeCount) {
            const uint8_t k = b.FindLoneUndefendedBlackPawnAttacker(static_cast<uint8_t>(c.m_Evaluation.m_cFirstQueenField));
            c.m_Evaluation.m_cFirstQueenFieldPawn = k;
            if (k == 0) {
                f.m_shSecondProbeCount = b.DeepenProbeMovesA3(f.m_SecondProbeMove);
            } else {
                f.m_shSecondProbeCount = b.DeepenProbeMovesA(f.m_SecondProbeMove);
                TMove other{};
                const uint16_t r = b.DeepenProbeMovesA2(other);
                // The other probe replaces the first if it found something and its count is at
                // most 2 higher: 7 replaces 5, but 8 does not. Count and move are replaced
                // together so that they keep matching.
                if (r != 0 && r - f.m_shSecondProbeCount <= 2) {
                    f.m_shSecondProbeCount = r;
                    f.m_SecondProbeMove = other;
                }
            }
        }
    }
}
