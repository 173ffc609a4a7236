// What Black can still do and what it can win: a sensible move at all, a hanging last-moved
// figure, the cheapest White attacker of a field, material Black wins at once or by promoting,
// and whether one black figure has a move that avoids a mate in one. Two counting helpers of the
// king-neighbourhood scans sit here too.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <algorithm>

namespace {

// The mask drops the colour, so black and white figures of one type compare equal, and an empty
// field reads entry 0 of the table.
int ValueOf(uint8_t code) { return FIGURE_VALUES[code & FIGURE_TYPE_MASK]; }

// A pawn move that neither takes nor changes its file.
bool IsPawnAdvance(const TChessboard& board, const TMove& m)
{
    // The board must still be the one before the move. En passant also lands on an empty field,
    // but it changes the file and so counts as a capture; a straight promotion is an advance.
    return board.m_cFields[m.m_cTo] == 0 && FileOf(m.m_cFrom) == FileOf(m.m_cTo);
}

// Black can win the White figure on the field at once.
bool CanBlackWin(TChessboard& board, int field)
{
    const int file = FileOf(field), rank = RankOf(field);
    const bool bNext = KingDistance(field, board.BlackKingField()) == 1;
    // Without a check, or when the checker itself stands on the field, the king or another black
    // figure may take. Under a check from elsewhere only a capture by the king remains, since
    // another figure's capture would leave the check standing.
    if (board.m_cBlackKingCheck < 0 || board.m_cBlackKingCheck == field) {
        uint8_t attacker;
        return (bNext && !board.IsFieldAttackedByWhite(file, rank)) || board.FindBlackAttackerOfField(file, rank, &attacker);
    }
    if (!bNext)
        return false;
    // With the king off the board, a White line that runs through its field also reaches the field
    // behind it. The result is computed before the king is put back.
    TFieldRestore lifted(board, static_cast<uint8_t>(board.BlackKingField()), 0);
    return !board.IsFieldAttackedByWhiteByScan(file, rank);
}

// The step-3 test of the line counts: a White pawn, bishop or king on the neighbour is held
// (not counted) when a White pawn takes there, or White covers it and no black figure attacks it.
bool IsNeighbourHeld(TChessboard& board, int field, int neighbour)
{
    const int f = FileOf(neighbour), r = RankOf(neighbour);
    if (board.CanWhitePawnCaptureOnField(static_cast<int8_t>(f), static_cast<int8_t>(r)))
        return true;
    bool bCovered;
    {
        // Emptying the field opens White lines through it to the neighbour. The inner block ends
        // the change early, so the black attackers are listed with the field's figure back in
        // place.
        TFieldRestore emptied(board, static_cast<uint8_t>(field), 0);
        bCovered = board.IsFieldAttackedByWhiteByScan(f, r);
    }
    uint8_t attackers[40];
    return bCovered && board.ListBlackAttackersOfFieldInclKing(f, r, attackers) == 0;
}

} // namespace

// Two different tests apply: after a White pass out of check a legal move is enough, otherwise
// HasSafeBlackFigureMoveNoHangingTest decides. With White to move the question goes to a pass
// copy. Without a trial slot the answer is false, so false does not prove that Black is stuck.
bool TChessboard::CanBlackMove(bool bCountPawnAdvances)
{
    if (!HasTrialSlot(*this))
        return false;
    if (IsWhiteToMove())
        return MakeWhitePassCopy(*this)->CanBlackMove(bCountPawnAdvances);
    const TChessboard* before = m_pPrevious;
    if (before && m_LastMove.m_cFrom == m_LastMove.m_cTo && before->m_cWhiteKingCheck != -1) {
        // A pass out of check: the checker could take the king, every other figure needs a legal move.
        const int checker = before->m_cWhiteKingCheck;
        for (int s = 0; s < 64; ++s) {
            if (!(m_cFields[s] & FIGURE_BLACK))
                continue;
            if (s == checker)
                return true;
            TMove moves[MAX_MOVES];
            uint8_t n = GenerateBlackFigureMoves(static_cast<uint8_t>(s), moves);
            if (!bCountPawnAdvances && (m_cFields[s] & FIGURE_TYPE_MASK) == FIGURE_PAWN) {
                // Compacts the list in place, keeping captures and en passant, so the legality
                // test below sees no advances.
                uint8_t kept = 0;
                for (int i = 0; i < n; ++i)
                    if (!IsPawnAdvance(*this, moves[i]))
                        moves[kept++] = moves[i];
                n = kept;
            }
            if (RemoveIllegalBlackMoves(moves, n) > 0)
                return true;
        }
        return false;
    }
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_BLACK))
            continue;
        const bool bCapturesOnly = !bCountPawnAdvances && (code & FIGURE_TYPE_MASK) == FIGURE_PAWN;
        if (HasSafeBlackFigureMoveNoHangingTest(static_cast<uint8_t>(s), bCapturesOnly))
            return true;
    }
    return false;
}

