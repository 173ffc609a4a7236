// Trial moves, mate probes, the mate-in-one test and its relatives on hand-built positions.
#include "board/legal_replies.h"
#include "board/mate_in_one_walk.h"
#include "board/position_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

std::unique_ptr<TChessboard> Position(const std::string& pieces, uint16_t plies)
{
    auto board = std::make_unique<TChessboard>(true);
    SetUpPosition(*board, pieces, plies);
    board->UpdateCheckStates();
    return board;
}

bool Try(TChessboard& board, TMove move, bool bInterface = false)
{
    TChessboard* slot = board.CopyToNextSlot();
    return bInterface ? slot->TryMakeWhiteMove<true>(move) : slot->TryMakeWhiteMove(move);
}

// Black's last move was a double step: the board follows a previous one.
void AfterDoubleStep(TChessboard& board, TChessboard& previous, const char* from, const char* to)
{
    board.m_pPrevious = &previous;
    board.m_LastMove = Mv(from, to);
}

bool SameRecord(const TChessboard& a, const unsigned char* bytes)
{
    return std::memcmp(static_cast<const void*>(&a), bytes, sizeof(TChessboard)) == 0;
}

// The plain answer the walks must agree with: some White move checks and Black cannot answer it.
bool IsMateByEveryMove(TChessboard& board)
{
    return AnyWhiteTrialMove(board, [](TChessboard& after, const TMove&, uint8_t) {
        return after.m_cBlackKingCheck != -1 && !after.CanBlackAnswerCheck();
    });
}

// Both walks and the plain answer agree on a board; where it mates ("" for none), both walks find
// the same first mate, mateFrom-mateTo.
void ExpectFirstMate(TChessboard& board, const char* label, const char* mateFrom, const char* mateTo)
{
    const bool bMate = *mateFrom != 0;
    EXPECT_EQ(IsMateByEveryMove(board), bMate) << label;
    TMove found{}, reference{};
    EXPECT_EQ(board.SearchWhiteMateInOne<false>(&found), bMate) << label;
    EXPECT_EQ(SearchWhiteMateInOneByEveryProbe(board, &reference), bMate) << label;
    if (bMate) {
        EXPECT_EQ(found.m_cFrom, F(mateFrom)) << label;
        EXPECT_EQ(found.m_cTo, F(mateTo)) << label;
        EXPECT_EQ(reference.m_cFrom, found.m_cFrom) << label;
        EXPECT_EQ(reference.m_cTo, found.m_cTo) << label;
    }
}

} // namespace

TEST(TrialMove, OneColourPlay)
{
    auto board = Position("Kh2 Rd1 Pe2 Pd2 kh8", 5);
    board->m_cCaptures = 1; // white fields only
    EXPECT_FALSE(Try(*board, Mv("d1", "a1")));
    EXPECT_TRUE(Try(*board, Mv("d1", "b1")));
    EXPECT_FALSE(Try(*board, Mv("e2", "e4"))); // right colour, but no double steps
    board->m_cCaptures = 2;
    EXPECT_FALSE(Try(*board, Mv("d2", "d4")));
    EXPECT_TRUE(Try(*board, Mv("d1", "a1")));
}

TEST(TrialMove, EnPassantThatOpensTheFifthRank)
{
    TChessboard previous;
    auto board = Position("Ka5 Pb5 pc5 rh5 ke8", 5);
    AfterDoubleStep(*board, previous, "c7", "c5");
    EXPECT_FALSE(Try(*board, Mv("b5", "c6")));

    auto open = Position("Ka5 Pb5 pc5 ke8", 5);
    AfterDoubleStep(*open, previous, "c7", "c5");
    TMove move = Mv("b5", "c6");
    TChessboard* slot = open->CopyToNextSlot();
    ASSERT_TRUE(slot->TryMakeWhiteMove(move));
    EXPECT_EQ(move.m_cValue, 1);
    EXPECT_EQ(slot->m_cFields[F("c5")], 0);
    EXPECT_EQ(slot->m_cFigureCounts[COUNT_BLACK_PAWNS], 0);
}

TEST(TrialMove, BareKingCaptures)
{
    // One bishop left: the engine copy refuses, the interface copy makes it and marks the bare king.
    auto single = Position("Kc3 Bd4 ne5 ke8", 5);
    EXPECT_FALSE(Try(*single, Mv("d4", "e5")));
    TChessboard* slot = single->CopyToNextSlot();
    TMove move = Mv("d4", "e5");
    ASSERT_TRUE(slot->TryMakeWhiteMove<true>(move));
    EXPECT_TRUE(slot->m_shNodeFlags & NODE_FLAG_BARE_BLACK_KING);

    // Bishops on both colours can still mate.
    auto pair = Position("Kc3 Bd4 Be4 ne5 ke8", 5);
    EXPECT_TRUE(Try(*pair, Mv("d4", "e5")));
    EXPECT_TRUE(Try(*pair, Mv("d4", "e5"), true));
}

