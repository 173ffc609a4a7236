// White moves that would pin a black figure against its king; both members agree.
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// "=" and the promotion code (appended, not "=" + text, which GCC 12 at -O3 flags falsely).
std::string PromotionSuffix(int promotion)
{
    std::string text = "=";
    text += std::to_string(promotion);
    return text;
}

std::set<std::string> Pinning(TChessboard& board, const char* field, bool bFromLists)
{
    TMove moves[MAX_MOVES];
    const uint8_t f = Field(field);
    const uint8_t n = bFromLists ? board.CollectWhitePinningMovesFromLists(moves, static_cast<int8_t>(FileOf(f)), static_cast<int8_t>(RankOf(f)))
                                 : board.CollectWhitePinningMoves(moves, static_cast<int8_t>(FileOf(f)), static_cast<int8_t>(RankOf(f)));
    std::set<std::string> texts;
    for (int i = 0; i < n; ++i) {
        std::string text{char('a' + FileOf(moves[i].m_cFrom)), char('1' + RankOf(moves[i].m_cFrom)),
                         char('a' + FileOf(moves[i].m_cTo)), char('1' + RankOf(moves[i].m_cTo))};
        if (moves[i].m_cPromotion)
            text += PromotionSuffix(moves[i].m_cPromotion);
        texts.insert(text);
    }
    return texts;
}

struct TCase {
    const char* position;
    const char* field;
    std::set<std::string> expected;
};

} // namespace

TEST(PinningMoves, Cases)
{
    const std::string q = PromotionSuffix(FIGURE_QUEEN), b = PromotionSuffix(FIGURE_BISHOP);
    const TCase cases[] = {
        // A knight on the king's diagonal: the bishop steps onto the diagonal behind it.
        {"Ka1 kh8 nf6 Bc1", "f6", {"c1b2"}},
        {"Ka1 kh8 bf6 Bc1", "f6", {}},
        // A pawn on the king's file that can still advance: nothing.
        {"Ka1 ke8 pe6 Ra2", "e6", {}},
        // A White knight masking a bishop behind the black knight: every knight move.
        {"Ka1 kh8 nf6 Nd4 Bb2", "f6", {"d4b3", "d4b5", "d4c2", "d4c6", "d4e2", "d4e6", "d4f3", "d4f5"}},
        // A White rook masking the queen on the king's rank: the rook's moves off the rank (and
        // its own step onto d5, which pins as well).
        {"Ka1 kh5 ne5 Rc5 Qa5", "e5", {"c5d5", "c5c1", "c5c2", "c5c3", "c5c4", "c5c6", "c5c7", "c5c8"}},
        // An empty 8th-rank field on the diagonal with a White pawn below it.
        {"Ka1 ke5 nd6 Pb7 Bh1", "d6", {"b7b8" + q, "b7b8" + b}},
        {"Ka1 ke5 nd6 Pc7 Bh1", "d6", {}}, // a White pawn on the line, nothing behind it
        {"Ka1 ka5 nb5 Pd7", "b5", {}},
        // A pawn marked blocked promotes by taking only: no straight promotion onto the line.
        {"Ka1 ke5 nd6 Xb7 Bh1", "d6", {}},
        // A pawn on the king's file, blocked or not. Free to step and unable to take: nothing;
        // able to take but free to step: nothing; marked blocked it may not step, so a pin stops
        // it; stuck behind a black figure and able to take: the rook takes onto the file.
        {"Ka1 ke8 xe6 Ra2", "e6", {}},
        {"Ka1 ke8 pe6 Nd5 Ra2", "e6", {}},
        {"Ka1 ke8 xe6 Nd5 Ra2", "e6", {"a2e2"}},
        {"Ka1 ke8 pe6 ne5 Nd5 Re1", "e6", {"e1e5"}},
        {"Ka1 ke8 xe6 ne5 Nd5 Re1", "e6", {"e1e5"}},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.position, 5);
        ASSERT_NE(board, nullptr) << c.position;
        EXPECT_EQ(Pinning(*board, c.field, false), c.expected) << c.position;
        board->RebuildWhiteFigureLists();
        if (board->m_bWhiteFigureListsValid) {
            EXPECT_EQ(Pinning(*board, c.field, true), c.expected) << c.position;
        }
    }
}

TEST(PinningMoves, CastlingOntoTheLine)
{
    // Black king d8, knight d5, d2-d4 empty, unmoved Ra1: e1-c1 pins the knight.
    auto board = MakeRootBoard("Ke1 Ra1 kd8 nd5", 5);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(Pinning(*board, "d5", false), (std::set<std::string>{"e1c1", "a1d1"}));
    // d1 attacked: no castling.
    auto attacked = MakeRootBoard("Ke1 Ra1 kd8 nd5 bg4", 5);
    EXPECT_EQ(Pinning(*attacked, "d5", false), (std::set<std::string>{"a1d1"}));
}

TEST(PinningMoves, CastlingNeedsItsOwnFieldsAndNoPawnOnTheFile)
{
    const TCase cases[] = {
        // A pawn on the d-file, blocked or not, is not pinned by castling; the marked one, with
        // nothing to take, is no reason for the rook's move either.
        {"Ke1 Ra1 kd8 pd5", "d5", {}},
        {"Ke1 Ra1 kd8 xd5", "d5", {}},
        {"Ke1 Rh1 kf8 xf5", "f5", {}},
        // The king side: the rook lands on f1 below the knight.
        {"Ke1 Rh1 kf8 nf5", "f5", {"e1g1", "h1f1"}},
        // Figures between king and rook: no castling, the rook neither jumps over b1 nor lands
        // on the bishop's field d1.
        {"Ke1 Ra1 Nb1 kd8 nd5", "d5", {}},
        {"Ke1 Ra1 Bd1 kd8 nd5", "d5", {}},
        {"Ke1 Rh1 Ng1 kf8 nf5", "f5", {}},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.position, 5);
        ASSERT_NE(board, nullptr) << c.position;
        EXPECT_EQ(Pinning(*board, c.field, false), c.expected) << c.position;
    }
}
