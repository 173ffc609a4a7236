/*
 * Builds and runs the modal window that edits g_ProgramOptions and g_nThreadsPerLevel. The
 * constructor creates the controls, fills them from these globals and then binds the handlers;
 * typing in a memory ratio field refreshes the size shown beside it. OK and Save settings both go
 * through ApplyOptionsDialog, which writes the fields into the globals while it checks them and
 * puts the old values back when one is refused. Save settings then also calls SaveProgramOptions,
 * while Cancel leaves the globals as they were. The two size formatters work on the same globals
 * and take a negative percent as a request for the limit in force.
 */
#include "ui/options_dialog.h"

#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/startup_tables.h"
#include "board/text_utils.h"
#include "platform/system_info.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "solving/options_file.h"
#include "tablebase/lichess_http.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <cctype>
#include <climits>
#include <cstdio>

// Points at the dialog on the stack of ShowOptionsDialog while it is open and is null otherwise,
// so it owns nothing and must be tested before use.
wxDialog* g_pOptionsDialog = nullptr;

namespace {

// The online tablebase service the tablebase levels refer to.
std::wstring TablebaseServiceAddress()
{
    // The host constant is narrow text; it is widened here so that it can be joined to the wide
    // label and to the refusal message.
    return NarrowToWide(DEFAULT_LICHESS_HOST);
}

uint64_t TotalPhysicalMemory()
{
    // The system is asked on every call. ApplyOptionsDialog therefore keeps the result in a local,
    // so that both of its memory limits come from the same figure.
    return GetMemoryStatus().m_nTotalPhysical;
}

std::string FormatSize(uint64_t bytes)
{
    // The shift drops the part below a full megabyte, so anything under 1048576 bytes is shown as
    // "0 MB".
    const uint64_t megabytes = bytes >> 20;
    char text[32];
    if (megabytes < 1000)
        std::snprintf(text, sizeof(text), "%llu MB", static_cast<unsigned long long>(megabytes));
    else
        std::snprintf(text, sizeof(text), "%0.1f GB", static_cast<double>(static_cast<float>(megabytes) / 1024.0f));
    return text;
}

// Strips the space character alone, at both ends; tabs and inner spaces stay and make the number
// readers stop or refuse. Text made of spaces gives an empty string, because begin then meets end.
std::string TrimSpaces(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    return text.substr(begin, end - begin);
}

// The tooltips, English in every language, in the order they are made.
const struct {
    // Must be the id of a control that the constructor creates, since CreateTooltips uses the
    // window it finds without a null test.
    int m_nId;
    // A null text marks a radio button whose tip is shared by its row and comes from
    // GroupTooltipText.
    const wchar_t* m_pText;
} TOOLTIPS[] = {
    {IDC_THREADS_PER_LEVEL, L"Number of threads used for the first move of the analysis only. The other moves are analysed "
                            L"in one thread with the temporary data gathered for the first move; those data are removed when "
                            L"you leave the problem, so on return the main position has to be analysed again. The number is "
                            L"chosen from the hardware, and the engine sometimes forces more threads when that may be faster."},
    {IDC_MULTITHREADING_LEVELS, L"How many of White's first moves are analysed in several threads (1: only the first move, 2: also "
                                L"the second). The typical 4^2 gives up to 16 threads at a time (more with the scheduler). The "
                                L"default depends on the number of processor cores. The engine may force another number in special "
                                L"positions, so the value is a recommendation."},
    {IDC_QUICK_MODE_YES, nullptr},
    {IDC_QUICK_MODE_NO, nullptr},
    {IDC_SCHEDULER_LEVELS, L"The scheduler switches between threads for White's moves beyond the multithreading levels (by default "
                           L"up to the 8th move), so that moves sorted almost best also get time. The default is 6 levels, no more "
                           L"than 9. With 4^2 and 6 levels, moves 3-8 run single-threaded with switches: many more than 16 threads "
                           L"may exist, but no more than 16 run. The scheduler is idle in passes with the FindForcedMate heuristic "
                           L"until that heuristic is relaxed. It mixes the lines of the analysis log and makes the progress lines "
                           L"blink; some position types are solved faster without it."},
    {IDC_CUSTOM_SCHEDULER, L"The custom scheduler uses the scheduler in specific positions outside the scheduler levels. It should "
                           L"be on; it may be switched off for stability."},
    {IDC_TEMP_REG_RATIO, L"Share of the memory for the temporary data (solved subproblems) of the problem being solved. Above it the "
                         L"solutions of the simplest positions (usually #2 subproblems) are removed. Lower it when several "
                         L"instances of the program or several solves run."},
    {IDC_PRECALC_RATIO, L"Share of the memory for precalculated data loaded from disk (the program's own .lz4 and .lzw files in the "
                        L"Precalc folder; 4-man data in the standard set). Above it the least recently used data are removed. "
                        L"Lower it when several instances of the program or several solves run."},
    {IDC_MAIN_VARIANT_SORT, L"The white moves of the variant saved as the main variant are sorted as the best ones. This can speed "
                            L"solving up considerably."},
    {IDC_LICHESS_LEVELS, L"The engine can use 7-man Syzygy tablebases (win/draw/loss only) by querying the online service, which is "
                         L"slow. The value says for how many of White's first moves positions are queried. By default only the "
                         L"problem's start position (1 level), which lets the engine skip moves that lead to a draw or a loss at "
                         L"once. The answers are stored per problem in the SavedTmpSyzygyData folder."},
    {IDC_CLEAR_REGISTER, L"Applies to the first move of an analysis: all temporary data in memory are removed, so that the position "
                         L"is analysed again. Useful for testing the engine; normally off."},
    {IDC_PROMPT_HEURISTICS, L"When on, the heuristics selection dialog is shown at every start of a mate search for the main problem "
                            L"or the first move. When off, only when Ctrl is held while clicking Start."},
    {IDC_SHOW_MAIN_VARIANT, L"Normally on. Switch it off when you want to find the solution alone: the main variant shown usually "
                            L"contains it."},
    {IDC_LOG_MOVES, L"Not recommended: one log file per thread of the analysis, slow and very large. The engine may skip logging the "
                    L"last moves before mate and the variants taken from the temporary data. Each logged move is followed by the "
                    L"position id, which can be pasted into the program. The scheduler should be off (0 levels, custom scheduler "
                    L"off) while logging."},
    {IDC_MINIMIZE_NO, nullptr},
    {IDC_MINIMIZE_YES, nullptr},
    {IDC_MINIMIZE_CTRL, nullptr},
    {IDC_WARN_NO, nullptr},
    {IDC_WARN_YES, nullptr},
    {IDC_WARN_STATUS, nullptr},
    {IDC_MANUAL_CONTROL_NO, nullptr},
    {IDC_MANUAL_CONTROL_YES, nullptr},
};

// The controls of one row of radio buttons share their tip.
const wchar_t* GroupTooltipText(int id)
{
    // An id listed in TOOLTIPS with a null text needs a case here; otherwise it falls to the
    // default and CreateTooltips is left with no text for it.
    switch (id) {
    case IDC_QUICK_MODE_YES:
    case IDC_QUICK_MODE_NO:
        return L"In safe mode a position repetition does not add the position to the temporary data of positions in which a "
               L"mate is doubtful; in quick mode every position after a repetition is added there. Quick mode is an implicit "
               L"heuristic that is never relaxed: it speeds solving up, but in rare positions it can overlook a solution even "
               L"in a pass without heuristics (duels such as bishop against knight). The engine forces safe mode in such "
               L"position types.";
    case IDC_MINIMIZE_NO:
    case IDC_MINIMIZE_YES:
    case IDC_MINIMIZE_CTRL:
        return L"No: the window is minimized in the normal way. Yes: it is always minimized to the notification area. Only "
               L"with Ctrl key: only when Ctrl is held while minimizing; this is the default and recommended setting.";
    case IDC_WARN_NO:
    case IDC_WARN_YES:
    case IDC_WARN_STATUS:
        return L"No: no warning. Yes (recommended): a warning box. Only info in status bar: a text in the status bar of the new "
               L"instance. A second instance is risky: the same problem file may be overwritten by two instances, and the "
               L"memory shares assume one instance.";
    case IDC_MANUAL_CONTROL_NO:
    case IDC_MANUAL_CONTROL_YES:
        return L"Manual control of the engine is off by default: it can cause false negatives (skipping a White move) or false "
               L"positives (skipping a Black move), and it is meant for advanced users.";
    default:
        return nullptr;
    }
}

// Lives for one modal run. The controls are not kept in members: they are children of the dialog,
// found again by id with FindWindow, so the ids have to be unique within it.
class TOptionsDialog : public wxDialog {
public:
    TOptionsDialog(wxWindow* owner);
    // Returns false when a field is refused, with the globals back at their earlier values and the
    // flag false. On success the flag tells whether the thread count or the number of
    // multithreading levels differs from before.
    bool ApplyOptionsDialog(bool& bThreadSettingsChanged);

private:
    // Returns the new field so that the caller can reach its row through GetContainingSizer and
    // put more controls beside it.
    wxTextCtrl* AddEdit(wxFlexGridSizer* grid, const std::wstring& label, int id, bool bEnabled = true);
    wxCheckBox* AddCheck(wxFlexGridSizer* grid, const std::wstring& label, int id, const std::wstring& text = L"");
    // The buttons appear in the order of the list, and the first one opens the radio group.
    void AddRadios(wxFlexGridSizer* grid, const std::wstring& label, std::initializer_list<std::pair<int, std::wstring>> radios);
    std::wstring FieldText(int id) const;
    // Strict reader for the percentages: the whole trimmed text must be digits. The value is left
    // untouched when it returns false.
    bool ReadUnsignedField(int id, uint32_t& value) const;
    // The number at the start of the field's first 14 characters; false for an empty field,
    // bDigit tells whether the text begins with a digit.
    bool ReadSignedField(int id, long long& value, bool& bBeginsWithNumber, char& first) const;
    bool IsChecked(int id) const;
    void Check(int id, bool bChecked);
    int Inform(const std::wstring& text, const std::wstring& caption);
    void OnOk(wxCommandEvent& event);
    void OnSaveSettings(wxCommandEvent& event);
    void OnRatioChanged(wxCommandEvent& event);
    void CreateTooltips();

