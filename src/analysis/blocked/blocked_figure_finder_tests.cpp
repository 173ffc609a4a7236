// The tests the blocked-figure finder makes on single figures and fields, its short forcing
// search for White, and the choice of further black figures to block at the root.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// Examines single black figures and fields by scanning the field array, and plays moves on trial
// copies where a scan is not enough. Some tests lift a figure off the board for a moment to see
// attacks through its field. The forcing search calls itself after each forced reply, while the
// choice of further figures combines the covered-move and pawn-line tests with material counts and
// writes its candidates into the shared analysis context. Callers supply marks as arrays indexed
// by field.
bool IsOn(int f, int r) { return f >= 0 && f <= 7 && r >= 0 && r <= 7; }

int Sign(int x) { return (x > 0) - (x < 0); }

// The jumps are not trimmed at the edges, so users must test the target with IsOn before turning
// it into a field number.
constexpr int8_t KNIGHT_JUMPS[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

// Collects the fields a black figure can legally reach once it is Black's turn. If White is to
// move, the turn is first handed over on a trial board and the function calls itself there.
// Without a free slot the set stays as it is.
void CollectDestinations(TChessboard& board, TFieldSet& out, uint8_t field)
{
    if (!HasTrialSlot(board))
        return;
    if (!board.IsWhiteToMove()) {
        TMove moves[32];
        const uint8_t n = board.GenerateBlackFigureMoves(field, moves);
        for (int i = 0; i < n; ++i) {
            TChessboard* after = board.CopyToNextSlot();
            TMove move = moves[i];
            // A zero result marks an illegal move, whose destination is left out.
            if (after->MakeBlackMove(move, false) != 0)
                out.Add(moves[i].m_cTo);
        }
        return;
    }
    // White may simply pass only when not in check; otherwise a real reply has to be played first.
    if (board.m_cWhiteKingCheck == -1) {
        CollectDestinations(*MakeWhitePassCopy(board), out, field);
        return;
    }
    TMove replies[MAX_MOVES];
    const uint8_t n = board.GenerateWhiteCheckReplies(replies);
    for (int i = 0; i < n; ++i) {
        TChessboard* after = board.CopyToNextSlot();
        TMove move = replies[i];
        if (after->MakeWhiteMove(move)) {
            // The first legal reply is enough, so the destinations are those after that one reply.
            // If White has none, nothing is added.
            CollectDestinations(*after, out, field);
            return;
        }
    }
}

// The move onto u keeps the figure: no white pawn takes there and Black covers u with the
// mover's field emptied.
bool IsCoveredStep(TChessboard& board, uint8_t from, int f, int r)
{
    if (board.CanWhitePawnCaptureOnField(static_cast<int8_t>(f), static_cast<int8_t>(r)))
        return false;
    // The mover must not block a figure behind it or count as its own cover. With black rooks on
    // e8 and e6, a move from e6 to e4 is covered by e8 only once e6 is empty. The field is
    // restored when the function returns.
    TFieldRestore emptied(board, from, 0);
    return board.IsFieldAttackedByBlack(f, r);
}

// The fields from the black king through t to the edge, t excluded, hold a pawn.
bool IsPawnOnEdgeLine(const TChessboard& board, int t)
{
    // t must be a neighbour of the king, so that df and dr form a single step. With the king on h4
    // and t on h5, the fields h6, h7 and h8 are searched for a pawn of either colour.
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    const int df = FileOf(t) - kf, dr = RankOf(t) - kr;
    if (df != 0 && dr != 0)
        return false; // a diagonal neighbour ends the line at itself
    for (int f = FileOf(t) + df, r = RankOf(t) + dr; IsOn(f, r); f += df, r += dr)
        if (board.m_cFields[FieldOf(f, r)] & FIGURE_PAWN)
            return true;
    return false;
}

bool IsEdgeField(int field) { return FileOf(field) == 0 || FileOf(field) == 7 || RankOf(field) == 0 || RankOf(field) == 7; }

} // namespace

// The set is emptied even for an invalid field, so NO_FIELD gives an empty result rather than an
// old one.
void TChessboard::ListBlackFigureDestinations(TFieldSet& out, uint8_t field)
{
    out.Clear();
    if (field < 64)
        CollectDestinations(*this, out, field);
}

