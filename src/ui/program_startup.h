// Start-up and shut-down of the program window.
#pragma once

#include <string>

// The single-instance check under the given name, in the user's folder of the program; sets
// g_bSecondInstance. The checker stays alive until EndProgram.
bool CheckSingleInstance(const std::string& name);
// The name of the single-instance check ("Ostrevan"); tests give each run a name of its own.
extern std::string g_sSingleInstanceName;
// From the process's set-up to the shown window with the problem file of the command line (a
// relative path is taken from the folder the program was started in), or the default file in
// the user's folder of the program (created when missing).
bool StartProgram(const std::wstring& commandLinePath);
// Logs the close and releases what StartProgram set up (after the window is gone).
void EndProgram();