// Judged in order: what the figure took on its way, whether a cheaper White figure attacks it, and
// only then whether Black protects it.
bool TChessboard::IsLastMovedFigureHanging()
{
    const int t = m_LastMove.m_cTo;
    if (t >= 64)
        return false;
    const uint8_t code = m_cFields[t];
    if (code == BLACK_KING || !(code & FIGURE_BLACK))
        return false;
    if (m_pPrevious && m_LastMove.m_cFrom != t) {
        uint8_t captured = m_pPrevious->m_cFields[t];
        // En passant: the White pawn taken stood beside the to-field.
        if (captured == 0 && IsBlackPawnFigure(code) && FileOf(m_LastMove.m_cFrom) != FileOf(t) && t + 8 < 64)
            captured = m_pPrevious->m_cFields[t + 8];
        // A figure that took at least its own value does not hang even if it is lost now; a pawn
        // that has just taken a pawn ends here.
        if (ValueOf(captured) >= ValueOf(code))
            return false;
    }
    uint8_t attackers[40];
    const uint8_t n = ListWhiteAttackersOfFieldInclKing(FileOf(t), RankOf(t), attackers);
    if (n == 0)
        return false;
    // A cheaper attacker wins material even when Black recaptures, so protection is not looked at.
    for (int i = 0; i < n; ++i)
        if (ValueOf(m_cFields[attackers[i] & 63]) < ValueOf(code))
            return true;
    uint8_t defender;
    if (n == 1) {
        // The king beside it is protection enough here: once the only listed attacker has
        // captured, no second one keeps the king from retaking.
        if (KingDistance(t, BlackKingField()) == 1)
            return false;
        // A White king may not capture onto a field that Black covers, even with a pinned figure,
        // so this case has its own defender search.
        if (m_cFields[attackers[0] & 63] == WHITE_KING)
            return !FindBlackAttackerOfFieldWithPinFlag(FileOf(t), RankOf(t), &defender);
    }
    return !FindBlackAttackerOfField(FileOf(t), RankOf(t), &defender);
}

// Returns the figure code, not its value, and 0 when no attacker is found. Among equal values the
// first one listed stays.
uint8_t TChessboard::GetCheapestWhiteAttackerOfField(int8_t file, int8_t rank) const
{
    uint8_t attackers[40];
    const uint8_t n = ListWhiteAttackersOfFieldLegal(file, rank, attackers);
    uint8_t best = 0;
    for (int i = 0; i < n; ++i) {
        if (attackers[i] >= 64)
            continue;
        const uint8_t code = m_cFields[attackers[i]];
        if (best == 0 || ValueOf(code) < ValueOf(best))
            best = code;
    }
    return best;
}

