// Per-call cost of the black king's flight count, second ring and zone pressure, the capture
// tests, the line mobility and the quick refutation probe on a fixed set of positions (White to
// move, 13 plies left of 21).
#include "analysis/figures/slider_box_walks.h"
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "filters/line_mobility.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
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

// Problem-like positions, White to move, Black not in check.
const char* const POSITIONS[] = {
    "Kg1 Rf1 Qd3 Bc2 Nf3 Pf2 Pg2 Ph2 Pd4 Pe5 kg8 rf8 qd8 bc8 nc6 pf7 pg7 ph7 pd5 pe6",
    "Kh1 Qb3 Rd1 Re1 Bb2 Nc3 Pa2 Pg2 Ph2 kb8 qe7 rd8 rh8 bd6 nf6 pa7 pb7 pc6 pg6",
    "Kc1 Qh5 Rd1 Bd3 Ne4 kg8 qe7 rf8 bb7 nd7 pf7 pg7 ph7",
    "Ke1 Ra4 Bb5 Nd5 kh8 qd7 re8 be6 pg7 ph6",
    "Kb2 Qg6 Rf1 Bc4 kh8 rg8 bf8 ne7 pg7 ph7",
    "Kh2 Rc7 Ra8 Bf5 Ng5 Pg3 kf8 re5 bg6 nd4 pf6 ph6",
    "Kf6 Rb2 Pg5 kh8 ph7",
    "Kb6 Qc5 Nd4 ka8 pa7 pb7",
};

// The board of a text such as "Kc3 Rh1 ka8", White to move.
std::unique_ptr<TChessboard> BoardOf(const char* text)
{
    auto board = std::make_unique<TChessboard>(true);
    const std::string s = text;
    for (size_t i = 0; i + 2 < s.size() + 1; i += 4)
        board->m_cFields[FieldOf(s[i + 1] - 'a', s[i + 2] - '1')] = CodeOfLetter(s[i]);
    if (!board->TryRecountAndValidate(false))
        std::abort();
    return board;
}

struct TBenchBoards {
    std::vector<std::unique_ptr<TChessboard>> m_vBoards;
    TBenchBoards()
    {
        for (const char* text : POSITIONS) {
            auto board = BoardOf(text);
            board->m_shPliesLeft = 13;
            board->m_shPliesAtRoot = 21;
            m_vBoards.push_back(std::move(board));
        }
    }
};

std::vector<std::unique_ptr<TChessboard>>& Boards()
{
    static TBenchBoards boards;
    return boards.m_vBoards;
}

// Bare endings: the black king alone or with a pawn, so the square around it is walked whole.
const char* const BARE_POSITIONS[] = {
    "Kc3 Rh1 ka8", "Ke6 Qf1 kd8", "Kf3 Rb7 Bc2 ke5", "Kd6 Qh7 pa3 kc4", "Kg6 Rf1 Nd4 ke3", "Kb5 Qg2 pe4 kd4",
};

std::vector<std::unique_ptr<TChessboard>>& BareBoards()
{
    static std::vector<std::unique_ptr<TChessboard>> boards = [] {
        std::vector<std::unique_ptr<TChessboard>> made;
        for (const char* text : BARE_POSITIONS)
            made.push_back(BoardOf(text));
        return made;
    }();
    return boards;
}

// Times ask(board) on each full board, or with Arg 1 on each bare one.
template <class TAsk>
void TimeOnBoards(benchmark::State& state, TAsk&& ask)
{
    auto& boards = state.range(0) ? BareBoards() : Boards();
    for (auto _ : state)
        for (auto& board : boards)
            benchmark::DoNotOptimize(ask(*board));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}

// The figure-near-king test of the cut-off rules at the distances they ask (1 to 3).
void BM_HasBlackFigureNearBlackKing(benchmark::State& state)
{
    auto& boards = state.range(0) ? BareBoards() : Boards();
    for (auto _ : state)
        for (const auto& board : boards)
            for (uint8_t n = 1; n <= 3; ++n)
                benchmark::DoNotOptimize(board->HasBlackFigureNearBlackKing(n));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()) * 3);
}
BENCHMARK(BM_HasBlackFigureNearBlackKing)->ArgName("bare")->Arg(0)->Arg(1);

