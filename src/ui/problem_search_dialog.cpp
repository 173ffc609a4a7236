// The find dialog (700), the presentation of a search's result and the search commands.
#include "ui/problem_search.h"

#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "board/text_utils.h"
#include "problems/chess_problem.h"
#include "problems/fen.h"
#include "problems/problem_collection.h"
#include "solving/problem_search.h"
#include "solving/solution_texts.h"
#include "ui/main_window.h"
#include "ui/menu_commands.h"
#include "ui/window_state.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cerrno>
#include <climits>
#include <cwchar>
#include <regex>

// Runs the modal find dialog, hands its entries to SearchProblems and shows the outcome by moving
// to a problem or by a message box. The dialog is built from a control table. OnOk checks the
// fields, stores them in g_FindDialogCriteria, searches on a copy while the dialog is still open
// and then ends the modal loop with 1. ExecuteProblemSearchCommand next calls
// ShowProblemSearchResult, which reads g_ProblemSearchResults, and the step commands read the same
// results later without a new search. g_bProblemSearchRunning ties the parts together during a
// search: OnOk sets it, OnCancel clears it to stop, and the progress hook yields so that the Stop
// click can arrive.
TProblemSearchCriteria g_FindDialogCriteria;
bool g_bFindDialogSearchMade = false;
wxDialog* g_hwndFindDialog = nullptr;
std::wstring g_sPendingStatusText;

