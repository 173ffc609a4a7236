// Captures and moves onto one field without making them: pawn and piece captures, White moves
// onto a field, and the pin tests with one field emptied. Read fixed fields instead of generating
// moves; pins by the shared pin rule (its edge shortcut spares most pin walks).
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

// Files and ranks are compared separately because the index alone misleads: fields 7 and 8 differ
// by 1 but lie on opposite edges.
bool IsKingStep(int a, int b) { return a != b && std::abs(FileOf(a) - FileOf(b)) <= 1 && std::abs(RankOf(a) - RankOf(b)) <= 1; }


// The two fields are on one line with every field strictly between them empty.
bool IsLineOpen(const uint8_t* fields, int from, int to, bool bStraight, bool bDiagonal)
{
    const int df = FileOf(to) - FileOf(from), dr = RankOf(to) - RankOf(from);
    const bool straight = df == 0 || dr == 0, diagonal = std::abs(df) == std::abs(dr);
    // Equal fields have both differences 0 and would pass as straight and diagonal, so they are
    // excluded by hand. The flags name the lines the figure in question can use.
    if (from == to || !((straight && bStraight) || (diagonal && bDiagonal)))
        return false;
    return IsLineEmptyBetween(fields, from, to);
}

// The White king may go onto the field: with the king lifted Black does not attack it.
bool CanWhiteKingGoTo(TChessboard& board, int field)
{
    const int king = board.WhiteKingField();
    if (!IsKingStep(king, field) || (board.m_cFields[field] & FIGURE_WHITE))
        return false;
    const uint8_t saved = board.m_cFields[king];
    // Lifting the king lets a line attacker see through its old field, so a retreat along the
    // checking line is recognised as attacked. The result is held in a bool so that the king is
    // back before the return.
    board.m_cFields[king] = 0;
    const bool bAttacked = board.IsFieldAttackedByBlack(FileOf(field), RankOf(field));
    board.m_cFields[king] = saved;
    return !bAttacked;
}

// A pawn reaching the last rank is written as four moves in this order, queen first.
constexpr uint8_t PROMOTION_ORDER[4] = {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT};

// Lifts a figure for a pin test (counts and White lists kept right) and puts it back.
template <bool bBlack>
bool IsMovePinnedWithFieldEmptied(TChessboard& board, int fromFile, int fromRank, int toFile, int toRank, uint8_t field)
{
    // A field of 64 or more, or one already empty, needs no lifting and gets the plain pin test.
    if (field < 64 && board.m_cFields[field]) {
        TTemporaryFigureRemoval lifted(board, field);
        // The pin test runs while the guard is alive; the figure returns only when this block is
        // left.
        return IsFigureHeldByPin<bBlack>(board, FieldOf(fromFile, fromRank), FieldOf(toFile, toRank));
    }
    return IsFigureHeldByPin<bBlack>(board, FieldOf(fromFile, fromRank), FieldOf(toFile, toRank));
}

} // namespace

bool TChessboard::CanWhitePawnCaptureOnField(int8_t file, int8_t rank) const
{
    // Two capturers count as well, since BOTH_PAWN_CAPTURERS is also different from
    // NO_PAWN_CAPTURER.
    return FindWhitePawnCapturerOfField(file, rank) != NO_PAWN_CAPTURER;
}

uint8_t TChessboard::FindWhitePawnCapturerOfField(int8_t file, int8_t rank) const
{
    // White pawns start on rank 1, so the lowest field they can take on is on rank 2. This also
    // keeps target - 9 and target - 7 inside the array.
    if (rank <= 1 || rank > 7 || file < 0 || file > 7 || m_cFigureCounts[COUNT_WHITE_PAWNS] == 0)
        return NO_PAWN_CAPTURER;
    const int target = FieldOf(file, rank);
    uint8_t found = NO_PAWN_CAPTURER;
    // A blocked pawn still takes.
    if (file > 0 && IsWhitePawnFigure(m_cFields[target - 9]) && !IsWhiteFigureHeldByPin(*this, target - 9, target))
        found = static_cast<uint8_t>(target - 9);
    // For field 28 the candidates are 19 and 21. If both may take, the single field gives way to
    // BOTH_PAWN_CAPTURERS; otherwise the one found is returned.
    if (file < 7 && IsWhitePawnFigure(m_cFields[target - 7]) && !IsWhiteFigureHeldByPin(*this, target - 7, target))
        found = found == NO_PAWN_CAPTURER ? static_cast<uint8_t>(target - 7) : BOTH_PAWN_CAPTURERS;
    return found;
}

