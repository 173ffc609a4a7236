// Pawn races: black pawns that block a free White pawn, the single guard of a White promotion
// field, black figures that stop or take a 7th-rank pawn, unstoppable White pawns, a black pawn
// running from the White king, and White moves that give up a guard of a black promotion field.
// With them the searches over one position they use: a black bishop's reach, a knight chasing a
// pawn and the White king's walk over safe fields.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

bool IsBlackAttackWithFieldLifted(TChessboard& board, uint8_t lifted, int file, int rank)
{
    // The attack is computed while the field is empty, and the figure returns when the function
    // ends. Callers use this to look along lines through a king, or to leave a figure out of its
    // own defence.
    TFieldRestore restore(board, lifted, 0);
    return board.IsFieldAttackedByBlack(file, rank);
}

bool IsWhiteScanWithFieldLifted(TChessboard& board, uint8_t lifted, int file, int rank)
{
    TFieldRestore restore(board, lifted, 0);
    return board.IsFieldAttackedByWhiteByScan(file, rank);
}

// The black king's region (with the king lifted, so that a line through its field counts as
// attacked behind it) reaches the file.
bool DoesBlackKingRegionTouchFile(TChessboard& board, int file)
{
    TFieldSet region;
    board.CollectBlackKingRegion(region);
    for (int i = 0; i < region.m_cCount; ++i)
        if (FileOf(region.m_cFields[i]) == file)
            return true;
    return false;
}

bool IsStopRequested(const TChessboard& board)
{
    // A board without a problem or an analysis context has nobody who could stop it, so its search
    // runs to the end.
    if (!board.m_pProblem || !board.m_pAnalysisContext)
        return false;
    const TEngineStateView view = TEngineStateView::Read(*board.m_pProblem);
    return view.m_cState > SCHEDULER_SWITCH && view.IsForThread(board.m_pAnalysisContext->m_Pass.m_shThreadNumber);
}

} // namespace

bool TChessboard::IsWhitePawnFreeWithoutFigure(uint8_t pawn, uint8_t field)
{
    // The lifted figure is usually the black pawn standing in the way; with it gone, the remaining
    // pawns decide whether the file is open.
    TFieldRestore lifted(*this, field, 0);
    const int file = FileOf(pawn);
    for (int r = RankOf(pawn) + 1; r <= 6; ++r) {
        if ((m_cFields[FieldOf(file, r)] & FIGURE_TYPE_MASK) == FIGURE_PAWN)
            return false;
        for (int side = -1; side <= 1; side += 2)
            if (IsOnBoard(file + side, r) && IsBlackPawnFigure(m_cFields[FieldOf(file + side, r)]))
                return false;
    }
    return true;
}

void TChessboard::CollectBlackPawnsBlockingFreeWhitePawn(TSmallFieldSet& out)
{
    out.Clear();
    // Starting at 16 keeps b - 16 on the board. For b = 36 the White pawn stands on 28, or on 20
    // with 28 empty.
    for (uint8_t b = 16; b < 64; ++b) {
        if (!IsBlackPawnFigure(m_cFields[b]))
            continue;
        int w = -1;
        if (IsWhitePawnFigure(m_cFields[b - 8]))
            w = b - 8;
        else if (m_cFields[b - 8] == 0 && IsWhitePawnFigure(m_cFields[b - 16]))
            w = b - 16;
        // A black pawn with a black guard is passed over: if it were taken, the capturing figure
        // could be taken in turn.
        if (w < 0 || IsFieldAttackedByBlack(FileOf(b), RankOf(b)))
            continue;
        // The set takes at most 23 fields here; further pawns are dropped without notice to the
        // caller.
        if (IsWhitePawnFreeWithoutFigure(static_cast<uint8_t>(w), b) && out.m_cCount < 23)
            out.Add(b);
    }
}