namespace {

// One range of the dialog: its edits, the default and the accepted bounds, the message.
struct TRangeRow {
    // Ids of the two edits. Both must have an EDIT row in CONTROLS, since Edit() casts whatever
    // window it finds.
    int m_nFromEdit, m_nToEdit;
    // One pair serves two purposes: an empty edit yields the default, and a typed value must lie
    // between the same two numbers. For the 3 to 64 row, "5" and an empty field give 5 to 64,
    // while "2" is refused.
    int m_nDefaultFrom, m_nDefaultTo; // the accepted bounds too
    // Pointers to members let ShowEntries, OnOk and OnReset treat the rows in one loop each; a new
    // range needs its row here, its controls in CONTROLS and its label ids in ControlText. The
    // fields are 8 bits wide, so the bounds of a row have to stay within 0 to 255.
    uint8_t TProblemSearchCriteria::*m_pFrom;
    uint8_t TProblemSearchCriteria::*m_pTo;
    // The message shown when this range is refused, in the argument order that Tr takes.
    const wchar_t* m_pPolish;
    const wchar_t* m_pEnglish;
    const wchar_t* m_pUkrainian;
};

using C = TProblemSearchCriteria;
// The moves range (744, 748) comes first and has 16-bit bounds: it is read on its own.
const TRangeRow COUNT_RANGES[] = {
    {754, 758, 3, 64, &C::m_cPiecesFrom, &C::m_cPiecesTo, L"Nieprawidłowa liczba bierek na szachownicy.",
     L"Improper number of pieces on chessboard.", L"Неправильна кількість фігур і пішаків на дошці."},
    {764, 768, 2, 64, &C::m_cFiguresFrom, &C::m_cFiguresTo, L"Nieprawidłowa liczba figur na szachownicy.",
     L"Improper number of figures on chessboard.", L"Неправильна кількість фігур на дошці."},
    {774, 778, 2, 63, &C::m_cWhitePiecesFrom, &C::m_cWhitePiecesTo, L"Nieprawidłowa liczba białych bierek na szachownicy.",
     L"Improper number of white pieces on chessboard.", L"Неправильна кількість білих фігур і пішаків на дошці."},
    {773, 777, 1, 63, &C::m_cBlackPiecesFrom, &C::m_cBlackPiecesTo, L"Nieprawidłowa liczba czarnych bierek na szachownicy.",
     L"Improper number of black pieces on chessboard.", L"Неправильна кількість чорних фігур і пішаків на дошці."},
    {784, 788, 1, 63, &C::m_cWhiteFiguresFrom, &C::m_cWhiteFiguresTo, L"Nieprawidłowa liczba białych figur na szachownicy.",
     L"Improper number of white figures on chessboard.", L"Неправильна кількість білих фігур на дошці."},
    {783, 787, 1, 63, &C::m_cBlackFiguresFrom, &C::m_cBlackFiguresTo, L"Nieprawidłowa liczba czarnych figur na szachownicy.",
     L"Improper number of black figures on chessboard.", L"Неправильна кількість чорних фігур на дошці."},
    {794, 798, 0, 62, &C::m_cMajorFiguresFrom, &C::m_cMajorFiguresTo, L"Nieprawidłowa liczba ciężkich figur na szachownicy.",
     L"Improper number of major figures on chessboard.", L"Неправильна кількість важких фігур на дошці."},
    {802, 804, 0, 62, &C::m_cWhiteMajorFiguresFrom, &C::m_cWhiteMajorFiguresTo, L"Nieprawidłowa liczba białych ciężkich figur.",
     L"Improper number of white major figures.", L"Неправильна кількість білих важких фігур."},
    {793, 797, 0, 62, &C::m_cBlackMajorFiguresFrom, &C::m_cBlackMajorFiguresTo, L"Nieprawidłowa liczba czarnych ciężkich figur.",
     L"Improper number of black major figures.", L"Неправильна кількість чорних важких фігур."},
    {807, 809, 0, 62, &C::m_cPawnsFrom, &C::m_cPawnsTo, L"Nieprawidłowa liczba pionów na szachownicy.",
     L"Improper number of pawns on chessboard.", L"Неправильна кількість пішаків на дошці."},
    {812, 814, 0, 62, &C::m_cWhitePawnsFrom, &C::m_cWhitePawnsTo, L"Nieprawidłowa liczba białych pionów na szachownicy.",
     L"Improper number of white pawns on chessboard.", L"Неправильна кількість білих пішаків на дошці."},
    {763, 767, 0, 62, &C::m_cBlackPawnsFrom, &C::m_cBlackPawnsTo, L"Nieprawidłowa liczba czarnych pionów na szachownicy.",
     L"Improper number of black pawns on chessboard.", L"Неправильна кількість чорних пішаків на дошці."},
};
// The defaults of this range, 1 and 300, are written out in both ShowEntries and OnOk and have to
// agree there: ShowEntries leaves a default blank, and OnOk turns the blank back into the default.
constexpr int MOVES_FROM_EDIT = 744, MOVES_TO_EDIT = 748;

// A control of the template: id, kind, position and size in dialog units, English text.
enum TKind { LABEL, EDIT, CHECK, COMBO, BUTTON };
// The constructor uses the height only for labels and check boxes. Edits, combo boxes and buttons
// get -1 instead, which leaves their height to the toolkit.
struct TControl {
    int m_nId;
    TKind m_eKind;
    int m_nX, m_nY, m_nW, m_nH;
};
// In the order of the template (the focus follows it).
const TControl CONTROLS[] = {
    {720, LABEL, 15, 5, 110, 20},   {710, EDIT, 115, 3, 180, 10},   {730, CHECK, 115, 13, 110, 15},
    {735, CHECK, 115, 24, 110, 15}, {740, LABEL, 15, 40, 110, 14},  {742, LABEL, 120, 40, 15, 14},
    {744, EDIT, 140, 40, 20, 10},   {746, LABEL, 165, 40, 15, 14},  {748, EDIT, 185, 40, 20, 10},
    {750, LABEL, 15, 58, 110, 14},  {752, LABEL, 120, 58, 15, 14},  {754, EDIT, 140, 58, 20, 10},
    {756, LABEL, 165, 58, 15, 14},  {758, EDIT, 185, 58, 20, 10},   {770, LABEL, 15, 70, 110, 14},
    {772, LABEL, 120, 70, 15, 14},  {774, EDIT, 140, 70, 20, 10},   {776, LABEL, 165, 70, 15, 14},
    {778, EDIT, 185, 70, 20, 10},   {771, LABEL, 220, 70, 15, 14},  {773, EDIT, 240, 70, 20, 10},
    {775, LABEL, 265, 70, 15, 14},  {777, EDIT, 285, 70, 20, 10},   {760, LABEL, 15, 88, 110, 14},
    {762, LABEL, 120, 88, 15, 14},  {764, EDIT, 140, 88, 20, 10},   {766, LABEL, 165, 88, 15, 14},
    {768, EDIT, 185, 88, 20, 10},   {780, LABEL, 15, 100, 110, 19}, {782, LABEL, 120, 100, 15, 14},
    {784, EDIT, 140, 100, 20, 10},  {786, LABEL, 165, 100, 15, 14}, {788, EDIT, 185, 100, 20, 10},
    {781, LABEL, 220, 100, 15, 14}, {783, EDIT, 240, 100, 20, 10},  {785, LABEL, 265, 100, 15, 14},
    {787, EDIT, 285, 100, 20, 10},  {790, LABEL, 15, 118, 110, 19}, {792, LABEL, 120, 118, 15, 14},
    {794, EDIT, 140, 118, 20, 10},  {796, LABEL, 165, 118, 15, 14}, {798, EDIT, 185, 118, 20, 10},
    {800, LABEL, 15, 130, 110, 19}, {801, LABEL, 120, 130, 15, 14}, {802, EDIT, 140, 130, 20, 10},
    {803, LABEL, 165, 130, 15, 14}, {804, EDIT, 185, 130, 20, 10},  {791, LABEL, 220, 130, 15, 14},
    {793, EDIT, 240, 130, 20, 10},  {795, LABEL, 265, 130, 15, 14}, {797, EDIT, 285, 130, 20, 10},
    {805, LABEL, 15, 148, 110, 19}, {806, LABEL, 120, 148, 15, 14}, {807, EDIT, 140, 148, 20, 10},
    {808, LABEL, 165, 148, 15, 14}, {809, EDIT, 185, 148, 20, 10},  {810, LABEL, 15, 160, 110, 19},
    {811, LABEL, 120, 160, 15, 14}, {812, EDIT, 140, 160, 20, 10},  {813, LABEL, 165, 160, 15, 14},
    {814, EDIT, 185, 160, 20, 10},  {761, LABEL, 220, 160, 15, 14}, {763, EDIT, 240, 160, 20, 10},
    {765, LABEL, 265, 160, 15, 14}, {767, EDIT, 285, 160, 20, 10},  {815, CHECK, 15, 175, 195, 15},
    {816, CHECK, 15, 187, 120, 15}, {820, LABEL, 15, 202, 110, 14}, {825, EDIT, 115, 202, 150, 10},
    {830, LABEL, 15, 214, 90, 14},  {835, COMBO, 15, 226, 250, 14}, {840, LABEL, 15, 240, 85, 14},
    {842, CHECK, 100, 238, 115, 14}, {845, COMBO, 15, 252, 250, 10}, {855, CHECK, 15, 264, 155, 14},
    {850, LABEL, 215, 285, 100, 18}, {817, BUTTON, 15, 290, 50, 14}, {wxID_OK, BUTTON, 115, 290, 30, 14},
    {wxID_CANCEL, BUTTON, 155, 290, 50, 14},
};

// Gives the text of a label, check box or button by its id. Ids without a text, such as the
// progress label 850, give an empty string, so a forgotten id shows up as a blank control and not
// as an error.
std::wstring ControlText(int id)
{
    // Thirteen ids, one for each range: the moves and the twelve rows of COUNT_RANGES. A new range
    // needs its "from" label added here and its "to" label in the list below.
    const bool bFrom = id == 742 || id == 752 || id == 772 || id == 771 || id == 762 || id == 782 || id == 781 ||
                       id == 792 || id == 801 || id == 791 || id == 806 || id == 811 || id == 761;
    const bool bTo = id == 746 || id == 756 || id == 776 || id == 775 || id == 766 || id == 786 || id == 785 ||
                     id == 796 || id == 803 || id == 795 || id == 808 || id == 813 || id == 765;
    if (bFrom)
        return Tr(L"od", L"from", L"від");
    if (bTo)
        return Tr(L"do", L"to", L"до");
    switch (id) {
    case 720: return Tr(L"Szukaj w opisie problemu\n(lub podaj FEN/id):", L"Search in problem description\n(or provide FEN/id):", L"Шукати в описі проблеми\n(або вкажіть FEN/id):");
    case 730: return Tr(L"Uwzględniaj wielkość liter", L"Case sensitive", L"З урахуванням регістру");
    case 735: return Tr(L"Wyrażenie regularne", L"Regular expression", L"Регулярний вираз");
    case 740: return Tr(L"Mat w (warunek):", L"Mate in (stipulation):", L"Мат у (умова):");
    case 750: return Tr(L"Liczba bierek na szachownicy:", L"Num.of pieces on board:", L"Кількість фігур і пішаків:");
    case 770: return Tr(L"w tym białych/czarnych bierek:", L"including white/black pieces:", L"з них білих/чорних:");
    case 760: return Tr(L"Liczba figur na szachownicy:", L"Num.of figures on board:", L"Кількість фігур на дошці:");
    case 780: return Tr(L"w tym białych/czarnych figur:", L"including white/black figures:", L"з них білих/чорних фігур:");
    case 790: return Tr(L"Liczba ciężkich figur:", L"Number of major figures:", L"Кількість важких фігур:");
    case 800: return Tr(L"w tym białych/czarnych ciężkich:", L"incl.white/black major figures:", L"з них білих/чорних важких:");
    case 805: return Tr(L"Liczba pionów:", L"Number of pawns:", L"Кількість пішаків:");
    case 810: return Tr(L"W tym białych/czarnych pionów:", L"Including white/black pawns:", L"З них білих/чорних пішаків:");
    case 815: return Tr(L"Tylko gdy czarny król na brzegu", L"Only when black king on the edge", L"Лише коли чорний король на краю");
    case 816: return Tr(L"Tylko nierozwiązane problemy", L"Only unsolved problems", L"Лише нерозв'язані проблеми");
    case 820: return Tr(L"Szukaj wg kodu FEN:", L"Search by FEN code:", L"Шукати за кодом FEN:");
    case 830: return Tr(L"Szukaj wg etykiety:", L"Search by tag:", L"Шукати за позначкою:");
    case 840: return Tr(L"Szukaj wg heurystyk:", L"Search by heuristics:", L"Шукати за евристиками:");
    case 842: return Tr(L"Z heurystykami złagodzonymi:", L"Incl.relaxed heuristics:", L"З послабленими евристиками:");
    case 855: return Tr(L"Tylko z wymuszonym SafeMode", L"Only with forced SafeMode", L"Лише з примусовим SafeMode");
    case 817: return Tr(L"Reset", L"Reset", L"Скинути");
    case wxID_OK: return L"&OK";
    case wxID_CANCEL: return Tr(L"&Stop", L"&Stop", L"&Стоп");
    default: return L"";
    }
}

// A modal dialog that also hosts the search: SearchProblems runs inside OnOk, so the dialog stays
// open with its Stop button until the search returns. It writes to g_FindDialogCriteria only from
// OnOk and OnReset, which means that closing it otherwise drops what was typed.
class TFindDialog : public wxDialog {
public:
    explicit TFindDialog(wxWindow* owner);

private:
    // The three accessors cast without a check and their callers do not test for null. The id must
    // therefore belong to a control of the matching kind in CONTROLS, and that control must
    // already have been created.
    wxTextCtrl* Edit(int id) const { return static_cast<wxTextCtrl*>(FindWindow(id)); }
    wxCheckBox* Check(int id) const { return static_cast<wxCheckBox*>(FindWindow(id)); }
    wxComboBox* Combo(int id) const { return static_cast<wxComboBox*>(FindWindow(id)); }
    // Cuts the text to the limit, counted in wchar_t units. The edit itself accepts more; the
    // excess is dropped without a message.
    std::wstring Text(int id, std::size_t limit) const { return Edit(id)->GetValue().ToStdWstring().substr(0, limit); }
    void ShowEntries();
    bool Inform(const std::wstring& text);
    void OnOk(wxCommandEvent&);
    void OnCancel(wxCommandEvent&);
    void OnClose(wxCloseEvent&);
    void OnReset(wxCommandEvent&);

