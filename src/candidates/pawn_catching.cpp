// Can one White figure catch one black pawn within a few plies whatever Black does? A small
// exhaustive search on the position stack; the given board is never changed.
#include "analysis/analysis_guards.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <cstdlib>

namespace {

// The range test comes first, so a computed field off the board is answered with false instead of
// being read.
bool HasBlackFigureOn(const TChessboard& board, int field)
{
    return field >= 0 && field < 64 && (board.m_cFields[field] & FIGURE_BLACK);
}

// Black cannot take back on the field the White figure just reached.
bool IsCatchSafe(TChessboard& after, int T)
{
    // The answer depends on who gives check. With no check, or with the catcher on T giving it,
    // any black figure may take back, so both the king and the others are tested. A check from
    // another field is not met by a capture on T, so there only the king matters, who can leave
    // the check by taking.
    const int f = FileOf(T), r = RankOf(T);
    const int king = after.BlackKingField();
    const bool bKingNext = KingDistance(king, T) == 1;
    if (after.m_cBlackKingCheck < 0 || after.m_cBlackKingCheck == T) {
        uint8_t capturer;
        return (!bKingNext || after.IsFieldAttackedByWhite(f, r)) && !after.FindBlackAttackerOfField(f, r, &capturer);
    }
    if (!bKingNext)
        return true;
    // The king is lifted because he hides the fields behind him from a White slider. With a
    // checking rook on field 4 and the king on 36, field 44 counts as covered only when the line
    // runs on through 36.
    TFieldRestore lifted(after, static_cast<uint8_t>(king), 0);
    return after.IsFieldAttackedByWhiteByScan(f, r);
}

// The line from a to b (one rank, file or diagonal, by the kinds allowed) is free, the field
// `emptied` counting as empty.
bool IsFreeLine(const TChessboard& board, int a, int b, bool bStraight, bool bDiagonal, int emptied)
{
    // A slider's walk can end on T itself; this answer keeps T from being listed as a set-up field
    // for T.
    if (a == b)
        return false;
    const int df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
    const bool bOnStraight = df == 0 || dr == 0, bOnDiagonal = df == dr;
    if (!((bStraight && bOnStraight) || (bDiagonal && bOnDiagonal)))
        return false;
    return IsLineEmptyBetween(board.m_cFields, a, b, emptied);
}

void AddCandidate(const TChessboard& board, int from, int to, uint8_t promotion, TMove* list, int& count)
{
    // A full list drops further moves silently. Pins are tested here; whatever else rules a move
    // out shows later, when the caller plays it and MakeWhiteMove returns false.
    if (to < 0 || to >= 64 || (board.m_cFields[to] & FIGURE_WHITE) || count >= MAX_MOVES)
        return;
    if (!board.IsWhiteMoveAllowedByPin(static_cast<uint8_t>(from), static_cast<uint8_t>(to)))
        return;
    list[count++] = TMove{static_cast<uint8_t>(from), static_cast<uint8_t>(to), promotion, 0};
}

// The fields along the slider's lines (up to and including the first black figure) from which
// T lies on a line of the kinds allowed.
void AddSliderSetUps(const TChessboard& board, int F, int T, bool bStraight, bool bDiagonal, TMove* list, int& count)
{
    for (int d = 0; d < 8; ++d) {
        // Directions 0 to 3 are the diagonals, 4 to 7 the straight lines.
        const bool bDiagonalRay = d < 4;
        if ((bDiagonalRay && !bDiagonal) || (!bDiagonalRay && !bStraight))
            continue;
        int f = FileOf(F), r = RankOf(F);
        // An offset is 8 * rank step + file step, so offset 7 with file step -1 gives rank step (7
        // + 1) / 8 = 1. Walking by file and rank lets IsOnBoard stop at the edge, where a bare
        // offset would run over into another rank.
        const int fs = DIRECTION_FILE_STEP[d], rs = (DIRECTION_OFFSET[d] - fs) / 8;
        for (f += fs, r += rs; IsOnBoard(f, r); f += fs, r += rs) {
            const int x = FieldOf(f, r);
            if (board.m_cFields[x] & FIGURE_WHITE)
                break;
            // F is passed as empty because the figure has left it by the time it looks at T from
            // x.
            if (IsFreeLine(board, x, T, bStraight, bDiagonal, F))
                AddCandidate(board, F, x, 0, list, count);
            // A black figure's field was offered above, since it can be taken, but the walk cannot
            // pass it.
            if (board.m_cFields[x])
                break;
        }
    }
}

// Candidate moves of the figure on F that can take T on White's next move (two plies).
int BuildTwoPlyCandidates(TChessboard& board, int F, int T, TMove* list)
{
    int count = 0;
    const uint8_t code = board.m_cFields[F];
    const int ff = FileOf(F), fr = RankOf(F), tf = FileOf(T), tr = RankOf(T);
    // A blocked pawn still takes; only its straight steps are left out.
    const bool bFreeToStep = code == WHITE_PAWN;
    switch (IsWhitePawnFigure(code) ? WHITE_PAWN : code) {
    case WHITE_PAWN: {
        if (tr < 3 || std::abs(tf - ff) > 2)
            break;
        const int e = std::abs(tf - ff);
        // Two captures to the same side: from file 2, rank 3 to T on file 4, rank 5, the first
        // capture is on file 3, rank 4.
        if (e == 2 && tr == fr + 2) {
            const int mid = FieldOf((ff + tf) / 2, fr + 1);
            if (HasBlackFigureOn(board, mid))
                AddCandidate(board, F, mid, 0, list, count);
        } else if (e == 1 && bFreeToStep) {
            // Step first, take next. The double step from field 12 lands on 28, from where T = 37
            // is one diagonal away; 20 and 28 must both be empty.
            if (fr == 1 && tr == fr + 3 && board.m_cFields[F + 8] == 0 && board.m_cFields[F + 16] == 0)
                AddCandidate(board, F, F + 16, 0, list, count);
            else if (tr == fr + 2 && board.m_cFields[F + 8] == 0)
                AddCandidate(board, F, F + 8, 0, list, count);
        } else if (e == 0 && tr == fr + 2) {
            // T lies two ranks straight ahead, so the pawn goes out by one capture and back by the
            // next. The file tests keep the offsets from wrapping: from field 8, adding 7 gives
            // 15, which is on the same rank.
            if (ff > 0 && HasBlackFigureOn(board, F + 7))
                AddCandidate(board, F, F + 7, 0, list, count);
            if (ff < 7 && HasBlackFigureOn(board, F + 9))
                AddCandidate(board, F, F + 9, 0, list, count);
        }
        if (fr == 6) {
            for (const int df : {0, -1, 1}) {
                if (!IsOnBoard(ff + df, 7))
                    continue;
                const int to = FieldOf(ff + df, 7);
                if (df == 0 ? (!bFreeToStep || board.m_cFields[to] != 0) : !HasBlackFigureOn(board, to))
                    continue;
                TMove promotions[2];
                const uint8_t n = board.ListPromotionsReachingField(ff, fr, ff + df, 7, tf, tr, promotions);
                // Each promotion the helper lists becomes a candidate of its own, and the second
                // bound keeps the loop inside the two-entry array.
                for (uint8_t i = 0; i < n && i < 2; ++i)
                    AddCandidate(board, F, to, promotions[i].m_cPromotion, list, count);
            }
        }
        break;
    }
    case WHITE_BISHOP: AddSliderSetUps(board, F, T, false, true, list, count); break;
    case WHITE_QUEEN: AddSliderSetUps(board, F, T, true, true, list, count); break;
    case WHITE_ROOK:
        if (ff == tf || fr == tr) {
            // The single black figure between them, taken.
            const int step = DIRECTION_OFFSET[DirectionBetween(F, T)];
            // The rook shares a line with T, so one capture has to clear it. With nothing between
            // there is no capture to offer, and with two or more figures one capture is not
            // enough.
            int between = -1, figures = 0;
            for (int s = F + step; s != T; s += step)
                if (board.m_cFields[s]) {
                    ++figures;
                    between = s;
                }
            if (figures == 1 && HasBlackFigureOn(board, between))
                AddCandidate(board, F, between, 0, list, count);
        } else {
            // Off the line, the rook gets there over one of two corners: from field 0 to T = 42
            // these are 2 and 40. Both legs must be free; a black figure on the corner itself is
            // simply taken.
            for (const int corner : {FieldOf(tf, fr), FieldOf(ff, tr)})
                if (IsLineEmptyBetween(board.m_cFields, F, corner) && IsLineEmptyBetween(board.m_cFields, corner, T, F))
                    AddCandidate(board, F, corner, 0, list, count);
        }
        break;
    case WHITE_KNIGHT: {
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[F];
        for (int i = 0; i < jumps.m_cCount; ++i) {
            const int x = F + jumps.m_cOffsets[i];
            // A landing field is useful when a second jump from it hits T.
            const int xf = std::abs(FileOf(x) - tf), xr = std::abs(RankOf(x) - tr);
            if ((xf == 1 && xr == 2) || (xf == 2 && xr == 1))
                AddCandidate(board, F, x, 0, list, count);
        }
        break;
    }
    default: break;
    }

    // A discovered attack: the figure steps off a line on which a White slider stands behind it.
    if (code == WHITE_BISHOP || code == WHITE_ROOK) {
        // A bishop can mask only a straight line and a rook only a diagonal, since on a free line
        // of its own kind the figure would attack T itself.
        const bool bStraightLine = ff == tf || fr == tr;
        const bool bDiagonalLine = std::abs(ff - tf) == std::abs(fr - tr);
        if ((code == WHITE_BISHOP ? bStraightLine : bDiagonalLine) && F != T &&
            IsLineEmptyBetween(board.m_cFields, F, T)) {
            const int step = DIRECTION_OFFSET[DirectionBetween(T, F)];
            const int fileStep = FileOf(F + step) - ff;
            int s = F + step;
            while (s >= 0 && s < 64 && std::abs(FileOf(s) - FileOf(s - step)) == std::abs(fileStep) && board.m_cFields[s] == 0)
                s += step;
            const bool bInside = s >= 0 && s < 64 && std::abs(FileOf(s) - FileOf(s - step)) == std::abs(fileStep);
            const uint8_t behind = bInside ? board.m_cFields[s] : 0;
            const bool bBattery = code == WHITE_BISHOP ? (behind == WHITE_ROOK || behind == WHITE_QUEEN)
                                                       : (behind == WHITE_BISHOP || behind == WHITE_QUEEN);
            if (bBattery) {
                // These moves bypass AddCandidate, so the bound on count has to be kept here. A
                // move may repeat a set-up found above; that costs a second trial but does not
                // alter the answer.
                TMove moves[MAX_MOVES];
                const uint8_t n = board.GenerateWhiteFigureMoves(static_cast<uint8_t>(F), moves);
                for (uint8_t i = 0; i < n && count < MAX_MOVES; ++i)
                    list[count++] = moves[i];
            }
        }
    }
    return count;
}

} // namespace

