#include "board/castling_rule.h"
#include "board/chessboard.h"
#include "common/board_setup.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

// A root board owning its context, set up from "Ke1 Rh1 ke8"; 9 plies: White to move.
std::unique_ptr<TChessboard> Root(const std::string& placement, uint16_t pliesLeft = 9)
{
    auto board = std::make_unique<TChessboard>(true);
    SetFields(*board, placement);
    for (int field = 0; field < 64; ++field) {
        if (board->m_cFields[field] == WHITE_KING) {
            board->m_cWhiteKingFile = static_cast<int8_t>(FileOf(field));
            board->m_cWhiteKingRank = static_cast<int8_t>(RankOf(field));
        } else if (board->m_cFields[field] == BLACK_KING) {
            board->m_cBlackKingFile = static_cast<int8_t>(FileOf(field));
            board->m_cBlackKingRank = static_cast<int8_t>(RankOf(field));
        }
    }
    // Check states as the test sets them, whatever the figures attack.
    board->m_cWhiteKingCheck = board->m_cBlackKingCheck = -1;
    board->m_shPliesLeft = pliesLeft;
    return board;
}

// Plays "e1f1" on the next slot of the line, moving the figure in place.
TChessboard* Play(TChessboard* board, const std::string& move)
{
    TChessboard* next = board->CopyToNextSlot();
    const uint8_t from = Field(move.c_str()), to = Field(move.c_str() + 2);
    next->m_cFields[to] = next->m_cFields[from];
    next->m_cFields[from] = 0;
    next->m_LastMove = {from, to, 0, 0};
    next->m_shPliesLeft--;
    return next;
}

TChessboard* PlayLine(TChessboard* board, const std::string& line)
{
    std::istringstream in(line);
    std::string move;
    while (in >> move)
        board = Play(board, move);
    return board;
}

} // namespace

TEST(CastlingRights, CastlingNeedsKingAndRookUnmovedSinceTheRoot)
{
    struct TCase {
        const char* placement;
        const char* line;
        bool expected;
    };
    const TCase cases[] = {
        {"Ke1 Rh1 ke7", "", false},                     // White may castle at the root
        {"Ke1 Ra1 ke7", "", false},
        {"Ke1 Rh2 ke7", "", true},                      // no rook at home
        {"Kd1 Rh1 ke7", "", true},
        {"Ke1 Rh1 ke7", "e1f1 e7d7 f1e1 d7e7", true},   // the king went away and came back
        {"Ke1 Rh1 ke7", "h1h2 e7d7 h2h1 d7e7", true},   // so did the rook
        {"Ke1 Ra1 Rh1 ke7", "h1h2 e7d7 h2h1 d7e7", false}, // the queen's rook never moved
        {"Ke1 Rh1 ke7", "h1h2 e7d7", true},
        {"Ke1 Rh1 ke7", "e1e2 e7d7", true},
        {"Kf1 Rh1 ke7", "f1e1 e7d7", true},             // the root had the king elsewhere
        {"Kd2 ke8 rh8", "", false},                     // Black's rights alike
        {"Kd2 ke8 ra8", "d2d3", false},
        {"Kd2 ke8 rh8", "d2d3 h8h7 d3d2 h7h8", true},
        {"Kd2 ke8 rh8", "d2d3 e8d8 d3d2 d8e8", true},
    };
    for (const TCase& c : cases) {
        auto root = Root(c.placement);
        const TChessboard* board = PlayLine(root.get(), c.line);
        EXPECT_EQ(board->HasNoCastlingOrEnPassantRights(), c.expected) << c.placement << " / " << c.line;
    }
}

TEST(CastlingRights, FiguresAtHomeNeedTheKingOnItsField)
{
    // Without a king on e8 (here or at the root) no rook at home stands for a castling.
    struct TCase {
        const char* placement;
        bool expected;
    };
    const TCase cases[] = {
        {"Kd2 ke8 rh8", true},
        {"Kd2 kd8 rh8", false},
        {"Kd2 kd8 be8 rh8", false},
    };
    for (const TCase& c : cases) {
        auto root = Root(c.placement);
        EXPECT_EQ(AreCastlingFiguresAtHome(*root, Field("e8"), Field("h8"), BLACK_ROOK), c.expected) << c.placement;
    }
}

