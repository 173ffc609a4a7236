// The mate probes of single rook, bishop and knight moves: the quiet ones are made in place and
// taken back, so they must agree with the copy path and leave the board byte for byte.
#include "common/board_setup.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using TProbe = bool (TChessboard::*)(int, int, int, int);

struct TBytes {
    uint8_t m_cBytes[sizeof(TChessboard)];
    explicit TBytes(const TChessboard& board) { std::memcpy(m_cBytes, &board, sizeof(board)); }
    bool operator==(const TBytes& other) const { return std::memcmp(m_cBytes, other.m_cBytes, sizeof(m_cBytes)) == 0; }
};

bool Probe(TChessboard& board, TProbe probe, const char* from, const char* to)
{
    return (board.*probe)(FileOf(Field(from)), RankOf(Field(from)), FileOf(Field(to)), RankOf(Field(to)));
}

} // namespace

TEST(SingleMoveMates, Cases)
{
    struct TCase {
        const char* m_sBoard;
        TProbe m_pProbe;
        const char* m_sFrom;
        const char* m_sTo;
        bool m_bMate;
    };
    const TCase cases[] = {
        // Rd8 checks and uncovers the bishop: a double check, so the rook e2 may not interpose.
        {"Kg6 Bb2 Rd4 kh8 re2", &TChessboard::ProbeMateByRookMove, "d4", "d8", true},
        // Without the bishop behind it the interposition on e8 saves Black.
        {"Kg6 Rd4 kh8 re2 pg7", &TChessboard::ProbeMateByRookMove, "d4", "d8", false},
        // The bishop pinned on the e-file would check from g4 but may not leave the file.
        {"Ke1 Be2 kh5 re8 ph4 pg5", &TChessboard::ProbeMateByBishopMove, "e2", "g4", false},
        // Bd4 mates the cornered king; with a black rook on the d-file it is taken.
        {"Kf7 Bf2 kh8 ph7", &TChessboard::ProbeMateByBishopMove, "f2", "d4", true},
        {"Kf7 Bf2 kh8 ph7 rd8", &TChessboard::ProbeMateByBishopMove, "f2", "d4", false},
        // Smothered mate by the knight.
        {"Kg1 Nh6 kh8 rg8 pg7 ph7", &TChessboard::ProbeMateByKnightMove, "h6", "f7", true},
        // A knight check uncovering the rook on the h-file: double check, the rook g8 cannot take.
        {"Kb1 Rh1 Nh4 kh8 rg8 pg7", &TChessboard::ProbeMateByKnightMove, "h4", "g6", true},
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_sBoard, 3);
        ASSERT_TRUE(board) << c.m_sBoard;
        const TBytes before(*board);
        EXPECT_EQ(Probe(*board, c.m_pProbe, c.m_sFrom, c.m_sTo), c.m_bMate) << c.m_sBoard;
        EXPECT_TRUE(TBytes(*board) == before) << "board changed: " << c.m_sBoard;
        // The copy path must agree.
        EXPECT_EQ(board->ProbeMateByTrialMove(Field(c.m_sFrom), Field(c.m_sTo)), c.m_bMate) << c.m_sBoard;
    }
}

// Every quiet direct check of a rook, bishop or knight on random positions: the in-place probe
// answers as the probe on a copy, and the board is unchanged.
TEST(SingleMoveMates, InPlaceAgreesWithCopy)
{
    int checks = 0, mates = 0;
    for (auto& board : MakeRandomRootBoards(1500, 4242u, 3)) {
        if (board->m_cWhiteKingCheck != -1 || board->m_cBlackKingCheck != -1)
            continue;
        const int king = board->BlackKingField();
        for (int from = 0; from < 64; ++from) {
            const uint8_t code = board->m_cFields[from];
            const uint8_t type = code & FIGURE_TYPE_MASK;
            if (!(code & FIGURE_WHITE) || (type != FIGURE_ROOK && type != FIGURE_BISHOP && type != FIGURE_KNIGHT))
                continue;
            const TProbe probe = type == FIGURE_ROOK     ? &TChessboard::ProbeMateByRookMove
                                 : type == FIGURE_BISHOP ? &TChessboard::ProbeMateByBishopMove
                                                         : &TChessboard::ProbeMateByKnightMove;
            for (int to = 0; to < 64; ++to) {
                if (board->m_cFields[to] || !BruteAttacks(board->m_cFields, from, to, false))
                    continue;
                uint8_t after[64];
                std::memcpy(after, board->m_cFields, 64);
                after[to] = code;
                after[from] = 0;
                if (!BruteAttacks(after, to, king, false))
                    continue;
                ++checks;
                const TBytes before(*board);
                const bool bInPlace = (board.get()->*probe)(FileOf(from), RankOf(from), FileOf(to), RankOf(to));
                ASSERT_TRUE(TBytes(*board) == before);
                const bool bCopy = board->ProbeMateByTrialMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
                ASSERT_EQ(bInPlace, bCopy) << "move " << from << "-" << to;
                mates += bCopy;
            }
        }
    }
    EXPECT_GT(checks, 300);
    EXPECT_GT(mates, 5);
}
