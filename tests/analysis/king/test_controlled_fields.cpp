// Controlled-field sets under pins, their order by distance, and the inner fields of a code.
#include "common/board_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const TSmallFieldSet& set)
{
    std::vector<std::string> names;
    for (int i = 0; i < set.m_cCount; ++i)
        names.push_back(std::string{char('a' + FileOf(set.m_cFields[i])), char('1' + RankOf(set.m_cFields[i]))});
    return names;
}

TSmallFieldSet Controlled(const char* position, const char* field)
{
    auto board = MakeBoard(position);
    TSmallFieldSet set;
    set.Clear();
    board->AddFieldsControlledByFigure(Field(field), set);
    return set;
}

} // namespace

TEST(ControlledFields, PinsAndBlockers)
{
    // A rook pinned along a diagonal controls nothing, also on the rim.
    EXPECT_EQ(Controlled("Kh1 kh8 rf6 Bd4", "f6").m_cCount, 0);
    EXPECT_EQ(Controlled("Kh1 ka1 rb2 Bd4", "b2").m_cCount, 0);
    // Pinned along its rank: the rank only, up to and including the first figure each way.
    EXPECT_EQ(Names(Controlled("Kh1 ke8 rc8 Ra8", "c8")), (std::vector<std::string>{"b8", "a8", "d8", "e8"}));
    // A bishop next to its own pawn controls that field and nothing behind it.
    const auto bishop = Names(Controlled("Kh1 kh8 Bc1 Pd2", "c1"));
    EXPECT_EQ(bishop, (std::vector<std::string>{"b2", "a3", "d2"}));
    // A pinned knight controls nothing; a king all its neighbours.
    EXPECT_EQ(Controlled("Ka1 ke8 ne6 Re1", "e6").m_cCount, 0);
    EXPECT_EQ(Controlled("Ka1 ke5 Qe4", "e5").m_cCount, 8);
    // A queen in the open controls 27 fields: the set stops full instead of overflowing.
    EXPECT_EQ(Controlled("Ka1 kh8 Qd4", "d4").m_cCount, 23);
}

TEST(ControlledFields, SortedByDistance)
{
    TSmallFieldSet set;
    set.Clear();
    for (const char* f : {"d4", "h8", "e5", "c4"})
        set.Add(Field(f));
    SortFieldsByDistance(set, Field("e4"));
    EXPECT_EQ(Names(set), (std::vector<std::string>{"d4", "e5", "c4", "h8"}));
}

TEST(ControlledFields, InnerFields)
{
    auto board = MakeBoard("Ka1 kh8 ra8 rb2 rg7 rh4");
    TFieldSet set;
    set.Clear();
    CollectInnerFieldsOfFigure(board->m_cFields, set, BLACK_ROOK);
    ASSERT_EQ(set.m_cCount, 2);
    EXPECT_EQ(set.m_cFields[0], Field("b2"));
    EXPECT_EQ(set.m_cFields[1], Field("g7"));
}
