// Dialog 1000, "Selection of heuristics": shows the heuristics a pass is about to run with,
// lets the user change them (checked and applied by ReadHeuristicsDialog), lists the passes of
// the relaxation with "Show", and the engine's prompt that opens it from a solving thread.
#include "ui/heuristics_dialog.h"
#include "ui/dialog_layout.h"
#include "ui/progress_area.h"
#include "ui/window_state.h"

#include "board/analysis_context.h"
#include "board/special_heuristic_bits.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "heuristics/special_heuristics.h"
#include "platform/threads.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "search/problem_bookkeeping.h"
#include "solving/heuristics_prompt.h"
#include "solving/heuristics_selection.h"
#include "solving/solving_bookkeeping.h"
#include "solving/solving_thread.h"
#include "solving/solving_window.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <chrono>
#include <future>
#include <thread>

// Passes a board's heuristics through a modal dialog and back. ShowHeuristicsDialogFromEngine puts
// the board, the root moves and their count into the globals below, and RunHeuristicsDialog builds
// on the GUI thread a THeuristicsDialog that works on them. FillHeuristicsDialog copies the
// board's settings into the controls, and OK and Show hand the controls to ReadHeuristicsDialog.
// The globals hold the arguments of one call, so g_bHeuristicsDialogOpen admits one solve at a
// time. A confirmed choice is kept in g_RememberedHeuristics, and while its kind is not 0 further
// calls apply it without a dialog.
TChessboard* g_pHeuristicsDialogBoard = nullptr;
uint8_t g_cHeuristicsDialogMoveCount = 0;
TMove* g_pHeuristicsDialogMoves = nullptr;
// Points to a dialog on the stack of RunHeuristicsDialog, so it is set only while that dialog is
// modal.
wxDialog* g_pHeuristicsDialog = nullptr;