// The white king's flight test the cut-off test asks of every checking reply: most of its calls
// end at the first or second neighbour.
void BM_HasWhiteKingFlightFieldByDirections(benchmark::State& state)
{
    TimeOnBoards(state, [](TChessboard& board) { return board.HasWhiteKingFlightFieldByDirections(); });
}
BENCHMARK(BM_HasWhiteKingFlightFieldByDirections)->ArgName("bare")->Arg(0)->Arg(1);

// The nearest white pawn's promotion distance, which a cut-off rule asks.
void BM_GetWhitePawnPromotionDistance(benchmark::State& state)
{
    TimeOnBoards(state, [](TChessboard& board) { return board.GetWhitePawnPromotionDistance(); });
}
BENCHMARK(BM_GetWhitePawnPromotionDistance)->ArgName("bare")->Arg(0)->Arg(1);

// The width of the black king's region, which the second scoring loop asks of the node and of
// the boards after its candidate moves: the walk over every field the king reaches unattacked.
void BM_GetBlackKingRegionWidth(benchmark::State& state)
{
    TimeOnBoards(state, [](TChessboard& board) { return board.GetBlackKingRegionWidth(); });
}
BENCHMARK(BM_GetBlackKingRegionWidth)->ArgName("bare")->Arg(0)->Arg(1);

// The white pawns in the black king's box, which the three-moves-to-mate rule counts.
void BM_CountWhitePawnsInBlackKingBox(benchmark::State& state)
{
    TimeOnBoards(state, [](TChessboard& board) { return board.CountWhitePawnsInBlackKingBox(); });
}
BENCHMARK(BM_CountWhitePawnsInBlackKingBox)->ArgName("bare")->Arg(0)->Arg(1);

// The black king's free second-ring fields a free neighbour reaches, which the extended-edge
// rule counts.
void BM_CountBlackKingSecondRingFields(benchmark::State& state)
{
    TimeOnBoards(state, [](TChessboard& board) { return board.CountBlackKingSecondRingFields(2); });
}
BENCHMARK(BM_CountBlackKingSecondRingFields)->ArgName("bare")->Arg(0)->Arg(1);

// The black figures around the black king, counted only for a lone minor figure or none with
// pawns: the kings on the edge, in a corner and in the open.
void BM_CountBlackFiguresAroundBlackKing(benchmark::State& state)
{
    static const std::vector<std::unique_ptr<TChessboard>> boards = [] {
        std::vector<std::unique_ptr<TChessboard>> made;
        for (const char* text : {"Kf6 Pg5 kh8 ph7", "Kc6 Bd3 Pb5 Pc5 ka8 pa7 bb8", "Ke2 Nf3 Pe4 kd6 pd5 pc6 ne7 re6",
                                 "Kg2 Pf4 kf6 qe6 re7 pf5 pg6", "Kb1 Ph4 kh8 bg8 pg7"})
            made.push_back(BoardOf(text));
        return made;
    }();
    for (auto _ : state)
        for (const auto& board : boards)
            benchmark::DoNotOptimize(board->CountBlackFiguresAroundBlackKing());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}
BENCHMARK(BM_CountBlackFiguresAroundBlackKing);

// The bishops' colours of the material tests, with two or three white bishops on the board.
void BM_WhiteBishopsOnDifferentColours(benchmark::State& state)
{
    static const std::vector<std::unique_ptr<TChessboard>> boards = [] {
        std::vector<std::unique_ptr<TChessboard>> made;
        for (const char* text : {"Kg1 Bc1 Bf1 kg8 pg7", "Ke1 Bc4 Bh6 kh8 ph7", "Kb1 Ba8 Bh1 ke5", "Kd2 Bb2 Bg6 Pc3 kh8",
                                 "Kh1 Bd3 Be3 Bf5 ka8 pa7"})
            made.push_back(BoardOf(text));
        return made;
    }();
    for (auto _ : state)
        for (const auto& board : boards)
            benchmark::DoNotOptimize(board->AreWhiteBishopsOnDifferentColours());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}
BENCHMARK(BM_WhiteBishopsOnDifferentColours);

