// The black king's surroundings (pressure score, walls, edge side, opposition distance), White's
// heavy-figure approaches, White moves whose figure stays safe (also without repeating the line),
// held fields, and the counts of safe White moves and safe mate threats.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/pin_rule.h"
#include "board/tables.h"
#include "problems/repetition.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int KING_DIRECTIONS[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};

int CountBlackFiguresAroundKing(const TChessboard& board)
{
    int count = 0;
    for (const auto& d : KING_DIRECTIONS) {
        const int f = board.m_cBlackKingFile + d[0], r = board.m_cBlackKingRank + d[1];
        count += IsOnBoard(f, r) && (board.m_cFields[FieldOf(f, r)] & FIGURE_BLACK);
    }
    return count;
}

bool IsBlackKingInCorner(const TChessboard& board)
{
    return (board.m_cBlackKingFile == 0 || board.m_cBlackKingFile == 7) && (board.m_cBlackKingRank == 0 || board.m_cBlackKingRank == 7);
}

int EdgeDistanceBits(const TChessboard& board) { return (board.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT; }

template <bool bCentral>
bool HasUnattackedNeighbour(const TChessboard& board)
{
    for (const auto& d : KING_DIRECTIONS) {
        const int f = board.m_cBlackKingFile + d[0], r = board.m_cBlackKingRank + d[1];
        if (!IsOnBoard(f, r))
            continue;
        const bool bInside = bCentral ? EDGE_DISTANCE[f] >= 2 && EDGE_DISTANCE[r] >= 2 : f > 0 && f < 7 && r > 0 && r < 7;
        if (bInside && !board.IsFieldAttackedByWhite(f, r))
            return true;
    }
    return false;
}

bool IsKingStep(const TMove& move) { return KingDistance(move.m_cFrom, move.m_cTo) == 1; }

} // namespace

bool HasBlackKingUnattackedInnerNeighbour(const TChessboard& board) { return HasUnattackedNeighbour<false>(board); }
bool HasBlackKingUnattackedCentralNeighbour(const TChessboard& board) { return HasUnattackedNeighbour<true>(board); }

uint16_t TChessboard::GetBlackKingZonePressure()
{
    int score = CountSafeWhiteMoves(255);
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int f = kf + df, r = kr + dr;
            if ((!df && !dr) || !IsOnBoard(f, r))
                continue;
            uint8_t white[32], black[32];
            if (std::max(std::abs(df), std::abs(dr)) == 2) {
                score += ListWhiteAttackersOfFieldInclKing(f, r, white);
                score -= ListBlackAttackersOfFieldLegal(f, r, black);
                continue;
            }
            const uint8_t w = ListWhiteAttackersWithPinFlags(f, r, white);
            const uint8_t b = ListBlackAttackersOfFieldWithXRays(f, r, black);
            for (uint8_t i = 0; i < w; ++i)
                score += white[i] >= 64 ? 1 : (m_cFields[white[i]] == WHITE_QUEEN ? 3 : 2);
            if ((m_cFields[FieldOf(f, r)] & FIGURE_BLACK) && w >= 2 && b == 0)
                score += 1;
            for (uint8_t i = 0; i < b; ++i)
                score -= black[i] < 64 ? 2 : 1;
        }
    return static_cast<uint16_t>(score);
}

bool TChessboard::IsBlackKingWalledIn() const
{
    const int count = CountBlackFiguresAroundKing(*this);
    if (IsBlackKingInCorner(*this))
        return count == 3;
    return count == (EdgeDistanceBits(*this) != 0 ? 8 : 5);
}

bool TChessboard::HasFewBlackFiguresAroundBlackKing() const
{
    const int count = CountBlackFiguresAroundKing(*this);
    if (IsBlackKingInCorner(*this))
        return count == 0;
    return count < (EdgeDistanceBits(*this) != 0 ? 4 : 2);
}

uint8_t TChessboard::GetBlackKingEdgeSide() const
{
    const int f = m_cBlackKingFile, r = m_cBlackKingRank;
    const int d = EdgeDistanceBits(*this);
    if (d == 0) {
        if (IsBlackKingInCorner(*this))
            return 255;
        return f == 0 ? 1 : f == 7 ? 3 : r == 0 ? 0 : 2;
    }
    if (d == 1) {
        if ((f == 1 || f == 6) && (r == 1 || r == 6))
            return 255;
        return f == 1 ? 1 : f == 6 ? 3 : r == 1 ? 0 : 2;
    }
    return 255;
}

