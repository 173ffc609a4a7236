// Every item of the main window's menu bar, read from the real menu bar (submenus too), chosen by
// keys with the sample problems loaded: each shows an effect or a message, never nothing. The
// table below names, per command, the state it is chosen in and the effect expected; an item
// without a row fails, so a new item needs one. The walk runs in an empty current folder, and an
// item that leaves a file there fails: the program's files belong in the user's data folder.
#include "window_test_support.h"

#include "board/locks.h"
#include "platform/processor_count.h"
#include "platform/threads.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/problem_search.h"
#include "search/engine_control.h"
#include "solving/shown_board.h"
#include "ui/shell_commands.h"
#include "ui/variant_clicks.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <sched.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace {

// What a command is expected to change.
enum class EEffect {
    Board,         // the fields or the side to move of the shown board
    Number,        // the shown problem
    Stipulation,   // the shown problem's stipulation
    SetUpMode,     // the start position open for set-up or accepted
    Checked,       // a check mark of the menus
    BoardView,     // the board drawn turned round
    Title,         // the window title (another file opened)
    Clipboard,     // the clipboard text
    FileWritten,   // the open problem file on disk
    FileDialog,    // a file dialog asked for
    Launch,        // a program or file started outside, or the note that the file is missing
    Message,       // a message box
    Dialog,        // a modal dialog (closed by Escape)
    Solve,         // a solve started (or ran and ended)
    SolveEnds,     // the running solve stopped
    EngineState,   // the solve paused or resumed
    SkipAsked,     // a skip of the root move asked for
    Editor,        // an editor of the window opened (tag, variant, number, comment)
    Variants,      // the shown problem's variants
    RedoMoves,     // the moves to redo of the shown problem
    Animation,     // a variant presentation started or asked to stop
    WindowSize,    // the progress area enlarged or made small
    Register,      // the temporary register of the shown problem emptied
    MenuTexts,     // the language of the menus
    PriorityOrMessage, // the priority's check mark moved, or the system refused with a box
};

// The state an item is chosen in (prepared by real input where cheap).
enum class EState {
    Sample,         // problem 1 of the sample file at its start position, nothing running
    Never,          // stays disabled: the row says why
    SecondProblem,  // problem 2 shown (from problem 1)
    HistoryBack,    // problem 2 visited, then back to problem 1
    SetUp,          // the start position open for set-up
    Raised,         // problem 1's stipulation raised by the arrow in set-up mode
    Modified,       // the same, then the position accepted
    EditUndone,     // that change taken back again
    CentredPosition,// a small position in the middle of the board pasted
    ClipboardFen,   // a FEN in the clipboard
    MovePlayed,     // the key Qb3-b8+ played
    MoveTakenBack,  // the key played and taken back
    Line,           // the whole main line of #2 played (Qb8+ Nxb8 Rd8#)
    MainVariantLast,// that line stored as the main variant, its last move shown
    MainVariant,    // that line stored as the main variant and taken back
    Animating,      // the main variant presented move by move
    Stopped,        // the long solve stopped (its temporary register filled)
    LongProblem,    // the initial position pasted at #12 (a solve of it runs until stopped)
    LongSolve,      // its solve running
    LongSolvePeek,  // the same with one thread peeked at
    LongSolveManual,// the same with manual engine control on
    Paused,         // the long solve paused
    Found,          // a search from the find dialog found problems (the first one shown)
    FoundSecond,    // the same, the second one found shown
    OtherChecked,   // another item of the item's group checked (priority, language)
};

struct TRow {
    int m_nId;
    EState m_State;
    EEffect m_Effect;
    int m_nAnswer = 1;              // the answer of the message boxes (OK 1, Cancel 2, No 7)
    const char* m_szWhy = nullptr;  // Never: why the item stays disabled
};