    // A warning setting outside 0..2 checks none of its buttons; GTK always checks one of a
    // group, so the dialog remembers that the user has not chosen yet.
    bool m_bWarnNotChosen = false;
};

// The order matters: the controls must exist before FindWindow can fill them, and the change
// handlers are bound after the filling. The controls are created with the dialog as parent, so
// wxWidgets destroys them along with it.
TOptionsDialog::TOptionsDialog(wxWindow* owner)
    : wxDialog(owner, wxID_ANY, Tr(L"Opcje", L"Options", L"Параметри"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    // Two columns, a label and its controls. The Add helpers put exactly two items into the grid,
    // and one item more or less would shift the rows that follow.
    auto* grid = new wxFlexGridSizer(2, 4, 12);
    wxTextCtrl* threads = AddEdit(grid, Tr(L"Liczba wątków ^ liczba poziomów wielowątkowości", L"Num.of threads ^ num.of multithreading levels",
                                           L"Кількість потоків ^ кількість рівнів багатопотоковості"),
                                  IDC_THREADS_PER_LEVEL);
    // The levels stand beside the threads: "threads ^ levels".
    wxSizer* row = threads->GetContainingSizer();
    row->Add(new wxStaticText(this, 865, "^"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    // This field is made by hand rather than by AddEdit, which would give it a label and a grid
    // row of its own.
    row->Add(new wxTextCtrl(this, IDC_MULTITHREADING_LEVELS, "", wxDefaultPosition, wxSize(50, -1)), 0);
    AddRadios(grid, Tr(L"Dodawaj powtórzone pozycje do danych tymczasowych", L"Add repeated positions to temporary data",
                       L"Додавати повторені позиції до тимчасових даних"),
              {{IDC_QUICK_MODE_YES, Tr(L"Tak (tryb szybki)", L"Yes (quick mode)", L"Так (швидкий режим)")},
               {IDC_QUICK_MODE_NO, Tr(L"Nie (tryb bezpieczny)", L"No (safe mode)", L"Ні (безпечний режим)")}});
    wxTextCtrl* tempRatio = AddEdit(grid, Tr(L"Maks. % RAM, który mogą zająć dane tymczasowe problemu", L"Max. % of RAM that temporary data of a problem can occupy",
                                             L"Макс. % RAM для тимчасових даних проблеми"),
                                    IDC_TEMP_REG_RATIO);
    // The label is empty while the layout is computed and gets its text further down; the width of
    // 80 reserves the room for it.
    tempRatio->GetContainingSizer()->Add(new wxStaticText(this, IDC_TEMP_REG_SIZE, "", wxDefaultPosition, wxSize(80, -1)), 0,
                                         wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    AddEdit(grid, Tr(L"Liczba poziomów planisty (domyślnie=6, wył.=0)", L"Num.of scheduler levels (default=6, off=0)",
                     L"Кількість рівнів планувальника (типово=6, вимк.=0)"),
            IDC_SCHEDULER_LEVELS);
    // This label has no Polish form.
    AddCheck(grid, Tr(L"Custom scheduler", L"Custom scheduler", L"Власний планувальник"), IDC_CUSTOM_SCHEDULER);
    AddCheck(grid, Tr(L"Użyj głównego wariantu jako wskazówek sortowania dla silnika", L"Use main variant as sort indications for engine",
                      L"Використовувати головний варіант як вказівки сортування"),
             IDC_MAIN_VARIANT_SORT, Tr(L" (może przyspieszyć rozwiązywanie)", L" (can speed up solving)", L" (може пришвидшити розв'язування)"));
    // Shown for information: the field is disabled, and ApplyOptionsDialog does not read it back,
    // so ObserverLevels keeps its value.
    AddEdit(grid, Tr(L"Liczba poziomów obserwatora (domyślnie=0, wył.=0)", L"Num.of observer levels (default=0, off=0)",
                     L"Кількість рівнів спостерігача (типово=0, вимк.=0)"),
            IDC_OBSERVER_LEVELS, false);
    wxTextCtrl* precalcRatio = AddEdit(grid, Tr(L"Maks. % pamięci na dane prekalkulowane/Nalimova", L"Max. % of memory that precalculated/Nalimov data can occupy",
                                                L"Макс. % пам'яті для попередньо обчислених даних/Nalimov"),
                                       IDC_PRECALC_RATIO);
    precalcRatio->GetContainingSizer()->Add(new wxStaticText(this, IDC_PRECALC_SIZE, "", wxDefaultPosition, wxSize(80, -1)), 0,
                                            wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    // The label is joined from three pieces so that the service address comes from the same
    // constant as in the refusal message of this field.
    AddEdit(grid, Tr(L"Liczba poziomów ruchów z rozwiązaniami z ", L"Num.of move levels with solutions taken from ", L"Кількість рівнів ходів з рішеннями з ") +
                      TablebaseServiceAddress() + Tr(L" (domyślnie=1, wył.=0, także w GUI wył.=-1)", L" (default=1, off=0, even in GUI off=-1)", L" (типово=1, вимк.=0, навіть у GUI вимк.=-1)"),
            IDC_LICHESS_LEVELS);
    AddCheck(grid, Tr(L"Zawsze czyść dane tymczasowe przy starcie rozwiązywania", L"Always clear temporary data when starting solving",
                      L"Завжди очищати тимчасові дані на початку розв'язування"),
             IDC_CLEAR_REGISTER);
    AddCheck(grid, Tr(L"Zawsze pokazuj okno wyboru heurystyk", L"Always display heuristics selection dialog", L"Завжди показувати вибір евристик"),
             IDC_PROMPT_HEURISTICS);
    AddCheck(grid, Tr(L"Zawsze pokazuj główny wariant po przejściu do problemu", L"Always display main variant when navigating to a problem",
                      L"Завжди показувати головний варіант при переході до проблеми"),
             IDC_SHOW_MAIN_VARIANT);
    AddRadios(grid, Tr(L"Minimalizuj program do obszaru powiadomień", L"Minimize program to notification area (sys.tray)", L"Згортати програму в область сповіщень"),
              {{IDC_MINIMIZE_NO, Tr(L"Nie", L"No", L"Ні")},
               {IDC_MINIMIZE_YES, Tr(L"Tak", L"Yes", L"Так")},
               {IDC_MINIMIZE_CTRL, Tr(L"Tylko z klawiszem Ctrl", L"Only with Ctrl key", L"Лише з клавішею Ctrl")}});
    AddCheck(grid, Tr(L"Zapisuj pełny log analizy (niezalecane)", L"Write full log of analysis (unrecommended)", L"Писати повний журнал аналізу (не рекомендовано)"),
             IDC_LOG_MOVES);
    AddRadios(grid, Tr(L"Ostrzegaj, jeśli to nie pierwsza instancja programu", L"Warn if not the first instance of program", L"Попереджати, якщо це не перший екземпляр програми"),
              {{IDC_WARN_NO, Tr(L"Nie", L"No", L"Ні")},
               {IDC_WARN_YES, Tr(L"Tak", L"Yes", L"Так")},
               {IDC_WARN_STATUS, Tr(L"Tylko informacja w pasku stanu", L"Only info in status bar", L"Лише повідомлення в рядку стану")}});
    AddRadios(grid, Tr(L"Włącz ręczne sterowanie silnikiem", L"Enable manual engine control", L"Увімкнути ручне керування рушієм"),
              {{IDC_MANUAL_CONTROL_NO, Tr(L"Nie", L"No", L"Ні")},
               {IDC_MANUAL_CONTROL_YES, Tr(L"Tak (niezalecane)", L"Yes (not recommended)", L"Так (не рекомендовано)")}});

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_SAVE_SETTINGS, Tr(L"&Zapisz ustawienia", L"&Save settings", L"&Зберегти налаштування")), 0, wxALL, 4);
    auto* ok = new wxButton(this, wxID_OK, "&OK");
    // Makes Enter press OK, which applies the settings without calling SaveProgramOptions.
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 4);
    // No handler is bound for this button: wxDialog itself ends the modal loop for wxID_CANCEL,
    // and since nothing is written before OK or Save settings, there is nothing to undo.
    buttons->Add(new wxButton(this, wxID_CANCEL, Tr(L"&Anuluj", L"&Cancel", L"&Скасувати")), 0, wxALL, 4);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxALL | wxEXPAND, 8);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(top);

    // The settings in force.
    const TProgramOptions& o = g_ProgramOptions;
    // ChangeValue, unlike SetValue, sends no text event. The cast is unchecked, so the id must
    // belong to a text field created above.
    auto set = [this](int id, const std::string& text) { static_cast<wxTextCtrl*>(FindWindow(id))->ChangeValue(text); };
    set(IDC_THREADS_PER_LEVEL, std::to_string(g_nThreadsPerLevel));
    set(IDC_MULTITHREADING_LEVELS, std::to_string(o.MultithreadingLevels));
    set(IDC_SCHEDULER_LEVELS, std::to_string(o.SchedulerLevels));
    set(IDC_OBSERVER_LEVELS, std::to_string(o.ObserverLevels));
    set(IDC_PRECALC_RATIO, std::to_string(o.MaxMemRatioForPrecalculatedData));
    // A percent of -1 asks for the quota in force instead of one computed from the field. The two
    // can differ until ApplyOptionsDialog has derived the quota from the ratio.
    static_cast<wxStaticText*>(FindWindow(IDC_PRECALC_SIZE))->SetLabel(FormatPrecalculatedDataSize(-1));
    set(IDC_TEMP_REG_RATIO, std::to_string(o.MaxMemRatioForTempReg));
    // Here -1 selects TempRegisterLimitMB, the limit now in use, in the same way.
    static_cast<wxStaticText*>(FindWindow(IDC_TEMP_REG_SIZE))->SetLabel(FormatTemporaryDataSize(-1));
    set(IDC_LICHESS_LEVELS, std::to_string(o.LichessLevels));
    Check(IDC_QUICK_MODE_YES, o.QuickMode);
    Check(IDC_QUICK_MODE_NO, !o.QuickMode);
    Check(IDC_PROMPT_HEURISTICS, o.PromptHeuristics);
    Check(IDC_CLEAR_REGISTER, o.ClearRegisterOnStartSolving);
    Check(IDC_CUSTOM_SCHEDULER, o.CustomScheduler);
    Check(IDC_SHOW_MAIN_VARIANT, o.ShowMainVariant);
    Check(IDC_MAIN_VARIANT_SORT, o.UseMainVariantAsSortIndications);
    Check(IDC_LOG_MOVES, o.LogMoves);
    Check(IDC_MINIMIZE_NO, o.MinimizeToTray == 0);
    Check(IDC_MINIMIZE_YES, o.MinimizeToTray == 1);
    // Values above 1 are shown as the Ctrl choice, and ApplyOptionsDialog stores that choice as 2;
    // a setting of 3 would thus come back as 2.
    Check(IDC_MINIMIZE_CTRL, o.MinimizeToTray > 1);
    // A value outside 0..2 checks no button of its row: the group's first button is cleared too.
    Check(IDC_WARN_NO, o.WarnAboutSecondInstanceOfProgram == 0);
    // The stored numbers do not follow the order of the buttons: 0 is no warning, 1 the status bar
    // text and 2 the warning box. ApplyOptionsDialog uses the same mapping, and the two must
    // change together.
    Check(IDC_WARN_YES, o.WarnAboutSecondInstanceOfProgram == 2);
    Check(IDC_WARN_STATUS, o.WarnAboutSecondInstanceOfProgram == 1);
    m_bWarnNotChosen = o.WarnAboutSecondInstanceOfProgram > 2;
    // Choosing a button of the row makes its state count again. SetValue sends no such event, so
    // filling the dialog cannot clear the flag.
    for (int id : {IDC_WARN_NO, IDC_WARN_YES, IDC_WARN_STATUS})
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_bWarnNotChosen = false; }, id);
    Check(IDC_MANUAL_CONTROL_NO, !o.EnableManualEngineControl);
    Check(IDC_MANUAL_CONTROL_YES, o.EnableManualEngineControl);

