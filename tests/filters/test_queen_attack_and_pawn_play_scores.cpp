// The reply filter's scores of replies that attack White's single queen, and of replies against
// White's pawn play and the black king's edge: each case runs one group on one reply.
#include "common/search_boards.h"
#include "filter_test_util.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "filters/attack_reach.h"
#include "filters/defence_scoring.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

void ExpectScores(const TGroupCase& c, void (*group)(TDefenceScoring&))
{
    SCOPED_TRACE(Describe(c));
    TFilterLine line(c.m_sPieces, c.m_shPlies);
    const auto run = RunCase(line, c, group);
    ASSERT_TRUE(run->m_bMade);
    EXPECT_EQ(run->m_Scoring.m_nMainScore, c.m_nMain);
    EXPECT_EQ(run->m_Scoring.m_nFineScore, c.m_nFine);
    EXPECT_EQ(run->m_Scoring.m_Action, TDefenceAction::SCORE);
}

constexpr uint16_t FLAG_2 = NODE_FLAG_MATERIAL_JUDGED;
constexpr uint16_t FLAG_8 = NODE_FLAG_BLACK_NEAR_KING;

// White's queen shut in on a1 by its own pawn and knight.
constexpr const char* SHUT_IN_QUEEN = "Ke1 Qa1 Nb1 Pa2 Pb2 kh8 nd4";

} // namespace

// ---- Attacks on the White queen ----

TEST(QueenAttackScores, AttackingReplies)
{
    const TGroupCase cases[] = {
        // A rook onto the queen's file behind a knight: no attack; its check -2, -3 against two
        // White figures.
        {"Kh6 Qd1 Nd3 ka8 rd8", 20, "d8d6", 0, 0, -3, 0},
        {"Kh6 Qd1 Nd3 Bb1 ka8 rd8", 20, "d8d6", 0, 0, -2, 0},
        // An unprotected rook on the queen's open rank counts only near the leaves.
        {"Kh1 Qd4 kg8 ra6", 20, "a6a4", 0, 0, 0, 0},
        {"Kh1 Qd4 kg8 ra6", 6, "a6a4", 0, 0, 0, -2},
        // A protected bishop on the queen's diagonal, White keeping a rook: the attack only.
        {"Kh1 Qd4 Ra1 kg6 bh8", 20, "h8f6", 0, 0, 0, -2},
        {"Kh1 Qd4 Ra1 kg6 bh8", 20, "h8f6", FLAG_2, 0, -1, 0},
        // The knight fork of king and shut-in queen: trapped -7, check -3 -1, attack fine -2
        // (main -1 under node flag 0x2).
        {SHUT_IN_QUEEN, 20, "d4c2", 0, 0, -11, -2},
        {SHUT_IN_QUEEN, 20, "d4c2", FLAG_2, 0, -12, 0},
        // From a field White attacks the fork counts nothing, its check included.
        {"Ke1 Qa1 Bd1 kh7 nd4", 20, "d4c2", 0, 0, 0, 0},
        // A pawn attacks the queen from the rank above it only.
        {"Kh1 Qd4 ka8 pe6 pf6", 20, "e6e5", 0, 0, 0, -2},
        {"Kh1 Qd4 ka8 pe6", 20, "e6e5", 0, 0, 0, 0},
        {"Kh1 Qd4 ka8 pc4 pb4", 20, "c4c3", 0, 0, 0, 0},
        // Taking the queen leaves nothing to attack.
        {"Kh1 Qd4 Rb2 ka8 rd7", 20, "d7d4", 0, 0, 0, 0},
        // A pawn stepping off the line of a guarded bishop: the trapped queen only.
        {"Ke1 Qa1 Nb1 Pa2 kh7 be5 pc3 pf6", 20, "c3c2", 0, 0, -7, 0},
        // A bishop that retreats along the queen's line is judged by both steps.
        {"Ke1 Qa1 Nb1 Pa2 kh7 bd4 pf6", 20, "d4e5", 0, 0, -14, -2},
    };
    for (const TGroupCase& c : cases)
        ExpectScores(c, ScoreQueenAttackReplies);
}