bool TChessboard::IsEdgeFieldGuardedOnlyByBlackKnight(uint8_t field) const
{
    const int f = FileOf(field), r = RankOf(field);
    if (f != 0 && f != 7 && r != 0 && r != 7)
        return false;
    uint8_t list[32];
    const uint8_t n = ListBlackAttackersOfFieldInclKing(f, r, list);
    int knights = 0;
    for (uint8_t i = 0; i < n; ++i) {
        const uint8_t code = m_cFields[list[i] & 63];
        if (code == BLACK_KNIGHT)
            ++knights;
        else if (code != BLACK_KING)
            return false;
    }
    if (knights == 0)
        return false;
    if (KingDistance(field, BlackKingField()) > 1)
        return true;
    return IsFieldAttackedByWhite(f, r);
}

void TChessboard::SpreadWhiteKingApproachMap(int8_t map[64], TFieldSet& frontier)
{
    TFieldSet next;
    next.Clear();
    for (uint8_t i = 0; i < frontier.m_cCount; ++i) {
        const int s = frontier.m_cFields[i];
        for (const auto& d : KING_DIRECTIONS) {
            const int f = FileOf(s) + d[0], r = RankOf(s) + d[1];
            if (!IsOnBoard(f, r))
                continue;
            const int n = FieldOf(f, r);
            if (map[n] != -1 || (m_cFields[n] & FIGURE_WHITE))
                continue;
            map[n] = static_cast<int8_t>(map[s] + 1);
            if (!IsFieldAttackedByBlackExceptKing(f, r))
                next.Add(static_cast<uint8_t>(n));
        }
    }
    if (next.m_cCount == 0)
        return;
    frontier = next;
    SpreadWhiteKingApproachMap(map, frontier);
}

uint8_t TChessboard::CountWhiteKingMovesToOpposition()
{
    int8_t map[64];
    std::fill(map, map + 64, static_cast<int8_t>(-1));
    const uint8_t king = static_cast<uint8_t>(WhiteKingField());
    TFieldRestore lifted(*this, king, 0);
    map[BlackKingField()] = 0;
    TFieldSet frontier;
    frontier.Clear();
    frontier.Add(static_cast<uint8_t>(BlackKingField()));
    SpreadWhiteKingApproachMap(map, frontier);
    const int d = map[king];
    return d < 2 ? 255 : static_cast<uint8_t>(d - 2);
}

bool TChessboard::CanWhiteFigureReachSupportedFieldNextToBlackKing(uint8_t s)
{
    auto passes = [&](int n, bool bAnswerOnFailure) -> int {
        // 1 passes, 0 fails, -1 not applicable (no line).
        const int df = FileOf(n) - FileOf(s), dr = RankOf(n) - RankOf(s);
        const bool bLine = (df == 0) != (dr == 0) || (df != 0 && std::abs(df) == std::abs(dr));
        if (!bLine)
            return -1;
        if (IsWhiteFigureHeldByPin(*this, s, n))
            return bAnswerOnFailure ? 0 : -1;
        const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        for (int x = s + sf + 8 * sr; x != n; x += sf + 8 * sr)
            if (m_cFields[x])
                return bAnswerOnFailure ? 0 : -1;
        uint8_t capturer;
        {
            TFieldRestore lifted(*this, s, 0);
            if (FindBlackAttackerOfField(FileOf(n), RankOf(n), &capturer))
                return bAnswerOnFailure ? 0 : -1;
        }
        TPositionRestore restore(*this);
        LiftFigure(s);
        uint8_t cover;
        return FindWhiteAttackerOfFieldInclKingWithPinFlag(FileOf(n), RankOf(n), &cover) ? 1 : (bAnswerOnFailure ? 0 : -1);
    };
    const int check = m_cWhiteKingCheck;
    if (check < 0) {
        for (const uint8_t neighbour : KING_NEIGHBOURS[BlackKingField()]) {
            const int f = FileOf(neighbour), r = RankOf(neighbour);
            if (m_cFields[FieldOf(f, r)] & FIGURE_WHITE)
                continue;
            if (passes(FieldOf(f, r), false) == 1)
                return true;
        }
        return false;
    }
    if (check < 64 && KingDistance(check, BlackKingField()) == 1)
        return passes(check, true) == 1;
    return false;
}

