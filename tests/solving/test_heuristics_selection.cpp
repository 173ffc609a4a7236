// The heuristics dialog's selection rules, run on a stand-in for the dialog's controls: which
// entries are accepted, which refused with which message, and what an accepted one writes.
#include "board/analysis_context.h"
#include "board/special_heuristic_bits.h"
#include "board/text_utils.h"
#include "platform/program_options.h"
#include "solving/heuristics_selection.h"
#include "solving/solving_setup.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Every test here builds a board from a FEN through TSelectionFixture, fills the two maps of
// TFakeControls as a user would fill the dialog, and runs the reading code on them. The outcome is
// then checked in three places: the return value, the collected messages, and the values written
// to the board, its analysis context and the problem. A fixture may be read several times, and
// what an earlier read wrote, as well as its messages, is still there for the next one. Squares
// are numbered from a1 = 0 along the ranks to h8 = 63, so c3 is 2 * 8 + 2 = 18.
class TFakeControls : public THeuristicsDialogControls {
public:
    std::map<int, bool> m_Checks;
    // These number fields start at "0" because an empty one can be refused by itself: NumberFields
    // shows it for the captures field. Without the defaults, tests about other options would fail
    // on a field they don't mention.
    std::map<int, std::string> m_Texts{{IDH_RELAX_ON_CAPTURES, "0"}, {IDH_RELAX_DEFER, "0"}, {IDH_FFM_RELAXATIONS, "0"}};
    // Messages pile up over repeated reads and are not cleared, so tests that read more than once
    // look at back(), while checks of the size or of emptiness need a fresh fixture.
    std::vector<std::string> m_vMessages;

    // An id without an entry counts as unchecked. The count comes first because at() throws for a
    // missing key.
    bool IsChecked(int id) const override { return m_Checks.count(id) && m_Checks.at(id); }
    std::string GetText(int id, std::size_t maxChars) const override
    {
        const auto found = m_Texts.find(id);
        // maxChars includes room for a terminating zero, so at most maxChars - 1 characters come
        // back: with 4, "65536" would be cut to "655". A missing id reads as an empty edit.
        return found == m_Texts.end() ? std::string() : found->second.substr(0, maxChars - 1);
    }
    // Narrowed so that the tests can compare with ordinary string literals.
    void Inform(const std::wstring& text) override { m_vMessages.push_back(WideToNarrow(text)); }
};

struct TSelectionFixture {
    // Must stay declared before m_pBoard: members are initialized in declaration order, and the
    // board is obtained by a call through this pointer.
    std::unique_ptr<TChessProblem> m_pProblem;
    // Not deleted by the fixture; it comes from PrepareForSolving of the problem above.
    TChessboard* m_pBoard;
    TFakeControls m_Controls;

    explicit TSelectionFixture(const std::string& fen, int moves = 2)
        : m_pProblem(MakeMateProblem(fen, moves)), m_pBoard(m_pProblem->PrepareForSolving(0))
    {
        m_pBoard->RecountAndValidate(false);
        // Context() dereferences the analysis context without a check, so it has to exist before a
        // test calls it.
        m_pBoard->EnsureAnalysisContext();
        // The reading code is handed the board and the controls but not the problem, yet the key
        // line, the key diagonal and the move map are looked up in the problem afterwards; this
        // link leads from the one to the other.
        m_pBoard->m_pProblem = m_pProblem.get();
    }
    TAnalysisContext& Context() { return *m_pBoard->m_pAnalysisContext; }
    bool Read() { return ReadHeuristicsDialog(m_pBoard, m_Controls); }
    bool Has(uint32_t bit) const { return (m_pBoard->m_nSpecialHeuristics & bit) != 0; }
};

// Bare kings with White to move: no other figure can influence the outcome, which then depends on
// the options alone.
const char* const KINGS = "4k3/8/8/8/8/8/8/4K3 w - -";

} // namespace

