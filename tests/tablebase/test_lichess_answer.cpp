// The scan of the service's answer text and the scores of its moves.
#include "tablebase/lichess_cache.h"

#include "common/board_setup.h"

#include <gtest/gtest.h>

namespace {

// Feeds answer texts to ParseLiChessAnswer and checks what reaches a TLiChessAnswer: the
// position's result, its distances and its moves. Scan starts from a fresh answer, so a field the
// text leaves alone shows its default; the test that needs an earlier value in place calls the
// parser directly. The tests go from single values over number ranges and broken move lists to the
// checks of IsValidLiChessAnswer. The last one turns moves into scores with LiChessMoveScore and
// groups them, which no longer involves any text.
TLiChessAnswer Scan(const std::string& text)
{
    TLiChessAnswer answer;
    ParseLiChessAnswer(answer, text);
    return answer;
}

} // namespace

TEST(LiChessAnswerScan, ResultOfThePosition)
{
    struct TCase {
        const char* m_szText;
        int m_nResult;
        int m_nDtm;
        int m_nCount;
    };
    // The result keeps only the sign of "wdl", so 2 becomes 1, and -2 in m_nResult stands for
    // unknown, not for a loss. A null "wdl" still leaves the distance and the move list readable.
    // The count separates an empty list (0) from no list at all (-1).
    const TCase cases[] = {
        {R"({"wdl":null,"dtm":5,"moves":[]})", -2, 5, 0},
        {R"({"wdl": 2,"dtm":null,"moves":[]})", 1, LICHESS_NO_DTM, 0},
        {R"({"wdl":-1,"dtm":-12,"moves":[]})", -1, -12, 0},
        {R"({"wdl":0,"dtm":0})", 0, 0, -1}, // no move list
        {R"({"category":"win","dtm":7,"moves":[]})", 1, 7, 0},
        {R"({"category":"blessed-loss","dtm":null,"moves":[]})", -1, LICHESS_NO_DTM, 0},
        // The draw without any "dtm" key is no answer at all.
        {R"({"category":"draw","dtz":0,"moves":[]})", -2, LICHESS_NO_DTM, -1},
        // JSON allows blanks around the colon.
        {R"({"category": "win","dtm":3,"moves":[]})", 1, 3, 0},
        {"{\"category\"\t:\n\"loss\" , \"dtm\" :-4 ,\"moves\" : [ ] }", -1, -4, 0},
        {R"({"checkmate":false})", -2, LICHESS_NO_DTM, -1},
        {"No internet connection", -2, LICHESS_NO_DTM, -1},
        {"", -2, LICHESS_NO_DTM, -1},
    };
    for (const TCase& c : cases) {
        const TLiChessAnswer answer = Scan(c.m_szText);
        EXPECT_EQ(answer.m_cResult, c.m_nResult) << c.m_szText;
        EXPECT_EQ(answer.m_shDtm, c.m_nDtm) << c.m_szText;
        EXPECT_EQ(answer.m_shMoveCount, c.m_nCount) << c.m_szText;
    }
}

TEST(LiChessAnswerScan, NoAnswerLeavesTheDepthToZeroing)
{
    for (const char* text : {"No internet connection", R"({"wdl":1,"dtz":4,"moves":[]})", R"({"checkmate":false})"}) {
        TLiChessAnswer answer;
        // A value set beforehand shows whether the parser writes the field: the second text has a
        // "dtz" of 4, yet 9 must remain because the missing "dtm" makes the whole text no answer.
        answer.m_cDtz = 9;
        ParseLiChessAnswer(answer, text);
        EXPECT_EQ(answer.m_cResult, LICHESS_UNKNOWN) << text;
        EXPECT_EQ(answer.m_shDtm, LICHESS_NO_DTM) << text;
        EXPECT_EQ(answer.m_shMoveCount, -1) << text;
        EXPECT_EQ(answer.m_cDtz, 9) << text;
        // Even the lenient mode, which lets an unknown result pass, refuses these, since the move
        // count is -1.
        EXPECT_FALSE(IsValidLiChessAnswer(answer, true)) << text;
    }
}

