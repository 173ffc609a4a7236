// The black king replies of the reply filter: the king's place under the edge heuristics, the
// last White pawn and a lone White pawn, the king-edge weight, the new neighbourhood, the
// save-queen test and, under the forced-mate heuristic, White's forcing answers.
#include "board/special_heuristic_bits.h"
#include "common/real_boards.h"
#include "common/search_boards.h"
#include "filter_test_util.h"
#include "filters/black_king_scores.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct TKingCase {
    const char* m_sPieces; // Black to move: even plies
    uint16_t m_shPlies;
    const char* m_sReply;
    uint32_t m_nHeuristics;
    uint16_t m_shNodeFlags;
    uint16_t m_shState; // bits or-ed into the node's m_shState
    int m_nMain;
    int m_nFine;
};

void RunKingCases(const TKingCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const TKingCase& c = cases[i];
        SCOPED_TRACE(std::string(c.m_sPieces) + " " + c.m_sReply + " at " + std::to_string(c.m_shPlies));
        TFilterLine line(c.m_sPieces, c.m_shPlies);
        TChessboard& node = *line.m_pLast;
        node.m_nSpecialHeuristics = c.m_nHeuristics;
        node.m_shNodeFlags = c.m_shNodeFlags;
        node.m_shState |= c.m_shState;
        const auto run = RunScoringGroup(line, c.m_sReply, ScoreBlackKingReplies);
        ASSERT_TRUE(run->m_bMade);
        const TDefenceScoring& s = run->m_Scoring;
        EXPECT_EQ(s.m_Action, TDefenceAction::SCORE);
        EXPECT_EQ(run->m_Frame.m_cBlackKingMoves, 1);
        EXPECT_EQ(s.m_nMainScore, c.m_nMain);
        EXPECT_EQ(s.m_nFineScore, c.m_nFine);
    }
}

// The place of the king. Near the leaves (6 plies) only the edge heuristics, the pawn distances
// and the king-edge weight speak; the weight's change goes to the fine score. Weights without
// node flags: corner 8, edge 4, else 1 - edge distance; under flag 0x2 corner 20, edge 12.
TEST(BlackKingScores, PlaceOfTheKing)
{
    const TKingCase cases[] = {
        // Leaving the edge under SH_KEEPKINGONTHEEDGE: -(4 + E[file] + E[rank]) of the old field,
        // -7 from e8 and -4 from a8, and the weight's fall (4 and 8).
        {"Kh1 Pa2 ke8 pa3", 6, "e8d7", SH_KEEPKINGONTHEEDGE, 0, 0, 0, -11},
        {"Kh1 Pa2 ka8 pa3", 6, "a8b7", SH_KEEPKINGONTHEEDGE, 0, 0, 0, -12},
        // Toward the centre under SH_KEEPKINGWITHINEXTEDGE: -(2 + 3 + 1) from d7, weight -1.
        {"Kh1 Pa2 kd7 pa3", 6, "d7d6", SH_KEEPKINGWITHINEXTEDGE, 0, 0, 0, -7},
        // Under flag 0x2 a step out of the corner: -20 becomes -28; along the edge the weight
        // stays and the main score falls by 2.
        {"Kh1 Pa2 ka8 pa3", 6, "a8b7", 0, NODE_FLAG_MATERIAL_JUDGED, 0, 0, -28},
        {"Kh1 Pa2 kb8 pa3", 6, "b8c8", 0, NODE_FLAG_MATERIAL_JUDGED, 0, -2, 0},
        // A change of less than 4 stays as it is: edge distance 1 to 2 is -1.
        {"Kh1 Pa2 kb7 pa3", 6, "b7c6", 0, NODE_FLAG_MATERIAL_JUDGED, 0, 0, -1},
        // Under flag 0x8 the weights are 3, 1 and 1 - edge distance.
        {"Kh1 Pa2 ka8 pa3", 6, "a8b7", 0, NODE_FLAG_BLACK_NEAR_KING, 0, 0, -3},
        // Under SH_ASSERTBLACKKINGSURROUNDED a rising weight off the edge counts nothing; a
        // falling one counts; without the heuristic the rise counts.
        {"Kh1 Pa2 kc3 pa3", 6, "c3b2", SH_ASSERTBLACKKINGSURROUNDED, 0, 0, 0, 0},
        {"Kh1 Pa2 kc3 pa3", 6, "c3d4", SH_ASSERTBLACKKINGSURROUNDED, 0, 0, 0, -1},
        {"Kh1 Pa2 kc3 pa3", 6, "c3b2", 0, 0, 0, 0, 1},
        // Far from the leaves the surrounded king's flights: from 8 to 7 without capture or check
        // +2; from 6 to 7 -2 (and the weight -1).
        {"Kh1 Pa2 kd4 pa3", 8, "d4c3", SH_ASSERTBLACKKINGSURROUNDED, 0, 0, 0, 2},
        {"Kh1 Pa2 kb4 pa3", 8, "b4c4", SH_ASSERTBLACKKINGSURROUNDED, 0, 0, 0, -3},
        // The way to the last White pawn (a4): 10 from f5, 8 from e5, 12 from g6.
        {"Kc1 Bd1 Pa4 kf5", 6, "f5e5", 0, 0, STATE_WRONG_BISHOP, -2, -1},
        {"Kc1 Bd1 Pa4 kf5", 6, "f5g6", 0, 0, STATE_WRONG_BISHOP, 2, 1},
        // No White pawn: file 7 and rank -1, 5 from f5, 3 from g6, 6 from e5.
        {"Kc1 Ra1 kf5", 6, "f5g6", 0, 0, STATE_WRONG_BISHOP, -2, 1},
        {"Kc1 Ra1 kf5", 6, "f5e5", 0, 0, STATE_WRONG_BISHOP, 1, -1},
        // A lone White pawn (e4) against the bare king: toward e5 D falls from 5 to 3, away it
        // rises to 8; taking the pawn with two minor pieces left costs the main score 1. The
        // weight does not count.
        {"Kc1 Nh1 Pe4 kg6", 6, "g6f6", 0, NODE_FLAG_BARE_BLACK_KING, 0, 0, -2},
        {"Kc1 Nh1 Pe4 kg6", 6, "g6h7", 0, NODE_FLAG_BARE_BLACK_KING, 0, 0, 3},
        {"Kc1 Nh1 Bh2 Pf5 kg6", 6, "g6f5", 0, NODE_FLAG_BARE_BLACK_KING, 0, -1, 0},
    };
    RunKingCases(cases, std::size(cases));
}

