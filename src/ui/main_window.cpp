#include "ui/main_window.h"
#include "ui/heuristics_dialog.h"

#include "ui/activity_icons.h"
#include "ui/board_mouse.h"
#include "ui/board_recognition.h"
#include "ui/clipboard.h"
#include "ui/figure_images.h"
#include "ui/menu_commands.h"
#include "ui/move_list.h"
#include "ui/options_dialog.h"
#include "ui/position_details.h"
#include "ui/problem_search.h"
#include "ui/progress_area.h"
#include "ui/shell_commands.h"
#include "ui/variant_clicks.h"
#include "ui/window_state.h"

#include "board/locks.h"
#include "board/startup_tables.h"
#include "board/text_utils.h"
#include "platform/program_options.h"
#include "platform/threads.h"
#include "global_register/precalc_tools.h"
#include "problems/chess_problem.h"
#include "problems/description_links.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"
#include "search/engine_control.h"
#include "temporary_register/temporary_register.h"
#include "solving/options_file.h"
#include "solving/shown_board.h"
#include "solving/solving_window.h"

#include <algorithm>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <cstring>

namespace {

// The description links as drawn last: their rectangles and addresses.
std::vector<std::pair<wxRect, std::string>> g_vDescriptionLinks;

constexpr int TIMER_FILE_POLL = 20;
constexpr int TIMER_CLOCK_FIRST = 10000; // + problem number; distinct from the other timers

// The font of every text of the window ("Arial" of the original layout).
wxFont WindowFont()
{
    return wxFont(wxFontInfo(wxSize(0, 12)).FaceName("Liberation Sans").Family(wxFONTFAMILY_SWISS));
}

void DrawFigure(wxDC& dc, uint8_t figure, const wxRect& cell)
{
    if (!figure)
        return;
    dc.DrawBitmap(FigureBitmap(figure, cell.width), cell.x, cell.y, true);
}

wxRect FieldRect(int field)
{
    return BoardFieldScreenRect(field % 8, field / 8);
}

// The box beside the board in set-up mode, and the board's own rectangle, both framed then.
constexpr TFrameRect SETUP_HELP_BOX{435, 130, 610, 447};
constexpr TFrameRect BOARD_FRAME{BOARD_LEFT, BOARD_TOP, BOARD_LEFT + 8 * FIELD_SIZE, BOARD_BOTTOM + 1};
// The top and the bottom bar (right and bottom exclusive).
constexpr TFrameRect TOP_BAR{0, 0, 640, 30};
constexpr TFrameRect BOTTOM_BAR{0, 470, 640, 500};
// A link's hit rectangle ends this far before the description line's right edge at least.
constexpr int DESCRIPTION_LINK_END_MARGIN = 41;
// The description's editor rectangle keeps within x 100 to 540 (inclusive right).
constexpr int DESCRIPTION_RECT_RIGHT = 539;
constexpr int REGISTER_COUNTS_MIN_WIDTH = 2;
const wxRect OPTIONS_BUTTON_RECT(OPTIONS_BUTTON_LEFT, OPTIONS_BUTTON_TOP, OPTIONS_BUTTON_WIDTH, OPTIONS_BUTTON_HEIGHT);

// The lines of the set-up help as drawn last; empty while the box is not shown.
std::vector<std::wstring> g_vSetupHelpLines;

std::wstring SetupHelpTitle()
{
    return Tr(L"Tryb ustawiania pozycji", L"Position setting mode", L"Режим розстановки позиції");
}

std::wstring SetupHelpText()
{
    return Tr(L"Tryb ustawiania pozycji\n(użyj narzędzia \"ręka\" - w prawym dolnym rogu szachownicy - aby wyjść z trybu "
              L"ustawiania pozycji)\n\nTutaj przeciągnij bierki, które chcesz usunąć z szachownicy (możesz też użyć do tego "
              L"prawego przycisku myszy)\n\nAby postawić bierkę na szachownicy, przeciągnij ją na szachownicę z prostokąta "
              L"powyżej (możesz też kliknąć bierkę powyżej, a potem pole szachownicy, na którym chcesz ją postawić). Możesz "
              L"też wkleić do okna programu kod FEN pozycji.\n\nKażdą zmianę można cofnąć (Ctrl+Z) lub przywrócić (Ctrl+Y)",
              L"Position setting mode\n(use the \"hand\" tool - at the bottom right corner of the board - to exit the position "
              L"setting mode)\n\nHere drag'n'drop pieces you want to remove from chessboard (alternatively, you can use the "
              L"right mouse button to do this)\n\nTo place a piece on the board, drag it onto the board from the rectangle "
              L"above (alternatively, you can click on the piece above and then on the square on the board where you want to "
              L"place it). Also note that you can paste the FEN code of the position into the program window.\n\nEvery change "
              L"can be undone (Cltr+Z) or redone (Ctrl+Y)",
              L"Режим розстановки позиції\n(скористайтеся інструментом \"рука\" - у правому нижньому куті дошки - щоб вийти "
              L"з режиму розстановки позиції)\n\nСюди перетягніть фігури, які хочете прибрати з дошки (також можна "
              L"скористатися для цього правою кнопкою миші)\n\nЩоб поставити фігуру на дошку, перетягніть її на дошку з "
              L"прямокутника вгорі (також можна клацнути фігуру вгорі, а потім поле дошки, на яке хочете її поставити). "
              L"Також зауважте, що у вікно програми можна вставити FEN-код позиції.\n\nКожну зміну можна скасувати "
              L"(Ctrl+Z) або повторити (Ctrl+Y)");
}

// Greedy word wrap: paragraphs at the line breaks, words at the spaces; a word wider than the
// line stands on a line of its own.
std::vector<std::wstring> WrapText(const std::wstring& text, const std::function<int(const std::wstring&)>& measure, int width)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(L'\n', start);
        const std::wstring paragraph = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        std::wstring line;
        size_t pos = 0;
        while (pos < paragraph.size()) {
            size_t next = paragraph.find(L' ', pos);
            if (next == std::wstring::npos)
                next = paragraph.size();
            const std::wstring word = paragraph.substr(pos, next - pos);
            const std::wstring candidate = line.empty() ? word : line + L' ' + word;
            if (!line.empty() && measure(candidate) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            pos = next + 1;
        }
        lines.push_back(line);
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The set-up help in the framed box: the text wrapped to the box, its first line (the title) in
// bold; the font shrinks until the whole text fits.
void DrawSetupHelpBox(wxDC& dc)
{
    const TFrameRect& box = SETUP_HELP_BOX;
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(box.m_nLeft, box.m_nTop, box.m_nRight - box.m_nLeft, box.m_nBottom - box.m_nTop);
    DrawDashedFrame(dc, box);
    constexpr int MARGIN = 6;
    const int width = box.m_nRight - box.m_nLeft - 2 * MARGIN;
    const int height = box.m_nBottom - box.m_nTop - 2 * MARGIN;
    const std::wstring title = SetupHelpTitle();
    wxFont font;
    int lineHeight = 0;
    for (int size = 12; size >= 7; --size) {
        font = wxFont(wxFontInfo(wxSize(0, size)).FaceName("Liberation Sans").Family(wxFONTFAMILY_SWISS));
        dc.SetFont(font);
        g_vSetupHelpLines = WrapText(SetupHelpText(), [&dc](const std::wstring& t) { return dc.GetTextExtent(wxString(t)).GetWidth(); }, width);
        lineHeight = dc.GetCharHeight();
        if (static_cast<int>(g_vSetupHelpLines.size()) * lineHeight <= height)
            break;
    }
    dc.SetTextForeground(*wxBLACK);
    int y = box.m_nTop + MARGIN;
    for (size_t i = 0; i < g_vSetupHelpLines.size() && y + lineHeight <= box.m_nBottom - MARGIN; ++i, y += lineHeight) {
        const bool bTitle = i == 0 && g_vSetupHelpLines[i] == title;
        dc.SetFont(bTitle ? font.Bold() : font);
        dc.DrawText(wxString(g_vSetupHelpLines[i]), box.m_nLeft + MARGIN, y);
    }
    dc.SetFont(WindowFont());
}

void DrawButton(wxDC& dc, const wxRect& rect, const wxString& text, bool bEnabled = true)
{
    dc.SetPen(wxPen(wxColour(128, 128, 128)));
    dc.SetBrush(wxBrush(wxColour(195, 227, 235)));
    dc.DrawRectangle(rect);
    dc.SetFont(WindowFont());
    dc.SetTextForeground(bEnabled ? *wxBLACK : wxColour(160, 160, 160));
    const wxSize size = dc.GetTextExtent(text);
    dc.DrawText(text, rect.x + (rect.width - size.GetWidth()) / 2, rect.y + (rect.height - size.GetHeight()) / 2);
}

// The start button's face: what runs, or what the solved-problem register knows of the shown
// position. The register is read only while nothing runs on the problem.
void DrawStartButton(wxDC& dc, const TChessProblem& problem, const TShownBoardCopy& board)
{
    const wxRect rect(START_BUTTON_LEFT, START_BUTTON_TOP, START_BUTTON_WIDTH, START_BUTTON_HEIGHT);
    const uint8_t L = g_cMainLineReplayState, A = g_cVariantAnimationState;
    if (IsCurrentProblemBeingSolved() || L != 0 || A != 0 || g_bRegressionRequested.load()) {
        const TEngineStateView state = TEngineStateView::Read(problem);
        const bool bPaused = (state.m_cState == SCHEDULER_WAIT && state.m_nThread == -1) || L == 2 || A == 2;
        DrawButton(dc, rect, bPaused ? Tr(L"Dalej", L"Resume", L"Далі") : Tr(L"Stop", L"Stop", L"Стоп"));
        return;
    }
    const bool bPlay = IsPlayMode();
    const TChessboardRegister<bool>& stored = problem.Solving().m_SolvedProblemsRegister;
    const TChessboardRegisterItem item(board.m_cFields);
    // The mark in the button's corner: filled when something is stored, hollow when it is known
    // that nothing is.
    wxColour mark;
    bool bHollow = false, bEnabled = true;
    if (bPlay && !board.IsWhiteToMove() && problem.GetProblemType() != PROBLEM_NO_STIPULATION) {
        if (board.m_shPliesLeft == 0) {
            bEnabled = false; // no moves left
        } else {
            mark = wxColour(230, 140, 20); // the defence known, or open
            bHollow = stored.FindDefence(board.m_shPliesLeft, item, nullptr) == REGISTER_UNKNOWN;
        }
    } else if (board.m_bStartBoard) {
        if (bPlay && stored.HasStoredSolutions(static_cast<int16_t>(problem.m_shPlies)))
            mark = wxColour(0, 160, 0);
        else if (bPlay && stored.HasStoredResult(static_cast<int16_t>(problem.m_shPlies)))
            mark = wxColour(40, 90, 220);
    } else if (bPlay && problem.GetProblemType() == PROBLEM_MATE &&
               stored.Find(board.m_shPliesLeft, item) != REGISTER_UNKNOWN) {
        mark = wxColour(40, 90, 220); // the result known
    }
    DrawButton(dc, rect, Tr(L"Start", L"Start", L"Старт"), bEnabled);
    if (mark.IsOk()) {
        dc.SetPen(wxPen(mark));
        dc.SetBrush(bHollow ? *wxTRANSPARENT_BRUSH : wxBrush(mark));
        dc.DrawRectangle(rect.GetRight() - 8, rect.y + 3, 6, 6);
    }
}

// Painted rectangles that the mouse handling tests.
TRect g_rcStipulationArrows;
TRect g_rcThreadPeekIcon;
// The register counts as painted last: their tool tip's area.
TRect g_rcRegisterCounts;
// The start button's hit rectangle as painted last: its tool tip's area.
TRect g_rcStartButton;

bool IsPointOnStartButton(int x, int y)
{
    return IsPointInRect(g_rcStartButton, x, y);
}

// A label with its hole: a click adds a tag to the problem, the right button removes one.
void DrawTagButton(wxDC& dc)
{
    const wxRect rect(wxPoint(TAG_BUTTON_LEFT, TAG_BUTTON_TOP), wxPoint(TAG_BUTTON_RIGHT, TAG_BUTTON_BOTTOM));
    DrawButton(dc, rect, wxEmptyString);
    const int x = rect.x + 7, y = rect.y + 10;
    const wxPoint label[] = {{x, y}, {x + 13, y}, {x + 19, y + 6}, {x + 13, y + 12}, {x, y + 12}};
    dc.SetPen(wxPen(wxColour(90, 60, 20)));
    dc.SetBrush(wxBrush(wxColour(240, 200, 90)));
    dc.DrawPolygon(5, label);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawCircle(x + 13, y + 6, 2);
}

// Up and down: the next or the previous thread to peek; beside it the thread peeked, "A" for all.
void DrawThreadPeekIcon(wxDC& dc)
{
    const wxRect icon(wxPoint(THREAD_PEEK_LEFT, THREAD_PEEK_TOP), wxPoint(THREAD_PEEK_RIGHT, THREAD_PEEK_BOTTOM));
    dc.SetPen(wxPen(wxColour(128, 128, 128)));
    dc.SetBrush(wxBrush(wxColour(195, 227, 235)));
    dc.DrawRectangle(icon);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    const wxPoint up[] = {{icon.x + 2, icon.y + 4}, {icon.x + 7, icon.y + 4}, {icon.x + 4, icon.y + 1}};
    const wxPoint down[] = {{icon.x + 2, icon.y + 6}, {icon.x + 7, icon.y + 6}, {icon.x + 4, icon.y + 9}};
    dc.DrawPolygon(3, up);
    dc.DrawPolygon(3, down);
    const int16_t peeked = g_nPeekedThread;
    const wxString label = peeked == -1 ? wxString("A") : wxString::Format("%d", peeked);
    if (peeked >= 10)
        dc.SetFont(wxFont(wxFontInfo(wxSize(0, 10)).FaceName("Liberation Sans").Family(wxFONTFAMILY_SWISS)));
    dc.SetTextForeground(*wxBLACK);
    const wxSize size = dc.GetTextExtent(label);
    dc.DrawText(label, THREAD_PEEK_LABEL_LEFT + 1, THREAD_PEEK_LABEL_TOP + (THREAD_PEEK_LABEL_HEIGHT - size.GetHeight()) / 2);
    dc.SetFont(WindowFont());
}

// The threads per level; with more than one level also the number of levels, small, in the
// middle, coloured by whether all the workers (threads to the power of the levels) fit the
// physical cores (green), the logical processors besides (orange), or neither (red).
void DrawThreadCountButton(wxDC& dc, bool bEnabled)
{
    const wxRect rect(THREAD_COUNT_LEFT, THREAD_COUNT_TOP, THREAD_COUNT_RIGHT - THREAD_COUNT_LEFT + 1, THREAD_COUNT_BOTTOM - THREAD_COUNT_TOP + 1);
    const unsigned levels = g_ProgramOptions.MultithreadingLevels;
    if (levels <= 1 || g_nThreadsPerLevel <= 1) {
        DrawButton(dc, rect, wxString::Format("%u", g_nThreadsPerLevel), bEnabled);
        return;
    }
    DrawButton(dc, rect, wxEmptyString, bEnabled);
    const wxString threads = wxString::Format("%u", g_nThreadsPerLevel);
    dc.SetTextForeground(bEnabled ? *wxBLACK : wxColour(160, 160, 160));
    dc.DrawText(threads, rect.x + (rect.width - dc.GetTextExtent(threads).GetWidth()) / 2, rect.y + 1);
    uint64_t workers = 1;
    for (unsigned level = 0; level < levels && workers <= 1u << 20; ++level)
        workers *= g_nThreadsPerLevel;
    const uint32_t colour = workers <= g_nPhysicalCores                          ? THREAD_LEVELS_FIT_COLOUR
                            : workers <= g_nPhysicalCores + g_nLogicalProcessors ? THREAD_LEVELS_LOGICAL_COLOUR
                                                                                 : THREAD_LEVELS_OVER_COLOUR;
    dc.SetFont(wxFont(wxFontInfo(wxSize(0, 10)).FaceName("Liberation Sans").Family(wxFONTFAMILY_SWISS).Bold()));
    dc.SetTextForeground(wxColour(static_cast<unsigned char>(colour & 0xFF), static_cast<unsigned char>((colour >> 8) & 0xFF),
                                  static_cast<unsigned char>((colour >> 16) & 0xFF)));
    const wxString text = wxString::Format("%u", levels);
    const wxSize size = dc.GetTextExtent(text);
    dc.DrawText(text, rect.x + (rect.width - size.GetWidth()) / 2, rect.y + (rect.height - size.GetHeight()) / 2 + 4);
    dc.SetFont(WindowFont());
}

// A disk rather than a word: no language's word for "save" fits the button. Dark blue while
// the problem has unsaved changes, grey without.
void DrawSaveButton(wxDC& dc, const wxRect& rect, bool bModified)
{
    DrawButton(dc, rect, wxEmptyString);
    const wxColour body = bModified ? wxColour(30, 60, 140) : wxColour(160, 160, 160);
    const wxRect disk(rect.x + (rect.width - 21) / 2, rect.y + (rect.height - 21) / 2, 21, 21);
    dc.SetPen(wxPen(body));
    dc.SetBrush(wxBrush(body));
    dc.DrawRoundedRectangle(disk, 2);
    // The shutter at the top and the label below it.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(225, 225, 225)));
    dc.DrawRectangle(disk.x + 5, disk.y + 1, 10, 6);
    dc.SetBrush(wxBrush(body));
    dc.DrawRectangle(disk.x + 11, disk.y + 2, 2, 4);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(disk.x + 3, disk.y + 10, 15, 9);
}

struct TAcceleratorCommand {
    int m_nFlags; // wxMOD_ flags
    int m_nKey;
    int m_nCommand;
};

// The keys of the menus' commands. The window looks them up itself (OnCharHook) rather than
// through the toolkit's table, which would also take them from the description's text box.
const TAcceleratorCommand ACCELERATORS[] = {
    {wxMOD_NONE, WXK_F5, CMD_SOLVE_KEY},
    {wxMOD_SHIFT, WXK_F5, CMD_FIND_ALL_SOLUTIONS_KEY},
    {wxMOD_CONTROL, WXK_F5, CMD_SELECT_HEURISTICS_AND_SOLVE},
    {wxMOD_CONTROL | wxMOD_SHIFT, WXK_F5, CMD_SELECT_HEURISTICS_AND_FIND_ALL},
    {wxMOD_ALT, WXK_F5, CMD_SOLVE_AND_SHOW_MAIN_LINE_KEY},
    {wxMOD_NONE, WXK_F3, CMD_FIND_NEXT_KEY},
    {wxMOD_SHIFT, WXK_F3, CMD_FIND_PREVIOUS_KEY},
    {wxMOD_CONTROL, 'O', CMD_OPEN_FILE_KEY},
    {wxMOD_CONTROL, 'S', CMD_SAVE_CHANGES_KEY},
    {wxMOD_CONTROL, 'C', CMD_COPY_KEY},
    {wxMOD_CONTROL | wxMOD_SHIFT, 'C', CMD_COPY_FEN},
    {wxMOD_CONTROL, 'V', CMD_PASTE_KEY},
    {wxMOD_CONTROL, 'L', CMD_SHIFT_POSITION_LEFT},
    {wxMOD_CONTROL, 'R', CMD_SHIFT_POSITION_RIGHT},
    {wxMOD_CONTROL, 'U', CMD_SHIFT_POSITION_UP},
    {wxMOD_CONTROL, 'D', CMD_SHIFT_POSITION_DOWN},
    {wxMOD_CONTROL, 'Z', CMD_UNDO_CHANGE},
    {wxMOD_CONTROL, 'Y', CMD_REDO_CHANGE},
    {wxMOD_CONTROL, 'N', CMD_NEW_PROBLEM_KEY},
    {wxMOD_CONTROL, 'T', CMD_ADD_TAG},
    {wxMOD_CONTROL | wxMOD_SHIFT, 'T', CMD_REMOVE_TAG},
    {wxMOD_CONTROL, 'F', CMD_FIND_PROBLEM_KEY},
    {wxMOD_CONTROL, 'G', CMD_SELECT_PROBLEM_NUMBER_KEY},
    {wxMOD_CONTROL | wxMOD_SHIFT, 'G', CMD_SELECT_PROBLEM_FROM_LIST_KEY},
    {wxMOD_CONTROL, 'W', CMD_SORT_INDICATIONS},
    {wxMOD_CONTROL, 'M', CMD_MAX_MATE_NEXT_POSITION},
    {wxMOD_CONTROL | wxMOD_SHIFT, 'M', CMD_MAX_MATE_PREVIOUS_POSITION},
    {wxMOD_CONTROL, 'I', CMD_POSITION_INFORMATION},
    {wxMOD_CONTROL | wxMOD_SHIFT, 'P', CMD_PREVIOUS_POSITION_OF_TYPE},
    {wxMOD_CONTROL | wxMOD_SHIFT, 'N', CMD_NEXT_POSITION_OF_TYPE},
    {wxMOD_CONTROL | wxMOD_SHIFT, 'D', CMD_MATE_DOUBTFUL_PROBE},
    {wxMOD_CONTROL | wxMOD_SHIFT, WXK_RIGHT, CMD_NEXT_PROBLEM_KEY},
    {wxMOD_CONTROL | wxMOD_SHIFT, WXK_LEFT, CMD_PREVIOUS_PROBLEM_KEY},
    {wxMOD_CONTROL, WXK_HOME, CMD_FIRST_PROBLEM_KEY},
    {wxMOD_CONTROL, WXK_END, CMD_LAST_PROBLEM_KEY},
    {wxMOD_CONTROL, '-', CMD_HISTORY_BACK},
    {wxMOD_CONTROL, WXK_NUMPAD_SUBTRACT, CMD_HISTORY_BACK},
    {wxMOD_CONTROL, '+', CMD_HISTORY_FORWARD},
    {wxMOD_CONTROL, '=', CMD_HISTORY_FORWARD}, // the plus key unshifted
    {wxMOD_CONTROL, WXK_NUMPAD_ADD, CMD_HISTORY_FORWARD},
};

// The command of a key press, -1 for none. Letters count in either case, and the plus key is
// Ctrl+Plus with or without the Shift that types it.
int AcceleratorCommandOfKey(int key, int modifiers)
{
    if (key >= 'a' && key <= 'z')
        key -= 'a' - 'A';
    for (const TAcceleratorCommand& accelerator : ACCELERATORS) {
        int wanted = modifiers;
        if (accelerator.m_nKey == '+' && (modifiers & ~wxMOD_SHIFT) == wxMOD_CONTROL)
            wanted = wxMOD_CONTROL;
        if (accelerator.m_nKey == key && accelerator.m_nFlags == wanted)
            return accelerator.m_nCommand;
    }
    return -1;
}

} // namespace

TMainWindow::TMainWindow()
    : wxFrame(nullptr, wxID_ANY, "Velmora - Zerur Areduzidud", wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX),
      m_FilePollTimer(this, TIMER_FILE_POLL)
{
    g_pMainWindow = this;
    g_bProgramClosing.store(false);
    ShowIdleActivityIcons();
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetClientSize(MAIN_WINDOW_WIDTH, MAIN_CLIENT_HEIGHT);
    // The client area must be able to hold the keyboard focus: without a focusable widget GTK
    // hands the window's keys to nobody (only its menu bar sees F10), and no shortcut works.
    SetCanFocus(true);

    Bind(wxEVT_PAINT, &TMainWindow::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &TMainWindow::OnEraseBackground, this);
    Bind(wxEVT_LEFT_DOWN, &TMainWindow::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &TMainWindow::OnLeftUp, this);
    Bind(wxEVT_MIDDLE_UP, &TMainWindow::OnMiddleUp, this);
    Bind(wxEVT_RIGHT_UP, &TMainWindow::OnRightUp, this);
    Bind(wxEVT_MOTION, &TMainWindow::OnMouseMove, this);
    Bind(wxEVT_MENU, &TMainWindow::OnMenuCommand, this);
    Bind(wxEVT_CHAR_HOOK, &TMainWindow::OnCharHook, this);
    // Back in front (a box closed, another program left): a control that held the keys may
    // have gone meanwhile, and then the window holds them itself.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        if (event.GetActive())
            CallAfter([this] {
                if (!IsActive())
                    return;
                for (const wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
                    if (w == this)
                        return;
                SetFocus();
            });
        event.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, &TMainWindow::OnClose, this);
    Bind(wxEVT_ICONIZE, [this](wxIconizeEvent& event) { HandleWindowIconized(this, event.IsIconized()); event.Skip(); });
    Bind(wxEVT_TIMER, &TMainWindow::OnFilePollTimer, this, TIMER_FILE_POLL);
    m_FilePollTimer.Start(500);
    m_pShowPliesLeft = new wxCheckBox(this, ID_SHOW_PLIES_LEFT, "", wxPoint(610, 494), wxDefaultSize);
    m_pShowPliesLeft->Hide();
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        g_bShowRemainingMoves = m_pShowPliesLeft->GetValue();
        Refresh(false);
    }, ID_SHOW_PLIES_LEFT);
}