bool TChessboard::CanWhiteBishopCaptureOnField(int8_t file, int8_t rank) const
{
    if (m_cFigureCounts[COUNT_WHITE_BISHOPS] == 0)
        return false;
    const int target = FieldOf(file, rank);
    constexpr int steps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& step : steps) {
        for (int f = file + step[0], r = rank + step[1]; IsOnBoard(f, r); f += step[0], r += step[1]) {
            const uint8_t code = m_cFields[FieldOf(f, r)];
            if (!code)
                continue;
            // Only a bishop counts; a queen on the diagonal closes it like any other figure. A
            // pinned bishop closes its own diagonal but not the other three.
            if (code == WHITE_BISHOP && !IsWhiteFigureHeldByPin(*this, FieldOf(f, r), target))
                return true;
            break;
        }
    }
    return false;
}

bool TChessboard::CanWhitePieceCaptureOnField(int8_t file, int8_t rank)
{
    const int target = FieldOf(file, rank);
    const uint8_t code = m_cFields[target];
    // An empty field has nothing to take, so the question becomes whether a knight or line figure
    // bears on it. That lookup tests no pins, and its coordinates are dropped here.
    if (code == 0) {
        uint8_t attacker[2];
        return FindWhiteKnightOrLineAttackerOfField(file, rank, attacker);
    }
    if (code & FIGURE_WHITE)
        return false;
    const int check = m_cWhiteKingCheck;
    if (check != -1 && check != target)
        return false; // only the king could take, and the king is no piece
    uint8_t capturers[32];
    const uint8_t count = ListWhiteAttackersOfFieldLegal(file, rank, capturers);
    // The mask turns an entry carrying list flags back into a board index.
    for (int i = 0; i < count; ++i)
        if (m_cFields[capturers[i] & 63] > WHITE_KING + 2)
            return true;
    return false;
}

bool TChessboard::CanWhitePawnGiveCheck() const
{
    const int f = m_cBlackKingFile, r = m_cBlackKingRank;
    // The pawn gives check from rank r - 1 and so comes from r - 2. For r up to 2 that would be
    // rank 0 or below, where no white pawn stands.
    if (r <= 2)
        return false;
    const int whiteKingFile = m_cWhiteKingFile;
    // A blocked pawn still takes; only a pawn free to step may advance.
    auto capturerAt = [&](int pf, int pr) { return IsOnBoard(pf, pr) && IsWhitePawnFigure(m_cFields[FieldOf(pf, pr)]); };
    for (int side = -1; side <= 1; side += 2) {
        const int df = f + side;
        if (df < 0 || df > 7)
            continue;
        const int d = FieldOf(df, r - 1);
        if (m_cFields[d] & FIGURE_BLACK) {
            // Captures onto D from the king's file and from the far side.
            for (const int pf : {f, f + 2 * side})
                if (capturerAt(pf, r - 2) && !IsWhiteFigureHeldByPin(*this, FieldOf(pf, r - 2), d))
                    return true;
        } else if (m_cFields[d] == 0) {
            const int below = FieldOf(df, r - 2);
            // A pawn on its own king's file can be pinned only along that file, and a push keeps
            // it there, so the pin test is skipped. The exact comparison leaves out a pawn marked
            // as blocked.
            if (m_cFields[below] == WHITE_PAWN && (df == whiteKingFile || !IsWhiteFigureHeldByPin(*this, below, d)))
                return true;
            // Only with the king on rank 4 does d lie on rank 3, where a double step from rank 1
            // ends. The field passed over must be empty too.
            if (r == 4 && m_cFields[FieldOf(df, 1)] == WHITE_PAWN && m_cFields[FieldOf(df, 2)] == 0 &&
                m_cFields[below] == 0 && !IsWhiteFigureHeldByPin(*this, FieldOf(df, 1), d))
                return true;
        }
    }
    return false;
}