uint8_t TChessboard::FindSingleGuardOfWhitePromotionField()
{
    uint8_t result = NO_FIELD;
    for (uint8_t p = 48; p < 56; ++p) {
        if (!IsWhitePawnFigure(m_cFields[p]))
            continue;
        const int z = p + 8;
        if (m_cFields[z] != 0 || IsWhiteFigureHeldByPin(*this, p, z))
            continue;
        uint8_t guards[32];
        const uint8_t n = ListBlackAttackersOfFieldWithXRay(FileOf(z), RankOf(z), guards);
        // An unguarded promotion field ends the search at once with 0, whatever was found for
        // earlier pawns. NO_FIELD means that no pawn gave an answer.
        if (n == 0)
            return 0;
        if (n >= 2)
            continue;
        const int g = guards[0] & 63;
        // The black king next to the promotion field is a second guard as long as White does not
        // cover it, so the figure found is not the single one.
        if (KingDistance(BlackKingField(), z) == 1 && !IsFieldAttackedByWhite(FileOf(z), RankOf(z)))
            continue;
        // The guard must itself be without cover, by another figure here or by the king in the
        // next test. When several pawns qualify, the one on the highest file sets the result.
        if (IsFieldAttackedByBlackExceptKing(FileOf(g), RankOf(g)))
            continue;
        if (KingDistance(BlackKingField(), g) == 1 && !IsFieldAttackedByWhite(FileOf(g), RankOf(g)))
            continue;
        result = static_cast<uint8_t>(g);
    }
    return result;
}

bool TChessboard::CanBlackFigureCaptureSeventhRankPawn(uint8_t field)
{
    const uint8_t code = m_cFields[field];
    if (!(code & FIGURE_BLACK) || (code & FIGURE_TYPE_MASK) == FIGURE_PAWN)
        return false;
    const int ff = FileOf(field), fr = RankOf(field);
    for (uint8_t p = 48; p < 56; ++p) {
        if (!IsWhitePawnFigure(m_cFields[p]))
            continue;
        const int df = FileOf(p) - ff, dr = RankOf(p) - fr;
        switch (code & FIGURE_TYPE_MASK) {
        case FIGURE_KING:
            // The king is lifted for the test, so that a White line passing through its present
            // field still protects the pawn behind it.
            if (KingDistance(p, field) == 1 && !IsWhiteScanWithFieldLifted(*this, field, FileOf(p), RankOf(p)))
                return true;
            break;
        case FIGURE_KNIGHT:
            // A product of 2 means one step one way and two the other. A pinned knight is out
            // whatever the target, because no jump stays on the pin line; the line figures below
            // are tested with their destination instead.
            if (std::abs(df * dr) == 2 && !IsBlackFigurePinnedOnLine(static_cast<int8_t>(ff), static_cast<int8_t>(fr)))
                return true;
            break;
        default: {
            const bool bStraight = (df == 0) != (dr == 0), bDiagonal = df != 0 && std::abs(df) == std::abs(dr);
            // The figure type is tested bit by bit, so a code that carries both the rook and the
            // bishop bit may go straight and diagonally.
            if (!((bStraight && (code & FIGURE_ROOK)) || (bDiagonal && (code & FIGURE_BISHOP))))
                break;
            // From 34 to a pawn on 52 both differences are +2, the step is 1 + 8 = 9, and only 43
            // lies between.
            const int step = ((df > 0) - (df < 0)) + 8 * ((dr > 0) - (dr < 0));
            bool bFree = true;
            for (int x = field + step; x != p; x += step)
                bFree &= m_cFields[x] == 0;
            if (bFree && !IsBlackFigureHeldByPin(*this, field, p))
                return true;
        }
        }
    }
    return false;
}

bool TChessboard::CanBlackFigureReachFreePromotionField(uint8_t field)
{
    if (IsBlackPawnFigure(m_cFields[field]))
        return false;
    for (uint8_t p = 48; p < 56; ++p) {
        if (!IsWhitePawnFigure(m_cFields[p]) || m_cFields[p + 8] != 0)
            continue;
        const int z = p + 8;
        // The pawn stays lifted for the rest of this round, so a black figure behind it on the
        // file is seen as reaching the promotion field. Each `continue` puts it back.
        TFieldRestore lifted(*this, p, 0);
        // A field Black already guards is not free, so this pawn is no proof that the figure is
        // needed. The king counts as such a guard only if White does not cover the field.
        if (IsFieldAttackedByBlackExceptKing(FileOf(z), RankOf(z)))
            continue;
        if (KingDistance(BlackKingField(), z) == 1 &&
            !IsWhiteScanWithFieldLifted(*this, static_cast<uint8_t>(BlackKingField()), FileOf(z), RankOf(z)))
            continue;
        if (CanBlackFigureReachFieldInTwoMoves(field, static_cast<uint8_t>(z)))
            return true;
    }
    return false;
}

