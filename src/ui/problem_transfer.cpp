// Taking another problem file as input without opening it: its problems appended to the open
// file, the open file's problems with its positions removed, its tag names offered. Problems
// match by their start fields, not by number.
#include "ui/shell_commands.h"

#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/chessboard.h"
#include "board/locks.h"
#include "board/text_utils.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"
#include "solving/shown_board.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// The entries stand in the order of Tr's arguments, Polish, English, Ukrainian, and begin with two
// line breaks because they are added to the end of a report.
const wchar_t* const SAVE_OR_REJECT[3] = {L"\n\nCzy chcesz zapisać zmiany? (wybierz 'Nie', aby je odrzucić)",
                                          L"\n\nDo you want to save changes? (select 'No' to reject them)",
                                          L"\n\nБажаєте зберегти зміни? (виберіть 'Ні', щоб їх відхилити)"};

// Only the 64 field bytes are compared, so problems that differ in number or length still count as
// the same. A problem without a start board matches nothing, which also keeps memcmp away from a
// null pointer.
bool HaveSameStartFields(const TChessProblem& a, const TChessProblem& b)
{
    return a.m_pStartChessboard && b.m_pStartChessboard &&
           std::memcmp(a.m_pStartChessboard->m_cFields, b.m_pStartChessboard->m_cFields, 64) == 0;
}

int32_t MovesOf(const TChessProblem& problem)
{
    // Rounded up, because a mate in n takes 2n - 1 plies: 3 plies give (3 + 1) / 2 = 2 moves, and
    // 4 plies give 2 as well.
    return (problem.m_shPlies + 1) / 2;
}

// The first problem of the open file (ascending) with the start fields of the given one.
TProblemMap::iterator FindSamePosition(const TChessProblem& problem)
{
    // The open map is searched afresh at each call, so problems appended or removed a moment ago
    // already count. Its end() means no match.
    auto& problems = g_ProblemCollection.m_mapProblems;
    for (auto it = problems.begin(); it != problems.end(); ++it)
        if (HaveSameStartFields(*it->second, problem))
            return it;
    return problems.end();
}

// The common start of appending and removing: every solve stopped and ended, the shown problem's
// changes settled, the other file chosen and read whole. False when the command ends here.
bool ReadOtherProblemFile(TChessProblemCollection& other)
{
    if (!AskToStopAllSolvingAndWait())
        return false;
    if (AskToSaveProblemChanges(false) != 0)
        return false;
    const std::wstring path = ShowOpenFileDialog(L"cp");
    if (path.empty())
        return false;
    {
        // The redo lists and the history go once a path is chosen, before the read, so they are
        // empty afterwards even if the read fails or the user rejects the changes.
        CCriticalSectionGuard display(g_csDisplay);
        g_mapRedoLists.clear();
    }
    g_vProblemHistory.clear();
    g_nProblemHistoryCursor = -1;
    // The reader adds the tags it meets to the tags offered, as every file read does.
    const std::wstring error = ErrorText([&] { ReadProblemFile(path, other, false); });
    // After an error the callers return at once, before any problem is appended or removed, and
    // what was read goes with their local collection.
    if (!error.empty()) {
        ShowWindowMessageBox(error, L"An error occurred", MESSAGE_BOX_OK | MESSAGE_BOX_ICON_WARNING);
        return false;
    }
    return true;
}

// Shows the report; with changes it asks whether to keep them (true: Yes).
bool AskToKeepChanges(std::wstring report, bool bChanged)
{
    // Without changes there is nothing to ask. The false sends the callers to their undo branch,
    // which then finds an empty container.
    if (!bChanged) {
        ShowWindowMessageBox(report, InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        return false;
    }
    report += Tr(SAVE_OR_REJECT[0], SAVE_OR_REJECT[1], SAVE_OR_REJECT[2]);
    return ShowWindowMessageBox(report, QuestionCaption(), MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) == MESSAGE_BOX_ANSWER_YES;
}

// The end of appending and removing: the remembered number is the shown problem again.
void ShowRememberedProblem(int32_t number)
{
    {
        CCriticalSectionGuard display(g_csDisplay);
        // A number that is not in the map leaves the current iterator as it is.
        const auto it = g_ProblemCollection.m_mapProblems.find(number);
        if (it != g_ProblemCollection.m_mapProblems.end())
            g_itCurrentProblem = it;
    }
    UpdateMenusAndButtons();
    InvalidateMainWindow();
}

int32_t ShownNumber()
{
    const TChessProblem* shown = GetCurrentProblem();
    return shown ? static_cast<int32_t>(shown->m_nNumber) : -1;
}

} // namespace