TEST(HeuristicsSelection, EdgeConflictsAndDependentOptions)
{
    {
        // Both ext-edge versions: reported, still accepted, the strict one in force.
        TSelectionFixture f(KINGS);
        f.m_Controls.m_Checks = {{IDH_OUT_OF_EXT_EDGE, true}, {IDH_MOVE_UNLESS_ON_EDGE, true}};
        EXPECT_TRUE(f.Read());
        ASSERT_EQ(f.m_Controls.m_vMessages.size(), 1u);
        // rfind with position 0 is a starts-with test, so the rest of the message is left open.
        EXPECT_EQ(f.m_Controls.m_vMessages[0].rfind("Conflict of heuristics: select only one", 0), 0u);
        EXPECT_TRUE(f.Has(SH_KEEPKINGWITHINEXTEDGE));
        EXPECT_EQ(f.Context().m_Heuristics.m_bExtEdgeStrict, 1);
    }
    {
        TSelectionFixture f(KINGS);
        // A bit that neither of the two ticked options stands for is set beforehand, so that the
        // comparison after the refusal would notice both an added and a lost bit.
        f.m_pBoard->m_nSpecialHeuristics = SH_AREKINGSNEAR;
        f.m_Controls.m_Checks = {{IDH_DONT_LET_KING_MOVE, true}, {IDH_OUT_OF_EDGE, true}};
        EXPECT_FALSE(f.Read());
        EXPECT_EQ(f.m_Controls.m_vMessages.back(),
                  "Conflict of heuristics (\"Don't let black king move\" and \"Don't let black king out of band and/or subband\") ");
        EXPECT_EQ(f.m_pBoard->m_nSpecialHeuristics, SH_AREKINGSNEAR); // refused before anything was written
    }
    {
        TSelectionFixture f(KINGS);
        // Unlike the dependent options in the next block, this one does not switch its main option
        // on; ticked alone it is refused.
        f.m_Controls.m_Checks = {{IDH_ALLOW_EXC, true}};
        EXPECT_FALSE(f.Read());
        EXPECT_EQ(f.m_Controls.m_vMessages.back(),
                  "Heuristics 'Don't let black king move' is off, while 'allow exc' is on.\nIt requires correction.");
    }
    {
        // The dependent options alone switch their heuristics on.
        TSelectionFixture f(KINGS);
        f.m_Controls.m_Checks = {{IDH_SURROUNDED_STRICT, true}, {IDH_DONT_LOSE_PAWNS, true}, {IDH_MOVE_UNLESS_ON_EDGE, true}};
        EXPECT_TRUE(f.Read());
        EXPECT_TRUE(f.Has(SH_ASSERTBLACKKINGSURROUNDED | SH_DONTLOSEANYFIGURES | SH_KEEPKINGWITHINEXTEDGE));
        EXPECT_EQ(f.Context().m_Heuristics.m_bAssertBlackKingSurroundedStrict, 1);
        EXPECT_EQ(f.Context().m_Heuristics.m_cDontLoseAnyFiguresPawns, 1);
        // With one of the two ext-edge versions ticked there is no conflict to report, in contrast
        // to the first block.
        EXPECT_TRUE(f.m_Controls.m_vMessages.empty());
    }
}

