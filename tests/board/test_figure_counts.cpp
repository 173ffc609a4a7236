#include "board/chess_exception.h"
#include "board/chessboard.h"
#include "common/board_setup.h"

#include <gtest/gtest.h>

#include <string>

// A start position no game can reach is refused before its solve: more than eight pawns or
// sixteen men, or more promoted figures than pawns gone.
TEST(FigureCounts, MaterialNoGameLeavesIsRefusedAtTheStartOfATask)
{
    const std::string pawns8 = "Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 ";
    const struct {
        std::string fields;
        std::string fault; // "" when the task starts
    } cases[] = {
        {"Ka1 kh8 " + pawns8 + "Pa3", "White has 9 pawns: at most 8 are possible."},
        {"Ka1 kh8 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7 pa6", "Black has 9 pawns: at most 8 are possible."},
        {"Ka1 kh8 " + pawns8 + "Qd1 Rb1 Rh1 Bc1 Bf1 Nd3 Ng1 Ne3", "White has 17 men: at most 16 are possible."},
        {"Ka1 kh8 " + pawns8 + "Qd1 Qe1", "White's figures beyond the initial set (1) outnumber its missing pawns (0)."},
        {"Ka1 kh8 pa7 pb7 pc7 pd7 pe7 pf7 pg7 nb8 nc8 nd8 ne8", "Black's figures beyond the initial set (2) outnumber its missing pawns (1)."},
        {"Ka1 kh8 " + pawns8 + "Qd1 Rb1 Rh1 Bc1 Bf1 Nd3 Ng1", ""},                  // a full army
        {"Kd4 ka8 pa7 pb7 Qb1 Qc1 Qd1 Qe1 Qf1 Qg1 Qh1 Qa2 Qb2", ""},                // nine queens
        {"Ka1 kh8 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Qd1 Qe1", ""},                          // one pawn promoted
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
