// Known-mate replies from the temporary register, and the answers without any reply.
#include "board/legal_replies.h"
#include "common/move_text_setup.h"
#include "problems/chess_problem.h"
#include "temporary_register/temporary_register.h"

#include <gtest/gtest.h>

namespace {

// Gives the board the problem and stores its replies' answers in the problem's register, cleared
// first: the n-th board of a walk leaves its second reply unknown when n is a multiple of three,
// and has its last reply not mated when n is a multiple of five.
void StoreMixedReplyAnswers(TChessboard& board, TChessProblem& problem, int n)
{
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    board.m_pProblem = &problem;
    reg.Clear(0, true);
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
    TMove replies[MAX_MOVES];
    const uint8_t count = GenerateBlackTrialMoves(board, replies);
    int index = 0;
    TestBlackReplies(board, replies, count, [&](TChessboard& after, const TMove&) {
        const int i = index++;
        if (n % 3 == 0 && i == 1)
            return true;
        reg.Insert(after.m_shPliesLeft, after, !(n % 5 == 0 && i + 1 == count));
        return true;
    });
}

} // namespace

TEST(KnownMateReplies, TemporaryRegisterAndNoReplies)
{
    TChessProblem problem;
    problem.Solving().m_TemporaryRegister.SetBucketCount(REGISTER_BUCKETS_SMALL);
    auto board = MakeRootBoard("Kf6 Rg1 kh8 pa7", 12);
    ASSERT_NE(board, nullptr);
    board->m_pProblem = &problem;
    // Nothing known yet and no global register: unproven.
    EXPECT_EQ(board->AreAllBlackRepliesKnownMates(), -1);
    for (const char* reply : {"a7-a6", "a7-a5"}) {
        TChessboard* after = Play(*board, reply);
        ASSERT_NE(after, nullptr);
        problem.Solving().m_TemporaryRegister.Insert(after->m_shPliesLeft, *after, true);
    }
    EXPECT_EQ(board->AreAllBlackRepliesKnownMates(), -1); // Kh7 still open
    TChessboard* king = Play(*board, "Kh8-h7");
    ASSERT_NE(king, nullptr);
    problem.Solving().m_TemporaryRegister.Insert(king->m_shPliesLeft, *king, true);
    EXPECT_EQ(board->AreAllBlackRepliesKnownMates(), 1);
    // With 9 plies at the root or fewer the register is not asked.
    board->m_shPliesAtRoot = 9;
    EXPECT_EQ(board->AreAllBlackRepliesKnownMates(), -1);
    board->m_shPliesAtRoot = 12;
    board->m_pProblem = nullptr;

    // A reply known not to be mated decides at once.
    TChessProblem other;
    other.Solving().m_TemporaryRegister.SetBucketCount(REGISTER_BUCKETS_SMALL);
    board->m_pProblem = &other;
    TChessboard* a6 = Play(*board, "a7-a6");
    ASSERT_NE(a6, nullptr);
    other.Solving().m_TemporaryRegister.Insert(a6->m_shPliesLeft, *a6, false);
    EXPECT_EQ(board->AreAllBlackRepliesKnownMates(), 0);
    board->m_pProblem = nullptr;

    // No legal reply: checkmate 1, stalemate 0.
    auto mate = MakeRootBoard("Kf6 Qg7 kh8", 12);
    EXPECT_EQ(mate->AreAllBlackRepliesKnownMates(), 1);
    auto stalemate = MakeRootBoard("Kf7 Qg6 kh8", 12);
    EXPECT_EQ(stalemate->AreAllBlackRepliesKnownMates(), 0);
}

TEST(QuickMateAvoidance, FiguresAndOnlyDefence)
{
    // Only the king moves (pawns are not looked at), and Kg8 runs into Ra8 mate.
    auto lone = MakeRootBoard("Kg6 Ra1 kh8 pc7", 10);
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->HasBlackFigureMoveAvoidingMateInOne(), 0);
    EXPECT_EQ(lone->HasBlackNonKingFigureMoveAvoidingMateInOne(), 0);
    EXPECT_FALSE(lone->CanBlackPieceMoveAvoidingMateInOne(Field("h8")));
    TMove out{};
    EXPECT_EQ(lone->FindOnlyBlackDefence(out), 0);
    // A knight that covers a8 escapes; it counts once, however many of its moves escape.
    auto knight = MakeRootBoard("Kg6 Ra1 kh8 pc7 nb5", 10);
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->HasBlackFigureMoveAvoidingMateInOne(), 1);
    EXPECT_EQ(knight->CountBlackFiguresWithMoveAvoidingMateInOne(), 1);
    EXPECT_TRUE(knight->CanBlackPieceMoveAvoidingMateInOne(Field("b5")));
    EXPECT_EQ(knight->FindOnlyBlackDefence(out), 0); // several knight moves defend
    // In check with every reply mated: 2.
    auto check = MakeRootBoard("Kg6 Rh1 Ra2 kh8", 4);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->FindOnlyBlackDefence(out), 2);
    // After a White pass the same questions are asked of Black.
    auto white = MakeRootBoard("Kg6 Ra1 kh8 pc7 nb5", 11);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->HasBlackFigureMoveAvoidingMateInOne(), 1);
    EXPECT_EQ(lone->HasBlackFigureMoveAvoidingQuickMate(), 0);
}

