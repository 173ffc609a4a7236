// The ground round the two kings: figures in a box round the black king, the figures acting on
// its zone, open neighbour fields of either king, nearness of single figures and a few pawn and
// figure counts. Plain scans; a field emptied for a test is put back before the answer.
#include "analysis/analysis_guards.h"
#include "board/black_attack_test.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/move_direction.h"
#include "board/move_list_writer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace {

int Sign(int x) { return (x > 0) - (x < 0); }

bool IsWhiteCode(uint8_t code) { return (code & FIGURE_WHITE) != 0; }
bool IsBlackCode(uint8_t code) { return (code & FIGURE_BLACK) != 0; }

// The walk from (f, r) by the step reaches the black king's zone (both differences at most 1)
// with every field strictly between empty; it fails at an occupied field or the edge.
bool WalkReachesZone(const TChessboard& board, int f, int r, int fileStep, int rankStep)
{
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    if (fileStep == 0 && rankStep == 0)
        return false;
    for (;;) {
        f += fileStep;
        r += rankStep;
        if (!IsOnBoard(f, r))
            return false;
        if (std::abs(f - kf) <= 1 && std::abs(r - kr) <= 1)
            return true;
        if (board.m_cFields[FieldOf(f, r)])
            return false;
    }
}

// The line rule of the nearness tests for a rook or queen: 1 near, 0 no answer.
bool IsLineFigureNear(const TChessboard& board, int f, int r)
{
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    const int df = std::abs(f - kf), dr = std::abs(r - kr);
    if (df <= 1)
        return dr <= 1 || WalkReachesZone(board, f, r, 0, Sign(kr - r));
    if (dr <= 1)
        return WalkReachesZone(board, f, r, Sign(kf - f), 0);
    return false;
}

// The diagonal rule of the nearness tests for a bishop or queen.
bool IsDiagonalFigureNear(const TChessboard& board, int f, int r)
{
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    const int df = std::abs(f - kf), dr = std::abs(r - kr);
    if (f == kf)
        return dr <= 2;
    if (r == kr)
        return df <= 2;
    if (std::abs(df - dr) >= 3)
        return false;
    if (df <= 2 && dr <= 2)
        return true;
    return WalkReachesZone(board, f, r, Sign(kf - f), Sign(kr - r));
}

// Walking from (f, r) by the step reaches (tf, tr) over empty fields only; a zero step has
// arrived when it stands there already.
bool IsLineClearTo(const TChessboard& board, int f, int r, int fileStep, int rankStep, int tf, int tr)
{
    if (fileStep == 0 && rankStep == 0)
        return f == tf && r == tr;
    for (f += fileStep, r += rankStep; IsOnBoard(f, r); f += fileStep, r += rankStep) {
        if (f == tf && r == tr)
            return true;
        if (board.m_cFields[FieldOf(f, r)])
            return false;
    }
    return false;
}

bool IsKnightNear(const TChessboard& board, int f, int r)
{
    const int df = std::abs(f - board.m_cBlackKingFile), dr = std::abs(r - board.m_cBlackKingRank);
    return df <= 3 && dr <= 3 && df + dr <= 5;
}

// Distinct white figures that can legally take on a neighbour field of the black king; the
// white king first when it stands within two fields.
template <bool bWithPawns, bool bWithKing>
uint8_t CountWhiteZoneFigures(const TChessboard& board)
{
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    uint64_t seen = 0;
    uint8_t count = 0;
    if constexpr (bWithKing) {
        if (KingDistance(board.WhiteKingField(), board.BlackKingField()) <= 2) {
            seen |= uint64_t{1} << board.WhiteKingField();
            ++count;
        }
    }
    for (const uint8_t neighbour : KING_NEIGHBOURS[FieldOf(kf, kr)]) {
        const int f = FileOf(neighbour), r = RankOf(neighbour);
        uint8_t attackers[32];
        const uint8_t n = board.ListWhiteAttackersOfFieldLegal(f, r, attackers);
        for (int i = 0; i < n; ++i) {
            const uint8_t field = attackers[i] & 63;
            if (!bWithPawns && board.m_cFields[field] == WHITE_PAWN)
                continue;
            if (seen & (uint64_t{1} << field))
                continue;
            seen |= uint64_t{1} << field;
            ++count;
        }
    }
    return count;
}