// Without valid White figure lists on the node the group does nothing.
// A blocked pawn only captures, and its capture that lands beside the queen on the rank above it
// is no pawn attack: the plain pawn's capture gets the attack score.
TEST(QueenAttackScores, BlockedPawnCaptureIsNoPawnAttack)
{
    for (const bool bBlocked : {false, true}) {
        SCOPED_TRACE(bBlocked ? "blocked" : "plain");
        TFilterLine line("Kh1 Qd4 Ne5 ka8 pf6 pd6", 20);
        if (bBlocked)
            line.m_pLast->m_cFields[Field("f6")] |= FIGURE_BLOCKED;
        const auto run = RunScoringGroup(line, "f6e5", ScoreQueenAttackReplies);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, 0);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, bBlocked ? 0 : -2);
    }
}

// The reduced filter counts a blocked pawn's capture beside the queen on the rank above it as a
// pawn attack, as the free pawn's.
TEST(QueenAttackScores, ReducedFilterCountsABlockedPawnAttack)
{
    for (const bool bBlocked : {false, true}) {
        SCOPED_TRACE(bBlocked ? "blocked" : "plain");
        TFilterLine line("Kh1 Qd4 Ne5 ka8 pf6 pd6", 20);
        if (bBlocked)
            line.m_pLast->m_cFields[Field("f6")] |= FIGURE_BLOCKED;
        const auto run = RunScoringGroup(line, "f6e5", ScoreQueenAttackReplies, true);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, 0);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, -2);
    }
}

// A checking rook off the queen's lines: the reduced filter scores the check, the full filter
// only a rook that lands on the queen's rank or file.
TEST(QueenAttackScores, ReducedFilterScoresEveryCheckingRook)
{
    struct TRow {
        const char* m_sReply;
        bool m_bBasic;
        int m_nMain;
    };
    const TRow rows[] = {
        {"e8e2", true, -3}, // the e-file check, the queen alone beside the king
        {"e8e2", false, 0},
        {"e8e3", true, -3},
        {"e8e7", true, -3},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.m_sReply) + (row.m_bBasic ? " reduced" : " full"));
        TFilterLine line("Ke1 Qa1 Pa2 Pb2 ka8 re8", 20);
        const auto run = RunScoringGroup(line, row.m_sReply, ScoreQueenAttackReplies, row.m_bBasic);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, row.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, 0);
    }
}

// The shut-in queen attacked by Nb3 (no check) keeps a resource in a 6th-rank pawn that runs
// through; the reduced filter counts such a pawn only on a file beside the black king standing
// on the 8th rank. a6-a7-a8 against the king on e8: the full filter's resource, not the reduced
// filter's (-7); b6xa7 beside the king on c8: both filters' resource.
TEST(QueenAttackScores, ReducedFilterCountsARunningPawnOnlyBesideTheKing)
{
    struct TRow {
        const char* m_sPieces;
        bool m_bBasic;
        int m_nMain;
    };
    const TRow rows[] = {
        {"Ke1 Qa1 Nb1 Pa2 Pb2 Pa6 ke8 nd4", true, -7},
        {"Ke1 Qa1 Nb1 Pa2 Pb2 Pa6 ke8 nd4", false, 0},
        {"Ke1 Qa1 Nb1 Pa2 Pb2 Pb6 kc8 nd4 pa7", true, 0},
        {"Ke1 Qa1 Nb1 Pa2 Pb2 Pb6 kc8 nd4 pa7", false, 0},
        {"Ke1 Qa1 Nb1 Pa2 Pb2 ke8 nd4", true, -7},
        {"Ke1 Qa1 Nb1 Pa2 Pb2 ke8 nd4", false, -7},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.m_sPieces) + (row.m_bBasic ? " reduced" : " full"));
        // Near the leaves the full filter too takes the knight's attack from a field White covers.
        TFilterLine line(row.m_sPieces, row.m_bBasic ? 20 : 6);
        const auto run = RunScoringGroup(line, "d4b3", ScoreQueenAttackReplies, row.m_bBasic);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, row.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, -2);
    }
}

TEST(QueenAttackScores, NeedsWhiteFigureLists)
{
    TFilterLine line("Kh1 Qd4 Ra1 kg6 bh8", 20);
    ASSERT_TRUE(line.m_pLast->m_bWhiteFigureListsValid);
    line.m_pLast->m_bWhiteFigureListsValid = 0;
    const auto run = RunScoringGroup(line, "h8f6", ScoreQueenAttackReplies);
    ASSERT_TRUE(run->m_bMade);
    EXPECT_EQ(run->m_Scoring.m_nMainScore, 0);
    EXPECT_EQ(run->m_Scoring.m_nFineScore, 0);
}

