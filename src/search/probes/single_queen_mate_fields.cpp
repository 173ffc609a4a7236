// The single-queen mate: every figure but the White queen and the black king is tied, so mate can
// only fall on a few fields. Here: which fields, how far they are from the White king, the Black
// node of the field search, the move orderings of both sides and a few pawn predicates.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/tables.h"
#include "problems/chess_problem.h"
#include "problems/repetition.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The Black node's cut: the black king cannot reach the mate field in time.
constexpr int8_t SINGLE_QUEEN_CUT = -1;

int Sign(int v) { return (v > 0) - (v < 0); }
bool IsCornerField(int field) { return (FileOf(field) == 0 || FileOf(field) == 7) && (RankOf(field) == 0 || RankOf(field) == 7); }
// The lower of the file's and the rank's table value decides, so a high value on one axis cannot
// make up for a low one on the other.
int EdgeDistanceOf(int field) { return std::min(EDGE_DISTANCE[FileOf(field)], EDGE_DISTANCE[RankOf(field)]); }

// On the board, no black figure but the king, and White attacks it with the queen alone or not at all.
bool IsFree(const TChessboard& board, int file, int rank)
{
    if (!IsOnBoard(file, rank))
        return false;
    const uint8_t code = board.m_cFields[FieldOf(file, rank)];
    // A White figure on the field does not rule it out here. If no White figure but the queen
    // protects it, the field still counts as free, since the king could take there.
    if ((code & FIGURE_BLACK) && code != BLACK_KING)
        return false;
    uint8_t attackers[32];
    const uint8_t n = board.ListWhiteAttackersWithPinFlags(file, rank, attackers);
    // The list entries carry pin flags above the field number, so the low six bits must be masked
    // out before comparing with the queen's field.
    return n == 0 || (n == 1 && (attackers[0] & 63) == board.m_cWhiteQueen);
}

} // namespace

// Fields with the larger edge value sort first and corners last. If both fields are corners the
// result is 1, not 0. The insertion sort in PackFirstFieldsPassingTest moves a field only on a
// negative result, so two corners keep their order there.
int CompareFieldsByEdgeDistance(const void* a, const void* b)
{
    const int fa = *static_cast<const uint8_t*>(a), fb = *static_cast<const uint8_t*>(b);
    if (IsCornerField(fa))
        return 1;
    if (IsCornerField(fb))
        return -1;
    return EdgeDistanceOf(fb) - EdgeDistanceOf(fa);
}

bool TChessboard::IsSingleQueenMateField(int file, int rank) const
{
    if (!IsFree(*this, file, rank))
        return false;
    // The shape found around the field: 1 or -1 is a sideways step with exactly one of the two
    // fields above and below N free, 2 a sideways step with neither free. 8, -8 and 16 are the
    // same for a step up or down the file, and 0 means no shape fits.
    int h = 0;
    // Sideways: the king steps to N beside the field while the other side and the own file are shut.
    for (const int side : {-1, 1}) {
        const int n = file + side, o = file - side;
        if (!IsFree(*this, n, rank) || IsFree(*this, o, rank + 1) || IsFree(*this, o, rank - 1) ||
            IsFree(*this, file, rank + 1) || IsFree(*this, file, rank - 1))
            continue;
        const bool bUp = IsFree(*this, n, rank + 1), bDown = IsFree(*this, n, rank - 1);
        // With both fields beside N open the shape does not count on this side. The other side is
        // still tried, and then the vertical pair.
        if (bUp && bDown)
            continue;
        h = bUp != bDown ? side : 2;
        break;
    }
    // The vertical shapes are tried only when no sideways one fits. A sideways shape that fails
    // later, on its candidate field, does not come back here.
    if (h == 0) {
        for (const int side : {-1, 1}) {
            const int n = rank + side, o = rank - side;
            if (!IsFree(*this, file, n) || IsFree(*this, file - 1, o) || IsFree(*this, file + 1, o) ||
                IsFree(*this, file - 1, rank) || IsFree(*this, file + 1, rank))
                continue;
            const bool bLeft = IsFree(*this, file - 1, n), bRight = IsFree(*this, file + 1, n);
            if (bLeft && bRight)
                continue;
            h = bLeft != bRight ? 8 * side : 16;
            break;
        }
    }
    if (h == 0)
        return false;
    // Candidates lie two steps from the field, just beyond N in the one-sided shapes. For file 0,
    // rank 3 and h = 1, N is (1, 3) and the candidate is (2, 3). For h = 2 both directions are
    // added, and add drops (-2, 3) because it is off the board.
    int candidates[2][2];
    int count = 0;
    auto add = [&](int f, int r) {
        if (IsOnBoard(f, r)) {
            candidates[count][0] = f;
            candidates[count][1] = r;
            ++count;
        }
    };
    if (h == 1 || h == -1) {
        if (!IsOnBoard(file + 2 * h, rank))
            return false;
        add(file + 2 * h, rank);
    } else if (h == 8 || h == -8) {
        // Sign turns 8 or -8 into a rank step of 1 or -1, so the candidate is two ranks away on
        // the same file.
        if (!IsOnBoard(file, rank + 2 * Sign(h)))
            return false;
        add(file, rank + 2 * Sign(h));
    } else if (h == 2) {
        add(file - 2, rank);
        add(file + 2, rank);
    } else {
        add(file, rank + 2);
        add(file, rank - 2);
    }
    for (int i = 0; i < count; ++i) {
        uint8_t attacker;
        // One candidate field that no black figure attacks is enough to accept the mate field.
        if (!FindBlackAttackerOfFieldWithPinFlag(candidates[i][0], candidates[i][1], &attacker))
            return true;
    }
    return false;
}

