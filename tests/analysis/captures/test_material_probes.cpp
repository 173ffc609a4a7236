// Material probes: White's gain within a few plies against every Black defence, and White's
// safe heavy-figure moves toward the black king.
#include "board/legal_replies.h"
#include "common/move_text_setup.h"
#include "common/real_boards.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

std::unique_ptr<TChessboard> Board(const char* text, uint16_t plies)
{
    auto board = MakeRootBoard(text, plies);
    EXPECT_NE(board, nullptr) << text;
    return board;
}

} // namespace

TEST(MaterialProbes, RaceAndGain)
{
    // The undefended queen falls at once.
    EXPECT_TRUE(Board("Ka1 Rd1 qd8 kh8", 3)->ProbeMaterialRace(3, 2, 0));
    EXPECT_FALSE(Board("Ka1 Rd1 kh8 pa7", 3)->ProbeMaterialRace(3, 2, 0));
    // A Black node: stalemate fails, mate succeeds.
    EXPECT_FALSE(Board("Kf7 Qg6 kh8", 2)->ProbeMaterialRace(2, 2, 0));
    EXPECT_TRUE(Board("Kf6 Qg7 kh8", 2)->ProbeMaterialRace(2, 2, 0));
    EXPECT_FALSE(Board("Kf7 Qg6 kh8", 2)->ProbeMaterialGain(2, 2, 0));

    // The gain counts only once Black has no piece left.
    EXPECT_FALSE(Board("Ka1 Rd1 qd8 nb8 kh8", 1)->ProbeMaterialGain(1, 2, 0));
    EXPECT_TRUE(Board("Ka1 Rd1 qd8 kh8", 1)->ProbeMaterialGain(1, 2, 0));
    // Pawn weights: a pawn capture alone never succeeds.
    EXPECT_FALSE(Board("Ka1 Rd1 pd7 kh8", 1)->ProbeMaterialGainWithPawnWeights(1, 1, 0));
    EXPECT_TRUE(Board("Ka1 Rd1 qd7 kh8", 1)->ProbeMaterialGainWithPawnWeights(1, 1, 0));

    TMove list[MAX_MOVES];
    auto race = Board("Ka1 Rd1 qd8 kh8", 1);
    ASSERT_EQ(race->CollectMaterialRaceMoves(1, 1, 0, list), 1);
    EXPECT_EQ(list[0].m_cFrom, Field("d1"));
    EXPECT_EQ(list[0].m_cTo, Field("d8"));
    EXPECT_EQ(race->CollectMaterialRaceMoves(1, 1, 0, nullptr), 1);

    // Every Black reply gives back what it took and two more.
    EXPECT_TRUE(Board("Kf6 Qg7 kh8", 2)->DoAllBlackRepliesLoseMaterialRace(3)); // mated: no reply
    EXPECT_FALSE(Board("Kf7 Qg6 kh8", 2)->DoAllBlackRepliesLoseMaterialRace(3));
}

TEST(MaterialProbes, BlackTakingEnPassantCostsAPawn)
{
    // e2-e4 was played; Black's one move is dxe3 e.p., and Rxe3 only wins the pawn back. The
    // gain probes count the pawn taken en passant; the race probe reads the destination alone.
    const char* text = "Kc7 Pa6 Pe4 Nd3 Re1 ka8 pa7 pd4";
    for (const uint16_t plies : {2, 6}) {
        SCOPED_TRACE(plies);
        auto board = Board(text, plies);
        auto previous = Board(text, static_cast<uint16_t>(plies + 1));
        ASSERT_TRUE(SetDoubleStepLastMove(*board, *previous, Field("e4")));
        EXPECT_TRUE(board->ProbeMaterialGain(2, 0, 0));
        EXPECT_FALSE(board->ProbeMaterialGain(2, 1, 0));
        EXPECT_TRUE(board->ProbeMaterialRace(2, 1, 0));
    }
}

