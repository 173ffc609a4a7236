// The mate search near the leaves (five and seven plies) and the last-ply mate search.
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "common/board_setup.h"
#include "search/engine_control.h"
#include "search/node/search_internal.h"
#include "search_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

#ifdef NDEBUG
constexpr int RANDOM_POSITIONS = 300;
#else
constexpr int RANDOM_POSITIONS = 120;
#endif

struct NearLeavesTest : ::testing::Test, TSearchSetup {
};

// Small random positions (kings and up to four figures, mostly White's), where the brute-force
// search of five plies stays quick.
std::vector<std::unique_ptr<TChessboard>> MakeSmallRandomBoards(int count, unsigned seed)
{
    std::mt19937 random(seed);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static const char white[] = "QRRBNP";
    static const char black[] = "rbnp";
    std::vector<std::unique_ptr<TChessboard>> boards;
    while (static_cast<int>(boards.size()) < count) {
        auto board = std::make_unique<TChessboard>(false);
        uint8_t* fields = board->m_cFields;
        const int wk = below(64);
        int bk;
        do
            bk = below(64);
        while (KingDistance(wk, bk) <= 1);
        fields[wk] = WHITE_KING;
        fields[bk] = BLACK_KING;
        for (int n = 1 + below(4); n > 0; --n) {
            const int f = below(64);
            const char c = below(4) == 0 ? black[below(4)] : white[below(6)];
            if (fields[f] || ((c == 'P' || c == 'p') && (f < 8 || f >= 56)))
                continue;
            fields[f] = CodeOfLetter(c);
        }
        if (board->TryRecountAndValidate(false))
            boards.push_back(std::move(board));
    }
    return boards;
}

} // namespace

TEST_F(NearLeavesTest, ShortPliesAnswerAsTheShortMateTests)
{
    int mates = 0, tried = 0;
    for (const auto& board : MakeRandomBoards(300, 21)) {
        if (!SetUpRandom(*board, 1))
            continue;
        const bool bOne = root.HasWhiteMateInOne();
        EXPECT_EQ(FindMateNearLeaves(&root), bOne) << tried;
        EXPECT_EQ(FindMateNearLeavesDefence(&root) == RESULT_MATE, bOne) << tried;
        root.m_shPliesLeft = 3;
        EXPECT_EQ(FindMateNearLeaves(&root), root.HasWhiteMateInTwo()) << tried;
        mates += bOne;
        ++tried;
    }
    EXPECT_GT(mates, 3);
}

TEST_F(NearLeavesTest, MateTableAgreesWithTheOracle)
{
    // Every table line is a proven answer: the five-ply search mates exactly the mates in at most
    // three moves, the seven-ply search those in at most four, and neither leaves "unknown" on a
    // root without a line behind it.
    int checked = 0;
    for (const TTableLine& line : ReadMateTable()) {
        for (const uint16_t depth : {5, 7}) {
            const int reach = (depth + 1) / 2;
            // A line says nothing about the depth when it is a mate longer than the reach, or a
            // "no mate" shorter than it.
            if (line.m_bMate ? line.m_nMoves > reach : line.m_nMoves < reach)
                continue;
            SetUpFen(line.m_sFen, 11);
            ClearRegister();
            root.m_shPliesLeft = 9;
            const int8_t result = depth == 5 ? SearchMateNearLeaves(&root) : FindMateNearLeavesDefence(&root);
            EXPECT_EQ(result, line.m_bMate ? RESULT_MATE : RESULT_NO_MATE) << line.m_sFen << " depth " << depth;
            // The answer is kept at the search's own depth.
            EXPECT_EQ(Register().IsMate(depth, root, 0, 0), line.m_bMate ? TEMPREG_MATE : TEMPREG_NO_MATE) << line.m_sFen;
            ++checked;
        }
    }
    EXPECT_GT(checked, 40);
}

