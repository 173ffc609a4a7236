// The first two scoring groups of the reply filter: threats to a White king on the edge, the
// promotion candidate, escaping black pieces; then checks, skewers, attacks, pins and a vacated
// promotion field. Each case runs one group on one reply and reads the score changes.
#include "common/real_boards.h"
#include "common/search_boards.h"
#include "filter_test_util.h"
#include "board/special_heuristic_bits.h"
#include "filters/defence_scoring.h"
#include "filters/filter_defences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A reply as text, with an optional promotion letter: "e2e1n".
TMove ReplyOf(const std::string& text)
{
    TMove move = MoveOf(text);
    if (text.size() > 4) {
        switch (text[4]) {
        case 'q': move.m_cPromotion = FIGURE_QUEEN; break;
        case 'r': move.m_cPromotion = FIGURE_ROOK; break;
        case 'b': move.m_cPromotion = FIGURE_BISHOP; break;
        case 'n': move.m_cPromotion = FIGURE_KNIGHT; break;
        default: break;
        }
    }
    return move;
}

struct TCase {
    const char* m_sPieces;
    uint16_t m_shRootPlies; // White to move at the root; the node has one ply less
    const char* m_sWhiteMove;
    const char* m_sReply;
    uint16_t m_shNodeFlags; // added to the node's flags before the set-up
    bool m_bRetry;
    uint32_t m_nHeuristics; // added to the node's special heuristics
    int m_nMain;
    int m_nFine;
    const char* m_sWhy;
};

// Like RunScoringGroup, with node flags, heuristics and the retry pass set first.
std::unique_ptr<TGroupRun> RunCase(const TCase& c, void (*group)(TDefenceScoring&))
{
    TFilterLine line(c.m_sPieces, c.m_shRootPlies);
    EXPECT_TRUE(line.Play(c.m_sWhiteMove));
    auto run = std::make_unique<TGroupRun>();
    TChessboard& node = *line.m_pLast;
    node.m_shNodeFlags |= c.m_shNodeFlags;
    node.m_nSpecialHeuristics |= c.m_nHeuristics;
    SetUpFilterDefences(node, run->m_Frame, false);
    run->m_Frame.m_bRetry = c.m_bRetry;
    StartFilterDefencesPass(node, run->m_Frame);
    const TMove reply = ReplyOf(c.m_sReply);
    TChessboard* after = node.CopyToNextSlot();
    TMove made = reply;
    if (after->MakeBlackMove<false>(made) <= 0)
        return run;
    run->m_bMade = true;
    BeginDefenceScoring(run->m_Scoring, node, *after, run->m_Frame, reply, true, false);
    group(run->m_Scoring);
    return run;
}

void CheckTable(const TCase* begin, const TCase* end, void (*group)(TDefenceScoring&))
{
    for (const TCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(std::string(c->m_sPieces) + " " + c->m_sWhiteMove + " " + c->m_sReply + " plies " +
                     std::to_string(c->m_shRootPlies) + ": " + c->m_sWhy);
        const auto run = RunCase(*c, group);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, c->m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, c->m_nFine);
        EXPECT_EQ(run->m_Scoring.m_Action, TDefenceAction::SCORE);
    }
}

constexpr uint16_t MATERIAL = 0x100; // the node flag that opens the attack and pin scores
constexpr uint16_t JUDGED = 0x2;

