// The texts of the progress area and the clock, and the checks of the options dialog driven
// through its real controls.
#include "window_test_support.h"

#include "board/startup_tables.h"
#include "platform/program_options.h"
#include "problems/chess_problem.h"
#include "problems/multithreaded_chessboard.h"
#include "ui/board_mouse.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"
#include "ui/progress_area.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "platform/system_info.h"

#include <cstdio>
#include <cstring>
#include <map>

TEST(ProgressTexts, MemoryAndRegisterSizes)
{
    // Bytes are cut to whole megabytes, so one byte less than 1 MB gives 0MB. Gigabytes start at
    // 1000 MB, not at 1024: 1000 / 1024 is 0.98 and reads 1.0GB, 3276 / 1024 is 3.2.
    const struct {
        uint64_t m_nBytes;
        const char* m_szText;
    } memory[] = {{0, "0MB"}, {999ull << 20, "999MB"}, {1000ull << 20, "1.0GB"}, {3276ull << 20, "3.2GB"}, {(1ull << 20) - 1, "0MB"}};
    for (const auto& row : memory)
        EXPECT_EQ(FormatMemorySize(row.m_nBytes), row.m_szText) << row.m_nBytes;
    // Units change at 950, not at 1024. 972799 is 949 * 1024 + 1023 and still reads 949k; 972800
    // is 950 * 1024 and reads 1.0M, although it is only 0.93 of 2^20. The lift to 1.0 holds for k
    // and M but not for G, where 950 * 2^20 reads 0.9G. Fractions of a k are cut, so 2047 gives
    // 1k, and M loses its decimal from 10 * 2^20 on. Zero gives an empty text.
    const struct {
        int64_t m_nElements;
        const char* m_szText;
    } registers[] = {{0, ""},           {1, "1"},           {949, "949"},         {950, "1.0k"},       {973, "1.0k"},
                     {1024, "1k"},      {2047, "1k"},       {972799, "949k"},     {972800, "1.0M"},   {0x9FFFFF, "10.0M"},
                     {0xA00000, "10M"}, {996147199, "949M"}, {996147200, "0.9G"}, {2147483648, "2.0G"}};
    for (const auto& row : registers)
        EXPECT_EQ(FormatRegisterSize(row.m_nElements), row.m_szText) << row.m_nElements;
}

TEST(ProgressTexts, ClockAndPassLine)
{
    // Hours appear from 3600 seconds on, and only then are the minutes padded to two digits: 3661
    // is 1 hour, 1 minute and 1 second. A negative time gives an empty text, not a zero.
    const struct {
        int32_t m_nSeconds;
        const char* m_szText;
    } clocks[] = {{0, "0:00"}, {59, "0:59"}, {3599, "59:59"}, {3600, "1:00:00"}, {3661, "1:01:01"}, {-1, ""}};
    for (const auto& row : clocks)
        EXPECT_EQ(FormatClockText(row.m_nSeconds), row.m_szText) << row.m_nSeconds;
    // Every part brings its own trailing space, so parts can be joined without separators. A
    // second argument of 2 adds the letter c in the line before the heuristics one, while the line
    // with 0x204 has no letter and shows that value in hexadecimal.
    EXPECT_EQ(FormatPassLine(1, 0, 0, false), "Pass 1 ");
    EXPECT_EQ(FormatPassLine(1, 2, 0, false), "Pass 1c ");
    EXPECT_EQ(FormatPassLine(2, 2, 0x204, false), "Pass 2 SH(204h) ");
    g_ProgramOptions.QuickMode = true;
    EXPECT_EQ(FormatPassLine(3, 0, 0, true), "Pass 3 Safe mode ON ");
    g_ProgramOptions.QuickMode = false;
    // Same arguments as above: with QuickMode off, the last one no longer shows.
    EXPECT_EQ(FormatPassLine(3, 0, 0, true), "Pass 3 ");
    // The option is global; it is left switched on for the tests that follow.
    g_ProgramOptions.QuickMode = true;
}