bool TChessboard::CanWhiteFigureCatchBlackPawn(uint8_t target, uint8_t from, uint8_t plies)
{
    // The search alternates between the sides by calling itself on trial positions, one ply per
    // half move. With White to move and plies 3, White moves, Black replies with 2 left and White
    // must take with 1 left. Stopping at plies 0 also keeps plies - 1 from wrapping round to 255.
    const int T = target, F = from;
    // A pawn that promoted on the way is no longer there to catch: that branch fails.
    if (T >= 64 || F >= 64 || plies == 0 || !HasTrialSlot(*this) || !IsBlackPawnFigure(m_cFields[T]))
        return false;

    if (!IsWhiteToMove()) {
        TMove replies[MAX_MOVES];
        const uint8_t count = GenerateBlackTrialMoves(*this, replies);
        // A position in which Black has no reply to try counts as a catch.
        if (count == 0)
            return true;
        const bool bFigureThere = m_cFields[F] != 0;
        return TestBlackReplies(*this, replies, count, [&](TChessboard& after, const TMove& reply) {
            // The catch fails when the reply lands on the catcher's field, or when no figure stood
            // there to begin with.
            if (reply.m_cTo == F || !bFigureThere)
                return false;
            // If the pawn itself moved, the search goes on with its new field as the target.
            const uint8_t next = reply.m_cFrom == T ? reply.m_cTo : target;
            return after.CanWhiteFigureCatchBlackPawn(next, from, static_cast<uint8_t>(plies - 1));
        }) >= 0;
    }

    const uint8_t code = m_cFields[F];
    const int tf = FileOf(T), tr = RankOf(T);
    const int blackKing = BlackKingField();

    if (code == WHITE_KING) {
        const int d = KingDistance(F, T);
        uint8_t safe[8];
        // The fields are collected first and tried later, because the king returns only when the
        // inner block ends; a copy taken inside it would lack him. Lifting matters for sliders:
        // with a black rook on 0, the king on 1 and the pawn on 2, the king would hide the rook's
        // cover of 2.
        int safeCount = 0;
        {
            // Black's cover is judged with the White king lifted.
            TFieldRestore lifted(*this, from, 0);
            // Next to the pawn the answer is final, whatever plies remain: the king takes it
            // unless Black covers it.
            if (d == 1)
                return !IsFieldAttackedByBlack(tf, tr);
            if (d > 2 || plies == 1)
                return false;
            TSmallFieldSet middle;
            GetKingStepFieldsBetween(from, target, middle);
            for (int i = 0; i < middle.m_cCount; ++i) {
                const uint8_t x = middle.m_cFields[i];
                if (!(m_cFields[x] & FIGURE_WHITE) && !IsFieldAttackedByBlack(FileOf(x), RankOf(x)))
                    safe[safeCount++] = x;
            }
        }
        for (int i = 0; i < safeCount; ++i) {
            TChessboard* after = CopyToNextSlot();
            TMove step{from, safe[i], 0, 0};
            if (after->MakeWhiteMove(step) && after->CanWhiteFigureCatchBlackPawn(target, safe[i], static_cast<uint8_t>(plies - 1)))
                return true;
        }
        return false;
    }

    // The capture in passing. For T = 36 the last move was 52 to 36, the White pawn stands on 35
    // or 37 and lands on 44. The file tests matter at the edge: the field before T = 32 is 31,
    // which lies on another rank.
    if (code == WHITE_PAWN && tr == 4 && m_LastMove.m_cFrom == T + 16 && m_LastMove.m_cTo == T &&
        ((F == T - 1 && tf > 0) || (F == T + 1 && tf < 7)) &&
        IsWhiteMoveAllowedByPin(from, static_cast<uint8_t>(T + 8))) {
        TChessboard* after = CopyToNextSlot();
        TMove capture{from, static_cast<uint8_t>(T + 8), 0, 0};
        if (after->MakeWhiteMove(capture))
            return true;
    }

    if (plies == 1) {
        // On the last ply Black's answer is judged without playing the move. Cover by a figure
        // other than the king ends it; with the king next to T, White needs two attackers, one to
        // take and one to cover.
        if (IsFieldAttackedByBlackExceptKing(tf, tr))
            return false;
        uint8_t entries[32];
        if (KingDistance(blackKing, T) == 1 && ListWhiteAttackersWithPinFlags(tf, tr, entries) < 2)
            return false;
        const int df = std::abs(FileOf(F) - tf), dr = std::abs(RankOf(F) - tr);
        switch (IsWhitePawnFigure(code) ? WHITE_PAWN : code) {
        case WHITE_PAWN: return F == T - 8;
        case WHITE_KNIGHT: return ((df == 1 && dr == 2) || (df == 2 && dr == 1)) && !IsWhiteFigurePinnedOnLine(FileOf(F), RankOf(F));
        case WHITE_BISHOP:
        case WHITE_ROOK:
        case WHITE_QUEEN:
            // The -1 means that no occupied field is overlooked. The bishop gets diagonals, the
            // rook straight lines and the queen both.
            return IsFreeLine(*this, F, T, code != WHITE_BISHOP, code != WHITE_ROOK, -1) && IsWhiteMoveAllowedByPin(from, target);
        default: return false;
        }
    }

    TMove candidates[MAX_MOVES];
    int count = 0;
    if (plies == 2) {
        // The figures that take on T now: the legal attackers (the king's own case is decided
        // above); in check from elsewhere only the king could.
        uint8_t attackers[32];
        const uint8_t n = ListWhiteAttackersOfFieldLegal(tf, tr, attackers);
        bool bAmong = false;
        if (m_cWhiteKingCheck < 0 || m_cWhiteKingCheck == T)
            for (uint8_t i = 0; i < n; ++i)
                bAmong = bAmong || (attackers[i] & 0x3F) == F;
        // If F already attacks T the answer is settled here, and no set-up move is tried.
        if (bAmong) {
            if (IsFieldAttackedByBlackExceptKing(tf, tr))
                return false;
            uint8_t entries[32];
            if (KingDistance(blackKing, T) <= 1)
                return ListWhiteAttackersWithPinFlags(tf, tr, entries) >= 2;
            return true;
        }
        count = BuildTwoPlyCandidates(*this, F, T, candidates);
    } else {
        TMove moves[MAX_MOVES];
        // The check replies may come from any White figure, so the loop below keeps those that
        // start on F.
        const uint8_t n = m_cWhiteKingCheck >= 0 ? GenerateWhiteCheckReplies(moves) : GenerateWhiteFigureMoves(from, moves);
        for (uint8_t i = 0; i < n; ++i)
            if (moves[i].m_cFrom == F)
                candidates[count++] = moves[i];
    }

    for (int i = 0; i < count; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove move = candidates[i];
        if (!after->MakeWhiteMove(move))
            continue;
        // A capture on T has to be judged at once: with the pawn gone, a deeper call would find no
        // target and return false.
        if (candidates[i].m_cTo == T) {
            if (IsCatchSafe(*after, T))
                return true;
            continue;
        }
        if (after->CanWhiteFigureCatchBlackPawn(target, candidates[i].m_cTo, static_cast<uint8_t>(plies - 1)))
            return true;
    }
    return false;
}

