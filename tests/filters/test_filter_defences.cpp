// The reply filter: every legal reply kept once and every illegal one dropped, the order and the
// cut, the refutation, the scores of a hanging lone piece, the set-up values, the frame's
// bookkeeping on entry and exit, and no allocation.
#include "filters/filter_defences.h"
#include "board/plain_black_king_steps.h"
#include "filters/black_king_scores.h"
#include "common/allocation_count.h"
#include "common/real_boards.h"
#include "heuristics/cut_off_test.h"
#include "common/search_boards.h"
#include "filter_test_util.h"
#include "board/special_heuristic_bits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <map>
#include <string>
#include <vector>
#include <random>

namespace {

using TFilter = int (*)(TChessboard*, int, TMove*);

struct TCopy {
    const char* m_sName;
    TFilter m_pFilter;
};

const TCopy COPIES[] = {
    {"VerifyHeuristics 1", FilterDefences<true, false, false>},
    {"VerifyHeuristics 1, log", FilterDefences<true, true, false>},
    {"VerifyHeuristics 0/-1", FilterDefences<false, false, false>},
    {"VerifyHeuristics 0/-1, log", FilterDefences<false, true, false>},
    {"level search, log", FilterDefences<true, true, true>},
    {"level search", FilterDefences<true, false, true>},
    {"basic", FilterDefencesBasic<true, false>},
    {"basic, log", FilterDefencesBasic<true, true>},
    {"basic 0/-1", FilterDefencesBasic<false, false>},
};

int Filter(TChessboard* node, int count, TMove* replies) { return FilterDefences<true, false, false>(node, count, replies); }

// The result of the black make-move routine for a reply on the node.
int8_t MakeResult(TChessboard& node, TMove move)
{
    return node.CopyToNextSlot()->MakeBlackMove<false>(move);
}

bool IsAscending(const TMove& a, const TMove& b) { return MoveValueLess(a, b) < 0; }

// Random positions with Black to move: the kept replies are exactly the legal ones, once each,
// sorted by their scores, the dropped ones behind them marked 127; or the first
// reply the make-move routine rejects as hopeless for White is handed back alone.
TEST(FilterDefences, KeepsEachLegalReplyOnceAndDropsTheRest)
{
    TChessProblem problem;
    auto boards = MakeRandomRootBoards(600, 4711u, 12);
    // Bare black kings: the copy that judges the king's steps before it copies the board, also
    // against White's king and first rook or queen alone.
    for (auto& random : MakeRandomBoards(300, 4712u)) {
        KeepWhiteMenAndBlackKing(random->m_cFields);
        uint8_t lone[64];
        std::memcpy(lone, random->m_cFields, sizeof lone);
        bool bSlider = false;
        for (uint8_t& code : lone)
            if ((code & FIGURE_WHITE) && code != WHITE_KING) {
                const bool bHeavy = code == WHITE_ROOK || code == WHITE_QUEEN;
                if (!bHeavy || bSlider)
                    code = 0;
                bSlider |= bHeavy;
            }
        for (const uint8_t* fields : {random->m_cFields, bSlider ? lone : nullptr})
            if (auto board = fields ? MakeRootBoard(fields, 12) : nullptr) {
                board->m_shNodeFlags |= NODE_FLAG_BARE_BLACK_KING;
                boards.push_back(std::move(board));
            }
    }
    int kept = 0, refuted = 0, bare = 0;
    for (auto& board : boards) {
        if (board->m_cWhiteKingCheck != -1)
            continue;
        bare += (board->m_shNodeFlags & NODE_FLAG_BARE_BLACK_KING) != 0;
        board->m_pProblem = &problem;
        // A later pass: the heuristic doubt test (which may settle) is not asked.
        board->m_cPass = 2;
        const std::vector<TMove> replies = BlackPseudoReplies(*board);
        const std::set<TBruteMove> legal = BruteLegalMoves(board->m_cFields, true, board->m_LastMove, false);
        int refutation = -1;
        for (size_t i = 0; i < replies.size() && refutation < 0; ++i)
            if (MakeResult(*board, replies[i]) < 0)
                refutation = static_cast<int>(i);

        for (const TCopy& copy : COPIES) {
            std::vector<TMove> list = replies;
            for (TMove& m : list)
                m.m_cValue = 0x55;
            const int result = copy.m_pFilter(board.get(), static_cast<int>(list.size()), list.data());
            SCOPED_TRACE(BoardText(*board) + copy.m_sName);
            if (refutation >= 0) {
                ASSERT_EQ(result, 1);
                EXPECT_TRUE(AreMovesEqual(list[0], replies[refutation]));
                ++refuted;
                continue;
            }
            ASSERT_EQ(result, static_cast<int>(legal.size()));
            EXPECT_EQ(ToSet(list.data(), result), legal);
            for (int i = 0; i < result; ++i)
                EXPECT_NE(list[i].m_cValue, MOVE_DROPPED);
            EXPECT_TRUE(std::is_sorted(list.begin(), list.begin() + result, IsAscending));
            for (size_t i = result; i < list.size(); ++i)
                EXPECT_EQ(list[i].m_cValue, MOVE_DROPPED);
            ++kept;
        }
    }
    EXPECT_GT(kept, 1000);
    EXPECT_GT(refuted, 0);
    EXPECT_GT(bare, 400);
}

// A random board's white men and black king, as a node of the problem where Black has only its
// king; null where that king stands in check.
std::unique_ptr<TChessboard> BareKingNode(const TChessboard& random, uint16_t plies, TChessProblem& problem)
{
    uint8_t fields[64];
    std::memcpy(fields, random.m_cFields, sizeof fields);
    KeepWhiteMenAndBlackKing(fields);
    auto board = MakeRootBoard(fields, plies);
    if (!board || board->m_cWhiteKingCheck != -1)
        return nullptr;
    board->m_shNodeFlags |= NODE_FLAG_BARE_BLACK_KING;
    board->m_pProblem = &problem;
    return board;
}

// The replies filtered by the searches' copy (on a bare king's node its own copy, in the first
// pass the one that asks the cut-off plan) and by the logging copy, which makes, tests and scores
// every reply the plain way: the same answer and, where replies are kept, the same list.
int FilterAsSearchCopyAndAsPlain(TChessboard& board, const std::vector<TMove>& replies)
{
    std::vector<TMove> search = replies, plain = replies;
    const int searchResult = FilterDefences<true, false, false>(&board, static_cast<int>(search.size()), search.data());
    const int plainResult = FilterDefences<true, true, false>(&board, static_cast<int>(plain.size()), plain.data());
    EXPECT_EQ(searchResult, plainResult);
    if (searchResult >= 0 && searchResult == plainResult)
        for (size_t i = 0; i < replies.size(); ++i) {
            EXPECT_TRUE(AreMovesEqual(search[i], plain[i])) << i;
            EXPECT_EQ(search[i].m_cValue, plain[i].m_cValue) << i;
        }
    return searchResult;
}

// Random bare black kings: the copy that judges the king's steps before it copies (and scores a
// plain step's edge weight from what the step test knew) leaves the same list as the logging copy,
// which makes and scores every reply the plain way; near the leaves and further up, in both passes.
// The copy counts a king's eight steps as it sorts them: lists of eight with dropped steps among
// them are frequent.
TEST(FilterDefences, BareKingCopyScoresAsThePlainCopy)
{
    TChessProblem problem;
    struct TCase {
        uint16_t m_shPlies;
        uint8_t m_cPass;
    };
    const TCase cases[] = {{4, 1}, {6, 2}, {10, 1}, {12, 2}, {16, 2}};
    int compared = 0, shortcut = 0, eightCounted = 0;
    for (const TCase& c : cases) {
        for (auto& random : MakeRandomBoards(250, 4713u + c.m_shPlies)) {
            auto board = BareKingNode(*random, c.m_shPlies, problem);
            if (!board)
                continue;
            board->m_cPass = c.m_cPass;
            const std::vector<TMove> replies = BlackPseudoReplies(*board);
            SCOPED_TRACE(BoardText(*board) + " plies " + std::to_string(c.m_shPlies));
            const int bareResult = FilterAsSearchCopyAndAsPlain(*board, replies);
            if (bareResult < 0)
                continue;
            ++compared;
            shortcut += c.m_shPlies <= 7 && bareResult > 1;
            eightCounted += replies.size() == 8 && bareResult > 0 && bareResult < 8;
        }
    }
    EXPECT_GT(compared, 600);
    EXPECT_GT(shortcut, 100);
    EXPECT_GT(eightCounted, 300);
}

// The bare copy's steps in every list order: a king's captures (no plain step) placed among the
// plain steps end each run of unread steps at another place, and the run may start, end or be
// cut anywhere in the list. In a later pass, where the steps after the first unmade one are
// scored in their own loop, the copy leaves the list the logging copy leaves.
TEST(FilterDefences, BareKingCopyScoresAsThePlainCopyInEveryListOrder)
{
    TChessProblem problem;
    std::mt19937 random(54);
    int compared = 0, mixed = 0;
    for (uint16_t plies : {4, 6}) {
        for (auto& start : MakeRandomBoards(200, 977u + plies)) {
            auto board = BareKingNode(*start, plies, problem);
            if (!board)
                continue;
            board->m_cPass = 2;
            std::vector<TMove> replies = BlackPseudoReplies(*board);
            const bool bCaptures = std::any_of(replies.begin(), replies.end(),
                                               [&](const TMove& move) { return board->m_cFields[move.m_cTo] != 0; });
            for (int order = 0; order < 4; ++order) {
                if (order == 1)
                    std::reverse(replies.begin(), replies.end());
                else if (order > 1)
                    std::shuffle(replies.begin(), replies.end(), random);
                SCOPED_TRACE(BoardText(*board) + " plies " + std::to_string(plies) + " order " + std::to_string(order));
                const int bareResult = FilterAsSearchCopyAndAsPlain(*board, replies);
                if (bareResult < 0)
                    continue;
                ++compared;
                mixed += bCaptures && bareResult > 1;
            }
        }
    }
    EXPECT_GT(compared, 400);
    EXPECT_GT(mixed, 40);
}

// A step with a list flag in its promotion byte is no plain step: a run of unread steps ends
// before it and starts anew after it, anywhere in the list. In a later pass, with some steps so
// marked, the bare copy leaves the list the logging copy leaves.
TEST(FilterDefences, BareKingCopyEndsAnUnreadRunAtAFlaggedStep)
{
    TChessProblem problem;
    std::mt19937 random(91);
    int compared = 0, cut = 0;
    for (uint16_t plies : {4, 6}) {
        for (auto& start : MakeRandomBoards(200, 5309u + plies)) {
            auto board = BareKingNode(*start, plies, problem);
            if (!board)
                continue;
            board->m_cPass = 2;
            std::vector<TMove> replies = BlackPseudoReplies(*board);
            for (int round = 0; round < 3; ++round) {
                std::vector<TMove> marked = replies;
                int flagged = 0;
                for (TMove& move : marked)
                    if (random() % 3 == 0) {
                        move.m_cPromotion |= MOVE_FLAG_DEFERRED_CHECK;
                        ++flagged;
                    }
                SCOPED_TRACE(BoardText(*board) + " plies " + std::to_string(plies) + " round " + std::to_string(round));
                const int bareResult = FilterAsSearchCopyAndAsPlain(*board, marked);
                if (bareResult < 0)
                    continue;
                ++compared;
                cut += flagged > 0 && flagged < static_cast<int>(marked.size()) && bareResult > 1;
            }
        }
    }
    EXPECT_GT(compared, 400);
    EXPECT_GT(cut, 200);
}

// A random board's white men, black king and one other black man (the first from `skip` on, in
// field order), as a node; null where there is none or the white king stands in check.
std::unique_ptr<TChessboard> OneBlackManNode(const TChessboard& random, int skip, uint16_t plies, TChessProblem& problem)
{
    uint8_t fields[64];
    std::memcpy(fields, random.m_cFields, sizeof fields);
    int kept = -1;
    for (int i = 0; i < 64 && kept < 0; ++i) {
        const int f = (i + skip) % 64;
        if ((fields[f] & FIGURE_BLACK) && fields[f] != BLACK_KING)
            kept = f;
    }
    if (kept < 0)
        return nullptr;
    const uint8_t man = static_cast<uint8_t>(fields[kept] & ~FIGURE_BLOCKED);
    KeepWhiteMenAndBlackKing(fields);
    fields[kept] = man;
    auto board = MakeRootBoard(fields, plies);
    if (!board || board->m_cWhiteKingCheck != -1)
        return nullptr;
    board->m_pProblem = &problem;
    return board;
}

// Random black kings with one man beside them: the copy that judges the king's plain steps
// before it copies leaves the list the logging copy leaves, which makes every reply the plain
// way; near the leaves and further up, in both passes, with the steps anywhere in the list.
// Near the leaves in a later pass, beside a knight or a pawn, the steps are left unmade.
TEST(FilterDefences, OneBlackManCopyScoresAsThePlainCopy)
{
    TChessProblem problem;
    std::mt19937 random(2207);
    struct TCase {
        uint16_t m_shPlies;
        uint8_t m_cPass;
    };
    const TCase cases[] = {{4, 1}, {4, 2}, {6, 2}, {10, 1}, {12, 2}, {16, 1}, {16, 2}};
    int compared = 0, refusedSteps = 0, unmade = 0;
    for (const TCase& c : cases) {
        for (auto& start : MakeRandomBoards(250, 8821u + c.m_shPlies + c.m_cPass)) {
            auto board = OneBlackManNode(*start, static_cast<int>(random() % 64), c.m_shPlies, problem);
            if (!board)
                continue;
            board->m_cPass = c.m_cPass;
            std::vector<TMove> replies = BlackPseudoReplies(*board);
            if (random() % 2)
                std::shuffle(replies.begin(), replies.end(), random);
            SCOPED_TRACE(BoardText(*board) + " plies " + std::to_string(c.m_shPlies) + " pass " + std::to_string(c.m_cPass));
            const int result = FilterAsSearchCopyAndAsPlain(*board, replies);
            if (result < 0)
                continue;
            ++compared;
            const uint8_t* n = board->m_cFigureCounts;
            unmade += c.m_cPass > 1 && c.m_shPlies <= 7 && n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] == 0 &&
                      result > 1;
            const TPlainBlackKingSteps steps(*board);
            refusedSteps += std::any_of(replies.begin(), replies.end(),
                                        [&](const TMove& move) { return steps.IsPlainStep(move) && steps.IsRefused(move); });
        }
    }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(refusedSteps, 400);
    EXPECT_GT(unmade, 100);
}