// The knight on e5, attacked by the pawn, escapes to g6: only the rook attacks it there and the
// h7 pawn covers it. With a bishop in place of the rook it weighs 3 (no queen, no rook).
constexpr const char* ESCAPE_ROOK = "Kb2 Rg1 Pf3 kh8 pg7 ph7 ne5";
constexpr const char* ESCAPE_BISHOP = "Kb2 Bc2 Pf3 kh8 pg7 ph7 ne5";
// The same escape uncovers a check from f6.
constexpr const char* ESCAPE_DISCOVERS = "Kb2 Rg1 Pf3 kh8 pg7 ph7 ne5 bf6";
// The knight on b4 attacks the rook on d5; on d7 the bishop still wins it, d8 is free.
constexpr const char* ROOK_ATTACKED = "Kg3 Na2 Ba4 kh8 pg7 ph7 rd5";
// Re8-e1+ against a king on h1 walled in by its own men: only the interpositions on f1 answer.
constexpr const char* EDGE_KING = "Kh1 Pg2 Nf3 Qc4 ka8 re8";
// The c2 pawn promotes safely; the bishop attacks it, the knight on e3 covers it.
constexpr const char* CANDIDATE_COVERED = "Kh5 Be4 kh8 pg7 ph7 pc2 ne3";
// The d3 knight can block the candidate on c1; with a rook on d1 the pawn still takes it.
constexpr const char* CANDIDATE_BLOCK = "Kh5 Nh1 kh8 pg7 ph7 pc2 nd3";
constexpr const char* CANDIDATE_BLOCK_ROOK = "Kh5 Rd1 kh8 pg7 ph7 pc2 nd3";
// On h2 only g1 is looked at: the knight on a2 is no field in front of the pawn.
constexpr const char* CANDIDATE_BLOCK_H_FILE = "Kd4 Na2 kh8 pg7 ph7 ph2 nf2";
// White has only its king and a blocked pawn: no move of a figure Black cannot take. The black
// king has flights; with the knight on h1 White has a safe move.
constexpr const char* NO_SAFE_MOVE = "Kh5 Pa4 ke7 pa5 pc2";
constexpr const char* SAFE_MOVE = "Kh5 Pa4 Nh1 ke7 pa5 pc2";
// The king on d3 stands next to the candidate; the rook checks.
constexpr const char* CANDIDATE_KING_NEXT = "Kd4 kh8 pg7 ph7 re8 pc2";
constexpr const char* CANDIDATE_KING_NEXT_RANK = "Kd4 kh8 pg7 ph7 rh2 pc2";

} // namespace

TEST(KingThreatScores, Table)
{
    const TCase cases[] = {
        {ESCAPE_ROOK, 21, "f3f4", "e5g6", 0, false, 0, 0, -2, "escape to a field the rook attacks and a pawn covers"},
        {ESCAPE_BISHOP, 21, "f3f4", "e5g6", 0, false, 0, 0, -3, "no queen or rook: the knight weighs 3"},
        {ESCAPE_ROOK, 13, "f3f4", "e5g6", 0, false, 0, 0, -2, "the escape is scored in reduced mode too"},
        {ESCAPE_ROOK, 7, "f3f4", "e5g6", 0, false, 0, 0, 0, "shallow: nothing is scored"},
        {ESCAPE_ROOK, 21, "f3f4", "e5g6", 0, true, 0, 0, 0, "not on the retry pass"},
        {ESCAPE_ROOK, 21, "f3f4", "e5g6", 0, false, SH_ASSERTBLACKKINGSURROUNDED, 0, 0, "not with the surrounded king"},
        {ESCAPE_DISCOVERS, 21, "f3f4", "e5g6", 0, false, 0, 0, 0, "a discovered check is no escape"},
        {ROOK_ATTACKED, 21, "a2b4", "d5d7", 0, false, 0, 0, 0, "the bishop is cheaper than the rook: still en prise"},
        {ROOK_ATTACKED, 21, "a2b4", "d5d8", 0, false, 0, 0, -3, "the rook escapes"},
        {EDGE_KING, 21, "f3h2", "e8e1", 0, false, 0, 0, -1, "the rook closes in on the walled-in king"},
        {EDGE_KING, 13, "f3h2", "e8e1", 0, false, 0, 0, 0, "the edge threat needs the full mode"},
        {CANDIDATE_COVERED, 21, "h5g5", "e3g4", 0, false, 0, 4, 0, "the knight leaves the candidate to the bishop"},
        {CANDIDATE_COVERED, 21, "h5g5", "h8g8", 0, false, 0, 1, 0, "the candidate can be taken but stays covered"},
        {CANDIDATE_COVERED, 21, "h5g5", "c2c1q", 0, false, 0, 0, 0, "the candidate's own move"},
        {CANDIDATE_COVERED, 7, "h5g5", "e3g4", 0, false, 0, 0, 0, "shallow: no candidate"},
        {CANDIDATE_BLOCK, 21, "h5g5", "d3c1", 0, false, 0, 1, 0, "the knight blocks the candidate"},
        {CANDIDATE_BLOCK_ROOK, 21, "h5g5", "d3c1", 0, false, 0, 0, 0, "the candidate can still take on d1"},
        {CANDIDATE_BLOCK_H_FILE, 21, "d4d5", "f2h1", 0, false, 0, 1, 0, "the h-pawn is blocked; a2 is not beside it"},
        {CANDIDATE_KING_NEXT, 21, "d4d3", "e8d8", 0, false, 0, 4, 0, "in check the king takes the uncovered candidate"},
        {CANDIDATE_KING_NEXT_RANK, 21, "d4d3", "h2d2", 0, false, 0, 0, 0, "the checking rook covers the candidate"},
        // Whether the king could take is judged before the reply: h2 covers c2 along the rank.
        {CANDIDATE_KING_NEXT_RANK, 21, "d4d3", "h2h3", 0, false, 0, 0, 0, "the rook covered c2 before its check"},
        {SAFE_MOVE, 21, "h5g5", "e7d7", 0, false, 0, 0, 0, "White keeps a safe knight move"},
    };
    CheckTable(std::begin(cases), std::end(cases), ScoreKingThreatReplies);
}

