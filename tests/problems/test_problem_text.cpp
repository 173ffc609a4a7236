/*
 * Checks that a chess problem survives as text, by comparing exact exported strings, importing
 * hand-written texts, and sending the problems of real files through both steps. The import writes
 * into a board and also into the problem that owns it, so the tests look at both afterwards. Small
 * helpers build a problem, export a board or turn an import failure into a string that can be
 * compared. The interface language and the set of known tags are global and outlive a single test,
 * so the tests that touch them restore the value or compare sizes before and after.
 */
#include "problem_file_util.h"

#include "common/board_setup.h"

#include "board/position_id.h"
#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "problems/fen.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"
#include "problems/problem_text.h"
#include "problems/variant_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace problem_file_test;

namespace {

// The expected export strings spell this placement out again, so a change here must be repeated in
// them.
const char* const ROOK_ENDING = "4k3/8/8/8/8/8/8/4K2R";

// A problem of the given plies on the placement, with a description.
void SetUpProblem(TChessProblem& problem, const char* placement, uint16_t plies, const std::wstring& description)
{
    // The start board belongs to the problem, so the changes made through this reference are
    // changes to the problem.
    TChessboard& start = *problem.m_pStartChessboard;
    // Equal values mean that no ply has been played. The exporter takes a lower count of plies
    // left as a position after moves.
    start.m_shPliesAtRoot = start.m_shPliesLeft = plies;
    problem.m_shPlies = plies;
    problem.m_shSolvePlies = static_cast<int16_t>(plies);
    bool bCastlingDenied = false, bEnPassantGiven = false;
    // A fatal assertion leaves only this helper, not the calling test. After a bad placement the
    // test would go on with a problem that has no description.
    ASSERT_TRUE(start.ReadFEN(placement, bCastlingDenied, bEnPassantGiven)) << placement;
    problem.m_sDescription = description;
}

// Mode 1 writes the main variant under its English name, mode 0 under its Polish one.
std::wstring Export(const TChessboard& board, bool bWithVariants = true, uint8_t mode = 1, bool bWithTags = true)
{
    std::wstring out;
    FormatProblemText(board, out, bWithVariants, mode, bWithTags);
    return out;
}

// The description line of a problem text, without "{  Description: ".
std::wstring DescriptionOf(const std::wstring& text)
{
    const std::wstring mark = L"{  Description: ";
    const std::size_t at = text.find(mark);
    if (at == std::wstring::npos)
        return L"<none>";
    const std::size_t start = at + mark.size();
    // Without a line end find returns npos. The length is then far too large and substr cuts it to
    // the rest of the text.
    return text.substr(start, text.find(L'\n', start) - start);
}

std::wstring FirstLine(const std::wstring& text)
{
    // A text of one line comes back whole, because substr takes npos as "to the end".
    return text.substr(0, text.find(L'\n'));
}

// The import's message, "" when it succeeds.
std::string ImportError(TChessboard& board, std::wstring& description, const std::string& text)
{
    // The text is passed as a C string, so a zero character inside it would end the input early.
    return ErrorOf([&] { ImportProblemText(board, description, text.c_str()); });
}

// Switches the global interface language for one scope. The destructor puts the old value back
// even when a fatal assertion leaves the test early, so later tests see no change.
class TLanguage {
public:
    // The initializer saves the old language before the body overwrites it.
    explicit TLanguage(int32_t language) : m_nSaved(g_ProgramOptions.LanguageId) { g_ProgramOptions.LanguageId = language; }
    ~TLanguage() { g_ProgramOptions.LanguageId = m_nSaved; }

private:
    int32_t m_nSaved;
};

} // namespace

TEST(ProblemTextExport, StartPositionWithTag)
{
    TChessProblem problem;
    SetUpProblem(problem, ROOK_ENDING, 5, L"Test");
    problem.m_setTags = {L"miniature"};
    // The 5 plies are written as #3, because White makes the first and the last move: 5 / 2 + 1 =
    // 3.
    EXPECT_EQ(Export(*problem.m_pStartChessboard),
              L"#3\n//#TAGS\n//#miniature\n{  Description: Test\n  FEN: 4k3/8/8/8/8/8/8/4K2R\n}");
    // Without tags asked for, the block is left out.
    EXPECT_EQ(Export(*problem.m_pStartChessboard, true, 1, false), L"#3\n{  Description: Test\n  FEN: 4k3/8/8/8/8/8/8/4K2R\n}");
}