    // These handlers do not skip the event, so the built-in OK handling of wxDialog does not run
    // and a refused field leaves the window open.
    Bind(wxEVT_BUTTON, &TOptionsDialog::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &TOptionsDialog::OnSaveSettings, this, IDC_SAVE_SETTINGS);
    // One handler serves both ratio fields and tells them apart by the id in the event.
    Bind(wxEVT_TEXT, &TOptionsDialog::OnRatioChanged, this, IDC_TEMP_REG_RATIO);
    Bind(wxEVT_TEXT, &TOptionsDialog::OnRatioChanged, this, IDC_PRECALC_RATIO);
    CreateTooltips();
}

// Runs last in the constructor, as it looks the controls up by id.
void TOptionsDialog::CreateTooltips()
{
    // GTK wraps long tips by itself; the width limit is the Windows tooltip's.
    wxToolTip::SetAutoPop(32000);
    for (const auto& tip : TOOLTIPS) {
        wxWindow* control = FindWindow(tip.m_nId);
        // A text in the table wins; a null one is replaced by the text of the radio row. The
        // buttons of a row so show the same tip wherever the mouse rests.
        control->SetToolTip(tip.m_pText ? tip.m_pText : GroupTooltipText(tip.m_nId));
        // An edit field's tip is made anew whenever the field loses the focus, so that it shows
        // again after the typing that hid it.
        if (tip.m_pText && dynamic_cast<wxTextCtrl*>(control))
            control->Bind(wxEVT_KILL_FOCUS, [control, text = tip.m_pText](wxFocusEvent& event) {
                // The handler belongs to the control it captures, so the pointer cannot outlive
                // it, and the text is a string literal that stays valid for the whole run.
                control->SetToolTip(text);
                // Passes the event on, because the native text field must still see that it lost
                // the focus.
                event.Skip();
            });
    }
}

