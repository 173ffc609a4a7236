// Can White make a queen that Black cannot take at once, now or after any Black reply, and how
// much would Black gain by promoting itself? Lifted pawns are put back before every answer;
// trial moves go to the position stack.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace {

int Sign(int x) { return (x > 0) - (x < 0); }

// The pin rule for a white pawn moving from the field toward the target.
bool DoesPinAllowPawnMove(const TChessboard& board, uint8_t pawn, uint8_t target)
{
    return board.IsWhiteMoveAllowedByPins(FileOf(pawn), RankOf(pawn), Sign(FileOf(target) - FileOf(pawn)),
                                          Sign(RankOf(target) - RankOf(pawn)));
}

// The capture onto the field that Black could take once: the other white pawn of the pair takes
// back, and Black has fewer than two capturers there (king and x-rays counted).
bool DoesOtherPawnCoverCapture(TChessboard& board, uint8_t target, uint8_t otherPawn)
{
    if (!board.CanWhitePawnCaptureOnField(static_cast<int8_t>(FileOf(target)), static_cast<int8_t>(RankOf(target))))
        return false;
    TFieldRestore other(board, otherPawn, 0);
    uint8_t capturers[32];
    return board.ListBlackAttackersOfFieldInclKingWithXRay(FileOf(target), RankOf(target), capturers) < 2;
}

// Step 1 for one pawn of the 7th rank with White not in check.
bool CanSeventhRankPawnPromoteNow(TChessboard& board, uint8_t pawn)
{
    const int file = FileOf(pawn);
    // A blocked pawn does not push; it still takes.
    if (board.m_cFields[pawn] == WHITE_PAWN) {
        TFieldRestore lifted(board, pawn, 0);
        const uint8_t push = static_cast<uint8_t>(pawn + 8);
        if (board.m_cFields[push] == 0 && IsArrivalFieldSafeForWhite(board, push)) {
            board.m_cFields[pawn] = WHITE_PAWN;
            const bool bAllowed = DoesPinAllowPawnMove(board, pawn, push);
            board.m_cFields[pawn] = 0;
            if (bAllowed)
                return true;
        }
    }
    for (int side : {-1, 1}) {
        if (file + side < 0 || file + side > 7)
            continue;
        const uint8_t target = static_cast<uint8_t>(pawn + 8 + side);
        if (!(board.m_cFields[target] & FIGURE_BLACK))
            continue;
        bool bSafe;
        {
            TFieldRestore lifted(board, pawn, 0);
            bSafe = IsArrivalFieldSafeForWhite(board, target);
            if (!bSafe) {
                const int otherFile = file + 2 * side;
                bSafe = otherFile >= 0 && otherFile <= 7 && DoesOtherPawnCoverCapture(board, target, static_cast<uint8_t>(pawn + 2 * side));
            }
        }
        // A covered capture too: a pinned pawn cannot make it.
        if (bSafe && DoesPinAllowPawnMove(board, pawn, target))
            return true;
    }
    return false;
}

// The run of a 6th-rank pawn: a step to the 7th rank after which Black cannot stop the promotion.
// bBesideKingOnly: only a pawn on a file beside the black king on the 8th rank may run, by
// either way.
template <bool bIgnoreBlackChecks, bool bBesideKingOnly>
bool DoesSixthRankPawnRunThrough(TChessboard& board, uint8_t pawn)
{
    // Every run ends with a step straight onto the last rank, and a blocked pawn keeps its mark
    // when it takes: it never runs through.
    if (board.m_cFields[pawn] != WHITE_PAWN)
        return false;
    const int file = FileOf(pawn);
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    const bool bBesideKing = kr == 7 && std::abs(kf - file) == 1;
    if (bBesideKingOnly && !bBesideKing)
        return false;
    if (bBesideKing) {
        TFieldRestore lifted(board, pawn, 0);
        const uint8_t front = static_cast<uint8_t>(pawn + 8), last = static_cast<uint8_t>(pawn + 16);
        uint8_t black;
        if (board.IsFieldAttackedByWhite(FileOf(front), RankOf(front)) && board.IsFieldAttackedByWhite(FileOf(last), RankOf(last))) {
            board.m_cFields[pawn] = WHITE_PAWN;
            const bool bAllowed = DoesPinAllowPawnMove(board, pawn, front);
            board.m_cFields[pawn] = 0;
            if (bAllowed && !board.FindBlackAttackerOfFieldWithPinFlag(FileOf(front), RankOf(front), &black) &&
                !board.FindBlackAttackerOfFieldWithPinFlag(FileOf(last), RankOf(last), &black))
                return true;
        }
    }
    // Candidate steps by their promotion field: capture up-left, capture up-right, push.
    uint8_t promotionFields[3];
    int n = 0;
    if (file > 0 && (board.m_cFields[pawn + 7] & FIGURE_BLACK) && board.m_cFields[pawn + 15] == 0)
        promotionFields[n++] = static_cast<uint8_t>(pawn + 15);
    if (file < 7 && (board.m_cFields[pawn + 9] & FIGURE_BLACK) && board.m_cFields[pawn + 17] == 0)
        promotionFields[n++] = static_cast<uint8_t>(pawn + 17);
    if (board.m_cFields[pawn + 8] == 0 && board.m_cFields[pawn + 16] == 0)
        promotionFields[n++] = static_cast<uint8_t>(pawn + 16);
    for (int i = 0; i < n; ++i) {
        const uint8_t f = promotionFields[i], step = static_cast<uint8_t>(f - 8);
        if (board.IsFieldAttackedByBlack(FileOf(step), RankOf(step)))
            continue;
        TChessboard* after = board.CopyToNextSlot();
        TMove move{pawn, step, 0, 0};
        if (!after->MakeWhiteMove(move))
            continue;
        if (after->IsFieldAttackedByBlack(FileOf(f), RankOf(f)) || after->CanBlackFigureMoveToField(FileOf(f), RankOf(f)))
            continue;
        if (bIgnoreBlackChecks || !after->CanBlackGiveCheck())
            return true;
    }
    return false;
}