namespace {

// RADIO_FIRST opens a new group of radio buttons, and the RADIO entries after it belong to that
// group until the next RADIO_FIRST. In the table 1043 and 1044 form one pair, 1102 and 1104
// another.
enum TKind { CHECK, RADIO_FIRST, RADIO, EDIT, LABEL, GROUP, BUTTON };

// One row of the dialog's table. The constructor, the tooltips and the layout all work from these
// rows, so a new control needs a row here and, for its value, a line in FillHeuristicsDialog.
struct TControl {
    // The key by which the fill and read code finds the control; it must be unique within the
    // dialog, since FindWindow returns a single match.
    int m_nId;
    TKind m_Kind;
    // Empty for edits and for labels whose text is set later, such as 1172 with its list of
    // fields.
    const char* m_sLabel;
    // Edits and groups are created with this width and height. The other kinds start at their
    // natural size and meet the rectangle again in LayOutDialog.
    int x, y, w, h;
};

// The controls in tab order, placed in dialog units.
const TControl CONTROLS[] = {
    {1010, CHECK, "Don't let bl.king move (unless immed.mate)", 10, 10, 150, 12},
    {1015, CHECK, "allow exc", 162, 10, 40, 12},
    {1020, CHECK, "Don't let bl.king out of the edge", 10, 23, 123, 12},
    {1025, CHECK, "incl.b2/b7/g2/g7", 133, 23, 69, 12},
    {1032, LABEL, "Don't let bl.king", 10, 38, 52, 19},
    {1030, CHECK, "out of ext.edge", 62, 36, 66, 12},
    {1031, CHECK, "move unless on the edge", 128, 36, 91, 12},
    {1041, CHECK, "Keep king near corner, max.", 10, 49, 100, 12},
    {1042, EDIT, "", 110, 49, 10, 12},
    {1043, RADIO_FIRST, "squares", 122, 49, 37, 12},
    {1044, RADIO, "moves away", 159, 49, 50, 12},
    {1040, CHECK, "Assert black king surrounded", 10, 62, 110, 12},
    {1046, CHECK, "strict (max 2 free sqrs)", 120, 62, 85, 12},
    {1400, GROUP, "Dynamically relax edge/ext.edge heuristics", 221, 10, 192, 102},
    {1407, CHECK, "on advanced pawn", 226, 25, 170, 12},
    {1410, LABEL, "on figure(s) captured", 226, 40, 105, 19},
    {1420, EDIT, "", 313, 39, 20, 12},
    {1415, LABEL, "(0 = off)", 335, 40, 25, 19},
    {1430, LABEL, "defer check", 226, 55, 100, 19},
    {1440, EDIT, "", 313, 54, 20, 12},
    {1435, LABEL, "moves", 335, 55, 25, 19},
    {1445, CHECK, "applicable for ext.edge version ONLY", 226, 68, 164, 12},
    {1450, CHECK, "skip defer check if balance change impossible", 226, 81, 164, 12},
    {1452, CHECK, "let program automatically dyn.relax heuristics", 226, 97, 165, 12},
    {1211, CHECK, "Sweeping white rook", 10, 78, 190, 12},
    {1060, CHECK, "Don't recede black king", 10, 91, 90, 12},
    {1050, CHECK, "Are kings near?", 105, 91, 90, 12},
    {1070, CHECK, "Save queen/rook", 10, 104, 180, 12},
    {1080, CHECK, "Don't lose any figures", 10, 117, 180, 12},
    {1082, CHECK, "including pawns", 190, 117, 70, 12},
    {1084, CHECK, "including promotable pawns", 260, 117, 120, 12},
    {1090, CHECK, "Don't leave main diagonal (wh.bishop)", 10, 130, 175, 12},
    {1092, LABEL, "Black piece not let leave main diagonal: ", 190, 131, 130, 12},
    {1091, EDIT, "", 325, 129, 14, 12},
    {1100, CHECK, "Don't let promoted", 10, 150, 70, 12},
    {1102, RADIO_FIRST, "queen", 80, 150, 32, 12},
    {1104, RADIO, "any figure move", 113, 150, 65, 12},
    {1106, CHECK, "strict (less exceptions)", 190, 150, 100, 12},
    {1110, CHECK, "Don't let black queen check twice", 10, 163, 180, 12},
    {1120, CHECK, "Don't let unblock figure", 10, 176, 180, 12},
    {1131, EDIT, "", 190, 174, 14, 12}, {1132, EDIT, "", 208, 174, 14, 12}, {1133, EDIT, "", 226, 174, 14, 12},
    {1134, EDIT, "", 244, 174, 14, 12}, {1135, EDIT, "", 262, 174, 14, 12}, {1136, EDIT, "", 280, 174, 14, 12},
    {1137, EDIT, "", 298, 174, 14, 12}, {1138, EDIT, "", 316, 174, 14, 12},
    {1139, CHECK, "let program apply this heuristics dynamically", 190, 187, 167, 12},
    {1178, CHECK, "Try reduce pos.to global reg. (endgame tablebase)", 10, 195, 180, 12},
    {1180, CHECK, "Check position on 3 moves to mate", 10, 208, 190, 12},
    {1170, CHECK, "Single queen mate", 10, 221, 80, 12},
    {1172, LABEL, "", 190, 221, 50, 12},
    {1174, CHECK, "Skip worst wh.moves", 105, 221, 180, 12},
    {1175, LABEL, "", 190, 221, 50, 12},
    {1210, CHECK, "One color play possible", 10, 234, 95, 12},
    {1190, CHECK, "Key white figure", 10, 248, 180, 12},
    {1200, EDIT, "", 190, 248, 20, 12},
    {1300, CHECK, "Key line (vertical)", 10, 261, 180, 12},
    {1310, EDIT, "", 190, 261, 20, 12},
    {1320, CHECK, "Key diagonal", 10, 274, 180, 12},
    {1330, EDIT, "", 190, 274, 20, 12},
    {1340, EDIT, "", 215, 274, 20, 12},
    {1370, CHECK, "Zugzwang position to return to", 10, 287, 180, 12},
    {1372, LABEL, "after", 190, 289, 30, 12},
    {1371, EDIT, "", 220, 288, 50, 12},
    {1350, CHECK, "Capture black knight", 10, 300, 180, 12},
    {1360, CHECK, "Sea snake", 10, 313, 180, 12},
    {1364, LABEL, "approach", 190, 315, 30, 12},
    {1362, EDIT, "", 225, 313, 15, 12},
    {1368, LABEL, "turn back", 245, 315, 30, 12},
    {1366, EDIT, "", 277, 313, 15, 12},
    {1373, LABEL, "pendulum", 190, 330, 34, 12},
    {1375, EDIT, "", 225, 328, 15, 12},
    {1374, LABEL, "-", 241, 330, 8, 12},
    {1376, EDIT, "", 245, 328, 15, 12},
    {1369, LABEL, "only after", 297, 330, 35, 12},
    {1377, EDIT, "", 332, 328, 35, 12},
    {1613, GROUP, "", 3, 346, 421, 61},
    {1600, CHECK, "First run FindForcedMate", 10, 350, 90, 12},
    {1621, RADIO_FIRST, "No", 189, 376, 22, 12},
    {1620, RADIO, "Yes", 211, 376, 25, 12},
    {1622, RADIO, "Partially", 237, 376, 38, 12},
    {1623, RADIO, "Partially + initial pass with edge heur.", 276, 377, 140, 10},
    {1619, LABEL, "FFM with other heuristics", 21, 376, 100, 12},
    {1601, RADIO_FIRST, "check+excps", 190, 350, 55, 12},
    {1602, RADIO, "threat #1", 245, 350, 39, 12},
    {1603, RADIO, "#1+", 285, 350, 26, 12},
    {1604, RADIO, "#2", 311, 350, 19, 12},
    {1605, RADIO, "#2+", 332, 350, 25, 12},
    {1611, RADIO, "#3", 357, 350, 19, 12},
    {1612, RADIO, "#4", 379, 350, 19, 12},
    {1614, RADIO, "#5", 401, 350, 19, 12},
    {1606, CHECK, "add captures of fig.in bl.king neighborh.in FFM #2/#2+...", 190, 362, 190, 12},
    {1630, LABEL, "Let relax FFM", 21, 392, 80, 12},
    {1631, EDIT, "", 190, 390, 15, 12},
    {1632, LABEL, "time(s)", 210, 392, 100, 12},
    {1608, CHECK, "Let relax heuristics", 430, 15, 70, 12},
    {1256, BUTTON, "Show", 510, 16, 22, 10},
    {1610, CHECK, "Let program run pass 2 (without heuristics)", 430, 27, 151, 12},
    {1609, CHECK, "Enable heur.fallback", 430, 39, 75, 12},
    {1255, BUTTON, "Sort indications...", 430, 55, 80, 14},
    {wxID_OK, BUTTON, "&OK", 430, 75, 30, 14},
    {wxID_CANCEL, BUTTON, "&Cancel", 430, 95, 50, 14},
};

std::wstring Information() { return InformationCaption(); }

std::string FieldName(unsigned field) { return Field2String(field, ""); }

// The second base is the interface through which ReadHeuristicsDialog sees the controls, so that
// the checking code deals in ids, flags and strings and not in wx classes.
class THeuristicsDialog : public wxDialog, public THeuristicsDialogControls {
public:
    explicit THeuristicsDialog(wxWindow* owner);

