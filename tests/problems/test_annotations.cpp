/*
 * Checks how sort indications and variants are read, written, compared, mirrored and renamed.
 * Malformed text mostly goes through ErrorOf, which turns a thrown string into a value to compare.
 * The parser takes its message language from the global g_ProgramOptions.LanguageId, so a test
 * that changes it must leave a non-zero value behind, or the English messages expected elsewhere
 * no longer match. Squares are numbered file + 8 * rank, both from 0, so e4 is 4 + 8 * 3 = 28.
 */
#include "platform/program_options.h"
#include "platform/string_split.h"
#include "problems/chess_problem.h"
#include "problems/sort_indication.h"
#include "problems/variant.h"

#include <gtest/gtest.h>

namespace {

// Parses into a map of its own, so a caller's map is never touched. Only std::string is caught;
// another exception type fails the test.
std::string ErrorOf(const std::string& list)
{
    TSortIndicationMap map;
    try {
        ParseSortIndications(map, list);
    } catch (const std::string& text) {
        return text;
    }
    return "";
}

TVariantMove VM(uint8_t from, uint8_t to, const char* text, const wchar_t* comment = L"")
{
    return TVariantMove{TMove{from, to, 0, 0}, text, comment};
}

} // namespace

TEST(SortIndication, ItemsAndTheirText)
{
    struct Case {
        const char* text;
        TSortIndication item;
        const char* formatted;
    };
    // In "3.Qd1-d5+" d1 is 3 and d5 is 3 + 8 * 4 = 35. A source square of 255 means none was
    // given. The fourth value holds the separator: 255 for "-" or none, 1 for ":", 0 for ">".
    // Castling becomes the king's squares with 0, which is why it is written back as e1>g1.
    const Case cases[] = {
        {"3.Qd1-d5+", {WHITE_QUEEN, 3, 35, 255, 1, 0, 3, 0, 0}, "3.Qd1-d5+"},
        {"e4", {0, 255, 28, 255, 0, 0, 0, 0, 0}, "e4"},
        {"Q:e4", {WHITE_QUEEN, 255, 28, 1, 0, 0, 0, 0, 0}, "Q:e4"},
        {">e4", {0, 255, 28, 0, 0, 0, 0, 0, 0}, ">e4"},
        {"~0-0", {0, 4, 6, 0, 0, 0, 0, 1, 0}, "~e1>g1"},
        {"0-0-0", {0, 4, 2, 0, 0, 0, 0, 0, 0}, "e1>c1"},
        {"K0-0", {WHITE_KING, 4, 6, 0, 0, 0, 0, 0, 0}, "Ke1>g1"},
        {"e7-e8Q++", {0, 52, 60, 255, 2, FIGURE_QUEEN, 0, 0, 0}, "e7-e8Q++"},
        {"  2. Nb1:c3 ", {WHITE_KNIGHT, 1, 18, 1, 0, 0, 2, 0, 0}, "2.Nb1:c3"},
        {"Pe2>E4", {WHITE_PAWN, 12, 28, 0, 0, 0, 0, 0, 0}, "pe2>e4"},
        // A pawn promotion keeps its letter: a file stores the item and reads it back.
        {"e7-e8P", {0, 52, 60, 255, 0, FIGURE_PAWN, 0, 0, 0}, "e7-e8P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TSortIndication item = TSortIndication::Parse(c.text);
        EXPECT_EQ(item, c.item);
        // The written form is normalized, so it may differ from the input: outer blanks go, and
        // "Pe2>E4" becomes "pe2>e4".
        EXPECT_EQ(item.Format(), c.formatted);
        // The text reads back to the same item.
        EXPECT_EQ(TSortIndication::Parse(item.Format()), item);
    }
}

// The figure letter by code: only the white pawn's own code is written p, a blocked pawn of
// either colour gets a blank; a pawn promotion is written with the letter the parser takes it
// from.
TEST(SortIndication, FigureAndPromotionLetters)
{
    const struct {
        uint8_t m_cFigure, m_cPromotion;
        const char* m_szText;
    } cases[] = {
        {WHITE_PAWN, 0, "pe2-e4"},         {WHITE_BLOCKED_PAWN, 0, " e2-e4"}, {WHITE_KING, 0, "Ke2-e4"},
        {WHITE_BISHOP, 0, "Be2-e4"},       {WHITE_ROOK, 0, "Re2-e4"},         {WHITE_QUEEN, 0, "Qe2-e4"},
        {WHITE_KNIGHT, 0, "Ne2-e4"},       {FIGURE_WHITE, 0, "Ee2-e4"},       {BLACK_PAWN, 0, " e2-e4"},
        {BLACK_BLOCKED_PAWN, 0, " e2-e4"}, {0, FIGURE_PAWN, "e2-e4P"},       {0, FIGURE_KNIGHT, "e2-e4N"},
        {0, 3, "e2-e4E"},
    };
    for (const auto& c : cases) {
        TSortIndication item;
        item.m_cFigure = c.m_cFigure;
        // 12 is e2 (4 + 8 * 1) and 28 is e4. Members not set here keep their defaults, which print
        // as "-" with no move number or check sign.
        item.m_cFrom = 12;
        item.m_cTo = 28;
        item.m_cPromotion = c.m_cPromotion;
        // The casts make a failure print the codes as numbers; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(item.Format(), c.m_szText) << int(c.m_cFigure) << " " << int(c.m_cPromotion);
    }
}

// The parser's messages are Polish under LanguageId 0 and English otherwise; the figure letter's
// message is English in every language.
TEST(SortIndication, MessagesByLanguage)
{
    // The setting is shared by the whole test process. The loop uses EXPECT, not ASSERT, so a
    // failed check still reaches the line that restores it.
    const int languageBefore = g_ProgramOptions.LanguageId;
    const struct {
        int m_nLanguage;
        const char* m_szEmpty;
        const char* m_szInvalid;
    } languages[] = {
        {0, "Niepoprawny opis SortIndication", "Niepoprawny opis SortIndication: e2-"},
        {1, "Invalid description of SortIndication", "Invalid description of SortIndication: e2-"},
        {2, "Invalid description of SortIndication", "Invalid description of SortIndication: e2-"},
    };
    for (const auto& l : languages) {
        g_ProgramOptions.LanguageId = l.m_nLanguage;
        // The empty piece between the two commas has no text to quote, so its message ends without
        // a colon.
        EXPECT_EQ(ErrorOf("e2-e4,,d2-d4"), l.m_szEmpty) << l.m_nLanguage;
        EXPECT_EQ(ErrorOf("e2-"), l.m_szInvalid) << l.m_nLanguage;
        EXPECT_EQ(ErrorOf("Xe4"), "Unknown figure letter: X") << l.m_nLanguage;
    }
    g_ProgramOptions.LanguageId = languageBefore;
}

TEST(SortIndication, BadItems)
{
    // Covers an incomplete castling, a missing target, a bare move number, a file past h, a rank
    // past 8 and one castling part too many. Each message quotes the piece unchanged.
    for (const char* bad : {"0-0-1", "e2-", "3.", "i2-e4", "e2-e9", "0-0-0-0"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ErrorOf(bad), std::string("Invalid description of SortIndication: ") + bad);
    }
    // A bad promotion letter is named before a bad field.
    const std::pair<const char*, const char*> badLetterOrField[] = {
        {"z9-e4X", "Unknown figure letter: X"},
        {"e2-z9X", "Unknown figure letter: X"},
        {"z9:e4X+", "Unknown figure letter: X"},
        {"z9-e4Q", "Invalid description of SortIndication: z9-e4Q"},
        {"e2-z9Q", "Invalid description of SortIndication: e2-z9Q"},
    };
    for (const auto& [text, error] : badLetterOrField)
        EXPECT_EQ(ErrorOf(text), error) << text;
    // Parse is called directly because the list parser accepts blank text as an empty map and
    // would report nothing.
    try {
        (void)TSortIndication::Parse("");
        FAIL();
    } catch (const std::string& text) {
        EXPECT_EQ(text, "Invalid description of SortIndication");
    }
    g_ProgramOptions.LanguageId = 0;
    EXPECT_EQ(ErrorOf("e2-"), "Niepoprawny opis SortIndication: e2-");
    g_ProgramOptions.LanguageId = 1;
}

TEST(SortIndication, Lists)
{
    TSortIndicationMap map;
    // Items are grouped by move number and keep their input order within a group, so "2.e2-e4" is
    // map[2][0] and "~2.a2-a3" is map[2][1].
    ParseSortIndications(map, "2.e2-e4, 1.Qd1-h5+, ~2.a2-a3");
    ASSERT_EQ(map.size(), 2u);
    ASSERT_EQ(map[2].size(), 2u);
    EXPECT_TRUE(map[2][1].m_bNegative);
    EXPECT_EQ(map[1][0].m_bFollowsLine, 1);
    // Output runs by ascending move number and is joined with "; ", even though the input was
    // split at commas.
    EXPECT_EQ(FormatSortIndications(map), "1.Qd1-h5+; 2.e2-e4; ~2.a2-a3");

    // All or nothing: a bad piece leaves the old content in place.
    const TSortIndicationMap before = map;
    // ErrorOf works on its own map, so this checks only the message; the next call throws with
    // this map to show that it stays unchanged.
    EXPECT_EQ(ErrorOf("e2-e4,,d2-d4"), "Invalid description of SortIndication");
    EXPECT_THROW(ParseSortIndications(map, "e2-e4,,d2-d4"), std::string);
    EXPECT_EQ(map, before);
    // Split at "," only when there is one: the semicolon is then read as a promotion letter.
    EXPECT_EQ(ErrorOf("e2-e4; d2-d4, c2-c4"), "Unknown figure letter: ;");
    // A successful parse replaces the old content. Items without a move number are filed under key
    // 0.
    ParseSortIndications(map, "e2-e4; d2-d4");
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[0].size(), 2u);
    ParseSortIndications(map, "   ");
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(FormatSortIndications(map), "");

    ParseSortIndications(map, "1.e2-e4; 2.d2-d4");
    // The comparison is against this global, so the test changes one value in it, then empties it,
    // which also leaves nothing behind for other tests.
    g_mapEditedSortIndications = map;
    EXPECT_TRUE(EqualsEditedSortIndications(map));
    g_mapEditedSortIndications[2][0].m_cCheck = 1;
    EXPECT_FALSE(EqualsEditedSortIndications(map));
    g_mapEditedSortIndications.clear();
    EXPECT_FALSE(EqualsEditedSortIndications(map));
}

