// The short mate tests asked at every search node: HasWhiteMateInTwo (3 plies) and
// HasWhiteMateInThree (5 plies) over a fixed set of positions, register off; and the mate in
// one on full game boards, where most white figures give no discovered check, and on bare ones.
#include "board/chessboard.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// Every 97th line of tests/analysis/fixtures/mate_in_two_table.txt: Stockfish's shortest mate
// within three moves (0 none), then the position.
const char* const POSITIONS[][2] = {
    {"0", "8/8/1R6/b7/8/5p1q/4B1pp/K5k1"}, {"0", "2K5/8/8/8/7R/8/P7/k7"},
    {"1", "8/8/1Q1N4/4Q3/8/5PK1/5Q2/5b1k"}, {"0", "6r1/5p1p/7k/6N1/7K/1N6/3N4/8"},
    {"0", "8/7Q/1K4q1/6q1/8/8/qn2n3/N1k5"}, {"0", "4R3/8/8/4N2n/kr6/b7/K3p3/8"},
    {"0", "k7/1n5N/8/8/3P4/8/K7/8"}, {"0", "7k/1P1P1n2/Q4np1/8/B3q3/4K3/8/8"},
    {"2", "8/2n5/5K1Q/3B4/6r1/2R3N1/3q1p2/4k3"}, {"2", "k1N5/1b5Q/1P4K1/8/8/2Q5/8/8"},
    {"2", "7k/4Rb1n/4Qp2/8/8/6K1/8/4R3"}, {"0", "2K5/8/k1B5/1N6/5P2/8/8/3Q4"},
    {"2", "7Q/4Q3/8/8/1R6/4R2K/8/2k5"}, {"0", "1k1n4/1b1p4/2r2NR1/8/4P3/1Q6/2p1K2R/8"},
    {"0", "7k/6p1/5P2/1Q1K4/8/8/8/1N6"}, {"0", "5qkb/N7/5pB1/4Q3/4b3/8/1b4P1/7K"},
    {"0", "8/1B2KN2/8/8/1k6/8/8/8"}, {"0", "8/8/8/8/3n4/4NBK1/8/4k2N"},
    {"0", "1r6/k2K4/p7/1P1Q4/8/8/8/8"}, {"0", "3k4/P7/4p3/4K3/8/5R2/5NN1/8"},
    {"0", "8/8/7K/1k6/8/B1B5/8/8"}, {"0", "8/5b2/P7/8/8/8/3r3B/1k5K"},
    {"0", "6k1/5qN1/1R4K1/8/7P/3Q4/8/8"}, {"0", "8/8/8/4K1B1/3Q4/7k/4PP2/8"},
};

