#include "board/analysis_context.h"
#include "board/black_attack_test.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "common/board_setup.h"
#include "common/real_boards.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const auto& RandomBoards()
{
    static const auto boards = MakeRandomBoards(600, 20240611u);
    return boards;
}

void ExpectBlackAttacksAsBruteForce(const TChessboard& board)
{
    const uint8_t* fields = board.m_cFields;
    for (int t = 0; t < 64; ++t) {
        bool byFigure = false;
        for (int s = 0; s < 64; ++s)
            if ((fields[s] & FIGURE_BLACK) && fields[s] != BLACK_KING && BruteAttacks(fields, s, t, true))
                byFigure = true;
        const bool byKing = IsNextTo(board.BlackKingField(), t);
        ASSERT_EQ(board.IsFieldAttackedByBlackExceptKing(FileOf(t), RankOf(t)), byFigure) << BoardText(board) << t;
        ASSERT_EQ(board.IsFieldAttackedByBlack(FileOf(t), RankOf(t)), byFigure || byKing) << BoardText(board) << t;
    }
}

} // namespace

TEST(AttackTests, BlackAttacksAgreeWithBruteForce)
{
    for (const auto& board : RandomBoards())
        ExpectBlackAttacksAsBruteForce(*board);
}

TEST(AttackTests, BlackAttacksOnRealBoardsAgreeWithBruteForce)
{
    const auto boards = MakeRealBoards();
    ASSERT_GT(boards.size(), 150u);
    for (const auto& board : boards)
        ExpectBlackAttacksAsBruteForce(*board);
}

// The test skips kinds by Black's figure counts and reads both pawn fields as one word: every
// mix of the black kinds, down to the king alone, must agree with the field-by-field count.
TEST(AttackTests, BlackAttacksWithEachMixOfBlackKinds)
{
    static constexpr uint8_t kinds[5] = {FIGURE_PAWN, FIGURE_KNIGHT, FIGURE_BISHOP, FIGURE_ROOK, FIGURE_QUEEN};
    static constexpr int counts[5] = {COUNT_BLACK_PAWNS, COUNT_BLACK_KNIGHTS, COUNT_BLACK_BISHOPS, COUNT_BLACK_ROOKS,
                                      COUNT_BLACK_QUEENS};
    for (int kept = 0; kept < 32; ++kept) {
        int checked = 0;
        for (const auto& random : RandomBoards()) {
            auto board = std::make_unique<TChessboard>(false);
            uint8_t* fields = board->m_cFields;
            for (int s = 0; s < 64; ++s) {
                const uint8_t code = random->m_cFields[s];
                bool keep = true;
                for (int k = 0; k < 5; ++k)
                    if ((code & FIGURE_BLACK) && (code & ~(FIGURE_BLACK | FIGURE_BLOCKED)) == kinds[k])
                        keep = (kept >> k) & 1;
                fields[s] = keep ? code : 0;
            }
            if (!board->TryRecountAndValidate(false))
                continue;
            for (int k = 0; k < 5; ++k)
                if (!((kept >> k) & 1)) {
                    ASSERT_EQ(board->m_cFigureCounts[counts[k]], 0);
                }
            ExpectBlackAttacksAsBruteForce(*board);
            ++checked;
        }
        EXPECT_GT(checked, 100) << kept;
    }
}

TEST(AttackTests, PinsAgreeWithBruteForce)
{
    // Pinned means: without the figure an enemy slider would newly reach the king.
    for (const auto& board : RandomBoards()) {
        const uint8_t* fields = board->m_cFields;
        for (int s = 0; s < 64; ++s) {
            if (!fields[s] || (fields[s] & FIGURE_TYPE_MASK) == FIGURE_KING)
                continue;
            for (bool black : {true, false}) {
                const int king = black ? board->BlackKingField() : board->WhiteKingField();
                const int df = FileOf(s) - FileOf(king), dr = RankOf(s) - RankOf(king);
                const bool onLine = df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
                uint8_t copy[64];
                std::copy(fields, fields + 64, copy);
                const uint8_t enemy = black ? FIGURE_WHITE : FIGURE_BLACK;
                const uint64_t before = BruteSliderAttackers(copy, king, enemy);
                copy[s] = 0;
                const bool expected = (BruteSliderAttackers(copy, king, enemy) & ~before) != 0;
                if (black) {
                    ASSERT_EQ(board->IsFieldIndexPinnedToBlackKing(static_cast<uint8_t>(s)), expected) << s;
                }
                if (!onLine)
                    continue;
                ASSERT_EQ(black ? board->IsFieldPinnedToBlackKing(FileOf(s), RankOf(s))
                                : board->IsFieldPinnedToWhiteKing(FileOf(s), RankOf(s)),
                          expected)
                    << s;
            }
        }
    }
}