TEST(TrialMove, CastlingAfterTheRookWentAwayAndBack)
{
    for (const bool bRookMoved : {true, false}) {
        auto root = Position("Ke1 Rh1 Pa2 ke8", 9);
        root->m_pAnalysisContext->m_Pass.m_pRootBoard = root.get();
        const TMove line[4] = {bRookMoved ? Mv("h1", "h2") : Mv("a2", "a3"), Mv("e8", "d8"),
                               bRookMoved ? Mv("h2", "h1") : Mv("a3", "a4"), Mv("d8", "e8")};
        TChessboard* board = root.get();
        for (int i = 0; i < 4; ++i) {
            TChessboard* slot = board->CopyToNextSlot();
            TMove move = line[i];
            ASSERT_TRUE(i % 2 == 0 ? slot->MakeWhiteMove(move) : slot->MakeBlackMove(move, false) == 1);
            board = slot;
        }
        EXPECT_EQ(Try(*board, Mv("e1", "g1")), !bRookMoved);
    }
}

TEST(TrialMove, KnightCheckThatUncoversARook)
{
    // Nd6 checks and opens the e-file: a double check, so cxd6 is no answer and it is mate.
    auto board = Position("Kg1 Re1 Ne4 ke8 rd8 rf8 pd7 pc7", 5);
    TChessboard* slot = board->CopyToNextSlot();
    TMove move = Mv("e4", "d6");
    ASSERT_TRUE(slot->TryMakeWhiteMove(move));
    EXPECT_EQ(slot->m_cBlackKingCheck, 64);

    alignas(TChessboard) unsigned char before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(board.get()), sizeof(TChessboard));
    EXPECT_TRUE(board->ProbeMateByKnightMove(4, 3, 3, 5));
    EXPECT_TRUE(SameRecord(*board, before));
    EXPECT_TRUE(board->ProbeMateByTrialMove(F("e4"), F("d6")));
    EXPECT_TRUE(board->HasWhiteMateInOne());
    EXPECT_TRUE(SameRecord(*board, before));
}

TEST(TrialMove, InPlaceProbesLeaveTheBoardAsItWas)
{
    auto board = Position("Kh1 Rd1 Nc5 ka8 pa7 pb7", 5);
    alignas(TChessboard) unsigned char before[sizeof(TChessboard)];
    std::memcpy(before, static_cast<const void*>(board.get()), sizeof(TChessboard));
    EXPECT_TRUE(board->ProbeMateByRookMove(3, 0, 3, 7));    // Rd8 mates on the back rank
    EXPECT_FALSE(board->ProbeMateByKnightMove(2, 4, 1, 5)); // Nb6 is taken by the a-pawn
    EXPECT_TRUE(SameRecord(*board, before));
}

TEST(MateInOne, InCheckOnlyTheRepliesCount)
{
    EXPECT_TRUE(Position("Ka1 Re1 kg8 pf7 pg7 ph7", 5)->HasWhiteMateInOne());
    auto board = Position("Ka1 Re1 kg8 pf7 pg7 ph7 bb2", 5);
    ASSERT_NE(board->m_cWhiteKingCheck, -1);
    EXPECT_FALSE(board->HasWhiteMateInOne());
    EXPECT_FALSE(board->FindWhiteMateInOne());
}

// A black king's file or rank off the board (-1 or 8) answers no mate before any walk, also
// for a position with a mate.
TEST(MateInOne, BlackKingOffTheBoardHasNoMate)
{
    auto board = Position("Ka1 Re1 kg8 pf7 pg7 ph7", 5);
    ASSERT_TRUE(board->HasWhiteMateInOne());
    for (int8_t TChessboard::*member : {&TChessboard::m_cBlackKingFile, &TChessboard::m_cBlackKingRank})
        for (const int8_t off : {int8_t{-1}, int8_t{8}}) {
            auto copy = Position("Ka1 Re1 kg8 pf7 pg7 ph7", 5);
            (*copy).*member = off;
            EXPECT_FALSE(copy->HasWhiteMateInOne()) << int{off};
            EXPECT_FALSE(FindMatingMoveOrForcedCheck(copy.get())) << int{off};
        }
}

TEST(MateInOne, BlockedPawnStillCapturesTheChecker)
{
    // Ra1+ mates but for the pawn on b2, which may step to b1 or take on a1. Blocked, it may not
    // step, yet it still takes: no mate either way.
    auto board = Position("Ke3 Ra7 ke1 pb2", 5);
    EXPECT_FALSE(board->HasWhiteMateInOne());
    board->m_cFields[F("b2")] = BLACK_BLOCKED_PAWN;
    EXPECT_FALSE(board->HasWhiteMateInOne());
    EXPECT_FALSE(board->FindWhiteMateInOne());
    TChessboard* slot = board->CopyToNextSlot();
    TMove check = Mv("a7", "a1");
    ASSERT_TRUE(slot->MakeWhiteMove(check));
    EXPECT_EQ(slot->m_cBlackKingCheck, F("a1"));
    EXPECT_TRUE(slot->CanBlackAnswerCheck());
    board->m_cFields[F("b2")] = 0;
    board->m_cFigureCounts[COUNT_BLACK_PAWNS] = 0;
    EXPECT_TRUE(board->HasWhiteMateInOne());
}

