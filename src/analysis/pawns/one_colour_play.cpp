// The conditions of one-colour play: pawns fixed on the right colours, a harmless black bishop,
// white knights that reach the black king's neighbourhood.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <cstdlib>

namespace {

// Answers separate yes-or-no questions about the pawns, a black bishop and the white knights
// around the black king. GetKnightApproachFields turns a knight and a king position into at most
// two fields, which AreWhiteKnightsFitForOneColourPlay checks for occupants and white cover.
// AreWhiteKnightsCloseToBlackKing computes its own landing fields instead and hands them to
// AloneCovers. Both knight loops look at no more than two knights.
int Sign(int x) { return (x > 0) - (x < 0); }
int ColourOf(int field) { return (FileOf(field) + RankOf(field)) & 1; }

// The white knight on the field is the only white figure covering (file, rank).
bool AloneCovers(const TChessboard& board, int knight, int file, int rank)
{
    if (!IsOnBoard(file, rank))
        return false;
    uint8_t list[32];
    // The low six bits of an entry hold the field, so the mask drops the flags before comparing.
    // The count is tested first because list[0] means something only when a figure was listed.
    return board.ListWhiteAttackersWithPinFlags(file, rank, list) == 1 && (list[0] & 0x3F) == knight;
}

} // namespace

// Works on the absolute file and rank distances a and b, with sf and sr pointing from the king to
// the knight. An empty result means the pair has no approach field on the board.
TKnightApproachFields GetKnightApproachFields(uint8_t knight, uint8_t king)
{
    TKnightApproachFields out{};
    const int kf = FileOf(king), kr = RankOf(king);
    const int df = FileOf(knight) - kf, dr = RankOf(knight) - kr;
    const int a = std::abs(df), b = std::abs(dr), sf = Sign(df), sr = Sign(dr);
    int candidates[2][2];
    int n = 0;
    auto add = [&](int f, int r) {
        candidates[n][0] = f;
        candidates[n][1] = r;
        ++n;
    };
    // Too far away: no field is added and the count stays 0. Distances (3, 3) end here too, as
    // their sum is 6.
    if (a > 3 || b > 3 || a + b > 5) {
    } else if (a + b == 5) {
        // King (4, 7) and knight (1, 5) give a = 3, b = 2 and the field (3, 6), beside the king
        // and one jump from the knight.
        add(kf + sf, kr + sr);
    } else if (a == 2 && b == 2) {
        add(kf, kr + sr);
        add(kf + sf, kr);
    } else if (a == 1 && b == 3) {
        add(kf, kr + sr);
    } else if (a == 3 && b == 1) {
        add(kf + sf, kr);
    } else if (a == 0 && b == 3) {
        add(kf - 1, kr + sr);
        add(kf + 1, kr + sr);
    } else if (a + b == 3 && a > 0) {
        add(kf + sf, kr - 1);
        add(kf + sf, kr + 1);
    } else if (a == 0 && b == 2) {
        add(kf - 1, kr);
        add(kf + 1, kr);
    } else if (a == 2 && b == 0) {
        add(kf, kr - 1);
        add(kf, kr + 1);
    } else if (a == 1 && b == 1) {
        add(kf, kr - dr + 1);
        add(kf - df + 1, kr);
    } else if (a == 1 && b == 0) {
        add(kf + sf, kr - 1);
        add(kf + sf, kr + 1);
    }
    // Directly above or below the king: the fields beside the knight toward the king.
    else if (a == 0 && b == 1) {
        add(kf - 1, kr + sr);
        add(kf + 1, kr + sr);
    }
    // A king on the edge can push a candidate off the board; the others are packed to the front so
    // that m_cCount bounds the valid entries.
    for (int i = 0; i < n; ++i)
        if (IsOnBoard(candidates[i][0], candidates[i][1])) {
            out.m_cFields[out.m_cCount][0] = static_cast<uint8_t>(candidates[i][0]);
            out.m_cFields[out.m_cCount][1] = static_cast<uint8_t>(candidates[i][1]);
            ++out.m_cCount;
        }
    return out;
}

bool TChessboard::AreWhiteKnightsFitForOneColourPlay() const
{
    if (!m_bWhiteFigureListsValid)
        return false;
    for (int i = 0; i < m_cFigureCounts[COUNT_WHITE_KNIGHTS] && i < 2; ++i) {
        const uint8_t knight = m_cWhiteKnights[i];
        if (knight >= 64)
            return false;
        const TKnightApproachFields approach = GetKnightApproachFields(knight, static_cast<uint8_t>(BlackKingField()));
        if (!approach.m_cCount)
            return false;
        bool bGood = false;
        for (int k = 0; k < approach.m_cCount && !bGood; ++k) {
            const int f = approach.m_cFields[k][0], r = approach.m_cFields[k][1];
            const uint8_t code = m_cFields[FieldOf(f, r)];
            uint8_t list[32];
            // An approach field passes when it is empty, white or holds exactly a plain black
            // bishop, and at most one white figure is listed for it. One passing field per knight
            // is enough.
            bGood = (!(code & FIGURE_BLACK) || code == BLACK_BISHOP) && ListWhiteAttackersWithPinFlags(f, r, list) <= 1;
        }
        if (!bGood)
            return false;
    }
    return true;
}