TEST(AttackTests, WhiteAttackerListsAgreeWithBruteForce)
{
    uint8_t out[64];
    for (const auto& board : RandomBoards())
        for (int t = 0; t < 64; ++t) {
            if (t == board->WhiteKingField()) // no capture target
                continue;
            const auto candidates = BruteCandidates(*board, t, false);
            for (bool xray : {true, false}) {
                const uint8_t n = xray ? board->ListWhiteAttackersWithPinFlags(FileOf(t), RankOf(t), out)
                                       : board->ListWhiteAttackersOfFieldDirect(FileOf(t), RankOf(t), out);
                std::vector<uint8_t> got(out, out + n);
                // The king leads when it is listed.
                if (IsNextTo(board->WhiteKingField(), t)) {
                    ASSERT_TRUE(n > 0 && got[0] == board->WhiteKingField());
                }
                std::sort(got.begin(), got.end());
                ASSERT_EQ(got, ExpectedEntries(*board, candidates, t, false, true, true, xray)) << t << " " << xray << " " << BoardText(*board);
            }
        }
}

TEST(AttackTests, BlackFigureMovingToFieldAgreesWithBruteForce)
{
    for (const auto& board : RandomBoards()) {
        const uint8_t* fields = board->m_cFields;
        const int king = board->BlackKingField();
        for (int t = 0; t < 64; ++t) {
            if (fields[t])
                continue;
            std::vector<int> movers;
            for (int s = 0; s < 64; ++s) {
                const uint8_t code = fields[s];
                if (!(code & FIGURE_BLACK) || code == BLACK_KING || code == BLACK_BLOCKED_PAWN)
                    continue;
                bool reaches;
                if (code == BLACK_PAWN)
                    reaches = s == t + 8 || (s == t + 16 && RankOf(t) == 4 && !fields[t + 8]);
                else
                    reaches = BruteAttacks(fields, s, t, false);
                if (reaches && !BruteMoveExposesKing(fields, s, t, king))
                    movers.push_back(s);
            }
            uint8_t out[2] = {0xEE, 0xEE};
            const bool found = board->FindBlackFigureMovingToField(FileOf(t), RankOf(t), out);
            ASSERT_EQ(found, !movers.empty()) << t;
            if (found) {
                ASSERT_NE(std::find(movers.begin(), movers.end(), FieldOf(out[0], out[1])), movers.end()) << t;
            }
        }
    }
}

TEST(AttackTests, FieldEmptiedForOneQuestionOnly)
{
    int differs = 0;
    for (const auto& board : RandomBoards())
        for (int e = 0; e < 64; e += 3) {
            const int t = (e * 7 + 5) % 64;
            TChessboard emptied(*board);
            emptied.m_cFields[e] = 0;
            uint8_t expected = 0xEE, got = 0xEE;
            const bool want = emptied.FindBlackAttackerOfField(FileOf(t), RankOf(t), &expected);
            const uint8_t before = board->m_cFields[e];
            ASSERT_EQ(board->FindBlackAttackerOfFieldWithFieldEmptied(FileOf(t), RankOf(t), &got, static_cast<uint8_t>(e)), want);
            ASSERT_EQ(got, expected);
            ASSERT_EQ(board->m_cFields[e], before);
            uint8_t plain = 0;
            differs += board->FindBlackAttackerOfField(FileOf(t), RankOf(t), &plain) != want;
        }
    EXPECT_GT(differs, 0); // the emptied field did matter somewhere
}

TEST(AttackTests, BlackAttacksWithAFieldLeftOutAsWithTheFieldEmptied)
{
    // A field left out of the set counts as empty: every white figure or empty field lifted in
    // turn, every target, against the board with that field emptied.
    int differs = 0;
    for (const auto& board : RandomBoards()) {
        const uint64_t occupied = OccupiedFields(board->m_cFields);
        for (int lifted = 0; lifted < 64; ++lifted) {
            if (board->m_cFields[lifted] & FIGURE_BLACK)
                continue;
            TChessboard emptied(*board);
            emptied.m_cFields[lifted] = 0;
            for (int t = 0; t < 64; ++t) {
                const bool want = emptied.IsFieldAttackedByBlack(FileOf(t), RankOf(t));
                ASSERT_EQ(IsFieldAttackedByBlackOn(*board, occupied & ~(uint64_t(1) << lifted), t), want) << BoardText(*board) << lifted << " " << t;
                differs += board->IsFieldAttackedByBlack(FileOf(t), RankOf(t)) != want;
            }
        }
    }
    EXPECT_GT(differs, 1000); // the lifted field did matter
}

