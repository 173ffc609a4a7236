// The settings file: defaults, the normalisation of values read, the values written back, and
// that a rewrite keeps every line it does not own.
#include "platform/system_info.h"
#include "platform/user_folders.h"
#include "platform/window_services.h"
#include "solving/options_file.h"
#include "solving/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Texts of the message boxes raised since the last clear, oldest first. It stands outside the
// fixture because RecordBox is a free function and has no fixture object to write to.
std::vector<std::string> g_vBoxes;

// Stands in for the real message box: it keeps the text, ignores the other two arguments and
// answers OK at once, so no test waits for a user.
int RecordBox(const std::string& text, const std::string&, unsigned)
{
    g_vBoxes.push_back(text);
    return MESSAGE_BOX_ANSWER_OK;
}

// The settings and the message box handler are global to the process. The fixture saves both
// before each test and puts them back after it, so a test may change g_ProgramOptions freely.
class ProgramOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_vBoxes.clear();
        // The call hands back the handler it replaces; TearDown needs it to undo the change.
        m_pPrevious = SetMessageBoxHandler(RecordBox);
        m_Saved = g_ProgramOptions;
    }
    void TearDown() override
    {
        SetMessageBoxHandler(m_pPrevious);
        g_ProgramOptions = m_Saved;
    }
    // Replaces options.ini in the test's own folder with the content and loads it into
    // g_ProgramOptions. The path is returned so that a test can save over the same file.
    std::string Load(const std::string& content)
    {
        const std::string path = m_Dir.File("options.ini");
        WriteTextFile(path, content);
        LoadProgramOptions(path);
        return path;
    }
    // The value of key=... in the file text, or "absent".
    static std::string ValueIn(const std::string& text, const std::string& key)
    {
        // The newline in front keeps a short key such as X from matching the end of a longer one.
        // So a key on the very first line is not found, and the section a key stands in is not
        // looked at.
        const size_t at = text.find("\n" + key + "=");
        if (at == std::string::npos)
            return "absent";
        // The 2 counts the newline before the key and the equals sign after it: for "\nX=10\n" the
        // value starts 3 characters after the match, and "10" is returned. On a last line without
        // a newline the length becomes huge and substr takes the rest of the text.
        const size_t start = at + key.size() + 2;
        return text.substr(start, text.find('\n', start) - start);
    }

    TTempDir m_Dir;
    TMessageBoxHandler m_pPrevious = nullptr;
    TProgramOptions m_Saved;
};

} // namespace

TEST_F(ProgramOptions, MissingFileGivesTheDefaults)
{
    // Three settings are moved off their defaults first; otherwise a load that did nothing could
    // pass the checks on them.
    g_ProgramOptions.LanguageId = 0;
    g_ProgramOptions.QuickMode = false;
    g_ProgramOptions.SchedulerLevels = 0;
    LoadProgramOptions(m_Dir.File("options.ini"));
    const TProgramOptions& o = g_ProgramOptions;
    EXPECT_EQ(o.LanguageId, 1);
    EXPECT_TRUE(o.QuickMode);
    EXPECT_EQ(o.SchedulerLevels, 6);
    EXPECT_EQ(o.LichessLevels, 1);
    EXPECT_EQ(o.WarnAboutSecondInstanceOfProgram, 2);
    EXPECT_EQ(o.MaxMemRatioForTempReg, 20);
    EXPECT_EQ(o.MaxMemRatioForPrecalculatedData, 20);
    EXPECT_EQ(o.MultithreadingLevels, 1);
    EXPECT_TRUE(o.ClearRegisterOnStartSolving);
    EXPECT_TRUE(g_vBoxes.empty());
    // The limits come from the 20 percent ratios and the memory of the machine running the test.
    // The first is in whole megabytes: 16384 MB gives 3276. The second stays in bytes.
    const uint64_t memory = GetMemoryStatus().m_nTotalPhysical;
    EXPECT_EQ(o.TempRegisterLimitMB, static_cast<uint32_t>((memory >> 20) * 20 / 100));
    EXPECT_EQ(o.PrecalculatedDataQuota, 20 * memory / 100);
}