wxTextCtrl* TOptionsDialog::AddEdit(wxFlexGridSizer* grid, const std::wstring& label, int id, bool bEnabled)
{
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    // Even a single field gets a row sizer of its own. Without it GetContainingSizer would return
    // the grid, and the controls added beside the field would take grid cells and break the two
    // columns.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* edit = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(60, -1));
    // A disabled field still shows its value but cannot be edited.
    edit->Enable(bEnabled);
    row->Add(edit, 0);
    grid->Add(row, 0);
    return edit;
}

wxCheckBox* TOptionsDialog::AddCheck(wxFlexGridSizer* grid, const std::wstring& label, int id, const std::wstring& text)
{
    // The label goes in the first column and the box in the second; the optional text stands to
    // the right of the box itself.
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* box = new wxCheckBox(this, id, text);
    grid->Add(box, 0);
    return box;
}

void TOptionsDialog::AddRadios(wxFlexGridSizer* grid, const std::wstring& label, std::initializer_list<std::pair<int, std::wstring>> radios)
{
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    bool bFirst = true;
    for (const auto& [id, text] : radios) {
        // wxRB_GROUP starts a new group that lasts until the next button with that style. Without
        // it on the first button, the rows would join into one group, and a choice in one would
        // clear the choice in another.
        row->Add(new wxRadioButton(this, id, text, wxDefaultPosition, wxDefaultSize, bFirst ? wxRB_GROUP : 0), 0, wxRIGHT, 8);
        bFirst = false;
    }
    grid->Add(row, 0);
}