TEST(ProgressTexts, ThreadsOfTheMemoryLine)
{
    TChessProblem problem;
    problem.m_cThreadsPerLevel = 4;
    problem.SetThreadCount(4);
    // The texts below are checked for a board in this state; another one would make them
    // meaningless, so the test stops here.
    ASSERT_EQ(problem.m_cBoardFlags, BOARD_FLAGS_SOLVING_ROOT);
    problem.m_cMultithreadingLevels = 1;
    EXPECT_EQ(FormatThreadsText(problem), "4");
    // Workers that have finished the pass are taken off: 4 - 1 = 3.
    problem.m_cFinishedPassWorkers = 1;
    EXPECT_EQ(FormatThreadsText(problem), "3");
    // Back to 0, so that the next text shows the effect of the levels alone.
    problem.m_cFinishedPassWorkers = 0;
    // One factor is written for each level, hence three of them.
    problem.m_cMultithreadingLevels = 3;
    EXPECT_EQ(FormatThreadsText(problem), "4*4*4");
    // After the engine forced another count, the deeper levels keep the count chosen before.
    static_cast<TMultithreadedChessboard*>(problem.m_pStartChessboard)->m_nPreviousThreadCount = 2;
    // The first factor stays at the count now set, 4; the override of 2 replaces it in the two
    // levels below, which gives 4*2*2.
    EXPECT_EQ(problem.GetThreadCountOverride(), 2u);
    EXPECT_EQ(FormatThreadsText(problem), "4*2*2");
}

TEST(BoardNotes, AfterABlackMoveTheMateInOneOrTheStoredMateIsNamed)
{
    g_ProgramOptions.LanguageId = 1;
    TChessProblem problem;
    problem.SetThreadCount(1);
    // The Insert near the end needs a register with room for entries.
    problem.Solving().m_TemporaryRegister.m_nCapacity = 1u << 16;
    TChessboard& board = *problem.m_pStartChessboard;
    // Eight men: no precalculated data is asked. Qg1-g8 mates.
    std::memset(board.m_cFields, 0, 64);
    // Fields count from a1 = 0 along the ranks, so the index is 8 * (rank - 1) + file with a as 0:
    // a8 is 8 * 7 + 0 = 56, h1 is 7.
    board.m_cFields[56] = BLACK_KING;     // a8
    board.m_cFields[48] = BLACK_PAWN;     // a7
    board.m_cFields[49] = BLACK_PAWN;     // b7
    board.m_cFields[50] = BLACK_PAWN;     // c7
    board.m_cFields[42] = BLACK_PAWN;     // c6
    board.m_cFields[7] = WHITE_KING;      // h1
    board.m_cFields[6] = WHITE_QUEEN;     // g1
    board.m_cFields[15] = WHITE_PAWN;     // h2
    // The fields were written directly, so the board has to recount what it derives from them
    // before it is asked anything. The same goes for the second position below.
    ASSERT_TRUE(board.TryRecountAndValidate(false));
    // Five plies are three White moves with two Black replies between them, that is a mate in
    // three.
    board.m_shPliesLeft = board.m_shPliesAtRoot = 5;
    // NoteAfterBlackMove gets only the board and reaches the register through this pointer.
    board.m_pProblem = &problem;
    EXPECT_EQ(NoteAfterBlackMove(board), L"#1 in current position");
    // No mate in one, but the register knows a mate in three.
    board.m_cFields[6] = 0;
    board.m_cFields[3] = WHITE_QUEEN;     // d1
    board.m_cFields[42] = 0;
    board.m_cFields[51] = BLACK_PAWN;     // d7 blocks the d-file
    ASSERT_TRUE(board.TryRecountAndValidate(false));
    board.m_shPliesLeft = board.m_shPliesAtRoot = 5;
    // A mate in one would be named first and hide the note from the register.
    ASSERT_FALSE(board.HasWhiteMateInOne());
    // Neither a mate in one nor an entry is known yet, so the note is empty. This shows that the
    // text after the Insert comes from the register.
    EXPECT_EQ(NoteAfterBlackMove(board), L"");
    // Stored for 5 plies, which the note turns into moves: (5 + 1) / 2 = 3.
    problem.Solving().m_TemporaryRegister.Insert(5, board, true);
    EXPECT_EQ(NoteAfterBlackMove(board), L"Temp.reg.: #3 (or less) in current position");
}

