// The run of reversible moves kept on each board by the make-move routines, and the repetition
// test bounded by it, against the walk back board by board, on random games played out with
// the search's make-move routines: captures, pawn moves, castling, promotions, passes and the
// copies the probes make (a board relinked to another previous board).
#include "board/reversible_plies.h"
#include "common/brute_moves.h"
#include "common/move_text_setup.h"
#include "problems/chess_problem.h"
#include "problems/repetition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

uint16_t WalkedReversiblePlies(const TChessboard& board)
{
    uint16_t plies = 0;
    for (const TChessboard* b = &board; IsReversibleMoveOnto(*b); b = b->m_pPrevious)
        ++plies;
    return plies;
}

// The repetition test as the rule says it: the boards 4, 6, ... plies back, as long as every
// move in between is reversible, compared whole.
const TChessboard* WalkedRepetition(const TChessboard& child)
{
    const TChessboard* b = &child;
    for (int back = 1;; ++back) {
        if (!IsReversibleMoveOnto(*b))
            return nullptr;
        b = b->m_pPrevious;
        if (back < 4 || back % 2)
            continue;
        const bool bCastlingFields =
            child.m_cFields[60] == BLACK_KING && (child.m_cFields[56] == BLACK_ROOK || child.m_cFields[63] == BLACK_ROOK);
        if (std::equal(child.m_cFields, child.m_cFields + 64, b->m_cFields) &&
            (!bCastlingFields || child.GetBlackCastlingRights() == b->GetBlackCastlingRights()) && b->m_shPliesLeft != 0 &&
            b->m_shPliesLeft <= child.m_pProblem->m_shSolvePlies)
            return b;
    }
}

// One ply of a random game: mostly a legal move (often the one undoing the side's move before,
// so that positions come again), sometimes a pass or a probe's copy of the board. The board
// after it, or null when the game is over.
TChessboard* PlayRandomPly(TChessboard* board, std::mt19937& random)
{
    const int roll = static_cast<int>(random() % 16);
    if (roll == 0 || (roll == 1 && board->m_pPrevious)) {
        // A probe's copy: the same position standing for the board itself (linked to the
        // board's own previous board), or a copy whose previous board is the board.
        // Two plies less, as a capped copy has: its moves go to slots of their own.
        TChessboard* copy = board->CopyToNextSlot();
        copy->m_shPliesLeft = static_cast<uint16_t>(copy->m_shPliesLeft - 2);
        if (roll == 1)
            copy->m_pPrevious = board->m_pPrevious;
        return copy;
    }
    if (roll == 2 && !board->IsWhiteToMove() && board->m_cBlackKingCheck == -1) {
        TChessboard* passed = board->CopyToNextSlot();
        return passed->MakeBlackPass() ? passed : nullptr;
    }
    const bool bBlack = !board->IsWhiteToMove();
    const std::set<TBruteMove> legal = BruteLegalMoves(board->m_cFields, bBlack, board->m_LastMove, true);
    std::vector<TBruteMove> moves(legal.begin(), legal.end());
    std::shuffle(moves.begin(), moves.end(), random);
    if (roll < 10 && board->m_pPrevious) {
        const TMove& own = board->m_pPrevious->m_LastMove;
        const TBruteMove back{own.m_cTo, own.m_cFrom, 0};
        if (legal.count(back))
            moves.insert(moves.begin(), back);
    }
    for (const TBruteMove& m : moves) {
        TChessboard* next = board->CopyToNextSlot();
        TMove move = ToMove(m);
        if (bBlack ? next->MakeBlackMove<false>(move) > 0 : next->MakeWhiteMove(move))
            return next;
    }
    return nullptr;
}

struct TGameCase {
    const char* m_pName;
    const char* m_pSetup; // empty: the initial position
};

constexpr TGameCase GAME_CASES[] = {
    {"the initial position: castling, captures, pawn moves", ""},
    {"promotions on both sides", "Ke1 Rh1 Pb7 Pg6 Nc3 ke8 ra8 pa2 ph3 bf5"},
    {"few men: long reversible runs", "Kc3 Rh1 Bb1 kf8 nb8"},
};

