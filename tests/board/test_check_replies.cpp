// Legality filters, check replies and the mate test against brute-force move generation.
#include "board/analysis_context.h"
#include "board/special_heuristic_bits.h"
#include "common/brute_moves.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <span>

namespace {

struct TRandomSet {
    std::vector<std::unique_ptr<TChessboard>> m_vBoards;
    TChessboard m_Previous; // the board every en-passant set-up links to
};

// Random positions; on every third one a pawn of the side that just moved is said to have made
// its double step, so that en passant takes part.
TRandomSet& Positions()
{
    static TRandomSet set = [] {
        TRandomSet s;
        s.m_vBoards = MakeRandomRootBoards(30000, 20240611u, 20);
        int n = 0;
        for (auto& board : s.m_vBoards) {
            if (++n % 3)
                continue;
            const bool bBlackToMove = n % 2 == 0;
            for (int to = 24; to < 40; ++to)
                if (board->m_cFields[to] == (bBlackToMove ? WHITE_PAWN : BLACK_PAWN) &&
                    SetDoubleStepLastMove(*board, s.m_Previous, to))
                    break;
        }
        return s;
    }();
    return set;
}

// Random positions in which a white pawn has just made its double step and checks the black
// king, with a black pawn beside it: the en-passant answers to a check.
TRandomSet& EnPassantChecks()
{
    static TRandomSet set = [] {
        TRandomSet s;
        std::mt19937 random(77u);
        for (auto& board : MakeRandomRootBoards(6000, 4242u, 20)) {
            uint8_t fields[64];
            std::memcpy(fields, board->m_cFields, 64);
            const int file = static_cast<int>(random() % 8);
            const int kingSide = file == 0 ? 1 : file == 7 ? -1 : (random() % 2 ? 1 : -1);
            const int pawnSide = file == 0 ? 1 : file == 7 ? -1 : (random() % 2 ? 1 : -1);
            for (uint8_t& code : fields)
                if (code == BLACK_KING)
                    code = 0;
            const int pawn = FieldOf(file, 3);
            fields[pawn] = WHITE_PAWN;
            fields[pawn - 8] = fields[pawn - 16] = 0;
            fields[FieldOf(file + kingSide, 4)] = BLACK_KING;
            fields[FieldOf(file + pawnSide, 3)] = BLACK_PAWN;
            auto root = MakeRootBoard(fields, 20);
            if (!root || root->m_cBlackKingCheck == -1 || !SetDoubleStepLastMove(*root, s.m_Previous, pawn))
                continue;
            s.m_vBoards.push_back(std::move(root));
        }
        return s;
    }();
    return set;
}

// Out of check most boards are alike: a smaller sample does.
std::span<std::unique_ptr<TChessboard>> OutOfCheckSample()
{
    auto& boards = Positions().m_vBoards;
    return {boards.data(), std::min<size_t>(boards.size(), 6000)};
}

bool WasWhitePawnDoubleStep(const TChessboard& b) { return b.m_pPrevious && b.m_cFields[b.m_LastMove.m_cTo] == WHITE_PAWN; }
bool WasBlackPawnDoubleStep(const TChessboard& b) { return b.m_pPrevious && b.m_cFields[b.m_LastMove.m_cTo] == BLACK_PAWN; }

std::vector<TMove> BlackFigureMoves(const TChessboard& board)
{
    std::vector<TMove> moves(MAX_MOVES);
    int count = 0;
    for (int s = 0; s < 64; ++s)
        if (board.m_cFields[s] & FIGURE_BLACK)
            count += board.GenerateBlackFigureMoves(static_cast<uint8_t>(s), moves.data() + count);
    moves.resize(count);
    return moves;
}

std::vector<TMove> ToMoves(const std::vector<TBruteMove>& brute)
{
    std::vector<TMove> moves;
    for (const TBruteMove& m : brute)
        moves.push_back(ToMove(m));
    return moves;
}

// The random positions, then the en-passant checks.
std::vector<TChessboard*> RandomAndEnPassantBoards()
{
    std::vector<TChessboard*> boards;
    for (auto& board : Positions().m_vBoards)
        boards.push_back(board.get());
    for (auto& board : EnPassantChecks().m_vBoards)
        boards.push_back(board.get());
    return boards;
}

TEST(CheckReplies, BlackRepliesAndFilterEqualTheLegalMoves)
{
    int checks = 0, doubleChecks = 0, mates = 0, enPassant = 0;
    for (TChessboard* board : RandomAndEnPassantBoards()) {
        if (board->m_cBlackKingCheck == -1 || WasBlackPawnDoubleStep(*board))
            continue;
        ++checks;
        doubleChecks += board->m_cBlackKingCheck == 64;
        const std::set<TBruteMove> legal = BruteLegalMoves(board->m_cFields, true, board->m_LastMove, false);
        TMove replies[MAX_MOVES];
        uint8_t fields[64];
        std::memcpy(fields, board->m_cFields, 64);
        const uint8_t count = board->GenerateBlackCheckReplies(replies);
        const uint8_t kept = board->RemoveIllegalBlackMoves(replies, count);
        ASSERT_EQ(ToSet(replies, kept), legal) << BoardText(*board);
        ASSERT_EQ(board->CanBlackAnswerCheck(), !legal.empty()) << BoardText(*board);
        ASSERT_EQ(std::memcmp(fields, board->m_cFields, 64), 0);
        mates += legal.empty();
        for (const TBruteMove& m : legal)
            enPassant += (board->m_cFields[m.m_nFrom] == BLACK_PAWN && board->m_cFields[m.m_nTo] == 0 &&
                          FileOf(m.m_nFrom) != FileOf(m.m_nTo));
    }
    // The set must hold every kind of case it is meant to cover.
    EXPECT_GT(checks, 500);
    EXPECT_GT(doubleChecks, 10);
    EXPECT_GT(mates, 20);
    EXPECT_GT(enPassant, 100);
}

TEST(CheckReplies, WhiteRepliesAndFilterEqualTheLegalMoves)
{
    int checks = 0;
    for (auto& board : Positions().m_vBoards) {
        if (board->m_cWhiteKingCheck == -1 || WasWhitePawnDoubleStep(*board))
            continue;
        ++checks;
        const std::set<TBruteMove> legal = BruteLegalMoves(board->m_cFields, false, board->m_LastMove, false);
        TMove replies[MAX_MOVES];
        const uint8_t count = board->GenerateWhiteCheckReplies(replies);
        const uint8_t kept = board->RemoveIllegalWhiteMoves(replies, count);
        ASSERT_EQ(ToSet(replies, kept), legal) << BoardText(*board);
        // The generator lists every legal answer before filtering as well.
        for (const TBruteMove& m : legal)
            ASSERT_TRUE(ToSet(replies, count).count(m));
        bool kingFlight = false;
        for (const TBruteMove& m : legal)
            kingFlight |= m.m_nFrom == board->WhiteKingField();
        ASSERT_EQ(board->HasWhiteKingFlightField(), kingFlight) << BoardText(*board);
        ASSERT_EQ(board->m_cFields[board->WhiteKingField()], WHITE_KING);
    }
    EXPECT_GT(checks, 500);
}

TEST(LegalMoveFilters, BlackFilterEqualsTheLegalMovesOutOfCheck)
{
    int positions = 0, castlings = 0;
    for (auto& board : OutOfCheckSample()) {
        if (board->m_cBlackKingCheck != -1 || WasBlackPawnDoubleStep(*board))
            continue;
        ++positions;
        const std::set<TBruteMove> legal = BruteLegalMoves(board->m_cFields, true, board->m_LastMove, true);
        std::vector<TMove> moves = BlackFigureMoves(*board);
        moves.resize(moves.size() + 4, TMove{1, 2, 3, 77});
        const size_t total = moves.size() - 4;
        const uint8_t kept = board->RemoveIllegalBlackMoves(moves.data(), static_cast<uint8_t>(total));
        ASSERT_EQ(ToSet(moves.data(), kept), legal) << BoardText(*board);
        // Entries behind the list stay as they were.
        ASSERT_EQ(moves.back().m_cValue, 77);
        // Fed with every pseudo-legal move (castling through attacked fields included), the
        // filter keeps the same set.
        std::vector<TMove> brute = ToMoves(BrutePseudoMoves(board->m_cFields, true, board->m_LastMove, true));
        const uint8_t keptBrute = board->RemoveIllegalBlackMoves(brute.data(), static_cast<uint8_t>(brute.size()));
        ASSERT_EQ(ToSet(brute.data(), keptBrute), legal) << BoardText(*board);
        for (const TBruteMove& m : legal)
            castlings += m.m_nFrom == 60 && std::abs(m.m_nTo - 60) == 2;
    }
    EXPECT_GT(positions, 3000);
    EXPECT_GT(castlings, 0);
}

TEST(LegalMoveFilters, WhiteFilterEqualsTheLegalMovesOutOfCheck)
{
    for (auto& board : OutOfCheckSample()) {
        if (board->m_cWhiteKingCheck != -1 || WasWhitePawnDoubleStep(*board))
            continue;
        const std::set<TBruteMove> legal = BruteLegalMoves(board->m_cFields, false, board->m_LastMove, true);
        std::vector<TMove> moves = ToMoves(BrutePseudoMoves(board->m_cFields, false, board->m_LastMove, true));
        // Castlings whose passage is attacked are offered too: the filter must drop them.
        if (board->m_cFields[4] == WHITE_KING) {
            moves.push_back(TMove{4, 6, 0, 0});
            moves.push_back(TMove{4, 2, 0, 0});
        }
        std::set<TBruteMove> expected = legal;
        const uint8_t kept = board->RemoveIllegalWhiteMoves(moves.data(), static_cast<uint8_t>(moves.size()));
        std::set<TBruteMove> got = ToSet(moves.data(), kept);
        // A castling without its rook or over an occupied field is outside the filter's contract.
        auto isStructurallyImpossible = [&](const TBruteMove& m) {
            if (m.m_nFrom != 4 || std::abs(m.m_nTo - 4) != 2 || board->m_cFields[4] != WHITE_KING)
                return false;
            const uint8_t* f = board->m_cFields;
            return m.m_nTo == 6 ? (f[7] != WHITE_ROOK || f[5] || f[6]) : (f[0] != WHITE_ROOK || f[1] || f[2] || f[3]);
        };
        for (auto it = got.begin(); it != got.end();)
            it = isStructurallyImpossible(*it) ? got.erase(it) : std::next(it);
        ASSERT_EQ(got, expected) << BoardText(*board);

        // The light filter drops exactly the pinned figures' moves that leave the pin line.
        std::vector<TMove> figureMoves;
        for (const TMove& m : ToMoves(BrutePseudoMoves(board->m_cFields, false, board->m_LastMove, false)))
            if (board->m_cFields[m.m_cFrom] != WHITE_KING && board->m_cFields[m.m_cFrom] != WHITE_PAWN)
                figureMoves.push_back(m);
        const uint8_t light = board->RemoveWhiteMovesOfPinnedFigures(figureMoves.data(), static_cast<uint8_t>(figureMoves.size()));
        std::set<TBruteMove> legalFigureMoves;
        for (const TBruteMove& m : legal)
            if (board->m_cFields[m.m_nFrom] != WHITE_KING && board->m_cFields[m.m_nFrom] != WHITE_PAWN)
                legalFigureMoves.insert(m);
        ASSERT_EQ(ToSet(figureMoves.data(), light), legalFigureMoves) << BoardText(*board);
    }
}

TEST(LegalMoveFilters, CastlingNeedsKingAndRookUnmovedSinceTheRoot)
{
    auto root = MakeRootBoard("Ke1 ke8 rh8 ra8", 20);
    TMove castlings[2] = {{60, 62, 0, 0}, {60, 58, 0, 0}};
    EXPECT_EQ(root->RemoveIllegalBlackMoves(castlings, 2), 2);

    // The h8 rook went away and came back in the line: only the long castling stays.
    TAnalysisContext& context = *root->m_pAnalysisContext;
    TChessboard* a = &context.m_pBoards[20];
    *a = *root;
    a->m_pPrevious = root.get();
    a->m_LastMove = TMove{63, 55, 0, 0};
    TChessboard* b = &context.m_pBoards[19];
    *b = *a;
    b->m_pPrevious = a;
    b->m_LastMove = TMove{55, 63, 0, 0};
    TMove again[2] = {{60, 62, 0, 0}, {60, 58, 0, 0}};
    ASSERT_EQ(b->RemoveIllegalBlackMoves(again, 2), 1);
    EXPECT_EQ(again[0].m_cTo, 58);

    // A king that did not stand on e8 at the root has no castling.
    auto other = MakeRootBoard("Ke1 kd8 rh8", 20);
    TChessboard* c = &other->m_pAnalysisContext->m_pBoards[20];
    *c = *other;
    c->m_cFields[59] = 0;
    c->m_cFields[60] = BLACK_KING;
    c->m_cBlackKingFile = 4;
    TMove short1[1] = {{60, 62, 0, 0}};
    EXPECT_EQ(c->RemoveIllegalBlackMoves(short1, 1), 0);

    // The passage attacked: f8 seen by a white rook.
    auto attacked = MakeRootBoard("Ke1 Rf1 ke8 rh8", 20);
    TMove short2[1] = {{60, 62, 0, 0}};
    EXPECT_EQ(attacked->RemoveIllegalBlackMoves(short2, 1), 0);
}

TEST(LegalMoveFilters, EnPassantExposures)
{
    TChessboard previous;
    struct TCase {
        const char* m_sText;
        int m_nPawn; // the white pawn that just made its double step
        bool m_bExposed;
    };
    const TCase cases[] = {
        {"Ke1 Rh4 ka4 pb4", Field("c4"), true},         // both pawns leave the king's rank
        {"Ke1 Rh4 Nf4 ka4 pb4", Field("c4"), false},    // another figure shields it
        {"Ke1 Bg8 kc6 pe4", Field("d4"), false},        // d4 is off the king's diagonals
        {"Ke1 Bf2 kc5 pe4", Field("d4"), true},         // c5-d4-e3-f2 opens
        {"Ke1 Bf2 kc5 pe4 Pe3", Field("d4"), false},    // e3 still closes it
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_sText, 20);
        board->m_cFields[c.m_nPawn] = WHITE_PAWN;
        ASSERT_TRUE(board->TryRecountAndValidate(false));
        ASSERT_TRUE(SetDoubleStepLastMove(*board, previous, c.m_nPawn)) << c.m_sText;
        const int capturer = board->m_cFields[c.m_nPawn - 1] == BLACK_PAWN ? c.m_nPawn - 1 : c.m_nPawn + 1;
        const TMove move{static_cast<uint8_t>(capturer), static_cast<uint8_t>(c.m_nPawn - 8), 0, 0};
        EXPECT_EQ(board->DoesBlackEnPassantExposeKing(move), c.m_bExposed) << c.m_sText;
        uint8_t fields[64];
        std::memcpy(fields, board->m_cFields, 64);
        TMove list[1] = {move};
        EXPECT_EQ(board->RemoveIllegalBlackMoves(list, 1), c.m_bExposed ? 0 : 1) << c.m_sText;
        EXPECT_EQ(std::memcmp(fields, board->m_cFields, 64), 0);
    }

