/*
 * Checks the conversions between moves, fields, figures and their texts in both directions. Most
 * tests run a table of cases through small helpers: MoveText wraps the buffer that Move2String
 * fills, and ThrownText turns an exception into a string that can be compared. Fields are numbers
 * from 0 to 63 with e4 = 3 * 8 + 4 = 28, and promotions are 4, 8, 12 and 16 for bishop, rook,
 * queen and knight. The mate texts depend on the global language option, which LanguageGuard
 * changes for a scope. The last test builds linked boards by hand to see where the text of a
 * played move gets its figure and capture sign.
 */
#include "board/chess_exception.h"
#include "board/chessboard.h"
#include "board/text.h"
#include "platform/program_options.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The text of what the call throws, whatever of the three kinds it is; "" when it returns.
std::string ThrownText(const std::function<void()>& call)
{
    // The prefix tells the two types apart, so the right text thrown as the wrong type still fails
    // a comparison. An exception of another type passes through to the test framework.
    try {
        call();
    } catch (const ChessException& e) {
        return std::string("ChessException: ") + e.what();
    } catch (const std::string& s) {
        return "string: " + s;
    }
    return {};
}

std::string MoveText(uint8_t from, uint8_t to, uint8_t promotion, uint8_t figure, bool bCapture)
{
    char buffer[MOVE_TEXT_SIZE];
    Move2String(TMove{from, to, promotion, 0}, buffer, figure, bCapture);
    return buffer;
}

// The member initializer of `saved` runs before the constructor body, so it reads the old
// language. Guards in one scope are undone in reverse order, which brings back the first value
// even when several are stacked.
struct LanguageGuard {
    int32_t saved = g_ProgramOptions.LanguageId;
    explicit LanguageGuard(int32_t id) { g_ProgramOptions.LanguageId = id; }
    ~LanguageGuard() { g_ProgramOptions.LanguageId = saved; }
};

} // namespace

TEST(FieldText, Field2StringAndBack)
{
    EXPECT_EQ(Field2String(0, nullptr), "A1");
    EXPECT_EQ(Field2String(63, nullptr), "H8");
    // From 64 on the second argument is the answer, and a null one gives an empty text.
    EXPECT_EQ(Field2String(64, "--"), "--");
    EXPECT_EQ(Field2String(200, nullptr), "");
    EXPECT_EQ(String2Field("E4"), 28);
    // Only the first two characters are read; what follows is ignored.
    EXPECT_EQ(String2Field("e4xyz"), 28);
    for (unsigned field = 0; field < 64; ++field)
        EXPECT_EQ(String2Field(Field2String(field, nullptr).c_str()), static_cast<int>(field));
}

TEST(FieldText, String2FieldRejectsFieldsOffTheBoard)
{
    // The characters tried lie just outside the valid ranges: '`' comes before 'a', 'i' after 'h',
    // and 0 and 9 enclose the ranks. The thrown string repeats the whole input.
    for (const char* text : {"i1", "a9", "a0", "`1", "", "e", "4e"})
        EXPECT_EQ(ThrownText([&] { String2Field(text); }), std::string("string: Error in String2Field() ") + text);
}