// Random and real positions in the first pass, under sets whose cut-off plan covers the replies
// that keep the node's counts (three moves to mate with more than one queen or rook or far from
// the leaves, the promoted figures' and the queen's checks) and sets it leaves to the test: the
// searches' copy leaves the answer and the list of the logging copy, which runs the test on
// every reply.
TEST(FilterDefences, CutOffPlanCopyScoresAsThePlainCopy)
{
    TChessProblem problem;
    std::mt19937 random(733);
    const uint32_t sets[] = {SH_3MOVESTOMATE | SH_DONTLETPROMOTEDQUEENMOVE, SH_DONTLETBLACKQUEENCHECKTWICE | SH_FINDFORCEDMATE,
                             SH_3MOVESTOMATE | SH_KEEPKINGONTHEEDGE, SH_DONTLETPROMOTEDFIGUREMOVE | SH_SKIPWORSTWHITEMOVES};
    const uint16_t depths[] = {2, 3, 6, 9, 14, 15, 18};
    int compared = 0, planned = 0;
    for (auto& source : MakeRandomAndRealBoards(500, 5501u)) {
        for (uint8_t& code : source->m_cFields)
            code &= static_cast<uint8_t>(~FIGURE_BLOCKED);
        auto board = MakeRootBoard(source->m_cFields, depths[random() % std::size(depths)]);
        if (!board || board->m_cWhiteKingCheck != -1)
            continue;
        board->m_pProblem = &problem;
        board->m_nSpecialHeuristics = sets[random() % std::size(sets)];
        board->m_nHeuristicParams = board->ComputeHeuristicParams();
        SCOPED_TRACE(BoardText(*board) + " plies " + std::to_string(board->m_shPliesLeft) + " set " +
                     std::to_string(board->m_nSpecialHeuristics));
        if (FilterAsSearchCopyAndAsPlain(*board, BlackPseudoReplies(*board)) < 0)
            continue;
        ++compared;
        planned += PlanQuietCutOffReplies(*board).CoversAny();
    }
    EXPECT_GT(compared, 300);
    EXPECT_GT(planned, 100);
}