TEST(MateInOne, FigureCountShortcuts)
{
    // Whether the mate test tried a pawn check (through a copy in the stack slot, which keeps a
    // mark otherwise). The walk that probes every candidate shows it; the flight pre-test of
    // the engine's walk may spare the probe.
    auto triedSomething = [](const std::string& pieces) {
        auto board = Position(pieces, 5);
        TChessboard& slot = board->m_pAnalysisContext->m_pBoards[5];
        slot.m_shPliesAtRoot = 0xBEEF;
        EXPECT_FALSE(board->HasWhiteMateInOne()) << pieces;
        EXPECT_FALSE(SearchWhiteMateInOneByEveryProbe(*board, nullptr)) << pieces;
        return slot.m_shPliesAtRoot != 0xBEEF;
    };
    // Black king e5 with three flights (e6, f5, f6) against a lone rook: no trial at all.
    EXPECT_FALSE(triedSomething("Ke3 Rd1 Pf3 ke5"));
    // On the h-file or with a pawn on the 7th rank the shortcut is off.
    EXPECT_TRUE(triedSomething("Kf2 Rd1 Pg3 kh5"));
    EXPECT_TRUE(triedSomething("Ke3 Rd1 Pf3 Pa7 ke5"));
}

TEST(MateInOne, EnPassantByAPawnOffTheKingsLines)
{
    // d5xc6 e.p. uncovers the bishop on a3 (b6 guards c5 against Bxc5). The pawn stands on none of
    // the king's lines: only the double step beside it makes it a candidate.
    const struct {
        const char* pieces;
        const char* lastFrom;
        bool bMate;
        const char* mateFrom;
    } cases[] = {
        {"Kh1 Re1 Ba3 Ne8 Pd5 kf8 bg8 pf7 pg7 pb6 pc5", "c7", true, "d5"},
        {"Kh1 Re1 Ba3 Ne8 Pb5 kf8 bg8 pf7 pg7 pb6 pc5", "c7", true, "b5"},
        {"Kh1 Re1 Ba3 Ne8 Pd5 kf8 bg8 pf7 pg7 pb6 pc5", "c6", false, ""}, // a single step
        {"Kh1 Re1 Ba3 Ne8 Pe5 kf8 bg8 pf7 pg7 pb6 pc5", "c7", false, ""}, // not beside the pawn
    };
    TChessboard previous;
    for (const auto& c : cases) {
        auto board = Position(c.pieces, 5);
        AfterDoubleStep(*board, previous, c.lastFrom, "c5");
        EXPECT_EQ(IsMateByEveryMove(*board), c.bMate) << c.pieces << " after " << c.lastFrom;
        EXPECT_EQ(board->HasWhiteMateInOne(), c.bMate) << c.pieces << " after " << c.lastFrom;
        EXPECT_EQ(SearchWhiteMateInOneByEveryProbe(*board, nullptr), c.bMate) << c.pieces << " after " << c.lastFrom;
        TMove move{};
        if (c.bMate && board->SearchWhiteMateInOne<false>(&move)) {
            EXPECT_EQ(move.m_cFrom, F(c.mateFrom)) << c.pieces;
            EXPECT_EQ(move.m_cTo, F("c6")) << c.pieces;
        }
    }
}

TEST(MateInOne, QueenCheckNextToTheKing)
{
    // The queen lands next to the king: a mate only where another figure guards its field, also
    // through the field it left. Both walks find the same first mate, the one every move agrees on.
    const struct {
        const char* pieces;
        const char* mateFrom; // "" where White has no mate in one
        const char* mateTo;
    } cases[] = {
        {"Kh1 Qg2 Rg1 kh8", "g2", "g7"}, // the rook guards g7 through g2
        {"Kh1 Qg2 kh8", "", ""},         // the king takes on g7 or g8
        {"Kf6 Qa7 kh8", "a7", "g7"},     // the white king guards g7
        {"Kf5 Qa7 kh8", "", ""},
    };
    for (const auto& c : cases)
        ExpectFirstMate(*Position(c.pieces, 5), c.pieces, c.mateFrom, c.mateTo);
}

TEST(MateInOne, QueenCheckAnsweredByABlackFigure)
{
    // The queen's check across the board on a king without flights: no mate where a black figure
    // takes the queen or steps between, also by a pawn's step or double step.
    const struct {
        const char* pieces;
        const char* mateFrom; // "" where White has no mate in one
        const char* mateTo;
    } cases[] = {
        {"Kg1 Qd1 kh8 pg7 ph7", "d1", "d8"},             // along the eighth rank
        {"Kg1 Qd1 kh8 ra8 pg7 ph7", "", ""},             // the rook takes on d8
        {"Kg1 Qd1 kh8 nf6 pg7 ph7", "", ""},             // the knight steps between
        {"Kg1 Qb1 kh8 bg8 ph7 pf7", "", ""},             // f7-f6 shuts the long diagonal
        {"Kg1 Qb1 kh8 bg8 ph7 pe7", "", ""},             // and so does e7-e5
        {"Kg1 Qb1 Pe6 kh8 bg8 ph7 pe7", "b1", "a1"},     // the pawn on e7 is blocked
        {"Kg1 Qd1 kh8 nh7 pg7", "", ""},                 // the knight steps to f8
        {"Kg1 Qd1 Rh2 kh8 nh7 pg7", "d1", "d8"},         // the rook holds it on the h-file
    };
    for (const auto& c : cases)
        ExpectFirstMate(*Position(c.pieces, 5), c.pieces, c.mateFrom, c.mateTo);
}

