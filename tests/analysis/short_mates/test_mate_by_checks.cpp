// Mate by checks against a brute force over every White move, and the stored move.
#include "common/move_text_setup.h"

#include <gtest/gtest.h>

namespace {

// Every White move that gives check and passes the mate probe.
bool BruteMateByChecks(TChessboard& board, TMove* first)
{
    TMove moves[MAX_MOVES];
    const uint8_t count = board.GenerateAllWhiteMoves(moves);
    for (int i = 0; i < count; ++i) {
        TChessboard* copy = board.CopyToNextSlot();
        TMove move{moves[i].m_cFrom, moves[i].m_cTo, static_cast<uint8_t>(moves[i].m_cPromotion & FIGURE_TYPE_MASK), 0};
        if (!copy->MakeWhiteMove(move) || copy->m_cBlackKingCheck == -1)
            continue;
        if (board.IsWhiteMoveMate(move.m_cFrom, move.m_cTo, move.m_cPromotion)) {
            *first = move;
            return true;
        }
    }
    return false;
}

} // namespace

TEST(MateByChecks, AgreesWithBruteForceAndStoresTheMove)
{
    int mates = 0, positions = 0;
    for (uint16_t plies : {1, 3}) {
        for (auto& board : MakeRandomRootBoards(700, 4242u + plies, plies)) {
            if (board->m_cBlackKingCheck != -1)
                continue;
            TMove brute{};
            const bool expected = BruteMateByChecks(*board, &brute);
            const bool has = board->HasWhiteMateByChecks();
            // The figure-count shortcuts may only give up on a mate, never invent one.
            if (board->m_cFigureCounts[COUNT_WHITE_QUEENS]) {
                EXPECT_EQ(has, expected);
            } else if (!expected) {
                EXPECT_FALSE(has);
            }
            board->m_pAnalysisContext->m_Heuristics.m_FoundMove = TMove{};
            EXPECT_EQ(board->FindWhiteMateByChecks(), has);
            if (has) {
                const TMove found = board->m_pAnalysisContext->m_Heuristics.m_FoundMove;
                EXPECT_TRUE(board->IsWhiteMoveMate(found.m_cFrom, found.m_cTo, found.m_cPromotion));
                if (plies == 1) {
                    // With one ply only an immediate mate counts.
                    TChessboard* copy = board->CopyToNextSlot();
                    TMove move = found;
                    ASSERT_TRUE(copy->MakeWhiteMove(move));
                    EXPECT_FALSE(copy->CanBlackAnswerCheck());
                }
                ++mates;
            }
            ++positions;
        }
    }
    EXPECT_GT(positions, 500);
    EXPECT_GT(mates, 20);
}

TEST(MateByChecks, Cases)
{
    // Castling that mates: the rook checks along the f-file.
    auto castle = MakeRootBoard("Ke1 Rh1 Bc6 Bh7 kf8 pe7 pg7", 1);
    ASSERT_NE(castle, nullptr);
    ASSERT_TRUE(castle->FindWhiteMateByChecks());
    EXPECT_EQ(castle->m_pAnalysisContext->m_Heuristics.m_FoundMove.m_cFrom, Field("e1"));
    EXPECT_EQ(castle->m_pAnalysisContext->m_Heuristics.m_FoundMove.m_cTo, Field("g1"));
    // A knight alone with three flights not on one rank: no mate, decided without a probe.
    auto knight = MakeRootBoard("Kc1 Nb1 Pa2 ke5", 3);
    ASSERT_NE(knight, nullptr);
    EXPECT_FALSE(knight->HasWhiteMateByChecks());
    // White in check with no reply.
    auto stuck = MakeRootBoard("Kh1 Ph2 Pg2 kf8 ra1", 3);
    ASSERT_NE(stuck, nullptr);
    EXPECT_FALSE(stuck->HasWhiteMateByChecks());
}

TEST(MateByChecks, StoresTheFirstMateOfItsOwnOrder)
{
    // Two checks mate in each position; the stored move is the one the search tries first.
    struct TCase {
        const char* position;
        uint16_t plies;
        const char* line; // played first (a double step to take en passant)
        const char* expected;
        uint8_t promotion;
        const char* why;
    } cases[] = {
        {"Ka1 Pg7 Bg8 kh6 rf8 nh8 pg6 pg5 ph5", 1, "", "g7f8", 12, "the capture toward the a file promotes first"},
        {"Kc1 Qa2 Ne5 kg8 rh8 pf7 pg7 ph7", 1, "", "a2f7", 0, "the queen takes the one figure between it and the king first"},
        // Both captures uncover the rook's check; nothing stands behind the taken pawn.
        {"Kh1 Re1 Pe5 Ne8 Nh6 ke6 rd6 bd7 pd5 pf7", 3, "Kh1-g1 f7-f5", "e5f6", 0, "en passant before the pawn's other moves"},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.position, c.plies);
        ASSERT_NE(board, nullptr) << c.why;
        TChessboard* node = board.get();
        if (*c.line)
            node = Play(*board, c.line);
        ASSERT_NE(node, nullptr) << c.why;
        ASSERT_TRUE(node->HasWhiteMateByChecks()) << c.why;
        node->m_pAnalysisContext->m_Heuristics.m_FoundMove = TMove{};
        ASSERT_TRUE(node->FindWhiteMateByChecks()) << c.why;
        const TMove found = node->m_pAnalysisContext->m_Heuristics.m_FoundMove;
        EXPECT_EQ(found.m_cFrom, Field(c.expected)) << c.why;
        EXPECT_EQ(found.m_cTo, Field(c.expected + 2)) << c.why;
        EXPECT_EQ(found.m_cPromotion, c.promotion) << c.why;
    }
}