    // Serves check boxes and radio buttons alike. An id that is missing or belongs to another kind
    // of control reads as not checked.
    bool IsChecked(int id) const override
    {
        if (auto* check = dynamic_cast<wxCheckBox*>(FindWindow(id)))
            return check->GetValue();
        if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(id)))
            return radio->GetValue();
        return false;
    }
    // maxChars counts a terminating place, as for a C buffer: with 3 at most two characters come
    // back. The cut is made on the wide text, before conversion. maxChars must be at least 1,
    // since 0 would wrap round and leave the text uncut.
    std::string GetText(int id, std::size_t maxChars) const override
    {
        auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id));
        if (!edit)
            return {};
        return WideToNarrow(edit->GetValue().ToStdWstring().substr(0, maxChars - 1));
    }
    // No button code is passed along with the icon, so the box gets the default, a single OK.
    void Inform(const std::wstring& text) override { ShowWindowMessageBox(text, Information(), MESSAGE_BOX_ICON_INFORMATION); }

private:
    // An id of another kind of control is passed over silently.
    void SetDlgCheck(int id, bool bOn)
    {
        if (auto* check = dynamic_cast<wxCheckBox*>(FindWindow(id)))
            check->SetValue(bOn);
        else if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(id)))
            radio->SetValue(bOn);
    }
    // ChangeValue, unlike SetValue, sends no text event, so filling the dialog does not look like
    // typing. The same call sets the labels that show computed text.
    void SetText(int id, const std::string& text)
    {
        if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id)))
            edit->ChangeValue(NarrowToWide(text));
        else if (auto* label = dynamic_cast<wxStaticText*>(FindWindow(id)))
            label->SetLabel(NarrowToWide(text));
    }
    void FillHeuristicsDialog();
    void ShowHeuristicsSelection();
    void CreateTooltips();
};