TEST(MateInOne, QueenCheckThatGivesUpTheCoverOfAFlight)
{
    // The queen guarded a flight from the field it leaves and checks from a field that does not
    // reach it: no mate unless another man guards the flight.
    const struct {
        const char* pieces;
        const char* mateFrom; // "" where White has no mate in one
        const char* mateTo;
    } cases[] = {
        {"Ka1 Qa2 kh8 pg7", "", ""},          // Qh2+ Kg8, on the a2-g8 diagonal
        {"Ka1 Qa2 Ne7 kh8 pg7", "a2", "h2"},  // the knight guards g8
        {"Kc1 Qg1 kh8 ph7", "", ""},          // Qd4+ or Qa1+ Kg8, on the g-file
        {"Kc1 Qg1 Ne7 kh8 ph7", "g1", "d4"},  // the knight guards g8
        {"Kc1 Qg1 Bd5 kh8 ph7", "g1", "d4"},  // the bishop guards g8
    };
    for (const auto& c : cases)
        ExpectFirstMate(*Position(c.pieces, 5), c.pieces, c.mateFrom, c.mateTo);
}

TEST(MateInOne, CastlingThatChecks)
{
    // Castling is tried only when the rook stands at home and the fields to its new field and
    // on to the black king are empty; each case against every White move. Where the long
    // castling mates, the rook's own move to d1 does too and comes first, from a1.
    const struct {
        const char* pieces;
        const char* mateFrom; // "" where White has no mate in one
        const char* mateTo;
    } cases[] = {
        {"Ke1 Rh1 kf8 re8 rg8 pe7 pg7", "e1", "g1"}, // the rook checks from f1
        {"Ke1 Rh1 Bg1 kf8 re8 rg8 pe7 pg7", "", ""}, // g1 taken: no castling
        {"Ke1 Rh1 Bf4 kf8 re8 rg8 pe7 pg7", "", ""}, // the f-file shut
        {"Ke1 Ra1 kd8 rc8 re8 pc7 pe7", "a1", "d1"}, // the rook checks from d1
        {"Ke1 Ra1 Nb1 kd8 rc8 re8 pc7 pe7", "", ""}, // b1 taken: no castling
        {"Ke1 Ra1 kf8 re8 rg8 pe7 pg7", "", ""},     // the rook lands on the wrong file
    };
    for (const auto& c : cases) {
        auto board = Position(c.pieces, 1);
        board->m_pAnalysisContext->m_Pass.m_pRootBoard = board.get();
        ExpectFirstMate(*board, c.pieces, c.mateFrom, c.mateTo);
    }
}

TEST(MateInOne, LineFigureChecksWhereOneFieldOpensOrShutsThePath)
{
    // A rook's quiet check turns at its file on the king's rank or at the king's file on its own
    // rank; a queen reaches a listed field only up to its ray's first figure. One man on either
    // leg of the path, white or black, decides between a mate and none.
    const struct {
        const char* pieces;
        const char* mateFrom; // "" where White has no mate in one
        const char* mateTo;
    } cases[] = {
        {"Kc1 Ra1 kh8 pg7 ph7", "a1", "a8"},                 // up the rook's file, along the rank
        {"Kc1 Ra1 Pa4 kh8 pg7 ph7", "", ""},                 // a white man on the file
        {"Kc1 Ra1 kh8 pg7 ph7 bd8", "", ""},                 // a black man on the king's rank
        {"Kc1 Ra1 kh8 pg7 ph7 ng8 bd8", "", ""},             // the same, the king without a flight
        {"Kg1 Ra3 ke8 rd8 rf8 pd7 pf7", "a3", "e3"},         // along the rank, up the king's file
        {"Kg1 Ra3 Pc3 ke8 rd8 rf8 pd7 pf7", "", ""},         // a white man on the rook's rank
        {"Kg1 Ra3 ke8 rd8 rf8 pd7 pf7 pe5", "", ""},         // a black man on the king's file
        {"Kg1 Ra3 Na8 ke8 rd8 rf8 pd7 pf7", "a3", "e3"},     // a white man on one crossing field
        {"Kg1 Ra3 Na8 Ne3 ke8 rd8 rf8 pd7 pf7", "", ""},     // white men on both
        {"Kc1 Qd1 kh8 pg7 ph7", "d1", "d8"},                 // the queen's file up to the rank
        {"Kc1 Qd1 kh8 pg7 ph7 bd8", "d1", "d8"},             // the ray's first figure taken
        {"Kc1 Qd1 kh8 pg7 ph7 nd5", "", ""},                 // a black man before the field
        {"Kc1 Qd1 Pd4 kh8 pg7 ph7", "", ""},                 // a white man before the field
        {"Kc1 Qd1 kh8 pg7 ph7 bg8", "", ""},                 // the field does not see the king
    };
    for (const auto& c : cases)
        ExpectFirstMate(*Position(c.pieces, 5), c.pieces, c.mateFrom, c.mateTo);
}