void TMainWindow::InstallMenus()
{
    SetMenuBar(CreateMainMenuBar());
    if (wxMenu* priority = GetMenuBar()->GetMenu(6); priority && priority->GetMenuItemCount() > 6)
        FillAffinitySubmenu(priority->FindItemByPosition(6)->GetSubMenu());
}

TMainWindow::~TMainWindow()
{
    m_FilePollTimer.Stop();
    for (auto& [id, timer] : m_mapClockTimers)
        timer->Stop();
    ForgetInlineEditors();
    DestroyTrayIcon();
    g_pMainWindow = nullptr;
}

void TMainWindow::SetClockTimer(uint32_t problemNumber, bool bOn)
{
    const int id = TIMER_CLOCK_FIRST + static_cast<int>(problemNumber % 50000);
    auto& timer = m_mapClockTimers[id];
    if (!timer) {
        timer = std::make_unique<wxTimer>(this, id);
        Bind(wxEVT_TIMER, &TMainWindow::OnClockTimer, this, id);
    }
    if (bOn)
        timer->Start(1000);
    else
        timer->Stop();
}

void TMainWindow::OnClockTimer(wxTimerEvent& event)
{
    const int32_t offset = event.GetId() - TIMER_CLOCK_FIRST;
    // The timer id stands for the problem number (below 50000 as every real number).
    for (const auto& [number, problem] : g_ProblemCollection.m_mapProblems)
        if (number % 50000 == offset) {
            AdvanceProblemClock(static_cast<uint32_t>(number));
            return;
        }
}