// The globals must be set before construction, because FillHeuristicsDialog reads the board from
// them. The controls have to exist before the layout, the button handlers and the filling, as
// these look them up or move them.
THeuristicsDialog::THeuristicsDialog(wxWindow* owner)
    : wxDialog(owner, wxID_ANY, Tr(L"Wybór heurystyk", L"Selection of heuristics", L"Вибір евристик"), wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    std::vector<TDialogItem> items;
    // Creation order gives both the tab order and the grouping of the radio buttons, so moving a
    // row of the table can change which buttons exclude each other.
    for (const TControl& c : CONTROLS) {
        // Texts take their natural size (a size given here would be the least one); the layout
        // below places and widens them.
        const bool bNatural = c.m_Kind != EDIT && c.m_Kind != GROUP;
        const wxPoint at = ConvertDialogToPixels(wxPoint(c.x, c.y));
        const wxSize size = bNatural ? wxDefaultSize : ConvertDialogToPixels(wxSize(c.w, c.h));
        wxWindow* control = nullptr;
        switch (c.m_Kind) {
        // Each control is a child of the dialog, which deletes it when it is destroyed; nothing is
        // freed here.
        case CHECK: control = new wxCheckBox(this, c.m_nId, c.m_sLabel, at, size); break;
        case RADIO_FIRST: control = new wxRadioButton(this, c.m_nId, c.m_sLabel, at, size, wxRB_GROUP); break;
        case RADIO: control = new wxRadioButton(this, c.m_nId, c.m_sLabel, at, size); break;
        case EDIT: control = new wxTextCtrl(this, c.m_nId, "", at, size); break;
        case LABEL: control = new wxStaticText(this, c.m_nId, c.m_sLabel, at, size); break;
        case GROUP: control = new wxStaticBox(this, c.m_nId, c.m_sLabel, at, size); break;
        case BUTTON: control = new wxButton(this, c.m_nId, c.m_sLabel, at, size, wxBU_EXACTFIT); break;
        }
        // The layout gets the rectangle in dialog units, not the pixels computed above.
        items.push_back({control, wxRect(c.x, c.y, c.w, c.h)});
    }
    // The template's places, widened where this toolkit's texts need it and within the screen.
    LayOutDialog(*this, items);
    static_cast<wxButton*>(FindWindow(wxID_OK))->SetDefault();
    // OK closes the dialog only when ReadHeuristicsDialog accepts the input. The event is not
    // skipped, so wxDialog's own OK handling does not close it after a refusal. Cancel has no
    // handler here and keeps the toolkit's behaviour.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (ReadHeuristicsDialog(g_pHeuristicsDialogBoard, *this))
            EndModal(wxID_OK);
    }, wxID_OK);
    Bind(wxEVT_BUTTON, [](wxCommandEvent&) { ShowSortIndicationsDialog(g_pHeuristicsDialogBoard); }, IDH_SORT_INDICATIONS);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowHeuristicsSelection(); }, IDH_SHOW);
    FillHeuristicsDialog();
    CreateTooltips();
}

// Asks for a tip by control id; ids for which HeuristicsTooltipText returns null get none. The
// lookup by id needs the controls of the table to have been created.
void THeuristicsDialog::CreateTooltips()
{
    // GTK wraps long tips by itself; the width limit is the Windows tooltip's.
    wxToolTip::SetAutoPop(32000);
    for (const TControl& c : CONTROLS)
        if (const char* tip = HeuristicsTooltipText(c.m_nId))
            FindWindow(c.m_nId)->SetToolTip(NarrowToWide(tip));
}

