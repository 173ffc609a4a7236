// The gates of the reply filter's scoring groups: the runner skips a group whose gate is closed,
// which is only right when the group would have left the reply, the frame and both boards as
// they were. Random positions under several depths, heuristics and node flags try every gate,
// and the runner's record kept from one reply to the next.
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"
#include "filter_test_util.h"
#include "filters/leading_pawn_holds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct TGate {
    const char* m_sName;
    bool (*m_pfnMayScore)(const TDefenceScoring&);
    void (*m_pfnScore)(TDefenceScoring&);
};

constexpr TGate GATES[] = {
    {"king threats", MayScoreKingThreatReplies, ScoreKingThreatReplies},
    {"checks and attacks", MayScoreCheckAndAttackReplies, ScoreCheckAndAttackReplies},
    {"blocked figures", MayScoreBlockedFigureReplies, ScoreBlockedFigureReplies},
    {"centre access", MayScoreCentreAccessReplies, ScoreCentreAccessReplies},
    {"captures", MayScoreCaptureReplies, ScoreCaptureReplies},
    {"promotions", MayScorePromotionReplies, ScorePromotionReplies},
    {"black king", MayScoreBlackKingReplies, ScoreBlackKingReplies},
    {"black pawns", MayScoreBlackPawnReplies, ScoreBlackPawnReplies},
    {"figures", MayScoreFigureReplies, ScoreFigureReplies},
    {"queen attacks", MayScoreQueenAttackReplies, ScoreQueenAttackReplies},
    {"leading pawn", MayScoreLeadingPawnReplies, ScoreLeadingPawnReplies},
};
constexpr size_t GATE_COUNT = sizeof(GATES) / sizeof(GATES[0]);

struct TConfig {
    uint16_t m_shPlies; // even: Black to move
    uint32_t m_nHeuristics;
    uint16_t m_shNodeFlags;
    bool m_bBasic;
    bool m_bRetry;
    bool m_bWatchBlackPiece; // the first black piece stands for the main-diagonal figure
};

// Shallow, reduced and full depths; the edge, surrounded-king and rook heuristics; the material
// flags that open the attack scores; heuristics that open none of the blocked-figure and
// centre-access scores.
constexpr TConfig CONFIGS[] = {
    {6, 0, 0, false, false, true},
    {12, 0, NODE_FLAG_BLACK_NEAR_KING, false, false, false},
    {12, SH_KEEPKINGONTHEEDGE, NODE_FLAG_BLACK_NEAR_KING, false, false, false},
    {20, 0, NODE_FLAG_SMALL_WHITE_MATERIAL, false, false, false},
    {20, SH_KEEPKINGWITHINEXTEDGE | SH_SWEEPINGWHITEROOK, NODE_FLAG_MATERIAL_JUDGED, false, false, false},
    {20, SH_ASSERTBLACKKINGSURROUNDED | SH_DONTLOSEANYFIGURES, NODE_FLAG_BARE_BLACK_KING, false, true, false},
    {16, SH_DONTLETFIGUREUNBLOCK, 0, true, false, true},
    {20, SH_KEYDIAGONAL | SH_DONTLOSEANYFIGURES, NODE_FLAG_BLACK_NEAR_KING, false, false, false},
};

// Beside the random ones: figures on the first rank below their pawns, a promotion, a lone queen.
constexpr const char* FIXED_POSITIONS[] = {
    "Kh5 Pa4 ka8 nb1 pb2 rd1 pd2",
    "Kg5 Qe4 Pc6 kb8 pg2 bh1",
    "Kh6 Rc1 Pe6 ke8 pb2 nf6",
};

struct TSnapshot {
    unsigned char m_Scoring[sizeof(TDefenceScoring)];
    unsigned char m_Frame[sizeof(TFilterDefencesFrame)];
    uint8_t m_cNode[64];
    uint8_t m_cAfter[64];

    TSnapshot(const TDefenceScoring& s, const TChessboard& node, const TChessboard& after)
    {
        std::memcpy(m_Scoring, &s, sizeof m_Scoring);
        std::memcpy(m_Frame, s.m_pFrame, sizeof m_Frame);
        std::memcpy(m_cNode, node.m_cFields, 64);
        std::memcpy(m_cAfter, after.m_cFields, 64);
    }
    bool operator==(const TSnapshot& other) const { return std::memcmp(this, &other, sizeof(TSnapshot)) == 0; }
};

// The node marked as the config asks, and the filter's frame at the start of its first pass.
std::unique_ptr<TFilterDefencesFrame> StartConfiguredPass(TChessboard& node, const TConfig& config)
{
    node.m_nSpecialHeuristics = config.m_nHeuristics;
    node.m_shNodeFlags |= config.m_shNodeFlags;
    auto frame = std::make_unique<TFilterDefencesFrame>();
    SetUpFilterDefences(node, *frame, config.m_bBasic);
    frame->m_bRetry = config.m_bRetry;
    StartFilterDefencesPass(node, *frame);
    return frame;
}