void TMainWindow::OnFilePollTimer(wxTimerEvent&)
{
    CheckProblemFileChange();
}

void TMainWindow::OnEraseBackground(wxEraseEvent&)
{
}

bool g_bNonStandardScaling = false;
bool g_bScalingQuestionAsked = false;

namespace {

void AskAboutDisplayScaling()
{
    if (!g_bNonStandardScaling || g_bScalingQuestionAsked || g_ProgramOptions.ScalingWarningDismissed)
        return;
    g_bScalingQuestionAsked = true;
    const int answer = ShowWindowMessageBox(
        Tr(L"Wygląda na to, że włączone jest niestandardowe skalowanie ekranu (niestandardowe powiększenie wyświetlanych elementów na stosunkowo małych monitorach o wysokiej rozdzielczości, aby były lepiej widoczne).\n\nNiestandardowe skalowanie może czasem powodować problemy z wyświetlaniem w tym programie. Jeśli je zauważysz, zaleca się przełączenie na standardowe skalowanie lub wyłączenie skalowania (zmniejszenie do 100%) w ustawieniach ekranu.\n\nWybierz 'Nie', aby ten komunikat więcej się nie pojawiał.",
           L"It looks like non-standard display scaling is on (it is a non-standard enlargement of displayed elements on relatively small monitors with high resolution to make them more visible).\n\nNon-standard scaling can occassionally cause display problems in this program. If you experience such problems, it is recommended to switch to standard scaling or set scaling off (reduce to 100%) in display settings.\n\nSelect 'No' to prevent displaying this message again.",
           L"Схоже, увімкнено нестандартне масштабування екрана (нестандартне збільшення елементів на відносно малих моніторах з високою роздільністю, щоб їх було краще видно).\n\nНестандартне масштабування іноді може спричиняти проблеми з відображенням у цій програмі. Якщо ви їх помітите, рекомендується перейти на стандартне масштабування або вимкнути його (зменшити до 100%) у налаштуваннях екрана.\n\nВиберіть 'Ні', щоб це повідомлення більше не з'являлося."),
        InformationCaption(), MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_INFORMATION);
    if (answer == MESSAGE_BOX_ANSWER_NO) {
        g_ProgramOptions.ScalingWarningDismissed = true;
        WriteProgramOption("ScalingWarningDismissed", "1");
    }
}

} // namespace

void TMainWindow::OnPaint(wxPaintEvent&)
{
    {
        wxAutoBufferedPaintDC dc(this);
        try {
            DrawClientArea(dc);
        } catch (...) {
            // Out of memory above all: the note replaces the header line, and the next paint
            // tries again.
            try {
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
                dc.DrawRectangle(wxRect(wxPoint(5, 5), wxPoint(640, 30)));
                dc.SetFont(WindowFont());
                dc.SetTextForeground(*wxBLACK);
                const wxString note(Tr(L"Brak pamięci...", L"Out of memory...", L"Бракує пам'яті..."));
                dc.DrawText(note, 5, 5 + (26 - dc.GetTextExtent(note).GetHeight()) / 2);
            } catch (...) {
            }
        }
    }
    // Asked from the queue, before the next event: never from inside the painting.
    if (g_bNonStandardScaling && !g_bScalingQuestionAsked && !g_ProgramOptions.ScalingWarningDismissed)
        CallAfter([] { AskAboutDisplayScaling(); });
}

