// Dialogs whose controls are given in dialog units, placed so that every text shows whole with
// this toolkit's fonts and control frames, and the dialog fits the screen.
#pragma once

#include <wx/gdicmn.h>

#include <vector>

class wxDialog;
class wxWindow;

struct TDialogItem {
    wxWindow* m_pControl;
    wxRect m_rcUnits;      // where the template puts it, in dialog units
};

// Places the items: the template's rectangles scaled, every control with a text at least as large
// as the toolkit needs for it (buttons only as large as their text), a frame (wxStaticBox) still
// around the items it held. The horizontal and vertical scales grow until no item runs into its
// neighbour, and the font shrinks, down to 7 points, until the dialog fits the screen (and a
// 1024 x 768 one, on a larger screen).
void LayOutDialog(wxDialog& dialog, const std::vector<TDialogItem>& items);