template <bool bWithPlainPawns>
uint8_t ListBlackZoneDefenders(const TChessboard& board, TSmallFieldSet& set)
{
    const int kf = board.m_cBlackKingFile, kr = board.m_cBlackKingRank;
    for (const uint8_t neighbour : KING_NEIGHBOURS[FieldOf(kf, kr)]) {
        const int f = FileOf(neighbour), r = RankOf(neighbour);
        uint8_t defenders[32];
        const uint8_t n = board.ListBlackAttackersOfFieldLegal(f, r, defenders);
        for (int i = 0; i < n; ++i) {
            const uint8_t field = defenders[i] & 63;
            if (!bWithPlainPawns && board.m_cFields[field] == BLACK_PAWN)
                continue;
            bool bListed = false;
            for (int j = 0; j < set.m_cCount && !bListed; ++j)
                bListed = set.m_cFields[j] == field;
            if (!bListed && set.m_cCount < 23)
                set.Add(field);
        }
    }
    return set.m_cCount;
}

// The white king's neighbours without a white figure and not attacked by Black; bCountAll
// counts them, else the first one answers (whichever it is: the table's order needs no edge
// test).
uint8_t ScanWhiteKingNeighbours(const TChessboard& board, bool bCountAll)
{
    uint8_t count = 0;
    for (const uint8_t neighbour : KING_NEIGHBOURS[board.WhiteKingField()]) {
        if (IsWhiteCode(board.m_cFields[neighbour]) || board.IsFieldAttackedByBlack(FileOf(neighbour), RankOf(neighbour)))
            continue;
        ++count;
        if (!bCountAll)
            return count;
    }
    return count;
}

// The black pawn on the field may take toward the guarded field (not held by a pin off that
// diagonal).
bool DoesBlackPawnGuard(const TChessboard& board, uint8_t pawn, uint8_t guarded)
{
    if (board.m_cFields[pawn] != BLACK_PAWN)
        return false;
    const int king = board.BlackKingField();
    const int df = FileOf(pawn) - FileOf(king), dr = RankOf(pawn) - RankOf(king);
    const bool bOnLine = df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
    if (!bOnLine || !board.IsFieldPinnedToBlackKing(FileOf(pawn), RankOf(pawn)))
        return true;
    // A pin along the capture's own diagonal does not stop the capture.
    const int cf = FileOf(guarded) - FileOf(pawn), cr = RankOf(guarded) - RankOf(pawn);
    return df != 0 && dr != 0 && Sign(df) * cr == Sign(dr) * cf;
}

// The test of White's move with Black not to move (the figure lifted for the attack test).
bool HasWhiteMoveToSafeField(TChessboard& board)
{
    TMove moves[MAX_MOVES];
    uint8_t n = board.GenerateAllWhiteMoves(moves);
    n = board.RemoveIllegalWhiteMoves(moves, n);
    const int wk = board.WhiteKingField();
    for (int i = 0; i < n; ++i) {
        const TMove& move = moves[i];
        if (move.m_cFrom == wk && KingDistance(move.m_cFrom, move.m_cTo) == 1 && !DoesWhiteKingStepUncoverLine(board, move))
            continue;
        bool bAttacked;
        {
            TFieldRestore lifted(board, move.m_cFrom, 0);
            bAttacked = board.IsFieldAttackedByBlack(FileOf(move.m_cTo), RankOf(move.m_cTo));
        }
        if (!bAttacked)
            return true;
    }
    return false;
}

