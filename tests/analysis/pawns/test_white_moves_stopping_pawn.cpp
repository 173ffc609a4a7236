// White's moves that stop a black pawn about to promote, and the move judgements they rest on.
#include "board/special_heuristic_bits.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

namespace {

TMove Mv(const char* from, const char* to, uint8_t promotion = 0) { return TMove{Field(from), Field(to), promotion, 0}; }

std::string MoveName(const TMove& m)
{
    return std::string{char('a' + FileOf(m.m_cFrom)), char('1' + RankOf(m.m_cFrom)), char('a' + FileOf(m.m_cTo)),
                       char('1' + RankOf(m.m_cTo))};
}

struct TBoardBytes {
    explicit TBoardBytes(const TChessboard& board) { std::memcpy(m_cBytes, static_cast<const void*>(&board), sizeof m_cBytes); }
    bool Same(const TChessboard& board) const { return std::memcmp(m_cBytes, static_cast<const void*>(&board), sizeof m_cBytes) == 0; }
    uint8_t m_cBytes[sizeof(TChessboard)];
};

// The probe's answers as move -> mark; the list must come sorted by mark and leave the board
// as it was.
std::map<std::string, int> Answers(TChessboard& board, const char* pawn, const char* target)
{
    const TBoardBytes before(board);
    TMove list[TChessboard::MAX_EDGE_PROBE_ANSWERS];
    const uint8_t s = Field(pawn), t = Field(target);
    const int n = board.ProbeKeepKingOnTheEdge(static_cast<uint8_t>(FileOf(s)), static_cast<uint8_t>(RankOf(s)),
                                               static_cast<uint8_t>(FileOf(t)), static_cast<uint8_t>(RankOf(t)), list);
    EXPECT_TRUE(before.Same(board));
    std::map<std::string, int> answers;
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            EXPECT_LE(list[i - 1].m_cValue, list[i].m_cValue) << "not sorted at " << i;
        }
        answers[MoveName(list[i])] = list[i].m_cValue;
    }
    EXPECT_EQ(answers.size(), static_cast<size_t>(n)) << "a move listed twice";
    return answers;
}

using TAnswers = std::map<std::string, int>;

TEST(WhiteMovesStoppingPawn, AnswersAndMarks)
{
    struct TCase {
        const char* position;
        uint16_t plies;
        const char* pawn;
        const char* target;
        TAnswers expected;
    };
    const TCase cases[] = {
        // The rook takes the pawn (en prise to the knight: 1), or holds d1 from the d-file; Ra8
        // only checks (2).
        {"Kh1 Rd8 ka6 pd2 nf1", 3, "d2", "d1",
         {{"d8d2", 1}, {"d8d7", 0}, {"d8d6", 0}, {"d8d5", 0}, {"d8d4", 0}, {"d8d3", 0}, {"d8a8", 2}}},
        // The knight on b6 covers d7, d5 and the checking field a8: those answers are exposed.
        {"Kh1 Rd8 ka6 nb6 pd2 nf1", 3, "d2", "d1",
         {{"d8d2", 1}, {"d8d7", 1}, {"d8d6", 0}, {"d8d5", 1}, {"d8d4", 0}, {"d8d3", 0}, {"d8a8", 1}}},
        // Be1 pins the pawn against its taking c1; the pawn itself could take the pinner (1).
        // Bg5 holds c1 over the pawn's field, and a knight leaving c1 still covers it.
        {"Kh8 Bh4 Nc1 ka5 pd2", 3, "d2", "c1",
         {{"h4e1", 1}, {"h4g5", 0}, {"h4d8", 2}, {"c1a2", 0}, {"c1b3", 0}, {"c1d3", 0}, {"c1e2", 0}}},
        // Ra2 pins the pawn on its rank; d7 and a1 hold d1, but d1 is next to the black king and
        // nothing else covers it (1).
        {"Kh8 Ra7 ke2 pd2", 3, "d2", "d1", {{"a7a2", 0}, {"a7d7", 1}, {"a7a1", 1}, {"a7e7", 2}}},
        // Deep enough for the black king's answer: after Ra2 Ke1 White's only answers leave the
        // promotion field to the king, so the pin is no answer.
        {"Kh8 Ra7 ke2 pd2", 15, "d2", "d1", {{"a7d7", 1}, {"a7a1", 1}, {"a7e7", 2}}},
        // Castling is tried on a board: the rook on f1 then holds c1; so does the rook's rank
        // after any king step off it. Kd1 steps into the pawn's attack, Kf1 blocks the rank.
        {"Ke1 Rh1 ka5 pc2", 3, "c2", "c1", {{"e1g1", 0}, {"e1d2", 0}, {"e1e2", 0}, {"e1f2", 0}, {"h1h5", 2}}},
        // Nothing of White's reaches d1 or checks.
        {"Kh1 ka8 pd2", 3, "d2", "d1", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " plies " + std::to_string(c.plies));
        auto board = MakeRootBoard(c.position, c.plies);
        ASSERT_TRUE(board);
        EXPECT_EQ(Answers(*board, c.pawn, c.target), c.expected);
    }
}