TEST(BoardGeometry, PaletteColumnsAndPromotionQuarters)
{
    // The pawn stands in two columns, 5 and 6. The way back from piece to column is therefore
    // tested for 0 to 5 only, and a pawn gives 5.
    const uint8_t pieces[] = {FIGURE_KING, FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT, FIGURE_PAWN, FIGURE_PAWN};
    for (uint8_t column = 0; column <= 6; ++column)
        EXPECT_EQ(ColumnToPiece(column), pieces[column]);
    // Beyond the palette there is no fallback value: the function throws a string literal, so a
    // caller has to catch const char*.
    EXPECT_THROW(ColumnToPiece(7), const char*);
    g_cFigureInHand = 0;
    // 255 stands for an empty hand and is no column.
    EXPECT_EQ(PieceToColumn(), 255);
    for (uint8_t column = 0; column <= 5; ++column) {
        // The colour bit must not matter: a black piece has the column of the white one.
        g_cFigureInHand = static_cast<uint8_t>(pieces[column] | FIGURE_BLACK);
        EXPECT_EQ(PieceToColumn(), column);
    }
    g_cFigureInHand = 0x43;
    // A value that matches no piece throws as well and is not taken for an empty hand.
    EXPECT_THROW(PieceToColumn(), const char*);
    // The hand is global, so it is emptied for the tests that follow.
    g_cFigureInHand = 0;
    // g8 is x 300-349, y 31-80: quarters by the screen, whatever the rotation.
    EXPECT_EQ(PromotionOfQuarter(310, 40), FIGURE_QUEEN);
    // The field is halved at about x 325 and y 56: 310 lies left and 340 right, 40 above and 70
    // below.
    EXPECT_EQ(PromotionOfQuarter(340, 40), FIGURE_ROOK);
    EXPECT_EQ(PromotionOfQuarter(310, 70), FIGURE_BISHOP);
    EXPECT_EQ(PromotionOfQuarter(340, 70), FIGURE_KNIGHT);
    EXPECT_EQ(FieldAtPoint(0, 430), 0);
    // Fields are 50 pixels wide, so x = 400 would begin a ninth column. It still counts to the
    // last one, and h8 is returned; 401 is the first x outside and gives -1.
    EXPECT_EQ(FieldAtPoint(400, 31), 63);
    EXPECT_EQ(FieldAtPoint(401, 100), -1);
}

namespace {

// Keeps the options and the thread count of the process apart from what the tests type into the
// dialog, since accepted values go into globals.
class OptionsDialog : public testing::Test {
protected:
    void SetUp() override
    {
        // Copied before the window opens, so changes made during its start are undone too.
        m_Saved = g_ProgramOptions;
        m_nSavedThreads = g_nThreadsPerLevel;
        OpenWindow(NarrowToWide(TestDirectory() + "/sample_problems.cp"));
        // Boxes shown at start-up would spoil the counts in the tests.
        g_vShownBoxes.clear();
    }
    void TearDown() override
    {
        // The window goes first and the options are put back afterwards, so nothing it does to
        // them while closing remains.
        CloseWindow();
        g_ProgramOptions = m_Saved;
        g_nThreadsPerLevel = m_nSavedThreads;
    }