uint32_t TChessboard::PackFirstFieldsPassingTest()
{
    uint8_t fields[64];
    int count = 0;
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank)
            if (IsSingleQueenMateField(file, rank))
                fields[count++] = FieldOf(file, rank);
    // 255 stands for "no field" and is what IsAnyPackedFieldFarFromWhiteKing checks for first.
    if (count == 0)
        return 255;
    // The insertion sort is stable: fields that compare equal keep the order in which they were
    // gathered, file by file and by rising rank. That decides which of them survive the cut to
    // four.
    for (int i = 1; i < count; ++i) {
        const uint8_t f = fields[i];
        int j = i;
        for (; j > 0 && CompareFieldsByEdgeDistance(&f, &fields[j - 1]) < 0; --j)
            fields[j] = fields[j - 1];
        fields[j] = f;
    }
    if (count > 4)
        count = 4;
    // The first field in the highest byte used; the byte above it is 255 when fewer than four.
    uint32_t packed = count < 4 ? 0xFFu : 0u;
    // Fields 27 and 36, in that order, give 0xFF1B24. A reader going up from the low byte
    // therefore meets the last kept field first and stops at the 0xFF.
    for (int i = 0; i < count; ++i)
        packed = (packed << 8) | fields[i];
    return packed;
}

bool TChessboard::IsAnyPackedFieldFarFromWhiteKing(uint32_t packed) const
{
    if (packed == 255)
        return false;
    for (int i = 0; i < 4; ++i) {
        const uint8_t field = static_cast<uint8_t>(packed >> (8 * i));
        // The 255 marker ends the list when fewer than four fields were packed. With four fields
        // there is no marker, and the loop bound ends it.
        if (field >= 64)
            break;
        if (KingDistance(field, WhiteKingField()) > 2)
            return true;
    }
    return false;
}

