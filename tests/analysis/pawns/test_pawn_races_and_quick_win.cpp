// Pawn races and White's quick win with the queen: black pawn runs, passed white pawns, the
// scoring of Black's replies and the replies that defeat the probe.
#include "common/move_text_setup.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::unique_ptr<TChessboard> Board(const char* text, uint16_t plies)
{
    auto board = MakeRootBoard(text, plies);
    EXPECT_NE(board, nullptr) << text;
    return board;
}

const TMove* FindMove(const TMove* list, int count, const char* from, const char* to)
{
    for (int i = 0; i < count; ++i)
        if (list[i].m_cFrom == Field(from) && list[i].m_cTo == Field(to))
            return &list[i];
    return nullptr;
}

} // namespace

TEST(PawnRaces, BlackPawnRuns)
{
    struct TCase {
        const char* m_pText;
        uint16_t m_shPlies;
        const char* m_pPawn;
        int8_t m_cResult;
    };
    const TCase cases[] = {
        {"Ka1 pb2 kh8", 5, "b2", 0},         // the white king takes the lone pawn
        {"Kh5 Rb1 pc2 kh8", 6, "c2", 1},     // c2xb1 promotes where White cannot take
        {"Kh5 Bd1 pd2 ke2", 6, "d2", -1},    // a lone bishop in front, Black takes it
        {"Ka8 Rc1 Qg2 pd3 kh8", 6, "d3", 0}, // queen and rook hold the path
        {"Kh5 Rc1 pd3 nb2 kh8", 6, "d3", -1},// a lone rook on a covered field: doubtful
        {"Kh5 Rc1 pd3 kh8", 6, "d3", 0},
        {"Kh5 Rc1 pd3 kh8", 5, "d3", 0},
        {"Kh5 Na8 pd3 kh8", 6, "d3", 1},     // nothing guards d2 and d1
    };
    for (const TCase& c : cases) {
        auto board = Board(c.m_pText, c.m_shPlies);
        ASSERT_NE(board, nullptr);
        const uint8_t p = Field(c.m_pPawn);
        EXPECT_EQ(board->TestPawnPathToPromotion(FileOf(p), RankOf(p)), c.m_cResult) << c.m_pText << " plies " << c.m_shPlies;
    }
}

TEST(PawnRaces, PathsAndPassedPawns)
{
    EXPECT_TRUE(Board("Kh5 Bd1 kh8", 6)->IsBlackPawnPathFree(3, 2));
    EXPECT_FALSE(Board("Kh5 Pe2 kh8", 6)->IsBlackPawnPathFree(3, 2));
    EXPECT_FALSE(Board("Kc1 kh8", 6)->IsBlackPawnPathFree(3, 2));
    EXPECT_TRUE(Board("Kf1 kh8", 6)->IsBlackPawnPathFree(3, 0));
    EXPECT_FALSE(Board("Ke1 kh8", 6)->IsBlackPawnPathFree(3, 0));

    auto ahead = Board("Ka1 Pc5 kh8", 5);
    EXPECT_TRUE(ahead->IsPawnOrWhiteKingAheadOnAdjacentFiles(1, 3));
    EXPECT_FALSE(ahead->IsPawnOrWhiteKingAheadOnAdjacentFiles(1, 6));
    EXPECT_FALSE(ahead->IsPawnOrWhiteKingAheadOnAdjacentFiles(5, 3));

    EXPECT_EQ(Board("Kc1 Pa7 Ph6 ke5", 5)->GetMostAdvancedWhitePawnField(), Field("a7"));
    EXPECT_EQ(Board("Kc1 Pa7 Ph7 ke5", 5)->GetMostAdvancedWhitePawnField(), Field("h7"));
    EXPECT_EQ(Board("Kc1 ke5", 5)->GetMostAdvancedWhitePawnField(), NO_FIELD);

    auto passed = Board("Ka1 Pd4 pe6 kh8", 5);
    ASSERT_NE(passed, nullptr);
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(passed.get()), sizeof before);
    EXPECT_FALSE(passed->IsWhitePawnPassedWithFieldEmptied(Field("d4"), Field("a1")));
    EXPECT_TRUE(passed->IsWhitePawnPassedWithFieldEmptied(Field("d4"), Field("e6")));
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(passed.get()), sizeof before), 0);
}

// A white pawn marked blocked is still a pawn for the runner and passer tests: each case gives
// the same answers with the pawn plain and blocked.
TEST(PawnRaces, WhiteRunnersAndPassersCountBlockedPawns)
{
    struct TCase {
        const char* m_pText;
        uint16_t m_shPlies;
        const char* m_pPawn;
        bool m_bPromotesWithinPlies;
        bool m_bPassed;
        bool m_bBlackKingNear;
    };
    const TCase cases[] = {
        {"Kh1 Pb7 kh8", 3, "b7", true, true, false}, // b8 free, the king six files away
        {"Kh1 Pb7 kd8", 3, "b7", true, true, true},  // passed, but the king stands near
        {"Kh1 Pb5 kh8", 5, "b5", true, false, true}, // three moves to b8, three White moves left
        {"Kh1 Pb5 kh8", 3, "b5", false, false, true},// only two White moves left
    };
    for (const TCase& c : cases)
        for (const uint8_t code : {WHITE_PAWN, WHITE_BLOCKED_PAWN}) {
            SCOPED_TRACE(std::string(c.m_pText) + " plies " + std::to_string(c.m_shPlies) +
                         (code == WHITE_PAWN ? " plain" : " blocked"));
            auto board = Board(c.m_pText, c.m_shPlies);
            ASSERT_NE(board, nullptr);
            board->m_cFields[Field(c.m_pPawn)] = code;
            EXPECT_EQ(board->CanWhitePawnPromoteWithinPlies(), c.m_bPromotesWithinPlies);
            EXPECT_EQ(board->HasWhitePassedPawn(nullptr), c.m_bPassed);
            bool bNear = false;
            EXPECT_EQ(board->HasWhitePassedPawn(&bNear), c.m_bPassed);
            EXPECT_EQ(bNear, c.m_bBlackKingNear);
        }
}