// Writes file and rank of the attacker, not its field index, and leaves out untouched on false.
// Pins are not considered.
bool TChessboard::FindWhiteKnightOrLineAttackerOfField(int8_t file, int8_t rank, uint8_t out[2]) const
{
    const int target = FieldOf(file, rank);
    const uint8_t* n = m_cFigureCounts;
    auto hit = [&](int field) {
        out[0] = static_cast<uint8_t>(FileOf(field));
        out[1] = static_cast<uint8_t>(RankOf(field));
        return true;
    };
    // The lists and the scan look at the figures in a different order, so with several attackers
    // the one reported may differ; the bool is what callers can compare.
    if (m_bWhiteFigureListsValid) {
        for (int i = 0; i < std::min<int>(n[COUNT_WHITE_KNIGHTS], 2); ++i) {
            const int k = m_cWhiteKnights[i];
            // Only distances 1 and 2 multiply to 2, so this is the knight's jump without a table.
            if (std::abs((FileOf(k) - file) * (RankOf(k) - rank)) == 2)
                return hit(k);
        }
        if (n[COUNT_WHITE_QUEENS] && IsLineOpen(m_cFields, m_cWhiteQueen, target, true, true))
            return hit(m_cWhiteQueen);
        for (int i = 0; i < std::min<int>(n[COUNT_WHITE_ROOKS], 2); ++i)
            if (IsLineOpen(m_cFields, m_cWhiteRooks[i], target, true, false))
                return hit(m_cWhiteRooks[i]);
        for (int i = 0; i < std::min<int>(n[COUNT_WHITE_BISHOPS], 2); ++i)
            if (IsLineOpen(m_cFields, m_cWhiteBishops[i], target, false, true))
                return hit(m_cWhiteBishops[i]);
        return false;
    }
    const TKnightOffsets& jumps = KNIGHT_OFFSETS[target];
    for (int i = 0; i < jumps.m_cCount; ++i)
        if (m_cFields[target + jumps.m_cOffsets[i]] == WHITE_KNIGHT)
            return hit(target + jumps.m_cOffsets[i]);
    auto walk = [&](int fileStep, int rankStep, uint8_t mask) {
        // The first figure on the ray ends the walk. Its code must contain the whole mask, which a
        // queen does for both the bishop and the rook mask.
        for (int f = file + fileStep, r = rank + rankStep; IsOnBoard(f, r); f += fileStep, r += rankStep) {
            const uint8_t code = m_cFields[FieldOf(f, r)];
            if (code)
                return (code & mask) == mask ? FieldOf(f, r) : -1;
        }
        return -1;
    };
    // With neither a bishop nor a queen on the board the four diagonal walks are spared; the
    // straight ones below follow the same idea.
    if (n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_QUEENS])
        for (const auto& step : {std::pair{1, 1}, {1, -1}, {-1, 1}, {-1, -1}})
            if (const int s = walk(step.first, step.second, WHITE_BISHOP); s >= 0)
                return hit(s);
    if (n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS])
        for (const auto& step : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}})
            if (const int s = walk(step.first, step.second, WHITE_ROOK); s >= 0)
                return hit(s);
    return false;
}