// Reads two sources: the bits of m_nSpecialHeuristics say which heuristics are on, and the
// analysis context and the problem hold their details. Detail boxes mostly follow their bit, so a
// leftover detail of a heuristic that is off does not show as checked. The sea snake part near the
// end also changes the board.
void THeuristicsDialog::FillHeuristicsDialog()
{
    TChessboard& b = *g_pHeuristicsDialogBoard;
    TAnalysisContext& c = *b.m_pAnalysisContext;
    TChessProblem& p = *b.m_pProblem;
    const auto has = [&b](uint32_t bit) { return (b.m_nSpecialHeuristics & bit) != 0; };
    // One bit serves two boxes. With SH_KEEPKINGONTHEEDGE set, m_bDontLetBlackKingMove decides
    // between 1010 and 1020, so at most one of them is checked.
    SetDlgCheck(1010, has(SH_KEEPKINGONTHEEDGE) && c.m_Heuristics.m_bDontLetBlackKingMove);
    SetDlgCheck(1015, has(SH_KEEPKINGONTHEEDGE) && c.m_Heuristics.m_bDontLetBlackKingMove && c.m_Heuristics.m_bDontLetBlackKingMoveExceptions);
    SetDlgCheck(1020, has(SH_KEEPKINGONTHEEDGE) && !c.m_Heuristics.m_bDontLetBlackKingMove);
    SetDlgCheck(1025, c.m_Heuristics.m_bEdgeInclCorner);
    // Here too a single bit covers two boxes, told apart by m_bExtEdgeStrict.
    SetDlgCheck(1030, has(SH_KEEPKINGWITHINEXTEDGE) && !c.m_Heuristics.m_bExtEdgeStrict);
    SetDlgCheck(1031, has(SH_KEEPKINGWITHINEXTEDGE) && c.m_Heuristics.m_bExtEdgeStrict);
    SetDlgCheck(1041, has(SH_KEEPKINGNEARCORNER));
    // The sign of the limit carries the unit: 3 shows as "3" with "squares", -3 as "3" with "moves
    // away". Zero counts as squares.
    SetText(1042, std::to_string(std::abs(static_cast<int>(c.m_Heuristics.m_cKeepKingNearCornerMax))));
    SetDlgCheck(1043, c.m_Heuristics.m_cKeepKingNearCornerMax >= 0);
    SetDlgCheck(1044, c.m_Heuristics.m_cKeepKingNearCornerMax < 0);
    SetDlgCheck(1040, has(SH_ASSERTBLACKKINGSURROUNDED));
    SetDlgCheck(1046, has(SH_ASSERTBLACKKINGSURROUNDED) && c.m_Heuristics.m_bAssertBlackKingSurroundedStrict);
    SetDlgCheck(1407, c.m_Heuristics.m_bRelaxEdgeOnAdvancedPawn);
    SetText(1420, std::to_string(c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures));
    SetText(1440, std::to_string(c.m_BlackMoves.m_shRelaxEdgeDeferCheck));
    SetDlgCheck(1445, c.m_Control.m_bRelaxOnlyExtEdge);
    SetDlgCheck(1450, c.m_Control.m_bSkipDeferCheckIfBalanceChangeImpossible);
    SetDlgCheck(1452, c.m_Heuristics.m_bAutoRelaxEdgeHeuristics);
    SetDlgCheck(1211, has(SH_SWEEPINGWHITEROOK));
    SetDlgCheck(1060, has(SH_DONTRECEDEBLACKKING));
    SetDlgCheck(1050, has(SH_AREKINGSNEAR));
    SetDlgCheck(1070, has(SH_SAVEQUEENROOK));
    SetDlgCheck(1080, has(SH_DONTLOSEANYFIGURES));
    // The setting is a level, not a flag: 0 checks neither pawn box, 1 checks 1082, and anything
    // above 1 checks 1084 alone.
    SetDlgCheck(1082, has(SH_DONTLOSEANYFIGURES) && c.m_Heuristics.m_cDontLoseAnyFiguresPawns == 1);
    SetDlgCheck(1084, has(SH_DONTLOSEANYFIGURES) && c.m_Heuristics.m_cDontLoseAnyFiguresPawns > 1);
    SetDlgCheck(1090, has(SH_DONTLEAVEMAINDIAGONAL));
    SetText(1091, FieldName(c.m_Heuristics.m_cMainDiagonalBlackFigureField));
    // The outer box has no bit of its own; it is on when either the queen bit or the any-figure
    // bit is.
    SetDlgCheck(1100, has(SH_DONTLETPROMOTEDQUEENMOVE) || has(SH_DONTLETPROMOTEDFIGUREMOVE));
    SetDlgCheck(1102, has(SH_DONTLETPROMOTEDQUEENMOVE));
    SetDlgCheck(1104, has(SH_DONTLETPROMOTEDFIGUREMOVE));
    SetDlgCheck(1106, c.m_Control.m_bDontLetPromotedMoveStrict);
    SetDlgCheck(1110, has(SH_DONTLETBLACKQUEENCHECKTWICE));
    SetDlgCheck(1120, has(SH_DONTLETFIGUREUNBLOCK));
    // The edits are addressed by adding k to the first id, so their ids must stay consecutive. The
    // limit of 8 matches the eight edits, whatever the count says.
    if (has(SH_DONTLETFIGUREUNBLOCK))
        for (int k = 0; k < c.m_Heuristics.m_cBlockedFigureCount && k < 8; ++k)
            SetText(IDH_UNBLOCK_FIELD1 + k, FieldName(c.m_Heuristics.m_cBlockedFigureFields[k]));
    SetDlgCheck(1139, c.m_Heuristics.m_bApplyDLFUDynamically);
    SetDlgCheck(1178, has(SH_REDUCTIONTOGLOBREGPOS));
    SetDlgCheck(1180, has(SH_3MOVESTOMATE));
    SetDlgCheck(1170, has(SH_SINGLEQUEENMATE));
    if (has(SH_SINGLEQUEENMATE)) {
        std::string fields;
        // The list holds at most four fields, and 0xFF ends it earlier.
        for (int i = 0; i < 4 && c.m_Control.m_cSingleQueenMateFields[i] != 0xFF; ++i) {
            if (i)
                fields += ", ";
            // The column is the remainder by 8 and the row the quotient: field 28 gives 4 and 3,
            // which is "e4".
            fields += static_cast<char>('a' + c.m_Control.m_cSingleQueenMateFields[i] % 8);
            fields += static_cast<char>('1' + c.m_Control.m_cSingleQueenMateFields[i] / 8 % 8);
        }
        SetText(1172, fields);
    }
    SetDlgCheck(1174, has(SH_SKIPWORSTWHITEMOVES));
    SetDlgCheck(1210, has(SH_ONECOLORPLAYPOSSIBLE));
    SetDlgCheck(1190, has(SH_KEYWHITEFIGURE));
    if (has(SH_KEYWHITEFIGURE))
        SetText(1200, FieldName(c.m_Heuristics.m_cKeyWhiteFigureField));
    SetDlgCheck(1300, has(SH_KEYLINE));
    // The key line is stored as a number from 0 for column A, so 3 shows as "D".
    if (has(SH_KEYLINE))
        SetText(1310, std::string(1, static_cast<char>('A' + p.m_cKeyLine)));
    SetDlgCheck(1320, has(SH_KEYDIAGONAL));
    if (has(SH_KEYDIAGONAL)) {
        // Two fields are packed into one number, the first in the low byte and the second in the
        // high one: 0x3807 holds 7 and 56. The unsigned type makes the shift bring in zeros.
        const uint16_t pair = static_cast<uint16_t>(p.m_shKeyDiagonal);
        SetText(1330, FieldName(pair & 0xFF));
        SetText(1340, FieldName(pair >> 8));
    }
    SetDlgCheck(1370, has(SH_ZUGZWANG));
    // The move map may be absent, so the pointer is tested before its contents.
    if (has(SH_ZUGZWANG) && p.Solving().m_pMoveMap && !p.Solving().m_pMoveMap->empty())
        SetText(1371, FormatMovesForDialog(*p.Solving().m_pMoveMap, b));
    SetDlgCheck(1350, has(SH_CAPTUREKNIGHT));
    const auto seaSnakeFields = [&] {
        SetText(1362, FieldName(c.m_cSeaSnakeApproachField));
        SetText(1366, FieldName(c.m_cSeaSnakeTurnBackField));
        SetText(1375, FieldName(c.m_cSeaSnakePendulumField1));
        SetText(1376, FieldName(c.m_cSeaSnakePendulumField2));
    };
    // With the bit set, the snake holds for the whole pass and its fields are shown as they are.
    // Otherwise it may still apply after certain first moves, which the other branch looks for.
    if (has(SH_SEASNAKE)) {
        SetDlgCheck(1360, true);
        seaSnakeFields();
    } else {
        // This call has to come before the look at m_setMoves and before seaSnakeFields reads the
        // context.
        b.FindSeaSnakeAfterWhiteMove(g_cHeuristicsDialogMoveCount, g_pHeuristicsDialogMoves);
        if (!p.Solving().m_setMoves.empty()) {
            SetText(1377, FormatMovesForDialog(p.Solving().m_setMoves, b));
            SetDlgCheck(1360, true);
            seaSnakeFields();
            // When the snake applies only after the listed moves, its approach and turn-back
            // fields are shown but cannot be edited. The pendulum edits stay enabled.
            FindWindow(1362)->Disable();
            FindWindow(1366)->Disable();
            // The bit is cleared on the board itself, not just in the dialog. The parameters are
            // computed from the board's heuristics, so they are renewed at once to stay in step.
            // Box 1600 is filled after this and therefore shows the cleared state.
            if (has(SH_FINDFORCEDMATE)) {
                b.m_nSpecialHeuristics &= ~SH_FINDFORCEDMATE;
                b.m_nHeuristicParams = b.ComputeHeuristicParams();
            }
        }
    }
    SetDlgCheck(1600, has(SH_FINDFORCEDMATE));
    // Four buttons share two settings: 0 is "No", 1 is "Yes", and -1 is one of the two "Partially"
    // buttons, chosen by m_bFFMPreliminaryEdgePass.
    SetDlgCheck(1621, c.m_Heuristics.m_cFFMWithOtherHeuristics == 0);
    SetDlgCheck(1620, c.m_Heuristics.m_cFFMWithOtherHeuristics == 1);
    SetDlgCheck(1622, c.m_Heuristics.m_cFFMWithOtherHeuristics == -1 && !c.m_Heuristics.m_bFFMPreliminaryEdgePass);
    SetDlgCheck(1623, c.m_Heuristics.m_cFFMWithOtherHeuristics == -1 && c.m_Heuristics.m_bFFMPreliminaryEdgePass);
    // Pairs each button with the kind it stands for. The ids jump from 1605 to 1611 and from 1612
    // to 1614, so the kind cannot be computed from the id. A kind outside 2 to 9 selects none of
    // them.
    static const std::pair<int, int> KINDS[] = {{1601, 2}, {1602, 3}, {1603, 4}, {1604, 5}, {1605, 6}, {1611, 7}, {1612, 8}, {1614, 9}};
    for (const auto& [id, kind] : KINDS)
        SetDlgCheck(id, c.m_Control.m_cFindForcedMateKind == kind);
    SetDlgCheck(1606, c.m_Control.m_bFFMAddCapturesNearBlackKing);
    SetText(1631, std::to_string(c.m_Control.m_cFindForcedMateRelaxations));
    SetDlgCheck(1608, c.m_Control.m_bLetRelaxHeuristics);
    SetDlgCheck(1610, c.m_Control.m_bRunPassWithoutHeuristics);
    SetDlgCheck(1609, c.m_Control.m_bEnableHeuristicsFallback);
}

