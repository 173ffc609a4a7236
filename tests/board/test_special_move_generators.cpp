// Special pawn and king generators: check answers with promotions, queen promotions, and the
// black moves that uncover a check.
#include "common/brute_moves.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::set<std::string> Texts(const TMove* moves, int count)
{
    std::set<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.insert(std::string{char('a' + FileOf(moves[i].m_cFrom)), char('1' + RankOf(moves[i].m_cFrom)),
                                 char('a' + FileOf(moves[i].m_cTo)), char('1' + RankOf(moves[i].m_cTo))} +
                     (moves[i].m_cPromotion ? std::to_string(moves[i].m_cPromotion) : ""));
    return texts;
}

} // namespace

TEST(SpecialMoveGenerators, CheckerOnTheLastRankTakenByAPawn)
{
    // The bishop d8 checks the king on a5; the pawn e7 takes it with the four promotions.
    auto board = MakeBoard("Ka5 kh8 Pe7 bd8");
    ASSERT_EQ(board->m_cWhiteKingCheck, Field("d8"));
    TMove moves[16];
    for (const bool bCapturesOnly : {false, true}) {
        const uint8_t n = bCapturesOnly ? board->GenerateWhitePawnCheckCaptures(4, 6, moves)
                                        : board->GenerateWhitePawnCheckReplies(4, 6, moves);
        ASSERT_EQ(n, 4);
        const uint8_t order[4] = {FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(moves[i].m_cTo, Field("d8"));
            EXPECT_EQ(moves[i].m_cPromotion, order[i]);
        }
    }
    // Double check: nothing.
    auto doubleCheck = MakeBoard("Ke1 kh8 Pb2 rc1 nd3");
    ASSERT_EQ(doubleCheck->m_cWhiteKingCheck, 64);
    EXPECT_EQ(doubleCheck->GenerateWhitePawnCheckReplies(1, 1, moves), 0);
    EXPECT_EQ(doubleCheck->GenerateWhitePawnCheckCaptures(1, 1, moves), 0);
}

TEST(SpecialMoveGenerators, PawnCheckRepliesTable)
{
    struct TCase {
        const char* position;
        const char* pawn;
        const char* doubleStep; // a black pawn that has just made its double step, or ""
        std::set<std::string> replies, captures;
    };
    const TCase cases[] = {
        // Interposition only where the line crosses the pawn's path: one step, or two from the
        // 2nd rank over an empty field.
        {"Ka1 kh8 Pc2 rh1", "c2", "", {}, {}},
        {"Ka1 kh8 Pc2 bd4", "c2", "", {"c2c3"}, {}},
        {"Ka1 kh8 Pd2 bf6", "d2", "", {"d2d4"}, {}},
        {"Ka1 kh8 Pd2 Pd3 bf6", "d2", "", {}, {}},
        {"Ka1 kh8 Pe2 bf6", "e2", "", {}, {}},
        // A knight's check is answered by its capture only.
        {"Ke1 kh8 Pc2 nd3", "c2", "", {"c2d3"}, {"c2d3"}},
        {"Ke1 kh8 Pc2 nf3", "c2", "", {}, {}},
        // A rook on the king's file: no step reaches its line; a pawn beside can still take it.
        {"Ke1 kh8 Pd2 re5", "d2", "", {}, {}},
        {"Ke1 kh8 Pd6 re7", "d6", "", {"d6e7"}, {"d6e7"}},
        // Stepping onto the last rank between king and rook: the four promotions.
        {"Ka8 kh1 Pc7 rh8", "c7", "", {"c7c812", "c7c88", "c7c84", "c7c816"}, {}},
        // Pinned pawns write nothing; their twins without the pin answer.
        {"Ke1 kh8 Pd2 re3", "d2", "", {"d2e3"}, {"d2e3"}},
        {"Ke1 kh8 Pd2 ba5 re3", "d2", "", {}, {}},
        {"Ke2 kh8 Pc2 ba6", "c2", "", {"c2c4"}, {}},
        {"Ke2 kh8 Pc2 ra2 ba6", "c2", "", {}, {}},
        // En passant of the checking pawn after its double step, and only then.
        {"Kc4 kh8 Pe5 pd5", "e5", "d5", {"e5d6"}, {"e5d6"}},
        {"Kc4 kh8 Pe5 pd5", "e5", "", {}, {}},
        {"Kf4 kh8 Pf5 pe5", "f5", "e5", {"f5e6"}, {"f5e6"}},
        // The same with the White pawn pinned along its file: not written.
        {"Kf4 kh8 Pf5 pe5 rf8", "f5", "e5", {}, {}},
    };
    TMove moves[16];
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.position);
        auto board = MakeBoard(c.position);
        TChessboard previous(false);
        if (*c.doubleStep) {
            ASSERT_TRUE(SetDoubleStepLastMove(*board, previous, Field(c.doubleStep)));
        }
        ASSERT_GE(board->m_cWhiteKingCheck, 0);
        ASSERT_LT(board->m_cWhiteKingCheck, 64);
        const int8_t file = static_cast<int8_t>(c.pawn[0] - 'a'), rank = static_cast<int8_t>(c.pawn[1] - '1');
        EXPECT_EQ(Texts(moves, board->GenerateWhitePawnCheckReplies(file, rank, moves)), c.replies);
        EXPECT_EQ(Texts(moves, board->GenerateWhitePawnCheckCaptures(file, rank, moves)), c.captures);
    }
}

