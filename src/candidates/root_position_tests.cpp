// Position tests of the root answer counts and of the choice of the root ordering: White's hold
// on the black king's box, crossing black lines, promotions close at hand and quiet mate threats.
#include "board/analysis_context.h"
#include "board/board_guards.h"
#include "board/geometry.h"
#include "board/chessboard.h"
#include "board/figures.h"

#include <cstdlib>

uint8_t TChessboard::CountWhiteControlAroundBlackKing() const
{
    uint8_t attackers[64];
    int sum = 0;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int f = m_cBlackKingFile + df, r = m_cBlackKingRank + dr;
            if ((df || dr) && IsOnBoard(f, r))
                sum += ListWhiteAttackersOfFieldLegal(f, r, attackers);
        }
    return static_cast<uint8_t>(sum);
}

bool TChessboard::IsFieldOnTwoBlackLines(TMove move) const
{
    const int to = move.m_cTo;
    if (m_cFields[to] & FIGURE_BLACK)
        return false;
    static constexpr int kDirections[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    int found[8][2];
    int count = 0;
    for (const auto& d : kDirections) {
        // The field beyond the to-field, seen from the figure: the line must go on there.
        if (!IsOnBoard(FileOf(to) - d[0], RankOf(to) - d[1]))
            continue;
        const bool bDiagonal = d[0] && d[1];
        for (int f = FileOf(to) + d[0], r = RankOf(to) + d[1]; IsOnBoard(f, r); f += d[0], r += d[1]) {
            const uint8_t code = m_cFields[FieldOf(f, r)];
            if (!code)
                continue;
            const uint8_t type = code & FIGURE_TYPE_MASK;
            if ((code & FIGURE_BLACK) && (type == FIGURE_QUEEN || type == (bDiagonal ? FIGURE_BISHOP : FIGURE_ROOK))) {
                found[count][0] = d[0];
                found[count][1] = d[1];
                ++count;
            }
            break;
        }
    }
    if (count >= 3)
        return true;
    if (count < 2)
        return false;
    // Two lines along one line through the to-field do not cross there.
    return found[0][0] * found[1][1] - found[0][1] * found[1][0] != 0;
}

namespace {

// The pawn on (x, y) promotes onto (x + step, y + 1) without exposing the White king: it shares no
// line with the king, stands on an edge file the king is not on, stays on its line to the king,
// or is not pinned at all.
bool IsPromotionStepFreeOfPin(const TChessboard& board, int x, int y, int step)
{
    const int kf = board.m_cWhiteKingFile, kr = board.m_cWhiteKingRank;
    const int df = x - kf, dr = y - kr;
    if (df != 0 && dr != 0 && std::abs(df) != std::abs(dr))
        return true;
    if ((x == 0 || x == 7) && kf != x)
        return true;
    // The step stays on the line through king and pawn.
    if (step == 0 ? df == 0 : (df != 0 && dr != 0 && (step == -1 ? df == -dr : df == dr)))
        return true;
    return !board.IsFieldPinnedToWhiteKing(x, y);
}

// The promotion field t, seen with the pawn lifted: Black takes nothing there.
bool IsPromotionFieldSafe(TChessboard& board, int t)
{
    const int tf = FileOf(t), tr = RankOf(t);
    const bool bKingNext = KingDistance(t, board.BlackKingField()) == 1;
    const int8_t check = board.m_cBlackKingCheck;
    if (check == -1 || check == t) {
        uint8_t attacker[2];
        return !(bKingNext && !board.IsFieldAttackedByWhite(tf, tr)) && !board.FindBlackAttackerOfField(tf, tr, attacker);
    }
    return !(bKingNext &&
             !board.IsFieldAttackedByWhiteWithFieldEmptied(tf, tr, static_cast<uint8_t>(board.BlackKingField())));
}

// Another White pawn takes on t as well: with it lifted, Black keeps at most one defender of t.
bool IsCaptureCoveredBySecondPawn(TChessboard& board, int x, int t)
{
    const int tf = FileOf(t), tr = RankOf(t);
    if (!board.CanWhitePawnCaptureOnField(static_cast<int8_t>(tf), static_cast<int8_t>(tr)))
        return false;
    const int other = 2 * tf - x;
    if (other < 0 || other > 7 || board.m_cFields[FieldOf(other, tr - 1)] != WHITE_PAWN)
        return false;
    TTemporaryFigureRemoval second(board, static_cast<uint8_t>(FieldOf(other, tr - 1)));
    uint8_t defenders[64];
    return board.ListBlackAttackersOfFieldInclKingWithXRay(tf, tr, defenders) <= 1;
}

} // namespace

bool TChessboard::CanPromoteFromSeventhRank()
{
    const bool bInCheck = m_cWhiteKingCheck != -1;
    for (int field = FieldOf(0, 6); field < 64; ++field) {
        if (m_cFields[field] != WHITE_PAWN)
            continue;
        const int x = FileOf(field), y = RankOf(field);
        if (y != 6)
            continue;
        if (bInCheck) {
            // Only taking the checker on the eighth rank answers the check with a promotion.
            const int checker = m_cWhiteKingCheck;
            if (checker >= 64 || RankOf(checker) != 7 || std::abs(FileOf(checker) - x) != 1)
                continue;
            const int step = FileOf(checker) - x;
            bool bSafe;
            {
                TTemporaryFigureRemoval pawn(*this, static_cast<uint8_t>(field));
                bSafe = IsPromotionFieldSafe(*this, checker);
            }
            if (bSafe && IsPromotionStepFreeOfPin(*this, x, y, step))
                return true;
            continue;
        }
        for (const int step : {0, -1, 1}) {
            if (x + step < 0 || x + step > 7)
                continue;
            const int t = FieldOf(x + step, y + 1);
            if (step == 0 ? m_cFields[t] != 0 : !(m_cFields[t] & FIGURE_BLACK))
                continue;
            bool bSafe, bCovered = false;
            {
                TTemporaryFigureRemoval pawn(*this, static_cast<uint8_t>(field));
                bSafe = IsPromotionFieldSafe(*this, t);
                if (!bSafe && step != 0)
                    bCovered = IsCaptureCoveredBySecondPawn(*this, x, t);
            }
            if (bCovered)
                return true;
            if (bSafe && IsPromotionStepFreeOfPin(*this, x, y, step))
                return true;
        }
    }
    return false;
}

bool TChessboard::CanPromoteFromSixthRank()
{
    if (m_shPliesLeft <= 1 || !m_pAnalysisContext || !m_pAnalysisContext->m_pBoards || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    for (int field = FieldOf(0, 5); field < 64; ++field) {
        if (m_cFields[field] != WHITE_PAWN)
            continue;
        if (RankOf(field) != 5)
            return false;
        const int x = FileOf(field);
        // The black king beside the pawn's path on the eighth rank: White holds both fields ahead.
        if (m_cBlackKingRank == 7 && std::abs(m_cBlackKingFile - x) == 1) {
            bool bHeld;
            {
                TTemporaryFigureRemoval pawn(*this, static_cast<uint8_t>(field));
                uint8_t attacker[2];
                bHeld = IsFieldAttackedByWhite(x, 6) && IsFieldAttackedByWhite(x, 7) &&
                        !FindBlackAttackerOfFieldWithPinFlag(x, 6, attacker) &&
                        !FindBlackAttackerOfFieldWithPinFlag(x, 7, attacker);
            }
            if (bHeld && IsPromotionStepFreeOfPin(*this, x, 5, 0))
                return true;
        }
        for (const int step : {-1, 1, 0}) {
            if (x + step < 0 || x + step > 7)
                continue;
            const int s = FieldOf(x + step, 6), t = FieldOf(x + step, 7);
            if (m_cFields[t] != 0 || (step == 0 ? m_cFields[s] != 0 : !(m_cFields[s] & FIGURE_BLACK)))
                continue;
            if (IsFieldAttackedByBlack(x + step, 6))
                continue;
            TChessboard* after = CopyToNextSlot();
            TMove move{static_cast<uint8_t>(field), static_cast<uint8_t>(s), 0, 0};
            if (!after->MakeWhiteMove(move))
                continue;
            if (!after->IsFieldAttackedByBlack(x + step, 7) && !after->CanBlackFigureMoveToField(x + step, 7) &&
                !after->CanBlackGiveCheck())
                return true;
        }
    }
    return false;
}

uint8_t TChessboard::CountQuietMateThreats(uint8_t count, const TMove* list)
{
    if (!m_pAnalysisContext || !m_pAnalysisContext->m_pBoards || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return 0;
    uint8_t threats = 0;
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove move = list[i];
        if (!after->MakeWhiteMove(move) || after->m_cBlackKingCheck != -1 || after->IsLastMovedFigureHanging())
            continue;
        if (after->ThreatensMateInTwo())
            ++threats;
    }
    return threats;
}