// Finds the passes by applying them: it reads the controls into the board, then relaxes that board
// step by step and writes down its heuristics after each step. The controls are not refilled, so a
// later OK reads the user's selection into the board again.
void THeuristicsDialog::ShowHeuristicsSelection()
{
    TChessboard& b = *g_pHeuristicsDialogBoard;
    TAnalysisContext& c = *b.m_pAnalysisContext;
    TChessProblem& p = *b.m_pProblem;
    // Input that is refused ends the preview before any relaxation is tried.
    if (!ReadHeuristicsDialog(&b, *this))
        return;
    if (b.m_nSpecialHeuristics == 0) {
        ShowWindowMessageBox(L"No heuristics selected.", Information(), MESSAGE_BOX_ICON_INFORMATION);
        return;
    }
    // Done before the first text is made, so that "Pass 1" lists what the preliminary pass would
    // run with.
    if (c.m_Heuristics.m_bFFMPreliminaryEdgePass && (b.m_nSpecialHeuristics & SH_FINDFORCEDMATE))
        b.ApplyPreliminaryPassHeuristics();
    std::string text = "Pass 1: " + GetSpecialHeuristicsText(&b);
    // The letter of the last pass listed. The loop below raises it before use, so the first
    // relaxed pass is 1b, or 1c when the sea snake pass has already taken b.
    char letter = 'a';
    if (!(b.m_nSpecialHeuristics & SH_SEASNAKE)) {
        b.FindSeaSnakeAfterWhiteMove(g_cHeuristicsDialogMoveCount, g_pHeuristicsDialogMoves);
        if (!p.Solving().m_setMoves.empty()) {
            std::string moves;
            // A set of 64 or more moves is not spelled out, which keeps the message box readable.
            if (p.Solving().m_setMoves.size() >= 64) {
                moves = "some moves";
            } else {
                std::size_t i = 0;
                for (const TMove& move : p.Solving().m_setMoves) {
                    // i is still 0 for the first move, so no blank precedes it. It is then raised
                    // while printing, which numbers the moves from 1.
                    if (i)
                        moves += ' ';
                    moves += std::to_string(++i) + ". " + FormatMoveForBoard(move, b);
                }
            }
            text += ", SH_SEASNAKE(after " + moves + " only)";
            text += "\n\nPass 1b: " + GetSpecialHeuristicsText(&b);
            letter = 'b';
        }
    }
    // Both start times are set to now, so elapsed time measured from them is close to zero while
    // the list is made. This matters for the relaxations that depend on time, which the footnote
    // describes.
    const uint64_t now = GetTickCount64();
    p.m_nSolveStartTick = now;
    p.m_nPassStartTick = now;
    // Kept so that the trial relaxations below do not count for the solve; the number is put back
    // after the loop.
    const uint8_t relaxations = c.m_Control.m_cRelaxationNumber;
    bool bTimeDependent = false;
    // A return of 0 means nothing is left to relax and ends the loop. In other codes bit 0x80
    // marks a step that depends on time: 0x83 would get a star, 0x03 none.
    for (uint8_t code = b.TryRelaxSpecialHeuristics(); code != 0; code = b.TryRelaxSpecialHeuristics()) {
        ++letter;
        text += std::string("\n\nPass 1") + letter + ((code & 0x80) ? "*" : "") + ": " + GetSpecialHeuristicsText(&b);
        bTimeDependent = bTimeDependent || (code & 0x80);
    }
    c.m_Control.m_cRelaxationNumber = relaxations;
    // The footnote is added only if at least one listed pass carries a star.
    if (bTimeDependent)
        text += "\n\n* time-dependent relaxation (non-deterministic) - possible, but actually occurs only if all previous passes "
                "are completed in a short time";
    ShowWindowMessageBox(NarrowToWide(text), Information(), MESSAGE_BOX_ICON_INFORMATION);
}

} // namespace

