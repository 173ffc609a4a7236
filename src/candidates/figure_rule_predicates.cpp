// Board predicates of the per-figure rules of the second scoring loop: pawn runs and races,
// the stalemate blockade of a black pawn, and a few small king and check tests. Each leaves the
// board as it found it.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "candidates/second_rules_common.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Answers questions about a chess position in which rank 0 is White's side and a field number is
// eight times the rank plus the file. The pawn tests scan for runners and passers and compare
// steps to promotion, with ListLeadingBlackPassers feeding both the path test and the race test.
// CanBlackWinWhiteFigure and IsFigureLostAfterReply call each other on board copies, two plies
// deeper per round. The blockade and king step tests edit the live board itself, so a new early
// return there must come after fields, counts and king coordinates are restored.
bool IsFreeRunner(TChessboard& board, int field)
{
    return board.m_cFields[field] == WHITE_PAWN && IsWhitePawnRunner(board, FileOf(field), RankOf(field));
}

// White's answers to a Black reply: every one that is made leaves the figure (moved along when
// it was the figure on e) winnable at once. No White move at all counts as won.
bool IsFigureLostAfterReply(TChessboard& afterReply, uint8_t e, uint8_t plies)
{
    TMove moves[MAX_MOVES];
    const uint8_t count = afterReply.GenerateAllWhiteMoves(moves);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* next = afterReply.CopyToNextSlot();
        TMove move = moves[i];
        if (!next->TryMakeWhiteMove(move))
            continue;
        // The figure is followed by field, not by identity: if this move started on e, the next
        // test looks at its target field, otherwise still at e. One White move that keeps the
        // figure is enough to answer false.
        const uint8_t target = moves[i].m_cFrom == e ? moves[i].m_cTo : e;
        if (!next->CanBlackWinWhiteFigure(target, plies))
            return false;
    }
    return true;
}

} // namespace

// The pawn is looked for one rank above the field, on the file shifted by df, because black pawns
// capture toward rank 0. A pawn that the pin rule holds back from this capture does not count.
bool CanBlackPawnTakeDiagonallyDown(const TChessboard& board, int field, int df)
{
    const int file = FileOf(field) + df, rank = RankOf(field) + 1;
    if (!IsOnBoard(file, rank))
        return false;
    const int pawn = FieldOf(file, rank);
    return IsBlackPawnFigure(board.m_cFields[pawn]) && !IsBlackFigureHeldByPin(board, pawn, field);
}

// Alternates Black replies with White answers until at most one ply is left, then decides by a
// static attack test. With plies 4 the nested calls get 2 and then 0. The subtraction of 2 is
// reached only with plies of at least 2, so the unsigned value cannot wrap.
bool TChessboard::CanBlackWinWhiteFigure(uint8_t e, uint8_t plies)
{
    const int file = FileOf(e), rank = RankOf(e);
    if (plies <= 1) {
        // The king wins the figure only if no white figure guards its field. Any other attacker
        // counts without regard to a recapture, but only while Black is not in check.
        if (KingDistance(BlackKingField(), e) == 1 && !IsFieldAttackedByWhite(file, rank))
            return true;
        uint8_t attacker;
        return m_cBlackKingCheck == -1 && FindBlackAttackerOfField(file, rank, &attacker);
    }
    TMove replies[MAX_MOVES];
    const uint8_t count = GenerateLegalBlackMoves(replies);
    if (count == 0)
        return false;
    // A legal capture on e settles the question before any reply is played out, which saves the
    // deeper search.
    for (uint8_t i = 0; i < count; ++i)
        if (replies[i].m_cTo == e)
            return true;
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* next = CopyToNextSlot();
        TMove reply = replies[i];
        const int8_t made = next->MakeBlackMove(reply, true);
        if (made < 0)
            return true;
        if (made == 0)
            continue;
        if (IsFigureLostAfterReply(*next, e, static_cast<uint8_t>(plies - 2)))
            return true;
    }
    return false;
}

