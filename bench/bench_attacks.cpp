// Attack tests over every field of a fixed set of positions.
#include "analysis/king/king_box.h"
#include "board/chessboard.h"
#include "board/field_words.h"
#include "board/geometry.h"
#include "board/plain_black_king_steps.h"
#include "board/white_attack_sets.h"
#include "filters/moved_figure_safety.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

namespace {

uint8_t CodeOfLetter(char letter)
{
    const std::string letters = "KQRBNPkqrbnp";
    const uint8_t codes[] = {WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN,
                             BLACK_KING, BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
    return codes[letters.find(letter)];
}

// Middlegame-like and problem-like positions: open lines, pins, batteries, knights.
const char* const POSITIONS[] = {
    "Ra1 Nb1 Bc1 Qd1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7 ra8 nb8 bc8 qd8 ke8 bf8 ng8 rh8",
    "Kg1 Rf1 Qd3 Bc2 Nf3 Pf2 Pg2 Ph2 Pd4 Pe5 kg8 rf8 qd8 bc8 nc6 pf7 pg7 ph7 pd5 pe6",
    "Kh1 Qb3 Rd1 Re1 Bb2 Nc3 Pa2 Pg2 Ph2 kb8 qe7 rd8 rh8 bd6 nf6 pa7 pb7 pc6 pg6",
    "Kc1 Qh5 Rd1 Bd3 Ne4 kg8 qe7 rf8 bb7 nd7 pf7 pg7 ph7",
    "Ke1 Ra4 Bb5 Nd5 kh8 qd7 re8 be6 pg7 ph6",
    "Kb2 Qg6 Rf1 Bc4 kh8 rg8 bf8 ne7 pg7 ph7",
    "Ka1 Qd4 Rb7 Ba3 Nf5 Pe6 kd8 qh2 rg1 bc6 ne8 pa7 pd6",
    "Kh2 Rc7 Ra8 Bf5 Ng5 Pg3 kf8 re5 bg6 nd4 pf6 ph6",
};

// Bare boards as the endgame problems have them: a few white men against the lone king.
const char* const BARE_POSITIONS[] = {
    "Kc6 Ra5 kg1", "Kc6 Rf7 kc4", "Kf7 Rf8 kd7", "Ke3 Qh5 ke1", "Kd6 Qc5 ka8", "Kb3 Bc3 Bd3 kb1", "Kf6 Rg1 Rh2 ke8", "Kd4 Qe2 kf4",
};

// Endings of two white men or a man and a pawn against the lone king: minor pairs, a slider with
// a knight or pawn, two knights.
const char* const PAIR_POSITIONS[] = {
    "Kg6 Bf7 Bg3 kh1", "Kb6 Bc4 Bc3 ka8", "Kd5 Bd4 Nc3 ka1", "Kc3 Qd4 Bb5 ka2",
    "Kf6 Rg1 Nh3 kh8", "Ke6 Rf7 Pe5 kd8", "Kg3 Ne4 Nf3 kh1", "Kd6 Qe2 Pc5 kb7",
};

// The ffm problems: white pawns and a few white figures against a crowd of black men. Most of
// their field tests ask a black king's step, and the pawns' sides come first.
const char* const PAWN_POSITIONS[] = {
    "Kg2 Ra7 Qd5 Bb3 Pa5 Pe5 Pe3 kc8 nb8 bg7 nf4 pc7 pd7 ph7 pb5 pc5 pd4",
    "Ka2 Rb4 Qf5 Ba6 Pa4 Pc4 Pf4 Pe3 Ph3 ka8 ng8 nf7 bh7 qe6 pa7 pe7 pg7 pb6 pf6 pg5",
};

struct TBenchBoards {
    std::vector<std::unique_ptr<TChessboard>> m_vBoards;
    template <size_t N>
    explicit TBenchBoards(const char* const (&positions)[N])
    {
        for (const char* text : positions) {
            auto board = std::make_unique<TChessboard>(false);
            const std::string s = text;
            for (size_t i = 0; i + 2 < s.size() + 1; i += 4)
                board->m_cFields[FieldOf(s[i + 1] - 'a', s[i + 2] - '1')] = CodeOfLetter(s[i]);
            if (!board->TryRecountAndValidate(false))
                std::abort();
            m_vBoards.push_back(std::move(board));
        }
    }
};

const TBenchBoards& Boards()
{
    static const TBenchBoards boards(POSITIONS);
    return boards;
}

const TBenchBoards& BareBoards()
{
    static const TBenchBoards boards(BARE_POSITIONS);
    return boards;
}

const TBenchBoards& PairBoards()
{
    static const TBenchBoards boards(PAIR_POSITIONS);
    return boards;
}

template <class F>
void OverAllFields(benchmark::State& state, F question, const TBenchBoards& set = Boards())
{
    const auto& boards = set.m_vBoards;
    for (auto _ : state)
        for (const auto& board : boards)
            for (int rank = 0; rank < 8; ++rank)
                for (int file = 0; file < 8; ++file)
                    benchmark::DoNotOptimize(question(*board, file, rank));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()) * 64);
}

