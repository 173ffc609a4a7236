#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "board_record.h"
#include "common/search_boards.h"
#include "position_setup.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct MakeWhiteMoveTest : ::testing::Test {
    TChessboard root{true};
    TAnalysisContext& context = *root.m_pAnalysisContext;

    void SetUpRoot(const char* pieces, uint16_t plies = 9) { SetUpPosition(root, pieces, plies); }

    // The board after a White move from 'from', or null when the move is refused.
    static TChessboard* White(const TChessboard& from, TMove move)
    {
        TChessboard* slot = from.CopyToNextSlot();
        return slot->MakeWhiteMove(move) ? slot : nullptr;
    }
    static TChessboard* White(const TChessboard& from, const char* f, const char* t, uint8_t promotion = 0)
    {
        return White(from, Mv(f, t, promotion));
    }
    // A quiet Black move made by hand, for lines that need one.
    static TChessboard* Black(const TChessboard& from, const char* f, const char* t)
    {
        TChessboard* slot = from.CopyToNextSlot();
        const TMove move = Mv(f, t);
        slot->m_cFields[move.m_cTo] = slot->m_cFields[move.m_cFrom];
        slot->m_cFields[move.m_cFrom] = 0;
        if (slot->m_cFields[move.m_cTo] == BLACK_KING) {
            slot->m_cBlackKingFile = static_cast<int8_t>(FileOf(move.m_cTo));
            slot->m_cBlackKingRank = static_cast<int8_t>(RankOf(move.m_cTo));
        }
        slot->m_LastMove = move;
        --slot->m_shPliesLeft;
        slot->m_cWhiteKingCheck = -1;
        return slot;
    }
};

} // namespace

TEST_F(MakeWhiteMoveTest, EnPassant)
{
    SetUpRoot("Ke1 Pe5 ke8 pd5 pa7");
    root.m_LastMove = Mv("d7", "d5");
    TMove move = Mv("e5", "d6");
    move.m_cValue = 77;
    TChessboard* after = root.CopyToNextSlot();
    ASSERT_TRUE(after->MakeWhiteMove(move));
    EXPECT_EQ(move.m_cValue, 1);
    EXPECT_EQ(after->m_LastMove.m_cValue, 1);
    EXPECT_EQ(after->m_cFields[F("d5")], 0);
    EXPECT_EQ(after->m_cFields[F("d6")], WHITE_PAWN);
    EXPECT_EQ(after->m_cFigureCounts[COUNT_BLACK_PAWNS], 1);
    EXPECT_EQ(context.m_Heuristics.m_cCapturedFigures[CAPTURED_BLACK][0], BLACK_PAWN);
    EXPECT_EQ(context.m_Heuristics.m_cCaptureFields[CAPTURED_BLACK][0], F("d5"));
    EXPECT_EQ((after->m_cCaptures >> 4) & 3, 1);
    EXPECT_EQ(after->m_shPliesLeft, 8);

    TMove quiet = Mv("e1", "e2");
    quiet.m_cValue = 77;
    ASSERT_TRUE(root.CopyToNextSlot()->MakeWhiteMove(quiet));
    EXPECT_EQ(quiet.m_cValue, 0);

    // Both pawns leave the fifth rank: a rook behind them pins them to the king.
    SetUpRoot("Ka5 Pe5 ke8 pd5 rh5");
    root.m_LastMove = Mv("d7", "d5");
    EXPECT_EQ(White(root, "e5", "d6"), nullptr);
    EXPECT_NE(White(root, "e5", "e6"), nullptr);

    // Taking the pawn opens the bishop's diagonal to the black king.
    SetUpRoot("Ke1 Bb3 Pe5 kf7 pd5");
    root.m_LastMove = Mv("d7", "d5");
    after = White(root, "e5", "d6");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->m_cBlackKingCheck, F("b3"));
}

