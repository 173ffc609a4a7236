// The reply filter's scores of black pawn replies and of the running black pawns, and of the
// replies of black bishops, knights, rooks and queens: each case runs one group on one reply.
#include "filter_test_util.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "filters/defence_scoring.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

void ExpectScores(const TGroupCase& c, void (*group)(TDefenceScoring&), bool bSafeMode = false)
{
    SCOPED_TRACE(Describe(c));
    TFilterLine line(c.m_sPieces, c.m_shPlies, bSafeMode);
    const auto run = RunCase(line, c, group);
    ASSERT_TRUE(run->m_bMade);
    EXPECT_EQ(run->m_Scoring.m_nMainScore, c.m_nMain);
    EXPECT_EQ(run->m_Scoring.m_nFineScore, c.m_nFine);
    EXPECT_EQ(run->m_Scoring.m_Action, TDefenceAction::SCORE);
}

void NoGroup(TDefenceScoring&) {}

constexpr uint16_t FLAG_2 = NODE_FLAG_MATERIAL_JUDGED;

} // namespace

// ---- Black pawn replies ----

TEST(BlackPawnScores, PawnReplies)
{
    const TGroupCase cases[] = {
        // The path holds its own pawn: +4 against two white pieces and nothing else; nothing at
        // all against three.
        {"Kf1 Qb7 Rd1 kh8 pc5 pc3", 20, "c5c4", 0, 0, 0, 4},
        {"Kf1 Qb7 Rd1 Nh3 kh8 pc5 pc3", 20, "c5c4", 0, 0, 0, 0},
        // One step before promotion, held by the king and not attacked: -2 -6; under
        // SH_SAVEQUEEN/ROOK a guarded rook ready for the promotion field adds main -7.
        {"Kh8 Qh5 kb2 ra1 pc3", 20, "c3c2", 0, 0, 0, -8},
        {"Kh8 Qh5 kb2 ra1 pc3", 20, "c3c2", 0, SH_SAVEQUEENROOK, -7, -8},
        // Attacked by the rook and not held: only the run's -2.
        {"Kh8 Rc8 ke5 pc3", 20, "c3c2", 0, 0, 0, -2},
        // Five plies after the reply leave time for a pawn reaching rank index 1 only; three
        // plies not even for that.
        {"Ka8 kh8 pc3", 6, "c3c2", 0, 0, 0, -8},
        {"Ka8 kh8 pc4", 6, "c4c3", 0, 0, 0, 0},
        {"Ka8 kh8 pc3", 4, "c3c2", 0, 0, 0, 0},
        // Node flag 0x2: main -1, fine -1 for the double step; the pawn leaves its king (main -1,
        // the king keeps h7) and the double step outside safe mode gets fine +2.
        {"Ka1 Qa2 Ra3 Na4 kh8 pg7", 20, "g7g5", FLAG_2, 0, -2, 1},
        // Onto the long diagonal under node flag 0x200.
        {"Ka1 Qa2 Ra3 Na4 kh8 pd5", 20, "d5d4", FLAG_2 | NODE_FLAG_ZUGZWANG_QUEEN_FIELD, 0, -2, 0},
        {"Ka1 Qa2 Ra3 Na4 kh8 pd5", 20, "d5d4", FLAG_2, 0, -1, 0},
    };
    for (const TGroupCase& c : cases)
        ExpectScores(c, ScoreBlackPawnReplies);

    // In safe mode the double step gets no bonus.
    ExpectScores({"Ka1 Qa2 Ra3 Na4 kh8 pg7", 20, "g7g5", FLAG_2, 0, -2, -1}, ScoreBlackPawnReplies, true);
}