// Emptying the first of two listed rooks for the walk leaves the board byte for byte, the
// order of the rook list included.
TEST(PawnRaces, PassedWithFieldEmptiedKeepsTheFigureLists)
{
    auto board = Board("Ka1 Ra2 Rh2 Pd4 pe6 kh8", 5);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->m_cWhiteRooks[0], Field("a2"));
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
    EXPECT_FALSE(board->IsWhitePawnPassedWithFieldEmptied(Field("d4"), Field("a2"))); // e6 stops it
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0);
    EXPECT_EQ(board->m_cWhiteRooks[0], Field("a2"));
}

// The king's walk back to a8 recreates the root board, four plies back with 9 plies left: the
// stipulation's plies bound the repetition rule, not the plies of the solve in progress.
TEST(QuickWin, StrongReplyRepetitionCountsWithinTheStipulation)
{
    struct TCase {
        uint16_t m_shPlies;
        int16_t m_shSolvePlies;
        bool m_bStrong;
    };
    const TCase cases[] = {
        {9, 5, true},  // a shown board solved with 5 plies: the played line still counts
        {7, 9, false}, // the earlier board lies above a stipulation of 7 plies
        {9, 9, true},
    };
    for (const TCase& c : cases) {
        TChessProblem problem;
        problem.m_shPlies = c.m_shPlies;
        problem.m_shSolvePlies = c.m_shSolvePlies;
        auto root = Board("Kh1 Qd1 ka8", 9);
        ASSERT_NE(root, nullptr);
        root->m_pProblem = &problem;
        TChessboard* after = Play(*root, "Qd1-e1 Ka8-b8 Qe1-d1 Kb8-a8");
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->IsStrongBlackReply(), c.m_bStrong) << c.m_shPlies << " " << c.m_shSolvePlies;
        root->m_pProblem = nullptr;
    }
}

TEST(QuickWin, StrongRepliesAndDirectWins)
{
    // Without a white queen every reply defeats the probe.
    auto rook = Board("Ka1 Rb1 kh8 pa7", 6);
    ASSERT_NE(rook, nullptr);
    TChessboard* after = Play(*rook, "a7-a6");
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->IsStrongBlackReply());

    // One White move left: a win exactly when Black has neither queen nor rook.
    EXPECT_TRUE(Board("Ka1 Qd1 kh8 nb8", 5)->HasWhiteWinningMoveWithin(1));
    EXPECT_FALSE(Board("Ka1 Qd1 kh8 qb8", 5)->HasWhiteWinningMoveWithin(1));
    EXPECT_FALSE(Board("Ka1 Rd1 kh8 nb8", 5)->HasWhiteWinningMoveWithin(1));
    // Taking the last rook with the queen safe wins at once.
    auto take = Board("Ka1 Qd1 rd5 kh8", 5);
    ASSERT_NE(take, nullptr);
    ASSERT_TRUE(take->FindWhiteWinningMoveWithin(2));
    EXPECT_EQ(take->m_pAnalysisContext->m_Analysis.m_QuickWinMove.m_cTo, Field("d5"));

    // In check with only king moves, each mated at once: true; a knight move spoils it.
    EXPECT_TRUE(Board("Kg6 Qa1 kh8", 6)->DoAllBlackRepliesLoseAtOnce());
    EXPECT_FALSE(Board("Ka1 Qd1 kh8 nb8", 6)->DoAllBlackRepliesLoseAtOnce());
}

TEST(QuickWin, ScoringBlackReplies)
{
    auto board = Board("Kh5 Qa5 kh8 nb8", 6);
    ASSERT_NE(board, nullptr);
    TMove list[MAX_MOVES];
    const uint8_t count = board->GenerateAllBlackMoves(list);
    TMove legal[MAX_MOVES];
    std::memcpy(legal, list, sizeof(TMove) * count);
    const uint8_t expected = board->RemoveIllegalBlackMoves(legal, count);
    ASSERT_EQ(board->ScoreBlackReplies(count, list), expected);
    for (int i = 1; i < count; ++i)
        EXPECT_LE(static_cast<int8_t>(list[i - 1].m_cValue), static_cast<int8_t>(list[i].m_cValue));
    // The king step off the edge scores 8 less than the step along it.
    const TMove* inward = FindMove(list, count, "h8", "g7");
    const TMove* along = FindMove(list, count, "h8", "g8");
    ASSERT_NE(inward, nullptr);
    ASSERT_NE(along, nullptr);
    EXPECT_EQ(static_cast<int8_t>(inward->m_cValue), static_cast<int8_t>(along->m_cValue) - 8);

    // A queen promotion White cannot take: the probe is defeated.
    auto promotion = Board("Kh5 Qa5 pc2 kh8", 6);
    ASSERT_NE(promotion, nullptr);
    const uint8_t n = promotion->GenerateAllBlackMoves(list);
    EXPECT_EQ(promotion->ScoreBlackReplies(n, list), 255);

    uint8_t item[5];
    const TMove move{Field("e2"), Field("e4"), 0, 0};
    MakeMoveScoreItem(item, move, 42);
    EXPECT_EQ(item[0], Field("e2"));
    EXPECT_EQ(item[1], Field("e4"));
    EXPECT_EQ(item[4], 42);
}
