// The small board tests the heuristic selection asks at the root: a safe figure move, a man that
// can come next to the black king, and the queen's checking fields the surrounded-king rule reads.
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

struct TCase {
    const char* m_pPieces;
    bool m_bExpected;
};

// Runs the test on a fresh root board (White to move) and checks the board is left unchanged.
void CheckTable(const char* name, const std::vector<TCase>& cases, const std::function<bool(TChessboard&)>& test)
{
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, 5);
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
        EXPECT_EQ(test(*board), c.m_bExpected) << name << ": " << c.m_pPieces;
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0) << name << ": " << c.m_pPieces;
    }
}

TEST(SelectionServices, WhiteSafeFigureMove)
{
    CheckTable("HasWhiteSafeFigureMove",
               {
                   {"Ka1 kh8", false},         // no figure
                   {"Ka1 Pa2 kh8", false},     // pawns and king do not count
                   {"Ka1 Rb1 kh8", true},      // Rb2 and more
                   {"Ka1 Nb2 kh8 qc3", false}, // the knight is pinned
                   {"Ka1 Nb2 kh8 bc3", false}, // pinned by a bishop too
               },
               [](TChessboard& b) { return b.HasWhiteSafeFigureMove(); });
}

TEST(SelectionServices, WhiteReachesBlackKingNeighbourhood)
{
    CheckTable("CanWhiteReachBlackKingNeighbourhood",
               {
                   {"Ka1 kh8", false},          // the king is far
                   {"Ka1 ke4", true},           // Kb2-c3
                   {"Ka1 kf5", false},          // three steps needed
                   {"Ka1 ke4 rc8 rh2", false},  // the walk is guarded
                   {"Kh1 Ra1 kd8", false},      // the rook reaches no neighbour field
                   {"Kh1 Rc1 kd8", false},      // Rc7 and Rc8 would be taken
                   {"Kh1 Rc1 Nb5 kd8", true},   // Rc7 covered by the knight
                   {"Kh1 Qb3 ke8", false},      // Qf7+ is taken
                   {"Kh1 Qb3 Nh6 ke8", true},   // Qf7+ covered by the knight
               },
               [](TChessboard& b) { return b.CanWhiteReachBlackKingNeighbourhood(255); });
}

TEST(SelectionServices, QueenCheckingFields)
{
    struct TCountCase {
        const char* m_pPieces;
        const char* m_pQueen;
        int m_nCount;
    };
    const TCountCase cases[] = {
        {"Ka1 Qd1 kh8", "d1", 4},             // Qd4, Qd8, Qh1, Qh5
        {"Ka1 Qa2 Pa3 Pb2 Pb3 kh8", "a2", 0}, // shut in
        {"Ka1 Qd1 kh8 ra8", "d1", 0},         // in check, no check takes the rook
        {"Ka1 Qd5 kh8 ra8", "d5", 1},         // in check: Qxa8+ only
    };
    for (const TCountCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, 5);
        EXPECT_EQ(board->CountFiguresOnCheckLine(static_cast<uint8_t>(Field(c.m_pQueen))), c.m_nCount) << c.m_pPieces;
    }
}

} // namespace