uint8_t TChessboard::ListLegalWhiteMovesOntoField(uint8_t field, TMove* out)
{
    int count = 0;
    auto write = [&](int from, uint8_t promotion) {
        out[count].m_cFrom = static_cast<uint8_t>(from);
        out[count].m_cTo = field;
        out[count].m_cPromotion = promotion;
        ++count;
    };
    const int check = m_cWhiteKingCheck;
    if (check != -1 && check != field) {
        // A move onto the field helps against a check by taking the checker or by standing between
        // it and the king. The value 64 is excluded before it could serve as a field.
        const bool bBetween = check != 64 && IsFieldBetween(field, static_cast<uint8_t>(WhiteKingField()), static_cast<uint8_t>(check));
        if (!bBetween) {
            // On any other field only a king move can answer the check.
            if (CanWhiteKingGoTo(*this, field))
                write(WhiteKingField(), 0);
            return static_cast<uint8_t>(count);
        }
    }
    if (m_cFields[field] & FIGURE_WHITE)
        return 0;
    const int file = FileOf(field), rank = RankOf(field);
    // Knights: a jump never runs along a king line.
    const TKnightOffsets& jumps = KNIGHT_OFFSETS[field];
    for (int i = 0; i < jumps.m_cCount; ++i) {
        const int from = field + jumps.m_cOffsets[i];
        // A pinned knight is dropped wholly, as no jump stays on the pin line.
        if (m_cFields[from] == WHITE_KNIGHT && !IsWhiteFigureHeldByPin(*this, from, field))
            write(from, 0);
    }
    auto lineMover = [&](int from) {
        // A pinned line figure may still move along its pin line, so the test needs the
        // destination as well as the start.
        if (!IsWhiteFigureHeldByPin(*this, from, field))
            write(from, 0);
    };
    const uint8_t* n = m_cFigureCounts;
    if (m_bWhiteFigureListsValid) {
        if (n[COUNT_WHITE_QUEENS] && IsLineOpen(m_cFields, m_cWhiteQueen, field, true, true))
            lineMover(m_cWhiteQueen);
        for (int i = 0; i < std::min<int>(n[COUNT_WHITE_BISHOPS], 2); ++i)
            if (IsLineOpen(m_cFields, m_cWhiteBishops[i], field, false, true))
                lineMover(m_cWhiteBishops[i]);
        for (int i = 0; i < std::min<int>(n[COUNT_WHITE_ROOKS], 2); ++i)
            if (IsLineOpen(m_cFields, m_cWhiteRooks[i], field, true, false))
                lineMover(m_cWhiteRooks[i]);
    } else {
        auto walk = [&](int fileStep, int rankStep, uint8_t mask) {
            for (int f = file + fileStep, r = rank + rankStep; IsOnBoard(f, r); f += fileStep, r += rankStep) {
                const uint8_t code = m_cFields[FieldOf(f, r)];
                if (code) {
                    // A fitting figure is handed to lineMover, and the walk ends either way
                    // because nothing behind it can reach the field.
                    if ((code & mask) == mask)
                        lineMover(FieldOf(f, r));
                    return;
                }
            }
        };
        for (const auto& step : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}})
            walk(step.first, step.second, WHITE_BISHOP);
        for (const auto& step : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
            walk(step.first, step.second, WHITE_ROOK);
    }
    // No white pawn can arrive below rank 2, and this bound keeps field - 9 inside the array.
    if (rank >= 2 && n[COUNT_WHITE_PAWNS]) {
        auto pawnMove = [&](int from) {
            if (rank == 7) {
                for (const uint8_t type : PROMOTION_ORDER)
                    write(from, type);
            } else {
                write(from, 0);
            }
        };
        if (m_cFields[field] == 0) {
            if (m_cFields[field - 8] == WHITE_PAWN && !IsWhiteFigureHeldByPin(*this, field - 8, field))
                pawnMove(field - 8);
            // The double step ends on rank 3, so it cannot promote and is written directly. The
            // field between must be empty.
            if (rank == 3 && m_cFields[field - 8] == 0 && m_cFields[field - 16] == WHITE_PAWN &&
                !IsWhiteFigureHeldByPin(*this, field - 16, field))
                write(field - 16, 0);
            // En passant right after the black double step past the field.
            if (rank == 5 && m_pPrevious && m_LastMove.m_cFrom == field + 8 && m_LastMove.m_cTo == field - 8 &&
                IsBlackPawnFigure(m_cFields[field - 8])) {
                // For field 44 the black pawn went from 52 to 36, and the white candidates stand
                // on 35 and 37.
                for (const int from : {field - 9, field - 7}) {
                    // The file distance rejects a wrap round the edge: field 40 gives 31, which is
                    // on the opposite file.
                    if (std::abs(FileOf(from) - file) != 1 || !IsWhitePawnFigure(m_cFields[from]))
                        continue;
                    // The taken pawn leaves a field that is not the destination, which may open a
                    // line to the white king. The pin test therefore runs with that field emptied.
                    if (!IsWhiteMovePinnedWithFieldEmptied(FileOf(from), RankOf(from), file, rank, static_cast<uint8_t>(field - 8)))
                        write(from, 0);
                }
            }
        } else if (m_cFields[field] & FIGURE_BLACK) {
            // Only a pawn free to step pushes (above); a blocked one still takes.
            if (file > 0 && IsWhitePawnFigure(m_cFields[field - 9]) && !IsWhiteFigureHeldByPin(*this, field - 9, field))
                pawnMove(field - 9);
            if (file < 7 && IsWhitePawnFigure(m_cFields[field - 7]) && !IsWhiteFigureHeldByPin(*this, field - 7, field))
                pawnMove(field - 7);
        }
    }
    // The king comes last. Its test rejects a field that Black covers, including one on the
    // checking line.
    if (CanWhiteKingGoTo(*this, field))
        write(WhiteKingField(), 0);
    return static_cast<uint8_t>(count);
}