TEST(FilterDefences, EmptyListAndListWithoutLegalReply)
{
    TFilterLine line("Kh1 Ra2 kb1 pf4", 20);
    EXPECT_EQ(Filter(line.m_pRoot.get(), 0, nullptr), 0);
    std::vector<TMove> illegal = MovesOf("b1a1 b1b2 b1c2");
    EXPECT_EQ(Filter(line.m_pRoot.get(), 3, illegal.data()), 0);
    for (const TMove& m : illegal)
        EXPECT_EQ(m.m_cValue, MOVE_DROPPED);
}

// A reply after which White cannot mate settles the node, even behind a kept and a dropped one.
TEST(FilterDefences, RefutingReplyComesBackAlone)
{
    TFilterLine line("Kh1 Ra2 kb1", 20);
    std::vector<TMove> list = MovesOf("b1c1 b1a1 b1a2 b1b2");
    EXPECT_EQ(Filter(line.m_pRoot.get(), 4, list.data()), 1);
    EXPECT_TRUE(AreMovesEqual(list[0], MoveOf("b1a2")));
    EXPECT_EQ(list[1].m_cValue, MOVE_DROPPED);

    // One legal reply among illegal ones is an ordinary list of one.
    std::vector<TMove> three = MovesOf("b1b2 b1c2 b1c1");
    EXPECT_EQ(Filter(line.m_pRoot.get(), 3, three.data()), 1);
    EXPECT_TRUE(AreMovesEqual(three[0], MoveOf("b1c1")));
    EXPECT_EQ(three[1].m_cValue, MOVE_DROPPED);
    EXPECT_EQ(three[2].m_cValue, MOVE_DROPPED);
}

