// Every probe of the cut-off rules leaves its board byte for byte as it found it, on random
// positions of both sides to move, and the stack slots above the board stay untouched.
#include "common/search_boards.h"
#include "problems/chess_problem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

struct TProbe {
    const char* m_pName;
    std::function<void(TChessboard&)> m_Run;
};

std::vector<TProbe> AllProbes()
{
    return {
        {"SingleReplies",
         [](TChessboard& b) {
             b.HasMateWithSingleRepliesStrict(7);
             b.HasMateWithSingleRepliesLenient(7);
             b.HasMateWithSingleRepliesUpTo7Plies();
             b.HasMateWithSingleReplies(5);
             b.HasMateWithSingleRepliesUpTo5Plies();
         }},
        {"SingleEscapes",
         [](TChessboard& b) {
             b.HasMateWithSingleEscapes(7);
             b.HasMateWithSingleEscapesUpTo7Plies();
             TMove out{};
             b.FindBlackSingleEscape(out);
             b.HasBlackSingleEscape(out);
         }},
        {"Unmasking",
         [](TChessboard& b) {
             for (int s = 0; s < 64; s += 3)
                 b.CanWhiteUnmaskLineToField(static_cast<int8_t>(s));
             b.WasWhiteQueenPromotedRecently();
         }},
        {"KingZone",
         [](TChessboard& b) {
             b.CountWhiteAttackersOfBlackKingZone();
             b.CountBlackKingSecondRingFields(2);
             b.CanWhiteKingApproachBlackKing();
             b.HasBlackPawnNextToBlackKing();
             b.CountBlackPiecesNextToBlackKing();
             b.CountBlackPawnsInBlackKingZone();
             b.CountBlackFiguresBesideBlackKing();
             TSmallFieldSet visited;
             b.AreBlackPiecesWalledIn(visited);
             b.DidWhiteCaptureLeaveBlackPiecesWalledIn();
             for (int s = 0; s < 64; ++s)
                 if (b.m_cFields[s] & FIGURE_BLACK)
                     b.AreLinesFromFieldControlledByWhite(static_cast<uint8_t>(s));
         }},
        {"FreeFields",
         [](TChessboard& b) {
             for (uint8_t limit = 0; limit <= 4; ++limit) {
                 b.EvaluateBlackKingFreeFields(limit, 0);
                 b.EvaluateBlackKingFreeFields(limit, 1);
                 b.EvaluateBlackKingFreeFields(limit, -1);
                 b.EvaluateBlackKingFreeFieldsEdgeHalf(limit);
             }
         }},
        {"DoubleCheck", [](TChessboard& b) { b.HasWhiteDoubleCheckLeavingFewFlights(); }},
        {"Promotion",
         [](TChessboard& b) {
             b.CanWhitePromoteInTime();
             b.CanWhitePromoteWithCheckOrThreat();
             for (int s = 48; s < 56; ++s)
                 if (b.m_cFields[s] == WHITE_PAWN)
                     for (uint8_t file = 0; file < 8; ++file)
                         b.IsPromotionFieldSafeForWhiteWithFieldEmptied(file, 7, static_cast<uint8_t>(s));
             b.IsBlackPawnAdvanceHarmless();
         }},
        {"QueenCheck",
         [](TChessboard& b) {
             // Its one write: the queen's list entry brought up to the board.
             const uint8_t entry = b.m_cWhiteQueen;
             for (int s = 0; s < 64; s += 5)
                 b.CanWhiteQueenCheckCommandingField(static_cast<uint8_t>(FileOf(s)), static_cast<uint8_t>(RankOf(s)));
             if (b.m_cWhiteQueen != entry) {
                 EXPECT_TRUE(b.m_cWhiteQueen < 64 && b.m_cFields[b.m_cWhiteQueen] == WHITE_QUEEN) << BoardText(b);
                 b.m_cWhiteQueen = entry;
             }
         }},
    };
}

} // namespace

TEST(CutOffProbesLeaveBoard, ByteForByteOnRandomPositions)
{
    const auto probes = AllProbes();
    int checked = 0;
    for (uint16_t plies : {uint16_t(5), uint16_t(6), uint16_t(7), uint16_t(14)}) {
        for (auto& board : MakeRandomRootBoards(60, 4321u + plies, plies)) {
            // Only positions that can occur: the side not to move is not in check.
            if ((board->IsWhiteToMove() ? board->m_cBlackKingCheck : board->m_cWhiteKingCheck) != -1)
                continue;
            board->m_shPliesAtRoot = 21;
            // A last move onto a black pawn's field, for the pawn and capture tests.
            for (int s = 8; s < 56; ++s)
                if (board->m_cFields[s] == BLACK_PAWN && board->m_cFields[s + 8] == 0) {
                    board->m_LastMove = TMove{static_cast<uint8_t>(s + 8), static_cast<uint8_t>(s), 0, 0};
                    break;
                }
            for (const TProbe& probe : probes) {
                uint8_t before[sizeof(TChessboard)];
                std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
                probe.m_Run(*board);
                ASSERT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0)
                    << probe.m_pName << " changed " << BoardText(*board) << " plies " << plies;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 800);
}

// The quicker-mate search under the edge rule gives back the heuristic fields it set.
TEST(CutOffProbesLeaveBoard, QuickerMateUnderEdgeRule)
{
    int checked = 0;
    for (auto& board : MakeRandomRootBoards(40, 99u, 5)) {
        if (board->m_cBlackKingCheck != -1)
            continue;
        uint8_t before[sizeof(TChessboard)];
        std::memcpy(before, static_cast<const void*>(board.get()), sizeof before);
        EXPECT_FALSE(board->LookForQuickerMateUnderEdgeRule<9>()); // no problem: nothing to search
        // With a problem the search runs; the link is taken off again.
        TChessProblem problem;
        board->m_pProblem = &problem;
        board->LookForQuickerMateUnderEdgeRule<9>();
        board->m_pProblem = nullptr;
        ASSERT_EQ(std::memcmp(before, static_cast<const void*>(board.get()), sizeof before), 0) << BoardText(*board);
        ++checked;
    }
    EXPECT_GT(checked, 20);
}