TEST(ProblemTextExport, PositionsAfterMovesCountThem)
{
    // One row gives the plies left of a problem of 5 plies, its old description, and the two lines
    // expected from the export.
    struct TCase {
        uint16_t m_shPliesLeft;
        const wchar_t* m_sDescription;
        const wchar_t* m_sFirstLine;
        const wchar_t* m_sExpected;
    };
    // A star marks a count that ends after White's move. With 2 plies left 3 were played, and the
    // old "After 2" stands for 4 more: 7 plies are written as "4*". The first line is plies left /
    // 2 + 1 in whole numbers, so 4 gives #3, while 3 and 2 both give #2.
    const TCase cases[] = {
        {4, L"Test", L"#3", L"After 1* move(s): Test"},
        {3, L"Test", L"#2", L"After 1 move(s): Test"},
        // An earlier count is added to the plies played, not written twice.
        {2, L"After 2 move(s): Test", L"#2", L"After 4* move(s): Test"},
        {3, L"After 2 moves: Test", L"#2", L"After 3 move(s): Test"},
        {4, L"After 1* move(s): Test", L"#3", L"After 1 move(s): Test"},
        // Text before "After " belongs to no count and goes.
        {4, L"Journal. After 1* move(s): X", L"#3", L"After 1 move(s): X"},
        // Not a count: the whole old description follows.
        {3, L"After 2x move(s): Test", L"#2", L"After 1 move(s): After 2x move(s): Test"},
        {4, L"After * move(s): Test", L"#3", L"After 1* move(s): After * move(s): Test"},
        {4, L"After 0 move(s): Test", L"#3", L"After 1* move(s): After 0 move(s): Test"},
        {4, L"After move(s): Test", L"#3", L"After 1* move(s): After move(s): Test"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(WideToNarrow(c.m_sDescription) + ", plies left " + std::to_string(c.m_shPliesLeft));
        TChessProblem problem;
        SetUpProblem(problem, ROOK_ENDING, 5, c.m_sDescription);
        // The problem gets a variant and a sort indication so that their absence from the text
        // below comes from the position, not from an empty problem.
        TVariant variant;
        ParseVariantLine(variant, L"{Try} Rh1-h8", false);
        problem.m_mapVariants[variant.m_sName] = variant;
        ParseSortIndications(problem.m_mapSortIndications, "1.Rh1-h8");
        // Only the plies left differ in the copy. The root count stays 5, and the difference is
        // what the export counts as played.
        TChessboard board = *problem.m_pStartChessboard;
        board.m_shPliesLeft = c.m_shPliesLeft;
        const std::wstring text = Export(board);
        EXPECT_EQ(FirstLine(text), c.m_sFirstLine);
        EXPECT_EQ(DescriptionOf(text), c.m_sExpected);
        // Variants and sort indications belong to the start position only.
        EXPECT_EQ(text.find(L"//!"), std::wstring::npos);
        EXPECT_EQ(text.find(L"//@"), std::wstring::npos);
    }
}

TEST(ProblemTextExport, DescriptionIsCutAndKeptOnOneLine)
{
    TChessProblem problem;
    // 600 characters are more than the limit, and both line ends lie within the first 512, so
    // cutting alone cannot remove them.
    std::wstring description(600, L'x');
    description[100] = L'\n';
    description[200] = L'\r';
    SetUpProblem(problem, ROOK_ENDING, 5, description);
    const std::wstring atRoot = DescriptionOf(Export(*problem.m_pStartChessboard));
    // DescriptionOf stops at a line feed, so one kept at index 100 would give a size of 100 here.
    EXPECT_EQ(atRoot.size(), 512u);
    EXPECT_EQ(atRoot.find_first_of(L"\r\n"), std::wstring::npos);

    // The prefix of a position after a move counts within the 512.
    TChessboard board = *problem.m_pStartChessboard;
    board.m_shPliesLeft = 4;
    const std::wstring after = DescriptionOf(Export(board));
    // The prefix "After 1* move(s): " takes 18 characters, which leaves 494 for the old
    // description.
    EXPECT_EQ(after.size(), 512u);
    // Searching backwards from index 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(after.rfind(L"After 1* move(s): x", 0), 0u);

    // A huge description still gives a bounded text.
    problem.m_sDescription.assign(1 << 20, L'y');
    // The description may take 512 characters, and the other parts add 49: the move count, the
    // labels, the brackets and the placement of 20 characters. That makes 561.
    EXPECT_LT(Export(*problem.m_pStartChessboard).size(), 600u);
}

TEST(ProblemTextExport, VariantsAndSortIndicationsAtTheStart)
{
    TChessProblem problem;
    SetUpProblem(problem, ROOK_ENDING, 5, L"Test");
    // The two names are chosen for their order. "Try" sorts before "Wariant główny" but after
    // "Main variant", so the expected text shows which name is the map key.
    TVariant main, other;
    ParseVariantLine(main, L"{Wariant główny} Rh1-h8[mate]", false);
    ParseVariantLine(other, L"{Try} Ke1-e2", false);
    // A comment with a line end must not break the variant line.
    other.m_vMoves[0].m_sComment = L"a\nb";
    // The key must be the variant's own name, as the export walks the map in key order.
    problem.m_mapVariants[main.m_sName] = main;
    problem.m_mapVariants[other.m_sName] = other;
    ParseSortIndications(problem.m_mapSortIndications, "1.Rh1-h8");

    const std::wstring english = Export(*problem.m_pStartChessboard, true, 1, false);
    // In map order: the main variant is still kept under its Polish name.
    EXPECT_EQ(english, L"#3\n//!VARIANTS\n//!{Try} Ke1-e2[a b]\n//!{Main variant} Rh1-h8[mate]\n//!ENDVARIANTS\n"
                       L"//@SortIndications: 1.Rh1-h8\n{  Description: Test\n  FEN: 4k3/8/8/8/8/8/8/4K2R\n}");
    EXPECT_NE(Export(*problem.m_pStartChessboard, true, 0, false).find(L"//!{Wariant główny} Rh1-h8"), std::wstring::npos);
    // Leaving out the variants leaves out the sort indications too. With the tags off as well, no
    // special line remains.
    EXPECT_EQ(Export(*problem.m_pStartChessboard, false, 1, false).find(L"//"), std::wstring::npos);
}

TEST(ProblemTextExport, PeekedPosition)
{
    // Zero is an empty field, so only the three kings and rooks set below stand on the board.
    uint8_t fields[64] = {};
    fields[Field("e1")] = WHITE_KING;
    fields[Field("h1")] = WHITE_ROOK;
    fields[Field("e8")] = BLACK_KING;
    std::wstring out;
    // The first number is the plies played, the second the plies left. 3 played give "2*", and 6
    // left give 6 / 2 + 1 = 4 moves.
    FormatPositionAsProblemText(out, 3, 6, L"Test", fields);
    EXPECT_EQ(out, L"#4\n{  Description: After 2* move(s): Test\n  FEN: 4k3/8/8/8/8/8/8/4K2R\n}");
    // Read back, it is a problem of 7 plies.
    TChessProblem problem;
    std::wstring description;
    ASSERT_EQ(ImportError(*problem.m_pStartChessboard, description, WideToNarrow(out)), "");
    // The text holds whole moves only, so the 6 plies left come back as 2 * 4 - 1 = 7.
    EXPECT_EQ(problem.m_shPlies, 7);
    EXPECT_EQ(description, L"After 2* move(s): Test");

    // A null description counts as empty, and the prefix keeps its final blank. The string still
    // holds the first text, so this also shows that the call replaces it rather than appending.
    FormatPositionAsProblemText(out, 2, 5, nullptr, fields);
    EXPECT_EQ(DescriptionOf(out), L"After 1 move(s): ");
}

TEST(ProblemTextImport, FigureListsAndFEN)
{
    TChessProblem problem;
    // A text without a description must clear this value, not leave it.
    std::wstring description = L"old";
    TChessboard& board = *problem.m_pStartChessboard;
    ASSERT_EQ(ImportError(board, description, "#2 { W: Ke1, Qd1 B: ke8 }"), "");
    // Two moves are 2 * 2 - 1 = 3 plies. The board's two counters and the problem's own must
    // agree.
    EXPECT_EQ(board.m_shPliesAtRoot, 3);
    EXPECT_EQ(board.m_shPliesLeft, 3);
    EXPECT_EQ(problem.m_shPlies, 3);
    EXPECT_EQ(problem.m_cProblemType, PROBLEM_MATE);
    EXPECT_EQ(description, L"");
    uint8_t expected[64] = {};
    expected[Field("e1")] = WHITE_KING;
    expected[Field("d1")] = WHITE_QUEEN;
    expected[Field("e8")] = BLACK_KING;
    // Comparing all 64 fields also finds a figure on a field the text does not name.
    EXPECT_EQ(std::memcmp(board.m_cFields, expected, 64), 0);
    // The king's field is asked for separately, since it must fit the new placement as well.
    EXPECT_EQ(board.WhiteKingField(), Field("e1"));

    // This import goes to the same board, so the queen of the first text must disappear. The
    // description ends at the line end, and its comma is kept as text.
    ASSERT_EQ(ImportError(board, description, "#3 { Description: Author, 1998\nFEN: 4k3/8/8/8/8/8/8/4K2R }"), "");
    EXPECT_EQ(description, L"Author, 1998");
    EXPECT_EQ(problem.m_shPlies, 5);
    std::string placement;
    // The placement is compared alone, without the side to move or castling fields.
    board.GetFEN(placement, true);
    EXPECT_EQ(placement, ROOK_ENDING);

    // CR LF line ends, the long clause names, a description longer than the export writes
    // read whole.
    const std::string longText = "#2\r\n{ DESCRIPTION: " + std::string(700, 'd') + " \r\nWhite: Ke1\r\nBLACK: Ke8\r\n}";
    // The expected 700 letters also show that the blank and the carriage return after the
    // description are dropped.
    ASSERT_EQ(ImportError(board, description, longText), "");
    EXPECT_EQ(description, std::wstring(700, L'd'));
}

// "#n" sets the number of moves only: a selfmate stays a selfmate, a direct mate a direct mate.
TEST(ProblemTextImport, ProblemTypeIsKept)
{
    for (const uint8_t type : {PROBLEM_SELFMATE, PROBLEM_MATE}) {
        // The cast makes the trace show a number, as a uint8_t would be printed as a character.
        SCOPED_TRACE(int(type));
        TChessProblem problem;
        problem.SetProblemType(type);
        // Three moves are set first so that the 7 plies below can come only from the "#4" of the
        // text: 2 * 4 - 1 = 7.
        problem.SetSelfmateMoves(3);
        std::wstring description;
        ASSERT_EQ(ImportError(*problem.m_pStartChessboard, description, "#4 { FEN: 4k3/8/8/8/8/8/8/4K2R }"), "");
        EXPECT_EQ(problem.m_cProblemType, type);
        EXPECT_EQ(problem.m_shPlies, 7);
        EXPECT_EQ(problem.m_shSolvePlies, 7);
    }
}

TEST(ProblemTextImport, AnnotationBlocks)
{
    TChessProblem problem;
    // The old tag shows that an import replaces the set and does not add to it.
    problem.m_setTags = {L"old"};
    std::wstring description;
    TChessboard& board = *problem.m_pStartChessboard;
    // A variant block without its end mark ends at the bracket.
    ASSERT_EQ(ImportError(board, description,
                          "#2\n//#TAGS\n//#miniature\n//#Zażółć\n//!VARIANTS\n//!{Try} Qd1-h5\n//!{Main variant} Qd1-d8\n"
                          "{ W: Ke1, Qd1 B: ke8 }"),
              "");
    EXPECT_EQ(problem.m_setTags, (std::set<std::wstring>{L"miniature", L"Zażółć"}));
    // A successful import also adds its tags to the global set, which the failing imports must
    // leave alone.
    EXPECT_TRUE(g_setAllTags.count(L"Zażółć"));
    ASSERT_EQ(problem.m_mapVariants.size(), 2u);
    EXPECT_EQ(problem.m_mapVariants.count(L"Try"), 1u);
    // The main variant comes under the name of the user-interface language.
    EXPECT_EQ(problem.m_mapVariants.count(GetMainVariantName(g_ProgramOptions.LanguageId)), 1u);

    // A text without the blocks leaves the problem without them.
    ASSERT_EQ(ImportError(board, description, "#2\n//@SortIndications: 1.Qd1-d8\n{ W: Ke1, Qd1 B: ke8 }"), "");
    // The tags and variants of the import above are still in the problem at this point, so empty
    // sets show that they were cleared.
    EXPECT_TRUE(problem.m_setTags.empty());
    EXPECT_TRUE(problem.m_mapVariants.empty());
    EXPECT_EQ(FormatSortIndications(problem.m_mapSortIndications), "1.Qd1-d8");

    // A board without a problem reads the special lines as comments.
    TChessboard loose(false);
    // With no owning problem there is nowhere to store tags or variants. The text below has a
    // variant line with an unreadable move, and it must still be accepted.
    loose.m_pProblem = nullptr;
    ASSERT_EQ(ImportError(loose, description, "#2\n//#TAGS\n//#x\n//!VARIANTS\n//!{Try} bad\n{ W: Ke1 B: ke8 }"), "");
    EXPECT_EQ(loose.m_cFields[Field("e1")], WHITE_KING);
}

TEST(ProblemTextImport, ErrorsRestoreBoardAndProblem)
{
    // Each row is a text and the exact message expected. An empty message means that the import
    // succeeds, and "*" accepts any error text. Figures are reported in upper case, so "Ke1x"
    // comes back as KE1X, while a number too large for 32 bits is shown with its digits as given.
    const std::pair<const char*, const char*> cases[] = {
        {"#2 { W: Ke1, Qd1 B: ke8, e8 }", "Field e8 already occupied."},
        {"#2 { W: Ke1 B ke8 }", "Colon expected after black figures identifier."},
        {"#2 { FEN: 4k3/8/8/8/8/8/8/4K2R w K - 0 1 }", "Closing bracket expected."},
        {"#2 { FEN: 8/8 }", "Illegal number of kings."},
        {"#2 { FEN: 4k3/8/8/8/8/8/8/4K2p }", "Pawns cannot occupy 1st nor 8th line of the chessboard."},
        {"#2 { FEN: 4k3/4R3/8/8/8/8/4r3/4K3 }", "Both kings attacked."},
        {"#2 { FEN: 8/8/8/8/8/8/8/8 }", "Illegal number of kings."},
        {"{ FEN: 4k3/8/8/8/8/8/8/4K2R }", "Invalid chessboard definition"},
        {"", "Invalid chessboard definition"},
        {"#3 { Description: Author }", "Invalid data"},
        {"#2 W: Ke1 B: ke8 }", "Opening bracket expected."},
        {"#2 { Desc Author\nW: Ke1 B: ke8 }", "Colon ':' expected after description identifier."},
        {"#2 { FEN 4k3/8/8/8/8/8/8/4K2R }", "Colon ':' expected after FEN identifier."},
        {"#2 { W Ke1 B: ke8 }", "Colon ':' expected after white figures identifier."},
        {"#2 { W: Ke1, Qd1 ke8 }", "Black figures identifier expected (B, BL or BLACK)."},
        {"#2 { W: Ke1x B: ke8 }", "White figure specification is invalid: KE1X"},
        {"#2 { W: kee8 B: ke1 }", "White figure specification is invalid: KEE8"},
        {"#2 { W: KI1 B: ke8 }", "White figure position is invalid: KI1"},
        {"#2 { W: Ke1 B: ke8x }", "Black figure specification is invalid: KE8X"},
        {"#2 { W: Ke1 B: KZ8 }", "Black figure position is invalid: KZ8"},
        {"#2 { X: Ke1 }", "White figures identifier expected (W, WH or WHITE)."},
        {"#2 { W: Ke1, Xd1 B: ke8 }", "Unknown figure letter: X"},
        {"#2 { W: Ke1 B: ke8", "Unexpected end of file."},
        {"#2 { W: Ke1 B: ke8 } ", ""},
        {"#0 { W: Ke1 B: ke8 }", "Number of moves out of range (1 to 300): 0"},
        {"#301 { W: Ke1 B: ke8 }", "Number of moves out of range (1 to 300): 301"},
        {"#99999999999 { W: Ke1 B: ke8 }", "Number of moves out of range (1 to 300): 99999999999"},
        {"#2 { Description: \xff\xfe\nW: Ke1 B: ke8 }", "Invalid UTF-8 text: \\xFF\\xFE"},
        {"#2\n//#TAGS\n//#bad \xc3\n{ W: Ke1 B: ke8 }", "Invalid UTF-8 text: bad \\xC3"},
        {"#2\n//!VARIANTS\n//!{V} Zz9-h5\n//!ENDVARIANTS\n{ W: Ke1 B: ke8 }", "*"},
        {"#2\n//@SortIndications: 1.Qz9\n{ W: Ke1 B: ke8 }", "*"},
        {"#2 { W: Ke1, Kd1 B: ke8 }", "*"},
    };
    int index = 0;
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        ++index;
        TChessProblem problem;
        // The start values differ from what the texts would set: a rook on a8, 7 plies and a
        // selfmate. A partly restored problem can therefore not pass by chance.
        SetUpProblem(problem, "r3k3/8/8/8/8/8/8/4K2R", 7, L"keep");
        problem.SetProblemType(PROBLEM_SELFMATE);
        problem.m_setTags = {L"old"};
        TVariant variant;
        ParseVariantLine(variant, L"{Main variant} Rh1-h8", false);
        problem.m_mapVariants[variant.m_sName] = variant;
        ParseSortIndications(problem.m_mapSortIndications, "1.Rh1-h8");
        const std::string sortBefore = FormatSortIndications(problem.m_mapSortIndications);
        TChessboard& board = *problem.m_pStartChessboard;
        // The whole object is compared byte by byte, so derived members and pointers must return
        // to their old values too, not just the figures.
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(&board), sizeof before);
        // Taken anew for each row, because a row that succeeds leaves its tag in the global set.
        const std::size_t knownTags = g_setAllTags.size();

        // Every text carries a tag block of its own, so that the problem's tags were replaced
        // before a failure.
        std::string withTags = text;
        // The block goes in right after the move count: "#2 { W:" becomes "#2", the two tag lines,
        // then " { W:". The index makes each tag new, otherwise a tag left behind by one row would
        // hide the same leak in the next. Texts without a move count stay as they are.
        if (withTags.rfind("#", 0) == 0 && withTags.find("//#TAGS") == std::string::npos)
            withTags.insert(withTags.find_first_of(" \n"), "\n//#TAGS\n//#never seen " + std::to_string(index) + "\n");
        std::wstring description = L"unchanged";
        const std::string error = ImportError(board, description, withTags);
        // After a success the problem has really changed, so the checks for restored values below
        // do not apply.
        if (*expected == '\0') {
            EXPECT_EQ(error, "");
            continue;
        }
        if (std::strcmp(expected, "*") == 0)
            EXPECT_NE(error, "");
        else
            EXPECT_EQ(error, expected);
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(&board), sizeof before), 0);
        EXPECT_EQ(problem.m_setTags, std::set<std::wstring>{L"old"});
        // This must be fatal, since the next line reads the first element of the map.
        ASSERT_EQ(problem.m_mapVariants.size(), 1u);
        EXPECT_TRUE(problem.m_mapVariants.begin()->second.IsEqual(variant));
        EXPECT_EQ(FormatSortIndications(problem.m_mapSortIndications), sortBefore);
        EXPECT_EQ(problem.m_cProblemType, PROBLEM_SELFMATE);
        EXPECT_EQ(problem.m_shPlies, 7);
        // The caller's description is an output too, and a failure must leave it untouched.
        EXPECT_EQ(description, L"unchanged");
        EXPECT_EQ(g_setAllTags.size(), knownTags);
    }
}