bool TChessboard::IsQueenAndPawnCornerMatePattern() const
{
    auto pattern = [&](const char* king, const char* queen, const char* pawn, const char* empty, const char* centre) {
        auto field = [](const char* name) { return FieldOf(name[0] - 'a', name[1] - '1'); };
        if (m_cFields[field(king)] != BLACK_KING || m_cFields[field(queen)] != WHITE_QUEEN ||
            (m_cFields[field(pawn)] & ~FIGURE_BLOCKED) != WHITE_PAWN || m_cFields[field(empty)] != 0)
            return false;
        const int c = field(centre);
        if (std::abs(m_cWhiteKingFile - FileOf(c)) > 2 || std::abs(m_cWhiteKingRank - RankOf(c)) > 2)
            return false;
        return !IsFieldAttackedByBlackExceptKing(FileOf(field(queen)), RankOf(field(queen))) &&
               !IsFieldAttackedByBlackExceptKing(FileOf(field(pawn)), RankOf(field(pawn)));
    };
    return pattern("h7", "f7", "g7", "g8", "g6") || pattern("a7", "c7", "b7", "b8", "b6");
}

uint8_t TChessboard::CountWhiteHeavyFigureApproaches() const
{
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] == 0)
        return 0;
    uint8_t figures[16];
    int count = 0, queens = 0;
    if (m_bWhiteFigureListsValid) {
        for (int i = 0; i < n[COUNT_WHITE_ROOKS] && i < 2; ++i)
            figures[count++] = m_cWhiteRooks[i];
        if (n[COUNT_WHITE_QUEENS]) {
            figures[count++] = m_cWhiteQueen;
            queens = 1;
        }
    } else {
        for (int s = 0; s < 64 && count < 16; ++s)
            if (m_cFields[s] == WHITE_ROOK)
                figures[count++] = static_cast<uint8_t>(s);
        for (int s = 0; s < 64 && count < 16; ++s)
            if (m_cFields[s] == WHITE_QUEEN) {
                figures[count++] = static_cast<uint8_t>(s);
                ++queens;
            }
    }
    const int k = BlackKingField(), kf = FileOf(k), kr = RankOf(k);
    int total = 0;
    for (int i = 0; i < count; ++i) {
        const int g = FileOf(figures[i]), h = RankOf(figures[i]);
        if (std::abs(g - kf) <= 1) {
            if (std::abs(kr - h) <= 2) {
                ++total;
                continue;
            }
            const int sr = kr > h ? 1 : -1;
            bool bOpen = true;
            for (int r = h + 2 * sr; r != kr - sr; r += sr)
                bOpen &= m_cFields[FieldOf(g, r)] == 0;
            total += bOpen;
        } else if (std::abs(h - kr) <= 1) {
            if (std::abs(kf - g) <= 2) {
                ++total;
                continue;
            }
            const int sf = kf > g ? 1 : -1;
            bool bOpen = true;
            for (int f = g + 2 * sf; f != kf - sf; f += sf)
                bOpen &= m_cFields[FieldOf(f, h)] == 0;
            total += bOpen;
        }
    }
    for (int i = count - queens; i < count; ++i) {
        const int q = figures[i];
        if (KingDistance(q, k) <= 2) {
            ++total;
            continue;
        }
        const int df = kf - FileOf(q), dr = kr - RankOf(q);
        if (std::abs(std::abs(df) - std::abs(dr)) > 2)
            continue;
        const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        for (int f = FileOf(q) + sf, r = RankOf(q) + sr; IsOnBoard(f, r); f += sf, r += sr) {
            if (KingDistance(FieldOf(f, r), k) == 1) {
                ++total;
                break;
            }
            if (m_cFields[FieldOf(f, r)])
                break;
        }
    }
    return static_cast<uint8_t>(total);
}

namespace {

// White to move: the moves whose moved figure stays safe (king steps only when they uncover a
// line figure); with bNoRepetition also none that takes the line back to an earlier position.
template <bool bNoRepetition>
uint8_t CollectWhiteMovesKeepingFigure(const TChessboard& board, TMove* out)
{
    TMove moves[MAX_MOVES];
    const uint8_t count = board.GenerateAllWhiteMoves(moves);
    int kept = 0;
    for (uint8_t i = 0; i < count; ++i) {
        const TMove m = moves[i];
        if (board.m_cFields[m.m_cFrom] == WHITE_KING && IsKingStep(m) && !DoesWhiteKingStepUncoverLine(board, m))
            continue;
        TChessboard* next = board.CopyToNextSlot();
        TMove move = m;
        if (!next->MakeWhiteMove(move))
            continue;
        if constexpr (bNoRepetition) {
            if (FindRepeatedPosition(*next))
                continue;
        }
        const int d = m.m_cTo, king = next->BlackKingField();
        const int check = next->m_cBlackKingCheck;
        bool bSafe;
        if (check < 0 || check == d) {
            uint8_t capturer;
            bSafe = (KingDistance(d, king) > 1 || next->IsFieldAttackedByWhite(FileOf(d), RankOf(d))) &&
                    !next->FindBlackAttackerOfField(FileOf(d), RankOf(d), &capturer);
        } else {
            TFieldRestore lifted(*next, static_cast<uint8_t>(king), 0);
            bSafe = KingDistance(d, king) > 1 || next->IsFieldAttackedByWhiteByScan(FileOf(d), RankOf(d));
        }
        if (bSafe)
            out[kept++] = m;
    }
    return static_cast<uint8_t>(kept);
}

} // namespace