void AppendProblemsFromFile()
{
    const int32_t shown = ShownNumber();
    TChessProblemCollection other;
    if (!ReadOtherProblemFile(other))
        return;
    std::vector<int32_t> appended;
    std::map<int32_t, int32_t> differences; // open problem -> moves of the other file's problem
    auto& problems = g_ProblemCollection.m_mapProblems;
    // The open map grows in this loop, so a position that stands twice in the other file is
    // appended once. With 10 as the last number and the other file holding A in 2 moves, A in 3
    // moves and B, A becomes 11, the second A is noted as a difference of 11, and B becomes 12.
    for (auto it = other.m_mapProblems.begin(); it != other.m_mapProblems.end();) {
        TChessProblem* problem = it->second;
        const auto same = FindSamePosition(*problem);
        if (same != problems.end()) {
            if (MovesOf(*problem) != MovesOf(*same->second))
                differences[same->first] = MovesOf(*problem);
            ++it;
            continue;
        }
        // The clamp makes 1 the lowest number that can be given out.
        const int32_t number = std::max(GetLastProblemNumber(), 0) + 1;
        it = other.m_mapProblems.erase(it); // detached: the open file owns it now
        problem->m_nNumber = static_cast<uint32_t>(number);
        {
            CCriticalSectionGuard guard(g_csProblemCollection);
            problems.emplace(number, problem);
        }
        appended.push_back(number);
    }
    std::wstring report = Tr(L"Dołączone problemy: ", L"Appended problems: ", L"Додані проблеми: ") + std::to_wstring(appended.size());
    if (!differences.empty()) {
        report += Tr(L"\nPonadto niektóre problemy różnią się tylko warunkiem (#n): \n",
                     L"\nMoreover some problems differ only by stipulation (#n): \n",
                     L"\nКрім того, деякі проблеми відрізняються лише умовою (#n): \n");
        bool bFirst = true;
        for (const auto& [number, moves] : differences) {
            if (!bFirst)
                report += L", ";
            bFirst = false;
            // Gives for example "11 #2 vs. #3", the moves of the open problem before those of the
            // other file's.
            report += std::to_wstring(number) + L" #" + std::to_wstring(MovesOf(*problems.at(number))) + L" vs. #" +
                      std::to_wstring(moves);
        }
    }
    if (AskToKeepChanges(report, !appended.empty())) {
        SaveProblemFile(); // a failure keeps them, unsaved
    } else {
        // Undoes the appending by the numbers given out above. The lock covers taking the pointer
        // out of the map; the problem is deleted after the lock is released, when the map no
        // longer leads to it.
        for (const int32_t number : appended) {
            TChessProblem* problem;
            {
                CCriticalSectionGuard guard(g_csProblemCollection);
                const auto it = problems.find(number);
                problem = it->second;
                problems.erase(it);
            }
            delete problem;
        }
    }
    ShowRememberedProblem(shown);
}

void RemoveProblemsFoundInFile()
{
    const int32_t shown = ShownNumber();
    TChessProblemCollection other;
    if (!ReadOtherProblemFile(other))
        return;
    // Owns the problems taken out until the answer is known: on Yes they are freed when the
    // function ends, on No they go back under their old numbers.
    std::map<int32_t, std::unique_ptr<TChessProblem>> removed;
    bool bShownMatched = false;
    auto& problems = g_ProblemCollection.m_mapProblems;
    for (const auto& [otherNumber, problem] : other.m_mapProblems) {
        const auto same = FindSamePosition(*problem);
        if (same == problems.end())
            continue;
        // The shown problem stays in the map because g_itCurrentProblem refers to it, and erasing
        // its entry would leave that iterator dangling.
        if (same->first == shown) {
            bShownMatched = true;
            continue;
        }
        CCriticalSectionGuard guard(g_csProblemCollection);
        // The pointer must be taken over before the erase, which makes the iterator invalid. One
        // entry of the other file removes one open problem: if 4 and 9 share a position and
        // neither is shown, one entry takes 4 and a second such entry takes 9.
        removed[same->first].reset(same->second);
        problems.erase(same);
    }
    std::wstring report = Tr(L"Usunięte problemy: ", L"Removed problems: ", L"Видалені проблеми: ") + std::to_wstring(removed.size());
    if (bShownMatched)
        report += Tr(L"\nUwaga: bieżącego problemu nie można usunąć.", L"\nWarning: the current problem cannot be removed.",
                     L"\nУвага: поточну проблему не можна видалити.");
    if (AskToKeepChanges(report, !removed.empty())) {
        SaveProblemFile(); // a failure keeps the removal, unsaved
    } else {
        CCriticalSectionGuard guard(g_csProblemCollection);
        for (auto& [number, problem] : removed)
            problems.emplace(number, problem.release());
    }
    ShowRememberedProblem(shown);
}

void AppendTagSetFromFile()
{
    // The open problems are not touched here, so no solve has to be stopped and the history stays.
    const std::wstring path = ShowOpenFileDialog(L"cp");
    if (path.empty())
        return;
    std::FILE* file = std::fopen(WideToNarrow(path).c_str(), "r");
    if (!file) {
        ShowWindowMessageBox(Tr(L"Błąd odczytu pliku.", L"Error reading file.", L"Помилка читання файлу."), InformationCaption(),
                             MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        return;
    }
    std::vector<char> buffer(65536);
    bool bFirstLine = true, bUtf8 = false, bInBlock = false;
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), file)) {
        std::string line(buffer.data());
        const size_t end = line.find_first_of("\r\n");
        if (end != std::string::npos)
            line.resize(end);
        // The encoding mark counts in the first line alone, after leading blanks or tabs, and
        // decides how the tags further down are decoded.
        if (bFirstLine) {
            bFirstLine = false;
            const size_t start = line.find_first_not_of(" \t");
            bUtf8 = start != std::string::npos && line.compare(start, 5, "UTF-8") == 0;
        }
        // Tags are taken while the lines after a //#TAGS line keep starting with //#. The first
        // other line ends the block, and a later //#x is ignored until the next header.
        if (bInBlock && line.compare(0, 3, "//#") == 0) {
            // The error text is dropped on purpose of going on: a line that fails to decode adds
            // no tag, and the reading continues with the next one.
            ErrorText([&] { g_setAllTags.insert(DecodeProblemText(line.substr(3), bUtf8)); });
            continue;
        }
        bInBlock = line == "//#TAGS";
    }
    std::fclose(file);
}