TEST_F(NearLeavesTest, NinePliesSearchOnlyFive)
{
    // The only mate takes seven plies: the five-ply search says no and stores "no mate in 5",
    // not "no mate in 9"; the seven-ply search finds it.
    SetUpFen("8/8/3B2K1/5Q2/8/8/1k6/8 w - - 0 1", 11);
    root.m_shPliesLeft = 9;
    EXPECT_FALSE(FindMateNearLeaves(&root));
    EXPECT_EQ(Register().IsMate(5, root, 0, 0), TEMPREG_NO_MATE);
    EXPECT_EQ(Register().IsMate(7, root, 0, 0), TEMPREG_NO_ENTRY);
    EXPECT_EQ(FindMateNearLeavesDefence(&root), RESULT_MATE);
    EXPECT_EQ(Register().IsMate(7, root, 0, 0), TEMPREG_MATE);
}

TEST_F(NearLeavesTest, RegisterAnswersWithoutASearch)
{
    // Lies planted in the register are believed: the search asks before it moves.
    SetUpFen("k7/8/1K6/8/8/8/6B1/8 w - - 0 1", 11);
    root.m_shPliesLeft = 5;
    Register().Insert(3, root, true);
    EXPECT_TRUE(FindMateNearLeaves(&root));
    ClearRegister();
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 11);
    root.m_shPliesLeft = 5;
    Register().Insert(5, root, false);
    EXPECT_EQ(SearchMateNearLeaves(&root), RESULT_NO_MATE);
    // In a short task the register is neither asked nor filled.
    SetUpFen("k7/8/1K6/8/8/8/8/7R w - - 0 1", 9);
    root.m_shPliesLeft = 5;
    EXPECT_EQ(SearchMateNearLeaves(&root), RESULT_MATE);
    EXPECT_EQ(Register().IsMate(5, root, 0, 0), TEMPREG_NO_MATE);
}

TEST_F(NearLeavesTest, AnItemHoldingAMateAndANoMateAnswersMate)
{
    // Safe mode keeps a contradicting item as it is: mate in 3 plies and no mate in 5.
    problem.m_bSafeMode = 1;
    for (const uint16_t depth : {5, 7}) {
        ClearRegister();
        SetUpFen("k7/8/1K6/8/8/8/8/8 w - - 0 1", 11);
        root.m_shPliesLeft = depth;
        Register().Insert(3, root, true);
        Register().Insert(depth, root, false);
        uint16_t movesMate = 0, movesNoMate = 0;
        ASSERT_TRUE(Register().FindMainTableItem(root, movesMate, movesNoMate));
        ASSERT_EQ(movesMate, 3);
        ASSERT_EQ(movesNoMate, depth);
        EXPECT_TRUE(depth == 5 ? FindMateNearLeaves(&root) : FindMateNearLeavesDefence(&root) > 0) << depth;
    }
}

TEST_F(NearLeavesTest, StoresOnlyWhatASearchMayStore)
{
    struct TCase {
        const char* what;
        void (*arrange)(TSearchSetup&);
    };
    const TCase cases[] = {
        {"stop of all threads", [](TSearchSetup& s) { ASSERT_TRUE(RaiseEngineState(&s.problem, SCHEDULER_STOP, -1)); }},
        {"paused out", [](TSearchSetup& s) { s.context.m_Control.m_cThreadControl = 2; }},
        {"stopped by its level", [](TSearchSetup& s) { s.context.m_Control.m_cSchedulerStopCount = 1; }},
    };
    for (const TCase& c : cases) {
        for (const bool bMate : {true, false}) {
            SetUpFen(bMate ? "8/8/8/8/8/8/R7/k1K5 w - - 0 1" : "k7/8/1K6/8/8/8/6B1/8 w - - 0 1", 11);
            ClearRegister();
            root.m_shPliesLeft = 5;
            c.arrange(*this);
            EXPECT_EQ(SearchMateNearLeaves(&root), bMate ? RESULT_MATE : RESULT_NO_MATE) << c.what;
            ResetEngineStateForSolve(&problem);
            context.m_Control.m_cThreadControl = 0;
            context.m_Control.m_cSchedulerStopCount = 0;
            EXPECT_EQ(Register().IsMate(5, root, 0, 0), TEMPREG_NO_ENTRY) << c.what << " " << bMate;
        }
    }
}