// A blocked pawn only captures: its capture one step before promotion gets none of a running
// pawn's scores, which the same capture by a plain pawn gets.
TEST(BlackPawnScores, BlockedPawnCaptureIsNoPawnRun)
{
    for (const bool bBlocked : {false, true}) {
        SCOPED_TRACE(bBlocked ? "blocked" : "plain");
        TFilterLine line("Kh8 Qh5 Nd2 kb2 pc3", 20);
        if (bBlocked)
            line.m_pLast->m_cFields[Field("c3")] |= FIGURE_BLOCKED;
        const auto run = RunScoringGroup(line, "c3d2", ScoreBlackPawnReplies);
        ASSERT_TRUE(run->m_bMade);
        if (bBlocked) {
            EXPECT_EQ(run->m_Scoring.m_nMainScore, 0);
            EXPECT_EQ(run->m_Scoring.m_nFineScore, 0);
        } else {
            EXPECT_LT(run->m_Scoring.m_nFineScore, 0);
        }
    }
}

// The reduced filter scores a blocked pawn's capture as the free pawn's, and its gate lets it in.
TEST(BlackPawnScores, ReducedFilterScoresABlockedPawnCapture)
{
    int scores[2][2] = {};
    for (const bool bBlocked : {false, true}) {
        SCOPED_TRACE(bBlocked ? "blocked" : "plain");
        TFilterLine line("Kh8 Qh5 Nd2 kb2 pc3", 20);
        if (bBlocked)
            line.m_pLast->m_cFields[Field("c3")] |= FIGURE_BLOCKED;
        const auto run = RunScoringGroup(line, "c3d2", ScoreBlackPawnReplies, true);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_TRUE(MayScoreBlackPawnReplies(run->m_Scoring));
        scores[bBlocked][0] = run->m_Scoring.m_nMainScore;
        scores[bBlocked][1] = run->m_Scoring.m_nFineScore;
    }
    EXPECT_LT(scores[0][1], 0);
    EXPECT_EQ(scores[1][0], scores[0][0]);
    EXPECT_EQ(scores[1][1], scores[0][1]);
}

// A promotion far from the leaves: the reduced filter scores it as a running pawn's step to the
// first rank, the full filter leaves it to the promotion scores.
TEST(BlackPawnScores, ReducedFilterScoresAPromotionAsARun)
{
    struct TRow {
        uint16_t m_shNodeFlags;
        bool m_bBasic;
        int m_nMain;
        int m_nFine;
    };
    const TRow rows[] = {
        {0, true, 0, -2},
        {FLAG_2, true, -1, 0},
        {0, false, 0, 0},
        {FLAG_2, false, 0, 0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.m_shNodeFlags) + (row.m_bBasic ? " reduced" : " full"));
        TFilterLine line("Ka8 Rb7 kg4 pe2", 14);
        line.m_pLast->m_shNodeFlags = row.m_shNodeFlags;
        const auto run = RunScoringGroup(line, "e2e1q", ScoreBlackPawnReplies, row.m_bBasic);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, row.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, row.m_nFine);
    }
}

// A knight takes a bishop: with White's queen on the board the bishop weighs 2, and the reduced
// filter scores the knight's way to the centre as for a quiet step; without queens and rooks it
// weighs 3, and the full filter scores the way only after a pawn capture or none.
TEST(FigureScores, ReducedFilterKnightCaptureOfALightFigure)
{
    struct TRow {
        const char* m_sPieces;
        bool m_bBasic;
        int m_nFine;
    };
    const TRow rows[] = {
        {"Kh1 Qa1 Bd4 kg8 nf5", true, -1}, // from f5 (centre distance 1) to d4 (0)
        {"Kh1 Qa1 Bd4 kg8 nf5", false, 0},
        {"Kh1 Bd4 Pa2 kg8 nf5", true, 0},
        {"Kh1 Qa1 Pd4 kg8 nf5", true, -1},
        {"Kh1 Qa1 Pd4 kg8 nf5", false, -1},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.m_sPieces) + (row.m_bBasic ? " reduced" : " full"));
        TFilterLine line(row.m_sPieces, 20);
        const auto run = RunScoringGroup(line, "f5d4", ScoreFigureReplies, row.m_bBasic);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, 0);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, row.m_nFine);
    }
}

