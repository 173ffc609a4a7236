#include "board/chess_exception.h"
#include "board/interface_moves.h"
#include "board/move_text.h"
#include "common/move_text_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The move of a long text, or the error text thrown.
std::string LegalMoveOrError(TChessboard& board, const char* text, TMove* move = nullptr)
{
    TMove out{};
    try {
        board.String2LegalMove(out, text, 1);
    } catch (const ChessException& e) {
        return e.what();
    } catch (const std::string& e) {
        return e;
    }
    if (move)
        *move = out;
    return "";
}

std::string ShortTextOfLastMove(const TChessboard& board)
{
    char text[8];
    board.FormatLastMoveShort(text);
    return text;
}

std::string MoveText(const TMove& move, const uint8_t* fields)
{
    char text[16];
    WriteMoveText(move, text, fields);
    return text;
}

constexpr const char* SHORT = "Short notation not supported.";
constexpr const char* IMPROPER = "Improper move description";
constexpr const char* ILLEGAL = "Illegal move";

} // namespace

TEST(MoveText, LongMoveTextsOfTheInitialPosition)
{
    auto board = MakeInitialBoard(9);
    const std::string before = FieldsText(*board);
    struct Case {
        const char* text;
        const char* error; // "" = accepted
    } cases[] = {
        {"", "Empty string"},
        {"   ", "Empty string"},
        {"Nf3", SHORT},
        {"Nxe5", SHORT},
        {"e4", SHORT},
        {"Nbd2", SHORT},
        {":e2-e4", IMPROPER},
        {"xe2-e4", IMPROPER},
        {"g1-f3", IMPROPER},    // a figure move needs its letter
        {"Bg1-f3", IMPROPER},   // the letter names another figure
        {"e7-e5", IMPROPER},    // Black's pawn, White to move
        {"Ke1-e2", IMPROPER},   // own figure on the to field
        {"Ng1-f4", ILLEGAL},
        {"e2-e5", ILLEGAL},
        {"Bc1-e3", ILLEGAL},    // path blocked
        {"e2-d3", ILLEGAL},     // a pawn's capture onto an empty field
        {"0-0", IMPROPER},      // the knight on g1
        {"0-0-0", IMPROPER},
        {"e2-e3Q", ILLEGAL},    // promotion off the last rank
        {"Ng1-f3Q", ILLEGAL},   // only pawns promote
        {"e9-e4", "Improper full description of move"},
        {"Xg1-f3", "Unknown figure letter: X"},
        {"e2-e4", ""},
        {"  e2-e3 ", ""},
        {"Ng1-f3", ""},
        {"Ng1:f3", ""},         // the separator is not judged
        {"Nb1-c3", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LegalMoveOrError(*board, c.text), c.error) << c.text;
        EXPECT_EQ(FieldsText(*board), before) << c.text;
    }
    TMove move{};
    EXPECT_EQ(LegalMoveOrError(*board, "e2-e4", &move), "");
    EXPECT_EQ(move.m_cFrom, Field("e2"));
    EXPECT_EQ(move.m_cTo, Field("e4"));
    EXPECT_EQ(move.m_cPromotion, 0);
}

TEST(MoveText, LongMoveTextsWithBlackToMove)
{
    auto board = MakeInitialBoard(9);
    TChessboard* afterE4 = Play(*board, "e2-e4");
    ASSERT_NE(afterE4, nullptr);
    EXPECT_EQ(LegalMoveOrError(*afterE4, "e7-e5"), "");
    EXPECT_EQ(LegalMoveOrError(*afterE4, "Ng8-f6"), "");
    EXPECT_EQ(LegalMoveOrError(*afterE4, "Ng8-e7"), IMPROPER);
    EXPECT_EQ(LegalMoveOrError(*afterE4, "Bf8-c5"), ILLEGAL);
    EXPECT_EQ(LegalMoveOrError(*afterE4, "e2-e4"), IMPROPER);
}

TEST(MoveText, CastlingNeedsKingAndRookUnmovedAndAnUnattackedPassage)
{
    auto board = MakeRootBoard("Ke1 Ra1 Rh1 ke8", 9);
    TMove move{};
    EXPECT_EQ(LegalMoveOrError(*board, "0-0", &move), "");
    EXPECT_EQ(move.m_cFrom, Field("e1"));
    EXPECT_EQ(move.m_cTo, Field("g1"));
    EXPECT_EQ(LegalMoveOrError(*board, "0-0-0", &move), "");
    EXPECT_EQ(move.m_cTo, Field("c1"));

    auto attacked = MakeRootBoard("Ke1 Ra1 Rh1 ke8 rf8", 9);
    EXPECT_EQ(LegalMoveOrError(*attacked, "0-0"), ILLEGAL);
    EXPECT_EQ(LegalMoveOrError(*attacked, "0-0-0"), "");

    auto noRook = MakeRootBoard("Ke1 Ra1 ke8", 9);
    EXPECT_EQ(LegalMoveOrError(*noRook, "0-0"), ILLEGAL);

    auto blocked = MakeRootBoard("Ke1 Ra1 Nb1 Rh1 ke8", 9);
    EXPECT_EQ(LegalMoveOrError(*blocked, "0-0-0"), ILLEGAL);

    // The rook went away and came back: the right is gone, the other one stays.
    TChessboard* later = Play(*board, "Rh1-h2 Ke8-d8 Rh2-h1 Kd8-e8");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(LegalMoveOrError(*later, "0-0"), ILLEGAL);
    EXPECT_EQ(LegalMoveOrError(*later, "0-0-0"), "");
}