TEST_F(NearLeavesTest, EnPassantPositionIsNeverStored)
{
    // Black's last move d7-d5 beside the pawn on e5: en passant is open, so the fields do not
    // tell the whole position and nothing may be stored (mate or not).
    SetUpFen("k7/8/1K6/3pP3/8/8/8/7R w - d6 0 1", 11);
    TChessboard before{true};
    root.m_pPrevious = &before;
    root.m_shPliesLeft = 5;
    ASSERT_FALSE(root.IsUnambiguousForRegister());
    EXPECT_EQ(SearchMateNearLeaves(&root), RESULT_MATE);
    EXPECT_EQ(Register().IsMate(5, root, 0, 0), TEMPREG_NO_ENTRY);
    root.m_pPrevious = nullptr;
    // Without the open capture the same fields are stored.
    root.m_LastMove = TMove{0, 0, 0, 0};
    EXPECT_EQ(SearchMateNearLeaves(&root), RESULT_MATE);
    EXPECT_EQ(Register().IsMate(5, root, 0, 0), TEMPREG_MATE);
}

TEST_F(NearLeavesTest, RefusedWhiteMovesLeaveNoMateUnproven)
{
    // Under the single-queen mate the make-move routine refuses some White moves, so a search
    // that finds nothing has proven nothing: "unknown", and nothing stored.
    SetUpFen("k7/8/1K6/8/8/8/6B1/8 w - - 0 1", 11);
    root.m_shPliesLeft = 5;
    root.m_nSpecialHeuristics = SH_SINGLEQUEENMATE;
    EXPECT_EQ(SearchMateNearLeaves(&root), RESULT_DOUBTFUL);
    EXPECT_FALSE(FindMateNearLeaves(&root));
    EXPECT_EQ(Register().IsMate(5, root, 0, 0), TEMPREG_NO_ENTRY);
    root.m_nSpecialHeuristics = 0;
}

TEST_F(NearLeavesTest, RandomPositionsAgreeWithTheExhaustiveSearches)
{
    // The near-leaf answers against FindMate (no heuristics, so exhaustive) at five plies, and
    // against the brute-force search on small positions.
    int mates = 0, noMates = 0;
    for (const auto& board : MakeRandomBoards(RANDOM_POSITIONS, 33)) {
        if (!SetUpRandom(*board, 5))
            continue;
        const int8_t nearLeaves = SearchMateNearLeaves(&root);
        // As in the last pass: the first pass's doubt test calls a reply that mates White
        // doubtful, whatever the heuristics.
        root.m_cPass = 2;
        const int8_t findMate = FindMate(&root, false);
        root.m_cPass = 1;
        ASSERT_NE(nearLeaves, RESULT_DOUBTFUL);
        ASSERT_EQ(nearLeaves, findMate) << "random position " << mates + noMates;
        (nearLeaves == RESULT_MATE ? mates : noMates) += 1;
    }
    int small = 0;
    for (const auto& board : MakeSmallRandomBoards(RANDOM_POSITIONS / 2, 7)) {
        if (!SetUpRandom(*board, 5))
            continue;
        const bool bBrute = BruteWhiteMates(BruteFrom(root), 5);
        ASSERT_EQ(SearchMateNearLeaves(&root), bBrute ? RESULT_MATE : RESULT_NO_MATE) << "small position " << small;
        (bBrute ? mates : noMates) += 1;
        ++small;
    }
    // Both answers must have been checked often enough to mean something (one in fifteen of
    // the positions drawn; the debug builds draw fewer).
    EXPECT_GT(mates, RANDOM_POSITIONS / 15);
    EXPECT_GT(noMates, RANDOM_POSITIONS / 15);
}

