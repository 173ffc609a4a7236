/*
 * Tests the small containers and orderings used for fields and moves, and the pointer that carries
 * a tag. SetOf fills a set through Add and Members reads its array back in storage order, so the
 * tests can pin the order that equality ignores. For moves the thread is identity: from, to and
 * promotion figure count, while flag bits and the value do not, and both PushUnique and
 * MoveIdentityLess must hold to that.
 */
#include "board/field_sets.h"
#include "board/geometry.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

TSmallFieldSet SetOf(std::initializer_list<uint8_t> fields)
{
    TSmallFieldSet set;
    for (uint8_t f : fields)
        set.Add(f);
    return set;
}

std::vector<uint8_t> Members(const TSmallFieldSet& set)
{
    return std::vector<uint8_t>(set.m_cFields, set.m_cFields + set.m_cCount);
}

TMove Move(uint8_t from, uint8_t to, uint8_t promotion = 0, uint8_t value = 0)
{
    return TMove{from, to, promotion, value};
}

} // namespace

TEST(FieldSets, AddContainsClear)
{
    TSmallFieldSet set;
    uint8_t& first = set.Add(200); // any byte value is a member
    // A repeated Add returns the slot already in use, so a caller can work on the stored byte
    // whether or not the value was new.
    uint8_t& again = set.Add(200);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(set.m_cCount, 1);
    EXPECT_TRUE(set.Contains(200));

    set.Clear();
    EXPECT_EQ(set.m_cCount, 0);
    EXPECT_FALSE(set.Contains(200));

    TFieldSet big;
    for (int round = 0; round < 2; ++round)
        for (int f = 0; f < 64; ++f)
            big.Add(static_cast<uint8_t>(f));
    EXPECT_EQ(big.m_cCount, 64);
    EXPECT_TRUE(big.Contains(63));
    big.Clear();
    // Field 0 is a real member, so a lookup must stop at the count and not take a leftover or
    // zeroed byte for it.
    EXPECT_FALSE(big.Contains(0));
}

TEST(FieldSets, Merge)
{
    // Into an empty set: an exact copy, order included (duplicates in the source too).
    TSmallFieldSet source;
    // Written straight into the array, because Add would not store the second 9.
    source.m_cFields[0] = 9;
    source.m_cFields[1] = 3;
    source.m_cFields[2] = 9;
    source.m_cCount = 3;
    TSmallFieldSet empty;
    empty.Merge(source);
    EXPECT_EQ(Members(empty), (std::vector<uint8_t>{9, 3, 9}));

    const uint8_t a = 1, b = 2, c = 3;
    TSmallFieldSet bc = SetOf({b, c});
    // Into a set with members only the missing ones are appended: {2, 3} with {1, 2} gives {2, 3,
    // 1}.
    bc.Merge(SetOf({a, b}));
    EXPECT_EQ(Members(bc), (std::vector<uint8_t>{b, c, a}));

    TSmallFieldSet self = SetOf({a, b});
    // Source and target are one object here, so the merge must not grow the list it is reading.
    self.Merge(self);
    EXPECT_EQ(Members(self), (std::vector<uint8_t>{a, b}));
}

TEST(FieldSets, EqualityIgnoresOrder)
{
    EXPECT_EQ(SetOf({1, 2}), SetOf({2, 1}));
    EXPECT_NE(SetOf({1, 2}), SetOf({1, 2, 3}));
    // Asked both ways round, since a check that one side's members are all in the other would pass
    // for one of the two.
    EXPECT_NE(SetOf({1, 2, 3}), SetOf({1, 2}));
    EXPECT_NE(SetOf({1, 2}), SetOf({1, 3}));
    EXPECT_EQ(SetOf({}), SetOf({}));
    // The 5 may still lie in the array after Clear; bytes beyond the count must not affect
    // equality.
    TSmallFieldSet cleared = SetOf({5});
    cleared.Clear();
    EXPECT_EQ(cleared, SetOf({}));
}