TEST(AttackTests, BlackKingAndPawnEdges)
{
    auto board = MakeBoard("Ka1 kd4 xc6 pg7");
    for (const char* f : {"c3", "d3", "e3", "c4", "d4", "e4", "c5", "d5", "e5"}) {
        EXPECT_TRUE(board->IsFieldAttackedByBlack(FileOf(Field(f)), RankOf(Field(f)))) << f;
        EXPECT_EQ(board->IsFieldAttackedByBlackExceptKing(FileOf(Field(f)), RankOf(Field(f))), std::string(f) == "d5") << f;
    }
    // The blocked pawn on c6 captures on b5 and d5, but never steps to c5.
    EXPECT_TRUE(board->IsFieldAttackedByBlackExceptKing(1, 4));
    uint8_t out[2];
    EXPECT_FALSE(board->FindBlackFigureMovingToField(2, 4, out));
    // Nothing on the 7th or 8th rank is attacked by a black pawn.
    EXPECT_FALSE(board->IsFieldAttackedByBlackExceptKing(FileOf(Field("h8")), 7));
}

TEST(AttackTests, XRayOrderAndPinFlags)
{
    uint8_t out[16];
    // Bishop behind the pawn: listed after it with the x-ray bit, not at all without x-ray.
    auto pawnBattery = MakeBoard("Kh1 ka8 Pd4 Bc3");
    ASSERT_EQ(pawnBattery->ListWhiteAttackersWithPinFlags(4, 4, out), 2);
    EXPECT_EQ(out[0], Field("d4"));
    EXPECT_EQ(out[1], Field("c3") + 128);
    EXPECT_EQ(pawnBattery->ListWhiteAttackersOfFieldDirect(4, 4, out), 1);

    // Rook and queen stacked on the file: the nearer plain, the farther x-ray; a black figure
    // between them ends the ray after the first.
    auto stacked = MakeBoard("Ka1 kh8 Re3 Qe1");
    ASSERT_EQ(stacked->ListWhiteAttackersWithPinFlags(4, 6, out), 2);
    EXPECT_EQ(out[0], Field("e3"));
    EXPECT_EQ(out[1], Field("e1") + 128);
    auto cut = MakeBoard("Ka1 kh8 Re3 ne2 Qe1");
    EXPECT_EQ(cut->ListWhiteAttackersWithPinFlags(4, 6, out), 1);

    // A bishop pinned on its diagonal may take the pinner, not step off the line.
    auto pinned = MakeBoard("Kc1 kh8 Bd2 bg5");
    ASSERT_EQ(pinned->ListWhiteAttackersWithPinFlags(FileOf(Field("g5")), 4, out), 1);
    EXPECT_EQ(out[0], Field("d2"));
    ASSERT_EQ(pinned->ListWhiteAttackersWithPinFlags(FileOf(Field("e1")), 0, out), 1);
    EXPECT_EQ(out[0], Field("d2") + 64);
}

TEST(AttackTests, EdgeFiguresPinnedOnlyAlongTheirEdge)
{
    uint8_t out[16];
    // An a-file rook with its king on the same rank: no pin is possible along the rank.
    auto rankKing = MakeBoard("Kd4 kh8 Ra4");
    ASSERT_EQ(rankKing->ListWhiteAttackersWithPinFlags(0, 6, out), 1);
    EXPECT_EQ(out[0], Field("a4"));
    // With its king on the a-file and a black rook beyond, it is pinned along the file.
    auto fileKing = MakeBoard("Ka1 kh8 Ra4 ra8");
    ASSERT_EQ(fileKing->ListWhiteAttackersWithPinFlags(0, 5, out), 1);
    EXPECT_EQ(out[0], Field("a4"));
    ASSERT_EQ(fileKing->ListWhiteAttackersWithPinFlags(1, 3, out), 1);
    EXPECT_EQ(out[0], Field("a4") + 64);

    // The pawn form: a pinned pawn may advance along a file pin, not capture off it.
    auto pawn = MakeBoard("Ke1 kh8 Pe2 re8");
    EXPECT_FALSE(pawn->IsFieldPinnedToWhiteKing(4, 1, 4));
    EXPECT_TRUE(pawn->IsFieldPinnedToWhiteKing(4, 1, 3));
}

