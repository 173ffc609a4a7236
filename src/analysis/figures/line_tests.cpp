// Line tests that look past a field: the slider the last move unmasked, a field on a pin line to
// the black king, and the White figure that can step onto a field between two figures.
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"

#include <cstdlib>
#include <cstring>

namespace {

// Answers questions about what lies behind or between fields on a line, for the slider unmasked by
// the last move, for pins against the black king and for White figures that can reach a field.
// Nearly all of it rests on FirstFigureFrom, which walks outward from a field and leaves that
// field itself unread, and on the pin tests, which take a figure and the field it would go to.
// Files and ranks count from 0, and White's pawns move toward higher ranks. Some methods blank a
// field on the live board for a moment and put its code back before they return, so they are not
// const.
int Sign(int n) { return (n > 0) - (n < 0); }

// The first figure met walking from the field (exclusive) by the steps; NO_FIELD at the edge.
uint8_t FirstFigureFrom(const TChessboard& board, int file, int rank, int sf, int sr)
{
    if (sf == 0 && sr == 0) // no line: the walk would never leave the field
        return NO_FIELD;
    for (int f = file + sf, r = rank + sr; f >= 0 && f < 8 && r >= 0 && r < 8; f += sf, r += sr)
        if (board.m_cFields[FieldOf(f, r)])
            return FieldOf(f, r);
    return NO_FIELD;
}

bool IsKnightJump(int a, int b)
{
    // Of all products of two whole distances, 2 comes only from 1 and 2, so a single comparison
    // covers the eight jumps.
    const int df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
    return df * dr == 2;
}

bool SharesStraightLine(int a, int b) { return a != b && (FileOf(a) == FileOf(b) || RankOf(a) == RankOf(b)); }

bool SharesDiagonal(int a, int b)
{
    return a != b && std::abs(FileOf(a) - FileOf(b)) == std::abs(RankOf(a) - RankOf(b));
}

template <bool bBlack>
uint8_t TestUnmaskedSlider(TChessboard& board, int file, int rank, int x)
{
    // The pin test takes the vacated from-field as the destination: a slider that cannot even step
    // onto it has no use of the opened line.
    if (IsFigureHeldByPin<bBlack>(board, x, board.m_LastMove.m_cFrom))
        return NO_FIELD;

    // The defender test sees the given field empty.
    const uint8_t given = FieldOf(file, rank);
    const uint8_t code = board.m_cFields[given];
    uint8_t defender = 0;
    bool bDefended;
    if constexpr (bBlack) {
        board.m_cFields[given] = 0;
        bDefended = board.FindBlackAttackerOfField(FileOf(x), RankOf(x), &defender);
        board.m_cFields[given] = code;
    } else {
        // Lifting and placing a figure may touch White's figure lists, so the seven bytes from
        // m_cWhiteRooks on are saved first and copied back last. An empty given field skips both
        // calls, as there is no figure to lift.
        uint8_t lists[7];
        std::memcpy(lists, board.m_cWhiteRooks, sizeof(lists));
        if (code)
            board.LiftFigure(given);
        bDefended = board.FindWhiteAttackerOfField(FileOf(x), RankOf(x), &defender);
        if (code)
            board.PlaceFigure(given, code);
        std::memcpy(board.m_cWhiteRooks, lists, sizeof(lists));
    }
    if (bDefended)
        return static_cast<uint8_t>(x);

    // Unprotected but next to its king: it holds when one figure at most attacks it.
    const int king = bBlack ? board.BlackKingField() : board.WhiteKingField();
    // From here on only the king can hold the slider, so a slider more than one file or rank away
    // from it is given up.
    if (std::abs(FileOf(king) - FileOf(x)) > 1 || std::abs(RankOf(king) - RankOf(x)) > 1)
        return NO_FIELD;
    uint8_t attackers[64];
    const uint8_t count = bBlack ? board.ListWhiteAttackersWithPinFlags(FileOf(x), RankOf(x), attackers)
                                 : board.ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(FileOf(x), RankOf(x), attackers);
    return count > 1 ? NO_FIELD : static_cast<uint8_t>(x);
}

} // namespace

