// Description codes of the outside databases and web addresses as link pieces, and the
// shortening of the description line with its pieces.
#include "problems/description_links.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Joined(const TDescriptionPieces& pieces)
{
    std::wstring text;
    for (const TDescriptionPiece& piece : pieces)
        text += piece.m_sText;
    return text;
}

bool IsWebAddress(const std::string& link) { return link.rfind("http://", 0) == 0 || link.rfind("https://", 0) == 0; }

} // namespace

TEST(DescriptionLinks, PdbCodeAtTheEndGivesThePlainTextAndTheLink)
{
    TDescriptionPieces pieces;
    ASSERT_TRUE(SplitDescriptionIntoLinks(L"J. Smith, 1901, P1234567", pieces));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].m_sText, L"J. Smith, 1901, ");
    EXPECT_TRUE(pieces[0].m_sLink.empty());
    EXPECT_EQ(pieces[1].m_sText, L"P1234567");
    EXPECT_EQ(pieces[1].m_sLink, std::string(PDB_BASE_ADDRESS) + "search.jsp?expression=PROBID='P1234567'");
}

TEST(DescriptionLinks, WhatCountsAsACode)
{
    const struct {
        const wchar_t* m_szDescription;
        bool m_bCode;
    } rows[] = {
        {L"Smith, p1234567", false},      // a lower-case one-letter marker is a word
        {L"Smith, yacpdb=77", true},      // the YACPDB marker counts in any case
        {L"SmithP1234567", false},        // glued to a word
        {L"Smith 7P12", false},           // glued to a number
        {L"Smith, P", false},             // no digits
        {L"see HtTpS://x.org/a", true},   // web addresses in any case
        {L"see http:/x.org", false},
        {L"Smith, A12 and S3", true},
    };
    for (const auto& row : rows) {
        TDescriptionPieces pieces;
        EXPECT_EQ(SplitDescriptionIntoLinks(row.m_szDescription, pieces), row.m_bCode) << row.m_szDescription;
        EXPECT_EQ(pieces.empty(), !row.m_bCode) << row.m_szDescription;
    }
}

TEST(DescriptionLinks, PiecesOfSeveralCodesAndWhatFollowsTheLast)
{
    TDescriptionPieces pieces;
    ASSERT_TRUE(SplitDescriptionIntoLinks(L"Y123 and M45", pieces));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].m_sText, L"Y123");
    EXPECT_EQ(pieces[0].m_sLink, std::string(YACPDB_BASE_ADDRESS) + "?id=123");
    EXPECT_EQ(pieces[1].m_sText, L" and ");
    EXPECT_TRUE(pieces[1].m_sLink.empty());
    EXPECT_EQ(pieces[2].m_sLink, std::string(MESON_BASE_ADDRESS) + "meson/pidsearch.pl?pid=45&type=search");

    pieces.clear();
    ASSERT_TRUE(SplitDescriptionIntoLinks(L"Y9 is a classic", pieces));
    ASSERT_EQ(pieces.size(), 1u); // the text after the last code gives no piece
    EXPECT_EQ(pieces[0].m_sText, L"Y9");

    pieces.clear();
    ASSERT_TRUE(SplitDescriptionIntoLinks(L"YACPDB=5 G6 S7 A8", pieces));
    const std::vector<std::string> expected = {std::string(YACPDB_BASE_ADDRESS) + "?id=5",
                                               std::string(GAMEKNOT_BASE_ADDRESS) + "comment.pl?t=2&k=6",
                                               std::string(CHESSSTAR_BASE_ADDRESS) + "en/competitions/standard/annual/annual.php?ELEMENT_ID=7",
                                               std::string(ALBRECHT_BASE_ADDRESS) + "search5.php?spalten=ProblemNr&search=8"};
    std::vector<std::string> links;
    for (const TDescriptionPiece& piece : pieces)
        if (!piece.m_sLink.empty())
            links.push_back(piece.m_sLink);
    EXPECT_EQ(links, expected);
}

TEST(DescriptionLinks, EveryLinkIsAWebAddressWhateverTheDescriptionHolds)
{
    // A written address stops at the first character an address cannot hold, so nothing of
    // the description can add an argument or another scheme to a link.
    TDescriptionPieces pieces;
    ASSERT_TRUE(SplitDescriptionIntoLinks(L"https://x.org/a\"b P1' M2\" javascript:alert(1) file:///etc/passwd", pieces));
    for (const TDescriptionPiece& piece : pieces)
        if (!piece.m_sLink.empty()) {
            EXPECT_TRUE(IsWebAddress(piece.m_sLink)) << piece.m_sLink;
            EXPECT_EQ(piece.m_sLink.find('"'), std::string::npos) << piece.m_sLink;
        }
    EXPECT_EQ(pieces[0].m_sLink, "https://x.org/a");
    for (const char* base : {YACPDB_BASE_ADDRESS, PDB_BASE_ADDRESS, ALBRECHT_BASE_ADDRESS, MESON_BASE_ADDRESS,
                             GAMEKNOT_BASE_ADDRESS, CHESSSTAR_BASE_ADDRESS})
        EXPECT_TRUE(IsWebAddress(base)) << base;
}

TEST(DescriptionLinks, WebAddressFallback)
{
    TDescriptionPieces pieces;
    ASSERT_TRUE(SplitDescriptionAtWebAddress(L"see http://a.example/x now", pieces));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].m_sText, L"see ");
    EXPECT_EQ(pieces[1].m_sText, L"http://a.example/x");
    EXPECT_EQ(pieces[1].m_sLink, "http://a.example/x");
    EXPECT_EQ(pieces[2].m_sText, L" now");
    pieces.clear();
    EXPECT_FALSE(SplitDescriptionAtWebAddress(L"no address here", pieces));
    EXPECT_TRUE(pieces.empty());
}

TEST(DescriptionLinks, FittingTheLineKeepsTheLinksWhereItCan)
{
    // Ten pixels a character.
    const TTextWidthMeasure measure = [](const std::wstring& text) { return static_cast<int>(10 * text.size()); };
    std::wstring out;
    FitDescriptionToWidth(out, L"Short", measure, 10, nullptr);
    EXPECT_EQ(out, L"Short"); // five characters are drawn whole even when they do not fit
    FitDescriptionToWidth(out, L"Fits well", measure, 200, nullptr);
    EXPECT_EQ(out, L"Fits well");

    // The cut falls into the plain text after the link: the link stays.
    TDescriptionPieces pieces = {{L"P12", "https://l"}, {L" a long plain text", ""}};
    FitDescriptionToWidth(out, Joined(pieces), measure, 120, &pieces);
    EXPECT_LE(static_cast<int>(out.size()) * 10, 120);
    EXPECT_EQ(out.substr(out.size() - 3), L"...");
    EXPECT_EQ(Joined(pieces), out);
    EXPECT_EQ(pieces[0].m_sLink, "https://l");

    // A cut before a link would lose it: the link pieces shrink to their first letters, and the
    // shorter line is fitted again.
    pieces = {{L"Y1", "https://y"}, {L" and a very long middle part ", ""}, {L"M2", "https://m"}};
    FitDescriptionToWidth(out, Joined(pieces), measure, 200, &pieces);
    EXPECT_EQ(out, L"Y... and a v...");
    EXPECT_EQ(Joined(pieces), out);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].m_sLink, "https://y");
}
