/*
 * Sets a board up for a solve and turns positions into text or data for the progress displays.
 * PrepareTask fixes the depth, validates the position and resets the problem's counters.
 * FormatProgressLine and BuildPeekLine later walk the chain of previous positions through
 * CollectLine and read the result in reverse, root move first; one fills a bounded text buffer,
 * the other the shared g_vPeekLine. Both swallow exceptions and count memory failures, so a failed
 * display text does not end a solve. The triangle queen moves and the figure-code test stand apart
 * from this path.
 */
#include "search/task_preparation.h"

#include "board/chess_exception.h"
#include "board/special_heuristic_bits.h"
#include "board/text.h"
#include "problems/chess_problem.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

std::atomic<uint64_t> g_nAllocationFailures{0};
std::vector<TPeekLineItem> g_vPeekLine;

namespace {

// Indices of the zugzwang-triangle fields in the context.
constexpr int TRIANGLE_T1 = 0;
constexpr int TRIANGLE_T2 = 1;
constexpr int TRIANGLE_T3 = 2;
constexpr int TRIANGLE_T0 = 3;

// One move of a line walked back from a position.
struct TLineMove {
    TMove m_Move;
    uint8_t m_cFigure;   // colour bits masked off
    uint16_t m_shPlies;  // plies left before the move
    bool m_bCapture;
    // Borrowed from the chain, so valid only while those positions stay in place.
    const TChessboard* m_pPosition; // the position after the move
};

// Collects the line from the board's previous position back toward the root, newest first.
template <bool bPeek>
int CollectLine(const TChessboard& board, std::vector<TLineMove>& line)
{
    int taken = 0;
    // The walk starts at the previous position, so the board's own last move is left out. With 7
    // plies at the root and 4 left here, it takes the positions with 5 and 6 left and stops at 7.
    // The cap on taken ends it even if the chain never meets the root count.
    for (const TChessboard* p = board.m_pPrevious;
         p && p->m_pPrevious && p->m_shPliesLeft != p->m_shPliesAtRoot && taken < p->m_shPliesAtRoot; p = p->m_pPrevious) {
        const TMove& move = p->m_LastMove;
        const TChessboard& before = *p->m_pPrevious;
        uint8_t figure = p->m_cFields[move.m_cTo] & FIGURE_TYPE_MASK & ~FIGURE_BLOCKED;
        if constexpr (bPeek)
            if (figure == 0 && (p->m_nSpecialHeuristics & SH_ONECOLORPLAYPOSSIBLE) && (p->m_cCaptures & CAPTURES_ONE_COLOUR_MODE) != 0)
                figure = FIGURE_PAWN;
        // En passant finds its target field empty, so a pawn that changes file also counts as a
        // capture. A promoted pawn already reads as its new figure, but its capture shows in the
        // occupied target.
        const bool bCapture = before.m_cFields[move.m_cTo] != 0 ||
                              ((figure == FIGURE_PAWN) && FileOf(move.m_cFrom) != FileOf(move.m_cTo));
        line.push_back({move, figure, static_cast<uint16_t>(p->m_shPliesLeft + 1), bCapture, p});
        ++taken;
    }
    return taken;
}

int LineLimit(const TChessboard& board)
{
    const int plies = board.m_shPliesAtRoot;
    // Yields 24, 48, 144 or 288 moves: 40 plies still give 24, 41 give 48. Callers count from the
    // root, so a longer line loses its newest moves.
    const int f = plies < 41 ? 1 : plies < 81 ? 2 : plies < 141 ? 6 : 12;
    return 24 * f;
}

} // namespace

void TChessboard::PrepareTask(uint16_t plies, bool bResetHeuristics, const TChessboard* materialBoard)
{
    m_shPliesLeft = m_shPliesAtRoot = plies;
    RecountAndValidate(bResetHeuristics);
    ValidateMaterialForMoveLists();
    ValidatePawnCounts();
    EnsureAnalysisContext();
    // Odd plies mean White moves first (mate in 3 is 5 plies), so Black's king must not be
    // attacked already; with even plies Black moves first and White's king is tested. A throw here
    // leaves the problem's counters untouched.
    if (plies & 1) {
        if (IsFieldAttackedByWhite(m_cBlackKingFile, m_cBlackKingRank))
            throw ChessException("Black king cannot be checked in the mate task starting postition.");
    } else if (IsFieldAttackedByBlack(m_cWhiteKingFile, m_cWhiteKingRank)) {
        throw ChessException("White king cannot be checked in the mate-defence task starting postition.");
    }
    if (TChessProblem* problem = m_pProblem) {
        problem->m_fProgressPercent.exchange(0.0f);
        problem->Solving().m_nNodeCount.exchange(0);
        problem->Solving().m_nNodeCount2.exchange(0);
        const TChessboard& material = materialBoard ? *materialBoard : *this;
        uint8_t figures, pawns, whiteFigures, whitePawns;
        material.CountFiguresAndPawns(figures, pawns, whiteFigures, whitePawns);
        TStartMaterial& m = problem->Solving().m_cStartMaterial;
        m.m_cFigures = figures;
        m.m_cPawns = pawns;
        m.m_cWhiteFigures = whiteFigures;
        m.m_cWhitePawns = whitePawns;
        m.m_cBlackFigures = static_cast<uint8_t>(figures - whiteFigures);
        m.m_cBlackPawns = static_cast<uint8_t>(pawns - whitePawns);
        m.m_cMen = static_cast<uint8_t>(figures + pawns);
        m.m_cWhiteMen = static_cast<uint8_t>(whiteFigures + whitePawns);
        m.m_cBlackMen = static_cast<uint8_t>(m.m_cBlackFigures + m.m_cBlackPawns);
        problem->m_cStartBlackQueens = m_cFigureCounts[COUNT_BLACK_QUEENS];
    }
}