// For each config: random boards (count of them, from seed and the config's plies), the fixed
// ones and the extra ones, each with White not in check; visit(config, node, frame) on the node of
// its filter line, marked as the config asks, the filter's first pass started.
template <class Visit>
void ForEachConfiguredNode(int count, unsigned seed, const std::vector<const char*>& extra, Visit&& visit)
{
    for (const TConfig& config : CONFIGS) {
        auto boards = MakeRandomRootBoards(count, seed + config.m_shPlies, config.m_shPlies);
        for (const char* pieces : FIXED_POSITIONS)
            boards.push_back(MakeRootBoard(pieces, config.m_shPlies));
        for (const char* pieces : extra)
            boards.push_back(MakeRootBoard(pieces, config.m_shPlies));
        for (const auto& board : boards) {
            if (!board || board->m_cWhiteKingCheck != -1)
                continue; // White, not to move, may not stand in check
            TFilterLine line(board->m_cFields, config.m_shPlies);
            ASSERT_NE(line.m_pRoot, nullptr);
            TChessboard& node = *line.m_pLast;
            const auto frame = StartConfiguredPass(node, config);
            visit(config, node, *frame);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

} // namespace

TEST(ScoringGates, ClosedGateLeavesEverythingAsItIs)
{
    size_t closed[GATE_COUNT] = {}, open[GATE_COUNT] = {};
    ForEachConfiguredNode(40, 5150u, {}, [&](const TConfig& config, TChessboard& node, TFilterDefencesFrame& frame) {
        for (int f = 0; f < 64 && config.m_bWatchBlackPiece; ++f)
            if ((node.m_cFields[f] & FIGURE_BLACK) && IsOfficerType(node.m_cFields[f])) {
                frame.m_cMainDiagonalFigure = static_cast<uint8_t>(f);
                break;
            }
        auto copy = std::make_unique<TFilterDefencesFrame>();
        for (const TMove& reply : BlackPseudoReplies(node)) {
            TChessboard* after = MakeReplyOnNextSlot(node, reply);
            if (!after)
                continue;
            for (size_t g = 0; g < GATE_COUNT; ++g) {
                std::memcpy(static_cast<void*>(copy.get()), &frame, sizeof(TFilterDefencesFrame));
                TDefenceScoring s;
                BeginDefenceScoring(s, node, *after, *copy, reply, true, config.m_bBasic);
                if (GATES[g].m_pfnMayScore(s)) {
                    ++open[g];
                    continue;
                }
                ++closed[g];
                const TSnapshot before(s, node, *after);
                GATES[g].m_pfnScore(s);
                EXPECT_TRUE(TSnapshot(s, node, *after) == before)
                    << GATES[g].m_sName << " changed something behind its closed gate, plies " << config.m_shPlies
                    << ", reply " << int(reply.m_cFrom) << "-" << int(reply.m_cTo);
            }
        }
    });
    // Every gate was seen closed and open.
    for (size_t g = 0; g < GATE_COUNT; ++g) {
        SCOPED_TRACE(GATES[g].m_sName);
        EXPECT_GT(closed[g], 0u);
        EXPECT_GT(open[g], 0u);
    }
}

namespace {

// The runner on the reply against asking every gate in order, each on a fresh copy of the
// pass's frame: the same scores, notes, action and place, and the same frame.
void ExpectRunnerAsEveryGateAsked(TChessboard& node, TChessboard& after, const TFilterDefencesFrame& frame, const TMove& reply,
                                  bool bVerify, const TConfig& config)
{
    auto copy = std::make_unique<TFilterDefencesFrame>();
    std::memcpy(static_cast<void*>(copy.get()), &frame, sizeof(TFilterDefencesFrame));
    TDefenceScoring shortWay;
    BeginDefenceScoring(shortWay, node, after, *copy, reply, bVerify, config.m_bBasic);
    TDefenceScoring everyGate = shortWay;
    ScoreDefence(shortWay);
    const std::vector<unsigned char> shortFrame(reinterpret_cast<unsigned char*>(copy.get()),
                                                reinterpret_cast<unsigned char*>(copy.get()) + sizeof(TFilterDefencesFrame));
    std::memcpy(static_cast<void*>(copy.get()), &frame, sizeof(TFilterDefencesFrame));
    for (size_t g = 0; g < GATE_COUNT; ++g) {
        if (!GATES[g].m_pfnMayScore(everyGate))
            continue;
        GATES[g].m_pfnScore(everyGate);
        if (everyGate.m_Action != TDefenceAction::SCORE) {
            everyGate.m_cNextGroup = static_cast<uint8_t>(g + 1);
            break;
        }
    }
    if (everyGate.m_Action == TDefenceAction::SCORE)
        everyGate.m_cNextGroup = static_cast<uint8_t>(GATE_COUNT);
    SCOPED_TRACE("plies " + std::to_string(config.m_shPlies) + ", reply " + std::to_string(reply.m_cFrom) + "-" +
                 std::to_string(reply.m_cTo));
    EXPECT_EQ(shortWay.m_nMainScore, everyGate.m_nMainScore);
    EXPECT_EQ(shortWay.m_nFineScore, everyGate.m_nFineScore);
    EXPECT_EQ(shortWay.m_nCapturedWeight, everyGate.m_nCapturedWeight);
    EXPECT_EQ(shortWay.m_bCentreAccess, everyGate.m_bCentreAccess);
    EXPECT_EQ(shortWay.m_nEdgeDelta, everyGate.m_nEdgeDelta);
    EXPECT_EQ(shortWay.m_nBlockedSum, everyGate.m_nBlockedSum);
    EXPECT_EQ(shortWay.m_Action, everyGate.m_Action);
    EXPECT_EQ(shortWay.m_nSettleCode, everyGate.m_nSettleCode);
    EXPECT_EQ(shortWay.m_cNextGroup, everyGate.m_cNextGroup);
    EXPECT_EQ(std::memcmp(shortFrame.data(), copy.get(), sizeof(TFilterDefencesFrame)), 0);
}

} // namespace

// The runner's short way for plain king steps gives what asking every gate in order gives.
TEST(ScoringGates, PlainKingStepsScoreAsEveryGateAsked)
{
    // Bare kings against White's men, a pawn below a king on the first rank, black line figures
    // beside a lone White queen.
    const std::vector<const char*> bare = {
        "Kc3 Qd4 ka8", "Kf6 Rh1 Bc4 kh8", "Kd6 Pe6 Nf5 ke8", "Kh6 Rc5 kb1 pb2", "Kg3 Qd4 kc6 rb7", "Ke4 Qa1 Nb3 kc2",
    };
    size_t plain = 0, other = 0;
    ForEachConfiguredNode(40, 6203u, bare, [&](const TConfig& config, TChessboard& node, TFilterDefencesFrame& frame) {
        for (const TMove& reply : BlackPseudoReplies(node)) {
            TChessboard* after = MakeReplyOnNextSlot(node, reply);
            if (!after)
                continue;
            for (bool bVerify : {false, true}) {
                TDefenceScoring s;
                BeginDefenceScoring(s, node, *after, frame, reply, bVerify, config.m_bBasic);
                if (!IsPlainKingReply(s)) {
                    ++other;
                    continue;
                }
                ++plain;
                ExpectRunnerAsEveryGateAsked(node, *after, frame, reply, bVerify, config);
            }
        }
    });
    EXPECT_GT(plain, 200u);
    EXPECT_GT(other, 200u);
}

// The piece and pawn copies for passes whose blocked-figure, centre-access and flagged
// pawn-capture gates are all closed give what asking every gate gives; the watching figure of
// the main diagonal, planned anew, opens a pass.
TEST(ScoringGates, RareGatesClosedScoreAsEveryGateAsked)
{
    // Running black pawns, whose capture flags open the pawn group for every reply.
    const std::vector<const char*> pawns = {"Kh1 Rd1 Bb1 kh8 pc3 nf6", "Ka1 Qh4 kd8 pe3 pf4 bc6"};
    size_t closed = 0, open = 0;
    ForEachConfiguredNode(30, 7411u, pawns, [&](const TConfig& config, TChessboard& node, TFilterDefencesFrame& frame) {
        for (int f = 0; f < 64 && config.m_bWatchBlackPiece; ++f)
            if ((node.m_cFields[f] & FIGURE_BLACK) && IsOfficerType(node.m_cFields[f])) {
                frame.m_cMainDiagonalFigure = static_cast<uint8_t>(f);
                PlanScoringGates(node, frame);
                break;
            }
        for (const TMove& reply : BlackPseudoReplies(node)) {
            TChessboard* after = MakeReplyOnNextSlot(node, reply);
            if (!after)
                continue;
            const uint8_t mover = node.m_cFields[reply.m_cFrom];
            if (mover == BLACK_KING)
                continue;
            ++(frame.m_bRareGatesClosed ? closed : open);
            for (bool bVerify : {false, true})
                ExpectRunnerAsEveryGateAsked(node, *after, frame, reply, bVerify, config);
        }
    });
    EXPECT_GT(closed, 500u);
    EXPECT_GT(open, 200u);
}

// The piece copies, one per type, call the type's figure scorer without the group's dispatch and
// answer the check and queen-attack gates from the type: for every piece reply, near the leaves
// and deeper, with a lone White queen or not, they give what asking every gate gives.
TEST(ScoringGates, PieceCopiesByTypeScoreAsEveryGateAsked)
{
    // Every piece type of Black's beside a lone White queen, and beside two; knights with no
    // black line figure beside a lone queen.
    const std::vector<const char*> pieces = {"Kh1 Qd4 ka6 rc5 nd6 bc8 qg8 pb6", "Ka1 Qe4 Qh5 kg6 bf5 nc7 re8 qb8",
                                             "Kc1 Qd1 Rh4 kf8 nb2 rd8 bc8 qh8 pg6", "Kb2 Qg8 kb6 nc1", "Kh1 Qd4 ke6 nb3 nf6 pc5"};
    constexpr uint8_t TYPES[] = {FIGURE_BISHOP, FIGURE_KNIGHT, FIGURE_ROOK, FIGURE_QUEEN};
    size_t seen[4][2] = {}, queenGate[4] = {};
    ForEachConfiguredNode(30, 5581u, pieces, [&](const TConfig& config, TChessboard& node, TFilterDefencesFrame& frame) {
        for (const TMove& reply : BlackPseudoReplies(node)) {
            const uint8_t mover = node.m_cFields[reply.m_cFrom];
            if (!IsOfficerType(mover))
                continue;
            TChessboard* after = MakeReplyOnNextSlot(node, reply);
            if (!after)
                continue;
            const size_t type = static_cast<size_t>(std::find(std::begin(TYPES), std::end(TYPES), mover & FIGURE_TYPE_MASK) - TYPES);
            ASSERT_LT(type, 4u);
            ++seen[type][frame.m_bShallow ? 1 : 0];
            TDefenceScoring s;
            BeginDefenceScoring(s, node, *after, frame, reply, true, config.m_bBasic);
            queenGate[type] += MayScoreQueenAttackReplies(s);
            for (bool bVerify : {false, true})
                ExpectRunnerAsEveryGateAsked(node, *after, frame, reply, bVerify, config);
        }
    });
    for (size_t type = 0; type < 4; ++type) {
        SCOPED_TRACE("type " + std::to_string(TYPES[type]));
        EXPECT_GT(seen[type][0], 200u);
        EXPECT_GT(seen[type][1], 50u);
        EXPECT_GT(queenGate[type], 20u);
    }
}

// The filter sets the scoring record's boards and frame up once per call and only the reply's
// part per reply: after the groups noted what they found on one reply, the next one starts as a
// fresh record starts, and the groups score it the same.
TEST(ScoringGates, ReusedRecordScoresAsAFreshOne)
{
    const auto expectSame = [](const TDefenceScoring& a, const TDefenceScoring& b) {
        EXPECT_EQ(a.m_pNode, b.m_pNode);
        EXPECT_EQ(a.m_pAfter, b.m_pAfter);
        EXPECT_EQ(a.m_bVerifyHeuristics, b.m_bVerifyHeuristics);
        EXPECT_EQ(a.m_bBasic, b.m_bBasic);
        EXPECT_TRUE(AreMovesEqual(a.m_Reply, b.m_Reply));
        EXPECT_EQ(a.m_cMover, b.m_cMover);
        EXPECT_EQ(a.m_cCapturedType, b.m_cCapturedType);
        EXPECT_EQ(a.m_nMainScore, b.m_nMainScore);
        EXPECT_EQ(a.m_nFineScore, b.m_nFineScore);
        EXPECT_EQ(a.m_nCapturedWeight, b.m_nCapturedWeight);
        EXPECT_EQ(a.m_bCentreAccess, b.m_bCentreAccess);
        EXPECT_EQ(a.m_nEdgeDelta, b.m_nEdgeDelta);
        EXPECT_EQ(a.m_nBlockedSum, b.m_nBlockedSum);
        EXPECT_EQ(a.m_Action, b.m_Action);
        // The settle code is read only with SETTLE: a reply may keep the last settling one's.
        if (a.m_Action == TDefenceAction::SETTLE) {
            EXPECT_EQ(a.m_nSettleCode, b.m_nSettleCode);
        }
        EXPECT_EQ(a.m_bSettleLogged, b.m_bSettleLogged);
        EXPECT_EQ(a.m_cNextGroup, b.m_cNextGroup);
    };
    size_t replies = 0, noted = 0;
    ForEachConfiguredNode(30, 8311u, {}, [&](const TConfig& config, TChessboard& node, TFilterDefencesFrame& frame) {
        auto freshFrame = std::make_unique<TFilterDefencesFrame>();
        auto reusedFrame = std::make_unique<TFilterDefencesFrame>();
        TChessboard* const slot = node.NextSlot();
        TDefenceScoring reused{};
        SetUpDefenceScoring(reused, node, *slot, *reusedFrame, true, config.m_bBasic);
        int score = 0;
        for (const TMove& reply : BlackPseudoReplies(node)) {
            TMove made = reply;
            if (node.CopyToSlot(slot)->MakeBlackMove<false>(made) <= 0)
                continue;
            ++replies;
            score = score == 0 ? -2 : 0; // now and then the scores a doubtful probe leaves
            SCOPED_TRACE("plies " + std::to_string(config.m_shPlies) + ", reply " + std::to_string(reply.m_cFrom) + "-" +
                         std::to_string(reply.m_cTo));
            TDefenceScoring fresh;
            BeginDefenceScoring(fresh, node, *slot, *freshFrame, reply, true, config.m_bBasic);
            fresh.m_nMainScore = fresh.m_nFineScore = score;
            if (replies % 3 == 0) {
                // What a settling group leaves, notes and all: the next reply starts afresh.
                reused.m_nCapturedWeight = 5;
                reused.m_nEdgeDelta = -3;
                reused.m_nBlockedSum = 7;
                reused.m_bCentreAccess = true;
                reused.m_Action = TDefenceAction::SETTLE;
                reused.m_bSettleLogged = true;
                reused.m_cNextGroup = 6;
                reused.m_nSettleCode = -2;
            }
            BeginReplyScoring(reused, reply, score, score);
            expectSame(reused, fresh);

            std::memcpy(static_cast<void*>(freshFrame.get()), &frame, sizeof(TFilterDefencesFrame));
            std::memcpy(static_cast<void*>(reusedFrame.get()), &frame, sizeof(TFilterDefencesFrame));
            ScoreDefence(fresh);
            made = reply;
            ASSERT_GT(node.CopyToSlot(slot)->MakeBlackMove<false>(made), 0);
            ScoreNewDefence(reused); // as the filter runs a reply the first time
            expectSame(reused, fresh);
            EXPECT_EQ(std::memcmp(freshFrame.get(), reusedFrame.get(), sizeof(TFilterDefencesFrame)), 0);
            noted += reused.m_nCapturedWeight != 0 || reused.m_bCentreAccess || reused.m_nEdgeDelta != 0 ||
                     reused.m_nBlockedSum != 0 || reused.m_Action != TDefenceAction::SCORE;
        }
    });
    EXPECT_GT(replies, 1000u);
    EXPECT_GT(noted, 100u); // the next reply met notes left over
}

// The queen-attack gate trusts the black line-figure counts after a reply, promotions and
// captures included: they must match the fields, and without such a figure no reply uncovers one.
TEST(ScoringGates, BlackLineFigureCountsMatchTheBoardAfterEachReply)
{
    auto boards = MakeRandomRootBoards(60, 7131u, 20);
    for (const char* pieces : FIXED_POSITIONS)
        boards.push_back(MakeRootBoard(pieces, 20));
    boards.push_back(MakeRootBoard("Kh1 Qd4 kb8 nc6 pa7 pe2", 20));
    size_t without = 0, with = 0;
    for (const auto& board : boards) {
        if (board->m_cWhiteKingCheck != -1)
            continue;
        TFilterLine line(board->m_cFields, 20);
        ASSERT_NE(line.m_pRoot, nullptr);
        TChessboard& node = *line.m_pLast;
        for (const TMove& reply : BlackPseudoReplies(node)) {
            TChessboard* after = MakeReplyOnNextSlot(node, reply);
            if (!after)
                continue;
            bool bOnBoard = false;
            for (int f = 0; f < 64; ++f)
                bOnBoard |= (after->m_cFields[f] & FIGURE_BLACK) && (after->m_cFields[f] & (FIGURE_BISHOP | FIGURE_ROOK));
            ASSERT_EQ(HasBlackLineFigure(*after), bOnBoard) << "reply " << int(reply.m_cFrom) << "-" << int(reply.m_cTo);
            if (bOnBoard) {
                ++with;
                continue;
            }
            ++without;
            for (int target = 0; target < 64; ++target)
                if (after->m_cFields[target] & FIGURE_WHITE) {
                    EXPECT_EQ(after->TestLineFromLastMoveFromField(FileOf(target), RankOf(target)), NO_FIELD);
                }
        }
    }
    EXPECT_GT(without, 30u);
    EXPECT_GT(with, 30u);
}

// The record takes the king's side once per filter call: the king's field and the fields a king
// step from it, as the file and rank compares give them, and 0 where only king replies follow.
TEST(ScoringGates, KingSideIsTheFieldsAKingStepFromTheKing)
{
    size_t inside = 0, outside = 0;
    const std::vector<const char*> corners = {"Kh5 Pa4 ka8 nb1", "Kc3 Qd4 kh1 pg2"};
    ForEachConfiguredNode(20, 9127u, corners, [&](const TConfig& config, TChessboard& node, TFilterDefencesFrame& frame) {
        TDefenceScoring s{};
        SetUpDefenceScoring(s, node, *node.NextSlot(), frame, true, config.m_bBasic);
        EXPECT_EQ(s.m_nBlackKingSide, BlackKingSideOf(node));
        for (int to = 0; to < 64; ++to) {
            s.m_Reply.m_cTo = static_cast<uint8_t>(to);
            const bool bSide =
                std::abs(FileOf(to) - node.m_cBlackKingFile) <= 1 && std::abs(RankOf(to) - node.m_cBlackKingRank) <= 1;
            EXPECT_EQ(IsToBlackKingSide(s), bSide) << "king " << node.BlackKingField() << ", field " << to;
            ++(bSide ? inside : outside);
        }
        TDefenceScoring kingOnly{};
        SetUpDefenceScoring(kingOnly, node, *node.NextSlot(), frame, true, config.m_bBasic, true);
        EXPECT_EQ(kingOnly.m_nBlackKingSide, 0u);
    });
    EXPECT_GT(inside, 500u);
    EXPECT_GT(outside, 5000u);
}

// The pass's word of the running pawns' fronts: a figure reply onto a field scores the point
// exactly where the field in front of one of the pawns is.
TEST(ScoringGates, PawnFrontsAreTheFieldsBelowTheRunningPawns)
{
    size_t fronts = 0, others = 0;
    const std::vector<const char*> runners = {"Kh1 Ra1 ke8 pd4 pc3 nb8", "Ka1 Bh1 kh8 pb2 pg3 rf8", "Kh5 Nc4 ka8 pa2 ph3 bb7"};
    ForEachConfiguredNode(20, 4421u, runners, [&](const TConfig&, TChessboard&, TFilterDefencesFrame& frame) {
        for (int to = 0; to < 64; ++to) {
            const bool bFront = to + 8 < 64 && frame.m_BlackPawns.Contains(static_cast<uint8_t>(to + 8));
            EXPECT_EQ(((frame.m_nBlackPawnFronts >> to) & 1) != 0, bFront) << "field " << to;
            ++(bFront ? fronts : others);
        }
    });
    EXPECT_GT(fronts, 50u);
    EXPECT_GT(others, 5000u);
}

// A lone king's replies never ask the king's side: a record set up without it scores every
// reply as one set up with it.
TEST(ScoringGates, LoneKingRepliesScoreWithoutTheKingSide)
{
    const std::vector<const char*> bare = {"Kc3 Qd4 ka8", "Kf6 Rh1 Bc4 kh8", "Kd6 Pe6 Nf5 ke8", "Ke4 Qa1 Nb3 kc2", "Kg6 Pb7 kd7"};
    size_t replies = 0;
    for (const TConfig& config : CONFIGS)
        for (const char* pieces : bare) {
            const auto board = MakeRootBoard(pieces, config.m_shPlies);
            ASSERT_NE(board, nullptr);
            TFilterLine line(board->m_cFields, config.m_shPlies);
            ASSERT_NE(line.m_pRoot, nullptr);
            TChessboard& node = *line.m_pLast;
            const auto frame = StartConfiguredPass(node, config);
            for (const TMove& reply : BlackPseudoReplies(node)) {
                TChessboard* after = MakeReplyOnNextSlot(node, reply);
                if (!after)
                    continue;
                ++replies;
                auto withFrame = std::make_unique<TFilterDefencesFrame>();
                auto withoutFrame = std::make_unique<TFilterDefencesFrame>();
                std::memcpy(static_cast<void*>(withFrame.get()), frame.get(), sizeof(TFilterDefencesFrame));
                std::memcpy(static_cast<void*>(withoutFrame.get()), frame.get(), sizeof(TFilterDefencesFrame));
                TDefenceScoring with{}, without{};
                SetUpDefenceScoring(with, node, *after, *withFrame, true, config.m_bBasic);
                SetUpDefenceScoring(without, node, *after, *withoutFrame, true, config.m_bBasic, true);
                ASSERT_NE(with.m_nBlackKingSide, without.m_nBlackKingSide);
                BeginReplyScoring(with, reply, 0, 0);
                BeginReplyScoring(without, reply, 0, 0);
                SCOPED_TRACE(std::string(pieces) + ", plies " + std::to_string(config.m_shPlies));
                EXPECT_EQ(ScoreDefence(with), ScoreDefence(without));
                EXPECT_EQ(with.m_nMainScore, without.m_nMainScore);
                EXPECT_EQ(with.m_nFineScore, without.m_nFineScore);
                EXPECT_EQ(with.m_cNextGroup, without.m_cNextGroup);
                EXPECT_EQ(std::memcmp(withFrame.get(), withoutFrame.get(), sizeof(TFilterDefencesFrame)), 0);
            }
        }
    EXPECT_GT(replies, 80u);
}

// The check gate of a piece's reply reads the line-figure bits of the mover's code: a queen,
// rook, bishop or knight stands on its to-field with the type it had.
TEST(ScoringGates, PieceKeepsItsLineBitsOnItsToField)
{
    size_t pieces = 0, lines = 0;
    ForEachConfiguredNode(30, 4409u, {}, [&](const TConfig&, TChessboard& node, TFilterDefencesFrame&) {
        for (const TMove& reply : BlackPseudoReplies(node)) {
            const uint8_t mover = node.m_cFields[reply.m_cFrom];
            if (!IsOfficerType(mover))
                continue;
            TChessboard* after = MakeReplyOnNextSlot(node, reply);
            if (!after)
                continue;
            ++pieces;
            lines += (mover & (FIGURE_BISHOP | FIGURE_ROOK)) != 0;
            EXPECT_EQ(after->m_cFields[reply.m_cTo] & (FIGURE_BISHOP | FIGURE_ROOK), mover & (FIGURE_BISHOP | FIGURE_ROOK))
                << "reply " << int(reply.m_cFrom) << "-" << int(reply.m_cTo);
        }
    });
    EXPECT_GT(pieces, 2000u);
    EXPECT_GT(lines, 1000u);
}

// The queen-attack gate first reads the record's note of the node's listed queens: it answers
// as the lists' flag, the count after the reply and the line figures answer, also where a reply
// takes the queen or the lists are not valid.
TEST(ScoringGates, QueenAttackGateAsTheBoardsAnswer)
{
    const std::vector<const char*> queens = {"Kh1 Qd4 Qb5 ka6 rc5 nd6 pb7", "Ka1 Qe4 Qh5 kg6 bf5 pg7", "Kc1 Qd1 kf8 nb2 rd8"};
    size_t open = 0, closed = 0, taken = 0;
    ForEachConfiguredNode(30, 3391u, queens, [&](const TConfig& config, TChessboard& node, TFilterDefencesFrame& frame) {
        for (const bool bValid : {true, false}) {
            const uint8_t valid = node.m_bWhiteFigureListsValid;
            if (!bValid)
                node.m_bWhiteFigureListsValid = 0;
            for (const TMove& reply : BlackPseudoReplies(node)) {
                TChessboard* after = MakeReplyOnNextSlot(node, reply);
                if (!after)
                    continue;
                TDefenceScoring s;
                BeginDefenceScoring(s, node, *after, frame, reply, true, config.m_bBasic);
                const uint8_t mover = node.m_cFields[reply.m_cFrom];
                const bool bBoards = node.m_bWhiteFigureListsValid && after->m_cFigureCounts[COUNT_WHITE_QUEENS] == 1 &&
                                     ((mover & (FIGURE_KNIGHT | FIGURE_PAWN)) != 0 || HasBlackLineFigure(*after));
                EXPECT_EQ(MayScoreQueenAttackReplies(s), bBoards) << "reply " << int(reply.m_cFrom) << "-" << int(reply.m_cTo);
                ++(bBoards ? open : closed);
                taken += node.m_bWhiteFigureListsValid && node.m_cFigureCounts[COUNT_WHITE_QUEENS] == 1 &&
                         after->m_cFigureCounts[COUNT_WHITE_QUEENS] == 0;
            }
            node.m_bWhiteFigureListsValid = valid;
        }
    });
    EXPECT_GT(open, 100u);
    EXPECT_GT(closed, 1000u);
    EXPECT_GT(taken, 0u);
}

// The runner's mover copies score the leading pawn's holds without the group's call where the
// pass asks them alone (the reaches taken, no promotion threat nor edge escape to ask): for every
// reply of every mover, before the pass took the reaches and after, they give what asking every
// gate gives, and the holds alone score what the whole group scores.
TEST(ScoringGates, LeadingPawnHoldsAloneScoreAsEveryGateAsked)
{
    // Leading White pawns before black men of every type near the king, one about to promote.
    const std::vector<const char*> pawns = {"Kh1 Pe5 Pb3 kf8 nc6 bd7 re7 pg7",  "Ka1 Pd5 Rh2 kd8 qb6 ng6 pa7",
                                            "Kg1 Pc6 Nf3 kc8 rh7 bg4 pf7",      "Kh2 Pf5 Pa2 kg7 ne6 qb8 pb7",
                                            "Kb1 Pg7 Pd4 kh7 rf8 nc6 pa6",      "Kh1 Pe4 Bc1 ke7 rd8 nb6 bg6 pa7",
                                            "Kh1 Pe5 kf8 pa6 pb6 pc6 ph6 ng8",  "Ka1 Pd4 kd7 pa5 pb5 pg5 ph6 bf8"};
    size_t alone[4] = {}, other = 0, takenPasses = 0;
    ForEachConfiguredNode(30, 2917u, pawns, [&](const TConfig& config, TChessboard& node, TFilterDefencesFrame& frame) {
        // The legal replies; each is made anew on the one slot after the node.
        std::vector<TMove> legal;
        for (const TMove& reply : BlackPseudoReplies(node)) {
            TMove made = reply;
            if (node.CopyToNextSlot()->MakeBlackMove<false>(made) > 0)
                legal.push_back(reply);
        }
        auto make = [&](const TMove& reply) {
            TChessboard* after = node.CopyToNextSlot();
            TMove made = reply;
            after->MakeBlackMove<false>(made);
            return after;
        };
        for (bool bTaken : {false, true}) {
            if (bTaken) {
                if (legal.empty() || !frame.m_bLeadingPawnGate)
                    return;
                // The first reply of the pass to ask takes the reaches on the pass's frame.
                TDefenceScoring first;
                BeginDefenceScoring(first, node, *make(legal.front()), frame, legal.front(), false, config.m_bBasic);
                ScoreDefence(first);
                if (!frame.m_bLeadingWhitePawnReach)
                    return;
                ++takenPasses;
            }
            for (const TMove& reply : legal) {
                TChessboard* after = make(reply);
                // The holds alone against the whole group, on a copy of the frame.
                auto copy = std::make_unique<TFilterDefencesFrame>();
                std::memcpy(static_cast<void*>(copy.get()), &frame, sizeof(TFilterDefencesFrame));
                TDefenceScoring s;
                BeginDefenceScoring(s, node, *after, *copy, reply, false, config.m_bBasic);
                TDefenceScoring group = s;
                const uint8_t type = s.m_cMover & FIGURE_TYPE_MASK;
                if (ScoreLeadingPawnHoldsAlone(s, type)) {
                    ScoreLeadingPawnReplies(group);
                    EXPECT_EQ(s.m_nFineScore, group.m_nFineScore);
                    EXPECT_EQ(s.m_nMainScore, group.m_nMainScore);
                    ++alone[type == FIGURE_KING ? 0 : type == FIGURE_PAWN ? 1 : type == FIGURE_KNIGHT ? 2 : 3];
                } else {
                    ++other;
                }
                for (bool bVerify : {false, true})
                    ExpectRunnerAsEveryGateAsked(node, *after, frame, reply, bVerify, config);
            }
        }
    });
    // The king, the pawn, the knight (whose way to the field ahead counts) and the line pieces.
    for (size_t mover = 0; mover < 4; ++mover) {
        SCOPED_TRACE("mover " + std::to_string(mover));
        EXPECT_GT(alone[mover], 40u);
    }
    EXPECT_GT(other, 2000u);
    EXPECT_GT(takenPasses, 30u);
}

// The queen-attack step of each mover type is the chess geometry of the attack: a rook on the
// queen's file or rank, a bishop on its diagonals, a knight a knight's move off, a black pawn
// on a field that takes down onto it; a king or queen reply attacks nothing there.
TEST(ScoringGates, QueenAttackStepsAreTheAttackFields)
{
    size_t steps[4] = {};
    for (int queen = 0; queen < 64; ++queen)
        for (int to = 0; to < 64; ++to) {
            const int df = FileOf(to) - FileOf(queen), dr = RankOf(to) - RankOf(queen);
            const bool bLine = df == 0 || dr == 0;
            const bool bDiagonal = df == dr || df == -dr;
            const bool bKnight = (std::abs(df) == 1 && std::abs(dr) == 2) || (std::abs(df) == 2 && std::abs(dr) == 1);
            const bool bPawn = dr == 1 && (df == 1 || df == -1);
            SCOPED_TRACE("queen " + std::to_string(queen) + ", to " + std::to_string(to));
            EXPECT_EQ(IsQueenAttackStep<FIGURE_ROOK>(to, queen), bLine);
            EXPECT_EQ(IsQueenAttackStep<FIGURE_BISHOP>(to, queen), bDiagonal);
            EXPECT_EQ(IsQueenAttackStep<FIGURE_KNIGHT>(to, queen), bKnight);
            EXPECT_EQ(IsQueenAttackStep<FIGURE_PAWN>(to, queen), bPawn);
            EXPECT_FALSE(IsQueenAttackStep<FIGURE_QUEEN>(to, queen));
            EXPECT_FALSE(IsQueenAttackStep<FIGURE_KING>(to, queen));
            steps[0] += bLine, steps[1] += bDiagonal, steps[2] += bKnight, steps[3] += bPawn;
        }
    EXPECT_EQ(steps[0], 64u * 15u); // the queen's own field counts as on its lines
    EXPECT_EQ(steps[1], 64u + 560u);
    EXPECT_EQ(steps[2], 336u);
    EXPECT_EQ(steps[3], 2u * 7u * 7u);
    // The gates' bit tests answer as the compares, a queen field past the board included.
    for (int queen = 0; queen < 256; ++queen)
        for (int to = 0; to < 64; ++to) {
            const auto q = static_cast<uint8_t>(queen);
            ASSERT_EQ(IsQueenAttackStepOnBoard<FIGURE_ROOK>(to, q), IsQueenAttackStep<FIGURE_ROOK>(to, queen)) << queen << " " << to;
            ASSERT_EQ(IsQueenAttackStepOnBoard<FIGURE_BISHOP>(to, q), IsQueenAttackStep<FIGURE_BISHOP>(to, queen)) << queen << " " << to;
            ASSERT_EQ(IsQueenAttackStepOnBoard<FIGURE_KNIGHT>(to, q), IsQueenAttackStep<FIGURE_KNIGHT>(to, queen)) << queen << " " << to;
            ASSERT_EQ(IsQueenAttackStepOnBoard<FIGURE_PAWN>(to, q), IsQueenAttackStep<FIGURE_PAWN>(to, queen)) << queen << " " << to;
        }
}

// The mover copies close the queen-attack gate for a reply off the queen's attack fields unless
// White has little besides the queen: such a reply leaves the group nothing to score. With a
// lone White queen (and a knight beside it) and with a rook beside it, every copy gives what
// asking every gate gives, and the group moves no score of a reply the step closes.
TEST(ScoringGates, QueenAttackStepsScoreAsEveryGateAsked)
{
    const std::vector<const char*> queens = {
        "Kh1 Qd4 ka6 rc5 nd6 bc8 qg8 pb6 pe5", "Ka1 Qe4 Nb1 kg6 bf5 nc7 re8 pd5 pf3", "Kc1 Qd4 Rh4 kf8 nb2 rd8 bc8 pe5 pc5",
        "Kb1 Qc3 kh8 rd7 be6 nf5 pb4 pd4", "Kh2 Qf6 Bb1 ka8 ra7 nb6 bc7 pe7 pg7", "Kg1 Qd5 Ra1 Bh1 kh8 rc6 bb7 ne3 pc4 pe6",
        "Ka2 Qe5 Rh1 Nc1 kb8 rg6 bd6 nf8 pd4 pf4",
    };
    size_t stepClosed = 0, trapped = 0, stepOpen = 0;
    ForEachConfiguredNode(20, 9127u, queens, [&](const TConfig& config, TChessboard& node, TFilterDefencesFrame& frame) {
        for (const TMove& reply : BlackPseudoReplies(node)) {
            TChessboard* after = MakeReplyOnNextSlot(node, reply);
            if (!after)
                continue;
            TDefenceScoring s;
            BeginDefenceScoring(s, node, *after, frame, reply, true, config.m_bBasic);
            if (MayScoreQueenAttackReplies(s)) {
                const uint8_t mover = node.m_cFields[reply.m_cFrom];
                const uint8_t type = mover == BLACK_PAWN ? FIGURE_PAWN : mover & FIGURE_TYPE_MASK;
                const int queen = after->m_cWhiteQueen, to = reply.m_cTo;
                // The reduced filter scores a checking rook anywhere.
                const bool bRookCheck = config.m_bBasic && after->m_cWhiteKingCheck != -1;
                const bool bStep = type == FIGURE_ROOK     ? IsQueenAttackStep<FIGURE_ROOK>(to, queen) || bRookCheck
                                   : type == FIGURE_BISHOP ? IsQueenAttackStep<FIGURE_BISHOP>(to, queen)
                                   : type == FIGURE_KNIGHT ? IsQueenAttackStep<FIGURE_KNIGHT>(to, queen)
                                   : type == FIGURE_PAWN   ? IsQueenAttackStep<FIGURE_PAWN>(to, queen)
                                                           : false;
                if (HasLittleBesidesQueen(*after))
                    ++trapped;
                else if (bStep)
                    ++stepOpen;
                else {
                    ++stepClosed;
                    const TSnapshot before(s, node, *after);
                    ScoreQueenAttackReplies(s);
                    EXPECT_TRUE(TSnapshot(s, node, *after) == before) << "reply " << int(reply.m_cFrom) << "-" << int(reply.m_cTo);
                }
            }
            for (bool bVerify : {false, true})
                ExpectRunnerAsEveryGateAsked(node, *after, frame, reply, bVerify, config);
        }
    });
    EXPECT_GT(stepClosed, 500u) << stepClosed;
    EXPECT_GT(stepOpen, 50u) << stepOpen;
    EXPECT_GT(trapped, 200u) << trapped;
}

// The runner's approach score without the promotion group's call: for a king on the board, a
// reply onto the king's side scores what the group's pair of distance tests gives, on every pair
// of fields; a king lifted off the board is noted as such, and its replies call the group.
TEST(ScoringGates, KingSideApproachAsTheKingDistances)
{
    size_t approaches = 0, others = 0;
    const std::vector<const char*> corners = {"Kh5 Pa4 ka8 nb1", "Kc3 Qd4 kh1 pg2", "Ka1 Rd1 ke8 pe7"};
    ForEachConfiguredNode(10, 3307u, corners, [&](const TConfig& config, TChessboard& node, TFilterDefencesFrame& frame) {
        TDefenceScoring s{};
        SetUpDefenceScoring(s, node, *node.NextSlot(), frame, true, config.m_bBasic);
        ASSERT_TRUE(s.m_bBlackKingOnBoard);
        const int king = node.BlackKingField();
        for (int from = 0; from < 64; ++from)
            for (int to = 0; to < 64; ++to) {
                s.m_Reply.m_cFrom = static_cast<uint8_t>(from);
                s.m_Reply.m_cTo = static_cast<uint8_t>(to);
                if (!IsToBlackKingSide(s)) {
                    ASSERT_GT(KingDistance(to, king), 1);
                    continue;
                }
                const bool bApproach = KingDistance(to, king) <= 1 && KingDistance(from, king) >= 2;
                ASSERT_EQ(KingSideApproach(s), bApproach ? 1 : 0) << "king " << king << ", " << from << "-" << to;
                ++(bApproach ? approaches : others);
            }
        const int8_t file = node.m_cBlackKingFile;
        for (const int8_t lifted : {int8_t(-1), int8_t(8)}) {
            node.m_cBlackKingFile = lifted;
            TDefenceScoring liftedRecord{};
            SetUpDefenceScoring(liftedRecord, node, *node.NextSlot(), frame, true, config.m_bBasic);
            EXPECT_FALSE(liftedRecord.m_bBlackKingOnBoard);
        }
        node.m_cBlackKingFile = file;
    });
    EXPECT_GT(approaches, 1000u);
    EXPECT_GT(others, 1000u);
}

// The bishop copy's figure gate: behind it closed the bishop's scorer changes nothing, near the
// leaves and deeper, with the material judged, opposite bishops and the key diagonal or not; and
// the copies score every bishop reply as asking every gate does.
TEST(ScoringGates, BishopGateClosedLeavesEverythingAsItIs)
{
    // Black bishops without White knights (the corner knights' score), and beside one in a corner.
    const std::vector<const char*> bishops = {"Kh1 Rd1 Bb1 kh8 bc5 bf5 pc3", "Ka2 Qh4 Pe4 kd8 be7 pb5",
                                              "Kf1 Bd4 Na1 kg8 bc6 pa3", "Kc2 Rh6 Pd5 ka8 bb7 bg1"};
    size_t closed = 0, open = 0;
    ForEachConfiguredNode(30, 8819u, bishops, [&](const TConfig& config, TChessboard& node, TFilterDefencesFrame& frame) {
        for (const uint16_t flags : {uint16_t(0), NODE_FLAG_OPPOSITE_BISHOPS}) {
            const uint16_t kept = node.m_shNodeFlags;
            node.m_shNodeFlags |= flags;
            for (const TMove& reply : BlackPseudoReplies(node)) {
                if ((node.m_cFields[reply.m_cFrom] & FIGURE_TYPE_MASK) != FIGURE_BISHOP)
                    continue;
                TChessboard* after = MakeReplyOnNextSlot(node, reply);
                if (!after)
                    continue;
                for (bool bVerify : {false, true})
                    ExpectRunnerAsEveryGateAsked(node, *after, frame, reply, bVerify, config);
                auto copy = std::make_unique<TFilterDefencesFrame>();
                std::memcpy(static_cast<void*>(copy.get()), &frame, sizeof(TFilterDefencesFrame));
                TDefenceScoring s;
                BeginDefenceScoring(s, node, *after, *copy, reply, true, config.m_bBasic);
                if (MayScoreBishopReply(s)) {
                    ++open;
                    continue;
                }
                ++closed;
                const TSnapshot before(s, node, *after);
                ScorePieceReply<FIGURE_BISHOP>(s);
                EXPECT_TRUE(TSnapshot(s, node, *after) == before)
                    << "the bishop scored behind its closed gate, plies " << config.m_shPlies << ", reply " << int(reply.m_cFrom)
                    << "-" << int(reply.m_cTo);
            }
            node.m_shNodeFlags = kept;
        }
    });
    EXPECT_GT(closed, 100u);
    EXPECT_GT(open, 200u);
}