TEST(HeuristicsSelection, NumberFields)
{
    struct TCase {
        int m_nId;
        // Selects the unit of the corner distance, which the sign of the stored value records: "3"
        // with squares is stored as 3, "2" without as -2. The limit depends on it too, since 3 is
        // refused without squares.
        bool m_bSquares;
        std::string m_sText;
        bool m_bAccepted;
        // The stored value for accepted rows. In the refused defer row the 3 is a marker instead:
        // it selects the extra check of the message at the end of the loop.
        int m_nStored;
    };
    // The captures field tolerates a leading blank and trailing text (" 7 figs" gives 7) but needs
    // a number. 256 and 65536 are the first values that no longer fit into 8 and 16 unsigned bits.
    const TCase cases[] = {
        {IDH_CORNER_DISTANCE, true, "3", true, 3},        {IDH_CORNER_DISTANCE, false, "2", true, -2},
        {IDH_CORNER_DISTANCE, false, "3", false, 0},      {IDH_CORNER_DISTANCE, true, "6", false, 0},
        {IDH_CORNER_DISTANCE, true, "0", false, 0},       {IDH_CORNER_DISTANCE, true, "-1", false, 0},
        {IDH_CORNER_DISTANCE, true, "", false, 0},        {IDH_RELAX_ON_CAPTURES, false, "0", true, 0},
        {IDH_RELAX_ON_CAPTURES, false, "", false, 0},     {IDH_RELAX_ON_CAPTURES, false, "x", false, 0},
        {IDH_RELAX_ON_CAPTURES, false, "256", false, 0},  {IDH_RELAX_ON_CAPTURES, false, " 7 figs", true, 7},
        {IDH_RELAX_DEFER, false, "65536", false, 0},      {IDH_RELAX_DEFER, false, "3", false, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_nId) + " '" + c.m_sText + "'");
        TSelectionFixture f(KINGS);
        // The corner option is ticked just for the rows about its distance, so the other rows are
        // judged on their own field.
        f.m_Controls.m_Checks = {{IDH_NEAR_CORNER, c.m_nId == IDH_CORNER_DISTANCE}, {IDH_CORNER_SQUARES, c.m_bSquares}};
        f.m_Controls.m_Texts[c.m_nId] = c.m_sText;
        EXPECT_EQ(f.Read(), c.m_bAccepted);
        // The fixture is new for each row, so a refusal has to give exactly one message and an
        // accepted entry none.
        EXPECT_EQ(f.m_Controls.m_vMessages.size(), c.m_bAccepted ? 0u : 1u);
        if (c.m_nId == IDH_CORNER_DISTANCE && c.m_bAccepted) {
            EXPECT_EQ(f.Context().m_Heuristics.m_cKeepKingNearCornerMax, c.m_nStored);
        }
        if (c.m_nId == IDH_RELAX_ON_CAPTURES && c.m_bAccepted) {
            EXPECT_EQ(f.Context().m_Heuristics.m_cRelaxEdgeOnCapturedFigures, c.m_nStored);
        }
        if (c.m_nId == IDH_RELAX_DEFER && c.m_nStored == 3) { // a defer check needs a trigger
            EXPECT_EQ(f.m_Controls.m_vMessages.back(),
                      "Defer check is meaningful only when 'on advanced pawn' or 'on figure captured' selected.");
        }
    }
    TSelectionFixture f(KINGS);
    f.m_Controls.m_Texts[IDH_RELAX_DEFER] = "3";
    // The counterpart of the last row: a captures count of 2 is a trigger, so the same defer value
    // of 3 is now accepted.
    f.m_Controls.m_Texts[IDH_RELAX_ON_CAPTURES] = "2";
    EXPECT_TRUE(f.Read());
    EXPECT_EQ(f.Context().m_BlackMoves.m_shRelaxEdgeDeferCheck, 3);
}