namespace {

// The top bar (buttons, number, stipulation, description) and the bottom bar (start button,
// progress area), each in a plain frame; what is drawn later covers parts of them.
void DrawBarFrames(wxDC& dc)
{
    dc.SetPen(wxPen(wxColour(BAR_FRAME_RGB[0], BAR_FRAME_RGB[1], BAR_FRAME_RGB[2])));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(wxRect(wxPoint(TOP_BAR.m_nLeft, TOP_BAR.m_nTop), wxPoint(TOP_BAR.m_nRight - 1, TOP_BAR.m_nBottom - 1)));
    dc.DrawRectangle(wxRect(wxPoint(BOTTOM_BAR.m_nLeft, BOTTOM_BAR.m_nTop), wxPoint(BOTTOM_BAR.m_nRight - 1, BOTTOM_BAR.m_nBottom - 1)));
}

// The hit rectangle of a link piece: on the line's rows, cut off 41 pixels before the line's
// right edge (that end of the line belongs to the description's editor); empty when nothing of
// the piece is left.
wxRect LinkRectOnLine(int left, int width, int lineTop, int lineBottom, int lineRight)
{
    const int right = std::min(left + width, lineRight - DESCRIPTION_LINK_END_MARGIN);
    if (right <= left)
        return wxRect();
    return wxRect(wxPoint(left, lineTop), wxPoint(right - 1, lineBottom));
}

// The description line in the header: right of the number and stipulation arrows and left of
// x 580, single line, centred when it holds links. Its rectangle, 10 pixels wider than the text
// and kept within x 100 to 540, is where a click edits it; with no description the whole free
// space is.
void DrawDescriptionLine(wxDC& dc, const TChessProblem& problem)
{
    g_vDescriptionLinks.clear();
    const int descriptionLeft = std::max(100, g_rcStipulationArrows.m_nRight + 6);
    const int descriptionRight = 580;
    SetDescriptionRect(std::max(120, g_rcStipulationArrows.m_nRight + 1), 0, 589, 29);
    if (!problem.m_sDescription.empty() && descriptionRight - descriptionLeft > 20) {
        std::wstring description = problem.m_sDescription;
        std::replace(description.begin(), description.end(), L'\n', L' ');
        TDescriptionPieces pieces;
        if (!SplitDescriptionIntoLinks(description, pieces))
            SplitDescriptionAtWebAddress(description, pieces);
        // The pieces end with the last link: the rest of the line is plain text.
        std::wstring covered;
        for (const TDescriptionPiece& piece : pieces)
            covered += piece.m_sText;
        if (!pieces.empty() && covered.size() < description.size())
            pieces.push_back({description.substr(covered.size()), std::string()});
        const bool bHasLinks = !pieces.empty();
        const auto measure = [&dc](const std::wstring& text) { return dc.GetTextExtent(wxString(text)).GetWidth(); };
        std::wstring fitted;
        FitDescriptionToWidth(fitted, description, measure, descriptionRight - descriptionLeft, pieces.empty() ? nullptr : &pieces);
        if (pieces.empty())
            pieces.push_back({fitted, std::string()});
        int width = 0;
        for (const TDescriptionPiece& piece : pieces)
            width += measure(piece.m_sText);
        int x = bHasLinks ? descriptionLeft + std::max(0, (descriptionRight - descriptionLeft - width) / 2) : descriptionLeft;
        SetDescriptionRect(std::max({100, g_rcStipulationArrows.m_nRight + 1, x - 5}), 0, std::min(DESCRIPTION_RECT_RIGHT, x + width + 4), 29);
        for (const TDescriptionPiece& piece : pieces) {
            const bool bLink = !piece.m_sLink.empty() && g_vDescriptionLinks.size() < 5;
            wxFont font = WindowFont();
            font.SetUnderlined(bLink);
            dc.SetFont(font);
            dc.SetTextForeground(bLink ? wxColour(0, 0, 255) : *wxBLACK);
            const wxString text(piece.m_sText);
            dc.DrawText(text, x, 8);
            const wxSize size = dc.GetTextExtent(text);
            if (bLink)
                g_vDescriptionLinks.emplace_back(LinkRectOnLine(x, size.GetWidth(), 0, 29, descriptionRight), piece.m_sLink);
            x += size.GetWidth();
        }
        dc.SetFont(WindowFont());
    } else if (descriptionRight - descriptionLeft > 20) {
        // An empty description shows where a click gives it one; the hint is never stored.
        const std::wstring hint = DescriptionHintText();
        std::wstring fitted;
        FitDescriptionToWidth(fitted, hint, [&dc](const std::wstring& t) { return dc.GetTextExtent(wxString(t)).GetWidth(); },
                              descriptionRight - descriptionLeft, nullptr);
        dc.SetTextForeground(wxColour(150, 150, 150));
        dc.DrawText(wxString(fitted), descriptionLeft, 8);
    }
}

// The frame of a marked field: three nested one-pixel frames.
void DrawFieldMark(wxDC& dc, const wxRect& cell, const unsigned char rgb[3])
{
    dc.SetPen(wxPen(wxColour(rgb[0], rgb[1], rgb[2])));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (int i = 0; i < 3; ++i)
        dc.DrawRectangle(wxRect(cell).Deflate(i));
}

// The set-up palette: the figures in two rows of six columns of 32 pixels, White's at y 30 and
// Black's at y 57, 28 pixels high each; in set-up mode the figure chosen is framed twice.
void DrawPalette(wxDC& dc, bool bSetup)
{
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 6; ++column) {
            const wxRect cell(PALETTE_LEFT + PALETTE_COLUMN_WIDTH * column, row == 0 ? PALETTE_TOP : PALETTE_BLACK_ROW_TOP,
                              PALETTE_COLUMN_WIDTH + 1, PALETTE_ROW_HEIGHT);
            dc.SetPen(wxPen(wxColour(128, 128, 128)));
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.DrawRectangle(cell);
            const uint8_t figure = static_cast<uint8_t>(ColumnToPiece(static_cast<uint8_t>(column)) | (row == 0 ? FIGURE_WHITE : FIGURE_BLACK));
            dc.SetFont(wxFont(wxFontInfo(wxSize(0, 22)).FaceName("DejaVu Sans")));
            const uint8_t type = figure & FIGURE_TYPE_MASK;
            dc.SetTextForeground(*wxBLACK);
            dc.DrawText(wxString(row == 0 ? OutlineFigureGlyph(type) : SolidFigureGlyph(type)), cell.x + 5, cell.y + 1);
            if (bSetup && g_cFigureInHand == figure) {
                dc.SetPen(wxPen(wxColour(PALETTE_CHOICE_RGB[0], PALETTE_CHOICE_RGB[1], PALETTE_CHOICE_RGB[2])));
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
                dc.DrawRectangle(cell);
                dc.DrawRectangle(wxRect(cell).Deflate(1));
            }
        }
    dc.SetFont(WindowFont());
}

} // namespace

