// Commands of the shell that act on other files and programs: the temporary-register files, the
// problems and tags of another problem file, the FEN search of a text file, the help and readme
// files, a second instance, the notification-area icon, the processor affinity, the About box
// and the mate-doubtful probe.
#pragma once

#include <cstdint>
#include <string>

class wxFrame;
class wxMenu;

// ---- Temporary register files (register_files.cpp) ----
// Commands 178 (bChooseFile false: the default file) and 193.
void SaveTemporaryRegisterCommand(bool bChooseFile);
// Commands 179 (the default file) and 194.
void ReadTemporaryRegisterCommand(bool bChooseFile);
// The report of a save: the file and, when the size limit stopped the writing at a level (in
// plies), the moves of the levels that fitted.
std::wstring FormatRegisterSaveReport(const std::wstring& path, uint16_t plies, bool bComplete, uint16_t levelReached);
// Command 177.
void ClearTemporaryRegisterCommand();

// ---- Problems of another file (problem_transfer.cpp) ----
// Command 126: the problems of another file whose start positions the open file lacks get new
// numbers after its highest; the save question's No takes them out again.
void AppendProblemsFromFile();
// Command 128: the problems whose start positions another file holds leave the open file (never
// the shown one); the save question's No puts them back.
void RemoveProblemsFoundInFile();
// Command 163: the tag names of another file's tag blocks join the tags offered.
void AppendTagSetFromFile();

// ---- FEN search (fen_search.cpp) ----
// Command 218 with the chosen file: the placements of the text missing from the open file are
// listed in the file's ".FENNotFound.txt".
void FindFenCodesInTextFile(const std::wstring& path);

// ---- Help files and a second instance (help_files.cpp) ----
// The quick-start picture and the readme of the program's data folder, in the desktop's
// default programs; false when nothing could be started.
bool OpenQuickStartHelp();
bool OpenReadme();
// Command 252: the position of the thread-peek line as a one-problem file in a new instance.
void ShowPositionInNewInstance();
// Writes "UTF-8\n\n" and the text into "tmp/" + prefix + counter + ".cp" (the first free
// counter from 1; "x" appended with bCommentTwin); on success prefix holds the path.
bool WriteTemporaryProblemFile(std::string& prefix, const std::wstring* text, bool bCommentTwin);
// Starts the program itself on the file; false when it could not be started.
bool StartInstanceWithFile(const std::string& path);
// The folder the temporary problem files go to (the user's folder of the program + "/tmp").
std::string GetTemporaryProblemFolder();

// ---- Notification-area icon and processor affinity (tray_icon.cpp) ----
// Hides the window behind an icon in the notification area; false (the window stays) when the
// icon could not be shown.
bool MinimizeWindowToTray(wxFrame* window);
// The icon's popup in the language in force (the caller owns it): commands 300 and 310.
wxMenu* CreateTrayPopupMenu();
// The icon is shown (the window hidden behind it).
bool IsTrayIconShown();
// Command 300 of the icon's popup.
void RestoreWindowFromTray();
// Command 310: ends the program as the Exit command does, once the user agrees.
void CloseProgramFromTray();
void RemoveTrayIcon();
// Appends one item per processor of the system's mask to the affinity submenu.
void FillAffinitySubmenu(wxMenu* menu);
// Commands 2000-2063: index = command - 2000.
void ToggleProcessorAffinity(int index);
// The check marks of the affinity items from the process's mask (the menu refresh).
void UpdateAffinityCheckMarks();

// ---- About box (about_box.cpp) ----
std::wstring GetAboutText();
void ShowAboutBox();

// ---- The mate-doubtful probe of the shown position (mate_doubtful_probe.cpp) ----
// Command 695.
void ProbeMateDoubtful();

// Tests see what would be started instead (program empty: one of the program's own files in the
// desktop's default program); the hook's answer is the start's result.
#include <functional>
using TProgramLaunchHook = std::function<bool(const std::string& program, const std::string& file)>;
void SetProgramLaunchHook(TProgramLaunchHook hook);
// The window is going: the icon goes with it.
void DestroyTrayIcon();
// The window was minimised (or restored): with MinimizeToTray 1, or 2 and Ctrl held down, it
// goes behind the notification-area icon.
void HandleWindowIconized(wxFrame* window, bool bIconized);