// The new neighbourhood (far from the leaves): a loose White figure the king now touches, and a
// black rook the king leaves to two White attackers (+3, its weight).
TEST(BlackKingScores, Neighbourhood)
{
    const TKingCase cases[] = {
        {"Ka1 Be6 ke4", 14, "e4e5", 0, 0, 0, -1, 0},
        {"Ka1 Be6 Pd5 ke4", 14, "e4e5", 0, 0, 0, 0, 0},
        {"Ka1 Rd1 Bb2 ke4 rd4", 14, "e4f5", 0, 0, 0, 3, 1},
        // Under the forced mate the neighbourhood is left out; the forcing answers speak: one
        // safe check (Rf1) that leaves the king six flights counts as none, -3.
        {"Ka1 Rd1 Bb2 ke4 rd4", 14, "e4f5", SH_FINDFORCEDMATE, 0, 0, -3, 1},
        // The same beside the board's edges, where the rings are cut off.
        {"Ka1 Nh5 kf3", 14, "f3g4", 0, 0, 0, -1, 1},
        {"Kh1 Ba6 kb4", 14, "b4a5", 0, 0, 0, -1, 4},
        {"Ka1 Nd8 kd6", 14, "d6d7", 0, 0, 0, -1, 1},
        {"Kh8 Ra1 Bd1 kb4 ra4", 14, "b4c5", 0, 0, 0, 3, -1},
        {"Ka8 Rh1 Be1 kg4 rh4", 14, "g4f5", 0, 0, 0, 3, -1},
    };
    RunKingCases(cases, std::size(cases));

    // The king that took something worth 2 or more leaves its figures alone.
    TFilterLine line("Ka1 Rd1 Bb2 ke4 rd4", 14);
    auto run = RunScoringGroup(line, "e4f5", [](TDefenceScoring&) {});
    ASSERT_TRUE(run->m_bMade);
    run->m_Scoring.m_nCapturedWeight = 2;
    ScoreBlackKingReplies(run->m_Scoring);
    EXPECT_EQ(run->m_Scoring.m_nMainScore, 0);
}