void TMainWindow::DrawClientArea(wxDC& dc)
{
    const wxSize client = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    dc.SetFont(WindowFont());
    TChessProblem* problem = GetCurrentProblem();
    // The painting works on a copy: a solving thread may free the shown board meanwhile.
    TShownBoardCopy board;
    if (!g_bStartupDone.load(std::memory_order_relaxed) || !problem || !CopyShownBoard(*problem, board)) {
        // The count of the problems read so far tells a long start from a hung one.
        dc.SetTextForeground(*wxBLACK);
        const wxString text(Tr(L"Inicjalizacja... ", L"Initialization... ", L"Ініціалізація... ") +
                            std::to_wstring(g_nProblemsReadSoFar.load(std::memory_order_relaxed)) + L"...");
        dc.DrawText(text, 5, 5 + (26 - dc.GetTextExtent(text).GetHeight()) / 2);
        return;
    }
    const bool bSolving = IsCurrentProblemBeingSolved();
    const bool bPlay = IsPlayMode();
    // Held until the painting ends.
    const TPaintingRegister precalculated;
    // Set-up mode while not solving: the help box takes the panel beside the board, and both it
    // and the board are framed, the board's frame telling that it is being edited.
    const bool bSetupBox = !bPlay && !bSolving;

    DrawBarFrames(dc);

    // The header: number, ". " and the stipulation, the arrows that change it right after.
    dc.SetTextForeground(*wxBLACK);
    const std::wstring numberText = std::to_wstring(problem->m_nNumber);
    std::wstring header = numberText + L". ";
    try {
        header += problem->GetStipulationText();
    } catch (...) {
    }
    const wxSize headerExtent = dc.GetTextExtent(header);
    dc.DrawText(header, 31, (30 - headerExtent.GetHeight()) / 2);
    // The header's font is sized in pixels: a taller text, or a scaled window, means the desktop
    // enlarges what the program draws.
    if (headerExtent.GetHeight() > 18 || GetContentScaleFactor() > 1.0)
        g_bNonStandardScaling = true;
    SetProblemNumberRect(31, 0, 31 + dc.GetTextExtent(numberText).GetWidth() - 1, 29);
    InitRectBySize(g_rcStipulationArrows, 31 + headerExtent.GetWidth() + 2, 0, STIPULATION_ARROWS_WIDTH, STIPULATION_ARROWS_HEIGHT);
    // They change the stipulation in set-up mode only.
    DrawButton(dc, wxRect(g_rcStipulationArrows.m_nLeft, 0, STIPULATION_ARROWS_WIDTH, 15), "+", !bPlay && !bSolving);
    DrawButton(dc, wxRect(g_rcStipulationArrows.m_nLeft, 15, STIPULATION_ARROWS_WIDTH, 15), "-", !bPlay && !bSolving);

    DrawDescriptionLine(dc, *problem);

    DrawButton(dc, wxRect(0, 0, 29, 29), "<");
    DrawButton(dc, wxRect(599, 0, 29, 29), ">");

    // The board: what is shown, from White's or Black's side.
    // While a move of the line under analysis is pointed at, the board shows the position after it.
    uint8_t hoverFields[64];
    const uint8_t* fields = board.m_cFields;
    {
        CCriticalSectionGuard display(g_csDisplay);
        if (g_nHoverEntry >= 0) {
            std::memcpy(hoverFields, g_cHoverFields, 64);
            fields = hoverFields;
        }
    }
    // The marked move's fields: in the set-up colour while setting up, else in the legal colour,
    // both in the illegal colour while the dragged move would be illegal.
    const unsigned char* markRgb = !bPlay ? MARK_SETUP_RGB : g_bDragTargetIllegal ? MARK_ILLEGAL_RGB : MARK_LEGAL_RGB;
    for (int field = 0; field < 64; ++field) {
        const wxRect cell = FieldRect(field);
        const bool bLight = (field % 8 + field / 8) % 2 == 1;
        const unsigned char* rgb = bLight ? LIGHT_FIELD_RGB : DARK_FIELD_RGB;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(rgb[0], rgb[1], rgb[2])));
        dc.DrawRectangle(cell);
        if (field == g_cHighlightedField.load() || field == g_cDragTargetField || field == g_cMarkedField.load())
            DrawFieldMark(dc, cell, markRgb);
        DrawFigure(dc, fields[field], cell);
        if (field == g_cDragTargetField && g_bDragShowsPromotion) {
            dc.SetPen(wxPen(wxColour(MARK_LEGAL_RGB[0], MARK_LEGAL_RGB[1], MARK_LEGAL_RGB[2])));
            dc.DrawLine(cell.x + 25, cell.y, cell.x + 25, cell.y + 50);
            dc.DrawLine(cell.x, cell.y + 25, cell.x + 50, cell.y + 25);
        }
    }
    if (bSetupBox)
        DrawDashedFrame(dc, BOARD_FRAME);
    dc.SetFont(WindowFont());
    dc.SetTextForeground(*wxBLACK);
    for (int i = 0; i < 8; ++i) {
        const int file = g_bBoardFlipped ? 7 - i : i;
        dc.DrawText(wxString(static_cast<char>('a' + file)), BOARD_LEFT + FIELD_SIZE * i + 21, BOARD_BOTTOM + 2);
        dc.DrawText(wxString(static_cast<char>('1' + file)), 404, BOARD_BOTTOM - FIELD_SIZE * i - 30);
    }

    DrawStartButton(dc, *problem, board);
    InitRectBySize(g_rcStartButton, START_BUTTON_LEFT, START_BUTTON_TOP, START_BUTTON_WIDTH, START_BUTTON_HIT_HEIGHT);

    if (bSetupBox)
        DrawSetupHelpBox(dc);
    else
        g_vSetupHelpLines.clear();

    // Progress area.
    TRect area = g_rcProgressArea;
    area.m_nBottom = std::min<int32_t>(area.m_nBottom + ProgressAreaExtraHeight(), client.GetHeight() - 1);
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(area.m_nLeft, area.m_nTop, area.m_nRight - area.m_nLeft + 1, area.m_nBottom - area.m_nTop + 1);
    dc.SetFont(WindowFont());
    DrawProgressArea(dc, area);
    dc.SetFont(WindowFont());

    // Above the lists: with details for the position (precalculated data or a tablebase answer)
    // the two tabs, else the palette, whose figure choice counts in set-up mode only.
    bool bDetailsListShown = false;
    if (bPlay)
        bDetailsListShown = DrawPositionDetails(dc, precalculated.Get());
    else
        g_bPositionDetailsTabsShown = false;
    if (!g_bPositionDetailsTabsShown)
        DrawPalette(dc, !bPlay);

    // Tool buttons; the clock covers the take-back and redo buttons while the problem is solved,
    // and they are not offered while a main line or a variant is played on the board.
    if (bSolving) {
        dc.SetPen(*wxWHITE_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
        const TRect box = CLOCK_BOX_RECT;
        dc.DrawRectangle(box.m_nLeft, box.m_nTop, box.m_nRight - box.m_nLeft + 1, box.m_nBottom - box.m_nTop + 1);
        const wxString clock = FormatClockText(GetProblemSeconds(problem->m_nNumber));
        const TRect text = ClockTextRect(box);
        const wxSize size = dc.GetTextExtent(clock);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(clock, text.m_nLeft + (text.m_nRight - text.m_nLeft - size.GetWidth()) / 2,
                    text.m_nTop + (text.m_nBottom - text.m_nTop - size.GetHeight()) / 2);
    } else {
        const bool bLineShow = g_cMainLineReplayState != 0 || g_cVariantAnimationState != 0;
        DrawButton(dc, wxRect(430, 95, 29, 29), "<<", !board.m_bStartBoard && !bLineShow);
        DrawButton(dc, wxRect(463, 95, 31, 30), ">>", board.m_bRedoMoves && !bLineShow);
    }
    DrawTagButton(dc);
    DrawButton(dc, OPTIONS_BUTTON_RECT, "O");
    DrawThreadCountButton(dc, !bSolving);
    DrawSaveButton(dc, wxRect(590, 90, 33, 36), IsCurrentProblemModified());

    // The thread peek: only while more than one thread works a level.
    g_rcThreadPeekIcon = TRect();
    if (bSolving && (problem->m_cThreadsPerLevel ? problem->m_cThreadsPerLevel : problem->m_cThreads) > 1) {
        InitRect(g_rcThreadPeekIcon, THREAD_PEEK_LEFT, THREAD_PEEK_TOP, THREAD_PEEK_RIGHT, THREAD_PEEK_BOTTOM);
        DrawThreadPeekIcon(dc);
    }

    // Moves made so far; with the details tab chosen at the last move and no details for it, a
    // note takes the list's place.
    const bool bLastMoveNote = bPlay && !bDetailsListShown && !g_bPositionDetailsTabsShown && g_bShowPositionDetails &&
                               board.m_shPliesLeft < 2;
    dc.SetFont(WindowFont());
    DrawMoveList(dc, *problem, bSolving, bDetailsListShown || bLastMoveNote || !bPlay);
    if (bLastMoveNote && !bSolving) {
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(Tr(L"Ostatni ruch - szczegóły niedostępne", L"Last move - details unavailable", L"Останній хід - деталі недоступні"),
                    MOVE_LIST_LEFT, MOVE_LIST_TOP);
    }
    // The fork marks belong to the list drawn; the main-variant mark stands after it always.
    DrawVariantMarkers(dc, *problem, bSolving || bDetailsListShown || bLastMoveNote, GetMoveListLayout());

    DrawButton(dc, wxRect(400, 430, 34, 40), bPlay ? Tr(L"Ustaw", L"Set", L"Став") : L"OK", !bSolving);

    // The register counts; their tool keeps two pixels of width with no count to show.
    dc.SetFont(WindowFont());
    dc.SetTextForeground(wxColour(0, 128, 0));
    const wxString counts = FormatRegisterSize();
    dc.DrawText(counts, REGISTER_COUNTS_LEFT, REGISTER_COUNTS_TOP);
    const wxSize countsExtent = dc.GetTextExtent(counts.empty() ? wxString("0") : counts);
    InitRect(g_rcRegisterCounts, REGISTER_COUNTS_LEFT, REGISTER_COUNTS_TOP,
             REGISTER_COUNTS_LEFT + std::max(counts.empty() ? 0 : countsExtent.GetWidth(), REGISTER_COUNTS_MIN_WIDTH) - 1,
             REGISTER_COUNTS_TOP + countsExtent.GetHeight() - 1);
}

const TRect& StipulationArrowsRect()
{
    return g_rcStipulationArrows;
}

const TRect& ThreadPeekIconRect()
{
    return g_rcThreadPeekIcon;
}

std::vector<std::wstring> SetupHelpLinesDrawn()
{
    return g_vSetupHelpLines;
}

namespace {

struct TToolTipArea {
    wxRect m_Rect;
    const wchar_t* m_szPolish;
    const wchar_t* m_szEnglish;
    const wchar_t* m_szUkrainian;
    // When the body shows: 'A' always, 'B' not while solving, 'M' moves played, 'R' moves to
    // redo, 'C' changes.
    char m_cCondition;
    bool (*m_pfnHit)(int x, int y) = nullptr; // for areas placed by the painting, in place of the rectangle
};

const TToolTipArea TOOL_TIPS[] = {
    {wxRect(430, 95, 29, 29), L"Cofnij ostatni ruch (prawy klawisz: kilka ruchów)", L"Move back (right click: move back a few moves)",
     L"Хід назад (правий клік: кілька ходів)", 'M'},
    {wxRect(463, 95, 31, 30), L"Ponów wykonanie ruchu (prawy klawisz: kilka ruchów)", L"Redo move (right click: redo a few moves)",
     L"Повторити хід (правий клік: кілька ходів)", 'R'},
    {wxRect(590, 90, 33, 36), L"Zapisz zmiany do pliku", L"Save changes to file", L"Зберегти зміни у файл", 'C'},
    {wxRect(400, 430, 34, 40), L"Zacznij/zakończ ustawianie pozycji", L"Start/stop position setting", L"Почати/закінчити розстановку позиції", 'B'},
    {wxRect(THREAD_COUNT_LEFT, THREAD_COUNT_TOP, THREAD_COUNT_RIGHT - THREAD_COUNT_LEFT + 1, THREAD_COUNT_BOTTOM - THREAD_COUNT_TOP + 1),
     L"Kliknij u dołu/u góry, by zmniejszyć/zwiększyć ilość wątków (dotyczy tylko analizy pierwszego ruchu)",
     L"Click at the bottom/top of icon to decrease/increase number of engine threads (applies to 1st move)",
     L"Клацніть унизу/угорі значка, щоб зменшити/збільшити кількість потоків рушія (стосується 1-го ходу)", 'B'},
    {OPTIONS_BUTTON_RECT, L"Opcje programu", L"Program options", L"Параметри програми", 'A'},
    {wxRect(), L"Start/stop (prawy klawisz: wszystkie rozwiązania/pauza; +Ctrl: okno wyboru heurystyk)",
     L"Start/stop (right click: find all solutions/pause; +Ctrl: display heuristics selection dialog)",
     L"Старт/стоп (правий клік: усі рішення/пауза; +Ctrl: вибір евристик)", 'A', IsPointOnStartButton},
    {wxRect(0, 0, 29, 29), L"Poprzedni problem", L"Previous problem", L"Попередня проблема", 'A'},
    {wxRect(599, 0, 29, 29), L"Następny problem", L"Next problem", L"Наступна проблема", 'A'},
    {wxRect(55, 470, 556, 33), L"Kliknij, aby zmienić rozmiar panelu postępu", L"Click to change size of progress information area",
     L"Клацніть, щоб змінити розмір панелі ходу пошуку", 'B'},
    {wxRect(), L"Zmiana opisu (można tworzyć linki do Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, np. Y123)",
     L"Change description. You can use links to Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, e.g. Y123",
     L"Зміна опису (можна створювати посилання на Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, напр. Y123)", 'A',
     IsPointOnDescription},
    {wxRect(), L"Kliknij, aby wybrać inny problem (prawy klawisz: lista z opisem problemu)",
     L"Click to select another problem (right click: list with problem descriptions)",
     L"Клацніть, щоб вибрати іншу проблему (правий клік: список з описами проблем)", 'A', IsPointOnProblemNumber},
    {wxRect(), L"Oznacz jako wariant główny (prawy klawisz: menu kontekstowe)", L"Mark as main variant (right click: display context menu)",
     L"Позначити як основний варіант (правий клік: контекстне меню)", 'B', IsPointOnMainVariantMark},
};

} // namespace