bool IsWhitePawnRunner(TChessboard& board, int file, int rank)
{
    // A pawn pinned against its king off the file does not run.
    if (rank < 7 && IsWhiteFigureHeldByPin(board, FieldOf(file, rank), FieldOf(file, rank + 1)))
        return false;
    const uint8_t* n = board.m_cFigureCounts;
    // A runner is accepted only against a bare black king with pawns, or against one bishop that
    // cannot stop it. Every other set of black pieces is refused without a closer look.
    const int pieces = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
    if (pieces > 0) {
        if (pieces != 1 || n[COUNT_BLACK_BISHOPS] != 1)
            return false;
        uint8_t bishop = NO_FIELD;
        for (uint8_t s = 0; s < 64 && bishop == NO_FIELD; ++s)
            if (board.m_cFields[s] == BLACK_BISHOP)
                bishop = s;
        if (bishop == NO_FIELD || board.CanBlackBishopStopWhitePawn(bishop, file, rank))
            return false;
    }
    // The king is examined only if it needs no more steps to the promotion field than the pawn has
    // left. A pawn on rank 4 has 3, so a king 4 steps away is ignored.
    if (7 - rank >= KingDistance(board.BlackKingField(), FieldOf(file, 7))) {
        if (std::abs(board.m_cBlackKingFile - file) < 2)
            return false;
        if (DoesBlackKingRegionTouchFile(board, file))
            return false;
    }
    // Rank 7 is included because a black figure on the promotion field stops the pawn too. White
    // figures other than pawns are no obstacle here, as they can step aside.
    for (int r = rank + 1; r <= 7; ++r) {
        const uint8_t code = board.m_cFields[FieldOf(file, r)];
        if ((code & FIGURE_BLACK) || IsWhitePawnFigure(code))
            return false;
        for (int side = -1; side <= 1; side += 2)
            if (IsOnBoard(file + side, r) && IsBlackPawnFigure(board.m_cFields[FieldOf(file + side, r)]))
                return false;
    }
    return true;
}

bool TChessboard::CanBlackBishopStopWhitePawn(uint8_t bishop, int file, int rank)
{
    const int promotion = FieldOf(file, 7);
    if (IsWhiteToMove()) {
        const int pawn = FieldOf(file, rank);
        // If White can take an uncovered black figure diagonally ahead, the pawn leaves its file
        // and the bishop's aim no longer matters.
        for (int side = -1; side <= 1; side += 2) {
            const int f = file + side;
            if (!IsOnBoard(f, rank + 1) || !(m_cFields[FieldOf(f, rank + 1)] & FIGURE_BLACK))
                continue;
            if (!IsFieldAttackedByBlack(f, rank + 1) && !IsWhiteFigureHeldByPin(*this, pawn, FieldOf(f, rank + 1)))
                return false;
        }
        if (rank == 6) {
            if (m_cFields[promotion] != 0 || IsFieldAttackedByBlack(file, 7))
                return true;
            const int df = FileOf(promotion) - FileOf(bishop), dr = RankOf(promotion) - RankOf(bishop);
            if (df == 0 || std::abs(df) != std::abs(dr))
                return false;
            const int step = ((df > 0) - (df < 0)) + 8 * ((dr > 0) - (dr < 0));
            for (int x = bishop + step; x != promotion; x += step)
                if (m_cFields[x])
                    return false;
            return !IsBlackFigureHeldByPin(*this, bishop, promotion);
        }
        // From rank 5 the pawn needs two moves, with black replies after them. A blocked or
        // already guarded way stops it; otherwise it depends on some black figure reaching the
        // promotion field in two moves, or on the king beside it when White does not cover it.
        if (rank == 5) {
            if (m_cFields[promotion] != 0 || m_cFields[FieldOf(file, 6)] != 0 || BlackKingField() == promotion ||
                IsFieldAttackedByBlackExceptKing(file, 7))
                return true;
            if (KingDistance(BlackKingField(), promotion) > 1 || IsFieldAttackedByWhite(file, 7))
                return CanAnyBlackFigureReachFieldInTwoMoves(file, 7);
            return true;
        }
    }
    if (FileOf(bishop) == file && RankOf(bishop) > rank)
        return true;
    // c picks the field of the bishop's colour among the last two on the file: 0 gives rank 6, 1
    // the promotion field. A bishop on 2 (file 2, rank 0) against file 4 gives (4 + 2 + 0) % 2 = 0
    // and so target 52.
    const int c = (file + FileOf(bishop) + RankOf(bishop)) % 2;
    const int target = FieldOf(file, 6 + c);
    int d = 0;
    if (bishop != target) {
        uint8_t map[64];
        // 0xFF marks unreached fields. If the bishop's own field stays at that value, d is 255 and
        // both comparisons below fail.
        std::memset(map, 0xFF, sizeof map);
        map[target] = 0;
        TFieldSet frontier;
        frontier.Clear();
        frontier.Add(static_cast<uint8_t>(target));
        SpreadBlackBishopReach(map, frontier, bishop);
        d = map[bishop];
    }
    // The bishop needs d moves to the target, and the pawn arrives there after 6 + c - rank moves.
    // With rank 3, c = 0 and White to move, d may be 3; with Black to move, 4.
    return IsWhiteToMove() ? d <= 6 + c - rank : d <= 7 + c - rank;
}

