// Black's legal moves against brute force: every black move made on a copy of the fields and
// kept when the black king is not attacked afterwards.
#include "common/brute_moves.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(LegalBlackMoves, EqualTheBruteForceLegalMoves)
{
    TChessboard previous; // the board the double-step set-ups link to
    int positions = 0, checks = 0, mates = 0, enPassant = 0, castlings = 0, interpositions = 0;
    int n = 0;
    for (auto& random : MakeRandomRootBoards(6000, 271828u, 20)) {
        std::unique_ptr<TChessboard> board = std::move(random);
        // Every other position: a white pawn has just made its double step beside a black pawn.
        if (++n % 2 == 0) {
            uint8_t fields[64];
            std::memcpy(fields, board->m_cFields, 64);
            const int file = (n / 2) % 8, side = file == 7 ? -1 : 1;
            auto isKing = [&](int f) { return (fields[f] & FIGURE_TYPE_MASK) == FIGURE_KING; };
            if (!isKing(FieldOf(file, 3)) && !isKing(FieldOf(file, 2)) && !isKing(FieldOf(file, 1)) && !isKing(FieldOf(file + side, 3))) {
                fields[FieldOf(file, 3)] = WHITE_PAWN;
                fields[FieldOf(file, 2)] = fields[FieldOf(file, 1)] = 0;
                fields[FieldOf(file + side, 3)] = BLACK_PAWN;
                if (auto withPawns = MakeRootBoard(fields, 20))
                    board = std::move(withPawns);
            }
            SetDoubleStepLastMove(*board, previous, FieldOf(file, 3));
        }
        // Black to move: White may not stand in check.
        if (board->m_cWhiteKingCheck != -1)
            continue;
        ++positions;
        std::set<TBruteMove> legal = BruteLegalMoves(board->m_cFields, true, board->m_LastMove, true);
        // The check replies do not offer an en-passant capture that interposes on the line of a
        // check (the pawn taken is not the checker): no legal game reaches that, since the double
        // step then would have to uncover a check through its own passing field. The random
        // set-ups do reach it; such a move is left out here.
        if (board->m_cBlackKingCheck != -1)
            std::erase_if(legal, [&](const TBruteMove& m) {
                const bool bEnPassant = board->m_cFields[m.m_nFrom] == BLACK_PAWN && FileOf(m.m_nFrom) != FileOf(m.m_nTo) &&
                                        board->m_cFields[m.m_nTo] == 0;
                const bool bInterposes = bEnPassant && FieldOf(FileOf(m.m_nTo), RankOf(m.m_nFrom)) != board->m_cBlackKingCheck;
                interpositions += bInterposes;
                return bInterposes;
            });
        uint8_t fields[64];
        std::memcpy(fields, board->m_cFields, 64);
        TMove moves[MAX_MOVES];
        const uint8_t count = board->GenerateLegalBlackMoves(moves);
        ASSERT_EQ(ToSet(moves, count), legal) << BoardText(*board);
        // Each legal move once, and the board untouched.
        ASSERT_EQ(count, legal.size()) << BoardText(*board);
        ASSERT_EQ(std::memcmp(fields, board->m_cFields, 64), 0);
        checks += board->m_cBlackKingCheck != -1;
        mates += board->m_cBlackKingCheck != -1 && legal.empty();
        for (const TBruteMove& m : legal) {
            const uint8_t code = board->m_cFields[m.m_nFrom];
            enPassant += code == BLACK_PAWN && FileOf(m.m_nFrom) != FileOf(m.m_nTo) && board->m_cFields[m.m_nTo] == 0;
            castlings += code == BLACK_KING && std::abs(m.m_nTo - m.m_nFrom) == 2;
        }
    }
    // The sample must hold every kind of case it is meant to cover.
    EXPECT_GT(positions, 2000);
    EXPECT_GT(checks, 200);
    EXPECT_GT(mates, 5);
    EXPECT_GT(enPassant, 200);
    EXPECT_GT(castlings, 0);
    EXPECT_LT(interpositions, 20);
}

TEST(LegalBlackMoves, InCheckOnlyTheAnswersOutOfCheckInFieldOrder)
{
    // Out of check: the figures a1..h8, each with its own moves.
    auto quiet = MakeRootBoard("Ka1 kh8 ra8 pb7", 20);
    TMove moves[MAX_MOVES];
    uint8_t count = quiet->GenerateLegalBlackMoves(moves);
    ASSERT_GT(count, 0);
    for (uint8_t i = 1; i < count; ++i)
        EXPECT_LE(moves[i - 1].m_cFrom, moves[i].m_cFrom);
    EXPECT_EQ(moves[0].m_cFrom, Field("b7"));
    // In check along the eighth rank: only the rook's interposition on b8 is left.
    auto check = MakeRootBoard("Kc3 kh8 Ra8 pg7 ph7 rb1", 20);
    ASSERT_NE(check->m_cBlackKingCheck, -1);
    count = check->GenerateLegalBlackMoves(moves);
    EXPECT_EQ(ToSet(moves, count), (std::set<TBruteMove>{{Field("b1"), Field("b8"), 0}}));
}