void BM_IsFieldAttackedByBlack(benchmark::State& state, const TBenchBoards& (*set)())
{
    OverAllFields(state, [](const TChessboard& b, int f, int r) { return b.IsFieldAttackedByBlack(f, r); }, set());
}

void BM_IsFieldAttackedByWhite(benchmark::State& state)
{
    OverAllFields(state, [](const TChessboard& b, int f, int r) { return b.IsFieldAttackedByWhite(f, r); });
}

// The board scan for the white sliders, which trusts no figure list.
void BM_IsFieldAttackedByWhiteByScan(benchmark::State& state)
{
    OverAllFields(state, [](const TChessboard& b, int f, int r) { return b.IsFieldAttackedByWhiteByScan(f, r); });
}

void BM_IsFieldAttackedByWhiteBare(benchmark::State& state)
{
    OverAllFields(state, [](const TChessboard& b, int f, int r) { return b.IsFieldAttackedByWhite(f, r); }, BareBoards());
}

const TBenchBoards& PawnBoards()
{
    static const TBenchBoards boards(PAWN_POSITIONS);
    return boards;
}

void BM_IsFieldAttackedByWhitePawns(benchmark::State& state)
{
    OverAllFields(state, [](const TChessboard& b, int f, int r) { return b.IsFieldAttackedByWhite(f, r); }, PawnBoards());
}

void BM_ListWhiteAttackersWithPinFlags(benchmark::State& state)
{
    uint8_t entries[32];
    OverAllFields(state, [&](const TChessboard& b, int f, int r) {
        const uint8_t n = b.ListWhiteAttackersWithPinFlags(f, r, entries);
        benchmark::DoNotOptimize(entries);
        return n;
    });
}

// The bare boards' king boxes, each field in turn the box's centre: field by field (0), and as
// one set (1), as the reply filter judges a lone king's steps.
void BM_BareKingBoxes(benchmark::State& state, const TBenchBoards& (*set)())
{
    const bool bSet = state.range(0) != 0;
    const auto& boards = set().m_vBoards;
    for (auto _ : state)
        for (const auto& board : boards)
            for (int king = 0; king < 64; ++king) {
                const uint64_t box = KING_STEP_FIELDS[king];
                uint64_t open = 0;
                if (bSet) {
                    open = WhiteUnattackedFields(*board, box, OccupiedFields(board->m_cFields));
                } else {
                    for (uint64_t bits = box; bits; bits &= bits - 1) {
                        const int field = std::countr_zero(bits);
                        if (!board->IsFieldAttackedByWhite(FileOf(field), RankOf(field)))
                            open |= uint64_t{1} << field;
                    }
                }
                benchmark::DoNotOptimize(open);
            }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()) * 64);
}