// Black's only piece hangs: far from the leaves the replies that save it are tried first, by
// its weight (a knight weighs 3 once no queen or rook is left); 13 or fewer plies leave the lone
// piece unstudied. The other reply scores are the same at 20 and 12 plies, so the difference of
// the two values is the lone piece's own score.
TEST(FilterDefences, SavingTheHangingLonePieceComesFirst)
{
    const std::string replies = "h8h7 h8g8 d5b4 d5b6 d5c3 d5c7 d5e3 d5e7 d5f4 d5f6 h8g7";
    auto valuesAt = [&](const char* pieces, uint16_t plies, int* pResult) {
        TFilterLine line(pieces, plies);
        std::vector<TMove> list = MovesOf(replies);
        *pResult = Filter(line.m_pRoot.get(), static_cast<int>(list.size()), list.data());
        std::map<uint8_t, int> values;
        for (int i = 0; i < *pResult; ++i)
            values[list[i].m_cTo] = static_cast<int8_t>(list[i].m_cValue);
        EXPECT_TRUE(*pResult <= 0 || std::is_sorted(list.begin(), list.begin() + *pResult, IsAscending));
        if (*pResult == 10) {
            EXPECT_TRUE(AreMovesEqual(list[10], MoveOf("h8h7")));
            EXPECT_EQ(list[10].m_cValue, MOVE_DROPPED);
        }
        return values;
    };

    int result = 0;
    // The deepening probe proves an escape: settled doubtful.
    valuesAt("Ke1 Ba2 Ph2 Pg6 kh8 nd5", 20, &result);
    EXPECT_EQ(result, -1);

    const char* pieces = "Ke1 Rd1 Pa2 Pg6 kh8 nd5";
    const auto far = valuesAt(pieces, 20, &result);
    ASSERT_EQ(result, 10);
    const auto near = valuesAt(pieces, 12, &result);
    ASSERT_EQ(result, 10);
    for (const char* to : {"b4", "b6", "c3", "c7", "e3", "e7", "f4", "f6"}) {
        EXPECT_EQ(far.at(Field(to)) - near.at(Field(to)), -8) << to;
        // The saving knight moves come before the king's step along the edge, which leaves it
        // hanging (the step to g7 has scores of its own: it leaves the corner and meets g6).
        EXPECT_LT(far.at(Field(to)), far.at(Field("g8"))) << to;
    }
    EXPECT_EQ(far.at(Field("g8")), near.at(Field("g8")));
    EXPECT_EQ(far.at(Field("g7")), near.at(Field("g7")));
}