    // The list value of each entry of the heuristic list.
    std::vector<uint32_t> m_vHeuristicValues;
};

// Creates the controls from the table first and only then binds handlers and fills in the entries,
// because the later steps look controls up by id.
TFindDialog::TFindDialog(wxWindow* owner)
    : wxDialog(owner, wxID_ANY, Tr(L"Znajdź", L"Find", L"Знайти"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    // All measures of the table are dialog units, which depend on the dialog's font, so each
    // passes through ConvertDialogToPixels before use.
    SetClientSize(ConvertDialogToPixels(wxSize(320, 310)));
    // (20, 20) dialog units from the owner's client corner, where Windows puts a dialog
    // without centring.
    if (owner)
        Move(owner->ClientToScreen(ConvertDialogToPixels(wxPoint(20, 20))));
    // The controls are made with new and never deleted here: the dialog is their parent and
    // destroys them with itself.
    for (const TControl& c : CONTROLS) {
        const wxPoint at = ConvertDialogToPixels(wxPoint(c.m_nX, c.m_nY));
        wxSize size = ConvertDialogToPixels(wxSize(c.m_nW, c.m_nH));
        const wxString text = ControlText(c.m_nId);
        switch (c.m_eKind) {
        case LABEL: new wxStaticText(this, c.m_nId, text, at, size); break;
        case EDIT: new wxTextCtrl(this, c.m_nId, "", at, wxSize(size.x, -1)); break;
        case CHECK: new wxCheckBox(this, c.m_nId, text, at, size); break;
        case COMBO: new wxComboBox(this, c.m_nId, "", at, wxSize(size.x, -1), 0, nullptr, wxCB_DROPDOWN); break;
        case BUTTON: new wxButton(this, c.m_nId, text, at, wxSize(size.x, -1)); break;
        }
    }
    // Makes Enter act as OK. The button must exist by now, as the result of FindWindow is used at
    // once.
    static_cast<wxButton*>(FindWindow(wxID_OK))->SetDefault();
    Bind(wxEVT_BUTTON, &TFindDialog::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &TFindDialog::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &TFindDialog::OnReset, this, IDC_FIND_RESET);
    Bind(wxEVT_CLOSE_WINDOW, &TFindDialog::OnClose, this);
    SetEscapeId(wxID_NONE); // Escape comes as the Cancel button's command
    // The hook sees a key before the focused control does. Skip has to be called for each key
    // other than Escape, otherwise typing in the edits would stop working.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_ESCAPE) {
            event.Skip();
            return;
        }
        // The event only satisfies the handler's signature; OnCancel ignores its content.
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        OnCancel(cancel);
    });
    ShowEntries();
    Edit(IDC_FIND_TEXT)->SetFocus();
}

