// The check-giving tests and the attack tests against chess.js on random legal positions, and
// the edge cases of the pin rule, line leaving, en-passant uncovering and the answers to a check.
#include "board/perft.h"
#include "common/move_text_setup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

int HexDigit(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

} // namespace

TEST(CheckGiving, AgreesWithChessJs)
{
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/tests/analysis/fixtures/check_fixture.txt");
    ASSERT_TRUE(in) << "check fixture missing";
    std::string line;
    int positions = 0, checking = 0, shortcuts = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> parts;
        std::stringstream split(line);
        for (std::string part; std::getline(split, part, '|');)
            parts.push_back(part);
        ASSERT_EQ(parts.size(), 4u) << line;
        perft::TPerftRoot root = perft::ReadFen(parts[0], 1);
        ASSERT_TRUE(root.m_pBoard) << parts[0];
        TChessboard& board = *root.m_pBoard;
        uint8_t before[64];
        std::copy(board.m_cFields, board.m_cFields + 64, before);
        const bool expected = parts[1] == "1";
        const bool answer = board.IsWhiteToMove() ? board.CanWhiteGiveCheck() : board.CanBlackGiveCheck();
        // One deliberate shortcut: a knight that shares a jump field with the enemy king counts
        // whatever stands there and whether or not it is pinned.
        if (answer && !expected) {
            const bool bWhite = board.IsWhiteToMove();
            const int king = bWhite ? board.BlackKingField() : board.WhiteKingField();
            const uint8_t knight = bWhite ? WHITE_KNIGHT : BLACK_KNIGHT;
            bool bShortcut = false;
            for (int n = 0; n < 64; ++n)
                for (int x = 0; x < 64 && board.m_cFields[n] == knight; ++x)
                    bShortcut |= std::abs(FileOf(x) - FileOf(n)) * std::abs(RankOf(x) - RankOf(n)) == 2 &&
                                 std::abs(FileOf(x) - FileOf(king)) * std::abs(RankOf(x) - RankOf(king)) == 2;
            EXPECT_TRUE(bShortcut) << parts[0];
            ++shortcuts;
        } else
            EXPECT_EQ(answer, expected) << parts[0];
        checking += expected;
        for (int field = 0; field < 64; ++field) {
            const int file = FileOf(field), rank = RankOf(field);
            const int white = HexDigit(parts[2][field]), black = HexDigit(parts[3][field]);
            // The engine's tests count a king as covering its own field; chess.js does not.
            if (field != board.WhiteKingField()) {
                EXPECT_EQ(board.IsFieldAttackedByWhiteByScan(file, rank), white > 0) << parts[0] << " field " << field;
                EXPECT_EQ(board.IsFieldAttackedByWhite(file, rank), white > 0) << parts[0] << " field " << field;
            }
            if (field != board.BlackKingField()) {
                EXPECT_EQ(board.IsFieldAttackedByBlack(file, rank), black > 0) << parts[0] << " field " << field;
            }
            // Direct attackers, pinned ones included; a king is not its own field's attacker.
            uint8_t list[16];
            EXPECT_EQ(board.ListWhiteAttackersOfFieldDirect(file, rank, list) - (field == board.WhiteKingField()), white)
                << parts[0] << " white attackers of " << field;
            EXPECT_EQ(board.ListBlackAttackersOfFieldInclKingWithPinFlags(file, rank, list) - (field == board.BlackKingField()),
                      black)
                << parts[0] << " black attackers of " << field;
        }
        EXPECT_TRUE(std::equal(before, before + 64, board.m_cFields)) << parts[0];
        ++positions;
    }
    EXPECT_GT(positions, 2000);
    EXPECT_GT(checking, 300); // the fixture must hold both answers in number
    EXPECT_GT(positions - checking, 300);
    EXPECT_LT(shortcuts, 20);
}

namespace {

struct TCheckCase {
    const char* m_sSetup;
    uint16_t m_shPlies; // odd: White to move
    const char* m_sLine; // moves played first, or ""
    bool m_bExpected;
};

bool CanSideToMoveGiveCheck(TChessboard& board)
{
    return board.IsWhiteToMove() ? board.CanWhiteGiveCheck() : board.CanBlackGiveCheck();
}

} // namespace