// Returns the field of the slider behind the last move's from-field, seen from the given field, or
// NO_FIELD when there is none that holds. The mover's colour decides whose slider is looked for.
uint8_t TChessboard::TestLineFromLastMoveFromField(int file, int rank)
{
    const int from = m_LastMove.m_cFrom;
    // Only the signs are kept, so the given field must share a line with the from-field: from
    // (0,0) both (2,2) and (2,1) give the step (1,1). The walk starts at the from-field and goes
    // away from the given field; what stands between those two is not looked at here.
    const int sf = Sign(FileOf(from) - file), sr = Sign(RankOf(from) - rank);
    const uint8_t x = FirstFigureFrom(*this, FileOf(from), RankOf(from), sf, sr);
    if (x == NO_FIELD)
        return NO_FIELD;
    // The moved figure now stands on the to-field, so its colour bit tells who moved.
    const bool bBlack = (m_cFields[m_LastMove.m_cTo] & FIGURE_BLACK) != 0;
    const uint8_t colour = bBlack ? FIGURE_BLACK : FIGURE_WHITE;
    const uint8_t lineBit = (sf != 0 && sr != 0) ? FIGURE_BISHOP : FIGURE_ROOK;
    const uint8_t code = m_cFields[x];
    if (!(code & colour) || !(code & lineBit))
        return NO_FIELD;
    return bBlack ? TestUnmaskedSlider<true>(*this, file, rank, x) : TestUnmaskedSlider<false>(*this, file, rank, x);
}

// True when a white slider stands behind the field, seen from the black king, with nothing between
// king and field. The occupant of the field itself is never read, so the answer is the same for an
// empty field and for a figure standing there.
bool TChessboard::IsFieldOnPinLineToBlackKing(uint8_t field) const
{
    const int king = BlackKingField();
    const int df = FileOf(field) - FileOf(king), dr = RankOf(field) - RankOf(king);
    // Exactly one of the two distances must be zero. On the king's own field both are zero, which
    // makes both tests false and ends the method.
    const bool bStraight = (df == 0) != (dr == 0);
    const bool bDiagonal = df != 0 && (df == dr || df == -dr);
    if (!bStraight && !bDiagonal)
        return false;
    if (!IsLineEmptyBetween(m_cFields, king, field))
        return false;
    const uint8_t behind = FirstFigureFrom(*this, FileOf(field), RankOf(field), Sign(df), Sign(dr));
    if (behind == NO_FIELD)
        return false;
    // Both bits have to be present: comparing with the whole mask rejects a black slider as well
    // as a white figure that does not move along this kind of line.
    const uint8_t mask = FIGURE_WHITE | (bStraight ? FIGURE_ROOK : FIGURE_BISHOP);
    return (m_cFields[behind] & mask) == mask;
}