// The pawns' promotion reach of the closing material tests, at the plies left they ask it.
void BM_WhitePawnsTooFarToPromote(benchmark::State& state)
{
    auto& boards = Boards();
    for (auto _ : state)
        for (auto& board : boards)
            for (uint16_t plies = 2; plies <= 12; plies += 2) {
                board->m_shPliesLeft = plies;
                benchmark::DoNotOptimize(board->AreWhitePawnsTooFarToPromote());
            }
    for (auto& board : boards)
        board->m_shPliesLeft = 13;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()) * 6);
}
BENCHMARK(BM_WhitePawnsTooFarToPromote);

// The leading white pawn of the candidate evaluation: a word scan for the pawns, then the walk
// ahead of each pawn tied on the highest rank.
void BM_FindLeadingWhitePawn(benchmark::State& state)
{
    auto& boards = Boards();
    for (auto _ : state)
        for (const auto& board : boards)
            benchmark::DoNotOptimize(board->FindLeadingWhitePawn());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}
BENCHMARK(BM_FindLeadingWhitePawn);

// Whether the last black move pins a white figure, the move ending on each black man's field
// in turn: the scoring of the check and attack replies asks it for every reply.
void BM_LastBlackMovePinsWhiteFigure(benchmark::State& state)
{
    auto& boards = Boards();
    int64_t asked = 0;
    for (auto _ : state)
        for (auto& board : boards)
            for (int t = 0; t < 64; ++t)
                if (board->m_cFields[t] & FIGURE_BLACK) {
                    board->m_LastMove.m_cTo = static_cast<uint8_t>(t);
                    benchmark::DoNotOptimize(board->DoesLastBlackMovePinWhiteFigure());
                    ++asked;
                }
    state.SetItemsProcessed(asked);
}
BENCHMARK(BM_LastBlackMovePinsWhiteFigure);

void BM_CountBlackKingFlightFields(benchmark::State& state)
{
    auto& boards = Boards();
    for (auto _ : state)
        for (auto& board : boards)
            benchmark::DoNotOptimize(board->CountBlackKingFlightFields());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}
BENCHMARK(BM_CountBlackKingFlightFields);

// The black king's zone pressure: White's safe moves and each figure's hold on the 5 x 5 box.
void BM_GetBlackKingZonePressure(benchmark::State& state)
{
    auto& boards = Boards();
    for (auto _ : state)
        for (auto& board : boards)
            benchmark::DoNotOptimize(board->GetBlackKingZonePressure());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}
BENCHMARK(BM_GetBlackKingZonePressure);

// One capture test per figure: Black's capture of each white figure, White's safe capture of
// each black figure.
void BM_CaptureTests(benchmark::State& state)
{
    auto& boards = Boards();
    int64_t calls = 0;
    for (auto _ : state)
        for (auto& board : boards)
            for (int s = 0; s < 64; ++s) {
                const uint8_t code = board->m_cFields[s];
                if (!code || (code & FIGURE_TYPE_MASK) == FIGURE_KING)
                    continue;
                ++calls;
                if (code & FIGURE_WHITE)
                    benchmark::DoNotOptimize(board->CanBlackCaptureOnField(FileOf(s), RankOf(s)));
                else
                    benchmark::DoNotOptimize(board->CanWhiteCaptureOnFieldSafely(FileOf(s), RankOf(s)));
            }
    state.SetItemsProcessed(calls);
}
BENCHMARK(BM_CaptureTests);

void BM_QuickRefutationProbe(benchmark::State& state)
{
    auto& boards = Boards();
    for (auto _ : state)
        for (auto& board : boards)
            benchmark::DoNotOptimize(board->ProbeQuickMateAtNode());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()));
}
BENCHMARK(BM_QuickRefutationProbe);

// The mobility counts of the figure replies: every rook, bishop and queen's lines and diagonals
// from its field.
void BM_LineMobility(benchmark::State& state)
{
    auto& boards = Boards();
    int64_t calls = 0;
    for (auto _ : state)
        for (auto& board : boards)
            for (uint8_t s = 0; s < 64; ++s) {
                const uint8_t code = board->m_cFields[s];
                if (!(code & (FIGURE_ROOK | FIGURE_BISHOP)))
                    continue;
                calls += 2;
                if (code & FIGURE_BLACK)
                    benchmark::DoNotOptimize(board->CountBlackRookMobility(s) + board->CountBlackBishopMobility(s));
                else
                    benchmark::DoNotOptimize(board->CountWhiteRookMobility(s) + board->CountWhiteBishopMobility(s));
            }
    state.SetItemsProcessed(calls);
}
BENCHMARK(BM_LineMobility);

