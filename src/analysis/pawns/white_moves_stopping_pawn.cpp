// White's moves that stop a black pawn about to promote, each marked by how well it does so, and
// the single-move judgements the list is built from.
#include "analysis/analysis_guards.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/field_sets.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

#include <stdexcept>

namespace {

constexpr uint8_t MARK_STOPS = 0;   // stops the pawn, nothing speaks against it
constexpr uint8_t MARK_EXPOSED = 1; // stops it, but its figure or the promotion field stays exposed
constexpr uint8_t MARK_CHECK = 2;   // recorded for its check

void CheckMoveFields(const TMove& move, const char* error)
{
    if (move.m_cFrom > 63 || move.m_cTo > 63)
        throw std::invalid_argument(error);
}

bool IsNextToBlackKing(const TChessboard& board, int field) { return KingDistance(board.BlackKingField(), field) == 1; }

bool IsAttackedByBlackFigure(const TChessboard& board, int field)
{
    return board.IsFieldAttackedByBlackExceptKing(FileOf(field), RankOf(field));
}

bool IsCoveredByWhiteScan(const TChessboard& board, int field)
{
    return board.IsFieldAttackedByWhiteByScan(FileOf(field), RankOf(field));
}

// The mark of a White move already made on `board` (a stack copy), or -1 when it is not
// recorded: it stops the pawn when White covers the promotion target with the pawn's field
// emptied, or when it takes the pawn or blocks it (bTakesOrBlocks); else it counts for a check.
// bPawnLiftedForMarks: the mark tests too look past the pawn (the in-check form); otherwise they
// read the board as the move left it, the pawn's own captures included.
int JudgeMadeMove(TChessboard& board, uint8_t pawn, uint8_t target, int to, bool bGate, bool bTakesOrBlocks,
                  bool bPawnLiftedForMarks)
{
    bool bStops = bTakesOrBlocks;
    if (!bStops) {
        // The pawn leaves its field as it promotes: White's lines through the field count, and
        // the pawn's own cover of a capture field does not.
        TFieldRestore pawnLifted(board, pawn, 0);
        bStops = IsCoveredByWhiteScan(board, target);
    }
    if (!bStops)
        return board.m_cBlackKingCheck >= 0 ? MARK_CHECK : -1;
    if (!bGate)
        return MARK_STOPS;
    TFieldRestore pawnLifted(board, pawn, to == pawn || !bPawnLiftedForMarks ? board.m_cFields[pawn] : 0);
    const int check = board.m_cBlackKingCheck;
    bool bStop;
    if (check < 0 || check == to) {
        uint8_t taker;
        bStop = (IsNextToBlackKing(board, to) && !IsCoveredByWhiteScan(board, to)) ||
                board.FindBlackAttackerOfField(FileOf(to), RankOf(to), &taker);
    } else {
        TFieldRestore kingLifted(board, static_cast<uint8_t>(board.BlackKingField()), 0);
        bStop = IsNextToBlackKing(board, to) && !IsCoveredByWhiteScan(board, to);
    }
    if (bStop)
        return MARK_EXPOSED;
    if (bTakesOrBlocks)
        return MARK_STOPS;
    TFieldRestore moverLifted(board, static_cast<uint8_t>(to), 0);
    if (IsAttackedByBlackFigure(board, target) || (IsNextToBlackKing(board, target) && !IsCoveredByWhiteScan(board, target)))
        return MARK_EXPOSED;
    return MARK_STOPS;
}

// The recorded moves sorted by mark into out, at most MAX_EDGE_PROBE_ANSWERS of them: the
// callers read the first and the last mark, so a longer list keeps its head and its last entry.
uint8_t WriteRecordedMoves(TMove* recorded, int count, TMove* out)
{
    SortMovesByUnsignedValue(recorded, count); // by the mark
    if (count > TChessboard::MAX_EDGE_PROBE_ANSWERS) {
        recorded[TChessboard::MAX_EDGE_PROBE_ANSWERS - 1] = recorded[count - 1];
        count = TChessboard::MAX_EDGE_PROBE_ANSWERS;
    }
    for (int i = 0; i < count; ++i)
        out[i] = recorded[i];
    return static_cast<uint8_t>(count);
}

} // namespace