// Fills the controls from the stored entries, both for a new dialog and after a reset. The two
// combo boxes are appended to, not replaced, so a caller that runs this a second time must clear
// them first or each entry would appear twice. The tag, the heuristic and the relaxed heuristics
// box are not part of the stored entries and are not restored here.
void TFindDialog::ShowEntries()
{
    const TProblemSearchCriteria& c = g_FindDialogCriteria;
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    Edit(IDC_FIND_TEXT)->ChangeValue(c.m_sText);
    Edit(IDC_FIND_FEN)->ChangeValue(NarrowToWide(c.m_sFEN));
    Check(IDC_FIND_CASE_SENSITIVE)->SetValue(c.m_bCaseSensitive);
    Check(IDC_FIND_REGULAR_EXPRESSION)->SetValue(c.m_bRegularExpression);
    // Shows a bound that equals its default as an empty field. With the default 3, a stored 3
    // appears blank and a stored 5 appears as "5"; ParseNumberField reads the blank back as 3, so
    // the round trip loses nothing.
    auto bound = [this](int id, int value, int defaultValue) {
        Edit(id)->ChangeValue(value == defaultValue ? std::wstring() : NumberToWideString(value));
    };
    bound(MOVES_FROM_EDIT, c.m_shMovesFrom, 1);
    bound(MOVES_TO_EDIT, c.m_shMovesTo, 300);
    for (const TRangeRow& r : COUNT_RANGES) {
        bound(r.m_nFromEdit, c.*r.m_pFrom, r.m_nDefaultFrom);
        bound(r.m_nToEdit, c.*r.m_pTo, r.m_nDefaultTo);
    }
    Check(IDC_FIND_BLACK_KING_ON_EDGE)->SetValue(c.m_bBlackKingOnTheEdge);
    Check(IDC_FIND_ONLY_UNSOLVED)->SetValue(c.m_bOnlyUnsolved);
    Check(IDC_FIND_FORCED_SAFE_MODE)->SetValue(c.m_bOnlyForcedSafeMode);
    wxComboBox* tags = Combo(IDC_FIND_TAG);
    for (const std::wstring& tag : g_setAllTags)
        tags->Append(tag);
    wxComboBox* heuristics = Combo(IDC_FIND_HEURISTIC);
    // This vector runs parallel to the combo box: entry i of the list has its value at index i.
    // Both grow only through the add lambda below, which keeps them in step.
    m_vHeuristicValues.clear();
    auto add = [&](const std::wstring& text, uint32_t value) {
        heuristics->Append(text);
        m_vHeuristicValues.push_back(value);
    };
    // One pass over the 32 bits of the heuristic mask. Names that begin with a dot are left out of
    // the list, though OnOk still accepts them when typed in full.
    for (int b = 0; b < 32; ++b) {
        const std::wstring name = NarrowToWide(GetSpecialHeuristicName(1u << b));
        if (!name.empty() && name[0] == L'.')
            continue;
        // Bit 2 (value 4) gets three entries. Their codes 5 and 6 are not powers of two, so they
        // cannot clash with the value of a plain single-bit entry; OnOk turns both back into 4 and
        // a separate king move mode, while the entry 4 leaves that mode at 0.
        if (b == 2) {
            add(L"SH_DONTLETKINGMOVE", 5);
            add(L"SH_DONTLETKINGMOVE" + Tr(L" z wyjątkami", L" with exceptions", L" з винятками"), 6);
            add(L"SH_KEEPKINGONTHEEDGE", 4);
        } else if (b == 9) {
            // Bit 9 (value 512) is likewise offered in three variants: 512 itself and the
            // neighbours 513 and 511, which serve purely as list codes. OnOk maps them to
            // heuristic 512 with the mode 0, 1 or -1.
            add(name + Tr(L" bez innych heurystyk", L" without other heuristics", L" без інших евристик"), 512);
            add(name + Tr(L" z innymi heurystykami", L" with other heuristics", L" з іншими евристиками"), 513);
            add(name + Tr(L" częściowo z innymi heurystykami", L" partially with other heuristics", L" частково з іншими евристиками"),
                511);
        } else {
            add(name, 1u << b);
        }
    }
}