uint8_t TChessboard::GetMaxValueWinnableByBlack()
{
    if (IsWhiteToMove() || m_cBlackKingCheck < 0) {
        int best = 0;
        for (int s = 0; s < 64; ++s) {
            const uint8_t code = m_cFields[s];
            if (!(code & FIGURE_WHITE) || code == WHITE_KING || (code & FIGURE_TYPE_MASK) == FIGURE_PAWN)
                continue;
            // Comparing values first saves the capture test for figures that could not raise the
            // result.
            if (ValueOf(code) > best && CanBlackWin(*this, s))
                best = ValueOf(code);
        }
        return static_cast<uint8_t>(best);
    }
    // In check: first what the king takes around itself.
    int best = 0;
    {
        const int king = BlackKingField();
        TFieldRestore lifted(*this, static_cast<uint8_t>(king), 0);
        for (const uint8_t neighbour : KING_NEIGHBOURS[BlackKingField()]) {
            const int f = FileOf(neighbour), r = RankOf(neighbour);
            const uint8_t code = m_cFields[FieldOf(f, r)];
            if ((code & FIGURE_WHITE) && ValueOf(code) > best && !IsFieldAttackedByWhite(f, r))
                best = ValueOf(code);
        }
    }
    const int checker = m_cBlackKingCheck;
    // A check value of 64 or more names no field, so no checker can be taken and the king's own
    // captures are the result. The same holds when the checker is worth no more than those.
    if (checker == 64 || checker >= 64 || best >= ValueOf(m_cFields[checker]))
        return static_cast<uint8_t>(best);
    uint8_t attacker;
    // Figures other than the king are tried only against the checker, because another capture by
    // them would not end the check.
    const bool bTaken = (KingDistance(checker, BlackKingField()) == 1 && !IsFieldAttackedByWhite(FileOf(checker), RankOf(checker))) ||
                        FindBlackAttackerOfField(FileOf(checker), RankOf(checker), &attacker);
    return static_cast<uint8_t>(bTaken ? ValueOf(m_cFields[checker]) : best);
}

uint8_t TChessboard::GetMaxBlackPromotionGain()
{
    int best = 0;
    uint8_t judged[2];
    // Fields 8 to 15 are the rank before promotion. A pawn on 12 may take on 3 or 5 or step to 4;
    // one on 8 has only field 1 to take on.
    for (int s = 8; s < 16; ++s) {
        const uint8_t code = m_cFields[s];
        if ((code & ~FIGURE_BLOCKED) != BLACK_PAWN)
            continue;
        const int8_t file = static_cast<int8_t>(FileOf(s));
        for (const int side : {-1, 1}) {
            const int f = file + side;
            if (!IsOnBoard(f, 0))
                continue;
            const uint8_t target = m_cFields[FieldOf(f, 0)];
            if (!(target & FIGURE_WHITE) || target == WHITE_KING)
                continue;
            EvaluateBlackPawnMove(judged, file, 1, static_cast<int8_t>(f), 0);
            // The value of the captured figure is added to the gain in judged[1], which counts
            // only when judged[0] is set. Each call reuses the same two bytes.
            if (judged[0])
                best = std::max(best, judged[1] + ValueOf(target));
        }
        // A blocked pawn takes but never steps straight ahead.
        if (code == BLACK_PAWN && m_cFields[s - 8] == 0 && best < 8) {
            EvaluateBlackPawnMove(judged, file, 1, file, 0);
            if (judged[0])
                best = std::max<int>(best, judged[1]);
        }
    }
    return static_cast<uint8_t>(best);
}

