// Move generation and making moves measured by perft nodes per second, and the mate-in-one test
// by calls per second over a fixed set of positions.
#include "../tests/board/perft.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <random>
#include <vector>

namespace {

void RunPerft(benchmark::State& state, const char* fen, int depth)
{
    perft::TPerftRoot root = perft::ReadFen(fen, depth);
    uint64_t nodes = 0;
    for (auto _ : state)
        nodes += perft::Perft(*root.m_pBoard, depth);
    state.SetItemsProcessed(static_cast<int64_t>(nodes));
}

void BM_PerftInitialPosition(benchmark::State& state)
{
    RunPerft(state, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4);
}
BENCHMARK(BM_PerftInitialPosition)->Unit(benchmark::kMillisecond);

void BM_PerftMiddlegame(benchmark::State& state)
{
    RunPerft(state, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3);
}
BENCHMARK(BM_PerftMiddlegame)->Unit(benchmark::kMillisecond);

void BM_PerftEndgame(benchmark::State& state)
{
    RunPerft(state, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4);
}
BENCHMARK(BM_PerftEndgame)->Unit(benchmark::kMillisecond);

// Rook and king against the lone king: king steps and legality tests on a bare board.
void BM_PerftBareKing(benchmark::State& state)
{
    RunPerft(state, "8/8/2K5/R7/8/8/8/6k1 w - - 0 1", 5);
}
BENCHMARK(BM_PerftBareKing)->Unit(benchmark::kMillisecond);

// A fixed set of positions with White to move: random figures around a black king that often
// stands on the edge, so that mates, near-mates and quiet positions all occur. bInCheck: only
// positions with the white king in check, else only those without.
std::vector<std::unique_ptr<TChessboard>> MateTestPositions(bool bInCheck = false)
{
    std::mt19937 random(4242);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static constexpr uint8_t pool[] = {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN, WHITE_PAWN,
                                       BLACK_ROOK,  BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN, BLACK_PAWN, BLACK_PAWN};
    std::vector<std::unique_ptr<TChessboard>> boards;
    while (boards.size() < 256) {
        auto board = std::make_unique<TChessboard>(true);
        uint8_t* fields = board->m_cFields;
        const int blackKing = below(2) ? FieldOf(below(8), 7) : below(64);
        const int whiteKing = below(64);
        if (std::abs(FileOf(blackKing) - FileOf(whiteKing)) <= 1 && std::abs(RankOf(blackKing) - RankOf(whiteKing)) <= 1)
            continue;
        fields[blackKing] = BLACK_KING;
        fields[whiteKing] = WHITE_KING;
        for (int n = 3 + below(8); n > 0; --n) {
            const uint8_t code = pool[below(sizeof(pool))];
            const int s = below(64);
            if (!fields[s] && !((code & FIGURE_PAWN) && (s < 8 || s > 55)))
                fields[s] = code;
        }
        board->m_shPliesLeft = board->m_shPliesAtRoot = 5;
        if (board->TryRecountAndValidate(false) && board->m_cBlackKingCheck == -1 &&
            (board->m_cWhiteKingCheck != -1) == bInCheck)
            boards.push_back(std::move(board));
    }
    return boards;
}

void RunMateInOne(benchmark::State& state, bool bInCheck)
{
    const auto boards = MateTestPositions(bInCheck);
    for (auto _ : state)
        for (const auto& board : boards)
            benchmark::DoNotOptimize(board->HasWhiteMateInOne());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}

void BM_HasWhiteMateInOne(benchmark::State& state) { RunMateInOne(state, false); }
BENCHMARK(BM_HasWhiteMateInOne);

// White in check: the replies, most of which leave the black king a flight.
void BM_HasWhiteMateInOneInCheck(benchmark::State& state) { RunMateInOne(state, true); }
BENCHMARK(BM_HasWhiteMateInOneInCheck);

// White pawns on the seventh rank under a black king on the two top ranks, White not in check:
// most promotions that check leave the king a flight, which the walk's pre-test sees before
// the probe.
void BM_HasWhiteMateInOnePromotions(benchmark::State& state)
{
    std::mt19937 random(7707);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static constexpr uint8_t pool[] = {WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, BLACK_ROOK,
                                       BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN, BLACK_PAWN};
    std::vector<std::unique_ptr<TChessboard>> boards;
    while (boards.size() < 256) {
        auto board = std::make_unique<TChessboard>(true);
        uint8_t* fields = board->m_cFields;
        const int blackKing = FieldOf(below(8), 6 + below(2)), whiteKing = below(40);
        if (std::abs(FileOf(blackKing) - FileOf(whiteKing)) <= 1 && std::abs(RankOf(blackKing) - RankOf(whiteKing)) <= 1)
            continue;
        fields[blackKing] = BLACK_KING;
        fields[whiteKing] = WHITE_KING;
        for (int n = 1 + below(3); n > 0; --n)
            if (const int s = FieldOf(below(8), 6); !fields[s])
                fields[s] = WHITE_PAWN;
        for (int n = 2 + below(5); n > 0; --n) {
            const uint8_t code = pool[below(sizeof(pool))];
            const int s = code == BLACK_PAWN ? 8 + below(48) : below(64);
            if (!fields[s])
                fields[s] = code;
        }
        board->m_shPliesLeft = board->m_shPliesAtRoot = 5;
        if (board->TryRecountAndValidate(false) && board->m_cBlackKingCheck == -1 && board->m_cWhiteKingCheck == -1)
            boards.push_back(std::move(board));
    }
    for (auto _ : state)
        for (const auto& board : boards)
            benchmark::DoNotOptimize(board->HasWhiteMateInOne());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}
BENCHMARK(BM_HasWhiteMateInOnePromotions);

// The walk on positions given as FEN, White to move, neither in check nor with a mate.
template <std::size_t N>
void RunMateInOneOnFens(benchmark::State& state, const char* const (&fens)[N])
{
    std::vector<perft::TPerftRoot> roots;
    for (const char* fen : fens) {
        roots.push_back(perft::ReadFen(fen, 5));
        if (roots.back().m_pBoard->m_cWhiteKingCheck != -1 || roots.back().m_pBoard->HasWhiteMateInOne()) {
            state.SkipWithError("a position in check or with a mate");
            return;
        }
    }
    for (auto _ : state)
        for (const auto& root : roots)
            benchmark::DoNotOptimize(root.m_pBoard->HasWhiteMateInOne());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(roots.size()));
}