// On random positions with White in single check, the pawns' answers together are the legal pawn
// moves of the full check-reply generator, and those are every legal pawn move.
TEST(SpecialMoveGenerators, PawnCheckRepliesAgreeWithTheFullGenerator)
{
    int checked = 0, withPawnAnswers = 0, withEnPassant = 0;
    for (auto& board : MakeRandomRootBoards(12000, 1782, 4)) {
        const int checker = board->m_cWhiteKingCheck;
        if (checker < 0 || checker >= 64 || board->m_cBlackKingCheck != -1)
            continue;
        TChessboard previous(false);
        if (board->m_cFields[checker] == BLACK_PAWN && RankOf(checker) == 4 &&
            SetDoubleStepLastMove(*board, previous, checker))
            ++withEnPassant;
        const uint8_t* fields = board->m_cFields;
        SCOPED_TRACE(BoardText(*board));
        ++checked;

        std::set<TBruteMove> ours, oursCaptures;
        TMove moves[MAX_MOVES];
        for (int s = 0; s < 64; ++s) {
            if (fields[s] != WHITE_PAWN)
                continue;
            const int8_t file = static_cast<int8_t>(FileOf(s)), rank = static_cast<int8_t>(RankOf(s));
            const uint8_t n = board->GenerateWhitePawnCheckReplies(file, rank, moves);
            // Promotions come as a block: queen first, knight last.
            for (uint8_t i = 0; i < n; ++i)
                if (moves[i].m_cPromotion == FIGURE_QUEEN) {
                    ASSERT_LE(i + 4, n);
                    EXPECT_EQ(moves[i + 3].m_cPromotion, FIGURE_KNIGHT);
                }
            const auto replies = ToSet(moves, n);
            ours.insert(replies.begin(), replies.end());
            const auto captures = ToSet(moves, board->GenerateWhitePawnCheckCaptures(file, rank, moves));
            oursCaptures.insert(captures.begin(), captures.end());
        }

        std::set<TBruteMove> full;
        for (const TBruteMove& m : ToSet(moves, board->GenerateWhiteCheckReplies(moves)))
            if (fields[m.m_nFrom] == WHITE_PAWN && BruteIsLegal(fields, m))
                full.insert(m);
        std::set<TBruteMove> legal, legalCaptures;
        for (const TBruteMove& m : BruteLegalMoves(fields, false, board->m_LastMove, false))
            if (fields[m.m_nFrom] == WHITE_PAWN) {
                legal.insert(m);
                if (FileOf(m.m_nFrom) != FileOf(m.m_nTo))
                    legalCaptures.insert(m);
            }
        EXPECT_EQ(ours, full);
        EXPECT_EQ(ours, legal);
        EXPECT_EQ(oursCaptures, legalCaptures);
        withPawnAnswers += !ours.empty();
    }
    EXPECT_GT(checked, 1500);
    EXPECT_GT(withPawnAnswers, 30);
    EXPECT_GT(withEnPassant, 2);
}

TEST(SpecialMoveGenerators, QueenPromotions)
{
    TMove moves[8];
    auto free = MakeBoard("Ka1 kh8 Pe7 nd8 rf8");
    EXPECT_EQ(Texts(moves, free->GenerateWhiteQueenPromotions(moves, Field("e7"))),
              (std::set<std::string>{"e7e812", "e7d812", "e7f812"}));
    // In check from a knight only its capture answers.
    auto check = MakeBoard("Kc6 kh8 Pe7 nd8 rf8");
    ASSERT_EQ(check->m_cWhiteKingCheck, Field("d8"));
    EXPECT_EQ(Texts(moves, check->GenerateWhiteQueenPromotions(moves, Field("e7"))), (std::set<std::string>{"e7d812"}));
}

TEST(SpecialMoveGenerators, DiscoveringMoves)
{
    TMove moves[16];
    // Black king e8 between the White king b8 and the rook h8: castling short, no step on the rank.
    auto root = MakeRootBoard("Kb8 ke8 rh8", 6);
    ASSERT_NE(root, nullptr);
    const auto king = Texts(moves, root->GenerateBlackKingDiscoveringMoves(4, 7, moves));
    EXPECT_TRUE(king.count("e8g8"));
    EXPECT_FALSE(king.count("e8d8") || king.count("e8f8"));
    EXPECT_TRUE(king.count("e8e7") && king.count("e8d7") && king.count("e8f7"));
    // A pawn on the White king's file keeps its straight moves on the line.
    auto pawn = MakeBoard("Ke1 ke8 pe5 re7 Nd4");
    EXPECT_EQ(Texts(moves, pawn->GenerateBlackPawnDiscoveringMoves(4, 4, moves)), (std::set<std::string>{"e5d4"}));
}