std::wstring TOptionsDialog::FieldText(int id) const
{
    // An id that is missing or belongs to another kind of control gives an empty string, which
    // both number readers report as false.
    auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id));
    return edit ? edit->GetValue().ToStdWstring() : std::wstring();
}

bool TOptionsDialog::ReadUnsignedField(int id, uint32_t& value) const
{
    if (!FindWindow(id))
        return false;
    // Spaces around the number are forgiven, so " 50 " reads as 50.
    const std::string text = TrimSpaces(WideToNarrow(FieldText(id).substr(0, 254)));
    if (text.empty())
        return false;
    uint64_t number = 0;
    // One character that is not a digit refuses the whole text: "50%", "-1", "+5" and "5 0" all
    // fail.
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            return false;
        // The cap is applied after each digit, so the product stays small and a long row of digits
        // ends at INT32_MAX instead of wrapping round to a small value that would pass the range
        // checks.
        number = std::min<uint64_t>(number * 10 + static_cast<uint64_t>(ch - '0'), INT32_MAX);
    }
    value = static_cast<uint32_t>(number);
    return true;
}

// Lenient reader: it takes an optional sign and the digits after it and ignores the rest, so
// "12abc" gives 12 and "-1" gives -1. Text without a number, such as "abc", still returns true
// with 0, so callers that care must look at first.
bool TOptionsDialog::ReadSignedField(int id, long long& value, bool& bBeginsWithNumber, char& first) const
{
    const std::string text = TrimSpaces(WideToNarrow(FieldText(id).substr(0, 14)));
    // The outputs are set before the empty test, so a caller that ignores the result gets 0 for an
    // empty field.
    value = 0;
    bBeginsWithNumber = false;
    first = text.empty() ? '\0' : text[0];
    if (text.empty())
        return false;
    size_t i = 0;
    bool bNegative = false;
    // A sign is accepted once; in "--5" the second sign stops the digit loop at once and the value
    // is 0.
    if (text[i] == '+' || text[i] == '-') {
        bNegative = text[i] == '-';
        ++i;
    }
    long long number = 0;
    bool bDigits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        number = std::min<long long>(number * 10 + (text[i] - '0'), INT32_MAX);
        bDigits = true;
        ++i;
    }
    bBeginsWithNumber = bDigits;
    // The sign is applied after the cap, so the result lies between -INT32_MAX and INT32_MAX.
    value = bNegative ? -number : number;
    return true;
}

