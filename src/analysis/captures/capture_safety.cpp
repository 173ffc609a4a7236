// Safe White captures, a hanging last-moved White figure, safe queen moves, black figures
// exposed by a vacated field, checks by promotion or discovery, and small neighbour counts.
#include "board/attacker_scan.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/move_direction.h"
#include "board/pin_rule.h"
#include "board/special_heuristic_bits.h"
#include "board/tables.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A field counts as next to itself, because only a distance above 1 on file or rank rules a pair
// out.
bool IsNextTo(int a, int b) { return std::abs(FileOf(a) - FileOf(b)) <= 1 && std::abs(RankOf(a) - RankOf(b)) <= 1; }

// The white candidates for a capture on the target, as the safe-capture tests take them.
uint8_t ListWhiteCaptureCandidates(TChessboard& board, int file, int rank, uint8_t* out)
{
    const int target = file + 8 * rank;
    const int check = board.m_cWhiteKingCheck;
    uint8_t n = 0;
    // Under check from another field no figure but the king may take, so the list stays empty
    // until the king is considered. A target that holds the checking figure lifts this
    // restriction.
    if (check < 0 || check == target)
        n = board.ListWhiteAttackersOfFieldLegal(file, rank, out);
    const int king = board.WhiteKingField();
    // The king's own field is emptied for this test because he would otherwise shield the target.
    // With a black rook on a1, the king on b1 and the target on c1, the rook covers c1 once he
    // steps off b1.
    if (IsNextTo(king, target) && !board.IsFieldAttackedByBlackWithFieldEmptied(file, rank, static_cast<uint8_t>(king)))
        out[n++] = static_cast<uint8_t>(king);
    return n;
}

// Black figures other than the king that can take on the target with the candidate lifted.
bool IsRecapturedWithout(TChessboard& board, int file, int rank, uint8_t candidate)
{
    // Lifting the candidate opens lines that run through its field. If a white rook on e2 takes on
    // e5, a black rook on e1 can recapture, which shows only with e2 empty.
    const uint8_t field = candidate & ATTACKER_FIELD_MASK;
    const uint8_t saved = board.m_cFields[field];
    // Only the field array changes here. Figure counts and lists still include the candidate, and
    // the saved code must go back before the return.
    board.m_cFields[field] = 0;
    uint8_t black;
    const bool recaptured = board.FindBlackAttackerOfField(file, rank, &black);
    board.m_cFields[field] = saved;
    return recaptured;
}

} // namespace

// The out array serves as scratch space for the whole candidate list, so it must be sized for that
// and not for one entry. On true, out[0] is a bare field number; on false, the contents mean
// nothing to the caller.
bool TChessboard::FindWhiteSafeCapturerOfField(int file, int rank, uint8_t* out)
{
    const uint8_t n = ListWhiteCaptureCandidates(*this, file, rank, out);
    // The recapture test leaves out the black king, so his reach is handled here. A target beside
    // him is refused even when a second white figure covers it.
    if (IsNextTo(BlackKingField(), file + 8 * rank))
        return false;
    // The first candidate that passes is returned, not the cheapest. The king was appended last,
    // so he is chosen only when no other figure will do.
    for (int i = 0; i < n; ++i)
        if (!IsRecapturedWithout(*this, file, rank, out[i])) {
            out[0] = out[i] & ATTACKER_FIELD_MASK;
            return true;
        }
    return false;
}

uint8_t TChessboard::ListWhiteSafeCapturersOfField(int file, int rank, uint8_t* out)
{
    const uint8_t n = ListWhiteCaptureCandidates(*this, file, rank, out);
    if (IsNextTo(BlackKingField(), file + 8 * rank))
        return 0;
    // The list is packed in place, which works because kept cannot overtake i. From 12, 20, 28
    // with 20 recaptured, the result is 12, 28 and a count of 2. Entries keep any flag bits, so
    // callers must mask them.
    uint8_t kept = 0;
    for (int i = 0; i < n; ++i)
        if (!IsRecapturedWithout(*this, file, rank, out[i]))
            out[kept++] = out[i];
    return kept;
}

