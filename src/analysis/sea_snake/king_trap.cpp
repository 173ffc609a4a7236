// Would the white king be caught on a field: attacked there, or shut off from the sea-snake
// approach field by one advance of a black pawn above it?
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"
#include "problems/king_region.h"

#include <stdexcept>

// Takes the pendulum figure off the board and out of the figure counts, and reports where it
// stood. NO_FIELD means nothing was lifted; otherwise the caller has to put the figure back.
void TChessboard::LiftSeaSnakePendulumFigure(uint8_t& field, uint8_t& code)
{
    field = NO_FIELD;
    code = 0;
    const TAnalysisContext* context = m_pAnalysisContext;
    if (!(m_nSpecialHeuristics & SH_SEASNAKE) || !context || context->m_SeaSnake.m_cSeaSnakePendulumFigure <= 0x83)
        return;
    const uint8_t figure = context->m_SeaSnake.m_cSeaSnakePendulumFigure;
    // Field 2 is tried before field 1, and only the first match is lifted.
    for (uint8_t at : {context->m_cSeaSnakePendulumField2, context->m_cSeaSnakePendulumField1})
        if (at < 64 && m_cFields[at] == figure) {
            const int index = FigureCountIndex(figure);
            m_cFields[at] = 0;
            // The test for zero keeps the count from wrapping below it.
            if (index >= 0 && m_cFigureCounts[index])
                --m_cFigureCounts[index];
            field = at;
            code = figure;
            return;
        }
}

namespace {

// Everything the test changes on the board, put back on every way out.
class TKingOnField {
public:
    // The pendulum figure goes first, so the parameters are recomputed without it. Flags and
    // parameters are saved before they are changed, and the king's field is read before his
    // coordinates move to the target.
    TKingOnField(TChessboard& board, int target) : m_pBoard(&board), m_cTarget(static_cast<uint8_t>(target))
    {
        board.LiftSeaSnakePendulumFigure(m_cPendulumField, m_cPendulumCode);
        m_nHeuristics = board.m_nSpecialHeuristics;
        m_nParams = board.m_nHeuristicParams;
        board.m_nSpecialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
        board.m_nHeuristicParams = board.ComputeHeuristicParams();
        m_cKingField = static_cast<uint8_t>(board.WhiteKingField());
        m_cTargetCode = board.m_cFields[target];
        board.m_cFields[m_cKingField] = 0;
        board.m_cFields[target] = WHITE_KING;
        board.m_cWhiteKingFile = static_cast<int8_t>(FileOf(target));
        board.m_cWhiteKingRank = static_cast<int8_t>(RankOf(target));
        // The caller admits only an empty field or a black pawn, so no other count can need
        // adjusting.
        if (m_cTargetCode == BLACK_PAWN)
            --board.m_cFigureCounts[COUNT_BLACK_PAWNS];
    }
    // A copy would undo the same changes a second time.
    TKingOnField(const TKingOnField&) = delete;
    TKingOnField& operator=(const TKingOnField&) = delete;
    ~TKingOnField()
    {
        TChessboard& board = *m_pBoard;
        board.m_cFields[m_cTarget] = m_cTargetCode;
        board.m_cFields[m_cKingField] = WHITE_KING;
        board.m_cWhiteKingFile = static_cast<int8_t>(FileOf(m_cKingField));
        board.m_cWhiteKingRank = static_cast<int8_t>(RankOf(m_cKingField));
        if (m_cTargetCode == BLACK_PAWN)
            ++board.m_cFigureCounts[COUNT_BLACK_PAWNS];
        // NO_FIELD marks that no figure was lifted. Unlike for the pawn, no count is changed here
        // directly.
        if (m_cPendulumField != NO_FIELD)
            board.PlaceFigure(m_cPendulumField, m_cPendulumCode);
        board.m_nSpecialHeuristics = m_nHeuristics;
        board.m_nHeuristicParams = m_nParams;
    }

private:
    TChessboard* m_pBoard;
    uint8_t m_cTarget;
    uint8_t m_cTargetCode = 0;
    uint8_t m_cKingField = 0;
    uint8_t m_cPendulumField = NO_FIELD;
    uint8_t m_cPendulumCode = 0;
    uint32_t m_nHeuristics = 0;
    uint32_t m_nParams = 0;
};

} // namespace

// The king is put on the field for the whole call. An attack there answers true at once; otherwise
// each black pawn advance on his file is played on a copy, and a single one that leaves no route
// to the approach field is enough.
bool CanWhiteKingBeCaughtOnAnIsland(TChessboard& board, int file, int rank)
{
    const int target = file + 8 * rank;
    // The king's own field is refused too, since it is neither empty nor a black pawn.
    if (file < 0 || file > 7 || rank < 0 || rank > 7 || (board.m_cFields[target] != 0 && board.m_cFields[target] != BLACK_PAWN))
        throw std::invalid_argument("Error in CanWhiteKingBeCaughtOnAnIsland");
    TKingOnField king(board, target);
    if (board.IsFieldAttackedByBlack(file, rank))
        return true;

    TMove advances[7];
    int count = 0;
    for (int i = rank + 1; i <= 7; ++i) {
        const int from = file + 8 * i;
        // A pawn directly above the king is skipped, because he now stands on the field it would
        // enter.
        if (board.m_cFields[from] != BLACK_PAWN || board.m_cFields[from - 8])
            continue;
        advances[count++] = TMove{static_cast<uint8_t>(from), static_cast<uint8_t>(from - 8), 0, 0};
        // From the pawn's starting rank the double step is added if its end field is empty as
        // well: on file 4, pawn 52 gives 44 and 36.
        if (i == 6 && !board.m_cFields[file + 8 * 4]) {
            advances[count++] = TMove{static_cast<uint8_t>(from), static_cast<uint8_t>(file + 8 * 4), 0, 0};
            break;
        }
    }
    TAnalysisContext* context = board.m_pAnalysisContext;
    // Without a context, a problem or a free position slot the advances can't be tried, and only
    // the attack test has counted.
    if (!context || !board.m_pProblem || board.m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    for (int a = 0; a < count; ++a) {
        TChessboard* copy = board.CopyToNextSlot();
        if (board.IsWhiteToMove()) {
            // White passes first.
            const uint8_t kingField = static_cast<uint8_t>(board.WhiteKingField());
            // The pass is written by hand as a king move onto its own field. The ply count drops
            // first because the repetition entry is indexed by the new value. The next copy leaves
            // the passed position in its own slot.
            copy->m_LastMove = TMove{kingField, kingField, 0, 0};
            --copy->m_shPliesLeft;
            context->m_Pass.m_shRepetitionPlies[copy->m_shPliesLeft] = 0;
            copy->m_cBlackKingCheck = -1;
            copy = copy->CopyToNextSlot();
        }
        TMove move = advances[a];
        if (copy->MakeBlackMove(move, false) <= 0)
            continue;
        // The region belongs to the position after the advance, so its map takes the moved pawn
        // into account.
        const TKingRegion* region = board.m_pProblem->Solving().m_KingRegionCache.FindOrBuild(
            *copy, context->m_cSeaSnakePendulumField2, context->m_cSeaSnakePendulumField1);
        const uint8_t approach = context->m_cSeaSnakeApproachField;
        if (region && approach != NO_FIELD) {
            uint8_t route[64];
            // 255 means no route from the tested field to the approach field, so this advance
            // shuts the king off.
            if (board.FindKingRoute(file, rank, FileOf(approach), RankOf(approach), region->m_cFieldMap, route, 0,
                                    &region->m_StepMap, 255) == 255)
                return true;
        }
    }
    return false;
}
