// The activity icons of the main window (see activity_icons.cpp).
#pragma once

#include <wx/icon.h>

// The image of an icon number of the solving bookkeeping (solving/solving_bookkeeping.h).
wxIcon ActivityIcon(int id);
// Installs the window's handlers of the icons and of their animation timer (GUI thread).
void InstallActivityIcons();
// Gives the main window the icons of the current state (once it exists).
void ShowIdleActivityIcons();
void RemoveActivityIcons();
// The notification-area icon's image while the window is in the tray.
void SetTrayIconImage(const wxIcon& icon);