const TRow WALK[] = {
    // File
    {CMD_NEW_FILE, EState::Sample, EEffect::FileDialog},
    // The walk starts on the sample file, so the default file was never made: the open says so.
    {CMD_OPEN_DEFAULT_FILE, EState::Sample, EEffect::Message},
    {CMD_OPEN_SAMPLE_FILE, EState::Sample, EEffect::Title},
    {CMD_OPEN_FILE, EState::Sample, EEffect::FileDialog},
    {CMD_SAVE_CHANGES, EState::Modified, EEffect::FileWritten},
    {CMD_SAVE_AS, EState::Sample, EEffect::FileDialog},
    {CMD_APPEND_PROBLEMS_FROM_FILE, EState::Sample, EEffect::FileDialog},
    {CMD_REMOVE_PROBLEMS_FOUND_IN_FILE, EState::Sample, EEffect::FileDialog},
    // The save question of the change, answered Cancel: the window stays.
    {CMD_EXIT, EState::Modified, EEffect::Message, 2},
    // Position
    {CMD_COPY, EState::Sample, EEffect::Clipboard},
    {CMD_COPY_WITHOUT_VARIANTS, EState::Sample, EEffect::Clipboard},
    {CMD_COPY_WITHOUT_VARIANTS_OR_TAGS, EState::Sample, EEffect::Clipboard},
    {CMD_COPY_FEN, EState::Sample, EEffect::Clipboard},
    {CMD_COPY_FULL_FEN, EState::Sample, EEffect::Clipboard},
    {CMD_PASTE, EState::ClipboardFen, EEffect::Board},
    {CMD_PASTE_MIRRORED, EState::ClipboardFen, EEffect::Board},
    {CMD_ROTATE_POSITION, EState::CentredPosition, EEffect::Board},
    {CMD_SWAP_COLOURS, EState::CentredPosition, EEffect::Board},
    {CMD_SHIFT_POSITION_LEFT, EState::CentredPosition, EEffect::Board},
    {CMD_SHIFT_POSITION_RIGHT, EState::CentredPosition, EEffect::Board},
    {CMD_SHIFT_POSITION_UP, EState::CentredPosition, EEffect::Board},
    {CMD_SHIFT_POSITION_DOWN, EState::CentredPosition, EEffect::Board},
    {CMD_COPY_MOVES_SHORT, EState::MovePlayed, EEffect::Clipboard},
    {CMD_COPY_MOVES_FULL, EState::MovePlayed, EEffect::Clipboard},
    {CMD_COPY_VARIANTS_SHORT, EState::MainVariant, EEffect::Clipboard},
    {CMD_COPY_VARIANTS_FULL, EState::MainVariant, EEffect::Clipboard},
    {CMD_TOGGLE_SETUP_MODE, EState::Sample, EEffect::SetUpMode},
    {CMD_INCREASE_STIPULATION, EState::SetUp, EEffect::Stipulation},
    {CMD_DECREASE_STIPULATION, EState::SetUp, EEffect::Stipulation},
    {CMD_INCREASE_STIPULATION_BY_10, EState::SetUp, EEffect::Stipulation},
    {CMD_DECREASE_STIPULATION_BY_10, EState::Raised, EEffect::Stipulation},
    {CMD_UNDO_CHANGE, EState::Modified, EEffect::Stipulation},
    {CMD_REDO_CHANGE, EState::EditUndone, EEffect::Stipulation},
    // Problem
    {CMD_TYPE_DIRECT_MATE, EState::MovePlayed, EEffect::Board}, // the moves are taken back
    {CMD_TYPE_SELFMATE, EState::Never, EEffect::Message, 1, "only direct mates are solved"},
    {CMD_TYPE_HELPMATE, EState::Never, EEffect::Message, 1, "only direct mates are solved"},
    {CMD_SOLVE, EState::Sample, EEffect::Solve},
    {CMD_FIND_ALL_SOLUTIONS, EState::Sample, EEffect::Solve},
    {CMD_BLACK_DEFENCE, EState::MovePlayed, EEffect::Solve},
    {CMD_BLACK_DEFENCE_THOROUGH, EState::MovePlayed, EEffect::Solve},
    {CMD_STOP_SOLVING, EState::LongSolve, EEffect::SolveEnds},
    {CMD_SOLVE_AND_SHOW_MAIN_LINE, EState::Sample, EEffect::Solve},
    {CMD_PAUSE_SOLVING, EState::LongSolve, EEffect::EngineState},
    {CMD_PAUSE_ONE_THREAD, EState::LongSolvePeek, EEffect::EngineState},
    {CMD_RESUME_SOLVING, EState::Paused, EEffect::EngineState},
    {CMD_MOVE_BACK, EState::MovePlayed, EEffect::Board},
    {CMD_REDO_MOVE, EState::MoveTakenBack, EEffect::Board},
    {CMD_EDIT_MOVE_COMMENT, EState::MainVariantLast, EEffect::Editor},
    {CMD_NEXT_PROBLEM, EState::Sample, EEffect::Number},
    {CMD_PREVIOUS_PROBLEM, EState::SecondProblem, EEffect::Number},
    {CMD_NEW_PROBLEM, EState::Sample, EEffect::Number},
    {CMD_FIRST_PROBLEM, EState::SecondProblem, EEffect::Number},
    {CMD_LAST_PROBLEM, EState::Sample, EEffect::Number},
    {CMD_HISTORY_BACK, EState::SecondProblem, EEffect::Number},
    {CMD_HISTORY_FORWARD, EState::HistoryBack, EEffect::Number},
    {CMD_ADD_TAG, EState::Sample, EEffect::Editor},
    {CMD_REMOVE_TAG, EState::Sample, EEffect::Editor},
    {CMD_APPEND_TAGS_FROM_FILE, EState::Sample, EEffect::FileDialog},
    {CMD_FIND_PROBLEM, EState::Sample, EEffect::Dialog},
    {CMD_FIND_NEXT, EState::Found, EEffect::Number},
    {CMD_FIND_PREVIOUS, EState::FoundSecond, EEffect::Number},
    {CMD_SELECT_PROBLEM_NUMBER, EState::Sample, EEffect::Editor},
    {CMD_SELECT_PROBLEM_FROM_LIST, EState::Sample, EEffect::Editor},
    {CMD_FIND_SIMILAR_POSITIONS, EState::Sample, EEffect::Message},
    // View
    {CMD_ROTATE_BOARD_VIEW, EState::Sample, EEffect::BoardView},
    {CMD_TOGGLE_PROGRESS_AREA, EState::Sample, EEffect::WindowSize},
    // Variant
    {CMD_SAVE_MAIN_VARIANT, EState::Line, EEffect::Variants},
    {CMD_SAVE_VARIANT, EState::Line, EEffect::Editor},
    {CMD_SHOW_MAIN_VARIANT, EState::MainVariant, EEffect::RedoMoves},
    {CMD_SHOW_VARIANT, EState::MainVariant, EEffect::Editor},
    {CMD_ANIMATE_MAIN_VARIANT, EState::MainVariant, EEffect::Animation},
    {CMD_ANIMATE_VARIANT, EState::MainVariant, EEffect::Editor},
    {CMD_STOP_VARIANT_ANIMATION, EState::Animating, EEffect::Animation},
    {CMD_REMOVE_VARIANT, EState::MainVariant, EEffect::Editor},
    // Advanced
    // The heuristics dialog opens at the start of a solving pass (a short mate needs none).
    {CMD_SELECT_HEURISTICS_AND_SOLVE, EState::LongProblem, EEffect::Dialog},
    {CMD_SELECT_HEURISTICS_AND_FIND_ALL, EState::LongProblem, EEffect::Dialog},
    {CMD_SORT_INDICATIONS, EState::Sample, EEffect::Dialog},
    {CMD_OPTIONS, EState::Sample, EEffect::Dialog},
    {CMD_SAVE_TEMP_REGISTER, EState::Sample, EEffect::Dialog},
    {CMD_SAVE_TEMP_REGISTER_AS, EState::Sample, EEffect::Dialog},
    {CMD_READ_TEMP_REGISTER, EState::Sample, EEffect::Message},
    {CMD_READ_TEMP_REGISTER_FROM_FILE, EState::Sample, EEffect::FileDialog},
    {CMD_CLEAR_TEMP_REGISTER, EState::Stopped, EEffect::Register},
    {CMD_SKIP_MOVE, EState::LongSolveManual, EEffect::SkipAsked},
    {CMD_SHOW_POSITION_ID, EState::Sample, EEffect::Message},
    // The question about the mirror positions, answered Cancel: no test starts.
    {CMD_REGRESSION_TEST, EState::Sample, EEffect::Message, 2},
    {CMD_QUICK_REGRESSION_TEST, EState::Sample, EEffect::Message, 2},
    {CMD_GLOBAL_REGISTER_STATUS, EState::Sample, EEffect::Message},
    {CMD_VERIFY_DATA_FILES, EState::Sample, EEffect::Message, 2},
    {CMD_VERIFY_DATA_FILES_FROM_TYPE, EState::Sample, EEffect::Message, 2},
    {CMD_MAX_MATE_NEXT_POSITION, EState::Sample, EEffect::Message},
    {CMD_MAX_MATE_PREVIOUS_POSITION, EState::Sample, EEffect::Message},
    {CMD_POSITION_INFORMATION, EState::Sample, EEffect::Message},
    {CMD_PASTE_POSITION_BY_INDEX, EState::Sample, EEffect::Message},
    {CMD_PREVIOUS_POSITION_OF_TYPE, EState::Sample, EEffect::Message},
    {CMD_NEXT_POSITION_OF_TYPE, EState::Sample, EEffect::Message},
    {CMD_VERIFY_GENERATED_DATA, EState::Sample, EEffect::Message, 2},
    {CMD_VERIFY_PARTIAL_DATA, EState::Sample, EEffect::Message, 2},
    // The question first; OK is no Yes, so nothing is generated.
    {CMD_PRECALCULATE_DATA, EState::Sample, EEffect::Message},
    {CMD_CHECK_FEN_CODES_OF_FILE, EState::Sample, EEffect::FileDialog},
    // Priority
    {CMD_PRIORITY_HIGH, EState::OtherChecked, EEffect::PriorityOrMessage},
    {CMD_PRIORITY_ABOVE_NORMAL, EState::OtherChecked, EEffect::PriorityOrMessage},
    {CMD_PRIORITY_NORMAL, EState::OtherChecked, EEffect::PriorityOrMessage},
    {CMD_PRIORITY_BELOW_NORMAL, EState::OtherChecked, EEffect::PriorityOrMessage},
    {CMD_PRIORITY_LOW, EState::OtherChecked, EEffect::PriorityOrMessage},
    // (the processor items 2000-2063 below the table)
    // Help
    {CMD_OPEN_MANUAL, EState::Sample, EEffect::Launch},
    {CMD_OPEN_README, EState::Sample, EEffect::Launch},
    {CMD_ABOUT, EState::Sample, EEffect::Message},
    {CMD_THREADS_NOTE, EState::Sample, EEffect::Message},
    {CMD_NEW_PROBLEM_FROM_INITIAL_POSITION, EState::Sample, EEffect::Number},
    // Language
    {CMD_LANGUAGE_POLISH, EState::OtherChecked, EEffect::MenuTexts},
    {CMD_LANGUAGE_ENGLISH, EState::OtherChecked, EEffect::MenuTexts},
    {CMD_LANGUAGE_UKRAINIAN, EState::OtherChecked, EEffect::MenuTexts},
};