// Shows a message over the dialog. It does not close the dialog; OnOk returns right after it, so
// the user can correct the field and try again.
bool TFindDialog::Inform(const std::wstring& text)
{
    ShowMessageBoxOver(this, text, InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
    return false;
}

// Reads and checks the fields from top to bottom, then searches and closes the dialog. A failed
// check returns at once with the dialog open. Entries are stored as they are read, so those before
// the failing field have already replaced the old ones, while those after it keep their former
// values.
void TFindDialog::OnOk(wxCommandEvent&)
{
    // The progress hook processes events in the middle of a search, so a second OK can arrive
    // while the first call is still on the stack. It must not start a nested search.
    if (g_bProblemSearchRunning)
        return;
    TProblemSearchCriteria& c = g_FindDialogCriteria;
    c.m_sText = Text(IDC_FIND_TEXT, 254);
    // Trimming comes before the test, so a field with nothing but blanks counts as no FEN and
    // passes.
    c.m_sFEN = TrimSpaces(WideToNarrow(Text(IDC_FIND_FEN, 254)));
    if (!c.m_sFEN.empty() && !IsValidFEN(c.m_sFEN)) {
        Inform(Tr(L"Nieprawidłowy kod FEN.", L"Improper FEN code.", L"Неправильний код FEN."));
        return;
    }
    c.m_bCaseSensitive = Check(IDC_FIND_CASE_SENSITIVE)->GetValue();
    c.m_bRegularExpression = Check(IDC_FIND_REGULAR_EXPRESSION)->GetValue();

    // Each bound that fits its field is kept, whether its range passes or not.
    const int movesFrom = ParseNumberField(Text(MOVES_FROM_EDIT, 62), 1);
    const int movesTo = ParseNumberField(Text(MOVES_TO_EDIT, 62), 300);
    // The width is tested before the cast, because a value such as 70000 would otherwise be stored
    // as 4464. A value that does not fit leaves the former entry in place and is refused by the
    // range check below.
    if (movesFrom >= INT16_MIN && movesFrom <= INT16_MAX)
        c.m_shMovesFrom = static_cast<int16_t>(movesFrom);
    if (movesTo >= INT16_MIN && movesTo <= INT16_MAX)
        c.m_shMovesTo = static_cast<int16_t>(movesTo);
    // Tests the lower limit, the order of the two bounds and the upper limit together. Two empty
    // fields give 1 and 300 and pass; "5" and "3" fail on the order.
    if (!(1 <= movesFrom && movesFrom <= movesTo && movesTo <= 300)) {
        std::wstring text = Tr(L"Nieprawidłowa liczba ruchów", L"Improper number of moves", L"Неправильна кількість ходів");
        // The limit is named only when it was exceeded, not for a wrong order or a lower bound
        // under 1.
        if (movesTo > 300)
            text += L"\n\nmax = 300";
        Inform(text);
        return;
    }
    // Stops at the first range that fails, so the user sees one message at a time and the rows
    // after it are not read.
    for (const TRangeRow& r : COUNT_RANGES) {
        const int from = ParseNumberField(Text(r.m_nFromEdit, 62), r.m_nDefaultFrom);
        const int to = ParseNumberField(Text(r.m_nToEdit, 62), r.m_nDefaultTo);
        if (from >= 0 && from <= 255)
            c.*r.m_pFrom = static_cast<uint8_t>(from);
        if (to >= 0 && to <= 255)
            c.*r.m_pTo = static_cast<uint8_t>(to);
        // For the pieces row, "10" and "5" fail because 10 is above 5, and letters alone fail
        // because they are read as 0, below 3.
        if (!(r.m_nDefaultFrom <= from && from <= to && to <= r.m_nDefaultTo)) {
            Inform(Tr(r.m_pPolish, r.m_pEnglish, r.m_pUkrainian));
            return;
        }
    }
    c.m_bBlackKingOnTheEdge = Check(IDC_FIND_BLACK_KING_ON_EDGE)->GetValue();
    c.m_bOnlyUnsolved = Check(IDC_FIND_ONLY_UNSOLVED)->GetValue();
    c.m_bOnlyForcedSafeMode = Check(IDC_FIND_FORCED_SAFE_MODE)->GetValue();

    wxComboBox* tags = Combo(IDC_FIND_TAG);
    // A selected list entry is taken whole; only free text is cut to 127 characters. The tag stays
    // in a local variable and later goes into the copy of the criteria, not into the stored
    // entries.
    const int tagIndex = tags->GetSelection();
    const std::wstring tag = tagIndex != wxNOT_FOUND ? tags->GetString(tagIndex).ToStdWstring()
                                                     : tags->GetValue().ToStdWstring().substr(0, 127);

    // The list code is split into three criteria: the heuristic's bit, the mode for bit 9 and the
    // mode for bit 2. Zero in the first means that no heuristic was chosen.
    uint32_t heuristic = 0;
    int8_t ffm = 0;
    uint8_t kingMove = 0;
    wxComboBox* heuristics = Combo(IDC_FIND_HEURISTIC);
    const int heuristicIndex = heuristics->GetSelection();
    // The bounds test protects the lookup in the parallel vector.
    if (heuristicIndex != wxNOT_FOUND && heuristicIndex < static_cast<int>(m_vHeuristicValues.size())) {
        // Undoes the codes set by ShowEntries. Code 6, for example, becomes heuristic 4 with king
        // move mode 2, and code 511 becomes heuristic 512 with mode -1; any other value is already
        // the bit to search for.
        switch (const uint32_t value = m_vHeuristicValues[heuristicIndex]) {
        case 5: heuristic = 4; kingMove = 1; break;
        case 6: heuristic = 4; kingMove = 2; break;
        case 512: heuristic = 512; break;
        case 513: heuristic = 512; ffm = 1; break;
        case 511: heuristic = 512; ffm = -1; break;
        default: heuristic = value; break;
        }
    } else {
        // Typed text has to equal a heuristic's name exactly, including case, and leaves both
        // modes at 0. Text that matches nothing leaves the heuristic at 0.
        const std::string typed = WideToNarrow(heuristics->GetValue().ToStdWstring().substr(0, 127));
        // An empty field is kept out of the loop, since it would match any bit whose name is
        // empty.
        for (int b = 0; b < 32 && !typed.empty(); ++b)
            if (typed == GetSpecialHeuristicName(1u << b)) {
                heuristic = 1u << b;
                break;
            }
    }

    bool bRelaxed = false;
    // Both kinds of search need the heuristics, so they are refused while a problem is being
    // solved and otherwise need the user's consent. Declining returns to the dialog with the
    // entries kept.
    if (heuristic != 0 || c.m_bOnlyForcedSafeMode) {
        if (!IsNoProblemBeingSolved()) {
            ShowMessageBoxOver(this,
                               Tr(L"Trwa rozwiązywanie problemu - wyszukiwanie wg heurystyk jest niedostępne do jego zakończenia.",
                                  L"Problem solving is pending - search by heuristics is unavailable until solving is complete.",
                                  L"Триває розв'язування проблеми - пошук за евристиками недоступний до його завершення."),
                               InformationCaption(), MESSAGE_BOX_OK);
            return;
        }
        if (ShowMessageBoxOver(this,
                               Tr(L"Wybrano wyszukiwanie wg heurystyk - może ono być czasochłonne. Czy kontynuować?",
                                  L"Search by heuristics is selected - such search may be time-consuming. Do you want to continue?",
                                  L"Вибрано пошук за евристиками - він може тривати довго. Продовжити?"),
                               QuestionCaption(), MESSAGE_BOX_OK_CANCEL | MESSAGE_BOX_ICON_QUESTION) != MESSAGE_BOX_ANSWER_OK)
            return;
        // Read only on this path: for a search without heuristics the box has no effect and the
        // flag stays false.
        bRelaxed = Check(IDC_FIND_RELAXED_HEURISTICS)->GetValue();
        // Not enabled again, because from here on each path ends in EndModal.
        FindWindow(wxID_OK)->Disable();
    }

    // Must be set before SearchProblems is called: OnCancel decides by this flag whether a click
    // stops the search or closes the dialog.
    g_bProblemSearchRunning = true;
    // Before the search: the refresh at its end offers the steps through its results.
    g_bFindDialogSearchMade = true;
    // Has to precede the copy below, as it changes the stored text and the copy should carry the
    // trimmed one.
    TrimSearchTextIfFEN();
    // The search gets a copy, so the tag, the heuristic and its modes apply to this search alone
    // and do not stay in the stored entries.
    TProblemSearchCriteria criteria = c;
    criteria.m_sTag = tag;
    criteria.m_nSpecialHeuristic = heuristic;
    criteria.m_cFFMWithOtherHeuristics = ffm;
    criteria.m_cDontLetKingMove = kingMove;
    criteria.m_bInclRelaxedHeuristics = bRelaxed;
    criteria.m_bSimilarPositions = false;
    // Both hooks are set anew before each search, here and in FindSimilarPositions, so neither
    // path relies on the other having run.
    g_ProblemSearchHooks.m_pfnShowProgress = &ShowProblemSearchProgress;
    g_ProblemSearchHooks.m_pfnSearchEnded = &UpdateMenusAndButtons;
    // No exception may leave the event handler, or the running flag would stay set and the dialog
    // would stay open. The text of a failure goes into the results, where ShowProblemSearchResult
    // finds it once the dialog has closed.
    try {
        // The user's pattern can be malformed, which std::regex reports by throwing; this is why
        // regex_error has a handler of its own that passes on its details.
        SearchProblems(criteria);
    } catch (const std::regex_error& e) {
        g_ProblemSearchResults.m_sErrorText =
            Tr(L"Nieprawidłowe wyrażenie regularne.\n\nSzczegóły błędu:\n", L"Illegal regular expression.\n\nError details:\n",
               L"Неправильний регулярний вираз.\n\nПодробиці помилки:\n") +
            NarrowToWide(e.what());
    } catch (...) {
        g_ProblemSearchResults.m_sErrorText =
            Tr(L"Wystąpił błąd podczas wyszukiwania", L"An error occurred during search", L"Під час пошуку сталася помилка");
    }
    // Reached after success, a stop and an exception alike, so the flag cannot outlive the search.
    g_bProblemSearchRunning = false;
    // Code 1 also covers a stopped or failed search, so the caller goes on to present whatever the
    // results hold.
    EndModal(1);
}

// Shared by the Stop button, Escape and the close box, which therefore behave alike.
void TFindDialog::OnCancel(wxCommandEvent&)
{
    // A Stop that arrives while the search runs only stops it; the search's end closes the dialog.
    if (g_bProblemSearchRunning) {
        // Must not end the modal loop here: OnOk is still on the stack below this call and goes on
        // using the dialog after the search returns.
        g_bProblemSearchRunning = false;
        return;
    }
    EndModal(2);
}

// Does not skip the event, so the default close handling does not run as well and the dialog ends
// by way of EndModal alone.
void TFindDialog::OnClose(wxCloseEvent&)
{
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    OnCancel(cancel);
}

// Resets the stored entries and then redraws from them. The change takes effect at once, so
// closing the dialog afterwards does not bring the old entries back.
void TFindDialog::OnReset(wxCommandEvent&)
{
    TProblemSearchCriteria& c = g_FindDialogCriteria;
    // A freshly built object supplies the range defaults, which avoids repeating the numbers here.
    const TProblemSearchCriteria defaults;
    c.m_sText.clear();
    c.m_sFEN.clear();
    c.m_bCaseSensitive = c.m_bRegularExpression = false;
    c.m_shMovesFrom = defaults.m_shMovesFrom;
    c.m_shMovesTo = defaults.m_shMovesTo;
    for (const TRangeRow& r : COUNT_RANGES) {
        c.*r.m_pFrom = defaults.*r.m_pFrom;
        c.*r.m_pTo = defaults.*r.m_pTo;
    }
    c.m_bBlackKingOnTheEdge = c.m_bOnlyUnsolved = c.m_bOnlyForcedSafeMode = false;
    // Both lists must be emptied first, because ShowEntries appends the tags and heuristics again.
    Combo(IDC_FIND_TAG)->Clear();
    Combo(IDC_FIND_HEURISTIC)->Clear();
    ShowEntries();
}

} // namespace