// The open-neighbour rules: the queen rule over all eight neighbours, the rook rule over the
// orthogonal four with rook, queen and knight as the holding figures.
template <bool bRookRule>
uint8_t CountOpenNeighbourFields(TChessboard& board, uint8_t centre)
{
    const int cf = FileOf(centre), cr = RankOf(centre);
    auto controls = [&](int f, int r) {
        TFieldRestore emptied(board, centre, 0);
        return board.IsFieldAttackedByWhiteByScan(f, r);
    };
    auto isShaky = [&](int f, int r) {
        TFieldRestore emptied(board, centre, 0);
        if (!board.IsFieldAttackedByWhiteByScan(f, r) || !board.IsFieldAttackedByBlackExceptKing(f, r))
            return false;
        const uint8_t cheapest = board.GetCheapestWhiteAttackerOfField(f, r);
        return bRookRule ? (cheapest == WHITE_ROOK || cheapest == WHITE_QUEEN) : cheapest == WHITE_QUEEN;
    };
    auto isHolder = [](uint8_t code) {
        return bRookRule ? code == WHITE_ROOK || code == WHITE_QUEEN || code == WHITE_KNIGHT : code == WHITE_QUEEN;
    };
    uint8_t count = 0;
    for (const uint8_t n : KING_NEIGHBOURS[centre]) {
        const int nf = FileOf(n), nr = RankOf(n), df = nf - cf, dr = nr - cr;
        if (bRookRule && std::abs(df) + std::abs(dr) != 1)
            continue;
        const uint8_t code = board.m_cFields[n];
        if (IsBlackCode(code))
            continue;
        const bool bNextRingOpen = bRookRule ? board.CountOpenNextRingFieldsRookRule(n, -df, -dr) != 0
                                             : board.CountOpenNextRingFieldsQueenRule(n, df, dr) != 0;
        const bool bControlled = controls(nf, nr);
        if ((!bControlled || isShaky(nf, nr)) && bNextRingOpen) {
            ++count;
            continue;
        }
        if (isHolder(code)) {
            ++count;
            continue;
        }
        if (code) {
            if (board.CanWhitePawnCaptureOnField(static_cast<int8_t>(nf), static_cast<int8_t>(nr)))
                continue;
            if (bControlled) {
                uint8_t black[32];
                TFieldRestore emptied(board, centre, 0);
                if (board.ListBlackAttackersOfFieldInclKing(nf, nr, black) == 0)
                    continue;
            }
        }
        bool bCounted = false;
        for (int pf = nf + df, pr = nr + dr; IsOnBoard(pf, pr); pf += df, pr += dr) {
            const uint8_t p = board.m_cFields[FieldOf(pf, pr)];
            if (IsBlackCode(p))
                break;
            if (isHolder(p) || !controls(pf, pr) || isShaky(pf, pr)) {
                bCounted = true;
                break;
            }
            if (p)
                break;
        }
        if (bCounted || (!bControlled && bNextRingOpen))
            ++count;
    }
    return count;
}

} // namespace

bool DoesWhiteKingStepUncoverLine(const TChessboard& board, const TMove& move)
{
    const int wk = board.WhiteKingField(), bk = board.BlackKingField();
    const int df = FileOf(wk) - FileOf(bk), dr = RankOf(wk) - RankOf(bk);
    if (!(df == 0 || dr == 0 || std::abs(df) == std::abs(dr)))
        return false;
    const int sf = Sign(df), sr = Sign(dr);
    for (int f = FileOf(bk) + sf, r = RankOf(bk) + sr; FieldOf(f, r) != wk; f += sf, r += sr)
        if (board.m_cFields[FieldOf(f, r)])
            return false;
    if (IsMoveAlongDirection(move, static_cast<int8_t>(sf), static_cast<int8_t>(sr)))
        return false;
    uint8_t behind = 0;
    for (int f = FileOf(wk) + sf, r = RankOf(wk) + sr; IsOnBoard(f, r) && !behind; f += sf, r += sr)
        behind = board.m_cFields[FieldOf(f, r)];
    const uint8_t lineBit = sf == 0 || sr == 0 ? FIGURE_ROOK : FIGURE_BISHOP;
    return IsWhiteCode(behind) && (behind & FIGURE_TYPE_MASK) != FIGURE_KNIGHT && (behind & lineBit);
}