// The game's first board, with plies enough for a long game, linked to the problem.
std::unique_ptr<TChessboard> GameRoot(const TGameCase& c, TChessProblem& problem)
{
    constexpr uint16_t PLIES = 301;
    auto root = *c.m_pSetup ? MakeRootBoard(c.m_pSetup, PLIES) : MakeInitialBoard(PLIES);
    if (root) {
        problem.m_shSolvePlies = PLIES;
        root->m_pProblem = &problem;
    }
    return root;
}

} // namespace

TEST(ReversiblePlies, KeptRunAndBoundedRepetitionTestAnswerAsTheWalk)
{
    int repetitions = 0, longRuns = 0;
    for (const TGameCase& c : GAME_CASES) {
        SCOPED_TRACE(c.m_pName);
        for (unsigned seed = 1; seed <= 40; ++seed) {
            TChessProblem problem;
            auto root = GameRoot(c, problem);
            ASSERT_NE(root, nullptr);
            std::mt19937 random(seed);
            TChessboard* board = root.get();
            for (int ply = 0; ply < 240 && board && board->m_shPliesLeft > 1; ++ply) {
                board = PlayRandomPly(board, random);
                if (!board)
                    break;
                const uint16_t walked = WalkedReversiblePlies(*board);
                ASSERT_EQ(GetReversiblePlies(*board), walked) << "seed " << seed << ", ply " << ply;
                const TChessboard* expected = WalkedRepetition(*board);
                ASSERT_EQ(board->GetRepetitionPly(), expected ? expected->m_shPliesLeft : 0) << "seed " << seed << ", ply " << ply;
                repetitions += expected != nullptr;
                longRuns += walked >= 20;
            }
        }
    }
    // The games reach what the test is about.
    EXPECT_GT(repetitions, 100);
    EXPECT_GT(longRuns, 100);
}

// The reply filter's copy leaves the run's link out: the Black make-move sets it. On random
// games' Black nodes every legal and refused move gives the same answer, and every made move
// the same board byte for byte, as on the whole copy, whatever link the slot held before.
TEST(ReversiblePlies, CopyWithoutLinkMakesTheSameBlackMoves)
{
    int made = 0;
    for (const TGameCase& c : GAME_CASES) {
        SCOPED_TRACE(c.m_pName);
        for (unsigned seed = 1; seed <= 12; ++seed) {
            TChessProblem problem;
            auto root = GameRoot(c, problem);
            ASSERT_NE(root, nullptr);
            std::mt19937 random(seed);
            TChessboard* board = root.get();
            for (int ply = 0; ply < 160 && board && board->m_shPliesLeft > 1; ++ply) {
                if (!board->IsWhiteToMove()) {
                    TChessboard* const slot = board->NextSlot();
                    const TChessboard* const links[] = {nullptr, board, root.get(), slot};
                    for (const TBruteMove& m : BruteLegalMoves(board->m_cFields, true, board->m_LastMove, true)) {
                        for (int full = 0; full < 2; ++full) {
                            TMove wholeMove = ToMove(m);
                            TChessboard* after = board->CopyToSlot(slot);
                            const int8_t wholeMade =
                                full ? after->MakeBlackMoveInFull(wholeMove, false) : after->MakeBlackMove<false>(wholeMove);
                            alignas(TChessboard) unsigned char whole[sizeof(TChessboard)];
                            std::memcpy(whole, static_cast<const void*>(after), sizeof whole);
                            for (const TChessboard* link : links) {
                                slot->m_pReversibleLink = link;
                                TMove move = ToMove(m);
                                after = board->CopyToSlotKeepingContext<true>(slot);
                                const int8_t answer =
                                    full ? after->MakeBlackMoveInFull(move, false) : after->MakeBlackMove<false>(move);
                                ASSERT_EQ(answer, wholeMade) << "seed " << seed << ", ply " << ply;
                                if (answer == 0)
                                    continue;
                                ++made;
                                ASSERT_EQ(std::memcmp(whole, static_cast<const void*>(after), sizeof whole), 0)
                                    << "seed " << seed << ", ply " << ply << ", " << m.m_nFrom << "-" << m.m_nTo;
                                ASSERT_EQ(std::memcmp(&move, &wholeMove, sizeof move), 0);
                            }
                        }
                    }
                }
                board = PlayRandomPly(board, random);
            }
        }
    }
    EXPECT_GT(made, 1000);
}