// Positions met by the search of two game-like problems with 20 to 30 men (placements only),
// White to move.
const char* const FULL_BOARDS[] = {
    "8/5k1r/N1p2pp1/1r2p2p/P1P4P/6P1/1PPK1P1R/1R6", "1Q6/5k1r/r1p3p1/P4p1p/1BP1p2P/6P1/1PP2P1R/R3K3",
    "r7/4Bk2/r1p2pp1/7p/P1P1p2P/5PPR/1PP5/2R1K3", "1r6/3pkpp1/1p6/p2B2p1/P1P5/7N/nP3PP1/2R2K1R",
    "r7/3p1kp1/1p3pNp/pQ2p3/P1P5/6P1/nP3P2/3R1K1R", "B3k1r1/3p2p1/1p1Q1p1p/p5NR/P1P5/5p2/1P3PP1/R4K2",
    "r7/3pkpp1/1p6/p2Qp1p1/P1P5/4B3/1P3PP1/2n1RKR1", "B3k1r1/3R2p1/1p5p/p2Q1pb1/P1P5/6pN/1P3P2/5K1R",
    "B3k2r/2R2pp1/1pn5/pQ2B1Np/P1P5/8/1P3PP1/5K1R", "6r1/4kp2/1pB3pp/p3p3/P1P2B1b/5P1N/nP4P1/3R1K1R",
    "B5r1/3p1pp1/4k2p/p3p1b1/P1P5/8/nP3PPR/5K2", "4k1r1/3p2p1/1p3p1p/pQ6/P1P1Bb2/5P2/nP2KP2/R5R1",
    "r7/3pkpp1/1p5p/pQ4b1/P1P5/5R1N/nP2KPP1/6R1", "6r1/1B1p1kp1/5p1p/p3p3/PnP2b2/1P5N/4KPP1/R6R",
    "4k1r1/3p2p1/1p3p1p/p1PBp3/P7/3n2bN/1P3PP1/3R1K2", "B4kr1/3p1p2/1p4pp/pQ4b1/P1P2P2/8/nP3P2/4RKNR",
    "1Q4r1/3pkpp1/1p5p/p5b1/P1P1Bp2/5P2/nP4P1/R4KNR", "4k1r1/3p2p1/1p1R3p/pQ2p3/PnP2b2/1P6/5PPp/5K1R",
    "6r1/3pkpp1/1p5p/pQ4b1/P1P2p2/5P2/1Pn2NP1/R4K1R", "B5r1/3pkpQ1/1p5p/p5b1/P1P2p2/4B2N/nP4P1/5K1R",
    "r7/3pkpp1/1P3b1p/pQ6/P7/7N/1P3PP1/R4K1R", "B5r1/3pk1p1/1p3p1p/6b1/P1P2p2/1p5N/1P3PP1/R4K1R",
    "6r1/3pk1p1/5p1p/p5b1/P1P2p2/5B1N/nP2K1PB/R6R", "4k1r1/3p2p1/5p1p/p1pBp3/P1P3P1/7N/nP1b1P2/5K1R",
};

std::unique_ptr<TChessboard> MakeBoard(const char* placement, uint16_t plies)
{
    static const std::string letters = "KQRBNPkqrbnp";
    static const uint8_t codes[] = {WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN,
                                    BLACK_KING, BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
    auto board = std::make_unique<TChessboard>(true);
    int rank = 7, file = 0;
    for (const char* c = placement; *c; ++c) {
        if (*c == '/') {
            --rank;
            file = 0;
        } else if (*c >= '1' && *c <= '8') {
            file += *c - '0';
        } else {
            board->m_cFields[FieldOf(file++, rank)] = codes[letters.find(*c)];
        }
    }
    if (!board->TryRecountAndValidate(true))
        return nullptr;
    board->m_shPliesLeft = board->m_shPliesAtRoot = plies;
    return board;
}

std::vector<std::unique_ptr<TChessboard>> MakeBoards(uint16_t plies)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    for (const auto& position : POSITIONS) {
        auto board = MakeBoard(position[1], plies);
        if (!board)
            continue;
        boards.push_back(std::move(board));
    }
    return boards;
}

template <bool bThree>
void BM_ShortMate(benchmark::State& state)
{
    auto boards = MakeBoards(bThree ? 5 : 3);
    size_t i = 0;
    for (auto _ : state) {
        TChessboard& board = *boards[i];
        const bool bMate = bThree ? board.HasWhiteMateInThree() : board.HasWhiteMateInTwo();
        benchmark::DoNotOptimize(bMate);
        i = (i + 1) % boards.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void RunMateInOne(benchmark::State& state, const std::vector<std::unique_ptr<TChessboard>>& boards)
{
    for (auto _ : state)
        for (const auto& board : boards)
            benchmark::DoNotOptimize(board->HasWhiteMateInOne());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}

void BM_MateInOneFullBoards(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    for (const char* placement : FULL_BOARDS)
        if (auto board = MakeBoard(placement, 1); board && board->m_cWhiteKingCheck == -1)
            boards.push_back(std::move(board));
    RunMateInOne(state, boards);
}

// One letter per field, a1..h8, '.' for an empty field, from a placement.
std::string LettersOf(const char* placement)
{
    std::string letters(64, '.');
    int rank = 7, file = 0;
    for (const char* c = placement; *c; ++c) {
        if (*c == '/')
            --rank, file = 0;
        else if (*c >= '1' && *c <= '8')
            file += *c - '0';
        else
            letters[8 * rank + file++] = *c;
    }
    return letters;
}

// A placement from one letter per field, a1..h8, '.' for an empty field.
std::string PlacementOf(const std::string& letters)
{
    std::string placement;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = letters[8 * rank + file];
            if (c == '.') {
                ++empty;
                continue;
            }
            if (empty)
                placement += static_cast<char>('0' + empty);
            empty = 0;
            placement += c;
        }
        if (empty)
            placement += static_cast<char>('0' + empty);
        if (rank)
            placement += '/';
    }
    return placement;
}

