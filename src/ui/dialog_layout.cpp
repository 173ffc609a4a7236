#include "ui/dialog_layout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int GAP = 2;    // pixels between neighbours
constexpr int MARGIN = 6; // inside a frame and at the dialog's right and bottom edges
constexpr double ROW_UNITS = 12; // the template's height of one row of text

bool HasText(wxWindow* control)
{
    return !wxControl::RemoveMnemonics(control->GetLabel()).empty() && !dynamic_cast<wxTextCtrl*>(control) &&
           !dynamic_cast<wxComboBox*>(control) && !dynamic_cast<wxStaticBox*>(control);
}

// The fonts to try, the largest first: the dialog's own down to 8 points, then a narrow face,
// then the smallest readable size.
std::vector<wxFont> CandidateFonts(const wxFont& base)
{
    std::vector<wxFont> fonts;
    for (int points = base.GetPointSize(); points >= 8; --points)
        fonts.push_back(base.Scaled(static_cast<float>(points) / static_cast<float>(base.GetPointSize())));
    for (int points : {9, 8, 7}) {
        wxFont narrow(wxFontInfo(points).FaceName("DejaVu Sans Condensed"));
        if (narrow.IsOk())
            fonts.push_back(narrow);
    }
    fonts.push_back(base.Scaled(7.0f / static_cast<float>(base.GetPointSize())));
    return fonts;
}

struct TLayout {
    std::vector<wxRect> m_vRects;
    wxSize m_Client;
};

// What the toolkit needs for each item with the font the controls were made with: the text's
// extent and the control around it (an indicator, a frame).
struct TNeeds {
    wxSize m_Best;
    wxSize m_Extent;
    bool m_bText = false;
    bool m_bGroup = false;
    bool m_bFixedHeight = false;
    int m_nLeastWidth = 0; // an edit field: room for a field name such as "e4" inside its frame
};

wxSize Extent(wxWindow* control, const wxFont& font)
{
    int x = 0, y = 0;
    control->GetTextExtent(wxControl::RemoveMnemonics(control->GetLabel()), &x, &y, nullptr, nullptr, &font);
    return wxSize(x, y);
}

TLayout Compute(const std::vector<TDialogItem>& items, const std::vector<TNeeds>& needs, const wxFont& font,
                double sx, double sy)
{
    const size_t n = items.size();
    std::vector<wxSize> natural(n);
    for (size_t i = 0; i < n; ++i) {
        const wxSize extent = needs[i].m_bText || needs[i].m_bGroup ? Extent(items[i].m_pControl, font) : wxSize();
        if (needs[i].m_bText) {
            natural[i] = needs[i].m_Best - needs[i].m_Extent + extent;
            // Check boxes, radio buttons and buttons keep the height of their indicator or frame
            // whatever the font.
            if (needs[i].m_bFixedHeight)
                natural[i].y = needs[i].m_Best.y;
        }
        else if (needs[i].m_bGroup && extent.x > 0)
            natural[i] = wxSize(extent.x + 4 * MARGIN, 0);
    }
    const auto text = [&](size_t i) { return needs[i].m_bText; };
    const auto group = [&](size_t i) { return needs[i].m_bGroup; };
    const auto inside = [&](size_t a, size_t g) { return group(g) && a != g && items[g].m_rcUnits.Contains(items[a].m_rcUnits); };
    const auto related = [&](size_t a, size_t b) { return inside(a, b) || inside(b, a); };
    // A text's row: the template's first row of it (a label may be given two rows' height).
    const auto rowTop = [&](size_t i) { return static_cast<double>(items[i].m_rcUnits.y); };
    const auto rowBottom = [&](size_t i) {
        const wxRect& r = items[i].m_rcUnits;
        return text(i) ? r.y + std::min<double>(r.height, ROW_UNITS) : static_cast<double>(r.GetBottom() + 1);
    };
    const auto sameRow = [&](size_t a, size_t b) {
        return a != b && !related(a, b) && rowTop(a) < rowBottom(b) && rowTop(b) < rowBottom(a);
    };

    // Widths: a text as wide as the template allows up to its neighbour, never narrower than it needs.
    std::vector<double> left(n), width(n);
    for (size_t a = 0; a < n; ++a) {
        const wxRect& ra = items[a].m_rcUnits;
        left[a] = ra.x * sx;
        double w = ra.width * sx;
        if (text(a) || group(a)) {
            for (size_t b = 0; b < n; ++b)
                if (sameRow(a, b) && items[b].m_rcUnits.x > ra.x)
                    w = std::min(w, (items[b].m_rcUnits.x - ra.x) * sx - GAP);
            w = std::max<double>(w, natural[a].x);
        }
        width[a] = std::ceil(std::max<double>(w, needs[a].m_nLeastWidth));
    }
    // A text that needs more room pushes its right neighbours along its row; a frame grows
    // around what it holds and pushes its own neighbours.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items[a].m_rcUnits.x < items[b].m_rcUnits.x; });
    for (int pass = 0; pass < 4; ++pass) {
        for (size_t g = 0; g < n; ++g)
            if (group(g))
                for (size_t a = 0; a < n; ++a)
                    if (inside(a, g))
                        width[g] = std::max(width[g], left[a] + width[a] + MARGIN - left[g]);
        for (size_t a : order)
            for (size_t b : order)
                if (sameRow(a, b) && items[b].m_rcUnits.x > items[a].m_rcUnits.x) {
                    const double shift = left[a] + width[a] + GAP - left[b];
                    if (shift <= 0)
                        continue;
                    // What the pushed frame holds moves with it.
                    for (size_t c = 0; c < n; ++c)
                        if (c == b || inside(c, b))
                            left[c] += shift;
                }
    }

    // Heights: a text centred on its row of the template; then what runs into the item above it
    // moves down, with what its frame holds.
    const auto centre = [&](size_t i) { return (rowTop(i) + rowBottom(i)) / 2; };
    std::vector<double> top(n), height(n);
    for (size_t i = 0; i < n; ++i) {
        const wxRect& r = items[i].m_rcUnits;
        if (text(i)) {
            height[i] = natural[i].y;
            top[i] = centre(i) * sy - natural[i].y / 2.0;
        } else {
            top[i] = r.y * sy;
            height[i] = r.height * sy;
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return centre(a) < centre(b); });
    for (int pass = 0; pass < 4; ++pass) {
        for (size_t g = 0; g < n; ++g)
            if (group(g))
                for (size_t a = 0; a < n; ++a)
                    if (inside(a, g))
                        height[g] = std::max(height[g], top[a] + height[a] + 2 - top[g]);
        for (size_t a : order)
            for (size_t b : order) {
                if (a == b || related(a, b) || sameRow(a, b) || left[a] >= left[b] + width[b] || left[b] >= left[a] + width[a])
                    continue;
                const bool bBelow = group(a) ? items[b].m_rcUnits.y >= items[a].m_rcUnits.GetBottom() : centre(b) > centre(a) + 3;
                if (!bBelow)
                    continue;
                const double shift = top[a] + height[a] + 1 - top[b];
                if (shift <= 0)
                    continue;
                for (size_t c = 0; c < n; ++c)
                    if (c == b || inside(c, b))
                        top[c] += shift;
            }
    }

    TLayout layout;
    layout.m_vRects.resize(n);
    for (size_t i = 0; i < n; ++i)
        layout.m_vRects[i] = wxRect(static_cast<int>(std::lround(left[i])), static_cast<int>(std::lround(top[i])),
                                    static_cast<int>(std::lround(width[i])), static_cast<int>(std::lround(height[i])));
    int right = 0, bottom = 0;
    for (const wxRect& placed : layout.m_vRects) {
        right = std::max(right, placed.GetRight() + 1);
        bottom = std::max(bottom, placed.GetBottom() + 1);
    }
    layout.m_Client = wxSize(right + MARGIN, bottom + MARGIN);
    return layout;
}

} // namespace

