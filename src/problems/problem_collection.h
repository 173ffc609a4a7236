// The problems of the open problem file, keyed by number, with the file's path and the watch
// that notices when another program changes the file.
#pragma once

#include "platform/critical_section.h"
#include "platform/file_watch.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TChessProblem;

using TProblemMap = std::map<int32_t, TChessProblem*>;

class TChessProblemCollection {
public:
    TProblemMap m_mapProblems; // owns the records
    std::wstring m_sFilePath;
    uint64_t m_nLastWriteTime = 0; // 100-ns units; 0 when the file could not be opened
    std::wstring m_sDirectory;     // without the trailing separator; "." for a bare name
    std::wstring m_sFileName;
    TChangeNotificationHandle m_hChangeNotification = INVALID_CHANGE_NOTIFICATION;
    // What the reader changed to keep every problem of the file (a number met again given
    // a new one), one line each, for the window and solve_file to show.
    std::vector<std::string> m_vReadNotes;

    TChessProblemCollection() = default;
    // Closes the watch, then deletes every record.
    ~TChessProblemCollection();
    // Takes over the map, the strings, the time and the watch; the source keeps nothing.
    TChessProblemCollection(TChessProblemCollection&& source) noexcept;
    // Closes this watch and empties this map without deleting its records (callers move or
    // clear them first), then takes over everything of the source.
    TChessProblemCollection& operator=(TChessProblemCollection&& source) noexcept;
    TChessProblemCollection(const TChessProblemCollection&) = delete;
    TChessProblemCollection& operator=(const TChessProblemCollection&) = delete;

    // Deletes every record and empties the map.
    void Clear();
    // Closes the watch, stores the path and watches it.
    void SetFilePath(const std::wstring& path);
    // Notes the file's last-write time, splits the path and watches the file's directory.
    void StartWatchingFile();
    void StopWatchingFile();
    // The main loop's poll: true when the watch fired and the file's last-write time differs
    // from the one noted; the new time is noted and the watch re-armed either way.
    bool PollFileChange();
};

// The number a problem met again is read under: one above the largest in the map (the
// smallest free one when that would leave the number range).
int32_t FindFreeProblemNumber(const TProblemMap& problems);
// "Problem N is in the file more than once: the later one is read as problem M."
std::string RepeatedProblemNumberNote(uint32_t number, int32_t newNumber);

// The last-write time of a file (100-ns units since 1601); 0 when it cannot be opened.
uint64_t GetFileLastWriteTime(const std::wstring& path);

extern TChessProblemCollection g_ProblemCollection;
// Guards the map of g_ProblemCollection.
extern CCriticalSection g_csProblemCollection;
// The problem shown in the main window.
extern TProblemMap::iterator g_itCurrentProblem;
