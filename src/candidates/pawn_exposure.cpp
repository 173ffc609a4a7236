// The black pawns against White's king and figures: which are attacked, which White wins, which
// low ones are helpless, and how near the White king stands to the unbacked ones.
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <cstdlib>

namespace {

// Callers pass files and ranks one step beyond the edge, so the bounds are tested before a field
// is formed.
bool IsBlackPawnAt(const TChessboard& board, int file, int rank)
{
    return IsOnBoard(file, rank) && IsBlackPawnFigure(board.m_cFields[FieldOf(file, rank)]);
}

bool IsWhiteFigureAt(const TChessboard& board, int file, int rank)
{
    return IsOnBoard(file, rank) && (board.m_cFields[FieldOf(file, rank)] & FIGURE_WHITE);
}

// The three fields lie on one diagonal line.
bool OnOneDiagonal(int a, int b, int c)
{
    // The products compare the two directions seen from a. For fields 18, 27 and 45 both are 1 *
    // 3, so they lie on one line; for 18, 27 and 4 they are -2 and 2, two diagonals crossing in
    // 18. If c equals a the answer is true, which callers must rule out themselves.
    const int abf = FileOf(b) - FileOf(a), abr = RankOf(b) - RankOf(a);
    const int acf = FileOf(c) - FileOf(a), acr = RankOf(c) - RankOf(a);
    return std::abs(abf) == std::abs(abr) && std::abs(acf) == std::abs(acr) && abf * acr == abr * acf;
}

bool IsWhitePawnAtDiagonalBelow(const TChessboard& board, int file, int rank)
{
    // White pawns take upwards, so the ones that attack a field stand one rank below it.
    for (const int df : {-1, 1})
        if (IsOnBoard(file + df, rank - 1) && IsWhitePawnFigure(board.m_cFields[FieldOf(file + df, rank - 1)]))
            return true;
    return false;
}

// A lost low pawn that can neither take, nor step down safely, nor get help within two moves.
bool IsLowBlackPawnHelpless(TChessboard& board, uint8_t pawn)
{
    // Each part looks for one way out and returns false on finding it; true remains when none is
    // left. The pawn must stand on rank 1 or higher, because the rank below it is read.
    const int f = FileOf(pawn), r = RankOf(pawn);
    const int king = board.BlackKingField();
    const bool bPinned = board.IsFieldPinnedToBlackKing(f, r);
    // A capture keeps the pin line when pawn, capture field and king share a diagonal; a step
    // keeps it when the pawn stands on the king's file.
    auto captureAllowed = [&](int target) { return !bPinned || OnOneDiagonal(pawn, target, king); };
    for (const int df : {-1, 1})
        if (IsWhiteFigureAt(board, f + df, r - 1) && captureAllowed(FieldOf(f + df, r - 1)))
            return false;

    // A blocked pawn still takes but never steps.
    const bool bStepAllowed = (!bPinned || f == board.m_cBlackKingFile) && IsBlackPawnFreeToStep(board.m_cFields[pawn]);
    const uint8_t below = FieldOf(f, r - 1);
    if (bStepAllowed && board.m_cFields[below] == 0) {
        // The pawn is lifted so that lines through its old field are seen. A White rook on 52
        // behind a pawn on 20 attacks 12 only once 20 is empty. The pawn is back before the search
        // for helpers starts.
        TFieldRestore lifted(board, pawn, 0);
        if (!board.IsFieldAttackedByWhiteByScan(f, r - 1) || board.IsFieldAttackedByBlack(f, r - 1))
            return false;
    }

    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = board.m_cFields[s];
        if (s == pawn || !(code & FIGURE_BLACK))
            continue;
        // A pinned figure is passed over as a helper, except a pawn that may still move along the
        // pin line. The king cannot be pinned and is asked regardless.
        if (code != BLACK_KING && board.IsBlackFigurePinnedOnLine(FileOf(s), RankOf(s))) {
            bool bAskAnyway = false;
            if (IsBlackPawnFigure(code)) {
                const int sf = FileOf(s), sr = RankOf(s);
                // On the king's file a step down stays on the line, provided the field below is
                // empty.
                if (sf == kf && sr >= 1 && board.m_cFields[s - 8] == 0)
                    bAskAnyway = true;
                else if (sr == kr - 1 && std::abs(sf - kf) == 1) {
                    // A pawn diagonally below its king can take further along the same diagonal:
                    // with the king on 44 and the pawn on 37, the capture on 30 keeps the line
                    // closed. On an edge file no field lies beyond the pawn from which that
                    // diagonal could be used.
                    const int away = sf - kf; // the side away from the king
                    if ((away < 0 && sf == 0) || (away > 0 && sf == 7) || IsWhiteFigureAt(board, sf + away, sr - 1))
                        bAskAnyway = true;
                }
            }
            if (!bAskAnyway)
                continue;
        }
        if (board.CanBlackFigureReachFieldInTwoMoves(static_cast<uint8_t>(s), pawn))
            return false;
    }
    return true;
}

} // namespace