// A blocked pawn's capture is a pawn move for the running pawns: leaving the field in front of
// the followed c4 pawn scores nothing, where a figure leaving it scores -2.
TEST(BlackPawnScores, BlockedPawnCaptureIsAPawnMoveInFront)
{
    for (const auto& [pieces, fine] : {std::pair{"Ka8 Pg4 Pb2 kh1 pc4 bc3", -2}, std::pair{"Ka8 Pg4 Pb2 kh1 pc4 xc3", 0}}) {
        SCOPED_TRACE(pieces);
        TFilterLine line(pieces, 20);
        auto run = RunScoringGroup(line, "c3b2", NoGroup);
        ASSERT_TRUE(run->m_bMade);
        // Follow the c4 pawn alone, White not taking it.
        TFilterDefencesFrame& frame = run->m_Frame;
        frame.m_BlackPawns.Clear();
        frame.m_BlackPawns.Add(Field("c4"));
        frame.m_cBlackPawnFlags[0] = 0;
        frame.m_bBlackPawnCaptureFlags = true;
        ScoreBlackPawnReplies(run->m_Scoring);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, 0);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, fine);
    }
}

// A pawn reply that answers a White king move, with three pieces a side: fine +1.
TEST(BlackPawnScores, AnswerToWhiteKingMove)
{
    for (const auto& [whiteMove, fine] : {std::pair{"a1b1", 1}, std::pair{"a3b3", 0}}) {
        SCOPED_TRACE(whiteMove);
        TFilterLine line("Ka1 Qa2 Ra3 Na4 kh8 rf8 bc8 nd8 pe7", 21);
        ASSERT_TRUE(line.Play(whiteMove));
        line.m_pLast->m_shNodeFlags = FLAG_2;
        line.m_pLast->m_nSpecialHeuristics = 0;
        const auto run = RunScoringGroup(line, "e7e6", ScoreBlackPawnReplies);
        ASSERT_TRUE(run->m_bMade);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, -1);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, fine);
    }
}

// The running pawns: a figure that steps in front of one or away from it, a figure that shuts a
// White line to one; a pawn that promotes is not followed.
TEST(BlackPawnScores, RunningPawns)
{
    struct TRunningCase {
        TGroupCase m_Case;
        const char* m_sPawn;
        uint8_t m_cFlag; // the set-up's capture flag of that pawn
    };
    const TRunningCase cases[] = {
        {{"Ka8 kh1 pc4 rh3", 20, "h3c3", 0, 0, 0, 2}, "c4", 0},
        {{"Ka8 kh1 pc4 rc3", 20, "c3h3", 0, 0, 0, -2}, "c4", 0},
        // The knight blocks the rook's line: White can no longer take the pawn safely.
        {{"Kh8 Rc8 kh1 pc4 nb8", 20, "b8c6", 0, 0, 0, -4}, "c4", 2},
        // The pawn promotes: no score of its own.
        {{"Ka8 kh1 pc2", 20, "c2c1", 0, 0, 0, 0}, "c2", 0},
    };
    for (const TRunningCase& r : cases) {
        const TGroupCase& c = r.m_Case;
        SCOPED_TRACE(Describe(c));
        TFilterLine line(c.m_sPieces, c.m_shPlies);
        // The promoting pawn's own move scores nothing either (rank index 0, not next to its king).
        auto run = RunCase(line, c, NoGroup);
        ASSERT_TRUE(run->m_bMade);
        const TFilterDefencesFrame& frame = run->m_Frame;
        ASSERT_TRUE(frame.m_bBlackPawnCaptureFlags);
        int index = -1;
        for (int i = 0; i < frame.m_BlackPawns.m_cCount; ++i)
            if (frame.m_BlackPawns.m_cFields[i] == Field(r.m_sPawn))
                index = i;
        ASSERT_GE(index, 0);
        EXPECT_EQ(frame.m_cBlackPawnFlags[index], r.m_cFlag);
        ScoreBlackPawnReplies(run->m_Scoring);
        EXPECT_EQ(run->m_Scoring.m_nMainScore, c.m_nMain);
        EXPECT_EQ(run->m_Scoring.m_nFineScore, c.m_nFine);
    }
}