uint8_t TChessboard::CountWhiteFiguresNearBlackKing(uint8_t radius) const
{
    uint8_t count = 0;
    for (int r = m_cBlackKingRank + radius; r >= m_cBlackKingRank - radius; --r)
        for (int f = m_cBlackKingFile - radius; f <= m_cBlackKingFile + radius; ++f)
            if (IsOnBoard(f, r)) {
                const uint8_t code = m_cFields[FieldOf(f, r)];
                // The near box leaves out only the plain pawn code; the wide box leaves out every pawn.
                count += IsWhiteCode(code) && (radius == 4 ? !IsWhitePawnFigure(code) : code != WHITE_PAWN);
            }
    return count;
}

uint8_t TChessboard::CountBlackFiguresNearBlackKing() const
{
    uint8_t count = 0;
    for (int r = m_cBlackKingRank - 2; r <= m_cBlackKingRank + 2; ++r)
        for (int f = m_cBlackKingFile - 2; f <= m_cBlackKingFile + 2; ++f)
            if (IsOnBoard(f, r)) {
                const uint8_t code = m_cFields[FieldOf(f, r)];
                count += IsBlackCode(code) && code != BLACK_PAWN;
            }
    // The black king itself was counted.
    return static_cast<uint8_t>(count - 1);
}

uint8_t TChessboard::CountWhitePawnsInBlackKingBox() const
{
    const int lowRank = m_cBlackKingRank - 2 > 1 ? m_cBlackKingRank - 2 : 1;
    const int highRank = m_cBlackKingRank + 1 < 6 ? m_cBlackKingRank + 1 : 6;
    // The files within two of the king's on the board, as the bytes of a rank word.
    const int lowFile = std::max(0, m_cBlackKingFile - 2), highFile = std::min(7, m_cBlackKingFile + 2);
    if (lowFile > highFile)
        return 0;
    const uint64_t files = (EachByte(0x80) << (8 * lowFile)) & (EachByte(0x80) >> (8 * (7 - highFile)));
    // At most four ranks: each rank's markers move down one bit more, so that one count of
    // bits takes them all.
    uint64_t markers = 0;
    for (int r = lowRank, shift = 0; r <= highRank; ++r, ++shift)
        markers |= (BytesEqual(FieldWord(m_cFields, 8 * r), WHITE_PAWN) & files) >> shift;
    return static_cast<uint8_t>(CountBits(markers));
}

uint8_t TChessboard::CountWhiteFiguresControllingBlackKingZone() const
{
    return CountWhiteZoneFigures<false, true>(*this);
}

uint8_t TChessboard::CountWhitePiecesControllingBlackKingZone() const
{
    return CountWhiteZoneFigures<true, true>(*this);
}

uint8_t TChessboard::CountWhiteFiguresAttackingBlackKingZone() const
{
    return CountWhiteZoneFigures<false, false>(*this);
}

uint8_t TChessboard::ListBlackPiecesDefendingBlackKingZone(TSmallFieldSet& set) const
{
    return ListBlackZoneDefenders<true>(*this, set);
}

uint8_t TChessboard::ListBlackFiguresDefendingBlackKingZone(TSmallFieldSet& set) const
{
    return ListBlackZoneDefenders<false>(*this, set);
}

bool TChessboard::HasBlackKingFlightFieldFrom(int file, int rank)
{
    // The figure on the field is lifted, so lines through it are open; another field leaves the
    // real black king where it stands.
    TFieldRestore lifted(*this, FieldOf(file, rank), 0);
    for (const uint8_t neighbour : KING_NEIGHBOURS[FieldOf(file, rank)]) {
        if (IsBlackCode(m_cFields[neighbour]))
            continue;
        if (!IsFieldIndexAttackedByWhite(neighbour))
            return true;
    }
    return false;
}

