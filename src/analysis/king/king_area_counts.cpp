// The reply filter's questions about the surroundings of the two kings: the black king's way to
// the centre block, the white figures beside it, a black pawn near it that lost its cover, and
// the surrounded-king doubt test.
#include "analysis/analysis_guards.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/figures.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int8_t STEP_UNKNOWN = -1;
constexpr int8_t STEP_ON_PATH = -2;
constexpr int STEP_NO_WAY = 64;

bool IsCentreField(int file, int rank) { return file >= 2 && file <= 5 && rank >= 2 && rank <= 5; }

// The memo of one centre-step search: the best count found along the first path that reached a
// field, and White's attacks cached. The black king is off the board meanwhile.
struct TCentreSearch {
    TChessboard& board;
    int8_t distance[64];
    int8_t attacked[64];

    explicit TCentreSearch(TChessboard& b) : board(b)
    {
        std::memset(distance, STEP_UNKNOWN, sizeof distance);
        std::memset(attacked, STEP_UNKNOWN, sizeof attacked);
    }

    bool IsAttacked(int field)
    {
        if (attacked[field] == STEP_UNKNOWN)
            attacked[field] = board.IsFieldAttackedByWhite(FileOf(field), RankOf(field)) ? 1 : 0;
        return attacked[field] != 0;
    }
};

// A white figure may be passed over only on the king's second step, as a capture of a figure
// White does not cover; the empty-field form never enters an occupied field.
template <bool bEmptyOnly>
int CountStepsToCentreFrom(TCentreSearch& search, int field, int depth)
{
    const int8_t stored = search.distance[field];
    if (stored >= 0)
        return stored;
    const uint8_t* fields = search.board.m_cFields;
    if (depth > 0 && search.IsAttacked(field))
        return STEP_NO_WAY;
    const int file = FileOf(field), rank = RankOf(field);
    if (IsCentreField(file, rank) && (fields[field] == 0 || (!bEmptyOnly && depth == 1 && (fields[field] & FIGURE_WHITE))))
        return 0;
    search.distance[field] = STEP_ON_PATH;
    int best = STEP_NO_WAY;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((df == 0 && dr == 0) || !IsOnBoard(file + df, rank + dr))
                continue;
            const int next = FieldOf(file + df, rank + dr);
            if (search.distance[next] == STEP_ON_PATH)
                continue;
            const uint8_t code = fields[next];
            if (code != 0 && (bEmptyOnly || depth != 1 || !(code & FIGURE_WHITE)))
                continue;
            best = std::min(best, CountStepsToCentreFrom<bEmptyOnly>(search, next, depth + 1) + 1);
        }
    search.distance[field] = static_cast<int8_t>(best);
    return best;
}

// The king-direction order of the neighbour walks round the kings.
constexpr int KING_DIRECTION_STEPS[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};

} // namespace

uint8_t TChessboard::CountBlackKingStepsToCentre()
{
    const uint8_t king = static_cast<uint8_t>(BlackKingField());
    if (IsCentreField(m_cBlackKingFile, m_cBlackKingRank))
        return 0;
    TFieldRestore lifted(*this, king, 0);
    TCentreSearch search(*this);
    search.distance[king] = STEP_ON_PATH;
    int best = STEP_NO_WAY;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int file = m_cBlackKingFile + df, rank = m_cBlackKingRank + dr;
            if ((df == 0 && dr == 0) || !IsOnBoard(file, rank))
                continue;
            const int next = FieldOf(file, rank);
            if (m_cFields[next] != 0 || search.distance[next] == STEP_ON_PATH)
                continue;
            best = std::min(best, CountStepsToCentreFrom<false>(search, next, 1) + 1);
        }
    return static_cast<uint8_t>(std::min(best, 6));
}

uint8_t TChessboard::CountBlackKingStepsToCentreOverEmptyFields()
{
    TFieldRestore lifted(*this, static_cast<uint8_t>(BlackKingField()), 0);
    TCentreSearch search(*this);
    return static_cast<uint8_t>(std::min(CountStepsToCentreFrom<true>(search, BlackKingField(), 0), 6));
}