// Every field passes.
constexpr auto ANY_FIELD = [](const std::string&, int) { return true; };

// The placement `letters` (one letter per field, a1..h8) with a white queen on each free field
// that wanted(letters, field) accepts, in turn, added to boards; those with either king in check
// left out.
template <class TWanted = decltype(ANY_FIELD)>
void AddQueenOnFreeFields(const std::string& letters, std::vector<std::unique_ptr<TChessboard>>& boards,
                          const TWanted& wanted = ANY_FIELD)
{
    for (int s = 0; s < 64; ++s) {
        if (letters[s] != '.' || !wanted(letters, s))
            continue;
        std::string withQueen = letters;
        withQueen[s] = 'Q';
        if (auto board = MakeBoard(PlacementOf(withQueen).c_str(), 1);
            board && board->m_cBlackKingCheck == -1 && board->m_cWhiteKingCheck == -1)
            boards.push_back(std::move(board));
    }
}

// The boards of a few king placements with `figure` on every free field, and beside it a `fixed`
// figure (when not '.') on each of `fixedFields` in turn; Black not in check.
std::vector<std::unique_ptr<TChessboard>> KingPlacementBoards(char figure, char fixed, std::initializer_list<int> fixedFields)
{
    static constexpr int KINGS[][2] = {{56, 42}, {57, 43}, {60, 44}, {39, 37}, {35, 19}, {63, 46}};
    std::vector<std::unique_ptr<TChessboard>> boards;
    for (const auto& [black, white] : KINGS)
        for (const int f : fixedFields)
            for (int s = 0; s < 64; ++s) {
                std::string letters(64, '.');
                letters[black] = 'k';
                letters[white] = 'K';
                if (fixed != '.') {
                    if (letters[f] != '.' || s == f)
                        continue;
                    letters[f] = fixed;
                }
                if (letters[s] != '.')
                    continue;
                letters[s] = figure;
                if (auto board = MakeBoard(PlacementOf(letters).c_str(), 1); board && board->m_cBlackKingCheck == -1)
                    boards.push_back(std::move(board));
            }
    return boards;
}

// The mate in one of the bare endings: king and queen or rook against the king, the line figure
// on every free field of a few king placements. Most checks leave a flight, which the cover test
// finds without a probe.
void BM_MateInOneBareBoards(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards = KingPlacementBoards('Q', '.', {0});
    for (auto& board : KingPlacementBoards('R', '.', {0}))
        boards.push_back(std::move(board));
    RunMateInOne(state, boards);
}

// King, queen and rook against the king: the queen on every free field, the rook on a corner.
// Many queen checks land next to the king, where the rook may guard the queen's field.
void BM_MateInOneQueenAndRook(benchmark::State& state) { RunMateInOne(state, KingPlacementBoards('Q', 'R', {0, 7})); }

// A line figure on every free field of a few king placements and a black knight on one of three
// middle fields: the knight stands on some of the line figure's paths to the king, the king's
// or the figure's leg, and leaves the others open.
void BM_MateInOneLineFigureAndBlocker(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards = KingPlacementBoards('Q', 'n', {27, 36, 45});
    for (auto& board : KingPlacementBoards('R', 'n', {27, 36, 45}))
        boards.push_back(std::move(board));
    RunMateInOne(state, boards);
}