// The filter leaves the board as it found it, restores the in-filter mark of an outer call, and
// allocates nothing; the 0/-1 copies narrow a forced-mate node to that heuristic for the replies.
TEST(FilterDefences, FrameBookkeepingOnEntryAndExit)
{
    TFilterLine line("Ke1 Rd1 Pa2 Pg6 kh8 nd5 pb4", 20);
    TChessboard& node = *line.m_pRoot;
    TAnalysisContext& context = line.Context();
    node.m_nSpecialHeuristics = SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE;
    node.m_nHeuristicParams = 0x1234;
    context.m_Control.m_cFindForcedMateKind = 2;
    context.m_Heuristics.m_bApplyDLFUDynamically = 1;
    context.m_Heuristics.m_bFFMPreliminaryEdgePass = 1;
    context.m_Heuristics.m_cFFMWithOtherHeuristics = -1;
    // The king may step along the edge and onto g7: no reply is doubtful under the edge rule.
    context.m_Heuristics.m_bDontLetBlackKingMove = 0;
    context.m_Heuristics.m_bEdgeInclCorner = 1;
    const std::vector<TMove> replies = BlackPseudoReplies(node);
    // Below 10 plies at the root the probes of the filter neither ask nor feed the temporary
    // register, whose inserts allocate.
    node.m_shPliesAtRoot = 9;
    // A later pass: the probes of the heuristic doubt test may settle the node and allocate.
    node.m_cPass = 2;

    // The problem's solving block is made on its first use, which is not the filter's to count.
    if (node.m_pProblem)
        node.m_pProblem->Solving();

    TChessboard before;
    std::memcpy(static_cast<void*>(&before), static_cast<const void*>(&node), sizeof(TChessboard));
    for (const TCopy& copy : COPIES) {
        SCOPED_TRACE(copy.m_sName);
        for (uint8_t outer : {0, 1}) {
            TChessboard other;
            context.m_Evaluation.m_bInFilterDefences = outer;
            context.m_Evaluation.m_pFilterDefencesBoard = outer ? &other : nullptr;
            std::vector<TMove> list = replies;
            const long allocations = AllocationsOfThisThread();
            EXPECT_GT(copy.m_pFilter(&node, static_cast<int>(list.size()), list.data()), 0);
            EXPECT_EQ(AllocationsOfThisThread(), allocations);
            EXPECT_EQ(std::memcmp(static_cast<const void*>(&before), static_cast<const void*>(&node), sizeof(TChessboard)), 0);
            EXPECT_EQ(context.m_Evaluation.m_bInFilterDefences, outer);
            EXPECT_EQ(context.m_Evaluation.m_pFilterDefencesBoard, outer ? &other : &node);
        }
        // The replies were made under the narrowed heuristics only in the 0/-1 copies.
        const TChessboard& slot = context.m_pBoards[node.m_shPliesLeft];
        if (copy.m_pFilter == FilterDefences<false, false, false> || copy.m_pFilter == FilterDefences<false, true, false> ||
            copy.m_pFilter == FilterDefencesBasic<false, false>) {
            EXPECT_EQ(slot.m_nSpecialHeuristics, SH_FINDFORCEDMATE);
            EXPECT_EQ(slot.m_nHeuristicParams, uint32_t{16 * (2 + 8) + 2 * -1 - 28 + 1});
        } else {
            EXPECT_EQ(slot.m_nSpecialHeuristics, SH_FINDFORCEDMATE | SH_KEEPKINGONTHEEDGE);
            EXPECT_EQ(slot.m_nHeuristicParams, 0x1234u);
        }
    }
    // The custom forced-mate key.
    context.m_Heuristics.m_bFFMCustom = 1;
    std::vector<TMove> list = replies;
    FilterDefences<false, false, false>(&node, static_cast<int>(list.size()), list.data());
    EXPECT_EQ(context.m_pBoards[node.m_shPliesLeft].m_nHeuristicParams, uint32_t{16 * (2 + 8) - 18 + 1});
}