TEST_F(MakeWhiteMoveTest, Castling)
{
    SetUpRoot("Ke1 Rh1 Ra1 kf8");
    TChessboard* after = White(root, "e1", "g1");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->m_cFields[F("f1")], WHITE_ROOK);
    EXPECT_EQ(after->m_cFields[F("h1")], 0);
    EXPECT_EQ(after->m_cWhiteRooks[0], F("f1"));
    EXPECT_EQ(after->m_cWhiteKingFile, 6);
    EXPECT_EQ(after->m_cBlackKingCheck, F("f1")); // the castled rook checks
    after = White(root, "e1", "c1");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->m_cFields[F("d1")], WHITE_ROOK);
    EXPECT_EQ(after->m_cWhiteRooks[1], F("d1"));
    EXPECT_EQ(after->m_cBlackKingCheck, -1);

    // The h1 rook went away and came back: no castling, though it stands on h1 again.
    TChessboard* b1 = White(root, "h1", "h2");
    ASSERT_NE(b1, nullptr);
    TChessboard* b2 = Black(*b1, "f8", "e8");
    TChessboard* b3 = White(*b2, "h2", "h1");
    ASSERT_NE(b3, nullptr);
    TChessboard* b4 = Black(*b3, "e8", "f8");
    EXPECT_EQ(White(*b4, "e1", "g1"), nullptr);
    // The other rook's excursion leaves the short castling alone.
    b1 = White(root, "a1", "a2");
    b2 = Black(*b1, "f8", "e8");
    b3 = White(*b2, "a2", "a1");
    b4 = Black(*b3, "e8", "f8");
    EXPECT_NE(White(*b4, "e1", "g1"), nullptr);
    EXPECT_EQ(White(*b4, "e1", "c1"), nullptr);
}

TEST_F(MakeWhiteMoveTest, CaptureRecords)
{
    SetUpRoot("Ke1 Qd1 kh8 rd7 ra7 rb7 rc7");
    TChessboard* first = White(root, "d1", "d7");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(context.m_Heuristics.m_cCapturedFigures[CAPTURED_BLACK][0], BLACK_ROOK);
    EXPECT_EQ(context.m_Heuristics.m_cCaptureFields[CAPTURED_BLACK][0], F("d7"));
    TChessboard* second = White(*Black(*first, "h8", "g8"), "d7", "c7");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(context.m_Heuristics.m_cCaptureFields[CAPTURED_BLACK][1], F("c7"));
    EXPECT_EQ((second->m_cCaptures >> 4) & 3, 2);
    EXPECT_EQ(second->m_cFigureCounts[COUNT_BLACK_ROOKS], 2);

    // Three captures recorded already: the fourth changes the counts only.
    root.m_cCaptures = 0x30;
    context.m_Heuristics.m_cCaptureFields[CAPTURED_BLACK][2] = 0xEE;
    TChessboard* fourth = White(root, "d1", "d7");
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->m_cCaptures & 0x30, 0x30);
    EXPECT_EQ(fourth->m_cFigureCounts[COUNT_BLACK_ROOKS], 3);
    EXPECT_EQ(context.m_Heuristics.m_cCaptureFields[CAPTURED_BLACK][2], 0xEE);
}

TEST_F(MakeWhiteMoveTest, CheckStateOfTheBlackKing)
{
    struct Case {
        const char* pieces;
        const char* from;
        const char* to;
        int check;
    };
    const Case cases[] = {
        {"Ka1 Re2 Ne4 ke8", "e4", "d6", 64},           // discovered and direct
        {"Ka1 Re2 Ne4 ke8", "e4", "f6", 64},
        {"Ka1 Re2 Ne4 ke8", "e4", "c5", F("e2")},      // discovered only
        {"Ka1 Re2 Ne4 ke8", "e2", "d2", -1},
        {"Ka1 Rd1 ke8", "d1", "d8", F("d8")},
        {"Ka1 Rd1 ke8", "d1", "d7", -1},
        {"Ka1 Bb2 Pd4 kh8", "d4", "d5", F("b2")},
        {"Ka1 Pd6 ke8", "d6", "d7", F("d7")},
        {"Ka1 Pd7 kh7", "d7", "d8", -1},
        {"Ka1 Pd7 kh8", "d7", "d8", F("d8")},          // promotion to a checking queen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pieces) + " " + c.from + "-" + c.to);
        SetUpRoot(c.pieces);
        const uint8_t promotion = (std::string(c.to)[1] == '8' && root.m_cFields[F(c.from)] == WHITE_PAWN) ? FIGURE_QUEEN : 0;
        TChessboard* after = White(root, c.from, c.to, promotion);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->m_cBlackKingCheck, c.check);
        EXPECT_EQ(after->m_cWhiteKingCheck, -1);
    }
}

