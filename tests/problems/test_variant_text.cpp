/*
 * Checks how a variant line becomes moves, a name and comments, and how such a variant is written
 * out again as text. Four small helpers carry the work: one parses a line into a fresh variant,
 * the others call the same formatter with different settings, for the file form, the numbered form
 * and a bare form whose marks come from a board. The tests chain them, so many expectations cover
 * the parser and the formatter together. The program language is shared global state, so the test
 * that changes it puts it back.
 */
#include "board/chess_exception.h"
#include "common/move_text_setup.h"
#include "platform/program_options.h"
#include "problems/variant_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The false flag keeps the name as written in the line; a parse error leaves as an exception and
// ends the calling test.
TVariant Parsed(const std::wstring& line)
{
    TVariant variant;
    ParseVariantLine(variant, line, false);
    return variant;
}

// File form: name, stored texts, comments in brackets.
std::wstring FileForm(const TVariant& variant, uint8_t nameMode = 1)
{
    // The string starts with text in it, so a formatter that appended instead of replacing would
    // fail each comparison.
    std::wstring out = L"stale";
    variant.FormatVariantLine(out, true, nameMode, false, nullptr, nullptr, nullptr, false);
    return out;
}

// The user interface's copy: no name, numbers, marks from the board.
std::wstring NumberedOnBoard(const TVariant& variant, TChessboard* board, bool bShort = false,
                             const TVariant* compare = nullptr, const TVariant* compare2 = nullptr)
{
    std::wstring out;
    // Name mode 0x80 leaves out the name and its braces. With numbering on, comments come out in
    // round brackets instead of square ones.
    variant.FormatVariantLine(out, true, 0x80, true, compare, compare2, board, bShort);
    return out;
}

// Leaves out comments, name and numbers, so what follows a move's text can only be a mark worked
// out on the board.
std::wstring Plain(const TVariant& variant, TChessboard* board)
{
    std::wstring out;
    variant.FormatVariantLine(out, false, 0x80, false, nullptr, nullptr, board, false);
    return out;
}

} // namespace

TEST(VariantText, LinesReadBack)
{
    TVariant main = Parsed(L"{Main variant} e2-e4[best] e7-e5 Ng1-f3");
    EXPECT_EQ(main.m_sName, L"Main variant");
    ASSERT_EQ(main.m_vMoves.size(), 3u);
    EXPECT_EQ(main.m_vMoves[0].m_sComment, L"best");
    EXPECT_EQ(main.m_vMoves[0].m_sText, "e2-e4");
    EXPECT_EQ(main.m_vMoves[2].m_sText, "Ng1-f3");
    EXPECT_EQ(main.m_vMoves[2].m_Move.m_cFrom, Field("g1"));
    EXPECT_TRUE(main.m_vMoves[1].m_sComment.empty());

    // Only EXPECT checks stand before the restore below: a failing ASSERT would return early and
    // leave Polish set for later tests.
    const int32_t language = g_ProgramOptions.LanguageId;
    g_ProgramOptions.LanguageId = 0;
    TVariant localized;
    // With the flag true, the English and the Ukrainian main-variant names both become the name in
    // the current language; other names stay.
    ParseVariantLine(localized, L"{Main variant} e2-e4", true);
    EXPECT_EQ(localized.m_sName, L"Wariant główny");
    ParseVariantLine(localized, L"{Основний варіант} e2-e4", true);
    EXPECT_EQ(localized.m_sName, L"Wariant główny");
    ParseVariantLine(localized, L"{Try} e2-e4", true);
    EXPECT_EQ(localized.m_sName, L"Try");
    g_ProgramOptions.LanguageId = language;

    // Castling belongs to the side whose turn the token's place gives.
    TVariant castling = Parsed(L"{Try} 0-0");
    ASSERT_EQ(castling.m_vMoves.size(), 1u);
    EXPECT_EQ(castling.m_vMoves[0].m_Move.m_cFrom, Field("e1"));
    EXPECT_EQ(castling.m_vMoves[0].m_Move.m_cTo, Field("g1"));
    // The second token is Black's, so the same castling sign gives e8 to c8 here, not e1 to c1.
    TVariant blackCastling = Parsed(L"{Try} e2-e4 0-0-0");
    ASSERT_EQ(blackCastling.m_vMoves.size(), 2u);
    EXPECT_EQ(blackCastling.m_vMoves[1].m_Move.m_cFrom, Field("e8"));
    EXPECT_EQ(blackCastling.m_vMoves[1].m_Move.m_cTo, Field("c8"));

    // A comment without its closing bracket runs to the end of the line and is kept.
    TVariant open = Parsed(L"{x} e2-e4[open comment");
    ASSERT_EQ(open.m_vMoves.size(), 1u);
    EXPECT_EQ(open.m_vMoves[0].m_sComment, L"open comment");
    EXPECT_EQ(Parsed(L"{}").m_sName, L"");
    EXPECT_TRUE(Parsed(L"{}").m_vMoves.empty());
    EXPECT_TRUE(Parsed(L"").m_vMoves.empty());
    TVariant noName = Parsed(L"e2-e4 e7-e5");
    EXPECT_EQ(noName.m_sName, L"");
    EXPECT_EQ(noName.m_vMoves.size(), 2u);
    EXPECT_EQ(Parsed(L"{x} e2-e4 \u2014 ... e7-e5 ,\tNg1-f3").m_vMoves.size(), 3u) << "blanks, dots and other signs are skipped";
    EXPECT_EQ(Parsed(L"{x} e2-e4\ne7-e5").m_vMoves.size(), 1u) << "a line feed ends the line";
}

