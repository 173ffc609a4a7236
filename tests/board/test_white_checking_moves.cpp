/*
 * Tests GenerateWhiteCheckingMoves in two ways. Fixed positions compare its list as text, so the
 * order of the moves counts too; random positions compare it as a sorted set with the reference
 * generator and mover, which share no code with the engine. Every list passes through Collect,
 * which also fails the test when a value byte was written. Castling and en passant depend on the
 * line that led to a position, so some tests set last moves, the previous board and the plies left
 * by hand before asking for the list.
 */
#include "board/chessboard.h"
#include "common/board_setup.h"
#include "white_move_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <random>
#include <set>
#include <string>

using namespace white_reference;

namespace {

std::string CheckingMoves(const TChessboard& board)
{
    return Text(Collect([&](TMove* out) { return board.GenerateWhiteCheckingMoves(out); }));
}

// A root board with its own analysis context (castling is judged by it), White to move.
std::unique_ptr<TChessboard> MakeRootBoard(const std::string& text)
{
    auto board = std::make_unique<TChessboard>(true);
    SetFields(*board, text);
    // A fatal gtest assertion needs a function returning void, so a placement that fails
    // validation ends the whole program here.
    if (!board->TryRecountAndValidate(false))
        std::abort();
    board->m_shPliesLeft = 9;
    return board;
}

} // namespace

TEST(WhiteCheckingMoves, FixedLists)
{
    struct TCase {
        const char* name;
        const char* placement;
        const char* moves;
    };
    // Capitals are white figures and small letters black ones. In the bishop and rook case, c3c7
    // checks along the seventh rank and also opens the line from a1 to g7, yet it stands once,
    // among the direct checks.
    const TCase cases[] = {
        {"nothing checks", "Ke1 kh8 Pa2 Nb1", ""},
        {"short castling onto the open f-file, then the rook's checks", "Ke1 Rh1 kf6", "e1g1 h1h6 h1f1"},
        {"castling across an attacked f1 is not listed", "Ke1 Rh1 kf6 bb5", "h1h6 h1f1"},
        {"long castling onto the d-file, in board order", "Ke1 Ra1 kd5 Pc2", "a1a5 a1d1 e1c1 c2c4"},
        {"knight next to the king diagonally", "Nd4 ke5 Ka1", "d4f3 d4c6"},
        {"knight two fields away on a diagonal", "Nd4 kf6 Ka1", ""},
        {"knights at (0,2) and (4,2)", "Ne4 ke6 Na4 Ka1", "a4c5 e4g5 e4c5"},
        // The rook screens the bishop: its two direct checks, then its other moves.
        {"discovered check by a rook, without duplicates", "Ba1 Rc3 kg7 Kh1",
         "c3c7 c3g3 c3c4 c3c5 c3c6 c3c8 c3c2 c3c1 c3d3 c3e3 c3f3 c3h3 c3b3 c3a3"},
        {"king steps off the file", "Ke4 ke8 Re1", "e4d3 e4f3 e4d5 e4f5 e4d4 e4f4"},
        {"promotion onto the king's rank", "Pc7 kf8 Ka1", "c7c8q c7c8r"},
        {"promotion along a diagonal through the pawn's field", "Pe7 nf8 kc5 Ka1", "e7f8q e7f8b"},
        {"knight promotion, then by capture", "Pg7 kf6 nh8 Ka1", "g7g8n g7h8q g7h8b"},
        {"pawn double step and push", "Pe2 Pc3 kd5 Ka1", "e2e4 c3c4"},
        {"pawn captures below the king", "Pd5 pc6 pe6 kd7 Ka1", "d5c6 d5e6"},
        {"bishop walks to the king's diagonals", "Bc1 kf6 Ka8", "c1b2 c1g5"},
        {"bishop takes a black screen", "Bc1 pe3 kg5 Ka8", "c1e3"},
        {"rook takes a black screen", "Rd1 nd4 kd8 Ka1", "d1d4"},
        {"queen rays", "Qa1 kh7 Ka8", "a1a7 a1b1 a1h1 a1g7 a1h8"},
        {"pinned figures are listed too", "Ke1 Ne2 re7 kh5", "e2f4 e2g3"},
        {"in check: built the same, castling apart", "Ke1 Rh1 kf6 re8", "h1h6 h1f1"},
        {"in check: a screening pawn's answer along its line is no check", "Ke1 ba5 Pc2 kc8 Rc1", ""},
    };
    for (const TCase& c : cases) {
        const auto board = MakeRootBoard(c.placement);
        EXPECT_EQ(CheckingMoves(*board), c.moves) << c.name;
    }
}

