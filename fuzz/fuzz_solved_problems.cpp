// libFuzzer target: any bytes as a root position's solved-problem file (.cspdb) or result file
// (.cpdb) load or fail with the incoherence text, never crash; the register then answers its
// look-ups, and what it holds, written back, reads again to the same answers.
//
// Input: an options byte (bit 0: the bytes are the .cpdb file, else the .cspdb file), then the
// file's bytes.
#include "board/chessboard.h"
#include "board/position_id.h"
#include "platform/program_options.h"
#include "temporary_register/temporary_register.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The user's folder of this process, removed at exit.
char g_sScratch[] = "/tmp/velmora_fuzz_solved_XXXXXX";

void SetUpScratch()
{
    static const bool bDone = [] {
        if (!mkdtemp(g_sScratch))
            std::abort();
        setenv("XDG_DATA_HOME", g_sScratch, 1);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(g_sScratch, error);
        });
        return true;
    }();
    (void)bDone;
}

TChessboard& Root()
{
    static TChessboard* root = [] {
        auto* board = new TChessboard();
        board->m_cFields[4] = WHITE_KING;
        board->m_cFields[60] = BLACK_KING;
        board->m_cFields[12] = WHITE_QUEEN;
        return board;
    }();
    return *root;
}

bool Load(TChessboardRegister<bool>& reg)
{
    try {
        reg.LoadSolvedProblems(Root());
    } catch (const std::string&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpScratch();
    g_ProgramOptions.TempRegisterLimitMB = 4;
    const bool bResultFile = size > 0 && (data[0] & 1);
    TChessboardId id;
    id.FromChessboard(Root());
    const std::string solved = GetSolvedProblemsFileName(id), result = GetSolvedProblemsResultFileName(id);
    std::filesystem::create_directories(std::filesystem::path(solved).parent_path());
    std::error_code ignored;
    std::filesystem::remove(solved, ignored);
    std::filesystem::remove(solved + ".BAK", ignored);
    std::filesystem::remove(result, ignored);
    std::ofstream(bResultFile ? result : solved, std::ios::binary)
        .write(reinterpret_cast<const char*>(data) + (size ? 1 : 0), static_cast<std::streamsize>(size ? size - 1 : 0));

    TChessboardRegister<bool> reg;
    if (!Load(reg))
        return 0;
    reg.HasStoredResult(-1);
    reg.HasStoredSolutions(7);
    const TSolvedProblemHeader* header = reg.GetStoredResultHeader();
    if (header->m_nSolutionCount > 0 && reg.m_vSolutionMoves.size() > static_cast<size_t>(header->m_nSolutionCount))
        std::abort(); // more moves than the file holds
    for (const auto& [depth, entries] : reg.m_mapByPlies) {
        for (const auto& [item, info] : entries) {
            TMove move{};
            const uint8_t answer = (depth & 1) ? reg.Find(depth, item) : reg.FindDefence(depth, item, &move);
            if (answer != info.m_bResult || info.m_bResult > 1)
                std::abort(); // an entry that does not answer for its own depth
        }
    }
    if (bResultFile)
        return 0;
    // Written back and read again: the same entries.
    if (!reg.SaveSolvedProblems())
        std::abort();
    TChessboardRegister<bool> again;
    if (!Load(again))
        std::abort(); // a written file did not read back
    // Read back in ascending depths, an entry that a shorter one already implies is not made
    // again; every entry still answers as before, and nothing new appears.
    for (const auto& [depth, entries] : reg.m_mapByPlies) {
        for (const auto& [item, info] : entries) {
            TMove move{};
            const uint8_t answer = (depth & 1) ? again.Find(depth, item) : again.FindDefence(depth, item, &move);
            if (answer != info.m_bResult)
                std::abort(); // a written file read back differently
        }
    }
    for (const auto& [depth, entries] : again.m_mapByPlies) {
        const auto it = reg.m_mapByPlies.find(depth);
        for (const auto& [item, info] : entries)
            if (it == reg.m_mapByPlies.end() || !it->second.count(item))
                std::abort(); // an entry that was not written
    }
    return 0;
}