// Why an item is disabled at rest: the state it waits for.
const char* StateReason(EState state)
{
    switch (state) {
    case EState::Sample: return "nothing";
    case EState::Never: return "never enabled";
    case EState::SecondProblem: return "the first problem is shown";
    case EState::HistoryBack: return "no problem viewed after this one";
    case EState::SetUp: return "the position is not open for set-up";
    case EState::Raised: return "the position is not open for set-up";
    case EState::Modified: return "no change to save";
    case EState::EditUndone: return "no change taken back";
    case EState::CentredPosition: return "nothing";
    case EState::ClipboardFen: return "nothing";
    case EState::MovePlayed: return "no move played";
    case EState::MoveTakenBack: return "no move to redo";
    case EState::Line: return "no move played";
    case EState::MainVariantLast: return "no move of a variant played";
    case EState::MainVariant: return "the problem has no variants";
    case EState::Animating: return "no variant presented";
    case EState::Stopped: return "nothing";
    case EState::LongProblem: return "nothing";
    case EState::LongSolve: return "no solve running";
    case EState::LongSolvePeek: return "no solve running with a thread peeked";
    case EState::LongSolveManual: return "no solve running with manual engine control";
    case EState::Paused: return "no solve paused";
    case EState::Found: return "no search made";
    case EState::FoundSecond: return "no search made";
    case EState::OtherChecked: return "nothing";
    }
    return "";
}