// The noted values of earlier groups: the centre-access mark ends the group after the count;
// under flag 0x2 a capture worth 2 or more keeps no positive weight change (b7-a8 rises by 20,
// +8 makes 28).
TEST(BlackKingScores, NotedValues)
{
    TFilterLine line("Kh1 Rh2 Na8 kb7", 6);
    line.m_pLast->m_shNodeFlags = NODE_FLAG_MATERIAL_JUDGED;
    for (int weight : {0, 2}) {
        for (bool bCentre : {false, true}) {
            SCOPED_TRACE("captured weight " + std::to_string(weight) + (bCentre ? ", centre access" : ""));
            auto run = RunScoringGroup(line, "b7a8", [](TDefenceScoring&) {});
            ASSERT_TRUE(run->m_bMade);
            TDefenceScoring& s = run->m_Scoring;
            s.m_nCapturedWeight = weight;
            s.m_bCentreAccess = bCentre;
            ScoreBlackKingReplies(s);
            EXPECT_EQ(run->m_Frame.m_cBlackKingMoves, 1);
            EXPECT_EQ(s.m_nFineScore, bCentre || weight ? 0 : 28);
            EXPECT_EQ(s.m_nEdgeDelta, bCentre ? 0 : weight ? 0 : 28);
        }
    }
    // Other figures are not counted.
    TFilterLine other("Kh1 Pa2 ka8 pa3 nc6", 6);
    const auto run = RunScoringGroup(other, "c6e5", ScoreBlackKingReplies);
    ASSERT_TRUE(run->m_bMade);
    EXPECT_EQ(run->m_Frame.m_cBlackKingMoves, 0);
    EXPECT_EQ(run->m_Scoring.m_nFineScore, 0);
}

// Beside black figures (flag 0x8) the weights are 3, 1 and 1 - edge distance; where the material
// was also judged (0x2) the reduced filter still takes that flag's terms, the full filter does
// not: a step along the edge against fewer than two heavy pieces costs the main score 2, and a
// rise of the weight is dropped for a capture worth 2 or more (b7xa8: 0 to 3).
TEST(BlackKingScores, ReducedFormKeepsTheJudgedTermsBesideBlackFigures)
{
    constexpr uint16_t BOTH = NODE_FLAG_BLACK_NEAR_KING | NODE_FLAG_MATERIAL_JUDGED;
    struct TCase {
        const char* m_sPieces;
        const char* m_sReply;
        int m_nCapturedWeight;
        bool m_bBasic;
        int m_nMain;
        int m_nFine;
    };
    const TCase cases[] = {
        {"Kh1 Rh2 kb8", "b8c8", 0, true, -2, 0},  {"Kh1 Rh2 kb8", "b8c8", 0, false, 0, 0},
        {"Kh1 Rh2 kb8", "b8a8", 0, true, 0, 2},   {"Kh1 Rh2 kb8", "b8a8", 0, false, 0, 2},
        {"Kh1 Rh2 kb8", "b8b7", 0, true, 0, -1},  {"Kh1 Rh2 kb8", "b8b7", 0, false, 0, -1},
        {"Kh1 Rh2 Na8 kb7", "b7a8", 2, true, 0, 0}, {"Kh1 Rh2 Na8 kb7", "b7a8", 2, false, 0, 3},
        {"Kh1 Rh2 Na8 kb7", "b7a8", 0, true, 0, 3}, // a light capture keeps the rise
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_sPieces) + " " + c.m_sReply + (c.m_bBasic ? " reduced" : " full"));
        TFilterLine line(c.m_sPieces, 6);
        line.m_pLast->m_shNodeFlags = BOTH;
        auto run = RunScoringGroup(line, c.m_sReply, [](TDefenceScoring&) {}, c.m_bBasic);
        ASSERT_TRUE(run->m_bMade);
        TDefenceScoring& s = run->m_Scoring;
        s.m_nCapturedWeight = c.m_nCapturedWeight;
        ScoreBlackKingReplies(s);
        EXPECT_EQ(s.m_nMainScore, c.m_nMain);
        EXPECT_EQ(s.m_nFineScore, c.m_nFine);
    }

    // The whole filter near the leaves, where the plain steps read the pass's row of shares: the
    // reduced copy's row has the steps along the edge at 4 x -2, the full copy's at 0.
    struct TCopy {
        int (*m_pFilter)(TChessboard*, int, TMove*);
        uint16_t m_shPlies;
        int m_nAlongTheEdge;
    };
    {
        TFilterLine line("Kh1 Rh2 kb8", 20);
        line.m_pLast->m_shNodeFlags = BOTH;
        auto frame = std::make_unique<TFilterDefencesFrame>();
        SetUpFilterDefences(*line.m_pLast, *frame, true);
        StartFilterDefencesPass(*line.m_pLast, *frame);
        ASSERT_NE(frame->m_pKingStepValues, nullptr);
        const TChessboard* after = MakeReplyOnNextSlot(*line.m_pLast, MoveOf("b8c8"));
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(KingStepValue(frame->m_pKingStepValues, *after, Field("c8")), -8);
    }
    const TCopy copies[] = {
        {FilterDefencesBasic<true, false>, 20, -8},
        {FilterDefencesBasic<true, true>, 20, -8},
        {FilterDefences<true, false, false>, 6, 0},
    };
    for (const TCopy& copy : copies) {
        SCOPED_TRACE(copy.m_shPlies);
        TFilterLine line("Kh1 Rh2 kb8", copy.m_shPlies);
        line.m_pLast->m_shNodeFlags = BOTH;
        std::vector<TMove> list = MovesOf("b8a8 b8c8 b8a7 b8b7 b8c7");
        ASSERT_EQ(copy.m_pFilter(line.m_pLast, static_cast<int>(list.size()), list.data()), 5);
        auto valueOf = [&list](const char* to) {
            for (const TMove& m : list)
                if (m.m_cTo == Field(to))
                    return static_cast<int>(static_cast<int8_t>(m.m_cValue));
            return 1000;
        };
        EXPECT_EQ(valueOf("c8"), copy.m_nAlongTheEdge);
        EXPECT_EQ(valueOf("a7"), copy.m_nAlongTheEdge);
        EXPECT_EQ(valueOf("a8"), 2);
        EXPECT_EQ(valueOf("b7"), -1);
        EXPECT_EQ(valueOf("c7"), -1);
    }
}