TEST_F(ProgramOptions, ValuesAreReadAsTheyStandAndTextsReadAsZero)
{
    // One settings line and the five values expected after loading it. A column the line does not
    // touch holds the default: 6, 20, 1, true, 1.
    struct Case {
        const char* line;
        int16_t schedulerLevels;
        uint8_t tempRatio;
        int16_t lichess;
        bool quickMode;
        int32_t language;
    };
    // Two kinds of bad value part here: a text that is not wholly a number counts as 0 ("12x"
    // gives 0, not 12), while a number out of range gives the default. Blanks around a number and
    // a leading plus are accepted.
    const Case cases[] = {
        {"SchedulerLevels=0", 1, 20, 1, true, 1},
        {"SchedulerLevels=-1", 0, 20, 1, true, 1},
        {"SchedulerLevels=-2", -1, 20, 1, true, 1},   // stored as read, plus 1
        {"SchedulerLevels=abc", 1, 20, 1, true, 1},   // no number: 0, stored plus 1
        {"SchedulerLevels= 3 ", 4, 20, 1, true, 1},
        {"SchedulerLevels=99999", 6, 20, 1, true, 1}, // more than the member holds: the default
        {"MaxMemRatioForTempReg=150", 6, 20, 1, true, 1}, // more than all memory: the default
        {"MaxMemRatioForTempReg=35", 6, 35, 1, true, 1},
        {"MaxMemRatioForTempReg=12x", 6, 0, 1, true, 1},
        {"LichessLevels=-1", 6, 20, -1, true, 1},
        {"LichessLevels=99999", 6, 20, 1, true, 1},
        {"QuickMode=0", 6, 20, 1, false, 1},
        {"QuickMode=7", 6, 20, 1, true, 1},
        {"QuickMode=abc", 6, 20, 1, false, 1},
        {"QuickMode=", 6, 20, 1, false, 1},
        {"LanguageId=English", 6, 20, 1, true, 0},
        {"LanguageId=+2", 6, 20, 1, true, 2},
    };
    // Nothing is reset between the rows, so each load must itself bring back the defaults: the -1
    // left by "SchedulerLevels=-2" has to be 6 again in the MaxMemRatioForTempReg rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Load(std::string("[chess]\nMultithreadingLevels=3\n") + c.line + "\n");
        EXPECT_EQ(g_ProgramOptions.SchedulerLevels, c.schedulerLevels);
        EXPECT_EQ(g_ProgramOptions.MaxMemRatioForTempReg, c.tempRatio);
        EXPECT_EQ(g_ProgramOptions.LichessLevels, c.lichess);
        EXPECT_EQ(g_ProgramOptions.QuickMode, c.quickMode);
        EXPECT_EQ(g_ProgramOptions.LanguageId, c.language);
        EXPECT_EQ(g_ProgramOptions.MultithreadingLevels, 3); // the other settings are read as usual
    }
}

// The settings are the keys of the list and nothing else: a key of another build is left in the
// file and changes nothing in memory.
TEST_F(ProgramOptions, KeysOutsideTheListChangeNothing)
{
    Load("[chess]\nLichessHost=example.org:8443\nSomeFutureKey=3\n");
    TProgramOptions expected;
    // The whole structures are compared, so the expected one also needs the values worked out from
    // this machine's memory.
    ComputeDerivedProgramOptions(expected, GetMemoryStatus().m_nTotalPhysical);
    EXPECT_EQ(g_ProgramOptions, expected);
}