int8_t TChessboard::ClassifyWhiteMoveLegality(const TMove& move)
{
    CheckMoveFields(move, "Error in ClassifyWhiteMoveLegality");
    const int from = move.m_cFrom, to = move.m_cTo;
    const uint8_t code = m_cFields[from];
    if (!(code & FIGURE_WHITE))
        return 0;
    if (code == WHITE_KING) {
        // Castling is left to a trial on a board; a step is judged with the king lifted, so a
        // line figure aiming at the king also covers the field behind it.
        if (KingDistance(from, to) > 1)
            return -1;
        return IsFieldAttackedByBlackWithFieldEmptied(FileOf(to), RankOf(to), static_cast<uint8_t>(from)) ? 0 : 1;
    }
    // En passant takes a pawn off a third field: only a board tells what that uncovers.
    if (code == WHITE_PAWN && FileOf(to) != FileOf(from) && !m_cFields[to])
        return -1;
    return IsWhiteMoveAllowedByPin(static_cast<uint8_t>(from), static_cast<uint8_t>(to)) ? 1 : 0;
}

bool TChessboard::IsWhiteMoveHanging(const TMove& move)
{
    CheckMoveFields(move, "Error in IsWhiteMoveHanging");
    const int from = move.m_cFrom, to = move.m_cTo;
    // A king cannot be left en prise, and after a discovered check Black has no time to take.
    if (m_cFields[from] == WHITE_KING || IsDiscoveredCheck(*this, move, BlackKingField()))
        return false;
    TFieldRestore lifted(*this, static_cast<uint8_t>(from), 0);
    if (IsAttackedByBlackFigure(*this, to))
        return true;
    return IsNextToBlackKing(*this, to) && !IsCoveredByWhiteScan(*this, to);
}

bool TChessboard::DoesWhiteMoveControlField(const TMove& move, uint8_t field)
{
    CheckMoveFields(move, "Error in DoesWhiteMoveControlField");
    if (field > 63)
        throw std::invalid_argument("Error in DoesWhiteMoveControlField");
    const int from = move.m_cFrom;
    TTemporaryMove trial(*this, move.m_cFrom, move.m_cTo, move.m_cPromotion & FIGURE_TYPE_MASK);
    if (DoesFigureAttackField(field, move.m_cTo))
        return true;
    // A line figure behind the from-field now sees the field: the walk from the field passes
    // the emptied from-field before it meets anything.
    const int d = DirectionBetween(field, from);
    if (d < 0)
        return false;
    bool bPassedFrom = false;
    int s = field;
    for (int i = 0; i < RAY_LENGTH[field][d]; ++i) {
        s += DIRECTION_OFFSET[d];
        bPassedFrom = bPassedFrom || s == from;
        const uint8_t code = m_cFields[s];
        if (!code)
            continue;
        return bPassedFrom && (code & FIGURE_WHITE) && (code & (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK));
    }
    return false;
}