    // A checking pawn taken en passant while the capture opens a diagonal: mate after all.
    auto mate = MakeRootBoard("Ke1 Bf2 Qa6 Rb1 Rd1 Nf6 kc5 pe4", 20);
    mate->m_cFields[Field("d4")] = WHITE_PAWN;
    ASSERT_TRUE(mate->TryRecountAndValidate(false));
    ASSERT_TRUE(SetDoubleStepLastMove(*mate, previous, Field("d4")));
    ASSERT_EQ(mate->m_cBlackKingCheck, Field("d4"));
    EXPECT_TRUE(BruteLegalMoves(mate->m_cFields, true, mate->m_LastMove, false).empty());
    EXPECT_FALSE(mate->CanBlackAnswerCheck());
}

TEST(LegalMoveFilters, TiedWhiteKingUnderSingleQueenMateKeepsOnlyCastling)
{
    auto board = MakeRootBoard("Ke1 Rh1 Qd4 ka8", 21);
    board->m_nSpecialHeuristics |= SH_SINGLEQUEENMATE;
    board->m_pAnalysisContext->m_Heuristics.m_SingleQueenMateWhiteFields.Add(4);
    TMove moves[4] = {{4, 12, 0, 0}, {4, 5, 0, 0}, {4, 6, 0, 0}, {4, 3, 0, 0}};
    ASSERT_EQ(board->RemoveIllegalWhiteMoves(moves, 4), 1);
    EXPECT_EQ(moves[0].m_cTo, 6);
    // The light filter turns into the full one under the heuristic.
    TMove again[2] = {{4, 12, 0, 0}, {7, 15, 0, 0}};
    EXPECT_EQ(board->RemoveWhiteMovesOfPinnedFigures(again, 2), 1);
    // The king's own field ties it, not the field it steps to.
    auto free = MakeRootBoard("Ke1 Qd4 ka8", 21);
    free->m_nSpecialHeuristics |= SH_SINGLEQUEENMATE;
    free->m_pAnalysisContext->m_Heuristics.m_SingleQueenMateWhiteFields.Add(Field("d4"));
    free->m_pAnalysisContext->m_Heuristics.m_SingleQueenMateWhiteFields.Add(Field("f1"));
    TMove steps[1] = {{4, 5, 0, 0}};
    EXPECT_EQ(free->RemoveIllegalWhiteMoves(steps, 1), 1);
}