TEST(AttackTests, BlackFigureMovingToFieldPawnSteps)
{
    uint8_t out[2];
    // e5 between a checking bishop and the king; e7-e5 is the only interposition.
    auto doubleStep = MakeBoard("Ka1 kf6 pe7 Bd4");
    ASSERT_TRUE(doubleStep->FindBlackFigureMovingToField(4, 4, out));
    EXPECT_EQ(FieldOf(out[0], out[1]), Field("e7"));
    // A pawn directly above, pinned across the file: the next candidate.
    auto pinnedAbove = MakeBoard("Ka1 kh6 pe6 Rb6 nf7");
    ASSERT_TRUE(pinnedAbove->FindBlackFigureMovingToField(4, 4, out));
    EXPECT_EQ(FieldOf(out[0], out[1]), Field("f7"));
    // A pawn on its home field pinned along the 7th rank cannot make the double step.
    auto pinnedHome = MakeBoard("Ka1 kh7 pe7 Rb7");
    EXPECT_FALSE(pinnedHome->FindBlackFigureMovingToField(4, 4, out));
}

TEST(AttackTests, BlockedFiguresGuardingField)
{
    TChessboard board(true);
    SetFields(board, "Ka1 kh8 rd5 be4 pc6");
    ASSERT_TRUE(board.TryRecountAndValidate(false));
    board.m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount = 3;
    board.m_cBlockedFigures[0] = Field("d5");
    board.m_cBlockedFigures[2] = Field("c6");
    board.m_cBlockedFigures[3] = Field("e4"); // beyond the count
    EXPECT_EQ(board.SumBlockedFiguresAttackingField(Field("d6")), 0); // heuristic off
    board.m_nSpecialHeuristics = SH_DONTLETFIGUREUNBLOCK;
    EXPECT_EQ(board.SumBlockedFiguresAttackingField(Field("d6")), 5); // the rook next to it
    EXPECT_EQ(board.SumBlockedFiguresAttackingField(Field("b5")), 1); // the pawn takes there
    EXPECT_EQ(board.SumBlockedFiguresAttackingField(Field("d3")), 0); // rook two fields away
    board.m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount = 4;
    EXPECT_EQ(board.SumBlockedFiguresAttackingField(Field("d3")), 3); // now the bishop counts
    board.m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount = 0xFF; // read as negative: nothing
    EXPECT_EQ(board.SumBlockedFiguresAttackingField(Field("d6")), 0);
}

TEST(AttackTests, WhitePawnEdgesAndListedFiguresOffTheBoard)
{
    struct TCase {
        const char* m_sField;
        bool m_bAttacked;
    };
    // Pawns on the edge files take toward the board only, and one on the first rank takes nothing.
    auto pawns = MakeBoard("Kh1 kh8 Pa2 Ph3 Pe5");
    pawns->m_cFields[Field("d1")] = WHITE_PAWN;
    for (const TCase& c : {TCase{"b3", true}, TCase{"a3", false}, TCase{"g4", true}, TCase{"a5", false}, TCase{"a4", false},
                           TCase{"d6", true}, TCase{"f6", true}, TCase{"e6", false}, TCase{"c2", false}, TCase{"e2", false}})
        EXPECT_EQ(pawns->IsFieldAttackedByWhite(FileOf(Field(c.m_sField)), RankOf(Field(c.m_sField))), c.m_bAttacked) << c.m_sField;

    // A listed rook entry past the last field counts where a rook's line toward it runs: up the
    // a-file to field 64 (not the diagonal from b8); a black pawn on a5 blocks the file below it.
    auto rook = MakeBoard("Kh1 kh8 Ra1 pa5");
    ASSERT_TRUE(rook->m_bWhiteFigureListsValid);
    rook->m_cFields[Field("a1")] = 0;
    rook->m_cWhiteRooks[0] = 64;
    for (const TCase& c : {TCase{"a6", true}, TCase{"a8", true}, TCase{"b8", false}, TCase{"a3", false}, TCase{"b7", false},
                           TCase{"c1", false}, TCase{"h7", false}})
        EXPECT_EQ(rook->IsFieldAttackedByWhite(FileOf(Field(c.m_sField)), RankOf(Field(c.m_sField))), c.m_bAttacked) << c.m_sField;
}

