/*
 * Moves the program's options between an INI file and g_ProgramOptions. Loading passes the numbers
 * and flags through checked readers, so a missing, malformed or out-of-range entry falls back to
 * its default, and ends by turning the memory shares into limits for this machine. Both writing
 * routines load the file first and change keys in that copy, so keys they do not set are carried
 * over. The language is read before anything else because the warnings raised while loading depend
 * on it.
 */
#include "solving/program_options.h"

#include "board/text_utils.h"
#include "platform/ini_file.h"
#include "platform/system_info.h"
#include "platform/window_services.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

TProgramOptions g_ProgramOptions;

namespace {

// A whole decimal integer with an optional sign inside [min, max]; anything else is no value.
std::optional<int64_t> ReadInteger(const CIniFile& file, const char* key, int64_t min, int64_t max)
{
    // The string is kept in a local because begin and end below point into it.
    const std::optional<std::string> text = file.Get(PROGRAM_OPTIONS_SECTION, key);
    if (!text || text->empty())
        return std::nullopt;
    const char* begin = text->data();
    const char* end = begin + text->size();
    // std::from_chars accepts a minus sign but no plus, so a leading plus is stepped over here. A
    // lone "+" then leaves no digits and fails as an invalid number.
    if (*begin == '+')
        ++begin;
    int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // Requiring ptr to reach the end rejects trailing text: "12abc" parses as 12 but stops at 'a',
    // so it is no value. Numbers too large for 64 bits are caught through ec, and blanks are not
    // skipped either.
    if (ec != std::errc() || ptr != end || value < min || value > max)
        return std::nullopt;
    return value;
}

// The limits default to the full range of T, so the cast below cannot change the number. For an
// int16_t option 40000 is above 32767 and yields the default, not a wrapped negative value.
// Callers pass narrower limits where fewer values make sense.
template <class T>
void ReadNumber(const CIniFile& file, const char* key, T& member, T defaultValue, int64_t min = std::numeric_limits<T>::min(),
                int64_t max = std::numeric_limits<T>::max())
{
    const std::optional<int64_t> value = ReadInteger(file, key, min, max);
    member = value ? static_cast<T>(*value) : defaultValue;
}

// Any nonzero integer in the 32-bit range counts as true, so "2" and "-1" both switch an option
// on. Words such as "true" are not integers and give the default.
void ReadBool(const CIniFile& file, const char* key, bool& member, bool defaultValue)
{
    const std::optional<int64_t> value =
        ReadInteger(file, key, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    member = value ? *value != 0 : defaultValue;
}

// Takes the language from g_ProgramOptions, so it may be called only after LanguageId has been
// loaded. Language 0 gets the Polish text; the others get the English one, with a Ukrainian
// caption for 2.
void Warn(const char* english, const char* polish)
{
    const int32_t language = g_ProgramOptions.LanguageId;
    const char* caption = language == 0 ? "Ostrzeżenie" : language == 2 ? "Увага" : "Warning";
    ShowMessageBox(language == 0 ? polish : english, caption, MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
}

// Writes flags in the form ReadBool parses, so a saved flag reads back unchanged.
const char* BoolText(bool value)
{
    return value ? "1" : "0";
}

} // namespace

// Needs both memory ratios set beforehand. The first two limits are in megabytes and the quota is
// in bytes. With 16 GiB and ratios of 20, megabytes is 16384, both limits become 16384 * 20 / 100
// = 3276, and the quota is 3435973836 bytes.
void ComputeDerivedProgramOptions(TProgramOptions& options, uint64_t physicalMemory)
{
    const uint64_t megabytes = physicalMemory >> 20;
    // Multiplying before dividing keeps the precision: 20 / 100 in integers would be 0. The
    // product is 64-bit because megabytes is.
    options.TempRegisterLimitMB = static_cast<uint32_t>(megabytes * options.MaxMemRatioForTempReg / 100);
    options.SchedulerWorkerLimit = static_cast<uint32_t>(megabytes * 20 / 100);
    options.PrecalculatedDataQuota = options.MaxMemRatioForPrecalculatedData * physicalMemory / 100;
}

// Overwrites the options in place and may show message boxes on the way. The order of the reads
// matters where a check compares two options or a warning needs the language.
void LoadProgramOptions(const std::string& path)
{
    CIniFile file;
    file.Load(path); // missing or unreadable: every key takes its default
    TProgramOptions& o = g_ProgramOptions;

    ReadNumber(file, "LanguageId", o.LanguageId, int32_t{1});
    ReadBool(file, "QuickMode", o.QuickMode, true);
    ReadBool(file, "WarningOnLichessDataRepetition", o.WarningOnLichessDataRepetition, false);
    // The file holds the levels minus 1: -1 switches them off.
    int16_t schedulerLevels = 5;
    // The upper limit is one below the type's maximum so that adding 1 afterwards still fits:
    // 32766 becomes 32767. The default 5 gives 6 levels, and -1 gives 0.
    ReadNumber(file, "SchedulerLevels", schedulerLevels, int16_t{5}, -1, std::numeric_limits<int16_t>::max() - 1);
    o.SchedulerLevels = static_cast<int16_t>(schedulerLevels + 1);
    ReadBool(file, "CheckTempRegCoherency", o.CheckTempRegCoherency, true);
    ReadBool(file, "CustomScheduler", o.CustomScheduler, true);
    ReadNumber(file, "ObserverLevels", o.ObserverLevels, int16_t{0});
    ReadNumber(file, "LichessLevels", o.LichessLevels, int16_t{1});
    ReadNumber(file, "WarnAboutSecondInstanceOfProgram", o.WarnAboutSecondInstanceOfProgram, uint8_t{2});
    ReadBool(file, "PromptHeuristics", o.PromptHeuristics, false);
    // Shares of the physical memory: more than all of it is no setting.
    ReadNumber(file, "MaxMemRatioForTempReg", o.MaxMemRatioForTempReg, uint8_t{20}, 0, 100);
    ReadBool(file, "ClearRegisterOnStartSolving", o.ClearRegisterOnStartSolving, true);
    ReadNumber(file, "MaxMemRatioForPrecalculatedData", o.MaxMemRatioForPrecalculatedData, uint8_t{20}, 0, 100);
    ReadBool(file, "LetAnalyzeTheSameMoveInTwoThreads", o.LetAnalyzeTheSameMoveInTwoThreads, true);
    ReadBool(file, "CommentCompatibilityMode", o.CommentCompatibilityMode, false);
    ReadBool(file, "ShowMainVariant", o.ShowMainVariant, true);
    ReadBool(file, "UseMainVariantAsSortIndications", o.UseMainVariantAsSortIndications, false);
    ReadBool(file, "LogMoves", o.LogMoves, false);
    ReadBool(file, "RegisterInfoLog", o.RegisterInfoLog, false);
    ReadBool(file, "TryRelaxSpecialHeuristicsLog", o.TryRelaxSpecialHeuristicsLog, false);
    ReadNumber(file, "MinimizeToTray", o.MinimizeToTray, uint8_t{2});
    ReadNumber(file, "AskForGlobalRegisterRecompression", o.AskForGlobalRegisterRecompression, uint8_t{0});
    ReadNumber(file, "UseDataPackedForRandomAccess", o.UseDataPackedForRandomAccess, uint8_t{2});
    ReadBool(file, "GlobalRegisterForceDiskAccess", o.GlobalRegisterForceDiskAccess, true);
    {
        // A missing key becomes an empty path. The cut to 254 is made after the conversion, so it
        // counts wide characters, not bytes of the file.
        std::wstring precalcPath = NarrowToWide(file.Get(PROGRAM_OPTIONS_SECTION, "PrecalcPath").value_or(""));
        if (precalcPath.size() > 254)
            precalcPath.resize(254);
        o.PrecalcPath = precalcPath;
    }
    // Both values must have been read by now. A recompression setting of 2 with a packing setting
    // of 1 brings up the warning and is lowered to 1, so the rest of the program can rely on the
    // first never exceeding the second.
    if (o.AskForGlobalRegisterRecompression > o.UseDataPackedForRandomAccess) {
        Warn("Value of parameter AskForGlobalRegisterRecompression should not be greater than UseDataPackedForRandomAccess.",
             "Wartość parametru AskForGlobalRegisterRecompression nie powinna być większa niż UseDataPackedForRandomAccess.");
        o.AskForGlobalRegisterRecompression = o.UseDataPackedForRandomAccess;
    }
    ReadBool(file, "AskIfSaveAfterDecompressAllToMem", o.AskIfSaveAfterDecompressAllToMem, false);
    // Only warns: the option stays on as the file asks.
    if (o.LogMoves)
        Warn("Program has been opened with the option to write log of full analysis - this option is not recommended "
             "(it makes solving last much longer and produces large log files)",
             "Program został otwarty z opcją zapisu pełnego logu analizy - ta opcja nie jest zalecana "
             "(rozwiązywanie trwa znacznie dłużej i powstają duże pliki logów)");
    ReadNumber(file, "MultithreadingLevels", o.MultithreadingLevels, uint8_t{1});
    ReadBool(file, "LogToFileTmpRegLoad", o.LogToFileTmpRegLoad, true);
    ReadBool(file, "CustomizedVersion", o.CustomizedVersion, false);
    ReadBool(file, "EnableManualEngineControl", o.EnableManualEngineControl, false);
    ReadBool(file, "ScalingWarningDismissed", o.ScalingWarningDismissed, false);

    // Comes after the reads because it uses the two memory ratios. The derived limits are
    // recomputed from the installed memory at each load and are not saved.
    ComputeDerivedProgramOptions(o, GetMemoryStatus().m_nTotalPhysical);
}

// Returns false without writing when the file is unreadable, otherwise the result of the save.
// Levels go out minus 1 to match the loader, so 6 in memory is written as 5, and the
// second-instance setting is capped at 2.
bool SaveProgramOptions(const std::string& path)
{
    CIniFile file;
    // A file that exists but cannot be read is left alone: rewriting it would lose its keys.
    if (file.Load(path) == CIniFile::ELoadResult::Unreadable)
        return false;
    const TProgramOptions& o = g_ProgramOptions;
    // Changes only the loaded copy; the disk is not touched until Save. LanguageId and PrecalcPath
    // are among the keys not set here, so their entries stay as loaded.
    const auto set = [&file](const char* key, const std::string& value) { file.Set(PROGRAM_OPTIONS_SECTION, key, value); };
    set("QuickMode", BoolText(o.QuickMode));
    set("SchedulerLevels", std::to_string(o.SchedulerLevels - 1));
    set("CustomScheduler", BoolText(o.CustomScheduler));
    set("ObserverLevels", std::to_string(o.ObserverLevels));
    set("LichessLevels", std::to_string(o.LichessLevels));
    set("WarnAboutSecondInstanceOfProgram", std::to_string(std::min<int>(o.WarnAboutSecondInstanceOfProgram, 2)));
    set("PromptHeuristics", BoolText(o.PromptHeuristics));
    set("MaxMemRatioForTempReg", std::to_string(o.MaxMemRatioForTempReg));
    set("ClearRegisterOnStartSolving", BoolText(o.ClearRegisterOnStartSolving));
    set("GlobalRegisterForceDiskAccess", BoolText(o.GlobalRegisterForceDiskAccess));
    set("MaxMemRatioForPrecalculatedData", std::to_string(o.MaxMemRatioForPrecalculatedData));
    set("CommentCompatibilityMode", BoolText(o.CommentCompatibilityMode));
    set("ShowMainVariant", BoolText(o.ShowMainVariant));
    set("UseMainVariantAsSortIndications", BoolText(o.UseMainVariantAsSortIndications));
    set("LogMoves", BoolText(o.LogMoves));
    set("LetAnalyzeTheSameMoveInTwoThreads", BoolText(o.LetAnalyzeTheSameMoveInTwoThreads));
    set("RegisterInfoLog", BoolText(o.RegisterInfoLog));
    set("TryRelaxSpecialHeuristicsLog", BoolText(o.TryRelaxSpecialHeuristicsLog));
    set("MinimizeToTray", std::to_string(o.MinimizeToTray));
    set("MultithreadingLevels", std::to_string(o.MultithreadingLevels));
    set("EnableManualEngineControl", BoolText(o.EnableManualEngineControl));
    return file.Save(path);
}

// Changes one key in the file and leaves g_ProgramOptions as it is, so a caller that wants the
// value in force now must set the member too. The value is not checked here; a bad one is replaced
// by the default at the next load.
bool WriteProgramOption(const std::string& key, const std::string& value, const std::string& path)
{
    CIniFile file;
    if (file.Load(path) == CIniFile::ELoadResult::Unreadable)
        return false;
    file.Set(PROGRAM_OPTIONS_SECTION, key, value);
    return file.Save(path);
}
