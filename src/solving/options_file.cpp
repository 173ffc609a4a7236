#include "solving/options_file.h"

#include "board/text_utils.h"
#include "platform/ini_file.h"
#include "platform/system_info.h"
#include "platform/user_folders.h"
#include "platform/window_services.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <map>

namespace {

// A key's integer: none for a missing key; 0 for a value that is not a whole decimal integer
// with an optional sign; none for a number outside [min, max], what the member cannot hold or
// a share of more memory than the machine has.
std::optional<int64_t> ReadInteger(const CIniFile& file, const char* key, int64_t min, int64_t max)
{
    const std::optional<std::string> text = file.Get(PROGRAM_OPTIONS_SECTION, key);
    if (!text)
        return std::nullopt;
    const char* begin = text->data();
    const char* end = begin + text->size();
    if (begin != end && *begin == '+')
        ++begin;
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec == std::errc::result_out_of_range)
        return std::nullopt;
    if (begin == end || ec != std::errc() || ptr != end)
        return 0;
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

void Warn(const char* english, const char* polish)
{
    const int32_t language = g_ProgramOptions.LanguageId;
    const char* caption = language == 0 ? "Ostrzeżenie" : language == 2 ? "Увага" : "Warning";
    ShowMessageBox(language == 0 ? polish : english, caption, MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
}

} // namespace

std::string GetProgramOptionsPath()
{
    return GetUserDataFolder() + "/options.ini";
}

namespace {

// Every key of the settings file in the order of reading, with its member, its default and
// the values it may hold: the one list that the reader and the writer walk.
template <class TVisitor>
void VisitProgramOptionKeys(TProgramOptions& o, TVisitor&& v)
{
    v.Number("LanguageId", o.LanguageId, int32_t{1});
    v.Flag("QuickMode", o.QuickMode, true);
    v.Flag("WarningOnLichessDataRepetition", o.WarningOnLichessDataRepetition, false);
    // The file holds the levels minus 1: -1 switches them off.
    v.Number("SchedulerLevels", o.SchedulerLevels, int16_t{6}, std::numeric_limits<int16_t>::min(),
             std::numeric_limits<int16_t>::max(), 1);
    v.Flag("CheckTempRegCoherency", o.CheckTempRegCoherency, true);
    v.Flag("CustomScheduler", o.CustomScheduler, true);
    v.Number("ObserverLevels", o.ObserverLevels, int16_t{0});
    v.Number("LichessLevels", o.LichessLevels, int16_t{1});
    // Any value above 2 means what 2 means and is written so.
    v.Number("WarnAboutSecondInstanceOfProgram", o.WarnAboutSecondInstanceOfProgram, uint8_t{2}, 0, 255, 0, 2);
    v.Flag("PromptHeuristics", o.PromptHeuristics, false);
    // Shares of the physical memory: more than all of it is no setting.
    v.Number("MaxMemRatioForTempReg", o.MaxMemRatioForTempReg, uint8_t{20}, 0, 100);
    v.Flag("ClearRegisterOnStartSolving", o.ClearRegisterOnStartSolving, true);
    v.Number("MaxMemRatioForPrecalculatedData", o.MaxMemRatioForPrecalculatedData, uint8_t{20}, 0, 100);
    v.Flag("LetAnalyzeTheSameMoveInTwoThreads", o.LetAnalyzeTheSameMoveInTwoThreads, true);
    v.Flag("CommentCompatibilityMode", o.CommentCompatibilityMode, false);
    v.Flag("ShowMainVariant", o.ShowMainVariant, true);
    v.Flag("UseMainVariantAsSortIndications", o.UseMainVariantAsSortIndications, false);
    v.Flag("LogMoves", o.LogMoves, false);
    v.Flag("RegisterInfoLog", o.RegisterInfoLog, false);
    v.Flag("TryRelaxSpecialHeuristicsLog", o.TryRelaxSpecialHeuristicsLog, false);
    v.Number("MinimizeToTray", o.MinimizeToTray, uint8_t{2});
    v.Number("AskForGlobalRegisterRecompression", o.AskForGlobalRegisterRecompression, uint8_t{0});
    v.Number("UseDataPackedForRandomAccess", o.UseDataPackedForRandomAccess, uint8_t{2});
    v.Flag("GlobalRegisterForceDiskAccess", o.GlobalRegisterForceDiskAccess, true);
    v.Text("PrecalcPath", o.PrecalcPath, 254);
    v.Flag("AskIfSaveAfterDecompressAllToMem", o.AskIfSaveAfterDecompressAllToMem, false);
    v.Number("MultithreadingLevels", o.MultithreadingLevels, uint8_t{1});
    v.Flag("LogToFileTmpRegLoad", o.LogToFileTmpRegLoad, true);
    v.Flag("CustomizedVersion", o.CustomizedVersion, false);
    v.Flag("EnableManualEngineControl", o.EnableManualEngineControl, false);
    v.Flag("ScalingWarningDismissed", o.ScalingWarningDismissed, false);
}

// Fills the members from the file; a missing key or a number the member may not hold gives the
// default.
struct TOptionReader {
    const CIniFile& m_File;

