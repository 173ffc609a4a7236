// The mate tests of single White moves that keep the mating move for the last-ply search:
// double checks, pins, the stored move, the board left as it was; and the check test of the
// mate-by-checks search.
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using TMember = bool (TChessboard::*)(int, int, int, int);

// One row is one White move on one position. The fields are filled by position, so their order
// must match the rows of the table below. bMate is expected of the chosen member and of the
// general one alike.
struct TMateCase {
    const char* position;
    char member; // R, B, N: the in-place members; G: the general one
    const char* from;
    const char* to;
    bool bMate;
    const char* note;
};

// Turns a row's letter into a pointer to member, which works because the four tests share one
// signature. Any letter other than R, B or N lands on the general member, so a mistyped letter
// still runs and tests that one.
TMember MemberOf(char member)
{
    switch (member) {
    case 'R': return &TChessboard::DoesWhiteRookMoveMate;
    case 'B': return &TChessboard::DoesWhiteBishopMoveMate;
    case 'N': return &TChessboard::DoesWhiteKnightMoveMate;
    default: return &TChessboard::DoesWhiteMoveMate;
    }
}

// Several rows differ from a neighbour by one figure that flips the result. With the rook on h3,
// king a3, bishop e3 and rook share the third rank, so Bd4 would expose the king; with the rook on
// h2 the same move mates.
const TMateCase MATE_CASES[] = {
    {"Kc1 Bb2 Rd4 kh8 ph7 ra8", 'R', "d4", "d8", true, "the rook uncovers the bishop: double check, Rxd8 is no answer"},
    {"Kc1 Rd4 kh8 ph7 pg7 ra8", 'R', "d4", "d8", false, "a single check: Rxd8"},
    {"Kc1 Rd4 kh8 ph7 pg7 bc7", 'R', "d4", "d8", false, "a single check: Bxd8"},
    {"Ka3 Be3 rh3 kh8 bg8 ph7", 'B', "e3", "d4", false, "the bishop is pinned on the third rank"},
    {"Ka3 Be3 rh2 kh8 bg8 ph7", 'B', "e3", "d4", true, "the same bishop unpinned mates"},
    {"Kc1 Ng5 kh8 rg8 pg7 ph7", 'N', "g5", "f7", true, "smothered mate"},
    {"Kc1 Ng5 kh8 pg7 ph7", 'N', "g5", "f7", false, "Kg8"},
    {"Kc1 Ng5 kh8 rg8 pg7 ph7 bf7", 'N', "g5", "f7", true, "a capture goes through the copy"},
    {"Kc1 Ra1 kh8 pg7 ph7", 'G', "a1", "a8", true, "back rank"},
    {"Kc1 Ra1 kh8 pg7 ph7 rb8", 'G', "a1", "a8", false, "Rxa8"},
    {"Kc1 Ra1 kh8 pg7 ph7", 'R', "a1", "a7", false, "no check at all: the copy decides"},
};

} // namespace

TEST(MatingMoveStore, CaseTable)
{
    for (const TMateCase& c : MATE_CASES) {
        SCOPED_TRACE(std::string(c.position) + ": " + c.note);
        auto board = MakeRootBoard(c.position, 3);
        ASSERT_TRUE(board);
        TAnalysisContext& context = *board->m_pAnalysisContext;
        // Fields run from 0 to 63, so 99 can't come from a real move and shows whether the call
        // wrote to the store.
        context.m_Analysis.m_MatingMove = TMove{99, 99, 99, 99};
        // The snapshot covers the whole board object, not just its fields, so a counter or king
        // field left unrestored shows up too. The context is reached through a pointer, so storing
        // the mating move there doesn't count as a change.
        std::vector<uint8_t> before(sizeof(TChessboard));
        std::memcpy(before.data(), board.get(), sizeof(TChessboard));
        const uint8_t from = Field(c.from), to = Field(c.to);
        const bool bMate = (board.get()->*MemberOf(c.member))(FileOf(from), RankOf(from), FileOf(to), RankOf(to));
        EXPECT_EQ(bMate, c.bMate);
        EXPECT_EQ(std::memcmp(before.data(), board.get(), sizeof(TChessboard)), 0) << "the board changed";
        // The store has to be read here, before the general member runs below, because that one
        // stores a mating move as well.
        if (bMate) {
            EXPECT_EQ(context.m_Analysis.m_MatingMove.m_cFrom, from);
            EXPECT_EQ(context.m_Analysis.m_MatingMove.m_cTo, to);
            EXPECT_EQ(context.m_Analysis.m_MatingMove.m_cPromotion, 0);
        } else {
            EXPECT_EQ(context.m_Analysis.m_MatingMove.m_cFrom, 99) << "no mate, no store";
        }
        // The general member, always on a copy, agrees.
        EXPECT_EQ(board->DoesWhiteMoveMate(FileOf(from), RankOf(from), FileOf(to), RankOf(to)), c.bMate);
    }
}