TEST(MaterialProbes, HeavyMovesTowardTheKing)
{
    TMove list[MAX_MOVES];
    auto board = Board("Ka1 Rd1 kh8", 5);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->ListSafeWhiteMajorMovesTowardBlackKing(7, list), 0);
    EXPECT_EQ(board->ListSafeWhiteMajorMovesTowardBlackKing(6, list), 0);
    // Files d to g: the rook's own file and e1, f1, g1; never h1 on the king's file.
    const uint8_t n = board->ListSafeWhiteMajorMovesTowardBlackKing(2, list);
    EXPECT_EQ(n, 10);
    for (int i = 0; i < n; ++i) {
        EXPECT_GT(FileOf(list[i].m_cTo), 2);
        EXPECT_LT(FileOf(list[i].m_cTo), 7);
    }
    // A field the black king covers is left out.
    EXPECT_EQ(Board("Ka1 Rd1 kh2", 5)->ListSafeWhiteMajorMovesTowardBlackKing(2, list), 9); // g1 is covered
}

TEST(MaterialProbes, MaterialWinMoves)
{
    TMove list[MAX_MOVES];
    // The safe capture of the queen is the one White first move that wins.
    auto board = Board("Ka1 Rd1 qd8 kh8", 3);
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->CollectMaterialWinMoves(3, list, 0), 1);
    EXPECT_EQ(list[0].m_cFrom, Field("d1"));
    EXPECT_EQ(list[0].m_cTo, Field("d8"));
    // Nothing to take: no move.
    EXPECT_EQ(Board("Ka1 Rd1 kh8 pa7", 3)->CollectMaterialWinMoves(3, list, 0), 0);
    // A Black node without a legal move counts as won, stalemate included.
    EXPECT_EQ(Board("Kf7 Qg6 kh8", 2)->CollectMaterialWinMoves(2, nullptr, 0), 1);
    // A reply that takes a white piece loses the race at once.
    EXPECT_FALSE(Board("Ka1 Rd5 ke5 pa7", 4)->DoAllBlackRepliesLoseToPawnRace());
}

// White in check answers only with a 7th-rank pawn on the board, blocked or not: then Rxd5
// wins the queen.
TEST(MaterialProbes, MaterialWinInCheckNeedsSeventhRankPawn)
{
    const std::pair<const char*, bool> cases[] = {
        {"Kh1 Rd1 Pb7 kb8 qd5", true},
        {"Kh1 Rd1 Xb7 kb8 qd5", true},
        {"Kh1 Rd1 Pb6 kb8 qd5", false},
    };
    for (const auto& [pieces, expected] : cases) {
        auto board = Board(pieces, 9);
        ASSERT_NE(board->m_cWhiteKingCheck, -1) << pieces;
        TMove list[MAX_MOVES];
        const uint8_t n = board->CollectMaterialWinMoves(3, list, 0);
        EXPECT_EQ(ContainsMove(n, list, TMove{Field("d1"), Field("d5"), 0, 0}), expected) << pieces;
        EXPECT_EQ(n != 0, expected) << pieces;
    }
}

// Rxb5 took a black pawn; Black's only reply d5-d4 stops the white pawn on d3 until Rg4xd4
// clears its file: the pawn runs, and the reply loses the race. A black pawn on d7 stays in its
// way, and a blocked pawn on d3 may not step at all.
TEST(MaterialProbes, PawnRaceRunner)
{
    const std::pair<const char*, bool> cases[] = {
        {"Kf7 Nf6 Rb5 Rg4 Pd3 kh8 pd5", true},
        {"Kf7 Nf6 Rb5 Rg4 Pd3 kh8 pd5 pd7", false},
        {"Kf7 Nf6 Rb5 Rg4 Xd3 kh8 pd5", false},
    };
    for (const auto& [pieces, expected] : cases) {
        auto board = Board(pieces, 6);
        auto previous = MakeRootBoard(pieces, 7);
        previous->m_cFields[Field("b1")] = WHITE_ROOK;
        previous->m_cFields[Field("b5")] = BLACK_PAWN;
        board->m_pPrevious = previous.get();
        board->m_LastMove = TMove{Field("b1"), Field("b5"), 0, 0};
        EXPECT_EQ(board->DoAllBlackRepliesLoseToPawnRace(), expected) << pieces;
    }
}