// ---- Set-up ----

TFilterDefencesFrame FrameOf(TFilterLine& line, bool bBasic = false)
{
    TFilterDefencesFrame frame;
    SetUpFilterDefences(*line.m_pRoot, frame, bBasic);
    StartFilterDefencesPass(*line.m_pRoot, frame);
    return frame;
}

TEST(FilterDefencesSetUp, RunModes)
{
    TFilterLine line("Ke1 Rd1 kh8 pa2", 14);
    TAnalysisContext& context = line.Context();
    struct TCase {
        uint16_t m_shPlies;
        uint8_t m_cDeepening, m_cEvaluation;
        bool m_bBasic, m_bShallow, m_bReduced;
    };
    const TCase cases[] = {
        {14, 0, 0, false, false, false}, {13, 0, 0, false, false, true}, {8, 0, 0, false, false, true},
        {7, 0, 0, false, true, true},    {40, 1, 0, false, true, true},  {40, 0, 2, false, true, true},
        {40, 0, 0, true, true, true},
    };
    for (const TCase& c : cases) {
        line.m_pRoot->m_shPliesLeft = c.m_shPlies;
        context.m_Evaluation.m_cDeepeningNesting = c.m_cDeepening;
        context.m_Evaluation.m_cEvaluationNesting = c.m_cEvaluation;
        const TFilterDefencesFrame frame = FrameOf(line, c.m_bBasic);
        EXPECT_EQ(frame.m_bShallow, c.m_bShallow) << c.m_shPlies;
        EXPECT_EQ(frame.m_bReduced, c.m_bReduced) << c.m_shPlies;
    }
}