// Counts from the fields, with kings as figures and blocked pawns as pawns. King, queen and pawn
// against king and pawn give figures 3, pawns 2, whiteFigures 2, whitePawns 1; PrepareTask gets
// Black's share by subtraction.
void TChessboard::CountFiguresAndPawns(uint8_t& figures, uint8_t& pawns, uint8_t& whiteFigures, uint8_t& whitePawns) const
{
    figures = pawns = whiteFigures = whitePawns = 0;
    for (const uint8_t code : m_cFields) {
        if (!code)
            continue;
        const bool bPawn = (code & FIGURE_TYPE_MASK & ~FIGURE_BLOCKED) == FIGURE_PAWN;
        const bool bWhite = (code & FIGURE_WHITE) != 0;
        (bPawn ? pawns : figures)++;
        if (bWhite)
            (bPawn ? whitePawns : whiteFigures)++;
    }
}

uint8_t TChessboard::GetZugzwangTriangleQueenMoves(TMove out[2])
{
    // The pattern needs exactly one white queen and a black rook; otherwise the heuristic is
    // switched off on this board and its parameters are recomputed.
    if (m_cFigureCounts[COUNT_WHITE_QUEENS] != 1 || m_cFigureCounts[COUNT_BLACK_ROOKS] == 0) {
        m_nSpecialHeuristics &= ~SH_ZUGZWANGTRIANGLES;
        m_nHeuristicParams = ComputeHeuristicParams();
        return 0;
    }
    const uint8_t* t = m_pAnalysisContext->m_cZugzwangTriangleFields;
    const uint8_t queen = m_cWhiteQueen;
    out[0] = out[1] = TMove{queen, 0, 0, 0};
    // Away from T0 there is one move: from T1 to T0, from anywhere else to T1.
    if (queen != t[TRIANGLE_T0]) {
        out[0].m_cTo = queen == t[TRIANGLE_T1] ? t[TRIANGLE_T0] : t[TRIANGLE_T1];
        return 1;
    }
    // From T0 the queen may go to T3 or T2, where 0xFF marks an absent field, so the count can be
    // 0. Only the first candidate is tested for the mate; if it fails, the second goes first
    // untested.
    uint8_t count = 0;
    if (t[TRIANGLE_T3] != 0xFF)
        out[count++].m_cTo = t[TRIANGLE_T3];
    if (t[TRIANGLE_T2] != 0xFF)
        out[count++].m_cTo = t[TRIANGLE_T2];
    // The move that mates after the first reply leaving the pattern goes first.
    if (count == 2 && !DoesWhiteMoveMateFirstOpenReply(out[0]))
        std::swap(out[0], out[1]);
    return count;
}

// Mode 1 with 4 threads gives "SnglSolution, 4thrd(s)"; other modes than those named leave the
// thread part alone.
void FormatSolveTag(std::string& out, uint8_t solveMode, uint64_t threads)
{
    char part[32];
    std::snprintf(part, sizeof(part), "%2zdthrd(s)", static_cast<size_t>(threads));
    const char* mode = (solveMode == 1 || solveMode == 5) ? "SnglSolution,"
                       : (solveMode == 2 || solveMode == 6) ? "AllSolutions,"
                                                           : "";
    out = std::string(mode) + part;
}

bool IsValidFigureCode(uint8_t code)
{
    if (code == 0 || code == BLACK_BLOCKED_PAWN)
        return true;
    if (code < 64)
        return false;
    const uint8_t colour = code & (FIGURE_WHITE | FIGURE_BLACK);
    if (colour != FIGURE_WHITE && colour != FIGURE_BLACK)
        return false;
    // With the single colour bit taken off, only a bare figure type may remain; other leftover
    // bits end in the default case.
    switch (code - colour) {
    case FIGURE_KING:
    case FIGURE_PAWN:
    case FIGURE_BISHOP:
    case FIGURE_ROOK:
    case FIGURE_QUEEN:
    case FIGURE_KNIGHT: return true;
    default: return false;
    }
}

