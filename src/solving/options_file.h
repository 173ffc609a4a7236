// Reading and writing of the settings file "options.ini": the front end's side of the settings.
#pragma once

#include "platform/program_options.h"

#include <string>

inline constexpr const char* PROGRAM_OPTIONS_SECTION = "chess";

// The settings file "options.ini" in the user's folder of the program.
std::string GetProgramOptionsPath();

// Reads every key of the settings file into g_ProgramOptions (a missing file or key gives the
// default; a value that is no number or lies outside the key's range gives the default too),
// computes the derived memory limits and warns about two settings.
void LoadProgramOptions(const std::string& path = GetProgramOptionsPath());
// Writes every key that LoadProgramOptions reads, in its stored form; every other line of the
// file stays. False when the file could not be written (or exists but cannot be read, so it is
// left alone).
bool SaveProgramOptions(const std::string& path = GetProgramOptionsPath());
// Writes one key of the settings file (the language commands, the display-scaling answer).
bool WriteProgramOption(const std::string& key, const std::string& value, const std::string& path = GetProgramOptionsPath());