// ---- Leading pawn, stopped promotion, edge escape ----

TEST(LeadingPawnScores, LeadingWhitePawn)
{
    const TGroupCase cases[] = {
        // Taking White's last pawn: -10 on any rank, but only under node flag 0x8.
        {"Ka1 Rh2 Pd5 ke5", 20, "e5d5", FLAG_8, 0, -10, 0},
        {"Ka1 Rh2 Pd5 ke5", 20, "e5d5", 0, 0, 0, 0},
        // Taking the leading pawn on the 7th rank with other pawns left: -5, except from its
        // promotion field while White takes back.
        {"Ka1 Pc7 Pa2 kh8 rc8", 20, "c8c7", FLAG_8, 0, -5, 0},
        {"Ka1 Rc1 Pc7 Pa2 kh8 rc8", 20, "c8c7", FLAG_8, 0, 0, 0},
        {"Ka1 Rc1 Pc7 Pa2 kh8 ra8 ne6", 20, "e6c7", FLAG_8, 0, -5, 0},
        // A knight two steps nearer the field ahead of the pawn, on a free field: fine -2; on a
        // field the rook attacks nothing.
        {"Kc8 Pa4 kh8 nh1", 20, "h1f2", FLAG_8, 0, 0, -2},
        {"Kc8 Rf7 Pa4 kh8 nh1", 20, "h1f2", FLAG_8, 0, 0, 0},
        // The rook below the pawn holds the field ahead once the pawn is lifted: a quiet
        // bishop reply gets -8 on a safe field, nothing on one the knight attacks.
        {"Kh3 Pd5 kh8 rd1 bh7", 20, "h7g8", FLAG_8, 0, 0, -8},
        {"Kh3 Nf6 Pd5 kh8 rd1 bh7", 20, "h7g8", FLAG_8, 0, 0, 0},
    };
    for (const TGroupCase& c : cases)
        ExpectScores(c, ScoreLeadingPawnReplies);
}

// Where Black attacks the leading pawn's field (or the field ahead, the pawn lifted), the pass
// keeps one attacker's fields as the reach: every reply of random and built nodes scores as
// with both tests run on the board after it.
TEST(LeadingPawnScores, HoldOfOneAttackerAnswersAsTheTests)
{
    size_t replies = 0, held = 0;
    auto boards = MakeRandomRootBoards(600, 5113u, 20);
    // The pawn's field held by the king, a pawn, a knight, a bishop; the field ahead by a rook
    // behind the pawn and a queen across the board.
    for (const char* pieces : {"Ka1 Pd5 Ph2 ke6 pa7", "Ka1 Pd5 Ph2 kh8 pc6 nb8", "Ka1 Pd5 Ph2 kh8 nf6 bb7 pa7",
                               "Kh1 Pe5 Pa2 kh8 bb8 ra6 nd4", "Kh1 Pd5 Pa2 kh8 rd2 qa6 bg8", "Kh1 Pc4 Pa2 kh8 qf7 ra5 nb6"})
        boards.push_back(MakeRootBoard(pieces, 20));
    for (const auto& board : boards) {
        if (!board || board->m_cWhiteKingCheck != -1)
            continue;
        TFilterLine line(board->m_cFields, 20);
        if (!line.m_pLast)
            continue;
        TChessboard& node = *line.m_pLast;
        node.m_shNodeFlags |= NODE_FLAG_BLACK_NEAR_KING;
        auto frame = std::make_unique<TFilterDefencesFrame>();
        SetUpFilterDefences(node, *frame, false);
        StartFilterDefencesPass(node, *frame);
        const int pawn = frame->m_cLeadingWhitePawn;
        if (pawn >= 64)
            continue;
        const uint64_t occupied = OccupiedFields(node.m_cFields);
        const uint64_t reach = AttackReachOn(occupied, pawn);
        const uint64_t aheadReach = AttackReachOn(occupied & ~(uint64_t(1) << pawn), pawn + 8);
        auto full = std::make_unique<TFilterDefencesFrame>();
        for (const TMove& reply : BlackPseudoReplies(node)) {
            TChessboard* after = MakeReplyOnNextSlot(node, reply);
            if (!after)
                continue;
            SCOPED_TRACE(std::to_string(reply.m_cFrom) + "-" + std::to_string(reply.m_cTo));
            TDefenceScoring a, b;
            BeginDefenceScoring(a, node, *after, *frame, reply, true, false);
            ScoreLeadingPawnReplies(a);
            if (!frame->m_bLeadingWhitePawnReach)
                continue; // the reply took the pawn: no test asked
            // All fields as the reach: every reply runs both tests.
            *full = *frame;
            full->m_nLeadingWhitePawnReach = full->m_nLeadingWhitePawnAheadReach = ~uint64_t(0);
            full->m_nLeadingWhitePawnAsked = ~uint64_t(0);
            BeginDefenceScoring(b, node, *after, *full, reply, true, false);
            ScoreLeadingPawnReplies(b);
            EXPECT_EQ(a.m_nMainScore, b.m_nMainScore);
            EXPECT_EQ(a.m_nFineScore, b.m_nFineScore);
            const uint64_t changed = ChangedFields(node.m_cFields, after->m_cFields);
            ++replies;
            held += ((changed & reach) != 0 && (changed & frame->m_nLeadingWhitePawnReach) == 0) ||
                    ((changed & aheadReach) != 0 && (changed & frame->m_nLeadingWhitePawnAheadReach) == 0);
        }
    }
    EXPECT_GT(replies, 500u);
    EXPECT_GT(held, 100u); // the holds do decide
}