// Under SH_SAVEQUEEN/ROOK, far from the leaves: White with only its king and a blocked pawn has
// no safe move when Black passes: fine -3, or main -2 while Black has a queen; a White rook has
// one. The step from the corner to the edge costs 4 of weight in each.
TEST(BlackKingScores, SaveQueenWithBlackPassing)
{
    const TKingCase cases[] = {
        {"Ka1 Pa2 kh8 pa3", 14, "h8g8", SH_SAVEQUEENROOK, 0, 0, 0, -7},
        {"Ka1 Pa2 kh8 qb8 pa3", 14, "h8g8", SH_SAVEQUEENROOK, 0, 0, -2, -4},
        {"Ka1 Rd1 kh8", 14, "h8g8", SH_SAVEQUEENROOK, 0, 0, 0, -4},
        {"Ka1 Pa2 kh8 pa3", 14, "h8g8", 0, 0, 0, 0, -4},
        // Near the leaves the test is left out.
        {"Ka1 Pa2 kh8 pa3", 12, "h8g8", SH_SAVEQUEENROOK, 0, 0, 0, -4},
    };
    RunKingCases(cases, std::size(cases));
}

// Under SH_FINDFORCEDMATE White's forcing answers after the king move. The weight's change
// (corner to edge -4, corner to g7 -8, d1 to d2 -4) goes to the fine score.
TEST(BlackKingScores, ForcedMateAnswers)
{
    const TKingCase cases[] = {
        // No White check keeps its figure, no pawn barrier before the king: -3; with the
        // barrier f7-g7-h7: -1.
        {"Ka1 Pa2 kh8 pa3", 14, "h8g8", SH_FINDFORCEDMATE, 0, 0, -3, -4},
        {"Ka1 Pa2 kh8 pa3 pf7 pg7 ph7", 14, "h8g8", SH_FINDFORCEDMATE, 0, 0, -1, -4},
        // Two safe rook checks (Rd8, Rg1): +2.
        {"Ka1 Pa2 Rd1 kh8 pa3", 14, "h8g8", SH_FINDFORCEDMATE, 0, 0, 2, -4},
        // Two safe knight checks (Ne6, Nf5; the knight shuts the bishop out of b2) while the king
        // gains flights (2 to 5) count half: +1.
        {"Ka1 Bb1 Bc1 Nd4 kh8", 14, "h8g7", SH_FINDFORCEDMATE, 0, 0, 1, -8},
        // The king's step uncovers the rook's check: White's safe moves count, here none (a
        // king step that uncovers nothing is not tried).
        {"Kh1 kd1 ra1", 14, "d1d2", SH_FINDFORCEDMATE, 0, 0, 0, -4},
        // Near the leaves nothing of this.
        {"Ka1 Pa2 Rd1 kh8 pa3", 12, "h8g8", SH_FINDFORCEDMATE, 0, 0, 0, -4},
    };
    RunKingCases(cases, std::size(cases));
}