TEST(MateByChecksCheckTest, Cases)
{
    // The plies decide how much a check must achieve. Without the h7 pawn, Ra8+ is answered by
    // Kh7, so with one ply left it is refused.
    struct TCase {
        const char* position;
        uint16_t plies;
        const char* from;
        const char* to;
        bool bExpected;
        const char* note;
    } cases[] = {
        {"Kc1 Ra1 kh8 pg7 ph7", 1, "a1", "a8", true, "a mating check is accepted with one ply left"},
        {"Kc1 Ra1 kh8 pg7 ph7", 3, "a1", "a8", true, "and with more"},
        {"Kc1 Ra1 kh8 pg7", 1, "a1", "a8", false, "one ply left: an answered check is no mate"},
        {"Kc1 Ra1 kh8 pg7 ph7", 3, "a1", "a7", false, "no check"},
        {"Kc1 Ra1 Qb1 kh8 pg7 bg8", 3, "b1", "h7", false, "a single checker that Black defends"},
        {"Kc1 Ra7 Rb1 kg8 ph7", 3, "b1", "b8", true, "the rooks mate at once"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.position) + ": " + c.note);
        auto board = MakeRootBoard(c.position, c.plies);
        ASSERT_TRUE(board);
        std::vector<uint8_t> before(sizeof(TChessboard));
        std::memcpy(before.data(), board.get(), sizeof(TChessboard));
        const uint8_t from = Field(c.from), to = Field(c.to);
        EXPECT_EQ(board->TryWhiteCheckForMateByChecks(FileOf(from), RankOf(from), FileOf(to), RankOf(to)), c.bExpected);
        EXPECT_EQ(std::memcmp(before.data(), board.get(), sizeof(TChessboard)), 0);
        // No marker is planted beforehand in this test, so the stored move says nothing after a
        // refusal and is looked at only on success.
        if (c.bExpected) {
            EXPECT_EQ(board->m_pAnalysisContext->m_Analysis.m_MatingMove.m_cFrom, from);
            EXPECT_EQ(board->m_pAnalysisContext->m_Analysis.m_MatingMove.m_cTo, to);
        }
    }
}

// A check the test accepts with three plies left is the first move of a real mate in two.
TEST(MateByChecksCheckTest, AcceptedChecksLeadToMateInTwo)
{
    int accepted = 0;
    for (auto& board : MakeRandomRootBoards(900, 5151u, 3)) {
        // White is to move, so a board with Black already in check is no legal position.
        if (board->m_cBlackKingCheck != -1)
            continue;
        TMove moves[MAX_MOVES];
        const uint8_t count = board->GenerateAllWhiteMoves(moves);
        bool bAccepted = false;
        // One accepted check is enough, as the claim below is about the position. Promotions are
        // passed over because the tested call takes only the two fields and can't be told the new
        // figure.
        for (int i = 0; i < count && !bAccepted; ++i)
            if (moves[i].m_cPromotion == 0 || (moves[i].m_cPromotion & FIGURE_TYPE_MASK) == 0)
                bAccepted = board->TryWhiteCheckForMateByChecks(FileOf(moves[i].m_cFrom), RankOf(moves[i].m_cFrom),
                                                                FileOf(moves[i].m_cTo), RankOf(moves[i].m_cTo));
        if (bAccepted) {
            ++accepted;
            // This holds in one direction only: a position whose checks are all refused may still
            // have a mate in two that starts with a quiet move.
            EXPECT_TRUE(board->HasWhiteMateInTwoExhaustive());
        }
    }
    // Without this floor the test would pass even if no check were ever accepted.
    EXPECT_GT(accepted, 10);
}