    // fileOffset: what the member holds more than the file.
    template <class T>
    void Number(const char* key, T& member, T defaultValue, int64_t min = std::numeric_limits<T>::min(),
                int64_t max = std::numeric_limits<T>::max(), int64_t fileOffset = 0, int64_t = 0) const
    {
        const std::optional<int64_t> value = ReadInteger(m_File, key, min - fileOffset, max - fileOffset);
        member = value ? static_cast<T>(*value + fileOffset) : defaultValue;
    }
    void Flag(const char* key, bool& member, bool defaultValue) const
    {
        const std::optional<int64_t> value =
            ReadInteger(m_File, key, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        member = value ? *value != 0 : defaultValue;
    }
    void Text(const char* key, std::wstring& member, size_t maxLength) const
    {
        member = NarrowToWide(m_File.Get(PROGRAM_OPTIONS_SECTION, key).value_or(""));
        if (member.size() > maxLength)
            member.resize(maxLength);
    }
};

// The keys the options dialog saves, in the order written. The others are the user's to edit in
// the file (or are written by a command of their own), and a save leaves their lines alone.
constexpr const char* SAVED_KEYS[] = {
    "QuickMode", "SchedulerLevels", "CustomScheduler", "ObserverLevels", "LichessLevels",
    "WarnAboutSecondInstanceOfProgram", "PromptHeuristics", "MaxMemRatioForTempReg", "ClearRegisterOnStartSolving",
    "GlobalRegisterForceDiskAccess", "MaxMemRatioForPrecalculatedData", "CommentCompatibilityMode", "ShowMainVariant",
    "UseMainVariantAsSortIndications", "LogMoves", "LetAnalyzeTheSameMoveInTwoThreads", "RegisterInfoLog",
    "TryRelaxSpecialHeuristicsLog", "MinimizeToTray", "MultithreadingLevels", "EnableManualEngineControl",
};

// The stored form of every key, by key.
struct TOptionWriter {
    std::map<std::string, std::string>& m_Values;

    // writeMax: the largest value written; the larger ones mean the same.
    template <class T>
    void Number(const char* key, T& member, T, int64_t = 0, int64_t = 0, int64_t fileOffset = 0,
                int64_t writeMax = std::numeric_limits<int64_t>::max()) const
    {
        m_Values[key] = std::to_string(std::min<int64_t>(member, writeMax) - fileOffset);
    }
    void Flag(const char* key, bool& member, bool) const { m_Values[key] = std::string(1, member ? '1' : '0'); }
    void Text(const char* key, std::wstring& member, size_t) const { m_Values[key] = WideToNarrow(member); }
};

} // namespace

void LoadProgramOptions(const std::string& path)
{
    CIniFile file;
    file.Load(path); // missing or unreadable: every key takes its default
    TProgramOptions& o = g_ProgramOptions;
    // The language comes first in the list, so the warnings below speak it.
    VisitProgramOptionKeys(o, TOptionReader{file});
    if (o.AskForGlobalRegisterRecompression > o.UseDataPackedForRandomAccess) {
        Warn("Value of parameter AskForGlobalRegisterRecompression should not be greater than UseDataPackedForRandomAccess.",
             "Wartość parametru AskForGlobalRegisterRecompression nie powinna być większa niż UseDataPackedForRandomAccess.");
        o.AskForGlobalRegisterRecompression = o.UseDataPackedForRandomAccess;
    }
    if (o.LogMoves)
        Warn("Program has been opened with the option to write log of full analysis - this option is not recommended "
             "(it makes solving last much longer and produces large log files)",
             "Program został otwarty z opcją zapisu pełnego logu analizy - ta opcja nie jest zalecana "
             "(rozwiązywanie trwa znacznie dłużej i powstają duże pliki logów)");

    ComputeDerivedProgramOptions(o, GetMemoryStatus().m_nTotalPhysical);
}

bool SaveProgramOptions(const std::string& path)
{
    CIniFile file;
    // A file that exists but cannot be read is left alone: rewriting it would lose its keys.
    if (file.Load(path) == CIniFile::ELoadResult::Unreadable)
        return false;
    std::map<std::string, std::string> values;
    VisitProgramOptionKeys(g_ProgramOptions, TOptionWriter{values});
    for (const char* key : SAVED_KEYS)
        file.Set(PROGRAM_OPTIONS_SECTION, key, values.at(key));
    return file.Save(path);
}

int64_t ReadProgramOptionNumber(const std::string& key, int64_t defaultValue, int64_t min, int64_t max,
                                const std::string& path)
{
    CIniFile file;
    file.Load(path);
    return ReadInteger(file, key.c_str(), min, max).value_or(defaultValue);
}

bool WriteProgramOption(const std::string& key, const std::string& value, const std::string& path)
{
    CIniFile file;
    if (file.Load(path) == CIniFile::ELoadResult::Unreadable)
        return false;
    file.Set(PROGRAM_OPTIONS_SECTION, key, value);
    return file.Save(path);
}