bool TChessboard::IsLastMovedWhiteFigureEnPrise() const
{
    const uint8_t t = m_LastMove.m_cTo;
    const uint8_t mover = m_cFields[t];
    if (mover == WHITE_KING || !(mover & FIGURE_WHITE))
        return false;
    const int value = FigureValue(mover);
    // A mover that has just taken a dearer black figure has already paid for itself and is not
    // reported. After an equal trade the attack tests below still run, as they do when there is no
    // previous position.
    if (m_pPrevious && (m_pPrevious->m_cFields[t] & FIGURE_BLACK) && FigureValue(m_pPrevious->m_cFields[t]) > value)
        return false;
    const int file = FileOf(t), rank = RankOf(t);
    uint8_t attackers[16];
    const uint8_t n = ListBlackAttackersOfFieldInclKing(file, rank, attackers);
    if (n == 0)
        return false;
    // One attacker cheaper than the figure settles the matter, however well the field is defended.
    for (int i = 0; i < n; ++i)
        if (FigureValue(m_cFields[attackers[i] & ATTACKER_FIELD_MASK]) < value)
            return true;
    uint8_t defender;
    // The white king can defend only against a single attacker. With two or more, another attacker
    // would guard the field after the first capture, so his nearness is not considered.
    if (n == 1) {
        if (IsNextTo(WhiteKingField(), t))
            return false;
        // A king may not step onto a field that even a pinned enemy figure covers. That is why a
        // lone attacking king gets its own defender query instead of the general one below.
        if (m_cFields[attackers[0]] == BLACK_KING)
            return !FindWhiteAttackerOfFieldWithPinFlag(file, rank, &defender);
    }
    return !FindWhiteAttackerOfField(file, rank, &defender);
}

// The result is true as soon as one reachable field is found where the queen cannot be profitably
// met, or when she can take the black queen.
bool TChessboard::HasWhiteQueenSafeLineMove(uint8_t q)
{
    const int qf = FileOf(q), qr = RankOf(q);
    const int bk = BlackKingField();
    for (int fileStep = -1; fileStep <= 1; ++fileStep)
        for (int rankStep = -1; rankStep <= 1; ++rankStep) {
            if (!fileStep && !rankStep)
                continue;
            // This number can be wrong until the next test has passed. From field 7 a step of one
            // file gives 8, which is the first field of the next rank, so file and rank are
            // checked separately before it is used.
            const int first = qf + fileStep + 8 * (qr + rankStep);
            if (qf + fileStep < 0 || qf + fileStep > 7 || qr + rankStep < 0 || qr + rankStep > 7)
                continue;
            // A pin depends on the line of movement, so testing the first field answers for the
            // whole ray.
            if (IsWhiteFigureHeldByPin(*this, q, first))
                continue;
            for (int f = qf + fileStep, r = qr + rankStep; f >= 0 && f < 8 && r >= 0 && r < 8;
                 f += fileStep, r += rankStep) {
                const int field = f + 8 * r;
                const uint8_t code = m_cFields[field];
                if (code == BLACK_QUEEN)
                    return true;
                if (code & FIGURE_WHITE)
                    break;
                bool taken;
                {
                    // The queen is lifted so that black lines through her present field reach the
                    // fields behind her. She must be back before the white attackers are listed
                    // below, since that count includes her.
                    const uint8_t saved = m_cFields[q];
                    m_cFields[q] = 0;
                    uint8_t black;
                    taken = FindBlackAttackerOfField(f, r, &black);
                    m_cFields[q] = saved;
                }
                if (!taken) {
                    uint8_t white[16];
                    // Beside the black king the queen needs support. She is one entry of the list
                    // herself, so a count above 1 means that another white figure covers the
                    // field.
                    if (!IsNextTo(bk, field) || ListWhiteAttackersWithPinFlags(f, r, white) > 1)
                        return true;
                }
                // A black figure may be captured but not jumped, so its field is tested first and
                // the ray ends afterwards.
                if (code)
                    break;
            }
        }
    return false;
}

