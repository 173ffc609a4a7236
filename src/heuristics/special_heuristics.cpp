/*
 * Turns a board's set of heuristic bits into one readable line. GetSpecialHeuristicsText splits
 * the set into single bits, asks GetSpecialHeuristicParamsText for the parameters of each, lets
 * FormatSpecialHeuristicItem join them to the name, and strings the results together in ascending
 * bit order. Parameters come from the board, its analysis context and its problem; the last two
 * hang on pointers that may be null and are tested before use. Nothing is changed apart from the
 * output set that SplitSpecialHeuristics fills.
 */
#include "heuristics/special_heuristics.h"

#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/text.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <string>

namespace {

std::string FieldText(unsigned field) { return Field2String(field, nullptr); }

// The dynamic-relaxation codes of the edge heuristics: "C2A,D4,M1" (captures, advanced pawn,
// defer check with its move count).
void AppendEdgeRelaxation(std::string& text, const TAnalysisContext& c)
{
    // The count goes through std::to_string because += with a bare integer would append the single
    // character with that code.
    if (c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures != 0) {
        text += 'C';
        text += std::to_string(c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures);
    }
    if (c.m_Heuristics.m_bRelaxEdgeOnAdvancedPawn)
        text += "A";
    if (c.m_BlackMoves.m_shRelaxEdgeDeferCheck != 0) {
        text += ",D";
        text += std::to_string(c.m_BlackMoves.m_shRelaxEdgeDeferCheck);
        text += ",M";
        text += std::to_string(c.m_BlackMoves.m_shRelaxEdgeDeferMoves);
    }
}

// The comma goes in only behind existing text, so a first item never starts with one.
void AppendItem(std::string& text, const char* item)
{
    if (!text.empty())
        text += ",";
    text += item;
}

// The order is strictness, corner, relaxation codes: a strict edge with the corner and a capture
// count of 2, no other flag set, gives "STRICT,incl.corner,C2".
std::string EdgeText(const TAnalysisContext& c)
{
    std::string text;
    if (c.m_Heuristics.m_bDontLetBlackKingMove)
        text = c.m_Heuristics.m_bDontLetBlackKingMoveExceptions ? "ALMOST_STRICT" : "STRICT";
    if (c.m_Heuristics.m_bEdgeInclCorner)
        AppendItem(text, "incl.corner");
    const bool bRelaxation = c.m_Heuristics.m_bRelaxEdgeOnAdvancedPawn || c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures || c.m_BlackMoves.m_shRelaxEdgeDeferCheck;
    // With m_bRelaxOnlyExtEdge set the codes are left to ExtendedEdgeText, which writes them
    // without looking at that flag; the "strict" item is then left out here too.
    if (!bRelaxation || c.m_Control.m_bRelaxOnlyExtEdge)
        return text;
    if (!text.empty())
        text += ",";
    AppendEdgeRelaxation(text, c);
    if (c.m_Heuristics.m_bExtEdgeStrict)
        AppendItem(text, "strict");
    return text;
}

std::string ExtendedEdgeText(const TAnalysisContext& c)
{
    std::string text;
    AppendEdgeRelaxation(text, c);
    if (c.m_Heuristics.m_bEdgeInclCorner)
        AppendItem(text, "incl.corner");
    if (c.m_Heuristics.m_bExtEdgeStrict)
        AppendItem(text, "strict");
    return text;
}

const char* FindForcedMateKindText(uint8_t kind)
{
    static const char* const texts[] = {"CheckOnly", "#1", "#1+", "#2", "#2+", "#3", "#4", "#5"};
    // Kinds 2 to 9 index the table from 0, so kind 3 gives "#1" and kind 6 gives "#2+"; other
    // kinds give an empty text. A longer table needs the upper bound raised with it.
    return kind >= 2 && kind <= 9 ? texts[kind - 2] : "";
}

} // namespace

void SplitSpecialHeuristics(uint32_t set, std::set<uint32_t>& out)
{
    out.clear();
    // rest & (~rest + 1) isolates the lowest set bit and rest &= rest - 1 clears it: binary 1100
    // yields 4, then 8, then the loop ends. A zero set leaves out empty.
    for (uint32_t rest = set; rest; rest &= rest - 1)
        out.insert(rest & (~rest + 1));
}