// Returns 1 when every legal reply still loses or Black is already mated, and 0 when a reply holds
// or the node cannot be judged. A negative result is a cut. The parameter fieldIndex is only
// handed on to the White search, while the mate field comes from the index kept in the context.
int8_t TChessboard::TestSingleQueenMateFields(uint8_t fieldIndex)
{
    if (!HasTrialSlot(*this))
        return 0;
    TAnalysisContext& context = *m_pAnalysisContext;
    const uint8_t mateField = context.m_Control.m_cSingleQueenMateFields[context.m_Heuristics.m_cSingleQueenMateFieldIndex & 3];
    TMove replies[MAX_MOVES];
    int count = GenerateBlackTrialMoves(*this, replies);
    if (m_shPliesLeft >= 4) {
        // The returned number of legal replies replaces count. This relies on the sort having put
        // the illegal ones, valued 255, at the end. With fewer than four plies left the list stays
        // unsorted, and illegal moves are skipped in the loop instead.
        const int32_t ordered = OrderBlackRepliesForSingleQueenMate(static_cast<uint8_t>(count), replies, mateField);
        if (ordered < 0)
            return 0;
        count = ordered;
    }
    const uint16_t plies = m_shPliesLeft;
    context.m_Pass.m_cPlyMoveCount[plies] = static_cast<uint8_t>(count);
    // The context now points at an array on this stack frame, so each return below must first
    // reset the entry to nullptr or it would dangle.
    context.m_Pass.m_pPlyMoveList[plies] = replies;
    bool bSearched = false;
    for (int i = 0; i < count; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove reply = replies[i];
        const int8_t made = after->MakeBlackMove<false>(reply);
        if (made < 0) {
            context.m_Pass.m_pPlyMoveList[plies] = nullptr;
            return 0;
        }
        if (made == 0)
            continue;
        context.m_Pass.StartPlyMove(plies, static_cast<uint8_t>(i));
        bSearched = true;
        // In pawn mode a mate field of 255 has no distance to keep.
        if (!(mateField == NO_FIELD && context.m_Analysis.m_bSingleQueenMatePawnMode) && KingDistance(mateField, after->BlackKingField()) > after->m_shPliesLeft / 2) {
            context.m_Pass.m_pPlyMoveList[plies] = nullptr;
            return SINGLE_QUEEN_CUT;
        }
        const int8_t result = after->SearchSingleQueenMateFieldInner(fieldIndex);
        if (result < 1) {
            context.m_Pass.m_pPlyMoveList[plies] = nullptr;
            return result;
        }
    }
    context.m_Pass.m_pPlyMoveList[plies] = nullptr;
    if (bSearched)
        return 1;
    // No legal reply: with the king in check this is mate, otherwise stalemate, which does not
    // count as success.
    return m_cBlackKingCheck >= 0 ? 1 : 0;
}

// Tries each reply on a copy, values it by its distance from the mate field and returns the number
// of legal ones. It returns -1 when the position does not suit this search, and the caller then
// gives up with 0. On -1 the list is unsorted and some values may already be overwritten.
int32_t TChessboard::OrderBlackRepliesForSingleQueenMate(uint8_t count, TMove* replies, uint8_t mateField)
{
    if (m_cFigureCounts[COUNT_WHITE_QUEENS] != 1 && m_cFigureCounts[COUNT_WHITE_PAWNS] == 0)
        return -1;
    if (!HasTrialSlot(*this))
        return -1;
    const bool bPawnMode = m_pAnalysisContext->m_Analysis.m_bSingleQueenMatePawnMode != 0;
    // A mate field of 255 is measured as the byte reads (file 7, rank 31): only the order matters.
    const int mateFile = mateField & 7, mateRank = mateField >> 3;
    int legal = 0;
    for (int i = 0; i < count; ++i) {
        TMove& reply = replies[i];
        TChessboard* after = CopyToNextSlot();
        TMove made = reply;
        const int8_t result = after->MakeBlackMove<false>(made);
        if (result < 0)
            return -1;
        // Legality is settled before the mover is looked at, so an illegal move of a tied figure
        // does not end the ordering.
        if (result == 0) {
            reply.m_cValue = 255;
            continue;
        }
        if (RepeatsPositionWithinTaskPlies(*after))
            return -1;
        const uint8_t mover = m_cFields[reply.m_cFrom];
        if (mover != BLACK_KING && !(bPawnMode && (mover & FIGURE_TYPE_MASK) == FIGURE_PAWN))
            return -1;
        const int fd = std::abs(FileOf(reply.m_cTo) - mateFile), rd = std::abs(RankOf(reply.m_cTo) - mateRank);
        const int d = mateField >= 64 ? rd : std::max(fd, rd);
        // Farther targets get lower values. With mate field 27, a move to 36 gives 8 * 2 + 1 = 17
        // and so 237, and a move to 45 gives 8 * 4 + 2 = 34 and so 220. On the board the highest
        // possible value is 254, which keeps 255 free for illegal replies.
        reply.m_cValue = static_cast<uint8_t>(-(8 * (fd + rd) + d) - 2);
        ++legal;
    }
    SortMovesByUnsignedValue(replies, count);
    return legal;
}