// Game positions with 20 to 30 men and White to move: the walk over every White figure finds
// no mate, as in most nodes of such a search.
void BM_HasWhiteMateInOneManyMen(benchmark::State& state)
{
    static const char* const fens[] = {
        "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8",
        "r2q1rk1/1b1nbppp/p2ppn2/1p6/3NP3/1BN1B3/PPP1QPPP/R4RK1 w - - 0 11",
        "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PBQ2PPP/R4RK1 w - - 0 12",
        "r4rk1/pp1qbppp/2n1bn2/3p4/3P4/2NBBN2/PPQ2PPP/R4RK1 w - - 0 13",
        "3r1rk1/ppq1bppp/2n1pn2/8/2BP4/P1N1PN2/1PQ2PPP/3R1RK1 w - - 0 15",
        "r1b2rk1/2q1bppp/p1nppn2/1p6/4PP2/1NN1B3/PPP1B1PP/R2Q1R1K w - - 0 12",
    };
    RunMateInOneOnFens(state, fens);
}
BENCHMARK(BM_HasWhiteMateInOneManyMen);

// A lone queen that guards a flight from its field and checks from one that does not: the
// check is refused before the probe.
void BM_HasWhiteMateInOneQueenGivesUpAFlight(benchmark::State& state)
{
    static const char* const fens[] = {
        "7k/6p1/8/8/8/8/Q7/K7 w - - 0 1",
        "7k/7p/8/8/8/8/8/2K3Q1 w - - 0 1",
        "k7/p7/8/8/8/8/7Q/6K1 w - - 0 1",
    };
    RunMateInOneOnFens(state, fens);
}
BENCHMARK(BM_HasWhiteMateInOneQueenGivesUpAFlight);