uint16_t TChessboard::CountWhiteFiguresNextToBlackKing() const
{
    uint8_t figures[8];
    int n = 0;
    for (const auto& step : KING_DIRECTION_STEPS) {
        const int file = m_cBlackKingFile + step[0], rank = m_cBlackKingRank + step[1];
        if (!IsOnBoard(file, rank))
            continue;
        const uint8_t code = m_cFields[FieldOf(file, rank)];
        if ((code & FIGURE_WHITE) && (code & (FIGURE_BISHOP | FIGURE_ROOK | FIGURE_KNIGHT)))
            figures[n++] = FieldOf(file, rank);
    }
    if (n < 2)
        return static_cast<uint16_t>(n);
    uint8_t defenders[8], firstDefender[8];
    bool loose[8] = {};
    int looseCount = 0;
    for (int i = 0; i < n; ++i) {
        uint8_t entries[32];
        defenders[i] = ListWhiteAttackersOfFieldDirect(FileOf(figures[i]), RankOf(figures[i]), entries);
        firstDefender[i] = defenders[i] ? entries[0] : NO_FIELD;
        if (defenders[i] == 0) {
            loose[i] = true;
            ++looseCount;
        }
    }
    // A figure whose one defender is loose is as good as loose. The entry is compared as listed,
    // so a pinned defender (marked +64) never matches a field.
    bool bGrown = true;
    while (bGrown && looseCount > 0 && looseCount < n) {
        bGrown = false;
        for (int i = 0; i < n; ++i) {
            if (loose[i] || defenders[i] != 1)
                continue;
            for (int j = 0; j < n; ++j)
                if (loose[j] && figures[j] == firstDefender[i]) {
                    loose[i] = true;
                    ++looseCount;
                    bGrown = true;
                    break;
                }
        }
    }
    return static_cast<uint16_t>(looseCount * 256 + n);
}

bool TChessboard::HasBlackPawnNearKingLostCover() const
{
    if (!m_pPrevious)
        return false;
    for (int file = std::max(0, m_cBlackKingFile - 3); file <= std::min(7, m_cBlackKingFile + 3); ++file)
        for (int rank = std::max(0, m_cBlackKingRank - 3); rank <= std::min(7, m_cBlackKingRank + 3); ++rank)
            if (m_cFields[FieldOf(file, rank)] == BLACK_PAWN && !IsFieldAttackedByBlack(file, rank) &&
                m_pPrevious->IsFieldAttackedByBlack(file, rank))
                return true;
    return false;
}

namespace {

// The flights of the black king on a board, counted with the king lifted.
uint8_t CountLiftedBlackKingFlights(TChessboard& board)
{
    TFieldRestore lifted(board, static_cast<uint8_t>(board.BlackKingField()), 0);
    return board.CountBlackKingFlightFields();
}

// Raised for the time of a heuristic doubt test: the moves logger keeps quiet meanwhile.
class THeuristicTestNesting {
public:
    explicit THeuristicTestNesting(TAnalysisContext* context) : m_pContext(context)
    {
        if (m_pContext)
            ++m_pContext->m_Control.m_cHeuristicTestNesting;
    }
    ~THeuristicTestNesting()
    {
        if (m_pContext)
            --m_pContext->m_Control.m_cHeuristicTestNesting;
    }
    THeuristicTestNesting(const THeuristicTestNesting&) = delete;
    THeuristicTestNesting& operator=(const THeuristicTestNesting&) = delete;

private:
    TAnalysisContext* m_pContext;
};

} // namespace

bool TChessboard::IsMateDoubtfulByKingSurrounding()
{
    // The gate reads only the board: most boards leave before the guard is raised. With no
    // plies left nothing is searched, so no slot is needed.
    if (!(m_nSpecialHeuristics & SH_ASSERTBLACKKINGSURROUNDED) || !m_pPrevious || (m_shPliesLeft != 0 && !HasTrialSlot(*this)))
        return false;
    THeuristicTestNesting nesting(m_pAnalysisContext);
    // The king was, and still is, free enough that it should soon be mated if it is to be mated.
    if (CountLiftedBlackKingFlights(*this) <= 4 || CountLiftedBlackKingFlights(*m_pPrevious) <= 4)
        return false;
    bool bMate = false;
    if (m_shPliesLeft == 0) {
        // No mate can be found any more.
    } else if (m_shPliesLeft == 1) {
        bMate = HasWhiteMateInOne();
    } else if (m_shPliesLeft <= 3) {
        bMate = HasWhiteMateInTwoAllMoves();
    } else {
        // A copy that stands in for this board with three plies left.
        TChessboard* capped = CopyToNextSlot();
        capped->m_shPliesLeft = 3;
        capped->m_pPrevious = m_pPrevious;
        bMate = capped->HasWhiteMateInTwoAllMoves();
    }
    return !bMate;
}
