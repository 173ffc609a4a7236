/*
 * Holds the open file's problems, which it owns through raw pointers, and watches the file for
 * changes. Setting a path starts the watch, and polling then compares write times whenever the
 * watch fires. Moving a collection hands over both the records and the watch handle, so that one
 * object alone deletes and closes them.
 */
#include "problems/problem_collection.h"

#include "board/text_utils.h"
#include "problems/chess_problem.h"

#include <cstdint>
#include <utility>

TChessProblemCollection g_ProblemCollection;
CCriticalSection g_csProblemCollection;
TProblemMap::iterator g_itCurrentProblem;

uint64_t GetFileLastWriteTime(const std::wstring& path)
{
    return GetFileLastWriteTimeStamp(WideToNarrow(path));
}

int32_t FindFreeProblemNumber(const TProblemMap& problems)
{
    if (problems.empty())
        return 1;
    if (problems.rbegin()->first < INT32_MAX)
        return problems.rbegin()->first + 1;
    // Reached only when INT32_MAX is taken: with 1, 2, 5 and INT32_MAX in the map, the walk from 1
    // stops at the first gap and gives 3.
    int32_t number = 1;
    for (auto it = problems.lower_bound(1); it != problems.end() && it->first == number; ++it)
        ++number;
    return number;
}

std::string RepeatedProblemNumberNote(uint32_t number, int32_t newNumber)
{
    return "Problem " + std::to_string(number) + " is in the file more than once: the later one is read as problem " +
           std::to_string(newNumber) + ".";
}

TChessProblemCollection::~TChessProblemCollection()
{
    StopWatchingFile();
    Clear();
}

TChessProblemCollection::TChessProblemCollection(TChessProblemCollection&& source) noexcept
    : m_mapProblems(std::move(source.m_mapProblems)),
      m_sFilePath(std::move(source.m_sFilePath)),
      m_nLastWriteTime(source.m_nLastWriteTime),
      m_sDirectory(std::move(source.m_sDirectory)),
      m_sFileName(std::move(source.m_sFileName)),
      m_hChangeNotification(std::exchange(source.m_hChangeNotification, INVALID_CHANGE_NOTIFICATION)),
      m_vReadNotes(std::move(source.m_vReadNotes))
{
    // A moved-from container need not be empty. A pointer left in the source's map would be
    // deleted by its destructor as well as by this object's.
    source.m_vReadNotes.clear();
    source.m_mapProblems.clear();
    source.m_sFilePath.clear();
    source.m_sDirectory.clear();
    source.m_sFileName.clear();
}

TChessProblemCollection& TChessProblemCollection::operator=(TChessProblemCollection&& source) noexcept
{
    if (this == &source)
        return *this;
    // Must come before the handle is overwritten, or the old watch could no longer be closed.
    StopWatchingFile();
    m_mapProblems.clear();
    m_mapProblems = std::move(source.m_mapProblems);
    source.m_mapProblems.clear();
    m_sFilePath = std::move(source.m_sFilePath);
    m_sDirectory = std::move(source.m_sDirectory);
    m_sFileName = std::move(source.m_sFileName);
    source.m_sFilePath.clear();
    source.m_sDirectory.clear();
    source.m_sFileName.clear();
    m_nLastWriteTime = source.m_nLastWriteTime;
    m_hChangeNotification = std::exchange(source.m_hChangeNotification, INVALID_CHANGE_NOTIFICATION);
    m_vReadNotes = std::move(source.m_vReadNotes);
    source.m_vReadNotes.clear();
    return *this;
}

// Iterators into this map are invalid afterwards, g_itCurrentProblem included if it points here.
void TChessProblemCollection::Clear()
{
    for (auto& entry : m_mapProblems)
        delete entry.second;
    m_mapProblems.clear();
}

void TChessProblemCollection::SetFilePath(const std::wstring& path)
{
    StopWatchingFile();
    m_sFilePath = path;
    StartWatchingFile();
}

void TChessProblemCollection::StartWatchingFile()
{
    StopWatchingFile();
    m_nLastWriteTime = GetFileLastWriteTime(m_sFilePath);

    const std::size_t separator = m_sFilePath.find_last_of(L"/\\");
    // "a.txt" gives "." and "a.txt"; "p/a.txt" gives "p" and "a.txt". For "/a.txt" m_sDirectory
    // stays empty, and the path's first character, the separator, is what gets watched.
    if (separator == std::wstring::npos) {
        m_sDirectory = L".";
        m_sFileName = m_sFilePath;
    } else {
        m_sDirectory = m_sFilePath.substr(0, separator);
        m_sFileName = m_sFilePath.substr(separator + 1);
    }
    // A path directly under the root keeps the root as its directory.
    const std::wstring directory = m_sDirectory.empty() ? std::wstring(1, m_sFilePath[0]) : m_sDirectory;
    m_hChangeNotification = OpenChangeNotification(WideToNarrow(directory));
}

void TChessProblemCollection::StopWatchingFile()
{
    CloseChangeNotification(m_hChangeNotification);
    // Reset so that a second stop, as when SetFilePath is followed by StartWatchingFile, does not
    // close the same handle again.
    m_hChangeNotification = INVALID_CHANGE_NOTIFICATION;
}

bool TChessProblemCollection::PollFileChange()
{
    if (!IsChangeNotificationSignalled(m_hChangeNotification))
        return false;
    // The watch covers the whole directory, so another file may have set it off; only a different
    // write time counts. A file that can no longer be opened reads 0, which is a change too if a
    // time was noted.
    const uint64_t time = GetFileLastWriteTime(m_sFilePath);
    const bool bChanged = time != m_nLastWriteTime;
    m_nLastWriteTime = time;
    RearmChangeNotification(m_hChangeNotification);
    return bChanged;
}
