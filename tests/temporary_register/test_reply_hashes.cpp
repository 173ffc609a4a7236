// The hashes the reply hints hand back: for a plain reply, the hash of the board it leaves.
#include "board/legal_replies.h"
#include "common/search_boards.h"
#include "temporary_register/temporary_register.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Random positions, on every other one a white pawn just made its double step beside a black
// pawn; and positions with Black's castlings and promotions.
std::vector<std::unique_ptr<TChessboard>> ReplyBoards(TChessboard& previous)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    // The counter is read for the file before it is raised, so only odd files get the pawn pair: n
    // = 1, 3, 5, 7 give files 1, 3, 5, 7. On file 7 the neighbour is taken on the left, since file
    // 8 would leave the board.
    int n = 0;
    for (auto& board : MakeRandomRootBoards(3000, 314159u, 12)) {
        const int file = n % 8, side = file == 7 ? -1 : 1;
        if (++n % 2 == 0) {
            uint8_t fields[64];
            std::memcpy(fields, board->m_cFields, 64);
            const int pawn = FieldOf(file, 3), beside = FieldOf(file + side, 3);
            // The pawn's landing field, the field it passed and the one it started from must all
            // be empty, or the double step could not have just happened. The neighbour's field
            // must be empty too, so that the black pawn replaces no figure, a king for instance.
            const bool bFree = fields[pawn] == 0 && fields[pawn - 8] == 0 && fields[pawn - 16] == 0 && fields[beside] == 0;
            fields[pawn] = WHITE_PAWN;
            fields[beside] = BLACK_PAWN;
            // The pawns are written into the copy even when the fields were not free; the null
            // pointer then drops that copy and the random board is kept. The same happens if
            // MakeRootBoard returns null.
            if (auto withPawns = bFree ? MakeRootBoard(fields, 12) : nullptr) {
                board = std::move(withPawns);
                // One `previous` serves all the boards. The test declares it ahead of its loop, so
                // it outlives them.
                SetDoubleStepLastMove(*board, previous, pawn);
            }
        }
        boards.push_back(std::move(board));
    }
    // Upper case is White, lower case Black. The black pawns on the second rank are one step from
    // promotion, as pb2 going to b1.
    for (const char* text : {"Kd1 ke8 ra8 rh8 pb2", "Kh4 ke8 rh8 pa2 pg2 Nb1 Rh1", "Kb3 ke8 ra8 Bb5 pc2"})
        boards.push_back(MakeRootBoard(text, 12));
    return boards;
}

} // namespace

TEST(ReplyHashes, PlainRepliesGetTheHashOfTheBoardAfterThem)
{
    // Nothing is stored in this register: the test wants only the hashes that the hint calls write
    // out.
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
    TChessboard previous;
    int plain = 0, castlings = 0, enPassant = 0, promotions = 0, n = 0;
    for (const auto& board : ReplyBoards(previous)) {
        ASSERT_NE(board, nullptr);
        // Black is to move, so a white king already in check makes no legal position.
        if (board->m_cWhiteKingCheck != -1)
            continue;
        TMove replies[MAX_MOVES];
        const uint8_t count = GenerateBlackTrialMoves(*board, replies);
        uint32_t hashes[MAX_MOVES];
        // Every other board's hints in two parts, split anywhere, as a walk may ask for them.
        if (++n % 2 == 0) {
            reg.PrefetchReplies(*board, replies, count, hashes);
        } else {
            // The split runs from 0 to count, so either part may be empty. With count = 20, n = 7
            // splits into 0..7 and 7..20, n = 21 leaves the first part empty and n = 41 the
            // second. With no replies the divisor is still 1.
            const auto split = static_cast<uint8_t>(n % (count + 1));
            const uint32_t boardHash = TChessboard::CalculateHash(*board);
            reg.PrefetchReplies(*board, boardHash, replies, 0, split, hashes);
            reg.PrefetchReplies(*board, boardHash, replies, split, count, hashes);
        }
        TestBlackReplies(*board, replies, count, [&](TChessboard& after, const TMove& move) {
            // Plain: the move's two fields are all it changed.
            uint8_t fields[64];
            std::memcpy(fields, board->m_cFields, 64);
            fields[move.m_cTo] = fields[move.m_cFrom];
            fields[move.m_cFrom] = 0;
            // All 64 fields are compared, so a castling's rook, a pawn taken en passant or a
            // promoted figure each make the boards differ.
            const bool bPlain = std::memcmp(fields, after.m_cFields, 64) == 0;
            EXPECT_EQ(IsPlainMove(*board, move), bPlain) << BoardText(*board) << int(move.m_cFrom) << "-" << int(move.m_cTo);
            if (bPlain) {
                // The callback's move is an element of `replies`, so its distance from the start
                // is the index of its hash, even if the walk passes over some replies. A copied
                // move would break this.
                EXPECT_EQ(hashes[&move - replies], TChessboard::CalculateHash(after)) << BoardText(*board);
                ++plain;
            } else {
                const uint8_t moving = board->m_cFields[move.m_cFrom];
                castlings += moving == BLACK_KING;
                promotions += (move.m_cPromotion & FIGURE_TYPE_MASK) != 0;
                // A pawn that changes file onto an empty field can only have taken en passant.
                enPassant += moving == BLACK_PAWN && board->m_cFields[move.m_cTo] == 0 && FileOf(move.m_cFrom) != FileOf(move.m_cTo);
            }
            return true;
        });
    }
    // The sample holds every kind of reply that is not plain.
    EXPECT_GT(plain, 10000);
    EXPECT_GT(castlings, 2);
    EXPECT_GT(enPassant, 50);
    EXPECT_GT(promotions, 100);
}