TEST(WhiteMovesStoppingPawn, CastlingIsJudgedOnTheBoardItLeaves)
{
    // O-O-O: the king on c1 holds b1 once the pawn has gone; but on the board castling leaves,
    // the pawn on a2 still covers b1, so the promotion field stays exposed (1).
    auto board = MakeRootBoard("Ke1 Ra1 kh8 pa2", 3);
    ASSERT_TRUE(board);
    TAnswers answers = Answers(*board, "a2", "b1");
    ASSERT_EQ(answers.count("e1c1"), 1u);
    EXPECT_EQ(answers["e1c1"], 1);
}

TEST(WhiteMovesStoppingPawn, MaterialGate)
{
    // A queen beside the rook: no mark tests, so taking the guarded pawn stays 0 and only checks
    // carry 2.
    auto board = MakeRootBoard("Kh1 Qh3 Rd8 ka6 nb6 pd2 nf1 pa3 pb3", 3);
    ASSERT_TRUE(board);
    TAnswers answers = Answers(*board, "d2", "d1");
    ASSERT_EQ(answers.count("d8d2"), 1u);
    EXPECT_EQ(answers["d8d2"], 0);
    for (const auto& [move, mark] : answers)
        EXPECT_TRUE(mark == 0 || mark == 2) << move;
    // Under the edge heuristic, with a black figure and three low black pawns, the tests run;
    // a blocked pawn is one of the three.
    for (const bool bBlocked : {false, true}) {
        auto edge = MakeRootBoard("Kh1 Qh3 Rd8 ka6 nb6 pd2 nf1 pa3 pb3", 3);
        ASSERT_TRUE(edge);
        edge->m_nSpecialHeuristics |= SH_KEEPKINGONTHEEDGE;
        if (bBlocked)
            edge->m_cFields[Field("a3")] |= FIGURE_BLOCKED;
        answers = Answers(*edge, "d2", "d1");
        EXPECT_EQ(answers["d8d2"], 1) << bBlocked;
        EXPECT_EQ(answers["d8d7"], 1) << bBlocked;
    }
}