    // Opens the dialog modally and, inside its modal loop, types the fields, presses the
    // buttons in turn and leaves it with Cancel when it is still open. The result: whether
    // the dialog was still open after each button.
    std::vector<bool> RunDialog(const std::vector<std::pair<int, std::string>>& fields, const std::vector<int>& buttons)
    {
        std::vector<bool> open;
        // ShowOptionsDialog blocks until the dialog is closed, so the work is queued beforehand
        // and run by the dialog's own modal loop. The captured references stay valid because this
        // function is still waiting in that call.
        wxTheApp->CallAfter([&] {
            ASSERT_NE(g_pOptionsDialog, nullptr);
            for (const auto& [id, text] : fields)
                static_cast<wxTextCtrl*>(g_pOptionsDialog->FindWindow(id))->SetValue(text);
            for (int button : buttons) {
                wxCommandEvent click(wxEVT_BUTTON, button);
                click.SetEventObject(g_pOptionsDialog->FindWindow(button));
                g_pOptionsDialog->FindWindow(button)->GetEventHandler()->ProcessEvent(click);
                open.push_back(g_pOptionsDialog->IsModal() && g_pOptionsDialog->GetReturnCode() == 0);
                // A dialog that a button has closed must not be ended a second time below.
                if (!open.back())
                    return;
            }
            g_pOptionsDialog->EndModal(wxID_CANCEL);
        });
        ShowOptionsDialog();
        return open;
    }

    TProgramOptions m_Saved;
    unsigned m_nSavedThreads = 0;
};

} // namespace

// The options carry over from one RunDialog to the next, so each refusal is checked against the
// value accepted before it.
TEST_F(OptionsDialog, AcceptedAndRefusedEntries)
{
    // " 50 " is a number with spaces around it: accepted.
    EXPECT_EQ(RunDialog({{IDC_TEMP_REG_RATIO, " 50 "}}, {wxID_OK}), std::vector<bool>{false});
    EXPECT_EQ(g_ProgramOptions.MaxMemRatioForTempReg, 50);
    EXPECT_TRUE(g_vShownBoxes.empty());

    // "+5" carries a sign: refused with its message; the dialog stays open.
    EXPECT_EQ(RunDialog({{IDC_TEMP_REG_RATIO, "+5"}}, {wxID_OK}), std::vector<bool>{true});
    // Exactly one box, as the accepted entry before it showed none.
    ASSERT_EQ(g_vShownBoxes.size(), 1u);
    EXPECT_EQ(g_vShownBoxes[0].m_sText, L"Improper value in field with memory ratio for temporary data.");
    EXPECT_EQ(g_vShownBoxes[0].m_sCaption, L"Information");
    // Still the 50 accepted above, not the 5 from the refused text.
    EXPECT_EQ(g_ProgramOptions.MaxMemRatioForTempReg, 50);

    // Threads per level 100 becomes 64 without a word.
    g_vShownBoxes.clear();
    EXPECT_EQ(RunDialog({{IDC_THREADS_PER_LEVEL, "100"}, {IDC_MULTITHREADING_LEVELS, "1"}}, {wxID_OK}), std::vector<bool>{false});
    EXPECT_EQ(g_nThreadsPerLevel, 64u);
    EXPECT_TRUE(g_vShownBoxes.empty());

    // 8 threads and 4 levels (4680 threads) are accepted, 8 and 5 (8^5 = 32768) refused.
    EXPECT_EQ(RunDialog({{IDC_THREADS_PER_LEVEL, "8"}, {IDC_MULTITHREADING_LEVELS, "4"}}, {wxID_OK}), std::vector<bool>{false});
    // The 4680 are the threads of all four levels together: 8 + 64 + 512 + 4096.
    EXPECT_EQ(g_nThreadsPerLevel, 8u);
    EXPECT_EQ(g_ProgramOptions.MultithreadingLevels, 4);
    EXPECT_EQ(RunDialog({{IDC_THREADS_PER_LEVEL, "8"}, {IDC_MULTITHREADING_LEVELS, "5"}}, {wxID_OK}), std::vector<bool>{true});
    ASSERT_FALSE(g_vShownBoxes.empty());
    EXPECT_EQ(g_vShownBoxes.back().m_sText, L"Too many threads and/or multithreading levels.");
    EXPECT_EQ(g_nThreadsPerLevel, 8u);
    // The refused pair leaves both values of the accepted one, 8 and 4.
    EXPECT_EQ(g_ProgramOptions.MultithreadingLevels, 4);

    // Scheduler and tablebase levels.
    const struct {
        // Leading digits are enough, so "5abc" passes and "x" fails. The scheduler takes no minus
        // sign, not even in "-0", and no 10; the tablebase field takes -1 but neither -2 nor 256.
        int m_nField;
        std::string m_sText;
        bool m_bAccepted;
    } levels[] = {{IDC_SCHEDULER_LEVELS, "9", true},   {IDC_SCHEDULER_LEVELS, "10", false}, {IDC_SCHEDULER_LEVELS, "00", true},
                  {IDC_SCHEDULER_LEVELS, "-0", false}, {IDC_SCHEDULER_LEVELS, "5abc", true}, {IDC_SCHEDULER_LEVELS, "x", false},
                  {IDC_LICHESS_LEVELS, "-1", true},    {IDC_LICHESS_LEVELS, "-2", false},    {IDC_LICHESS_LEVELS, "256", false}};
    for (const auto& row : levels) {
        g_vShownBoxes.clear();
        EXPECT_EQ(RunDialog({{row.m_nField, row.m_sText}}, {wxID_OK}), std::vector<bool>{!row.m_bAccepted}) << row.m_sText;
        bool bRefusal = false; // notes such as the custom-scheduler one may come with an accepted value
        // rfind with position 0 compares only at the start of the text, so this asks whether the
        // message begins with these words.
        for (const TShownBox& box : g_vShownBoxes)
            bRefusal |= box.m_sText.rfind(L"Invalid number of ", 0) == 0;
        // Checked both ways: a refused value has to bring the message, an accepted one must not.
        EXPECT_EQ(bRefusal, !row.m_bAccepted) << row.m_sText;
    }
    // The last accepted entry was -1; the refused -2 and 256 after it did not replace it.
    EXPECT_EQ(g_ProgramOptions.LichessLevels, -1);
}

