// How many moves a white pawn needs to promote unstoppably, and whether Black can stop a pawn
// that has just moved. Trial moves go to the position stack; lifted pawns are put back.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Larger than the real distances, which run from 1 to 3, so std::min replaces it with the first
// one found.
constexpr uint8_t NO_DISTANCE = 0xFF;

bool IsCheckAnsweredBy(const TChessboard& board, int target)
{
    return board.m_cWhiteKingCheck < 0 || board.m_cWhiteKingCheck == target;
}

} // namespace

// The pawn stays lifted for both questions: lines through its field are open, and it does not
// count as cover for the field it goes to.
bool TChessboard::IsPromotionFieldReachedSafely(uint8_t pawn, uint8_t target)
{
    TFieldRestore lifted(*this, pawn, 0);
    const int f = FileOf(target), r = RankOf(target);
    if (!IsFieldAttackedByBlack(f, r))
        return true;
    // The black king next to it, and White covers the field.
    return KingDistance(BlackKingField(), target) == 1 && IsFieldAttackedByWhiteByScan(f, r);
}

// The count is made with White to move. If it is Black's turn, Black passes on a trial board or,
// when in check, plays the first reply that proves legal; this board is left as it is. The result
// is in white moves, with 1 also standing for a mated Black.
uint8_t TChessboard::GetUnstoppableWhitePawnDistance(bool bCaptures)
{
    TChessboard* board = this;
    if (!board->m_cFigureCounts[COUNT_WHITE_PAWNS])
        return NO_DISTANCE;
    if (!board->IsWhiteToMove()) {
        if (!HasTrialSlot(*board))
            return NO_DISTANCE;
        TChessboard* next = board->CopyToNextSlot();
        if (board->m_cBlackKingCheck < 0) {
            if (!next->MakeBlackPass())
                return NO_DISTANCE;
        } else {
            TMove replies[MAX_MOVES];
            const uint8_t count = board->GenerateBlackCheckReplies(replies);
            bool bMade = false;
            for (uint8_t i = 0; i < count && !bMade; ++i) {
                // A fresh copy for each reply, so that none is played on top of a rejected one.
                next = board->CopyToNextSlot();
                TMove move = replies[i];
                const int8_t result = next->MakeBlackMove<false>(move);
                if (result < 0)
                    return NO_DISTANCE;
                bMade = result > 0;
            }
            if (!bMade)
                return 1; // Black is mated
        }
        board = next;
        if (!board->m_cFigureCounts[COUNT_WHITE_PAWNS])
            return NO_DISTANCE;
    }
    return board->GetUnstoppableDistanceWhiteToMove(bCaptures);
}

