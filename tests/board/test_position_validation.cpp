#include "board/chess_exception.h"
#include "board/chessboard.h"
#include "common/board_setup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The message RecountAndValidate throws for the fields, or "" when it accepts them; the
// non-throwing form must agree.
std::string Fault(const std::string& text)
{
    TChessboard board(false), probe(false);
    SetFields(board, text);
    SetFields(probe, text);
    const bool accepted = probe.TryRecountAndValidate(false);
    try {
        EXPECT_TRUE(board.RecountAndValidate(false));
        EXPECT_TRUE(accepted);
        return "";
    } catch (const ChessException& e) {
        EXPECT_FALSE(accepted);
        return e.what();
    }
}

int EdgeDistanceBits(const TChessboard& board) { return (board.m_shState >> 3) & 3; }

} // namespace

TEST(PositionValidation, Faults)
{
    const std::string pawnMessage = "Pawns cannot occupy 1st nor 8th line of the chessboard.";
    EXPECT_EQ(Fault("Ke1 ke8"), "");
    EXPECT_EQ(Fault("Ph8"), pawnMessage); // the pawn is reported before the missing kings
    EXPECT_EQ(Fault("Ke1 ke8 pa1"), pawnMessage);
    EXPECT_EQ(Fault("Ke1"), "Illegal number of kings.");
    EXPECT_EQ(Fault("Ke1 Kh1 ke8"), "Illegal number of kings.");
    EXPECT_EQ(Fault("Ke1 ke2"), "Both kings attacked.");
    EXPECT_EQ(Fault("Ke1 ke8 Ra8 re2"), "Both kings attacked.");
    EXPECT_EQ(Fault("Ke1 ke8 Ra8"), ""); // one king in check is the caller's business
    // Blocked pawns are not figure codes here, so one on the first rank is passed over.
    EXPECT_EQ(Fault("Ke1 ke8 Xa1"), "");
}

TEST(PositionValidation, DerivedData)
{
    auto kings = MakeBoard("Ke1 ke8");
    for (uint8_t count : kings->m_cFigureCounts)
        EXPECT_EQ(count, 0);
    EXPECT_EQ(kings->m_cWhiteKingCheck, -1);
    EXPECT_EQ(kings->m_cBlackKingCheck, -1);
    EXPECT_EQ(kings->m_bWhiteFigureListsValid, 1);
    EXPECT_EQ(kings->m_cWhiteKingFile, 4);
    EXPECT_EQ(kings->m_cBlackKingRank, 7);

    // A blocked pawn is a pawn of its colour in the counts.
    auto blocked = MakeBoard("Ke1 ke8 Xb3 xc5 pd5");
    EXPECT_EQ(blocked->m_cFigureCounts[COUNT_WHITE_PAWNS], 1);
    EXPECT_EQ(blocked->m_cFigureCounts[COUNT_BLACK_PAWNS], 2);

    auto different = MakeBoard("Ke1 ke8 Bc1 Bf1");
    EXPECT_EQ(different->m_bWhiteFigureListsValid, 1);
    EXPECT_EQ(different->m_cWhiteBishops[0], Field("c1"));
    EXPECT_EQ(different->m_cWhiteBishops[1], Field("f1"));
    auto same = MakeBoard("Ke1 ke8 Bc1 Bd2");
    EXPECT_EQ(same->m_bWhiteFigureListsValid, 0);
    EXPECT_EQ(same->m_cFigureCounts[COUNT_WHITE_BISHOPS], 2);
    auto rooks = MakeBoard("Ke1 ke8 Ra1 Rb1 Rc1");
    EXPECT_EQ(rooks->m_bWhiteFigureListsValid, 0);
    EXPECT_EQ(rooks->m_cFigureCounts[COUNT_WHITE_ROOKS], 3);
    auto mixed = MakeBoard("Ke1 kh8 Qd1 Na3 Nb1 rc5 pd7 Pg2");
    EXPECT_EQ(mixed->m_cWhiteQueen, Field("d1"));
    EXPECT_EQ(mixed->m_cWhiteKnights[0], Field("b1"));
    EXPECT_EQ(mixed->m_cWhiteKnights[1], Field("a3"));
    EXPECT_EQ(mixed->m_cFigureCounts[COUNT_BLACK_ROOKS], 1);
    EXPECT_EQ(mixed->m_cFigureCounts[COUNT_BLACK_PAWNS], 1);
    EXPECT_EQ(mixed->m_cFigureCounts[COUNT_WHITE_PAWNS], 1);

    // Check states: one checker's field, or 64 for a double check.
    auto check = MakeBoard("Ke1 ke8 Re2 Bb5");
    EXPECT_EQ(check->m_cBlackKingCheck, 64);
    auto single = MakeBoard("Ke1 ke8 Re2 Bc4");
    EXPECT_EQ(single->m_cBlackKingCheck, Field("e2"));
    EXPECT_EQ(single->m_cWhiteKingCheck, -1);
}

TEST(PositionValidation, BlackKingEdgeDistance)
{
    for (auto [king, distance] : {std::pair{"b7", 1}, {"d4", 3}, {"a5", 0}, {"e8", 0}, {"c6", 2}}) {
        auto board = MakeBoard(std::string("Kh1 k") + king);
        EXPECT_EQ(EdgeDistanceBits(*board), distance) << king;
        EXPECT_EQ(board->m_shState & ~0x18, 4) << king; // other state bits untouched
    }
}

