// Generation and verification of the data of custom position types (a single white queen and
// men that never move). The solver reads such data only at the root of a solve, where a stored
// 0 ends the solve, so every stored value is proven or marked unknown (255): a move whose
// successors leave the type for one without data claims nothing. The data are kept locally
// checkable: each stored mate follows from the stored values one full move deeper, and the
// positions stored without a mate form a set Black never has to leave.
#include "board/chessboard.h"
#include "board/text_utils.h"
#include "global_register/global_register.h"
#include "global_register/precalc_tools.h"
#include "global_register/precalc_tools_internal.h"
#include "platform/processor_count.h"
#include "platform/safe_file.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace precalc_tools;

namespace {

constexpr uint16_t CUSTOM_PLIES = 13;
constexpr uint8_t UNKNOWN_VALUE = 255;
constexpr uint8_t MAX_STORED_MATE = 254;
constexpr uint64_t NO_INDEX = ~uint64_t{0};

// Per index of a run: no position, a value still to find, a value found, or (while the
// positions without a mate are closed) a candidate for no mate.
constexpr uint8_t STATE_NONE = 0;
constexpr uint8_t STATE_OPEN = 1;
constexpr uint8_t STATE_DONE = 2;
constexpr uint8_t STATE_CANDIDATE = 3;

// What the rule asks of the positions: the passes (an open successor gives no mate shorter than
// the pass allows), the closure (does Black keep to the candidates?) and the check of stored
// values (every successor of the type has its final value; 255 is unknown).
constexpr int MODE_PASS = 0;
constexpr int MODE_CLOSURE = 1;
constexpr int MODE_CHECK = 2;

bool ChangesMaterial(const TChessboard& before, const TMove& move)
{
    return (move.m_cTo < 64 && before.m_cFields[move.m_cTo] != 0) || (move.m_cPromotion & FIGURE_TYPE_MASK) != 0 ||
           move.m_cValue != 0;
}

// A black double step a white pawn beside its target could take en passant: the data know no
// such right, so the value after it is not the stored one.
bool AllowsEnPassant(const TChessboard& after, const TMove& reply)
{
    if (reply.m_cFrom < 16 || reply.m_cFrom - reply.m_cTo != 16 ||
        static_cast<uint8_t>(after.m_cFields[reply.m_cTo] & ~FIGURE_BLOCKED) != BLACK_PAWN)
        return false;
    const int file = FileOf(reply.m_cTo);
    for (int f : {file - 1, file + 1})
        if (f >= 0 && f < 8 && IsWhitePawnFigure(after.m_cFields[FieldOf(f, RankOf(reply.m_cTo))]))
            return true;
    return false;
}

uint8_t PliesToValue(uint16_t plies)
{
    if (plies == GLOBREG_NO_MATE)
        return 0;
    if (plies == GLOBREG_UNKNOWN || plies / 2 + 1 > MAX_STORED_MATE)
        return UNKNOWN_VALUE;
    return static_cast<uint8_t>(plies / 2 + 1);
}

int CountMen(const TChessboard& board)
{
    int men = 0;
    for (int f = 0; f < 64; ++f)
        if (board.m_cFields[f] != 0)
            ++men;
    return men;
}

// The value of a successor: no mate (proven), a mate in v moves, unknown, or (within the type,
// during the passes and the closure) not found yet.
enum class ESuccessor { NoMate, Mate, Unknown, Open };

// A board's stored value is that of its index only when the index decodes to the board.
bool IsIndexOfBoard(const TGlobalRegister& reg, uint64_t index, const TChessboard& board, TChessboard& scratch)
{
    if (index >= reg.GetPositionCount() || !reg.GetFieldsByIndexWithPawns(index, &scratch))
        return false;
    for (int f = 0; f < 64; ++f)
        if (static_cast<uint8_t>(board.m_cFields[f] & ~FIGURE_BLOCKED) != scratch.m_cFields[f])
            return false;
    return true;
}

} // namespace