// Values may be taken over only after every field has passed. If each were stored as it is
// checked, the first three would stay changed although the dialog was cancelled.
TEST_F(OptionsDialog, CancelAfterARefusedOkChangesNothing)
{
    const TProgramOptions before = g_ProgramOptions;
    const unsigned threads = g_nThreadsPerLevel;
    // The precalculated share, the scheduler and tablebase levels pass, then the threads fail.
    EXPECT_EQ(RunDialog({{IDC_PRECALC_RATIO, "7"}, {IDC_SCHEDULER_LEVELS, "3"}, {IDC_LICHESS_LEVELS, "4"},
                         {IDC_THREADS_PER_LEVEL, "70"}, {IDC_MULTITHREADING_LEVELS, "4"}},
                        {wxID_OK}),
              std::vector<bool>{true});
    ASSERT_FALSE(g_vShownBoxes.empty());
    // Even when 70 is cut to 64 threads, four levels give more than 64^4 = 16777216, so the entry
    // fails whichever number is used.
    EXPECT_EQ(g_vShownBoxes.back().m_sText, L"Too many threads and/or multithreading levels.");
    EXPECT_EQ(g_ProgramOptions.MaxMemRatioForPrecalculatedData, before.MaxMemRatioForPrecalculatedData);
    EXPECT_EQ(g_ProgramOptions.PrecalculatedDataQuota, before.PrecalculatedDataQuota);
    EXPECT_EQ(g_ProgramOptions.SchedulerLevels, before.SchedulerLevels);
    EXPECT_EQ(g_ProgramOptions.LichessLevels, before.LichessLevels);
    EXPECT_EQ(g_ProgramOptions.MultithreadingLevels, before.MultithreadingLevels);
    // The thread count is kept outside the options structure and needs its own comparison.
    EXPECT_EQ(g_nThreadsPerLevel, threads);
}