TEST(MateInOne, PromotionWithDirectAndDiscoveredCheck)
{
    // c8=N checks and opens the 7th rank for the rook: mate. c8=Q only uncovers the rook.
    auto board = Position("Kh1 Ra7 Pc7 ke7 rd8 be8 rf8 pe6 pf6", 5);
    EXPECT_TRUE(board->HasWhiteMateInOne());
    board->m_shPliesLeft = 1;
    EXPECT_TRUE(board->IsWhiteMoveMate(F("c7"), F("c8"), FIGURE_KNIGHT));
    EXPECT_FALSE(board->IsWhiteMoveMate(F("c7"), F("c8"), FIGURE_QUEEN));
}

TEST(MateInOne, CapturingPromotionsInTheGeneratorsOrder)
{
    // exd8=Q mates along the d-file, exf8=Q along the diagonal; Nb8 takes d7 from the king. The
    // walk tries the capture toward file + 1 first, as the checking-move generator lists it:
    // e7-f8 is the move stored.
    auto board = Position("Kh1 Nb8 Pe7 kd6 nd8 bf8 pc5 pd5 pe5 pc6 pe6 pc7", 5);
    ExpectFirstMate(*board, "two mating captures", "e7", "f8");
    board->m_shPliesLeft = 1;
    EXPECT_TRUE(board->IsWhiteMoveMate(F("e7"), F("d8"), FIGURE_QUEEN));
    EXPECT_TRUE(board->IsWhiteMoveMate(F("e7"), F("f8"), FIGURE_QUEEN));
}

TEST(MateInOne, DiscoveredChecksOnlyFromALoneScreen)
{
    // Every White move tried: the walk must agree with it whichever figure screens the line.
    const struct {
        const char* pieces;
        bool bMate;
    } cases[] = {
        {"Kh1 Re1 Ne4 ke8 qd8 bf8 pd7 pf7", true},      // the knight leaves the file: Nd6 or Nf6
        {"Kh1 Re1 Ne4 ke8 qd8 bf8 pd7 pf7 pe6", false}, // a black pawn shields the king as well
        {"Kh1 Re1 Ne4 Ne2 ke8 qd8 bf8 pd7 pf7", false}, // two white figures on the file
        {"Kh1 Be1 Ne4 ke8 qd8 bf8 pd7 pf7", false},     // a bishop behind a file screens nothing
        {"Ka1 Bb2 Rd4 kh8 ph7 bg8", true},             // a rook on the diagonal: any move of it
        {"Ka1 Qb2 Pe5 kh8 ph7 bg8", true},             // the pawn's push opens the diagonal
        {"Ka1 Qb2 Pe5 kh8 ph7 bg8 ne6", false},        // the pawn cannot leave it
        {"Kc6 Rh6 ka6 pa5 pb5 pa7", true},             // Kc7 opens the rank and takes b7 and b6
        {"Kd4 Ba1 kh8 ph7 bg8", true},                 // the king steps off the diagonal
        {"Kg1 Rb8 Pf7 kh8 ph7 pg7 qe8", true},          // the pawn takes on e8 and uncovers the rank
        // The line figure behind the screen is the second of its kind in the figure lists, or
        // the lists cannot hold every line figure.
        {"Kh1 Ra1 Re1 Be4 ke8 rd8 rf8 pd7 pf7", true},
        {"Kh1 Ra1 Re1 Be4 ke8 rd8 rf8 pd7 pf7 pe6", false},
        {"Ka1 Bh1 Bb2 Nd4 kh8 ph7 bg8", true},
        {"Ka1 Ra3 Rb3 Rc3 Re1 Ne4 ke8 qd8 bf8 pd7 pf7", true},
        {"Ka1 Ba3 Bc1 Bb2 Nd4 kh8 ph7 bg8", true},
        {"Ka1 Qb2 Qa2 Nd4 kh8 ph7 bg8", true},
        // A line figure on the king's line but in front of the figure, or of the other kind.
        {"Kh1 Re1 Ne4 Ne5 ke8 qd8 bf8 pd7 pf7", false},
        {"Kh1 Re1 Ra5 Ne4 ke8 qd8 bf8 pd7 pf7 pa7 pb7 pc7", true},
    };
    for (const auto& c : cases) {
        auto board = Position(c.pieces, 5);
        ASSERT_EQ(board->m_cWhiteKingCheck, -1) << c.pieces;
        // More figures of a kind than its list holds leave the lists invalid, as the recount does.
        const uint8_t* n = board->m_cFigureCounts;
        if (n[COUNT_WHITE_QUEENS] > 1 || n[COUNT_WHITE_ROOKS] > 2 || n[COUNT_WHITE_BISHOPS] > 2 || n[COUNT_WHITE_KNIGHTS] > 2)
            board->m_bWhiteFigureListsValid = 0;
        EXPECT_EQ(IsMateByEveryMove(*board), c.bMate) << c.pieces;
        EXPECT_EQ(board->HasWhiteMateInOne(), c.bMate) << c.pieces;
        EXPECT_EQ(SearchWhiteMateInOneByEveryProbe(*board, nullptr), c.bMate) << c.pieces;
        // Without the figure lists every test scans the board: the same answer.
        board->m_bWhiteFigureListsValid = 0;
        EXPECT_EQ(board->HasWhiteMateInOne(), c.bMate) << c.pieces << " (no lists)";
    }
}