// The pawn replies ask the node's king flight once per pass: every pawn reply of random nodes,
// scored in turn on one pass's frame, scores as on a fresh copy of it, and the kept answer is
// the board's.
TEST(BlackPawnScores, PassKeepsTheNodesKingFlight)
{
    size_t asked = 0, withFlight = 0;
    auto boards = MakeRandomRootBoards(400, 8093u, 20);
    // A pawn beside the king steps away; the knight takes both flights, or leaves one.
    for (const char* pieces : {"Ka1 Nf6 kh8 pg7", "Ka1 Ng5 kh8 pg7", "Kh1 Nc3 ka8 pb7 pa6", "Kh1 Nd6 ka8 pb7"})
        boards.push_back(MakeRootBoard(pieces, 20));
    for (const auto& board : boards) {
        if (!board || board->m_cWhiteKingCheck != -1)
            continue;
        TFilterLine line(board->m_cFields, 20);
        TChessboard& node = *line.m_pLast;
        auto shared = std::make_unique<TFilterDefencesFrame>();
        SetUpFilterDefences(node, *shared, false);
        StartFilterDefencesPass(node, *shared);
        auto fresh = std::make_unique<TFilterDefencesFrame>();
        const auto start = std::make_unique<TFilterDefencesFrame>(*shared);
        for (const TMove& reply : BlackPseudoReplies(node)) {
            if (node.m_cFields[reply.m_cFrom] != BLACK_PAWN)
                continue;
            TChessboard* after = MakeReplyOnNextSlot(node, reply);
            if (!after)
                continue;
            *fresh = *start;
            TDefenceScoring a, b;
            BeginDefenceScoring(a, node, *after, *shared, reply, true, false);
            BeginDefenceScoring(b, node, *after, *fresh, reply, true, false);
            ScoreBlackPawnReplies(a);
            ScoreBlackPawnReplies(b);
            EXPECT_EQ(a.m_nMainScore, b.m_nMainScore) << int(reply.m_cFrom) << "-" << int(reply.m_cTo);
            EXPECT_EQ(a.m_nFineScore, b.m_nFineScore) << int(reply.m_cFrom) << "-" << int(reply.m_cTo);
        }
        if (shared->m_cBlackKingHasFlight != 0xFF) {
            ++asked;
            const bool bFlight = node.HasBlackKingFlightFieldFrom(node.m_cBlackKingFile, node.m_cBlackKingRank);
            withFlight += bFlight;
            EXPECT_EQ(shared->m_cBlackKingHasFlight, bFlight ? 1 : 0);
        }
    }
    EXPECT_GE(asked, 4u);
    EXPECT_GT(withFlight, 0u);
    EXPECT_LT(withFlight, asked);
}

// ---- Replies of black figures ----