bool TOptionsDialog::IsChecked(int id) const
{
    // Check boxes and radio buttons are asked through the same call; an id that is neither counts
    // as not checked.
    if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id)))
        return box->GetValue();
    if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(id)))
        return radio->GetValue();
    return false;
}

void TOptionsDialog::Check(int id, bool bChecked)
{
    if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id)))
        box->SetValue(bChecked);
    else if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(id)))
        radio->SetValue(bChecked);
}

int TOptionsDialog::Inform(const std::wstring& text, const std::wstring& caption)
{
    return ShowWindowMessageBox(text, caption, MESSAGE_BOX_ICON_INFORMATION);
}

// Checks the fields one by one and writes each accepted value straight into the globals. The tests
// that can refuse come first; the steps that reach outside the saved settings, the menu and the
// problems' registers, come after them.
bool TOptionsDialog::ApplyOptionsDialog(bool& bThreadSettingsChanged)
{
    bThreadSettingsChanged = false;
    TProgramOptions& o = g_ProgramOptions;
    // A full copy, taken before the first write, so that a refusal at a late field also undoes the
    // earlier ones.
    const TProgramOptions saved = o;
    const unsigned savedThreads = g_nThreadsPerLevel;
    // Restores both globals before the message opens, so the box does not stand over half-applied
    // settings. It returns false so that a failed check can restore, tell the user and leave in
    // one statement.
    auto refuse = [&](const std::wstring& text) {
        o = saved;
        g_nThreadsPerLevel = savedThreads;
        Inform(text, InformationCaption());
        return false;
    };
    const uint64_t memory = TotalPhysicalMemory();

    uint32_t ratio = 0;
    // The range test keeps the ratio within 0..100, which also makes the cast to uint8_t lossless.
    // An empty field is refused, while 0 is accepted.
    if (!ReadUnsignedField(IDC_PRECALC_RATIO, ratio) || ratio > 100)
        return refuse(Tr(L"Niewłaściwa wartość w polu udziału pamięci na dane prekalkulowane.",
                         L"Improper value in field with memory ratio for precalculated data.",
                         L"Неправильне значення в полі частки пам'яті для попередньо обчислених даних."));
    o.MaxMemRatioForPrecalculatedData = static_cast<uint8_t>(ratio);
    // The multiplication is done in 64 bits and before the division, so the percentage is not lost
    // to rounding: 25 percent of 16 GB gives a quota of 4 GB.
    o.PrecalculatedDataQuota = ratio * memory / 100;

    if (!ReadUnsignedField(IDC_TEMP_REG_RATIO, ratio) || ratio > 100)
        return refuse(Tr(L"Niewłaściwa wartość w polu udziału pamięci na dane tymczasowe.",
                         L"Improper value in field with memory ratio for temporary data.",
                         L"Неправильне значення в полі частки пам'яті для тимчасових даних."));
    o.MaxMemRatioForTempReg = static_cast<uint8_t>(ratio);

    long long value = 0;
    bool bNumber = false;
    char first = 0;
    // A value of 0 counts only if the text begins with the digit 0. This separates a typed "0"
    // from "abc", which also reads as 0; "-0" and "+0" are refused as well, while "6x" passes as
    // 6.
    if (!ReadSignedField(IDC_SCHEDULER_LEVELS, value, bNumber, first) || value < 0 || value > 9 || (value == 0 && first != '0'))
        return refuse(Tr(L"Nieprawidłowa liczba poziomów planisty (min=0, max=", L"Invalid number of scheduler levels (min=0, max=",
                         L"Неправильна кількість рівнів планувальника (min=0, max=") +
                      L"9).");
    o.SchedulerLevels = static_cast<int16_t>(value);

    // Same rule for 0 as above, but -1 is a valid choice here, so the option is kept in a signed
    // type.
    if (!ReadSignedField(IDC_LICHESS_LEVELS, value, bNumber, first) || value < -1 || value > 255 || (value == 0 && first != '0'))
        return refuse(Tr(L"Nieprawidłowa liczba poziomów analizy z rozwiązaniami pobieranymi z ",
                         L"Invalid number of levels of analysis with solutions dowanloaded from ",
                         L"Неправильна кількість рівнів аналізу з рішеннями, завантаженими з ") +
                      TablebaseServiceAddress() + L" (min=-1, max=255).");
    o.LichessLevels = static_cast<int16_t>(value);

    // Taken before the two thread settings are written, for the comparison that fills
    // bThreadSettingsChanged.
    const unsigned threadsBefore = g_nThreadsPerLevel;
    const uint8_t levelsBefore = o.MultithreadingLevels;
    // The result is ignored on purpose of the clamp below: an empty or unreadable field leaves 0,
    // which becomes 1 thread, and 100 becomes 64. This field by itself is never refused.
    ReadSignedField(IDC_THREADS_PER_LEVEL, value, bNumber, first);
    g_nThreadsPerLevel = static_cast<unsigned>(value < 1 ? 1 : value > 64 ? 64 : value);
    // With a single thread the levels field is not read at all and the option becomes 1, whatever
    // was typed there.
    if (g_nThreadsPerLevel == 1) {
        o.MultithreadingLevels = 1;
    } else {
        ReadSignedField(IDC_MULTITHREADING_LEVELS, value, bNumber, first);
        // A negative number turns into 1 silently, while 0 and values above 64 are adjusted with a
        // message. An empty field reads as 0 and so also gives the message.
        if (value < 0) {
            value = 1;
        } else if (value == 0 || value > 64) {
            value = value == 0 ? 1 : 64;
            Inform(L"Improper value in multithreading levels option: value truncated/adjusted", InformationCaption());
        }
        o.MultithreadingLevels = static_cast<uint8_t>(value);
    }
    // T + T^2 + ... + T^L stays at most 32766.
    uint64_t sum = g_nThreadsPerLevel, term = g_nThreadsPerLevel;
    bool bTooMany = false;
    // Adds the powers one at a time and stops at the first excess, so the numbers stay small even
    // with 64 levels. For 4^2 the sum is 4 + 16 = 20. For 2^14 it is 32766 and just fits; for 2^15
    // the last term is 32768 and the settings are refused.
    for (int k = 2; k <= o.MultithreadingLevels && !bTooMany; ++k) {
        term *= g_nThreadsPerLevel;
        sum += term;
        bTooMany = term > 32767 || sum > 32767;
    }
    if (bTooMany || sum >= 32767)
        return refuse(Tr(L"Zbyt wiele wątków i/lub poziomów wielowątkowości.", L"Too many threads and/or multithreading levels.",
                         L"Забагато потоків і/або рівнів багатопотоковості."));
    // Compares the adjusted values, not the typed text: changing 64 to 100 in the threads field is
    // no change.
    bThreadSettingsChanged = g_nThreadsPerLevel != threadsBefore || o.MultithreadingLevels != levelsBefore;

    // No refusal is possible from here on. Keep new checks above this point, because refuse
    // restores the settings but neither the menu nor the limits handed to the problems.
    const bool bManual = IsChecked(IDC_MANUAL_CONTROL_YES);
    // Needs the old value of the option, so it must come before the assignment; the note appears
    // on switching from off to on and not on each later OK.
    if (bManual && !o.EnableManualEngineControl)
        ShowWindowMessageBox(Tr(L"Ręczne sterowanie silnikiem (dostępne z menu kontekstowego obszaru postępu) należy stosować bardzo ostrożnie, w przeciwnym razie może prowadzić do pominięcia rozwiązań lub fałszywych wyników.",
                                L"Note that manual engine control (reachable from context menu in progress info area) should be used very carefully, otherwise can result in skipping solutions or false positives.",
                                L"Ручне керування рушієм (доступне з контекстного меню області ходу пошуку) слід застосовувати дуже обережно, інакше можна пропустити рішення або отримати хибні результати."),
                             WarningCaption(), MESSAGE_BOX_ICON_INFORMATION);
    const bool bManualChanged = bManual != o.EnableManualEngineControl;
    o.EnableManualEngineControl = bManual;
    // The option is already stored at this point, so the menu is rebuilt with the new state in
    // place.
    if (bManualChanged)
        LocalizeThreadPeekMenu(); // the commands take the new state at once

    o.QuickMode = IsChecked(IDC_QUICK_MODE_YES);
    o.PromptHeuristics = IsChecked(IDC_PROMPT_HEURISTICS);
    o.ShowMainVariant = IsChecked(IDC_SHOW_MAIN_VARIANT);
    o.LogMoves = IsChecked(IDC_LOG_MOVES);
    o.MinimizeToTray = IsChecked(IDC_MINIMIZE_NO) ? 0 : IsChecked(IDC_MINIMIZE_YES) ? 1 : 2;
    // While the user has not chosen, the buttons are not asked at all and 1 is stored, so a
    // setting above 2 turns into the status bar text.
    o.WarnAboutSecondInstanceOfProgram = m_bWarnNotChosen ? 1 : IsChecked(IDC_WARN_NO) ? 0 : IsChecked(IDC_WARN_YES) ? 2 : 1;
    o.ClearRegisterOnStartSolving = IsChecked(IDC_CLEAR_REGISTER);
    o.CustomScheduler = IsChecked(IDC_CUSTOM_SCHEDULER);
    o.UseMainVariantAsSortIndications = IsChecked(IDC_MAIN_VARIANT_SORT);
    // This note and the next one only inform: the combination is kept as the user entered it.
    if (o.LogMoves && o.SchedulerLevels != 0)
        ShowWindowMessageBox(Tr(L"Pełny log analizy jest włączony. Zaleca się wyłączenie planisty dla czytelności/liniowości zapisów logu.",
                                L"Full analysis logging is on. It is highly recommended to switch off scheduler for readability/linearity of log records.",
                                L"Повний журнал аналізу увімкнено. Наполегливо рекомендується вимкнути планувальник для читабельності журналу."),
                             WarningCaption(), MESSAGE_BOX_ICON_INFORMATION);
    if (o.SchedulerLevels == 0 && o.CustomScheduler)
        ShowWindowMessageBox(Tr(L"Uwaga: z powodu SchedulerLevels=0 planista niestandardowy będzie wyłączony",
                                L"Note: Due to SchedulerLevels=0, Custom scheduler will be off",
                                L"Увага: через SchedulerLevels=0 власний планувальник буде вимкнено"),
                             WarningCaption(), MESSAGE_BOX_ICON_INFORMATION);
    // The limit is kept in whole megabytes: 50 percent of 16384 MB gives 8192. It is computed
    // apart from the ratio because it depends on the memory of the machine as well.
    const uint32_t limit = static_cast<uint32_t>((memory >> 20) * o.MaxMemRatioForTempReg / 100);
    // Compares the limit itself, so the walk over the problems also happens when the ratio is
    // unchanged but the limit in force differs from what it yields. The new limit is stored before
    // the registers are called, and problems without a solving state are passed over.
    if (limit != o.TempRegisterLimitMB) {
        o.TempRegisterLimitMB = limit;
        for (auto& [number, problem] : g_ProblemCollection.m_mapProblems)
            if (TProblemSolvingState* state = problem->FindSolvingState())
                state->m_TemporaryRegister.SetMemoryLimit();
    }
    return true;
}