uint8_t TChessboard::CountWhiteKingUnattackedNeighbourFields() const
{
    return ScanWhiteKingNeighbours(*this, true);
}

bool TChessboard::HasWhiteKingUnattackedNeighbourField() const
{
    return ScanWhiteKingNeighbours(*this, false) != 0;
}

bool TChessboard::HasWhiteKingFlightFieldByDirections()
{
    // With the king on its field it counts as lifted by leaving the field out of the occupied
    // set: the lines through it run on, and the pawn test never matches a white man. The set is
    // read once for all neighbours, and only when a neighbour's test gets that far (0: not read
    // yet, or read empty and read again). Any other man there is lifted off the board.
    const int king = WhiteKingField();
    if (m_cFields[king] != WHITE_KING) {
        TFieldRestore lifted(*this, static_cast<uint8_t>(king), 0);
        return ScanWhiteKingNeighbours(*this, false) != 0;
    }
    uint64_t occupied = 0;
    const auto liftedOccupied = [&] {
        if (occupied == 0)
            occupied = OccupiedFields(m_cFields) & ~(uint64_t(1) << king);
        return occupied;
    };
    for (const uint8_t neighbour : KING_NEIGHBOURS[king])
        if (!IsWhiteCode(m_cFields[neighbour]) &&
            !AttackedByBlack<true>(*this, FileOf(neighbour), RankOf(neighbour), liftedOccupied))
            return true;
    return false;
}

bool TChessboard::IsWhiteFigureNearBlackKing(int file, int rank) const
{
    const uint8_t code = m_cFields[FieldOf(file, rank)];
    if (code == WHITE_PAWN) {
        const int df = std::abs(file - m_cBlackKingFile);
        return rank <= m_cBlackKingRank && m_cBlackKingRank <= rank + 2 && df <= 2;
    }
    if (code == WHITE_KNIGHT)
        return IsKnightNear(*this, file, rank);
    if (!IsWhiteCode(code) || (code & FIGURE_TYPE_MASK) == FIGURE_KING || (code & FIGURE_TYPE_MASK) == FIGURE_PAWN)
        return false;
    if ((code & FIGURE_ROOK) && IsLineFigureNear(*this, file, rank))
        return true;
    return (code & FIGURE_BISHOP) && IsDiagonalFigureNear(*this, file, rank);
}

bool TChessboard::IsBlackFigureNearBlackKing(int file, int rank) const
{
    const uint8_t code = m_cFields[FieldOf(file, rank)];
    if (code == BLACK_KNIGHT)
        return IsKnightNear(*this, file, rank);
    if (code != BLACK_ROOK && code != BLACK_QUEEN && code != BLACK_BISHOP)
        return false;
    if ((code & FIGURE_ROOK) && IsLineFigureNear(*this, file, rank))
        return true;
    return (code & FIGURE_BISHOP) && IsDiagonalFigureNear(*this, file, rank);
}

uint8_t TChessboard::GetRookLineReachOfBlackKingZone(uint8_t field) const
{
    const int f = FileOf(field), r = RankOf(field);
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    if (std::abs(f - kf) <= 1) {
        if (r == kr)
            return 2;
        const int step = Sign(kr - r);
        for (int rr = r;; rr += step) {
            if (std::abs(rr - kr) <= 1)
                return 1;
            if (rr != r && m_cFields[FieldOf(f, rr)])
                break;
        }
    }
    if (std::abs(r - kr) <= 1) {
        const int step = Sign(kf - f);
        for (int ff = f;; ff += step) {
            if (std::abs(ff - kf) <= 1)
                return 1;
            if (ff != f && m_cFields[FieldOf(ff, r)])
                return 0;
        }
    }
    return 0;
}