namespace {

// IsPlainMove as it was written by files: the word form must agree with it on every move.
bool IsPlainMoveByFiles(const TChessboard& board, const TMove& move)
{
    // The bounds come first because both numbers index the 64 fields below.
    if (move.m_cFrom >= 64 || move.m_cTo >= 64 || (move.m_cPromotion & FIGURE_TYPE_MASK) != 0)
        return false;
    const uint8_t type = board.m_cFields[move.m_cFrom] & FIGURE_TYPE_MASK;
    const int fileStep = FileOf(move.m_cTo) - FileOf(move.m_cFrom);
    // A king's step changes the file by one at most; castling from e8 to g8 changes it by 6 - 4 =
    // 2.
    if (type == FIGURE_KING)
        return fileStep >= -1 && fileStep <= 1;
    return type != FIGURE_PAWN || fileStep == 0 || board.m_cFields[move.m_cTo] != 0;
}

// White to move: random positions, on every other one a black pawn just made its double step
// beside a white pawn; and positions with White's castlings and promotions.
std::vector<std::unique_ptr<TChessboard>> WhiteMoveBoards(TChessboard& previous)
{
    std::vector<std::unique_ptr<TChessboard>> boards;
    int n = 0;
    for (auto& board : MakeRandomRootBoards(3000, 271828u, 11)) {
        const int file = n % 8, side = file == 7 ? -1 : 1;
        if (++n % 2 == 0) {
            uint8_t fields[64];
            std::memcpy(fields, board->m_cFields, 64);
            const int pawn = FieldOf(file, 4), beside = FieldOf(file + side, 4);
            // Mirrored for Black: the pawn came down two ranks, so the passed and starting fields
            // lie at +8 and +16.
            const bool bFree = fields[pawn] == 0 && fields[pawn + 8] == 0 && fields[pawn + 16] == 0 && fields[beside] == 0;
            fields[pawn] = BLACK_PAWN;
            fields[beside] = WHITE_PAWN;
            if (auto withPawns = bFree ? MakeRootBoard(fields, 11) : nullptr) {
                board = std::move(withPawns);
                SetDoubleStepLastMove(*board, previous, pawn);
            }
        }
        boards.push_back(std::move(board));
    }
    // The pawns on g7 and c7 can also promote by taking, on f8 and b8.
    for (const char* text : {"Ke1 Ra1 Rh1 kh8 Pb7", "Ke1 Rh1 kd8 Pg7 nf8", "Ke1 Ra1 kh5 Pc7 bb8"})
        boards.push_back(MakeRootBoard(text, 11));
    return boards;
}

} // namespace

