// libFuzzer target: any text pasted as a problem text is read or refused. A refused text leaves
// the board and the problem as they were; a read one, exported again, reads back to the same
// position, stipulation, description and tags.
#include "board/text_utils.h"
#include "problems/chess_problem.h"
#include "problems/problem_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

bool Import(TChessProblem& problem, std::wstring& description, const char* text)
{
    try {
        ImportProblemText(*problem.m_pStartChessboard, description, text);
        return true;
    } catch (const std::string&) {
    } catch (const std::wstring&) {
    } catch (const std::exception&) {
    }
    return false;
}

// The state every input starts from: a selfmate with annotations the import replaces.
void Reset(TChessProblem& problem)
{
    TChessboard& start = *problem.m_pStartChessboard;
    start.m_shPliesAtRoot = start.m_shPliesLeft = 5;
    bool bCastlingDenied = false, bEnPassantGiven = false;
    if (!start.ReadFEN("r3k3/8/8/8/8/8/8/4K2R", bCastlingDenied, bEnPassantGiven))
        std::abort();
    problem.SetProblemType(PROBLEM_SELFMATE);
    problem.SetSelfmateMoves(2);
    problem.m_setTags = {L"old"};
    problem.m_mapVariants.clear();
    problem.m_mapSortIndications.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once: a problem record is costly to make.
    static TChessProblem* const first = new TChessProblem;
    static TChessProblem* const second = new TChessProblem;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Reset(*first);
    g_setAllTags.clear();

    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(first->m_pStartChessboard), sizeof before);
    std::wstring description = L"unchanged";
    if (!Import(*first, description, text.c_str())) {
        if (std::memcmp(before, static_cast<const void*>(first->m_pStartChessboard), sizeof before) != 0 ||
            first->m_setTags != std::set<std::wstring>{L"old"} || first->m_cProblemType != PROBLEM_SELFMATE ||
            first->m_shPlies != 5 || description != L"unchanged" || !g_setAllTags.empty())
            std::abort(); // a refused text changed the board or the problem
        return 0;
    }
    if (first->m_cProblemType != PROBLEM_SELFMATE)
        std::abort(); // the stipulation's moves leave the problem's type as it was

    first->m_sDescription = description;
    std::wstring exported;
    FormatProblemText(*first->m_pStartChessboard, exported, true, 1, true);
    const std::string narrow = WideToNarrow(exported);

    Reset(*second);
    std::wstring again;
    if (!Import(*second, again, narrow.c_str()))
        std::abort(); // the export of a read text does not read back
    const TChessboard& a = *first->m_pStartChessboard;
    const TChessboard& b = *second->m_pStartChessboard;
    if (std::memcmp(a.m_cFields, b.m_cFields, 64) != 0 || a.m_shPliesAtRoot != b.m_shPliesAtRoot ||
        first->m_shPlies != second->m_shPlies || again != description.substr(0, PROBLEM_TEXT_DESCRIPTION_LIMIT) ||
        first->m_setTags != second->m_setTags ||
        first->m_mapVariants.size() != second->m_mapVariants.size())
        std::abort();
    return 0;
}