// A queen on every free field of a few king placements and a black pawn beside some of the
// kings: the queen's checks find the king's flights one by one, and a neighbour Black holds is
// none of them.
void BM_MateInOneQueenAndHeldNeighbour(benchmark::State& state) { RunMateInOne(state, KingPlacementBoards('Q', 'p', {49, 52, 36})); }

// A knight on every free field of a few king placements and a rook on a corner: the knight's
// checks find the king's flights free or attacked, most of them by their attack test alone.
void BM_MateInOneKnightAndRook(benchmark::State& state) { RunMateInOne(state, KingPlacementBoards('N', 'R', {0, 7})); }

// A knight on every free field of a few king placements and a black pawn beside some of the
// kings: the flights the knight's jump covers and the neighbour Black holds are passed over
// without a look at their fields.
void BM_MateInOneKnightAndHeldNeighbour(benchmark::State& state) { RunMateInOne(state, KingPlacementBoards('N', 'p', {49, 52, 36})); }

// A bishop on every free field of a few king placements and a rook on a corner: the bishop's
// checks leave flights on its diagonals, which its cover test asks by the fields between alone.
void BM_MateInOneBishopAndRook(benchmark::State& state) { RunMateInOne(state, KingPlacementBoards('B', 'R', {0, 7})); }

// The full boards with their white queen taken off and put on each free field that wanted(letters,
// field) accepts, letters the placement one letter per field, a1..h8; the boards in check left out.
template <class TWanted>
std::vector<std::unique_ptr<TChessboard>> QueenMovedFullBoards(TWanted&& wanted)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    for (const char* placement : FULL_BOARDS) {
        std::string letters = LettersOf(placement);
        std::replace(letters.begin(), letters.end(), 'Q', '.');
        AddQueenOnFreeFields(letters, boards, wanted);
    }
    return boards;
}

// The full boards with a white pawn added on each free field two ranks below the black king and
// at most two files aside, once with the field ahead of it as it is and once held by a black
// pawn: the walk visits only the pawns with a step or a capture that checks.
void BM_MateInOnePawnsBelowTheKing(benchmark::State& state)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    for (const char* placement : FULL_BOARDS) {
        const std::string letters = LettersOf(placement);
        const int king = static_cast<int>(letters.find('k'));
        for (int s = 0; s < 64; ++s) {
            if (letters[s] != '.' || RankOf(s) < 1 || RankOf(s) != RankOf(king) - 2 || std::abs(FileOf(s) - FileOf(king)) > 2)
                continue;
            for (const bool bHeld : {false, true}) {
                std::string withPawn = letters;
                withPawn[s] = 'P';
                if (bHeld && withPawn[s + 8] == '.')
                    withPawn[s + 8] = 'p';
                if (auto board = MakeBoard(PlacementOf(withPawn).c_str(), 1);
                    board && board->m_cBlackKingCheck == -1 && board->m_cWhiteKingCheck == -1)
                    boards.push_back(std::move(board));
            }
        }
    }
    RunMateInOne(state, boards);
}

// The full boards with their white queen on every third field in turn, where free: the queen's
// rays end at their first men, and few of the fields it reaches see the king.
void BM_MateInOneQueenOnFullBoards(benchmark::State& state)
{
    RunMateInOne(state, QueenMovedFullBoards([](const std::string&, int s) { return s % 3 == 0; }));
}

// The full boards with their white queen on every free field two files or ranks from the black
// king in turn: many of its checks land next to the king, most of them where the king takes it,
// and some queens stand on a line with the king behind a man of their own or a black one.
void BM_MateInOneQueenNearTheKing(benchmark::State& state)
{
    RunMateInOne(state, QueenMovedFullBoards([](const std::string& letters, int s) {
                     const int king = static_cast<int>(letters.find('k'));
                     return std::max(std::abs(FileOf(s) - FileOf(king)), std::abs(RankOf(s) - RankOf(king))) == 2;
                 }));
}