// Writes the file and rank of the first figure found to out and returns true; out stays untouched
// on false. Pawns are tried by their advances only and the king is not tried at all. The target's
// own content is not tested, so the caller answers for it being empty.
bool TChessboard::FindWhiteFigureMovingToField(int file, int rank, int8_t* out) const
{
    const int target = FieldOf(file, rank);
    auto take = [&](int from) {
        // A pinned candidate does not end the search: take answers false and the next figure is
        // tried.
        if (IsWhiteFigureHeldByPin(*this, from, target))
            return false;
        out[0] = static_cast<int8_t>(FileOf(from));
        out[1] = static_cast<int8_t>(RankOf(from));
        return true;
    };

    // A pawn starts on rank 1, so rank 2 is the lowest it can step onto; the bound also keeps
    // target - 8 on the board. The double step exists only onto rank 3, and the field it passes
    // over must be empty.
    if (rank >= 2) {
        if (m_cFields[target - 8] == WHITE_PAWN) {
            if (take(target - 8))
                return true;
        } else if (rank == 3 && m_cFields[target - 8] == 0 && m_cFields[target - 16] == WHITE_PAWN && take(target - 16)) {
            return true;
        }
    }

    if (m_bWhiteFigureListsValid) {
        for (int i = 0; i < m_cFigureCounts[COUNT_WHITE_KNIGHTS] && i < 2; ++i)
            if (IsKnightJump(m_cWhiteKnights[i], target) && take(m_cWhiteKnights[i]))
                return true;
    } else {
        // The table holds the offsets that stay on the board for this target, so the sum needs no
        // edge test.
        const TKnightOffsets& jumps = KNIGHT_OFFSETS[target];
        for (int i = 0; i < jumps.m_cCount; ++i) {
            const int from = target + jumps.m_cOffsets[i];
            if (m_cFields[from] == WHITE_KNIGHT && take(from))
                return true;
        }
    }

    // With valid lists the walk goes from each listed figure to the target, and the answer is
    // final. Otherwise the lines are walked outward from the target, where only the first figure
    // met on each can reach it; the counts spare walks for which White has no figure.
    if (m_bWhiteFigureListsValid) {
        if (m_cFigureCounts[COUNT_WHITE_QUEENS] != 0) {
            const int queen = m_cWhiteQueen;
            if ((SharesStraightLine(queen, target) || SharesDiagonal(queen, target)) &&
                IsLineEmptyBetween(m_cFields, queen, target) && take(queen))
                return true;
        }
        for (int i = 0; i < m_cFigureCounts[COUNT_WHITE_ROOKS] && i < 2; ++i) {
            const int rook = m_cWhiteRooks[i];
            if (SharesStraightLine(rook, target) && IsLineEmptyBetween(m_cFields, rook, target) && take(rook))
                return true;
        }
        for (int i = 0; i < m_cFigureCounts[COUNT_WHITE_BISHOPS] && i < 2; ++i) {
            const int bishop = m_cWhiteBishops[i];
            if (SharesDiagonal(bishop, target) && IsLineEmptyBetween(m_cFields, bishop, target) && take(bishop))
                return true;
        }
        return false;
    }

    const bool bQueens = m_cFigureCounts[COUNT_WHITE_QUEENS] != 0;
    if (bQueens || m_cFigureCounts[COUNT_WHITE_BISHOPS] != 0) {
        static constexpr int8_t STEPS[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        for (const auto& step : STEPS) {
            const uint8_t s = FirstFigureFrom(*this, file, rank, step[0], step[1]);
            if (s != NO_FIELD && (m_cFields[s] == WHITE_BISHOP || m_cFields[s] == WHITE_QUEEN) && take(s))
                return true;
        }
    }
    if (bQueens || m_cFigureCounts[COUNT_WHITE_ROOKS] != 0) {
        static constexpr int8_t STEPS[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        for (const auto& step : STEPS) {
            const uint8_t s = FirstFigureFrom(*this, file, rank, step[0], step[1]);
            if (s != NO_FIELD && (m_cFields[s] == WHITE_ROOK || m_cFields[s] == WHITE_QUEEN) && take(s))
                return true;
        }
    }
    return false;
}

// True when A and B are a knight's jump apart, or lie on one line that is open once the given
// field counts as empty. With A on a1, B on d4 and c3 emptied, only b2 can still close the line.
bool TChessboard::AreFieldsLinkedWithFieldEmptied(int emptiedFile, int emptiedRank, int fileA, int rankA, int fileB,
                                                  int rankB)
{
    const int df = std::abs(fileA - fileB), dr = std::abs(rankA - rankB);
    if (df * dr == 2)
        return true;
    if (!(df == 0 || dr == 0 || df == dr))
        return false;
    const uint8_t emptied = FieldOf(emptiedFile, emptiedRank);
    const uint8_t code = m_cFields[emptied];
    // Only the board byte changes, not the figure lists or counts, and it must be written back
    // before the return.
    m_cFields[emptied] = 0;
    const bool bOpen = IsLineEmptyBetween(m_cFields, FieldOf(fileA, rankA), FieldOf(fileB, rankB));
    m_cFields[emptied] = code;
    return bOpen;
}

// Writes at most one entry per direction, so both arrays need room for eight. The order of STEPS
// is the order of the entries.
uint8_t TChessboard::CollectWhiteSlidersThroughField(uint8_t field, uint8_t* fields, uint8_t* flags)
{
    static constexpr int8_t STEPS[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    if (field >= 64)
        return 0;
    const int file = FileOf(field), rank = RankOf(field);
    uint8_t count = 0;
    for (const auto& step : STEPS) {
        const int sf = step[0], sr = step[1];
        // The line goes on past the field: the edge ends it there.
        if (!IsOnBoard(file - sf, rank - sr))
            continue;
        const uint8_t slider = FirstFigureFrom(*this, file, rank, sf, sr);
        if (slider == NO_FIELD)
            continue;
        const uint8_t code = m_cFields[slider];
        const uint8_t lineBit = sf != 0 && sr != 0 ? FIGURE_BISHOP : FIGURE_ROOK;
        if (!(code & FIGURE_WHITE) || (code & FIGURE_TYPE_MASK) == FIGURE_KNIGHT || !(code & lineBit))
            continue;
        // A slider pinned to its king off this line cannot use it.
        if (IsWhiteFigureHeldByPin(*this, slider, field))
            continue;
        // Walks the opposite way from the same field, so slider, field and the figure beyond lie
        // on one line. The flag stays 0 when that side is empty up to the edge or a white figure
        // comes first.
        const uint8_t beyond = FirstFigureFrom(*this, file, rank, -sf, -sr);
        uint8_t flag = 0;
        if (beyond != NO_FIELD && (m_cFields[beyond] & FIGURE_BLACK))
            flag = m_cFields[beyond] == BLACK_KING ? SLIDER_LINE_BLACK_KING : SLIDER_LINE_BLACK_FIGURE;
        fields[count] = slider;
        flags[count] = flag;
        ++count;
    }
    return count;
}