TEST(CheckReplies, KingStepsThenTheOtherAnswersAreTheWholeList)
{
    // The last-ply defence tries the king's steps before it asks for the rest: the two parts
    // must give the whole list, entry for entry in its order.
    int checks = 0, doubleChecks = 0, withAnswers = 0, promotions = 0;
    for (TChessboard* board : RandomAndEnPassantBoards()) {
        if (board->m_cBlackKingCheck == -1 || WasBlackPawnDoubleStep(*board))
            continue;
        ++checks;
        uint8_t fields[64];
        std::memcpy(fields, board->m_cFields, 64);
        TMove whole[MAX_MOVES], parts[2 * MAX_MOVES];
        const uint8_t count = board->GenerateBlackCheckReplies(whole);
        const uint8_t steps = board->GenerateBlackKingMoves(board->m_cBlackKingFile, board->m_cBlackKingRank, parts);
        const uint8_t rest = board->GenerateBlackCheckAnswersBesideKing(parts + steps);
        ASSERT_EQ(steps + rest, count) << BoardText(*board);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(parts[i].m_cFrom, whole[i].m_cFrom) << BoardText(*board) << i;
            ASSERT_EQ(parts[i].m_cTo, whole[i].m_cTo) << BoardText(*board) << i;
            ASSERT_EQ(parts[i].m_cPromotion, whole[i].m_cPromotion) << BoardText(*board) << i;
            promotions += whole[i].m_cPromotion != 0;
        }
        ASSERT_EQ(std::memcmp(fields, board->m_cFields, 64), 0);
        if (board->m_cBlackKingCheck == 64) {
            ++doubleChecks;
            EXPECT_EQ(rest, 0) << BoardText(*board);
        }
        withAnswers += rest != 0;
    }
    EXPECT_GT(checks, 500);
    EXPECT_GT(doubleChecks, 10);
    EXPECT_GT(withAnswers, 300);
    EXPECT_GT(promotions, 4);
}

