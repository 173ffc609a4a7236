// The knight and line scans against a plain walk by file and rank, move for move in the fixed
// order, for both colours, moves and White's captures, on random boards.
#include "board/chessboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

constexpr uint8_t MARK = 0x5A; // value byte the scans must leave alone

struct TStep {
    int df, dr;
};

// The fixed orders: knight jumps; rook up, down, right, left; bishop up-right, up-left,
// down-right, down-left.
constexpr TStep KNIGHT_STEPS[] = {{-1, -2}, {-1, +2}, {-2, -1}, {-2, +1}, {+1, -2}, {+1, +2}, {+2, -1}, {+2, +1}};
constexpr TStep ROOK_STEPS[] = {{0, +1}, {0, -1}, {+1, 0}, {-1, 0}};
constexpr TStep BISHOP_STEPS[] = {{+1, +1}, {-1, +1}, {+1, -1}, {-1, -1}};

// The plain walk: every step tested for the edge by file and rank, a ray ended by the first man.
std::vector<TMove> PlainMoves(const TChessboard& board, int from, bool bCaptures)
{
    const uint8_t code = board.m_cFields[from];
    const uint8_t own = code & (FIGURE_BLACK | FIGURE_WHITE);
    const uint8_t other = own == FIGURE_BLACK ? FIGURE_WHITE : FIGURE_BLACK;
    std::vector<TMove> moves;
    auto walk = [&](const TStep& step, bool bRay) {
        for (int file = FileOf(from) + step.df, rank = RankOf(from) + step.dr; IsOnBoard(file, rank);
             file += step.df, rank += step.dr) {
            const uint8_t target = board.m_cFields[FieldOf(file, rank)];
            if (!(target & own) && (!bCaptures || (target & other)))
                moves.push_back({static_cast<uint8_t>(from), static_cast<uint8_t>(FieldOf(file, rank)), 0, MARK});
            if (target || !bRay)
                return;
        }
    };
    const uint8_t type = code & FIGURE_TYPE_MASK;
    if (type == FIGURE_KNIGHT)
        for (const TStep& s : KNIGHT_STEPS)
            walk(s, false);
    if (type == FIGURE_ROOK || type == FIGURE_QUEEN)
        for (const TStep& s : ROOK_STEPS)
            walk(s, true);
    if (type == FIGURE_BISHOP || type == FIGURE_QUEEN)
        for (const TStep& s : BISHOP_STEPS)
            walk(s, true);
    return moves;
}

// Runs a scan on a list prefilled with a marker: only from, to and promotion of the counted
// entries may change.
std::vector<TMove> Scan(const std::function<uint8_t(TMove*)>& generate)
{
    TMove list[MAX_MOVES];
    for (TMove& m : list)
        m = {0xEE, 0xEE, 0xEE, MARK};
    const int count = generate(list);
    for (int i = 0; i < MAX_MOVES; ++i) {
        EXPECT_EQ(list[i].m_cValue, MARK) << "value byte written at " << i;
        if (i >= count) {
            EXPECT_EQ(list[i].m_cFrom, 0xEE) << "written behind the count at " << i;
        }
    }
    return {list, list + count};
}

bool SameMoves(const std::vector<TMove>& a, const std::vector<TMove>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].m_cFrom != b[i].m_cFrom || a[i].m_cTo != b[i].m_cTo || a[i].m_cPromotion != b[i].m_cPromotion)
            return false;
    return true;
}

} // namespace

