// Two-move reach of a field and the first moves of its routes, for both sides.
#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string MoveText(const TMove& m)
{
    static const char* promotions[] = {"", "", "", "", "B", "", "", "", "R", "", "", "", "Q", "", "", "", "N"};
    std::string text{static_cast<char>('a' + FileOf(m.m_cFrom)), static_cast<char>('1' + RankOf(m.m_cFrom)),
                     static_cast<char>('a' + FileOf(m.m_cTo)), static_cast<char>('1' + RankOf(m.m_cTo))};
    return text + promotions[m.m_cPromotion & 31];
}

std::string ListText(uint8_t count, const TMove* moves)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text += MoveText(moves[i]);
    }
    return text;
}

} // namespace

TEST(TwoMoveReach, WhiteCases)
{
    struct TCase {
        const char* m_sBoard;
        const char* m_sTarget;
        bool m_bReached;
    };
    const TCase cases[] = {
        {"Kh1 Rd4 ka8", "d4", false},              // a figure on the target never counts
        {"Kh1 Pg2 ka8 bh2", "h3", true},           // the king takes on an unguarded middle field
        {"Kh1 Pg2 ka8 bh2 rh8", "h3", false},      // guarded, and g2 holds a white figure
        {"Kh1 Pc2 ka8", "c4", false},              // two pushes are no route
        {"Kh1 Pc2 ka8 nd3", "c4", true},           // take on d3, take back onto c4
        {"Kh1 Pc2 ka8 nb3", "c4", true},
        {"Kh1 Pb2 ka8", "c4", true},               // push, then take
        {"Kh1 Pb2 ka8 Pb3", "c4", false},          // the push field is held
        {"Kh1 Pb2 ka8", "c5", true},               // double push, then take
        {"Kh1 Pc7 ka1", "c8", false},              // the promotion field itself is no route
        {"Kh1 Pc7 ka1", "e7", true},               // promoted knight jumps on
        {"Kh1 Pc7 ka1", "c4", true},               // promoted rook or queen goes down the file
        {"Kh1 Pc7 ka1 pc5", "c4", false},
        {"Kh1 Bc1 ka8", "f4", true},               // one bishop move counts
        {"Ka7 Bc1 kh8", "h3", false},              // a field of the other colour
        {"Kh1 Ra1 ka8", "a5", false},              // one rook move is not enough
        {"Kh1 Ra1 ka8 na3", "a5", true},           // take the one black figure between
        {"Kh1 Ra1 ka8 na3 nb4 na4", "a5", false},  // two between
        {"Kh1 Ra1 ka8", "c5", true},               // by a corner
        {"Kc1 Ra1 ka8 Pa4", "c5", false},          // both corners closed
        {"Ke1 Ne2 ke8", "b5", true},               // knight by c3 or d4
        {"Ke1 Ne2 ke8 re7", "b5", false},          // pinned knight
        {"Kh1 Ra1 Na3 ka8", "a6", true},           // the knight clears the rook's file
        {"Kh1 Qa1 Ba3 ka8", "a6", true},           // the bishop clears the queen's file
        {"Kh1 Ra1 Qa3 ka8", "a6", true},           // the queen itself reaches a6
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_sBoard, 11);
        ASSERT_TRUE(board) << c.m_sBoard;
        uint8_t before[64];
        std::memcpy(before, board->m_cFields, 64);
        const uint8_t t = Field(c.m_sTarget);
        EXPECT_EQ(board->CanWhiteFigureReachFieldInTwoMoves(FileOf(t), RankOf(t)), c.m_bReached)
            << c.m_sBoard << " -> " << c.m_sTarget;
        TMove moves[MAX_MOVES];
        const uint8_t count = board->GenerateWhiteMovesTowardField(FileOf(t), RankOf(t), moves);
        EXPECT_EQ(count > 0, c.m_bReached) << c.m_sBoard << " -> " << c.m_sTarget << ": " << ListText(count, moves);
        EXPECT_EQ(std::memcmp(before, board->m_cFields, 64), 0) << c.m_sBoard;
    }
}

