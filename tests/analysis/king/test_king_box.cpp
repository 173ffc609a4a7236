// The black king's box count against a plain walk: the flights field by field, then again with
// the black figures next to the king that only the king defends and White attacks twice taken
// off, then the dead-end look at every flight. Every count leaves the board as it found it.
#include "analysis/king/king_box.h"
#include "board/board_guards.h"
#include "common/board_setup.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "common/real_boards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

bool IsEdge(int field)
{
    return FileOf(field) == 0 || FileOf(field) == 7 || RankOf(field) == 0 || RankOf(field) == 7;
}

// The count as the mode-0 box count gives it, or -1 where the four-flights line cases decide.
int PlainBoxFlights(TChessboard& board, int allowance, bool bEdgeWeighted, bool& bTakenOff, std::vector<uint8_t>& flights)
{
    const int king = board.BlackKingField(), kf = board.m_cBlackKingFile;
    TFieldRestore lifted(board, static_cast<uint8_t>(king), 0);
    auto count = [&] {
        int n = 0, e = 0;
        flights.clear();
        for (const uint8_t neighbour : KING_NEIGHBOURS[king])
            if (!(board.m_cFields[neighbour] & FIGURE_BLACK) &&
                !board.IsFieldAttackedByWhiteThroughWhiteFigure(FileOf(neighbour), RankOf(neighbour))) {
                flights.push_back(neighbour);
                ++n;
                e += IsEdge(neighbour);
            }
        return bEdgeWeighted ? n - e / 2 : n;
    };
    const int r = count();
    if (r <= allowance)
        return r;
    const uint8_t* n = board.m_cFigureCounts;
    if (r == 4 && allowance == 3 && n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] >= 1)
        return -1;
    // Each figure is taken off as it is found: the neighbours after it are tested without it.
    std::vector<uint8_t> gone;
    uint8_t codes[8];
    board.m_cBlackKingFile = 15;
    for (const uint8_t neighbour : KING_NEIGHBOURS[king]) {
        uint8_t attackers[16];
        if ((board.m_cFields[neighbour] & FIGURE_BLACK) && !board.IsFieldAttackedByBlack(FileOf(neighbour), RankOf(neighbour)) &&
            board.ListWhiteAttackersWithPinFlags(FileOf(neighbour), RankOf(neighbour), attackers) >= 2) {
            codes[gone.size()] = board.m_cFields[neighbour];
            gone.push_back(neighbour);
            board.m_cFields[neighbour] = 0;
        }
    }
    board.m_cBlackKingFile = static_cast<int8_t>(kf);
    bTakenOff = !gone.empty();
    const int recount = count();
    for (size_t i = 0; i < gone.size(); ++i)
        board.m_cFields[gone[i]] = codes[i];
    return recount;
}

// The count of modes 1 and -1 from the mode-0 count r and its flights.
int PlainDeadEnds(TChessboard& board, int allowance, bool bEdgeWeighted, int r, const std::vector<uint8_t>& flights)
{
    if (r <= allowance)
        return r;
    const uint8_t* n = board.m_cFigureCounts;
    const int wQ = n[COUNT_WHITE_QUEENS], wR = n[COUNT_WHITE_ROOKS];
    const int white = wQ + wR + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
    const int black = n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
    for (const uint8_t flight : flights) {
        const int f = FileOf(flight), rr = RankOf(flight);
        const int k = bEdgeWeighted ? board.CountFreeFieldsAroundWithEdgeHalf(f, rr) : board.CountBlackKingFlightFieldsFrom(f, rr);
        if (k <= allowance ||
            (k == allowance + 1 && ((wQ > 0 && board.CanWhiteQueenLandSupportedNextTo(f, rr)) || (IsEdge(flight) && wQ + wR >= 1 && white >= 3 && black == 0))))
            continue;
        if (wQ + wR >= 3 && n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS] > 2 && board.CountFreeFieldsTwoFromBlackKingUpTo3() < 3)
            return 0;
        return r;
    }
    return 0;
}

} // namespace

TEST(BlackKingBoxFlights, MatchesThePlainWalkAndLeavesTheBoard)
{
    int compared = 0, takenOff = 0, deadEnded = 0;
    for (const auto& board : MakeRandomAndRealBoards(3000, 6121u)) {
        for (const bool bEdgeWeighted : {false, true})
            for (uint8_t allowance = 0; allowance <= 4; ++allowance) {
                bool bTakenOff = false;
                std::vector<uint8_t> flights;
                const int expected = PlainBoxFlights(*board, allowance, bEdgeWeighted, bTakenOff, flights);
                auto count = [&](int8_t mode) {
                    return bEdgeWeighted ? board->CountBlackKingBoxFlightsEdgeWeighted(allowance, mode)
                                         : board->CountBlackKingBoxFlights(allowance, mode);
                };
                if (expected >= 0) {
                    EXPECT_EQ(count(0), expected) << "allowance " << int(allowance) << " edge " << bEdgeWeighted;
                    const int deadEnds = PlainDeadEnds(*board, allowance, bEdgeWeighted, expected, flights);
                    EXPECT_EQ(count(1), deadEnds) << "allowance " << int(allowance) << " edge " << bEdgeWeighted;
                    EXPECT_EQ(count(-1), deadEnds);
                    ++compared;
                    takenOff += bTakenOff;
                    deadEnded += expected > allowance && deadEnds == 0;
                }
                const std::vector<uint8_t> before(board->m_cFields, board->m_cFields + 64);
                const int8_t kf = board->m_cBlackKingFile;
                // With no more neighbours free of black figures than the allowance no count may
                // pass it: the surrounded-king pre-check skips the count then.
                int free = 0;
                for (const uint8_t neighbour : KING_NEIGHBOURS[board->BlackKingField()])
                    free += !(board->m_cFields[neighbour] & FIGURE_BLACK);
                for (const int8_t mode : {-2, -1, 1}) {
                    const int r = count(mode);
                    if (free <= allowance) {
                        EXPECT_LE(r, allowance) << "mode " << int(mode);
                    }
                    EXPECT_TRUE(std::equal(before.begin(), before.end(), board->m_cFields));
                    EXPECT_EQ(board->m_cBlackKingFile, kf);
                }
            }
    }
    // Both ways of the recount are seen, and counts the dead ends bring to nothing.
    EXPECT_GT(takenOff, 20);
    EXPECT_GT(deadEnded, 20);
    EXPECT_GT(compared - takenOff, 1000);
}