// The rule over one custom type: the successors within the type by index, the others from the
// data of their own types, loaded once for the run.
class TCustomRule {
public:
    explicit TCustomRule(const TGlobalRegister& type) : m_Type(type) {}
    ~TCustomRule()
    {
        for (auto& [signature, reg] : m_mapStandard)
            if (reg && g_pGlobalRegisterContainer)
                g_pGlobalRegisterContainer->ReleaseRegister(reg);
    }
    TCustomRule(const TCustomRule&) = delete;
    TCustomRule& operator=(const TCustomRule&) = delete;

    const TGlobalRegister& m_Type;
    // The run's values and states (null: the type's stored data answer).
    const std::atomic<uint8_t>* m_pValues = nullptr;
    const std::atomic<uint8_t>* m_pStates = nullptr;
    uint8_t m_cPass = 1;

    // A position of the type: no two men on a field, no pawn on the first or last rank, the
    // kings apart, Black not in check; figure lists and check states made anew.
    bool Decode(uint64_t index, TChessboard& board) const
    {
        if (!m_Type.GetFieldsByIndexWithPawns(index, &board) || CountMen(board) != m_Type.GetMenCount() ||
            !board.TryRecountAndValidate(false))
            return false;
        if (std::abs(board.m_cWhiteKingFile - board.m_cBlackKingFile) < 2 && std::abs(board.m_cWhiteKingRank - board.m_cBlackKingRank) < 2)
            return false;
        board.m_shPliesLeft = board.m_shPliesAtRoot = CUSTOM_PLIES;
        board.UpdateCheckStates();
        return board.m_cBlackKingCheck < 0;
    }

    // The value of the board after a White move and a Black reply.
    ESuccessor Successor(const TChessboard& before, const TMove& reply, const TChessboard& after, bool bLeftType, TChessboard& scratch,
                         uint8_t& value, bool& bCandidate)
    {
        bCandidate = false;
        if (AllowsEnPassant(after, reply))
            return ESuccessor::Unknown;
        if (!bLeftType && !ChangesMaterial(before, reply)) {
            const uint64_t index = m_Type.GetCustomIndex(after);
            if (index != NO_INDEX && IsIndexOfBoard(m_Type, index, after, scratch)) {
                if (!m_pStates)
                    return Classify(PliesToValue(m_Type.IsMateByIndexValue(index)), value);
                const uint8_t state = m_pStates[index].load(std::memory_order_acquire);
                if (state == STATE_DONE)
                    return Classify(m_pValues[index].load(std::memory_order_relaxed), value);
                if (state == STATE_NONE)
                    return ESuccessor::Unknown;
                bCandidate = state == STATE_CANDIDATE;
                return ESuccessor::Open;
            }
        }
        return Other(after, scratch, value);
    }

private:
    std::mutex m_Lock;
    std::map<uint64_t, TGlobalRegister*> m_mapStandard;
    std::map<std::string, std::unique_ptr<TGlobalRegister>> m_mapCustom;

    static ESuccessor Classify(uint8_t stored, uint8_t& value)
    {
        value = stored;
        return stored == 0 ? ESuccessor::NoMate : stored == UNKNOWN_VALUE ? ESuccessor::Unknown : ESuccessor::Mate;
    }

    // A position of another type: its own data when they are there, no mate for a material
    // that cannot mate, unknown otherwise.
    ESuccessor Other(const TChessboard& board, TChessboard& scratch, uint8_t& value)
    {
        int men = 0;
        for (uint8_t count : board.m_cFigureCounts)
            men += count;
        uint8_t stored = UNKNOWN_VALUE;
        if (men <= 5) {
            if (const TGlobalRegister* reg = StandardRegister(board); reg && !reg->m_bTwoBitData)
                stored = PliesToValue(reg->IsMateByIndex(board));
        } else if (const TGlobalRegister* reg = CustomRegister(board)) {
            const uint64_t index = reg->GetCustomIndex(board);
            if (index != NO_INDEX && IsIndexOfBoard(*reg, index, board, scratch))
                stored = PliesToValue(reg->IsMateByIndexValue(index));
        }
        if (stored == UNKNOWN_VALUE && board.ClassifyMatingMaterial() == 0)
            stored = 0;
        return Classify(stored, value);
    }