// The bare boards with the black king moved to every empty field in turn.
const std::vector<std::unique_ptr<TChessboard>>& BareBoardsKingEverywhere()
{
    static const std::vector<std::unique_ptr<TChessboard>> boards = [] {
        std::vector<std::unique_ptr<TChessboard>> made;
        for (const auto& bare : BareBoards().m_vBoards)
            for (int field = 0; field < 64; ++field) {
                if (bare->m_cFields[field])
                    continue;
                auto board = std::make_unique<TChessboard>(false);
                *board = *bare;
                board->m_cFields[bare->BlackKingField()] = 0;
                board->m_cFields[field] = BLACK_KING;
                board->m_cBlackKingFile = static_cast<int8_t>(FileOf(field));
                board->m_cBlackKingRank = static_cast<int8_t>(RankOf(field));
                made.push_back(std::move(board));
            }
        return made;
    }();
    return boards;
}

// The lone king's plain steps judged at once, as the reply filter judges them before it copies
// a step, on every board of the set above.
void BM_BareKingStepsJudged(benchmark::State& state)
{
    const auto& boards = BareBoardsKingEverywhere();
    for (auto _ : state)
        for (const auto& board : boards) {
            const TPlainBlackKingSteps steps(*board);
            benchmark::DoNotOptimize(steps);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}

// The attackers of every field as the check states list them, with the problems' knights among
// them; the side's sliders walk their rays. The black list with the argument 1, the white with 0.
void BM_ListAttackersOfField(benchmark::State& state)
{
    const bool bBlack = state.range(0) != 0;
    uint8_t pairs[2 * 20];
    OverAllFields(state, [&](const TChessboard& b, int f, int r) {
        uint64_t count = 0;
        const int8_t check = bBlack ? b.ListBlackAttackersOfField(f, r, pairs, &count) : b.ListWhiteAttackersOfField(f, r, pairs, &count);
        benchmark::DoNotOptimize(pairs);
        return check + static_cast<int>(count);
    });
}

// The black men that can step onto each empty field, as the check replies list the blocks of
// a line: the pawn's step, the knights, the first slider of each ray.
void BM_ListBlackFiguresReachingField(benchmark::State& state)
{
    uint8_t pairs[2 * 24];
    OverAllFields(state, [&](const TChessboard& b, int f, int r) {
        if (b.m_cFields[f + 8 * r])
            return 0;
        const uint8_t count = b.ListBlackFiguresReachingField(f, r, pairs);
        benchmark::DoNotOptimize(pairs);
        return static_cast<int>(count);
    });
}

// Whether a black figure may stay on a field: from the count of the white attacker list, and from
// the two first-found scans that stand for it.
void BM_MovedFigureSafetyByList(benchmark::State& state)
{
    uint8_t entries[32];
    OverAllFields(state, [&](const TChessboard& b, int f, int r) {
        const uint8_t n = b.ListWhiteAttackersWithPinFlags(f, r, entries);
        return n == 0 || (n == 1 && b.FindBlackAttackerOfFieldInclKingWithPinFlag(f, r, entries) && KingDistance(b.WhiteKingField(), f + 8 * r) == 1);
    });
}

void BM_MovedFigureSafety(benchmark::State& state)
{
    OverAllFields(state, [](const TChessboard& b, int f, int r) { return IsMovedBlackFigureSafe(b, f + 8 * r); });
}

// The flight list of the box count with the (lifted) black king on every field in turn.
void BM_ListBoxFlights(benchmark::State& state)
{
    const auto& boards = Boards().m_vBoards;
    uint8_t list[8];
    for (auto _ : state)
        for (const auto& board : boards) {
            const int8_t file = board->m_cBlackKingFile, rank = board->m_cBlackKingRank;
            for (int king = 0; king < 64; ++king) {
                board->m_cBlackKingFile = static_cast<int8_t>(FileOf(king));
                board->m_cBlackKingRank = static_cast<int8_t>(RankOf(king));
                benchmark::DoNotOptimize(ListBoxFlights(*board, list));
            }
            board->m_cBlackKingFile = file;
            board->m_cBlackKingRank = rank;
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()) * 64);
}