TEST(DescriptionLinks, OnlyWebAddressesAreOpened)
{
    // Only http and https pass, in upper or lower case, and something has to follow the slashes. A
    // space, a line break or a quotation mark anywhere in the address refuses it.
    const struct {
        const char* m_szAddress;
        bool m_bOpenable;
    } rows[] = {{"https://www.yacpdb.org/#123", true}, {"http://example.org/a?b=c", true}, {"HTTPS://Example.org", true},
                {"file:///etc/passwd", false},        {"javascript:alert(1)", false},    {"/usr/bin/xterm", false},
                {"https://", false},                  {"https://a b", false},           {"http://x\n--flag", false},
                {"ftp://example.org", false},         {"https://a\"b", false}};
    for (const auto& row : rows)
        EXPECT_EQ(IsOpenableLink(row.m_szAddress), row.m_bOpenable) << row.m_szAddress;
    // OpenLink refuses such an address by itself and reports it with false; it does not count on
    // the caller having asked IsOpenableLink.
    EXPECT_FALSE(OpenLink("file:///etc/passwd"));
}

TEST(WindowToolTips, InTheLanguageAndByState)
{
    const std::string path = TestDirectory() + "/tips.cp";
    WriteTextFile(path, "UTF-8\n\n\n1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n");
    OpenWindow(NarrowToWide(path));
    // One language at a time, never an English title over a Polish body.
    EXPECT_EQ(ToolTipTextAt(540, 100), L"Program options");
    // Changed while the window is open: the tip is put together at each request and follows the
    // language at once.
    g_ProgramOptions.LanguageId = 0;
    EXPECT_EQ(ToolTipTextAt(540, 100), L"Opcje programu");
    g_ProgramOptions.LanguageId = 2;
    EXPECT_EQ(ToolTipTextAt(540, 100), L"Параметри програми");
    // English again for the texts below and for later tests.
    g_ProgramOptions.LanguageId = 1;
    // The thread peek says its tip only while a solve of several threads runs.
    EXPECT_EQ(ToolTipTextAt(THREAD_PEEK_LEFT + 5, THREAD_PEEK_TOP + 5), L"");
    // Take back shows its tip only when moves were played; save only with changes.
    EXPECT_EQ(ToolTipTextAt(440, 100), L"");
    // Nothing was played or changed since the file was opened, so both buttons stay without a tip.
    EXPECT_EQ(ToolTipTextAt(600, 100), L"");
    EXPECT_EQ(ToolTipTextAt(200, 200), L"");
    // The tag button names the problem's tags.
    EXPECT_EQ(ToolTipTextAt(514, 109), L"Tags");
    // Set directly in the problem; the tip reads the tags when asked, and without any it is the
    // bare title.
    GetCurrentProblem()->m_setTags = {L"echo", L"miniature"};
    EXPECT_EQ(ToolTipTextAt(514, 109), L"Tags: echo, miniature");
    CloseWindow();
}

TEST_F(OptionsDialog, SaveSettingsNotesThreadsAndManualControlWarns)
{
    // Known starting values, so that 5 is a real change of the thread count and the manual control
    // really gets switched on.
    g_nThreadsPerLevel = 4;
    g_ProgramOptions.MultithreadingLevels = 1;
    g_ProgramOptions.EnableManualEngineControl = false;
    EXPECT_EQ(RunDialog({{IDC_THREADS_PER_LEVEL, "5"}}, {IDC_SAVE_SETTINGS}), std::vector<bool>{false});
    ASSERT_FALSE(g_vShownBoxes.empty());
    EXPECT_EQ(g_vShownBoxes.back().m_sText, L"Note that thread settings will not be saved");
    // The note speaks of the saved settings only: the running program takes the new count.
    EXPECT_EQ(g_nThreadsPerLevel, 5u);

    // Manual engine control switched on: the warning, and the skip command is offered while solving.
    g_vShownBoxes.clear();
    // Queued before the call that RunDialog queues, and pending calls run in order, so the button
    // is set before OK is pressed. Should the control be missing or of another type, nothing is
    // set and the check of the option fails.
    wxTheApp->CallAfter([] {
        if (auto* yes = dynamic_cast<wxRadioButton*>(g_pOptionsDialog->FindWindow(IDC_MANUAL_CONTROL_YES)))
            yes->SetValue(true);
    });
    EXPECT_EQ(RunDialog({}, {wxID_OK}), std::vector<bool>{false});
    EXPECT_TRUE(g_ProgramOptions.EnableManualEngineControl);
    ASSERT_FALSE(g_vShownBoxes.empty());
    // The warning is looked for in the first box, as other notes may follow it.
    EXPECT_EQ(g_vShownBoxes[0].m_sCaption, L"Warning");
    EXPECT_NE(g_vShownBoxes[0].m_sText.find(L"manual engine control"), std::wstring::npos);
}