TEST(UniqueMoveVector, PushUniqueComparesMoveIdentity)
{
    const TMove queen = Move(E7, E8, FIGURE_QUEEN);
    const TMove flaggedQueen = Move(E7, E8, FIGURE_QUEEN | PROMOTION_FLAG_SORT_INDICATION | MOVE_FLAG_DEFERRED_CHECK, 9);

    TUniqueMoveVector<TMove> moves;
    EXPECT_FALSE(moves.m_bUnique);
    moves.m_bUnique = true;
    moves.PushUnique(queen);
    moves.PushUnique(flaggedQueen);
    EXPECT_EQ(moves.size(), 1u);
    moves.PushUnique(Move(E7, E8, FIGURE_KNIGHT));
    EXPECT_EQ(moves.size(), 2u);

    TUniqueMoveVector<TMove> copy;
    copy = moves;
    EXPECT_TRUE(copy.m_bUnique);
    EXPECT_EQ(copy.size(), 2u);

    // With the flag off PushUnique simply appends, and the promotion byte is stored with its flags
    // intact.
    moves.m_bUnique = false;
    moves.PushUnique(flaggedQueen);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[2].m_cPromotion, flaggedQueen.m_cPromotion);

    TUniqueMoveVector<TMoveWithText> texts;
    texts.m_bUnique = true;
    texts.PushUnique({queen, "first"});
    // The first entry wins: a later equal move is dropped together with its text.
    texts.PushUnique({flaggedQueen, "second"});
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].m_sText, "first");
}

TEST(MoveOrders, IdentityAndValues)
{
    std::set<TMove, MoveIdentityLess> set;
    EXPECT_TRUE(set.insert(Move(E7, E8, FIGURE_QUEEN)).second);
    EXPECT_TRUE(set.insert(Move(E7, E8, FIGURE_KNIGHT)).second);
    EXPECT_FALSE(set.insert(Move(E7, E8, FIGURE_QUEEN | PROMOTION_FLAG_SORT_INDICATION, 50)).second);
    EXPECT_EQ(set.size(), 2u);
    // From first, then to, then the type.
    EXPECT_TRUE(MoveIdentityLess()(Move(1, 60), Move(2, 0)));
    // The target field decides before the promotion: 2 comes before 3 although 16 is greater than
    // 0.
    EXPECT_TRUE(MoveIdentityLess()(Move(1, 2, 16), Move(1, 3, 0)));

    // 127 (dropped) sorts last and negative scores first when read signed; 0xFF is largest unsigned.
    EXPECT_LT(MoveValueLess(Move(0, 0, 0, 0xFF), Move(0, 0, 0, 0)), 0);
    EXPECT_GT(MoveValueLess(Move(0, 0, 0, MOVE_DROPPED), Move(0, 0, 0, 100)), 0);
    EXPECT_EQ(MoveValueLess(Move(0, 0, 0, 10), Move(0, 0, 0, 3)), 7);
    EXPECT_GT(MoveValueLessUnsigned(Move(0, 0, 0, 0xFF), Move(0, 0, 0, 0)), 0);
    // The result is the plain difference, 3 - 200 = -197, which needs a type wider than a byte.
    EXPECT_EQ(MoveValueLessUnsigned(Move(0, 0, 0, 3), Move(0, 0, 0, 200)), -197);
}

TEST(TaggedPointer, GetAndSetKeepTheTag)
{
    CTaggedPointer word;
    word.SetTag(0xBEEF);
    int object = 0;
    word.Set(&object);
    EXPECT_EQ(word.Get(), &object);
    EXPECT_EQ(word.Tag(), 0xBEEF);

    // Bit 47 set: the pointer comes back sign-extended, the tag stays.
    word.m_nWord = 0x1234'8000'0000'1000ull;
    // The low 48 bits are the pointer and the top 16 the tag. Bit 47 is copied upwards on reading,
    // so 0x8000'0000'1000 becomes 0xFFFF'8000'0000'1000.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(word.Get()), 0xFFFF'8000'0000'1000ull);
    EXPECT_EQ(word.Tag(), 0x1234);
    // The pointer's own top 16 bits are cut off; merging them in would turn the tag 0x1234 into
    // 0xFFFF.
    word.Set(reinterpret_cast<void*>(uintptr_t{0xFFFF'0000'0000'0040ull}));
    EXPECT_EQ(word.m_nWord, 0x1234'0000'0000'0040ull);
}