// The flight count of a king put on every field in turn: asked field by field, and as a box.
template <class F>
void OverAllKingFields(benchmark::State& state, F question)
{
    const auto& boards = Boards().m_vBoards;
    for (auto _ : state)
        for (const auto& board : boards)
            for (int king = 0; king < 64; ++king)
                benchmark::DoNotOptimize(question(*board, king));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()) * 64);
}

// Arg 1: each neighbour asked by its field index, as the check answers ask it.
void BM_FlightCountFieldByField(benchmark::State& state)
{
    const bool bIndex = state.range(0) != 0;
    OverAllKingFields(state, [bIndex](const TChessboard& b, int king) {
        int n = 0;
        for (const uint8_t neighbour : KING_NEIGHBOURS[king])
            n += !(b.m_cFields[neighbour] & FIGURE_BLACK) &&
                 !(bIndex ? b.IsFieldIndexAttackedByWhite(neighbour) : b.IsFieldAttackedByWhite(FileOf(neighbour), RankOf(neighbour)));
        return n;
    });
}

void BM_CountBlackKingFlightFieldsFrom(benchmark::State& state)
{
    OverAllKingFields(state, [](const TChessboard& b, int king) { return b.CountBlackKingFlightFieldsFrom(FileOf(king), RankOf(king)); });
}

// The free fields two king steps from every field in turn: asked field by field, and as a ring.
void BM_SecondRingFieldByField(benchmark::State& state)
{
    OverAllKingFields(state, [](const TChessboard& b, int centre) {
        const int kf = FileOf(centre), kr = RankOf(centre);
        int n = 0;
        auto visit = [&](int f, int r) {
            n += IsOnBoard(f, r) && !(b.m_cFields[FieldOf(f, r)] & FIGURE_BLACK) && !b.IsFieldAttackedByWhite(f, r);
        };
        for (const int r : {kr + 2, kr - 2})
            for (int f = kf - 2; f <= kf + 2; ++f)
                visit(f, r);
        for (const int f : {kf - 2, kf + 2})
            for (int r = kr - 1; r <= kr + 1; ++r)
                visit(f, r);
        return n;
    });
}

void BM_SecondRingFieldsNotAttackedByWhite(benchmark::State& state)
{
    OverAllKingFields(state, [](const TChessboard& b, int centre) { return b.SecondRingFieldsNotAttackedByWhite(centre); });
}

// White's attacks on the whole board as one set, on both kinds of board.
void BM_FieldsAttackedByWhite(benchmark::State& state, const TBenchBoards& (*set)())
{
    const auto& boards = set().m_vBoards;
    for (auto _ : state)
        for (const auto& board : boards) {
            uint64_t attacked = 0;
            benchmark::DoNotOptimize(FieldsAttackedByWhite(*board, attacked));
            benchmark::DoNotOptimize(attacked);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}

// Every threshold of the flight count on the bare boards, whose few sliders take the set.
void BM_HasBlackKingMoreFlightFieldsThanBare(benchmark::State& state)
{
    const auto& boards = BareBoards().m_vBoards;
    for (auto _ : state)
        for (const auto& board : boards)
            for (uint8_t n = 0; n <= 8; ++n)
                benchmark::DoNotOptimize(board->HasBlackKingMoreFlightFieldsThan(n));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()) * 9);
}

