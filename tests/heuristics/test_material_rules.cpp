// The closing material tests of the cut-off test: their verdicts under a heuristic, and with no
// heuristic active only the proofs, checked against the exhaustive search.
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "heuristics/cut_off_rules.h"
#include "common/real_boards.h"
#include "probe_setup.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Some set bit without a block of its own, so that only the closing tests decide.
constexpr uint32_t ANY_HEURISTIC = SH_FINDFORCEDMATE;

int8_t ClosingTests(TChessboard& node, uint32_t set)
{
    node.m_nSpecialHeuristics = set;
    TChessboard before;
    std::memcpy(static_cast<void*>(&before), &node, sizeof node);
    TCutOffTest<false> test(node, nullptr);
    const int8_t r = test.ClosingMaterialTests();
    TCutOffTest<true> logging(node, nullptr);
    EXPECT_EQ(logging.ClosingMaterialTests(), r);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0);
    return r;
}

char Letter(uint8_t code)
{
    static const char white[] = "?KPxBxxxRxxxQxxxN";
    char c = white[code & FIGURE_TYPE_MASK];
    return (code & FIGURE_BLACK) ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string FenOf(const uint8_t* fields)
{
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const uint8_t code = fields[FieldOf(file, rank)];
            if (!code) {
                ++empty;
                continue;
            }
            if (empty)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += Letter(code);
        }
        if (empty)
            fen += static_cast<char>('0' + empty);
        if (rank)
            fen += '/';
    }
    return fen + " w - - 0 1";
}

// Kings of random fields at least two apart and count() men on free random fields, the code of
// the i-th drawn by pick(i) (pawns off the first and last rank); the kings' fields, or none when
// the kings stand too close or the board is not legal with Black out of check.
struct TKingFields {
    int m_nWhite, m_nBlack;
};
template <class Count, class Pick>
std::optional<TKingFields> RandomBoard(std::mt19937& random, uint8_t (&fields)[64], Count count, Pick pick)
{
    std::memset(fields, 0, 64);
    const int wk = static_cast<int>(random() % 64), bk = static_cast<int>(random() % 64);
    if (KingDistance(wk, bk) < 2)
        return std::nullopt;
    fields[wk] = WHITE_KING;
    fields[bk] = BLACK_KING;
    const int men = count();
    for (int i = 0; i < men; ++i) {
        const uint8_t code = pick(i);
        const int f = static_cast<int>(random() % 64);
        const bool bPawn = (code & FIGURE_TYPE_MASK) == FIGURE_PAWN;
        if (!fields[f] && (!bPawn || (RankOf(f) > 0 && RankOf(f) < 7)))
            fields[f] = code;
    }
    TChessboard check(true);
    std::memcpy(check.m_cFields, fields, 64);
    if (!check.TryRecountAndValidate(true) || check.m_cBlackKingCheck != -1)
        return std::nullopt;
    return TKingFields{wk, bk};
}

} // namespace

using MaterialRules = ProbeTest;