// The full boards with their white queen on every free field of its own king's lines in turn:
// the walk takes the queen's pin, by a black line figure further out or by none, once per board.
void BM_MateInOneQueenOnItsKingsLine(benchmark::State& state)
{
    RunMateInOne(state, QueenMovedFullBoards([](const std::string& letters, int s) {
                     const int king = static_cast<int>(letters.find('K'));
                     const int df = FileOf(s) - FileOf(king), dr = RankOf(s) - RankOf(king);
                     return df == 0 || dr == 0 || df == dr || df == -dr;
                 }));
}

// The full boards with their white queen on every free field in turn, kept where the black king
// has two free flights or more: on most of them no field of the queen's covers them all.
void BM_MateInOneQueenAndFreeFlights(benchmark::State& state)
{
    auto boards = QueenMovedFullBoards(ANY_FIELD);
    std::erase_if(boards, [](const std::unique_ptr<TChessboard>& board) { return board->CountBlackKingFlightFields() < 2; });
    RunMateInOne(state, boards);
}

// A king on the back rank behind its three pawns, a white queen on every free field and one black
// rook, knight, bishop or queen on a few fields: most of the queen's checks that leave no flight
// are answered by a black figure that takes the queen or steps between.
void BM_MateInOneQueenChecksAnswered(benchmark::State& state)
{
    static constexpr std::pair<char, int> DEFENDERS[] = {{'r', 56}, {'r', 59}, {'n', 51}, {'n', 45}, {'b', 42}, {'q', 24}};
    std::vector<std::unique_ptr<TChessboard>> boards;
    for (const auto& [defender, field] : DEFENDERS) {
        std::string letters(64, '.');
        letters[62] = 'k';
        letters[53] = letters[54] = letters[55] = 'p';
        letters[6] = 'K';
        letters[field] = defender;
        AddQueenOnFreeFields(letters, boards);
    }
    RunMateInOne(state, boards);
}

// An open black king in the middle with a few men of both sides, a white queen on every free
// field: many of its checks land next to the king, where its steps cover most of the flights.
void BM_MateInOneQueenBesideTheKing(benchmark::State& state)
{
    static constexpr int KINGS[] = {35, 44, 60, 27};
    std::vector<std::unique_ptr<TChessboard>> boards;
    for (const int king : KINGS) {
        std::string letters(64, '.');
        letters[king] = 'k';
        letters[0] = 'K';
        letters[42] = 'p';
        letters[21] = 'N';
        letters[14] = 'B';
        letters[30] = 'p';
        AddQueenOnFreeFields(letters, boards);
    }
    RunMateInOne(state, boards);
}

// A black king whose neighbours the white king and pawns guard, all but one or two, a white queen
// on every free field: the queen's flight search passes over the guarded neighbours.
void BM_MateInOneQueenAndGuardedFlights(benchmark::State& state)
{
    static constexpr int PAWN_SETS[][4] = {{34, 38, 42, 46}, {34, 38, 42, 15}, {33, 38, 42, 46}};
    std::vector<std::unique_ptr<TChessboard>> boards;
    for (const auto& pawns : PAWN_SETS) {
        std::string letters(64, '.');
        letters[44] = 'k';
        letters[28] = 'K';
        letters[9] = letters[49] = 'p';
        for (const int p : pawns)
            letters[p] = 'P';
        AddQueenOnFreeFields(letters, boards);
    }
    RunMateInOne(state, boards);
}

// A black king on an open board and the white king far off on the lines of its neighbours (the
// file below it, a diagonal), a white rook and two pawns, a white queen on every free field: the
// queen's flight search meets the white king on a neighbour's line at many of its tests.
void BM_MateInOneQueenAndFarWhiteKing(benchmark::State& state)
{
    static constexpr int KINGS[][2] = {{60, 4}, {62, 14}, {43, 3}, {52, 16}};
    std::vector<std::unique_ptr<TChessboard>> boards;
    for (const auto& [black, white] : KINGS) {
        std::string letters(64, '.');
        letters[black] = 'k';
        letters[white] = 'K';
        letters[0] = 'R';
        letters[9] = letters[10] = 'P';
        AddQueenOnFreeFields(letters, boards);
    }
    RunMateInOne(state, boards);
}

