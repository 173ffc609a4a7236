// The program's settings, one member per key of "options.ini" (section "chess"), with their
// defaults. The shell loads and saves them; the engine only reads the members.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct TProgramOptions {
    int32_t LanguageId = 1; // 0 Polish, 1 English, 2 Ukrainian, any other value English
    bool QuickMode = true;
    bool WarningOnLichessDataRepetition = false;
    int16_t SchedulerLevels = 6; // the file holds this value minus 1
    bool CheckTempRegCoherency = true;
    bool CustomScheduler = true;
    int16_t ObserverLevels = 0;
    int16_t LichessLevels = 1;
    uint8_t WarnAboutSecondInstanceOfProgram = 2;
    bool PromptHeuristics = false;
    uint8_t MaxMemRatioForTempReg = 20;
    bool ClearRegisterOnStartSolving = true;
    uint8_t MaxMemRatioForPrecalculatedData = 20;
    bool LetAnalyzeTheSameMoveInTwoThreads = true;
    bool CommentCompatibilityMode = false;
    bool ShowMainVariant = true;
    bool UseMainVariantAsSortIndications = false;
    bool LogMoves = false;
    bool RegisterInfoLog = false;
    bool TryRelaxSpecialHeuristicsLog = false;
    uint8_t MinimizeToTray = 2;
    uint8_t AskForGlobalRegisterRecompression = 0;
    uint8_t UseDataPackedForRandomAccess = 2;
    bool GlobalRegisterForceDiskAccess = true;
    std::wstring PrecalcPath;
    bool AskIfSaveAfterDecompressAllToMem = false;
    uint8_t MultithreadingLevels = 1;
    bool LogToFileTmpRegLoad = true;
    bool CustomizedVersion = false;
    bool EnableManualEngineControl = false;
    bool ScalingWarningDismissed = false;

    // Derived from the ratios and the physical memory when the settings are loaded.
    uint32_t TempRegisterLimitMB = 0;
    // The cap of the scheduler-level workers running at a time: 20 % of the physical memory in
    // MB (a worker clones a whole position stack). Read by running searches: loaded and stored
    // through std::atomic_ref.
    uint32_t SchedulerWorkerLimit = 0;
    uint64_t PrecalculatedDataQuota = 0;

    bool operator==(const TProgramOptions&) const = default;
};

extern TProgramOptions g_ProgramOptions;

// The derived limits from the ratios and the physical memory in bytes.
void ComputeDerivedProgramOptions(TProgramOptions& options, uint64_t physicalMemory);

// The threads per level and the multithreading levels of a solve that neither the user nor the
// problem gives them, for the machine's physical cores and logical processors; the levels
// setting stands where the rule keeps it. The window takes it at start, solve_file for a run
// without --threads.
struct TThreadLayout {
    unsigned m_nThreadsPerLevel = 1;
    uint8_t m_nLevels = 1;
};
TThreadLayout DefaultThreadLayout(unsigned physicalCores, unsigned logicalProcessors, uint8_t levelsSetting, bool bAllSolutions);
