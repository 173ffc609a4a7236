// A black reply escaping White's quick mates, White's short wins, a check that mates at once and
// the queen-against-rook case of the win probes; each checked against a brute-force search.
#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr TMove NO_MOVE{NO_FIELD, NO_FIELD, 0, 0};

// Plain legal-move search on stack copies: White to move mates within `moves` moves.
bool BruteForceMate(TChessboard& board, int moves)
{
    TMove list[MAX_MOVES];
    const uint8_t n = board.GenerateAllWhiteMoves(list);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard* after = board.CopyToNextSlot();
        TMove move = list[i];
        if (!after->TryMakeWhiteMove(move))
            continue;
        TMove replies[MAX_MOVES];
        uint8_t r = after->m_cBlackKingCheck >= 0 ? after->GenerateBlackCheckReplies(replies) : 0;
        if (after->m_cBlackKingCheck < 0)
            for (int s = 0; s < 64; ++s)
                if (after->m_cFields[s] & FIGURE_BLACK)
                    r = static_cast<uint8_t>(r + after->GenerateBlackFigureMoves(static_cast<uint8_t>(s), replies + r));
        r = after->RemoveIllegalBlackMoves(replies, r);
        if (r == 0) {
            if (after->m_cBlackKingCheck >= 0)
                return true;
            continue;
        }
        if (moves == 1)
            continue;
        bool bAll = true;
        for (uint8_t j = 0; j < r && bAll; ++j) {
            TChessboard* answered = after->CopyToNextSlot();
            TMove reply = replies[j];
            bAll = answered->MakeBlackMove(reply, true) != 0 && BruteForceMate(*answered, moves - 1);
        }
        if (bAll)
            return true;
    }
    return false;
}

TEST(BlackReplyAvoidingQuickMate, TheTakeBackIsNoReply)
{
    // Black to move: the king's only move is Kg8, after which Rb8 mates.
    auto board = MakeRootBoard("Kg6 Rb1 kh8", 4);
    ASSERT_TRUE(board);
    uint8_t before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
    EXPECT_FALSE(board->HasBlackReplyAvoidingQuickMate(NO_MOVE));
    // The king came from g8: going back is left out, and nothing else holds.
    EXPECT_FALSE(board->HasBlackReplyAvoidingQuickMate(TMove{Field("g8"), Field("h8"), 0, 0}));
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0);
    // A knight that guards b8 holds.
    EXPECT_TRUE(MakeRootBoard("Kg6 Rb1 kh8 nd7", 4)->HasBlackReplyAvoidingQuickMate(NO_MOVE));
    // A pawn step elsewhere does not stop Rb8.
    EXPECT_FALSE(MakeRootBoard("Kg6 Rb1 kh8 pa5", 4)->HasBlackReplyAvoidingQuickMate(NO_MOVE));
}

TEST(WhiteShortWin, MateInOneSafePromotionOrMateInTwo)
{
    struct TCase {
        const char* m_pPosition;
        uint16_t m_shPlies;
        bool m_bExpected;
    };
    const TCase cases[] = {
        {"Kg6 Rb1 kh8", 3, true},       // Rb8 mate
        {"Ka1 Pe7 kh8", 3, true},       // e8=Q+ and the queen stays
        {"Ka1 Pe7 kf7", 3, false},      // the king takes the new queen
        {"Kf6 Rb1 kh8", 3, true},       // Kg6 and Rb8 mate: a mate in two
        {"Kf6 Rb1 kh8", 1, false},      // ... not within one ply
        {"Ka1 Rb1 kh8", 3, false},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPosition, c.m_shPlies);
        ASSERT_TRUE(board) << c.m_pPosition;
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
        EXPECT_EQ(board->HasWhiteShortWin(), c.m_bExpected) << c.m_pPosition << " plies " << c.m_shPlies;
        EXPECT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0) << c.m_pPosition;
    }
}

// A short win never claims a mate that is not there: on random positions a mate in two that it
// reports (no safe promotion on the board) is a mate in two by plain search.
TEST(WhiteShortWin, AgreesWithBruteForceOnRandomPositions)
{
    int wins = 0;
    for (auto& board : MakeRandomRootBoards(120, 4242u, 3)) {
        if (board->m_cBlackKingCheck != -1 || board->CanWhitePawnPromoteSafely())
            continue;
        const bool bWin = board->HasWhiteShortWin();
        EXPECT_EQ(bWin, BruteForceMate(*board, 2)) << BoardText(*board);
        wins += bWin;
    }
    EXPECT_GT(wins, 3);
}

TEST(WhiteCheckDecisive, OnlyAMateDecides)
{
    auto board = MakeRootBoard("Kg6 Rb1 kh8", 3);
    ASSERT_TRUE(board);
    auto after = [&](const char* from, const char* to) {
        TChessboard* next = board->CopyToNextSlot();
        TMove move{Field(from), Field(to), 0, 0};
        EXPECT_TRUE(next->MakeWhiteMove(move));
        return next;
    };
    EXPECT_TRUE(after("b1", "b8")->IsWhiteCheckDecisive());  // mate
    EXPECT_FALSE(after("b1", "h1")->IsWhiteCheckDecisive()); // check, Kg8
    EXPECT_FALSE(after("b1", "b7")->IsWhiteCheckDecisive()); // no check (stalemate is no win)
}

TEST(QueenVersusRookDeepeningCase, ItsConditions)
{
    struct TCase {
        const char* m_pPosition;
        bool m_bExpected;
        const char* m_pWhy;
    };
    const TCase cases[] = {
        {"Ke6 Qc4 ke8 ra8", true, "queen against rook, kings two apart, Ra6+ is taken"},
        {"Ke6 Qa1 ke8 rh7", false, "Re7+ and Rh6+ cannot be taken"},
        {"Ke5 Qa1 ke8 rh7", false, "kings three fields apart"},
        {"Ke6 Qa4 ke8 rh7", false, "Black is in check"},
        {"Ke6 Qa1 ke8 rh7 nb8", false, "a black knight besides the rook"},
        {"Ke6 Qa1 ke8 rh1", false, "the queen can take the rook"},
        {"Ke6 Qd2 ke8 rh7 bh6", false, "a black bishop besides the rook"},
        {"Ke6 Qa1 ke8 rh7 rg7", false, "two black rooks"},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPosition, 4);
        ASSERT_TRUE(board) << c.m_pPosition;
        board->m_pAnalysisContext->m_Control.m_cZugzwangQueenField = static_cast<int8_t>(Field("e8"));
        EXPECT_EQ(board->IsQueenVersusRookDeepeningCase(), c.m_bExpected) << c.m_pWhy;
        // Without a probe target the case never holds.
        board->m_pAnalysisContext->m_Control.m_cZugzwangQueenField = -1;
        EXPECT_FALSE(board->IsQueenVersusRookDeepeningCase()) << c.m_pWhy;
    }
}

} // namespace