const char* EffectName(EEffect effect)
{
    static const char* const NAMES[] = {"board", "problem number", "stipulation", "set-up mode", "check mark",
                                        "title", "clipboard", "file written", "file dialog", "launch", "message",
                                        "dialog", "solve", "solve ends", "engine state", "skip asked", "editor",
                                        "variants", "redo moves", "animation", "window size", "register",
                                        "menu texts", "priority or message"};
    return NAMES[static_cast<int>(effect)];
}

TMainWindow* Window()
{
    return dynamic_cast<TMainWindow*>(g_pMainWindow.load());
}

std::string ClipboardText()
{
    std::string text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
            text = data.GetText().utf8_str();
        wxTheClipboard->Close();
    }
    return text;
}

void SetClipboardText(const std::string& text)
{
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
        wxTheClipboard->Close();
    }
}

size_t RedoMoveCount()
{
    CCriticalSectionGuard display(g_csDisplay);
    const TChessProblem* problem = GetCurrentProblem();
    return problem ? g_mapRedoLists[problem->m_nNumber].size() : 0;
}

uintmax_t FileSize(const std::string& path)
{
    std::error_code ignored;
    const uintmax_t size = std::filesystem::file_size(path, ignored);
    return ignored ? 0 : size;
}

bool AnyEditorOpen()
{
    return IsTagEditorOpen() || IsVariantEditorOpen() || IsProblemNumberEditorOpen() || IsDescriptionEditorOpen() ||
           IsCommentEditorOpen();
}

// Everything a command may change that the user sees.
struct TSeen {
    size_t m_nBoxes = 0, m_nFileDialogs = 0, m_nLaunches = 0;
    uint32_t m_nNumber = 0;
    std::string m_sBoard; // the 64 fields and the plies left
    int16_t m_shPlies = 0;
    bool m_bAccepted = false;
    std::vector<bool> m_vChecked;
    wxString m_sTitle, m_sFileMenuTitle;
    std::string m_sClipboard;
    std::string m_sFile;
    uintmax_t m_nLogSize = 0;
    bool m_bSolving = false;
    TEngineStateView m_EngineState{};
    int m_nSchedulerPly = 0;
    bool m_bEditor = false;
    size_t m_nVariants = 0, m_nRedoMoves = 0;
    uint8_t m_cAnimation = 0;
    bool m_bStopAnimation = false;
    wxSize m_ClientSize;
    uint32_t m_nRegisterElements = 0;
    int m_nPriorityItem = 0;
    std::wstring m_sStatus;
    bool m_bFlipped = false;
};