// The preset list: rebuilt from White's legal moves and cut to the kept checks when White is
// not in check; left as it was when the king's move gives check.
TEST(BlackKingScores, PresetListInTheContext)
{
    TMove sentinel[3] = {};
    {
        TFilterLine line("Ka1 Pa2 Rd1 kh8 pa3", 14);
        line.m_pLast->m_nSpecialHeuristics = SH_FINDFORCEDMATE;
        const auto run = RunScoringGroup(line, "h8g8", ScoreBlackKingReplies);
        ASSERT_TRUE(run->m_bMade);
        const TAnalysisContext& context = line.Context();
        EXPECT_EQ(context.m_Control.m_pPresetMoves, run->m_Frame.m_PresetMoves);
        ASSERT_EQ(context.m_Control.m_cPresetMoveCount, 2);
        const int a = context.m_Control.m_pPresetMoves[0].m_cTo, b = context.m_Control.m_pPresetMoves[1].m_cTo;
        EXPECT_TRUE((a == Field("d8") && b == Field("g1")) || (a == Field("g1") && b == Field("d8")));
    }
    {
        TFilterLine line("Kh1 kd1 ra1", 14);
        line.m_pLast->m_nSpecialHeuristics = SH_FINDFORCEDMATE;
        line.Context().m_Control.m_pPresetMoves = sentinel;
        line.Context().m_Control.m_cPresetMoveCount = 3;
        const auto run = RunScoringGroup(line, "d1d2", ScoreBlackKingReplies);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(line.Context().m_Control.m_pPresetMoves, sentinel);
        EXPECT_EQ(line.Context().m_Control.m_cPresetMoveCount, 3);
    }
}

} // namespace

// The group's short way for plain nodes against the whole way, over the king replies of real
// and random positions, near the leaves and farther up, under the node flags the short way reads.
TEST(BlackKingScores, ShortWayScoresAsTheWholeWay)
{
    std::vector<std::vector<uint8_t>> sets = RealFieldSets();
    for (const auto& random : MakeRandomRootBoards(200, 5151u, 20))
        if (random)
            sets.emplace_back(random->m_cFields, random->m_cFields + 64);
    const uint16_t flagSets[] = {0, NODE_FLAG_MATERIAL_JUDGED, NODE_FLAG_BLACK_NEAR_KING, NODE_FLAG_BARE_BLACK_KING};
    size_t replies = 0, moved = 0;
    for (const auto& fields : sets)
        for (const uint16_t plies : {10, 20})
            for (const uint16_t flags : flagSets) {
                TFilterLine line(fields.data(), plies);
                if (!line.m_pRoot || line.m_pRoot->m_cWhiteKingCheck != -1)
                    continue;
                TChessboard& node = *line.m_pLast;
                node.m_shNodeFlags = flags;
                for (const TMove& reply : BlackPseudoReplies(node)) {
                    if (node.m_cFields[reply.m_cFrom] != BLACK_KING)
                        continue;
                    int scores[2][3];
                    bool bMade = true;
                    for (int way = 0; way < 2 && bMade; ++way) {
                        auto frame = std::make_unique<TFilterDefencesFrame>();
                        SetUpFilterDefences(node, *frame, false);
                        StartFilterDefencesPass(node, *frame);
                        TChessboard* after = node.CopyToNextSlot();
                        TMove made = reply;
                        bMade = after->MakeBlackMove<false>(made) > 0;
                        if (!bMade)
                            break;
                        TDefenceScoring s;
                        BeginDefenceScoring(s, node, *after, *frame, reply, true, false);
                        s.m_nCapturedWeight = reply.m_cTo % 3; // as the capture scores may leave it
                        if (way == 0)
                            ScoreBlackKingReplies(s);
                        else
                            ScoreBlackKingReplyInFull(s);
                        scores[way][0] = s.m_nMainScore, scores[way][1] = s.m_nFineScore, scores[way][2] = s.m_nEdgeDelta;
                    }
                    if (!bMade)
                        continue;
                    ++replies;
                    SCOPED_TRACE(std::to_string(reply.m_cFrom) + "-" + std::to_string(reply.m_cTo) + " flags " + std::to_string(flags));
                    for (int k = 0; k < 3; ++k)
                        EXPECT_EQ(scores[0][k], scores[1][k]) << "score " << k;
                    moved += scores[1][1] != 0;
                }
            }
    EXPECT_GT(replies, 2000u);
    EXPECT_GT(moved, 500u);
}