// The open king's two rings, one count after the other and from one attack set, on the boards
// whose black king stands on the inner 4 x 4 fields.
void BM_OpenKingFreeRings(benchmark::State& state, const TBenchBoards& (*set)(), bool bShared)
{
    std::vector<TChessboard*> inner;
    for (const auto& board : set().m_vBoards)
        if (static_cast<unsigned>(board->m_cBlackKingFile - 2) <= 3 && static_cast<unsigned>(board->m_cBlackKingRank - 2) <= 3)
            inner.push_back(board.get());
    for (auto _ : state)
        for (TChessboard* b : inner)
            if (bShared)
                benchmark::DoNotOptimize(b->HasOpenBlackKingFreeRings());
            else
                benchmark::DoNotOptimize(b->HasBlackKingMoreFlightFieldsThan(4) && b->CountFreeBlackKingSecondRingFields(2) >= 12);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inner.size()));
}

} // namespace

// The dead-end counts of every field next to the black king: Arg 0 each box lifted and tested
// in turn, Arg 1 read from one set of White's attacks.
void BM_DeadEndFlightCounts(benchmark::State& state)
{
    const bool bShared = state.range(0) != 0;
    const auto& boards = Boards().m_vBoards;
    for (auto _ : state)
        for (const auto& board : boards) {
            const TKingNeighbours& box = KING_NEIGHBOURS[board->BlackKingField()];
            int n = 0;
            if (bShared) {
                const TFlightCountsAroundKing counts(*board);
                for (const uint8_t field : box)
                    n += counts.From<false>(FileOf(field), RankOf(field));
            } else {
                for (const uint8_t field : box)
                    n += board->CountBlackKingFlightFieldsFrom(FileOf(field), RankOf(field));
            }
            benchmark::DoNotOptimize(n);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}

BENCHMARK_CAPTURE(BM_OpenKingFreeRings, ProblemsOneByOne, &Boards, false);
BENCHMARK_CAPTURE(BM_OpenKingFreeRings, ProblemsShared, &Boards, true);
BENCHMARK_CAPTURE(BM_OpenKingFreeRings, BareOneByOne, &BareBoards, false);
BENCHMARK_CAPTURE(BM_OpenKingFreeRings, BareShared, &BareBoards, true);
BENCHMARK_CAPTURE(BM_FieldsAttackedByWhite, Problems, &Boards);
BENCHMARK_CAPTURE(BM_FieldsAttackedByWhite, Bare, &BareBoards);
BENCHMARK(BM_HasBlackKingMoreFlightFieldsThanBare);
BENCHMARK(BM_FlightCountFieldByField)->Arg(0)->Arg(1);
BENCHMARK(BM_CountBlackKingFlightFieldsFrom);
BENCHMARK(BM_SecondRingFieldByField);
BENCHMARK(BM_SecondRingFieldsNotAttackedByWhite);
BENCHMARK_CAPTURE(BM_IsFieldAttackedByBlack, Problems, &Boards);
BENCHMARK_CAPTURE(BM_IsFieldAttackedByBlack, Bare, &BareBoards);
BENCHMARK_CAPTURE(BM_IsFieldAttackedByBlack, Pawns, &PawnBoards);
BENCHMARK(BM_IsFieldAttackedByWhite);
BENCHMARK(BM_IsFieldAttackedByWhiteByScan);
BENCHMARK(BM_IsFieldAttackedByWhiteBare);
BENCHMARK(BM_IsFieldAttackedByWhitePawns);
BENCHMARK(BM_ListWhiteAttackersWithPinFlags);
BENCHMARK(BM_ListAttackersOfField)->Arg(1)->Arg(0);
BENCHMARK(BM_ListBlackFiguresReachingField);
BENCHMARK(BM_MovedFigureSafetyByList);
BENCHMARK(BM_MovedFigureSafety);
BENCHMARK(BM_ListBoxFlights);
BENCHMARK(BM_DeadEndFlightCounts)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(BM_BareKingBoxes, Bare, &BareBoards)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(BM_BareKingBoxes, Pairs, &PairBoards)->Arg(0)->Arg(1);
BENCHMARK(BM_BareKingStepsJudged);