// Exactly two listed fields must hold a black pawn, and the king and one officer must catch one
// each. Each catch is searched separately from the present position, not as one combined line of
// play.
bool TChessboard::CanKingAndOfficerCatchTwoBlackPawns(const TSmallFieldSet& fields)
{
    if (fields.m_cCount < 2)
        return false;
    int pawns = 0;
    for (int i = 0; i < fields.m_cCount; ++i)
        pawns += fields.m_cFields[i] < 64 && IsBlackPawnFigure(m_cFields[fields.m_cFields[i]]);
    if (pawns != 2)
        return false;
    uint8_t officer = NO_FIELD;
    // The counts and list fields are read only while the lists are valid, the strongest officer
    // first. Otherwise the board is scanned and the first officer from field 0 up is used. Without
    // an officer NO_FIELD stays, which the test against 64 below rejects.
    if (m_bWhiteFigureListsValid) {
        const uint8_t* n = m_cFigureCounts;
        officer = n[COUNT_WHITE_QUEENS]   ? m_cWhiteQueen
                  : n[COUNT_WHITE_ROOKS]   ? m_cWhiteRooks[0]
                  : n[COUNT_WHITE_BISHOPS] ? m_cWhiteBishops[0]
                  : n[COUNT_WHITE_KNIGHTS] ? m_cWhiteKnights[0]
                                           : NO_FIELD;
    } else {
        for (int s = 0; s < 64 && officer == NO_FIELD; ++s)
            if ((m_cFields[s] & FIGURE_WHITE) && m_cFields[s] != WHITE_KING && !IsWhitePawnFigure(m_cFields[s]))
                officer = static_cast<uint8_t>(s);
    }
    // Both budgets end on a White capture: move, reply, capture with White to move, or reply,
    // capture with Black to move.
    const uint8_t budget = IsWhiteToMove() ? 3 : 2;
    const uint8_t king = static_cast<uint8_t>(WhiteKingField());
    bool bKingUsed = false, bOfficerUsed = false;
    for (int i = 0; i < fields.m_cCount; ++i) {
        const uint8_t pawn = fields.m_cFields[i];
        if (pawn >= 64 || !IsBlackPawnFigure(m_cFields[pawn]))
            continue;
        // Pawns are handed out in list order, to the king first and to the officer if he cannot. A
        // choice is not taken back, so the order of the fields can matter.
        if (!bKingUsed && KingDistance(king, pawn) <= 2 && CanWhiteFigureCatchBlackPawn(pawn, king, budget))
            bKingUsed = true;
        else if (!bOfficerUsed && officer < 64 && CanWhiteFigureCatchBlackPawn(pawn, officer, budget))
            bOfficerUsed = true;
        else
            return false;
    }
    return true;
}