TEST(LiChessAnswerScan, BlanksWhereverJsonAllowsThem)
{
    // The same answer compact and spread out: blanks before and after every colon, comma and
    // bracket, line ends and tabs included.
    const std::string compact = R"({"category":"win","dtm":3,"dtz":1,"moves":[)"
                                R"({"uci":"e7e8q","category":"loss","dtm":-2,"dtz":-1},)"
                                R"({"uci":"e2e4","wdl":0,"dtm":null,"dtz":300}]})";
    const std::string spread = "{\r\n  \"category\" : \"win\" ,\n  \"dtm\"\t: 3 ,\n  \"dtz\" :1,\n"
                               "  \"moves\" : [\n    { \"uci\" : \"e7e8q\" , \"category\" : \"loss\" , "
                               "\"dtm\" : -2 , \"dtz\" : -1 } ,\n"
                               "    {\"uci\":\n\"e2e4\",\"wdl\" :\t0 ,\"dtm\": null ,\"dtz\" : 300\n}\n ]\n}\n";
    const TLiChessAnswer a = Scan(compact), b = Scan(spread);
    ASSERT_EQ(b.m_shMoveCount, 2);
    // Both counts are asserted before the loop, because it indexes the two move arrays without
    // looking at their sizes.
    ASSERT_EQ(a.m_shMoveCount, 2);
    EXPECT_EQ(b.m_cResult, 1);
    EXPECT_EQ(b.m_shDtm, 3);
    EXPECT_EQ(b.m_cDtz, 1);
    for (int i = 0; i < 2; ++i) {
        const TLiChessMove &x = a.m_pMoves[static_cast<size_t>(i)], &y = b.m_pMoves[static_cast<size_t>(i)];
        EXPECT_EQ(y.m_cFrom, x.m_cFrom) << i;
        EXPECT_EQ(y.m_cTo, x.m_cTo) << i;
        EXPECT_EQ(y.m_cPromotion, x.m_cPromotion) << i;
        EXPECT_EQ(y.m_cResult, x.m_cResult) << i;
        EXPECT_EQ(int(y.m_shDtm), int(x.m_shDtm)) << i;
        EXPECT_EQ(y.m_cDtz, x.m_cDtz) << i;
    }
    EXPECT_EQ(b.m_pMoves[0].m_cResult, -1);
    EXPECT_TRUE(IsValidLiChessAnswer(b, false));
}

TEST(LiChessAnswerScan, NumbersOutsideTheirFieldMakeNoAnswer)
{
    // 65539 must not read as 3: every one of these is no answer at all, which the query refuses.
    const char* cases[] = {
        R"({"wdl":2,"dtm":65539,"moves":[]})",
        R"({"wdl":2,"dtm":32768,"moves":[]})",
        R"({"wdl":2,"dtm":-32768,"moves":[]})",
        R"({"wdl":2,"dtm":5.5,"moves":[]})",
        R"({"wdl":2,"dtm":1e3,"moves":[]})",
        R"({"wdl":3,"dtm":5,"moves":[]})",
        R"({"wdl":2,"dtm":5,"dtz":65539,"moves":[]})",
        R"({"wdl":2,"dtm":5,"moves":[{"uci":"e2e4","wdl":0,"dtm":65539}]})",
        R"({"wdl":2,"dtm":5,"moves":[{"uci":"e2e4","wdl":-70000,"dtm":0}]})",
        R"({"wdl":2,"dtm":5,"moves":[{"uci":"e2e4","wdl":0,"dtm":0,"dtz":99999}]})",
    };
    // 65539 is 65536 + 3, so cutting it to 16 bits would give a believable 3. A bad number inside
    // a move also discards the position's own values here, unlike the malformed moves tested
    // further down, which cost only the move list.
    for (const char* text : cases) {
        const TLiChessAnswer answer = Scan(text);
        EXPECT_EQ(answer.m_cResult, LICHESS_UNKNOWN) << text;
        EXPECT_EQ(answer.m_shDtm, LICHESS_NO_DTM) << text;
        EXPECT_EQ(answer.m_shMoveCount, -1) << text;
        EXPECT_FALSE(IsValidLiChessAnswer(answer, true)) << text;
    }
    // The edges of the fields still read.
    const TLiChessAnswer edge = Scan(R"({"wdl":-2,"dtm":-32767,"dtz":32767,"moves":[{"uci":"e2e4","wdl":2,"dtm":32767}]})");
    EXPECT_EQ(edge.m_cResult, -1);
    EXPECT_EQ(edge.m_shDtm, -32767);
    // A "dtz" that fits 16 bits but not the byte is capped, so 32767 reads as 254, whereas 65539
    // in the same place refuses the whole answer.
    EXPECT_EQ(edge.m_cDtz, 254);
    ASSERT_EQ(edge.m_shMoveCount, 1);
    EXPECT_EQ(int(edge.m_pMoves[0].m_shDtm), 32767);
    EXPECT_EQ(ParseLiChessDtz("65539"), 255);
}

TEST(LiChessAnswerScan, DtzValues)
{
    // The sign is dropped, so -3 gives 3. Positive values stop at 254, but negative ones reach
    // 255: 300 gives 254 and -300 gives 255. That 255 is also the result for null, for text that
    // is no number and for a missing key.
    const std::pair<const char*, int> cases[] = {{"300", 254}, {"-3", 3}, {"-300", 255}, {"null", 255}, {"0", 0},
                                                 {"254", 254}, {"255", 254}, {"-255", 255}, {",", 255},  {"x", 255}};
    for (const auto& [text, dtz] : cases)
        EXPECT_EQ(ParseLiChessDtz(text), dtz) << text;
    EXPECT_EQ(Scan(R"({"wdl":1,"dtm":3,"dtz":-300,"moves":[]})").m_cDtz, 255);
    EXPECT_EQ(Scan(R"({"wdl":1,"dtm":3,"moves":[]})").m_cDtz, 255);
}