TEST(ProblemTextImport, InvalidDefinitionInUserLanguage)
{
    // Language 0 is Polish. The same text gives the English message in the table above.
    TLanguage polish(0);
    TChessProblem problem;
    std::wstring description;
    EXPECT_EQ(ImportError(*problem.m_pStartChessboard, description, "{ FEN: 4k3/8/8/8/8/8/8/4K2R }"),
              "Niepoprawny opis szachownicy");
}

// Every direct mate of the shipped and test problem files, exported at its start and read into
// a fresh problem, comes back the same.
TEST(ProblemTextImport, ExportThenImportRoundTrip)
{
    // The folder macro has to be a string literal, because the compiler joins it with the path
    // that follows.
    std::vector<std::string> files = {VELMORA_SOURCE_DIR "/tests/problems/fixtures/features.cp"};
    // The iterator does not enter subfolders, so the regression folder is named on its own.
    for (const char* folder : {VELMORA_SOURCE_DIR "/data", VELMORA_SOURCE_DIR "/data/regression"})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".cp")
                files.push_back(entry.path().string());
    // Counts the problems that pass the filter below. Without the check at the end, a filter that
    // skipped everything would let the test pass unnoticed.
    int checked = 0;
    for (const std::string& file : files) {
        TChessProblemCollection collection;
        ASSERT_EQ(ErrorOf([&] { ReadProblemFile(Wide(file), collection, false); }), "") << file;
        for (const auto& [number, original] : collection.m_mapProblems) {
            const TChessboard& start = *original->m_pStartChessboard;
            std::string placement;
            start.GetFEN(placement, true);
            // The text does not carry the problem type and the import keeps that of its target, so
            // a selfmate would come back from a fresh problem as a direct mate.
            if (original->m_cProblemType != PROBLEM_MATE || !IsValidFEN(placement))
                continue;
            SCOPED_TRACE(file + " problem " + std::to_string(number));
            std::wstring text;
            FormatProblemText(start, text, true, 1, true);
            TChessProblem copy;
            std::wstring description;
            ASSERT_EQ(ImportError(*copy.m_pStartChessboard, description, WideToNarrow(text)), "") << WideToNarrow(text);
            // This holds only for descriptions of at most 512 characters without line ends, as the
            // export cuts and flattens others. A longer one added to the files would fail here.
            EXPECT_EQ(description, original->m_sDescription);
            EXPECT_EQ(std::memcmp(copy.m_pStartChessboard->m_cFields, start.m_cFields, 64), 0);
            EXPECT_EQ(copy.m_pStartChessboard->m_shPliesAtRoot, start.m_shPliesAtRoot);
            EXPECT_EQ(copy.m_shPlies, original->m_shPlies);
            EXPECT_EQ(copy.m_setTags, original->m_setTags);
            EXPECT_EQ(copy.m_mapSortIndications, original->m_mapSortIndications);
            // Equal sizes are required before the loop, which walks both maps but tests only the
            // end of the first.
            ASSERT_EQ(copy.m_mapVariants.size(), original->m_mapVariants.size());
            for (auto a = copy.m_mapVariants.begin(), b = original->m_mapVariants.begin(); a != copy.m_mapVariants.end();
                 ++a, ++b) {
                EXPECT_EQ(a->first, b->first);
                EXPECT_TRUE(a->second.IsEqual(b->second));
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 30);
}

TEST(ProblemTextImport, PositionIdText)
{
    TChessProblem problem;
    SetUpProblem(problem, "r3k3/8/8/8/8/8/8/4K2R", 5, L"");
    TChessboardId id;
    // The id is built from the board and turned into text, and the board below must get the same
    // figures from that text.
    id.FromChessboard(*problem.m_pStartChessboard);
    const std::string text = ToAlphanum6(id);

    // A separate board is used so that the fields can come only from the id text.
    TChessboard board(false);
    ASSERT_TRUE(board.ReadPositionIdText(text.c_str()));
    EXPECT_EQ(std::memcmp(board.m_cFields, problem.m_pStartChessboard->m_cFields, 64), 0);

    // The copy is taken after the successful read, so a rejected text that cleared or half filled
    // the board would show.
    uint8_t before[64];
    std::memcpy(before, board.m_cFields, 64);
    for (const char* bad : {"", "!!", "4k3/8/8/8/8/8/8/4K2R", "a"})
        EXPECT_FALSE(board.ReadPositionIdText(bad)) << bad;
    // A null pointer is refused like any other bad text. The comparison below covers this call as
    // well.
    EXPECT_FALSE(board.ReadPositionIdText(nullptr));
    EXPECT_EQ(std::memcmp(board.m_cFields, before, 64), 0);
}
