#include "temporary_register/temporary_register.h"

#include "board/chessboard.h"
#include "board/position_id.h"
#include "board/text_utils.h"
#include "platform/safe_file.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr size_t RESULT_HEADER_SIZE = 48;

void PutLE(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t GetLE(const unsigned char* data, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | data[i];
    return value;
}

std::string EncodeHeader(const TSolvedProblemHeader& h)
{
    std::string out;
    PutLE(out, static_cast<uint16_t>(h.m_shPlies), 2);
    PutLE(out, h.m_bResultStored, 1);
    PutLE(out, h.m_bSolutionsStored, 1);
    PutLE(out, h.m_nResultDate, 4);
    PutLE(out, h.m_nResultTime, 4);
    PutLE(out, h.m_nResultMilliseconds, 4);
    PutLE(out, h.m_nResultVersion, 4);
    PutLE(out, h.m_nKeyMoveStored, 4);
    for (uint8_t byte : h.m_cKeyMove)
        PutLE(out, byte, 1);
    PutLE(out, h.m_cReserved, 1);
    PutLE(out, h.m_nSolutionsDate, 4);
    PutLE(out, h.m_nSolutionsTime, 4);
    PutLE(out, h.m_nSolutionsMilliseconds, 4);
    PutLE(out, h.m_nSolutionsVersion, 4);
    PutLE(out, static_cast<uint32_t>(h.m_nSolutionCount), 4);
    return out;
}

void DecodeHeader(const unsigned char* d, TSolvedProblemHeader& h)
{
    h.m_shPlies = static_cast<int16_t>(GetLE(d, 2));
    h.m_bResultStored = d[2];
    h.m_bSolutionsStored = d[3];
    h.m_nResultDate = GetLE(d + 4, 4);
    h.m_nResultTime = GetLE(d + 8, 4);
    h.m_nResultMilliseconds = GetLE(d + 12, 4);
    h.m_nResultVersion = GetLE(d + 16, 4);
    h.m_nKeyMoveStored = GetLE(d + 20, 4);
    h.m_cKeyMove[0] = d[24];
    h.m_cKeyMove[1] = d[25];
    h.m_cKeyMove[2] = d[26] & 0x3F;
    h.m_cReserved = d[27];
    h.m_nSolutionsDate = GetLE(d + 28, 4);
    h.m_nSolutionsTime = GetLE(d + 32, 4);
    h.m_nSolutionsMilliseconds = GetLE(d + 36, 4);
    h.m_nSolutionsVersion = GetLE(d + 40, 4);
    h.m_nSolutionCount = static_cast<int32_t>(GetLE(d + 44, 4));
}

// Local date as year x 10000 + month x 100 + day, time as hour x 10000 + minute x 100 + second.
void LocalDateAndTime(uint32_t& date, uint32_t& time)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    date = static_cast<uint32_t>((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
    time = static_cast<uint32_t>(local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec);
}

bool IsMoveOnBoard(const TMove& move)
{
    return move.m_cFrom < 64 && move.m_cTo < 64 && move.m_cFrom != move.m_cTo;
}

uint32_t MoveWord(const TMove& move)
{
    uint32_t word;
    std::memcpy(&word, &move, sizeof(word));
    return word;
}

} // namespace

template <class TValue>
void TChessboardRegister<TValue>::LoadSolvedProblems(const TChessboard& rootBoard)
{
    if (std::memcmp(m_RootFields, rootBoard.m_cFields, sizeof(m_RootFields)) == 0 && !m_sResultFile.empty())
        return;
    std::memcpy(m_RootFields, rootBoard.m_cFields, sizeof(m_RootFields));
    ClearEntries();
    m_Header = TSolvedProblemHeader{};
    m_Header.m_nResultVersion = m_Header.m_nSolutionsVersion = VERSION_NUMBER;
    TChessboardId id;
    id.FromChessboard(rootBoard);
    m_sSolvedProblemsFile = GetSolvedProblemsFileName(id);
    m_sResultFile = GetSolvedProblemsResultFileName(id);
    if (m_bNoFiles)
        return;
    // STAND-IN: the real routine also reads the records of the ".cspdb" file into the register;
    // an empty register only means nothing is known.
    std::ifstream in(m_sResultFile, std::ios::binary);
    if (!in)
        return;
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < RESULT_HEADER_SIZE)
        return; // no result known
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    DecodeHeader(bytes, m_Header);
    // A result for no plies, or a key that is no move on the board, is not ours to trust.
    if (m_Header.m_shPlies < 1)
        m_Header.m_bResultStored = m_Header.m_bSolutionsStored = 0;
    if (m_Header.m_bResultStored && m_Header.m_nKeyMoveStored &&
        !IsMoveOnBoard(TMove{m_Header.m_cKeyMove[0], m_Header.m_cKeyMove[1], m_Header.m_cKeyMove[2], 0}))
        m_Header.m_bResultStored = 0;
    if (m_Header.m_bSolutionsStored) {
        // Only the moves the file really holds.
        const size_t held = (data.size() - RESULT_HEADER_SIZE) / 4;
        const size_t count = m_Header.m_nSolutionCount > 0 ? static_cast<size_t>(m_Header.m_nSolutionCount) : 0;
        if (count > held) {
            m_Header.m_bSolutionsStored = 0;
            return;
        }
        for (size_t i = 0; i < count; ++i) {
            const unsigned char* move = bytes + RESULT_HEADER_SIZE + 4 * i;
            const TMove stored{move[0], move[1], static_cast<uint8_t>(move[2] & 0x3F), move[3]};
            if (!IsMoveOnBoard(stored)) {
                m_Header.m_bSolutionsStored = 0;
                m_vSolutionMoves.clear();
                return;
            }
            m_vSolutionMoves.push_back(MoveWord(stored));
        }
    }
}