TEST(OptionsSizes, ShareOfThePhysicalMemory)
{
    // The expected texts are worked out from the memory of the machine the test runs on, so they
    // hold for any size.
    const uint64_t memory = GetMemoryStatus().m_nTotalPhysical;
    for (int32_t percent : {0, 1, 20, 100, 150}) {
        // Multiplied in 64 bits before the division, then cut to whole megabytes. A share above
        // 100 percent is not limited: 150 gives one and a half times the memory.
        const uint64_t megabytes = (static_cast<uint64_t>(percent) * memory / 100) >> 20;
        char expected[32];
        if (megabytes < 1000)
            std::snprintf(expected, sizeof(expected), "%llu MB", static_cast<unsigned long long>(megabytes));
        else
            std::snprintf(expected, sizeof(expected), "%0.1f GB", static_cast<double>(static_cast<float>(megabytes) / 1024.0f));
        // Both functions have to give the same text for the same share. Unlike FormatMemorySize
        // they put a space before the unit.
        EXPECT_EQ(FormatTemporaryDataSize(percent), expected) << percent;
        EXPECT_EQ(FormatPrecalculatedDataSize(percent), expected) << percent;
    }
    const TProgramOptions saved = g_ProgramOptions;
    // With -1 no share is used and the size comes from the options. The limit of the temporary
    // register is in megabytes, the quota of the precalculated data below in bytes.
    g_ProgramOptions.TempRegisterLimitMB = 999;
    EXPECT_EQ(FormatTemporaryDataSize(-1), "999 MB");
    g_ProgramOptions.TempRegisterLimitMB = 1000;
    // 1000 / 1024 is 0.98, rounded to 1.0.
    EXPECT_EQ(FormatTemporaryDataSize(-1), "1.0 GB");
    g_ProgramOptions.PrecalculatedDataQuota = 3276ull << 20;
    EXPECT_EQ(FormatPrecalculatedDataSize(-1), "3.2 GB");
    g_ProgramOptions = saved;
}

TEST_F(OptionsDialog, OutOfRangeRadioSettingsAreStoredAsTheirDefaults)
{
    // Neither 3 nor 7 belongs to one of the radio buttons. OK must then store a usable choice, 1
    // and 2, and not hand the old number back.
    g_ProgramOptions.WarnAboutSecondInstanceOfProgram = 3;
    g_ProgramOptions.MinimizeToTray = 7;
    EXPECT_EQ(RunDialog({}, {wxID_OK}), std::vector<bool>{false});
    EXPECT_EQ(g_ProgramOptions.WarnAboutSecondInstanceOfProgram, 1);
    EXPECT_EQ(g_ProgramOptions.MinimizeToTray, 2);
}