TEST(PositionValidation, HeuristicsResetOnlyWhenAsked)
{
    TChessboard board(false);
    SetFields(board, "Ke1 ke8");
    board.m_nSpecialHeuristics = 0x80;
    board.m_shNodeFlags = 0x20;
    board.m_nHeuristicParams = 7;
    board.m_cCaptures = 0xFF;
    ASSERT_TRUE(board.TryRecountAndValidate(false));
    EXPECT_EQ(board.m_nSpecialHeuristics, 0x80u);
    EXPECT_EQ(board.m_shNodeFlags, 0x20);
    EXPECT_EQ(board.m_cCaptures, 0xC3); // recorded captures cleared
    ASSERT_TRUE(board.RecountAndValidate(true));
    EXPECT_EQ(board.m_nSpecialHeuristics, 0u);
    EXPECT_EQ(board.m_shNodeFlags, 0);
    EXPECT_EQ(board.m_nHeuristicParams, 7u);
}

TEST(PositionValidation, UpdateCheckStates)
{
    auto board = MakeBoard("Ke1 kd4");
    board->m_shState = 4 | (3 << 3);
    EXPECT_FALSE(board->UpdateCheckStates());
    board->m_cFields[Field("d4")] = 0;
    board->m_cFields[Field("a4")] = BLACK_KING;
    board->m_cBlackKingFile = 0;
    board->m_cFields[Field("h4")] = WHITE_ROOK;
    board->m_cFigureCounts[COUNT_WHITE_ROOKS] = 1;
    EXPECT_TRUE(board->UpdateCheckStates());
    EXPECT_EQ(board->m_cBlackKingCheck, Field("h4"));
    EXPECT_EQ(board->m_cWhiteKingCheck, -1);
    EXPECT_EQ(EdgeDistanceBits(*board), 0);
}

namespace {

// "Qa1 Qb1 ..." for each field of the ranks, the given one left out.
std::string FiguresOnRanks(char letter, int firstRank, int lastRank, const std::string& skipped = "")
{
    std::string text;
    for (int rank = firstRank; rank <= lastRank; ++rank)
        for (char file = 'a'; file <= 'h'; ++file) {
            const std::string field{file, static_cast<char>('0' + rank)};
            if (field != skipped)
                text += std::string(1, letter) + field + " ";
        }
    return text;
}

} // namespace

// The move lists on the stack hold 248 moves: material that could give a side more is refused
// before a search or a played move generates any, whatever the search later makes of it.
TEST(PositionValidation, MaterialThatCouldOverflowAMoveList)
{
    const std::string white = "Too many white figures: White could have more than 248 moves.";
    const std::string black = "Too many black figures: Black could have more than 248 moves.";
    const struct {
        std::string m_sFields;
        uint16_t m_shPlies;
        std::string m_sFault;
    } cases[] = {
        // 24 queens behind a king shielded by a wall of pawns.
        {"Ka1 " + FiguresOnRanks('Q', 1, 3, "a1") + "Qd5 " + FiguresOnRanks('p', 4, 4) + "kh8", 3, white},
        {"Ka1 kh8 qb7 qc7 qd7 qe7 qf7 qg7 qb6 qc6 qd6 qe6", 3, black},                  // 10 queens
        {"Ke1 ke8 Qa3 Qb3 Qc3 Qd3 Qe3 Qf3 Qg3 Qh3 Qa4 Pa5", 3, white},                  // the pawn may be a tenth
        {"Ka1 kh8 Qa2 Qb2 Qc2 Pa4 Pb4 Pc4 Pd4 Pe4 Pf4 Pg4 Ph4", 15, white},              // eight may promote
        {"Ka1 kh8 Qa2 Qb2 Qc2 Pa4 Pb4 Pc4 Pd4 Pe4 Pf4 Pg4 Ph4", 5, ""},                  // three at most
        {"Kf1 ka1 Ra8 Rh8 Qd7 Qb6 Qg6 Qe5 Qc4 Qh4 Qa3 Qf3 Qd2 Bb1 Nc1 Nd1 Bg1 pa2 pb2", 255, ""}, // 218 moves
        {"Ke1 ke8 Qa3 Qb3 Qc3 Qd3 Qe3 Qf3 Qg3 Qh3 Qa4", 255, ""},                       // a game can have 9 queens
        {"Ke1 ke8 Na1 Nb1 Nc1 Nd1 Nf1 Ng1 Nh1 Na2 Nb2 Nc2 Nd2", 255, ""},               // 11 knights: 98 moves at most
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_sFields + " " + std::to_string(c.m_shPlies));
        const auto board = MakeBoard(c.m_sFields); // a valid position otherwise
        board->m_shPliesLeft = board->m_shPliesAtRoot = c.m_shPlies;
        try {
            board->ValidateMaterialForMoveLists();
            EXPECT_EQ(c.m_sFault, "");
        } catch (const ChessException& e) {
            EXPECT_EQ(e.what(), c.m_sFault);
        }
    }
}

// The most moves a position with a game's material allows fill the list without overrunning it.
TEST(PositionValidation, TheLargestListOfAGamePosition)
{
    TChessboard board(true);
    SetFields(board, "Kf1 ka1 Ra8 Rh8 Qd7 Qb6 Qg6 Qe5 Qc4 Qh4 Qa3 Qf3 Qd2 Bb1 Nc1 Nd1 Bg1 pa2 pb2");
    board.PrepareTask(3, true, nullptr);
    TMove moves[MAX_MOVES];
    EXPECT_EQ(board.GenerateAllWhiteMoves(moves), 218);
}
