// Static pawn questions of the candidate evaluation and the reply filters: the leading White
// pawn, loose black pawns, White pawns without pawn support and 7th-rank promotions.
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/pin_rule.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

// Smaller is closer: the king distance first, then the file and rank differences.
int ProximityCode(int a, int b)
{
    return 16 * KingDistance(a, b) + std::abs(FileOf(a) - FileOf(b)) + std::abs(RankOf(a) - RankOf(b));
}

} // namespace

uint8_t TChessboard::FindLeadingWhitePawn() const
{
    const uint64_t pawns = WhitePawnFields(m_cFields);
    if (pawns == 0)
        return NO_FIELD;
    const int topRank = (63 - std::countl_zero(pawns)) / 8;
    uint64_t top = pawns & (0xFFull << (8 * topRank));
    if ((top & (top - 1)) == 0)
        return static_cast<uint8_t>(std::countr_zero(top));
    // The men ahead of every file at once, a rank word at a time: a black man 2 and a white
    // one 1 in the file's byte (at most 14, so no byte spills into the next).
    uint64_t ahead = 0;
    for (int rank = topRank + 1; rank < 8; ++rank) {
        const uint64_t word = FieldWord(m_cFields, 8 * rank);
        const uint64_t black = (word >> 7) & EachByte(1);
        ahead += 2 * black + ((word >> 6) & EachByte(1) & ~black);
    }
    // A board without a black king has it at -1, -1: next to no field, as the distance had it.
    const int king = BlackKingField();
    const uint64_t nearKing = (king & ~63) == 0 ? KING_AREA_FIELDS[king] : 0;
    uint8_t best = NO_FIELD;
    int bestCost = 0;
    // From the highest file down; a later pawn needs a strictly lower cost. The men ahead are
    // counted first, so that a pawn's attack tests stop once it has reached the best one's.
    for (; top; top &= ~(1ull << (63 - std::countl_zero(top)))) {
        const int pawn = 63 - std::countl_zero(top);
        int cost = static_cast<int>((ahead >> (8 * FileOf(pawn))) & 0xFF);
        for (int s = pawn + 8; s < 64 && (best == NO_FIELD || cost < bestCost); s += 8) {
            const int f = FileOf(s), r = RankOf(s);
            const bool bNextToKing = (nearKing >> s) & 1;
            if (IsFieldAttackedByBlackExceptKing(f, r) || (bNextToKing && !IsFieldAttackedByWhite(f, r)))
                cost += 4;
        }
        if (best == NO_FIELD || cost < bestCost) {
            best = static_cast<uint8_t>(pawn);
            bestCost = cost;
        }
    }
    return best;
}

void TChessboard::ClassifyBlackPawns(TSmallFieldSet& first, uint8_t*, TSmallFieldSet& second)
{
    // A rank without a black pawn costs a word test; the probe puts back what it lifts.
    for (int rank = 0; rank < 64; rank += 8) {
        for (uint64_t pawns = BytesEqual(FieldWord(m_cFields, rank), BLACK_PAWN); pawns != 0; pawns &= pawns - 1) {
            const int s = rank + std::countr_zero(pawns) / 8;
            uint8_t blocked = 0;
            if (TestFieldRecursively(FileOf(s), RankOf(s), &blocked) != 0)
                first.Add(static_cast<uint8_t>(s));
            else if (blocked)
                second.Add(static_cast<uint8_t>(s));
        }
    }
}

bool TChessboard::HasWhitePawnThatPromotesInTimeWithoutFigure(uint8_t field)
{
    const uint8_t code = m_cFields[field];
    uint8_t lists[7];
    std::memcpy(lists, m_cWhiteRooks, sizeof(lists));
    LiftFigure(field);
    const bool bPromotes = CanWhitePawnPromoteWithinPlies();
    PlaceFigure(field, code);
    std::memcpy(m_cWhiteRooks, lists, sizeof(lists));
    return bPromotes;
}

