// Two short look-ahead probes: do all black moves but one figure's run into a quick mate, and
// does White, after a black move, mate quickly or leave Black without a holding reply?
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/legal_replies.h"
#include "board/sea_snake_records.h"
#include "board/special_heuristic_bits.h"

namespace {

constexpr int LIST_SIZE = MAX_MOVES + 32;

// The field of the sea-snake pendulum figure, NO_FIELD when it is not found.
uint8_t PendulumFigureField(const TChessboard& board)
{
    const TAnalysisContext* context = board.m_pAnalysisContext;
    if (!context)
        return NO_FIELD;
    const uint8_t figure = context->m_SeaSnake.m_cSeaSnakePendulumFigure;
    for (uint8_t field : {context->m_cSeaSnakePendulumField2, context->m_cSeaSnakePendulumField1})
        if (field < 64 && board.m_cFields[field] == figure)
            return field;
    const uint8_t found = FindSeaSnakePendulumFigure(board, context->SeaSnakeRecord());
    return found < 64 ? found : NO_FIELD;
}

bool IsBelowOnFile(const uint8_t* fields, int field, uint8_t colour)
{
    for (int below = field - 8; below >= 0; below -= 8)
        if (fields[below] & colour)
            return true;
    return false;
}

} // namespace

bool TChessboard::AreOtherBlackMovesMetByQuickMate(const uint8_t* pair)
{
    if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    uint8_t excluded = NO_FIELD;
    if (m_nSpecialHeuristics & SH_SEASNAKE)
        excluded = PendulumFigureField(*this);
    else if (pair)
        excluded = pair[0] < 64 && (m_cFields[pair[0]] & FIGURE_BLACK) ? pair[0] : pair[1];

    TMove moves[LIST_SIZE];
    uint8_t count = 0;
    if (m_cBlackKingCheck >= 0)
        count = GenerateBlackCheckReplies(moves);
    else
        for (int field = 0; field < 64; ++field)
            if ((m_cFields[field] & FIGURE_BLACK) && count < MAX_MOVES)
                count = static_cast<uint8_t>(count + GenerateBlackFigureMoves(static_cast<uint8_t>(field), moves + count));

    return TestBlackRepliesWhere(
               *this, moves, count, [excluded](const TMove& move) { return move.m_cFrom != excluded; },
               [this](TChessboard& after, const TMove& move) {
                   // A quiet pawn step in front of a white figure that threatens nothing needs no answer.
                   if (m_cFields[move.m_cFrom] == BLACK_PAWN && m_cFields[move.m_cTo] == 0 && !(move.m_cPromotion & FIGURE_TYPE_MASK) &&
                       IsBelowOnFile(after.m_cFields, move.m_cTo, FIGURE_WHITE) && !after.IsBlackPawnMoveThreat())
                       return true;
                   return HasWhiteQuickMate(after);
               }) >= 0;
}

bool TChessboard::ProbeWhiteMovesAfterQuickMateTest(const TMove& blackMove, TSmallFieldSet* kingFields,
                                                     const uint8_t* pair)
{
    if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    if (HasWhiteQuickMate(*this))
        return true;
    if (blackMove.m_cTo < 64 && m_pPrevious && m_pPrevious->m_cFields[blackMove.m_cTo] != 0)
        return false;

    TMove moves[LIST_SIZE];
    uint8_t count = 0;
    if (m_cWhiteKingCheck >= 0)
        count = GenerateWhiteCheckReplies(moves);
    else
        for (int field = 0; field < 64; ++field)
            if ((m_cFields[field] & FIGURE_WHITE) && count < MAX_MOVES)
                count = static_cast<uint8_t>(count + GenerateWhiteFigureMoves(static_cast<uint8_t>(field), moves + count));

    bool bSuccess = false;
    for (int i = 0; i < count; ++i) {
        const uint8_t taken = m_cFields[moves[i].m_cTo];
        const uint8_t mover = m_cFields[moves[i].m_cFrom];
        TChessboard* after = CopyToNextSlot();
        TMove move = moves[i];
        if (!after->MakeWhiteMove(move))
            continue;
        const uint8_t takenType = taken & FIGURE_TYPE_MASK;
        if ((taken & FIGURE_BLACK) && takenType != FIGURE_KING && takenType != FIGURE_PAWN &&
            after->AreOtherBlackMovesMetByQuickMate(pair))
            return true;
        if (after->HasBlackReplyAvoidingQuickMate(blackMove))
            continue;
        if (!kingFields)
            return true;
        bSuccess = true;
        if (mover == WHITE_KING)
            kingFields->Add(moves[i].m_cTo);
    }
    return bSuccess;
}

bool TChessboard::HasBlackReplyAvoidingQuickMate(const TMove& blackMove)
{
    // Without room to try a reply nothing is shown: Black is taken to hold.
    if (!m_pAnalysisContext || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS || IsWhiteToMove())
        return true;
    TMove replies[LIST_SIZE];
    uint8_t count = 0;
    if (m_cBlackKingCheck >= 0)
        count = GenerateBlackCheckReplies(replies);
    else
        for (int field = 0; field < 64; ++field)
            if ((m_cFields[field] & FIGURE_BLACK) && count < MAX_MOVES)
                count = static_cast<uint8_t>(count + GenerateBlackFigureMoves(static_cast<uint8_t>(field), replies + count));
    // Taking the move back is the pendulum's own answer, judged by the caller's pattern.
    auto kept = [&blackMove](const TMove& reply) { return reply.m_cFrom != blackMove.m_cTo || reply.m_cTo != blackMove.m_cFrom; };
    return TestBlackRepliesWhere(*this, replies, count, kept, [](TChessboard& after, const TMove&) {
               return after.HasWhiteMateInOne() || (after.m_cWhiteKingCheck != -1 && HasWhiteQuickMate(after));
           }) < 0;
}

bool TChessboard::HasWhiteShortWin()
{
    if (!IsWhiteToMove() || m_shPliesLeft == 0)
        return false;
    if (HasWhiteMateInOne() || CanWhitePawnPromoteSafely())
        return true;
    // A White move after which every reply is mated in one: only within the plies left.
    return m_shPliesLeft >= 3 && HasWhiteMateInTwo();
}