    const TGlobalRegister* StandardRegister(const TChessboard& board)
    {
        const uint64_t signature = board.GetMaterialSignature();
        if (signature == 0 || !g_pGlobalRegisterContainer)
            return nullptr;
        std::lock_guard<std::mutex> guard(m_Lock);
        const auto it = m_mapStandard.find(signature);
        if (it != m_mapStandard.end())
            return it->second;
        TGlobalRegister* reg = g_pGlobalRegisterContainer->GetRegisterByMaterial(board);
        m_mapStandard[signature] = reg;
        return reg;
    }

    // The board's own custom type from its own fixed men; never this type's old file.
    const TGlobalRegister* CustomRegister(const TChessboard& board)
    {
        TFieldSet fixed, second;
        board.CollectWhiteFigureAndBlackPawnFields(fixed, second);
        if (fixed.m_cCount == 0)
            return nullptr;
        const std::string name = board.GetCustomPositionType(fixed, false);
        if (name == m_Type.m_sPosType)
            return nullptr;
        std::lock_guard<std::mutex> guard(m_Lock);
        const auto it = m_mapCustom.find(name);
        if (it != m_mapCustom.end())
            return it->second.get();
        std::unique_ptr<TGlobalRegister> reg;
        const uint64_t key = board.GetCustomRegisterKey(fixed, second);
        if (key != 0) {
            try {
                reg = std::make_unique<TGlobalRegister>(key, board, std::set<uint8_t>(fixed.m_cFields, fixed.m_cFields + fixed.m_cCount));
                if (!reg->Load(true, false))
                    reg.reset();
            } catch (...) {
                reg.reset();
            }
        }
        return (m_mapCustom[name] = std::move(reg)).get();
    }
};

