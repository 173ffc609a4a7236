// Black pawns sorted by the pawn test with how White can take them, the replies that keep one
// black figure out of danger, and a White king path around given fields.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"

#include <bit>
#include <cstring>

namespace {

constexpr int PROBE_LIST_SIZE = MAX_MOVES + 32;

// The White king next to the field takes it when Black, with the king lifted, does not defend it.
bool CanWhiteKingTakeOn(TChessboard& board, uint8_t field)
{
    const int king = board.WhiteKingField();
    if (KingDistance(king, field) > 1)
        return false;
    TFieldRestore lifted(board, static_cast<uint8_t>(king), 0);
    return !board.IsFieldAttackedByBlack(FileOf(field), RankOf(field));
}

} // namespace

void TChessboard::ClassifyBlackPawnsWithCaptureFlags(TSmallFieldSet& passing, uint8_t* flags, TSmallFieldSet& other)
{
    const auto classify = [&](uint8_t pawn) {
        uint8_t blocked = 0;
        if (TestFieldRecursively(FileOf(pawn), RankOf(pawn), &blocked) == 0) {
            if (blocked)
                other.Add(pawn);
            return;
        }
        bool bCanTake;
        if (m_cWhiteKingCheck == -1 || m_cWhiteKingCheck == pawn) {
            uint8_t attacker;
            bCanTake = CanWhiteKingTakeOn(*this, pawn) || FindWhiteAttackerOfField(FileOf(pawn), RankOf(pawn), &attacker);
        } else {
            // Another figure checks: only the king itself may take.
            bCanTake = CanWhiteKingTakeOn(*this, pawn);
        }
        if (!passing.Contains(pawn)) {
            flags[passing.m_cCount] = !bCanTake ? 0 : CanWhiteCaptureOnFieldSafely(FileOf(pawn), RankOf(pawn)) ? 2 : 1;
            passing.Add(pawn);
        }
    };
    // A rank without a black pawn costs a word test; the probes put back what they lift.
    for (int rank = 0; rank < 64; rank += 8)
        for (uint64_t pawns = BlackPawnBytes(FieldWord(m_cFields, rank)); pawns != 0; pawns &= pawns - 1)
            classify(static_cast<uint8_t>(rank + std::countr_zero(pawns) / 8));
}

bool TChessboard::TestBlackRepliesOfFigureOnField(uint8_t field)
{
    if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TMove replies[PROBE_LIST_SIZE];
    const uint8_t count = GenerateAllBlackMoves(replies);
    // The walk ends (false) at a reply that keeps the figure or wins it back.
    return TestBlackReplies(*this, replies, count, [field](TChessboard& after, const TMove& reply) {
               const uint8_t to = reply.m_cTo;
               const int8_t check = after.m_cWhiteKingCheck;
               if (reply.m_cFrom == field) {
                   uint8_t list[64];
                   if (check == -1 || check == to) {
                       const int takers = after.ListWhiteAttackersOfFieldLegal(FileOf(to), RankOf(to), list);
                       const bool bKingNext = KingDistance(after.WhiteKingField(), to) <= 1;
                       if (takers == 0 && !bKingNext)
                           return true;
                       if (after.ListBlackAttackersOfFieldLegal(FileOf(to), RankOf(to), list) != 0)
                           return false;
                       return !(KingDistance(to, after.BlackKingField()) <= 1 && takers + (bKingNext ? 1 : 0) < 2);
                   }
                   if (KingDistance(after.WhiteKingField(), to) <= 1) {
                       // An uncovered check: the moved figure next to the White king, Black not covering it.
                       TFieldRestore lifted(after, static_cast<uint8_t>(after.WhiteKingField()), 0);
                       return after.IsFieldAttackedByBlack(FileOf(to), RankOf(to));
                   }
                   return true;
               }
               uint8_t attacker;
               return !after.FindBlackAttackerOfFieldInclKing(FileOf(field), RankOf(field), &attacker);
           }) < 0;
}

bool FindWhiteKingPathAvoidingFields(TChessboard& board, uint8_t start, uint8_t target, uint8_t* path,
                                     const TFieldSet* avoided)
{
    uint8_t closed[64], memo[64], record[64];
    std::memset(closed, 255, sizeof closed);
    std::memset(memo, 255, sizeof memo);
    std::memset(record, 0, sizeof record);
    if (avoided)
        for (int i = 0; i < avoided->m_cCount; ++i)
            if (avoided->m_cFields[i] < 64)
                closed[avoided->m_cFields[i]] = 1;
    record[0] = start;
    if (!FindWhiteKingPathRecursively(board, 1, record, start, target, closed, memo))
        return false;
    if (path)
        std::memcpy(path, record, sizeof record);
    return true;
}