TEST(FigureScores, FigureReplies)
{
    const TGroupCase cases[] = {
        // A bishop onto the corner knight's field d1, and away from it.
        {"Ke8 Na1 kh6 bf3", 20, "f3d1", 0, 0, -2, 0},
        {"Ke8 Na1 kh6 bd1", 20, "d1f3", 0, 0, 2, 0},
        // A bishop left en prise: main +2, not under node flag 0x2, not near the leaves, not
        // with a discovered check the White king cannot meet by taking.
        {"Ka1 Rg3 kh8 bc6", 20, "c6f3", 0, 0, 2, 0},
        {"Ka1 Rg3 kh8 bc6", 20, "c6f3", FLAG_2, 0, 0, 0},
        {"Ka1 Rg3 kh8 bc6", 6, "c6f3", 0, 0, 0, 0},
        {"Ka1 Rd5 kh8 ba4", 20, "a4b5", 0, 0, 2, 0},
        {"Ka1 Rd5 kh8 ra8 ba4", 20, "a4b5", 0, 0, 0, 0},
        // A quiet knight toward the centre (b8 3, c6 1; d7 2), and under node flag 0x2 toward
        // its king (6 to 4 steps: -1).
        {"Ka1 kh8 nb8", 20, "b8c6", 0, 0, 0, -2},
        {"Ka1 kh8 nb8", 20, "b8d7", 0, 0, 0, -1},
        {"Ka1 kh8 nb8", 20, "b8d7", FLAG_2, 0, 0, -2},
        // Against two white pieces a knight that attacks rook and bishop: -1 each, after -2
        // for the centre.
        {"Kb1 Rd5 Bh5 kh8 ra7 ng8", 20, "g8f6", 0, 0, 0, -4},
        // A rook two White figures attack and one black figure defends: +3, +5 giving check,
        // +6 with more than 11 plies.
        {"Kh1 Re1 Bc3 ka8 ra5 pd6", 20, "a5e5", 0, 0, 3, 0},
        {"Kh5 Re1 Bc3 ka8 re7 pd6", 20, "e7e5", 0, 0, 6, 0},
        {"Kh5 Re1 Bc3 ka8 re7 pd6", 10, "e7e5", 0, 0, 5, 0},
        // A checking rook that only the White king can take: +3 +2 +1, unless the promotion
        // candidate on b2 promotes with a check the king cannot stop; then its lines count
        // (mobility 11 to 14: 0, onto the White king's rank: -1).
        {"Kh3 Ng3 Pa4 ka8 rg8 pb4", 20, "g8g3", 0, 0, 6, 0},
        {"Kh3 Ng3 Pa4 ka8 rg8 pb2", 20, "g8g3", 0, 0, 0, -1},
        // A quiet rook whose cheapest attacker is a knight, defended as often as attacked.
        {"Kh1 Nf3 ka8 ra5 pd6", 20, "a5e5", 0, 0, 0, 2},
        // A quiet rook in front of a running pawn (+1), losing four fields of mobility (+1).
        {"Ka8 kh1 pc4 rh3", 20, "h3c3", 0, 0, 0, 2},
        // The black king in front of a running pawn.
        {"Ka8 kd4 pc4", 20, "d4c3", 0, 0, 0, 1},
        // An exposed queen: main +5, fine +6 more when it gives check.
        {"Kh1 Rd1 ka8 qa5", 20, "a5d8", 0, 0, 5, 0},
        {"Kh1 Rd1 ka8 qa5", 20, "a5d5", 0, 0, 5, 6},
        // Attacked only by king and queen, one defender, away from its king: no exposure; its
        // mobility (23 to 18) gives nothing, its lines toward the White king 2 to 4 fields: -2.
        {"Kb1 Qd1 kh8 qc7 pd3", 20, "c7c2", 0, 0, 0, -2},
        // Mobility 20 to 27: main -1.
        {"Ka1 kh8 qg8", 20, "g8d5", 0, 0, -1, 0},
    };
    for (const TGroupCase& c : cases)
        ExpectScores(c, ScoreFigureReplies);
}