std::wstring ToolTipTextAt(int x, int y)
{
    TChessProblem* problem = GetCurrentProblem();
    TShownBoardCopy board;
    if (!problem || !CopyShownBoard(*problem, board))
        return std::wstring();
    if (std::wstring mark = VariantMarkerToolTipAt(x, y); !mark.empty())
        return mark;
    if (std::wstring cell = MoveListToolTipAt(x, y); !cell.empty())
        return cell;
    const bool B = IsCurrentProblemBeingSolved() || g_bRegressionRequested.load();
    // The arrows follow the header: their rectangle is the painted one.
    if (IsPointInRect(g_rcStipulationArrows, x, y))
        return B ? std::wstring()
                 : Tr(L"Kliknij u dołu/u góry, by zmniejszyć/zwiększyć ilość ruchów (w trybie ustawiania pozycji)",
                      L"Click at the top/bottom to increase/decrease number of moves (stipulation) in pos.setting mode",
                      L"Клацніть угорі/внизу, щоб збільшити/зменшити кількість ходів (умову) в режимі розстановки");
    // The tag button invites a first tag until the menu state gives it the problem's tags.
    if (wxRect(wxPoint(TAG_BUTTON_LEFT, TAG_BUTTON_TOP), wxPoint(TAG_BUTTON_RIGHT, TAG_BUTTON_BOTTOM)).Contains(x, y)) {
        if (!g_bToolTipsRefreshed)
            return Tr(L"Kliknij, aby dodać taga (etykietę)", L"Click to add a tag to the problem",
                      L"Клацніть, щоб додати мітку до задачі");
        std::wstring text = Tr(L"Tagi", L"Tags", L"Мітки");
        const wchar_t* separator = L": ";
        for (const std::wstring& tag : problem->m_setTags) {
            text += separator + tag;
            separator = L", ";
        }
        return text;
    }
    if (IsPointInRect(g_rcRegisterCounts, x, y))
        return Tr(L"Ilość pozycji w rejestrze tymczasowym (mat/brak mata/mat wątpliwy/mat nie jest wątpliwy)",
                  L"Number of positions in temporary register (either checkmate or not, mate doubtful or not doubtful)",
                  L"Кількість позицій у тимчасовому реєстрі (мат/немає мату/мат сумнівний/мат не сумнівний)");
    if (IsPointInRect(g_rcThreadPeekIcon, x, y)) {
        // Nothing to switch between unless a solve runs on more than one thread.
        if (!B || (problem->m_cThreadsPerLevel ? problem->m_cThreadsPerLevel : problem->m_cThreads) <= 1)
            return std::wstring();
        return Tr(L"Kliknij u dołu/u góry, aby zmienić podglądany wątek (A = losowo informacja z różnych wątków)",
                  L"Click at the botton/top of the icon to change thread to peek (A = info from all threads)",
                  L"Клацніть унизу/угорі значка, щоб змінити потік для перегляду (A = інформація з усіх потоків)");
    }
    for (const TToolTipArea& tip : TOOL_TIPS) {
        if (tip.m_pfnHit ? !tip.m_pfnHit(x, y) : !tip.m_Rect.Contains(x, y))
            continue;
        bool bShown = true;
        switch (tip.m_cCondition) {
        case 'B': bShown = !B; break;
        case 'M': bShown = !B && !board.m_bStartBoard; break;
        case 'R': bShown = !B && board.m_bRedoMoves; break;
        case 'C': bShown = IsCurrentProblemModified(); break;
        default: break;
        }
        if (!bShown)
            return std::wstring();
        return Tr(tip.m_szPolish, tip.m_szEnglish, tip.m_szUkrainian);
    }
    return std::wstring();
}

std::wstring RemainingMovesBoxToolTip()
{
    return Tr(L"Zaznacz, aby wyświetlać pozostałą ilość ruchów",
                            L"Check this box to display remaining number of moves (instead of ordinal numbering)",
                            L"Позначте, щоб показувати кількість ходів, що залишилися (замість порядкової нумерації)");
}

int ToScreenLine(int line)
{
    return g_bBoardFlipped ? 7 - line : line;
}

wxRect BoardFieldScreenRect(int file, int rank)
{
    // The squares as the painting draws them (the board's top row starts at y 31).
    return wxRect(BOARD_LEFT + FIELD_SIZE * ToScreenLine(file), BOARD_BOTTOM + 1 - FIELD_SIZE * (ToScreenLine(rank) + 1),
                  FIELD_SIZE, FIELD_SIZE);
}

void InvalidateBoardField(int file, int rank)
{
    wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed);
    if (window && file >= 0 && file < 8 && rank >= 0 && rank < 8) {
        const wxRect rect = BoardFieldScreenRect(file, rank);
        window->RefreshRect(rect, false);
    }
}

std::string GetClipboardText()
{
    wxClipboardLocker locker;
    if (!locker) {
        ShowWindowMessageBox(Tr(L"Operacja nie powiodła się", L"Operation failed", L"Операція не вдалася"), InformationCaption(),
                             MESSAGE_BOX_ICON_INFORMATION);
        return std::string();
    }
    if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && !wxTheClipboard->IsSupported(wxDF_TEXT)) {
        ShowWindowMessageBox(Tr(L"Brak tekstu w schowku", L"No text data in clipboard", L"У буфері немає тексту"),
                             InformationCaption(), MESSAGE_BOX_ICON_INFORMATION);
        return std::string();
    }
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data))
        return std::string();
    return std::string(data.GetText().utf8_str());
}

int ProgressAreaExtraHeight()
{
    if (!g_bProgressAreaEnlarged)
        return 0;
    int plies = 0;
    {
        CCriticalSectionGuard display(g_csDisplay);
        if (const TChessboard* board = g_pDisplayedChessboard)
            plies = board->m_shPliesAtRoot;
    }
    return plies <= 60 ? 82 : plies <= 128 ? 152 : 402;
}

void ToggleProgressAreaSize(bool bToggle)
{
    if (bToggle)
        g_bProgressAreaEnlarged = !g_bProgressAreaEnlarged;
    else if (!g_bProgressAreaEnlarged)
        return;
    wxFrame* window = g_pMainWindow.load(std::memory_order_relaxed);
    if (!window)
        return;
    window->SetClientSize(MAIN_WINDOW_WIDTH, MAIN_CLIENT_HEIGHT + ProgressAreaExtraHeight());
    window->Refresh(false);
}

std::wstring DescriptionHintText()
{
    return Tr(L"Kliknij, aby zmienić opis problemu", L"Click here to change problem description", L"Натисніть тут, щоб змінити опис проблеми");
}

std::string DescriptionLinkAt(int x, int y)
{
    for (const auto& [rect, address] : g_vDescriptionLinks)
        if (rect.Contains(x, y))
            return address;
    return std::string();
}

bool OpenDescriptionLinkAt(int x, int y)
{
    const std::string address = DescriptionLinkAt(x, y);
    if (address.empty())
        return false;
    OpenLink(address); // a refused address opens nothing
    return true;
}

void TMainWindow::OnLeftDown(wxMouseEvent& event)
{
    OnBoardButtonDown(event.GetX(), event.GetY());
}

void TMainWindow::OnLeftUp(wxMouseEvent& event)
{
    HandleMouseButtonUp(event.GetX(), event.GetY(), false);
    // A drag that ended gives the cursor of before the press back at once, not at the next move.
    ShowCursorAt(event.GetPosition());
    ++m_nHandledReleases;
}

void TMainWindow::OnMiddleUp(wxMouseEvent& event)
{
    HandleMouseButtonUp(event.GetX(), event.GetY(), true);
    ++m_nHandledReleases;
}

void TMainWindow::OnRightUp(wxMouseEvent& event)
{
    ++m_nHandledReleases;
    // Every right click says anew whether the next solve keeps the stored results: only one in
    // the start button's corner does, whatever else the click then does or does not do.
    g_bToolCornerHover = IsPointInToolCorner(event.GetX(), event.GetY());
    // A move being shown on the board takes no menu of any kind.
    if (g_bBoardMoveInProgress.load())
        return;
    if (HitTestProgressArea(event.GetX(), event.GetY())) {
        ShowThreadPeekMenu(event.GetPosition());
        return;
    }
    for (const auto& [rect, address] : g_vDescriptionLinks) {
        if (!rect.Contains(event.GetPosition()))
            continue;
        const std::string link = address; // the list is rebuilt by the next paint
        wxMenu menu;
        menu.Append(CMD_LINK_OPEN, Tr(L"Otwórz stronę w domyślnej przeglądarce", L"Open page in default browser", L"Відкрити сторінку в типовому браузері"));
        menu.Append(CMD_LINK_COPY, Tr(L"Kopiuj adres do schowka", L"Copy address to clipboard", L"Копіювати адресу в буфер"));
        menu.Append(CMD_EDIT_DESCRIPTION, Tr(L"Edytuj opis problemu...", L"Edit problem description...", L"Змінити опис проблеми..."));
        const int command = GetPopupMenuSelectionFromUser(menu, event.GetPosition());
        if (command == CMD_LINK_OPEN)
            OpenLink(link);
        else if (command == CMD_LINK_COPY)
            CopyTextToClipboard(link);
        else if (command == CMD_EDIT_DESCRIPTION)
            OpenDescriptionEditor();
        return;
    }
    if (!IsCurrentProblemBeingSolved() && ShowVariantBranchMenuAt(this, event.GetPosition()))
        return;
    // The mark shows while solving too; its menu would change the line the solve owns.
    if (!IsCurrentProblemBeingSolved() && ShowMainVariantMenuAt(this, event.GetPosition()))
        return;
    HandleRightButtonUp(event.GetX(), event.GetY());
}