// Step 1: a 7th-rank pawn promotes at once (in check only by taking a single checker on the
// last rank).
bool CanSeventhRankPawnPromoteAtOnce(TChessboard& board)
{
    const int check = board.m_cWhiteKingCheck;
    // The 7th rank as one word: most boards have no pawn there. The probes put back what they lift.
    for (uint64_t pawns = WhitePawnBytes(FieldWord(board.m_cFields, 48)); pawns != 0; pawns &= pawns - 1) {
        const auto pawn = static_cast<uint8_t>(48 + std::countr_zero(pawns) / 8);
        if (check == -1) {
            if (CanSeventhRankPawnPromoteNow(board, pawn))
                return true;
            continue;
        }
        // In check only the capture of a single checker on the last rank helps.
        if (check < 56 || check == 64)
            continue;
        const int file = FileOf(pawn);
        if (!((file > 0 && check == pawn + 7) || (file < 7 && check == pawn + 9)))
            continue;
        bool bSafe;
        {
            TFieldRestore lifted(board, pawn, 0);
            bSafe = IsArrivalFieldSafeForWhite(board, static_cast<uint8_t>(check));
        }
        if (bSafe && DoesPinAllowPawnMove(board, pawn, static_cast<uint8_t>(check)))
            return true;
    }
    return false;
}

template <bool bIgnoreBlackChecks, bool bBesideKingOnly = false>
bool CanWhitePromoteSafelyWhiteToMove(TChessboard& board)
{
    const int check = board.m_cWhiteKingCheck;
    if (CanSeventhRankPawnPromoteAtOnce(board))
        return true;
    if (check != -1)
        return board.HasPromotableWhitePawn();
    if (board.m_shPliesLeft == 1 || !HasTrialSlot(board))
        return false;
    for (uint8_t pawn = 40; pawn < 48; ++pawn)
        if (IsWhitePawnFigure(board.m_cFields[pawn]) && DoesSixthRankPawnRunThrough<bIgnoreBlackChecks, bBesideKingOnly>(board, pawn))
            return true;
    return false;
}

template <bool bIgnoreBlackChecks, bool bBesideKingOnly = false>
bool CanWhitePromoteSafelyOf(TChessboard& board)
{
    if (board.IsWhiteToMove())
        return CanWhitePromoteSafelyWhiteToMove<bIgnoreBlackChecks, bBesideKingOnly>(board);
    if (board.m_cFigureCounts[COUNT_WHITE_PAWNS] == 0 || !HasTrialSlot(board))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateBlackTrialMoves(board, moves);
    return TestBlackReplies(board, moves, n, [](TChessboard& after, const TMove&) {
               return CanWhitePromoteSafelyWhiteToMove<bIgnoreBlackChecks, bBesideKingOnly>(after);
           }) > 0;
}

// The promotion move's refusals by check and pin.
bool IsPromotionMoveAllowed(const TChessboard& board, uint8_t pawn, uint8_t target)
{
    if (board.m_cWhiteKingCheck != -1 && board.m_cWhiteKingCheck != target)
        return false;
    return DoesPinAllowPawnMove(board, pawn, target);
}