bool TChessboard::IsFieldDefendedByBlackPawn(uint8_t field)
{
    // Black pawns take downwards, so a defender stands one rank above on a neighbouring file. One
    // that may really capture is enough; a pinned one does not end the search, as the other side
    // may still serve.
    const int f = FileOf(field), r = RankOf(field);
    const int king = BlackKingField();
    for (const int df : {-1, 1}) {
        if (!IsBlackPawnAt(*this, f + df, r + 1))
            continue;
        const int defender = FieldOf(f + df, r + 1);
        const int pf = f + df, pr = r + 1;
        // Along the diagonal that holds the king the capture keeps the pin line; beyond an
        // edge field nothing can pin unless the king shares that edge line.
        if (king != defender && OnOneDiagonal(defender, field, king))
            return true;
        const bool bEdgeFile = pf == 0 || pf == 7, bEdgeRank = pr == 0 || pr == 7;
        if ((bEdgeFile && m_cBlackKingFile != pf) || (bEdgeRank && m_cBlackKingRank != pr))
            return true;
        // The tests above settle their cases by geometry alone; the pawns left over count only
        // when they are not pinned.
        if (!IsFieldPinnedToBlackKing(pf, pr))
            return true;
    }
    return false;
}

uint8_t TChessboard::EvaluateBlackPawnsAgainstWhiteKing(uint8_t& attacked, uint8_t& lost, uint8_t& nearestLone,
                                                        uint8_t& nearestUnbacked, uint8_t& lowAttacked, uint8_t& lowLost,
                                                        uint8_t& helpless, const TSmallFieldSet* pawns)
{
    // The distances start at 8, one more than the largest king distance on the board, so 8 on
    // return means that no such pawn was found.
    attacked = lost = lowAttacked = lowLost = helpless = 0;
    nearestLone = nearestUnbacked = 8;
    TSmallFieldSet list;
    if (pawns) {
        for (int i = 0; i < pawns->m_cCount; ++i)
            if (pawns->m_cFields[i] < 64 && IsBlackPawnFigure(m_cFields[pawns->m_cFields[i]]))
                list.Add(pawns->m_cFields[i]);
    } else {
        for (int s = 8; s < 56 && list.m_cCount < 23; ++s)
            if (IsBlackPawnFigure(m_cFields[s]))
                list.Add(static_cast<uint8_t>(s));
    }

    const int whiteKing = WhiteKingField(), blackKing = BlackKingField();
    uint8_t total = 0;
    for (int i = 0; i < list.m_cCount; ++i) {
        const uint8_t pawn = list.m_cFields[i];
        const int f = FileOf(pawn), r = RankOf(pawn);
        uint8_t attackers[32];
        uint8_t count = ListWhiteAttackersOfFieldLegal(f, r, attackers);
        // The king is appended by distance alone, after the listed attackers; whether Black covers
        // the pawn is left to the tests below.
        if (KingDistance(whiteKing, pawn) == 1)
            attackers[count++] = static_cast<uint8_t>(whiteKing);
        // The sum counts attacks, not figures: one White figure attacking two pawns adds two.
        total = static_cast<uint8_t>(total + count);
        const bool bBacked = IsFieldDefendedByBlackPawn(pawn);
        const bool bKingNext = KingDistance(blackKing, pawn) == 1;

        if (count != 0) {
            ++attacked;
            // Fields up to 23 are the ranks 0 to 2, the last stretch before promotion.
            if (pawn <= 23)
                ++lowAttacked;
            bool bLost;
            // The order of these tests decides. A White pawn wins the black one even if it is
            // backed; otherwise backing by a pawn saves it; without backing, two attackers
            // outweigh the black king. A single attacker wins it only if that king is not next to
            // it and the capture lets no other pawn promote.
            if (IsWhitePawnAtDiagonalBelow(*this, f, r))
                bLost = true;
            else if (bBacked)
                bLost = false;
            else if (count >= 2)
                bLost = true;
            else
                bLost = !bKingNext && CanBlackPawnPromotionBeStoppedAfterMove(attackers[0] & 0x3F, pawn);
            if (bLost) {
                ++lost;
                if (pawn <= 23) {
                    ++lowLost;
                    if (IsLowBlackPawnHelpless(*this, pawn))
                        ++helpless;
                }
            }
        }

        const uint8_t d = static_cast<uint8_t>(KingDistance(whiteKing, pawn));
        // Attacked or not, each pawn counts for the distances. The lone pawn must also be away
        // from its king, so nearestUnbacked is never greater than nearestLone.
        if (d < nearestLone && !bBacked && !bKingNext)
            nearestLone = d;
        if (d < nearestUnbacked && !bBacked)
            nearestUnbacked = d;
    }
    return total;
}

