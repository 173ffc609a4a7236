// The White look-ahead scores of the reply filter: the forced-mate look-ahead by the plies left,
// the pinned figures beside the White king a reply wins, and the value byte's clamp.
#include "filters/filter_defences.h"
#include "filter_test_util.h"
#include "board/special_heuristic_bits.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// ---- Pinned figures beside the White king ----

// The position after one Black move; every board has the blocked pawn pair a2/a3 so that White
// keeps mating material and no move.
TEST(WhiteKingNeighbourhood, LostPinnedFigures)
{
    struct TCase {
        const char* m_sPieces;
        const char* m_sReply;
        int m_nPlain;
        int m_nStrict;
    };
    const TCase cases[] = {
        // A rook pinned on the diagonal, attacked by the knight that has just moved.
        {"Kg1 Rf2 Pa2 ka8 pa3 bd4 ne5", "e5d3", 5, 5},
        // A knight that protects the rook; a bishop that takes the knight.
        {"Kg1 Rf2 Nd1 Pa2 ka8 pa3 bd4 ne5", "e5d3", 0, 0},
        {"Kg1 Rf2 Bf1 Pa2 ka8 pa3 bd4 ne5", "e5d3", 0, 0},
        // The pinner is the only attacker.
        {"Kg1 Rf2 Pa2 ka8 pa3 bb6", "b6d4", 0, 0},
        // No White figure beside the king.
        {"Kg1 Rb1 Pa2 ka8 pa3 bd4 ne5", "e5d3", 0, 0},
        // A pinned pawn diagonally in front of the king.
        {"Kg1 Pf2 Pa2 ka8 pa3 bd4 ne5", "e5d3", 1, 1},
        // A bishop pinned along the rank by a rook: no direct attacker runs along a diagonal.
        {"Kg1 Bf1 Pa2 ka8 pa3 ra1 nb3", "b3d2", 3, 0},
        // A rook and a bishop, both pinned and both attacked by the queen: the rook's value.
        {"Ke1 Rf2 Bd1 Pb2 ka8 pb3 ra1 bh4 qd8", "d8d4", 5, 5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.m_sPieces) + " " + c.m_sReply);
        TFilterLine line(c.m_sPieces, 20);
        ASSERT_TRUE(line.Play(c.m_sReply));
        EXPECT_EQ(line.m_pLast->AnalyseWhiteKingNeighbourhood(), c.m_nPlain);
        EXPECT_EQ(line.m_pLast->AnalyseWhiteKingNeighbourhoodStrict(), c.m_nStrict);
    }
}

// ---- Scores in the filter ----

// The values of the legal replies by their text, less what the scoring groups give each reply
// (taken with the same set-up on the same node): what is left is the end of the reply body. The
// 0/-1 copy runs no probe pass after the loop, so the values are the loop's own.
std::map<std::string, int> ValuesOf(TFilterLine& line, const std::string& texts, uint32_t heuristics, uint8_t kind)
{
    TChessboard& node = *line.m_pRoot;
    node.m_nSpecialHeuristics = heuristics;
    line.Context().m_Control.m_cFindForcedMateKind = kind;
    std::vector<TMove> list = MovesOf(texts);
    const int n = FilterDefences<false, false, false>(&node, static_cast<int>(list.size()), list.data());
    std::map<std::string, int> values;
    for (int i = 0; i < n; ++i) {
        const char text[] = {static_cast<char>('a' + FileOf(list[i].m_cFrom)), static_cast<char>('1' + RankOf(list[i].m_cFrom)),
                             static_cast<char>('a' + FileOf(list[i].m_cTo)), static_cast<char>('1' + RankOf(list[i].m_cTo)), 0};
        const auto run = RunScoringGroup(line, text, [](TDefenceScoring& s) { ScoreDefence(s); }, false, false);
        EXPECT_TRUE(run->m_bMade);
        values[text] = static_cast<int8_t>(list[i].m_cValue) - (4 * run->m_Scoring.m_nMainScore + run->m_Scoring.m_nFineScore);
    }
    return values;
}

// White's rook cannot check the black king behind its pawns, and no quiet move threatens mate:
// under the forced mate every pawn reply loses a point for the missing check, and far from the
// leaves three more when White has no candidate of the kind (a kind above 9 has none).
TEST(LookAheadScores, ForcedMateWithoutChecks)
{
    struct TCase {
        uint16_t m_shPlies;
        uint32_t m_nHeuristics;
        int m_nValue;
    };
    const TCase cases[] = {
        {14, SH_FINDFORCEDMATE, -4},
        {16, SH_FINDFORCEDMATE, -16},
        {14, 0, 0},
        {16, 0, 0},
        {12, SH_FINDFORCEDMATE, 0}, // reduced near the leaves
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_shPlies) + " plies, heuristics " + std::to_string(c.m_nHeuristics));
        TFilterLine line("Kh1 Rg1 Pg2 Ph2 Nb1 kd8 pc7 pd6 pe7", c.m_shPlies);
        const auto values = ValuesOf(line, "d8d7 d8e8 d8c8 c7c6 e7e6 d6d5", c.m_nHeuristics, 10);
        ASSERT_EQ(values.size(), 6u);
        // The king's replies have scores of their own.
        for (const char* text : {"c7c6", "e7e6", "d6d5"})
            EXPECT_EQ(values.at(text), c.m_nValue) << text;
    }
}