bool IsPromotionTargetSafe(TChessboard& board, uint8_t pawn, uint8_t target)
{
    TFieldRestore lifted(board, pawn, 0);
    uint8_t black;
    if (board.FindBlackAttackerOfField(FileOf(target), RankOf(target), &black))
        return false;
    return KingDistance(board.BlackKingField(), target) >= 2 || board.IsFieldAttackedByWhite(FileOf(target), RankOf(target));
}

} // namespace

bool IsArrivalFieldSafeForWhite(TChessboard& board, uint8_t field)
{
    const int f = FileOf(field), r = RankOf(field);
    const int distance = KingDistance(board.BlackKingField(), field);
    if (board.m_cBlackKingCheck == -1 || board.m_cBlackKingCheck == field) {
        if (distance <= 1 && !board.IsFieldAttackedByWhite(f, r))
            return false;
        uint8_t black;
        return !board.FindBlackAttackerOfField(f, r, &black);
    }
    return distance != 1 || board.IsFieldAttackedByWhiteWithFieldEmptied(f, r, static_cast<uint8_t>(board.BlackKingField()));
}

bool TChessboard::DoesWhiteSixthRankPawnRunThrough(uint8_t pawn)
{
    // A blocked pawn is asked too: the run itself turns it away.
    if (pawn < 40 || pawn >= 48 || !IsWhitePawnFigure(m_cFields[pawn]) || !HasTrialSlot(*this))
        return false;
    return DoesSixthRankPawnRunThrough<false, false>(*this, pawn);
}

bool TChessboard::CanWhitePromoteAtOnce()
{
    // The per-pawn test of CanWhitePawnPromoteSafely: in check the other pawn's cover counts too.
    return IsWhiteToMove() && CanSeventhRankPawnPromoteSafely();
}

bool TChessboard::IsSeventhRankPromotionUnstoppable()
{
    if (IsWhiteToMove() || m_cFigureCounts[COUNT_WHITE_PAWNS] == 0 || !HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateBlackTrialMoves(*this, moves);
    return TestBlackReplies(*this, moves, n, [](TChessboard& after, const TMove&) { return after.CanWhitePromoteAtOnce(); }) > 0;
}

bool TChessboard::CanWhitePromoteSafely()
{
    return CanWhitePromoteSafelyOf<false>(*this);
}

bool TChessboard::CanWhitePromoteSafelyIgnoringBlackChecks()
{
    return CanWhitePromoteSafelyOf<true>(*this);
}

bool TChessboard::CanWhitePromoteSafelyBesideBlackKing()
{
    return CanWhitePromoteSafelyOf<false, true>(*this);
}

bool TChessboard::IsSingleQueenMatePositionWithPromotion(bool bStrict)
{
    const uint8_t* n = m_cFigureCounts;
    if (m_shPliesLeft < 8 || n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] < 2)
        return false;
    bool bPattern = n[COUNT_WHITE_QUEENS] == 1;
    if (!bPattern && n[COUNT_WHITE_QUEENS] == 0 && IsWhiteToMove())
        bPattern = CanWhitePromoteSafelyWhiteToMove<false>(*this);
    if (!bPattern) {
        // A lone pawn stands in for the queen.
        if (n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] != 0 ||
            n[COUNT_WHITE_PAWNS] != 1)
            return false;
    }
    TPositionRestore restore(*this);
    for (int s = 0; s < 64; ++s)
        if (m_cFields[s] == WHITE_QUEEN) {
            m_cFields[s] = 0;
            --m_cFigureCounts[COUNT_WHITE_QUEENS];
            break;
        }
    TSmallFieldSet queens;
    const bool bBlocked = bStrict ? AreBlackFiguresImmovable() : AreBlackFiguresBlocked(queens);
    return bBlocked && AreWhiteFiguresBlockedByBlackPawns();
}

bool TChessboard::IsWhitePromotionSafe(int pawnFile, int pawnRank, int targetFile, int targetRank)
{
    const uint8_t pawn = FieldOf(pawnFile, pawnRank), target = FieldOf(targetFile, targetRank);
    return IsPromotionMoveAllowed(*this, pawn, target) && IsPromotionTargetSafe(*this, pawn, target);
}