// Rules out the black defenders in turn: any queen or rook, then minor figures, then the king,
// then whatever stands on or beside the file. The starting field has no influence; everything is
// measured from the target field.
bool TChessboard::IsUnstoppableWhitePawnRun(int fromFile, int fromRank, int toFile, int toRank)
{
    (void)fromFile;
    (void)fromRank;
    const uint8_t* counts = m_cFigureCounts;
    const int knights = counts[COUNT_BLACK_KNIGHTS], bishops = counts[COUNT_BLACK_BISHOPS];
    const int heavy = counts[COUNT_BLACK_QUEENS] + counts[COUNT_BLACK_ROOKS];
    if (heavy != 0)
        return false;
    if (knights != 0) {
        // Knights are judged against the field in front of the pawn, so that field must exist and
        // be empty. A knight together with a bishop is not analysed and counts as a defence.
        if (bishops != 0 || toRank >= 7 || m_cFields[FieldOf(toFile, toRank + 1)] != 0)
            return false;
        for (int s = 0; s < 64; ++s)
            if (m_cFields[s] == BLACK_KNIGHT &&
                CanBlackKnightHoldPawnPath(static_cast<uint8_t>(s), static_cast<uint8_t>(toFile),
                                           static_cast<uint8_t>(toRank + 1)))
                return false;
    } else if (bishops == 1) {
        uint8_t bishop = NO_FIELD;
        for (int s = 0; s < 64 && bishop == NO_FIELD; ++s)
            if (m_cFields[s] == BLACK_BISHOP)
                bishop = static_cast<uint8_t>(s);
        if (CanBlackBishopStopWhitePawn(bishop, toFile, toRank))
            return false;
    } else if (bishops > 1) {
        return false;
    }
    // The black king against the pawn's square: it walks diagonally toward the promotion field,
    // and black figures on that way cost it a step each.
    const int promotion = FieldOf(toFile, 7), bk = BlackKingField();
    // With the pawn on rank 4, h is 4. A king 5 steps from the promotion field is already too
    // late, while one 4 steps away is in time unless something on its way costs it a step.
    const int h = 8 - toRank, k = KingDistance(bk, promotion);
    if (h >= k) {
        int blockers = 0;
        bool bPawnOnWay = false;
        int f = FileOf(bk), r = RankOf(bk);
        // The walk moves on both axes until one is level and then goes straight, so it ends on the
        // promotion field, which is checked for a blocker too.
        while (f != toFile || r != 7) {
            f += Sign(toFile - f);
            r += Sign(7 - r);
            const uint8_t code = m_cFields[FieldOf(f, r)];
            if (IsBlackFigure(code)) {
                ++blockers;
                bPawnOnWay |= (code & FIGURE_TYPE_MASK) == FIGURE_PAWN;
            }
        }
        // A single blocking pawn weighs more than another figure. With h 4 and k 3, one blocker
        // gives 3 + 1 = 4, which normally lets the king arrive, but a pawn as that blocker still
        // holds it.
        const bool bHeld = k + blockers > h || (blockers == 1 && k + blockers == h && bPawnOnWay);
        if (!bHeld)
            return false;
    }
    // The way must be free of black figures and white pawns up to rank 7, and no black pawn may
    // stand beside it from the next rank on. A white officer on the file does not spoil the run,
    // since it can step aside.
    for (int r = toRank + 1; r <= 7; ++r) {
        const uint8_t ahead = m_cFields[FieldOf(toFile, r)];
        if (IsBlackFigure(ahead) || IsWhitePawnFigure(ahead))
            return false;
        for (int df = -1; df <= 1; df += 2)
            if (IsOnBoard(toFile + df, r) && IsBlackPawnFigure(m_cFields[FieldOf(toFile + df, r)]))
                return false;
    }
    return true;
}

bool TChessboard::HasFreeWhitePawnBelowField(int file, int rank)
{
    // Only the nearest occupied field below decides. A figure that is not a free runner hides any
    // runner further down the file.
    for (int r = rank - 1; r >= 0; --r) {
        const int s = FieldOf(file, r);
        if (m_cFields[s] != 0)
            return IsFreeRunner(*this, s);
    }
    return false;
}

bool TChessboard::HasFreeWhitePawnAboveRank(uint8_t field)
{
    // Starts on the first field of the next rank, so pawns level with the field are left out. From
    // rank 7 the start is 64 and the answer is false.
    for (int s = (RankOf(field) + 1) * 8; s < 64; ++s)
        if (IsFreeRunner(*this, s))
            return true;
    return false;
}

