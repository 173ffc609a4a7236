// The moves logs: with the LogMoves setting the logging search members write the analysis tree,
// one file per problem and search thread, one line per move and per result.
#include "search/moves_logger.h"

#include "board/position_id.h"
#include "board/search_results.h"
#include "board/text.h"
#include "heuristics/special_heuristics.h"
#include "platform/user_folders.h"
#include "problems/chess_problem.h"

#include <cstdio>
#include <string>

// Turns steps of the search into text lines indented by tabs, one level per ply played since the
// root. LogMove opens the context's file when it is needed, while LogText and LogResult write only
// through a handle that is already there, so a move has to be logged before their lines can
// appear. All three check MayLog before taking the global lock, and they share the handle and its
// thread number in the context's m_Pass.
CCriticalSection g_csMovesLog{1000};

namespace {

// Depths are computed as unsigned 16-bit differences, so this bound also drops negative ones: a
// result logged on the root board itself gives -1, which becomes 65535.
constexpr uint16_t MAX_LOGGED_DEPTH = 600;

// Releases the lock on every early return. LogMove holds it while OpenMovesLog takes it again, so
// the section must be re-entrant within a thread.
class TMovesLogGuard {
public:
    TMovesLogGuard() { g_csMovesLog.Enter(); }
    ~TMovesLogGuard() { g_csMovesLog.Leave(); }
    TMovesLogGuard(const TMovesLogGuard&) = delete;
    TMovesLogGuard& operator=(const TMovesLogGuard&) = delete;
};

bool MayLog(const TAnalysisContext* c)
{
    return c && c->m_Control.m_bMovesLogEnabled && c->m_Heuristics.m_cQuickerMateNesting == 0 && c->m_Control.m_cHeuristicTestNesting == 0;
}

void WriteTabs(FILE* file, int count)
{
    for (int i = 0; i < count; ++i)
        std::fputc('\t', file);
}

std::string PositionKeyText(const TChessboard& board)
{
    TChessboardId id;
    id.FromChessboard(board);
    return ToAlphanum6(id);
}

} // namespace

void OpenMovesLog(TAnalysisContext& context)
{
    TMovesLogGuard guard;
    const int32_t thread = context.m_Pass.m_shThreadNumber;
    if (context.m_Pass.m_pMovesLog && context.m_Pass.m_nMovesLogThread == thread)
        return;
    // Must be read before the handle is overwritten below.
    const bool bInherited = context.m_Pass.m_pMovesLog != nullptr;
    const TChessboard* owner = context.m_Pass.m_pOwnerBoard;
    const uint32_t number = owner && owner->m_pProblem ? owner->m_pProblem->m_nNumber : 0;
    const std::string name = GetUserDataFolder() + "/MovesLogger_problem" + std::to_string(number) + "_thread" + std::to_string(thread) + ".log";
    context.m_Pass.m_nMovesLogThread = thread;
    // The handle a worker's context inherited belongs to its parent: it is not closed here.
    context.m_Pass.m_pMovesLog = std::fopen(name.c_str(), "a");
    context.m_Pass.m_bMovesLogInherited = 0;
    if (!context.m_Pass.m_pMovesLog)
        return;
    std::fputs("----------------------------------------------------\n", context.m_Pass.m_pMovesLog);
    if (bInherited)
        std::fputs("NextMultithreadingLevel analysis...\n", context.m_Pass.m_pMovesLog);
}