TEST(BlackKingBoxFlights, RecountTakesEachFigureOffAsItIsFound)
{
    // The rook e7 is guarded by no black man and attacked twice (Re1, Nc8): taken off, it no
    // longer guards the knight f7, which Rf1 and Bh5 attack; with both off Rf1 covers f8, and
    // only d7 and d8 are left.
    auto board = MakeBoard("Ka1 Re1 Rf1 Nc8 Bh5 ke8 re7 nf7");
    EXPECT_EQ(board->CountBlackKingBoxFlights(0, 0), 2);
    EXPECT_EQ(board->m_cFields[Field("e7")], BLACK_ROOK);
    EXPECT_EQ(board->m_cFields[Field("f7")], BLACK_KNIGHT);
}

// The counts read from one set of White's attacks against the counts that lift the king and
// test each box in turn, for every field next to the king; lists trusted and not.
TEST(FlightCountsAroundKing, MatchTheBoxCountsOfEachNeighbour)
{
    int compared = 0, open = 0;
    for (const auto& board : MakeRandomAndRealBoards(3000, 7331u)) {
        for (const bool bListsValid : {true, false}) {
            const bool bWas = board->m_bWhiteFigureListsValid;
            board->m_bWhiteFigureListsValid = bWas && bListsValid;
            const std::vector<uint8_t> before(board->m_cFields, board->m_cFields + 64);
            const TFlightCountsAroundKing counts(*board);
            for (const uint8_t field : KING_NEIGHBOURS[board->BlackKingField()]) {
                const int f = FileOf(field), r = RankOf(field);
                const uint8_t plain = board->CountBlackKingFlightFieldsFrom(f, r);
                EXPECT_EQ(counts.From<false>(f, r), plain) << "field " << int(field);
                EXPECT_EQ(counts.From<true>(f, r), board->CountFreeFieldsAroundWithEdgeHalf(f, r)) << "field " << int(field);
                ++compared;
                open += plain > 0;
            }
            EXPECT_TRUE(std::equal(before.begin(), before.end(), board->m_cFields));
            board->m_bWhiteFigureListsValid = bWas;
        }
    }
    EXPECT_GT(compared, 20000);
    EXPECT_GT(open, 5000);
}

// The free unattacked fields two king steps away, up to three, against the field by field walk.
TEST(FlightCountsAroundKing, SecondRingCountMatchesTheFieldWalk)
{
    int seen[4] = {};
    for (const auto& board : MakeRandomAndRealBoards(3000, 9127u)) {
        const int kf = board->m_cBlackKingFile, kr = board->m_cBlackKingRank;
        int n = 0;
        for (int df = -2; df <= 2; ++df)
            for (int dr = -2; dr <= 2; ++dr) {
                const int f = kf + df, r = kr + dr;
                if (std::max(std::abs(df), std::abs(dr)) == 2 && IsOnBoard(f, r) && !(board->m_cFields[FieldOf(f, r)] & FIGURE_BLACK) &&
                    !board->IsFieldAttackedByWhite(f, r))
                    ++n;
            }
        const int expected = std::min(n, 3);
        EXPECT_EQ(board->CountFreeFieldsTwoFromBlackKingUpTo3(), expected);
        ++seen[expected];
    }
    for (const int s : seen)
        EXPECT_GT(s, 20);
}

// The dead-end look spares a flight with one flight beyond it only when the queen can land next
// to it with support. The queen f3 is pinned by the rook h3: with the knight e6 it attacks f8,
// but it cannot go there, so g8 (onward only to h8) is no dead end and the count stays.
TEST(BlackKingBoxFlights, PinnedQueenDoesNotMakeADeadEnd)
{
    struct TRow {
        const char* position;
        uint8_t expected;
    };
    const TRow rows[] = {
        {"Ka3 Qf3 Ne6 kh8 pg7 ph7 rh3", 1}, // pinned queen: the flight stays
        {"Ka2 Qf3 Ne6 kh8 pg7 ph7 rh3", 0}, // the same queen free: g8 leads nowhere
    };
    for (const TRow& row : rows) {
        auto board = MakeBoard(row.position);
        EXPECT_EQ(board->CountBlackKingBoxFlights(0, 1), row.expected) << row.position;
    }
}