// Trims blanks, then lets wcstoll read as far as the digits go: " 12 " gives 12, "7abc" gives 7
// and "abc" gives 0. Letters are not reported here; it is up to the caller's range check to refuse
// the resulting 0.
int ParseNumberField(const std::wstring& text, int defaultValue)
{
    const std::wstring trimmed = TrimWideChar(text, L' ');
    if (trimmed.empty())
        return defaultValue;
    errno = 0;
    const long long value = std::wcstoll(trimmed.c_str(), nullptr, 10);
    // Clamping instead of a bare cast keeps a huge number huge. 4294967300 would wrap to 4 and
    // pass a range check; clamped to INT_MAX it is refused.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Works directly on the stored text. Text that is not a FEN once trimmed keeps its blanks, as they
// may be a deliberate part of the search.
void TrimSearchTextIfFEN()
{
    std::wstring& text = g_FindDialogCriteria.m_sText;
    // The empty test has to come first, since front() and back() are undefined on an empty string.
    if (text.empty() || (text.front() != L' ' && text.back() != L' '))
        return;
    const std::wstring trimmed = TrimWideChar(text, L' ');
    if (IsValidFEN(WideToNarrow(trimmed)))
        text = trimmed;
}

// The dialog lives on this function's stack for the length of ShowModal, and the whole search
// takes place within that call.
int ShowFindDialog()
{
    TFindDialog dialog(g_pMainWindow.load(std::memory_order_relaxed));
    // Lets the progress hook find the dialog. It must be set before ShowModal and cleared before
    // the dialog goes out of scope, or the hook would use a dangling pointer.
    g_hwndFindDialog = &dialog;
    const int code = dialog.ShowModal();
    g_hwndFindDialog = nullptr;
    return code == 1 ? 1 : 2;
}

// Called back by the running search with the share done as a fraction, so 0.257 is shown as 25.7%.
// Yielding at the end is what lets a click on Stop reach OnCancel; without it the dialog would not
// react until the search ended.
void ShowProblemSearchProgress(double fraction, int32_t found)
{
    // A search for similar positions sets this same hook without a dialog, and then nothing is
    // shown and no events are processed.
    if (!g_hwndFindDialog)
        return;
    wchar_t text[200];
    // Each translation must keep %d before %0.1f and write the percent sign as %%, because the
    // arguments are passed in that fixed order.
    std::swprintf(text, 200,
                  Tr(L"Znaleziono problemów: %d...\n%0.1f%%", L"Problems found: %d...\n%0.1f%%", L"Знайдено проблем: %d...\n%0.1f%%").c_str(),
                  found, fraction * 100.0);
    if (wxWindow* progress = g_hwndFindDialog->FindWindow(IDC_FIND_PROGRESS)) {
        progress->SetLabel(text);
        progress->Refresh(true);
    }
    // Only the dialog takes input meanwhile: its Stop button.
    wxSafeYield(g_hwndFindDialog, false);
}

// Works in three steps: report an error or a note on the result, choose the target number, then
// either go to it or say that nothing was found. Stepping starts from the problem now shown, not
// from the last one reached by a search, so it also works after the user has moved elsewhere.
bool ShowProblemSearchResult(bool bNewSearch, bool bBackward, bool bFromSimilarCommand)
{
    TProblemSearchResults& r = g_ProblemSearchResults;
    // An error takes precedence over any numbers found. The text is left in the results, so a
    // later step command shows it again.
    if (!r.m_sErrorText.empty()) {
        ShowWindowMessageBox(r.m_sErrorText, InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        return false;
    }
    if (r.m_cSimilarOnly == 1 && !bFromSimilarCommand) {
        ShowWindowMessageBox(Tr(L"Znaleziono tylko podobne pozycje", L"Only similar positions found", L"Знайдено лише подібні позиції"),
                             InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        // Changing 1 to 2 makes this note appear once per result, while the status text further
        // down, which tests for nonzero, still speaks of similar problems.
        r.m_cSimilarOnly = 2;
    }
    const std::set<uint32_t>& found = r.m_setFoundNumbers;
    const uint64_t N = found.size();
    bool bTarget = false;
    uint32_t target = 0;
    // A new search goes to the lowest number found, since the set is sorted, and restarts the
    // zero-based position.
    if (bNewSearch) {
        if (N != 0) {
            target = *found.begin();
            bTarget = true;
        }
        r.m_nCurrentIndex = 0;
    } else {
        // With no problem shown, p is 0: a forward step then finds the first result above 0, and a
        // backward step finds none.
        const bool bShown = g_itCurrentProblem != g_ProblemCollection.m_mapProblems.end();
        const uint32_t p = bShown ? static_cast<uint32_t>(g_itCurrentProblem->first) : 0;
        if (!bBackward) {
            // Finds the first result not below p. With results 3, 8 and 12 and problem 3 shown,
            // this is 3 itself, so the iterator moves on to 8 and the position goes from 0 to 1.
            // With problem 5 shown it is 8 at once, which must not be skipped.
            auto it = found.lower_bound(p);
            if (it != found.end() && *it == p) {
                ++it;
                // Keeps the position within the results: on the last one it stays put, and no
                // target is set.
                if (r.m_nCurrentIndex + 1 < N)
                    ++r.m_nCurrentIndex;
            }
            if (it != found.end()) {
                target = *it;
                bTarget = true;
            }
        } else {
            // The mirror case. With results 3, 8 and 12 and problem 8 shown, this is 12; one step
            // back gives 8, the problem itself, and another gives 3. With problem 5 shown, one
            // step back gives 3 and that is the target. Each decrement is guarded by a test
            // against begin().
            auto it = found.upper_bound(p); // the first above p
            if (it != found.begin()) {
                --it; // the largest not above p
                if (*it == p) {
                    if (r.m_nCurrentIndex > 0)
                        --r.m_nCurrentIndex;
                    if (it != found.begin()) {
                        --it;
                        target = *it;
                        bTarget = true;
                    }
                } else {
                    target = *it;
                    bTarget = true;
                }
            }
        }
    }
    if (bTarget) {
        if (bNewSearch) {
            // The note has to be in place before GoToProblem is called, as the navigation consumes
            // it.
            g_sPendingStatusText =
                (r.m_cSimilarOnly != 0 ? Tr(L"Znaleziono podobne problemy: ", L"Found similar problems: ", L"Знайдено подібні проблеми: ")
                                       : Tr(L"Znaleziono problemy spełniające kryteria: ", L"Found problems that match criteria: ",
                                            L"Знайдено проблеми, що відповідають критеріям: ")) +
                NumberToWideString(static_cast<int64_t>(N));
            // The key hint is left out for a single result, where there is nothing to step to.
            if (N > 1)
                g_sPendingStatusText += Tr(L" (użyj F3/Shift+F3, aby przejść do następnego/poprzedniego pasującego problemu)",
                                           L" (use F3/Shift+F3 to navigate to next/previous matching problem)",
                                           L" (F3/Shift+F3 - перейти до наступної/попередньої відповідної проблеми)");
        } else {
            // The position is stored from zero and shown from one, so position 1 of three results
            // reads "Problem 2 of 3".
            g_sPendingStatusText = Tr(L"Problem ", L"Problem ", L"Проблема ") + NumberToWideString(static_cast<int64_t>(r.m_nCurrentIndex + 1)) +
                                   Tr(L" z ", L" of ", L" з ") + NumberToWideString(static_cast<int64_t>(N)) +
                                   Tr(L" spełniających kryteria", L" that match criteria", L", що відповідають критеріям");
        }
        // The navigation shows the note (kept by the main variant's replay) and empties it.
        GoToProblem(static_cast<int32_t>(target), true, true, false);
        InvalidateMainWindow();
        return true;
    }
    // Also reached by a step past the last or before the first result, not just by a search that
    // found nothing.
    std::wstring text = Tr(L"Nie znaleziono problemu spełniającego kryteria wyszukiwania", L"No problem found that matches search criteria",
                           L"Не знайдено проблеми, що відповідає критеріям пошуку");
    // Lists the criteria under the message, one per line, when the search has left descriptions of
    // them.
    if (!r.m_vCriteriaTexts.empty()) {
        text += L"\n\n";
        for (const std::wstring& line : r.m_vCriteriaTexts)
            text += line + L"\n";
    }
    // Clears the status line before the box opens, so no earlier note stays visible behind it.
    SetStatusText(std::wstring());
    InvalidateMainWindow();
    ShowWindowMessageBox(text, InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
    return false;
}

// Searches with fresh criteria, so the entries of the find dialog neither affect this search nor
// are changed by it. It only fills the results; the caller has to present them.
void FindSimilarPositions()
{
    TProblemSearchCriteria criteria;
    // Without a current problem or a board for it the search text stays empty, and the search is
    // still run.
    if (g_itCurrentProblem != g_ProblemCollection.m_mapProblems.end()) {
        if (const TChessboard* board = g_itCurrentProblem->second->GetCurrentChessboard()) {
            std::string placement;
            board->GetFEN(placement, true);
            criteria.m_sText = NarrowToWide(placement);
        }
    }
    criteria.m_bSimilarPositions = true;
    g_bProblemSearchRunning = true;
    g_ProblemSearchHooks.m_pfnShowProgress = &ShowProblemSearchProgress;
    g_ProblemSearchHooks.m_pfnSearchEnded = &UpdateMenusAndButtons;
    try {
        SearchProblems(criteria);
    } catch (...) {
        // The results stay as the search cleared them: nothing found.
    }
    g_bProblemSearchRunning = false;
}

// Maps the command ids to the functions above. True means that the id belongs here, not that a
// problem was found: a closed dialog or an empty result also gives true.
bool ExecuteProblemSearchCommand(int id)
{
    switch (id) {
    case CMD_FIND_PROBLEM:
    case CMD_FIND_PROBLEM_KEY:
        // Code 2 means that no search was made, so there is nothing new to present and the earlier
        // results stay available to the step commands.
        if (ShowFindDialog() == 1)
            ShowProblemSearchResult(true, false, false);
        return true;
    case CMD_FIND_NEXT:
    case CMD_FIND_NEXT_KEY:
        ShowProblemSearchResult(false, false, false);
        return true;
    case CMD_FIND_PREVIOUS:
    case CMD_FIND_PREVIOUS_KEY:
        ShowProblemSearchResult(false, true, false);
        return true;
    case CMD_FIND_SIMILAR_POSITIONS:
        // The search must finish before the presentation, which reads its results. The last
        // argument of the next call suppresses the note about similar positions only, since the
        // user asked for just those.
        FindSimilarPositions();
        ShowProblemSearchResult(true, false, true);
        return true;
    default:
        return false;
    }
}
