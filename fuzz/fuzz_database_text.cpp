// libFuzzer target: any text read as a problem database shows it gives results within the
// text's own bounds (nothing cut), and putting them into a problem never crashes, writes
// exactly the description the parts give, and never leaves a stipulation the position stack
// cannot hold.
#include "board/text_utils.h"
#include "problems/chess_problem.h"
#include "problems/database_text.h"
#include "problems/problem_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once: a problem record is costly to make.
    static TChessProblem* const problem = new TChessProblem;
    const std::wstring text = NarrowToWide(std::string(reinterpret_cast<const char*>(data), size));
    const TProblemDatabaseInfo info = ParseProblemDatabaseText(text);
    const bool bYear = info.m_nYear == 0 || (info.m_nYear >= 1000 && info.m_nYear < 3000);
    // Every author and id comes from a line of the text, joined by ", ".
    const std::size_t bound = 2 * text.size() + 2;
    if (!bYear || info.m_nAward < 0 || info.m_nAward > 3 || info.m_sAuthors.size() > bound ||
        info.m_sIds.size() > bound || info.m_sFEN.size() > 4 * text.size())
        std::abort();
    if (!info.m_sFEN.empty() && !IsFENPlacementText(NarrowToWide(info.m_sFEN)))
        std::abort(); // the FEN line is kept whole, as written
    if (!info.m_bRecognised && (info.m_nYear || info.m_nMoves || info.m_nAward || !info.m_sFEN.empty() ||
                                !info.m_sAuthors.empty() || !info.m_sIds.empty()))
        std::abort(); // something was found but not told

    TChessboard& board = *problem->m_pStartChessboard;
    board.m_shPliesAtRoot = board.m_shPliesLeft = 5;
    problem->m_setTags.clear();
    problem->m_sDescription = L"old";
    ApplyProblemDatabaseInfo(board, info);
    std::wstring description = info.m_sAuthors;
    for (const std::wstring& part : {info.m_nYear ? std::to_wstring(info.m_nYear) : std::wstring(), info.m_sIds})
        if (!part.empty())
            description += (description.empty() ? L"" : L", ") + part;
    if (description.empty())
        description = L"old";
    const bool bStipulation = info.m_nMoves >= 1 && info.m_nMoves <= MAX_STIPULATION_MOVES;
    const uint16_t plies = bStipulation ? static_cast<uint16_t>(2 * info.m_nMoves - 1) : 5;
    if (problem->m_sDescription != description || board.m_shPliesAtRoot != plies || board.m_shPliesLeft != plies ||
        problem->m_setTags.size() > 1)
        std::abort();
    return 0;
}