TEST_F(MaterialRules, Verdicts)
{
    struct TCase {
        const char* m_sFen;
        uint16_t m_shPlies;
        int8_t m_cHeuristic; // with a heuristic active
        int8_t m_cNone;      // with none
    };
    const TCase cases[] = {
        // A lone rook far from a king in the centre; a black pawn beside the king spoils it.
        {"8/8/8/3k4/8/8/8/R6K w - - 0 1", 5, 2, 0},
        {"8/8/8/3kp3/8/8/8/R6K w - - 0 1", 5, 0, 0},
        // A pawn on the 2nd rank is far from promotion with three moves, near with nine.
        {"8/8/8/3k4/8/8/P7/R6K w - - 0 1", 5, 2, 0},
        {"8/8/8/3k4/8/8/P7/R6K w - - 0 1", 17, 0, 0},
        // King and knight against the bare king: no mate exists at all.
        {"8/8/8/3k4/8/8/8/N6K w - - 0 1", 5, 2, 2},
        // The same with a black pawn next to the king: an open king is only unlikely to be mated.
        {"8/8/8/3k4/3p4/8/8/N6K w - - 0 1", 5, 1, 0},
        // Two knights far away.
        {"8/8/8/3k4/8/8/8/NN5K w - - 0 1", 3, 2, 0},
        // Bishop and knight against a king in the open, four moves.
        {"8/8/8/3k4/8/8/8/BN5K w - - 0 1", 7, 1, 0},
        // Queen against queen, the black queen free and uncovered; on the king's diagonal not.
        {"1Q6/8/8/3k4/8/8/4q3/7K w - - 0 1", 5, 1, 0},
        {"1Q4q1/8/8/3k4/8/8/8/7K w - - 0 1", 5, 0, 0},
        // A queen and a rook: nothing to say.
        {"8/8/8/3k4/8/8/8/QR5K w - - 0 1", 5, 0, 0},
    };
    for (const TCase& t : cases) {
        TChessboard& b = Root(t.m_sFen, t.m_shPlies);
        EXPECT_EQ(ClosingTests(b, ANY_HEURISTIC), t.m_cHeuristic) << t.m_sFen << " " << t.m_shPlies;
        EXPECT_EQ(ClosingTests(b, 0), t.m_cNone) << t.m_sFen << " " << t.m_shPlies;
    }
}

TEST_F(MaterialRules, FrameTurnsTheAllowedTailIntoTolerated)
{
    TChessboard& b = Root("8/8/8/3k4/8/8/8/QR5K w - - 0 1", 5);
    TCutOffTest<false> test(b, nullptr);
    test.m_bTolerated = true;
    EXPECT_EQ(test.Run(), CUT_OFF_TOLERATED);
    // A proof beats the tolerance.
    TChessboard& lone = Root("8/8/8/3k4/8/8/8/N6K w - - 0 1", 5);
    TCutOffTest<false> proof(lone, nullptr);
    proof.m_bTolerated = true;
    EXPECT_EQ(proof.Run(), CUT_OFF_MATE_IMPOSSIBLE);
}

// With no ply left the frame runs neither the blocks nor the closing tests: a lone knight, whose
// line they cut or prove no mate with plies left, is let through, tolerated where the test was
// already.
TEST_F(MaterialRules, FrameWithNoPlyLeftLetsTheLineThrough)
{
    TChessboard& lone = Root("8/8/8/3k4/8/8/8/N6K w - - 0 1", 5);
    TChessboard before;
    for (const uint32_t set : {0u, ANY_HEURISTIC, SH_KEEPKINGONTHEEDGE | SH_AREKINGSNEAR | SH_ASSERTBLACKKINGSURROUNDED}) {
        lone.m_nSpecialHeuristics = set;
        lone.m_shPliesLeft = 5;
        EXPECT_NE(TCutOffTest<false>(lone, nullptr).Run(), CUT_OFF_ALLOWED) << set;
        EXPECT_EQ(TCutOffTest<false>(lone, nullptr).ClosingMaterialTests(), CUT_OFF_MATE_IMPOSSIBLE) << set;
        lone.m_shPliesLeft = 0;
        std::memcpy(static_cast<void*>(&before), &lone, sizeof lone);
        EXPECT_EQ(TCutOffTest<false>(lone, nullptr).Run(), CUT_OFF_ALLOWED) << set;
        // The closing tests' member asks the plies itself: the tests in full take only nodes
        // with plies left.
        EXPECT_EQ(TCutOffTest<false>(lone, nullptr).ClosingMaterialTests(), CUT_OFF_ALLOWED) << set;
        EXPECT_EQ(TCutOffTest<true>(lone, nullptr).ClosingMaterialTests(), CUT_OFF_ALLOWED) << set;
        EXPECT_EQ(TCutOffTest<false>(lone, nullptr).Run<false>(), CUT_OFF_ALLOWED) << set;
        EXPECT_EQ(IsMateDoubtfulByHeuristics(&lone, nullptr), CUT_OFF_ALLOWED) << set;
        TCutOffTest<true> tolerated(lone, nullptr);
        tolerated.m_bTolerated = true;
        EXPECT_EQ(tolerated.Run(), CUT_OFF_TOLERATED) << set;
        EXPECT_EQ(std::memcmp(&before, &lone, sizeof lone), 0) << set;
    }
}