TEST(MateInOne, WhiteMoveMateWithFollowUp)
{
    // Ng6 is a double check with the one reply Kh7, after which Rh1 mates.
    auto board = Position("Kf7 Rb1 Ba1 Ne5 kh8", 1);
    EXPECT_FALSE(board->IsWhiteMoveMate(F("e5"), F("g6")));
    board->m_shPliesLeft = 3;
    EXPECT_TRUE(board->IsWhiteMoveMate(F("e5"), F("g6")));
    EXPECT_TRUE(board->IsWhiteMoveMate(FileOf(F("b1")), RankOf(F("b1")), FileOf(F("h1")), RankOf(F("h1"))));
    EXPECT_FALSE(board->IsWhiteMoveMate(F("b1"), F("b8")));
}

TEST(MateInOne, ExhaustiveMateInTwo)
{
    EXPECT_TRUE(Position("Kf7 Rb1 Ba1 Ne5 kh8", 3)->HasWhiteMateInTwoExhaustive());
    // Ka6 would leave Black without a move but not in check: stalemate, and nothing else mates.
    EXPECT_FALSE(Position("Kb6 Pa7 ka8", 3)->HasWhiteMateInTwoExhaustive());
    // Qd7 Kb8 Qb7 mate.
    EXPECT_TRUE(Position("Kc6 Qd5 ka8", 3)->HasWhiteMateInTwoExhaustive());
}

TEST(MateInOne, EveryBlackMoveAllowsMateInOne)
{
    // Stalemate: false; mate: true.
    EXPECT_FALSE(Position("Kb6 Qc7 ka8", 2)->DoesEveryBlackMoveAllowMateInOne());
    EXPECT_TRUE(Position("Kb6 Qb7 ka8", 2)->DoesEveryBlackMoveAllowMateInOne());
    // The only move Kb8 is met by Qb7 mate.
    EXPECT_TRUE(Position("Kc6 Qd7 ka8", 2)->DoesEveryBlackMoveAllowMateInOne());
    // Rb2 guards b7.
    EXPECT_FALSE(Position("Kc6 Qd7 ka8 rh2", 2)->DoesEveryBlackMoveAllowMateInOne());
}

// The probes at the last plies: with one ply left a mate onto the field counts and a plain check
// does not. With Black to move and no plies left every black move is refused unmade, so a plain
// check must not read as mate.
TEST(MateInOne, ShortMateProbesAtTheLastPlies)
{
    struct TCase {
        const char* m_pPieces;
        uint16_t m_shPlies;
        const char* m_pField; // White to move: the mate-in-two field; Black to move: unused
        bool m_bAnswer;
    };
    const TCase cases[] = {
        {"Kb6 Rh1 ka8", 1, "h8", true},  // Rh8 mate
        {"Kb6 Rh1 ka8", 3, "h8", true},
        {"Ke1 Rh1 ka5", 1, "a1", false}, // Ra1+ only checks
        {"Ke1 Rh1 ka5", 3, "a1", false},
        {"Ke1 Ra1 ka5", 0, "", false},   // in check, free to move
        {"Ke1 Ra1 ka5", 2, "", false},
    };
    for (const TCase& c : cases) {
        auto board = Position(c.m_pPieces, c.m_shPlies);
        const bool bAnswer = (c.m_shPlies & 1) ? board->CanWhiteMateInTwoByMoveToField(F(c.m_pField))
                                               : board->DoesEveryBlackMoveAllowMateInOne();
        EXPECT_EQ(bAnswer, c.m_bAnswer) << c.m_pPieces << ", " << c.m_shPlies << " plies";
    }
}

TEST(MateInOne, BlackKingFlightMap)
{
    struct TCase {
        const char* m_pPieces;
        uint8_t m_cFlights;
        int m_nTwoFlag;   // -1 not written
        int m_nThreeFlag; // -1 not written
    };
    const TCase cases[] = {
        {"Ke3 ke5", 5, -1, -1},
        {"Ke3 Ra6 ke5", 2, 0, -1},          // d5 and f5
        {"Ke3 ke5 pd6 pf6 pf5", 2, 1, -1},  // d5 and e6
        {"Ke3 ke5 pd5 pf5", 3, -1, 1},      // d6, e6, f6
        {"Ke3 ke5 pd5 pf6", 3, -1, 0},      // d6, e6, f5
        {"Ke3 Nc3 ke5 Pd6", 4, -1, -1},     // an undefended white pawn is a flight
    };
    for (const TCase& c : cases) {
        auto board = Position(c.m_pPieces, 5);
        uint8_t two = 0xEE, three = 0xEE;
        EXPECT_EQ(board->MapBlackKingFlightFields(two, three), c.m_cFlights) << c.m_pPieces;
        EXPECT_EQ(two, c.m_nTwoFlag < 0 ? 0xEE : c.m_nTwoFlag) << c.m_pPieces;
        EXPECT_EQ(three, c.m_nThreeFlag < 0 ? 0xEE : c.m_nThreeFlag) << c.m_pPieces;
    }
}