// Looks for a white move that leaves Black short of defences, following single replies deeper.
// When it returns true, out holds the first move of the line; when false, out is unchanged. The
// ply and slot tests at the start end the recursion.
bool TChessboard::FindWhiteForcingLine(TMove& out)
{
    if (m_shPliesLeft <= 1 || !HasTrialSlot(*this))
        return false;
    return AnyWhiteTrialMove(*this, [&out](TChessboard& after, const TMove& move, uint8_t) {
        TMove defence{};
        const uint8_t d = after.FindOnlyBlackDefence(defence);
        bool bSuccess = false;
        if (after.m_cBlackKingCheck == -1) {
            // A move without check succeeds only if Black's one defence is a king move.
            bSuccess = d == 1 && defence.m_cFrom == after.BlackKingField();
        } else if (d == 2) {
            bSuccess = true;
        } else if (d == 1 && HasTrialSlot(after)) {
            TChessboard* reply = after.CopyToNextSlot();
            TMove only = defence;
            // The forced reply must be legal and must not lead back to an earlier position, or
            // this line is dropped.
            if (reply->MakeBlackMove(only, false) < 1 || DoesBoardRepeatEarlierPosition(*reply, StipulationPliesOf(*reply)))
                return false;
            bSuccess = reply->FindWhiteForcingLine(out);
        }
        if (bSuccess)
            out = move;
        return bSuccess;
    });
}

// Line figures count only from an adjacent field and only if their type bits fit the direction, so
// no blocker can stand in between. Knights are looked up separately at their jump distance and
// must be black.
bool TChessboard::IsFieldReachableFromMarkedFigure(int file, int rank, const uint8_t* marked) const
{
    for (const uint8_t neighbour : KING_NEIGHBOURS[FieldOf(file, rank)]) {
        if (!marked[neighbour])
            continue;
        const bool bDiagonal = FileOf(neighbour) != file && RankOf(neighbour) != rank;
        if (m_cFields[neighbour] & (bDiagonal ? FIGURE_BISHOP : FIGURE_ROOK))
            return true;
    }
    for (const auto& jump : KNIGHT_JUMPS) {
        const int f = file + jump[0], r = rank + jump[1];
        if (IsOn(f, r) && marked[FieldOf(f, r)] && m_cFields[FieldOf(f, r)] == BLACK_KNIGHT)
            return true;
    }
    return false;
}

// True when the figure stands between the key white figure and the black king on a line it cannot
// move along. Without the heuristic or the context the answer is false.
bool TChessboard::IsBlackFigureFrozenByKeyWhiteFigure(int file, int rank) const
{
    if (!(m_nSpecialHeuristics & SH_KEYWHITEFIGURE) || !m_pAnalysisContext)
        return false;
    const bool bKeyRook = m_pAnalysisContext->m_BlackMoves.m_bKeyWhiteFigureIsRook != 0;
    const uint8_t key = m_pAnalysisContext->m_Heuristics.m_cKeyWhiteFigureField;
    const int df = std::abs(file - m_cBlackKingFile), dr = std::abs(rank - m_cBlackKingRank);
    // A diagonal needs equal nonzero distances, a straight line exactly one zero distance; the
    // king's own field is neither.
    const bool bDiagonal = df == dr && df != 0, bStraight = (df == 0) != (dr == 0);
    bool bCandidate = false;
    switch (m_cFields[FieldOf(file, rank)]) {
    // A knight can leave no line without exposing the king, so both kinds count. A bishop counts
    // only on straight lines and a rook only on diagonals. With the king on e8, a bishop on e5 and
    // a key rook on e1, the bishop is frozen. Queens and pawns never are.
    case BLACK_KNIGHT: bCandidate = bKeyRook ? bStraight : bDiagonal; break;
    case BLACK_BISHOP: bCandidate = bKeyRook && bStraight; break;
    case BLACK_ROOK: bCandidate = !bKeyRook && bDiagonal; break;
    default: break;
    }
    // The range test keeps an unset key field away from the geometry helper.
    return bCandidate && key < 64 && IsFieldBetween(FieldOf(file, rank), key, static_cast<uint8_t>(BlackKingField()));
}

// Looks for a marked figure worth at least as much as the one on the field and one step or jump
// away from it. The field itself is skipped, and pawns never count.
bool TChessboard::HasMarkedNeighbourOfEqualValue(uint8_t field, const uint8_t* marked) const
{
    const uint8_t value = FigureValue(m_cFields[field]);
    for (int s = 0; s < 64; ++s) {
        if (s == field || !marked[s])
            continue;
        const uint8_t code = m_cFields[s];
        if (!code || FigureValue(code) < value)
            continue;
        const int df = std::abs(FileOf(s) - FileOf(field)), dr = std::abs(RankOf(s) - RankOf(field));
        const bool bNext = df <= 1 && dr <= 1;
        switch (code & FIGURE_TYPE_MASK) {
        case FIGURE_KING:
        case FIGURE_QUEEN:
            if (bNext)
                return true;
            break;
        case FIGURE_BISHOP:
            if (df == 1 && dr == 1)
                return true;
            break;
        case FIGURE_ROOK:
            if (df + dr == 1)
                return true;
            break;
        case FIGURE_KNIGHT:
            // The product of the distances is 2 only for one and two, which is a knight's jump.
            if (df * dr == 2)
                return true;
            break;
        default: break;
        }
    }
    return false;
}