TEST(LiChessAnswerScan, MovesWithPromotionsAndTheirValues)
{
    const TLiChessAnswer answer = Scan(
        R"({"category":"win","dtm":3,"dtz":1,"moves":[)"
        R"({"uci":"e7e8q","category":"loss","dtm":-2,"dtz":-1},)"
        R"({"uci": "e2e4","wdl":0,"dtm":null,"dtz":300},)"
        R"({"uci":"a7a8n","category":"draw","dtm":0}]})");
    ASSERT_EQ(answer.m_shMoveCount, 3);
    EXPECT_EQ(answer.m_cResult, 1);
    EXPECT_EQ(answer.m_shDtm, 3);
    EXPECT_EQ(answer.m_cDtz, 1);
    const TLiChessMove& queen = answer.m_pMoves[0];
    // Squares count from a1 = 0 along the ranks: e7 is 6 * 8 + 4 = 52 and e8 is 60.
    EXPECT_EQ(queen.m_cFrom, 52);
    EXPECT_EQ(queen.m_cTo, 60);
    EXPECT_EQ(queen.m_cPromotion, 12);
    // A move's result belongs to the side to move after it, so the "loss" here is the opponent's
    // and fits the position's own "win".
    EXPECT_EQ(queen.m_cResult, -1);
    EXPECT_EQ(int(queen.m_shDtm), -2); // the packed field read by value
    EXPECT_EQ(queen.m_cDtz, 1);
    const TLiChessMove& pawn = answer.m_pMoves[1];
    EXPECT_EQ(pawn.m_cFrom, 12);
    EXPECT_EQ(pawn.m_cTo, 28);
    EXPECT_EQ(pawn.m_cPromotion, 0);
    EXPECT_EQ(pawn.m_cResult, 0);
    EXPECT_EQ(int(pawn.m_shDtm), LICHESS_NO_DTM);
    EXPECT_EQ(pawn.m_cDtz, 254);
    EXPECT_EQ(answer.m_pMoves[2].m_cPromotion, 16);
    EXPECT_EQ(answer.m_pMoves[2].m_cDtz, 255);
    EXPECT_TRUE(IsValidLiChessAnswer(answer, false));
}

TEST(LiChessAnswerScan, ErrorsInsideTheMovesKeepThePositionsValues)
{
    // A fifth character k, a move without dtm, a text cut inside a move.
    for (const char* moves : {R"([{"uci":"e7e8k","wdl":1,"dtm":1}])", R"([{"uci":"e7e8q","wdl":1}])", R"([{"uci":"e7e)"}) {
        // The position's values stand before the move list in the text and are already stored when
        // the list fails; 9 and 4 must survive while the list is dropped as a whole, without
        // keeping the moves read so far.
        const TLiChessAnswer answer = Scan(std::string(R"({"wdl":2,"dtm":9,"dtz":4,"moves":)") + moves);
        EXPECT_EQ(answer.m_shMoveCount, -1) << moves;
        EXPECT_FALSE(answer.m_pMoves) << moves;
        EXPECT_EQ(answer.m_cResult, 1) << moves;
        EXPECT_EQ(answer.m_shDtm, 9) << moves;
        EXPECT_EQ(answer.m_cDtz, 4) << moves;
    }
    // An invalid square name fails the whole query (its caller catches the text).
    EXPECT_THROW(Scan(R"({"wdl":2,"dtm":9,"moves":[{"uci":"z9e8q","wdl":1,"dtm":1}]})"), std::string);
    // More than 255 moves is an error.
    std::string many = R"({"wdl":2,"dtm":9,"moves":[)";
    // 256 moves are one more than the limit, so the count comes back as -1 and not as a shortened
    // list.
    for (int i = 0; i < 256; ++i)
        many += R"({"uci":"a1b1","wdl":0,"dtm":0},)";
    EXPECT_EQ(Scan(many + "]}").m_shMoveCount, -1);
}