bool TChessboard::IsWhiteMovePinnedWithFieldEmptied(int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank, uint8_t field)
{
    // The template argument picks the side whose king is shielded: false for White, true for
    // Black.
    return IsMovePinnedWithFieldEmptied<false>(*this, fromFile, fromRank, toFile, toRank, field);
}

bool TChessboard::IsBlackMovePinnedWithFieldEmptied(int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank, uint8_t field)
{
    return IsMovePinnedWithFieldEmptied<true>(*this, fromFile, fromRank, toFile, toRank, field);
}

bool TChessboard::CanWhitePawnCaptureOnFieldInclEnPassant(uint8_t field) const
{
    // The field is where the taken figure stands, also for en passant. Fields below 16 are out of
    // reach for a capturing white pawn.
    if (field < 16 || field > 63)
        return false;
    // A check from any other field rules out the capture, and 64 falls under this as well.
    if (m_cWhiteKingCheck >= 0 && m_cWhiteKingCheck != field)
        return false;
    const int file = FileOf(field);
    // A blocked pawn still takes.
    if (file > 0 && IsWhitePawnFigure(m_cFields[field - 9]) && !IsWhiteFigureHeldByPin(*this, field - 9, field))
        return true;
    if (file < 7 && IsWhitePawnFigure(m_cFields[field - 7]) && !IsWhiteFigureHeldByPin(*this, field - 7, field))
        return true;
    // En passant of a black pawn that has just made its double step; the removal of the taken
    // pawn is not part of the pin test.
    if (RankOf(field) != 4 || !IsBlackPawnFigure(m_cFields[field]) || !m_pPrevious || m_LastMove.m_cFrom != field + 16 ||
        m_LastMove.m_cTo != field)
        return false;
    // For a black pawn now on 36 the white pawns stand on 35 or 37 and would land on 44, field +
    // 8. The file distance again rejects neighbours across the edge.
    for (const int from : {field - 1, field + 1}) {
        if (std::abs(FileOf(from) - file) != 1 || !IsWhitePawnFigure(m_cFields[from]))
            continue;
        if (!IsWhiteFigureHeldByPin(*this, from, field + 8))
            return true;
    }
    return false;
}

bool TChessboard::IsBlackMoveToFieldSafe(uint8_t from, uint8_t to) const
{
    if (IsBlackFigureHeldByPin(*this, from, to))
        return false;
    uint8_t list[32];
    // Both calls share one buffer. Of White's list only the count is kept, so Black's call must
    // come second because the loop reads its entries.
    const uint8_t whiteCount = ListWhiteAttackersOfFieldLegal(FileOf(to), RankOf(to), list);
    const uint8_t blackCount = ListBlackAttackersOfFieldLegal(FileOf(to), RankOf(to), list);
    int coverers = 0;
    for (int i = 0; i < blackCount; ++i)
        coverers += (list[i] & 63) != from && m_cFields[list[i] & 63] != BLACK_KING;
    // The move is judged on the board as it stands, without being made. If Black's list holds only
    // the mover and the king, there are 0 coverers and the field must be free of white attackers.
    return coverers > 0 || whiteCount == 0;
}