TEST_F(ProgramOptions, KeysOutsideTheSectionAreNotRead)
{
    // Section and key names match in any letter case, and blanks around the equals sign and a
    // carriage return are dropped. The 0 under [other] comes first but does not count.
    Load("[other]\nLanguageId=0\n[Chess]\r\nlanguageid = 2\r\n");
    EXPECT_EQ(g_ProgramOptions.LanguageId, 2);
    // Without a [chess] section the default 1 comes back, not the 2 of the load before.
    Load("[other]\nLanguageId=0\n");
    EXPECT_EQ(g_ProgramOptions.LanguageId, 1);
}

TEST_F(ProgramOptions, TheTwoWarnings)
{
    // 3 is greater than 1, so the load shows one box and lowers the first setting to 1.
    Load("[chess]\nAskForGlobalRegisterRecompression=3\nUseDataPackedForRandomAccess=1\n");
    ASSERT_EQ(g_vBoxes.size(), 1u);
    EXPECT_EQ(g_vBoxes[0],
              "Value of parameter AskForGlobalRegisterRecompression should not be greater than UseDataPackedForRandomAccess.");
    EXPECT_EQ(g_ProgramOptions.AskForGlobalRegisterRecompression, 1);
    g_vBoxes.clear();
    Load("[chess]\nLogMoves=1\n");
    ASSERT_EQ(g_vBoxes.size(), 1u);
    // A search by rfind from position 0 can match only at the start, so this checks how the
    // message begins and leaves its remainder open.
    EXPECT_EQ(g_vBoxes[0].rfind("Program has been opened with the option to write log of full analysis", 0), 0u);
}

TEST_F(ProgramOptions, SaveWritesTheStoredFormsAndKeepsEverythingElse)
{
    const std::string path = Load("; my settings\n[chess]\nSchedulerLevels=0\nWarnAboutSecondInstanceOfProgram=5\n"
                                  "LichessLevels=-1\nPrecalcPath=/data/precalc\nSomeFutureKey=abc\n\n[window]\nX=10\n");
    EXPECT_EQ(g_ProgramOptions.SchedulerLevels, 1);
    g_ProgramOptions.MultithreadingLevels = 3;
    ASSERT_TRUE(SaveProgramOptions(path));
    const std::string text = ReadTextFile(path);
    // The file holds one less than memory: 0 was read as 1 and goes back as 0.
    EXPECT_EQ(ValueIn(text, "SchedulerLevels"), "0");
    // The save writes this key itself, so the 5 in the file is replaced by the value in use, 2.
    EXPECT_EQ(ValueIn(text, "WarnAboutSecondInstanceOfProgram"), "2");
    EXPECT_EQ(ValueIn(text, "LichessLevels"), "-1");
    EXPECT_EQ(ValueIn(text, "QuickMode"), "1");
    EXPECT_EQ(ValueIn(text, "MultithreadingLevels"), "3");
    EXPECT_EQ(ValueIn(text, "SomeFutureKey"), "abc");
    EXPECT_EQ(ValueIn(text, "PrecalcPath"), "/data/precalc");
    EXPECT_EQ(ValueIn(text, "X"), "10");
    EXPECT_EQ(ValueIn(text, "LanguageId"), "absent"); // the language commands write it
    EXPECT_EQ(text.rfind("; my settings\n[chess]\n", 0), 0u);
    // Keys the file lacked must go in before the next section header; after it they would belong
    // to [window] and the next load would not read them.
    EXPECT_LT(text.find("MultithreadingLevels="), text.find("[window]"));
    EXPECT_EQ(text.find('\r'), std::string::npos);

    // Read back: the same settings.
    g_ProgramOptions = TProgramOptions{};
    LoadProgramOptions(path);
    EXPECT_EQ(g_ProgramOptions.SchedulerLevels, 1);
    EXPECT_EQ(g_ProgramOptions.MultithreadingLevels, 3);
    EXPECT_EQ(g_ProgramOptions.LichessLevels, -1);
    // The save does not write this key; the path comes back because its line was left in the file.
    EXPECT_EQ(g_ProgramOptions.PrecalcPath, L"/data/precalc");
}