TEST(KnownMateReplies, RepliesTheFieldsDoNotDescribe)
{
    // A reply known not to be mated decides only when the temporary register may be asked: a
    // node below the root whose castling rights differ from those its king and rooks suggest, or
    // whose last White move left an en-passant capture open, does not ask it. The root, and a
    // reply that opens an en-passant capture for White, ask it.
    struct TCase {
        const char* position;
        const char* line; // from the root to the node (Black to move)
        const char* reply;
        int8_t answer;
    };
    const TCase cases[] = {
        {"Ka1 Rg1 ke8 rh8 pa7", "", "a7-a6", 0},                           // the root: asked
        {"Ka1 Rg1 ke8 rh8 pa7 pb7", "b7-b6 Rg1-g2", "a7-a6", 0},            // e8 and h8 keep their right
        {"Ka1 Rg1 ke8 rh8 pa7", "Ke8-f8 Rg1-g2 Kf8-e8 Rg2-g1", "a7-a6", -1}, // the king came back: no right
        {"Ka1 Rg1 kd8 rh8 pa7", "", "a7-a6", 0},
        {"Ka1 Rg1 kh8 Pe5 pd7", "", "d7-d5", 0},                           // exd6 is White's to take
        {"Ka1 Rg1 kh8 Pe2 pd4 pa7 pb7", "b7-b6 e2-e4", "a7-a6", -1},        // dxe3 en passant is open
        {"Ka1 Rg1 kh8 Pe2 pd4 pa7 pb7", "b7-b6 e2-e3", "a7-a6", 0},
    };
    for (const TCase& c : cases) {
        TChessProblem problem;
        problem.Solving().m_TemporaryRegister.SetBucketCount(REGISTER_BUCKETS_SMALL);
        auto root = MakeRootBoard(c.position, 12);
        ASSERT_NE(root, nullptr) << c.position;
        root->m_pProblem = &problem;
        TChessboard* node = *c.line ? Play(*root, c.line) : root.get();
        ASSERT_NE(node, nullptr) << c.line;
        TChessboard* after = Play(*node, c.reply);
        ASSERT_NE(after, nullptr) << c.reply;
        problem.Solving().m_TemporaryRegister.Insert(after->m_shPliesLeft, *after, false);
        EXPECT_EQ(node->AreAllBlackRepliesKnownMates(), c.answer) << c.position << " / " << c.line << " / " << c.reply;
        root->m_pProblem = nullptr;
    }
}

TEST(KnownMateReplies, EveryReplyIsAskedForItsOwnPosition)
{
    // Random positions whose fields tell their whole position, every reply's position stored:
    // all mates give 1, one of them not mated gives 0, whichever it is (captures, promotions and
    // king moves among them).
    TChessProblem problem;
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    int decided[2] = {};
    int n = 0;
    for (auto& board : MakeRandomRootBoards(600, 8128u, 12)) {
        const uint8_t* f = board->m_cFields;
        const bool bCastlingFigures = (f[Field("e1")] == WHITE_KING && (f[Field("a1")] == WHITE_ROOK || f[Field("h1")] == WHITE_ROOK)) ||
                                      (f[Field("e8")] == BLACK_KING && (f[Field("a8")] == BLACK_ROOK || f[Field("h8")] == BLACK_ROOK));
        if (board->m_cWhiteKingCheck != -1 || bCastlingFigures)
            continue;
        board->m_pProblem = &problem;
        reg.Clear(0, true);
        reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
        TMove replies[MAX_MOVES];
        const uint8_t count = GenerateBlackTrialMoves(*board, replies);
        if (count == 0)
            continue;
        const int refuting = ++n % 2 == 0 ? n % count : -1;
        int index = 0;
        const int made = TestBlackReplies(*board, replies, count, [&](TChessboard& after, const TMove&) {
            reg.Insert(after.m_shPliesLeft, after, index++ != refuting);
            return true;
        });
        if (made <= 0)
            continue;
        const int8_t expected = refuting >= 0 && refuting < made ? 0 : 1;
        EXPECT_EQ(board->AreAllBlackRepliesKnownMates(), expected) << BoardText(*board) << " refuting " << refuting;
        ++decided[expected];
        board->m_pProblem = nullptr;
    }
    EXPECT_GT(decided[0], 100);
    EXPECT_GT(decided[1], 200);
}

