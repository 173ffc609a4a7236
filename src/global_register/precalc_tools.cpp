// The window services of the precalculated-data tools, the type-name walk of the survey, and
// the information tools on the shown board.
#include "global_register/precalc_tools.h"

#include "board/chessboard.h"
#include "board/analysis_context.h"
#include "board/locks.h"
#include "board/text.h"
#include "board/text_utils.h"
#include "global_register/global_register.h"
#include "global_register/precalc_tools_internal.h"
#include "board/special_heuristic_bits.h"
#include "platform/threads.h"
#include "platform/window_services.h"
#include "problems/chess_problem.h"
#include "problems/engine_state.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

std::mutex g_HandlersLock;
TPrecalcToolHandlers g_Handlers;

// Gives a copy, so the lock is already free when the caller runs a handler. A handler may thus
// call these services again, or install other handlers, without blocking on the non-recursive
// mutex.
TPrecalcToolHandlers Handlers()
{
    std::lock_guard<std::mutex> guard(g_HandlersLock);
    return g_Handlers;
}

} // namespace

void SetPrecalcToolHandlers(const TPrecalcToolHandlers& handlers)
{
    // The set is replaced as a whole under the lock, so a reader gets the old handlers or the new
    // ones, never a mixture. A call that already took its copy may still run an old handler.
    std::lock_guard<std::mutex> guard(g_HandlersLock);
    g_Handlers = handlers;
}

