// Before the selection by material asserts that the black king stays surrounded, White's
// material must make that sound: three figures always do; two knights only with a promotion to
// come, or with pawns against a king without flights.
#include "analysis/analysis_guards.h"
#include "board/analysis_context.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "heuristics/selection/selection.h"

#include <cstdlib>

namespace {

// A white man arriving on the field (the moving pawn already lifted) can stay there.
bool IsSafeArrivalField(const TChessboard& board, int file, int rank)
{
    if (KingDistance(FieldOf(file, rank), board.BlackKingField()) <= 1 && !board.IsFieldAttackedByWhite(file, rank))
        return false;
    uint8_t attacker = 0;
    return !board.FindBlackAttackerOfField(file, rank, &attacker);
}

// The pawn's move from (file, rank) to targetFile on the next rank does not expose the white
// king (the pawn standing on its field).
bool IsPawnMoveUnpinned(const TChessboard& board, int file, int rank, int targetFile)
{
    const int p = FieldOf(file, rank), king = board.WhiteKingField();
    if (DirectionBetween(king, p) < 0)
        return true;
    if ((file == 0 || file == 7) && FileOf(king) != file)
        return true;
    return !board.IsFieldPinnedToWhiteKing(file, rank, targetFile);
}

// The pawn on (file, rank), lifted, goes to targetFile on the next rank: a push onto an empty
// field, or a capture of a black man; the second chance of a capture is a second white pawn.
bool CanPawnGoSafely(TChessboard& board, int file, int rank, int targetFile, bool bCapture)
{
    bool bSafe;
    {
        TFieldRestore lifted(board, static_cast<uint8_t>(FieldOf(file, rank)), 0);
        bSafe = IsSafeArrivalField(board, targetFile, rank + 1);
        if (!bSafe && bCapture) {
            // The pawn two files away on the same rank takes on the field too.
            const int other = targetFile + (targetFile - file);
            if (other >= 0 && other <= 7 &&
                board.CanWhitePawnCaptureOnField(static_cast<int8_t>(targetFile), static_cast<int8_t>(rank + 1))) {
                TFieldRestore second(board, static_cast<uint8_t>(FieldOf(other, rank)), 0);
                uint8_t attackers[32];
                if (board.ListBlackAttackersOfFieldInclKingWithXRay(targetFile, rank + 1, attackers) <= 1)
                    return true;
            }
        }
    }
    return bSafe && IsPawnMoveUnpinned(board, file, rank, targetFile);
}

bool SeventhRankPromotes(TChessboard& board)
{
    const int8_t check = board.m_cWhiteKingCheck;
    for (int s = A7; s <= H7; ++s) {
        // A blocked pawn cannot push but still takes.
        if (!IsWhitePawnFigure(board.m_cFields[s]))
            continue;
        const int f = FileOf(s);
        if (check == 64)
            continue;
        if (check >= 0) {
            // Only the capture of the checker on the eighth rank counts.
            const int cf = FileOf(check), cr = RankOf(check);
            if (cr == 7 && std::abs(cf - f) == 1 && CanPawnGoSafely(board, f, 6, cf, false))
                return true;
            continue;
        }
        if (board.m_cFields[s] == WHITE_PAWN && !board.m_cFields[s + 8] && CanPawnGoSafely(board, f, 6, f, false))
            return true;
        for (int df : {-1, 1})
            if (f + df >= 0 && f + df <= 7 && (board.m_cFields[s + 8 + df] & FIGURE_BLACK) && CanPawnGoSafely(board, f, 6, f + df, true))
                return true;
    }
    return false;
}

bool SixthRankPromotes(TChessboard& board)
{
    for (int s = A6; s <= H6; ++s) {
        // Every route ends with a straight step onto the last rank, and a blocked pawn keeps its
        // mark when it takes: only a pawn free to step runs.
        if (board.m_cFields[s] != WHITE_PAWN)
            continue;
        const int n = FileOf(s);
        // Direct run beside a king on the eighth rank.
        if (board.m_cBlackKingRank == 7 && std::abs(board.m_cBlackKingFile - n) == 1) {
            bool bCovered;
            {
                TFieldRestore lifted(board, static_cast<uint8_t>(s), 0);
                uint8_t a7 = 0, a8 = 0;
                bCovered = board.IsFieldAttackedByWhite(n, 6) && board.IsFieldAttackedByWhite(n, 7) &&
                           !board.FindBlackAttackerOfFieldWithPinFlag(n, 6, &a7) && !board.FindBlackAttackerOfFieldWithPinFlag(n, 7, &a8);
            }
            if (bCovered && IsPawnMoveUnpinned(board, n, 5, n))
                return true;
        }
        // Two-step promotions: over a capture left, right, or straight.
        int targets[3];
        int count = 0;
        for (int df : {-1, 1})
            if (n + df >= 0 && n + df <= 7 && (board.m_cFields[FieldOf(n + df, 6)] & FIGURE_BLACK) && !board.m_cFields[FieldOf(n + df, 7)])
                targets[count++] = FieldOf(n + df, 7);
        if (!board.m_cFields[FieldOf(n, 6)] && !board.m_cFields[FieldOf(n, 7)])
            targets[count++] = FieldOf(n, 7);
        for (int i = 0; i < count; ++i) {
            const int t = targets[i], step = t - 8;
            if (board.IsFieldAttackedByBlack(FileOf(step), RankOf(step)))
                continue;
            TChessboard* after = board.CopyToNextSlot();
            TMove move{static_cast<uint8_t>(s), static_cast<uint8_t>(step), 0, 0};
            if (!after->MakeWhiteMove(move))
                continue;
            if (after->IsFieldAttackedByBlack(FileOf(t), RankOf(t)) || after->CanBlackFigureMoveToField(FileOf(t), RankOf(t)) ||
                after->CanBlackGiveCheck())
                continue;
            return true;
        }
    }
    return false;
}

} // namespace

bool TChessboard::TestSurroundedKingPromotion(uint8_t whiteFigures, uint8_t men)
{
    const uint8_t* n = m_cFigureCounts;
    const int wN = n[COUNT_WHITE_KNIGHTS], wP = n[COUNT_WHITE_PAWNS];
    const int flights = BlackKingFlightsKingLifted(*this);
    auto set = [this]() {
        m_nSpecialHeuristics |= SH_ASSERTBLACKKINGSURROUNDED;
        return true;
    };
    // Without a promotion: pawns against a king that has no flight.
    auto closing = [&]() { return flights == 0 && wP > 0 ? set() : false; };

    if (whiteFigures >= 3)
        return set();
    if (whiteFigures < 2)
        return false;
    if (KingDistance(WhiteKingField(), BlackKingField()) > 2 || men <= 4)
        return false;
    if (wN != 2 || CountWhitePawnsInBlackKingBox() != 0)
        return set();
    if (!HasTrialSlot(*this))
        return closing();

    if (!IsWhiteToMove()) {
        if (wP == 0)
            return closing();
        TMove moves[MAX_MOVES];
        const uint8_t count = GenerateBlackTrialMoves(*this, moves);
        const int made = TestBlackReplies(*this, moves, count, [](TChessboard& after, const TMove&) { return after.CanWhitePromoteSafely(); });
        return made > 0 ? set() : closing();
    }

    if (SeventhRankPromotes(*this))
        return set();
    if (m_cWhiteKingCheck >= 0)
        return HasPromotableWhitePawn() ? set() : closing();
    if (m_shPliesLeft == 1)
        return closing();
    if (SixthRankPromotes(*this))
        return set();
    return closing();
}