// With no heuristic the tests never call a line doubtful, and an impossible mate is one the
// exhaustive search cannot find either.
TEST_F(MaterialRules, WithoutHeuristicsOnlyProofs)
{
    std::mt19937 random(3055);
    const uint8_t whiteMen[] = {WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN, WHITE_QUEEN};
    const uint8_t blackMen[] = {BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN};
    int tried = 0, impossible = 0, cutUnderHeuristic = 0;
    while (tried < 400) {
        uint8_t fields[64];
        int whites = 0;
        const auto men = [&] {
            whites = static_cast<int>(random() % 3);
            return whites + static_cast<int>(random() % 3);
        };
        const auto pick = [&](int i) { return i < whites ? whiteMen[random() % (tried % 2 ? 5 : 3)] : blackMen[random() % (tried % 3 ? 2 : 5)]; };
        if (!RandomBoard(random, fields, men, pick))
            continue;
        ++tried;
        const std::string fen = FenOf(fields);
        const uint16_t plies = tried % 2 ? 3 : 5;
        TChessboard& b = Root(fen, plies);
        const int8_t none = ClosingTests(b, 0);
        EXPECT_NE(none, CUT_OFF_DOUBTFUL) << fen;
        cutUnderHeuristic += ClosingTests(b, ANY_HEURISTIC) != CUT_OFF_ALLOWED;
        b.m_nSpecialHeuristics = 0;
        if (none == CUT_OFF_MATE_IMPOSSIBLE) {
            ++impossible;
            EXPECT_FALSE(IsMate(Root(fen, plies))) << fen;
        }
    }
    // The sample reaches both the proofs and the judgements.
    EXPECT_GT(impossible, 5);
    EXPECT_GT(cutUnderHeuristic, impossible);
}

// Two bishops against a king one field off the edge, one White move left: the judgement calls
// the line doubtful, yet the king's own men box it in and 1.Bd5 mates. Without a heuristic the
// line must go on.
TEST_F(MaterialRules, JudgementNeverCutsTheLastPass)
{
    const char* fen = "rrr5/bkb2B2/7B/1K6/8/8/8/8 w - - 0 1";
    EXPECT_EQ(ClosingTests(Root(fen, 1), ANY_HEURISTIC), CUT_OFF_DOUBTFUL);
    EXPECT_EQ(ClosingTests(Root(fen, 1), 0), CUT_OFF_ALLOWED);
    EXPECT_TRUE(IsMate(Root(fen, 1)));
}