bool TChessboard::HasFarFreeWhitePawnOnRank(uint8_t field)
{
    if (m_cFigureCounts[COUNT_WHITE_PAWNS] < 2)
        return false;
    const int kingToTop = 7 - m_cBlackKingRank;
    // This is the black king's step count to the promotion field of a file. With the king on file
    // 4, rank 6, file 2 gives 2 and file 7 gives 3, so a runner on file 7 is farther than one on
    // file 2. Equal distance does not count.
    auto farness = [&](int file) { return std::max(std::abs(file - m_cBlackKingFile), kingToTop); };
    const int own = farness(FileOf(field));
    for (int f = 0; f < 8; ++f) {
        const int s = FieldOf(f, RankOf(field));
        if (s != field && farness(f) > own && IsFreeRunner(*this, s))
            return true;
    }
    return false;
}

// Keeps the pawns of the first class that are neither in the second class nor flagged, and of
// those only the ones on the lowest rank, nearest to promotion. Ties are all listed, and with no
// such pawn the result is empty. The flags run parallel to the first set, so both must be read
// with the same index.
void TChessboard::ListLeadingBlackPassers(TSmallFieldSet& out)
{
    out.Clear();
    TSmallFieldSet first, second;
    uint8_t flags[32] = {};
    ClassifyBlackPawnsWithCaptureFlags(first, flags, second);
    int lowest = 8;
    for (int i = 0; i < first.m_cCount; ++i)
        if (!second.Contains(first.m_cFields[i]) && flags[i] == 0)
            lowest = std::min(lowest, RankOf(first.m_cFields[i]));
    for (int i = 0; i < first.m_cCount; ++i)
        if (!second.Contains(first.m_cFields[i]) && flags[i] == 0 && RankOf(first.m_cFields[i]) == lowest)
            out.Add(first.m_cFields[i]);
}

bool TChessboard::IsBlackPasserOnPawnPath(uint8_t from, uint8_t to)
{
    TSmallFieldSet passers;
    ListLeadingBlackPassers(passers);
    const int toFile = FileOf(to), fromRank = RankOf(from);
    // For a target on an edge file only one field matters: the opposite edge file at the mirrored
    // rank. A white pawn from rank 4 is paired with a black passer on rank 3, so both are three
    // steps from promotion.
    if (toFile == 0 || toFile == 7)
        return passers.Contains(FieldOf(7 - toFile, 7 - fromRank));
    // On inner files the passer must stand below the white pawn's starting rank with nothing
    // between them on the target file.
    for (int r = 1; r < fromRank; ++r) {
        if (!passers.Contains(FieldOf(toFile, r)))
            continue;
        bool bEmpty = true;
        for (int between = r + 1; between < fromRank && bEmpty; ++between)
            bEmpty = m_cFields[FieldOf(toFile, between)] == 0;
        if (bEmpty)
            return true;
    }
    return false;
}

bool TChessboard::DoesBlackPawnWinRace(uint8_t field)
{
    // A white runner on this rank has as many steps left as the black pawn. For a black pawn on
    // rank 2 it is rank 5, two steps each. Runners further back are too slow and are not scanned,
    // and with no runner at all Black wins the race.
    const int raceRank = 7 - RankOf(field);
    TSmallFieldSet passers;
    bool bPassersListed = false;
    for (int s = raceRank * 8; s < 64; ++s) {
        if (!IsFreeRunner(*this, s))
            continue;
        if (RankOf(s) > raceRank)
            return false;
        // The runner's next field: a capture onto a black figure, else the free field ahead.
        int next = -1;
        for (int df = -1; df <= 1 && next < 0; df += 2)
            if (IsOnBoard(FileOf(s) + df, RankOf(s) + 1) && IsBlackFigure(m_cFields[s + 8 + df]))
                next = s + 8 + df;
        if (next < 0 && s + 8 < 64 && m_cFields[s + 8] == 0)
            next = s + 8;
        if (next >= 0) {
            if (!bPassersListed) {
                ListLeadingBlackPassers(passers);
                bPassersListed = true;
            }
            // A leading black passer on the runner's next file that still stands above that next
            // field decides against Black. The passer list is built at most once, and only when a
            // runner can move on.
            for (int i = 0; i < passers.m_cCount; ++i)
                if (FileOf(passers.m_cFields[i]) == FileOf(next) && RankOf(next) < RankOf(passers.m_cFields[i]))
                    return false;
        }
        if (WhiteOfficerCount(*this) != 0 && CanWhiteLineFigureReachField(field))
            return false;
    }
    return true;
}