uint8_t TChessboard::CollectWhiteMovesWithSafeFigure(TMove* out)
{
    if (!HasTrialSlot(*this))
        return 0;
    if (!IsWhiteToMove()) {
        TChessboard* passed = CopyToNextSlot();
        if (!passed->MakeBlackPass())
            return 0; // no pass out of check
        return passed->CollectWhiteMovesWithSafeFigure(out);
    }
    return CollectWhiteMovesKeepingFigure<false>(*this, out);
}

uint8_t TChessboard::CollectSafeWhiteMoves(TMove* out)
{
    if (!HasTrialSlot(*this))
        return 0;
    if (!IsWhiteToMove()) {
        // Black in check cannot pass: nothing to collect.
        if (m_cBlackKingCheck != -1)
            return 0;
        TChessboard* passed = CopyToNextSlot();
        if (!passed->MakeBlackPass())
            return 0;
        return passed->CollectWhiteMovesWithSafeFigure(out);
    }
    return CollectWhiteMovesKeepingFigure<true>(*this, out);
}

bool TChessboard::IsFieldHeldAgainstWhite(int file, int rank, int otherFile, int otherRank, uint8_t& bSingleAttacker,
                                          TSmallFieldSet& capturers)
{
    uint8_t white[32];
    const uint8_t n = ListWhiteAttackersOfFieldWithXRays(file, rank, white);
    if (n == 0)
        return true;
    const uint8_t other = FieldOf(otherFile, otherRank);
    const uint8_t cheapest = FindCheapestListedAttacker(n, white, other);
    if (cheapest == 0xFF)
        return true;
    const uint8_t c = cheapest & 63;
    if ((m_cFields[c] & FIGURE_TYPE_MASK) == FIGURE_PAWN) {
        if (capturers.m_cCount < 23)
            capturers.Add(c);
        bSingleAttacker = 0;
        return false;
    }
    uint8_t black[32];
    const uint8_t defenders = ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(file, rank, black);
    bSingleAttacker = n == 1 ? 1 : 0;
    if (defenders == 0) {
        if (capturers.m_cCount < 23)
            capturers.Add(c);
        return false;
    }
    if (defenders == 1)
        return black[0] != other;
    return true;
}

uint8_t TChessboard::CountSafeWhiteMoves(uint8_t unused)
{
    if (!HasTrialSlot(*this))
        return 0;
    if (!IsWhiteToMove()) {
        TChessboard* passed = CopyToNextSlot();
        if (!passed->MakeBlackPass())
            return 0; // no pass out of check
        return passed->CountSafeWhiteMoves(unused);
    }
    TMove moves[MAX_MOVES];
    uint8_t count = GenerateAllWhiteMoves(moves);
    count = RemoveIllegalWhiteMoves(moves, count);
    int safe = 0;
    for (uint8_t i = 0; i < count; ++i) {
        const TMove& m = moves[i];
        const bool bKingStep = m_cFields[m.m_cFrom] == WHITE_KING && IsKingStep(m);
        if (bKingStep && !DoesWhiteKingStepUncoverLine(*this, m))
            continue;
        TFieldRestore lifted(*this, m.m_cFrom, 0);
        safe += !IsFieldAttackedByBlack(FileOf(m.m_cTo), RankOf(m.m_cTo));
    }
    return static_cast<uint8_t>(safe);
}

uint8_t TChessboard::CountSafeThreatMoves(uint8_t count, TMove* list)
{
    if (!HasTrialSlot(*this))
        return 0;
    int threats = 0;
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* next = CopyToNextSlot();
        TMove move = list[i];
        if (!next->MakeWhiteMove(move) || next->m_cBlackKingCheck != -1 || next->IsLastMovedWhiteFigureEnPrise())
            continue;
        if (next->ThreatensMateInOne() || next->ThreatensMateInTwo())
            ++threats;
    }
    return static_cast<uint8_t>(threats);
}