// The game positions of the full corpus part and positions two and four random plies from them,
// White to move and not in check: queens and rooks with many checking fields, most of which
// leave the black king a flight, so the walk's flight pre-test spares their probes.
void BM_HasWhiteMateInOneGamePositions(benchmark::State& state)
{
    static const char* const fens[] = {
        "4kb1r/2Qn1ppp/pr2bn2/2p5/2B1P3/4BN2/PPP2PPP/2KR3R w k - 0 1",
        "1k2r1r1/2p1b1pp/p2p1n2/N3n3/2Q1PB2/8/PPP2P1P/2KR1R2 w - - 0 1",
        "r3k3/pbq3Rp/1p2pP2/3pB3/P6r/5B2/1P3P2/1NQ2RK1 w q - 0 1",
        "3R4/8/B3p1pk/p3PpNp/2p4P/2P5/PrPK1PP1/7R w - - 0 1",
        "rnbqkbnr/1p3ppp/p7/2pp4/2BQP3/2N1BN2/PPP2PPP/2KR3R w kq - 0 1",
        "1r2kb1r/1Q1n1ppp/p3bn2/2p5/2B1P3/4BN2/PPP2PPP/2KR3R w k - 0 1",
        "5k2/1ppn4/3pp1Q1/7p/3PbP1B/1P4P1/P4P1P/2R1R1K1 w - - 0 1",
        "6k1/8/p4p2/1p1p1rp1/1Q1N4/PB4B1/P1P2PPP/1R1K3R w - - 0 1",
        "3r2k1/3P3p/1p2qr1P/p1p1B1p1/6P1/4QN2/PP5R/R3KB2 w Q - 0 1",
        "rn1qkbnr/1p3ppp/p3b3/2ppQ3/2B1P3/2N1BN2/PPP2PPP/2KR3R w kq - 0 1",
        "r2qkbnr/1p1n1ppp/p3b3/2pNQ3/2B1P3/4BN2/PPP2PPP/2KR3R w kq - 0 1",
        "2b2R2/pr2Q1p1/kp2p3/8/3pN3/3P2P1/PP4PP/R1B3K1 w - - 0 1",
        "r5k1/Q6r/N1p2pp1/4p2p/PBP4P/6P1/1PP2P1R/R3K3 w Q - 0 1",
        "B3k1r1/3p1pp1/1p5p/pQ2p1b1/PnP2B2/7N/1P3PP1/R4K1R w - - 0 1",
        "r1bnq2k/pp2r1p1/3b1nP1/2p1pP1p/P1B1N2Q/2PP4/1P5P/R1B2RK1 w - - 0 1",
    };
    std::mt19937 random(5150);
    std::vector<perft::TPerftRoot> roots;
    std::vector<TChessboard*> boards;
    for (const char* fen : fens) {
        for (int plies = 0; plies <= 4; plies += 2) {
            for (int line = 0; line < (plies ? 3 : 1); ++line) {
                // One root per line: the mate test writes the stack slots below its board.
                roots.push_back(perft::ReadFen(fen, 5));
                TChessboard* board = roots.back().m_pBoard.get();
                for (int ply = 0; ply < plies && board; ++ply) {
                    TMove moves[MAX_MOVES];
                    int count = 0;
                    const bool bWhite = board->IsWhiteToMove();
                    if (bWhite && board->m_cWhiteKingCheck != -1)
                        count = board->GenerateWhiteCheckReplies(moves);
                    else if (!bWhite && board->m_cBlackKingCheck != -1)
                        count = board->GenerateBlackCheckReplies(moves);
                    else
                        for (int s = 0; s < 64 && count < MAX_MOVES - 32; ++s) {
                            const uint8_t code = board->m_cFields[s];
                            if (bWhite && (code & FIGURE_WHITE))
                                count += board->GenerateWhiteFigureMoves(static_cast<uint8_t>(s), moves + count);
                            else if (!bWhite && (code & FIGURE_BLACK))
                                count += board->GenerateBlackFigureMoves(static_cast<uint8_t>(s), moves + count);
                        }
                    TChessboard* next = count ? board->CopyToNextSlot() : nullptr;
                    TMove move = count ? moves[random() % static_cast<unsigned>(count)] : TMove{};
                    if (next && !(bWhite ? next->MakeWhiteMove<true>(move) : next->MakeBlackMove<false, true>(move) != 0))
                        next = nullptr;
                    board = next;
                }
                if (board && board->m_cWhiteKingCheck == -1)
                    boards.push_back(board);
            }
        }
    }
    for (auto _ : state)
        for (TChessboard* board : boards)
            benchmark::DoNotOptimize(board->HasWhiteMateInOne());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}
BENCHMARK(BM_HasWhiteMateInOneGamePositions);

} // namespace