// A reply after which White has no safe move is tried earlier, and the pass remembers it (the
// check-reply bonus after the loop is then left out).
TEST(KingThreatScores, NoSafeMoveMarksThePass)
{
    const TCase noSafe{NO_SAFE_MOVE, 21, "h5g5", "e7d7", 0, false, 0, -1, 0, "no safe White move"};
    const auto run = RunCase(noSafe, ScoreKingThreatReplies);
    ASSERT_TRUE(run->m_bMade);
    EXPECT_EQ(run->m_Scoring.m_nMainScore, -1);
    EXPECT_TRUE(run->m_Frame.m_bNoSafeMove);

    const TCase reduced{NO_SAFE_MOVE, 13, "h5g5", "e7d7", 0, false, 0, 0, 0, "reduced"};
    const auto quiet = RunCase(reduced, ScoreKingThreatReplies);
    ASSERT_TRUE(quiet->m_bMade);
    EXPECT_EQ(quiet->m_Scoring.m_nMainScore, 0);
    EXPECT_FALSE(quiet->m_Frame.m_bNoSafeMove);
}

// The en-prise judgement of a from-field is made once per pass and kept for the later groups.
TEST(KingThreatScores, EnPriseCacheFollowsTheFromField)
{
    TFilterLine line(ROOK_ATTACKED, 21);
    ASSERT_TRUE(line.Play("a2b4"));
    TChessboard& node = *line.m_pLast;
    TFilterDefencesFrame frame;
    SetUpFilterDefences(node, frame, false);
    StartFilterDefencesPass(node, frame);
    EXPECT_EQ(frame.m_cEnPriseFromField, NO_FIELD);
    int fine[2] = {};
    const char* replies[2] = {"d5d8", "d5d7"};
    for (int i = 0; i < 2; ++i) {
        TChessboard* after = node.CopyToNextSlot();
        TMove move = MoveOf(replies[i]);
        ASSERT_GT(after->MakeBlackMove<false>(move), 0);
        TDefenceScoring s;
        BeginDefenceScoring(s, node, *after, frame, MoveOf(replies[i]), true, false);
        ScoreKingThreatReplies(s);
        fine[i] = s.m_nFineScore;
        EXPECT_EQ(frame.m_cEnPriseFromField, Field("d5"));
        EXPECT_TRUE(frame.m_bEnPriseFrom);
    }
    EXPECT_EQ(fine[0], -3);
    EXPECT_EQ(fine[1], 0);
}

