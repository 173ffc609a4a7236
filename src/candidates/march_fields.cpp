// The march fields of the White king: when the black figures stay blocked and the White king
// walks toward the black king, the fields a black figure reaches or attacks in the positions
// through which Black's king can shuffle back to this one are kept off the king's route.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/white_pass.h"

namespace {

// Black to move on after: the fields a black figure holds under its eye there, judged from the
// black king's field on before.
void CollectFieldsAfterWhiteMove(TChessboard& after, const TChessboard& before, TFieldSet& buffer)
{
    if (after.m_cBlackKingCheck != -1)
        return;
    const uint8_t blackKing = static_cast<uint8_t>(before.BlackKingField());
    auto isNearKingOrNoPawn = [&](uint8_t from, const uint8_t* fields) {
        return !IsBlackPawnFigure(fields[from]) || KingDistance(from, blackKing) <= 2;
    };
    for (uint8_t j = 0; j < 64; ++j) {
        if (j == blackKing || buffer.Contains(j))
            continue;
        uint8_t capturers[32];
        const uint8_t n = after.ListBlackAttackersOfFieldWithPinFlags(FileOf(j), RankOf(j), capturers);
        bool bAdd = false;
        for (int i = 0; i < n && !bAdd; ++i)
            bAdd = isNearKingOrNoPawn(static_cast<uint8_t>(capturers[i] & 0x3F), after.m_cFields);
        if (!bAdd && KingDistance(j, blackKing) > 3) {
            TMove moves[MAX_MOVES + 32];
            const uint8_t m = after.GenerateLegalBlackMovesToField(FileOf(j), RankOf(j), moves, NO_FIELD);
            for (int i = 0; i < m && !bAdd; ++i)
                bAdd = isNearKingOrNoPawn(moves[i].m_cFrom, before.m_cFields);
        }
        if (bAdd)
            buffer.Add(j);
    }
}

} // namespace

void TChessboard::CollectMarchFieldsFromTree(std::vector<TMoveEntry>& entries, TFieldSet& buffer)
{
    const bool bWhiteToMove = IsWhiteToMove();
    for (TMoveEntry& entry : entries) {
        TChessboard* after = CopyToNextSlot();
        TMove move = entry.m_Move;
        if (IsPassMove(move)) {
            if (bWhiteToMove) {
                if (m_cWhiteKingCheck != -1)
                    continue;
                RecordWhitePass(*after);
            } else if (!after->MakeBlackPass()) {
                continue;
            }
        } else if (bWhiteToMove ? !after->MakeWhiteMove(move) : after->MakeBlackMove(move, false) <= 0) {
            // Refused, or half made after a verdict: nothing to look at.
            continue;
        }
        if (bWhiteToMove)
            CollectFieldsAfterWhiteMove(*after, *this, buffer);
        after->CollectMarchFieldsFromTree(entry.m_vChildren, buffer);
    }
}

void TChessboard::CollectMarchFields()
{
    TAnalysisContext& context = *m_pAnalysisContext;
    context.m_Analysis.m_cMarchFieldCount = 0;
    if (m_shPliesLeft <= 16 || m_cFigureCounts[COUNT_WHITE_QUEENS] == 0 || m_cWhiteKingCheck != -1 ||
        m_shPliesLeft >= POSITION_STACK_SLOTS)
        return;
    TChessboard* passed = MakeWhitePassCopy(*this);
    TMove moves[MAX_MOVES];
    uint8_t count = passed->GenerateBlackFigureMoves(static_cast<uint8_t>(passed->BlackKingField()), moves);
    count = passed->RemoveIllegalBlackMoves(moves, count);
    if (count != 1)
        return;
    TChessboard* stepped = passed->CopyToNextSlot();
    if (stepped->MakeBlackMove(moves[0], false) <= 0)
        return;
    std::vector<TMoveEntry> tree;
    if (!stepped->CanReachTargetPosition(11, tree, *this, 1))
        return;
    TFieldSet buffer;
    stepped->CollectMarchFieldsFromTree(tree, buffer);
    for (int i = 0; i < buffer.m_cCount; ++i) {
        bool bKnown = false;
        for (int k = 0; k < context.m_Analysis.m_cMarchFieldCount && !bKnown; ++k)
            bKnown = context.m_Analysis.m_cMarchFields[k] == buffer.m_cFields[i];
        if (!bKnown && context.m_Analysis.m_cMarchFieldCount < 64)
            context.m_Analysis.m_cMarchFields[context.m_Analysis.m_cMarchFieldCount++] = buffer.m_cFields[i];
    }
}