bool TChessboard::HasSeventhRankPawnPromoting() const
{
    for (int pawn = 48; pawn < 56; ++pawn) {
        if (m_cFields[pawn] != WHITE_PAWN || m_cFields[pawn + 8] != 0)
            continue;
        const int promotion = pawn + 8;
        const int d = KingDistance(BlackKingField(), promotion);
        const bool bPawnProtected = IsFieldAttackedByWhite(FileOf(pawn), RankOf(pawn));
        if (d > 2)
            return true;
        if (d == 2 && (KingDistance(BlackKingField(), pawn) > 1 || bPawnProtected))
            return true;
        if (d == 1 && bPawnProtected) {
            uint8_t attackers[64];
            const uint8_t count = ListWhiteAttackersOfFieldDirect(FileOf(promotion), RankOf(promotion), attackers);
            if (count >= 2 ||
                (count == 1 && IsFieldAttackedByWhite(FileOf(attackers[0] & 63), RankOf(attackers[0] & 63))))
                return true;
        }
    }
    return false;
}

uint8_t TChessboard::ListLooseBlackPawns(TFieldSet& out, uint8_t* blackKingCode) const
{
    const int king = BlackKingField(), whiteKing = WhiteKingField();
    int best = 127;
    for (int s = 0; s < 64; ++s) {
        if ((m_cFields[s] & ~FIGURE_BLOCKED) != BLACK_PAWN)
            continue;
        if (RankOf(s) <= 5) {
            bool bProtected = false;
            for (int df : {-1, 1}) {
                const int f = FileOf(s) + df;
                if (f < 0 || f > 7)
                    continue;
                const int protector = FieldOf(f, RankOf(s) + 1);
                if (IsBlackPawnFigure(m_cFields[protector]) && !IsBlackFigureHeldByPin(*this, protector, s)) {
                    bProtected = true;
                    break;
                }
            }
            if (bProtected)
                continue;
        }
        if (KingDistance(s, king) <= 1)
            continue;
        out.Add(static_cast<uint8_t>(s));
        const int code = ProximityCode(s, whiteKing);
        if (code < best) {
            best = code;
            if (blackKingCode)
                *blackKingCode = static_cast<uint8_t>(ProximityCode(s, king));
        }
    }
    return static_cast<uint8_t>(best);
}

uint8_t TChessboard::ListWhitePawnsWithoutPawnSupport(TFieldSet& out) const
{
    int worst = -1;
    for (int s = 0; s < 64; ++s) {
        if (!IsWhitePawnFigure(m_cFields[s]) || CanWhitePawnCaptureOnField(FileOf(s), RankOf(s)))
            continue;
        out.Add(static_cast<uint8_t>(s));
        worst = std::max(worst, ProximityCode(s, WhiteKingField()));
    }
    return static_cast<uint8_t>(worst);
}

bool TChessboard::HasWhitePawnPromotingInTime(TChessboard& kept)
{
    uint8_t saved[sizeof(TChessboard)];
    std::memcpy(saved, static_cast<const void*>(&kept), sizeof(saved));
    bool bInTime = false;
    for (uint8_t s = 0; s < 64 && !bInTime; ++s)
        bInTime = IsWhitePawnFigure(m_cFields[s]) && CanWhitePawnPromoteInTime(s);
    std::memcpy(static_cast<void*>(&kept), saved, sizeof(saved));
    return bInTime;
}

bool TChessboard::HasUnstoppableSeventhRankPawn()
{
    for (int pawn = 48; pawn < 56; ++pawn) {
        if (m_cFields[pawn] != WHITE_PAWN || m_cFields[pawn + 8] != 0)
            continue;
        const int f = FileOf(pawn);
        if (!IsFieldAttackedByBlack(f, 6) && !IsFieldAttackedByBlack(f, 7) && !CanAnyBlackFigureReachFieldInTwoMoves(f, 7))
            return true;
    }
    return false;
}

bool TChessboard::HasSafeWhitePromotion()
{
    for (int pawn = 48; pawn < 56; ++pawn) {
        if (!IsWhitePawnFigure(m_cFields[pawn]) || m_cFields[pawn + 8] != 0)
            continue;
        const int f = FileOf(pawn);
        if (!IsFieldAttackedByBlack(f, 6) && !IsFieldAttackedByBlack(f, 7))
            return true;
    }
    return false;
}
