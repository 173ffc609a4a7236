// The answer-count ordering of the root moves and its guard against counts that say little.
#include "candidates/root_answer_counts.h"

#include "board/analysis_context.h"
#include "board/figures.h"

#include <stdexcept>

namespace {

bool IsSameMove(const TMove& a, const TMove& b) { return AreMovesEqual(a, b); }

// The first item (under move number 1, then 0) that matches the root move, or null.
const TSortIndication* FindMatchingIndication(const TSortIndicationMap& map, const TChessboard& root, const TMove& move,
                                              const TCheckLevels& checkLevels)
{
    const auto level = checkLevels.find(move);
    const uint8_t check = level == checkLevels.end() ? 0 : level->second;
    for (const int16_t number : {int16_t(1), int16_t(0)}) {
        const auto items = map.find(number);
        if (items == map.end())
            continue;
        for (const TSortIndication& s : items->second) {
            if (s.m_cTo != move.m_cTo || (s.m_cFrom != 0xFF && s.m_cFrom != move.m_cFrom))
                continue;
            if (s.m_cCapture != 0xFF && s.m_cCapture != (root.m_cFields[move.m_cTo] ? 1 : 0))
                continue;
            if (s.m_cFigure && s.m_cFigure != root.m_cFields[move.m_cFrom])
                continue;
            if (check < s.m_cCheck || (s.m_cPromotion && s.m_cPromotion != (move.m_cPromotion & FIGURE_TYPE_MASK)))
                continue;
            return &s;
        }
    }
    return nullptr;
}

void MoveToFront(TMove* list, int position, const TMove& move)
{
    for (int j = position; j > 0; --j)
        list[j] = list[j - 1];
    list[0] = move;
}

} // namespace

int GetAnswerCountFromMap(TMove move, const TAnswerGroups& groups)
{
    for (const auto& [key, moves] : groups)
        for (const TMove& m : moves)
            if (IsSameMove(m, move))
                return key;
    throw std::runtime_error("Error in GetAnswerCountFromMap!");
}

bool TChessboard::IsCheckingMove(TMove move) const
{
    if (!m_pAnalysisContext || !m_pAnalysisContext->m_pBoards || m_shPliesLeft == 0 || m_shPliesLeft >= POSITION_STACK_SLOTS)
        return false;
    TChessboard* after = CopyToNextSlot();
    return after->MakeWhiteMove(move) && after->m_cBlackKingCheck != -1;
}

int OrderRootMovesByAnswerCount(const TChessboard& root, const TAnswerGroups& groups, const TCheckLevels& checkLevels,
                                const TSortIndicationMap* sortIndications, bool bZugzwang,
                                const std::set<TMove, MoveIdentityLess>& probeMoves, const std::vector<TMove>& preferred,
                                TMove* list)
{
    int out = 0;
    for (const auto& [key, moves] : groups) {
        if (key == -1)
            continue;
        for (const TMove& m : moves) {
            TMove placed = m;
            placed.m_cValue = static_cast<uint8_t>(key & 0xFF);
            if (key <= 1)
                placed.m_cPromotion |= ROOT_MARK_FEW_ANSWERS;
            list[out] = placed;
            bool bFront = (m.m_cPromotion & ROOT_MARK_LINE_CROSSING) || (bZugzwang && probeMoves.count(m));
            for (const TMove& p : preferred)
                bFront = bFront || IsSameMove(p, m);
            if (bFront)
                MoveToFront(list, out, m);
            ++out;
        }
        if (!sortIndications || out == 0)
            continue;
        for (int k = 0; k < out; ++k) {
            const TMove m = list[k];
            const TSortIndication* s = FindMatchingIndication(*sortIndications, root, m, checkLevels);
            if (!s)
                continue;
            if (s->m_bNegative) {
                for (int j = k; j < out - 1; ++j)
                    list[j] = list[j + 1];
                list[out - 1] = m;
            } else {
                MoveToFront(list, k, m);
            }
        }
    }
    return out;
}

bool AreAnswerCountsTooUniform(TChessboard& root, const TMove* list, int count)
{
    const uint8_t* n = root.m_cFigureCounts;
    const int officers = n[COUNT_WHITE_QUEENS] + n[COUNT_BLACK_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_BLACK_ROOKS] +
                         n[COUNT_WHITE_BISHOPS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_WHITE_KNIGHTS] + n[COUNT_BLACK_KNIGHTS];
    if (root.m_shPliesLeft < 13 || count <= 15 || officers > 3)
        return false;
    int longest = 1, run = 1;
    for (int i = 1; i < count; ++i) {
        run = list[i].m_cValue == list[i - 1].m_cValue ? run + 1 : 1;
        if (run > longest)
            longest = run;
    }
    return longest > (7 * count) / 10 && !root.IsCheckingMove(list[0]);
}