// The answer the figure counts give first is the one the tests in full give, and that of the
// minor figures' shortcut the one of the tests without it, with the same reason logged: random
// boards of every mix of white men, and the real positions thinned out.
TEST_F(MaterialRules, CountShortcutAnswersAsTheFullTests)
{
    std::mt19937 random(5417);
    const uint8_t whiteMen[] = {WHITE_ROOK, WHITE_QUEEN, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN};
    const uint8_t blackMen[] = {BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN};
    std::vector<std::string> fens;
    // After the first 600, minor figures with pawns only (a pawn first); after 900, two bishops
    // alone.
    while (fens.size() < 1000) {
        const bool bBishops = fens.size() >= 900;
        const bool bMinors = !bBishops && fens.size() >= 600;
        uint8_t fields[64];
        int whites = 0;
        const auto men = [&] {
            whites = bBishops ? 2 : static_cast<int>(random() % 4) + bMinors;
            return whites + static_cast<int>(random() % 3);
        };
        const auto pick = [&](int i) {
            return i >= whites ? blackMen[random() % 5]
                   : bBishops  ? WHITE_BISHOP
                   : bMinors   ? whiteMen[i == 0 ? 4 : 2 + random() % 3]
                               : whiteMen[random() % 5];
        };
        if (RandomBoard(random, fields, men, pick))
            fens.push_back(FenOf(fields));
    }
    for (const auto& board : MakeRealBoards())
        if (board->m_cBlackKingCheck == -1)
            fens.push_back(FenOf(board->m_cFields));
    int cut = 0, minorsWithPawns = 0, quiet = 0;
    for (size_t i = 0; i < fens.size(); ++i)
        for (const uint32_t set : {0u, ANY_HEURISTIC}) {
            TChessboard& b = Root(fens[i], static_cast<uint16_t>(1 + 2 * (i % 5)));
            b.m_nSpecialHeuristics = set;
            TCutOffTest<true> shortcut(b, nullptr), full(b, nullptr);
            b.m_pAnalysisContext->m_Control.m_nDoubtfulReason = 0;
            const int8_t r = shortcut.ClosingMaterialTests();
            const int32_t reason = b.m_pAnalysisContext->m_Control.m_nDoubtfulReason;
            b.m_pAnalysisContext->m_Control.m_nDoubtfulReason = 0;
            EXPECT_EQ(full.ClosingMaterialTestsInFull(), r) << fens[i] << " set " << set;
            EXPECT_EQ(b.m_pAnalysisContext->m_Control.m_nDoubtfulReason, reason) << fens[i] << " set " << set;
            b.m_pAnalysisContext->m_Control.m_nDoubtfulReason = 0;
            EXPECT_EQ(full.ClosingMaterialTestsInFull<false>(), r) << fens[i] << " set " << set;
            EXPECT_EQ(b.m_pAnalysisContext->m_Control.m_nDoubtfulReason, reason) << fens[i] << " set " << set;
            // The first answer holds only where the tests in full let the line go on.
            if (AreClosingMaterialTestsQuiet(b)) {
                EXPECT_EQ(full.ClosingMaterialTestsInFull<false>(), CUT_OFF_ALLOWED) << fens[i] << " set " << set;
                ++quiet;
            }
            const uint8_t* n = b.m_cFigureCounts;
            minorsWithPawns += n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] == 0 && n[COUNT_WHITE_PAWNS] != 0 &&
                               n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] != 0;
            cut += r != CUT_OFF_ALLOWED;
        }
    // The sample reaches the decisive tests and the minor figures' shortcut too.
    EXPECT_GT(cut, 20);
    EXPECT_GT(minorsWithPawns, 250);
    EXPECT_GT(quiet, 100);
}

namespace {

// A lone rook or no figure on random boards, half of them with a bare black king and with up
// to maxPawns white pawns: the closing tests with a heuristic against the rule's tests in the
// rule's order, and with none against the proof alone (no figure at all). The boards cut.
template <class Root>
int CompareLoneRookTests(Root root, unsigned seed, int maxPawns, int samples)
{
    std::mt19937 random(seed);
    const uint8_t blackMen[] = {BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN};
    int tried = 0, cut = 0;
    while (tried < samples) {
        uint8_t fields[64];
        int rooks = 0, pawns = 0;
        const auto men = [&] {
            rooks = static_cast<int>(random() % 2);
            pawns = static_cast<int>(random() % (maxPawns + 1));
            return rooks + pawns + (tried % 2 ? 0 : static_cast<int>(random() % 4));
        };
        const auto pick = [&](int i) { return i < rooks ? WHITE_ROOK : i < rooks + pawns ? WHITE_PAWN : blackMen[random() % 5]; };
        const auto kings = RandomBoard(random, fields, men, pick);
        if (!kings)
            continue;
        const int wk = kings->m_nWhite, bk = kings->m_nBlack;
        ++tried;
        const std::string fen = FenOf(fields);
        const uint16_t plies = static_cast<uint16_t>(1 + 2 * (tried % 6));
        TChessboard& b = root(fen, plies);
        const int K = (plies + 1) / 2, H = plies / 2 + 1;
        const int d = KingDistance(wk, bk);
        const int e = std::min({FileOf(bk), 7 - FileOf(bk), RankOf(bk), 7 - RankOf(bk)});
        bool bPawnInZone = false;
        for (int f = std::max(0, 56 - 8 * K); f < 56; ++f)
            bPawnInZone = bPawnInZone || (fields[f] & ~FIGURE_BLOCKED) == WHITE_PAWN;
        const bool bGoesOn = d + 2 * (e - 1) <= K || bPawnInZone || b.HasBlackFigureNearBlackKing(static_cast<uint8_t>(H)) ||
                             b.CountWhitePawnsNearBlackKing(static_cast<uint8_t>(K + 1)) > 1;
        const int8_t expected = bGoesOn ? CUT_OFF_ALLOWED : CUT_OFF_MATE_IMPOSSIBLE;
        EXPECT_EQ(ClosingTests(b, ANY_HEURISTIC), expected) << fen << " " << plies;
        // With no heuristic active only no white man at all (no rook, no pawn) is a proof.
        const bool bProof = !bGoesOn && b.m_cFigureCounts[COUNT_WHITE_ROOKS] == 0 && b.m_cFigureCounts[COUNT_WHITE_PAWNS] == 0;
        EXPECT_EQ(ClosingTests(b, 0), bProof ? CUT_OFF_MATE_IMPOSSIBLE : CUT_OFF_ALLOWED) << fen << " " << plies;
        cut += !bGoesOn;
    }
    return cut;
}

} // namespace