TEST(TwoMoveReach, WhiteListOrder)
{
    struct TCase {
        const char* m_sBoard;
        const char* m_sTarget;
        const char* m_sList;
    };
    const TCase cases[] = {
        // Two king steps, the castling (king's move only), then the rook's corners.
        {"Ke1 Rh1 ka8", "f3", "e1e2 e1f2 e1g1 h1f1 h1h3"},
        // The knight's jump fields in ascending field order.
        {"Kh1 Ne2 ka8", "b5", "e2c3 e2d4"},
        // Promotions: queen then rook down a file; a single knight a jump away.
        {"Kh1 Pc7 ka1", "c4", "c7c8Q c7c8R"},
        {"Kh1 Pc7 ka1", "e7", "c7c8N"},
        // A queen: the target itself and every field of each direction that sees it.
        {"Kh8 Qa1 ka8", "c3", "a1a3 a1a5 a1c1 a1e1 a1b2 a1c3 a1d4 a1e5 a1f6 a1g7"},
        // Every knight move leaves the rook's file.
        {"Kh1 Ra1 Na3 ka8", "a6", "a3b1 a3b5 a3c2 a3c4"},
        // The bishop off the queen's rank: all its moves along each open diagonal, a black figure
        // written and then the end of that direction.
        {"Kh1 Qa4 Bc4 ka8 nd5", "f4", "c4b3 c4a2 c4b5 c4a6 c4d3 c4e2 c4f1 c4d5"},
        // A rook with one black figure between: the rook takes it.
        {"Kh1 Ra1 ka8 na3", "a5", "a1a3"},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_sBoard, 11);
        ASSERT_TRUE(board) << c.m_sBoard;
        const uint8_t t = Field(c.m_sTarget);
        TMove moves[MAX_MOVES];
        std::memset(moves, 0x77, sizeof(moves));
        const uint8_t count = board->GenerateWhiteMovesTowardField(FileOf(t), RankOf(t), moves);
        EXPECT_EQ(ListText(count, moves), c.m_sList) << c.m_sBoard << " -> " << c.m_sTarget;
        // Copied moves carry their generator's value byte; the others keep the caller's.
        if (std::string(c.m_sBoard).find("Ra1 Na3") == std::string::npos) {
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(moves[i].m_cValue, 0x77) << c.m_sBoard;
        }
    }
}

TEST(TwoMoveReach, BlackFigureAndWholeSide)
{
    auto board = MakeRootBoard("Kh1 Nd6 ka8 pc7", 11);
    ASSERT_TRUE(board);
    EXPECT_TRUE(board->CanBlackFigureReachFieldInTwoMoves(Field("c7"), Field("c5"))) << "takes d6, then c5";
    TMove moves[MAX_MOVES];
    EXPECT_EQ(ListText(board->GenerateBlackMovesTowardField(Field("c7"), Field("c5"), moves), moves), "c7d6");
    EXPECT_FALSE(board->CanBlackFigureReachFieldInTwoMoves(Field("d6"), Field("c5"))) << "a white figure";
    EXPECT_EQ(board->GenerateBlackMovesTowardField(Field("d6"), Field("c5"), moves), 0);
    EXPECT_EQ(board->GenerateBlackMovesTowardField(Field("e4"), Field("c5"), moves), 0) << "an empty field";
    EXPECT_FALSE(board->CanBlackFigureReachFieldInTwoMoves(Field("c7"), Field("c4")));

    // The black king: two steps, then castling, as king moves.
    auto castle = MakeRootBoard("Kh1 ke8 rh8", 11);
    ASSERT_TRUE(castle);
    EXPECT_EQ(ListText(castle->GenerateBlackMovesTowardField(Field("e8"), Field("f6"), moves), moves), "e8e7 e8f7 e8g8");

    // Any black figure, or the one on the target when it can move.
    auto any = MakeRootBoard("Kh1 ka8 nd4", 11);
    ASSERT_TRUE(any);
    EXPECT_TRUE(any->CanBlackFigureReachField(3, 3));
    EXPECT_TRUE(any->CanBlackFigureReachField(FileOf(Field("c3")), RankOf(Field("c3")))) << "by b5 or e2";
    EXPECT_FALSE(any->CanBlackFigureReachField(FileOf(Field("c4")), RankOf(Field("c4")))) << "three knight moves";
    EXPECT_FALSE(any->CanBlackFigureReachField(FileOf(Field("h8")), RankOf(Field("h8"))));
}