TEST_F(MakeWhiteMoveTest, Legality)
{
    struct Case {
        const char* pieces;
        const char* checker; // the white king's checker, or null
        const char* from;
        const char* to;
        bool bMade;
    };
    const Case cases[] = {
        {"Ka1 Rd1 ke8 rh1", nullptr, "d1", "d2", false}, // pinned on the rank
        {"Ka1 Rd1 ke8 rh1", nullptr, "d1", "e1", true},  // along the pin line
        {"Ka1 Rd1 ke8 rh1", nullptr, "d1", "h1", true},
        {"Ka1 Bb2 ke8 qh8", nullptr, "b2", "c1", false},
        {"Ka1 Bb2 ke8 qh8", nullptr, "b2", "c3", true},
        {"Kd1 Ng1 Bf4 ke8 ra1", "a1", "g1", "e2", false}, // in check: neither takes nor blocks
        {"Kd1 Ng1 Bf4 ke8 ra1", "a1", "f4", "c1", true},
        {"Kd1 Ng1 Bf4 ke8 ra1", "a1", "d1", "e1", false}, // shielded only by the king itself
        {"Kd1 Ng1 Bf4 ke8 ra1", "a1", "d1", "d2", true},
        {"Ke1 ke8 rd8", nullptr, "e1", "d2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pieces) + " " + c.from + "-" + c.to);
        SetUpRoot(c.pieces);
        if (c.checker)
            root.m_cWhiteKingCheck = static_cast<int8_t>(F(c.checker));
        EXPECT_EQ(White(root, c.from, c.to) != nullptr, c.bMade);
    }
}

TEST_F(MakeWhiteMoveTest, OneColourPlay)
{
    SetUpRoot("Ke1 Pb2 Pc2 ke8");
    root.m_cCaptures = ONE_COLOR_BLACK_FIELDS_ONLY;
    EXPECT_EQ(White(root, "e1", "d1"), nullptr);
    EXPECT_NE(White(root, "e1", "d2"), nullptr);
    EXPECT_EQ(White(root, "b2", "b4"), nullptr); // no double step, though b4 has the colour
    EXPECT_NE(White(root, "c2", "c3"), nullptr);
    root.m_cCaptures = ONE_COLOR_WHITE_FIELDS_ONLY;
    EXPECT_NE(White(root, "e1", "d1"), nullptr);
    EXPECT_EQ(White(root, "e1", "d2"), nullptr);

    // Separated black bishop: at the root the first black bishop leaves the board.
    SetUpRoot("Ke1 Bc1 ke8 bf5 bc8");
    root.m_cCaptures = ONE_COLOR_SEPARATED_BLACK_BISHOP;
    TChessboard* after = White(root, "e1", "e2");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->m_cFields[F("f5")], 0);
    EXPECT_EQ(after->m_cFields[F("c8")], BLACK_BISHOP);
    EXPECT_EQ(after->m_cFigureCounts[COUNT_BLACK_BISHOPS], 1);
    context.m_Heuristics.m_OneColorBarrierFields.Add(F("e3"));
    context.m_Heuristics.m_OneColorForbiddenFields.Add(F("d2"));
    EXPECT_EQ(White(root, "c1", "g5"), nullptr); // passes the barrier
    EXPECT_EQ(White(root, "c1", "d2"), nullptr); // lands on a forbidden field
    EXPECT_NE(White(root, "c1", "b2"), nullptr);
    // From White's second move on, Black's last move may not start on a forbidden field.
    after = White(root, "e1", "e2");
    ASSERT_NE(after, nullptr);
    TChessboard* b2 = Black(*after, "e8", "d8");
    b2->m_LastMove.m_cFrom = F("d2");
    EXPECT_EQ(White(*b2, "c1", "b2"), nullptr);
}