bool TChessboard::CanBlackFigureMoveAvoidMateInOne(uint8_t field, bool bCapturesOnly)
{
    if (field >= 64 || !HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateBlackFigureMoves(field, moves);
    const bool bPawn = (m_cFields[field] & FIGURE_TYPE_MASK) == FIGURE_PAWN;
    // With bCapturesOnly a move is kept if its target is occupied. The file change lets en passant
    // through, whose target is empty.
    auto kept = [&](const TMove& move) {
        return !bCapturesOnly || m_cFields[move.m_cTo] != 0 || (bPawn && FileOf(move.m_cTo) != FileOf(field));
    };
    // A reply fails when White has a mate in one after it; a negative result is read as a reply
    // that escapes.
    return TestBlackRepliesWhere(*this, moves, n, kept, [](TChessboard& after, const TMove&) { return after.HasWhiteMateInOne(); }) < 0;
}

uint8_t TChessboard::CountRookLineNeighbours(uint8_t field, uint16_t direction)
{
    // The low byte is the signed file step, the high byte the signed rank step: 0x00FF gives (-1,
    // 0). Only that one step is left out, its opposite still counts, and 0 excludes nothing.
    const int8_t excludedFile = static_cast<int8_t>(direction & 0xFF), excludedRank = static_cast<int8_t>(direction >> 8);
    static constexpr int8_t STEPS[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    uint8_t count = 0;
    for (const auto& step : STEPS) {
        if (step[0] == excludedFile && step[1] == excludedRank)
            continue;
        const int f = FileOf(field) + step[0], r = RankOf(field) + step[1];
        if (!IsOnBoard(f, r))
            continue;
        const int n = FieldOf(f, r);
        const uint8_t code = m_cFields[n];
        if (code & FIGURE_BLACK)
            continue;
        if (IsWhiteFigureOfType(code, FIGURE_ROOK) || IsWhiteFigureOfType(code, FIGURE_QUEEN) || IsWhiteFigureOfType(code, FIGURE_KNIGHT)) {
            ++count;
            continue;
        }
        // Only a white neighbour can be held; an empty one goes straight to the field beyond.
        if ((code & FIGURE_WHITE) && IsNeighbourHeld(*this, field, n))
            continue;
        // From field 27 with step (1, 0) the neighbour is 28 and the field beyond is 29, which
        // must not hold a black figure. From field 30 the step leads off the board, so nothing is
        // added.
        const int bf = f + step[0], br = r + step[1];
        if (IsOnBoard(bf, br) && !(m_cFields[FieldOf(bf, br)] & FIGURE_BLACK))
            ++count;
    }
    return count;
}

uint8_t TChessboard::CountQueenLineNeighbours(uint8_t field, uint16_t direction)
{
    const int8_t excludedFile = static_cast<int8_t>(direction & 0xFF), excludedRank = static_cast<int8_t>(direction >> 8);
    uint8_t count = 0;
    for (const int n : KING_NEIGHBOURS[field]) {
        const int f = FileOf(n), r = RankOf(n), df = f - FileOf(field), dr = r - RankOf(field);
        // Unlike the rook count, this leaves out both directions of the given line.
        if ((df == excludedFile && dr == excludedRank) || (df == -excludedFile && dr == -excludedRank))
            continue;
        const uint8_t code = m_cFields[n];
        if (code & FIGURE_BLACK)
            continue;
        if (IsWhiteFigureOfType(code, FIGURE_QUEEN)) {
            ++count;
            continue;
        }
        if ((code & FIGURE_WHITE) && IsNeighbourHeld(*this, field, n))
            continue;
        // The walk starts behind the neighbour and adds at most one per direction. From field 27
        // over neighbour 36 it tests 45, 54 and 63, ending at the first occupied field, which
        // counts only if it holds a white queen.
        for (int wf = f + df, wr = r + dr; IsOnBoard(wf, wr); wf += df, wr += dr) {
            const uint8_t beyond = m_cFields[FieldOf(wf, wr)];
            if (IsWhiteFigureOfType(beyond, FIGURE_QUEEN)) {
                ++count;
                break;
            }
            if (beyond)
                break;
            // Emptied anew for each step and restored on every way out of it, so White lines
            // through the field are seen by both tests below.
            TFieldRestore emptied(*this, field, 0);
            if (!IsFieldAttackedByWhiteByScan(wf, wr)) {
                ++count;
                break;
            }
            // A field White attacks still counts if a black figure other than the king attacks it
            // and White's cheapest attacker is a queen. Otherwise the walk goes on.
            if (IsFieldAttackedByBlackExceptKing(wf, wr) &&
                IsWhiteFigureOfType(GetCheapestWhiteAttackerOfField(static_cast<int8_t>(wf), static_cast<int8_t>(wr)), FIGURE_QUEEN)) {
                ++count;
                break;
            }
        }
    }
    return count;
}
