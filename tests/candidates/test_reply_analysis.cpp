// The per-reply analysis of a White candidate move: verdicts of stalemating, mating, illegal and
// repeating moves, counts of unanswered replies against the exhaustive mate search, and the node
// left as it was.
#include "analysis/figures/reply_analysis_record.h"
#include "board/geometry.h"
#include "common/board_setup.h"
#include "search/search_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct ReplyAnalysisTest : ::testing::Test, TSearchSetup {
    // The analysis of one move of the node with the plain copy (or the root copy).
    template <bool bRecord = false, bool bRoot = false>
    int16_t Analyse(TChessboard& node, const TMove& move, TReplyAnalysis& record, bool bQuickFirst = false)
    {
        InitCandidateReplyRecord(record, &move, 0, 0xFF, 0);
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, &node, sizeof(TChessboard));
        const int16_t result = node.AnalyseReplies<bRecord, bRoot>(record, bQuickFirst, true, false);
        EXPECT_EQ(std::memcmp(before, &node, sizeof(TChessboard)), 0) << "the node changed";
        EXPECT_EQ(context.m_Pass.m_pRootBoard, &root);
        return result;
    }
};

struct FenCase {
    const char* fen;
    const char* move;
    int16_t result;
    bool bMate;
    bool bCheck;
    uint8_t replies;
};

} // namespace

TEST_F(ReplyAnalysisTest, VerdictsOfMovesWithoutReplies)
{
    const FenCase cases[] = {
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", "c1c7", 0, false, false, 0}, // stalemate
        {"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", "c1c8", 0, true, true, 0},   // mate
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "a1a8", 0, true, true, 0},    // mate on the back rank
    };
    for (const FenCase& c : cases) {
        SetUpFen(c.fen, 3);
        TReplyAnalysis record;
        EXPECT_EQ(Analyse(root, ParseMove(c.move), record), c.result) << c.fen << " " << c.move;
        EXPECT_EQ(record.m_bMate, c.bMate) << c.move;
        EXPECT_EQ(record.m_bCheck, c.bCheck) << c.move;
        EXPECT_EQ(record.m_cReplies, c.replies) << c.move;
        EXPECT_NE(record.m_pBoardAfter, nullptr);
    }
}

TEST_F(ReplyAnalysisTest, MovesThatCannotBeMade)
{
    // A pass while White is in check, and a rook move that leaves the king in check.
    SetUpFen("k7/8/8/8/8/8/1q6/K6R w - - 0 1", 5);
    ASSERT_NE(root.m_cWhiteKingCheck, -1);
    TReplyAnalysis record;
    const TMove pass{Field("a1"), Field("a1"), 0, 0};
    EXPECT_EQ(Analyse(root, pass, record), -1);
    EXPECT_EQ(Analyse(root, ParseMove("h1h8"), record), -1);
    // Out of check the pass is analysed: Black's replies are counted.
    SetUpFen("k7/8/8/8/8/8/8/K6R w - - 0 1", 5);
    EXPECT_GE(Analyse(root, pass, record), 0);
    EXPECT_GT(record.m_cReplies, 0);
}

TEST_F(ReplyAnalysisTest, SafeModeRepetitionFourPliesBack)
{
    for (const bool bSafe : {true, false}) {
        SetUpFen("k7/8/8/8/8/8/8/K6R w - - 0 1", 9);
        problem.m_bSafeMode = bSafe;
        TChessboard* b1 = White(root, "h1h2");
        ASSERT_NE(b1, nullptr);
        TChessboard* b2 = Black(*b1, "a8b8");
        ASSERT_NE(b2, nullptr);
        TChessboard* b3 = White(*b2, "h2h1");
        ASSERT_NE(b3, nullptr);
        TChessboard* b4 = Black(*b3, "b8a8");
        ASSERT_NE(b4, nullptr);
        TReplyAnalysis record;
        const int16_t result = Analyse(*b4, ParseMove("h1h2"), record);
        if (bSafe) {
            EXPECT_EQ(result, 127);
            EXPECT_TRUE(record.m_bRepetition);
        } else {
            EXPECT_NE(result, 127);
            EXPECT_FALSE(record.m_bRepetition);
            EXPECT_GT(record.m_cReplies, 0);
        }
    }
}

TEST_F(ReplyAnalysisTest, ReplyThatLeavesNoMate)
{
    // Kxh2 takes White's only figure: the analysis stops there, counting the replies before it.
    SetUpFen("7k/8/8/8/8/8/8/K5R1 w - - 0 1", 5);
    TReplyAnalysis record;
    const int16_t result = Analyse(root, ParseMove("g1g7"), record);
    EXPECT_GE(result, 96);
    EXPECT_TRUE(record.m_bRefutedNoMate);
    EXPECT_FALSE(record.m_bPromotionThreatKept);
}