// A black pawn on the 2nd rank whose promotion White cannot punish, judged only far enough from
// the leaves; a pinned pawn may promote only along its pin line.
TEST(FilterDefencesSetUp, PromotionCandidate)
{
    struct TCase {
        const char* m_sPieces;
        uint16_t m_shPlies;
        const char* m_sCandidate; // "" none
    };
    const TCase cases[] = {
        {"Ke4 Rg3 kh8 pa2", 8, "a2"},
        {"Ke4 Rg3 kh8 pa2", 7, ""},
        // The promotion field is covered (the pawn lifted), but the pawn may take a figure.
        {"Ke4 Ra8 kh7 pa2", 8, ""},
        {"Ke4 Ra8 Nb1 kh7 pa2", 8, "a2"},
        // Pinned against d4 by the bishop on a1: only the capture of the bishop qualifies.
        {"Kh8 Ba1 Nc1 kd4 pb2", 8, "b2"},
        {"Kh8 Ra8 Ba1 Nc1 kd4 pb2", 8, ""},
        // The pawn's step uncovers the rook's check: the knight may not take on b1, and the king
        // cannot, the field covered.
        {"Ka2 Nc3 kh6 rh2 na3 pb2", 8, "b2"},
        {"Ka2 Nc3 kh6 na3 pb2", 8, ""},
        // The first pawn in field order.
        {"Ke4 Rg3 kh8 pc2 pf2", 10, "c2"},
        // A 3rd-rank pawn beside a first-rank White king, both fields ahead covered by Black.
        {"Kc1 Rh4 ka3 bd3 pb3", 10, "b3"},
        {"Kc1 Rh4 Nd2 ka3 bd3 pb3", 10, ""},
        // A 3rd-rank pawn running straight: a candidate unless a White figure gets to the
        // promotion field within two moves (Ne3-c2xa1).
        {"Kh5 Nh1 kh8 pa3", 10, "a3"},
        {"Kh5 Ne3 kh8 pa3", 10, ""},
    };
    for (const TCase& c : cases) {
        TFilterLine line(c.m_sPieces, c.m_shPlies);
        const TFilterDefencesFrame frame = FrameOf(line);
        const uint8_t expected = *c.m_sCandidate ? Field(c.m_sCandidate) : 0xFF;
        EXPECT_EQ(frame.m_cPromotionCandidate, expected) << c.m_sPieces << " " << c.m_shPlies;
        EXPECT_EQ(frame.m_bPromotionCandidate, expected != 0xFF);
    }
}

TEST(FilterDefencesSetUp, LoneBlackPieceState)
{
    struct TCase {
        const char* m_sPieces;
        int m_nState;
    };
    const TCase cases[] = {
        {"Ke1 Rd1 kh8 nd5", 2},         // attacked, nobody guards it
        {"Ke1 Rd1 kh8 nd5 pe6", 1},     // guarded by a pawn
        {"Ke1 Rb1 kh8 nd5", 0},         // not attacked
        {"Ke4 Rb1 kh8 nd5", 2},         // only the White king attacks it
        {"Ke4 Rb1 kc6 nd5", 0},         // the White king, but the black king guards it
        {"Ke1 Rd1 kc6 nd5", 1},         // one attacker, the black king beside it
        {"Ke1 Rd1 Bf3 kc6 nd5", 2},     // two attackers against the black king
        {"Ke1 Rd1 kh8 nd5 rd8", 0},     // two black pieces: not studied
    };
    for (const TCase& c : cases) {
        TFilterLine line(c.m_sPieces, 20);
        EXPECT_EQ(FrameOf(line).m_cLoneBlackPieceState, c.m_nState) << c.m_sPieces;
    }
    // Near the leaves the piece is not studied.
    TFilterLine near("Ke1 Rd1 kh8 nd5", 12);
    EXPECT_EQ(FrameOf(near).m_cLoneBlackPieceState, 0);
}

TEST(FilterDefencesSetUp, KingEdgeWeight)
{
    struct TCase {
        const char* m_sKing;
        uint16_t m_shFlags;
        int m_nWeight;
    };
    const TCase cases[] = {
        {"h8", 0, 8}, {"h8", 0x2, 20}, {"h8", 0x8, 3}, {"h8", 0xA, 3},
        {"h5", 0, 4}, {"h5", 0x2, 12}, {"h5", 0x8, 1}, {"g6", 0, 0}, {"g6", 0x2, 0}, {"e4", 0, -2},
    };
    for (const TCase& c : cases) {
        TFilterLine line(std::string("Ka1 Rb2 k") + c.m_sKing, 20);
        line.m_pRoot->m_shNodeFlags = c.m_shFlags;
        EXPECT_EQ(FrameOf(line).m_cKingEdgeWeight, c.m_nWeight) << c.m_sKing << " " << c.m_shFlags;
    }
}