uint8_t FindRunawayBlackPawn(const TChessboard& board)
{
    uint8_t result = NO_FIELD;
    // Ranks 1 to 3 are scanned upwards, so the first hit is the most advanced pawn, on the lowest
    // file of its rank.
    for (uint8_t b = 8; b < 32; ++b) {
        if (!IsBlackPawnFigure(board.m_cFields[b]))
            continue;
        const uint8_t ahead = board.m_cFields[b - 8];
        if (ahead & FIGURE_WHITE) {
            // A White queen directly ahead of any pawn looked at cancels the whole answer; another
            // White figure there rules out only this pawn.
            if (ahead == WHITE_QUEEN)
                return NO_FIELD;
            continue;
        }
        // Pawns on the same rank as the hit are still examined, because one of them can cancel the
        // answer. The first pawn on a higher rank ends the search.
        if (result != NO_FIELD && RankOf(b) > RankOf(result))
            return result;
        const int file = FileOf(b), rank = RankOf(b);
        // The area covers the pawn's file and its neighbours, from rank 0 up to just below the
        // pawn. In the open case the king must be more than rank + 1 steps away: for a pawn on
        // rank 2, at least 4.
        if (!board.HasWhitePawnInRange(std::max(file - 1, 0), 0, std::min(file + 1, 7), rank - 1)) {
            if (KingDistance(board.WhiteKingField(), b) > rank + 1) {
                if (board.IsFieldAttackedByBlack(file, rank - 1))
                    return NO_FIELD;
                if (result == NO_FIELD)
                    result = b;
            }
            continue;
        }
        // The file tests keep the capture fields from wrapping round the edge: for b = 16, b - 9
        // is 7, at the far side of the board.
        if ((file > 0 && IsWhitePawnFigure(board.m_cFields[b - 9])) || (file < 7 && IsWhitePawnFigure(board.m_cFields[b - 7])))
            return NO_FIELD;
    }
    return result;
}

bool IsFileBelowFieldFreeOfWhiteControl(const TChessboard& board, uint8_t field)
{
    // The figure on the field itself stays in place and may shield the file from a White line
    // above it. From rank 0 the loop is empty and the answer is true.
    for (int r = RankOf(field) - 1; r >= 0; --r)
        if (board.m_cFields[FieldOf(FileOf(field), r)] != 0 || board.IsFieldAttackedByWhite(FileOf(field), r))
            return false;
    return true;
}