// The knight and rook replies take the node's White figures by kind once per pass: every such
// reply of random nodes, scored in turn on one pass's frame, scores as on a fresh copy of it
// (near the leaves too), and the kept sets are the board's.
TEST(FigureScores, PassKeepsTheNodesWhiteFigures)
{
    size_t knightSets = 0, rookSets = 0;
    auto boards = MakeRandomRootBoards(400, 4127u, 20);
    // Knights beside White's two line figures; a rook beside White's minors.
    for (const char* pieces : {"Kb1 Rd5 Bh5 kh8 ra7 ng8", "Kg1 Rc1 Bd3 kf8 nb5 ng6", "Kh1 Nf3 Bc3 ka8 ra5 pd6"})
        boards.push_back(MakeRootBoard(pieces, 20));
    for (const auto& board : boards)
        for (const uint16_t plies : {20, 6}) {
            if (!board || board->m_cWhiteKingCheck != -1)
                continue;
            TFilterLine line(board->m_cFields, plies);
            TChessboard& node = *line.m_pLast;
            auto shared = std::make_unique<TFilterDefencesFrame>();
            SetUpFilterDefences(node, *shared, false);
            StartFilterDefencesPass(node, *shared);
            auto fresh = std::make_unique<TFilterDefencesFrame>();
            const auto start = std::make_unique<TFilterDefencesFrame>(*shared);
            for (const TMove& reply : BlackPseudoReplies(node)) {
                const uint8_t type = node.m_cFields[reply.m_cFrom] & FIGURE_TYPE_MASK;
                if (type != FIGURE_KNIGHT && type != FIGURE_ROOK)
                    continue;
                TChessboard* after = MakeReplyOnNextSlot(node, reply);
                if (!after)
                    continue;
                *fresh = *start;
                TDefenceScoring a, b;
                BeginDefenceScoring(a, node, *after, *shared, reply, true, false);
                BeginDefenceScoring(b, node, *after, *fresh, reply, true, false);
                ScoreFigureReplies(a);
                ScoreFigureReplies(b);
                EXPECT_EQ(a.m_nMainScore, b.m_nMainScore) << int(reply.m_cFrom) << "-" << int(reply.m_cTo);
                EXPECT_EQ(a.m_nFineScore, b.m_nFineScore) << int(reply.m_cFrom) << "-" << int(reply.m_cTo);
            }
            uint64_t lineFigures = 0, minors = 0;
            for (int field = 0; field < 64; ++field) {
                const uint8_t code = node.m_cFields[field];
                if (code == WHITE_BISHOP || code == WHITE_ROOK || code == WHITE_QUEEN)
                    lineFigures |= 1ull << field;
                if (code == WHITE_BISHOP || code == WHITE_KNIGHT)
                    minors |= 1ull << field;
            }
            if (shared->m_bKnightLineFigures) {
                knightSets += lineFigures != 0;
                const bool bCounted = shared->m_cWhitePieces <= 2 && shared->m_cBlackPieces >= 2;
                EXPECT_EQ(shared->m_nKnightLineFigures, bCounted ? lineFigures : 0);
            }
            if (shared->m_bRookNodeSets) {
                rookSets += minors != 0;
                EXPECT_EQ(shared->m_nWhiteMinors, minors);
                uint64_t kingLines = 0;
                for (int field = 0; field < 64; ++field)
                    if (field != node.WhiteKingField() && (FileOf(field) == node.m_cWhiteKingFile || RankOf(field) == node.m_cWhiteKingRank))
                        kingLines |= 1ull << field;
                EXPECT_EQ(shared->m_nWhiteKingLines, kingLines);
            }
        }
    EXPECT_GE(knightSets, 4u);
    EXPECT_GE(rookSets, 4u);
}

// A blocked pawn's capture is a pawn's reply: no figure score, not even the one for standing in
// front of a running pawn, which the king's step onto the same field gets.
TEST(FigureScores, BlockedPawnCaptureIsNoFigureReply)
{
    TFilterLine line("Kh8 Qh5 Nd2 kb2 pc3 pd3", 20);
    line.m_pLast->m_cFields[Field("c3")] |= FIGURE_BLOCKED;
    auto run = RunScoringGroup(line, "c3d2", NoGroup);
    ASSERT_TRUE(run->m_bMade);
    run->m_Frame.m_nBlackPawnFronts |= uint64_t{1} << Field("d2"); // the running pawn on d3
    EXPECT_FALSE(MayScoreFigureReplies(run->m_Scoring));
    ScoreFigureReplies(run->m_Scoring);
    EXPECT_EQ(run->m_Scoring.m_nMainScore, 0);
    EXPECT_EQ(run->m_Scoring.m_nFineScore, 0);
}