void LayOutDialog(wxDialog& dialog, const std::vector<TDialogItem>& items)
{
    // No larger than on a 1024 x 768 screen, for which the templates are made: on a larger one
    // the scales would only spread the controls apart, and the dialog would not fit a small one.
    wxSize area = wxDisplay(&dialog).GetClientArea().GetSize();
    area.DecTo(wxSize(1024, 768));
    const wxSize room(area - wxSize(16, 40));
    std::vector<TNeeds> needs(items.size());
    int unitsRight = 1, unitsBottom = 1;
    for (size_t i = 0; i < items.size(); ++i) {
        wxWindow* control = items[i].m_pControl;
        needs[i].m_bGroup = dynamic_cast<wxStaticBox*>(control) != nullptr;
        needs[i].m_bText = HasText(control);
        needs[i].m_bFixedHeight =
            dynamic_cast<wxCheckBox*>(control) || dynamic_cast<wxRadioButton*>(control) || dynamic_cast<wxButton*>(control);
        if (needs[i].m_bText) {
            needs[i].m_Best = control->GetBestSize();
            needs[i].m_Extent = Extent(control, control->GetFont());
        }
        if (auto* edit = dynamic_cast<wxTextCtrl*>(control))
            needs[i].m_nLeastWidth = edit->GetSizeFromTextSize(edit->GetTextExtent("e4").x).x;
        unitsRight = std::max(unitsRight, items[i].m_rcUnits.GetRight() + 1);
        unitsBottom = std::max(unitsBottom, items[i].m_rcUnits.GetBottom() + 1);
    }
    TLayout layout;
    wxFont chosen = dialog.GetFont();
    bool bFits = false;
    for (const wxFont& font : CandidateFonts(dialog.GetFont())) {
        // Dialog units of this font: a quarter of the mean character width, an eighth of the height.
        int x = 0, y = 0;
        dialog.GetTextExtent("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", &x, &y, nullptr, nullptr, &font);
        const double bx = x / 52.0 / 4.0, by = y / 8.0;
        const double sy = std::min(by, (room.y - MARGIN) / static_cast<double>(unitsBottom));
        // The template's widths shrunk first: the pushes give room only where a text needs it.
        for (double sx = std::min(bx, (room.x - MARGIN) / static_cast<double>(unitsRight)), least = sx * 0.7; sx >= least; sx -= 0.05) {
            layout = Compute(items, needs, font, sx, sy);
            chosen = font;
            if ((bFits = layout.m_Client.x <= room.x && layout.m_Client.y <= room.y))
                break;
        }
        if (bFits)
            break;
    }
    dialog.SetFont(chosen);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].m_pControl->SetFont(chosen);
        items[i].m_pControl->SetSize(layout.m_vRects[i]);
    }
    dialog.SetClientSize(layout.m_Client);
}