bool DoesMoveKeepBlackPromotionFieldsGuarded(TChessboard& board, uint8_t from, uint8_t to)
{
    for (uint8_t p = 8; p < 16; ++p) {
        if (!IsBlackPawnFigure(board.m_cFields[p]) || p == to || board.m_cFields[p - 8] != 0)
            continue;
        const int z = p - 8;
        uint8_t guards[32];
        const uint8_t n = board.ListWhiteAttackersOfFieldInclKing(FileOf(z), RankOf(z), guards);
        // Only a promotion field whose one White guard is the moving figure can be lost by this
        // move. With two guards, or none, the pawn is skipped.
        if (n != 1 || (guards[0] & 63) != from)
            continue;
        // The move is really played on the board and the whole position returns at the end of this
        // round, also on the early return.
        TPositionRestore restore(board);
        const uint8_t mover = board.m_cFields[from];
        board.LiftFigure(from);
        // A captured figure has to be lifted before the mover is placed on its field.
        if (board.m_cFields[to])
            board.LiftFigure(to);
        board.PlaceFigure(to, mover);
        // The king's file and rank are stored apart from the board, so they are set here by hand;
        // otherwise the attack tests would still see the king on its old field.
        if (mover == WHITE_KING) {
            board.m_cWhiteKingFile = static_cast<int8_t>(FileOf(to));
            board.m_cWhiteKingRank = static_cast<int8_t>(RankOf(to));
        }
        // Losing the guard is accepted if the move gives check, since Black must answer that
        // before promoting.
        if (!board.IsFieldAttackedByWhite(FileOf(z), RankOf(z)) &&
            !board.IsFieldAttackedByWhite(board.m_cBlackKingFile, board.m_cBlackKingRank))
            return false;
    }
    return true;
}

// ---- Bishop reach, knight pursuit, White king path ----