// Belongs on the GUI thread. Returns 1 for OK and 2 for any other way of closing. With no board or
// problem it returns wxID_CANCEL, which callers comparing with 1 take as not confirmed.
int RunHeuristicsDialog()
{
    if (!g_pHeuristicsDialogBoard || !g_pHeuristicsDialogBoard->m_pProblem)
        return wxID_CANCEL;
    THeuristicsDialog dialog(g_pMainWindow.load());
    g_pHeuristicsDialog = &dialog;
    const int result = dialog.ShowModal();
    g_pHeuristicsDialog = nullptr;
    return result == wxID_OK ? 1 : 2;
}

// Returns 1 when a selection was applied to the board and another value when it was not. The board
// needs its problem set, and rootMoves must stay valid during the call, since the dialog keeps the
// pointer and does not copy the moves. Callable from the GUI thread or a solving thread.
int ShowHeuristicsDialogFromEngine(TChessboard* board, uint8_t moveCount, TMove* rootMoves)
{
    // One dialog in the process: another solve waits for it to close.
    while (g_bHeuristicsDialogOpen.exchange(true))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Looked at only after the flag is taken: a solve that waited for another one's dialog then
    // finds the choice just confirmed there and does not ask again. The flag must be released on
    // this early return too, or the next caller would wait forever.
    if (g_RememberedHeuristics.m_cKind != 0) {
        board->ApplyHeuristicsSnapshot(g_RememberedHeuristics);
        g_bHeuristicsDialogOpen = false;
        return 1;
    }
    TChessProblem& problem = *board->m_pProblem;
    // Whether activities and the clock were running is noted here, so that only what was stopped
    // for the dialog is started again afterwards.
    const uint32_t activities = g_nRunningActivities.load();
    if (activities)
        UpdateActivityIcons(ACTIVITY_ENDED);
    const bool bClock = g_bProblemClockRunning.load();
    if (bClock)
        SetProblemClockTimer(problem.m_nNumber, false);
    // Written only while the flag is held, so a second solve cannot swap the board under an open
    // dialog.
    g_pHeuristicsDialogBoard = board;
    g_cHeuristicsDialogMoveCount = moveCount;
    g_pHeuristicsDialogMoves = rootMoves;

    // A steady clock, so a change of the system time during the dialog does not distort the
    // measured span.
    const auto start = std::chrono::steady_clock::now();
    // Stays 2, not confirmed, when there is no window to show the dialog or the window goes away
    // during the wait.
    int result = 2;
    if (IsGuiThread()) {
        result = RunHeuristicsDialog();
    } else if (wxTheApp && g_pMainWindow.load()) {
        // The dialog runs on the GUI thread; this thread holds no lock while it waits.
        auto answer = std::make_shared<std::promise<int>>();
        // The promise behind this future is shared with the queued call, which may run after this
        // thread has stopped waiting.
        std::future<int> done = answer->get_future();
        // A window that went away meanwhile gets no dialog: the solve has stopped by then.
        wxTheApp->CallAfter([answer] { answer->set_value(g_pMainWindow.load() ? RunHeuristicsDialog() : 2); });
        // Waits in steps of 100 ms, so that the loss of the main window is noticed although no
        // answer comes.
        while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            if (!g_pMainWindow.load())
                break; // the window went away: the solve stops
        // The loop can also end through the break, with no answer there. get() would then block,
        // so readiness is asked once more without waiting.
        if (done.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            result = done.get();
    }
    // Adds the whole span, including the time the request waited for the GUI thread, to the
    // running total of time spent in dialogs.
    g_nDialogMilliseconds += static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    // Only a confirmed choice is remembered; after a cancel the next call asks again.
    if (result == 1)
        TChessProblem::SaveHeuristicsSnapshot(g_RememberedHeuristics, *board, problem.m_bSolvingFromPosition != 0);
    // Released after the snapshot is saved, so that the next solve in line sees it complete.
    g_bHeuristicsDialogOpen = false;
    if (activities)
        UpdateActivityIcons(ACTIVITY_STARTED);
    if (bClock)
        SetProblemClockTimer(problem.m_nNumber, true);
    return result;
}