template <class TValue>
bool TChessboardRegister<TValue>::HasStoredResult(int16_t plies) const
{
    if (!m_Header.m_bResultStored)
        return false;
    // A mate within the stored plies is one within more; no mate within them, none within fewer.
    return m_Header.m_nKeyMoveStored ? plies >= m_Header.m_shPlies : plies <= m_Header.m_shPlies;
}

template <class TValue>
bool TChessboardRegister<TValue>::HasStoredSolutions(int16_t plies) const
{
    return m_Header.m_bSolutionsStored && m_Header.m_shPlies == plies;
}

template <class TValue>
void TChessboardRegister<TValue>::SaveSingleSolutionResult(const TMove* keyMove, int16_t plies, uint32_t milliseconds)
{
    // Only a stored key move counts as the same result; a stored "no solution" keeps old bytes.
    if (keyMove && m_Header.m_bResultStored && m_Header.m_nKeyMoveStored && keyMove->m_cFrom == m_Header.m_cKeyMove[0] &&
        keyMove->m_cTo == m_Header.m_cKeyMove[1] && (keyMove->m_cPromotion & 0x1F) == (m_Header.m_cKeyMove[2] & 0x1F))
        return;
    m_Header.m_shPlies = plies;
    m_Header.m_bResultStored = 1;
    LocalDateAndTime(m_Header.m_nResultDate, m_Header.m_nResultTime);
    m_Header.m_nResultMilliseconds = milliseconds;
    m_Header.m_nResultVersion = VERSION_NUMBER;
    m_Header.m_nKeyMoveStored = keyMove ? 1 : 0;
    if (keyMove) {
        m_Header.m_cKeyMove[0] = keyMove->m_cFrom;
        m_Header.m_cKeyMove[1] = keyMove->m_cTo;
        m_Header.m_cKeyMove[2] = keyMove->m_cPromotion & 0x1F;
    }
    WriteResultFile();
}

template <class TValue>
void TChessboardRegister<TValue>::SaveAllSolutionsResult(const std::vector<TMove>& keyMoves, int16_t plies,
                                                         uint32_t milliseconds)
{
    m_Header.m_shPlies = plies;
    m_Header.m_bSolutionsStored = 1;
    LocalDateAndTime(m_Header.m_nSolutionsDate, m_Header.m_nSolutionsTime);
    m_Header.m_nSolutionsMilliseconds = milliseconds;
    m_Header.m_nSolutionCount = static_cast<int32_t>(keyMoves.size());
    m_vSolutionMoves.clear();
    for (const TMove& move : keyMoves)
        m_vSolutionMoves.push_back(MoveWord(move));
    m_Header.m_nSolutionsVersion = VERSION_NUMBER;
    WriteResultFile();
}

template <class TValue>
bool TChessboardRegister<TValue>::WriteResultFile()
{
    if (m_bNoFiles || m_sResultFile.empty())
        return false;
    std::string content = EncodeHeader(m_Header);
    if (m_Header.m_bSolutionsStored)
        for (uint32_t word : m_vSolutionMoves)
            PutLE(content, word, 4);

    // The folder of the result files is made on first use.
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(m_sResultFile).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);
    // A failed write leaves the old result file; the result itself stays in memory.
    return WriteFileReplacing(m_sResultFile, content, true).empty();
}

template void TChessboardRegister<bool>::LoadSolvedProblems(const TChessboard& rootBoard);
template bool TChessboardRegister<bool>::HasStoredResult(int16_t) const;
template bool TChessboardRegister<bool>::HasStoredSolutions(int16_t) const;
template void TChessboardRegister<bool>::SaveSingleSolutionResult(const TMove*, int16_t, uint32_t);
template void TChessboardRegister<bool>::SaveAllSolutionsResult(const std::vector<TMove>&, int16_t, uint32_t);
template bool TChessboardRegister<bool>::WriteResultFile();