TEST(SplitString, KeepsEmptyPieces)
{
    std::vector<std::string> pieces;
    // Three separators give four pieces, including the empty one after the last comma.
    SplitString("a,,b,", ',', pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b", ""}));
    pieces.clear();
    SplitString("abc", ',', pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"abc"}));
}

TEST(Variant, MirrorLeftRight)
{
    TVariant variant;
    // Mirroring turns file f into 7 - f: d1 (3) becomes e1 (4) and d5 (35) becomes e5 (36).
    // Castling has no mirror image, so the line is cut there: the later e2-e4 goes too, and the
    // result is false.
    variant.m_vMoves = {VM(3, 35, "Qd1xd5"), VM(52, 36, "e7-e5"), VM(4, 6, "0-0"), VM(12, 28, "e2-e4")};
    EXPECT_FALSE(variant.MirrorLeftRight());
    ASSERT_EQ(variant.m_vMoves.size(), 2u);
    EXPECT_EQ(variant.m_vMoves[0].m_sText, "Qe1xe5");
    EXPECT_EQ(variant.m_vMoves[0].m_Move.m_cFrom, 4);
    EXPECT_EQ(variant.m_vMoves[0].m_Move.m_cTo, 36);
    EXPECT_EQ(variant.m_vMoves[1].m_sText, "d7-d5");

    TVariantMap variants;
    variants[L"a"].m_vMoves = {VM(8, 16, "a2-a3")};
    variants[L"b"].m_vMoves = {VM(4, 2, "0-0-0")};
    // One shortened variant makes the whole result false, yet the others are still mirrored. A
    // variant that starts with castling stays in the map with no moves.
    EXPECT_FALSE(MirrorVariants(variants));
    EXPECT_EQ(variants[L"a"].m_vMoves[0].m_sText, "h2-h3");
    EXPECT_TRUE(variants[L"b"].m_vMoves.empty());
}