// The same counts on the fields as bit sets, as the rook and queen replies take them: a queen's
// eight rays and one count.
void BM_LineMobilityOnBits(benchmark::State& state)
{
    auto& boards = Boards();
    std::vector<TFieldBits> bits;
    for (auto& board : boards)
        bits.push_back(FieldBitsOf(board->m_cFields));
    int64_t calls = 0;
    for (auto _ : state)
        for (size_t i = 0; i < boards.size(); ++i)
            for (uint8_t s = 0; s < 64; ++s) {
                if (!(boards[i]->m_cFields[s] & (FIGURE_ROOK | FIGURE_BISHOP)))
                    continue;
                calls += 2;
                benchmark::DoNotOptimize(BlackQueenMobility(bits[i], s));
            }
    state.SetItemsProcessed(calls);
}
BENCHMARK(BM_LineMobilityOnBits);

// A queen's count after a quiet move, as the queen replies take it: range 1 with the share of the
// line it moves along kept from the from-field, range 0 all eight rays counted. Every black line
// figure of the boards stands in for a queen, moved to each empty field of its eight rays.
void BM_QueenMobilityAfterQuietMove(benchmark::State& state)
{
    struct TQueenMove {
        TFieldBits m_Bits; // after the move
        uint8_t m_cTo;
        uint8_t m_cLine;
        uint8_t m_cShare; // the line's share on the from-field
    };
    auto share = [](TFieldBits bits, int field, int line) {
        switch (line) {
        case QUEEN_LINE_FILE: return BlackQueenLineMobility<QUEEN_LINE_FILE>(bits, field);
        case QUEEN_LINE_RANK: return BlackQueenLineMobility<QUEEN_LINE_RANK>(bits, field);
        case QUEEN_LINE_UP_RIGHT: return BlackQueenLineMobility<QUEEN_LINE_UP_RIGHT>(bits, field);
        default: return BlackQueenLineMobility<QUEEN_LINE_UP_LEFT>(bits, field);
        }
    };
    std::vector<TQueenMove> moves;
    for (auto& board : Boards()) {
        const TFieldBits bits = FieldBitsOf(board->m_cFields);
        for (int from = 0; from < 64; ++from) {
            const uint8_t code = board->m_cFields[from];
            if (!(code & FIGURE_BLACK) || !(code & (FIGURE_ROOK | FIGURE_BISHOP)))
                continue;
            for (int d = 0; d < 8; ++d)
                for (int k = 1, to = from + DIRECTION_OFFSET[d]; k <= RAY_LENGTH[from][d] && board->m_cFields[to] == 0;
                     ++k, to += DIRECTION_OFFSET[d]) {
                    const int line = QueenLineOf(from, to);
                    moves.push_back({FieldBitsAfterMove(bits, from, to), static_cast<uint8_t>(to), static_cast<uint8_t>(line),
                                     static_cast<uint8_t>(share(bits, from, line))});
                }
        }
    }
    const bool bKept = state.range(0) != 0;
    for (auto _ : state)
        for (const TQueenMove& m : moves) {
            int now;
            if (!bKept)
                now = BlackQueenMobility(m.m_Bits, m.m_cTo);
            else if (m.m_cLine == QUEEN_LINE_FILE)
                now = BlackQueenMobilityAlongLine<QUEEN_LINE_FILE>(m.m_Bits, m.m_cTo, m.m_cShare);
            else if (m.m_cLine == QUEEN_LINE_RANK)
                now = BlackQueenMobilityAlongLine<QUEEN_LINE_RANK>(m.m_Bits, m.m_cTo, m.m_cShare);
            else if (m.m_cLine == QUEEN_LINE_UP_RIGHT)
                now = BlackQueenMobilityAlongLine<QUEEN_LINE_UP_RIGHT>(m.m_Bits, m.m_cTo, m.m_cShare);
            else
                now = BlackQueenMobilityAlongLine<QUEEN_LINE_UP_LEFT>(m.m_Bits, m.m_cTo, m.m_cShare);
            benchmark::DoNotOptimize(now);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(moves.size()));
}
BENCHMARK(BM_QueenMobilityAfterQuietMove)->Arg(0)->Arg(1);

