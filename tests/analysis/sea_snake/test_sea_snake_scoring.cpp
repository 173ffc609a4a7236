// Scoring and ordering of the White moves of a sea-snake node.
#include "common/board_setup.h"
#include "common/search_boards.h"
#include "problems/king_region.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct TScoring {
    std::unique_ptr<TChessboard> board;
    int8_t map[64];
    TMove list[8];
    uint8_t count = 0;

    explicit TScoring(const char* text)
    {
        board = MakeRootBoard(text, 11);
        TAnalysisContext& c = *board->m_pAnalysisContext;
        c.m_cSeaSnakePendulumField2 = c.m_cSeaSnakePendulumField1 = NO_FIELD;
        std::memset(map, KING_MAP_OPEN, sizeof map);
    }
    void Add(const char* from, const char* to) { list[count++] = TMove{Field(from), Field(to), 0, 0}; }
    std::string Scored(bool bExtended, const char* target, const char* approach)
    {
        if (bExtended)
            board->ScoreSeaSnakeWhiteMovesExtended(count, list, Field(target), Field(approach), NO_FIELD, map);
        else
            board->ScoreSeaSnakeWhiteMoves(count, list, Field(target), Field(approach), NO_FIELD, map);
        std::string text;
        for (int i = 0; i < count; ++i)
            text += std::string(i ? " " : "") + static_cast<char>('a' + FileOf(list[i].m_cTo)) +
                    static_cast<char>('1' + RankOf(list[i].m_cTo)) + ":" +
                    std::to_string(static_cast<int8_t>(list[i].m_cValue));
        return text;
    }
};

} // namespace

TEST(SeaSnakeScoring, FigureTakingAPawnGoesJustAheadOfTheBest)
{
    for (bool bExtended : {false, true}) {
        TScoring s("Kb2 Ne4 kh8 pd6");
        s.Add("b2", "a1");
        s.Add("e4", "d6");
        // Ka1 is rated by its five-step walk to the d6 pawn; the extended scoring drops a walk
        // no shorter than the one from b2 (four steps) and keeps the plain rating.
        EXPECT_EQ(s.Scored(bExtended, "a1", "a1"), bExtended ? "d6:-21 a1:-20" : "d6:-123 a1:-122") << bExtended;
    }
}

TEST(SeaSnakeScoring, FigureTakingAPawnBehindAPawnMove)
{
    TScoring s("Kh1 Rd1 Pa2 kh8 pd6");
    s.Add("d1", "d6");
    s.Add("a2", "a3");
    EXPECT_EQ(s.Scored(false, "a1", "a1"), "a3:-128 d6:127");
    TScoring e("Kh1 Rd1 Pa2 kh8 pd6");
    e.Add("d1", "d6");
    e.Add("a2", "a3");
    EXPECT_EQ(e.Scored(true, "a1", "a1"), "d6:-128 a3:-127") << "the extended minimum is -127";
}

TEST(SeaSnakeScoring, TieBrokenAgainstBlackChecks)
{
    TScoring s("Kd3 kh8 nh5");
    s.Add("d3", "e2"); // allows Nf4+ or Ng3+
    s.Add("d3", "c2");
    uint8_t before[64];
    std::memcpy(before, s.board->m_cFields, 64);
    EXPECT_EQ(s.Scored(false, "d1", "d1"), "c2:-11 e2:-10");
    EXPECT_EQ(std::memcmp(before, s.board->m_cFields, 64), 0);
}

TEST(SeaSnakeScoring, KingOntoTheFieldBesideTheTarget)
{
    // C = c2 beside the target b1, next to the pendulum field 1 (c3): first, done.
    TScoring s("Kd3 kh8");
    s.board->m_pAnalysisContext->m_cSeaSnakePendulumField1 = Field("c3");
    s.Add("d3", "c2");
    s.Add("d3", "e2");
    s.board->ScoreSeaSnakeWhiteMoves(s.count, s.list, Field("b1"), Field("a1"), Field("c2"), s.map);
    EXPECT_EQ(s.list[0].m_cTo, Field("c2"));
    EXPECT_EQ(static_cast<int8_t>(s.list[0].m_cValue), -128);
    TScoring e("Kd3 kh8");
    e.board->m_pAnalysisContext->m_cSeaSnakePendulumField1 = Field("c3");
    e.Add("d3", "c2");
    e.board->ScoreSeaSnakeWhiteMovesExtended(e.count, e.list, Field("b1"), Field("a1"), Field("c2"), e.map);
    EXPECT_EQ(static_cast<int8_t>(e.list[0].m_cValue), -127) << "no capturable pawn";
}

// A black pawn below the taken pawn, blocked or not, does not close the way down: the first
// other field below decides.
TEST(SeaSnakeScoring, BlockedBlackPawnsBelowArePawns)
{
    struct TCase {
        const char* position;
        const char* from;
        const char* to;
        const char* scored; // plain, then extended
        const char* scoredExtended;
    };
    const TCase cases[] = {
        // The king takes e4: below it e3 holds a black pawn, then e2 is empty.
        {"Kd5 kh8 pe4 pe3", "d5", "e4", "e4:-128", "e4:-127"},
        {"Kd5 kh8 pe4 xe3", "d5", "e4", "e4:-128", "e4:-127"},
        {"Kd5 kh8 pe4 xe3 Pe2", "d5", "e4", "e4:16", "e4:16"},
        // The king walks toward g5: below it g4 holds a black pawn, then g3 is empty.
        {"Kd1 kh8 pg5 pg4", "d1", "d2", "d2:-123", "d2:-122"},
        {"Kd1 kh8 pg5 xg4", "d1", "d2", "d2:-123", "d2:-122"},
        {"Kd1 kh8 pg5 xg4 Pg3", "d1", "d2", "d2:34", "d2:34"},
        // g4 is a trap: a black pawn stands two ranks above it and the knight guards g4.
        {"Kd1 kh8 pg4 Bg5 pg6", "d1", "d2", "d2:-124", "d2:-123"},
        {"Kd1 kh8 pg4 Bg5 pg6 nh6", "d1", "d2", "d2:34", "d2:34"},
        {"Kd1 kh8 pg4 Bg5 xg6 nh6", "d1", "d2", "d2:34", "d2:34"},
    };
    for (const TCase& c : cases)
        for (bool bExtended : {false, true}) {
            TScoring s(c.position);
            s.Add(c.from, c.to);
            EXPECT_EQ(s.Scored(bExtended, "a8", "a8"), bExtended ? c.scoredExtended : c.scored) << c.position << " " << bExtended;
        }
}