TEST(TwoMoveReach, BlockedBlackPawn)
{
    // A blocked pawn may still take on its way, but never push.
    const struct {
        const char* m_sBoard;
        const char* m_sTarget;
        bool m_bBlocked;
        bool m_bReached;
    } cases[] = {
        {"Kh1 ka8 pe5 Pe4 Nf4", "d3", false, false}, // the push field is held
        {"Kh1 ka8 pe5 Pe4 Nf4", "d3", true, false},  // f4 is no step towards d3
        {"Kh1 ka8 pe5 Nf4", "d3", false, true},      // push, then take
        {"Kh1 ka8 pe5 Nf4", "d3", true, false},
        {"Kh1 ka8 pe5 Nf4", "e3", true, true},       // takes f4, then back onto e3
        {"Kh1 ka8 pe7", "f4", false, true},          // double push, then take
        {"Kh1 ka8 pe7", "f4", true, false},
        {"Kh1 ka8 pe2", "a5", false, true},          // promotes on e1, the queen goes on
        {"Kh1 ka8 pe2", "a5", true, false},
        {"Kh1 ka8 pe2 Nd1", "c3", true, true},       // takes d1, and the new knight jumps to c3
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.m_sBoard, 11);
        ASSERT_TRUE(board) << c.m_sBoard;
        uint8_t pawn = 0;
        for (uint8_t s = 0; s < 64; ++s)
            if (board->m_cFields[s] == BLACK_PAWN)
                pawn = s;
        if (c.m_bBlocked)
            board->m_cFields[pawn] |= FIGURE_BLOCKED;
        const uint8_t t = Field(c.m_sTarget);
        EXPECT_EQ(board->CanBlackFigureReachFieldInTwoMoves(pawn, t), c.m_bReached)
            << c.m_sBoard << (c.m_bBlocked ? " blocked" : "") << " -> " << c.m_sTarget;
        TMove moves[MAX_MOVES];
        const uint8_t count = board->GenerateBlackMovesTowardField(pawn, t, moves);
        EXPECT_EQ(count > 0, c.m_bReached) << c.m_sBoard << (c.m_bBlocked ? " blocked" : "") << " -> " << c.m_sTarget << ": "
                                           << ListText(count, moves);
    }
}

TEST(TwoMoveReach, KingStepFieldsBetween)
{
    const struct {
        const char* a;
        const char* b;
        const char* fields;
    } cases[] = {
        {"c3", "e5", "d4"}, {"c3", "e4", "d3 d4"}, {"c3", "e3", "d4 d3 d2"}, {"c1", "e1", "d2 d1"},
        {"c3", "d5", "c4 d4"}, {"c3", "c5", "b4 c4 d4"}, {"a3", "a5", "a4 b4"}, {"c3", "c4", ""},
    };
    for (const auto& c : cases) {
        TSmallFieldSet set;
        set.Add(0);
        GetKingStepFieldsBetween(Field(c.a), Field(c.b), set);
        std::string text;
        for (int i = 0; i < set.m_cCount; ++i)
            text += std::string(i ? " " : "") + static_cast<char>('a' + FileOf(set.m_cFields[i])) +
                    static_cast<char>('1' + RankOf(set.m_cFields[i]));
        EXPECT_EQ(text, c.fields) << c.a << "-" << c.b;
    }
}