TEST(MoveText, PromotionsAndEnPassant)
{
    auto board = MakeRootBoard("Ka1 Pe7 kh6", 9);
    TMove move{};
    EXPECT_EQ(LegalMoveOrError(*board, "e7-e8Q", &move), "");
    EXPECT_EQ(move.m_cPromotion, FIGURE_QUEEN);
    EXPECT_EQ(LegalMoveOrError(*board, "e7-e8n", &move), "");
    EXPECT_EQ(move.m_cPromotion, FIGURE_KNIGHT);
    EXPECT_EQ(LegalMoveOrError(*board, "e7-e8"), ILLEGAL);
    EXPECT_EQ(LegalMoveOrError(*board, "e7-e8K"), ILLEGAL);
    EXPECT_EQ(LegalMoveOrError(*board, "Ka1-a2Q"), ILLEGAL);

    auto initial = MakeInitialBoard(9);
    TChessboard* doubleStep = Play(*initial, "e2-e4 a7-a6 e4-e5 d7-d5");
    ASSERT_NE(doubleStep, nullptr);
    EXPECT_EQ(LegalMoveOrError(*doubleStep, "e5:d6", &move), "");
    EXPECT_EQ(move.m_cTo, Field("d6"));
    EXPECT_EQ(LegalMoveOrError(*doubleStep, "e5:f6"), ILLEGAL);
    // A pawn marked blocked after its double step is still a pawn to take en passant.
    doubleStep->m_cFields[Field("d5")] = BLACK_BLOCKED_PAWN;
    EXPECT_EQ(LegalMoveOrError(*doubleStep, "e5:d6", &move), "");
    EXPECT_EQ(move.m_cTo, Field("d6"));
    doubleStep->m_cFields[Field("d5")] = BLACK_PAWN;
    TChessboard* twoSteps = Play(*initial, "e2-e4 d7-d6 e4-e5 d6-d5");
    ASSERT_NE(twoSteps, nullptr);
    EXPECT_EQ(LegalMoveOrError(*twoSteps, "e5:d6"), ILLEGAL);
}

// With no plies left no move is tried on the board, so the text's own tests must keep out the
// moves that cannot be made: Black to move (plies left 0 is even).
TEST(MoveText, MovesThatCannotBeMadeAreRefusedWithNoPliesLeft)
{
    struct Case {
        const char* position;
        const char* text;
        const char* error; // "" = accepted
    } cases[] = {
        {"Ka1 pe2 kh6", "e2-e1Q", ""},
        {"Ka1 pe2 kh6", "e2-e1", ILLEGAL},        // a pawn may not stay on the last rank
        {"Ka1 pe2 kh6", "e2-e1K", ILLEGAL},       // nor become a king
        {"Ka1 pe2 kh6", "e2-e1P", ILLEGAL},       // or a pawn
        {"Ka1 pe2 kh6", "Kh6-g6Q", ILLEGAL},      // only a pawn promotes
        {"Ka1 ke8 rh8", "0-0", ""},
        {"Ka1 ke8 bf8 rh8", "0-0", ILLEGAL},      // the bishop stands between king and rook
        {"Ka1 ke8 nb8 ra8", "0-0-0", ILLEGAL},    // so does the knight
        {"Ka1 Rg1 ke8 rh8", "0-0", ILLEGAL},      // the king would stand in check on g8
        {"Ka1 Rc1 ke8 ra8", "0-0-0", ILLEGAL},    // and on c8
        {"Ka1 Rb1 ke8 ra8", "0-0-0", ""},         // the rook's way over b8 may be attacked
    };
    for (const Case& c : cases) {
        auto board = MakeRootBoard(c.position, 0);
        ASSERT_NE(board, nullptr) << c.position;
        EXPECT_EQ(LegalMoveOrError(*board, c.text), c.error) << c.position << " " << c.text;
    }
}

// Black's pass names the king's field twice; it is no king move.
TEST(MoveText, ShortNotationOfBlacksPass)
{
    auto board = MakeRootBoard("Ka1 Qd1 ke8", 8);
    ASSERT_NE(board, nullptr);
    TChessboard* pass = CopyToStackSlot(*board);
    ASSERT_NE(pass, nullptr);
    ASSERT_TRUE(pass->MakeBlackPass());
    EXPECT_EQ(ShortTextOfLastMove(*pass), "-");
}