TEST(FigureMoveScanOrder, KnightsAndLinesMatchThePlainWalk)
{
    std::mt19937 rng(7331);
    const uint8_t pool[] = {BLACK_PAWN,  BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN, WHITE_PAWN,
                            WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK,  WHITE_QUEEN, 0,          0};
    int checked = 0;
    for (int trial = 0; trial < 300; ++trial) {
        TChessboard board(false);
        // From empty to crowded, so that rays of every length and every edge turn up.
        const int crowd = 1 + trial % 8;
        for (int field = 0; field < 64; ++field)
            if (static_cast<int>(rng() % 10) < crowd)
                board.m_cFields[field] = pool[rng() % sizeof(pool)];
        for (int field = 0; field < 64; ++field) {
            const uint8_t code = board.m_cFields[field];
            const uint8_t type = code & FIGURE_TYPE_MASK;
            if (type != FIGURE_KNIGHT && type != FIGURE_BISHOP && type != FIGURE_ROOK && type != FIGURE_QUEEN)
                continue;
            const auto f = static_cast<uint8_t>(field);
            if (code & FIGURE_BLACK) {
                ASSERT_TRUE(SameMoves(Scan([&](TMove* out) { return board.GenerateBlackFigureMoves(f, out); }),
                                      PlainMoves(board, field, false)))
                    << "black, trial " << trial << " field " << field;
            } else {
                ASSERT_TRUE(SameMoves(Scan([&](TMove* out) { return board.GenerateWhiteFigureMoves(f, out); }),
                                      PlainMoves(board, field, false)))
                    << "white, trial " << trial << " field " << field;
                ASSERT_TRUE(SameMoves(Scan([&](TMove* out) { return board.GenerateWhiteFigureCaptures(f, out); }),
                                      PlainMoves(board, field, true)))
                    << "white captures, trial " << trial << " field " << field;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 3000);
}

// The queen's eight rays are one pass: its list must be the rook scan's list followed by the
// bishop scan's, move for move, for both colours and White's captures, on every field of boards
// from empty to crowded (a queen on the field in place of what stood there).
TEST(FigureMoveScanOrder, QueenIsTheRookScanThenTheBishopScan)
{
    std::mt19937 rng(20270102u);
    const uint8_t pool[] = {BLACK_PAWN, BLACK_KNIGHT, BLACK_ROOK, WHITE_PAWN, WHITE_BISHOP, WHITE_QUEEN, 0};
    int checked = 0;
    for (int trial = 0; trial < 120; ++trial) {
        TChessboard board(false);
        const int crowd = trial % 9;
        for (int field = 0; field < 64; ++field)
            if (static_cast<int>(rng() % 10) < crowd)
                board.m_cFields[field] = pool[rng() % sizeof(pool)];
        for (int field = 0; field < 64; ++field)
            for (const uint8_t queen : {BLACK_QUEEN, WHITE_QUEEN}) {
                const uint8_t held = board.m_cFields[field];
                board.m_cFields[field] = queen;
                const auto f = static_cast<uint8_t>(field);
                auto joined = [&](uint8_t (TChessboard::*rook)(uint8_t, TMove*) const, uint8_t (TChessboard::*bishop)(uint8_t, TMove*) const) {
                    return Scan([&](TMove* out) {
                        const uint8_t n = (board.*rook)(f, out);
                        return static_cast<uint8_t>(n + (board.*bishop)(f, out + n));
                    });
                };
                if (queen == BLACK_QUEEN) {
                    ASSERT_TRUE(SameMoves(Scan([&](TMove* out) { return board.GenerateBlackFigureMoves(f, out); }),
                                          joined(&TChessboard::GenerateBlackRookMoves, &TChessboard::GenerateBlackBishopMoves)))
                        << "black, trial " << trial << " field " << field;
                } else {
                    ASSERT_TRUE(SameMoves(Scan([&](TMove* out) { return board.GenerateWhiteFigureMoves(f, out); }),
                                          joined(&TChessboard::GenerateWhiteRookMoves, &TChessboard::GenerateWhiteBishopMoves)))
                        << "white, trial " << trial << " field " << field;
                    ASSERT_TRUE(SameMoves(Scan([&](TMove* out) { return board.GenerateWhiteFigureCaptures(f, out); }),
                                          joined(&TChessboard::GenerateWhiteRookCaptures, &TChessboard::GenerateWhiteBishopCaptures)))
                        << "white captures, trial " << trial << " field " << field;
                }
                board.m_cFields[field] = held;
                ++checked;
            }
    }
    EXPECT_EQ(checked, 120 * 64 * 2);
}