TEST(WhiteMovesStoppingPawn, WhiteInCheckAnswersByItsInCheckForm)
{
    // The rook on e8 checks. Kd2 covers c1 itself and opens the first rank for the h1 rook; Kf2
    // opens it too; Kf1 shuts it (Kd1 would step onto the pawn's capture field).
    auto board = MakeRootBoard("Ke1 Rh1 re8 ka5 pc2", 3);
    ASSERT_TRUE(board);
    const TAnswers answers = Answers(*board, "c2", "c1");
    EXPECT_EQ(answers, (TAnswers{{"e1d2", 0}, {"e1f2", 0}}));
    TMove list[TChessboard::MAX_EDGE_PROBE_ANSWERS];
    const TBoardBytes before(*board);
    EXPECT_EQ(board->ProbeKeepKingOnTheEdgeInCheck(2, 1, 2, 0, list), 2);
    EXPECT_TRUE(before.Same(*board));
    // Its mark tests share the material gate: with queen and rook only the edge heuristic and
    // three low black pawns (one blocked) open it, and then the knight's hold on c1 marks the
    // king's steps.
    for (const bool bEdge : {false, true}) {
        auto gated = MakeRootBoard("Ke1 Rh1 Qh7 re8 ka5 na2 pc2 pa3 pb3", 3);
        ASSERT_TRUE(gated);
        gated->m_cFields[Field("a3")] |= FIGURE_BLOCKED;
        if (bEdge)
            gated->m_nSpecialHeuristics |= SH_KEEPKINGONTHEEDGE;
        TAnswers marks = Answers(*gated, "c2", "c1");
        ASSERT_EQ(marks.count("e1d2"), 1u);
        ASSERT_EQ(marks.count("e1f2"), 1u);
        EXPECT_EQ(marks["e1d2"], bEdge ? 1 : 0);
        EXPECT_EQ(marks["e1f2"], bEdge ? 1 : 0);
    }
}

TEST(WhiteMovesStoppingPawn, LongListIsCappedForTheCallersBuffers)
{
    // Eight queens: 76 answers hold d1 or check.
    auto board = MakeRootBoard("Kh1 Qc3 Qb4 Qa6 Qe6 Qh3 Qh5 Qf7 Qg7 kd8 pd2", 3);
    ASSERT_TRUE(board);
    constexpr int cap = TChessboard::MAX_EDGE_PROBE_ANSWERS;
    TMove list[cap + 16];
    std::memset(list, 0xAB, sizeof list);
    const int n = board->ProbeKeepKingOnTheEdge(3, 1, 3, 0, list);
    EXPECT_EQ(n, cap);
    for (int i = cap; i < cap + 16; ++i)
        EXPECT_EQ(list[i].m_cFrom, 0xAB) << "written past the cap at " << i;
    // The head keeps the best kind, the last entry the highest mark of the whole list.
    EXPECT_EQ(list[0].m_cValue, 0);
    EXPECT_EQ(list[cap - 1].m_cValue, 2);
    // The first-rank test reads these lists into buffers of the same size.
    EXPECT_EQ(board->TestKeepKingOnTheEdgeAtFile(3, 1), 1);
}

TEST(WhiteMovesStoppingPawn, BadCoordinatesAreRefused)
{
    auto board = MakeRootBoard("Kh1 Rd8 ka6 pd2", 3);
    TMove list[TChessboard::MAX_EDGE_PROBE_ANSWERS];
    EXPECT_THROW(board->ProbeKeepKingOnTheEdge(8, 1, 3, 0, list), std::invalid_argument);
    EXPECT_THROW(board->ProbeKeepKingOnTheEdge(3, 1, 3, 9, list), std::invalid_argument);
    EXPECT_THROW(board->ClassifyWhiteMoveLegality(TMove{64, 0, 0, 0}), std::invalid_argument);
    EXPECT_THROW(board->IsWhiteMoveHanging(TMove{0, 70, 0, 0}), std::invalid_argument);
    EXPECT_THROW(board->DoesWhiteMoveControlField(Mv("d8", "d7"), 64), std::invalid_argument);
}

TEST(WhiteMovesStoppingPawn, FirstRankTestReadsTheAnswers)
{
    // The rook's answers hold d1: the first one is clean.
    EXPECT_EQ(MakeRootBoard("Kh1 Rd8 ka6 pd2", 4)->TestKeepKingOnTheEdgeAtFile(3, 1), 1);
}