void TMainWindow::ShowThreadPeekMenu(const wxPoint& point)
{
    int16_t entry;
    uint16_t pliesLeft, pliesPlayed;
    int16_t thread;
    {
        CCriticalSectionGuard display(g_csDisplay);
        entry = g_nHoverEntry;
        pliesLeft = g_nHoverPliesLeft;
        pliesPlayed = g_nHoverPliesPlayed;
        thread = g_nHoverThreadNumber;
    }
    TChessProblem* problem = GetCurrentProblem();
    if (entry < 0 || !problem)
        return;
    wxMenu menu;
    menu.Append(CMD_PEEK_COPY_POSITION, Tr(L"Kopiuj pozycję do schowka", L"Copy position to clipboard", L"Копіювати позицію в буфер"));
    menu.Append(CMD_PEEK_COPY_FEN, Tr(L"Kopiuj FEN pozycji do schowka", L"Copy FEN of the position to clipboard", L"Копіювати FEN позиції в буфер"));
    menu.Append(CMD_PEEK_NEW_INSTANCE, Tr(L"Pokaż pozycję w nowej instancji programu", L"Display position in new instance of program", L"Показати позицію в новому екземплярі програми"));
    menu.AppendSeparator();
    menu.Append(CMD_PEEK_SHIFT_TO_END, Tr(L"Przesuń bieżący ruch na koniec analizy", L"Shift current move to be analyzed as the last one", L"Перемістити поточний хід в кінець аналізу"));
    menu.Append(CMD_PEEK_SWAP_WITH_NEXT_MOVE, Tr(L"Zamień kolejność analizy z następnym ruchem", L"Swap order of analysis with the next move", L"Поміняти порядок аналізу з наступним ходом"));
    menu.Append(CMD_PEEK_SKIP_TO_NEXT_MOVE, Tr(L"Przejdź do analizy następnego ruchu", L"Skip to analysis of next move", L"Перейти до аналізу наступного ходу"));
    // The three skip commands need the manual control; the reorderings are also not offered for
    // the first move of the line nor for White's moves within the scheduler levels.
    const bool bManualControl = g_ProgramOptions.EnableManualEngineControl;
    const bool bThreadCommands = bManualControl && pliesPlayed != 1 &&
                                 !(pliesPlayed % 2 == 1 && pliesPlayed <= 2 * problem->m_cSchedulerLevels + 1);
    menu.Enable(CMD_PEEK_SKIP_TO_NEXT_MOVE, bManualControl);
    menu.Enable(CMD_PEEK_SWAP_WITH_NEXT_MOVE, bThreadCommands);
    menu.Enable(CMD_PEEK_SHIFT_TO_END, bThreadCommands);
    const int command = GetPopupMenuSelectionFromUser(menu, point);
    if (command == CMD_PEEK_COPY_POSITION)
        CopyProblemToClipboard(nullptr, true, true);
    else if (command == CMD_PEEK_COPY_FEN)
        CopyPeekFenToClipboard();
    else if (command == CMD_PEEK_NEW_INSTANCE)
        ShowPositionInNewInstance();
    else if (command >= CMD_PEEK_SKIP_TO_NEXT_MOVE && command <= CMD_PEEK_SHIFT_TO_END)
        RequestSkipMove(pliesLeft, thread, static_cast<uint8_t>(command - CMD_PEEK_SKIP_TO_NEXT_MOVE));
}

void TMainWindow::OnMouseMove(wxMouseEvent& event)
{
    const std::wstring tip = ToolTipTextAt(event.GetX(), event.GetY());
    if (tip != m_sToolTip) {
        m_sToolTip = tip;
        if (tip.empty())
            UnsetToolTip();
        else
            SetToolTip(tip);
    }
    if (HitTestProgressArea(event.GetX(), event.GetY()))
        return;
    ShowCursorAt(event.GetPosition());
    HandleMouseMove(event.GetX(), event.GetY(), event.LeftIsDown());
}

void TMainWindow::ShowCursorAt(const wxPoint& point)
{
    bool bOnLink = false;
    for (const auto& [rect, address] : g_vDescriptionLinks)
        bOnLink |= rect.Contains(point);
    const wxStockCursor cursor = g_cDragSourceField >= 0 ? wxCURSOR_SIZING : bOnLink ? wxCURSOR_HAND : wxCURSOR_ARROW;
    m_eShownCursor = cursor;
    SetCursor(wxCursor(cursor));
}

void TMainWindow::OnMenuCommand(wxCommandEvent& event)
{
    ExecuteCommand(event.GetId());
}

void TMainWindow::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key != WXK_SHIFT && key != WXK_CONTROL && key != WXK_ALT && key != WXK_RAW_CONTROL)
        ++m_nHandledKeys;
    // An editor that takes Enter or Escape is gone afterwards: the key goes nowhere else.
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && HandleEditorEnter())
        return;
    if (key == WXK_ESCAPE && HandleEditorEscape())
        return;
    // The shortcuts stay away from the text typed into the description; the problem-number
    // editor lets them through, but keeps its arrow keys.
    const int modifiers = event.GetModifiers() & (wxMOD_CONTROL | wxMOD_SHIFT | wxMOD_ALT);
    int command = -1;
    if (!IsDescriptionEditorOpen() && !IsTagEditorOpen() && !IsVariantEditorOpen() && !IsCommentEditorOpen()) {
        command = AcceleratorCommandOfKey(key, modifiers);
    }
    if (command == -1) {
        event.Skip();
        return;
    }
    ExecuteCommand(command);
}

void TMainWindow::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto() && !CanCloseProgram()) {
        event.Veto();
        return;
    }
    // No solving thread may outlive the problems and the window it reports to; the ones that
    // end now only write their log line.
    g_bProgramClosing.store(true);
    g_bRegressionRequested = false;
    StopAllSolvingAndWait();
    StopRegressionTestAndWait();
    // A presentation plays on the shown problem: it ends before the problems go.
    StopVariantPresentation();
    PumpMessagesUntil([] { return g_cVariantAnimationState == 0; });
    Destroy();
}