TEST(KnownMateReplies, BareKingStepsJudgedBeforeTheirCopies)
{
    // Random positions with a bare black king, marked as the search marks them: the steps into
    // an attack are judged without a copy, and the answer is the walk's over every legal reply
    // (captures and check replies among them).
    TChessProblem problem;
    TAggregatedTemporaryChessboardRegister& reg = problem.Solving().m_TemporaryRegister;
    int decided[2] = {};
    int refused = 0;
    int n = 0;
    for (auto& random : MakeRandomBoards(600, 4711u)) {
        KeepWhiteMenAndBlackKing(random->m_cFields);
        auto board = MakeRootBoard(random->m_cFields, 12);
        if (!board || board->m_cWhiteKingCheck != -1)
            continue;
        const uint8_t* f = board->m_cFields;
        if (f[Field("e1")] == WHITE_KING && (f[Field("a1")] == WHITE_ROOK || f[Field("h1")] == WHITE_ROOK))
            continue;
        board->m_shNodeFlags |= NODE_FLAG_BARE_BLACK_KING;
        board->m_pProblem = &problem;
        reg.Clear(0, true);
        reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
        TMove replies[MAX_MOVES];
        const uint8_t count = GenerateBlackTrialMoves(*board, replies);
        const int refuting = ++n % 2 == 0 && count != 0 ? n % count : -1;
        int index = 0;
        const int made = TestBlackReplies(*board, replies, count, [&](TChessboard& after, const TMove&) {
            reg.Insert(after.m_shPliesLeft, after, index++ != refuting);
            return true;
        });
        // A capture that leaves White no mate ends the walk (-1) as a refutation does.
        refused += made >= 0 ? count - made : 0;
        const int8_t expected = made < 0 ? 0 : made == 0 ? (board->m_cBlackKingCheck != -1 ? 1 : 0) : refuting >= 0 && refuting < made ? 0 : 1;
        EXPECT_EQ(board->AreAllBlackRepliesKnownMates(), expected) << BoardText(*board) << " refuting " << refuting;
        ++decided[expected];
        board->m_pProblem = nullptr;
    }
    EXPECT_GT(decided[0], 100);
    EXPECT_GT(decided[1], 100);
    EXPECT_GT(refused, 300);
}

TEST(KnownMateReplies, BareKingWalkAnswersAsTheGeneralOne)
{
    // A bare black king's walk (its passed steps hinted by their targets, the other replies asked
    // in full) against the walk over the listed replies, on the same boards and register: mates,
    // positions not mated and positions not stored mixed among the replies.
    TChessProblem problem;
    int answers[3] = {};
    int n = 0;
    for (auto& random : MakeRandomBoards(800, 1618u)) {
        KeepWhiteMenAndBlackKing(random->m_cFields);
        auto board = MakeRootBoard(random->m_cFields, 12);
        // With one white pawn the flag also has the make-move routine judge the pawn ending.
        if (!board || board->m_cWhiteKingCheck != -1 || board->m_cFigureCounts[COUNT_WHITE_PAWNS] == 1)
            continue;
        StoreMixedReplyAnswers(*board, problem, ++n);
        const int8_t general = board->AreAllBlackRepliesKnownMates();
        board->m_shNodeFlags |= NODE_FLAG_BARE_BLACK_KING;
        EXPECT_EQ(board->AreAllBlackRepliesKnownMates(), general) << BoardText(*board);
        ++answers[general + 1];
        board->m_pProblem = nullptr;
    }
    EXPECT_GT(answers[0], 50);
    EXPECT_GT(answers[1], 20);
    EXPECT_GT(answers[2], 100);
}

TEST(KnownMateReplies, RepliesMadeOnOneSlotLeftAsAnyBoard)
{
    // Every reply is made on the one slot the next copy takes, whatever a walk before left there:
    // the slot is filled with another board and a foreign run link first, and the answer stays
    // the one on a clean stack, for bare kings (steps judged before their copies) and figures.
    TChessProblem problem;
    auto foreign = MakeRootBoard("Ka1 Qd4 Rh2 kf8 pb7 nc6", 12);
    ASSERT_NE(foreign, nullptr);
    int answers[3] = {};
    int n = 0;
    for (auto& random : MakeRandomBoards(800, 2718u)) {
        const bool bBare = ++n % 2 == 0;
        if (bBare)
            KeepWhiteMenAndBlackKing(random->m_cFields);
        auto board = MakeRootBoard(random->m_cFields, 12);
        if (!board || board->m_cWhiteKingCheck != -1 || (bBare && board->m_cFigureCounts[COUNT_WHITE_PAWNS] == 1))
            continue;
        if (bBare)
            board->m_shNodeFlags |= NODE_FLAG_BARE_BLACK_KING;
        StoreMixedReplyAnswers(*board, problem, n);
        const int8_t clean = board->AreAllBlackRepliesKnownMates();
        TChessboard* const slot = board->NextSlot();
        *slot = *foreign;
        slot->m_pAnalysisContext = nullptr;
        slot->m_pReversibleLink = foreign.get();
        EXPECT_EQ(board->AreAllBlackRepliesKnownMates(), clean) << BoardText(*board);
        EXPECT_EQ(slot->m_pAnalysisContext, board->m_pAnalysisContext) << BoardText(*board);
        ++answers[clean + 1];
        board->m_pProblem = nullptr;
    }
    EXPECT_GT(answers[0], 50);
    EXPECT_GT(answers[1], 20);
    EXPECT_GT(answers[2], 100);
}