TEST(WhiteMoveJudgements, Legality)
{
    struct TCase {
        const char* position;
        TMove move;
        int expected;
    };
    const TCase cases[] = {
        {"Ke1 ka8", Mv("e1", "e2"), 1},
        {"Ke1 ka8 rd8", Mv("e1", "d1"), 0},
        // The king is lifted: the rook's line runs on behind it.
        {"Ke2 ka8 ra2", Mv("e2", "f2"), 0},
        {"Ke1 Rh1 ka8", Mv("e1", "g1"), -1},
        {"Ke1 Pe5 ka8 pd5", Mv("e5", "d6"), -1},
        {"Ke1 Pe5 ka8 pd6", Mv("e5", "d6"), 1},
        {"Ke1 Bd2 ka8 bb4", Mv("d2", "e3"), 0},
        {"Ke1 Bd2 ka8 bb4", Mv("d2", "c3"), 1},
        {"Ke1 Bd2 ka8 bb4", Mv("d2", "b4"), 1},
        {"Ke1 Nd2 ka8 bb4", Mv("d2", "f3"), 0},
        {"Ke1 Nd2 ka8", Mv("d2", "f3"), 1},
        {"Ke1 ka8", Mv("d2", "f3"), 0}, // nothing white to move
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.position, 3);
        ASSERT_TRUE(board) << c.position;
        EXPECT_EQ(board->ClassifyWhiteMoveLegality(c.move), c.expected) << c.position << " " << MoveName(c.move);
    }
}

TEST(WhiteMoveJudgements, Hanging)
{
    struct TCase {
        const char* position;
        TMove move;
        bool expected;
    };
    const TCase cases[] = {
        {"Kh1 Nb1 ka8 bf6", Mv("b1", "c3"), true},
        {"Kh1 Nb1 ka8 bf6", Mv("b1", "d2"), false},
        // Next to the black king: hanging unless White covers the field.
        {"Kh1 Qb1 ka8", Mv("b1", "b7"), true},
        {"Kh1 Qb1 Nd6 ka8", Mv("b1", "b7"), false},
        // The rook's own field emptied: the black rook behind it covers e6.
        {"Kh3 Re4 ka8 re1", Mv("e4", "e6"), true},
        // A discovered check leaves Black no time to take.
        {"Ka1 Bb2 Nd4 kg7 bc6", Mv("d4", "b5"), false},
        {"Ka1 Nd4 kg7 bc6", Mv("d4", "b5"), true},
        {"Kh1 ka8 bd6", Mv("h1", "h2"), false}, // a king is never left hanging
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.position, 3);
        ASSERT_TRUE(board) << c.position;
        const TBoardBytes before(*board);
        EXPECT_EQ(board->IsWhiteMoveHanging(c.move), c.expected) << c.position << " " << MoveName(c.move);
        EXPECT_TRUE(before.Same(*board)) << c.position;
    }
}

TEST(WhiteMoveJudgements, ControlOfAField)
{
    struct TCase {
        const char* position;
        TMove move;
        const char* field;
        bool expected;
    };
    const TCase cases[] = {
        {"Kh1 Ra3 ka8", Mv("a3", "d3"), "d1", true},
        {"Kh1 Ra3 ka8 nd2", Mv("a3", "d3"), "d1", false},
        // The knight's jump opens the rook's file.
        {"Kh1 Rd8 Nd4 ka6", Mv("d4", "f5"), "d1", true},
        {"Kh1 Rd8 Nd4 ka6", Mv("d4", "f5"), "a1", false},
        // A pawn stepping along the file keeps it shut; taking off it opens it.
        {"Kh1 Rd1 Pd4 ka8", Mv("d4", "d5"), "d8", false},
        {"Kh1 Rd1 Pd4 ka8 ne5", Mv("d4", "e5"), "d8", true},
        // The promoted figure counts, by its own kind.
        {"Kh1 Pc7 ka6", Mv("c7", "c8", FIGURE_ROOK), "h8", true},
        {"Kh1 Pc7 ka6", Mv("c7", "c8", FIGURE_BISHOP), "h8", false},
        {"Kh1 Pc7 ka6", Mv("c7", "c8", FIGURE_BISHOP), "h3", true},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.position, 3);
        ASSERT_TRUE(board) << c.position;
        const TBoardBytes before(*board);
        EXPECT_EQ(board->DoesWhiteMoveControlField(c.move, Field(c.field)), c.expected)
            << c.position << " " << MoveName(c.move) << " " << c.field;
        EXPECT_TRUE(before.Same(*board)) << c.position;
    }
}

} // namespace
