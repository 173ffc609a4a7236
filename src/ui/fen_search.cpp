// Command 218: which FEN placements of a text file are no start position of the open file.
#include "ui/shell_commands.h"

#include "ui/main_window.h"
#include "ui/window_state.h"

#include "board/chessboard.h"
#include "board/text_utils.h"
#include "platform/safe_file.h"
#include "problems/chess_problem.h"
#include "problems/fen_search.h"
#include "problems/problem_collection.h"

#include <cstdio>
#include <set>

// Compares the FEN placements of a text file with the start positions of the loaded problems and
// reports those that have no match. The text file is opened before the user is asked, so an
// unreadable path ends with an error and no question. The start positions become a set of strings,
// which SearchFenCodesInFile gets together with the open file, and the result holds a count and
// the unmatched lines. These two decide the ending: nothing found, nothing missing, or a report
// written to the path from FenSearchReportPath.
void FindFenCodesInTextFile(const std::wstring& path)
{
    const std::string narrowPath = WideToNarrow(path);
    std::FILE* file = std::fopen(narrowPath.c_str(), "r");
    const std::wstring openError = Tr(L"Błąd otwarcia pliku ", L"Error opening file ", L"Помилка відкриття файлу ");
    if (!file) {
        ShowWindowMessageBox(openError + path, InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        return;
    }
    const std::string reportPath = FenSearchReportPath(narrowPath);
    if (ShowWindowMessageBox(L"All the file will be searched for FEN codes and it will be verified if such positions are present in the "
                             L"current .cp file opened by the program.\n\nFEN codes of the positions that were not found will be "
                             L"written to file " +
                                 NarrowToWide(reportPath),
                             InformationCaption(), MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) != MESSAGE_BOX_ANSWER_YES) {
        std::fclose(file);
        return;
    }
    // The problems' start positions in the form the board writes them.
    std::set<std::string> keys;
    // Problems without a start board add no key, and problems that share a placement add one key
    // between them.
    for (const auto& [number, problem] : g_ProblemCollection.m_mapProblems)
        if (problem->m_pStartChessboard) {
            std::string placement;
            problem->m_pStartChessboard->GetFEN(placement, true);
            keys.insert(placement);
        }
    TFenSearchResult result;
    // An exception must not skip the fclose below. The result is passed by reference, so entries
    // made before the exception are still in it.
    try {
        SearchFenCodesInFile(file, keys, result);
    } catch (...) {
        // What was found until then is reported.
    }
    std::fclose(file);
    const auto inform = [](const std::wstring& text) {
        ShowWindowMessageBox(text, InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
    };
    // This test has to come first: with no code found the missing list is empty too, and the next
    // message would claim that all codes are present.
    if (result.m_nFound == 0) {
        inform(L"No FEN codes found in this file");
        return;
    }
    if (result.m_vMissing.empty()) {
        inform(L"All FEN codes found in this file are already present in the current .cp file opened in program window.");
        return;
    }
    std::string report;
    // The entries are joined without a separator, so each must already carry its own line end.
    for (const std::string& line : result.m_vMissing)
        report += line;
    // WriteFileReplacing returns a text, and an empty one counts as success.
    if (!WriteFileReplacing(reportPath, report).empty()) {
        inform(openError + NarrowToWide(reportPath));
        return;
    }
    inform(std::to_wstring(result.m_nFound) + L" FEN code(s) found.\n\n" + std::to_wstring(result.m_vMissing.size()) +
           L" of them were not found in the current .cp file opened in program window.\n\nList of these FEN codes saved to file " +
           NarrowToWide(reportPath));
}