// Results come as pairs: sliders[i] attacks targets[i] through v. Both arrays need room for eight
// entries, one per direction in the board scan. The field v should already be empty, because a
// walk from a slider stops at a white figure still standing there.
uint8_t TChessboard::ListWhiteWinsThroughVacatedField(uint8_t v, uint8_t* targets, uint8_t* sliders)
{
    const uint8_t* counts = m_cFigureCounts;
    if (!counts[COUNT_WHITE_QUEENS] && !counts[COUNT_WHITE_ROOKS] && !counts[COUNT_WHITE_BISHOPS])
        return 0;
    const bool bRooksOnly = (m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK) != 0;
    const int bk = BlackKingField();
    uint8_t n = 0;
    // A pair counts as a win when the slider is cheaper than its target, covered or not. Otherwise
    // the target must have no black defender, the king included.
    auto record = [&](int x, int s) {
        uint8_t black;
        if (FigureValue(m_cFields[s]) < FigureValue(m_cFields[x]) ||
            (!FindBlackAttackerOfField(FileOf(x), RankOf(x), &black) && !IsNextTo(bk, x))) {
            targets[n] = static_cast<uint8_t>(x);
            sliders[n] = static_cast<uint8_t>(s);
            ++n;
        }
    };
    if (m_bWhiteFigureListsValid) {
        // From the slider toward v and beyond, to the first figure.
        auto walk = [&](int s) {
            const int d = DirectionBetween(s, v);
            if (d < 0 || IsWhiteFigureHeldByPin(*this, s, v))
                return;
            int x = s;
            for (int k = RAY_LENGTH[s][d]; k > 0; --k) {
                x += DIRECTION_OFFSET[d];
                const uint8_t code = m_cFields[x];
                if (!code)
                    continue;
                if ((code & FIGURE_WHITE) || IsBlackPawnFigure(code))
                    return;
                if (code & FIGURE_BLACK)
                    record(x, s);
                return;
            }
        };
        // This test is also true for v itself, so its callers exclude v first. The diagonal test
        // below carries that exclusion inside.
        auto sharesLine = [&](int s) { return FileOf(s) == FileOf(v) || RankOf(s) == RankOf(v); };
        auto sharesDiagonal = [&](int s) {
            return std::abs(FileOf(s) - FileOf(v)) == std::abs(RankOf(s) - RankOf(v)) && s != v;
        };
        const bool bQueen = counts[COUNT_WHITE_QUEENS] && !bRooksOnly;
        if (bQueen && m_cWhiteQueen != v && sharesLine(m_cWhiteQueen))
            walk(m_cWhiteQueen);
        // No more than two list entries are read, even if the count is higher, as it can be after
        // a promotion.
        for (int i = 0; i < std::min<int>(counts[COUNT_WHITE_ROOKS], 2); ++i)
            if (m_cWhiteRooks[i] != v && sharesLine(m_cWhiteRooks[i]))
                walk(m_cWhiteRooks[i]);
        if (bQueen && sharesDiagonal(m_cWhiteQueen))
            walk(m_cWhiteQueen);
        if (!bRooksOnly)
            for (int i = 0; i < std::min<int>(counts[COUNT_WHITE_BISHOPS], 2); ++i)
                if (sharesDiagonal(m_cWhiteBishops[i]))
                    walk(m_cWhiteBishops[i]);
        return n;
    }
    // Without valid lists the sliders are searched from v outward, then the target on the opposite
    // side. With v = 27 and a rook found on 59, the search for a target runs over 19, 11 and 3.
    for (int fileStep = -1; fileStep <= 1; ++fileStep)
        for (int rankStep = -1; rankStep <= 1; ++rankStep) {
            if (!fileStep && !rankStep)
                continue;
            const int d = DirectionOfSteps(fileStep, rankStep);
            int s = v, k = RAY_LENGTH[v][d];
            for (; k > 0; --k) {
                s += DIRECTION_OFFSET[d];
                if (m_cFields[s])
                    break;
            }
            if (k == 0)
                continue;
            const uint8_t code = m_cFields[s];
            // The mask comparison lets a queen match both kinds, since her code holds the bishop
            // and the rook bits. In rooks-only mode the code must equal WHITE_ROOK exactly, which
            // shuts her out.
            const bool bKind = IsDiagonalDirection(d) ? !bRooksOnly && (code & WHITE_BISHOP) == WHITE_BISHOP
                                                      : (code & WHITE_ROOK) == WHITE_ROOK &&
                                                            (!bRooksOnly || code == WHITE_ROOK);
            if (!bKind || IsWhiteFigureHeldByPin(*this, s, v))
                continue;
            const int back = OPPOSITE_DIRECTION[d];
            int x = v;
            for (k = RAY_LENGTH[v][back]; k > 0; --k) {
                x += DIRECTION_OFFSET[back];
                if (m_cFields[x])
                    break;
            }
            if (k && (m_cFields[x] & FIGURE_BLACK) && !IsBlackPawnFigure(m_cFields[x]))
                record(x, s);
        }
    return n;
}