// King distance is weighted by 16 so that the file and rank distance only breaks ties: distances 3
// and 4 give 52. An empty set yields 127.
template <class TSet>
uint8_t MinDistanceCodeToFields(int file, int rank, const TSet& fields)
{
    int best = 127;
    for (int i = 0; i < fields.m_cCount; ++i) {
        const int s = fields.m_cFields[i], own = FieldOf(file, rank);
        best = std::min(best, 16 * KingDistance(own, s) + FileRankDistance(own, s));
    }
    return static_cast<uint8_t>(best);
}

template <class TSet>
uint8_t MaxDistanceCodeToFields(int file, int rank, const TSet& fields)
{
    // An empty set gets 255 here, so that it reads as farther than any listed field instead of as
    // distance 0.
    if (fields.m_cCount == 0)
        return 255;
    int best = 0;
    for (int i = 0; i < fields.m_cCount; ++i) {
        const int s = fields.m_cFields[i], own = FieldOf(file, rank);
        best = std::max(best, 16 * KingDistance(own, s) + FileRankDistance(own, s));
    }
    return static_cast<uint8_t>(best);
}

// The template bodies are in this source file, so other sources can link only the set types
// instantiated here. A new set type needs its own line.
template uint8_t MinDistanceCodeToFields(int, int, const TSmallFieldSet&);
template uint8_t MinDistanceCodeToFields(int, int, const TFieldSet&);
template uint8_t MaxDistanceCodeToFields(int, int, const TSmallFieldSet&);
template uint8_t MaxDistanceCodeToFields(int, int, const TFieldSet&);

// Tests whether putting a listed figure in front of the black pawn leaves Black without a move.
// True requires that each listed figure achieves it. The low six bits of an entry are the field;
// black officers, an empty list or an occupied blockade field give false at once.
bool TChessboard::WouldBlockadeStalemateBlack(int pawnFile, int pawnRank, const uint8_t* fields, uint8_t count)
{
    if (BlackOfficerCount(*this) != 0 || pawnRank < 1 || count == 0)
        return false;
    const int pawn = FieldOf(pawnFile, pawnRank), below = pawn - 8;
    if (m_cFields[below] != 0)
        return false;
    // Every other black pawn is stuck: its field ahead taken, no capture (only onto the one
    // listed figure, which leaves for the blockade).
    for (int s = 8; s < 64; ++s) {
        // The blocked mark is masked off so that marked and unmarked pawns are both examined.
        if (s == pawn || (m_cFields[s] & ~FIGURE_BLOCKED) != BLACK_PAWN)
            continue;
        if (m_cFields[s - 8] == 0)
            return false;
        for (int df = -1; df <= 1; df += 2) {
            if (!IsOnBoard(FileOf(s) + df, RankOf(s) - 1))
                continue;
            const int target = s - 8 + df;
            if (IsWhiteFigure(m_cFields[target]) && !(count == 1 && (fields[0] & 0x3F) == target))
                return false;
        }
    }
    const uint8_t savedPawn = m_cFields[pawn];
    const uint8_t savedValid = m_bWhiteFigureListsValid;
    // The pawn is lifted and its count lowered for the king test. The white figure lists no longer
    // match a board edited by hand, so their valid flag is cleared and put back at the end.
    m_cFields[pawn] = 0;
    --m_cFigureCounts[COUNT_BLACK_PAWNS];
    m_bWhiteFigureListsValid = 0;
    bool bStalemate = true;
    for (uint8_t i = 0; i < count && bStalemate; ++i) {
        const int from = fields[i] & 0x3F;
        const uint8_t code = m_cFields[from];
        m_cFields[from] = 0;
        m_cFields[below] = code;
        // When the king itself is the blockader, its stored coordinates must follow the field
        // contents, or later king tests would use the old place.
        if (code == WHITE_KING) {
            m_cWhiteKingFile = static_cast<int8_t>(FileOf(below));
            m_cWhiteKingRank = static_cast<int8_t>(RankOf(below));
        }
        bStalemate = !HasBlackKingFlightFieldFrom(m_cBlackKingFile, m_cBlackKingRank);
        m_cFields[below] = 0;
        m_cFields[from] = code;
        if (code == WHITE_KING) {
            m_cWhiteKingFile = static_cast<int8_t>(FileOf(from));
            m_cWhiteKingRank = static_cast<int8_t>(RankOf(from));
        }
    }
    m_cFields[pawn] = savedPawn;
    ++m_cFigureCounts[COUNT_BLACK_PAWNS];
    m_bWhiteFigureListsValid = savedValid;
    return bStalemate;
}