TEST(LiChessAnswerScan, RangeChecksOfAnAnswer)
{
    TLiChessAnswer answer = Scan(R"({"wdl":1,"dtm":5,"moves":[{"uci":"e2e4","wdl":0,"dtm":0}]})");
    ASSERT_TRUE(IsValidLiChessAnswer(answer, false));
    // Each case damages a new copy of the good answer, so just one rule is broken at a time. The
    // copy must own its moves: the last check with a file's leniency passes only if the earlier
    // changes to bad never reached answer. The damaged cases use the lenient mode, which shows
    // that it relaxes nothing about squares, results or promotions.
    TLiChessAnswer bad = answer;
    bad.m_pMoves[0].m_cTo = bad.m_pMoves[0].m_cFrom;
    EXPECT_FALSE(IsValidLiChessAnswer(bad, true));
    bad = answer;
    bad.m_pMoves[0].m_cFrom = 64;
    EXPECT_FALSE(IsValidLiChessAnswer(bad, true));
    bad = answer;
    bad.m_pMoves[0].m_cResult = 2;
    EXPECT_FALSE(IsValidLiChessAnswer(bad, true));
    bad = answer;
    bad.m_pMoves[0].m_cPromotion = 2; // a pawn is no promotion
    EXPECT_FALSE(IsValidLiChessAnswer(bad, true));
    bad = answer;
    bad.m_cResult = 3;
    EXPECT_FALSE(IsValidLiChessAnswer(bad, true));
    // Unknown with no distance: refused from the service, kept from a file.
    bad = answer;
    bad.m_cResult = LICHESS_UNKNOWN;
    bad.m_shDtm = LICHESS_NO_DTM;
    EXPECT_FALSE(IsValidLiChessAnswer(bad, false));
    EXPECT_TRUE(IsValidLiChessAnswer(bad, true));
    EXPECT_FALSE(IsValidLiChessAnswer(TLiChessAnswer(), true)); // count -1
}

TEST(LiChessAnswerScan, ScoresOfMovesForEitherSide)
{
    // The result and distance are the opponent's after the move, so -1 means that the side making
    // the move wins.
    auto move = [](int8_t result, int16_t dtm) { return TLiChessMove{12, 28, 0, 0, result, dtm, LICHESS_NO_DTZ}; };
    struct TCase {
        TLiChessMove m_Move;
        bool m_bWhite;
        uint16_t m_nScore;
    };
    // Scores are seen from White's side, with negative ones stored as 16-bit two's complement. A
    // white move after which Black wins in 4 gives -4, which is 0xFFFC; a black move after which
    // White wins in 6 gives 6. A loss of -6 for Black scores 7, not 6, while -5 scores 5. Without
    // a distance a win still gets an extreme value, 0x7FFF for White and 0x8001 (-32767) for
    // Black.
    const TCase cases[] = {
        {move(-1, -5), true, 5},          {move(-1, -6), true, 7},         {move(1, 4), true, 0xFFFC},
        {move(1, 6), false, 6},           {move(1, LICHESS_NO_DTM), true, 0x8001},
        {move(1, LICHESS_NO_DTM), false, 0x7FFF}, {move(-1, 0), true, 0x7FFF}, {move(0, 0), false, 0},
        {move(-2, LICHESS_NO_DTM), true, 0x8000}, {move(-2, 0), false, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LiChessMoveScore(c.m_Move, c.m_bWhite), c.m_nScore) << int(c.m_Move.m_cResult) << " " << int(c.m_Move.m_shDtm);

    // Grouped by score, unsigned order; a move equal in from, to and promotion type kept once.
    TLiChessAnswer answer;
    // The first and third moves are equal and share score 5, so one of them goes. The last has the
    // same squares but scores 0xFFFC and stays in a group of its own: duplicates are dropped per
    // score. With the drawn move at 0 this makes three groups.
    const TLiChessMove moves[] = {move(-1, -5), TLiChessMove{4, 5, 0, 0, 0, 0, 7}, move(-1, -5), move(1, 4)};
    answer.m_cResult = 1;
    answer.m_shDtm = 6;
    answer.SetMoves(moves, 4);
    auto board = MakeBoard("Ke1 ke8");
    // An odd number of plies left means White to move, and the grouping needs the side for the
    // scores.
    board->m_shPliesLeft = board->m_shPliesAtRoot = 15;
    TLiChessScoredMoves grouped;
    ASSERT_TRUE(GroupLiChessMovesByScore(&answer, grouped, *board));
    ASSERT_EQ(grouped.size(), 3u);
    EXPECT_EQ(grouped.begin()->first, 0);
    EXPECT_EQ(grouped.begin()->second.begin()->m_cDtz, 7);
    EXPECT_EQ(grouped[5].size(), 1u);
    // As a signed number 0xFFFC would be -4 and come first; in unsigned order it comes last,
    // behind 0 and 5.
    EXPECT_EQ(grouped.rbegin()->first, 0xFFFC);
    // A count of -1 means no move list, which the grouping refuses just as it refuses a null
    // answer.
    answer.SetMoves(nullptr, -1);
    EXPECT_FALSE(GroupLiChessMovesByScore(&answer, grouped, *board));
    EXPECT_FALSE(GroupLiChessMovesByScore(nullptr, grouped, *board));
}