// Near the leaves the filter reads a plain king step's share of the value byte from the pass's
// row instead of running the groups: the same sum of 4 x main + fine and the same frame, over
// bare kings against one and two heavy pieces and random positions, under the node flags and a
// heuristic that gives the king replies more to score (no row then).
TEST(BlackKingScores, KingStepRowScoresAsTheGroups)
{
    auto boards = MakeRandomRootBoards(150, 7717u, 6);
    for (const char* pieces : {"Kc3 Rd4 ka8", "Kf6 Qa1 Rb2 kh8", "Ke2 Rf7 kd5", "Kb6 Bc4 Nd5 kg1", "Kd6 Qe6 Pg5 ke8", "Kd5 Ra1 Rh2 ke8", "Kb5 Qg1 Rh3 kc8"})
        boards.push_back(MakeRootBoard(pieces, 6));
    const uint16_t flagSets[] = {0, NODE_FLAG_MATERIAL_JUDGED, NODE_FLAG_BLACK_NEAR_KING, NODE_FLAG_BLACK_NEAR_KING | NODE_FLAG_MATERIAL_JUDGED};
    struct TDepth {
        uint16_t m_shPlies;
        bool m_bBasic;
    };
    size_t steps = 0, rows = 0, none = 0;
    for (const auto& board : boards)
        for (const TDepth depth : {TDepth{6, false}, TDepth{12, true}, TDepth{20, false}})
            for (const uint16_t flags : flagSets)
                for (const uint32_t heuristics : {0u, static_cast<uint32_t>(SH_KEEPKINGONTHEEDGE)}) {
                    if (!board || board->m_cWhiteKingCheck != -1)
                        continue;
                    TFilterLine line(board->m_cFields, depth.m_shPlies);
                    ASSERT_NE(line.m_pRoot, nullptr);
                    TChessboard& node = *line.m_pLast;
                    node.m_shNodeFlags = flags;
                    node.m_nSpecialHeuristics = heuristics;
                    auto frame = std::make_unique<TFilterDefencesFrame>();
                    SetUpFilterDefences(node, *frame, depth.m_bBasic);
                    StartFilterDefencesPass(node, *frame);
                    if (frame->m_cKingStepFrom == NO_FIELD) {
                        ++none;
                        continue;
                    }
                    ++rows;
                    EXPECT_TRUE(frame->m_bShallow);
                    EXPECT_EQ(frame->m_cKingStepFrom, node.BlackKingField());
                    auto copy = std::make_unique<TFilterDefencesFrame>();
                    for (const TMove& reply : BlackPseudoReplies(node)) {
                        TChessboard* after = node.CopyToNextSlot();
                        TMove made = reply;
                        if (after->MakeBlackMove<false>(made) <= 0 ||
                            !IsQuietKingStep(node.m_cFields[reply.m_cFrom], node.m_cFields[reply.m_cTo] & 0x1F, *after, reply))
                            continue;
                        ++steps;
                        SCOPED_TRACE(std::to_string(reply.m_cFrom) + "-" + std::to_string(reply.m_cTo) + " flags " +
                                     std::to_string(flags) + " plies " + std::to_string(depth.m_shPlies));
                        for (const int score : {0, -2}) { // -2: the scores a doubtful probe leaves
                            std::memcpy(static_cast<void*>(copy.get()), frame.get(), sizeof(TFilterDefencesFrame));
                            TDefenceScoring s;
                            BeginDefenceScoring(s, node, *after, *copy, reply, true, depth.m_bBasic);
                            s.m_nMainScore = s.m_nFineScore = score;
                            ASSERT_EQ(ScoreDefence(s), TDefenceAction::SCORE);
                            EXPECT_EQ(4 * score + score + KingStepValue(frame->m_pKingStepValues, *after, reply.m_cTo),
                                      4 * s.m_nMainScore + s.m_nFineScore);
                            ++frame->m_cBlackKingMoves;
                            EXPECT_EQ(std::memcmp(frame.get(), copy.get(), sizeof(TFilterDefencesFrame)), 0);
                            --frame->m_cBlackKingMoves;
                        }
                    }
                }
    EXPECT_GT(steps, 1000u);
    EXPECT_GT(rows, 100u);
    EXPECT_GT(none, 100u);
}