void TMainWindow::ExecuteCommand(int id)
{
    TChessProblem* problem = GetCurrentProblem();
    if (id >= VARIANT_MENU_FIRST_ID && id <= VARIANT_MENU_LAST_ID) {
        ExecuteVariantMenuCommand(id);
        return;
    }
    switch (id) {
    case CMD_OPEN_DEFAULT_FILE:
        OpenProblemFile(GetDefaultProblemFilePath(), false);
        break;
    case CMD_OPEN_SAMPLE_FILE:
        OpenProblemFile(GetSampleProblemFilePath(), false);
        break;
    case CMD_OPEN_FILE:
    case CMD_OPEN_FILE_KEY:
        OpenProblemFile(std::wstring(), false);
        break;
    case CMD_NEW_FILE:
        CreateNewProblemFile();
        break;
    case CMD_SAVE_CHANGES:
    case CMD_SAVE_CHANGES_BUTTON:
    case CMD_SAVE_CHANGES_KEY:
        SaveProblemFile();
        break;
    case CMD_SAVE_AS:
        SaveProblemFileAs();
        break;
    case CMD_NEW_PROBLEM:
    case CMD_NEW_PROBLEM_KEY:
        CreateNewProblem();
        break;
    case CMD_REGRESSION_TEST:
        StartRegressionTest(false);
        break;
    case CMD_QUICK_REGRESSION_TEST:
        StartRegressionTest(true);
        break;
    case CMD_EXIT:
        Close(false);
        break;
    case CMD_TOGGLE_SETUP_MODE:
        TogglePositionSetupMode();
        break;
    case CMD_INCREASE_STIPULATION: ChangeStipulation(+1); break;
    case CMD_DECREASE_STIPULATION: ChangeStipulation(-1); break;
    case CMD_INCREASE_STIPULATION_BY_10: ChangeStipulation(+10); break;
    case CMD_DECREASE_STIPULATION_BY_10: ChangeStipulation(-10); break;
    case CMD_UNDO_CHANGE:
        UndoLastEdit();
        break;
    case CMD_REDO_CHANGE:
        RedoLastEdit();
        break;
    case CMD_SOLVE:
    case CMD_BLACK_DEFENCE:
    case CMD_SOLVE_KEY:
        StartSolving(false);
        break;
    case CMD_FIND_ALL_SOLUTIONS:
    case CMD_BLACK_DEFENCE_THOROUGH:
    case CMD_FIND_ALL_SOLUTIONS_KEY:
        StartSolving(true);
        break;
    case CMD_SELECT_HEURISTICS_AND_SOLVE:
    case CMD_SELECT_HEURISTICS_AND_FIND_ALL:
        g_bPromptHeuristicsOnce = true;
        StartSolving(id == CMD_SELECT_HEURISTICS_AND_FIND_ALL);
        break;
    case CMD_SOLVE_AND_SHOW_MAIN_LINE:
    case CMD_SOLVE_AND_SHOW_MAIN_LINE_KEY:
        if (!IsCurrentProblemBeingSolved()) {
            g_cMainLineReplayState = 1;
            StartSolving(wxGetKeyState(WXK_SHIFT));
        }
        break;
    case CMD_STOP_SOLVING:
        // A regression test ends with the solve it is waiting for.
        g_bRegressionRequested = false;
        StopSolving();
        break;
    case CMD_PAUSE_SOLVING:
        PauseSolving(false);
        break;
    case CMD_PAUSE_ONE_THREAD:
        PauseSolving(true);
        break;
    case CMD_RESUME_SOLVING:
        ResumeSolving();
        break;
    case CMD_SKIP_MOVE:
        RequestSkipMove(SKIP_DEPTH_ROOT, -1, 0);
        break;
    case CMD_MOVE_BACK:
        TakeBackMove(true, false);
        break;
    case CMD_REDO_MOVE:
        RedoMove(false);
        break;
    case CMD_NEXT_PROBLEM:
    case CMD_NEXT_PROBLEM_KEY:
        GoToProblem(+1, false, true, true);
        break;
    case CMD_PREVIOUS_PROBLEM:
    case CMD_PREVIOUS_PROBLEM_KEY:
        GoToProblem(-1, false, true, true);
        break;
    case CMD_FIRST_PROBLEM:
    case CMD_FIRST_PROBLEM_KEY:
        if (!g_ProblemCollection.m_mapProblems.empty())
            GoToProblem(g_ProblemCollection.m_mapProblems.begin()->first, true);
        break;
    case CMD_LAST_PROBLEM:
    case CMD_LAST_PROBLEM_KEY:
        if (!g_ProblemCollection.m_mapProblems.empty())
            GoToProblem(g_ProblemCollection.m_mapProblems.rbegin()->first, true);
        break;
    case CMD_OPTIONS:
        ShowOptionsDialog();
        break;
    case CMD_SORT_INDICATIONS:
        ShowSortIndicationsDialog(GetShownBoard());
        UpdateMenusAndButtons();
        Refresh(false);
        break;
    case CMD_SELECT_PROBLEM_NUMBER:
    case CMD_SELECT_PROBLEM_NUMBER_KEY:
        CloseProblemNumberEditor();
        OpenProblemNumberEditor(false);
        break;
    case CMD_SELECT_PROBLEM_FROM_LIST:
    case CMD_SELECT_PROBLEM_FROM_LIST_KEY:
        CloseProblemNumberEditor();
        OpenProblemNumberEditor(true);
        break;
    case CMD_EDIT_DESCRIPTION:
        OpenDescriptionEditor();
        break;
    case CMD_ADD_TAG:
    case CMD_REMOVE_TAG:
        OpenTagEditor(id == CMD_REMOVE_TAG);
        break;
    case CMD_SAVE_MAIN_VARIANT:
        StoreMainVariant();
        break;
    case CMD_SAVE_VARIANT: OpenVariantEditor(0); break;
    case CMD_SHOW_VARIANT: OpenVariantEditor(1); break;
    case CMD_ANIMATE_VARIANT: OpenVariantEditor(2); break;
    case CMD_REMOVE_VARIANT: OpenVariantEditor(3); break;
    case CMD_RENAME_VARIANT: OpenRenameVariantEditor(); break;
    case CMD_SHOW_MAIN_VARIANT:
        ReplayMainVariant(true, true, false, true);
        break;
    case CMD_ANIMATE_MAIN_VARIANT:
        PresentMainVariant();
        break;
    case CMD_STOP_VARIANT_ANIMATION:
        StopVariantPresentation();
        break;
    case CMD_EDIT_MOVE_COMMENT:
        EditLastMoveComment();
        break;
    case CMD_NEW_PROBLEM_FROM_INITIAL_POSITION:
        NewProblemFromInitialPosition();
        break;
    case CMD_THREADS_NOTE:
        ShowThreadsNote();
        break;
    case CMD_HISTORY_BACK:
        GoBackInProblemHistory();
        break;
    case CMD_HISTORY_FORWARD:
        GoForwardInProblemHistory();
        break;
    case CMD_ROTATE_BOARD_VIEW:
        g_bBoardFlipped = !g_bBoardFlipped;
        Refresh(false);
        break;
    case CMD_TOGGLE_PROGRESS_AREA:
    case CMD_TOGGLE_PROGRESS_AREA_KEY:
        ToggleProgressAreaSize(true);
        break;
    case CMD_PRIORITY_HIGH: case CMD_PRIORITY_ABOVE_NORMAL: case CMD_PRIORITY_NORMAL: case CMD_PRIORITY_BELOW_NORMAL: case CMD_PRIORITY_LOW: {
        static const int NICENESS[5] = {-15, -5, 0, NICENESS_BELOW_NORMAL, 19};
        if (!SetProcessNiceness(NICENESS[id - CMD_PRIORITY_HIGH]))
            ShowWindowMessageBox(Tr(L"System nie pozwala podnieść priorytetu programu.", L"The system does not allow raising the program's priority.",
                                    L"Система не дозволяє підвищити пріоритет програми."),
                                 InformationCaption(), MESSAGE_BOX_ICON_INFORMATION);
        UpdateMenusAndButtons();
        break;
    }
    case CMD_FIND_PROBLEM: case CMD_FIND_PROBLEM_KEY: case CMD_FIND_NEXT: case CMD_FIND_NEXT_KEY:
    case CMD_FIND_PREVIOUS: case CMD_FIND_PREVIOUS_KEY: case CMD_FIND_SIMILAR_POSITIONS:
        ExecuteProblemSearchCommand(id);
        break;
    case CMD_LANGUAGE_POLISH: case CMD_LANGUAGE_ENGLISH: case CMD_LANGUAGE_UKRAINIAN:
        g_ProgramOptions.LanguageId = id - CMD_LANGUAGE_POLISH;
        UpdateMenusAndButtons();
        Refresh(false);
        break;
    case CMD_APPEND_PROBLEMS_FROM_FILE:
        AppendProblemsFromFile();
        break;
    case CMD_REMOVE_PROBLEMS_FOUND_IN_FILE:
        RemoveProblemsFoundInFile();
        break;
    case CMD_APPEND_TAGS_FROM_FILE:
        AppendTagSetFromFile();
        break;
    case CMD_CHECK_FEN_CODES_OF_FILE:
        if (const std::wstring path = ShowOpenFileDialog(L"*"); !path.empty())
            FindFenCodesInTextFile(path);
        break;
    case CMD_SAVE_TEMP_REGISTER: SaveTemporaryRegisterCommand(false); break;
    case CMD_SAVE_TEMP_REGISTER_AS: SaveTemporaryRegisterCommand(true); break;
    case CMD_READ_TEMP_REGISTER: ReadTemporaryRegisterCommand(false); break;
    case CMD_READ_TEMP_REGISTER_FROM_FILE: ReadTemporaryRegisterCommand(true); break;
    case CMD_CLEAR_TEMP_REGISTER: ClearTemporaryRegisterCommand(); break;
    case CMD_OPEN_MANUAL: OpenQuickStartHelp(); break;
    case CMD_OPEN_README: OpenReadme(); break;
    case CMD_ABOUT: ShowAboutBox(); break;
    case CMD_MATE_DOUBTFUL_PROBE: ProbeMateDoubtful(); break;
    case CMD_COPY_FEN: CopyFenToClipboard(true); break;
    case CMD_COPY_FULL_FEN: CopyFenToClipboard(false); break;
    case CMD_COPY:
    case CMD_COPY_KEY:
    case CMD_COPY_WITHOUT_VARIANTS:
    case CMD_COPY_WITHOUT_VARIANTS_OR_TAGS: {
        bool bPeeked;
        {
            // While a solving thread's position is peeked, that position is the one copied.
            CCriticalSectionGuard display(g_csDisplay);
            bPeeked = g_nHoverEntry >= 0;
        }
        CopyProblemToClipboard(bPeeked ? nullptr : GetShownBoard(), id == CMD_COPY || id == CMD_COPY_KEY,
                               id != CMD_COPY_WITHOUT_VARIANTS_OR_TAGS);
        break;
    }
    case CMD_COPY_MOVES_FULL: CopyPlayedMovesToClipboard(false); break;
    case CMD_COPY_MOVES_SHORT: CopyPlayedMovesToClipboard(true); break;
    case CMD_COPY_VARIANTS_FULL: CopyVariantsToClipboard(false); break;
    case CMD_COPY_VARIANTS_SHORT: CopyVariantsToClipboard(true); break;
    case CMD_PASTE:
    case CMD_PASTE_KEY:
    case CMD_PASTE_MIRRORED:
        if (problem)
            PasteFromClipboard(*problem, id == CMD_PASTE_MIRRORED);
        break;
    case CMD_SHIFT_POSITION_LEFT: ShiftStartPositionCommand(-1); break;
    case CMD_SHIFT_POSITION_RIGHT: ShiftStartPositionCommand(+1); break;
    case CMD_SHIFT_POSITION_UP: ShiftStartPositionCommand(+8); break;
    case CMD_SHIFT_POSITION_DOWN: ShiftStartPositionCommand(-8); break;
    case CMD_ROTATE_POSITION: RotateStartPositionCommand(); break;
    case CMD_SWAP_COLOURS: SwapColoursCommand(); break;
    case CMD_TYPE_DIRECT_MATE: SetProblemTypeCommand(false); break;
    case CMD_TYPE_SELFMATE: SetProblemTypeCommand(true); break;
    case CMD_SHOW_POSITION_ID: ShowPositionIdCommand(); break;
    case CMD_MAX_MATE_NEXT_POSITION: ShowMaxMatePositionCommand(false); break;
    case CMD_GLOBAL_REGISTER_STATUS: ShowGlobalRegisterStatus(); break;
    case CMD_POSITION_INFORMATION: ShowPositionInfoCommand(); break;
    case CMD_NEXT_POSITION_OF_TYPE: GoToAdjacentPositionOfTypeCommand(+1); break;
    case CMD_PREVIOUS_POSITION_OF_TYPE: GoToAdjacentPositionOfTypeCommand(-1); break;
    case CMD_MAX_MATE_PREVIOUS_POSITION: ShowMaxMatePositionCommand(true); break;
    case CMD_VERIFY_GENERATED_DATA: VerifyPrecalculatedDataCommand(false); break;
    case CMD_VERIFY_PARTIAL_DATA: VerifyPrecalculatedDataCommand(true); break;
    case CMD_PRECALCULATE_DATA: PrecalculateDataCommand(); break;
    case CMD_VERIFY_DATA_FILES: SurveyPrecalculatedDataCommand(false); break;
    case CMD_VERIFY_DATA_FILES_FROM_TYPE: SurveyPrecalculatedDataCommand(true); break;
    case CMD_PASTE_POSITION_BY_INDEX: PastePositionByIndexCommand(); break;
    default:
        if (id >= CMD_PROCESSOR_FIRST && id < CMD_PROCESSOR_END)
            ToggleProcessorAffinity(id - CMD_PROCESSOR_FIRST);
        (void)problem;
        break;
    }
}