// A reply that changes no field of the pass's asked set is scored by the node's answers alone:
// it must have changed its two fields only, left the pawn standing and touched neither reach.
// Every reply of random and built nodes (castling and en passant among them) scores the same
// with every reply sent the long way.
TEST(LeadingPawnScores, AskedSetHoldsEveryReplyTheNodeCannotScore)
{
    size_t quick = 0, asked = 0, special = 0;
    std::vector<std::unique_ptr<TFilterLine>> lines;
    for (const auto& board : MakeRandomRootBoards(600, 7349u, 20))
        if (board && board->m_cWhiteKingCheck == -1)
            lines.push_back(std::make_unique<TFilterLine>(board->m_cFields, 20));
    // Castling beside the rooks; en passant after White's double step beside a black pawn.
    for (const char* pieces : {"Ka1 Pd5 Ph2 ke8 rh8 ra8 pa7", "Kh1 Pe5 Pa2 ke8 rh8 nd4 pg7"})
        lines.push_back(std::make_unique<TFilterLine>(pieces, 20));
    for (const auto& [pieces, step] : {std::pair{"Kh1 Pd2 Pe5 ke8 rh8 ra8 pe4 pg7", "d2d4"}, std::pair{"Ka1 Pf2 Pc6 kg8 pg4 pe4 nb6", "f2f4"},
                                       std::pair{"Kh1 Pb2 Pd6 ke8 rh8 pa4 pc4", "b2b4"}}) {
        auto line = std::make_unique<TFilterLine>(pieces, 21);
        if (line->Play(step))
            lines.push_back(std::move(line));
    }
    for (const auto& line : lines) {
        if (!line->m_pLast)
            continue;
        TChessboard& node = *line->m_pLast;
        node.m_shNodeFlags |= NODE_FLAG_BLACK_NEAR_KING;
        auto frame = std::make_unique<TFilterDefencesFrame>();
        SetUpFilterDefences(node, *frame, false);
        StartFilterDefencesPass(node, *frame);
        const int pawn = frame->m_cLeadingWhitePawn;
        if (pawn >= 64)
            continue;
        std::vector<TMove> replies = BlackPseudoReplies(node);
        for (const char* castling : {"e8g8", "e8c8"})
            replies.push_back(MoveOf(castling));
        auto full = std::make_unique<TFilterDefencesFrame>();
        for (const TMove& reply : replies) {
            TChessboard* after = MakeReplyOnNextSlot(node, reply);
            if (!after)
                continue;
            SCOPED_TRACE(std::to_string(reply.m_cFrom) + "-" + std::to_string(reply.m_cTo));
            TDefenceScoring a, b;
            BeginDefenceScoring(a, node, *after, *frame, reply, true, false);
            ScoreLeadingPawnReplies(a);
            ASSERT_TRUE(frame->m_bLeadingWhitePawnReach);
            const uint64_t moved = (uint64_t(1) << reply.m_cFrom) | (uint64_t(1) << reply.m_cTo);
            const uint64_t changed = ChangedFields(node.m_cFields, after->m_cFields);
            special += changed != moved;
            // Only a reply onto the pawn's field or en passant takes the pawn.
            if ((after->m_cFields[pawn] & ~FIGURE_BLOCKED) != WHITE_PAWN && reply.m_cTo != pawn) {
                EXPECT_NE(changed, moved);
            }
            if ((moved & frame->m_nLeadingWhitePawnAsked) == 0) {
                ++quick;
                EXPECT_EQ(changed, moved);
                EXPECT_EQ(after->m_cFields[pawn] & ~FIGURE_BLOCKED, WHITE_PAWN);
                EXPECT_EQ(changed & (frame->m_nLeadingWhitePawnReach | frame->m_nLeadingWhitePawnAheadReach), 0u);
            } else {
                ++asked;
            }
            *full = *frame;
            full->m_nLeadingWhitePawnAsked = ~uint64_t(0);
            BeginDefenceScoring(b, node, *after, *full, reply, true, false);
            ScoreLeadingPawnReplies(b);
            EXPECT_EQ(a.m_nMainScore, b.m_nMainScore);
            EXPECT_EQ(a.m_nFineScore, b.m_nFineScore);
        }
    }
    EXPECT_GT(quick, 500u);
    EXPECT_GT(asked, 500u);
    EXPECT_GE(special, 3u); // castling and en passant met
}

