// Generation of precalculated data: the value of every index of a type (White to move: 0 no
// mate, n mate in n moves) found pass by pass with the recomputation the verification applies,
// from the data of the types one capture or promotion away, then written whole as the type's
// data file.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/text_utils.h"
#include "global_register/generation_predecessors.h"
#include "global_register/global_register.h"
#include "global_register/precalc_tools.h"
#include "global_register/precalc_tools_internal.h"
#include "platform/processor_count.h"
#include "platform/program_options.h"
#include "platform/safe_file.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

std::atomic<uint16_t> g_nGeneratedLongestMate{0};

using namespace precalc_tools;

std::atomic<bool> precalc_tools::g_bGenerationFullPasses{false};
std::atomic<const precalc_tools::THeldSuccessors*> precalc_tools::g_pHeldSuccessors{nullptr};

bool precalc_tools::FindHeldSuccessor(uint64_t key, TGlobalRegister*& reg)
{
    const THeldSuccessors* held = g_pHeldSuccessors.load(std::memory_order_acquire);
    if (!held)
        return false;
    for (TGlobalRegister* found : held->m_vRegisters) {
        if (found->m_nKey == key) {
            reg = found;
            return true;
        }
    }
    reg = nullptr;
    return std::find(held->m_vKeysWithoutRegister.begin(), held->m_vKeysWithoutRegister.end(), key) != held->m_vKeysWithoutRegister.end();
}