// A lone rook or no figure: the three tests that let the line go on are asked cheapest and
// likeliest first, and the black men's count stands in for the walk round a bare king; the
// answer is that of the tests in the order the rule gives them.
TEST_F(MaterialRules, LoneRookTestsAnswerAsInTheRulesOrder)
{
    EXPECT_GT(CompareLoneRookTests([&](const std::string& fen, uint16_t plies) -> TChessboard& { return Root(fen, plies); }, 8821, 3, 800),
              40);
}

// The same with no white pawn, as in the bare endings: the counts stand in for the walks over
// the promotion zone and round the king, and the kings' distance comes from their files and
// ranks.
TEST_F(MaterialRules, LoneRookTestsWithoutWhitePawns)
{
    EXPECT_GT(CompareLoneRookTests([&](const std::string& fen, uint16_t plies) -> TChessboard& { return Root(fen, plies); }, 4107, 0, 1200),
              150);
}

// The three-moves-to-mate rule's common part against its first tests in their old order, which
// worked out the edge distance and the moves left before any of them: random boards of weak
// material (at most one queen or rook, up to three minor figures, pawns) and the real positions,
// at every depth the rule takes.
TEST_F(MaterialRules, ThreeMovesToMateCommonPartAsTheOldOrder)
{
    const auto oldOrder = [](TChessboard& b, const TAnalysisContext& c, int qr) -> int8_t {
        using namespace three_moves_to_mate;
        const uint8_t* n = b.m_cFigureCounts;
        const int minors = n[COUNT_WHITE_KNIGHTS] + n[COUNT_WHITE_BISHOPS];
        const int e = (b.m_shState & STATE_EDGE_DISTANCE) >> STATE_EDGE_DISTANCE_SHIFT;
        const int m = (b.m_shPliesLeft + 1) / 2;
        if (minors != 0 && (qr != 0 || minors > 2))
            return b.m_shPliesLeft < 9 && minors == 1 && m <= e && IsKingOutOfReachOfMajorAndMinor(b, m) ? RULE_DOUBTFUL
                                                                                                        : RULE_GO_ON;
        if (e != 0)
            return static_cast<unsigned>(b.m_cBlackKingFile - 2) <= 3 && static_cast<unsigned>(b.m_cBlackKingRank - 2) <= 3 &&
                           IsOpenKingOutOfReachBelowRoot(b, c, m, e)
                       ? RULE_DOUBTFUL
                       : RULE_GO_ON;
        const TChessboard* p = c.m_Control.m_pQuickerMateRoot ? c.m_Control.m_pQuickerMateRoot->m_pPrevious : nullptr;
        return qr + minors <= 1 && (!p || p->m_shPliesLeft + 7 < p->m_shPliesAtRoot) && IsEdgeKingOutOfReach(b, m)
                   ? RULE_DOUBTFUL
                   : RULE_GO_ON;
    };
    std::mt19937 random(9203);
    const uint8_t blackMen[] = {BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN};
    const uint8_t minorMen[] = {WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN};
    std::vector<std::string> fens;
    while (fens.size() < 1500) {
        uint8_t fields[64];
        int whites = 0;
        const auto men = [&] {
            whites = static_cast<int>(random() % 5);
            return whites + static_cast<int>(random() % 3);
        };
        // At most one queen or rook, first.
        const auto pick = [&](int i) {
            if (i >= whites)
                return blackMen[random() % 5];
            return i == 0 && random() % 2 ? (random() % 2 ? WHITE_QUEEN : WHITE_ROOK) : minorMen[random() % 3];
        };
        if (RandomBoard(random, fields, men, pick))
            fens.push_back(FenOf(fields));
    }
    for (const auto& board : MakeRealBoards())
        if (board->m_cBlackKingCheck == -1)
            fens.push_back(FenOf(board->m_cFields));
    int asked = 0, cut = 0;
    for (size_t i = 0; i < fens.size(); ++i) {
        TChessboard& b = Root(fens[i], static_cast<uint16_t>(1 + 2 * (i % 7)));
        b.m_nSpecialHeuristics = SH_3MOVESTOMATE;
        const uint8_t* n = b.m_cFigureCounts;
        const int qr = n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS];
        if (qr > 1)
            continue;
        const int8_t r = ThreeMovesToMateRuleB(b, *b.m_pAnalysisContext, qr);
        EXPECT_EQ(r, oldOrder(b, *b.m_pAnalysisContext, qr)) << fens[i] << " plies " << b.m_shPliesLeft;
        ++asked;
        cut += r == RULE_DOUBTFUL;
    }
    EXPECT_GT(asked, 800);
    EXPECT_GT(cut, 10);
}