void TOptionsDialog::OnOk(wxCommandEvent&)
{
    bool bThreadsChanged = false;
    // On a refusal the dialog stays open with the typed text, so the user can correct the field
    // and try again.
    if (!ApplyOptionsDialog(bThreadsChanged))
        return;
    InvalidateMainWindow();
    EndModal(wxID_OK);
}

void TOptionsDialog::OnSaveSettings(wxCommandEvent&)
{
    // The settings must be applied first, because SaveProgramOptions gets no arguments and the
    // typed values are still just in the controls.
    bool bThreadsChanged = false;
    if (!ApplyOptionsDialog(bThreadsChanged))
        return;
    // The thread settings do take effect for the running program; the note tells the user that
    // they will not be kept with the saved options.
    if (bThreadsChanged)
        Inform(Tr(L"Ustawienia wątków nie zostaną zapisane", L"Note that thread settings will not be saved",
                  L"Налаштування потоків не буде збережено"),
               InformationCaption());
    SaveProgramOptions();
    InvalidateMainWindow();
    EndModal(wxID_OK);
}

void TOptionsDialog::OnRatioChanged(wxCommandEvent& event)
{
    uint32_t percent = 0;
    // While the field is empty or holds something other than digits, the last size stays on
    // display and no message interrupts the typing.
    if (!ReadUnsignedField(event.GetId(), percent))
        return;
    // The value is never negative, so it cannot be mistaken for the request for the limit in
    // force. It is not held to 100 here: 150 with 16 GB shows "24.0 GB", and the refusal comes
    // when the settings are applied.
    const int32_t value = static_cast<int32_t>(std::min<uint32_t>(percent, INT32_MAX));
    if (event.GetId() == IDC_TEMP_REG_RATIO)
        static_cast<wxStaticText*>(FindWindow(IDC_TEMP_REG_SIZE))->SetLabel(FormatTemporaryDataSize(value));
    else
        static_cast<wxStaticText*>(FindWindow(IDC_PRECALC_SIZE))->SetLabel(FormatPrecalculatedDataSize(value));
}

} // namespace

