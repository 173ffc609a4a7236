/*
 * Holds the solved sub-positions of one root problem in memory, grouped by depth in plies, and
 * keeps them and the problem's final result in two files. LoadSolvedProblems switches to a
 * problem: it sets the file names that the saves need, empties the register and reads both files.
 * Look-ups and inserts for both kinds of entry share FindEntry and InsertEntry, which tell the
 * kinds apart by the parity of the depth: odd for mate tasks, even for defences. m_Header and
 * m_vSolutionMoves mirror the result file; the methods that save a result change them first and
 * then write that file whole.
 */
#include "temporary_register/temporary_register.h"

#include "board/chessboard.h"
#include "board/position_id.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "platform/safe_file.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

namespace {

// The sum of what EncodeHeader writes: 2 + 1 + 1 + 5 x 4 + 3 + 1 + 5 x 4 = 48. This size,
// EncodeHeader and the offsets in DecodeHeader must change together.
constexpr size_t RESULT_HEADER_SIZE = 48;
// The 64 squares, then the raw bytes of the info struct: a change to that struct's layout changes
// the file format.
constexpr size_t SOLVED_RECORD_SIZE = 64 + sizeof(TSubproblemRegisterInfo<bool>);

// Lowest byte first on any machine: 300 in 2 bytes becomes 0x2C, 0x01. Bits above the given bytes
// are dropped.
void PutLE(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The inverse of PutLE for up to 4 bytes. It starts at the highest byte, and each shift makes room
// for the next lower one: 0x2C, 0x01 gives 1, then 1 x 256 + 44 = 300.
uint32_t GetLE(const unsigned char* data, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | data[i];
    return value;
}

// Goes field by field instead of copying the struct, so that no padding gets into the file.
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

// Needs RESULT_HEADER_SIZE readable bytes at d. Nothing is judged here: LoadResultFile checks the
// values afterwards.
void DecodeHeader(const unsigned char* d, TSolvedProblemHeader& h)
{
    // The cast brings the sign back: -1 is stored as FF FF, read as 65535 and becomes -1 again.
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
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    date = static_cast<uint32_t>((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
    // 14:07:09 gives 140709, and 09:05:00 gives 90500, without a leading zero.
    time = static_cast<uint32_t>(local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec);
}

// Equal squares are refused as well, which also turns down the all-zero move used here for "no
// move".
bool IsMoveOnBoard(const TMove& move)
{
    return move.m_cFrom < 64 && move.m_cTo < 64 && move.m_cFrom != move.m_cTo;
}

// The four bytes of the move in memory order. On a little-endian machine PutLE writes them out in
// that same order, which is how LoadResultFile takes them apart.
uint32_t MoveWord(const TMove& move)
{
    uint32_t word;
    std::memcpy(&word, &move, sizeof(word));
    return word;
}

} // namespace

// A call for the problem already loaded keeps its entries and header. The file name is tested too,
// so that the first call goes through even if the board equals what m_RootFields held at the
// start.
template <class TValue>
void TChessboardRegister<TValue>::LoadSolvedProblems(const TChessboard& rootBoard)
{
    if (std::memcmp(m_RootFields, rootBoard.m_cFields, sizeof(m_RootFields)) == 0 && !m_sResultFile.empty())
        return;
    std::memcpy(m_RootFields, rootBoard.m_cFields, sizeof(m_RootFields));
    // Entries and header of the previous problem go before any reading, since either file may be
    // missing and would then replace nothing.
    ClearEntries();
    m_Header = TSolvedProblemHeader{};
    m_Header.m_nResultVersion = m_Header.m_nSolutionsVersion = VERSION_NUMBER;
    m_RootId.FromChessboard(rootBoard);
    m_sSolvedProblemsFile = GetSolvedProblemsFileName(m_RootId);
    m_sResultFile = GetSolvedProblemsResultFileName(m_RootId);
    // The names are set even with files off: the test at the top needs m_sResultFile to see that a
    // problem is loaded.
    if (m_bNoFiles)
        return;
    ReadSolvedProblemsFile();
    LoadResultFile();
}

// A missing file adds nothing, and a last record cut short ends the reading without being used.
template <class TValue>
void TChessboardRegister<TValue>::ReadSolvedProblemsFile()
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(m_sSolvedProblemsFile.c_str(), "rb"), std::fclose);
    if (!file)
        return;
    // Entries read back are the file's own: none supersedes another while it is read.
    struct TEraseSupersededOff {
        // The destructor sets the flag back to 1 on every way out, the early return after a
        // contradiction included.
        uint8_t& m_bFlag;
        explicit TEraseSupersededOff(uint8_t& flag) : m_bFlag(flag) { m_bFlag = 0; }
        ~TEraseSupersededOff() { m_bFlag = 1; }
    } off(m_bEraseSuperseded);
    // A file never holds more than the register may: reading stops there.
    const uint64_t nCapacity = m_nCapacity.load(std::memory_order_relaxed);
    // Counts the records read, not the entries kept, so skipped records use up the limit too.
    uint64_t nRead = 0;
    unsigned char record[SOLVED_RECORD_SIZE];
    while (nRead < nCapacity && std::fread(record, 1, sizeof(record), file.get()) == sizeof(record)) {
        ++nRead;
        const TChessboardRegisterItem item(record);
        TSubproblemRegisterInfo<bool> info;
        // Copied out, because the bytes in the buffer need not be aligned for the struct.
        std::memcpy(&info, record + 64, sizeof(info));
        // A depth of 0 or a result other than 0 and 1 is no entry of ours: an unknown mark
        // never reads as a mate.
        if (info.m_shPlies == 0 || info.m_bResult > 1)
            continue;
        // A move off the board is given as no move.
        const TMove move = info.m_Move.m_cFrom < 64 && info.m_Move.m_cTo < 64 ? info.m_Move : TMove{0, 0, 0, 0};
        try {
            // bSave is false in both calls: a save from here would replace the file that is being
            // read.
            if (info.m_shPlies & 1)
                Insert(info.m_shPlies, item, info.m_bResult != 0, &move, false);
            else
                InsertDefence(info.m_shPlies, item, info.m_bResult != 0, &move, false);
        } catch (const std::string&) {
            // A file that contradicts itself cannot say which of its entries is true: none of
            // them answers, and the problem stays readable and solvable.
            ClearEntries();
            // The records not yet read are given up too. LoadSolvedProblems still goes on to the
            // result file.
            return;
        }
    }
}

// The return value does not tell whether a result is known. If the move list cannot be read it is
// false, though the header's single result may still count; if the list holds an impossible move
// it is true. The flags in m_Header decide what HasStoredResult and HasStoredSolutions answer.
template <class TValue>
bool TChessboardRegister<TValue>::LoadResultFile()
{
    if (m_bNoFiles)
        return false;
    m_vSolutionMoves.clear();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(m_sResultFile.c_str(), "rb"), std::fclose);
    if (!file)
        return false;
    unsigned char header[RESULT_HEADER_SIZE];
    if (std::fread(header, 1, sizeof(header), file.get()) != sizeof(header))
        return false; // no result known
    // From here on m_Header carries the file's own flags, so each check below that fails has to
    // clear the flag it concerns.
    DecodeHeader(header, m_Header);
    // A result for no plies, or a key that is no move on the board, is not ours to trust.
    if (m_Header.m_shPlies < 1)
        m_Header.m_bResultStored = m_Header.m_bSolutionsStored = 0;
    // A result without a key move means "no solution", so its key bytes are not looked at.
    if (m_Header.m_bResultStored && m_Header.m_nKeyMoveStored &&
        !IsMoveOnBoard(TMove{m_Header.m_cKeyMove[0], m_Header.m_cKeyMove[1], m_Header.m_cKeyMove[2], 0}))
        m_Header.m_bResultStored = 0;
    // The moves are read whether or not the solutions count as stored: the flag alone says
    // whether they answer.
    if (m_Header.m_nSolutionCount < 1)
        return true;
    // Only the moves the file really holds: the count is checked against its size first.
    const size_t count = static_cast<size_t>(m_Header.m_nSolutionCount);
    long size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0)
        size = std::ftell(file.get());
    // The size is known to be at least 48 before 48 is subtracted; otherwise the unsigned
    // difference would wrap to a huge number. A file of 60 bytes has room for (60 - 48) / 4 = 3
    // moves, so a count of 4 is refused before memory is reserved for it.
    if (size < 0 || static_cast<uint64_t>(size) < RESULT_HEADER_SIZE ||
        count > (static_cast<uint64_t>(size) - RESULT_HEADER_SIZE) / 4 ||
        std::fseek(file.get(), static_cast<long>(RESULT_HEADER_SIZE), SEEK_SET) != 0) {
        m_Header.m_bSolutionsStored = 0;
        return false;
    }
    std::vector<unsigned char> moves(4 * count);
    if (std::fread(moves.data(), 1, moves.size(), file.get()) != moves.size()) {
        m_Header.m_bSolutionsStored = 0;
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* move = moves.data() + 4 * i;
        const TMove stored{move[0], move[1], static_cast<uint8_t>(move[2] & 0x3F), move[3]};
        // One impossible move discards the whole list, since a shortened list would pass for the
        // full set of solutions.
        if (!IsMoveOnBoard(stored)) {
            m_Header.m_bSolutionsStored = 0;
            m_vSolutionMoves.clear();
            return true;
        }
        m_vSolutionMoves.push_back(MoveWord(stored));
    }
    return true;
}