namespace {

// Qd8-d1+ against Kg1: the queen stands safe, the king escapes to h2.
constexpr const char* QUEEN_CHECK = "Kg1 Rb1 Pf2 Pg2 kh8 pg7 ph7 qd8";
// Rd8-d1+ hangs to the rook on a1.
constexpr const char* ROOK_CHECK_HANGS = "Kg1 Ra2 Pf2 Pg2 Ph2 kh8 pg7 ph7 rd8";
// e2-e1=N+ against Kg2.
constexpr const char* KNIGHT_PROMOTION = "Kh2 Na8 kh8 pg7 ph7 pe2";
// The bishop leaves a4 with check from a8 and attacks the queen on e4 from c6; the White knight
// comes to c6 (taken there) or goes to d3. A third White piece ends the score.
constexpr const char* DISCOVERED = "Ka1 Qe4 Nb4 kh8 pg7 ph7 ra8 ba4";
constexpr const char* DISCOVERED_THREE = "Ka1 Qe4 Nb4 Nh1 kh8 pg7 ph7 ra8 ba4";
// Bb2+ skewers the queen behind the king on d4; b2 is free unless the rook on b7 watches it.
constexpr const char* SKEWER = "Kc4 Qe5 kh8 pg7 ph7 ba3";
constexpr const char* SKEWER_MANY = "Kc4 Qe5 Nh1 Nh2 kh8 pg7 ph7 ba3";
constexpr const char* SKEWER_WATCHED = "Kc4 Qe5 Rb7 kh8 pg7 ph7 ba3";
// Ne5-f3+ forks the king and the rook on d2 from a field White does not attack.
constexpr const char* KNIGHT_FORK = "Kg1 Rd1 Pf2 kh8 pg7 ph7 ne5";
// Ra6-e6 pins the knight on e3; the bishop attacks e6, the black king (and the d7 pawn) cover it.
constexpr const char* PIN = "Ke1 Ne3 Bb3 kf6 ra6";
constexpr const char* PIN_COVERED = "Ke1 Ne3 Bb3 kf6 ra6 pd7";
// Black figures on the first rank in front of their own pawns.
constexpr const char* KING_ON_E1 = "Kb8 Qh7 ke1 pe2";
constexpr const char* KING_ON_E1_PAWN_D2 = "Kb8 Qh7 ke1 pe2 pd2";
constexpr const char* ROOK_ON_A1 = "Kb8 Qh7 ke5 ra1 pa2";
constexpr const char* ROOK_ON_A1_PAWN_B2 = "Kb8 Qh7 ke5 ra1 pa2 pb2";

} // namespace