// Taking e5d6 empties both e5 and d5, so the rook on g5 reaches the king on a5. The push e5e6
// would leave d5 in the way and is no check.
TEST(WhiteCheckingMoves, EnPassantOpeningTheFifthRankIsListedOnce)
{
    // Its fields are never filled in; it only gives the board a predecessor, without which no en
    // passant is generated.
    TChessboard previous(false);
    const auto board = MakeRootBoard("ka5 pd5 Pe5 Rg5 Qh5 Kh1");
    board->m_LastMove = {Field("d7"), Field("d5"), 0, 0};
    board->m_pPrevious = &previous;
    EXPECT_EQ(CheckingMoves(*board), "e5d6");
    // One ply later the capture is gone.
    board->m_LastMove = {Field("a6"), Field("a5"), 0, 0};
    EXPECT_EQ(CheckingMoves(*board), "");
}

// No figure is moved on these boards, only the last moves are written, so h1 holds the rook
// throughout and the line alone decides. The second line is as long but moves just the black king,
// and there e1g1 stays.
TEST(WhiteCheckingMoves, CastlingAfterTheRookCameBackIsNotListed)
{
    const auto root = MakeRootBoard("Ke1 Rh1 kf6");
    root->m_shPliesLeft = 10;
    TChessboard& away = *root->CopyToNextSlot();
    away.m_shPliesLeft = 9;
    away.m_LastMove = {Field("h1"), Field("h2"), 0, 0};
    TChessboard& back = *away.CopyToNextSlot();
    back.m_shPliesLeft = 8;
    back.m_LastMove = {Field("h2"), Field("h1"), 0, 0};
    EXPECT_EQ(CheckingMoves(back), "h1h6 h1f1");
    TChessboard& other = *root->CopyToNextSlot();
    other.m_shPliesLeft = 9;
    other.m_LastMove = {Field("f6"), Field("f7"), 0, 0};
    TChessboard& next = *other.CopyToNextSlot();
    next.m_shPliesLeft = 8;
    next.m_LastMove = {Field("f7"), Field("f6"), 0, 0};
    EXPECT_EQ(CheckingMoves(next), "e1g1 h1h6 h1f1");
}

// Brute force: every pseudo-legal white move is made on a copy by the reference mover; the list
// must hold exactly those that leave the black king attacked. With White in check, pawn moves
// that do not answer the check may be missing (the pawns give only check answers then).
// The list goes by the figure's exact code: a pawn carrying the blocked mark writes no check,
// not even by taking.
TEST(WhiteCheckingMoves, ABlockedPawnWritesNone)
{
    for (const char* placement : {"Pg7 kf6 nh8 Ka1", "Pd5 pc6 pe6 kd7 Ka1"}) {
        const auto board = MakeRootBoard(placement);
        // Shows that the ordinary pawns do give checks here, so the empty list below is owed to
        // the mark alone.
        EXPECT_NE(CheckingMoves(*board), "") << placement;
        for (uint8_t& code : board->m_cFields)
            if (code == WHITE_PAWN)
                code = WHITE_BLOCKED_PAWN;
        EXPECT_EQ(CheckingMoves(*board), "") << placement;
    }
}