// The flight map against a plain field-by-field reading of its rule: a neighbour on the board
// without a black man is a flight unless the white king, an unblocked white pawn, one of the
// first two listed knights, or one of the first two listed bishops and rooks with every field
// between empty covers it. Random boards, the king also on the edge, some pawns blocked, a
// fourth of them king and rook against the king.
TEST(MateInOne, BlackKingFlightMapMatchesFieldByField)
{
    auto reference = [](const TChessboard& b, uint8_t& two, uint8_t& three) {
        const int kf = b.m_cBlackKingFile, kr = b.m_cBlackKingRank;
        const uint8_t* n = b.m_cFigureCounts;
        auto reaches = [&](int target, int slider, bool bDiagonal) {
            const int df = FileOf(slider) - FileOf(target), dr = RankOf(slider) - RankOf(target);
            if ((df == 0 && dr == 0) || (bDiagonal ? std::abs(df) != std::abs(dr) : df != 0 && dr != 0))
                return false;
            const int step = (df > 0) - (df < 0) + 8 * ((dr > 0) - (dr < 0));
            for (int s = target + step; s != slider; s += step)
                if (b.m_cFields[s])
                    return false;
            return true;
        };
        int flights = 0, files[8], ranks[8];
        for (int f = kf - 1; f <= kf + 1; ++f)
            for (int r = kr - 1; r <= kr + 1; ++r) {
                if ((f == kf && r == kr) || f < 0 || f > 7 || r < 0 || r > 7)
                    continue;
                const int t = FieldOf(f, r);
                bool bCovered = (b.m_cFields[t] & FIGURE_BLACK) ||
                                (std::abs(b.m_cWhiteKingFile - f) <= 1 && std::abs(b.m_cWhiteKingRank - r) <= 1) ||
                                (r > 0 && f > 0 && b.m_cFields[t - 9] == WHITE_PAWN) ||
                                (r > 0 && f < 7 && b.m_cFields[t - 7] == WHITE_PAWN);
                for (int k = 0; k < std::min<int>(n[COUNT_WHITE_KNIGHTS], 2); ++k) {
                    const int df = std::abs(FileOf(b.m_cWhiteKnights[k]) - f), dr = std::abs(RankOf(b.m_cWhiteKnights[k]) - r);
                    bCovered = bCovered || df * dr == 2;
                }
                for (int k = 0; k < std::min<int>(n[COUNT_WHITE_BISHOPS], 2); ++k)
                    bCovered = bCovered || reaches(t, b.m_cWhiteBishops[k], true);
                for (int k = 0; k < std::min<int>(n[COUNT_WHITE_ROOKS], 2); ++k)
                    bCovered = bCovered || reaches(t, b.m_cWhiteRooks[k], false);
                if (!bCovered) {
                    files[flights] = f;
                    ranks[flights++] = r;
                }
            }
        if (flights == 2)
            two = std::abs(files[0] - files[1]) == std::abs(ranks[0] - ranks[1]);
        if (flights == 3)
            three = ranks[0] == ranks[1] && ranks[1] == ranks[2];
        return flights;
    };

    std::mt19937 random(4711u);
    int shapes[2] = {0, 0}, edges = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        bool bTaken[64] = {};
        std::string pieces;
        auto place = [&](char letter, int firstRank, int lastRank) {
            int field;
            do
                field = static_cast<int>(FieldOf(static_cast<int>(random() % 8), firstRank + static_cast<int>(random() % (lastRank - firstRank + 1))));
            while (bTaken[field]);
            bTaken[field] = true;
            pieces += std::string(" ") + letter + static_cast<char>('a' + FileOf(field)) + static_cast<char>('1' + RankOf(field));
        };
        // Mostly off the edge, as the callers ask; now and then anywhere.
        if (random() % 8 == 0) {
            place('k', 0, 7);
            ++edges;
        } else {
            int field;
            do
                field = FieldOf(1 + static_cast<int>(random() % 6), 1 + static_cast<int>(random() % 6));
            while (bTaken[field]);
            bTaken[field] = true;
            pieces += std::string(" k") + static_cast<char>('a' + FileOf(field)) + static_cast<char>('1' + RankOf(field));
        }
        place('K', 0, 7);
        // Every fourth board king and rook alone, which the map reads on a path of its own.
        if (trial % 4 == 0) {
            place('R', 0, 7);
        } else {
            for (const char letter : {'R', 'B', 'N'})
                for (int count = static_cast<int>(random() % 4); count > 0; --count)
                    place(letter, 0, 7);
            for (int count = static_cast<int>(random() % 6); count > 0; --count)
                place('P', 1, 6);
            for (int count = static_cast<int>(random() % 6); count > 0; --count)
                place("pnbrq"[random() % 5], 1, 6);
        }
        auto board = Position(pieces, 5);
        for (uint8_t& code : board->m_cFields)
            if (code == WHITE_PAWN && random() % 4 == 0)
                code |= FIGURE_BLOCKED;
        uint8_t two = 0xEE, three = 0xEE, refTwo = 0xEE, refThree = 0xEE;
        const int flights = board->MapBlackKingFlightFields(two, three);
        ASSERT_EQ(flights, reference(*board, refTwo, refThree)) << pieces;
        ASSERT_EQ(two, refTwo) << pieces;
        ASSERT_EQ(three, refThree) << pieces;
        if (flights == 2 || flights == 3)
            ++shapes[flights - 2];
    }
    EXPECT_GT(shapes[0], 500);
    EXPECT_GT(shapes[1], 500);
    EXPECT_GT(edges, 1000);
}