TEST_F(NearLeavesTest, ThreePliesAgreeWithTheBruteSearchAfterChecks)
{
    // Three plies: the near-leaf White node and its last Black replies in line, which answer a
    // check with the king's steps first and the other answers only after them. FindMate (no
    // heuristics, the last pass's doubt test) against the brute-force search; the checking
    // first moves are counted, those refuted only beside the king among them.
    int mates = 0, noMates = 0, checks = 0, refutedBesideKing = 0;
    auto judge = [&](const TChessboard& board) {
        if (!SetUpRandom(board, 3))
            return;
        root.m_cPass = 2;
        const bool bBrute = BruteWhiteMates(BruteFrom(root), 3);
        const int8_t r = FindMate(&root, false);
        root.m_cPass = 1;
        ASSERT_EQ(r, bBrute ? RESULT_MATE : RESULT_NO_MATE) << "position " << mates + noMates;
        (bBrute ? mates : noMates) += 1;
        TMove moves[MAX_MOVES];
        const int count = root.GenerateAllWhiteMoves(moves);
        for (int i = 0; i < count; ++i) {
            TChessboard* child = root.CopyToNextSlot();
            TMove move = moves[i];
            if (!child->MakeWhiteMove(move) || child->m_cBlackKingCheck == -1)
                continue;
            ++checks;
            // Refuted, but every king step is refused or mated: the answers beside the king decide.
            TMove steps[MAX_MOVES];
            const int n = child->GenerateBlackKingMoves(child->m_cBlackKingFile, child->m_cBlackKingRank, steps);
            bool bStepRefutes = false;
            for (int j = 0; j < n && !bStepRefutes; ++j) {
                TChessboard* reply = child->CopyToNextSlot();
                TMove step = steps[j];
                bStepRefutes = reply->MakeBlackMove(step, false) > 0 && !reply->HasWhiteMateInOne();
            }
            if (bStepRefutes)
                continue;
            const TBrutePosition after = BruteFrom(*child);
            for (const TBruteMove& reply : BruteMoves(after, true))
                if (!BruteWhiteMates(BruteAfter(after, reply), 1)) {
                    ++refutedBesideKing;
                    break;
                }
        }
    };
    for (const auto& board : MakeRandomBoards(RANDOM_POSITIONS, 91))
        judge(*board);
    for (const auto& board : MakeSmallRandomBoards(RANDOM_POSITIONS, 17))
        judge(*board);
    EXPECT_GT(mates, RANDOM_POSITIONS / 15);
    EXPECT_GT(noMates, RANDOM_POSITIONS / 15);
    EXPECT_GT(checks, RANDOM_POSITIONS);
    EXPECT_GT(refutedBesideKing, 10);
}

TEST_F(NearLeavesTest, FindMatingMoveKeepsTheMove)
{
    struct TCase {
        const char* fen;
        const char* mate; // "" none
    };
    const TCase cases[] = {
        // O-O checks along the open f-file; the king on e1 comes before the rook in the scan,
        // and the stored move is the king's step e1-g1.
        {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1", "e1g1"},
        // From g8 only a knight reaches h6: g7-g8=N.
        {"8/R5P1/5K1k/7p/8/8/8/8 w - - 0 1", "g7g8n"},
        {"k7/8/1K6/8/8/8/6B1/8 w - - 0 1", ""},
    };
    for (const TCase& c : cases) {
        SetUpFen(c.fen, 1);
        context.m_Analysis.m_MatingMove = TMove{1, 2, 0, 0};
        const bool bMate = *c.mate != 0;
        EXPECT_EQ(FindMatingMove(&root), bMate) << c.fen;
        const TMove& m = context.m_Analysis.m_MatingMove;
        const TMove expected = bMate ? ParseMove(c.mate) : TMove{1, 2, 0, 0};
        EXPECT_EQ(m.m_cFrom, expected.m_cFrom) << c.fen;
        EXPECT_EQ(m.m_cTo, expected.m_cTo) << c.fen;
        EXPECT_EQ(m.m_cPromotion & FIGURE_TYPE_MASK, expected.m_cPromotion) << c.fen;
    }
    // On random positions the kept move mates, and a mate is found exactly when one exists.
    int mates = 0;
    for (const auto& board : MakeRandomBoards(400, 5)) {
        if (!SetUpRandom(*board, 1))
            continue;
        const bool bBrute = BruteWhiteMates(BruteFrom(root), 1);
        ASSERT_EQ(FindMatingMove(&root), bBrute);
        if (!bBrute)
            continue;
        ++mates;
        TChessboard* after = root.CopyToNextSlot();
        TMove m = context.m_Analysis.m_MatingMove;
        ASSERT_TRUE(after->MakeWhiteMove(m));
        EXPECT_TRUE(after->m_cBlackKingCheck != -1 && !after->CanBlackAnswerCheck());
    }
    EXPECT_GT(mates, 3);
}