TEST(CastlingRights, EnPassantOpenAfterADoubleStep)
{
    auto root = Root("Ke1 Pe5 kd8 pd7 bb4", 10); // Black to move
    TChessboard* board = Play(root.get(), "d7d5");
    EXPECT_TRUE(board->IsWhiteToMove());
    EXPECT_FALSE(board->HasNoCastlingOrEnPassantRights());
    EXPECT_TRUE(board->CanWhitePawnCapture());
    // In check by another figure: the capture cannot help.
    board->m_cWhiteKingCheck = static_cast<int8_t>(Field("b4"));
    EXPECT_TRUE(board->HasNoCastlingOrEnPassantRights());
    // The checking pawn itself may be taken.
    board->m_cWhiteKingCheck = static_cast<int8_t>(Field("d5"));
    EXPECT_FALSE(board->HasNoCastlingOrEnPassantRights());

    // A single step, or no white pawn beside it: nothing open.
    auto single = Root("Ke1 Pe5 kd8 pd6", 10);
    EXPECT_TRUE(Play(single.get(), "d6d5")->HasNoCastlingOrEnPassantRights());
    auto apart = Root("Ke1 Pf5 kd8 pd7", 10);
    TChessboard* far = Play(apart.get(), "d7d5");
    EXPECT_TRUE(far->HasNoCastlingOrEnPassantRights());
    EXPECT_FALSE(far->CanWhitePawnCapture());
    // On the a-file only the b-file counts, not the h-file of the rank before.
    auto edge = Root("Ke1 Ph4 kd8 pa7", 10);
    EXPECT_TRUE(Play(edge.get(), "a7a5")->HasNoCastlingOrEnPassantRights());

    // Black to move after White's double step.
    auto white = Root("Ke1 Pe2 kd8 pd4", 9);
    TChessboard* blackToMove = Play(white.get(), "e2e4");
    EXPECT_FALSE(blackToMove->HasNoCastlingOrEnPassantRights());
    blackToMove->m_cBlackKingCheck = static_cast<int8_t>(Field("a5"));
    EXPECT_TRUE(blackToMove->HasNoCastlingOrEnPassantRights());
}

TEST(CastlingRights, WhitePawnCaptures)
{
    EXPECT_TRUE(Root("Ke1 Pe4 kd8 nf5")->CanWhitePawnCapture());
    EXPECT_TRUE(Root("Ke1 Pe4 kd5")->CanWhitePawnCapture()); // the king counts
    EXPECT_FALSE(Root("Ke1 Pe4 kd8 ne5 Bf5")->CanWhitePawnCapture());
    EXPECT_FALSE(Root("Ke1 Pa4 kd8 nh5")->CanWhitePawnCapture()); // no wrap across the board
    EXPECT_FALSE(Root("Ke1 kd8")->CanWhitePawnCapture());
}

TEST(CastlingRights, WhitePawnsOnOneRookFile)
{
    EXPECT_TRUE(Root("Ke1 Pa2 Pa5 kd8")->AreWhitePawnsOnOneRookFile());
    EXPECT_TRUE(Root("Ke1 Ph3 kd8 pb7")->AreWhitePawnsOnOneRookFile());
    EXPECT_FALSE(Root("Ke1 Pa2 Ph2 kd8")->AreWhitePawnsOnOneRookFile());
    EXPECT_FALSE(Root("Ke1 Pb2 kd8")->AreWhitePawnsOnOneRookFile());
    EXPECT_TRUE(Root("Ke1 kd8 pa7")->AreWhitePawnsOnOneRookFile());
}

TEST(CastlingRights, FigureOnOpenLineToItsKing)
{
    struct TCase {
        const char* figure;
        const char* target;
        bool expected;
    };
    auto board = Root("Ke1 Bd2 Rh1 Qe4 Nb3 Ph5 kd8 bb6 pc7");
    const TCase cases[] = {
        {"d2", "b4", true},  // on the king's diagonal, target beyond
        {"d2", "d7", true},  // the target need not lie on the king's line
        {"e4", "h7", true},  // on the king's file
        {"h1", "h4", true},  // on the king's rank
        {"h1", "h6", false}, // a figure stands between it and the target
        {"d2", "e4", false}, // figure and target not aligned
        {"b3", "b8", false}, // not aligned with its king
        {"b6", "a5", false}, // black: its own pawn blocks the line to the black king
        {"c7", "b6", true},  // the target field itself may be occupied
        {"e5", "e7", false}, // no figure
    };
    for (const TCase& c : cases)
        EXPECT_EQ(board->IsFigureOnOpenLineToItsKing(Field(c.figure), Field(c.target)), c.expected)
            << c.figure << " -> " << c.target;
    // The king's line closed by a figure.
    auto closed = Root("Ke1 Pe2 Qe4 kd8");
    EXPECT_FALSE(closed->IsFigureOnOpenLineToItsKing(Field("e4"), Field("h7")));
}
