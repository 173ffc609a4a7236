// The fields a reply changes against the reach of a field: where they miss it, Black's attack on
// the field (with a field below it lifted or not) is the node's, and where Black did not attack
// it, the reply's two fields answer; over every reply of random and real positions.
#include "common/real_boards.h"
#include "common/search_boards.h"
#include "filter_test_util.h"
#include "board/black_attack_test.h"
#include "board/field_words.h"
#include "filters/attack_reach.h"

#include <gtest/gtest.h>

namespace {

bool AttackedWithLifted(TChessboard& board, int field, int lifted)
{
    const uint8_t code = board.m_cFields[lifted];
    board.m_cFields[lifted] = 0;
    const bool bAttacked = board.IsFieldAttackedByBlack(FileOf(field), RankOf(field));
    board.m_cFields[lifted] = code;
    return bAttacked;
}

} // namespace

TEST(AttackReach, AReplyThatMissesAFieldsReachLeavesBlacksAttackOnIt)
{
    std::vector<std::vector<uint8_t>> sets = RealFieldSets();
    for (const auto& random : MakeRandomRootBoards(300, 4711u, 20))
        if (random)
            sets.emplace_back(random->m_cFields, random->m_cFields + 64);
    size_t replies = 0, kept = 0, lifted = 0, changedAnswers = 0;
    for (const auto& fields : sets) {
        TFilterLine line(fields.data(), 20);
        if (!line.m_pRoot || line.m_pRoot->m_cWhiteKingCheck != -1)
            continue;
        TChessboard& node = *line.m_pLast;
        for (const TMove& reply : BlackPseudoReplies(node)) {
            TChessboard* after = MakeReplyOnNextSlot(node, reply);
            if (!after)
                continue;
            ++replies;
            SCOPED_TRACE(std::to_string(reply.m_cFrom) + "-" + std::to_string(reply.m_cTo));
            const uint64_t changed = ChangedFields(node.m_cFields, after->m_cFields);
            for (int i = 0; i < 64; ++i)
                EXPECT_EQ((changed >> i) & 1, node.m_cFields[i] != after->m_cFields[i] ? 1u : 0u);
            EXPECT_EQ(ReplyChangedFields(node.m_cFields, after->m_cFields, reply.m_cFrom, reply.m_cTo), changed);
            const uint64_t occupied = OccupiedFields(node.m_cFields);
            for (int field = 0; field < 64; ++field) {
                const uint64_t reach = AttackReachOn(occupied, field);
                EXPECT_EQ(reach & ~ATTACK_REACH[field], 0u);
                const bool bNode = node.IsFieldAttackedByBlack(FileOf(field), RankOf(field));
                const bool bAfter = after->IsFieldAttackedByBlack(FileOf(field), RankOf(field));
                if (changed & reach) {
                    changedAnswers += bNode != bAfter;
                } else {
                    ++kept;
                    EXPECT_EQ(bNode, bAfter) << "field " << field;
                }
                // With the field below lifted off both boards, as the leading pawn's test asks.
                const int below = field - 8;
                if (below >= 0 && node.m_cFields[below] != 0 && !((changed >> below) & 1) &&
                    !(changed & AttackReachOn(occupied & ~(uint64_t(1) << below), field))) {
                    ++lifted;
                    EXPECT_EQ(AttackedWithLifted(node, field, below), AttackedWithLifted(*after, field, below)) << "field " << field;
                }
            }
        }
    }
    EXPECT_GT(replies, 2000u);
    EXPECT_GT(kept, 50000u);
    EXPECT_GT(lifted, 20000u);
    EXPECT_GT(changedAnswers, 1000u); // the reach does matter
}

// Where Black did not attack a field before a reply that moves one figure, the reply's two fields
// answer as the whole test does after it (with the field below lifted off too, as the leading
// pawn's field ahead is asked).
TEST(AttackReach, AReplysTwoFieldsAnswerAFieldBlackDidNotAttack)
{
    std::vector<std::vector<uint8_t>> sets = RealFieldSets();
    for (const auto& random : MakeRandomRootBoards(300, 4713u, 20))
        if (random)
            sets.emplace_back(random->m_cFields, random->m_cFields + 64);
    size_t asked = 0, attacked = 0;
    for (const auto& fields : sets) {
        TFilterLine line(fields.data(), 20);
        if (!line.m_pRoot || line.m_pRoot->m_cWhiteKingCheck != -1)
            continue;
        TChessboard& node = *line.m_pLast;
        const uint64_t occupied = OccupiedFields(node.m_cFields);
        for (const TMove& reply : BlackPseudoReplies(node)) {
            TChessboard* after = MakeReplyOnNextSlot(node, reply);
            if (!after)
                continue;
            const int from = reply.m_cFrom, to = reply.m_cTo;
            const uint64_t changed = (uint64_t(1) << from) | (uint64_t(1) << to);
            if (ChangedFields(node.m_cFields, after->m_cFields) != changed)
                continue; // castling and en passant
            SCOPED_TRACE(std::to_string(from) + "-" + std::to_string(to));
            const uint64_t moved = (occupied & ~(uint64_t(1) << from)) | (uint64_t(1) << to);
            ASSERT_EQ(moved, OccupiedFields(after->m_cFields));
            for (int field = 0; field < 64; ++field) {
                const int below = field - 8;
                const bool bLift = below >= 0 && node.m_cFields[below] != 0 && !((changed >> below) & 1);
                for (const uint64_t lifted : {uint64_t(0), bLift ? uint64_t(1) << below : uint64_t(0)}) {
                    if (IsFieldAttackedByBlackOn(node, occupied & ~lifted, field))
                        continue;
                    const bool bAfter = IsFieldAttackedByBlackOn(*after, moved & ~lifted, field);
                    ++asked;
                    attacked += bAfter;
                    EXPECT_EQ(IsAttackedAfterMoveFromNo(*after, moved & ~lifted, field, from, to), bAfter) << "field " << field;
                }
            }
        }
    }
    EXPECT_GT(asked, 100000u);
    EXPECT_GT(attacked, 5000u);
}