std::string GetSpecialHeuristicParamsText(uint32_t bit, const TChessboard* board)
{
    if (!board || !board->m_pAnalysisContext)
        return {};
    const TAnalysisContext& c = *board->m_pAnalysisContext;
    switch (bit) {
    case SH_KEEPKINGONTHEEDGE: return EdgeText(c);
    case SH_KEEPKINGWITHINEXTEDGE: return ExtendedEdgeText(c);
    case SH_ONECOLORPLAYPOSSIBLE:
        switch (board->m_cCaptures & 3) {
        case ONE_COLOR_WHITE_FIELDS_ONLY: return "WhiteFieldsOnly";
        case ONE_COLOR_BLACK_FIELDS_ONLY: return "BlackFieldsOnly";
        case ONE_COLOR_SEPARATED_BLACK_BISHOP: return "SeparatedBlackBishop";
        default: return {};
        }
    case SH_DONTLEAVEMAINDIAGONAL: return FieldText(c.m_Heuristics.m_cMainDiagonalBlackFigureField);
    case SH_DONTLETFIGUREUNBLOCK: {
        std::string text = c.m_Heuristics.m_bUseBoardBlockedFigures ? "EFF" : "";
        const int count = std::min<int>(c.m_Heuristics.m_cBlockedFigureCount, 8);
        for (int i = 0; i < count; ++i) {
            // Behind "EFF" the first field needs a comma as well: "EFF,E4,H7" against "E4,H7".
            if (i > 0 || c.m_Heuristics.m_bUseBoardBlockedFigures)
                text += ",";
            text += FieldText(c.m_Heuristics.m_cBlockedFigureFields[i]);
        }
        return text;
    }
    case SH_FINDFORCEDMATE: {
        std::string text = FindForcedMateKindText(c.m_Control.m_cFindForcedMateKind);
        if (c.m_Heuristics.m_bFFMPreliminaryEdgePass)
            text += "-Preliminary";
        if (c.m_Heuristics.m_bFFMCustom)
            text += "-Custom";
        return text;
    }
    case SH_DONTLETPROMOTEDQUEENMOVE:
    case SH_DONTLETPROMOTEDFIGUREMOVE: return c.m_Control.m_bDontLetPromotedMoveStrict ? "strict" : "";
    case SH_KEYLINE:
        if (!board->m_pProblem || board->m_pProblem->m_cKeyLine > 7)
            return {};
        return std::string(1, static_cast<char>('A' + board->m_pProblem->m_cKeyLine));
    case SH_KEYDIAGONAL: {
        if (!board->m_pProblem)
            return {};
        // The low byte is the first field, the high byte the second; the unsigned 16-bit cast
        // keeps a sign bit from spreading into the shifted value.
        const uint16_t fields = static_cast<uint16_t>(board->m_pProblem->m_shKeyDiagonal);
        std::string text = FieldText(fields & 0xFF);
        text += '-';
        text += FieldText(fields >> 8);
        return text;
    }
    case SH_DONTLOSEANYFIGURES:
        return c.m_Heuristics.m_cDontLoseAnyFiguresPawns == 0 ? "" : c.m_Heuristics.m_cDontLoseAnyFiguresPawns == 1 ? "incl.pawns" : "incl.pawnsBeforePromo";
    case SH_KEYFIELD: return FieldText(c.m_Heuristics.m_cKeyField);
    case SH_ASSERTBLACKKINGSURROUNDED: return c.m_Heuristics.m_bAssertBlackKingSurroundedStrict ? "strict" : "";
    case SH_KEYWHITEFIGURE: return FieldText(c.m_Heuristics.m_cKeyWhiteFigureField);
    case SH_KEEPKINGNEARCORNER: {
        // The sign selects the letter and the number is the magnitude: 3 gives "3S", -2 gives
        // "2M".
        const int n = c.m_Heuristics.m_cKeepKingNearCornerMax;
        std::string text = std::to_string(n > 0 ? n : -n);
        text += n > 0 ? 'S' : 'M';
        return text;
    }
    case SH_SEASNAKE: {
        std::string text = FieldText(c.m_cSeaSnakeApproachField);
        text += ',';
        text += FieldText(c.m_cSeaSnakeTurnBackField);
        if (c.m_SeaSnake.m_cSeaSnakeAfterMoves > 0) {
            text += ',';
            text += std::to_string(c.m_SeaSnake.m_cSeaSnakeAfterMoves);
        }
        return text;
    }
    default: return {};
    }
}

std::string FormatSpecialHeuristicItem(uint32_t bit, const std::string& params)
{
    std::string item = GetSpecialHeuristicName(bit);
    if (!params.empty()) {
        item += '(';
        item += params;
        item += ')';
    }
    // The comparison is with the whole finished text, so a strict edge carrying further
    // parameters, such as "(STRICT,incl.corner)", keeps its long name. Changing the words made by
    // EdgeText means changing these literals too.
    if (item == "SH_KEEPKINGONTHEEDGE(STRICT)" || item == "SH_KEEPKINGONTHEEDGE(strict)")
        item = "SH_DONTLETKINGMOVE";
    else if (item == "SH_KEEPKINGONTHEEDGE(ALMOST_STRICT)")
        item = "SH_DONTLETKINGMOVE(excptns)";
    return item;
}

std::string GetSpecialHeuristicsText(const TChessboard* board)
{
    if (!board)
        return {};
    std::set<uint32_t> bits;
    SplitSpecialHeuristics(board->m_nSpecialHeuristics, bits);
    std::string text;
    for (const uint32_t bit : bits) {
        if (!text.empty())
            text += ", ";
        text += FormatSpecialHeuristicItem(bit, GetSpecialHeuristicParamsText(bit, board));
    }
    // Without a context the parameters stay empty and this suffix is left out.
    if (board->m_pAnalysisContext && !board->m_pAnalysisContext->m_Heuristics.m_bApplyDLFUDynamically)
        text += " (CannotApplyDLFUDynamically)";
    return text;
}