TEST(Variant, ComparisonAndComments)
{
    TVariant a;
    a.m_sName = L"x";
    a.m_vMoves = {VM(12, 28, "e2-e4", L"good"), VM(52, 36, "e7-e5")};
    TVariant b = a;
    b.m_vMoves[0].m_sText = "e4";
    // IsEqual looks past the written move text but not the name. IsSameText compares texts and
    // comments, and the name only when its flag is true.
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.IsSameText(b, false));
    b = a;
    b.m_sName = L"y";
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_TRUE(a.IsSameText(b, false));
    EXPECT_FALSE(a.IsSameText(b, true));
    b.m_vMoves[0].m_sComment = L"bad";
    EXPECT_FALSE(a.IsSameText(b, false));

    // Starting with old text shows that the output is overwritten, and emptied when no move
    // matches.
    std::wstring comment = L"stale";
    a.GetCommentForPly(5, 5, comment); // the board after the first move: plies at root 5, left 4
    EXPECT_EQ(comment, L"good");
    // The results fit an index of first argument minus second: 5 - 5 = 0 finds "good", 5 - 3 = 2
    // and 5 - 2 = 3 lie past the two moves, and 5 - 6 = -1 lies before them.
    a.GetCommentForPly(5, 3, comment);
    EXPECT_EQ(comment, L"");
    a.GetCommentForPly(5, 6, comment);
    EXPECT_EQ(comment, L"");
    a.GetCommentForPly(5, 2, comment);
    EXPECT_EQ(comment, L"");
}

TEST(Variant, MainVariantFollowsTheLanguage)
{
    TVariantMap variants;
    variants[L"Wariant główny"].m_sName = L"Wariant główny";
    variants[L"Wariant główny"].m_vMoves = {VM(12, 28, "e2-e4")};
    variants[L"Other"].m_sName = L"Other";
    RenameMainVariantForLanguage(variants, 1);
    // Counting first matters, since operator[] below would create a missing entry. The rename must
    // change both the map key and m_sName, and keep the moves.
    ASSERT_EQ(variants.count(L"Main variant"), 1u);
    EXPECT_EQ(variants.count(L"Wariant główny"), 0u);
    EXPECT_EQ(variants[L"Main variant"].m_sName, L"Main variant");
    EXPECT_EQ(variants[L"Main variant"].m_vMoves.size(), 1u);
    // The entry now has its English name, so the rename has to recognize that one too, not just
    // the Polish. "Other" is left alone, which keeps the size at 2.
    RenameMainVariantForLanguage(variants, 2);
    EXPECT_EQ(variants.count(L"Основний варіант"), 1u);
    EXPECT_EQ(variants.size(), 2u);
}