namespace {

// What the rule finds over White's moves at a position.
struct TVerdict {
    uint16_t m_nExact = 0;          // the shortest mate of a move known exactly (0: none)
    uint16_t m_nLowerBound = 0xFFFF; // the least lower bound of the other moves that may mate
    bool m_bUnknownMove = false;    // a move with an unknown successor and none without a mate
    bool m_bOpenMove = false;       // a move with a successor not found yet
    bool m_bLeavesCandidates = false; // closure: a move none of whose replies keeps to the candidates
};

// The rule at a decoded board (White to move). A move refuted by a reply reaching a proven no
// mate gives no mate; a stalemate gives none; a mate at once is 1; a move whose replies all
// have known values is one more than the longest; any other has a lower bound.
template <int nMode>
TVerdict Evaluate(TCustomRule& rule, TChessboard& board, TChessboard& scratch)
{
    TVerdict verdict;
    TMove moves[MAX_MOVES];
    const int count = precalc_tools::GenerateSuccessorMoves<true>(board, moves);
    for (int i = 0; i < count; ++i) {
        TMove move = moves[i];
        TChessboard* afterWhite = board.CopyToNextSlot();
        if (!afterWhite->MakeWhiteMoveForVerification(move))
            continue;
        const bool bLeftType = ChangesMaterial(board, move);
        TMove replies[MAX_MOVES];
        const int replyCount = precalc_tools::GenerateSuccessorMoves<false>(*afterWhite, replies);
        const bool bCheck = afterWhite->m_cBlackKingCheck >= 0;
        bool bRefuted = false, bAnyReply = false, bUnknown = false, bOpen = false, bKeeps = false;
        uint16_t longest = 0;
        for (int j = 0; j < replyCount && !bRefuted; ++j) {
            TMove reply = replies[j];
            if (reply.m_cFrom == 60 && afterWhite->m_cFields[60] == BLACK_KING && (reply.m_cTo == 58 || reply.m_cTo == 62))
                continue; // the data know no castling
            TChessboard* afterBlack = afterWhite->CopyToNextSlot();
            // The routine's own material verdicts are not taken: the rule decides the position
            // the reply made.
            if (afterBlack->MakeBlackMoveForVerification(reply, false) == 0)
                continue;
            bAnyReply = true;
            uint8_t value = 0;
            bool bCandidate = false;
            switch (rule.Successor(*afterWhite, reply, *afterBlack, bLeftType, scratch, value, bCandidate)) {
            case ESuccessor::NoMate: bRefuted = true; break;
            case ESuccessor::Mate: longest = std::max<uint16_t>(longest, value); break;
            case ESuccessor::Unknown: bUnknown = true; break;
            case ESuccessor::Open:
                bOpen = true;
                bKeeps = bKeeps || bCandidate;
                break;
            }
        }
        if (bRefuted)
            continue;
        if (!bAnyReply) {
            if (!bCheck)
                continue; // stalemate
            verdict.m_nExact = 1;
            verdict.m_bLeavesCandidates = true;
            continue;
        }
        if constexpr (nMode == MODE_CLOSURE) {
            if (!bKeeps) {
                verdict.m_bLeavesCandidates = true;
                return verdict;
            }
        }
        if (!bUnknown && !bOpen) {
            const uint16_t exact = static_cast<uint16_t>(longest + 1);
            if (verdict.m_nExact == 0 || exact < verdict.m_nExact)
                verdict.m_nExact = exact;
            continue;
        }
        // A successor not found by this pass has no mate shorter than the pass; an unknown one
        // may be mated at once.
        const uint16_t open = bOpen ? rule.m_cPass : 0;
        const uint16_t bound = static_cast<uint16_t>(std::max<int>(2, 1 + std::max(longest, open)));
        verdict.m_nLowerBound = std::min(verdict.m_nLowerBound, bound);
        verdict.m_bUnknownMove = verdict.m_bUnknownMove || bUnknown;
        verdict.m_bOpenMove = verdict.m_bOpenMove || bOpen;
    }
    return verdict;
}

// The value a verdict proves: 0 no mate, n a mate in n, 255 none proven (yet).
uint8_t ProvenValue(const TVerdict& verdict)
{
    if (!verdict.m_bUnknownMove && !verdict.m_bOpenMove)
        return verdict.m_nExact <= MAX_STORED_MATE ? static_cast<uint8_t>(verdict.m_nExact) : UNKNOWN_VALUE;
    if (verdict.m_nExact != 0 && verdict.m_nExact <= verdict.m_nLowerBound && verdict.m_nExact <= MAX_STORED_MATE)
        return static_cast<uint8_t>(verdict.m_nExact);
    return UNKNOWN_VALUE;
}

struct TCustomRun {
    TGlobalRegister* m_pRegister = nullptr;
    TChessProblem* m_pProblem = nullptr;
    const TChessboard* m_pShown = nullptr;
    uint64_t m_nCount = 0;
    std::string m_sType;
    std::unique_ptr<std::atomic<uint8_t>[]> m_pValues;
    std::unique_ptr<std::atomic<uint8_t>[]> m_pStates;
    std::unique_ptr<TCustomRule> m_pRule;
    std::atomic<uint64_t> m_nChanged{0};
    TIndexProgress m_Progress{100000};
    std::string m_sStep;
    std::unique_ptr<TChessboard> m_pEmptyRoot = std::make_unique<TChessboard>(false);
};

void ReportProgress(TCustomRun& run)
{
    run.m_Progress.Report([&run](uint64_t processed) {
        char text[300];
        std::snprintf(text, sizeof(text), "Generating %s: %s, %0.1f%%", run.m_sType.c_str(), run.m_sStep.c_str(),
                      static_cast<double>(processed % run.m_nCount) * 100.0 / static_cast<double>(run.m_nCount));
        return std::string(text);
    });
}

// One sweep over the indexes, one thread per core with a board and a scratch board of its own;
// step(board, scratch, index) answers whether it changed the index.
template <typename TStep>
void Sweep(TCustomRun& run, unsigned threadCount, const TStep& step)
{
    run.m_nChanged = 0;
    RunOverIndexesInChunks(run.m_nCount, threadCount, [&run, &step] {
        return [&run, &step, board = std::shared_ptr<TChessboard>(MakeToolWorkerBoard(*run.m_pShown, run.m_pProblem, run.m_pEmptyRoot.get())),
                scratch = std::make_shared<TChessboard>(false)](uint64_t begin, uint64_t end) {
            PollEngineState(run.m_pProblem);
            uint64_t changed = 0;
            for (uint64_t i = begin; i < end; ++i)
                if (step(*board, *scratch, i))
                    ++changed;
            run.m_nChanged.fetch_add(changed, std::memory_order_relaxed);
            run.m_Progress.Add(end - begin);
            ReportProgress(run);
        };
    });
}

void SetValue(TCustomRun& run, uint64_t i, uint8_t value)
{
    run.m_pValues[i].store(value, std::memory_order_relaxed);
    run.m_pStates[i].store(STATE_DONE, std::memory_order_release);
}

// The passes, the closure of the positions without a mate, and the check that demotes to
// unknown every value its successors' final values do not prove. What is left unknown is
// counted in unknown.
void GenerateValues(TCustomRun& run, unsigned threadCount)
{
    TCustomRule& rule = *run.m_pRule;
    run.m_sStep = "positions";
    Sweep(run, threadCount, [&run, &rule](TChessboard& board, TChessboard&, uint64_t i) {
        const bool bPosition = rule.Decode(i, board);
        run.m_pValues[i].store(0, std::memory_order_relaxed);
        run.m_pStates[i].store(bPosition ? STATE_OPEN : STATE_NONE, std::memory_order_relaxed);
        return false;
    });

    // Pass n: an open successor has no mate shorter than n moves, as every shorter one a pass
    // could prove has its value.
    for (unsigned pass = 1; pass <= MAX_STORED_MATE; ++pass) {
        rule.m_cPass = static_cast<uint8_t>(pass);
        run.m_sStep = "pass " + std::to_string(pass);
        Sweep(run, threadCount, [&run, &rule](TChessboard& board, TChessboard& scratch, uint64_t i) {
            if (run.m_pStates[i].load(std::memory_order_relaxed) != STATE_OPEN || !rule.Decode(i, board))
                return false;
            const uint8_t value = ProvenValue(Evaluate<MODE_PASS>(rule, board, scratch));
            if (value == UNKNOWN_VALUE)
                return false;
            SetValue(run, i, value);
            return true;
        });
        if (run.m_nChanged.load() == 0)
            break;
    }

    // The open positions are the candidates for no mate; a candidate with a White move (not a
    // stalemate) none of whose replies keeps to the candidates or reaches a proven no mate is
    // dropped, until none is. Black can keep to the candidates for good: none is mated. A
    // move with an unknown successor drops its position only when no reply keeps to them: an
    // unprotected queen the black king may take is no reason to doubt the other replies.
    run.m_sStep = "positions without a mate";
    for (uint64_t i = 0; i < run.m_nCount; ++i)
        if (run.m_pStates[i].load(std::memory_order_relaxed) == STATE_OPEN)
            run.m_pStates[i].store(STATE_CANDIDATE, std::memory_order_relaxed);
    do {
        Sweep(run, threadCount, [&run, &rule](TChessboard& board, TChessboard& scratch, uint64_t i) {
            if (run.m_pStates[i].load(std::memory_order_relaxed) != STATE_CANDIDATE || !rule.Decode(i, board))
                return false;
            if (!Evaluate<MODE_CLOSURE>(rule, board, scratch).m_bLeavesCandidates)
                return false;
            run.m_pStates[i].store(STATE_OPEN, std::memory_order_release);
            return true;
        });
    } while (run.m_nChanged.load() != 0);
    for (uint64_t i = 0; i < run.m_nCount; ++i) {
        const uint8_t state = run.m_pStates[i].load(std::memory_order_relaxed);
        if (state == STATE_CANDIDATE)
            SetValue(run, i, 0);
        else if (state == STATE_OPEN)
            SetValue(run, i, UNKNOWN_VALUE);
    }

    // A value found while a successor was open, which then stayed unknown, is not proven by
    // the final values: it becomes unknown, and so may the values resting on it.
    run.m_sStep = "check";
    do {
        Sweep(run, threadCount, [&run, &rule](TChessboard& board, TChessboard& scratch, uint64_t i) {
            if (run.m_pStates[i].load(std::memory_order_relaxed) != STATE_DONE)
                return false;
            const uint8_t stored = run.m_pValues[i].load(std::memory_order_relaxed);
            if (stored == UNKNOWN_VALUE || !rule.Decode(i, board))
                return false;
            if (ProvenValue(Evaluate<MODE_CHECK>(rule, board, scratch)) == stored)
                return false;
            run.m_pValues[i].store(UNKNOWN_VALUE, std::memory_order_relaxed);
            return true;
        });
    } while (run.m_nChanged.load() != 0);
}

// The shown board with the plies of a solving root for as long as it lives.
class TAsRoot {
public:
    explicit TAsRoot(TChessboard& board) : m_Board(board), m_nLeft(board.m_shPliesLeft), m_nAtRoot(board.m_shPliesAtRoot)
    {
        if (board.m_shPliesLeft <= 7 || board.m_shPliesLeft != board.m_shPliesAtRoot || !board.IsWhiteToMove())
            board.m_shPliesLeft = board.m_shPliesAtRoot = CUSTOM_PLIES;
    }
    ~TAsRoot()
    {
        m_Board.m_shPliesLeft = m_nLeft;
        m_Board.m_shPliesAtRoot = m_nAtRoot;
    }
    TAsRoot(const TAsRoot&) = delete;
    TAsRoot& operator=(const TAsRoot&) = delete;

private:
    TChessboard& m_Board;
    uint16_t m_nLeft, m_nAtRoot;
};

} // namespace