// The white king in check from a black rook, bishop or knight on every field that gives it, a
// white rook on a corner: most replies are king's steps, which check only by uncovering a line.
void BM_MateInOneKingInCheck(benchmark::State& state)
{
    static constexpr int KINGS[][2] = {{56, 42}, {60, 44}, {39, 37}, {35, 19}, {63, 46}, {7, 21}};
    std::vector<std::unique_ptr<TChessboard>> boards;
    for (const auto& [black, white] : KINGS)
        for (const char checker : {'r', 'b', 'n'})
            for (const int rook : {0, 7})
                for (int s = 0; s < 64; ++s) {
                    std::string letters(64, '.');
                    letters[black] = 'k';
                    letters[white] = 'K';
                    if (letters[rook] == '.')
                        letters[rook] = 'R';
                    if (letters[s] != '.')
                        continue;
                    letters[s] = checker;
                    if (auto board = MakeBoard(PlacementOf(letters).c_str(), 1);
                        board && board->m_cBlackKingCheck == -1 && board->m_cWhiteKingCheck != -1)
                        boards.push_back(std::move(board));
                }
    RunMateInOne(state, boards);
}

} // namespace

BENCHMARK(BM_MateInOneKingInCheck)->Name("HasWhiteMateInOneKingInCheck");
BENCHMARK(BM_MateInOnePawnsBelowTheKing)->Name("HasWhiteMateInOnePawnsBelowTheKing");
BENCHMARK(BM_MateInOneQueenAndFarWhiteKing)->Name("HasWhiteMateInOneQueenAndFarWhiteKing");
BENCHMARK(BM_MateInOneQueenAndGuardedFlights)->Name("HasWhiteMateInOneQueenAndGuardedFlights");
BENCHMARK(BM_MateInOneQueenBesideTheKing)->Name("HasWhiteMateInOneQueenBesideTheKing");
BENCHMARK(BM_MateInOneQueenChecksAnswered)->Name("HasWhiteMateInOneQueenChecksAnswered");
BENCHMARK(BM_MateInOneQueenOnItsKingsLine)->Name("HasWhiteMateInOneQueenOnItsKingsLine");
BENCHMARK(BM_MateInOneQueenAndFreeFlights)->Name("HasWhiteMateInOneQueenAndFreeFlights");
BENCHMARK(BM_MateInOneQueenOnFullBoards)->Name("HasWhiteMateInOneQueenOnFullBoards");
BENCHMARK(BM_MateInOneQueenNearTheKing)->Name("HasWhiteMateInOneQueenNearTheKing");
BENCHMARK(BM_MateInOneKnightAndRook)->Name("HasWhiteMateInOneKnightAndRook");
BENCHMARK(BM_MateInOneKnightAndHeldNeighbour)->Name("HasWhiteMateInOneKnightAndHeldNeighbour");
BENCHMARK(BM_MateInOneBishopAndRook)->Name("HasWhiteMateInOneBishopAndRook");
BENCHMARK(BM_MateInOneQueenAndHeldNeighbour)->Name("HasWhiteMateInOneQueenAndHeldNeighbour");
BENCHMARK(BM_MateInOneLineFigureAndBlocker)->Name("HasWhiteMateInOneLineFigureAndBlocker");
BENCHMARK(BM_MateInOneBareBoards)->Name("HasWhiteMateInOneBareBoards");
BENCHMARK(BM_MateInOneQueenAndRook)->Name("HasWhiteMateInOneQueenAndRook");
BENCHMARK(BM_MateInOneFullBoards)->Name("HasWhiteMateInOneFullBoards");
BENCHMARK(BM_ShortMate<false>)->Name("HasWhiteMateInTwo");
BENCHMARK(BM_ShortMate<true>)->Name("HasWhiteMateInThree");