// Without White's promotion threat the leading-pawn scores read the pass's gate for the node's
// near-king flag and the leading pawn: the gate must be exactly that, also where the pawn was
// found without the flag (White has pawns only) or the flag is set without a pawn.
TEST(LeadingPawnScores, GateWithoutThreatIsTheFlagAndThePawn)
{
    size_t open = 0, pawnOnly = 0, flagOnly = 0, threats = 0;
    auto boards = MakeRandomRootBoards(300, 6217u, 20);
    for (const char* pieces : {"Ka1 Pd5 Ph2 ke6 pa7", "Kh1 Pe5 Pa2 kh8 bb8", "Kb1 Pb6 kh8 ng6", "Ka1 Rh2 kh8 pa7"})
        boards.push_back(MakeRootBoard(pieces, 20));
    for (const auto& board : boards) {
        if (!board || board->m_cWhiteKingCheck != -1)
            continue;
        for (const bool bNear : {false, true}) {
            TFilterLine line(board->m_cFields, 20);
            if (!line.m_pLast)
                continue;
            TChessboard& node = *line.m_pLast;
            if (bNear)
                node.m_shNodeFlags |= NODE_FLAG_BLACK_NEAR_KING;
            else
                node.m_shNodeFlags &= ~NODE_FLAG_BLACK_NEAR_KING;
            auto frame = std::make_unique<TFilterDefencesFrame>();
            SetUpFilterDefences(node, *frame, false);
            StartFilterDefencesPass(node, *frame);
            if (frame->m_bWhitePromotionThreat) {
                ++threats;
                continue;
            }
            const bool bPawn = frame->m_cLeadingWhitePawn < 64;
            EXPECT_EQ(frame->m_bLeadingPawnGate, bNear && bPawn)
                << "near " << bNear << ", pawn " << int(frame->m_cLeadingWhitePawn);
            open += frame->m_bLeadingPawnGate;
            pawnOnly += bPawn && !bNear;
            flagOnly += bNear && !bPawn;
        }
    }
    EXPECT_GT(open, 50u);
    EXPECT_GT(pawnOnly, 2u);
    EXPECT_GT(flagOnly, 50u);
    EXPECT_GT(threats, 0u);
}

TEST(LeadingPawnScores, StoppedPromotion)
{
    const TGroupCase cases[] = {
        // The rook covers b8: -5 with the queen kept; fine -2 from 19 plies; -7 with node flag
        // 0x2 or a single White piece; SH_SAVEQUEEN/ROOK -7 more.
        {"Kf1 Qf3 Nh3 Pb7 kh6 re4", 16, "e4e8", 0, 0, -5, 0},
        {"Kf1 Qf3 Nh3 Pb7 kh6 re4", 20, "e4e8", 0, 0, -5, -2},
        {"Kf1 Qf3 Nh3 Pb7 kh6 re4", 16, "e4e8", FLAG_2, 0, -7, 0},
        {"Kf1 Qf3 Pb7 kh6 re4", 16, "e4e8", 0, 0, -7, 0},
        {"Kf1 Qf3 Nh3 Pb7 kh6 re4", 16, "e4e8", 0, SH_SAVEQUEENROOK, -12, 0},
        // A reply that leaves the promotion free.
        {"Kf1 Qf3 Nh3 Pb7 kh6 re4", 16, "e4e5", 0, 0, 0, 0},
        // Bf8 pins e7 to its king: exd8 is illegal though c7 would retake on d8, and exf8 loses
        // the new queen to the rook. Stopped: -4 -2 (no White piece) -1 -1 (no White queen).
        {"Kd6 Pc7 Pe7 bc8 nd8 nc6 bh6 rf1 kh1", 16, "h6f8", 0, 0, -8, 0},
        // Nd8+ is answered by cxd8 or exd8: the rook retakes once and the other pawn again, so
        // the promotion is not stopped, White's check notwithstanding.
        {"Ke6 Pc7 Pe7 nb7 rd1 kh1", 16, "b7d8", 0, 0, 0, 0},
    };
    for (const TGroupCase& c : cases)
        ExpectScores(c, ScoreLeadingPawnReplies);
}