void precalc_tools::TCustomRuleDeleter::operator()(TCustomRule* rule) const { delete rule; }

TCustomRulePtr precalc_tools::MakeCustomRule(const TGlobalRegister& type) { return TCustomRulePtr(new TCustomRule(type)); }

bool precalc_tools::RecomputeCustomEntry(TCustomRule& rule, uint64_t index, TChessboard& board, uint8_t& value)
{
    if (!rule.Decode(index, board))
        return false;
    thread_local TChessboard scratch(false);
    value = ProvenValue(Evaluate<MODE_CHECK>(rule, board, scratch));
    return true;
}

uint64_t precalc_tools::GetCustomTypeOfRoot(TChessboard& board, std::set<uint8_t>& fixed)
{
    fixed.clear();
    int men = 0;
    for (uint8_t count : board.m_cFigureCounts)
        men += count;
    if (men <= 5)
        return 0;
    TAsRoot root(board);
    TFieldSet fixedFields, second;
    const uint64_t key = board.GetRegisterKey(fixedFields, second);
    if ((key & 1) == 0)
        return 0;
    fixed.insert(fixedFields.m_cFields, fixedFields.m_cFields + fixedFields.m_cCount);
    return key;
}

std::string precalc_tools::GetGenerationTypeName(TChessboard& board)
{
    std::set<uint8_t> fixed;
    const uint64_t key = GetCustomTypeOfRoot(board, fixed);
    if (key == 0)
        return board.GetPositionType();
    TFieldSet fields;
    fields.Clear();
    for (uint8_t field : fixed)
        fields.Add(field);
    return board.GetCustomPositionType(fields, false);
}