TEST(CheckGiving, BlackCases)
{
    const TCheckCase cases[] = {
        // The knight shares f3 with the white king: true, pinned or not, whatever stands on f3.
        {"Kg1 ne5 kh8", 10, "", true},
        {"Kg1 Ba1 ne5 bf3 kh8", 10, "", true},
        // Pawn checks: f6-f5; pinned along the long diagonal, none; the double step d7-d5.
        {"Ke4 pf6 kh8", 10, "", true},
        {"Ke4 Bd4 pf6 kh8", 10, "", false},
        {"Ke4 pd7 kh8", 10, "", true},
        // A blocked pawn gives no pawn check.
        {"Ke4 xf6 kh8", 10, "", false},
        // En passant onto f3 checks e2, unless the pin over the emptied f4 forbids it.
        {"Ke2 Pf2 pg4 kh8", 9, "f2-f4", true},
        {"Ke2 Pf2 pg4 ka4 Rh4", 9, "f2-f4", false},
        // Promotion on g1: a knight checks e2, a queen c5 along the diagonal (not through d4),
        // and g5 along the file with the pawn's own field counted empty.
        {"Ke2 pg2 kh8", 10, "", true},
        {"Kc5 pg2 kh8", 10, "", true},
        {"Kc5 Pd4 pg2 kh8", 10, "", false},
        {"Kg5 pg2 kh8", 10, "", true},
        // A bishop that takes the only white figure between it and the king; two between: none.
        {"Kh1 Pe4 ba8 ke8", 10, "", true},
        {"Kh1 Pe4 Pf3 ba8 ke8", 10, "", false},
        // Castling: queen-side with b8 taken is impossible, so nothing checks d1.
        {"Kd1 Pa2 ke8 ra8 nb8", 10, "", false},
        {"Kd1 ke8 ra8", 10, "", true},
        // Black in check: Nxg1 checks f3.
        {"Kf3 Rg1 kg8 ne2", 10, "", true},
        {"Kf3 Rg1 kg8 ne3", 10, "", false},
        // A knight checker cannot be blocked: no interposition is tried.
        {"Kf3 Ng6 kh8 rd2", 10, "", false},
        // Double check: a king step off the line to the rook uncovers the check, unless every
        // such step is covered.
        {"Kh8 Nd6 Re1 ke8 rc8", 10, "", true},
        {"Kh8 Nd6 Re1 Bb5 ke8 rc8", 10, "", false},
    };
    for (const TCheckCase& c : cases) {
        SCOPED_TRACE(c.m_sSetup);
        auto root = MakeRootBoard(c.m_sSetup, c.m_shPlies);
        ASSERT_NE(root, nullptr);
        TChessboard* board = *c.m_sLine ? Play(*root, c.m_sLine) : root.get();
        ASSERT_NE(board, nullptr);
        uint8_t before[64];
        std::copy(board->m_cFields, board->m_cFields + 64, before);
        EXPECT_EQ(CanSideToMoveGiveCheck(*board), c.m_bExpected);
        EXPECT_TRUE(std::equal(before, before + 64, board->m_cFields));
    }
}

TEST(CheckGiving, NoPawnCheckFromTheBackRank)
{
    // A pawn set by hand on its own back rank, one step from a field next to the king: pawn
    // checks are looked for only from the ranks a pawn can stand on.
    struct TCase {
        const char* setup;
        uint16_t plies;
        const char* pawnField;
        uint8_t pawn;
    };
    const TCase cases[] = {
        {"Kf6 kh1", 10, "g8", BLACK_PAWN},
        {"Kh8 kc3", 9, "d1", WHITE_PAWN},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.setup);
        auto board = MakeRootBoard(c.setup, c.plies);
        ASSERT_NE(board, nullptr);
        EXPECT_FALSE(CanSideToMoveGiveCheck(*board));
        board->m_cFields[Field(c.pawnField)] = c.pawn;
        EXPECT_FALSE(CanSideToMoveGiveCheck(*board));
    }
}