// The neighbours a line checker or the white king guards are passed over without a test of their
// own: next to the guarded ones, the flights that are left, the checker taken, or none.
TEST(CheckReplies, GuardedNeighboursAndTheFlightsLeft)
{
    const struct {
        const char* m_sPieces;
        bool m_bAnswer;
    } cases[] = {
        {"Kg1 Qg7 Pf6 kh8", false},     // queen beside the king, guarded
        {"Kg1 Re8 kg8 pf7 pg7 ph7", false}, // along the rank: the fields both sides of the king
        {"Ke6 Rh8 ke8", false},           // the white king holds the rest
        {"Ke6 Re7 Bh6 ke8", true},        // the rook beside the king leaves d8 on its diagonal
        {"Kg1 Re6 ke5", true},            // the king takes the rook
        {"Kg1 Qf6 Pg5 ke5 pe6 pd5 pe4 pf4 pf5 pd4", true}, // the black pawn on e6 shuts the queen's way to d6
        {"Kg1 Qf6 Pg5 Bb8 ke5 pe6 pd5 pe4 pf4 pf5 pd4", false},
        {"Kg1 Qa4 ke8 pf7", true},        // from afar along the diagonal: e7 is free
        {"Kg1 Nf6 Qb4 ke8 pd7 pf7 bf8 nd8", false}, // a knight: only the queen guards e7
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.m_sPieces, 20);
        ASSERT_TRUE(board) << c.m_sPieces;
        ASSERT_NE(board->m_cBlackKingCheck, -1) << c.m_sPieces;
        EXPECT_EQ(!BruteLegalMoves(board->m_cFields, true, board->m_LastMove, false).empty(), c.m_bAnswer) << c.m_sPieces;
        EXPECT_EQ(board->CanBlackAnswerCheck(), c.m_bAnswer) << c.m_sPieces;
    }
}

