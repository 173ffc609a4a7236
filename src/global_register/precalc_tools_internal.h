// What the precalculated-data tools share: their boxes, status text and captions through the
// window's handlers (standard output without a window).
#pragma once

#include "board/chessboard.h"
#include "board/text_utils.h"
#include "board/locks.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class TChessboard;
class TGlobalRegister;

class TChessProblem;
class TCustomRule;

namespace precalc_tools {

// Every pass of a generation recomputes every open index, as it does for custom types: the
// reference the faster passes are compared with.
extern std::atomic<bool> g_bGenerationFullPasses;

// While a generation runs: the registers of the types one capture or promotion away, held by
// it, so that its recomputations take them without the container's locks (null otherwise).
struct THeldSuccessors {
    std::vector<TGlobalRegister*> m_vRegisters;
    std::vector<uint64_t> m_vKeysWithoutRegister;
};
extern std::atomic<const THeldSuccessors*> g_pHeldSuccessors;
// Whether the key's answer is known: its held register, or null for a type the container has
// no register of.
bool FindHeldSuccessor(uint64_t key, TGlobalRegister*& reg);

// The generation's refusal: a box, a log line and the status text; 1.
int RefuseGeneration(const std::string& text);

// One side's moves for a recomputation from the successors: the replies to a check, else every
// figure's moves while the list has room for one more figure's.
template <bool bWhite>
int GenerateSuccessorMoves(const TChessboard& board, TMove* moves)
{
    if ((bWhite ? board.m_cWhiteKingCheck : board.m_cBlackKingCheck) >= 0)
        return bWhite ? board.GenerateWhiteCheckReplies(moves) : board.GenerateBlackCheckReplies(moves);
    int count = 0;
    for (int s = 0; s < 64 && count < MAX_MOVES - 32; ++s)
        if (board.m_cFields[s] & (bWhite ? FIGURE_WHITE : FIGURE_BLACK))
            count += bWhite ? board.GenerateWhiteFigureMoves(static_cast<uint8_t>(s), moves + count)
                            : board.GenerateBlackFigureMoves(static_cast<uint8_t>(s), moves + count);
    return count;
}

// ---- Custom position types ----
// The custom type of a board taken as a solving root (White to move, more than seven plies
// left): its key, 0 when it has none, and its fixed fields.
uint64_t GetCustomTypeOfRoot(TChessboard& board, std::set<uint8_t>& fixed);
// The name of the type the generation makes for the board: its custom type or its material.
std::string GetGenerationTypeName(TChessboard& board);
// The container's register of the board's custom type loaded afresh, the board taken as a
// solving root; the caller releases it.
TGlobalRegister* GetCustomRegisterOfRoot(TChessboard& board);
// Generates the custom type of the shown board (key and fixed fields from GetCustomTypeOfRoot).
int RunCustomGeneration(TChessboard& shown, uint64_t key, const std::set<uint8_t>& fixed, unsigned threadCount, std::string& report);
// The rule of a custom type's values over its stored data, for the verification.
struct TCustomRuleDeleter {
    void operator()(TCustomRule* rule) const;
};
using TCustomRulePtr = std::unique_ptr<TCustomRule, TCustomRuleDeleter>;
TCustomRulePtr MakeCustomRule(const TGlobalRegister& type);
// Decodes the index into the thread's board; false when it is no position. Otherwise value is
// what the stored values one full move deeper prove: 0 no mate, n a mate in n, 255 nothing.
bool RecomputeCustomEntry(TCustomRule& rule, uint64_t index, TChessboard& board, uint8_t& value);

int ShowBox(const std::string& text, const std::string& caption, unsigned buttons);
void SetStatus(const std::wstring& text);
void Repaint();
void RepaintAtOnce();
void PumpMessages();
void WriteLog(const std::string& line);
void MarkProblemSolving(bool bOn);
void ClearRedoList();
void CopyToClipboard(const std::string& text);

// How far a tool's run over the indexes has come: its threads add what they did, chunk by chunk,
// and the status line is redrawn once a step's worth has come since it was last drawn, so that
// the threads do not queue for the window.
class TIndexProgress {
public:
    explicit TIndexProgress(uint64_t step) : m_nStep(step) {}
    void Add(uint64_t count) { m_nProcessed.fetch_add(count, std::memory_order_relaxed); }
    uint64_t Processed() const { return m_nProcessed.load(std::memory_order_relaxed); }
    // Shows text(processed), a std::string, when a step is due.
    template <typename TText>
    void Report(const TText& text)
    {
        const uint64_t processed = Processed();
        if (processed - m_nLastReported.load(std::memory_order_relaxed) < m_nStep)
            return;
        CCriticalSectionGuard guard(m_csReport);
        m_nLastReported.store(processed, std::memory_order_relaxed);
        SetStatus(NarrowToWide(text(processed)));
        Repaint();
    }

private:
    const uint64_t m_nStep;
    std::atomic<uint64_t> m_nProcessed{0}, m_nLastReported{0};
    CCriticalSection m_csReport{4000};
};

// "Information", "Question" and "Error" in the user-interface language.
std::string InformationCaption();
std::string QuestionCaption();
std::string ErrorCaption();
// A text chosen by the user-interface language, as narrow text.
std::string ByLanguage(const wchar_t* polish, const wchar_t* english, const wchar_t* ukrainian);

// The engine state of the tool's problem; running when the tool has none.
uint8_t EngineState(const TChessProblem* problem);
// Sleeps while paused; a stop throws the tools' "Break loop".
void PollEngineState(const TChessProblem* problem);

// A worker's board for a tool over a type's indexes: a copy of the shown board with an analysis
// context of its own, no line behind it, the problem's engine control, and lines that start from
// `root` (no figure at home: the data know no castling).
std::unique_ptr<TChessboard> MakeToolWorkerBoard(const TChessboard& shown, TChessProblem* problem, TChessboard* root);

// The indexes 0 .. count - 1 in chunks taken by threadCount threads, this one among them. Each
// thread makes its worker once (makeWorker()) and runs worker(begin, end) per chunk; the first
// exception ends every thread at its next chunk and is thrown on here.
template <typename TMakeWorker>
void RunOverIndexesInChunks(uint64_t count, unsigned threadCount, TMakeWorker&& makeWorker)
{
    constexpr uint64_t CHUNK = 1024;
    std::atomic<uint64_t> next{0};
    std::atomic<bool> bFailed{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto body = [&] {
        try {
            auto worker = makeWorker();
            for (;;) {
                if (bFailed.load(std::memory_order_relaxed))
                    return;
                const uint64_t begin = next.fetch_add(CHUNK, std::memory_order_relaxed);
                if (begin >= count)
                    return;
                worker(begin, std::min(count, begin + CHUNK));
            }
        } catch (...) {
            std::lock_guard<std::mutex> guard(failureLock);
            if (!failure)
                failure = std::current_exception();
            bFailed = true;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < threadCount; ++t)
        threads.emplace_back(body);
    body();
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace precalc_tools