TEST(CheckGiving, EnPassantUncovering)
{
    const TCheckCase cases[] = {
        // Both pawns leave the fourth rank between a4 and the rook on h4.
        {"Ka4 Pd2 pc4 rh4 kh8", 9, "d2-d4", true},
        {"Ka4 Pb2 pc4 rh4 kh8", 9, "b2-b4", true},
        // The capture leaves the c-file between c1 and the rook on c8.
        {"Kc1 Pd2 pc4 rc8 kh8", 9, "d2-d4", true},
        // The landing field d3 stands between e4 and the bishop, or between b1 and e4.
        {"Kh7 Pd2 pe4 bc2 kh1", 9, "d2-d4", false},
        {"Kb1 Pd2 pe4 bh7 ka8", 9, "d2-d4", false},
        // The captured pawn alone between a1 and the bishop: only with b2 and c3 empty.
        {"Ka1 Pd2 pe4 bf6 kh8", 9, "d2-d4", true},
        {"Ka1 Pc3 Pd2 pe4 bf6 kh8", 9, "d2-d4", false},
    };
    for (const TCheckCase& c : cases) {
        SCOPED_TRACE(c.m_sSetup);
        auto root = MakeRootBoard(c.m_sSetup, c.m_shPlies);
        ASSERT_NE(root, nullptr);
        TChessboard* board = Play(*root, c.m_sLine);
        ASSERT_NE(board, nullptr);
        const int from = board->m_cFields[Field("c4")] == BLACK_PAWN ? 2 : 4;
        EXPECT_EQ(board->DoesBlackEnPassantUncoverCheck(from, 3), c.m_bExpected);
    }
}

TEST(CheckGiving, PinRuleAndLeavingALine)
{
    auto pin = MakeBoard("Kh1 ke8 bd7 Bb5");
    EXPECT_TRUE(pin->IsBlackMoveAllowedByPins(3, 6, -1, -1));  // c6 keeps the line
    EXPECT_FALSE(pin->IsBlackMoveAllowedByPins(3, 6, 1, -1));  // e6 leaves it
    EXPECT_TRUE(pin->IsBlackMoveAllowedByPins(3, 6, -2, -2));  // taking b5
    auto edge = MakeBoard("Kh1 ka8 ra5 Ra1");
    EXPECT_FALSE(edge->IsBlackMoveAllowedByPins(0, 4, 1, 0));
    EXPECT_TRUE(edge->IsBlackMoveAllowedByPins(0, 4, 0, -1));

    // A pawn between e1 and its own rook on e8: only its captures leave the file.
    auto pawn = MakeBoard("Ke1 pe5 re8 kh8");
    EXPECT_FALSE(pawn->CanBlackFigureLeaveLine(4, 4, 0, 1));
    auto capture = MakeBoard("Ke1 pe5 re8 kh8 Nd4");
    EXPECT_TRUE(capture->CanBlackFigureLeaveLine(4, 4, 0, 1));
    // A rook on the file from e1 to its queen: moves along the file do not count (White to move,
    // so the rook may stand on the open file).
    auto rook = MakeRootBoard("Ke1 re4 qe8 kh8 pd4 pf4", 9);
    ASSERT_NE(rook, nullptr);
    EXPECT_FALSE(rook->CanBlackFigureLeaveLine(4, 3, 0, 1));
    rook->m_cFields[Field("f4")] = 0;
    EXPECT_TRUE(rook->CanBlackFigureLeaveLine(4, 3, 0, 1));
    rook->m_cFields[Field("f4")] = BLACK_PAWN;
    // A king step onto a field a rook covers through the king's own field does not count.
    auto king = MakeBoard("Kh1 Rd1 kd4 pc5 pe5 pc4 pe4 pc3 pe3");
    EXPECT_FALSE(king->CanBlackFigureLeaveLine(3, 3, 1, 1));
    EXPECT_EQ(king->m_cFields[Field("d4")], BLACK_KING);

    // Knights: every jump field friendly, or pinned: no move.
    auto boxed = MakeBoard("Kh1 ka8 na1 pb3 pc2");
    EXPECT_FALSE(boxed->CanBlackKnightMove(0, 0));
    EXPECT_FALSE(MakeBoard("Kh1 ka8 nb7 Qd5")->CanBlackKnightMove(1, 6));
    EXPECT_TRUE(MakeBoard("Kh1 ka8 nb7")->CanBlackKnightMove(1, 6));
}