TEST(CheckReplies, RepliesInTheirOrder)
{
    // A rook check on the first rank taken by a pawn from the second: four promotions in order.
    auto board = MakeRootBoard("Kh3 Rc1 ka1 pb2", 20);
    ASSERT_EQ(board->m_cBlackKingCheck, Field("c1"));
    TMove replies[MAX_MOVES];
    const uint8_t count = board->GenerateBlackCheckReplies(replies);
    std::vector<int> promotions;
    for (int i = 0; i < count; ++i)
        if (replies[i].m_cFrom == Field("b2") && replies[i].m_cTo == Field("c1"))
            promotions.push_back(replies[i].m_cPromotion);
    EXPECT_EQ(promotions, (std::vector<int>{FIGURE_QUEEN, FIGURE_ROOK, FIGURE_BISHOP, FIGURE_KNIGHT}));

    // Double check: king steps only, the attacked ones included.
    auto twice = MakeRootBoard("Kh1 Re1 Bb5 ke8 qd2", 20);
    ASSERT_EQ(twice->m_cBlackKingCheck, 64);
    const uint8_t steps = twice->GenerateBlackCheckReplies(replies);
    for (int i = 0; i < steps; ++i)
        EXPECT_EQ(replies[i].m_cFrom, Field("e8"));
    EXPECT_EQ(steps, 5);

    // A knight check has nothing to block.
    auto knight = MakeRootBoard("Kh1 Nf6 ke8 ra6", 20);
    const uint8_t knightReplies = knight->GenerateBlackCheckReplies(replies);
    for (int i = 0; i < knightReplies; ++i)
        EXPECT_TRUE(replies[i].m_cFrom == Field("e8") || replies[i].m_cTo == Field("f6"));
}

} // namespace