// A reply that lets White mate at once is tried late far from the leaves; nearer to them, or
// without the forced mate, it scores nothing.
TEST(LookAheadScores, ForcedMateWithMateInOne)
{
    for (uint16_t plies : {14, 16}) {
        for (uint32_t heuristics : {uint32_t{SH_FINDFORCEDMATE}, uint32_t{0}}) {
            SCOPED_TRACE(std::to_string(plies) + " plies, heuristics " + std::to_string(heuristics));
            TFilterLine line("Kh1 Rd1 Nb1 Pg2 Ph2 ka8 pa7 pb7 pc7", plies);
            const auto values = ValuesOf(line, "c7c6 c7c5", heuristics, 10);
            const int expected = plies > 15 && heuristics ? 24 : 0;
            EXPECT_EQ(values.at("c7c6"), expected);
            EXPECT_EQ(values.at("c7c5"), expected);
        }
    }
}

// Winning a pinned figure beside the White king is tried early in every copy that scores, by the
// strict value: 2 or more main -2, 1 main -1, 0 fine -2.
TEST(LookAheadScores, PinnedFigureBesideTheWhiteKing)
{
    struct TCase {
        const char* m_sPieces;
        const char* m_sWinning;
        const char* m_sOther;
        int m_nValue;
    };
    const TCase cases[] = {
        {"Kg1 Rf2 Pa2 ka8 pa3 bd4 ne5", "e5d3", "e5c6", -8},
        {"Kg1 Pf2 Pa2 ka8 pa3 bd4 ne5", "e5d3", "e5c6", -4},
        {"Kg1 Bf1 Pa2 ka8 pa3 ra1 nb3", "b3d2", "b3c5", -2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.m_sPieces);
        for (uint16_t plies : {14, 12}) {
            TFilterLine line(c.m_sPieces, plies);
            // A king reply keeps the list from being one figure's moves, which the filter scores
            // again on a retry pass that a single group run does not make.
            const auto values = ValuesOf(line, std::string(c.m_sWinning) + " " + c.m_sOther + " a8b8", 0, 0);
            EXPECT_EQ(values.at(c.m_sWinning), plies > 13 ? c.m_nValue : 0) << plies;
            EXPECT_EQ(values.at(c.m_sOther), 0) << plies;
        }
    }
}

// Black's only piece hangs: far from the leaves a reply that takes it to a field White does not
// reach is tried early (main less its weight, a knight's two beside White's rooks); one onto a
// field White holds, or a reply that leaves it where it hangs undefended, scores nothing. Near
// the leaves none of them does.
TEST(LookAheadScores, LoneBlackPieceLeftHanging)
{
    struct TCase {
        const char* m_sReply;
        int m_nFar;
    };
    const TCase cases[] = {
        {"e5c6", -8}, // no White figure reaches c6
        {"e5f3", 0},   // the f-rook takes it there
        {"e5f7", 0},   // and there
        {"a8b8", 0},   // the knight stays, taken by the e-rook
    };
    for (uint16_t plies : {14, 16, 12}) {
        SCOPED_TRACE(std::to_string(plies) + " plies");
        TFilterLine line("Kh1 Re1 Rf2 Pa2 ka8 pa3 ne5", plies);
        const auto values = ValuesOf(line, "e5c6 e5f3 e5f7 a8b8", 0, 0);
        ASSERT_EQ(values.size(), 4u);
        for (const TCase& c : cases)
            EXPECT_EQ(values.at(c.m_sReply), plies > 13 ? c.m_nFar : 0) << c.m_sReply;
    }
}

// The value byte is 4 x main + fine held within -128 .. 126, however large the scores.
TEST(LookAheadScores, ValueByteIsClamped)
{
    struct TCase {
        int m_nMain;
        int m_nFine;
        int m_nValue;
    };
    const TCase cases[] = {
        {40, 3, 126}, {-40, -3, -128}, {31, 2, 126}, {31, 3, 126}, {-32, 0, -128}, {-31, -4, -128},
        {-31, -3, -127}, {3, -2, 10}, {0, 0, 0}, {1 << 29, 0, 126}, {-(1 << 29), -100, -128},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(static_cast<int8_t>(ReplyValueByte(c.m_nMain, c.m_nFine)), c.m_nValue) << c.m_nMain << " " << c.m_nFine;
}

} // namespace
