// The status text after the last ply of the stipulation without a mate.
#include "common/search_boards.h"

#include <gtest/gtest.h>

namespace {

std::string NarrowOf(const std::wstring& text) { return std::string(text.begin(), text.end()); }

} // namespace

TEST(DefenceDescription, LastMoveAndBlacksAnswers)
{
    std::wstring text = L"old";
    // Plies left: nothing to say.
    MakeRootBoard("Kc3 kh8 Ra8 pg7 ph7 rb1", 2)->DescribeDefences(text);
    EXPECT_EQ(text, L"");
    // The end of the line, Black not in check.
    MakeRootBoard("Kc3 kh8 Rb7", 0)->DescribeDefences(text);
    EXPECT_EQ(text, L"Last move, no mate. ");
    // In check with one legal answer: the rook interposes.
    MakeRootBoard("Kc3 kh8 Ra8 pg7 ph7 rb1", 0)->DescribeDefences(text);
    EXPECT_EQ(text, L"Last move, no mate. Defence: Rb1-b8");
    // Three answers, one a capture, in the order of the check replies.
    MakeRootBoard("Kc3 kh8 Ra8 pg7 ph7 rb1 nc7", 0)->DescribeDefences(text);
    const std::wstring label = L"Last move, no mate. Defences: ";
    ASSERT_EQ(text.substr(0, label.size()), label);
    for (const wchar_t* answer : {L"Rb1-b8", L"Nc7:a8", L"Nc7-e8"})
        EXPECT_NE(text.find(answer), std::wstring::npos) << answer << " in " << NarrowOf(text);
    EXPECT_EQ(text.size(), label.size() + 3 * 6 + 2 * 2);
}