// True when every jump lands on an own figure or on a field that is not safe for the knight. Jumps
// off the board are ignored.
bool TChessboard::IsBlackKnightShutIn(int file, int rank, bool bAllowKing) const
{
    const uint8_t knight = FieldOf(file, rank);
    for (const auto& jump : KNIGHT_JUMPS) {
        const int f = file + jump[0], r = rank + jump[1];
        if (!IsOn(f, r))
            continue;
        const uint8_t code = m_cFields[FieldOf(f, r)];
        // Unless the caller allows it, an own king on a target field means the knight is not shut
        // in.
        if (code == BLACK_KING && !bAllowKing)
            return false;
        if (!(code & FIGURE_BLACK) && IsBlackMoveToFieldSafe(knight, FieldOf(f, r)))
            return false;
    }
    return true;
}

// Allows the rook at most one empty neighbour, and that one must have a black figure or the edge
// right behind it. For a rook on a8 with b8 and a6 held by black figures, an empty a7 still counts
// as walled in; with a6 empty it does not. A white neighbour fails at once.
bool TChessboard::IsRookFieldWalledIn(int file, int rank) const
{
    static constexpr int8_t STEPS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int empty = 0;
    for (const auto& step : STEPS) {
        const int f = file + step[0], r = rank + step[1];
        if (!IsOn(f, r))
            continue;
        const uint8_t code = m_cFields[FieldOf(f, r)];
        if (code & FIGURE_WHITE)
            return false;
        if (code)
            continue;
        if (++empty > 1)
            return false;
        const int bf = f + step[0], br = r + step[1];
        if (IsOn(bf, br) && !(m_cFields[FieldOf(bf, br)] & FIGURE_BLACK))
            return false;
    }
    return true;
}

// Checks the fields strictly between the two for a pawn of either colour and ignores other
// figures. Both fields must share a line: otherwise the walk misses the second one and runs on to
// the edge.
bool TChessboard::IsPawnBetween(int file1, int rank1, int file2, int rank2) const
{
    const int sf = Sign(file2 - file1), sr = Sign(rank2 - rank1);
    if (sf == 0 && sr == 0)
        return false;
    for (int f = file1 + sf, r = rank1 + sr; IsOn(f, r) && (f != file2 || r != rank2); f += sf, r += sr)
        if (m_cFields[FieldOf(f, r)] & FIGURE_PAWN)
            return true;
    return false;
}

bool TChessboard::HasBlackFigureCoveredMove(uint8_t field)
{
    const uint8_t code = m_cFields[field];
    const int file = FileOf(field), rank = RankOf(field);
    if (code == BLACK_KING) {
        // With the king lifted, a white line figure attacks through his old field. A rook on e1
        // checking a king on e4 then also attacks e5, so stepping back along the line is not taken
        // for a good move.
        TFieldRestore emptied(*this, field, 0);
        for (const uint8_t neighbour : KING_NEIGHBOURS[field]) {
            const int f = FileOf(neighbour), r = RankOf(neighbour);
            if (m_cFields[neighbour] & FIGURE_BLACK)
                continue;
            // The king cannot cover his own target, so another black figure has to.
            if (IsFieldAttackedByBlackExceptKing(f, r) && !IsFieldAttackedByWhiteByScan(f, r))
                return true;
        }
        return false;
    }
    if (code == BLACK_KNIGHT) {
        for (const auto& jump : KNIGHT_JUMPS) {
            const int f = file + jump[0], r = rank + jump[1];
            if (IsOn(f, r) && !(m_cFields[FieldOf(f, r)] & FIGURE_BLACK) && IsCoveredStep(*this, field, f, r))
                return true;
        }
        return false;
    }
    // Pawns, white figures and empty fields have no covered move here.
    if (code != BLACK_BISHOP && code != BLACK_ROOK && code != BLACK_QUEEN)
        return false;
    for (int sf = -1; sf <= 1; ++sf)
        for (int sr = -1; sr <= 1; ++sr) {
            if ((sf == 0 && sr == 0) || !(code & (sf != 0 && sr != 0 ? FIGURE_BISHOP : FIGURE_ROOK)))
                continue;
            for (int f = file + sf, r = rank + sr; IsOn(f, r); f += sf, r += sr) {
                const uint8_t u = m_cFields[FieldOf(f, r)];
                if (u & FIGURE_BLACK)
                    break;
                // An enemy figure's field is tested before the line stops there, because taking it
                // is a move as well.
                if (IsCoveredStep(*this, field, f, r))
                    return true;
                if (u)
                    break;
            }
        }
    return false;
}

