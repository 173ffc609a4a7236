// Client points on the moves list as the window painted it last, for clicks of the window tests.
#pragma once

#include "ui/move_list.h"
#include "ui/variant_clicks.h"

#include <wx/gdicmn.h>

// The middle of the drawn cell of a listed ply (inside its click cell too).
inline wxPoint MoveCellPoint(int ply)
{
    const TMoveListLayout layout = GetMoveListLayout();
    const TMoveListRect drawn = layout.DrawnRect(ply), click = layout.ClickRect(ply);
    return wxPoint((drawn.m_nLeft + click.m_nRight) / 2, (click.m_nTop + click.m_nBottom) / 2);
}

// The middle of the fork mark at the cell of a ply.
inline wxPoint ForkMarkPoint(int ply)
{
    const TVariantMarker mark = MarkerOfCell(GetMoveListLayout(), ply);
    return wxPoint((mark.m_nLeft + mark.m_nRight) / 2, (mark.m_nTop + mark.m_nBottom) / 2);
}

inline wxPoint MainVariantMarkPoint()
{
    return wxPoint(MAIN_VARIANT_MARK_LEFT + MAIN_VARIANT_MARK_SIZE / 2, GetMoveListLayout().MainVariantMarkTop() + MAIN_VARIANT_MARK_SIZE / 2);
}