// Per figure its direct checks come first, then its moves that uncover a line figure: a move
// that does both is there twice. Promotions: the push, then the capture toward h, then toward a.
TEST(BlackCheckingMoves, PerFigureDirectThenDiscovered)
{
    auto text = [](const TMove* moves, int count) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            const TMove& m = moves[i];
            for (const int s : {m.m_cFrom, m.m_cTo})
                out += {static_cast<char>('a' + FileOf(s)), static_cast<char>('1' + RankOf(s))};
            if (m.m_cPromotion & FIGURE_TYPE_MASK)
                out += "?nbrq"[m.m_cPromotion == FIGURE_KNIGHT ? 1 : m.m_cPromotion == FIGURE_BISHOP ? 2 : m.m_cPromotion == FIGURE_ROOK ? 3 : 4];
            out += ' ';
        }
        return out;
    };
    struct TCase {
        const char* position;
        const char* moves;
    };
    const TCase cases[] = {
        {"Ke1 re8 ne5 ka8", "e5d3 e5f3 e5d3 e5d7 e5c4 e5c6 e5f3 e5f7 e5g4 e5g6 "},
        {"Ke3 Nd1 Bf1 pe2 ka8", "e2e1q e2e1r e2f1n e2d1n "},
        {"Kf1 ke8 rh8", "e8g8 h8h1 h8f8 "},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.position, 6);
        ASSERT_TRUE(board) << c.position;
        TMove listed[MAX_MOVES];
        const uint8_t n = board->GenerateBlackCheckingMoves(listed);
        EXPECT_EQ(text(listed, n), c.moves) << c.position;
    }
    // En passant right after the double step opens the rank for the rook behind both pawns.
    TChessboard previous(false);
    auto board = MakeRootBoard("Ka4 Pc4 pd4 rh4 ke8", 6);
    board->m_LastMove = {Field("c2"), Field("c4"), 0, 0};
    board->m_pPrevious = &previous;
    TMove listed[MAX_MOVES];
    EXPECT_EQ(text(listed, board->GenerateBlackCheckingMoves(listed)), "d4c3 ");
    board->m_LastMove = {Field("a3"), Field("a4"), 0, 0};
    EXPECT_EQ(text(listed, board->GenerateBlackCheckingMoves(listed)), "");
}

TEST(BlackCheckingMoves, AgreeWithMakingEveryMove)
{
    int checks = 0, positions = 0;
    for (auto& board : MakeRandomRootBoards(1000, 8080u, 10)) {
        // Black to move: the white king is not in check in a legal position.
        if (board->m_cBlackKingCheck != -1 || board->m_cWhiteKingCheck != -1)
            continue;
        uint8_t before[64];
        std::copy(board->m_cFields, board->m_cFields + 64, before);
        TMove listed[MAX_MOVES];
        const uint8_t n = board->GenerateBlackCheckingMoves(listed);
        EXPECT_TRUE(std::equal(before, before + 64, board->m_cFields));
        auto same = [](const TMove& a, const TMove& b) {
            return a.m_cFrom == b.m_cFrom && a.m_cTo == b.m_cTo &&
                   (a.m_cPromotion & FIGURE_TYPE_MASK) == (b.m_cPromotion & FIGURE_TYPE_MASK);
        };
        TMove all[MAX_MOVES];
        int count = 0;
        for (int field = 0; field < 64; ++field)
            if (board->m_cFields[field] & FIGURE_BLACK)
                count += board->GenerateBlackFigureMoves(static_cast<uint8_t>(field), all + count);
        for (int i = 0; i < count; ++i) {
            TChessboard* after = board->CopyToNextSlot();
            TMove move = all[i];
            if (after->MakeBlackMove<false, true>(move) == 0)
                continue;
            const bool bCheck = after->m_cWhiteKingCheck != -1;
            const bool bListed = std::any_of(listed, listed + n, [&](const TMove& m) { return same(m, all[i]); });
            EXPECT_EQ(bListed, bCheck) << FieldsText(*board) << " move " << int(all[i].m_cFrom) << "-" << int(all[i].m_cTo);
            checks += bCheck;
        }
        ++positions;
    }
    EXPECT_GT(positions, 300);
    EXPECT_GT(checks, 100);
}