TEST(CheckAndAttackScores, Table)
{
    const TCase cases[] = {
        {QUEEN_CHECK, 19, "b1b2", "d8d1", 0, false, 0, 0, -6, "a safe check"},
        {QUEEN_CHECK, 19, "b1b2", "d8d1", JUDGED, false, 0, -3, -1, "node flag 0x2: a queen check"},
        {QUEEN_CHECK, 19, "b1b2", "d8d1", 0, true, 0, -15, 0, "the retry pass puts checks far ahead"},
        {QUEEN_CHECK, 7, "b1b2", "d8d1", 0, false, 0, 0, -6, "checks are scored near the leaves too"},
        {QUEEN_CHECK, 19, "b1b2", "d8d7", 0, false, 0, 0, 0, "no check"},
        {ROOK_CHECK_HANGS, 21, "a2a1", "d8d1", 0, false, 0, 0, -2, "a hanging rook checks: 3 - 5"},
        {ROOK_CHECK_HANGS, 19, "a2a1", "d8d1", 0, false, 0, 0, -6, "19 plies: a hanging checker is not asked about"},
        {KNIGHT_PROMOTION, 21, "h2g2", "e2e1n", JUDGED, false, 0, 0, -2, "a knight promotion with check"},
        {DISCOVERED, 19, "b4d3", "a4c6", 0, false, 0, -4, -6, "the discovered check attacks the queen"},
        {DISCOVERED, 19, "b4c6", "a4c6", 0, false, 0, -4, -8, "and takes a knight on the way"},
        {DISCOVERED_THREE, 19, "b4d3", "a4c6", 0, false, 0, 0, -6, "three White pieces: no discovered-check score"},
        {SKEWER, 19, "c4d4", "a3b2", 0, false, 0, -2, -6, "the skewer wins the queen of a White side with few pieces"},
        {SKEWER, 19, "c4d4", "a3b2", MATERIAL, false, 0, -7, -6, "and the safe checker attacks it"},
        {SKEWER_MANY, 19, "c4d4", "a3b2", 0, false, 0, -1, -6, "more White pieces: the skewer counts 1"},
        {SKEWER_WATCHED, 19, "c4d4", "a3b2", MATERIAL, false, 0, 0, -6, "White takes the checker: no skewer, no attack"},
        {SKEWER, 7, "c4d4", "a3b2", MATERIAL, false, 0, 0, -6, "shallow: no skewer test, no attack score"},
        {SKEWER, 19, "c4d4", "a3b2", MATERIAL, true, 0, -15, 0, "retry: neither skewer nor attack"},
        {KNIGHT_FORK, 19, "d1d2", "e5f3", MATERIAL, false, 0, -5, -6, "a safe checking knight attacks the rook"},
        {KNIGHT_FORK, 19, "d1d2", "e5f3", 0, false, 0, 0, -6, "without the material flag"},
        {PIN, 19, "b3c4", "a6e6", MATERIAL, false, 0, 0, 0, "the pinning rook is covered only by its king"},
        {PIN_COVERED, 19, "b3c4", "a6e6", MATERIAL, false, 0, -5, 0, "a pawn covers the pinning rook"},
        {PIN_COVERED, 7, "b3c4", "a6e6", MATERIAL, false, 0, -5, 0, "the pin score holds near the leaves"},
        {PIN_COVERED, 19, "b3c4", "a6e6", 0, false, 0, 0, 0, "without the material flag"},
        {KING_ON_E1, 13, "b8a8", "e1d1", 0, false, 0, 0, -7, "the king leaves the promotion field of its pawn"},
        {KING_ON_E1_PAWN_D2, 13, "b8a8", "e1d1", 0, false, 0, 0, 0, "it steps below another pawn"},
        {ROOK_ON_A1, 13, "b8a8", "a1b1", 0, false, 0, 0, -7, "a rook leaves a1"},
        {ROOK_ON_A1_PAWN_B2, 13, "b8a8", "a1b1", 0, false, 0, 0, 0, "to the field below the b2 pawn"},
    };
    CheckTable(std::begin(cases), std::end(cases), ScoreCheckAndAttackReplies);
}

// Far from the leaves the first-rank test of the vacated file may add one more.
TEST(CheckAndAttackScores, VacatedPromotionFieldFarFromTheLeaves)
{
    const TCase c{KING_ON_E1, 21, "b8a8", "e1d1", 0, false, 0, 0, -7, "full mode"};
    const auto run = RunCase(c, ScoreCheckAndAttackReplies);
    ASSERT_TRUE(run->m_bMade);
    EXPECT_GE(run->m_Scoring.m_nFineScore, -8);
    EXPECT_LE(run->m_Scoring.m_nFineScore, -7);
}

// The reduced filter reads a blocked pawn above the first rank as a pawn: its promotion field is
// as open as a free pawn's. The full filter reads only the free pawn.
TEST(CheckAndAttackScores, ReducedFilterReadsABlockedPawnAboveTheFirstRank)
{
    struct TRow {
        const char* m_sPieces;
        bool m_bBasic;
        int m_nFine;
    };
    const TRow rows[] = {
        {"Kh8 Qh7 ke5 ra1 xa2", true, -7},
        {"Kh8 Qh7 ke5 ra1 pa2", true, -7},
        {"Kh8 Qh7 ke5 ra1 xa2 xb2", true, 0}, // to the field below another blocked pawn
        {"Kh8 Qh7 ke5 ra1 pa2 xb2", true, 0},
        {"Kh8 Qh7 ke5 ra1 xa2", false, 0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.m_sPieces) + (row.m_bBasic ? " reduced" : " full"));
        TFilterLine line(row.m_sPieces, 12);
        const auto run = RunScoringGroup(line, "a1b1", ScoreCheckAndAttackReplies, row.m_bBasic);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, 0);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, row.m_nFine);
        if (row.m_nFine != 0) {
            EXPECT_TRUE(MayScoreCheckAndAttackReplies(run->m_Scoring));
        }
    }
}

