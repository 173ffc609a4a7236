// Where the program keeps its own files and finds the files it ships with.
#pragma once

#include <string>

// The folder of the user's own files of the program (the program log, the settings, the default
// problem file, the solved-problem and cache folders): $XDG_DATA_HOME/velmora, or
// ~/.local/share/velmora when XDG_DATA_HOME is not set to an absolute path. Created with its
// parents when missing; a folder that cannot be created is still returned, and the writes into
// it then fail as any write does.
std::string GetUserDataFolder();

// The full path of this program's executable file; empty when it cannot be read.
std::string GetExecutablePath();

// A file that comes with the program (the sample problems): in the installed data folder
// ("../share/velmora" beside the executable) or, for a program run from its build tree, in the
// source tree's data folder. When neither has it, the installed path, so an error can name it.
std::string GetProgramDataFile(const std::string& name);