// Takes pawns from the 5th rank up. A 7th-rank pawn that can promote now returns 1 at once;
// otherwise the shortest run along a file is kept, and with bCaptures a pawn without such a run
// may also begin with a capture.
uint8_t TChessboard::GetUnstoppableDistanceWhiteToMove(bool bCaptures)
{
    const uint8_t* n = m_cFigureCounts;
    const bool bBlocking = (m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) != 0;
    uint8_t best = NO_DISTANCE;
    for (int p = 32; p < 56; ++p) {
        if (!IsWhitePawnFigure(m_cFields[p]))
            continue;
        const uint8_t pawn = static_cast<uint8_t>(p);
        const int f = FileOf(p), rank = RankOf(p);
        // A blocked pawn only takes: neither the push nor the run along its file is open to it.
        const bool bSteps = m_cFields[p] == WHITE_PAWN;
        if (rank == 6) {
            if (bSteps && m_cWhiteKingCheck < 0 && !m_cFields[p + 8] && IsPromotionFieldReachedSafely(pawn, static_cast<uint8_t>(p + 8)))
                return 1;
            // The file test comes before the board is read and catches both edges: 48 + 7 = 55
            // lands on h7, and 55 + 9 = 64 is past the board.
            for (int t : {p + 7, p + 9}) {
                if (std::abs(FileOf(t) - f) != 1 || !(m_cFields[t] & FIGURE_BLACK) || !IsCheckAnsweredBy(*this, t))
                    continue;
                if (IsPromotionFieldReachedSafely(pawn, static_cast<uint8_t>(t)))
                    return 1;
            }
        }
        bool bCounted = false;
        // Normally Black may have no queen or rook at all; with SH_DONTLETFIGUREUNBLOCK set they
        // may exist as long as every one is counted as blocked.
        const bool bHeavyHeld = bBlocking ? CountBlockedBlackQueens() == n[COUNT_BLACK_QUEENS] && CountBlockedBlackRooks() == n[COUNT_BLACK_ROOKS]
                                          : !n[COUNT_BLACK_QUEENS] && !n[COUNT_BLACK_ROOKS];
        if (bSteps && bHeavyHeld) {
            const bool bBishopsHeld = bBlocking ? CountBlockedBlackBishops() == n[COUNT_BLACK_BISHOPS] : !n[COUNT_BLACK_BISHOPS];
            if (bBishopsHeld || (rank == 5 && !CanBlackStopEveryWhitePawnMove(pawn))) {
                bool bPathSafe = true;
                for (int r = rank + 1; r <= 7 && bPathSafe; ++r) {
                    const uint8_t code = m_cFields[FieldOf(f, r)];
                    if (code & FIGURE_BLACK)
                        bPathSafe = false;
                    else if (IsFieldAttackedByWhite(f, r))
                        bPathSafe = !IsFieldAttackedByBlackExceptKing(f, r);
                    else
                        bPathSafe = !IsFieldAttackedByBlack(f, r);
                }
                if (bPathSafe) {
                    best = std::min<uint8_t>(best, static_cast<uint8_t>(7 - rank));
                    bCounted = true;
                }
            }
        }
        if (bCounted || !bCaptures)
            continue;
        for (int t : {p + 7, p + 9}) {
            if (std::abs(FileOf(t) - f) != 1 || !(m_cFields[t] & FIGURE_BLACK) || CanBlackCaptureOnField(FileOf(t), RankOf(t)))
                continue;
            if (rank == 6) {
                best = 1;
                continue;
            }
            if (!HasTrialSlot(*this))
                continue;
            TChessboard* next = CopyToNextSlot();
            TMove move{pawn, static_cast<uint8_t>(t), 0, 0};
            // Passing false ends the recursion after one level. The capture also gains a rank, so
            // the distance stays 7 - rank: from the 5th rank (4), one capture and two steps make
            // 3.
            if (next->MakeWhiteMove(move) && next->GetUnstoppableWhitePawnDistance(false) != NO_DISTANCE)
                best = std::min<uint8_t>(best, static_cast<uint8_t>(7 - rank));
        }
    }
    return best;
}

// Applies only if Black is left with king and pawns, so a single remaining figure must be the one
// on the field. The king's capture is played on a trial board and the pawns are then counted with
// Black to move.
uint8_t TChessboard::GetPawnDistanceAfterWhiteKingCapture(uint8_t field)
{
    const uint8_t* n = m_cFigureCounts;
    const int figures = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
    if (field >= 64 || !(figures == 0 || (figures == 1 && m_cFields[field] >= BLACK_BISHOP && m_cFields[field] != BLACK_BLOCKED_PAWN)))
        return NO_DISTANCE;
    const uint8_t king = static_cast<uint8_t>(WhiteKingField());
    if (KingDistance(king, field) != 1)
        return NO_DISTANCE;
    {
        // With the king in place a line attack from behind would be hidden: a rook on e1 reaches
        // e3 only once the king has left e2.
        TFieldRestore lifted(*this, king, 0);
        if (IsFieldAttackedByBlack(FileOf(field), RankOf(field)))
            return NO_DISTANCE;
    }
    if (!HasTrialSlot(*this))
        return NO_DISTANCE;
    TChessboard* next = CopyToNextSlot();
    TMove move{king, field, 0, 0};
    if (!next->MakeWhiteMove(move))
        return NO_DISTANCE;
    return next->GetUnstoppableWhitePawnDistance(true);
}