namespace {

// The fullest answers a single check can have: fifteen captures of a knight checker (seven more
// knights, the first figure of each of its eight rays) and fourteen figures stepping onto a field
// between king and bishop (eight knights, six rays). Each list is whole and in the legal moves.
TEST(CheckReplies, TheFullestAnswersToOneCheck)
{
    const struct {
        const char* m_sPieces;
        const char* m_sField;
        int m_nAnswers;
    } cases[] = {
        {"Kh1 Nd4 ke6 nb3 nb5 nc2 nc6 ne2 nf3 nf5 rd5 rd3 rc4 re4 pc5 pe5 bc3 be3", "d4", 15},
        {"Kh1 Ba1 kh8 nb3 nb5 nc2 nc6 ne2 ne6 nf3 nf5 rd5 rd3 rc4 re4 bc5 be3", "d4", 14},
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.m_sPieces, 20);
        ASSERT_TRUE(board) << c.m_sPieces;
        ASSERT_NE(board->m_cBlackKingCheck, -1) << c.m_sPieces;
        TMove replies[MAX_MOVES];
        const uint8_t count = board->GenerateBlackCheckReplies(replies);
        int onto = 0;
        for (int i = 0; i < count; ++i)
            onto += replies[i].m_cTo == Field(c.m_sField);
        int legal = 0;
        for (const TBruteMove& move : BruteLegalMoves(board->m_cFields, true, board->m_LastMove, false))
            legal += move.m_nTo == Field(c.m_sField);
        EXPECT_EQ(onto, c.m_nAnswers) << c.m_sPieces;
        EXPECT_EQ(legal, c.m_nAnswers) << c.m_sPieces;
        EXPECT_TRUE(board->CanBlackAnswerCheck()) << c.m_sPieces;
    }
}

} // namespace