class MenuWalk : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sched_getaffinity(0, sizeof m_OriginalAffinity, &m_OriginalAffinity), 0);
        char pattern[] = "/tmp/velmora-menu-walk-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_sScratch = pattern;
        ASSERT_EQ(chdir(m_sScratch.c_str()), 0);
        m_sPath = TestDirectory() + "/menu_walk_sample.cp";
        m_sSample = ReadTextFile(TestDirectory() + "/sample_problems.cp");
        ASSERT_FALSE(m_sSample.empty());
        WriteTextFile(m_sPath, m_sSample);
        g_vShownBoxes.clear();
        g_vFileDialogs.clear();
        g_sFileDialogAnswer.clear();
        g_nBoxAnswer = 1;
        SetProgramLaunchHook([this](const std::string&, const std::string&) {
            ++m_nLaunches;
            return true;
        });
        OpenWindow(NarrowToWide(m_sPath));
        m_sTitle = Window()->GetTitle();
        m_nNiceness = GetProcessNiceness();
    }
    void TearDown() override
    {
        g_nBoxAnswer = 7;
        g_ProgramOptions.EnableManualEngineControl = false;
        g_ProgramOptions.LanguageId = 1;
        StopAllSolvingAndWait();
        CloseWindow();
        g_nBoxAnswer = 1;
        SetProgramLaunchHook(nullptr);
        sched_setaffinity(0, sizeof m_OriginalAffinity, &m_OriginalAffinity);
        EXPECT_TRUE(FilesInCurrentFolder().empty());
        if (chdir(TestDirectory().c_str()) == 0)
            std::filesystem::remove_all(m_sScratch);
    }

    // What the commands left in the current folder (names joined by spaces).
    std::string FilesInCurrentFolder() const
    {
        std::string names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_sScratch, ignored))
            names += entry.path().filename().string() + " ";
        return names;
    }

    TSeen See() const
    {
        TSeen seen;
        seen.m_nBoxes = g_vShownBoxes.size();
        seen.m_nFileDialogs = g_vFileDialogs.size();
        seen.m_nLaunches = m_nLaunches;
        wxMenuBar* bar = Window()->GetMenuBar();
        seen.m_sTitle = Window()->GetTitle();
        seen.m_sFileMenuTitle = bar->GetMenuLabel(0);
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            AddCheckMarks(bar->GetMenu(i), seen.m_vChecked);
        seen.m_sClipboard = ClipboardText();
        seen.m_sFile = ReadTextFile(m_sPath);
        seen.m_nLogSize = FileSize(ProgramLogPath());
        seen.m_bEditor = AnyEditorOpen();
        seen.m_cAnimation = g_cVariantAnimationState.load();
        seen.m_bStopAnimation = g_bStopVariantAnimation.load();
        seen.m_ClientSize = Window()->GetClientSize();
        seen.m_nRedoMoves = RedoMoveCount();
        seen.m_sStatus = GetStatusText();
        seen.m_bFlipped = g_bBoardFlipped;
        for (int id = CMD_PRIORITY_HIGH; id <= CMD_PRIORITY_LOW; ++id)
            if (IsMenuItemChecked(id))
                seen.m_nPriorityItem = id;
        TChessProblem* problem = GetCurrentProblem();
        if (!problem)
            return seen;
        seen.m_nNumber = problem->m_nNumber;
        seen.m_shPlies = problem->m_shPlies;
        seen.m_bAccepted = g_bPositionAccepted;
        seen.m_bSolving = IsCurrentProblemBeingSolved();
        seen.m_EngineState = TEngineStateView::Read(*problem);
        seen.m_nSchedulerPly = problem->Solving().m_shSchedulerPly.load();
        seen.m_nVariants = problem->m_mapVariants.size();
        seen.m_nRegisterElements = problem->Solving().m_TemporaryRegister.GetElementsCount();
        CCriticalSectionGuard display(g_csDisplay);
        if (const TChessboard* board = GetShownBoard()) {
            seen.m_sBoard.assign(reinterpret_cast<const char*>(board->m_cFields), 64);
            seen.m_sBoard += std::to_string(board->m_shPliesLeft);
        }
        return seen;
    }

    static void AddCheckMarks(wxMenu* menu, std::vector<bool>& marks)
    {
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSubMenu())
                AddCheckMarks(item->GetSubMenu(), marks);
            else if (item->IsCheckable())
                marks.push_back(item->IsChecked());
        }
    }

    static bool Changed(EEffect effect, const TSeen& before, const TSeen& after)
    {
        switch (effect) {
        case EEffect::Board: return after.m_sBoard != before.m_sBoard;
        case EEffect::Number: return after.m_nNumber != before.m_nNumber;
        case EEffect::Stipulation: return after.m_shPlies != before.m_shPlies;
        case EEffect::SetUpMode: return after.m_bAccepted != before.m_bAccepted;
        case EEffect::Checked: return after.m_vChecked != before.m_vChecked;
        case EEffect::BoardView: return after.m_bFlipped != before.m_bFlipped;
        case EEffect::Title: return after.m_sTitle != before.m_sTitle;
        case EEffect::Clipboard: return after.m_sClipboard != before.m_sClipboard;
        case EEffect::FileWritten: return after.m_sFile != before.m_sFile;
        case EEffect::FileDialog: return after.m_nFileDialogs > before.m_nFileDialogs;
        case EEffect::Launch:
            return after.m_nLaunches > before.m_nLaunches ||
                   (after.m_nBoxes > before.m_nBoxes && g_vShownBoxes.back().m_sText.rfind(L"File not found: ", 0) == 0);
        case EEffect::Message: return after.m_nBoxes > before.m_nBoxes;
        case EEffect::Dialog: return false; // seen by the dialog hook
        case EEffect::Solve:
            return after.m_bSolving || after.m_nLogSize != before.m_nLogSize || after.m_sStatus != before.m_sStatus;
        case EEffect::SolveEnds: return before.m_bSolving && !after.m_bSolving;
        case EEffect::EngineState:
            return after.m_EngineState.m_cState != before.m_EngineState.m_cState ||
                   after.m_EngineState.m_nThread != before.m_EngineState.m_nThread;
        case EEffect::SkipAsked: return after.m_nSchedulerPly != before.m_nSchedulerPly;
        case EEffect::Editor: return !before.m_bEditor && after.m_bEditor;
        case EEffect::Variants: return after.m_nVariants != before.m_nVariants;
        case EEffect::RedoMoves: return after.m_nRedoMoves != before.m_nRedoMoves;
        case EEffect::Animation:
            return after.m_cAnimation != before.m_cAnimation || after.m_bStopAnimation != before.m_bStopAnimation;
        case EEffect::WindowSize: return after.m_ClientSize != before.m_ClientSize;
        case EEffect::Register: return before.m_nRegisterElements > 0 && after.m_nRegisterElements == 0;
        case EEffect::MenuTexts: return after.m_sFileMenuTitle != before.m_sFileMenuTitle;
        case EEffect::PriorityOrMessage:
            return after.m_nPriorityItem != before.m_nPriorityItem || after.m_nBoxes > before.m_nBoxes;
        }
        return false;
    }

    // Back to problem 1 of the sample file at its start position, nothing running or open.
    void Reset()
    {
        if (AnyEditorOpen())
            PressKey(WXK_ESCAPE);
        if (AnyEditorOpen()) {
            CloseVariantEditor();
            CloseTagEditor();
            CloseProblemNumberEditor();
            CloseDescriptionEditor(true);
            CloseCommentEditor(true);
        }
        if (g_cVariantAnimationState.load() != 0) {
            StopVariantPresentation();
            PumpUntil([] { return g_cVariantAnimationState.load() == 0; });
        }
        g_cMainLineReplayState = 0;
        g_bRegressionRequested = false;
        StopAllSolvingAndWait();
        PumpUntil([] { return g_nVariantReplays.load() == 0; });
        g_ProgramOptions.EnableManualEngineControl = false;
        g_ProblemSearchResults.m_setFoundNumbers.clear();
        sched_setaffinity(0, sizeof m_OriginalAffinity, &m_OriginalAffinity);
        // The priority items leave the process at the lowest priority, where a loaded machine
        // starves the next items' key presses.
        if (GetProcessNiceness() != m_nNiceness) {
            SetProcessNiceness(m_nNiceness);
            UpdateMenusAndButtons();
        }
        if (g_bBoardFlipped) {
            g_bBoardFlipped = false;
            Window()->Refresh(false);
        }
        g_ProgramOptions.LanguageId = 1;
        const TChessProblem* problem = GetCurrentProblem();
        const bool bFileChanged = ReadTextFile(m_sPath) != m_sSample;
        if (bFileChanged)
            WriteTextFile(m_sPath, m_sSample);
        if (bFileChanged || Window()->GetTitle() != m_sTitle || !problem || IsCurrentProblemModified() ||
            g_ProblemCollection.m_mapProblems.size() != 12 || !problem->m_mapVariants.empty()) {
            g_nBoxAnswer = 7; // No: the changes go
            OpenProblemFile(NarrowToWide(m_sPath), false);
        }
        if (!GetCurrentProblem() || GetCurrentProblem()->m_nNumber != 1)
            GoToProblem(1, true);
        TakeBackAllMoves(true, true);
        ClearEditUndoStacks();
        UpdateMenusAndButtons();
        PumpFor(50);
        if (!g_bPositionAccepted)
            ClickInWindow(SET_UP_TOOL);
        g_vShownBoxes.clear();
        g_vFileDialogs.clear();
        g_sFileDialogAnswer.clear();
        g_nBoxAnswer = 1;
        SetClipboardText("menu walk");
    }

    void Drag(int from, int to)
    {
        DragInWindow(FieldCentre(from), FieldCentre(to));
        PumpFor(50);
    }

    // The initial position at #12: its solve runs until stopped.
    bool PasteLongProblem()
    {
        SetClipboardText("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
        PressKey('V', wxMOD_CONTROL);
        SetClipboardText("menu walk");
        ClickInWindow(SET_UP_TOOL);
        ClickInWindow(StipulationUpArrow(), wxMOUSE_BTN_RIGHT);
        ClickInWindow(SET_UP_TOOL);
        return g_bPositionAccepted && GetCurrentProblem()->m_shPlies == 23;
    }
    bool StartLongSolve()
    {
        if (!PasteLongProblem())
            return false;
        PressKey(WXK_F5);
        PumpUntil([] { return IsCurrentProblemBeingSolved(); }, 3000);
        PumpFor(200);
        return IsCurrentProblemBeingSolved();
    }

    // Problem 1, Morphy: Qb3-b8+ Nd7xb8 Rd1-d8#.
    static constexpr int B3 = 17, B8 = 57, D7 = 51, D1 = 3, D8 = 59;

    // Brings the window into the state of the row; false when it could not be reached.
    bool Prepare(const TRow& row)
    {
        switch (row.m_State) {
        case EState::Sample:
        case EState::Never:
            return true;
        case EState::SecondProblem:
            PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT);
            return GetCurrentProblem()->m_nNumber == 2;
        case EState::HistoryBack:
            PressKey(WXK_RIGHT, wxMOD_CONTROL | wxMOD_SHIFT);
            PressKey('-', wxMOD_CONTROL);
            return GetCurrentProblem()->m_nNumber == 1;
        case EState::SetUp:
            ClickInWindow(SET_UP_TOOL);
            return !g_bPositionAccepted;
        case EState::Raised:
            ClickInWindow(SET_UP_TOOL);
            ClickInWindow(StipulationUpArrow());
            return GetCurrentProblem()->m_shPlies == 5;
        case EState::Modified:
            ClickInWindow(SET_UP_TOOL);
            ClickInWindow(StipulationUpArrow());
            ClickInWindow(SET_UP_TOOL);
            return IsCurrentProblemModified() && g_bPositionAccepted;
        case EState::EditUndone:
            ClickInWindow(SET_UP_TOOL);
            ClickInWindow(StipulationUpArrow());
            PressKey('Z', wxMOD_CONTROL);
            return !g_EditRedoStack.empty();
        case EState::ClipboardFen:
            SetClipboardText("8/8/2k5/8/3Q4/8/2K5/8");
            return true;
        case EState::CentredPosition:
            SetClipboardText("8/8/8/3k4/3Q4/3K4/8/8");
            PressKey('V', wxMOD_CONTROL);
            SetClipboardText("menu walk");
            return GetShownBoard()->m_cFields[27] != 0 && g_vShownBoxes.empty();
        case EState::MovePlayed:
            Drag(B3, B8);
            return GetShownBoard() != GetCurrentProblem()->m_pStartChessboard;
        case EState::MoveTakenBack:
            Drag(B3, B8);
            ClickInWindow(MOVE_BACK_BUTTON);
            return RedoMoveCount() == 1;
        case EState::Line:
            Drag(B3, B8);
            Drag(D7, B8);
            Drag(D1, D8);
            return GetShownBoard()->m_shPliesLeft == 0;
        case EState::MainVariantLast:
        case EState::MainVariant:
        case EState::Animating:
            Drag(B3, B8);
            Drag(D7, B8);
            Drag(D1, D8);
            if (!ChooseMenuCommand(CMD_SAVE_MAIN_VARIANT))
                return false;
            if (row.m_State == EState::MainVariantLast)
                return !GetCurrentProblem()->m_mapVariants.empty();
            TakeBackAllMoves(true, true);
            if (row.m_State == EState::Animating && !ChooseMenuCommand(CMD_ANIMATE_MAIN_VARIANT))
                return false;
            return !GetCurrentProblem()->m_mapVariants.empty() &&
                   (row.m_State != EState::Animating || g_cVariantAnimationState.load() != 0);
        case EState::Stopped:
            if (!StartLongSolve() || !ChooseMenuCommand(CMD_STOP_SOLVING))
                return false;
            PumpUntil([] { return !IsCurrentProblemBeingSolved() && CountRunningSolvingThreads(-1) == 0; });
            UpdateMenusAndButtons();
            return GetCurrentProblem()->Solving().m_TemporaryRegister.GetElementsCount() > 0;
        case EState::LongProblem:
            return PasteLongProblem();
        case EState::LongSolve:
        case EState::LongSolvePeek:
        case EState::LongSolveManual:
        case EState::Paused:
            if (row.m_State == EState::LongSolveManual)
                g_ProgramOptions.EnableManualEngineControl = true;
            if (!StartLongSolve())
                return false;
            if (row.m_State == EState::LongSolvePeek)
                ClickInWindow(NEXT_PEEKED_THREAD);
            if (row.m_State == EState::Paused && !ChooseMenuCommand(CMD_PAUSE_SOLVING))
                return false;
            return IsCurrentProblemBeingSolved();
        case EState::Found:
        case EState::FoundSecond: {
            // The find dialog taken with Return: its defaults find every problem.
            const TEscapedDialog dialog = CloseDialogByKey([] { PressKey('F', wxMOD_CONTROL); }, WXK_RETURN);
            if (row.m_State == EState::FoundSecond)
                PressKey(WXK_F3);
            return dialog.m_bShown && g_ProblemSearchResults.m_setFoundNumbers.size() > 2 &&
                   GetCurrentProblem()->m_nNumber == (row.m_State == EState::Found ? 1u : 2u);
        }
        case EState::OtherChecked: {
            if (!IsMenuItemChecked(row.m_nId))
                return true;
            const bool bLanguage = row.m_nId >= CMD_LANGUAGE_POLISH && row.m_nId <= CMD_LANGUAGE_UKRAINIAN;
            const int other = bLanguage ? (row.m_nId == CMD_LANGUAGE_ENGLISH ? CMD_LANGUAGE_POLISH : CMD_LANGUAGE_ENGLISH)
                                        : (row.m_nId == CMD_PRIORITY_LOW ? CMD_PRIORITY_BELOW_NORMAL : CMD_PRIORITY_LOW);
            return ChooseMenuCommand(other);
        }
        }
        return false;
    }

    // Chooses the item in the row's state and waits for the row's effect.
    void Walk(wxMenuItem* item, const TRow& row)
    {
        const int id = item->GetId();
        const std::string text = item->GetItemLabelText().utf8_str().data();
        SCOPED_TRACE("menu item " + std::to_string(id) + " \"" + text + "\"");
        Reset();
        if (row.m_State == EState::Never) {
            EXPECT_FALSE(IsMenuItemEnabled(id)) << "stays disabled: " << row.m_szWhy;
            return;
        }
        // An item disabled at rest waits for the state of its row, and the row says why.
        if (!IsMenuItemEnabled(id)) {
            EXPECT_STRNE(StateReason(row.m_State), "nothing") << "disabled at rest, yet its row names no state it waits for";
        }
        if (!Prepare(row)) {
            ADD_FAILURE() << "the state for the item was not reached";
            return;
        }
        g_nBoxAnswer = row.m_nAnswer;
        const TSeen before = See();
        bool bSeen = false;
        if (row.m_Effect == EEffect::Dialog) {
            const TEscapedDialog dialog = CloseDialogByEscape([id] { ChooseMenuCommand(id); });
            bSeen = dialog.m_bShown;
            EXPECT_FALSE(dialog.m_bForced) << "the dialog did not close by Escape";
        } else {
            ChooseMenuCommand(id);
            bSeen = PumpUntil([&] { return g_pMainWindow.load() && Changed(row.m_Effect, before, See()); }, 5000);
        }
        EXPECT_TRUE(bSeen) << "no " << EffectName(row.m_Effect) << " seen";
        g_nBoxAnswer = 1;
        const std::string written = FilesInCurrentFolder();
        EXPECT_EQ(written, "") << "written into the current folder";
        for (const auto& entry : std::filesystem::directory_iterator(m_sScratch))
            std::filesystem::remove_all(entry.path());
    }

    void WalkMenu(wxMenu* menu, const std::map<int, const TRow*>& rows, std::set<int>& walked)
    {
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSeparator())
                continue;
            if (item->IsSubMenu()) {
                WalkMenu(item->GetSubMenu(), rows, walked);
                continue;
            }
            const int id = item->GetId();
            walked.insert(id);
            if (id >= CMD_PROCESSOR_FIRST && id < CMD_PROCESSOR_END) {
                static const TRow PROCESSOR{CMD_PROCESSOR_FIRST, EState::Sample, EEffect::Checked};
                Walk(item, PROCESSOR);
                continue;
            }
            const auto row = rows.find(id);
            if (row == rows.end()) {
                ADD_FAILURE() << "menu item " << id << " \"" << item->GetItemLabelText().utf8_str().data()
                              << "\" has no row in the walk's table";
                continue;
            }
            Walk(item, *row->second);
        }
    }

    cpu_set_t m_OriginalAffinity{};
    int m_nNiceness = 0;
    std::string m_sPath, m_sSample, m_sScratch;
    wxString m_sTitle;
    size_t m_nLaunches = 0;
};

} // namespace

TEST_F(MenuWalk, EveryItemShowsAnEffectOrAMessage)
{
    std::map<int, const TRow*> rows;
    for (const TRow& row : WALK)
        rows[row.m_nId] = &row;
    std::set<int> walked;
    wxMenuBar* bar = Window()->GetMenuBar();
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        WalkMenu(bar->GetMenu(i), rows, walked);
    // The walk saw the menus: every item of the File menu, and a processor item at least.
    EXPECT_TRUE(walked.count(CMD_EXIT));
    EXPECT_TRUE(walked.count(CMD_PROCESSOR_FIRST));
    EXPECT_TRUE(walked.count(CMD_LANGUAGE_UKRAINIAN));
    // Exit without a change to save ends the window.
    Reset();
    ChooseMenuCommand(CMD_EXIT);
    EXPECT_TRUE(PumpUntil([] { return g_pMainWindow.load() == nullptr; }));
    EXPECT_TRUE(g_vShownBoxes.empty());
}
