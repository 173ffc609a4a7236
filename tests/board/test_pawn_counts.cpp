#include "board/chess_exception.h"
#include "board/chessboard.h"
#include "common/board_setup.h"

#include <gtest/gtest.h>

#include <string>

// A side with more than eight pawns is refused before its solve; other unusual material (the
// solve asks about it) starts.
TEST(PawnCounts, MoreThanEightPawnsAreRefusedAtTheStartOfATask)
{
    const std::string pawns8 = "Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 ";
    const struct {
        std::string fields;
        std::string fault; // "" when the task starts
    } cases[] = {
        {"Ka1 kh8 " + pawns8 + "Pa3", "White has 9 pawns: at most 8 are possible."},
        {"Ka1 kh8 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7 pa6", "Black has 9 pawns: at most 8 are possible."},
        {"Ka1 kh8 " + pawns8 + "Qd1 Rb1 Rh1 Bc1 Bf1 Nd3 Ng1", ""},   // a full army
        {"Ka1 kh8 " + pawns8 + "Qd1 Qe1 Qf1", ""},                   // promotions no game gives
        {"Kd4 ka8 pa7 pb7 Qb1 Qc1 Qd1 Qe1 Qf1 Qg1 Qh1 Qa2 Qb2", ""}, // nine queens
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        TChessboard board(true);
        SetFields(board, c.fields);
        std::string fault;
        try {
            board.PrepareTask(3, true, nullptr);
        } catch (const ChessException& e) {
            fault = e.what();
        }
        EXPECT_EQ(fault, c.fault);
    }
}