TEST_F(OptionsDialog, TwentyTwoEnglishTipsAndTheEnglishCustomSchedulerLabelInPolish)
{
    // Each of these controls must have a tip, and no other direct child of the dialog may have
    // one.
    const std::vector<int> tipped = {IDC_THREADS_PER_LEVEL, IDC_MULTITHREADING_LEVELS, IDC_QUICK_MODE_YES, IDC_QUICK_MODE_NO,
                                     IDC_SCHEDULER_LEVELS,  IDC_CUSTOM_SCHEDULER,      IDC_TEMP_REG_RATIO, IDC_PRECALC_RATIO,
                                     IDC_MAIN_VARIANT_SORT, IDC_LICHESS_LEVELS,        IDC_CLEAR_REGISTER, IDC_PROMPT_HEURISTICS,
                                     IDC_SHOW_MAIN_VARIANT, IDC_LOG_MOVES,             IDC_MINIMIZE_NO,    IDC_MINIMIZE_YES,
                                     IDC_MINIMIZE_CTRL,     IDC_WARN_NO,               IDC_WARN_YES,       IDC_WARN_STATUS,
                                     IDC_MANUAL_CONTROL_NO, IDC_MANUAL_CONTROL_YES};
    // Set before the dialog is opened, so that it is built in Polish.
    g_ProgramOptions.LanguageId = 0;
    std::map<int, std::wstring> tips;
    std::vector<std::wstring> labels;
    std::wstring afterFocus;
    int untipped = 0;
    wxTheApp->CallAfter([&] {
        ASSERT_NE(g_pOptionsDialog, nullptr);
        for (wxWindow* child : g_pOptionsDialog->GetChildren()) {
            const wxToolTip* tip = child->GetToolTip();
            // A listed control without a tip still gets an entry, with empty text. The size of the
            // map thus tells a missing control, and the check for empty text a missing tip.
            if (std::find(tipped.begin(), tipped.end(), child->GetId()) != tipped.end())
                tips[child->GetId()] = tip ? tip->GetTip().ToStdWstring() : std::wstring();
            else if (tip)
                ++untipped;
            if (dynamic_cast<wxStaticText*>(child))
                labels.push_back(child->GetLabel().ToStdWstring());
        }
        // An edit field that loses the focus keeps its tip.
        g_pOptionsDialog->FindWindow(IDC_SCHEDULER_LEVELS)->SetFocus();
        // Takes the focus away from the scheduler field, which is the event under test. If its tip
        // went with it, afterFocus would stay empty and differ from the text read earlier.
        g_pOptionsDialog->FindWindow(IDC_LICHESS_LEVELS)->SetFocus();
        if (const wxToolTip* tip = g_pOptionsDialog->FindWindow(IDC_SCHEDULER_LEVELS)->GetToolTip())
            afterFocus = tip->GetTip().ToStdWstring();
        g_pOptionsDialog->EndModal(wxID_CANCEL);
    });
    // Called directly, not through RunDialog, because the controls have to be inspected while the
    // dialog exists.
    ShowOptionsDialog();
    // Put back before the ASSERT below, which may leave the test early.
    g_ProgramOptions.LanguageId = 1;
    ASSERT_EQ(tips.size(), tipped.size());
    for (const auto& [id, text] : tips) {
        EXPECT_FALSE(text.empty()) << "no tip on " << id;
        // This letter serves as the mark of a Polish text.
        EXPECT_EQ(text.find(L"ą"), std::wstring::npos) << id; // English in every language
    }
    EXPECT_EQ(untipped, 0);
    // The two buttons of one choice share a tip, while the two thread fields each have their own.
    EXPECT_EQ(tips[IDC_QUICK_MODE_YES], tips[IDC_QUICK_MODE_NO]);
    EXPECT_NE(tips[IDC_THREADS_PER_LEVEL], tips[IDC_MULTITHREADING_LEVELS]);
    EXPECT_EQ(afterFocus, tips[IDC_SCHEDULER_LEVELS]);
    // The one label stays English in the Polish dialog; the Polish one next to it proves that the
    // dialog really was in that language.
    EXPECT_NE(std::find(labels.begin(), labels.end(), L"Custom scheduler"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), L"Zawsze pokazuj okno wyboru heurystyk"), labels.end());
}