// A list of one figure allows a neighbouring pawn's capture of that figure to be ignored, since it
// leaves its field.
bool TChessboard::WouldBlockadeStalemateBlackWith(int pawnFile, int pawnRank, uint8_t field)
{
    return WouldBlockadeStalemateBlack(pawnFile, pawnRank, &field, 1);
}

// The answer is 1 or -1 and never 0, so callers must compare it and not use it as a truth value.
int8_t TChessboard::IsBlackOfficerNextTo(int file, int rank) const
{
    for (const uint8_t s : KING_NEIGHBOURS[FieldOf(file, rank)])
        if (IsBlackFigure(m_cFields[s]) && m_cFields[s] > 0x83)
            return 1;
    return -1;
}

// A stored check value other than 64 is returned as it is, including -1 for no check. For 64 the
// last move's target is taken if there is a previous board; otherwise pawns, lines and knights are
// searched in that order.
int8_t TChessboard::FindCheckingWhiteFigure() const
{
    if (m_cBlackKingCheck != 64)
        return m_cBlackKingCheck;
    if (m_pPrevious)
        return static_cast<int8_t>(m_LastMove.m_cTo);
    const int bk = BlackKingField();
    for (int df = -1; df <= 1; df += 2)
        if (IsOnBoard(m_cBlackKingFile + df, m_cBlackKingRank - 1) &&
            m_cFields[FieldOf(m_cBlackKingFile + df, m_cBlackKingRank - 1)] == WHITE_PAWN)
            return static_cast<int8_t>(FieldOf(m_cBlackKingFile + df, m_cBlackKingRank - 1));
    static constexpr int STEPS[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    // The first four directions are diagonals and the last four are straight, which selects the
    // bit a line figure must carry. The first figure met ends the ray, whatever its colour.
    for (int d = 0; d < 8; ++d) {
        const uint8_t lineBit = d < 4 ? FIGURE_BISHOP : FIGURE_ROOK;
        const int fs = STEPS[d][0], rs = STEPS[d][1];
        for (int f = m_cBlackKingFile + fs, r = m_cBlackKingRank + rs; IsOnBoard(f, r); f += fs, r += rs) {
            const uint8_t code = m_cFields[FieldOf(f, r)];
            if (code == 0)
                continue;
            if (IsWhiteFigure(code) && (code & FIGURE_TYPE_MASK) != FIGURE_KNIGHT && (code & lineBit))
                return static_cast<int8_t>(FieldOf(f, r));
            break;
        }
    }
    for (int i = 0; i < KNIGHT_OFFSETS[bk].m_cCount; ++i)
        if (m_cFields[bk + KNIGHT_OFFSETS[bk].m_cOffsets[i]] == WHITE_KNIGHT)
            return static_cast<int8_t>(bk + KNIGHT_OFFSETS[bk].m_cOffsets[i]);
    return -1;
}

bool TChessboard::CanBlackKingReachFieldInTwo(uint8_t field)
{
    const int bk = BlackKingField();
    const int d = KingDistance(bk, field);
    if (d != 2)
        return d < 2;
    TSmallFieldSet middle;
    GetKingStepFieldsBetween(static_cast<uint8_t>(bk), field, middle);
    // The king's own field is treated as empty, because a line attack running through the king
    // also covers the field behind it. One free middle field is enough.
    for (int i = 0; i < middle.m_cCount; ++i)
        if (!IsFieldAttackedByWhiteWithFieldEmptied(FileOf(middle.m_cFields[i]), RankOf(middle.m_cFields[i]),
                                                    static_cast<uint8_t>(bk)))
            return true;
    return false;
}

// True when every legal reply is a king move that neither takes the checking figure nor brings the
// king closer to the centre. Staying at the same centre distance is allowed, and having no reply
// also gives true.
bool TChessboard::DoesCheckDriveBlackKingToEdge()
{
    if (m_cBlackKingCheck == -1)
        return false;
    TMove replies[MAX_MOVES];
    const uint8_t count = GenerateLegalBlackMoves(replies);
    const int bk = BlackKingField();
    const int checker = FindCheckingWhiteFigure();
    for (uint8_t i = 0; i < count; ++i) {
        if (replies[i].m_cTo == checker || replies[i].m_cFrom != bk)
            return false;
        if (CentreDistance(replies[i].m_cTo) < CentreDistance(bk))
            return false;
    }
    return true;
}

bool TChessboard::RateBlackKingDistanceToPawnsAfterKingStep(const TSmallFieldSet& pawns, const uint8_t pair[2])
{
    const int king = pair[1];
    if (m_cFields[king] != WHITE_KING)
        return false;
    for (const uint8_t step : KING_NEIGHBOURS[king]) {
        const uint8_t code = m_cFields[step];
        if (IsWhiteFigure(code) || step == pair[0] || KingDistance(step, BlackKingField()) < 2)
            continue;
        // Asked again after the step: with the king gone from its old field, a line figure may
        // reach the new one through it.
        if (IsFieldAttackedByBlack(FileOf(step), RankOf(step)))
            continue;
        const int8_t wkFile = m_cWhiteKingFile, wkRank = m_cWhiteKingRank;
        const int8_t saved = static_cast<int8_t>(FigureCountIndex(code));
        m_cFields[king] = 0;
        m_cFields[step] = WHITE_KING;
        if (saved >= 0)
            --m_cFigureCounts[saved];
        m_cWhiteKingFile = static_cast<int8_t>(FileOf(step));
        m_cWhiteKingRank = static_cast<int8_t>(RankOf(step));
        const bool bKept = !IsFieldAttackedByBlack(FileOf(step), RankOf(step)) && RateBlackKingDistanceToPawns(pawns) != 0;
        // Everything is restored before the result is looked at, so returning on the first good
        // step leaves the board intact. A captured figure's count is restored along with its
        // field.
        m_cWhiteKingFile = wkFile;
        m_cWhiteKingRank = wkRank;
        if (saved >= 0)
            ++m_cFigureCounts[saved];
        m_cFields[step] = code;
        m_cFields[king] = WHITE_KING;
        if (bKept)
            return true;
    }
    return false;
}

bool TChessboard::HasBlackPawnOnFileFrom(int file, int rank) const
{
    for (int r = std::max(rank, 0); r <= 6; ++r)
        if (IsBlackPawnFigure(m_cFields[FieldOf(file, r)]))
            return true;
    return false;
}

// Adds at most one step, and only if each possible in-between field is held by a white figure or
// attacked by Black. A distance of 2 with its only middle field attacked becomes 3; without middle
// fields it stays as it is.
void AdjustKingDistanceForBlockedWay(const TChessboard& board, int& distance, int kingFile, int kingRank,
                                     int targetFile, int targetRank)
{
    TSmallFieldSet middle;
    GetKingStepFieldsBetween(FieldOf(kingFile, kingRank), FieldOf(targetFile, targetRank), middle);
    if (middle.m_cCount == 0)
        return;
    for (int i = 0; i < middle.m_cCount; ++i) {
        const uint8_t s = middle.m_cFields[i];
        if (!IsWhiteFigure(board.m_cFields[s]) && !board.IsFieldAttackedByBlack(FileOf(s), RankOf(s)))
            return;
    }
    ++distance;
}