uint8_t TChessboard::SpreadBlackBishopReach(uint8_t map[64], TFieldSet& frontier, uint8_t bishop)
{
    static constexpr int STEPS[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const int whiteKing = WhiteKingField();
    // The search runs backwards from the target, one bishop move per round. A field gets its
    // number the first time it is reached, which makes it the smallest number of moves.
    while (frontier.m_cCount > 0) {
        TFieldSet next;
        next.Clear();
        for (uint8_t i = 0; i < frontier.m_cCount; ++i) {
            const int d = frontier.m_cFields[i];
            for (const auto& step : STEPS) {
                for (int f = FileOf(d) + step[0], r = RankOf(d) + step[1]; IsOnBoard(f, r); f += step[0], r += step[1]) {
                    const int n = FieldOf(f, r);
                    const uint8_t code = m_cFields[n];
                    if ((code & FIGURE_BLACK) && n != bishop)
                        break;
                    if (map[n] == 0xFF) {
                        // The distance is written even if the bishop could not stay on the field;
                        // such a field just does not join the next round, so no longer route leads
                        // through it.
                        map[n] = static_cast<uint8_t>(map[d] + 1);
                        bool bJoins;
                        const int kingSteps = KingDistance(whiteKing, n);
                        if (n == bishop) {
                            bJoins = true;
                        } else {
                            // If White is in check from another field, its figures have no time to
                            // take the bishop on n, and only the king beside it is considered.
                            if (m_cWhiteKingCheck < 0 || m_cWhiteKingCheck == n) {
                                uint8_t attacker;
                                bJoins = !FindWhiteAttackerOfField(f, r, &attacker);
                                if (bJoins && kingSteps <= 1)
                                    bJoins = IsBlackAttackWithFieldLifted(*this, static_cast<uint8_t>(whiteKing), f, r);
                            } else {
                                bJoins = kingSteps != 1 || IsBlackAttackWithFieldLifted(*this, static_cast<uint8_t>(whiteKing), f, r);
                            }
                            // Next to the White king the cover must come from another black
                            // figure. The bishop is lifted, so that it does not guard the field it
                            // is about to enter.
                            if (bJoins && kingSteps <= 1)
                                bJoins = IsBlackAttackWithFieldLifted(*this, bishop, f, r);
                        }
                        if (bJoins)
                            next.Add(static_cast<uint8_t>(n));
                    }
                    // A White figure can be taken, so its field is reached but the line ends
                    // there. The White king is looked through, as it has to leave the line.
                    if (code != 0 && code != WHITE_KING)
                        break;
                }
            }
        }
        frontier = next;
    }
    return 0;
}

bool TChessboard::CanBlackKnightHoldPawnPathFrom(uint8_t knight, uint8_t pawnFile, uint8_t pawnRank, uint8_t previous)
{
    const int t = FieldOf(pawnFile, pawnRank);
    // Jumps that lead farther from the pawn's field than the knight is now are dropped, and so is
    // the jump straight back. This keeps the search narrow.
    const int own = KingDistance(knight, t);
    const TKnightOffsets& jumps = KNIGHT_OFFSETS[knight];
    for (int i = 0; i < jumps.m_cCount; ++i) {
        const int o = knight + jumps.m_cOffsets[i];
        if ((m_cFields[o] & FIGURE_BLACK) || o == previous)
            continue;
        if (KingDistance(o, t) > own)
            continue;
        // A field White attacks is allowed only if Black covers it without the knight, which is
        // therefore lifted for the test.
        if (IsFieldAttackedByWhite(FileOf(o), RankOf(o)) && !IsBlackAttackWithFieldLifted(*this, knight, FileOf(o), RankOf(o)))
            continue;
        const int w = std::abs(pawnFile - FileOf(o)), a = RankOf(o);
        // The ranks are those from which the knight blocks the file or hits a field the pawn still
        // has to cross. One file away from a pawn on rank 5, fields 32 to 47 are ranks 4 and 5,
        // which strike ranks 6 and 7 of the file.
        bool bHolds = false;
        if (w == 0)
            bHolds = a >= pawnRank;
        else if (w == 2)
            bHolds = pawnRank == 6 ? a == 6 : a >= pawnRank;
        else if (w == 1)
            bHolds = pawnRank == 4   ? (a == 3 || a == 4 || a == 7)
                     : pawnRank == 5 ? (o >= 32 && o <= 47)
                     : pawnRank == 6 ? a == 5
                                     : (a >= pawnRank - 1 && a != pawnRank + 1);
        if (bHolds)
            return true;
        // If this jump does not hold yet, the pawn advances one rank and the knight tries again
        // from there. The rising rank ends the recursion at 7.
        if (pawnRank < 7 && CanBlackKnightHoldPawnPathFrom(static_cast<uint8_t>(o), pawnFile, static_cast<uint8_t>(pawnRank + 1), knight))
            return true;
    }
    return false;
}

bool FindWhiteKingPathRecursively(TChessboard& board, uint8_t depth, uint8_t* path, uint8_t from, uint8_t target,
                                  uint8_t attack[64], uint8_t memo[64])
{
    // The stop request is polled on every call, and a stopped search looks like a failed one to
    // the caller. The depth limit keeps the highest written path index at 62.
    if (IsStopRequested(board) || depth >= 62)
        return false;
    TSmallFieldSet candidates;
    candidates.Clear();
    for (const uint8_t neighbour : KING_NEIGHBOURS[from]) {
        const int f = FileOf(neighbour), r = RankOf(neighbour);
        const int n = neighbour;
        if (board.m_cFields[n] & FIGURE_WHITE)
            continue;
        // The attack table is filled on demand: 0xFF means not tested yet, 1 attacked, 0 free. The
        // caller must hand it over filled with 0xFF. The king is lifted so that it does not shield
        // the fields behind it.
        if (attack[n] == 0xFF)
            attack[n] = IsBlackAttackWithFieldLifted(board, static_cast<uint8_t>(board.WhiteKingField()), f, r) ? 1 : 0;
        // Fields already on the path are refused, so the walk cannot run in circles.
        if (attack[n] != 0 || std::find(path, path + depth, static_cast<uint8_t>(n)) != path + depth)
            continue;
        if (board.CanWhiteKingStepTowardFields(path, static_cast<int8_t>(depth - 1), static_cast<uint8_t>(n)))
            continue;
        candidates.Add(static_cast<uint8_t>(n));
    }
    // Trying the nearest field first tends to find a path early; it need not be the shortest one.
    SortFieldsByDistance(candidates, target);
    for (uint8_t i = 0; i < candidates.m_cCount; ++i) {
        const uint8_t o = candidates.m_cFields[i];
        path[depth] = o;
        if (KingDistance(o, target) <= 1) {
            // Beside the target the path is closed by appending it, without testing whether the
            // target itself is attacked.
            path[depth + 1] = target;
            return true;
        }
        // The memo holds 1 for a field known to lead to the target and 0 for a dead end; other
        // values mean unknown. On a 1 the path is filled only as far as this field.
        if (memo[o] == 1)
            return true;
        if (memo[o] == 0)
            continue;
        if (FindWhiteKingPathRecursively(board, static_cast<uint8_t>(depth + 1), path, o, target, attack, memo)) {
            memo[o] = 1;
            return true;
        }
        memo[o] = 0;
    }
    return false;
}