// The corner knight found on the board, without the figure lists, scores with the blocked mark
// as without it: the bishop onto d1 shuts the a1 knight in.
TEST(FigureScores, BlockedCornerKnightOnTheBoard)
{
    int main[2] = {};
    for (const bool bBlocked : {false, true}) {
        SCOPED_TRACE(bBlocked ? "blocked" : "plain");
        TFilterLine line("Kh2 Na1 kh8 bc2", 20);
        line.m_pLast->m_bWhiteFigureListsValid = 0;
        if (bBlocked)
            line.m_pLast->m_cFields[Field("a1")] |= FIGURE_BLOCKED;
        auto run = RunScoringGroup(line, "c2d1", ScoreFigureReplies);
        ASSERT_TRUE(run->m_bMade);
        main[bBlocked] = run->m_Scoring.m_nMainScore;
    }
    EXPECT_EQ(main[1], main[0]);
}

// The blocked-figure sum of an earlier group turns the en-prise bishop's main +2 into fine +1.
TEST(FigureScores, EnPriseBishopWithBlockedFigures)
{
    TFilterLine line("Ka1 Rg3 kh8 bc6", 20);
    line.m_pLast->m_shNodeFlags = 0;
    auto run = RunScoringGroup(line, "c6f3", NoGroup);
    ASSERT_TRUE(run->m_bMade);
    run->m_Scoring.m_nBlockedSum = -1;
    ScoreFigureReplies(run->m_Scoring);
    EXPECT_EQ(run->m_Scoring.m_nMainScore, 0);
    EXPECT_EQ(run->m_Scoring.m_nFineScore, 1);
}

// A knight that stood en prise on its from-field gets no centre score.
TEST(FigureScores, EnPriseKnightHasNoCentreScore)
{
    TFilterLine line("Ka1 kh8 nb8", 20);
    line.m_pLast->m_shNodeFlags = 0;
    auto run = RunScoringGroup(line, "b8c6", NoGroup);
    ASSERT_TRUE(run->m_bMade);
    run->m_Frame.m_cEnPriseFromField = Field("b8");
    run->m_Frame.m_bEnPriseFrom = true;
    ScoreFigureReplies(run->m_Scoring);
    EXPECT_EQ(run->m_Scoring.m_nFineScore, 0);
}

// The knight's line-figure set, one code at a time on a field a jump from the new field: only
// White's bishops, rooks and queens cost the reply a point, every other byte (the bare colour
// codes among them) nothing.
TEST(FigureScores, KnightLineFiguresAreWhiteBishopsRooksQueensAlone)
{
    TFilterLine line("Ka1 kh8 nb8 ng8", 20);
    line.m_pLast->m_shNodeFlags = 0;
    auto run = RunScoringGroup(line, "b8c6", NoGroup);
    ASSERT_TRUE(run->m_bMade);
    TDefenceScoring& s = run->m_Scoring;
    uint8_t* field = &line.m_pLast->m_cFields[Field("d4")];
    ASSERT_EQ(*field, 0);
    auto fineWith = [&](uint8_t code) {
        *field = code;
        run->m_Frame.m_bKnightLineFigures = false;
        s.m_nMainScore = s.m_nFineScore = 0;
        ScoreFigureReplies(s);
        *field = 0;
        EXPECT_EQ(s.m_nMainScore, 0) << int(code);
        return s.m_nFineScore;
    };
    const int empty = fineWith(0);
    int lineFigures = 0;
    for (int code = 0; code < 256; ++code) {
        const bool bLine = code == WHITE_BISHOP || code == WHITE_ROOK || code == WHITE_QUEEN;
        EXPECT_EQ(fineWith(static_cast<uint8_t>(code)), empty - (bLine ? 1 : 0)) << code;
        lineFigures += bLine;
    }
    EXPECT_EQ(lineFigures, 3);
}