// Fills the candidate set in two stages: special cases for a lone white queen, then, if the
// material gate lets it pass, further black pieces by kind. The set and the pawn-move flag are
// reset first, so an early return leaves no old results behind.
void TChessboard::CollectFurtherBlockedFigures(const uint8_t* list, uint8_t count)
{
    if (!m_pAnalysisContext)
        return;
    TAnalysisContext& context = *m_pAnalysisContext;
    TSmallFieldSet& set = context.m_Analysis.m_BlockedFigureCandidates;
    set.Clear();
    context.m_Analysis.m_bFurtherBlockedPawnMove = 0;
    // Checks both the caller's list and the new set, so no figure is proposed twice.
    auto isListed = [&](uint8_t field) {
        for (int i = 0; i < count; ++i)
            if (list[i] == field)
                return true;
        return set.Contains(field);
    };
    const uint8_t* n = m_cFigureCounts;
    const int bk = BlackKingField();
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    const uint8_t flights = CountBlackKingFlightFieldsFrom(kf, kr);
    const bool bLoneQueen = n[COUNT_WHITE_QUEENS] == 1 && n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 0;

    if (bLoneQueen) {
        // Rooks next to the king that the lone queen mates round, when only one black figure
        // escaped the finder.
        if (context.m_Heuristics.m_cUnblockableBlackFigures == 1) {
            // Reads at most 16 stored fields, whatever the counter says.
            const int blockable = context.m_Analysis.m_cBlockableFigureCount < 16 ? context.m_Analysis.m_cBlockableFigureCount : 16;
            for (const uint8_t rook : KING_NEIGHBOURS[FieldOf(kf, kr)]) {
                if (m_cFields[rook] != BLACK_ROOK)
                    continue;
                bool bBlockable = false;
                for (int i = 0; i < blockable; ++i)
                    bBlockable |= context.m_Analysis.m_cBlockableFigureFields[i] == rook;
                // If the lists are not valid or name no queen, the board is searched for her.
                uint8_t queen = m_bWhiteFigureListsValid ? m_cWhiteQueen : NO_FIELD;
                for (int q = 0; q < 64 && queen == NO_FIELD; ++q)
                    if (m_cFields[q] == WHITE_QUEEN)
                        queen = static_cast<uint8_t>(q);
                // The mate test comes last because it is needed only when the simple conditions
                // already hold.
                if (!bBlockable && !isListed(rook) && flights <= 1 && queen < 64 && CanWhiteFigureMateWithBlackPassing(queen))
                    set.Add(rook);
            }
        }
        // A cluster of black pawns round the king: block a far figure that has no covered move.
        if (n[COUNT_BLACK_PAWNS] > n[COUNT_WHITE_PAWNS] + 1 && !CanWhitePawnPromoteWithinPlies()) {
            int pawns = 0;
            for (int f = kf - 1; f <= kf + 1; ++f)
                for (int r = kr - 1; r <= kr + 1; ++r)
                    pawns += IsOn(f, r) && IsBlackPawnFigure(m_cFields[FieldOf(f, r)]);
            // Two or more black pawns in the three-by-three block around the king make a cluster.
            if (pawns > 1) {
                for (int s = 0; s < 64; ++s) {
                    const uint8_t code = m_cFields[s];
                    if (!(code & FIGURE_BLACK) || code == BLACK_KING || (code & FIGURE_TYPE_MASK) == FIGURE_PAWN ||
                        isListed(static_cast<uint8_t>(s)))
                        continue;
                    if (KingDistance(s, bk) > 2 && !IsFieldAttackedByBlack(FileOf(s), RankOf(s)) &&
                        !HasBlackFigureCoveredMove(static_cast<uint8_t>(s)))
                        set.Add(static_cast<uint8_t>(s));
                    // The scan ends at the first unlisted black piece in field order, whether or
                    // not it was added.
                    break;
                }
            }
        }
    }
    // Reflects only the candidates of the lone-queen stage, as the later collection runs after
    // this test.
    if (set.m_cCount && HasBlackPawnMove())
        context.m_Analysis.m_bFurtherBlockedPawnMove = 1;

    // The gate by White's material.
    const int c = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
    const int w = 9 * n[COUNT_WHITE_QUEENS] + 5 * n[COUNT_WHITE_ROOKS] + 3 * n[COUNT_WHITE_BISHOPS] + 3 * n[COUNT_WHITE_KNIGHTS] +
                  n[COUNT_WHITE_PAWNS];
    const uint8_t* unblockable = context.m_Control.m_cUnblockedBlackFigureCounts;
    // Counts the figures of one kind that are blocked and never goes below zero. With two rooks,
    // one of them unblocked, and three pawns, s is 5 + 3 = 8.
    auto blocked = [&](int kind, int index) { return unblockable[index] <= n[kind] ? n[kind] - unblockable[index] : 0; };
    const int s = 9 * blocked(COUNT_BLACK_QUEENS, 0) + 5 * blocked(COUNT_BLACK_ROOKS, 1) + 3 * blocked(COUNT_BLACK_BISHOPS, 2) +
                  3 * blocked(COUNT_BLACK_KNIGHTS, 3) + n[COUNT_BLACK_PAWNS];
    if (c == 0) {
        // A lone pawn: White's safe promotion is the same test for one pawn.
        if (n[COUNT_WHITE_PAWNS] != 1 || !CanWhitePromoteSafely())
            return;
    } else if (c == 1) {
        if (n[COUNT_WHITE_QUEENS] != 1 || n[COUNT_WHITE_PAWNS] != 0)
            return;
    } else {
        if (c > 3)
            return;
        if (c == 3) {
            TSmallFieldSet defenders;
            if (ListBlackPiecesDefendingBlackKingZone(defenders) <= 4)
                return;
        }
        // Two or three white pieces pass only with exactly one queen, at least one rook and the
        // kings at least four steps apart.
        if (n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] < 2 || KingDistance(WhiteKingField(), bk) < 4 || n[COUNT_WHITE_QUEENS] != 1)
            return;
        int nearPawns = 0;
        for (int p = 0; p < 64; ++p)
            nearPawns += IsWhitePawnFigure(m_cFields[p]) && std::abs(FileOf(p) - kf) <= 3;
        // The division is in whole numbers. Queen, rook and one pawn give w = 15 and a limit of
        // 25, so s = 24 stops here and 25 goes on.
        if (nearPawns >= 2 || s < 5 * w / 3)
            return;
    }

    // Collect every black figure of the kinds, up to eight blocked figures in all.
    if (!IsBlackKingNearOwnLowPawn() || (2 * w >= s && c < 2))
        return;
    uint8_t flightsOnEdge[8];
    int edgeCount = 0;
    for (const uint8_t neighbour : KING_NEIGHBOURS[FieldOf(kf, kr)]) {
        const int f = FileOf(neighbour), r = RankOf(neighbour), df = f - kf, dr = r - kr;
        // Requiring a field beyond means that an edge neighbour passes only if the king stands on
        // the same edge. From e1 the field d1 qualifies; from e2 it does not, because the step
        // beyond leaves the board.
        if (m_cFields[neighbour] || !IsOn(f + df, r + dr))
            continue;
        if (IsEdgeField(neighbour) && !IsPawnOnEdgeLine(*this, neighbour))
            flightsOnEdge[edgeCount++] = neighbour;
    }
    int blockedCount = set.m_cCount + context.m_Heuristics.m_cBlockedFigureCount;
    // The order matters when the limit of eight is near: queens take the remaining places first
    // and knights last.
    for (uint8_t kind : {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT})
        for (int field = 0; field < 64 && blockedCount < 8; ++field) {
            if (m_cFields[field] != kind || isListed(static_cast<uint8_t>(field)))
                continue;
            if (kind == BLACK_BISHOP) {
                bool bGuardsFlight = false;
                for (int i = 0; i < edgeCount && !bGuardsFlight; ++i) {
                    const int t = flightsOnEdge[i];
                    const int df = std::abs(FileOf(t) - FileOf(field)), dr = std::abs(RankOf(t) - RankOf(field));
                    // A bishop whose diagonal reaches one of these edge flights is left out. Only
                    // pawns count as shutting the diagonal, so other figures in between do not
                    // change that.
                    bGuardsFlight = df == dr && df != 0 && !IsPawnBetween(FileOf(field), RankOf(field), FileOf(t), RankOf(t));
                }
                if (bGuardsFlight)
                    continue;
            }
            set.Add(static_cast<uint8_t>(field));
            ++blockedCount;
        }
}