bool TChessboard::IsWhitePromotionSafeWithCheck(int pawnFile, int pawnRank, int targetFile, int targetRank)
{
    const uint8_t pawn = FieldOf(pawnFile, pawnRank), target = FieldOf(targetFile, targetRank);
    if (!IsPromotionMoveAllowed(*this, pawn, target))
        return false;
    const int df = m_cBlackKingFile - targetFile, dr = m_cBlackKingRank - targetRank;
    if (!(df == 0 || dr == 0 || std::abs(df) == std::abs(dr)) || (df == 0 && dr == 0))
        return false;
    {
        TFieldRestore lifted(*this, pawn, 0);
        const int sf = Sign(df), sr = Sign(dr);
        for (int f = targetFile + sf, r = targetRank + sr; f != m_cBlackKingFile || r != m_cBlackKingRank; f += sf, r += sr)
            if (m_cFields[FieldOf(f, r)])
                return false;
    }
    return IsPromotionTargetSafe(*this, pawn, target);
}

uint8_t TChessboard::GetBestBlackPawnPromotionValue()
{
    int best = 0;
    for (uint8_t pawn = 8; pawn < 16; ++pawn) {
        if (!IsBlackPawnFigure(m_cFields[pawn]))
            continue;
        const int file = FileOf(pawn);
        int value = 0;
        for (int side : {-1, 1}) {
            if (file + side < 0 || file + side > 7)
                continue;
            const uint8_t target = static_cast<uint8_t>(pawn - 8 + side);
            const uint8_t code = m_cFields[target];
            if (!(code & FIGURE_WHITE) || code == WHITE_KING)
                continue;
            if (EvaluateBlackPawnPromotion(file, 1, file + side, 0).m_bSafe)
                value = std::max(value, 8 + FigureValue(code));
        }
        // A blocked pawn takes but does not step.
        if (value < 8 && IsBlackPawnFreeToStep(m_cFields[pawn]) && m_cFields[pawn - 8] == 0 && EvaluateBlackPawnPromotion(file, 1, file, 0).m_bSafe)
            value = 8;
        best = std::max(best, value);
    }
    return static_cast<uint8_t>(best);
}

uint8_t* TChessboard::EvaluateWhitePromotionMove(uint8_t out[2], int pawnFile, int pawnRank, int toFile, int toRank)
{
    out[0] = 0;
    out[1] = 0;
    if (!IsOnBoard(pawnFile, pawnRank) || !IsOnBoard(toFile, toRank) || pawnRank != 6 || toRank != 7 ||
        std::abs(toFile - pawnFile) > 1)
        return out;
    const uint8_t from = FieldOf(pawnFile, pawnRank), to = FieldOf(toFile, toRank);
    const uint8_t target = m_cFields[to];
    const bool bCapture = toFile != pawnFile;
    // A blocked pawn still takes; only the straight promotion needs a pawn free to step.
    const bool bPawn = bCapture ? IsWhitePawnFigure(m_cFields[from]) : m_cFields[from] == WHITE_PAWN;
    if (!bPawn || (bCapture ? !(target & FIGURE_BLACK) || target == BLACK_KING : target != 0))
        return out;
    // Impossible: a check by another figure than the one taken, or a pin off the move's line.
    if (m_cWhiteKingCheck == 64 || (m_cWhiteKingCheck >= 0 && m_cWhiteKingCheck != to) ||
        IsFieldPinnedToWhiteKing(pawnFile, pawnRank, toFile))
        return out;

    // The new queen on its field: Black's cheapest taker against White's cheapest supporter.
    TTemporaryMove promotion(*this, from, to, FIGURE_QUEEN);
    uint8_t supporters[64], takers[64];
    const uint8_t supporterCount = ListWhiteAttackersOfFieldInclKing(toFile, toRank, supporters);
    const uint8_t takerCount = ListBlackAttackersOfFieldLegal(toFile, toRank, takers);
    int taker = 0, supporter = 0;
    for (int i = 0; i < takerCount; ++i) {
        const int value = FigureValue(m_cFields[takers[i] & 63]);
        taker = taker == 0 ? value : std::min(taker, value);
    }
    if (taker == 0 && supporterCount == 0 && KingDistance(BlackKingField(), to) == 1)
        taker = FigureValue(BLACK_KING);
    for (int i = 0; i < supporterCount; ++i) {
        const int value = FigureValue(m_cFields[supporters[i] & 63]);
        supporter = supporter == 0 ? value : std::min(supporter, value);
    }
    int gain;
    if (taker == 0)
        gain = FigureValue(WHITE_QUEEN) - FigureValue(WHITE_PAWN);
    else if (supporter == 0)
        gain = 0;
    else
        // Black takes the queen, White takes back, Black takes the supporter.
        gain = std::max(0, taker - supporter - 1);
    out[1] = static_cast<uint8_t>(gain);
    out[0] = gain > 0 || bCapture ? 1 : 0;
    return out;
}