// Nd4xf3 gives a double check with the bishop it uncovers and attacks the e1 rook: the full
// and the reduced filter alike add the discovered check's scores (the pawn taken, the rook
// attacked).
TEST(CheckAndAttackScores, BothFiltersScoreTheDoubleCheckAsDiscovered)
{
    for (const bool bBasic : {false, true}) {
        SCOPED_TRACE(bBasic ? "reduced" : "full");
        TFilterLine line("Kg1 Re1 Pf3 ka8 ba7 nd4", 20);
        const auto run = RunScoringGroup(line, "d4f3", ScoreCheckAndAttackReplies, bBasic);
        ASSERT_TRUE(run->m_bMade);
        ASSERT_EQ(run->m_Scoring.m_pAfter->m_cWhiteKingCheck, 64);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, -3);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, -7);
    }
}

// A list of one knight's moves away from its king is scored again on the retry pass, where the
// knight's checks go far ahead of its other moves.
TEST(CheckAndAttackScores, RetryPassPutsTheKnightChecksFirst)
{
    TFilterLine line("Kh1 Rb2 Pa6 ka8 pa7 ne4", 21);
    ASSERT_TRUE(line.Play("b2b1"));
    std::vector<TMove> list = BlackPseudoReplies(*line.m_pLast);
    const int n = FilterDefences<false, false, false>(line.m_pLast, static_cast<int>(list.size()), list.data());
    ASSERT_EQ(n, 8);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].m_cFrom, Field("e4"));
        EXPECT_TRUE(list[i].m_cTo == Field("g3") || list[i].m_cTo == Field("f2"));
        EXPECT_LE(static_cast<int8_t>(list[i].m_cValue), -40);
    }
    EXPECT_GT(static_cast<int8_t>(list[2].m_cValue), -40);
}

// The group's short way against the whole way over every reply of real and random positions,
// with the material mark off and on: checks, pins and first-rank replies among them.
TEST(CheckAndAttackScores, ShortWayScoresAsTheWholeWay)
{
    std::vector<std::vector<uint8_t>> sets = RealFieldSets();
    for (const auto& random : MakeRandomRootBoards(200, 8087u, 20))
        if (random)
            sets.emplace_back(random->m_cFields, random->m_cFields + 64);
    size_t replies = 0, scored = 0;
    for (const auto& fields : sets) {
        TFilterLine line(fields.data(), 20);
        if (!line.m_pRoot || line.m_pRoot->m_cWhiteKingCheck != -1)
            continue;
        TChessboard& node = *line.m_pLast;
        auto frame = std::make_unique<TFilterDefencesFrame>();
        SetUpFilterDefences(node, *frame, false);
        StartFilterDefencesPass(node, *frame);
        for (const TMove& reply : BlackPseudoReplies(node))
            for (const bool bMaterial : {false, true}) {
                frame->m_bMaterial = bMaterial;
                int scores[2][2];
                bool bMade = true;
                for (int way = 0; way < 2 && bMade; ++way) {
                    TChessboard* after = node.CopyToNextSlot();
                    TMove made = reply;
                    bMade = after->MakeBlackMove<false>(made) > 0;
                    if (!bMade)
                        break;
                    TDefenceScoring s;
                    BeginDefenceScoring(s, node, *after, *frame, reply, true, false);
                    if (way == 0)
                        ScoreCheckAndAttackReplies(s);
                    else
                        ScoreCheckAndAttackRepliesInFull(s);
                    scores[way][0] = s.m_nMainScore, scores[way][1] = s.m_nFineScore;
                }
                if (!bMade)
                    continue;
                ++replies;
                SCOPED_TRACE(std::to_string(reply.m_cFrom) + "-" + std::to_string(reply.m_cTo));
                EXPECT_EQ(scores[0][0], scores[1][0]);
                EXPECT_EQ(scores[0][1], scores[1][1]);
                scored += scores[1][0] != 0 || scores[1][1] != 0;
            }
    }
    EXPECT_GT(replies, 5000u);
    EXPECT_GT(scored, 100u);
}