TEST(ReplyHashes, PlainWhiteMovesChangeTheHashByTheirTwoFields)
{
    TChessboard previous;
    int plain = 0, castlings = 0, enPassant = 0, promotions = 0;
    for (const auto& board : WhiteMoveBoards(previous)) {
        ASSERT_NE(board, nullptr);
        if (board->m_cBlackKingCheck != -1)
            continue;
        // Computed once a board: each plain move's hash below is derived from this one.
        const uint32_t boardHash = TChessboard::CalculateHash(*board);
        for (int field = 0; field < 64; ++field) {
            if ((board->m_cFields[field] & FIGURE_WHITE) == 0)
                continue;
            TMove moves[MAX_MOVES];
            const uint8_t count = board->GenerateWhiteFigureMoves(static_cast<uint8_t>(field), moves);
            for (int i = 0; i < count; ++i) {
                const TMove& move = moves[i];
                // Compared before the move is made, so the two forms must agree also on moves that
                // MakeWhiteMove then refuses.
                EXPECT_EQ(IsPlainMove(*board, move), IsPlainMoveByFiles(*board, move)) << BoardText(*board);
                // Each move is made on a new copy, so the board stays the position that boardHash
                // belongs to.
                TChessboard* after = board->CopyToNextSlot();
                // MakeWhiteMove gets a copy, so that the checks below see the move as it was
                // generated.
                TMove made = move;
                if (!after->MakeWhiteMove(made))
                    continue;
                uint8_t fields[64];
                std::memcpy(fields, board->m_cFields, 64);
                fields[move.m_cTo] = fields[move.m_cFrom];
                fields[move.m_cFrom] = 0;
                const bool bPlain = std::memcmp(fields, after->m_cFields, 64) == 0;
                EXPECT_EQ(IsPlainMove(*board, move), bPlain) << BoardText(*board) << int(move.m_cFrom) << "-" << int(move.m_cTo);
                if (bPlain) {
                    EXPECT_EQ(HashAfterPlainMove(*board, boardHash, move.m_cFrom, move.m_cTo), TChessboard::CalculateHash(*after))
                        << BoardText(*board);
                    ++plain;
                } else {
                    const uint8_t moving = board->m_cFields[move.m_cFrom];
                    castlings += moving == WHITE_KING;
                    promotions += (move.m_cPromotion & FIGURE_TYPE_MASK) != 0;
                    enPassant += moving == WHITE_PAWN && board->m_cFields[move.m_cTo] == 0 && FileOf(move.m_cFrom) != FileOf(move.m_cTo);
                }
            }
        }
    }
    EXPECT_GT(plain, 10000);
    EXPECT_GT(castlings, 2);
    EXPECT_GT(enPassant, 50);
    EXPECT_GT(promotions, 10);
}

TEST(ReplyHashes, HintsByHashChangeNoAnswer)
{
    // The hints by hash, with and without a sub-register for the board's heuristics: every
    // reply's answer is the one it had before them.
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetBucketCount(REGISTER_BUCKETS_SMALL);
    int asked = 0, known = 0;
    int n = 0;
    for (auto& board : MakeRandomRootBoards(400, 161803u, 12)) {
        if (board->m_cWhiteKingCheck != -1)
            continue;
        // The key is set on the board itself because PrefetchHashes is given no key of its own. It
        // must equal the key used in the stores and look-ups below.
        board->m_nSpecialHeuristics = ++n % 2 == 0 ? 0x10u : 0u;
        TMove replies[MAX_MOVES];
        const uint8_t count = GenerateBlackTrialMoves(*board, replies);
        std::vector<uint32_t> hashes;
        std::vector<uint8_t> before;
        TestBlackReplies(*board, replies, count, [&](TChessboard& after, const TMove&) {
            hashes.push_back(TChessboard::CalculateHash(after));
            // Counts from 1, as the hash is already added: reply 1 goes to the sub-register, 2 is
            // left unstored, 3 goes to the main table as no mate, 6 as a mate.
            const int i = static_cast<int>(hashes.size());
            if (i % 3 == 0)
                reg.Insert(after.m_shPliesLeft, after, i % 2 == 0);
            else if (i % 3 == 1)
                reg.InsertIntoSubregister(after.m_shPliesLeft, after, board->m_nSpecialHeuristics, 0);
            // Asked after this reply's own store, so the answer already includes it.
            before.push_back(reg.IsMate(after.m_shPliesLeft, after, board->m_nSpecialHeuristics, 0));
            return true;
        });
        if (hashes.empty())
            continue;
        reg.PrefetchHashes(*board, hashes.data(), static_cast<uint32_t>(hashes.size()));
        size_t i = 0;
        // This walk must visit the replies in the same order as the first, since `i` pairs each
        // one with its hash and its earlier answer.
        TestBlackReplies(*board, replies, count, [&](TChessboard& after, const TMove&) {
            const uint8_t answer = reg.IsMateWithHash(after.m_shPliesLeft, after, hashes[i], board->m_nSpecialHeuristics, 0);
            EXPECT_EQ(answer, before[i]) << BoardText(after);
            known += answer != TEMPREG_NO_ENTRY;
            ++asked;
            ++i;
            return true;
        });
    }
    EXPECT_GT(asked, 3000);
    // Enough answers must be known ones, or the comparison would mostly set unknown against
    // unknown.
    EXPECT_GT(known, 1000);
}