TEST(VariantText, BadLinesLeaveTheVariantAlone)
{
    TVariant variant = Parsed(L"{Kept} d2-d4");
    // A bracket after a blank is no comment, so its words are read as moves and refused. A number
    // joined to a move is refused too, so the numbered form cannot be read back.
    const struct {
        const wchar_t* line;
        const char* error;
    } cases[] = {
        {L"{x} e2-e4 [not a comment]", "Unknown figure letter: t"},
        {L"{x} 1.e2-e4", "Improper string length"},
        {L"{x} e2-e9", "Improper full description of move"},
        {L"{x} e7-e8X", "Unknown figure letter: X"},
        {L"}x{ e2-e4", "Variant line: \"}\" comes before \"{\"."},
    };
    // The text is empty at the start of each case, so a line that throws nothing fails the
    // comparison. The variant is shared by all cases: a partly applied line would show at once.
    for (const auto& c : cases) {
        std::string error;
        try {
            ParseVariantLine(variant, c.line, false);
        } catch (const ChessException& e) {
            error = e.what();
        } catch (const std::string& e) {
            error = e;
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(variant.m_sName, L"Kept");
        ASSERT_EQ(variant.m_vMoves.size(), 1u);
        EXPECT_EQ(variant.m_vMoves[0].m_sText, "d2-d4");
    }
}

TEST(VariantText, FileFormRoundTrip)
{
    // Text equality holds because these lines use the formatter's own spelling: single blanks, no
    // numbers, each comment right after its move. An empty name keeps its braces, and a name
    // without moves gets no trailing blank.
    for (const wchar_t* line : {
             L"{Main variant} e2-e4[best] e7-e5 Ng1-f3",
             L"{Try} 0-0",
             L"{Captures} e2-e4 d7-d5 e4:d5 Qd8:d5[the queen comes out early] Nb1-c3",
             L"{Promotions} e7-e8Q[a queen] a2-a1N 0-0-0[long castling]",
             L"{A name with spaces} d2-d4[commas, colons: and (parentheses)!] d7-d5",
             L"{Без ходов}",
             L"{} e2-e4",
         }) {
        const TVariant variant = Parsed(line);
        EXPECT_EQ(FileForm(variant), line);
        EXPECT_TRUE(Parsed(FileForm(variant)).IsEqual(variant)) << "the moves and comments read back too";
    }
}

TEST(VariantText, NamesCommentsAndNumbers)
{
    TVariant polish = Parsed(L"{Wariant główny} e2-e4[the comment] e7-e5");
    // Mode 1 writes the main variant's name in English although the Polish one is stored; mode 0
    // gives the Polish name here.
    EXPECT_EQ(FileForm(polish, 1), L"{Main variant} e2-e4[the comment] e7-e5");
    EXPECT_EQ(FileForm(polish, 0), L"{Wariant główny} e2-e4[the comment] e7-e5");
    EXPECT_EQ(FileForm(polish, 0x80), L"e2-e4[the comment] e7-e5");
    std::wstring out;
    polish.FormatVariantLine(out, false, 1, false, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(out, L"{Main variant} e2-e4 e7-e5");
    // A comment after White's move makes Black's move repeat the number as "1. ..."; without a
    // comment the pair shares one number, as in the next check.
    EXPECT_EQ(NumberedOnBoard(polish, nullptr), L"1.e2-e4(the comment) 1. ...e7-e5");
    EXPECT_EQ(NumberedOnBoard(Parsed(L"e2-e4 e7-e5 Ng1-f3 Nb8-c6"), nullptr), L"1.e2-e4 e7-e5 2.Ng1-f3 Nb8-c6");
}

TEST(VariantText, MarksFromTheBoard)
{
    auto initial = MakeInitialBoard(9);
    const std::string start = FieldsText(*initial);
    EXPECT_EQ(Plain(Parsed(L"f2-f3 e7-e5 g2-g4 Qd8-h4"), initial.get()), L"f2-f3 e7-e5 g2-g4 Qd8-h4x");
    EXPECT_EQ(Plain(Parsed(L"e2-e4 f7-f5 Qd1-h5"), initial.get()), L"e2-e4 f7-f5 Qd1-h5+");
    // A move that cannot be played: it and the rest keep their texts without marks.
    EXPECT_EQ(Plain(Parsed(L"f2-f3 e7-e5 g2-g5 Qd8-h4"), initial.get()), L"f2-f3 e7-e5 g2-g5 Qd8-h4");
    EXPECT_EQ(NumberedOnBoard(Parsed(L"e2-e4 e7-e5 Ng1-f3 Nb8-c6 Bf1-b5"), initial.get(), true), L"1.e4 e5 2.Nf3 Nc6 3.Bb5");
    EXPECT_EQ(FieldsText(*initial), start) << "the board itself is not changed";

    // The rook mates on a8 in the first three rows. Alone with the king it gives an ideal mate; an
    // idle pawn on b2 lowers that to a model mate; a rook on b7 guards g7 and h7 a second time,
    // which leaves a plain mate. The knight's move opens the e-file, hence the double check. Qb6
    // stalemates, while Qb5 leaves a7 free and gets no mark.
    struct Case {
        const char* position;
        const wchar_t* line;
        const wchar_t* expected;
    } cases[] = {
        {"Ra1 Kg6 kh8", L"Ra1-a8", L"Ra1-a8x ideal mate"},
        {"Ra1 Kg6 Pb2 kh8", L"Ra1-a8", L"Ra1-a8x model mate"},
        {"Ra1 Rb7 Kg6 kh8", L"Ra1-a8", L"Ra1-a8x"},
        {"Ka1 Re1 Ne4 ke8", L"Ne4-d6", L"Ne4-d6++"},
        {"Kc6 Qb1 ka8", L"Qb1-b6", L"Qb1-b6="},
        {"Kc6 Qb1 ka8", L"Qb1-b5 Ka8-a7", L"Qb1-b5 Ka8-a7"},
    };
    for (const Case& c : cases) {
        auto board = MakeRootBoard(c.position, 3);
        EXPECT_EQ(Plain(Parsed(c.line), board.get()), c.expected) << c.position;
    }
}

TEST(VariantText, ComparedVariantsStartWhereTheyDiffer)
{
    const TVariant main = Parsed(L"{Main variant} e2-e4 e7-e5 Ng1-f3 Nb8-c6");
    EXPECT_EQ(NumberedOnBoard(main, nullptr, false, &main), L"");
    std::wstring out;
    // Compared with itself a variant has no moves left to show; with the name asked for, the name
    // stands alone without a trailing blank.
    main.FormatVariantLine(out, true, 1, true, &main, nullptr, nullptr, false);
    EXPECT_EQ(out, L"{Main variant}");

    const TVariant italian = Parsed(L"{Italian} e2-e4 e7-e5 Bf1-c4 Ng8-f6");
    // Two moves are shared, so output starts at index 2, and 2 / 2 + 1 gives number 2. The
    // Sicilian line below leaves at index 1, Black's turn, hence "1. ...".
    EXPECT_EQ(NumberedOnBoard(italian, nullptr, false, &main), L"2.Bf1-c4 Ng8-f6");
    const TVariant sicilian = Parsed(L"{Sicilian} e2-e4 c7-c5 Ng1-f3");
    EXPECT_EQ(NumberedOnBoard(sicilian, nullptr, false, &main), L"1. ...c7-c5 2.Ng1-f3");
    const TVariant giuoco = Parsed(L"{Giuoco} e2-e4 e7-e5 Bf1-c4 Bf8-c5");
    // The longer shared start counts: two moves with the main variant, three with the Italian, so
    // output begins at index 3, Black's second move. Either comparison may be null.
    EXPECT_EQ(NumberedOnBoard(giuoco, nullptr, false, &main, &italian), L"2. ...Bf8-c5");
    EXPECT_EQ(NumberedOnBoard(giuoco, nullptr, false, nullptr, &italian), L"2. ...Bf8-c5");
    auto initial = MakeInitialBoard(9);
    EXPECT_EQ(NumberedOnBoard(giuoco, initial.get(), true, &main, &italian), L"2. ...Bc5") << "moves left out are still played";
}