void TChessboard::LogMove(const TMove* move, bool bWithText) const
{
    TAnalysisContext* c = m_pAnalysisContext;
    if (!MayLog(c))
        return;
    // Gives the move the same index in both forms. With text, the board already has the move made:
    // 9 plies at the root and 8 left give 0. Without text, the move is still to be made: 9 and 9
    // also give 0.
    const uint16_t b = static_cast<uint16_t>(m_shPliesAtRoot - m_shPliesLeft - (bWithText ? 1 : 0));
    if (b > MAX_LOGGED_DEPTH)
        return;
    TMovesLogGuard guard;
    // A context copied for another thread still carries its parent's handle; the differing thread
    // number makes it open its own file.
    if (!c->m_Pass.m_pMovesLog || c->m_Pass.m_nMovesLogThread != c->m_Pass.m_shThreadNumber)
        OpenMovesLog(*c);
    FILE* file = c->m_Pass.m_pMovesLog;
    if (!file)
        return;
    WriteTabs(file, b + 1);
    char prefix[32];
    if (b % 2 == 0)
        std::snprintf(prefix, sizeof(prefix), "%d.", b / 2 + 1);
    else
        std::snprintf(prefix, sizeof(prefix), "%d ... ", b / 2 + 1);
    if (!bWithText) {
        // Fields count eight to a rank, so 12 to 28 prints as e2-e4.
        std::fprintf(file, "%s%c%d-%c%d\n", prefix, 'a' + move->m_cFrom % 8, move->m_cFrom / 8 + 1, 'a' + move->m_cTo % 8,
                     move->m_cTo / 8 + 1);
        return;
    }
    const TMove& last = m_LastMove;
    const uint8_t figure = m_pPrevious ? m_pPrevious->m_cFields[last.m_cFrom] : m_cFields[last.m_cTo];
    const bool bPawn = (figure & FIGURE_TYPE_MASK & ~FIGURE_BLOCKED) == FIGURE_PAWN;
    // A pawn that changes file counts as capturing, which covers en passant, where the target
    // field was empty.
    const bool bCapture = (m_pPrevious && m_pPrevious->m_cFields[last.m_cTo] != 0) ||
                          (bPawn && FileOf(last.m_cFrom) != FileOf(last.m_cTo));
    char text[MOVE_TEXT_SIZE + 1];
    Move2String(last, text, figure, bCapture);
    const std::string key = PositionKeyText(*this);
    if (b == 0) {
        std::string pass;
        if (m_cPass == 1) {
            char head[96];
            std::snprintf(head, sizeof(head), "1%c Heur=%d HeurParams=%d ", 'a' + c->m_Control.m_cRelaxationNumber,
                          static_cast<int32_t>(m_nSpecialHeuristics), static_cast<int32_t>(m_nHeuristicParams));
            pass = head + GetSpecialHeuristicsText(this);
        } else {
            pass = std::to_string(m_cPass);
        }
        std::fprintf(file, "%s%s %s Pass %s\n", prefix, text, key.c_str(), pass.c_str());
    } else {
        std::fprintf(file, "%s%s %s\n", prefix, text, key.c_str());
    }
}

void TChessboard::LogText(const char* text) const
{
    TAnalysisContext* c = m_pAnalysisContext;
    if (!MayLog(c))
        return;
    TMovesLogGuard guard;
    const uint16_t d = static_cast<uint16_t>(m_shPliesAtRoot - m_shPliesLeft - 1);
    if (d > MAX_LOGGED_DEPTH || !c->m_Pass.m_pMovesLog)
        return;
    WriteTabs(c->m_Pass.m_pMovesLog, m_shPliesAtRoot - m_shPliesLeft);
    std::fprintf(c->m_Pass.m_pMovesLog, "%s\n", text);
}

std::string FormatMovesLogResult(uint16_t d, int8_t code, int32_t doubtfulReason)
{
    // Two plies share one move number: index 2 gives "2." and index 3 gives "2 ...".
    const int n = d / 2 + 1;
    const char* separator = d % 2 == 0 ? "." : " ...";
    const char* what;
    // The signed code is compared as an unsigned byte, so -1 is matched as 255 and -3 as 253.
    switch (static_cast<uint8_t>(code)) {
    case 0: what = "no mate"; break;
    case 1: what = "mate"; break;
    case 252: what = "end of FindForcedMate depth"; break;
    case 253: what = "position repetition"; break;
    case 255: what = "doubtful"; break;
    default: what = "result error"; break;
    }
    std::string line = std::to_string(n) + separator + what;
    if (static_cast<uint8_t>(code) == 255) {
        // Only -32 to -2 count as impossible. A reason with just the top bit set is negative too,
        // but lies far below -32 and is still looked up as a heuristic.
        const int32_t r = doubtfulReason;
        if (r == 0 || r == -1)
            line += " (" + std::to_string(r) + " (temp.reg.))";
        else if (r >= -32 && r <= -2)
            line += "/impossible (" + std::to_string(r) + ")";
        else
            line += std::string(" (") + GetSpecialHeuristicName(static_cast<uint32_t>(r)) + ")";
    }
    return line;
}

void TChessboard::LogResult(int8_t code) const
{
    TAnalysisContext* c = m_pAnalysisContext;
    if (!MayLog(c))
        return;
    TMovesLogGuard guard;
    const uint16_t d = static_cast<uint16_t>(m_shPliesAtRoot - m_shPliesLeft - 1);
    if (d > MAX_LOGGED_DEPTH || !c->m_Pass.m_pMovesLog)
        return;
    WriteTabs(c->m_Pass.m_pMovesLog, d + 1);
    // The reason is taken from the context, so a caller with a new one stores it there first; it
    // shows only for a doubtful code.
    std::fprintf(c->m_Pass.m_pMovesLog, "%s\n", FormatMovesLogResult(d, code, c->m_Control.m_nDoubtfulReason).c_str());
}