// Gives 1, 0 or REGISTER_UNKNOWN. outMove may be null and is written only when an entry answers.
template <class TValue>
uint8_t TChessboardRegister<TValue>::FindEntry(uint16_t plies, const TChessboardRegisterItem& item, TMove* outMove,
                                               bool bDefence) const
{
    CSharedSpinLock::LockShared lock(m_Lock);
    // Mate tasks: a mate within fewer plies is one within these, no mate within more plies is
    // none within these. Defences the other way round: a defence that fails sooner fails here,
    // one that holds longer holds here.
    const uint8_t shorterAnswer = bDefence ? 0 : 1;
    // A mate stored at 5 answers for 7 but not for 3, and a no-mate stored at 5 answers for 3 but
    // not for 7. A failed defence stored at 4 answers for 6, and a holding one stored at 6 answers
    // for 4.
    for (const auto& [depth, entries] : m_mapByPlies) {
        if (((depth & 1) == 0) != bDefence)
            continue;
        const auto it = entries.find(item);
        if (it == entries.end())
            continue;
        const uint8_t result = it->second.m_bResult ? 1 : 0;
        // An entry that does not reach the asked depth does not end the search: the same position
        // may be stored at another depth that does.
        if ((result == shorterAnswer && depth <= plies) || (result != shorterAnswer && depth >= plies)) {
            if (outMove)
                *outMove = it->second.m_Move;
            return result;
        }
    }
    return REGISTER_UNKNOWN;
}

