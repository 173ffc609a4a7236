/*
 * Calls FindMate on the caller's own board with the ply count lowered to 1, 3, 5 and so on, until
 * one try proves a mate or the limit is reached. Nested probes share the nesting counters and two
 * move words in the analysis context, so a call adjusts them on entry and settles them before it
 * returns. LookForQuickerMateByDepth maps a run-time depth to one of the compiled template
 * instances.
 */
#include "search/quicker_mate.h"

#include "heuristics/special_heuristics.h"
#include "search/find_mate.h"

#include <algorithm>

namespace {


// STAND-IN: the queen-triangle zugzwang probe proves a mate by a zugzwang over a triangle of
// queen fields; until it is built it finds none.
bool ProbeQueenTriangleZugzwangStandIn(TChessboard*) { return false; }

// Pawns are left out of both sums, so they do not change the answer.
bool HasOneWhitePieceAndNoBlackPiece(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 1 &&
           n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS] == 0;
}

} // namespace

template <int N>
bool LookForQuickerMate(TChessboard* board)
{
    // With White to move, White mates on an odd ply, so just odd limits are built.
    static_assert(N >= 1 && N <= 19 && N % 2 == 1);
    TAnalysisContext& c = *board->m_pAnalysisContext;
    const uint16_t p = board->m_shPliesLeft;

    ++c.m_cQuickerMateNesting;
    // The probe's own positions stay out of the node counter; other threads keep counting.
    ++c.m_cUncountedNesting;
    const uint16_t savedMoves = c.m_shQuickerMateSavedMoves;
    const uint16_t savedAdditional = c.m_shQuickerMateAdditionalMoves;
    const int maxI = std::min<int>(N, p);
    const bool bOutermost = c.m_cQuickerMateNesting == 1;

    bool bProbeBarred = board->m_cPass > 1 || board->m_cWhiteKingCheck != -1 || c.m_bQueenTriangleSearchActive ||
                        p <= ((board->m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) ? 13 : 11) ||
                        (board->m_nSpecialHeuristics & SH_SWEEPINGWHITEROOK);
    if (bOutermost) {
        c.m_shQuickerMateSavedMoves = 0;
        c.m_shQuickerMateAdditionalMoves = 0;
        c.m_shQuickerMateRootPlies = p;
        c.m_pQuickerMateRoot = board;
    }

    bool bFound = false;
    for (int i = 1; i <= maxI && !bFound; i += 2) {
        // The zugzwang probe gets at most one turn per call, since bProbeBarred is set after it.
        // With p = 20 and N = 11 it waits until i = 7, as 20 / 3 is 6.
        if (!bProbeBarred && board->m_bWhiteFigureListsValid && (i >= p / 3 || i >= maxI - 1) && c.m_cHeuristicTestNesting == 0) {
            board->m_shPliesLeft = p;
            --c.m_cQuickerMateNesting;
            const bool bMate = ProbeQueenTriangleZugzwangStandIn(board);
            ++c.m_cQuickerMateNesting;
            if (bMate) {
                bFound = true;
                break;
            }
            bProbeBarred = true;
        }

        // The copy undoes the lowered ply count and whatever else the search leaves on the board,
        // so the next step starts from the same position.
        TChessboard saved;
        saved = *board;
        // Moves saved against the full depth: p = 15 and i = 5 give 5.
        const uint16_t u = static_cast<uint16_t>((p - i) / 2);
        uint16_t stepAddition = 0;
        if (bOutermost) {
            c.m_shQuickerMateSavedMoves = u;
            // With maxI = 11 this holds at i = 5 alone; steps 7, 9 and 11 then refresh the word if
            // it is above 0. An even maxI does not meet it, because i is odd.
            if (i + 6 == maxI) {
                if ((!c.m_bLimitQuickerMateAdditionalMoves || HasOneWhitePieceAndNoBlackPiece(*board)) && p - i > 14 &&
                    !(board->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER)) {
                    c.m_bQuickerMateAdditionalMovesUsed = 0;
                    c.m_shQuickerMateAdditionalMoves = u;
                }
            } else if (i + 6 > maxI && c.m_shQuickerMateAdditionalMoves > 0) {
                c.m_shQuickerMateAdditionalMoves = u;
            }
        } else {
            c.m_shQuickerMateSavedMoves = static_cast<uint16_t>(c.m_shQuickerMateSavedMoves + u);
            if (c.m_shQuickerMateAdditionalMoves != 0) {
                stepAddition = u;
                c.m_shQuickerMateAdditionalMoves = static_cast<uint16_t>(c.m_shQuickerMateAdditionalMoves + u);
            }
        }

        c.m_shRepetitionPlies[i] = c.m_shRepetitionPlies[p];
        board->m_shPliesLeft = static_cast<uint16_t>(i);
        const int8_t r = FindMate(board, true);
        *board = saved;
        // stepAddition is 0 in the outermost call, so the word set there survives into the next
        // step, which tests it.
        c.m_shQuickerMateAdditionalMoves = static_cast<uint16_t>(c.m_shQuickerMateAdditionalMoves - stepAddition);
        bFound = r > 0;
    }

    board->m_shPliesLeft = p;
    if (bOutermost) {
        c.m_shQuickerMateSavedMoves = 0;
        c.m_shQuickerMateAdditionalMoves = 0;
    } else {
        c.m_shQuickerMateSavedMoves = savedMoves;
        c.m_shQuickerMateAdditionalMoves = savedAdditional;
    }
    // The break after the probe ends up here as well, so both counters return to their entry
    // values.
    --c.m_cUncountedNesting;
    --c.m_cQuickerMateNesting;
    return bFound;
}

template bool LookForQuickerMate<1>(TChessboard*);
template bool LookForQuickerMate<3>(TChessboard*);
template bool LookForQuickerMate<5>(TChessboard*);
template bool LookForQuickerMate<7>(TChessboard*);
template bool LookForQuickerMate<9>(TChessboard*);
template bool LookForQuickerMate<11>(TChessboard*);
template bool LookForQuickerMate<13>(TChessboard*);
template bool LookForQuickerMate<15>(TChessboard*);
template bool LookForQuickerMate<17>(TChessboard*);
template bool LookForQuickerMate<19>(TChessboard*);

// An even depth is rounded down, so 8 searches up to 7 plies; 0 and depths above 18 return false
// without a search.
bool LookForQuickerMateByDepth(TChessboard* board, uint16_t depth)
{
    switch (depth) {
    case 1: case 2: return LookForQuickerMate<1>(board);
    case 3: case 4: return LookForQuickerMate<3>(board);
    case 5: case 6: return LookForQuickerMate<5>(board);
    case 7: case 8: return LookForQuickerMate<7>(board);
    case 9: case 10: return LookForQuickerMate<9>(board);
    case 11: case 12: return LookForQuickerMate<11>(board);
    case 13: case 14: return LookForQuickerMate<13>(board);
    case 15: case 16: return LookForQuickerMate<15>(board);
    case 17: case 18: return LookForQuickerMate<17>(board);
    default: return false;
    }
}