// The seed is fixed, so a failure comes back with the same positions. Refused placements are not
// counted.
TEST(WhiteCheckingMoves, MatchBruteForceOnRandomPositions)
{
    std::mt19937 random(7730411);
    int positions = 0, listed = 0, castlings = 0, enPassants = 0, discovered = 0, inCheck = 0;
    while (positions < 6000) {
        TRandomPosition position;
        if (!MakeRandomPosition(random, position))
            continue;
        ++positions;
        const TChessboard& board = *position.m_pBoard;
        const uint8_t* fields = board.m_cFields;
        const bool check = board.m_cWhiteKingCheck != -1;
        // The excuse for missing pawn moves further down rests on this flag, so it is first held
        // against the reference.
        ASSERT_EQ(check, RefAttacked(fields, board.WhiteKingField(), FIGURE_BLACK, true)) << BoardText(board);
        inCheck += check;
        const int blackKing = board.BlackKingField();

        std::vector<TMoveKey> pseudo, expected;
        for (int field = 0; field < 64; ++field)
            for (const TMoveKey& m : RefFigureMoves(fields, position.m_State, field))
                pseudo.push_back(m);
        std::sort(pseudo.begin(), pseudo.end());
        // Moves that expose White's own king stay in, since pinned figures are listed too. The
        // white king is not counted as an attacker, so castling gives check only through its rook.
        for (const TMoveKey& m : pseudo)
            if (RefGivesCheck(fields, m))
                expected.push_back(m);

        const std::vector<TMove> list = Collect([&](TMove* out) { return board.GenerateWhiteCheckingMoves(out); });
        const std::vector<TMoveKey> keys = Keys(list);
        // Keys sorts the moves, so equal ones end up side by side.
        ASSERT_TRUE(std::adjacent_find(keys.begin(), keys.end()) == keys.end())
            << "duplicate in " << Text(list) << " / " << BoardText(board);
        for (const TMoveKey& m : keys) {
            ASSERT_TRUE(std::binary_search(pseudo.begin(), pseudo.end(), m))
                << "not a move: " << KeysText({m}) << " / " << BoardText(board);
            ASSERT_TRUE(RefGivesCheck(fields, m)) << "no check: " << KeysText({m}) << " / " << BoardText(board);
        }
        for (const TMoveKey& m : expected) {
            if (std::binary_search(keys.begin(), keys.end(), m))
                continue;
            // All three must hold: White in check, an ordinary pawn moving, and its king still
            // attacked afterwards. A missing check by another figure, or by a pawn that answers
            // the check, fails.
            const bool excused = check && fields[std::get<0>(m)] == WHITE_PAWN && !RefIsLegal(fields, m);
            ASSERT_TRUE(excused) << "missing: " << KeysText({m}) << " / " << BoardText(board) << " list "
                                 << Text(list);
        }
        for (const TMoveKey& m : keys) {
            const auto [from, to, promotion] = m;
            ++listed;
            castlings += fields[from] == WHITE_KING && std::abs(to - from) == 2;
            // The fields are still those before the move: e5d6 goes from 36 to 43, changes file
            // from 4 to 3, and finds 43 empty.
            enPassants += fields[from] == WHITE_PAWN && FileOf(from) != FileOf(to) && !fields[to];
            // The moved figure itself does not attack the king afterwards: a discovered check.
            uint8_t copy[64];
            std::copy(fields, fields + 64, copy);
            RefApply(copy, m);
            // Castling counts here as well, because the field it goes to holds the king while the
            // rook checks.
            discovered += !BruteAttacks(copy, to, blackKing, true);
        }
    }
    // Without these floors the comparison could pass although the random positions hardly reached
    // the special cases.
    EXPECT_GT(listed, 5000);
    EXPECT_GT(castlings, 20);
    EXPECT_GT(enPassants, 10);
    EXPECT_GT(discovered, 500);
    EXPECT_GT(inCheck, 200);
}