template <class TValue>
uint8_t TChessboardRegister<TValue>::Find(uint16_t plies, const TChessboardRegisterItem& item) const
{
    return FindEntry(plies, item, nullptr, false);
}

template <class TValue>
uint8_t TChessboardRegister<TValue>::FindDefence(uint16_t plies, const TChessboardRegisterItem& item,
                                                 TMove* outMove) const
{
    return FindEntry(plies, item, outMove, true);
}

// plies is expected to be odd here and even in InsertDefence, as FindEntry knows the kind of an
// entry only by that parity.
template <class TValue>
void TChessboardRegister<TValue>::Insert(uint16_t plies, const TChessboardRegisterItem& item, bool bResult,
                                         const TMove* move, bool bSave)
{
    InsertEntry(plies, item, bResult, move, bSave, false);
}

template <class TValue>
void TChessboardRegister<TValue>::InsertDefence(uint16_t plies, const TChessboardRegisterItem& item, bool bResult,
                                                const TMove* move, bool bSave)
{
    InsertEntry(plies, item, bResult, move, bSave, true);
}

// Returns normally when the entry is stored, already known or dropped, so a caller cannot tell
// these apart. Only a contradiction is thrown.
template <class TValue>
void TChessboardRegister<TValue>::InsertEntry(uint16_t plies, const TChessboardRegisterItem& item, bool bResult,
                                              const TMove* move, bool bSave, bool bDefence)
{
    if (plies <= 3 && m_bStore3PlyItems.load(std::memory_order_relaxed) == 0)
        return;
    // With an aggregated register, the elements of the whole aggregate are counted against this
    // register's capacity, and room is made in the aggregate.
    TAggregatedTemporaryChessboardRegister* aggregated = AggregatedRegister();
    auto elements = [&] { return aggregated ? aggregated->GetElementsCount() : GetElementsCount(); };
    // Checked before m_Lock is taken, so the capacity is a soft limit: threads that insert at the
    // same time can pass together.
    if (elements() >= m_nCapacity.load(std::memory_order_relaxed)) {
        if (aggregated)
            aggregated->EmptySomeDataWhenRegisterFull(false);
        // Counted again, since making room may not have freed enough. The entry is then dropped.
        if (elements() >= m_nCapacity.load(std::memory_order_relaxed))
            return;
    }
    try {
        CSharedSpinLock::LockExclusive lock(m_Lock);
        // Look-up and insert share one exclusive hold, so no other thread can add a contradicting
        // entry in between. FindEntry takes the lock shared once more, which its exclusive owner
        // may do.
        const uint8_t known = FindEntry(plies, item, nullptr, bDefence);
        if (known != REGISTER_UNKNOWN) {
            if (known == (bResult ? 1 : 0))
                return;
            // With a mate known at 5, a no-mate offered for 7 ends here: FindEntry gives 1 against
            // the new 0. The std::string passes the handler below, which catches only
            // std::bad_alloc.
            throw std::string(WideToNarrow(SelectTextByLanguage(
                bDefence ? L"Sprzeczna informacja w TChessboardRegister::InsertDefence()"
                         : L"Sprzeczna informacja w TChessboardRegister::Insert()",
                L"Incoherent information in TChessboardRegister::Insert()",
                L"Incoherent information in TChessboardRegister::Insert()")));
        }
        TSubproblemRegisterInfo<bool> info{};
        info.m_shPlies = plies;
        info.m_shVersion = VERSION_NUMBER;
        info.m_Move = move ? *move : TMove{0, 0, 0, 0};
        info.m_bResult = bResult ? 1 : 0;
        // This always makes a new entry: one at this very depth would have answered FindEntry
        // whatever its result. So the count goes up by exactly one for a mate task; defences are
        // not counted, here or in the erasing below.
        m_mapByPlies[plies][item] = info;
        if (!bDefence)
            m_nElementsIn.fetch_add(1, std::memory_order_relaxed);

        if (m_bEraseSuperseded) {
            // Mate tasks: a mate supersedes the longer mates, a no-mate the shorter no-mates.
            // Defences: a holding defence supersedes the shorter ones, a failing one the longer.
            const bool bEraseLonger = bDefence ? !bResult : bResult;
            // Say a mate at 5 arrives where one at 7 is stored: 7 did not answer for 5, so the new
            // entry went in, and now the one at 7 is erased as longer with the same result. The
            // comparisons are strict, so the entry just stored stays.
            for (auto depth = m_mapByPlies.begin(); depth != m_mapByPlies.end();) {
                const bool bSameKind = ((depth->first & 1) == 0) == bDefence;
                const bool bOnSide = bEraseLonger ? depth->first > plies : depth->first < plies;
                auto entry = bSameKind && bOnSide ? depth->second.find(item) : depth->second.end();
                if (entry != depth->second.end() && (entry->second.m_bResult != 0) == bResult) {
                    depth->second.erase(entry);
                    if (!bDefence)
                        m_nElementsIn.fetch_sub(1, std::memory_order_relaxed);
                }
                // A depth left without entries goes too. erase returns the next position, because
                // the erased iterator cannot be advanced.
                depth = depth->second.empty() ? m_mapByPlies.erase(depth) : std::next(depth);
            }
        }
        // Still under the exclusive hold, so the file shows the map as this insert left it.
        if (bSave)
            SaveSolvedProblems();
    } catch (const std::bad_alloc&) {
        // Leaving the try block has released m_Lock, so room is made without holding it. The
        // caller is not told that the entry may be missing.
        LogRegisterInfo("Exception caught in method TChessboardRegister::Insert", 0);
        if (aggregated)
            aggregated->EmptySomeDataWhenRegisterFull(false);
    }
}