TEST(AttackTests, LoneWhiteSliderAsBoardScanAndBruteForce)
{
    // Bare endings take a shortcut: one listed rook or queen, no white pawn. Every field of such
    // boards against brute force and against the board scan (lists not trusted), black men in the
    // lines on most of them; the test through a white figure against its scan as well.
    std::mt19937 random(54071u);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static constexpr uint8_t blackMen[5] = {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
    int boards = 0;
    while (boards < 3000) {
        TChessboard board(false);
        uint8_t* fields = board.m_cFields;
        auto place = [&](uint8_t code) {
            const int field = below(64);
            if (!fields[field] && !(code == BLACK_PAWN && (field < 8 || field >= 56)))
                fields[field] = code;
        };
        place(WHITE_KING);
        place(BLACK_KING);
        place(below(2) ? WHITE_ROOK : WHITE_QUEEN);
        for (int n = below(4); n > 0; --n)
            place(blackMen[below(5)]);
        if (!board.TryRecountAndValidate(false) || !board.m_bWhiteFigureListsValid)
            continue;
        ++boards;
        for (int t = 0; t < 64; ++t) {
            bool brute = IsNextTo(board.WhiteKingField(), t);
            for (int s = 0; s < 64; ++s)
                if ((fields[s] & FIGURE_WHITE) && (fields[s] & (FIGURE_ROOK | FIGURE_BISHOP)) && BruteAttacks(fields, s, t, false))
                    brute = true;
            const int file = FileOf(t), rank = RankOf(t);
            const bool through = board.IsFieldAttackedByWhiteThroughWhiteFigure(file, rank);
            ASSERT_EQ(board.IsFieldAttackedByWhite(file, rank), brute) << BoardText(board) << t;
            board.m_bWhiteFigureListsValid = 0;
            ASSERT_EQ(board.IsFieldAttackedByWhite(file, rank), brute) << BoardText(board) << t;
            ASSERT_EQ(board.IsFieldAttackedByWhiteThroughWhiteFigure(file, rank), through) << BoardText(board) << t;
            board.m_bWhiteFigureListsValid = 1;
        }
    }
}

// The field-index test drops the board checks of file and rank: on every field of every mix of
// the white kinds (the pawnless lone-slider shortcut among them), with the lists trusted and
// not, and with the black king lifted as the king's moves and check answers ask it, it must
// answer as the test by file and rank.
TEST(AttackTests, FieldIndexTestAgreesWithFileAndRankTest)
{
    static constexpr uint8_t kinds[5] = {FIGURE_PAWN, FIGURE_KNIGHT, FIGURE_BISHOP, FIGURE_ROOK, FIGURE_QUEEN};
    // The entry for a field out of the white king's reach as well.
    auto expectSame = [](const TChessboard& board) {
        for (int t = 0; t < 64; ++t) {
            const bool attacked = board.IsFieldAttackedByWhite(FileOf(t), RankOf(t));
            ASSERT_EQ(board.IsFieldIndexAttackedByWhite(static_cast<uint8_t>(t)), attacked) << BoardText(board) << t;
            if (IsNextTo(board.WhiteKingField(), t) || board.WhiteKingField() == t)
                continue;
            ASSERT_EQ(board.IsFieldIndexAttackedByWhiteButKing(t), attacked) << BoardText(board) << t;
        }
    };
    auto boards = MakeRealBoards();
    for (auto& random : MakeRandomBoards(300, 20270102u))
        boards.push_back(std::move(random));
    int checked = 0;
    for (int kept = 0; kept < 32; ++kept)
        for (const auto& source : boards) {
            auto board = std::make_unique<TChessboard>(false);
            for (int s = 0; s < 64; ++s) {
                const uint8_t code = source->m_cFields[s];
                bool keep = true;
                for (int k = 0; k < 5; ++k)
                    if ((code & FIGURE_WHITE) && (code & ~(FIGURE_WHITE | FIGURE_BLOCKED)) == kinds[k])
                        keep = (kept >> k) & 1;
                board->m_cFields[s] = keep ? code : 0;
            }
            if (!board->TryRecountAndValidate(false))
                continue;
            expectSame(*board);
            const int king = board->BlackKingField();
            board->m_cFields[king] = 0;
            expectSame(*board);
            board->m_cFields[king] = BLACK_KING;
            board->m_bWhiteFigureListsValid = false;
            expectSame(*board);
            ++checked;
        }
    EXPECT_GT(checked, 3000);
}