TEST(MoveText, ShortNotationOfTheLastMove)
{
    struct Case {
        const char* position;
        const char* move;
        const char* expected;
    } cases[] = {
        {"Kh1 Nb1 Nf3 kh8", "Nb1-d2", "Nbd2"},
        {"Kh1 Nb1 Nb3 kh8", "Nb1-d2", "N1d2"},
        {"Kh1 Nb1 Nf3 bd5 ka8", "Nb1-d2", "Nd2"}, // the other knight is pinned
        {"Kh1 Pe4 pd5 kh8", "e4:d5", "ed5"},
        {"Kh1 Pe4 Pc4 pd5 kh8", "e4:d5", "e:d5"},
        {"Ka2 Qh4 Qh1 Qe4 kc8", "Qh4-e1", "Qh4-e1"},
        {"Ka2 Qh4 Qh1 Qe4 ne1 kc8", "Qh4:e1", "Qh4:e1"},
        {"Ka1 Nf4 pd5 kh8", "Nf4:d5", "N:d5"},
        {"Ka1 Nf4 Nb4 pd5 kh8", "Nf4:d5", "Nf:d5"},
        {"Ke1 Rh1 ke8", "0-0", "0-0"},
        {"Ke1 Ra1 ke8", "0-0-0", "0-0-0"},
        {"Ka1 Pe7 kh6", "e7-e8Q", "e8Q"},
        {"Ka1 Pe7 nd8 kh6", "e7:d8R", "ed8R"},
        {"Ka1 Pe2 kh8", "e2-e4", "e4"},
        {"Ke1 kh8", "Ke1-e2", "Ke2"},
    };
    for (const Case& c : cases) {
        auto board = MakeRootBoard(c.position, 9);
        ASSERT_NE(board, nullptr) << c.position;
        EXPECT_EQ(ShortTextOfLastMove(*board), "") << "a root board has no last move";
        TChessboard* after = Play(*board, c.move);
        ASSERT_NE(after, nullptr) << c.position << " " << c.move;
        EXPECT_EQ(ShortTextOfLastMove(*after), c.expected) << c.position << " " << c.move;
    }
}

TEST(MoveText, LongNotationWithAndWithoutTheBoard)
{
    auto castling = MakeRootBoard("Ke1 Ra1 Rh1 ke8", 9);
    EXPECT_EQ(MoveText({Field("e1"), Field("g1"), 0, 0}, castling->m_cFields), "0-0");
    EXPECT_EQ(MoveText({Field("e1"), Field("c1"), 0, 0}, castling->m_cFields), "0-0-0");
    EXPECT_EQ(MoveText({Field("e1"), Field("g1"), 0, 0}, nullptr), "e1-g1");
    auto corner = MakeRootBoard("Ka1 ke8", 9);
    EXPECT_EQ(MoveText({Field("a1"), Field("c1"), 0, 0}, corner->m_cFields), "Ka1-c1");

    auto enPassant = MakeRootBoard("Ke1 Pe5 pd5 Bb5 nc6 ke8", 9);
    EXPECT_EQ(MoveText({Field("e5"), Field("d6"), 0, 0}, enPassant->m_cFields), "e5:d6");
    EXPECT_EQ(MoveText({Field("b5"), Field("c6"), 0, 0}, enPassant->m_cFields), "Bb5:c6");
    EXPECT_EQ(MoveText({Field("e1"), Field("f2"), 0, 0}, enPassant->m_cFields), "Ke1-f2");
    EXPECT_EQ(MoveText({Field("e7"), Field("e8"), FIGURE_QUEEN, 0}, nullptr), "e7-e8Q");

    const std::vector<TMove> moves = {{Field("e2"), Field("e4"), 0, 0}, {Field("e7"), Field("e5"), 0, 0}};
    char list[128];
    WriteMoveList(moves, list, false, nullptr);
    EXPECT_STREQ(list, "1. e2-e42. e7-e5");
    WriteMoveList(moves, list, true, nullptr);
    EXPECT_STREQ(list, "\n1. e2-e4\n2. e7-e5\n");

    testing::internal::CaptureStdout();
    WriteMoveText(moves[0], nullptr, nullptr);
    WriteMoveList(moves, nullptr, false, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "e2-e41. e2-e42. e7-e5");
}

TEST(MoveText, MovesDifferByFieldsAndPromotionTypeOnly)
{
    const TMove move{Field("e7"), Field("e8"), FIGURE_QUEEN, 0};
    EXPECT_FALSE(AreMovesDifferent(move, TMove{Field("e7"), Field("e8"), FIGURE_QUEEN | PROMOTION_FLAG_SORT_INDICATION, 99}));
    EXPECT_TRUE(AreMovesDifferent(move, TMove{Field("e7"), Field("e8"), FIGURE_ROOK, 0}));
    EXPECT_TRUE(AreMovesDifferent(move, TMove{Field("d7"), Field("e8"), FIGURE_QUEEN, 0}));
}