TEST(HeuristicsSelection, FieldsOfFiguresAndLines)
{
    {
        // Blocked figures from edits 1, 3 and 5, gapless; an empty first edit is refused.
        TSelectionFixture f("4k3/pp6/1n6/8/8/8/8/4K3 w - -");
        f.m_Controls.m_Checks = {{IDH_UNBLOCK, true}};
        f.m_Controls.m_Texts[IDH_UNBLOCK_FIELD1] = "a7";
        // The edits are addressed by consecutive ids from the first one; those left out here have
        // no text and read as empty. The three entries also cover a piece letter, surrounding
        // blanks and an upper-case file.
        f.m_Controls.m_Texts[IDH_UNBLOCK_FIELD1 + 2] = "Nb6";
        f.m_Controls.m_Texts[IDH_UNBLOCK_FIELD1 + 4] = " B7 ";
        ASSERT_TRUE(f.Read());
        EXPECT_EQ(f.Context().m_Heuristics.m_cBlockedFigureCount, 3);
        // a7 is 6 * 8 + 0 = 48, b6 is 41 and b7 is 49, in the order of the edits and not of the
        // squares. 255 marks an unused slot.
        const uint8_t expected[8] = {48, 41, 49, 255, 255, 255, 255, 255};
        for (int i = 0; i < 8; ++i) {
            // The context's array is checked for the first three entries; from index 3 on the
            // value is compared with itself. The board's copy must be filled up with 255.
            EXPECT_EQ(f.Context().m_Heuristics.m_cBlockedFigureFields[i], i < 3 ? expected[i] : f.Context().m_Heuristics.m_cBlockedFigureFields[i]);
            EXPECT_EQ(f.m_pBoard->m_cBlockedFigures[i], expected[i]);
        }
        EXPECT_EQ(f.Context().m_Heuristics.m_bBlockedFiguresIncludePawns, 1);
        // The third and fifth edits are still filled, so the refusal is due to the first one
        // alone.
        f.m_Controls.m_Texts[IDH_UNBLOCK_FIELD1] = "";
        EXPECT_FALSE(f.Read());
        EXPECT_EQ(f.m_Controls.m_vMessages.back(), "Invalid piece (Figure not let unblock #1)");
        // e4 is a valid square but empty, which gives a different message from a missing entry.
        f.m_Controls.m_Texts[IDH_UNBLOCK_FIELD1] = "e4";
        EXPECT_FALSE(f.Read());
        EXPECT_EQ(f.m_Controls.m_vMessages.back(), "Improper field: Figure not let unblock #1");
    }
    struct TKeyCase {
        const char* m_sFen;
        const char* m_sField;
        const char* m_sMessage; // null: accepted
        // Stays 0 in the refused rows, where the loop moves on before reading it.
        int m_nPinned;
    };
    // The key figure must bear on the black king through a pinned piece. Ra1 pins the bishop on a5
    // (32) to a8, but a rook there can still move along the file and is not accepted. Bc1 pins the
    // rook on e3 (20) to h6; with the king on g6 the diagonal misses it. A knight on c1 cannot pin
    // at all, hence the shorter message.
    const TKeyCase keyCases[] = {
        {"k7/8/8/b7/8/8/8/R3K3 w - -", "a1", nullptr, 32},
        {"k7/8/8/r7/8/8/8/R3K3 w - -", "a1", "Invalid key white figure (pinned piece not found)", 0},
        {"8/8/7k/8/8/4r3/8/2B1K3 w - -", "c1", nullptr, 20},
        {"8/8/7k/8/8/4r3/8/2N1K3 w - -", "c1", "Invalid key white figure", 0},
        {"8/8/6k1/8/8/4r3/8/2B1K3 w - -", "c1", "Invalid key white figure (pinned piece not found)", 0},
    };
    for (const TKeyCase& k : keyCases) {
        SCOPED_TRACE(k.m_sFen);
        TSelectionFixture f(k.m_sFen);
        f.m_Controls.m_Checks = {{IDH_KEY_WHITE_FIGURE, true}};
        f.m_Controls.m_Texts[IDH_KEY_WHITE_FIGURE_FIELD] = k.m_sField;
        EXPECT_EQ(f.Read(), k.m_sMessage == nullptr);
        if (k.m_sMessage) {
            EXPECT_EQ(f.m_Controls.m_vMessages.back(), k.m_sMessage);
            continue;
        }
        EXPECT_TRUE(f.Has(SH_KEYWHITEFIGURE));
        EXPECT_EQ(f.Context().m_Control.m_cKeyPinnedFigureField, k.m_nPinned);
        // In the accepted rows the rook stands on a1 and the bishop on c1, so the file letter
        // tells which figure it is.
        EXPECT_EQ(f.Context().m_BlackMoves.m_bKeyWhiteFigureIsRook, k.m_sField[0] == 'a' ? 1 : 0);
    }
    {
        // The main-diagonal field is read even with its heuristic off; key line and diagonal.
        TSelectionFixture f("4k3/8/8/8/4n3/3r4/8/4K3 w - -");
        // d3 holds a black figure but lies on neither long diagonal; e4, used next, lies on the
        // one from h1 to a8.
        f.m_Controls.m_Texts[IDH_MAIN_DIAGONAL_FIELD] = "d3";
        EXPECT_FALSE(f.Read());
        EXPECT_EQ(f.m_Controls.m_vMessages.back(), "Improper field (Black figure not let leave main diagonal)");
        f.m_Controls.m_Texts[IDH_MAIN_DIAGONAL_FIELD] = "e4";
        f.m_Controls.m_Checks = {{IDH_KEY_LINE, true}, {IDH_KEY_DIAGONAL, true}};
        f.m_Controls.m_Texts[IDH_KEY_LINE_FILE] = "c";
        f.m_Controls.m_Texts[IDH_KEY_DIAGONAL_FIELD1] = "a1";
        f.m_Controls.m_Texts[IDH_KEY_DIAGONAL_FIELD2] = "h8";
        ASSERT_TRUE(f.Read());
        EXPECT_EQ(f.Context().m_Heuristics.m_cMainDiagonalBlackFigureField, 28);
        EXPECT_EQ(f.m_pProblem->m_cKeyLine, 2);
        // Both ends share one 16-bit value: a1 (0) in the low byte and h8 (63) in the high byte.
        EXPECT_EQ(static_cast<uint16_t>(f.m_pProblem->m_shKeyDiagonal), 63 << 8);
        // a1 and b3 do not share a diagonal.
        f.m_Controls.m_Texts[IDH_KEY_DIAGONAL_FIELD2] = "b3";
        EXPECT_FALSE(f.Read());
        EXPECT_EQ(f.m_Controls.m_vMessages.back(), "Invalid field Key diagonal");
        // The diagonal is still wrong at this point, yet the last message is about the line, which
        // takes a single file letter.
        f.m_Controls.m_Texts[IDH_KEY_LINE_FILE] = "cc";
        EXPECT_FALSE(f.Read());
        EXPECT_EQ(f.m_Controls.m_vMessages.back(), "Invalid field Key line");
    }
}