// Zero is an ordinary percentage and gives "0 MB"; a negative percent selects the stored quota.
std::string FormatPrecalculatedDataSize(int32_t percent)
{
    const uint64_t bytes = percent < 0 ? g_ProgramOptions.PrecalculatedDataQuota
                                       : static_cast<uint64_t>(percent) * TotalPhysicalMemory() / 100;
    return FormatSize(bytes);
}

std::string FormatTemporaryDataSize(int32_t percent)
{
    // The stored limit is in megabytes and is widened to 64 bits before the shift to bytes; in 32
    // bits a limit of 4096 MB or more would lose its upper part.
    const uint64_t bytes = percent < 0 ? static_cast<uint64_t>(g_ProgramOptions.TempRegisterLimitMB) << 20
                                       : static_cast<uint64_t>(percent) * TotalPhysicalMemory() / 100;
    return FormatSize(bytes);
}

void ShowOptionsDialog()
{
    // The dialog is a local object, so its controls are gone when this function returns; what the
    // user chose survives in the globals alone.
    TOptionsDialog dialog(g_pMainWindow.load(std::memory_order_relaxed));
    g_pOptionsDialog = &dialog;
    // Returns when the dialog is closed. The result is not needed, since the button handlers have
    // already applied the settings.
    dialog.ShowModal();
    // Cleared before the dialog is destroyed at the end of the function, so the pointer does not
    // dangle.
    g_pOptionsDialog = nullptr;
}