bool TChessboard::DoesWhiteRookCoverLineNextToBlackKing() const
{
    uint8_t rooks[64];
    int count = 0;
    if (m_bWhiteFigureListsValid) {
        const int listed = m_cFigureCounts[COUNT_WHITE_ROOKS] < 2 ? m_cFigureCounts[COUNT_WHITE_ROOKS] : 2;
        for (int i = 0; i < listed; ++i)
            if (m_cWhiteRooks[i] < 64 && m_cFields[m_cWhiteRooks[i]] == WHITE_ROOK)
                rooks[count++] = m_cWhiteRooks[i];
    } else {
        for (int s = 0; s < 64; ++s)
            if (m_cFields[s] == WHITE_ROOK)
                rooks[count++] = static_cast<uint8_t>(s);
    }
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    for (int i = 0; i < count; ++i) {
        const int f = FileOf(rooks[i]), r = RankOf(rooks[i]);
        if (KingDistance(rooks[i], BlackKingField()) == 1 && !IsFieldAttackedByWhite(f, r))
            continue;
        if (std::abs(f - kf) == 1) {
            const int s = Sign(kr - r);
            const int target = kr + s >= 0 && kr + s <= 7 ? kr + s : kr;
            if (IsLineClearTo(*this, f, r, 0, s, f, target))
                return true;
        }
        if (std::abs(r - kr) == 1) {
            const int s = Sign(kf - f);
            const int target = kf + s >= 0 && kf + s <= 7 ? kf + s : kf;
            if (IsLineClearTo(*this, f, r, s, 0, target, r))
                return true;
        }
    }
    return false;
}

uint8_t TChessboard::CountBlackPawnsOnSecondRank() const
{
    uint8_t count = 0;
    for (int s = 0; s < 16; ++s)
        count += m_cFields[s] == BLACK_PAWN;
    return count;
}

uint8_t TChessboard::CountUnblockableBlackFigures() const
{
    const int figures = m_cFigureCounts[COUNT_BLACK_QUEENS] + m_cFigureCounts[COUNT_BLACK_ROOKS] +
                        m_cFigureCounts[COUNT_BLACK_BISHOPS] + m_cFigureCounts[COUNT_BLACK_KNIGHTS];
    const int blockable = m_pAnalysisContext ? m_pAnalysisContext->m_Control.m_cBlockableBlackFigures : 0;
    return static_cast<uint8_t>(figures - blockable);
}

bool TChessboard::DoBlackPawnsGuardCentre() const
{
    if (m_cFigureCounts[COUNT_BLACK_PAWNS] == 0)
        return false;
    auto name = [](const char* text) { return FieldOf(text[0] - 'a', text[1] - '1'); };
    auto guarded = [&](const char* left, const char* right, const char* field) {
        const uint8_t g = name(field);
        return DoesBlackPawnGuard(*this, name(left), g) || DoesBlackPawnGuard(*this, name(right), g);
    };
    const int centre = guarded("c6", "e6", "d5") + guarded("d6", "f6", "e5") + guarded("d5", "f5", "e4") +
                       guarded("c5", "e5", "d4");
    if (centre <= 2)
        return false;
    if (centre == 4)
        return true;
    const int ring = guarded("b5", "d5", "c4") + guarded("b6", "d6", "c5") + guarded("e5", "g5", "f4") +
                     guarded("e6", "g6", "f5");
    return centre + ring > 4;
}

bool TChessboard::HasWhiteMoveToFieldNotAttackedByBlack()
{
    if (IsWhiteToMove())
        return HasWhiteMoveToSafeField(*this);
    if (!HasTrialSlot(*this))
        return false;
    TChessboard* copy = CopyToNextSlot();
    if (m_cBlackKingCheck == -1)
        copy->MakeBlackPass();
    return HasWhiteMoveToSafeField(*copy);
}

uint8_t TChessboard::CountOpenNeighbourFieldsQueenRule(uint8_t centre)
{
    return CountOpenNeighbourFields<false>(*this, centre);
}

uint8_t TChessboard::CountOpenNeighbourFieldsRookRule(uint8_t centre)
{
    return CountOpenNeighbourFields<true>(*this, centre);
}