TEST(MaterialProbes, LoneKingRaceIsAMateSearch)
{
    // Nothing to take and no pawn: only a mate within the plies succeeds, a quiet first move
    // included.
    struct TCase {
        const char* position;
        uint8_t plies;
        bool bSuccess;
    };
    const TCase cases[] = {
        {"Kg6 Rf1 kh8", 3, true},  // Rf8 mate
        {"Kf6 Rg1 kh8", 3, false}, // no mate in one
        {"Kf7 Rg2 kh8", 5, true},  // Rg3, Kh7 Rh3 mate
        {"Kc6 Rf7 kc4", 5, false},
    };
    TMove list[MAX_MOVES];
    for (const TCase& c : cases) {
        auto board = Board(c.position, static_cast<uint16_t>(c.plies + 6));
        EXPECT_EQ(board->ProbeMaterialRace(c.plies, 1, 0), c.bSuccess) << c.position;
        EXPECT_EQ(board->CollectMaterialRaceMoves(c.plies, 1, 0, list) != 0, c.bSuccess) << c.position;
    }
}

TEST(MaterialProbes, QuietMovesJudgedUnmadeCheckAsMade)
{
    // The three-ply node leaves a quiet figure move unmade when, with Black not in check, the
    // test before the move finds no check: every such move that checks once made must be found,
    // castling and discovered checks by the king included.
    int checks = 0;
    for (const auto& source : MakeRandomAndRealBoards(4000, 54)) {
        auto board = MakeRootBoard(source->m_cFields, 9);
        if (!board || board->m_cBlackKingCheck != -1)
            continue;
        TMove moves[MAX_MOVES];
        const uint8_t n = GenerateWhiteTrialMoves(*board, moves);
        for (int i = 0; i < n; ++i) {
            const TMove& move = moves[i];
            if (board->m_cFields[move.m_cTo] || (board->m_cFields[move.m_cFrom] & FIGURE_TYPE_MASK) == FIGURE_PAWN)
                continue;
            const bool bFound = board->DoesWhiteMoveGiveCheck(move);
            TChessboard* after = board->CopyToNextSlot();
            TMove made = move;
            if (!after->MakeWhiteMove(made) || after->m_cBlackKingCheck == -1)
                continue;
            ++checks;
            EXPECT_TRUE(bFound) << FieldsText(*board) << " " << int(move.m_cFrom) << "-" << int(move.m_cTo);
        }
    }
    EXPECT_GT(checks, 500);
}

TEST(MaterialProbes, RaceMoveAskedAloneIsInTheList)
{
    // Each White move judged alone against the list of the whole node, on random positions, at
    // one, three and five plies and both thresholds of the scoring loop: the shared bound and
    // check walks of three plies are taken at the first move that needs them.
    int listed = 0, asked = 0;
    for (auto& board : MakeRandomRootBoards(120, 9173u, 13)) {
        if (!board->IsWhiteToMove())
            continue;
        TMove moves[MAX_MOVES];
        const uint8_t n = GenerateWhiteTrialMoves(*board, moves);
        for (const uint8_t plies : {uint8_t{1}, uint8_t{3}, uint8_t{5}})
            for (const int16_t threshold : {int16_t{1}, int16_t{10}}) {
                if (plies == 5 && threshold == 1 && asked > 3000)
                    continue;
                TMove list[MAX_MOVES];
                const uint8_t count = board->CollectMaterialRaceMoves(plies, threshold, 0, list);
                for (uint8_t i = 0; i < n; ++i) {
                    bool bInList = false;
                    for (uint8_t j = 0; j < count; ++j)
                        bInList = bInList || AreMovesEqual(list[j], moves[i]);
                    EXPECT_EQ(board->IsMaterialRaceMove(plies, threshold, 0, moves, n, moves[i]), bInList)
                        << BoardText(*board) << " plies " << int(plies) << " threshold " << threshold << " move " << int(i);
                    listed += bInList;
                    ++asked;
                }
            }
    }
    EXPECT_GT(listed, 50);
    EXPECT_GT(asked, listed * 3);
}