// The move is judged before it is made. A direct check by a figure that does not promote is not
// reported here.
bool TChessboard::IsWhitePromotionOrDiscoveredCheck(const TMove& move)
{
    const int s = move.m_cFrom, t = move.m_cTo;
    const int bk = BlackKingField();
    const int df = FileOf(bk) - FileOf(t), dr = RankOf(bk) - RankOf(t);
    {
        // The pawn has to leave its field first, or it would block its own check. For 52 to 60
        // with the king on 36, the walk from 60 passes over 52. The removal is limited to this
        // block, as the discovery test needs s as a fixed point on the line.
        TTemporaryFigureRemoval lifted(*this, static_cast<uint8_t>(s));
        const bool onDiagonal = df && std::abs(df) == std::abs(dr);
        const bool onLine = (df == 0) != (dr == 0);
        // Walks from t toward the king over empty fields.
        auto reaches = [&]() {
            const int d = DirectionBetween(t, bk);
            if (d < 0)
                return false;
            for (int x = t + DIRECTION_OFFSET[d]; x != bk; x += DIRECTION_OFFSET[d])
                if (m_cFields[x])
                    return false;
            return true;
        };
        switch (move.m_cPromotion & FIGURE_TYPE_MASK) {
        case FIGURE_BISHOP:
            if (onDiagonal && reaches())
                return true;
            break;
        case FIGURE_ROOK:
            if (onLine && reaches())
                return true;
            break;
        case FIGURE_QUEEN:
            if ((onDiagonal || onLine) && reaches())
                return true;
            break;
        case FIGURE_KNIGHT:
            // The product is 2 only for distances of one and two, so 1 by 2 passes while 2 by 2
            // gives 4.
            if (std::abs(df * dr) == 2)
                return true;
            break;
        default:
            break;
        }
    }
    // The discovery test looks outward from the king: the fields up to s must be empty, the move
    // must leave that line, and the first figure beyond s must be a white slider of the fitting
    // kind.
    const int d = DirectionBetween(bk, s);
    if (d < 0)
        return false;
    for (int x = bk + DIRECTION_OFFSET[d]; x != s; x += DIRECTION_OFFSET[d])
        if (m_cFields[x])
            return false;
    if (IsMoveAlongDirection(move, DIRECTION_FILE_STEP[d], DIRECTION_RANK_STEP[d]))
        return false;
    int x = s;
    for (int k = RAY_LENGTH[s][d]; k > 0; --k) {
        x += DIRECTION_OFFSET[d];
        if (const uint8_t code = m_cFields[x])
            return (code & FIGURE_WHITE) && (code & (IsDiagonalDirection(d) ? FIGURE_BISHOP : FIGURE_ROOK));
    }
    return false;
}

bool TChessboard::AreKnightJumpFieldsHeldByBlack(int file, int rank, bool bAllowKing) const
{
    const int field = file + 8 * rank;
    // The table row lists only jumps that stay on the board, so no edge test is needed. A corner
    // has two: field 0 leads to 10 and 17.
    const TKnightOffsets& row = KNIGHT_OFFSETS[field];
    for (int i = 0; i < row.m_cCount; ++i) {
        const uint8_t code = m_cFields[field + row.m_cOffsets[i]];
        if (!(code & FIGURE_BLACK) || (code == BLACK_KING && !bAllowKing))
            return false;
    }
    return true;
}

namespace {

uint8_t CountNeighboursWithoutOwnFigure(const uint8_t* fields, int field, bool diagonal)
{
    // For an empty field the colour is 0 and no neighbour matches it, so each neighbour on the
    // board is counted.
    const uint8_t colour = fields[field] & (FIGURE_WHITE | FIGURE_BLACK);
    uint8_t n = 0;
    // The ray length is checked before the neighbour is read, which keeps the index on the board
    // for edge fields.
    for (int d = 0; d < 8; ++d)
        if (IsDiagonalDirection(d) == diagonal && RAY_LENGTH[field][d] && !(fields[field + DIRECTION_OFFSET[d]] & colour))
            ++n;
    return n;
}

} // namespace

uint8_t TChessboard::CountOrthogonalNeighboursWithoutOwnFigure(uint8_t field) const
{
    return CountNeighboursWithoutOwnFigure(m_cFields, field, false);
}

uint8_t TChessboard::CountDiagonalNeighboursWithoutOwnFigure(uint8_t field) const
{
    return CountNeighboursWithoutOwnFigure(m_cFields, field, true);
}

uint8_t TChessboard::CountBlackPawnsOnLowRanks(int highestRank) const
{
    uint8_t n = 0;
    // The count starts at 8 because no pawn stands on the first rank. A highestRank of 2 covers
    // fields 8 to 23, and 0 gives an empty loop.
    for (int field = 8; field < 8 * (highestRank + 1) && field < 64; ++field)
        if (m_cFields[field] == BLACK_PAWN)
            ++n;
    return n;
}