// False as soon as one legal move of the pawn cannot be stopped. Without a trial slot, or if the
// pawn has no move, the answer is true, so nothing is claimed for White. The helper sets
// bStoppable only when the move was really made.
bool TChessboard::CanBlackStopEveryWhitePawnMove(uint8_t pawn)
{
    if (!HasTrialSlot(*this))
        return true;
    const int f = FileOf(pawn);
    auto tryMove = [&](uint8_t to, bool& bStoppable) {
        if (!IsWhiteMoveAllowedByPin(pawn, to))
            return false;
        TChessboard* next = CopyToNextSlot();
        TMove move{pawn, to, 0, 0};
        if (!next->MakeWhiteMove(move))
            return false;
        bStoppable = next->CanBlackStopWhitePawn(to);
        return true;
    };
    bool bStoppable = true;
    if (m_cWhiteKingCheck < 0 && pawn + 8 < 64 && !m_cFields[pawn + 8] && tryMove(static_cast<uint8_t>(pawn + 8), bStoppable) && !bStoppable)
        return false;
    if (f > 0 && (m_cFields[pawn + 7] & FIGURE_BLACK) && IsCheckAnsweredBy(*this, pawn + 7) &&
        tryMove(static_cast<uint8_t>(pawn + 7), bStoppable) && !bStoppable)
        return false;
    // On the h-file pawn + 9 wraps to the a-file, as 47 + 9 = 56 does from h6 to a8.
    if (f == 7)
        return true;
    if ((m_cFields[pawn + 9] & FIGURE_BLACK) && IsCheckAnsweredBy(*this, pawn + 9) && tryMove(static_cast<uint8_t>(pawn + 9), bStoppable))
        return bStoppable;
    return true;
}