TEST_F(ProgramOptions, EveryKeySurvivesASaveAndALoad)
{
    // Every setting away from its default (and within what its key may hold).
    TProgramOptions& o = g_ProgramOptions;
    o.LanguageId = 2;
    o.QuickMode = false;
    o.WarningOnLichessDataRepetition = true;
    o.SchedulerLevels = 0; // "off", stored as -1
    o.CheckTempRegCoherency = false;
    o.CustomScheduler = false;
    o.ObserverLevels = -3;
    o.LichessLevels = -1;
    o.WarnAboutSecondInstanceOfProgram = 1;
    o.PromptHeuristics = true;
    o.MaxMemRatioForTempReg = 35;
    o.ClearRegisterOnStartSolving = false;
    o.MaxMemRatioForPrecalculatedData = 0;
    o.LetAnalyzeTheSameMoveInTwoThreads = false;
    o.CommentCompatibilityMode = true;
    o.ShowMainVariant = false;
    o.UseMainVariantAsSortIndications = true;
    o.LogMoves = true;
    o.RegisterInfoLog = true;
    o.TryRelaxSpecialHeuristicsLog = true;
    o.MinimizeToTray = 1;
    o.AskForGlobalRegisterRecompression = 1;
    o.UseDataPackedForRandomAccess = 3;
    o.GlobalRegisterForceDiskAccess = false;
    o.PrecalcPath = L"/data/tablice końcówek";
    o.AskIfSaveAfterDecompressAllToMem = true;
    o.MultithreadingLevels = 3;
    o.LogToFileTmpRegLoad = false;
    o.CustomizedVersion = true;
    o.EnableManualEngineControl = true;
    o.ScalingWarningDismissed = true;
    // The ratios were changed above, so the values that depend on them are worked out again; the
    // load does the same, and the comparison at the end includes them.
    ComputeDerivedProgramOptions(o, GetMemoryStatus().m_nTotalPhysical);
    TProgramOptions expected = o;
    EXPECT_NE(expected, TProgramOptions{});
    // Set in the file by hand or by a command of their own: a save does not write them.
    const TProgramOptions defaults;
    // The save starts without a file, so the keys it does not write are missing from the new one
    // and the load gives their defaults.
    expected.LanguageId = defaults.LanguageId;
    expected.WarningOnLichessDataRepetition = defaults.WarningOnLichessDataRepetition;
    expected.CheckTempRegCoherency = defaults.CheckTempRegCoherency;
    expected.AskForGlobalRegisterRecompression = defaults.AskForGlobalRegisterRecompression;
    expected.UseDataPackedForRandomAccess = defaults.UseDataPackedForRandomAccess;
    expected.PrecalcPath = defaults.PrecalcPath;
    expected.AskIfSaveAfterDecompressAllToMem = defaults.AskIfSaveAfterDecompressAllToMem;
    expected.LogToFileTmpRegLoad = defaults.LogToFileTmpRegLoad;
    expected.CustomizedVersion = defaults.CustomizedVersion;
    expected.ScalingWarningDismissed = defaults.ScalingWarningDismissed;

    // Written to and read from the settings file in the user's folder.
    std::filesystem::remove(GetProgramOptionsPath());
    // An old file must be gone by now: the save would keep its lines for keys it does not own, and
    // the load would read them.
    ASSERT_TRUE(SaveProgramOptions());
    EXPECT_TRUE(std::filesystem::exists(GetUserDataFolder() + "/options.ini"));
    // o refers to g_ProgramOptions, so this wipes the live settings and what is compared below
    // must come from the file.
    o = TProgramOptions{};
    LoadProgramOptions();
    EXPECT_EQ(g_ProgramOptions, expected);
    std::filesystem::remove(GetProgramOptionsPath());
}