// With three plies, a move leaves no unanswered reply exactly when it mates or every legal reply
// is mated at once: the exhaustive search decides the same for every White move, and sorts the
// unanswered replies into the record's kinds.
TEST_F(ReplyAnalysisTest, UnansweredRepliesAgreeWithExhaustiveSearch)
{
    const char* fens[] = {
        "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1",
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
        "r5k1/5ppp/8/8/8/8/1Q3PPP/3R2K1 w - - 0 1",
        "8/8/8/8/8/5k2/3R4/5K1R w - - 0 1",
        "2k5/8/2K5/8/8/8/8/1R6 w - - 0 1",
        "6k1/1p3ppp/8/2n5/8/8/1p3PPP/2R1R1K1 w - - 0 1",
    };
    int kinds = 0;
    for (const char* fen : fens) {
        SetUpFen(fen, 3);
        const TBrutePosition brute = BruteFrom(root);
        const int blackKing = root.BlackKingField();
        for (const TBruteMove& m : BruteMoves(brute, false)) {
            const TMove move = ToMove(m);
            const TBrutePosition after = BruteAfter(brute, m);
            const std::vector<TBruteMove> replies = BruteMoves(after, true);
            bool bAllMated = true;
            int unanswered = 0, pawns = 0, kings = 0, recaptures = 0, distant = 0, promotions = 0, captures = 0;
            bool bCheckReply = false;
            for (const TBruteMove& r : replies) {
                const bool bFar = r.m_nTo == move.m_cTo && KingDistance(r.m_nTo, blackKing) > 1;
                distant += bFar;
                const TBrutePosition next = BruteAfter(after, r);
                if (BruteWhiteMates(next, 1))
                    continue;
                bAllMated = false;
                ++unanswered;
                const uint8_t figure = after.m_cFields[r.m_nFrom], taken = after.m_cFields[r.m_nTo];
                pawns += figure == BLACK_PAWN && !r.m_nPromotion;
                kings += figure == BLACK_KING;
                recaptures += r.m_nTo == move.m_cTo;
                promotions += r.m_nPromotion != 0;
                captures += (taken & FIGURE_WHITE) && taken != WHITE_PAWN;
                bCheckReply = bCheckReply || BruteIsAttacked(next.m_cFields, BruteKingField(next.m_cFields, false), FIGURE_BLACK);
            }
            TReplyAnalysis record;
            const int16_t result = Analyse(root, move, record);
            const std::string where = std::string(fen) + " move " + std::to_string(move.m_cFrom) + "-" + std::to_string(move.m_cTo);
            ASSERT_GE(result, 0) << where;
            if (result >= 48)
                continue; // a doubtful or hopeless reply stops the count
            EXPECT_EQ(result == 0, bAllMated) << where;
            EXPECT_EQ(record.m_cReplies, replies.size()) << where;
            EXPECT_EQ(record.m_bMate, replies.empty() && BruteBlackInCheck(after)) << where;
            if (result >= 32)
                continue;
            EXPECT_EQ(result, unanswered) << where;
            EXPECT_EQ(record.m_cPawnReplies, pawns) << where;
            EXPECT_EQ(record.m_cKingReplies, kings) << where;
            EXPECT_EQ(record.m_cRecaptures, recaptures) << where;
            EXPECT_EQ(record.m_cDistantRecaptures, distant) << where;
            EXPECT_EQ(record.m_cPromotingReplies, promotions) << where;
            EXPECT_EQ(record.m_cFigureCaptures, captures) << where;
            EXPECT_EQ(record.m_bCheckReply, bCheckReply) << where;
            EXPECT_LE(record.m_cSafeRefutations, 1) << where;
            EXPECT_EQ(record.m_shMinZonePressure == 0x7FFF, unanswered == 0) << where;
            EXPECT_EQ(record.m_shMinZonePressureRecapture == 0x7FFF, recaptures == 0) << where;
            kinds += pawns > 0 && kings > 0 && (recaptures > 0 || promotions > 0 || captures > 0);
            if (result == 1) {
                const TMove& f = record.m_LastUnansweredReply;
                EXPECT_FALSE(BruteWhiteMates(BruteAfter(after, TBruteMove{f.m_cFrom, f.m_cTo, f.m_cPromotion & FIGURE_TYPE_MASK}), 1))
                    << where;
            }
        }
    }
    EXPECT_GT(kinds, 0) << "some move should leave pawn, king and capturing replies unanswered";
}

TEST_F(ReplyAnalysisTest, QuickFirstHandsTwoRefutationsToTheFullAnalysis)
{
    // The quick analysis never keeps a count of two: it gives the full analysis's result then,
    // with the full analysis's record. Where the two differ, the quick count is another one.
    int differing = 0;
    for (const char* fen : {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "r5k1/5ppp/8/8/8/8/1Q3PPP/3R2K1 w - - 0 1",
                            "6k1/6p1/5p1p/8/8/1B6/5PPP/3R2K1 w - - 0 1", "5rk1/5p1p/6pQ/8/8/8/5PPP/6K1 w - - 0 1"}) {
        SetUpFen(fen, 5);
        TMove moves[MAX_MOVES];
        const uint8_t n = root.RemoveIllegalWhiteMoves(moves, root.GenerateAllWhiteMoves(moves));
        for (uint8_t i = 0; i < n; ++i) {
            TReplyAnalysis quick, full;
            const int16_t q = Analyse(root, moves[i], quick, true);
            const int16_t f = Analyse(root, moves[i], full, false);
            if (q == 2) {
                EXPECT_EQ(f, 2);
                EXPECT_EQ(std::memcmp(&quick, &full, sizeof(TReplyAnalysis)), 0);
            }
            if (q != f) {
                ++differing;
                EXPECT_NE(q, 2) << fen << " " << int(moves[i].m_cFrom) << "-" << int(moves[i].m_cTo);
            }
        }
    }
    EXPECT_GT(differing, 0) << "the quick classes should judge some move differently";
}