TGlobalRegister* precalc_tools::GetCustomRegisterOfRoot(TChessboard& board)
{
    if (!g_pGlobalRegisterContainer)
        return nullptr;
    TAsRoot root(board);
    g_pGlobalRegisterContainer->RemoveRegisterOfBoard(board);
    return g_pGlobalRegisterContainer->GetRegister(board);
}

int precalc_tools::RunCustomGeneration(TChessboard& shown, uint64_t key, const std::set<uint8_t>& fixed, unsigned threadCount,
                                       std::string& report)
{
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    TChessProblem* problem = shown.m_pProblem;
    const auto start = std::chrono::steady_clock::now();
    auto reg = std::make_unique<TGlobalRegister>(key, shown, fixed);
    const std::string type = reg->m_sPosType;
    const uint64_t count = reg->GetPositionCount();
    // The values and the states are held at once.
    const uint64_t needed = 2 * count;
    if (needed > g_nPrecalcQuota.load()) {
        // Small types are small: below a megabyte in bytes.
        const auto size = [](uint64_t bytes) {
            return bytes < (uint64_t{1} << 20) ? std::to_string(bytes) + " bytes" : std::to_string(bytes >> 20) + " MB";
        };
        return RefuseGeneration("The generation of type " + type + " needs " + size(needed) +
                                " of memory; the quota of precalculated data is " + size(g_nPrecalcQuota.load()) + ".");
    }
    auto run = std::make_unique<TCustomRun>();
    run->m_pRegister = reg.get();
    run->m_pProblem = problem;
    run->m_pShown = &shown;
    run->m_nCount = count;
    run->m_sType = type;
    try {
        run->m_pValues = std::make_unique<std::atomic<uint8_t>[]>(count);
        run->m_pStates = std::make_unique<std::atomic<uint8_t>[]>(count);
    } catch (const std::bad_alloc&) {
        return RefuseGeneration("Not enough memory to generate the data of type " + type + ".");
    }
    run->m_pRule = std::make_unique<TCustomRule>(*reg);
    run->m_pRule->m_pValues = run->m_pValues.get();
    run->m_pRule->m_pStates = run->m_pStates.get();
    if (threadCount == 0)
        threadCount = static_cast<unsigned>(std::max<uint64_t>(1, GetProcessorCount(false, true)));
    WriteLog("Generation of precalculated data of type " + type + " started");
    std::string failure;
    try {
        GenerateValues(*run, threadCount);
    } catch (const std::string& text) {
        failure = text == "Break loop" ? "Cancelled by user" : text;
    }
    if (failure.empty() && EngineState(problem) == SCHEDULER_STOP)
        failure = "Cancelled by user";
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

    std::string data(count, '\0');
    uint64_t unknown = 0, mates = 0;
    uint8_t longest = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t value = run->m_pValues[i].load(std::memory_order_relaxed);
        data[i] = static_cast<char>(value);
        if (run->m_pStates[i].load(std::memory_order_relaxed) == STATE_NONE)
            continue;
        if (value == UNKNOWN_VALUE)
            ++unknown;
        else if (value != 0) {
            ++mates;
            longest = std::max(longest, value);
        }
    }
    run.reset();
    const std::string path = reg->GetDataFileName(DATA_FILE_PLAIN, false, false);
    reg.reset();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::string written;
    try {
        written = WriteFileReplacing(path, data);
    } catch (const std::bad_alloc&) {
        written = "Not enough memory to write " + path;
    }
    if (!written.empty()) {
        WriteLog("Generation of precalculated data of type " + type + " failed: " + written);
        SetStatus(NarrowToWide(written));
        ShowBox(written, ErrorCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_ERROR);
        return 1;
    }
    // The next solve loads the new file.
    if (container) {
        TAsRoot root(shown);
        container->RemoveRegisterOfBoard(shown);
        if (TGlobalRegister* loaded = container->GetRegister(shown))
            container->ReleaseRegister(loaded);
    }
    g_nGeneratedLongestMate = longest;
    char text[1024];
    std::snprintf(text, sizeof(text),
                  "Precalculated data of type %s generated in %.1f s: %llu positions, %llu with a mate (longest in %u moves), %llu left "
                  "unknown, file %s",
                  type.c_str(), seconds, static_cast<unsigned long long>(count), static_cast<unsigned long long>(mates),
                  static_cast<unsigned>(longest), static_cast<unsigned long long>(unknown), path.c_str());
    WriteLog(text);
    SetStatus(NarrowToWide(text));
    report = text;
    return 0;
}