TEST_F(ProgramOptions, SaveLeavesTheKeysItDoesNotOwnAsTheFileHasThem)
{
    // Corrected in memory at load, but the file keeps what the user wrote.
    const std::string longPath = "/data/" + std::string(300, 'p');
    // The path has 306 characters, more than the 254 kept in memory, so a save that wrote it back
    // would shorten the user's line.
    const std::string path = Load("[chess]\nLanguageId=0\nAskForGlobalRegisterRecompression=3\nUseDataPackedForRandomAccess=1\n"
                                  "CustomizedVersion=7\nPrecalcPath=" + longPath + "\nLichessHost=not a host\nQuickMode=1\n");
    EXPECT_EQ(g_ProgramOptions.AskForGlobalRegisterRecompression, 1);
    EXPECT_EQ(g_ProgramOptions.PrecalcPath.size(), 254u);
    // Both settings change in memory, but only QuickMode is the save's to write: it becomes 0 in
    // the file, while LanguageId stays at the 0 already there.
    g_ProgramOptions.QuickMode = false;
    g_ProgramOptions.LanguageId = 2;
    ASSERT_TRUE(SaveProgramOptions(path));
    const std::string text = ReadTextFile(path);
    EXPECT_EQ(ValueIn(text, "QuickMode"), "0");
    EXPECT_EQ(ValueIn(text, "LanguageId"), "0");
    EXPECT_EQ(ValueIn(text, "AskForGlobalRegisterRecompression"), "3");
    EXPECT_EQ(ValueIn(text, "UseDataPackedForRandomAccess"), "1");
    EXPECT_EQ(ValueIn(text, "CustomizedVersion"), "7");
    EXPECT_EQ(ValueIn(text, "PrecalcPath"), longPath);
    EXPECT_EQ(ValueIn(text, "LichessHost"), "not a host");
    // Keys that the save does not own and the file does not have are not added either.
    for (const char* key : {"WarningOnLichessDataRepetition", "CheckTempRegCoherency", "AskIfSaveAfterDecompressAllToMem",
                            "LogToFileTmpRegLoad", "ScalingWarningDismissed"})
        EXPECT_EQ(ValueIn(text, key), "absent") << key;
}

TEST_F(ProgramOptions, SaveCreatesAMissingFileAndLeavesNoTemporaryFiles)
{
    const std::string path = m_Dir.File("options.ini");
    LoadProgramOptions(path);
    ASSERT_TRUE(SaveProgramOptions(path));
    // Writes a single key, here one that SaveProgramOptions leaves out, into the file just
    // created.
    ASSERT_TRUE(WriteProgramOption("LanguageId", "2", path));
    const std::string text = ReadTextFile(path);
    // Checks the order of the first keys as well as their values; the default SchedulerLevels of 6
    // is stored as 5.
    EXPECT_EQ(text.rfind("[chess]\nQuickMode=1\nSchedulerLevels=5\nCustomScheduler=1\nObserverLevels=0\nLichessLevels=1\n", 0), 0u);
    EXPECT_EQ(ValueIn(text, "LanguageId"), "2");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_Dir.Path()))
        ++files;
    // A temporary file left by either write would make this 2.
    EXPECT_EQ(files, 1);
}

TEST_F(ProgramOptions, AFileThatCannotBeReadIsNotOverwritten)
{
    // A directory in place of the file: nothing is written over it.
    const std::string path = m_Dir.File("options.ini");
    // The path now exists but cannot be read as a file, unlike a missing file, which a save
    // creates.
    std::filesystem::create_directory(path);
    LoadProgramOptions(path);
    EXPECT_EQ(g_ProgramOptions.SchedulerLevels, 6);
    // The load fell back to the defaults, yet the save must report failure instead of putting them
    // in place of something it could not read.
    EXPECT_FALSE(SaveProgramOptions(path));
    EXPECT_TRUE(std::filesystem::is_directory(path));
}