// Returns true only when the black king stands on the mate field and White mates at once; the
// moves are then left unsorted. False says nothing about the sorting, as it also comes back from
// the early exits.
bool TChessboard::OrderWhiteMovesForSingleQueenMate(uint8_t count, TMove* moves, uint8_t mateField)
{
    const int bk = BlackKingField();
    const int bkFile = m_cBlackKingFile, bkRank = m_cBlackKingRank;
    if (m_cFigureCounts[COUNT_WHITE_QUEENS] != 1) {
        if (m_cFigureCounts[COUNT_WHITE_PAWNS] == 0)
            return false;
        for (int i = 0; i < count; ++i) {
            TMove& m = moves[i];
            const bool bPawn = (m_cFields[m.m_cFrom] & FIGURE_TYPE_MASK) == FIGURE_PAWN;
            // A single step or a capture adds 7 to 9 to the field number and a double step adds
            // 16, so 15 separates them. Double steps get 0, other pawn moves 1 and all other
            // figures 32.
            m.m_cValue = bPawn ? (m.m_cTo - m.m_cFrom >= 15 ? 0 : 1) : 32;
        }
    } else if (m_pAnalysisContext && m_pAnalysisContext->m_Analysis.m_bSingleQueenMatePawnMode) {
        if (!HasTrialSlot(*this))
            return false;
        // The corner Black cannot reach: none of its 5 x 5 box is open to the black king or
        // taken by another black figure.
        const int corners[4] = {0, 56, 63, 7};
        int chosen = -1, chosenDistance = 99;
        for (const int corner : corners) {
            bool bCovered = false;
            for (int f = FileOf(corner) - 2; f <= FileOf(corner) + 2 && !bCovered; ++f)
                for (int r = RankOf(corner) - 2; r <= RankOf(corner) + 2 && !bCovered; ++r) {
                    if (!IsOnBoard(f, r))
                        continue;
                    const int field = FieldOf(f, r);
                    // Without a check, or on the checking figure's own field, any black figure may
                    // cover the field. In any other case only the king's own steps are tested.
                    if (m_cBlackKingCheck < 0 || m_cBlackKingCheck == field) {
                        uint8_t attacker;
                        bCovered = (KingDistance(field, bk) <= 1 && !IsFieldAttackedByWhite(f, r)) ||
                                   FindBlackAttackerOfField(f, r, &attacker);
                    } else if (KingDistance(field, bk) == 1) {
                        // The king is lifted off so that a checking line runs on through his
                        // field. Otherwise a field behind him would look open.
                        TFieldRestore lifted(*this, static_cast<uint8_t>(bk), 0);
                        bCovered = !IsFieldAttackedByWhiteByScan(f, r);
                    }
                }
            if (bCovered)
                continue;
            const int distance = KingDistance(corner, bk);
            // The strict comparison keeps the earlier corner in the list when two are equally
            // near. If no corner qualifies, chosen stays -1.
            if (distance < chosenDistance) {
                chosen = corner;
                chosenDistance = distance;
            }
        }
        static constexpr int8_t STEPS[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
        for (int i = 0; i < count; ++i) {
            TMove& m = moves[i];
            TChessboard* after = CopyToNextSlot();
            TMove made = m;
            if (!after->MakeWhiteMove(made)) {
                m.m_cValue = 127;
                continue;
            }
            // After this move the king could simply take the figure, so it ranks just ahead of the
            // illegal moves.
            if (KingDistance(m.m_cTo, bk) == 1 && !after->IsFieldAttackedByWhite(FileOf(m.m_cTo), RankOf(m.m_cTo))) {
                m.m_cValue = 126;
                continue;
            }
            int best = -128;
            TFieldRestore lifted(*after, static_cast<uint8_t>(bk), 0);
            for (const auto& step : STEPS) {
                const int f = bkFile + step[0], r = bkRank + step[1];
                if (!IsOnBoard(f, r) || (after->m_cFields[FieldOf(f, r)] & FIGURE_BLACK) || after->IsFieldAttackedByWhite(f, r))
                    continue;
                // The value is the king's farthest open step from the corner, in files plus ranks.
                // With corner 63 and open steps to (4, 4) and (6, 6) the distances are 6 and 2, so
                // 6 counts. If no step is open, -128 remains, lower than any distance.
                if (chosen >= 0)
                    best = std::max(best, std::abs(f - FileOf(chosen)) + std::abs(r - RankOf(chosen)));
                else
                    best = std::max(best, 0);
            }
            m.m_cValue = static_cast<uint8_t>(static_cast<int8_t>(best));
        }
    } else {
        if (mateField >= 64)
            return false;
        if (bk == mateField && HasWhiteMateInOne())
            return true;
        const int mf = FileOf(mateField), mr = RankOf(mateField);
        const int s = Sign(bkFile - mf), t = Sign(bkRank - mr);
        // The target is the field one step behind the king, seen from the mate field. With mate
        // field (3, 3) and the king on (4, 5) it is (5, 6). Beyond the edge it is clamped back
        // onto the board.
        const int awayFile = bkFile + s, awayRank = bkRank + t;
        const bool bFileOff = awayFile < 0 || awayFile > 7, bRankOff = awayRank < 0 || awayRank > 7;
        const int aFile = std::clamp(awayFile, 0, 7), aRank = std::clamp(awayRank, 0, 7);
        bool bHeld = false;
        if (m_cWhiteQueen < 64 && m_cFields[m_cWhiteQueen] == WHITE_QUEEN) {
            // The queen is lifted off so that her own attack does not count: bHeld tells whether
            // another White figure guards the target field.
            TFieldRestore lifted(*this, m_cWhiteQueen, 0);
            bHeld = IsFieldAttackedByWhiteByScan(aFile, aRank);
        }
        const int horizontalFirst = std::abs(bkFile - mf) < std::abs(bkRank - mr) ? 1 : 0;
        for (int i = 0; i < count; ++i) {
            TMove& m = moves[i];
            const int x = FileOf(m.m_cTo), y = RankOf(m.m_cTo);
            const int u = std::abs(y - aRank), v = std::abs(x - aFile);
            // The axis on which the king is farther from the mate field weighs double. In the
            // example above that is the rank, so (6, 6) costs 4 + 1 = 5 and (5, 7) costs 4 + 2 =
            // 6.
            int value = 4 * std::max(u, v) + (horizontalFirst + 1) * u + (2 - horizontalFirst) * v;
            if (value == 0 && !bHeld)
                value = 30;
            // Moves that do not land on the far side of the king cost extra. When he stands on the
            // edge there is no file beyond him, so his own file is accepted instead; the rank test
            // below works the same way.
            if (Sign(x - bkFile) != s && !(bFileOff && x == bkFile))
                value += bkFile != mf ? 15 : 1;
            if (Sign(y - bkRank) != t && !(bRankOff && y == bkRank))
                value += bkRank != mr ? 15 : 1;
            if ((x == bkFile && !bFileOff) || (y == bkRank && !bRankOff))
                value += 15;
            // The largest possible sum is 28 + 21 + 45 = 94, so the value fits a signed byte.
            m.m_cValue = static_cast<uint8_t>(std::min(value, 127));
        }
    }
    SortMovesByValue(moves, count);
    return false;
}

// True also when Black has no pawns. A pawn counts as mobile if the field in front of it is empty
// or it can capture a white pawn; other White figures within its reach are not considered.
bool TChessboard::AreAllBlackPawnsBlocked() const
{
    if (m_cFigureCounts[COUNT_BLACK_PAWNS] == 0)
        return true;
    for (int field = 8; field < 64; ++field) {
        if (m_cFields[field] != BLACK_PAWN)
            continue;
        if (m_cFields[field - 8] == 0)
            return false;
        if (RankOf(field) > 1) {
            const int file = FileOf(field);
            // The file tests stop the offsets from wrapping round the board: from field 16, minus
            // 9 would give field 7 on the opposite edge.
            if ((file > 0 && IsWhitePawnFigure(m_cFields[field - 9])) || (file < 7 && IsWhitePawnFigure(m_cFields[field - 7])))
                return false;
        }
    }
    return true;
}