// Rewrites the whole file from the map, in the record layout that ReadSolvedProblemsFile reads.
template <class TValue>
bool TChessboardRegister<TValue>::SaveSolvedProblems()
{
    if (m_bNoFiles || m_sSolvedProblemsFile.empty())
        return false;
    CSharedSpinLock::LockShared lock(m_Lock);
    std::string content;
    for (const auto& [depth, entries] : m_mapByPlies) {
        for (const auto& [item, info] : entries) {
            content.append(reinterpret_cast<const char*>(item.m_cFields), 64);
            TSubproblemRegisterInfo<bool> record = info;
            // Cleared in a copy, so the reserved bytes in the file are 0 whatever the entry in
            // memory holds.
            std::memset(record.m_cReserved, 0, sizeof(record.m_cReserved));
            content.append(reinterpret_cast<const char*>(&record), sizeof(record));
        }
    }
    // An error from making the folder is not looked at: without the folder the write below fails
    // and reports it.
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(m_sSolvedProblemsFile).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);
    // The old file becomes the ".BAK" copy; a failed write keeps it and the entries in memory.
    return WriteFileReplacing(m_sSolvedProblemsFile, content, true).empty();
}

// A negative plies asks for a result at any depth. A key move stored for 5 answers for 5 and 7 but
// not for 3; "no solution" stored for 5 answers for 5 and 3 but not for 7.
template <class TValue>
bool TChessboardRegister<TValue>::HasStoredResult(int16_t plies) const
{
    if (!m_Header.m_bResultStored)
        return false;
    if (plies < 0)
        return true;
    // A mate within the stored plies is one within more; no mate within them, none within fewer.
    return m_Header.m_nKeyMoveStored ? plies >= m_Header.m_shPlies : plies <= m_Header.m_shPlies;
}