namespace {

constexpr uint16_t GENERATION_PLIES = 13;
// One-byte entries: 255 marks an unknown value.
constexpr uint16_t MAX_ONE_BYTE_MATE = 254;
constexpr char TYPE_ORDER[] = "QRBNPqrbnp";

uint8_t CodeOfTypeLetter(char letter)
{
    switch (letter) {
    case 'Q': return WHITE_QUEEN;
    case 'R': return WHITE_ROOK;
    case 'B': return WHITE_BISHOP;
    case 'N': return WHITE_KNIGHT;
    case 'P': return WHITE_PAWN;
    case 'q': return BLACK_QUEEN;
    case 'r': return BLACK_ROOK;
    case 'b': return BLACK_BISHOP;
    case 'n': return BLACK_KNIGHT;
    case 'p': return BLACK_PAWN;
    default: return 0;
    }
}

std::string SortedType(std::string type)
{
    std::sort(type.begin(), type.end(), [](char a, char b) {
        return std::string_view(TYPE_ORDER).find(a) < std::string_view(TYPE_ORDER).find(b);
    });
    return type;
}

// Whether White can mate at all with the material, as ClassifyMatingMaterial decides.
bool TypeNeedsData(const std::string& type)
{
    const auto white = std::count_if(type.begin(), type.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (white == 0)
        return false;
    return !(type == "B" || type == "N");
}

// The types one capture, promotion or capturing promotion away.
std::set<std::string> SuccessorTypes(const std::string& type)
{
    std::set<std::string> out;
    for (size_t i = 0; i < type.size(); ++i) {
        const std::string without = type.substr(0, i) + type.substr(i + 1);
        out.insert(SortedType(without));
        if (type[i] != 'P' && type[i] != 'p')
            continue;
        const bool bWhite = type[i] == 'P';
        for (char promoted : std::string(bWhite ? "QRBN" : "qrbn")) {
            const std::string after = without + promoted;
            out.insert(SortedType(after));
            for (size_t j = 0; j < after.size(); ++j)
                if (j != after.size() - 1 && ((after[j] >= 'a') == bWhite))
                    out.insert(SortedType(after.substr(0, j) + after.substr(j + 1)));
        }
    }
    return out;
}

// A board with the type's men, for the container's look-ups by material.
std::unique_ptr<TChessboard> BoardOfType(const std::string& type)
{
    for (uint8_t start = 16; start + type.size() < 48; ++start) {
        auto board = std::make_unique<TChessboard>(false);
        board->m_cFields[FieldOf(0, 0)] = WHITE_KING;
        board->m_cFields[FieldOf(7, 7)] = BLACK_KING;
        uint8_t field = start;
        for (char letter : type)
            board->m_cFields[field++] = CodeOfTypeLetter(letter);
        if (board->TryRecountAndValidate(false))
            return board;
    }
    return nullptr;
}

// Per index: no position or a value found (0), a position without a value (OPEN), or one
// whose recomputed mate was too long to be taken yet: the pass that takes it (255: any pass
// from 255 on).
constexpr uint8_t STATE_DONE = 0;
constexpr uint8_t STATE_OPEN = 1;
constexpr uint8_t STATE_LATEST_WAKE = 255;

struct TGenerationRun {
    TGlobalRegister* m_pRegister = nullptr;
    TChessProblem* m_pProblem = nullptr;
    const TChessboard* m_pShown = nullptr;
    uint64_t m_nCount = 0;
    std::string m_sType;
    // Written by the thread whose chunk holds the index, read by the threads that mark.
    std::unique_ptr<std::atomic<uint8_t>[]> m_pState;
    // Null for types recomputed whole in every pass.
    std::unique_ptr<TGenerationPredecessors> m_pPredecessors;
    // Bit per index: to be computed in the first pass, which takes the mates the smaller
    // types' data and the mates in one give.
    std::unique_ptr<std::atomic<uint64_t>[]> m_pFirstPass;
    // The first pass after this one in which a waiting index is taken (0: none).
    std::atomic<uint16_t> m_nNextWake{0};
    uint16_t m_nPass = 0;
    std::atomic<uint64_t> m_nFound{0};
    TIndexProgress m_Progress{200000};
    std::atomic<bool> m_bTooLong{false};
    std::unique_ptr<TChessboard> m_pEmptyRoot = std::make_unique<TChessboard>(false);
};

// What a worker keeps from index to index.
struct TWorkerState {
    std::vector<uint64_t> m_vPredecessors;
    std::vector<uint16_t> m_vBounds;
    uint16_t m_nNextWake = 0;
};

bool IsInFirstPass(const TGenerationRun& run, uint64_t i)
{
    return run.m_nPass == 1 && ((run.m_pFirstPass[i >> 6].load(std::memory_order_relaxed) >> (i & 63)) & 1);
}

void NoteWake(TWorkerState& worker, uint8_t wake)
{
    if (worker.m_nNextWake == 0 || wake < worker.m_nNextWake)
        worker.m_nNextWake = wake;
}

// An index waits for the earlier of two passes; a value found ends its wait. A thread that
// recomputes an index takes its wait first; a wait for this pass or an earlier one
// not taken yet is left as it is, released so that the recomputation later in this pass sees
// the value that set it.
void WaitForPass(std::atomic<uint8_t>& state, uint8_t wake, uint16_t pass, TWorkerState& worker)
{
    uint8_t seen = state.load(std::memory_order_relaxed);
    for (;;) {
        if (seen == STATE_DONE)
            return;
        const bool bDue = seen != STATE_OPEN && seen <= pass;
        if (!bDue && seen != STATE_OPEN && seen <= wake) {
            NoteWake(worker, seen);
            return;
        }
        if (state.compare_exchange_weak(seen, bDue ? seen : wake, std::memory_order_release, std::memory_order_relaxed)) {
            if (!bDue)
                NoteWake(worker, wake);
            return;
        }
    }
}

// The positions one full move before a position that got its value, where a White move's Black
// replies within the type now all have values, are recomputed in the pass that can take the
// shortest mate that move may give (the next pass at the earliest).
void MarkPredecessors(TGenerationRun& run, const TChessboard& board, TWorkerState& worker)
{
    run.m_pPredecessors->Collect(board, run.m_pState.get(), worker.m_vPredecessors, worker.m_vBounds);
    const int next = run.m_nPass + 1;
    for (size_t k = 0; k < worker.m_vPredecessors.size(); ++k) {
        const int wake = std::min<int>(std::max(next, (worker.m_vBounds[k] - 1) / 2), STATE_LATEST_WAKE);
        WaitForPass(run.m_pState[worker.m_vPredecessors[k]], static_cast<uint8_t>(wake), run.m_nPass, worker);
    }
}

// In pass k every position of a mate in fewer than k moves has its value, so a recomputed
// mate of at most k + 1 moves is exact: any move it left out reaches a position without a
// value, whose mate is at least k moves long. A position is recomputed only when that can
// change its answer: in the first pass when the smaller types or a mate in one may give it a
// value, later in the pass it waits for (a White move whose Black replies within the type have
// all got their values since, or a mate found too long before).
void GenerateIndex(TGenerationRun& run, TChessboard& board, uint64_t i, TWorkerState& worker)
{
    const uint8_t state = run.m_pState[i].load(std::memory_order_relaxed);
    if (state == STATE_DONE)
        return;
    const uint16_t pass = run.m_nPass;
    const bool bWakes = state != STATE_OPEN && state <= pass;
    if (run.m_pPredecessors && !bWakes && !IsInFirstPass(run, i)) {
        if (state != STATE_OPEN)
            NoteWake(worker, state);
        return;
    }
    // The wait is taken before the recomputation reads the values: whatever sets a new one from
    // here on is either seen by it or leaves its wait behind. A twin may have given the index its
    // value since the load: an exchange would open it again for good, and the positions one move
    // before it, seeing a reply without a value, would not be marked.
    if (run.m_pPredecessors) {
        uint8_t seen = state;
        while (!run.m_pState[i].compare_exchange_weak(seen, STATE_OPEN, std::memory_order_acq_rel, std::memory_order_relaxed))
            if (seen == STATE_DONE)
                return;
    }
    PollEngineState(run.m_pProblem);
    const TGlobalRegister& reg = *run.m_pRegister;
    const bool bDecoded = reg.m_bHasPawns ? reg.GetPositionByIndexWithPawns(i, &board) : reg.GetPositionByIndexWithoutPawns(i, &board);
    if (bDecoded) {
        board.m_shPliesLeft = board.m_shPliesAtRoot = GENERATION_PLIES;
        board.UpdateCheckStates();
    }
    if (!bDecoded || board.m_cBlackKingCheck >= 0) {
        run.m_pState[i].store(STATE_DONE, std::memory_order_relaxed); // no position: stays 0
        return;
    }
    const int16_t plies = board.ComputeMateFromSuccessors(run.m_pRegister);
    if (plies <= 0) {
        if (!run.m_pPredecessors) {
            run.m_pState[i].store(STATE_OPEN, std::memory_order_relaxed);
            return;
        }
        // A wait set meanwhile by a newly valued position stays.
        const uint8_t now = run.m_pState[i].load(std::memory_order_relaxed);
        if (now != STATE_OPEN && now != STATE_DONE)
            NoteWake(worker, now);
        return;
    }
    const auto tooLong = [&run] {
        run.m_bTooLong = true;
        throw std::string("a mate longer than 254 moves does not fit the one-byte data");
    };
    if (plies > 2 * pass + 1) {
        // A mate not taken by pass 254 is longer than the data hold.
        if (pass >= MAX_ONE_BYTE_MATE)
            tooLong();
        const uint8_t wake = static_cast<uint8_t>(std::min<int>((plies - 1) / 2, STATE_LATEST_WAKE));
        if (!run.m_pPredecessors) {
            run.m_pState[i].store(wake, std::memory_order_relaxed);
            NoteWake(worker, wake);
            return;
        }
        WaitForPass(run.m_pState[i], wake, pass, worker);
        return;
    }
    const uint16_t moves = static_cast<uint16_t>(plies / 2 + 1);
    if (moves > MAX_ONE_BYTE_MATE)
        tooLong();
    if (!run.m_pPredecessors) {
        run.m_pRegister->SetMateByIndex(i, moves);
        run.m_pState[i].store(STATE_DONE, std::memory_order_relaxed);
        run.m_nFound.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // The other indexes of the position take the value at once: a look-up may read any of them.
    run.m_pPredecessors->CollectTwins(board, worker.m_vPredecessors);
    uint64_t found = 0;
    for (const uint64_t t : worker.m_vPredecessors) {
        run.m_pRegister->SetMateByIndex(t, moves);
        // Sequentially consistent with the marking's look at the other replies: of two replies
        // of one position that get their values at once, one sees the other's.
        if (run.m_pState[t].exchange(STATE_DONE) != STATE_DONE)
            ++found;
    }
    run.m_nFound.fetch_add(found, std::memory_order_relaxed);
    MarkPredecessors(run, board, worker);
}

void ReportProgress(TGenerationRun& run)
{
    run.m_Progress.Report([&run](uint64_t processed) {
        char text[200];
        std::snprintf(text, sizeof(text), "Generating %s: mates in %u, %0.1f%% (%llu position(s) with a mate)", run.m_sType.c_str(),
                      static_cast<unsigned>(run.m_nPass),
                      static_cast<double>(processed % run.m_nCount) * 100.0 / static_cast<double>(run.m_nCount),
                      static_cast<unsigned long long>(run.m_nFound.load()));
        return std::string(text);
    });
}

// Before the first pass: the positions whose value the data of the smaller types and the mates
// in one can give, the only ones that pass has to compute.
void MarkFirstPass(TGenerationRun& run, unsigned threadCount)
{
    RunOverIndexesInChunks(run.m_nCount, threadCount, [&run] {
        return [&run, board = MakeToolWorkerBoard(*run.m_pShown, run.m_pProblem, run.m_pEmptyRoot.get()),
                worker = std::make_shared<TWorkerState>()](uint64_t begin, uint64_t end) {
            PollEngineState(run.m_pProblem);
            const TGlobalRegister& reg = *run.m_pRegister;
            std::atomic<uint64_t>* dirty = run.m_pFirstPass.get();
            const auto mark = [dirty](uint64_t p) {
                const uint64_t bit = uint64_t{1} << (p & 63);
                if (!(dirty[p >> 6].load(std::memory_order_relaxed) & bit))
                    dirty[p >> 6].fetch_or(bit, std::memory_order_relaxed);
            };
            for (uint64_t i = begin; i < end; ++i) {
                if (!(reg.m_bHasPawns ? reg.GetFieldsByIndexWithPawns(i, board.get()) : reg.GetFieldsByIndexWithoutPawns(i, board.get())))
                    continue;
                if (run.m_pPredecessors->CollectFirstPass(*board, i, worker->m_vPredecessors))
                    mark(i);
                for (const uint64_t p : worker->m_vPredecessors)
                    mark(p);
            }
            run.m_Progress.Add(end - begin);
            ReportProgress(run);
        };
    });
}

void NoteNextWake(TGenerationRun& run, uint16_t wake)
{
    uint16_t seen = run.m_nNextWake.load(std::memory_order_relaxed);
    while ((seen == 0 || wake < seen) && !run.m_nNextWake.compare_exchange_weak(seen, wake, std::memory_order_relaxed)) {
    }
}

// One pass over the indexes, one thread per core, each with a board of its own.
void RunPass(TGenerationRun& run, unsigned threadCount)
{
    run.m_nNextWake = 0;
    RunOverIndexesInChunks(run.m_nCount, threadCount, [&run] {
        return [&run, board = MakeToolWorkerBoard(*run.m_pShown, run.m_pProblem, run.m_pEmptyRoot.get()),
                worker = std::make_shared<TWorkerState>()](uint64_t begin, uint64_t end) {
            worker->m_nNextWake = 0;
            for (uint64_t i = begin; i < end; ++i)
                GenerateIndex(run, *board, i, *worker);
            // Counted by chunk: a count per index would have every thread write one line.
            run.m_Progress.Add(end - begin);
            if (worker->m_nNextWake != 0)
                NoteNextWake(run, worker->m_nNextWake);
            ReportProgress(run);
        };
    });
    run.m_pFirstPass.reset();
}

// The registers of the successor types, held for the run and offered to its recomputations.
class THeldRegisters {
public:
    explicit THeldRegisters(TGlobalRegisterContainer* container) : m_pContainer(container) {}
    ~THeldRegisters()
    {
        g_pHeldSuccessors.store(nullptr, std::memory_order_release);
        for (TGlobalRegister* reg : m_Held.m_vRegisters)
            m_pContainer->ReleaseRegister(reg);
    }
    THeldRegisters(const THeldRegisters&) = delete;
    THeldRegisters& operator=(const THeldRegisters&) = delete;
    void Add(TGlobalRegister* reg) { m_Held.m_vRegisters.push_back(reg); }
    void AddWithoutRegister(uint64_t key) { m_Held.m_vKeysWithoutRegister.push_back(key); }
    void Offer() { g_pHeldSuccessors.store(&m_Held, std::memory_order_release); }

private:
    TGlobalRegisterContainer* m_pContainer;
    THeldSuccessors m_Held;
};

// The data of the other types are loaded whole into memory while a generation runs; the
// settings come back afterwards.
class TInMemoryData {
public:
    TInMemoryData()
        : m_bDisk(g_ProgramOptions.GlobalRegisterForceDiskAccess), m_cPacked(g_ProgramOptions.UseDataPackedForRandomAccess)
    {
        g_ProgramOptions.GlobalRegisterForceDiskAccess = false;
        g_ProgramOptions.UseDataPackedForRandomAccess = 0;
    }
    ~TInMemoryData()
    {
        g_ProgramOptions.GlobalRegisterForceDiskAccess = m_bDisk;
        g_ProgramOptions.UseDataPackedForRandomAccess = m_cPacked;
    }
    TInMemoryData(const TInMemoryData&) = delete;
    TInMemoryData& operator=(const TInMemoryData&) = delete;

private:
    decltype(g_ProgramOptions.GlobalRegisterForceDiskAccess) m_bDisk;
    decltype(g_ProgramOptions.UseDataPackedForRandomAccess) m_cPacked;
};

int Refuse(const std::string& text)
{
    ShowBox(text, ErrorCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_ERROR);
    WriteLog(text);
    SetStatus(NarrowToWide(text));
    return 1;
}

int RunGeneration(TChessboard& shown, unsigned threadCount, std::string& report)
{
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    if (!container)
        return 1;
    TChessProblem* problem = shown.m_pProblem;
    const std::string type = shown.GetPositionType();
    const uint64_t key = shown.GetMaterialSignature();
    if (std::set<uint8_t> fixed; key == 0 && !type.empty()) {
        if (const uint64_t customKey = GetCustomTypeOfRoot(shown, fixed); customKey != 0)
            return RunCustomGeneration(shown, customKey, fixed, threadCount, report);
        return Refuse("Precalculated data are generated for positions of three to five men and for custom types (a single white queen "
                      "against men that never move): type " + type + " is neither.");
    }
    if (type.empty() || key == 0 || type.size() > 3)
        return Refuse("Precalculated data are generated for positions of three to five men: type " + (type.empty() ? "K-K" : type) +
                      " is not.");
    if (!TypeNeedsData(type))
        return Refuse("White cannot mate with the material of type " + type + ": there are no data to generate.");
    const auto start = std::chrono::steady_clock::now();

    auto reg = std::make_unique<TGlobalRegister>(key);
    const uint64_t count = reg->GetPositionCount();
    // The data, the states and a bit per index are held at once.
    const uint64_t firstPassWords = count / 64 + 1;
    const uint64_t needed = 2 * count + 8 * firstPassWords;
    if (needed > g_nPrecalcQuota.load()) {
        char text[256];
        std::snprintf(text, sizeof(text),
                      "The generation of type %s needs %llu MB of memory; the quota of precalculated data is %llu MB.", type.c_str(),
                      static_cast<unsigned long long>(needed >> 20), static_cast<unsigned long long>(g_nPrecalcQuota.load() >> 20));
        return Refuse(text);
    }

    // The types one capture or promotion away answer for the moves that reach them, from
    // memory: every worker asks them at every capture, and the reads from the disk or a packed
    // buffer would take a lock for all of them.
    TInMemoryData inMemory;
    THeldRegisters held(container);
    std::string missing;
    for (const std::string& other : SuccessorTypes(type)) {
        const std::unique_ptr<TChessboard> board = BoardOfType(other);
        if (!TypeNeedsData(other)) {
            // Without data the material decides, unless a file of the type was given anyway.
            if (TGlobalRegister* given = board ? container->GetRegisterByMaterial(*board) : nullptr)
                held.Add(given);
            else if (board)
                held.AddWithoutRegister(board->GetMaterialSignature());
            continue;
        }
        if (const TGlobalRegister* loaded = board ? container->FindLoadedRegister(*board) : nullptr;
            loaded && (loaded->IsReadFromDisk() || loaded->IsPacked()))
            container->RemoveRegisterOfBoard(*board);
        TGlobalRegister* found = board ? container->GetRegisterByMaterial(*board) : nullptr;
        if (!found) {
            missing += (missing.empty() ? "" : ", ") + other;
            continue;
        }
        held.Add(found);
    }
    if (!missing.empty())
        return Refuse("The precalculated data of type " + missing + " are missing: generate them first, then type " + type + ".");
    held.Offer();

    reg->m_pData = static_cast<uint8_t*>(std::calloc(count, 1));
    if (!reg->m_pData)
        return Refuse("Not enough memory to generate the data of type " + type + ".");
    reg->m_nDataSize = count;
    reg->m_cEntrySize = 1;
    reg->m_cBufferKind = BUFFER_KIND_PLAIN;
    reg->m_bLoaded = true;

    auto run = std::make_unique<TGenerationRun>();
    run->m_pRegister = reg.get();
    run->m_pProblem = problem;
    run->m_pShown = &shown;
    run->m_nCount = count;
    run->m_sType = type;
    try {
        run->m_pState = std::make_unique<std::atomic<uint8_t>[]>(count);
        for (uint64_t i = 0; i < count; ++i)
            run->m_pState[i].store(STATE_OPEN, std::memory_order_relaxed);
        if (TGenerationPredecessors::Serves(*reg) && !g_bGenerationFullPasses.load()) {
            run->m_pPredecessors = std::make_unique<TGenerationPredecessors>(*reg);
            run->m_pFirstPass = std::make_unique<std::atomic<uint64_t>[]>(firstPassWords);
            for (uint64_t w = 0; w < firstPassWords; ++w)
                run->m_pFirstPass[w].store(0, std::memory_order_relaxed);
        }
    } catch (const std::bad_alloc&) {
        return Refuse("Not enough memory to generate the data of type " + type + ".");
    }
    if (threadCount == 0)
        threadCount = static_cast<unsigned>(std::max<uint64_t>(1, GetProcessorCount(false, true)));
    WriteLog("Generation of precalculated data of type " + type + " started");
    std::string failure;
    try {
        // Full passes go on while values come. Otherwise every position a new value may change
        // waits for the pass that can take its mate: the next pass is the earliest of those,
        // and without one the run is complete.
        run->m_nPass = 1;
        if (run->m_pPredecessors)
            MarkFirstPass(*run, threadCount);
        for (uint16_t pass = 1; pass != 0;) {
            run->m_nPass = pass;
            const uint64_t before = run->m_nFound.load();
            RunPass(*run, threadCount);
            const bool bChanged = !run->m_pPredecessors && run->m_nFound.load() != before;
            pass = bChanged ? static_cast<uint16_t>(pass + 1) : run->m_nNextWake.load();
        }
    } catch (const std::string& text) {
        failure = text == "Break loop" ? "Cancelled by user" : text;
    }
    if (failure.empty() && EngineState(problem) == SCHEDULER_STOP)
        failure = "Cancelled by user";
    uint16_t longest = 0;
    if (failure.empty()) {
        std::set<uint64_t> none;
        longest = reg->CollectMaxMateIndexes(none, 0, false);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!failure.empty()) {
        if (problem)
            WriteEngineState(problem, SCHEDULER_STOP, -1);
        const std::string text = "Generation of precalculated data of type " + type + " failed: " + failure + "; no file was written.";
        WriteLog(text);
        SetStatus(failure == "Cancelled by user" ? L"Cancelled" : NarrowToWide(text));
        ShowBox(text, ErrorCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
        return 1;
    }

    // Index 0 is no position: it carries the flag byte.
    reg->m_pData[0] = reg->m_bHasPawns ? PRECALC_FLAG_PAWNS48 : 0;
    const std::string path = reg->GetDataFileName(DATA_FILE_PLAIN, false, false);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::string written;
    try {
        written = WriteFileReplacing(path, std::string(reinterpret_cast<const char*>(reg->m_pData), count));
    } catch (const std::bad_alloc&) {
        written = "Not enough memory to write " + path;
    }
    reg.reset();
    run.reset();
    if (!written.empty()) {
        WriteLog("Generation of precalculated data of type " + type + " failed: " + written);
        SetStatus(NarrowToWide(written));
        ShowBox(written, ErrorCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_ERROR);
        return 1;
    }
    // The next solve loads the new file.
    container->RemoveRegisterOfBoard(shown);
    if (TGlobalRegister* loaded = container->GetRegisterByMaterial(shown))
        container->ReleaseRegister(loaded);
    g_nGeneratedLongestMate = longest;
    char text[512];
    std::snprintf(text, sizeof(text), "Precalculated data of type %s generated in %.1f s: %llu positions, longest mate in %u moves, file %s",
                  type.c_str(), seconds, static_cast<unsigned long long>(count), static_cast<unsigned>(longest), path.c_str());
    WriteLog(text);
    SetStatus(NarrowToWide(text));
    report = text;
    return 0;
}

} // namespace

int precalc_tools::RefuseGeneration(const std::string& text) { return Refuse(text); }

int GeneratePrecalculatedData(TChessboard& shown, unsigned threadCount, std::string* report)
{
    std::string text;
    std::atomic<bool> bDone{false};
    int result = 1;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            result = RunGeneration(shown, threadCount, text);
        } catch (...) {
            failure = std::current_exception();
        }
        bDone = true;
    });
    while (!bDone.load()) {
        PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    if (report)
        *report = text;
    return result;
}

void RunPrecalcGenerationCommand(TChessboard& shown)
{
    const std::string type = GetGenerationTypeName(shown);
    if (ShowBox("Generate the precalculated data of type " + type + " (White to move)?\nAn existing data file of the type is replaced.",
                QuestionCaption(), MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) != MESSAGE_BOX_ANSWER_YES)
        return;
    TChessProblem* problem = shown.m_pProblem;
    MarkProblemSolving(true);
    if (problem)
        WriteEngineState(problem, SCHEDULER_RUN, -1);
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    if (container)
        container->HoldPositionType(type, true);
    struct TUndo {
        TGlobalRegisterContainer* m_pContainer;
        TChessProblem* m_pProblem;
        std::string m_sType;
        ~TUndo()
        {
            if (m_pContainer)
                m_pContainer->HoldPositionType(m_sType, false);
            if (m_pProblem)
                WriteEngineState(m_pProblem, SCHEDULER_STOP, -1);
            MarkProblemSolving(false);
            Repaint();
        }
    } undo{container, problem, type};
    std::string report;
    if (GeneratePrecalculatedData(shown, 0, &report) == 0)
        ShowBox(report, InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
}