// The figure replies' line count toward the kings: every rook, bishop and queen against the
// fields of both kings and of every field next to the white king; bits 1 the count on the
// occupied fields as bits, bits 2 the same by the copy for the figure's code, as the rook and
// queen replies ask it.
void BM_SliderFieldsNextToField(benchmark::State& state)
{
    auto& boards = Boards();
    const int64_t form = state.range(0);
    std::vector<uint64_t> occupied;
    for (auto& board : boards) {
        uint64_t bits = 0;
        for (int s = 0; s < 64; ++s)
            bits |= uint64_t(board->m_cFields[s] != 0) << s;
        occupied.push_back(bits);
    }
    int64_t calls = 0;
    for (auto _ : state)
        for (size_t i = 0; i < boards.size(); ++i) {
            const TChessboard& board = *boards[i];
            for (uint8_t s = 0; s < 64; ++s) {
                const uint8_t code = board.m_cFields[s];
                if (!(code & (FIGURE_ROOK | FIGURE_BISHOP)))
                    continue;
                const int white = board.WhiteKingField();
                for (int target : {white, board.BlackKingField(), white ^ 1, white ^ 8, white ^ 9}) {
                    const uint8_t t = static_cast<uint8_t>(target);
                    const uint8_t type = code & FIGURE_TYPE_MASK;
                    uint8_t count;
                    if (form == 0)
                        count = board.CountSliderFieldsNextToField(t, s);
                    else if (form == 1)
                        count = CountSliderFieldsNextToFieldOnBits(occupied[i], code, t, s);
                    else if (type == FIGURE_QUEEN)
                        count = CountSliderFieldsNextToFieldOnBits<BLACK_QUEEN>(occupied[i], t, s);
                    else if (type == FIGURE_ROOK)
                        count = CountSliderFieldsNextToFieldOnBits<BLACK_ROOK>(occupied[i], t, s);
                    else
                        count = CountSliderFieldsNextToFieldOnBits<BLACK_BISHOP>(occupied[i], t, s);
                    benchmark::DoNotOptimize(count);
                    ++calls;
                }
            }
        }
    state.SetItemsProcessed(calls);
}
BENCHMARK(BM_SliderFieldsNextToField)->ArgName("bits")->Arg(0)->Arg(1)->Arg(2);

// The box flight count of the surrounded-king heuristic, with its dead-end look at every flight
// (where a queen's landing next to a flight is asked).
void BM_CountBlackKingBoxFlights(benchmark::State& state)
{
    auto& boards = Boards();
    for (auto _ : state)
        for (auto& board : boards)
            for (uint8_t allowance = 0; allowance <= 3; ++allowance)
                benchmark::DoNotOptimize(board->CountBlackKingBoxFlights(allowance, -1));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boards.size()) * 4);
}
BENCHMARK(BM_CountBlackKingBoxFlights);

// The box count alone (mode 0, no dead-end look) with the black king moved to every empty field
// in turn: the flights' attack tests over many boxes.
void BM_CountBlackKingBoxFlightsEveryField(benchmark::State& state)
{
    auto& boards = Boards();
    const auto allowance = static_cast<uint8_t>(state.range(0));
    int64_t calls = 0;
    for (auto _ : state)
        for (auto& board : boards) {
            const int home = board->BlackKingField();
            board->m_cFields[home] = 0;
            for (int king = 0; king < 64; ++king) {
                if (board->m_cFields[king])
                    continue;
                board->m_cFields[king] = BLACK_KING;
                board->m_cBlackKingFile = static_cast<int8_t>(FileOf(king));
                board->m_cBlackKingRank = static_cast<int8_t>(RankOf(king));
                benchmark::DoNotOptimize(board->CountBlackKingBoxFlights(allowance, 0));
                board->m_cFields[king] = 0;
                ++calls;
            }
            board->m_cFields[home] = BLACK_KING;
            board->m_cBlackKingFile = static_cast<int8_t>(FileOf(home));
            board->m_cBlackKingRank = static_cast<int8_t>(RankOf(home));
        }
    state.SetItemsProcessed(calls);
}
BENCHMARK(BM_CountBlackKingBoxFlightsEveryField)->ArgName("allowance")->Arg(1)->Arg(3);

} // namespace