TEST(MateInOne, FieldDefendedByBlack)
{
    EXPECT_TRUE(Position("Kh1 Rd7 ke8", 5)->IsFieldDefendedByBlack(3, 6)); // the king takes
    EXPECT_FALSE(Position("Kh1 Rd7 Bb5 ke8", 5)->IsFieldDefendedByBlack(3, 6));
    EXPECT_TRUE(Position("Kh1 Rd7 Bb5 ke8 nb8", 5)->IsFieldDefendedByBlack(3, 6));
    EXPECT_FALSE(Position("Kh1 Rd4 ke8", 5)->IsFieldDefendedByBlack(3, 3));
}

TEST(MateInOne, BlockedPawnStillTakesWithMate)
{
    // A blocked pawn may not step ahead, but it takes: a mate that only its capture gives is found
    // by both walks and by the twin, and its steps are never tried.
    const struct {
        const char* pieces;
        const char* pawn;     // the White pawn that is blocked
        const char* lastFrom; // Black's last move, a double step to the fifth rank, or ""
        const char* lastTo;
        const char* mateFrom; // "" where White has no mate in one
        const char* mateTo;
    } cases[] = {
        {"Kf8 Pf6 kh8 bg8 ph7 ng7", "f6", "", "", "f6", "g7"},                          // fxg7, Kf8 guards g7
        {"Kh1 Nb8 Pe7 kd6 nd8 bf8 pc5 pd5 pe5 pc6 pe6 pc7", "e7", "", "", "e7", "f8"}, // exf8=Q before exd8=Q
        {"Kg1 Rb8 Pf7 kh8 ph7 pg7 qe8", "f7", "", "", "f7", "e8"},                     // fxe8 uncovers the rank
        {"Kc1 Ba2 Pe5 kg8 rd8 bf8 bh8 pg7 ph7 pd5", "e5", "d7", "d5", "e5", "d6"},     // exd6 e.p. opens a2-g8
        {"Ka1 Qb2 Pe5 kh8 ph7 bg8", "e5", "", "", "", ""},                              // e6 would open b2-h8
        {"Kf7 Pg6 kh8 ph7", "g6", "", "", "", ""},                                      // g7 would mate
    };
    TChessboard previous;
    for (const auto& c : cases) {
        auto board = Position(c.pieces, 5);
        board->m_cFields[F(c.pawn)] = WHITE_BLOCKED_PAWN;
        if (*c.lastFrom)
            AfterDoubleStep(*board, previous, c.lastFrom, c.lastTo);
        const bool bMate = *c.mateFrom != 0;
        TMove found{}, reference{};
        EXPECT_EQ(board->SearchWhiteMateInOne<false>(&found), bMate) << c.pieces;
        EXPECT_EQ(SearchWhiteMateInOneByEveryProbe(*board, &reference), bMate) << c.pieces;
        if (bMate) {
            EXPECT_TRUE(FindMatingMoveOrForcedCheck(board.get())) << c.pieces;
            EXPECT_EQ(found.m_cFrom, F(c.mateFrom)) << c.pieces;
            EXPECT_EQ(found.m_cTo, F(c.mateTo)) << c.pieces;
            EXPECT_EQ(reference.m_cTo, F(c.mateTo)) << c.pieces;
        }
    }
}

TEST(MateInOne, TwinProbesMateOrForce)
{
    // Rc8 mates: Kg6 takes the seventh rank's fields; Rc7 gives no check at all.
    auto board = Position("Kg6 Rc1 kg8 pa7", 3);
    EXPECT_TRUE(board->TryWhiteMoveMates(2, 0, 2, 7));
    EXPECT_TRUE(board->TryWhiteMoveMatesOrForces(F("c1"), F("c8")));
    EXPECT_FALSE(board->TryWhiteMoveMates(2, 0, 2, 6));
    EXPECT_FALSE(board->TryWhiteMoveMatesOrForces(F("c1"), F("c7"), 0));
    // O-O mates along the open f-file; the castling form is the king's move from e1.
    auto castle = Position("Ke1 Rh1 kf8 pe7 pg7 re8 rg8", 3);
    EXPECT_TRUE(castle->TryWhiteMoveMatesOrForces(uint8_t{6}));
}