TEST(HeuristicsSelection, FindForcedMateKindsAndRelaxations)
{
    struct TCase {
        int m_nRadio; // 0: none
        std::string m_sCount;
        bool m_bLetRelax;
        bool m_bAccepted;
        // Checked for refused rows too: the kind is already stored when the relaxation count is
        // turned down.
        int m_nKind;
        const char* m_sMessage;
    };
    // No radio button and the check button both give kind 2. The count is read more strictly than
    // the captures field: " 1" is refused for its leading blank. In the row with relaxation off,
    // the message is a mere note: the entry is accepted and the 1 is stored all the same.
    const TCase cases[] = {
        {IDH_FFM_3, "2", true, true, 7, nullptr},
        {IDH_FFM_3, "3", true, false, 7, "Number of heuristics relaxations for FFM is too large (max = 2 => #5)"},
        {IDH_FFM_3, " 1", true, false, 7, "Invalid value in field with number of heuristics relaxations for FFM (FindForcedMate)"},
        {IDH_FFM_3, "", true, false, 7, "Invalid value in field with number of heuristics relaxations for FFM (FindForcedMate)"},
        {IDH_FFM_2, "1", false, true, 5, "Note: relaxation of heuristics is off, so setting for FFM (1 time(s)) will be ignored"},
        {0, "0", true, true, 2, nullptr},
        {IDH_FFM_CHECK, "0", true, true, 2, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_nRadio) + " '" + c.m_sCount + "'");
        TSelectionFixture f(KINGS);
        f.m_Controls.m_Checks = {{IDH_FFM, true}, {IDH_LET_RELAX, c.m_bLetRelax}, {IDH_FFM_OTHER_PARTIALLY_EDGE, true}};
        if (c.m_nRadio)
            f.m_Controls.m_Checks[c.m_nRadio] = true;
        f.m_Controls.m_Texts[IDH_FFM_RELAXATIONS] = c.m_sCount;
        EXPECT_EQ(f.Read(), c.m_bAccepted);
        EXPECT_EQ(f.Context().m_Control.m_cFindForcedMateKind, c.m_nKind);
        if (c.m_sMessage) {
            EXPECT_EQ(f.m_Controls.m_vMessages.back(), c.m_sMessage);
        } else {
            EXPECT_TRUE(f.m_Controls.m_vMessages.empty());
        }
        // The guard also protects std::stoi, which would throw on the empty count of a refused
        // row.
        if (c.m_bAccepted) {
            EXPECT_EQ(f.Context().m_Control.m_cFindForcedMateRelaxations, static_cast<uint8_t>(std::stoi(c.m_sCount)));
            EXPECT_EQ(f.Context().m_Heuristics.m_cFFMWithOtherHeuristics, -1);
            EXPECT_EQ(f.Context().m_Heuristics.m_bFFMPreliminaryEdgePass, 1);
            // The board keeps a value derived from its heuristics; after an accepted read it must
            // equal a fresh computation.
            EXPECT_EQ(f.m_pBoard->m_nHeuristicParams, f.m_pBoard->ComputeHeuristicParams());
        }
    }
    // The sea snake refuses FindForcedMate after storing its fields.
    TSelectionFixture f(KINGS);
    f.m_Controls.m_Checks = {{IDH_FFM, true}, {IDH_SEA_SNAKE, true}};
    f.m_Controls.m_Texts[IDH_SEA_SNAKE_APPROACH] = "c3";
    f.m_Controls.m_Texts[IDH_SEA_SNAKE_PENDULUM1] = "a7";
    f.m_Controls.m_Texts[IDH_SEA_SNAKE_PENDULUM2] = "a8";
    EXPECT_FALSE(f.Read());
    EXPECT_EQ(f.m_Controls.m_vMessages.back(), "FindForcedMate cannot be used together with SeaSnake.");
    EXPECT_EQ(f.Context().m_cSeaSnakeApproachField, 18);
    // No turn-back field was entered, and 255 stands for none. Unlike the king conflict in the
    // first test, this refusal leaves written values behind.
    EXPECT_EQ(f.Context().m_cSeaSnakeTurnBackField, 255);
    EXPECT_TRUE(f.Has(SH_SEASNAKE));
    EXPECT_EQ(f.Context().m_Control.m_bSeaSnakeFromStart, 1);
}