// White pawns must stand on the given colour and black pawns on the other one; colour uses the 0
// or 1 of ColourOf.
bool TChessboard::ArePawnsFitForOneColourPlay(uint8_t colour) const
{
    if (!m_cFigureCounts[COUNT_WHITE_PAWNS] && !m_cFigureCounts[COUNT_BLACK_PAWNS])
        return true;
    for (int p = 8; p < 64; ++p) {
        if (m_cFields[p] != BLACK_PAWN)
            continue;
        if (ColourOf(p) == colour)
            return false;
        const int a = p - 8;
        if (m_cFields[a] & FIGURE_BLACK)
            continue;
        if (!m_cFields[a]) {
            const uint8_t pawn = static_cast<uint8_t>(p);
            // With a free field ahead, a capture that the pins allow would release the pawn.
            if ((FileOf(p) > 0 && (m_cFields[p - 9] & FIGURE_WHITE) && IsBlackMoveAllowedByPin(pawn, static_cast<uint8_t>(p - 9))) ||
                (FileOf(p) < 7 && (m_cFields[p - 7] & FIGURE_WHITE) && IsBlackMoveAllowedByPin(pawn, static_cast<uint8_t>(p - 7))))
                return false;
            if (!IsBlackMoveAllowedByPin(pawn, static_cast<uint8_t>(a)))
                continue;
            if (!IsFieldAttackedByWhite(FileOf(a), RankOf(a)))
                return false;
        }
        if (IsFieldAttackedByBlack(FileOf(a), RankOf(a)))
            return false;
    }
    for (int w = 8; w < 56; ++w) {
        if (m_cFields[w] != WHITE_PAWN)
            continue;
        if (ColourOf(w) != colour)
            return false;
        // A pawn on field 12 with no black pawn on 20 fails (rank 1), and so does such a pawn from
        // field 40 up; ranks 2 to 4 need no blocker.
        if (!IsBlackPawnFigure(m_cFields[w + 8]) && (RankOf(w) == 1 || w >= 40))
            return false;
    }
    return true;
}

bool TChessboard::IsBlackBishopFitForOneColourPlay(uint8_t bishop) const
{
    if (KingDistance(BlackKingField(), bishop) > 1)
        return true;
    // The boards are indexed by plies left, so a higher slot is an earlier position: with 4 left,
    // slots 6 and 7 are read, which needs at least 7 plies at the root and room in the stack.
    if (m_shPliesAtRoot >= m_shPliesLeft + 3 && m_pAnalysisContext && m_pAnalysisContext->m_pBoards && m_shPliesLeft + 3 < POSITION_STACK_SLOTS) {
        const TChessboard* boards = m_pAnalysisContext->m_pBoards;
        // The move ended on the bishop's field, which was empty one slot earlier, so nothing was
        // captured there.
        if (boards[m_shPliesLeft + 2].m_LastMove.m_cTo == bishop && !boards[m_shPliesLeft + 3].m_cFields[bishop])
            return true;
        const TChessboard* two = m_pPrevious ? m_pPrevious->m_pPrevious : nullptr;
        if (two && two->m_cFields[two->m_LastMove.m_cTo & 63] == BLACK_KING && two->m_pPrevious && two->m_pPrevious->m_cBlackKingCheck == -1)
            return true;
    }
    if (IsFieldAttackedByWhite(FileOf(bishop), RankOf(bishop)))
        return ColourOf(bishop) != ColourOf(BlackKingField());
    return false;
}

bool TChessboard::HasBlackFigureMoreThanFourMoves(uint8_t field) const
{
    if (!m_cFigureCounts[COUNT_BLACK_PAWNS])
        return true;
    TMove moves[32];
    return GenerateBlackFigureMoves(field, moves) > 4;
}

bool TChessboard::AreWhiteKnightsCloseToBlackKing() const
{
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    for (int i = 0; i < m_cFigureCounts[COUNT_WHITE_KNIGHTS] && i < 2; ++i) {
        const int knight = m_cWhiteKnights[i];
        if (knight >= 64)
            return false;
        const int nf = FileOf(knight), nr = RankOf(knight);
        const int l = Sign(kr - nr), n = Sign(kf - nf);
        const int m = std::max(std::abs(nf - kf), std::abs(nr - kr));
        if (m > 3 || (std::abs(nf - kf) == 3 && std::abs(nr - kr) == 3))
            return false;
        bool bPasses;
        if (nf == kf) {
            if (!IsOnBoard(nf, nr + 2 * l))
                return false;
            bPasses = (nf > 0 && AloneCovers(*this, knight, nf - 1, nr + 2 * l)) || (nf != 7 && AloneCovers(*this, knight, nf + 1, nr + 2 * l));
        } else if (nr == kr) {
            if (!IsOnBoard(nf + 2 * n, nr))
                return false;
            bPasses = (nr > 0 && AloneCovers(*this, knight, nf + 2 * n, nr - 1)) || AloneCovers(*this, knight, nf + 2 * n, nr + 1);
        } else if (m == 3) {
            // The long leg of the jump follows the axis that is 3 apart: king (4, 7) and knight
            // (1, 6) give the field (3, 7).
            bPasses = std::abs(nf - kf) == 3 ? AloneCovers(*this, knight, nf + 2 * n, nr + l) : AloneCovers(*this, knight, nf + n, nr + 2 * l);
        } else {
            bPasses = AloneCovers(*this, knight, nf + n, nr + 2 * l) || AloneCovers(*this, knight, nf + 2 * n, nr + l);
        }
        if (!bPasses)
            return false;
    }
    return true;
}