TEST(LeadingPawnScores, EdgeEscape)
{
    const TGroupCase cases[] = {
        // The king on the edge; its knight leaves the second line beside it.
        {"Ka1 kh4 ng4", 20, "g4e5", 0, SH_KEEPKINGONTHEEDGE, -1, 0},
        // The king one line inside: nothing, but under SH_KEEPKINGWITHINEXTEDGE a figure leaving
        // the third line does.
        {"Ka1 kg5 ng4", 20, "g4e5", 0, SH_KEEPKINGONTHEEDGE, 0, 0},
        {"Ka1 kg5 nf4", 20, "f4d5", 0, SH_KEEPKINGWITHINEXTEDGE, -1, 0},
        {"Ka1 kg5 nf4", 20, "f4d5", 0, 0, 0, 0},
        // A king move never scores here.
        {"Ka1 kh4 ng4", 20, "h4h5", 0, SH_KEEPKINGONTHEEDGE, 0, 0},
    };
    for (const TGroupCase& c : cases)
        ExpectScores(c, ScoreLeadingPawnReplies);
}

// The trapped-queen test's field-set answer agrees with the board's walk on random boards of a
// White king and queen (and a minor or pawn) against a king and one or two knights, and on boards
// where a black pawn or bishop sends it to the walk.
TEST(QueenAttackScores, SafeLineMoveByFieldsAsTheWalk)
{
    std::mt19937 random(9127u);
    const uint8_t whiteExtras[] = {0, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN};
    const uint8_t blackExtras[] = {0, 0, BLACK_KNIGHT, BLACK_PAWN, BLACK_BISHOP};
    int boards = 0, byFields = 0, safe = 0;
    for (int i = 0; i < 4000; ++i) {
        uint8_t fields[64] = {};
        int queen = -1;
        // Every other board shuts the queen in a corner, the black men in the box beside it.
        const bool bCorner = i % 2 != 0;
        for (const uint8_t code : {WHITE_QUEEN, WHITE_KING, BLACK_KING, BLACK_KNIGHT, whiteExtras[random() % 4], blackExtras[random() % 5]}) {
            if (code == 0)
                continue;
            const bool bBox = bCorner && code != WHITE_KING && (code & FIGURE_TYPE_MASK) != FIGURE_PAWN;
            int field;
            do
                field = code == WHITE_QUEEN && bCorner ? 0 : bBox ? static_cast<int>(random() % 4 + 8 * (random() % 4)) : static_cast<int>(random() % 64);
            while (fields[field] != 0 || ((code & FIGURE_TYPE_MASK) == FIGURE_PAWN && (RankOf(field) == 0 || RankOf(field) == 7)));
            fields[field] = code;
            if (code == WHITE_QUEEN)
                queen = field;
        }
        auto board = MakeRootBoard(fields, 20);
        if (!board)
            continue;
        ++boards;
        const uint8_t* n = board->m_cFigureCounts;
        byFields += n[COUNT_BLACK_PAWNS] + n[COUNT_BLACK_BISHOPS] == 0;
        const bool bWalk = board->HasWhiteQueenSafeLineMove(static_cast<uint8_t>(queen));
        safe += bWalk;
        EXPECT_EQ(HasWhiteQueenSafeLineMoveByFields(*board, static_cast<uint8_t>(queen)), bWalk) << i;
    }
    EXPECT_GT(boards, 1000);
    EXPECT_GT(byFields, 500);
    EXPECT_LT(safe, boards); // trapped queens were asked too
}