// The word tests of White's figure counts against the counts one by one, on every mix of up to
// three queens, rooks, bishops and knights, with the pawns' and Black's counts in the bytes
// between set or not: those must not change the answer.
TEST(ClosingMaterialCounts, WordTestsAsTheCounts)
{
    int loneRook = 0;
    for (int mix = 0; mix < 4 * 4 * 4 * 4 * 2; ++mix) {
        decltype(TChessboard::m_cFigureCounts) n{};
        n[COUNT_WHITE_QUEENS] = static_cast<uint8_t>(mix & 3);
        n[COUNT_WHITE_ROOKS] = static_cast<uint8_t>((mix >> 2) & 3);
        n[COUNT_WHITE_BISHOPS] = static_cast<uint8_t>((mix >> 4) & 3);
        n[COUNT_WHITE_KNIGHTS] = static_cast<uint8_t>((mix >> 6) & 3);
        const bool bOthers = (mix >> 8) & 1;
        const uint8_t other = bOthers ? 9 : 0;
        for (const int c : {COUNT_BLACK_QUEENS, COUNT_BLACK_ROOKS, COUNT_BLACK_BISHOPS, COUNT_BLACK_KNIGHTS, COUNT_WHITE_PAWNS, COUNT_BLACK_PAWNS})
            n[c] = other;
        const bool bLoneRook = n[COUNT_WHITE_ROOKS] <= 1 && n[COUNT_WHITE_QUEENS] == 0 && n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] == 0;
        EXPECT_EQ(closing_material::IsLoneRookOrNoFigure(n), bLoneRook) << mix;
        const bool bMajor = n[COUNT_WHITE_ROOKS] != 0 || n[COUNT_WHITE_QUEENS] != 0;
        EXPECT_EQ((closing_material::WhiteFigureCounts(n) & closing_material::QUEENS_AND_ROOKS) != 0, bMajor) << mix;
        loneRook += bLoneRook;
    }
    // No figure and one rook, each with and without the other counts.
    EXPECT_EQ(loneRook, 4);
}