// The move into a board is irreversible when a pawn stands on its to-field or it took a figure
// there: castling and a promotion without capture are not, a pass is.
TEST(ReversiblePlies, LastMoveIrreversibleByTheFiguresOnItsToField)
{
    struct TCase {
        const char* m_pSetup;
        uint16_t m_shPlies; // odd: White moves
        const char* m_pFrom;
        const char* m_pTo;
        uint8_t m_cPromotion;
        bool m_bIrreversible;
    } cases[] = {
        {"Ke1 Ra1 kh8", 25, "a1", "a5", 0, false},
        {"Ke1 Pe2 kh8", 25, "e2", "e4", 0, true},
        {"Ke1 Ra1 kh8 na8", 25, "a1", "a8", 0, true},
        {"Ke1 Rh1 kh8", 25, "e1", "g1", 0, false},
        {"Ke1 Pb7 kh8", 25, "b7", "b8", FIGURE_QUEEN, false},
        {"Ke1 Pb7 kh8 nc8", 25, "b7", "c8", FIGURE_QUEEN, true},
        {"Ke1 kh8 ra5", 24, "a5", "a1", 0, false},
        {"Ke1 kh8 pa5", 24, "a5", "a4", 0, true},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(std::string(t.m_pSetup) + " " + t.m_pFrom + "-" + t.m_pTo);
        auto root = MakeRootBoard(t.m_pSetup, t.m_shPlies);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->IsLastMoveIrreversible()); // nothing before the root
        TChessboard* after = root->CopyToNextSlot();
        TMove move{Field(t.m_pFrom), Field(t.m_pTo), t.m_cPromotion, 0};
        ASSERT_TRUE(t.m_shPlies % 2 ? after->MakeWhiteMove(move) : after->MakeBlackMove<false>(move) > 0);
        EXPECT_EQ(after->IsLastMoveIrreversible(), t.m_bIrreversible);
    }

    // A pass lands on the king's own field.
    auto root = MakeRootBoard("Ke1 kh8 ra5", 24);
    ASSERT_NE(root, nullptr);
    TChessboard* passed = root->CopyToNextSlot();
    ASSERT_TRUE(passed->MakeBlackPass());
    EXPECT_TRUE(passed->IsLastMoveIrreversible());
    // A blocked pawn only captures: on an empty field it stands for a figure.
    TChessboard* blocked = root->CopyToNextSlot();
    blocked->m_cFields[Field("c4")] = BLACK_PAWN | FIGURE_BLOCKED;
    blocked->m_LastMove = TMove{Field("c5"), Field("c4"), 0, 0};
    EXPECT_FALSE(blocked->IsLastMoveIrreversible());
}

// The repetition ply is the plies left of the earlier board, within the solve's plies only.
TEST(ReversiblePlies, RepetitionPlyIsThePliesLeftOfTheEarlierBoard)
{
    for (const uint16_t solvePlies : {25, 23}) {
        SCOPED_TRACE(solvePlies);
        TChessProblem problem;
        problem.m_shSolvePlies = solvePlies;
        auto root = MakeRootBoard("Ke1 Ra1 kh8", 25);
        ASSERT_NE(root, nullptr);
        root->m_pProblem = &problem;
        TChessboard* board = root.get();
        const char* line[][2] = {{"a1", "a2"}, {"h8", "g8"}, {"a2", "a1"}, {"g8", "h8"}};
        for (const auto& m : line) {
            EXPECT_EQ(board->GetRepetitionPly(), 0);
            TChessboard* next = board->CopyToNextSlot();
            TMove move{Field(m[0]), Field(m[1]), 0, 0};
            ASSERT_TRUE(board->IsWhiteToMove() ? next->MakeWhiteMove(move) : next->MakeBlackMove<false>(move) > 0);
            board = next;
        }
        // Four plies back: the root, at 25 plies left, counts only inside a solve of 25 plies.
        EXPECT_EQ(board->GetRepetitionPly(), solvePlies == 25 ? 25 : 0);
    }
}