bool TChessboard::CanBlackPawnPromotionBeStoppedAfterMove(uint8_t from, uint8_t to)
{
    if (m_cFigureCounts[COUNT_BLACK_PAWNS] == 0)
        return true;
    const int blackKing = BlackKingField();
    for (int pawn = 8; pawn < 64; ++pawn) {
        const uint8_t code = m_cFields[pawn];
        if (!IsBlackPawnFigure(code))
            continue;
        // Fields are scanned upwards, so the first pawn beyond 15 shows that no further pawn
        // stands one step from promotion.
        if (pawn > 15)
            return true;
        // This pawn is the one being taken, so it no longer threatens anything.
        if (pawn == to)
            continue;
        const int f = FileOf(pawn);
        for (const int df : {-1, 0, 1}) {
            if (!IsOnBoard(f + df, 0))
                continue;
            const uint8_t target = FieldOf(f + df, 0);
            // A blocked pawn still promotes by taking, never straight.
            const bool bPossible = df == 0 ? IsBlackPawnFreeToStep(code) && m_cFields[target] == 0
                                           : (m_cFields[target] & FIGURE_WHITE) != 0;
            if (!bPossible)
                continue;
            bool bAttacked, bCheck;
            {
                // The White move in place, the figure keeping its code; everything is put back.
                TBoardRestore<1> restore(this);
                const uint8_t mover = m_cFields[from];
                // A figure on the goal field is lifted before the mover is placed there; the goal
                // may also be empty.
                if (m_cFields[to])
                    LiftFigure(to);
                LiftFigure(from);
                PlaceFigure(to, mover);
                // The promoting pawn is taken away for the attack test, as it would hide its
                // target from a White figure behind it on the file. It returns before the check
                // test, which concerns the position in which Black still has to move.
                m_cFields[pawn] = 0;
                bAttacked = IsFieldAttackedByWhiteByScan(FileOf(target), 0);
                m_cFields[pawn] = code;
                bCheck = IsFieldAttackedByWhite(FileOf(blackKing), RankOf(blackKing));
            }
            // One promotion that is neither covered by White nor delayed by a check settles the
            // answer.
            if (!bAttacked && !bCheck)
                return false;
        }
    }
    return true;
}