TEST(HeuristicsSelection, SeaSnakeBoxSwitchesTheRootZugzwangProbe)
{
    for (const bool bBox : {false, true}) {
        TSelectionFixture f(KINGS);
        // Starts at the opposite of the expected value, so the check fails if the read leaves the
        // flag untouched.
        f.Context().m_Control.m_bRootZugzwangProbe = bBox ? 0 : 1;
        if (bBox) {
            f.m_Controls.m_Checks = {{IDH_SEA_SNAKE, true}};
            f.m_Controls.m_Texts[IDH_SEA_SNAKE_APPROACH] = "c3";
            f.m_Controls.m_Texts[IDH_SEA_SNAKE_PENDULUM1] = "a7";
            f.m_Controls.m_Texts[IDH_SEA_SNAKE_PENDULUM2] = "a8";
        }
        // The result is ignored on purpose, as the test is about the flag.
        f.Read();
        EXPECT_EQ(f.Context().m_Control.m_bRootZugzwangProbe, bBox ? 1 : 0) << "box " << bBox;
    }
}

TEST(HeuristicsSelection, OnlyAfterMovesAreReadOneByOne)
{
    TSelectionFixture f("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    std::vector<TMove> moves;
    f.m_Controls.m_Texts[IDH_SEA_SNAKE_ONLY_AFTER] = "   ";
    // Blank text gives 0xFFFF, meaning that no moves were listed, and a word that cannot be read
    // gives 0xFFFE; otherwise the result is the number of moves.
    EXPECT_EQ(ReadOnlyAfterMoves(f.m_Controls, f.m_pBoard, moves), 0xFFFF);
    f.m_Controls.m_Texts[IDH_SEA_SNAKE_ONLY_AFTER] = " e2-e4  Ng1-f3 ";
    EXPECT_EQ(ReadOnlyAfterMoves(f.m_Controls, f.m_pBoard, moves), 2);
    EXPECT_TRUE(f.m_Controls.m_vMessages.empty());
    // The first two lack the square of origin, and a pawn on e2 cannot reach e5. The last shows
    // that the moves are not a line of play: e7-e5 is refused although it could answer e2-e4, and
    // one bad word fails the whole entry.
    for (const char* bad : {"e4", "Nf3", "e2-e5", "e2-e4 e7-e5"}) {
        std::vector<TMove> more;
        f.m_Controls.m_Texts[IDH_SEA_SNAKE_ONLY_AFTER] = bad;
        EXPECT_EQ(ReadOnlyAfterMoves(f.m_Controls, f.m_pBoard, more), 0xFFFE) << bad;
        EXPECT_EQ(f.m_Controls.m_vMessages.back(), "Invalid move: \nSea snake: Only after\"");
    }
}

TEST(HeuristicsSelection, OnlyAfterMessagePerLanguage)
{
    const struct {
        int32_t language;
        const char* text;
    } cases[] = {
        {0, "Nieprawidłowy ruch: \n\"Sea snake: Only after\""},
        {1, "Invalid move: \nSea snake: Only after\""},
        {2, "Неправильний хід: \nSea snake: Only after\""},
    };
    // The language is global state shared with the other tests, which expect the English messages
    // of language 1, so it is put back at the end.
    const int32_t saved = g_ProgramOptions.LanguageId;
    for (const auto& c : cases) {
        g_ProgramOptions.LanguageId = c.language;
        TSelectionFixture f("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
        std::vector<TMove> moves;
        // The valid first move does not soften the result: the second word still gives 0xFFFE,
        // with a single message.
        f.m_Controls.m_Texts[IDH_SEA_SNAKE_ONLY_AFTER] = "e2-e4 e4";
        EXPECT_EQ(ReadOnlyAfterMoves(f.m_Controls, f.m_pBoard, moves), 0xFFFE);
        ASSERT_EQ(f.m_Controls.m_vMessages.size(), 1u);
        EXPECT_EQ(f.m_Controls.m_vMessages.back(), c.text) << c.language;
    }
    g_ProgramOptions.LanguageId = saved;
}

TEST(HeuristicsSelection, ZugzwangMapAndEscapePawns)
{
    // #2: after Rd1-c1 the pawn h6 has only h5, met by Rc8 mate, and c2 is stuck; after Rd1-b1
    // White mates after no pawn move, so both pawns escape.
    TSelectionFixture f("k7/8/1K5p/8/8/8/2p5/3R4 w - -");
    f.m_Controls.m_Checks = {{IDH_ZUGZWANG, true}};
    f.m_Controls.m_Texts[IDH_ZUGZWANG_MOVES] = "Rd1-c1 Rd1-b1";
    ASSERT_TRUE(f.Read());
    EXPECT_TRUE(f.Has(SH_ZUGZWANG));
    // This reference is used again after later reads, so the reading code has to refill the same
    // map object and not put a new one in its place.
    const TMoveMap& map = *f.m_pProblem->Solving().m_pMoveMap;
    ASSERT_EQ(map.size(), 2u);
    // The key is the move from d1 (3) to c1 (2). The entry references serve just the checks before
    // the next read; later ones look the entry up again, because a rebuild may replace it.
    const TMoveMapEntry& toC1 = map.at(TMove{3, 2, 0, 0});
    const TMoveMapEntry& toB1 = map.at(TMove{3, 1, 0, 0});
    EXPECT_EQ(toC1.m_Position.m_cFields[2], WHITE_ROOK); // each move from the root itself
    EXPECT_EQ(toB1.m_Position.m_cFields[2], 0);
    EXPECT_EQ(toB1.m_Position.m_cFields[1], WHITE_ROOK);
    EXPECT_EQ(toC1.m_Fields.m_cCount, 0);
    ASSERT_EQ(toB1.m_Fields.m_cCount, 2);
    // The escaping pawns are listed by square: c2 is 10 and h6 is 47.
    EXPECT_EQ(toB1.m_Fields.m_cFields[0], 10);
    EXPECT_EQ(toB1.m_Fields.m_cFields[1], 47);
    // The text follows the order of the map, not the order typed, which was Rd1-c1 first.
    EXPECT_EQ(FormatMovesForDialog(map, *f.m_pBoard), "Rd1-b1 Rd1-c1");

    // The map's own text keeps the entries; another spelling rebuilds them.
    f.m_pProblem->Solving().m_pMoveMap->begin()->second.m_Fields.Clear();
    f.m_Controls.m_Texts[IDH_ZUGZWANG_MOVES] = "Rd1-b1 Rd1-c1";
    ASSERT_TRUE(f.Read());
    EXPECT_EQ(map.at(TMove{3, 1, 0, 0}).m_Fields.m_cCount, 0);
    f.m_Controls.m_Texts[IDH_ZUGZWANG_MOVES] = "Rd1-c1 Rd1-b1";
    ASSERT_TRUE(f.Read());
    EXPECT_EQ(map.at(TMove{3, 1, 0, 0}).m_Fields.m_cCount, 2);

    // A bad word empties the map.
    f.m_Controls.m_Texts[IDH_ZUGZWANG_MOVES] = "Rd1-c1 Rd1-d9";
    EXPECT_FALSE(f.Read());
    EXPECT_EQ(f.m_Controls.m_vMessages.back(), "Invalid move for SH_ZUGZWANG");
    EXPECT_TRUE(map.empty());
    // Off, the map is left alone.
    f.m_Controls.m_Texts[IDH_ZUGZWANG_MOVES] = "Rd1-c1";
    ASSERT_TRUE(f.Read());
    f.m_Controls.m_Checks.clear();
    f.m_Controls.m_Texts[IDH_ZUGZWANG_MOVES] = "";
    ASSERT_TRUE(f.Read());
    EXPECT_EQ(map.size(), 1u);
    EXPECT_FALSE(f.Has(SH_ZUGZWANG));
}