uint8_t TChessboard::ProbeKeepKingOnTheEdge(uint8_t file, uint8_t rank, uint8_t targetFile, uint8_t targetRank, TMove* out)
{
    if (file > 7 || rank > 7 || targetFile > 7 || targetRank > 7 || !out)
        throw std::invalid_argument("Error in ProbeKeepKingOnTheEdge");
    if (m_cWhiteKingCheck >= 0)
        return ProbeKeepKingOnTheEdgeInCheck(file, rank, targetFile, targetRank, out);

    const uint8_t pawn = FieldOf(file, rank), target = FieldOf(targetFile, targetRank);
    // The mark tests are worth their time only where a single stopping move can decide.
    const bool bGate = IsWhiteWeakForPawnStops<true>();
    const bool bTrials = HasTrialSlot(*this);
    TMove recorded[MAX_MOVES];
    int count = 0;
    auto record = [&](TMove move, uint8_t mark) {
        if (count < MAX_MOVES) {
            move.m_cValue = mark;
            recorded[count++] = move;
        }
    };

    TMove moves[MAX_MOVES];
    for (int square = 0; square < 64; ++square) {
        const uint8_t n = GenerateWhiteFigureMoves(static_cast<uint8_t>(square), moves);
        for (uint8_t i = 0; i < n; ++i) {
            TMove& m = moves[i];
            m.m_cValue = 0;
            const int8_t legality = ClassifyWhiteMoveLegality(m);
            if (legality == 0)
                continue;
            const uint8_t from = m.m_cFrom, to = m.m_cTo;

            if (legality < 0) {
                if (!bTrials)
                    continue;
                TChessboard* next = CopyToNextSlot();
                TMove made = m;
                if (!next->MakeWhiteMove(made))
                    continue;
                const int mark = JudgeMadeMove(*next, pawn, target, to, bGate, false, false);
                if (mark >= 0)
                    record(m, static_cast<uint8_t>(mark));
                continue;
            }

            if (to == pawn || (to == target && target + 8 == pawn)) {
                record(m, bGate && IsWhiteMoveHanging(m) ? MARK_EXPOSED : MARK_STOPS);
                continue;
            }
            bool bControls;
            {
                TFieldRestore pawnLifted(*this, pawn, 0);
                bControls = DoesWhiteMoveControlField(m, target);
            }
            if (bControls) {
                uint8_t mark = MARK_STOPS;
                if (bGate) {
                    bool bExposed = IsWhiteMoveHanging(m);
                    if (!bExposed) {
                        TFieldRestore pawnLifted(*this, pawn, 0);
                        bExposed = IsAttackedByBlackFigure(*this, target);
                    }
                    if (!bExposed && IsNextToBlackKing(*this, target)) {
                        TFieldRestore moverLifted(*this, from, 0);
                        bExposed = !IsCoveredByWhiteScan(*this, target);
                    }
                    mark = bExposed ? MARK_EXPOSED : MARK_STOPS;
                }
                record(m, mark);
                continue;
            }
            if (DoesWhiteMovePinBlackFigure(m, pawn, target) && !CanBlackKingSupportPawnAfterWhiteMove(m, pawn, target)) {
                uint8_t mark = MARK_STOPS;
                if (bGate) {
                    bool bExposed = IsWhiteMoveHanging(m);
                    if (!bExposed) {
                        TFieldRestore pawnLifted(*this, pawn, 0);
                        bExposed = IsAttackedByBlackFigure(*this, to);
                    }
                    if (!bExposed)
                        bExposed = IsNextToBlackKing(*this, to) && !IsFieldAttackedByWhite(FileOf(to), RankOf(to));
                    mark = bExposed ? MARK_EXPOSED : MARK_STOPS;
                }
                record(m, mark);
                continue;
            }
            if (DoesWhiteMoveGiveCheck(m)) {
                uint8_t mark = MARK_CHECK;
                if (bGate) {
                    TFieldRestore moverLifted(*this, from, 0);
                    if (IsAttackedByBlackFigure(*this, to) || (IsNextToBlackKing(*this, to) && !IsCoveredByWhiteScan(*this, to)))
                        mark = MARK_EXPOSED;
                }
                record(m, mark);
            }
        }
    }

    return WriteRecordedMoves(recorded, count, out);
}

uint8_t TChessboard::ProbeKeepKingOnTheEdgeInCheck(uint8_t file, uint8_t rank, uint8_t targetFile, uint8_t targetRank,
                                                   TMove* out)
{
    if (file > 7 || rank > 7 || targetFile > 7 || targetRank > 7 || !out)
        throw std::invalid_argument("Error in ProbeKeepKingOnTheEdgeInCheck");
    if (!HasTrialSlot(*this))
        return 0;
    const uint8_t pawn = FieldOf(file, rank), target = FieldOf(targetFile, targetRank);
    const bool bGate = IsWhiteWeakForPawnStops<true>();
    TMove recorded[MAX_MOVES];
    int count = 0;
    // Every answer to the check is tried on a board: its legality depends on the check.
    TMove replies[MAX_MOVES];
    const uint8_t n = GenerateWhiteCheckReplies(replies);
    for (uint8_t i = 0; i < n && count < MAX_MOVES; ++i) {
        TMove m = replies[i];
        m.m_cValue = 0;
        TChessboard* next = CopyToNextSlot();
        TMove made = m;
        if (!next->MakeWhiteMove(made))
            continue;
        const int to = m.m_cTo;
        const bool bTakesOrBlocks = to == pawn || (to == target && target + 8 == pawn);
        const int mark = JudgeMadeMove(*next, pawn, target, to, bGate, bTakesOrBlocks, true);
        if (mark < 0)
            continue;
        m.m_cValue = static_cast<uint8_t>(mark);
        recorded[count++] = m;
    }
    return WriteRecordedMoves(recorded, count, out);
}