TEST_F(MakeWhiteMoveTest, HeuristicRefusals)
{
    // The king may not leave the fields the single-queen mate keeps it on.
    SetUpRoot("Ke1 Qd1 ke8");
    root.m_nSpecialHeuristics = SH_SINGLEQUEENMATE;
    context.m_Heuristics.m_SingleQueenMateWhiteFields.Add(F("e1"));
    EXPECT_EQ(White(root, "e1", "f1"), nullptr);
    EXPECT_NE(White(root, "d1", "d2"), nullptr);

    // Bishops of one colour cannot mate the bare king.
    SetUpRoot("Ke1 Bc1 Ba3 ke8 nh6");
    EXPECT_EQ(White(root, "c1", "h6"), nullptr);
    SetUpRoot("Ke1 Bc1 Bd3 ke8 nh6");
    TChessboard* after = White(root, "c1", "h6");
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->m_shNodeFlags & NODE_FLAG_BARE_BLACK_KING);

    // Two knights: the last black figure may be taken only with check on the edge and no flight
    // left to the king (g8 and h7 are free after Nxf7+, none after Nxg6 mate).
    SetUpRoot("Kf6 Nd6 Nb1 kh8 bf7", 5);
    EXPECT_EQ(White(root, "d6", "f7"), nullptr);
    SetUpRoot("Kf7 Nf6 Ne5 kh8 ng6", 5);
    EXPECT_NE(White(root, "e5", "g6"), nullptr);
    // A black rook left: in the corner without a flight the capture is kept; with the flights
    // g8 and h7 it is no mate on the spot and is refused.
    SetUpRoot("Kf7 Nf6 Ne5 kh8 ng6 ra1", 5);
    EXPECT_NE(White(root, "e5", "g6"), nullptr);
    SetUpRoot("Kf6 Ne5 Nb1 kh8 bg6 ra1", 5);
    EXPECT_EQ(White(root, "e5", "g6"), nullptr);
    SetUpRoot("Kf6 Nd6 Nb1 kh8 bc3", 5);
    EXPECT_EQ(White(root, "b1", "c3"), nullptr);
    SetUpRoot("Kf6 Nd6 Nb1 kh8 bc3", 1); // the last ply: nothing left to refuse
    EXPECT_NE(White(root, "b1", "c3"), nullptr);
    SetUpRoot("Kc3 Nb1 Ne1 kc5 rd2 pa7", 5);
    EXPECT_NE(White(root, "b1", "d2"), nullptr); // pawns left: no material rule
}

TEST_F(MakeWhiteMoveTest, HeuristicSwitches)
{
    // A capture next to the key field frees the blocked figure and ends SH_KEYFIELD.
    SetUpRoot("Ke1 Qd1 kh8 rd7");
    root.m_nSpecialHeuristics = SH_DONTLETFIGUREUNBLOCK | SH_KEYFIELD;
    root.m_shState |= 0x4000;
    root.m_cBlockedFigures[3] = F("d7");
    context.m_Heuristics.m_cKeyField = F("e7");
    TChessboard* after = White(root, "d1", "d7");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->m_cBlockedFigures[3], 0xFF);
    EXPECT_EQ(after->m_nSpecialHeuristics, SH_DONTLETFIGUREUNBLOCK);
    EXPECT_FALSE(after->m_shState & 0x4000);
    EXPECT_EQ(after->m_nHeuristicParams, after->ComputeHeuristicParams());

    // Capturing the knight ends SH_CAPTUREKNIGHT and the extended-edge heuristic.
    SetUpRoot("Ke1 Qd1 kh8 nd7");
    root.m_nSpecialHeuristics = SH_CAPTUREKNIGHT | SH_KEEPKINGWITHINEXTEDGE | SH_AREKINGSNEAR;
    after = White(root, "d1", "d7");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->m_nSpecialHeuristics, SH_AREKINGSNEAR);

    // A promoted queen checking along the rank, out of Black's reach, ends the edge heuristics.
    SetUpRoot("Ke1 Rh1 Pe7 ka8");
    root.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE | SH_AREKINGSNEAR;
    context.m_Heuristics.m_bDontLetBlackKingMove = 0;
    after = White(root, "e7", "e8", FIGURE_QUEEN);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->m_cBlackKingCheck, F("e8"));
    EXPECT_EQ(after->m_nSpecialHeuristics, SH_AREKINGSNEAR);
    EXPECT_TRUE(after->m_shState & 0x80);
    context.m_Heuristics.m_bKeepEdgeHeuristicsOnQueenPromotion = 1;
    after = White(root, "e7", "e8", FIGURE_QUEEN);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->m_nSpecialHeuristics, SH_KEEPKINGONTHEEDGE | SH_AREKINGSNEAR);
}