// Unlike a single result, a list of solutions holds for its exact depth only: more plies may allow
// further key moves.
template <class TValue>
bool TChessboardRegister<TValue>::HasStoredSolutions(int16_t plies) const
{
    return m_Header.m_bSolutionsStored && (plies < 0 || m_Header.m_shPlies == plies);
}

// A null keyMove records that there is no solution within plies. The returned text is empty unless
// the writing failed or files are off.
template <class TValue>
std::string TChessboardRegister<TValue>::SaveSingleSolutionResult(const TMove* keyMove, int16_t plies, uint32_t milliseconds)
{
    // Only a stored key move counts as the same result; a stored "no solution" keeps old bytes.
    if (keyMove && m_Header.m_bResultStored && m_Header.m_nKeyMoveStored && keyMove->m_cFrom == m_Header.m_cKeyMove[0] &&
        keyMove->m_cTo == m_Header.m_cKeyMove[1] && (keyMove->m_cPromotion & 0x1F) == (m_Header.m_cKeyMove[2] & 0x1F))
        return std::string();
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
    return WriteResultFile();
}

template <class TValue>
std::string TChessboardRegister<TValue>::SaveAllSolutionsResult(const std::vector<TMove>& keyMoves, int16_t plies,
                                                         uint32_t milliseconds)
{
    m_Header.m_shPlies = plies;
    m_Header.m_bSolutionsStored = 1;
    LocalDateAndTime(m_Header.m_nSolutionsDate, m_Header.m_nSolutionsTime);
    m_Header.m_nSolutionsMilliseconds = milliseconds;
    // Count and list must change together: the file gets the count from the header and the moves
    // from m_vSolutionMoves. An empty keyMoves is stored too, as a known count of 0.
    m_Header.m_nSolutionCount = static_cast<int32_t>(keyMoves.size());
    m_vSolutionMoves.clear();
    for (const TMove& move : keyMoves)
        m_vSolutionMoves.push_back(MoveWord(move));
    m_Header.m_nSolutionsVersion = VERSION_NUMBER;
    return WriteResultFile();
}

template <class TValue>
std::string TChessboardRegister<TValue>::WriteResultFile()
{
    // A register kept off the files stores nothing: its caller must not take the result for
    // stored.
    if (m_bNoFiles)
        return "results of this problem are not written to files";
    if (m_sResultFile.empty())
        return std::string();
    // The moves follow the header directly, because LoadResultFile looks for them at offset
    // RESULT_HEADER_SIZE.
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
    return WriteFileReplacing(m_sResultFile, content, true);
}

// The template bodies above are visible only in this source file, so the members that others call
// must be instantiated here. A new member defined above needs its own line, and another value type
// a whole set.
template void TChessboardRegister<bool>::LoadSolvedProblems(const TChessboard& rootBoard);
template void TChessboardRegister<bool>::ReadSolvedProblemsFile();
template bool TChessboardRegister<bool>::LoadResultFile();
template uint8_t TChessboardRegister<bool>::FindEntry(uint16_t, const TChessboardRegisterItem&, TMove*, bool) const;
template uint8_t TChessboardRegister<bool>::Find(uint16_t, const TChessboardRegisterItem&) const;
template uint8_t TChessboardRegister<bool>::FindDefence(uint16_t, const TChessboardRegisterItem&, TMove*) const;
template void TChessboardRegister<bool>::Insert(uint16_t, const TChessboardRegisterItem&, bool, const TMove*, bool);
template void TChessboardRegister<bool>::InsertDefence(uint16_t, const TChessboardRegisterItem&, bool, const TMove*, bool);
template void TChessboardRegister<bool>::InsertEntry(uint16_t, const TChessboardRegisterItem&, bool, const TMove*, bool,
                                                     bool);
template bool TChessboardRegister<bool>::SaveSolvedProblems();
template bool TChessboardRegister<bool>::HasStoredResult(int16_t) const;
template bool TChessboardRegister<bool>::HasStoredSolutions(int16_t) const;
template std::string TChessboardRegister<bool>::SaveSingleSolutionResult(const TMove*, int16_t, uint32_t);
template std::string TChessboardRegister<bool>::SaveAllSolutionsResult(const std::vector<TMove>&, int16_t, uint32_t);
template std::string TChessboardRegister<bool>::WriteResultFile();