// The caller's buffer must hold 2048 bytes. If building fails early, it receives an empty string.
void TChessboard::FormatProgressLine(char* out) const
{
    std::string text;
    try {
        std::vector<TLineMove> line;
        CollectLine<false>(*this, line);
        const int limit = LineLimit(*this);
        std::string moves;
        int shown = 0;
        for (auto it = line.rbegin(); it != line.rend() && shown < limit; ++it, ++shown) {
            char buffer[MOVE_TEXT_SIZE + 1];
            Move2String(it->m_Move, buffer, it->m_cFigure, it->m_bCapture);
            if (!buffer[0])
                continue;
            // The number is the plies left, not a move number: a 5-ply task shows "5." before the
            // first move and "3." before the third. A move without text still advances shown,
            // which keeps this pairing.
            if (shown % 2 == 0)
                moves += std::to_string(it->m_shPlies) + ". ";
            moves += buffer;
            moves += ", ";
        }
        std::string heuristics;
        if (m_nSpecialHeuristics) {
            char bits[32];
            std::snprintf(bits, sizeof(bits), "SH:%xh", m_nSpecialHeuristics);
            heuristics = bits;
        }
        if (m_pProblem && m_pProblem->Solving().m_TemporaryRegister.GetElementsCount() > 0) {
            const TAggregatedTemporaryChessboardRegister& reg = m_pProblem->Solving().m_TemporaryRegister;
            const uint32_t all = reg.GetElementsCount();
            char counts[64];
            // The bracket holds the entries that are not doubtful: 100 with 30 doubtful prints
            // 100(70).
            std::snprintf(counts, sizeof(counts), ",TR:%u(%u)", all, all - reg.GetDoubtfulElementsCount());
            heuristics += counts;
        }
        const float percent = m_pProblem ? m_pProblem->m_fProgressPercent.load(std::memory_order_relaxed) : 0.0f;
        const uint64_t nodes = m_pProblem ? m_pProblem->Solving().m_nNodeCount.load(std::memory_order_relaxed) : 0;
        text = "Pass " + std::to_string(m_cPass) + heuristics + ", " + moves;
        char tail[96];
        // The blanks wipe the rest of a longer earlier line, and the carriage return lets the next
        // report overwrite this one.
        std::snprintf(tail, sizeof(tail), "%0.1f%% %" PRIu64 "             \r", static_cast<double>(percent), nodes);
        text += tail;
    } catch (const std::bad_alloc&) {
        g_nAllocationFailures.fetch_add(1, std::memory_order_relaxed);
    } catch (...) {
    }
    std::snprintf(out, 2048, "%s", text.c_str());
}

void ReportProgressToConsole(TChessboard* board, const char*)
{
    if (!board)
        return;
    char line[2048];
    board->FormatProgressLine(line);
    std::fputs(line, stdout);
    // The text ends without a newline, so a buffered stdout could hold it back unless flushed.
    std::fflush(stdout);
}

// Returns the heuristic bits when there is no previous position, otherwise 0. The old line is
// cleared first, and a failure midway keeps the moves already added.
uint32_t TChessboard::BuildPeekLine() const
{
    g_vPeekLine.clear();
    if (!m_pPrevious)
        return m_nSpecialHeuristics;
    try {
        std::vector<TLineMove> line;
        CollectLine<true>(*this, line);
        const int limit = LineLimit(*this);
        int shown = 0;
        for (auto it = line.rbegin(); it != line.rend() && shown < limit; ++it, ++shown) {
            TPeekLineItem item{};
            item.m_Move = it->m_Move;
            char buffer[MOVE_TEXT_SIZE + 1];
            Move2String(it->m_Move, buffer, it->m_cFigure, it->m_bCapture);
            item.m_sText = buffer;
            item.m_shSkipPly = it->m_shPlies;
            // For 7 plies at the root and 4 left after the move, this is 3 and the ply before it
            // is 5.
            item.m_shPliesPlayed = static_cast<uint16_t>(m_shPliesAtRoot - it->m_pPosition->m_shPliesLeft);
            item.m_nThreadNumber = it->m_pPosition->m_pAnalysisContext ? it->m_pPosition->m_pAnalysisContext->m_nThreadNumber : 0;
            // The fields are copied, so drawing needs no pointer into the position chain.
            std::memcpy(item.m_cFields, it->m_pPosition->m_cFields, 64);
            g_vPeekLine.push_back(std::move(item));
        }
    } catch (const std::bad_alloc&) {
        g_nAllocationFailures.fetch_add(1, std::memory_order_relaxed);
    } catch (...) {
    }
    return 0;
}