// Expects the pawn to have just moved, with Black to play. It goes from cheap to costly: a blocked
// path, capture of the pawn, attackers of the field ahead against its cover by a neighbouring
// pawn, and last a search through Black's moves. The order matters, since later steps rely on what
// earlier ones ruled out.
bool TChessboard::CanBlackStopWhitePawn(uint8_t pawn)
{
    const int a = pawn + 8, f = FileOf(pawn);
    if (a >= 64 || m_cFields[a])
        return true;
    if ((m_cBlackKingCheck < 0 || m_cBlackKingCheck == pawn) && CanBlackCaptureOnField(f, RankOf(pawn)))
        return true;
    const bool bLeft = f > 0 && IsWhitePawnFigure(m_cFields[pawn - 1]), bRight = f < 7 && IsWhitePawnFigure(m_cFields[pawn + 1]);
    if (bLeft && bRight)
        return false;
    uint8_t attackers[32];
    const uint8_t e = ListBlackAttackersOfFieldInclKingWithXRay(FileOf(a), RankOf(a), attackers);
    const bool bProtected = CanWhitePawnCaptureOnField(FileOf(a), RankOf(a));
    if (e > 0) {
        if (!bProtected || e > 1)
            return true;
        if (bLeft && CanBlackCaptureOnField(f - 1, RankOf(pawn)))
            return true;
        if (bRight && CanBlackCaptureOnField(f + 1, RankOf(pawn)))
            return true;
    }
    // Nothing attacks the field ahead strongly enough, and a king in check leaves Black no time
    // for the slower defences below.
    if (m_cBlackKingCheck >= 0)
        return false;
    if (!bProtected) {
        TPositionRestore restore(*this);
        LiftFigure(pawn);
        return CanBlackFigureReachField(FileOf(a), RankOf(a)) || CanBlackGainControlOfField(static_cast<uint8_t>(a));
    }
    // A protected field ahead is covered by a pawn beside this one, and the case of two such pawns
    // has returned above, so exactly one is left. Black's remaining chance is to remove it.
    const uint8_t o = static_cast<uint8_t>(bLeft ? pawn - 1 : pawn + 1);
    bool bStays;
    {
        TPositionRestore restore(*this);
        LiftFigure(o);
        uint8_t attacker;
        bStays = FindWhiteAttackerOfFieldInclKingWithPinFlag(FileOf(a), RankOf(a), &attacker);
    }
    // The covering pawn touches the field ahead diagonally, as d7 does e8, so a bishop or queen
    // taking it also attacks that field. This works even if another white figure keeps the field
    // covered.
    auto bishopOrQueenTakes = [&]() {
        uint8_t list[32];
        const uint8_t count = ListBlackAttackersOfFieldLegal(FileOf(o), RankOf(o), list);
        for (uint8_t i = 0; i < count; ++i)
            if ((m_cFields[list[i] & 0x3F] & 0x84) == 0x84)
                return true;
        return false;
    };
    if (bStays) {
        if (bishopOrQueenTakes())
            return true;
    } else {
        const uint8_t king = static_cast<uint8_t>(BlackKingField());
        // The king's own field is emptied for this test because White's line may run through it to
        // the pawn.
        if (KingDistance(king, o) == 1 && !IsFieldAttackedByWhiteWithFieldEmptied(FileOf(o), RankOf(o), king))
            return true;
        if (bishopOrQueenTakes())
            return true;
    }
    if (m_shPliesLeft <= 2 || !HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackTrialMoves(*this, moves);
    // A negative result means the walk stopped at a black move after which White cannot keep the
    // covering pawn from being taken.
    return TestBlackReplies(*this, moves, count,
                            [o](TChessboard& next, const TMove&) { return !next.DoesEveryWhiteMoveLeaveFieldCapturable(o); }) < 0;
}

bool TChessboard::DoesEveryWhiteMoveLeaveFieldCapturable(uint8_t field)
{
    if (m_shPliesLeft < 2 || !HasTrialSlot(*this))
        return false;
    return !AnyWhiteTrialMove(*this, [field](TChessboard& next, const TMove&, uint8_t) {
        return !next.CanBlackCaptureOnField(FileOf(field), RankOf(field));
    });
}

// Looks two plies ahead for a black move that no white reply can undo. Too few plies or no trial
// slot gives false, meaning no such move was found.
bool TChessboard::CanBlackGainControlOfField(uint8_t field)
{
    if (m_shPliesLeft <= 2 || !HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackTrialMoves(*this, moves);
    // The walk ends at a Black move after which every White reply leaves the field held.
    return TestBlackReplies(*this, moves, count, [field](TChessboard& afterBlack, const TMove&) {
               // With no ply left for White's reply the black move counts as no gain, and the walk
               // goes on.
               if (afterBlack.m_shPliesLeft <= 1)
                   return true;
               return AnyWhiteTrialMove(afterBlack, [field](TChessboard& afterWhite, const TMove&, uint8_t) {
                   uint8_t attacker;
                   return !afterWhite.FindBlackAttackerOfFieldInclKing(FileOf(field), RankOf(field), &attacker) &&
                          !afterWhite.CanBlackFigureReachField(FileOf(field), RankOf(field));
               });
           }) < 0;
}

// Requires a field White attacks and Black does not, with at most one black figure besides king
// and pawns. It plays no move: 7th-rank pawns go to IsWhitePawnPromotable, the others race the
// black king to the promotion field.
bool TChessboard::HasUnstoppablePawnAfterHangingMove(uint8_t field)
{
    const uint8_t* n = m_cFigureCounts;
    const int black = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
    const int white = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
    if (field >= 64 || black > 1 || white == 0 || n[COUNT_WHITE_PAWNS] == 0)
        return false;
    if (!IsFieldAttackedByWhite(FileOf(field), RankOf(field)) || IsFieldAttackedByBlack(FileOf(field), RankOf(field)))
        return false;
    const int king = BlackKingField();
    // The black king moves first when it is Black's turn.
    const int tempo = IsWhiteToMove() ? 0 : 1;
    for (uint8_t s = 8; s < 56; ++s) {
        if (m_cFields[s] != WHITE_PAWN)
            continue;
        const int rank = RankOf(s);
        if (rank == 6) {
            if (IsWhitePawnPromotable(s))
                return true;
            continue;
        }
        bool bFree = true;
        for (int t = s + 8; t < 64 && bFree; t += 8)
            bFree = !(m_cFields[t] & FIGURE_BLACK);
        // The double step saves a move on the 2nd rank: 7 - 1 - 1 = 5. From a5 it takes 3, so with
        // Black to move a king on f8 (5 - 1 = 4) is too late and one on e8 (4 - 1 = 3) is in time.
        const int moves = 7 - rank - (rank == 1 ? 1 : 0);
        if (bFree && KingDistance(king, FieldOf(FileOf(s), 7)) - tempo > moves)
            return true;
    }
    return false;
}