namespace precalc_tools {

int ShowBox(const std::string& text, const std::string& caption, unsigned buttons)
{
    if (auto handler = Handlers().m_pfnShowBox)
        return handler(text, caption, buttons);
    std::printf("%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stdout);
    // With no window nobody can answer, and OK is returned whatever buttons were asked for.
    // Callers that ask a question must therefore test for the yes answer, not for the absence of a
    // no.
    return MESSAGE_BOX_ANSWER_OK;
}

void SetStatus(const std::wstring& text)
{
    if (auto handler = Handlers().m_pfnSetStatusText) {
        handler(text);
        return;
    }
    std::printf("%s\n", WideToNarrow(text).c_str());
    // Flushed at once so that the text appears while a long run goes on, also when the output goes
    // to a pipe or a file.
    std::fflush(stdout);
}

void Repaint()
{
    if (auto handler = Handlers().m_pfnRepaint)
        handler();
}

void RepaintAtOnce()
{
    if (auto handler = Handlers().m_pfnRepaintAtOnce)
        handler();
    else
        Repaint();
}

void PumpMessages()
{
    if (auto handler = Handlers().m_pfnPumpMessages)
        handler();
}

void WriteLog(const std::string& line)
{
    if (auto handler = Handlers().m_pfnWriteLog) {
        handler(line);
        return;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void MarkProblemSolving(bool bOn)
{
    if (auto handler = Handlers().m_pfnMarkProblemSolving)
        handler(bOn);
}

void ClearRedoList()
{
    if (auto handler = Handlers().m_pfnClearRedoList)
        handler();
}

void CopyToClipboard(const std::string& text)
{
    // Without a handler the text is dropped; unlike the status and log lines it is not written to
    // standard output.
    if (auto handler = Handlers().m_pfnCopyToClipboard)
        handler(text);
}

std::string ByLanguage(const wchar_t* polish, const wchar_t* english, const wchar_t* ukrainian)
{
    return WideToNarrow(SelectTextByLanguage(polish, english, ukrainian));
}

std::string InformationCaption() { return ByLanguage(L"Informacja", L"Information", L"Інформація"); }
std::string QuestionCaption() { return ByLanguage(L"Pytanie", L"Question", L"Питання"); }
std::string ErrorCaption() { return ByLanguage(L"Błąd", L"Error", L"Помилка"); }

// A missing problem counts as running, so a tool started without one is neither paused nor stopped
// through this state.
uint8_t EngineState(const TChessProblem* problem)
{
    return problem ? TEngineStateView::Read(*problem).m_cState : SCHEDULER_RUN;
}

// Returns while the engine runs, holds the calling thread in any state other than run and stop,
// and leaves by an exception on a stop. The exception is a std::string, so a handler for
// std::exception does not catch it.
void PollEngineState(const TChessProblem* problem)
{
    for (;;) {
        const uint8_t state = EngineState(problem);
        if (state == SCHEDULER_STOP)
            throw std::string("Break loop");
        if (state == SCHEDULER_RUN)
            return;
        // The state is looked at again ten times a second, so a waiting worker uses hardly any
        // processor time and notices a resume or a stop within about 100 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Gives a worker its own board with its own analysis context, holding the shown position. The
// caller owns the result; root is stored as a plain pointer and has to outlive the worker's use of
// it.
std::unique_ptr<TChessboard> MakeToolWorkerBoard(const TChessboard& shown, TChessProblem* problem, TChessboard* root)
{
    auto owner = std::make_unique<TChessboard>(true);
    TAnalysisContext* context = owner->m_pAnalysisContext;
    *owner = shown;
    // The context made by the constructor was noted before the assignment and is put back here, so
    // that the worker does not share the shown board's context.
    owner->m_pAnalysisContext = context;
    owner->m_pPrevious = nullptr;
    owner->m_LastMove = TMove{};
    owner->m_pProblem = problem;
    context->m_Pass.m_pRootBoard = root;
    // The context points back at its board by address. Moving the returned unique_ptr keeps that
    // address, but copying the board elsewhere would not carry this link over correctly.
    context->m_Pass.m_pOwnerBoard = owner.get();
    return owner;
}

} // namespace precalc_tools

// Steps like an odometer: finds the rightmost letter that can still grow, raises it by one and
// gives all letters after it the same value. Without pawns "QQn" becomes "QRR", since n is the
// last letter and the Q before it moves on to R. The name is changed in place and is left
// untouched when the result is false.
bool NextPositionTypeString(int n, char* text, bool bPawns)
{
    const std::string order = bPawns ? "QRBNPqrbnp" : "QRBNqrbn";
    // The white letters come first in the order, so this count is also the index of the first
    // black letter.
    const size_t whiteLetters = bPawns ? 5 : 4;
    for (int i = n - 1; i >= 0; --i) {
        const size_t at = order.find(text[i]);
        if (at == std::string::npos)
            return false;
        // A letter at the end of the order cannot grow, and the first letter must not go past the
        // white ones. "Nnn" is therefore the last name of three letters without pawns.
        if (at + 1 >= order.size() || (i == 0 && at + 1 >= whiteLetters))
            continue;
        // Filling up with the raised letter gives the smallest name that keeps the letters
        // non-decreasing, so no combination of men is skipped or met twice under another spelling.
        for (int j = i; j < n; ++j)
            text[j] = order[at + 1];
        return true;
    }
    return false;
}

bool IsPositionTypeWithoutData(const std::string& type)
{
    static const std::set<std::string> names = {"B",  "N",  "NN", "Nq", "Nr", "Nb",  "Nn",  "Bq",
                                                "Br", "Bb", "Bn", "Bp", "NNq", "NNr", "Bqp", "Brp"};
    if (names.count(type))
        return true;
    // A lone white knight or bishop against two black men of which the first is no pawn, such as
    // "Bqr". The third letter needs no test: in a name in standard order a black letter is
    // followed only by black ones. "NNq" fails here because its second letter is white, which is
    // why the table lists it.
    return type.size() == 3 && (type[0] == 'N' || type[0] == 'B') && type[1] >= 'a' && type[1] <= 'z' && type[1] != 'p';
}

using namespace precalc_tools;

namespace {

// A register holding one use for the tool; given back when the guard ends.
class TToolRegister {
public:
    // Takes over a use that GetRegister has already given and does not add one. A null register is
    // allowed and makes the guard test false.
    explicit TToolRegister(TGlobalRegister* reg) : m_pRegister(reg) {}
    ~TToolRegister()
    {
        if (m_pRegister && g_pGlobalRegisterContainer)
            g_pGlobalRegisterContainer->ReleaseRegister(m_pRegister);
    }
    // A copy would release the same use a second time, so copying is ruled out.
    TToolRegister(const TToolRegister&) = delete;
    TToolRegister& operator=(const TToolRegister&) = delete;
    TGlobalRegister* operator->() const { return m_pRegister; }
    explicit operator bool() const { return m_pRegister != nullptr; }
    TGlobalRegister* Get() const { return m_pRegister; }

private:
    TGlobalRegister* m_pRegister;
};

// A non-null result carries one use that the caller has to give back, either through TToolRegister
// or by calling ReleaseRegister itself.
TGlobalRegister* RegisterOf(const TChessboard& board)
{
    return g_pGlobalRegisterContainer ? g_pGlobalRegisterContainer->GetRegister(board) : nullptr;
}

// Types with and without pawns are numbered by different schemes. This choice and the one in
// DecodePosition must stay alike, or an index would be decoded into another position.
uint64_t IndexOf(const TGlobalRegister& reg, const TChessboard& board)
{
    return reg.m_bHasPawns ? reg.GetIndexWithPawns(board) : reg.GetIndexWithoutPawns(board);
}

bool DecodePosition(const TGlobalRegister& reg, uint64_t index, TChessboard& board)
{
    return reg.m_bHasPawns ? reg.GetPositionByIndexWithPawns(index, &board) : reg.GetPositionByIndexWithoutPawns(index, &board);
}

// "#n" for an answer of 2n - 1 plies.
std::string MateText(int16_t plies)
{
    char text[16];
    // Five plies are White's three moves and Black's two replies: 5 / 2 + 1 gives "#3", and one
    // ply gives "#1".
    std::snprintf(text, sizeof(text), "#%d", plies / 2 + 1);
    return text;
}

void InformBox(const std::string& text)
{
    ShowBox(text, InformationCaption(), MESSAGE_BOX_OK | MESSAGE_BOX_ICON_INFORMATION);
}

// Decodes the index into the shown board; a failed decoding leaves the board as it was, so
// that it always holds a whole position of its type. A decoded position is shown as it is,
// checks included (a solve refuses what it cannot start from); its lists and check states are
// recounted for the tools that read them.
bool DecodeIntoShownBoard(const TGlobalRegister& reg, uint64_t index, TChessboard& shown)
{
    uint8_t fields[64] = {};
    std::memcpy(fields, shown.m_cFields, 64);
    // The king coordinates are kept apart from the squares, so both are saved; restoring only the
    // squares after a failed decoding would leave the kings' places out of step with them.
    const int8_t kings[4] = {shown.m_cWhiteKingFile, shown.m_cWhiteKingRank, shown.m_cBlackKingFile, shown.m_cBlackKingRank};
    if (DecodePosition(reg, index, shown)) {
        shown.TryRecountAndValidate(false);
        return true;
    }
    std::memcpy(shown.m_cFields, fields, 64);
    shown.m_cWhiteKingFile = kings[0];
    shown.m_cWhiteKingRank = kings[1];
    shown.m_cBlackKingFile = kings[2];
    shown.m_cBlackKingRank = kings[3];
    // The lists and check states have to fit the restored squares again, just as after a
    // successful decoding.
    shown.TryRecountAndValidate(false);
    return false;
}

} // namespace

void ShowGlobalRegisterStatus()
{
    TGlobalRegisterContainer* container = g_pGlobalRegisterContainer;
    const uint64_t used = container ? container->GetMemoryUsed() : 0;
    char line[128];
    // The translated text is itself the format string, so each language version must keep exactly
    // one %llu. The shift by 20 turns bytes into whole megabytes, rounded down.
    std::snprintf(line, sizeof(line),
                  ByLanguage(L"Bieżący rozmiar globalnego rejestru w pamięci: %llu MB",
                             L"Current size of global register in memory: %llu MB",
                             L"Поточний розмір глобального реєстру в пам'яті: %llu MB")
                      .c_str(),
                  static_cast<unsigned long long>(used >> 20));
    std::string text = line;
    const size_t pending = CountPendingGlobalRegisterLoads();
    if (pending)
        text += ByLanguage(L"\nŁadowanie ", L"\nLoading ", L"Завантаження ") + std::to_string(pending) +
                ByLanguage(L" rejestru/ów w toku.", L" register(s) pending.", L"регістри/ів в очікуванні.");
    std::map<std::string, TRegisterStatus> status;
    if (container)
        container->GetRegisterStatus(status);
    if (!status.empty())
        text += ByLanguage(L"\n\nSzczegóły:\n", L"\n\nDetails:\n", L"\n\nДеталі:\n");
    std::string failed;
    // Read after the rows were collected, so the ages below are measured from a moment later than
    // the uses recorded in them.
    const uint64_t now = GetTickCount64();
    for (const auto& [name, row] : status) {
        // A size of -1 marks a register that could not be had. Such names are gathered into one
        // common line at the end, and the cast to unsigned below never sees the -1.
        if (row.m_nMemoryUsed == -1) {
            failed += name + " ";
            continue;
        }
        text += name + " " + std::to_string(static_cast<uint64_t>(row.m_nMemoryUsed) / 1048576) + " MB";
        if (row.m_nUseCount != 0)
            text += " AllocCount=" + std::to_string(row.m_nUseCount);
        else
            text += " LastAccess " + std::to_string((now - row.m_nLastUseTick + 500) / 1000) + " sec(s). ago";
        text += "\n";
    }
    if (!failed.empty())
        text += failed + "-" +
                ByLanguage(L" niedostępny/zbędny/za mało pamięci\n", L" unavailable/redundant/not enough memory\n",
                           L" недоступний/надлишковий/недостатньо пам'яті\n");
    InformBox(text);
}

void ShowPositionInfo(TChessboard& shown)
{
    // An odd number of plies left means that White is to move, the only side the data are stored
    // for.
    if ((shown.m_shPliesLeft & 1) == 0) {
        InformBox(ByLanguage(L"Brak informacji o pozycjach przed ruchem czarnych", L"No information about positions before Black's move",
                             L"Немає інформації про позиції до ходу чорних"));
        return;
    }
    TToolRegister reg(RegisterOf(shown));
    if (!reg) {
        InformBox(ByLanguage(L"Brak informacji o pozycjach tego typu", L"No information about positions of this type",
                             L"Інформації про цей вид позиції немає"));
        return;
    }
    const uint64_t index = IndexOf(*reg.Get(), shown);
    // Read as a signed 16-bit number, the register's 65535 for an unknown entry becomes -1 and can
    // be told from a mate length.
    const int16_t v = static_cast<int16_t>(reg->IsMateByIndex(shown));
    std::string text;
    if (v == 0)
        text = "Brak mata w tej pozycji";
    else if (v == -1)
        text = "Brak danych o tej pozycji";
    else
        text = MateText(v);
    text += " (indeks tej pozycji: ";
    text += std::to_string(index);
    text += ")";
    SetStatus(NarrowToWide(text));
    Repaint();
}

void GoToAdjacentPositionOfType(TChessboard& shown, int step)
{
    if ((shown.m_shPliesLeft & 1) == 0) {
        InformBox(ByLanguage(L"Brak informacji o pozycjach przed ruchem czarnych", L"No info about positions before Black's move",
                             L"Немає інформації про позиції до ходу чорних"));
        return;
    }
    TToolRegister reg(RegisterOf(shown));
    if (!reg) {
        InformBox(ByLanguage(L"Brak informacji o pozycjach tego typu", L"No info on positions of this type",
                             L"Інформації про цей вид позиції немає"));
        return;
    }
    uint64_t i = IndexOf(*reg.Get(), shown);
    const uint64_t count = reg->GetPositionCount();
    for (;;) {
        // The sum is unsigned and wraps: stepping back from index 0 gives the largest 64-bit
        // value. The single test against count thus ends the walk at both ends.
        i += static_cast<uint64_t>(static_cast<int64_t>(step));
        if (i >= count)
            break;
        // Not every index stands for a position that can be decoded, so the walk goes on to the
        // next that can. If none is left, the board still holds the position it started from.
        if (DecodeIntoShownBoard(*reg.Get(), i, shown))
            break;
    }
}

void PastePositionByIndex(TChessboard& shown, const std::string& text)
{
    const std::string trimmed = TrimSpaces(text);
    for (char c : trimmed)
        if (c < '0' || c > '9') {
            // The test also turns away a leading minus, which std::stoull would accept and wrap
            // into a huge index.
            InformBox(ByLanguage(L"Oczekiwana liczba całkowita", L"Expected a integer number", L"Очікується ціле число"));
            return;
        }
    // Only digits are left: the conversion fails on an empty text or an overflow, with the
    // same texts whatever library the program is built with.
    if (trimmed.empty())
        throw std::invalid_argument("invalid stoull argument");
    uint64_t index = 0;
    try {
        // Values above 18446744073709551615 do not fit and end in the exception below, which goes
        // to the caller; no box is shown here for it.
        index = std::stoull(trimmed);
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stoull argument out of range");
    }
    TToolRegister reg(RegisterOf(shown));
    if (!reg) {
        InformBox(ByLanguage(L"Brak informacji o pozycjach tego typu", L"No information about positions of this type",
                             L"Інформації про цей вид позиції немає"));
        return;
    }
    // The index belongs to the type now on the board, so the same number gives different positions
    // for different types. When decoding fails, the former position stays and is merely repainted.
    DecodeIntoShownBoard(*reg.Get(), index, shown);
    Repaint();
}

void ShowGlobalRegisterInfo(TChessboard& board)
{
    int white = 0, black = 0;
    for (uint8_t code : board.m_cFields) {
        if (!code)
            continue;
        if (code & FIGURE_WHITE)
            ++white;
        else
            ++black;
    }
    // Held in 32 bits so that this -1 stays distinct from the register's unsigned 65535.
    int32_t answer = -1; // none
    bool bValid = true;
    try {
        // A position being edited may be invalid. The exception is swallowed on purpose: the
        // status text then gives the count of men without any stored mate.
        board.RecountAndValidate(false);
    } catch (...) {
        bValid = false;
    }
    if (bValid && board.m_cBlackKingCheck == -1) {
        // The load below may take long on this thread: the note must be on screen first.
        SetStatus(L"Odczyt danych prekalkulowanych dla tego typu pozycji...");
        RepaintAtOnce();
        int men = 0;
        for (uint8_t count : board.m_cFigureCounts)
            men += count;
        TGlobalRegister* found = nullptr;
        if (men >= 1 && men <= 5) {
            found = RegisterOf(board);
        } else if (men > 5) {
            const bool bRoot = board.m_shPliesLeft == board.m_shPliesAtRoot;
            // The last move was a capture if its target square was occupied on the board before
            // it. The test against 64 keeps a board without a real last move from reading outside
            // the squares.
            const bool bCapture = board.m_pPrevious && board.m_LastMove.m_cTo < 64 && board.m_pPrevious->m_cFields[board.m_LastMove.m_cTo] != 0;
            const bool bPromotion = (board.m_LastMove.m_cPromotion & FIGURE_TYPE_MASK) != 0;
            bool bCandidate = true;
            // With more men a register is sought only for a candidate. The SH_SINGLEQUEENMATE flag
            // makes every such position one; without it the position must be the root or come from
            // a capture or a promotion, and must also pass one of the two single-queen tests.
            if (!(board.m_nSpecialHeuristics & SH_SINGLEQUEENMATE)) {
                if (!bRoot && !bCapture && !bPromotion)
                    bCandidate = false;
                else
                    bCandidate = board.IsSingleQueenMatePosition(false) || board.IsSingleQueenMatePosition(true);
            }
            if (bCandidate) {
                if (bRoot) {
                    found = RegisterOf(board);
                } else if (board.m_cFigureCounts[COUNT_WHITE_QUEENS] != 0) {
                    const TAnalysisContext* context = board.m_pAnalysisContext;
                    const uint8_t to = board.m_LastMove.m_cTo;
                    // Below the root, a capture on one of the white fields of the single-queen
                    // heuristic that is not also among its black pawn fields rules the lookup out.
                    // Without an analysis context nothing is ruled out this way.
                    const bool bFixedCapture = bCapture && context && context->m_Heuristics.m_SingleQueenMateWhiteFields.Contains(to) &&
                                               !context->m_Heuristics.m_SingleQueenMateBlackPawnFields.Contains(to);
                    if (!bFixedCapture)
                        found = RegisterOf(board);
                }
            }
        }
        // The flag is set or cleared after every lookup, so it does not keep the answer for an
        // earlier position of the edited board.
        if (found)
            board.m_shNodeFlags |= NODE_FLAG_GLOBAL_REGISTER;
        else
            board.m_shNodeFlags &= ~NODE_FLAG_GLOBAL_REGISTER;
        // With castling or en passant rights the stored mate is not asked for, and the text gets
        // no "DB" part even though a register was found.
        if (found && board.HasNoCastlingOrEnPassantRights())
            answer = found->IsMateByIndex(board);
        // No guard is used here, so the use is given back by hand, after the last access to the
        // register.
        if (found && g_pGlobalRegisterContainer)
            g_pGlobalRegisterContainer->ReleaseRegister(found);
        SetStatus(L"");
        Repaint();
    }
    // A white king and queen against a lone king give "2+1"; with a stored answer of 5 plies the
    // whole text is "2+1  DB: #3".
    std::string text = std::to_string(white) + "+" + std::to_string(black);
    if (answer >= 0) {
        // Unsigned, as the register gives it: an unknown entry shows as such a mate, not as #1.
        text += "  DB: ";
        if (answer == 0) {
            text += "Brak mata w tej pozycji";
        } else {
            char mate[16];
            std::snprintf(mate, sizeof(mate), "#%d", static_cast<int>(answer / 2 + 1));
            text += mate;
        }
    }
    SetStatus(NarrowToWide(text));
}

void ShowMaxMatePosition(TChessboard& shown, bool bPrevious)
{
    TToolRegister reg(RegisterOf(shown));
    if (!reg) {
        InformBox(ByLanguage(L"Brak informacji o pozycjach tego typu", L"No information about positions of this type",
                             L"Інформації про цей вид позиції немає"));
        return;
    }
    bool bStartOver = false;
    // The set, the cursor and the number last from one call to the next and belong to a single
    // register. The cursor is compared only when that register is the current one and the set has
    // entries.
    if (g_pMaxMateRegister == reg.Get() && !g_setMaxMateIndexes.empty()) {
        if (bPrevious && g_itMaxMateCursor == g_setMaxMateIndexes.begin())
            return;
        // The cursor at the end means that the positions found so far are used up; a new round
        // starts only after the user agrees, and any other answer leaves the state as it is.
        if (!bPrevious && g_itMaxMateCursor == g_setMaxMateIndexes.end()) {
            if (ShowBox("Nie ma więcej takich pozycji. Czy zacząć poszukiwanie od początku?", QuestionCaption(),
                        MESSAGE_BOX_YES_NO | MESSAGE_BOX_ICON_QUESTION) != MESSAGE_BOX_ANSWER_YES)
                return;
            bStartOver = true;
        }
    } else {
        // There is nothing to go back to before a first position has been found. The state is
        // reset only for a different register.
        if (bPrevious)
            return;
        bStartOver = g_pMaxMateRegister != reg.Get();
    }
    if (bStartOver) {
        g_setMaxMateIndexes.clear();
        // Clearing invalidates iterators to the removed elements, so the cursor has to be set anew
        // before anything compares or moves it.
        g_itMaxMateCursor = g_setMaxMateIndexes.end();
        g_pMaxMateRegister = reg.Get();
        g_nMaxMatePositionNumber = 0;
    }
    int16_t h;
    if (!bPrevious) {
        h = reg->GetNextMaxMateIndex(&shown);
        ++g_nMaxMatePositionNumber;
    } else {
        h = reg->GetPreviousMaxMateIndex(&shown);
        // A negative result means there is no earlier position; the number, the redo list and the
        // status text then stay as they were.
        if (h < 0)
            return;
        --g_nMaxMatePositionNumber;
    }
    // The board now shows another position, to which the moves taken back no longer belong.
    ClearRedoList();
    shown.TryRecountAndValidate(false);
    char text[96];
    // The text gives the mate, the number of the position in the walk and the size of the set, for
    // example "#12 (3/40)".
    std::snprintf(text, sizeof(text), "#%d (%lld/%zu)", h, static_cast<long long>(g_nMaxMatePositionNumber), g_setMaxMateIndexes.size());
    SetStatus(NarrowToWide(text));
    Repaint();
}