// A white pawn of the 7th rank that promotes without Black winning the new figure, and the
// material flag.
TEST(FilterDefencesSetUp, WhitePromotionThreatAndMaterial)
{
    struct TCase {
        const char* m_sPieces;
        bool m_bThreat;
    };
    const TCase cases[] = {
        {"Ka1 Pe7 kh1 rb6", true},
        {"Ka1 Pe7 kh1 rb8", false},      // the rook takes the new queen
        {"Ka1 Pe7 kh1 nd6", false},      // so does the knight
        {"Ka1 Pe7 kf7 bh3", false},      // and the black king
        {"Ka1 Pe7 Qh8 kf7 bh3", true},   // unless White covers the field
        {"Ka1 Pe7 kh1 ne8 bf8", true},   // the push is blocked, the capture is safe
        {"Ka3 Pe7 kh1 bf8", true},       // pinned: only the capture of the pinner
        {"Ka3 Pe7 kh1 bf8 nd7", false},  // which the knight punishes
        // Black in check from elsewhere: only its king may take, and the king cannot step into
        // the bishop's line (the field covered once the king has left d7), nor reach e8 from a5.
        {"Kh1 Ba4 Pe7 kd7", true},
        {"Kh1 Ra1 Pe7 ka5 bb5", true},
        {"Kh1 Ba3 Pd7 ke7", false},      // off the checking line the king takes on d8
    };
    for (const TCase& c : cases) {
        TFilterLine line(c.m_sPieces, 20);
        EXPECT_EQ(FrameOf(line).m_bWhitePromotionThreat, c.m_bThreat) << c.m_sPieces;
    }

    TFilterLine heavyWhite("Ka1 Qd1 Pe2 kh8 rb6", 20);
    EXPECT_FALSE(FrameOf(heavyWhite).m_bMaterial);
    heavyWhite.m_pRoot->m_shNodeFlags = 0x100;
    EXPECT_TRUE(FrameOf(heavyWhite).m_bMaterial);
    TFilterLine strongBlack("Ka1 Pe2 Pf2 kh8 rb6 pa7", 20);
    EXPECT_TRUE(FrameOf(strongBlack).m_bMaterial);
}

// The king's flights, counted at the first ask of a pass: the count of the node with the king
// lifted off, 0 near the leaves, the same at the second ask, and the node left as it was.
TEST(FilterDefencesSetUp, BlackKingFlightsCountedAtTheFirstAsk)
{
    size_t counted = 0, some = 0;
    for (const uint16_t plies : {6, 20}) {
        auto boards = MakeRandomRootBoards(60, 4711u + plies, plies);
        boards.push_back(MakeRootBoard("Kc3 Rh1 kd5", plies));
        for (const auto& board : boards) {
            TFilterLine line(board->m_cFields, plies);
            if (!line.m_pRoot)
                continue;
            TChessboard& node = *line.m_pLast;
            uint8_t expected = 0;
            if (plies > 7) {
                TChessboard lifted = node;
                lifted.m_cFields[lifted.BlackKingField()] = 0;
                expected = lifted.CountBlackKingFlightFields();
            }
            TFilterDefencesFrame frame;
            SetUpFilterDefences(node, frame, false);
            StartFilterDefencesPass(node, frame);
            uint8_t fields[64];
            std::memcpy(fields, node.m_cFields, 64);
            EXPECT_EQ(NodeBlackKingFlights(node, frame), expected);
            EXPECT_EQ(NodeBlackKingFlights(node, frame), expected);
            EXPECT_EQ(std::memcmp(fields, node.m_cFields, 64), 0);
            ++counted;
            some += expected > 1;
        }
    }
    EXPECT_GT(counted, 80u);
    EXPECT_GT(some, 20u);
}

} // namespace

// Black's pawn capture opens the deepening pass to every reply when the king then stands beside
// the pawn's field with a flight: the reduced filter takes the files up to two aside and a rank
// either side, the full filter up to two ranks above it.
TEST(FilterDefences, PawnCaptureNearTheKingOpensEveryReplyToTheProbe)
{
    struct TRow {
        const char* m_sPieces;
        bool m_bBasic;
        bool m_bWorth;
    };
    const TRow rows[] = {
        {"Kh1 Rb1 Pe4 kf3 pd5", true, true}, // a rank below the pawn's field
        {"Kh1 Rb1 Pe4 kf3 pd5", false, false},
        {"Kh1 Rb1 Pe4 kf6 pd5", true, false}, // two ranks above it
        {"Kh1 Rb1 Pe4 kf6 pd5", false, true},
        {"Kh1 Rb1 Pe4 kg5 pd5", true, true},
        {"Kh1 Rb1 Pe4 kg5 pd5", false, true},
        {"Kh1 Rb1 Pe4 kh5 pd5", true, false}, // three files aside
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.m_sPieces) + (row.m_bBasic ? " reduced" : " full"));
        TFilterLine line(row.m_sPieces, 20);
        ASSERT_TRUE(line.Play("d5e4"));
        EXPECT_EQ(IsBlackCaptureWorthProbing(*line.m_pLast, true, row.m_bBasic), row.m_bWorth);
        EXPECT_FALSE(IsBlackCaptureWorthProbing(*line.m_pLast, false, row.m_bBasic));
    }
}