TEST_F(MakeWhiteMoveTest, EdgeHeuristicsRelaxOnlyWhileTheQueenIsSafe)
{
    // The queen takes Black's last figure: the edge heuristic widens to the next edge, unless
    // Black can take the queen at once.
    struct TCase {
        const char* pieces;
        const char* from;
        const char* to;
        uint32_t expected;
    };
    const TCase cases[] = {
        {"Ke1 Qd1 kh8 nd7", "d1", "d7", SH_KEEPKINGWITHINEXTEDGE | SH_SAVEQUEENROOK},
        {"Ke1 Qg1 kh8 ng7", "g1", "g7", SH_KEEPKINGONTHEEDGE}, // the king takes the queen
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.pieces);
        SetUpRoot(c.pieces, 15);
        root.m_nSpecialHeuristics = SH_KEEPKINGONTHEEDGE;
        root.m_nHeuristicParams = root.ComputeHeuristicParams();
        context.m_Heuristics.m_bAutoRelaxEdgeHeuristics = 1;
        context.m_Heuristics.m_bDontLetBlackKingMove = 0;
        context.m_Heuristics.m_cUnblockableBlackFigures = 1;
        TChessboard* after = White(root, c.from, c.to);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->m_nSpecialHeuristics, c.expected);
        EXPECT_EQ(after->m_nHeuristicParams, after->ComputeHeuristicParams());
    }
}

TEST_F(MakeWhiteMoveTest, StateBits)
{
    SetUpRoot("Ke1 Qd1 kh8 qd7 pa7");
    // The promoted-figure counter drops only when the black figure taken was a pawn earlier in
    // the line; a queen of the first board leaves it.
    root.m_shState = static_cast<uint16_t>((root.m_shState & ~3) | 2);
    TChessboard* after = White(root, "d1", "d7");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->m_shState & 3, 2);
    // Bit 2 goes with the first White move without the sort-indication flag.
    EXPECT_FALSE(after->m_shState & 0x4);
    after = White(root, Mv("e1", "e2", PROMOTION_FLAG_SORT_INDICATION));
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->m_shState & 0x4);
    // A quiet move keeps the register probe flag of the board before it.
    for (uint16_t flag : {0, 0x800}) {
        root.m_shNodeFlags = flag;
        after = White(root, "e1", "f1");
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->m_shNodeFlags & NODE_FLAG_GLOBAL_REGISTER, flag);
        EXPECT_EQ(context.m_Pass.m_shRepetitionPlies[after->m_shPliesLeft], 0);
    }
}

TEST_F(MakeWhiteMoveTest, MovesOutsideTheBoardAreRefused)
{
    SetUpRoot("Ke1 Qd1 Pe7 kh8 rd7");
    EXPECT_EQ(White(root, TMove{F("d1"), 64, 0, 0}), nullptr);
    EXPECT_EQ(White(root, TMove{200, F("d2"), 0, 0}), nullptr);
    EXPECT_EQ(White(root, "e7", "e8", FIGURE_KING), nullptr); // no king or pawn promotion
    EXPECT_EQ(White(root, "e7", "e8", FIGURE_PAWN), nullptr);
    EXPECT_EQ(White(root, "c3", "c4"), nullptr);                // no White figure there
    EXPECT_EQ(White(root, "d7", "d6"), nullptr);                // a Black figure
    EXPECT_EQ(White(root, "d1", "e1"), nullptr);                // its own king
    // Plies left index the context's tables: none left, or beyond the stack, is no move.
    for (uint16_t plies : {0, 601}) {
        TChessboard board;
        board = root;
        board.m_shPliesLeft = plies;
        TMove move = Mv("d1", "d2");
        EXPECT_FALSE(board.MakeWhiteMove(move)) << plies;
    }
}