TEST(MoveText, Move2StringForms)
{
    // Castling is recognized by a king that goes from the e-file two files sideways on its own
    // rank: 4 to 6 is "0-0", but 4 to 22 also changes the rank and stays "Ke1-g3". A capture flag
    // does not alter the castling text. Pawns get no letter, and a figure or promotion value
    // without a letter is written as 'E'. List marks in the promotion byte must not show up in the
    // text. Equal fields give "-", even off the board; otherwise one field off the board makes the
    // text empty.
    struct Case {
        uint8_t from, to, promotion, figure;
        bool bCapture;
        const char* text;
    } cases[] = {
        {4, 6, 0, WHITE_KING, false, "0-0"},
        {4, 2, 0, WHITE_KING, false, "0-0-0"},
        {60, 62, 0, BLACK_KING, false, "0-0"},
        {60, 58, 0, BLACK_KING, true, "0-0-0"},
        {4, 5, 0, WHITE_KING, false, "Ke1-f1"},
        {0, 2, 0, WHITE_KING, false, "Ka1-c1"},   // two files, but not from the e-file
        {0, 10, 0, WHITE_KING, false, "Ka1-c2"},  // an answer text may name an impossible step
        {4, 22, 0, WHITE_KING, false, "Ke1-g3"},
        {36, 43, 0, WHITE_PAWN, true, "e5:d6"},
        {36, 43, 0, WHITE_BLOCKED_PAWN, true, "e5:d6"},
        {52, 60, 12, WHITE_PAWN, false, "e7-e8Q"},
        {51, 58, 16, WHITE_PAWN, true, "d7:c8N"},
        {11, 2, 8 | PROMOTION_FLAG_SORT_INDICATION, BLACK_PAWN, false, "d2-c1R"},
        // The list marks of the search's moves, which the moves log writes as they were made.
        {6, 21, PROMOTION_FLAG_SORT_INDICATION, WHITE_KNIGHT, false, "Ng1-f3"},
        {60, 59, MOVE_FLAG_DEFERRED_CHECK, BLACK_KING, false, "Ke8-d8"},
        {51, 35, MOVE_FLAG_EXCEPTION, BLACK_PAWN, false, "d7-d5"},
        {12, 28, PROMOTION_FLAG_ANSWER_SELECTED, WHITE_PAWN, false, "e2-e4"},
        {11, 3, 4, BLACK_PAWN, false, "d2-d1B"},
        {11, 3, 3, BLACK_PAWN, false, "d2-d1E"},
        {6, 21, 0, WHITE_KNIGHT, false, "Ng1-f3"},
        {0, 63, 0, BLACK_QUEEN, true, "Qa1:h8"},
        {7, 0, 0, WHITE_ROOK, false, "Rh1-a1"},
        {2, 20, 0, BLACK_BISHOP, false, "Bc1-e3"},
        {12, 28, 0, 0, false, "Ee2-e4"},
        {28, 28, 0, WHITE_KING, false, "-"},
        {64, 64, 0, WHITE_KING, false, "-"},
        {12, 64, 0, WHITE_PAWN, false, ""},
        {200, 12, 0, WHITE_PAWN, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoveText(c.from, c.to, c.promotion, c.figure, c.bCapture), c.text) << c.text;
}

TEST(MoveText, String2MoveReadsMoves)
{
    // Case and outer spaces do not matter, and '-', ':' and 'x' all separate the fields. A leading
    // figure letter is accepted but leaves no trace in the move. Castling names no fields, so
    // bWhite decides between e1 (4) and e8 (60).
    struct Case {
        const char* text;
        bool bWhite;
        uint8_t from, to, promotion;
    } cases[] = {
        {"e2-e4", true, 12, 28, 0},
        {"  e2-e4 ", true, 12, 28, 0},
        {"E2:E4", true, 12, 28, 0},
        {"e7-e8Q", true, 52, 60, 12},
        {"e7-e8h", true, 52, 60, 12},
        {"d2-c1n", false, 11, 2, 16},
        {"Ng1-f3", true, 6, 21, 0},
        {"Sg1-f3", true, 6, 21, 0},
        {"0-0", true, 4, 6, 0},
        {"0-0-0", true, 4, 2, 0},
        {"0-0", false, 60, 62, 0},
        {"0-0-0", false, 60, 58, 0},
        {" 0-0-0 ", false, 60, 58, 0},
        {"a1xh8", true, 0, 63, 0},
    };
    for (const Case& c : cases) {
        // Starting from 99 shows that each member is written, including m_cValue, which has to
        // become 0.
        TMove move{99, 99, 99, 99};
        String2Move(move, c.text, c.bWhite);
        EXPECT_EQ(move.m_cFrom, c.from) << c.text;
        EXPECT_EQ(move.m_cTo, c.to) << c.text;
        EXPECT_EQ(move.m_cPromotion, c.promotion) << c.text;
        EXPECT_EQ(move.m_cValue, 0) << c.text;
    }
}

TEST(MoveText, String2MoveRejectsBadText)
{
    const std::string badLength = "ChessException: Improper string length";
    const std::string badMove = "ChessException: Improper full description of move";
    // The order of the checks shows in the messages. Only a text that is empty from the start
    // counts as empty; three spaces fail on their length. A letter at the end is taken as the
    // promotion before the length is looked at: "e2-e" and "e2e4" both have four characters, but
    // the first is refused for its letter 'e'. That error is a std::string, the others are
    // ChessException.
    struct Case {
        const char* text;
        std::string thrown;
    } cases[] = {
        {"", "ChessException: Empty string"},
        {"   ", badLength},
        {"e2e4", badLength},
        {"e2-e4-", badMove},
        {"QNg1-f3", badLength},
        {"e2-34", badMove},
        {"22-e4", badMove},
        {"e2-e4444", badLength},
        {"e2-e", "string: Unknown figure letter: e"},
        {"e2-ex", "string: Unknown figure letter: x"},
        {"e7-e8Z", "string: Unknown figure letter: Z"},
        // Letters beyond h and ranks 0 or 9 name no field.
        {"i2-e4", badMove},
        {"e2-z4", badMove},
        {"e0-e4", badMove},
        {"e2-e9", badMove},
        {"Na9-b7", badMove},
    };
    for (const Case& c : cases) {
        TMove move{1, 2, 3, 4};
        EXPECT_EQ(ThrownText([&] { String2Move(move, c.text, true); }), c.thrown) << c.text;
        // A refused text must leave the caller's move as it was, so no member may be set before
        // the whole text has been accepted.
        EXPECT_TRUE(move.m_cFrom == 1 && move.m_cTo == 2 && move.m_cPromotion == 3 && move.m_cValue == 4) << c.text;
    }
    TMove move{};
    EXPECT_EQ(ThrownText([&] { String2Move(move, nullptr, true); }), "ChessException: Empty string");
}

TEST(MoveText, EveryMoveTextReadsBack)
{
    for (uint8_t from = 0; from < 64; ++from) {
        for (uint8_t to = 0; to < 64; ++to) {
            // Move2String writes "-" here, from which no fields can be read back.
            if (from == to)
                continue;
            for (uint8_t promotion : {0, 4, 8, 12, 16}) {
                // A knight keeps castling out of the way: a king from 60 to 62 would be written
                // "0-0" and read back for White as 4 to 6. The parity of from + to switches
                // between '-' and ':', so both separators are covered.
                const uint8_t figure = promotion ? WHITE_PAWN : WHITE_KNIGHT;
                const std::string text = MoveText(from, to, promotion, figure, (from + to) & 1);
                TMove move{};
                String2Move(move, text.c_str(), true);
                ASSERT_TRUE(move.m_cFrom == from && move.m_cTo == to && move.m_cPromotion == promotion) << text;
            }
        }
    }
}

TEST(FigureText, FigureLetterToType)
{
    const std::pair<const char*, uint8_t> letters[] = {
        {"BbGg", FIGURE_BISHOP}, {"HhQq", FIGURE_QUEEN}, {"Kk", FIGURE_KING},
        {"NnSs", FIGURE_KNIGHT}, {"Pp", FIGURE_PAWN},    {"RrWw", FIGURE_ROOK},
    };
    for (const auto& [chars, type] : letters)
        for (const char* c = chars; *c; ++c)
            EXPECT_EQ(FigureLetterToType(*c), type) << *c;
    // The 'E' that Move2String writes for an unknown figure is refused here.
    EXPECT_EQ(ThrownText([] { FigureLetterToType('E'); }), "string: Unknown figure letter: E");
    EXPECT_EQ(ThrownText([] { FigureLetterToType('1'); }), "string: Unknown figure letter: 1");
}

TEST(LanguageText, SelectedByLanguageId)
{
    // Ids other than 0, 1 and 2 fall back to English. The texts start with a space so that they
    // can be appended directly, and the values 1 and 0 give nothing to append.
    const std::pair<int32_t, const wchar_t*> expected[] = {
        {0, L" mat wzorowy"}, {1, L" model mate"}, {2, L" зразковий мат"}, {7, L" model mate"}, {-1, L" model mate"}};
    for (const auto& [id, text] : expected) {
        LanguageGuard language(id);
        EXPECT_EQ(GetModelMateSuffix(2), text) << id;
        EXPECT_EQ(GetModelMateSuffix(1), L"") << id;
        EXPECT_EQ(GetModelMateSuffix(0), L"") << id;
    }
    LanguageGuard english(1);
    // 3 selects the ideal mate, while a negative value such as -5 still gets the model mate text.
    EXPECT_EQ(GetModelMateSuffix(3), L" ideal mate");
    EXPECT_EQ(GetModelMateSuffix(-5), L" model mate");
    LanguageGuard ukrainian(2);
    EXPECT_EQ(GetModelMateSuffix(3), L" ідеальний мат");
}

TEST(MoveText, FormatLastMoveTakesFigureAndCaptureFromPreviousBoard)
{
    TChessboard before(false);
    before.m_cFields[36] = WHITE_PAWN;    // e5
    before.m_cFields[35] = BLACK_PAWN;    // d5, just moved two steps
    before.m_cFields[6] = WHITE_KNIGHT;   // g1
    before.m_cFields[21] = BLACK_BISHOP;  // f3
    before.m_cFields[4] = WHITE_KING;

    // Each result points to `before`, which must therefore outlive it. Only the moving figure is
    // transferred; a figure on the to field is overwritten, and further changes are up to the
    // caller.
    auto after = [&](TMove move) {
        TChessboard board = before;
        board.m_pPrevious = &before;
        board.m_cFields[move.m_cTo] = before.m_cFields[move.m_cFrom];
        board.m_cFields[move.m_cFrom] = 0;
        board.m_LastMove = move;
        return board;
    };

    TChessboard enPassant = after({36, 43, 0, 0});
    // The captured pawn stood on d5 (35), not on the to field d6 (43), which is empty on `before`.
    // The ':' therefore cannot come from a figure on the to field.
    enPassant.m_cFields[35] = 0;
    EXPECT_EQ(enPassant.GetLastMoveWithText().second, "e5:d6");
    EXPECT_EQ(after({6, 21, 0, 0}).GetLastMoveWithText().second, "Ng1:f3");
    EXPECT_EQ(after({6, 23, 0, 0}).GetLastMoveWithText().second, "Ng1-h3");
    EXPECT_EQ(after({4, 6, 0, 0}).GetLastMoveWithText().second, "0-0");

    // Without a previous board the figure on the to field moves and nothing is a capture.
    TChessboard lone = enPassant;
    // The copy took over the pointer to `before`, so it has to be cleared to get a board without a
    // predecessor.
    lone.m_pPrevious = nullptr;
    const auto [move, text] = lone.GetLastMoveWithText();
    EXPECT_EQ(text, "e5-d6");
    EXPECT_TRUE(move.m_cFrom == 36 && move.m_cTo == 43);
    lone.m_LastMove = {6, 23, 0, 0};
    EXPECT_EQ(lone.GetLastMoveWithText().second, "Eg1-h3"); // h3 is empty on this board
    lone.m_LastMove = {70, 21, 0, 0};
    EXPECT_EQ(lone.GetLastMoveWithText().second, "");
}
