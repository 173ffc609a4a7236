// Reading and writing of the settings file "options.ini": the front end's side of the settings.
#pragma once

#include "platform/program_options.h"

#include <cstdint>
#include <string>

inline constexpr const char* PROGRAM_OPTIONS_SECTION = "chess";

// The settings file "options.ini" in the user's folder of the program.
std::string GetProgramOptionsPath();

// Reads every key of the settings file into g_ProgramOptions (a missing file or key gives the
// default; a value that is no number or lies outside the key's range gives the default too),
// computes the derived memory limits and warns about two settings.
void LoadProgramOptions(const std::string& path = GetProgramOptionsPath());
// Writes the keys the options dialog saves, in their stored forms; every other line of the
// file stays (the keys the user sets in the file alone, the language, the scaling answer). False when the file could not be written (or exists but cannot be read, so it is
// left alone).
bool SaveProgramOptions(const std::string& path = GetProgramOptionsPath());
// One number read straight from the settings file, before the settings are loaded (the
// single-instance note at start); the default when the key is missing or not in [min, max].
int64_t ReadProgramOptionNumber(const std::string& key, int64_t defaultValue, int64_t min, int64_t max,
                                const std::string& path = GetProgramOptionsPath());
// Writes one key of the settings file (the language commands, the display-scaling answer).
bool WriteProgramOption(const std::string& key, const std::string& value, const std::string& path = GetProgramOptionsPath());