// Figures whose codes carry the blocked bit: the quiet copy hands them to the full copy, with the
// same answer and record, the bit kept on the new field.
TEST_F(MakeWhiteMoveTest, BlockedFiguresMoveAsInTheFullCopy)
{
    SetUpRoot("Ke1 Nb1 Pa2 Rh1 ke8 rd8");
    for (const char* field : {"b1", "a2", "h1"})
        root.m_cFields[F(field)] |= FIGURE_BLOCKED;
    for (const TMove move : {Mv("b1", "c3"), Mv("a2", "a3"), Mv("h1", "h4")}) {
        TChessboard* slot = root.CopyToNextSlot();
        TMove full = move;
        const bool fullResult = slot->MakeWhiteMoveInFull(full);
        const auto expected = MoveRecord(*slot, full, fullResult);
        slot = root.CopyToNextSlot();
        TMove quiet = move;
        ASSERT_TRUE(slot->MakeWhiteMove<false>(quiet)) << int(move.m_cFrom);
        EXPECT_EQ(MoveRecord(*slot, quiet, true), expected) << int(move.m_cFrom);
        EXPECT_TRUE(slot->m_cFields[move.m_cTo] & FIGURE_BLOCKED) << int(move.m_cFrom);
    }
}

// King moves of more than one file sideways: the quiet copy makes king steps only and hands the
// rest to the full copy, with the same answer and record as that copy. Castling, moves no
// generator lists, and the steps beside them, some opening a line onto the black king.
TEST_F(MakeWhiteMoveTest, LongKingMovesAsInTheFullCopy)
{
    struct Case {
        const char* pieces;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"Ke1 Ra1 Rh1 kf8", "e1", "g1"}, {"Ke1 Ra1 Rh1 kf8", "e1", "c1"}, {"Ke1 Ra1 Rh1 kf8", "e1", "f1"},
        {"Ke1 Ra1 Rh1 kf8", "e1", "d2"}, {"Kb2 Ba1 Rc1 kh8", "b2", "b3"}, {"Kb2 Ba1 Rc1 kh8", "b2", "d2"},
        {"Kb2 Ba1 Rc1 kh8", "b2", "h2"}, {"Kd4 Qh4 ka8 rd8", "d4", "b4"}, {"Kd4 Qh4 ka8 rd8", "d4", "c5"},
        {"Kh1 Ra1 kh8 bb7", "h1", "a8"},
    };
    int made = 0;
    for (const Case& c : cases) {
        SetUpRoot(c.pieces);
        TChessboard* slot = root.CopyToNextSlot();
        TMove full = Mv(c.from, c.to);
        const bool fullResult = slot->MakeWhiteMoveInFull(full);
        const auto expected = MoveRecord(*slot, full, fullResult);
        slot = root.CopyToNextSlot();
        TMove quiet = Mv(c.from, c.to);
        const bool quietResult = slot->MakeWhiteMove<false>(quiet);
        EXPECT_EQ(MoveRecord(*slot, quiet, quietResult), expected) << c.pieces << " " << c.from << "-" << c.to;
        made += quietResult;
    }
    EXPECT_GE(made, 7);
}

// The search's copy for quiet moves against its full copy: the same answer, move, record and
// repetition entry for every White move after a Black move of random positions, with the
// switches of the steps that copy leaves out set on some of the boards, and some copies made
// without a previous board.
TEST(MakeWhiteMove, QuietCopyAgreesWithTheFullCopy)
{
    auto roots = MakeRandomRootBoards(1500, 70717u, 14);
    std::mt19937 random(3);
    int compared = 0, made = 0;
    // Made moves by the mover's kind: the quiet copy has steps of its own for each kind. King
    // steps refused: the quiet king copy has its own attack test on the new field.
    int madeByKind[FIGURE_TYPE_MASK + 1] = {};
    int refusedKingSteps = 0;
    // Captures made by the taker's kind: the quiet copy hands them to a capture copy of each kind.
    int capturesByKind[FIGURE_TYPE_MASK + 1] = {};
    for (auto& root : roots) {
        TMove blackMoves[MAX_MOVES];
        const int blackCount = root->GenerateAllBlackMoves(blackMoves);
        for (int b = 0; b < blackCount; b += 1 + blackCount / 4) {
            TChessboard* after = root->CopyToNextSlot();
            TMove black = blackMoves[b];
            if (after->MakeBlackMove<false>(black) != 1)
                continue;
            TChessboard parent = *after;
            const unsigned r = random();
            if ((r & 3) == 1)
                parent.m_cCaptures = static_cast<uint8_t>(parent.m_cCaptures | ((r & 4) ? ONE_COLOR_WHITE_FIELDS_ONLY : ONE_COLOR_BLACK_FIELDS_ONLY));
            if ((r & 3) == 2)
                parent.m_pReversibleLink = nullptr;
            const bool bNoPrevious = (r & 3) == 3;
            auto copy = [&parent, bNoPrevious] {
                TChessboard* slot = parent.CopyToNextSlot();
                if (bNoPrevious)
                    slot->m_pPrevious = nullptr;
                return slot;
            };
            TMove moves[MAX_MOVES];
            const int count = parent.GenerateAllWhiteMoves(moves);
            for (int i = 0; i < count; ++i) {
                uint16_t& repetition = parent.m_pAnalysisContext->m_Pass.m_shRepetitionPlies[parent.m_shPliesLeft - 1];
                repetition = 0xFFFF;
                TChessboard* slot = copy();
                TMove full = moves[i];
                const bool fullResult = slot->MakeWhiteMoveInFull(full);
                const auto expected = MoveRecord(*slot, full, fullResult);
                repetition = 0xFFFF;
                slot = copy();
                TMove quiet = moves[i];
                const bool quietResult = slot->MakeWhiteMove<false>(quiet);
                ASSERT_EQ(MoveRecord(*slot, quiet, quietResult), expected)
                    << BoardText(parent) << " " << int(moves[i].m_cFrom) << "-" << int(moves[i].m_cTo);
                ++compared;
                made += quietResult;
                madeByKind[parent.m_cFields[moves[i].m_cFrom] & FIGURE_TYPE_MASK] += quietResult;
                refusedKingSteps += !quietResult && (parent.m_cFields[moves[i].m_cFrom] & FIGURE_TYPE_MASK) == FIGURE_KING;
                if (parent.m_cFields[moves[i].m_cTo])
                    capturesByKind[parent.m_cFields[moves[i].m_cFrom] & FIGURE_TYPE_MASK] += quietResult;
            }
        }
    }
    EXPECT_GT(compared, 30000);
    EXPECT_GT(made, 20000);
    for (const uint8_t kind : {FIGURE_KING, FIGURE_PAWN, FIGURE_BISHOP, FIGURE_ROOK, FIGURE_QUEEN, FIGURE_KNIGHT})
        EXPECT_GT(madeByKind[kind], 500) << int(kind);
    for (const uint8_t kind : {FIGURE_KING, FIGURE_PAWN, FIGURE_BISHOP, FIGURE_ROOK, FIGURE_QUEEN, FIGURE_KNIGHT})
        EXPECT_GT(capturesByKind[kind], 50) << int(kind);
    EXPECT_GT(refusedKingSteps, 500);
}

// A capture by the lone bishop with White's pawns on one rook file: the mark follows the first
// pawn's file, blocked or not (h8 is dark, so only a light bishop is the wrong one there).
TEST_F(MakeWhiteMoveTest, WrongBishopMarkReadsABlockedPawnsFile)
{
    const struct {
        const char* pieces;
        const char* from;
        const char* to;
        bool bWrongBishop;
    } cases[] = {
        {"Kc1 Bd3 Ph5 kb8 nf5", "d3", "f5", true},  // light bishop, dark h8
        {"Kc1 Be3 Ph5 kb8 ng5", "e3", "g5", false}, // dark bishop covers h8
    };
    for (const auto& c : cases)
        for (const bool bBlocked : {false, true}) {
            SetUpRoot(c.pieces);
            if (bBlocked)
                root.m_cFields[F("h5")] |= FIGURE_BLOCKED;
            TChessboard* after = White(root, c.from, c.to);
            ASSERT_NE(after, nullptr) << c.pieces;
            EXPECT_EQ((after->m_shState & STATE_WRONG_BISHOP) != 0, c.bWrongBishop) << c.pieces << " blocked " << bBlocked;
        }
}
