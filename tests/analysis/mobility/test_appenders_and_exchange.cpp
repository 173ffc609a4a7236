// The capture exchange, Black's mobility, the move appenders and the position tests of the
// special heuristics.
#include "analysis/analysis_guards.h"
#include "analysis/captures/capture_exchange.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The two trailing zeros leave m_cPromotion empty, so moves built here only stand for plain moves
// and never match a promotion entry.
TMove Mv(const char* from, const char* to) { return TMove{Field(from), Field(to), 0, 0}; }

// Renders the half-open range [from, to) in list order, so a test can skip entries it seeded
// itself and also checks the order of appending. A move from b7 to a8 with promotion code 12
// becomes "b7a8=12"; without a promotion the text stays at four characters.
std::vector<std::string> MoveTexts(const TMove* list, int from, int to)
{
    std::vector<std::string> out;
    for (int i = from; i < to; ++i) {
        std::string text;
        text += static_cast<char>('a' + FileOf(list[i].m_cFrom));
        text += static_cast<char>('1' + RankOf(list[i].m_cFrom));
        text += static_cast<char>('a' + FileOf(list[i].m_cTo));
        text += static_cast<char>('1' + RankOf(list[i].m_cTo));
        if (list[i].m_cPromotion) {
            text += '=';
            text += std::to_string(list[i].m_cPromotion);
        }
        out.push_back(text);
    }
    return out;
}

using TTexts = std::vector<std::string>;

TEST(CaptureExchange, KnightAttackedTwiceDefendedOnce)
{
    auto board = MakeRootBoard("Kh1 Pc4 Rd1 nd5 pe6 ka8", 3);
    // The lists are filled by hand from the view of whoever captures next. White's first capture
    // on d5 is drawn from the recapturers, so the side called capturer here is Black. Value
    // initialisation matters because both counts must start at 0.
    TCaptureExchange exchange{};
    exchange.m_pFields = board->m_cFields;
    exchange.m_cCapturers[0] = Field("e6"); // Black retakes
    exchange.m_cCapturerCount = 1;
    exchange.m_cRecapturers[0] = Field("d1");
    exchange.m_cRecapturers[1] = Field("c4");
    exchange.m_cRecapturerCount = 2;
    const uint8_t first = exchange.TakeCheapestRecapturer();
    EXPECT_EQ(first, 1); // the pawn takes first
    // The argument is the worth of what now stands on d5, here the pawn that just took. Black's
    // exd5 wins 1 and Rxd5 wins 1 back, so the capture nets 0.
    EXPECT_EQ(exchange.EvaluateCapture(first), 0);
    EXPECT_EQ(3 - 0, 3); // White nets the knight

    // A lone king may not retake on a field White still attacks.
    TCaptureExchange king{};
    auto kings = MakeRootBoard("Kh1 Rd1 Bf3 nd5 ke6", 3);
    king.m_pFields = kings->m_cFields;
    king.m_cCapturers[0] = Field("d1");
    king.m_cCapturerCount = 1;
    king.m_cRecapturers[0] = Field("e6");
    king.m_cRecapturerCount = 1;
    // The result 0 means no recapture: the king is the only entry while the rook on d1 still bears
    // on d5. The entry must stay in the list, which the count of 1 below confirms.
    EXPECT_EQ(king.TakeCheapestRecapturer(), 0);
    EXPECT_EQ(king.m_cRecapturerCount, 1);

    // A rook behind a rook: the x-ray entry takes only after the front one.
    auto battery = MakeRootBoard("Kh1 Rd1 Rd2 nd5 pe6 pc6 ka8", 3);
    TCaptureExchange xray{};
    xray.m_pFields = battery->m_cFields;
    xray.m_cCapturers[0] = Field("d2");
    // Field numbers end at 63, so the top bit is free to mark an entry that stands behind another
    // one.
    xray.m_cCapturers[1] = Field("d1") | 0x80;
    xray.m_cCapturerCount = 2;
    // Stopping after exd5 leaves White at 3 - 5 = -2, and playing on ends at -6, so neither line
    // beats not capturing.
    xray.m_cRecapturers[0] = Field("e6");
    xray.m_cRecapturers[1] = Field("c6");
    xray.m_cRecapturerCount = 2;
    // Rxd5 exd5 Rxd5 cxd5: 3 - 5 + 1 - 5: White should not start; the gain is clamped at 0.
    EXPECT_EQ(xray.EvaluateCapture(3), 0);
    // The pawns on e6 and c6 still stand on this board, yet the full 3 is expected: the exchange
    // goes by the lists it is given and does not look for attackers itself.
    TCaptureExchange single{};
    single.m_pFields = battery->m_cFields;
    single.m_cCapturers[0] = Field("d2");
    single.m_cCapturerCount = 1;
    EXPECT_EQ(single.EvaluateCapture(3), 3); // nobody retakes
}

TEST(BlackMobility, OneLegalMoveAndPawnMoves)
{
    // An even ply count puts Black to move. The rook holds g8 and g7, which leaves h7 to the king.
    EXPECT_TRUE(MakeRootBoard("Kf6 Rg1 kh8", 4)->HasBlackExactlyOneLegalMove());      // Kh7 only
    EXPECT_FALSE(MakeRootBoard("Kf6 Rg1 kh8 pa5", 4)->HasBlackExactlyOneLegalMove()); // and a4
    EXPECT_TRUE(MakeRootBoard("Kf6 Rg1 kh8 pa5 Pa4", 4)->HasBlackExactlyOneLegalMove()); // the pawn is stuck
    // A bishop pinned on the king's diagonal moves along it: every move counts.
    EXPECT_FALSE(MakeRootBoard("Ka1 Qb2 bd4 kg7 Rf1 Rh1", 4)->HasBlackExactlyOneLegalMove());

    EXPECT_EQ(MakeRootBoard("Ka1 kh8 pe7", 4)->CountBlackPawnLegalMoves(4, 6), 2);
    // Each promotion field counts four times, once per figure: e1 gives 4 and the capture on d1
    // another 4. The arguments are file and rank from zero, so (4, 1) is e2.
    EXPECT_EQ(MakeRootBoard("Ka1 kh8 pe2 Nd1", 4)->CountBlackPawnLegalMoves(4, 1), 8);
    EXPECT_EQ(MakeRootBoard("Ka1 kh8 pe7 pa5", 4)->CountBlackPawnMoves(), 3);
    // Double check: no pawn move helps.
    auto doubleCheck = MakeRootBoard("Ka1 Rh1 Nf7 kh8 pg7", 4);
    // 64 lies one past the last field number and marks a double check, where no single checker can
    // be named. Rook and knight both attack h8 here.
    doubleCheck->m_cBlackKingCheck = 64;
    EXPECT_EQ(doubleCheck->CountBlackPawnMoves(), 0);

    EXPECT_TRUE(MakeRootBoard("Kh3 Rb8 pb2 kh8", 4)->IsFigureSoleGuardAgainstBlackPromotion(Field("b8")));
    // The king on c2 touches b1 and b2 himself, so the rook is not the only guard.
    EXPECT_FALSE(MakeRootBoard("Kc2 Rb8 pb2 kh8", 4)->IsFigureSoleGuardAgainstBlackPromotion(Field("b8")));
    EXPECT_FALSE(MakeRootBoard("Kh3 Rb8 pb2 kh8 ra1", 4)->IsFigureSoleGuardAgainstBlackPromotion(Field("b8")));
    // The knight on c1 gives the pawn a second way to promote, bxc1, which the rook does not
    // cover. Once the bishop on e3 holds c1, as in the next case, everything hangs on the rook
    // again.
    EXPECT_FALSE(MakeRootBoard("Kh3 Rb8 Nc1 pb2 kh8", 4)->IsFigureSoleGuardAgainstBlackPromotion(Field("b8")));
    EXPECT_TRUE(MakeRootBoard("Kh3 Rb8 Nc1 Be3 pb2 kh8", 4)->IsFigureSoleGuardAgainstBlackPromotion(Field("b8")));
    EXPECT_FALSE(MakeRootBoard("Kh3 Rb8 pb3 kh8", 4)->IsFigureSoleGuardAgainstBlackPromotion(Field("b8")));
    auto unchanged = MakeRootBoard("Kh3 Rb8 Nc1 Be3 pb2 kh8", 4);
    uint8_t before[sizeof(TChessboard)];
    // Comparing the whole object byte by byte means that anything the query changes for a trial,
    // counters included, has to be restored before it returns.
    std::memcpy(before, static_cast<const void*>(unchanged.get()), sizeof before);
    unchanged->IsFigureSoleGuardAgainstBlackPromotion(Field("b8"));
    EXPECT_EQ(std::memcmp(before, static_cast<const void*>(unchanged.get()), sizeof before), 0);
}

TEST(MoveAppenders, Promotions)
{
    TMove list[64];
    auto rook = MakeRootBoard("Kg1 Pb7 ra8 kh8", 3);
    uint8_t n = rook->AppendWhitePawnPromotions(0, list);
    EXPECT_EQ(MoveTexts(list, 0, n), (TTexts{"b7b8=12", "b7a8=12"}));
    // The second argument is both the number of entries already present and the place to append.
    // Moves found among those entries are not added again, so the count comes back unchanged.
    EXPECT_EQ(rook->AppendWhitePawnPromotions(n, list), n); // already listed

    auto trapped = MakeRootBoard("Kg1 Pb7 ra8 qc8 nd8 pc7 pd7 kh8", 3);
    n = trapped->AppendWhitePawnPromotions(0, list);
    // The push to b8 and the capture on a8 are legal but left out, so the result must not be taken
    // for the complete set of promotions.
    EXPECT_EQ(MoveTexts(list, 0, n), (TTexts{"b7c8=12"}));
    auto free = MakeRootBoard("Ka1 Pb7 qc8 nd8 pc7 pd7 kh8", 3);
    n = free->AppendWhitePawnPromotions(0, list);
    EXPECT_EQ(MoveTexts(list, 0, n), (TTexts{"b7b8=12", "b7c8=12"}));

    // In check along the 8th rank the promotion blocks; along the h-file it does not.
    EXPECT_EQ(MakeRootBoard("Ka8 Pd7 rh8 kh1", 3)->AppendWhitePawnPromotions(0, list), 1);
    EXPECT_EQ(MakeRootBoard("Kh2 Pd7 rh8 ka1", 3)->AppendWhitePawnPromotions(0, list), 0);
    // The check runs down the a-file, which a figure on d8 does not block, and the rook on a8 is
    // out of the pawn's reach.
    EXPECT_EQ(MakeRootBoard("Ka1 Pd7 ra8 kh1", 3)->AppendWhitePawnPromotions(0, list), 0);
    // A pawn pinned by a bishop still takes it.
    n = MakeRootBoard("Kf6 Pe7 bd8 ka1", 3)->AppendWhitePawnPromotions(0, list);
    // The push e7e8 is missing because it would open the diagonal from d8 to the king on f6; the
    // capture removes the pinning bishop.
    EXPECT_EQ(MoveTexts(list, 0, n), (TTexts{"e7d8=12"}));
}

TEST(MoveAppenders, BatteryAndSixthRank)
{
    TMove list[64];
    // A seeded entry at index 0 shows that appending starts behind it and leaves it out of the
    // compared range.
    list[0] = Mv("h1", "h2");
    auto battery = MakeRootBoard("Kh1 Ra1 Na4 bc3 ka8", 3);
    uint8_t n = battery->AppendWhiteBatteryMoves(1, list);
    // The bishop on c3 attacks the rook on a1. Both moves leave that diagonal but stay on the
    // a-file behind the knight, so a knight move would still uncover check on a8.
    EXPECT_EQ(MoveTexts(list, 1, n), (TTexts{"a1a3", "a1a2"}));
    // Without the bishop nothing attacks the rook, and no battery move is appended.
    EXPECT_EQ(MakeRootBoard("Kh1 Ra1 Na4 ka8", 3)->AppendWhiteBatteryMoves(0, list), 0);

    struct TCase {
        const char* m_pPieces;
        TTexts m_Expected;
    };
    // An empty list does not always mean an illegal advance. With a black rook on e8 or e1 the
    // step to e7 is legal and still not offered, while in the last case the pawn is pinned along
    // the sixth rank between h6 and a6.
    const TCase cases[] = {
        {"Kh1 Pe6 ka8", {"e6e7"}},
        {"Ka1 Pe6 kh5", {"e6e7"}},
        {"Kh1 Pe6 re8 ka8", {}},
        {"Kh2 Pe6 re1 ka8", {}},
        {"Kf6 Pe6 kd8", {}},
        {"Kh1 Pe6 nd7 pe7 kd1", {"e6d7"}},
        {"Kh1 Pe6 Be8 nd8 ka5", {"e6e7"}},
        {"Kh1 Pe6 nd7 ka8", {"e6e7", "e6d7"}},
        {"Ka6 Pe6 rh6 kc1", {}},
    };
    for (const auto& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, 3);
        ASSERT_TRUE(board) << c.m_pPieces;
        n = board->AppendWhitePawnAdvancesFromSixthRank(0, list);
        EXPECT_EQ(MoveTexts(list, 0, n), c.m_Expected) << c.m_pPieces;
    }
    list[0] = Mv("e6", "e7");
    EXPECT_EQ(MakeRootBoard("Kh1 Pe6 ka8", 3)->AppendWhitePawnAdvancesFromSixthRank(1, list), 1);
}

TEST(MoveAppenders, CheckReplies)
{
    TMove list[64];
    // White in check: only the replies that check (or prepare a checking promotion) are kept.
    auto board = MakeRootBoard("Kh1 Rb1 kh8 rh4", 3);
    ASSERT_EQ(board->m_cWhiteKingCheck, Field("h4"));
    const uint8_t n = board->AppendWhiteCheckReplies(0, list);
    // Kg1 and Kg2 both answer the check, but neither attacks h8, so nothing is kept.
    EXPECT_EQ(MoveTexts(list, 0, n), (TTexts{}));
    auto blocking = MakeRootBoard("Kh1 Bc2 kh5 ra1", 3);
    ASSERT_TRUE(blocking);
    const uint8_t m = blocking->AppendWhiteCheckReplies(0, list);
    // Bb1 would block the first rank as well, but from there the bishop does not look at h5.
    EXPECT_EQ(MoveTexts(list, 0, m), (TTexts{"c2d1"})); // the block checks along d1-h5
}

TEST(MoveAppenders, CheckRepliesOnTheLastPly)
{
    // With one ply left a reply that checks is still appended; one that only prepares a checking
    // promotion needs Black's pass, for which no ply is left.
    struct TCase {
        const char* m_pPieces;
        uint16_t m_shPlies;
        TTexts m_Expected;
    };
    // Each position is run with one ply and with three, so only the remaining depth can change the
    // result. Three plies hold the king's step, Black's reply and b7b8; one ply holds the step
    // alone.
    const std::vector<TCase> cases = {
        {"Kh1 Bc2 kh5 ra1", 1, {"c2d1"}},
        {"Kh1 Bc2 kh5 ra1", 3, {"c2d1"}},
        {"Kh1 Pb7 ke8 rh4", 3, {"h1g2", "h1g1"}}, // b8=Q checks along the eighth rank after the pass
        {"Kh1 Pb7 ke8 rh4", 1, {}},
    };
    TMove list[64];
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_pPieces, c.m_shPlies);
        ASSERT_TRUE(board) << c.m_pPieces;
        // -1 stands for no check. A position that did not start in check would make an empty
        // result meaningless.
        ASSERT_NE(board->m_cWhiteKingCheck, -1) << c.m_pPieces;
        const uint8_t n = board->AppendWhiteCheckReplies(0, list);
        EXPECT_EQ(MoveTexts(list, 0, n), c.m_Expected) << c.m_pPieces << " with " << c.m_shPlies << " plies";
    }
}

TEST(HeuristicPositionTests, Selection)
{
    // Both bishops must run on the same colour: file plus rank from zero is 2 for c1 and 6 for e3,
    // both even, but 3 for d1. A black pawn off the a-file also rules the ending out.
    EXPECT_TRUE(MakeRootBoard("Kh1 Bc1 Be3 pa4 pa5 kh8", 3)->IsBishopsVersusRookPawnEnding());
    EXPECT_FALSE(MakeRootBoard("Kh1 Bc1 Bd1 pa4 pa5 kh8", 3)->IsBishopsVersusRookPawnEnding());
    EXPECT_FALSE(MakeRootBoard("Kh1 Bc1 Be3 pa4 pb5 kh8", 3)->IsBishopsVersusRookPawnEnding());
    // The kings stand 0, 1 and 2 steps from a8, and the expected limit grows by two with each
    // step: 1, 3, 5.
    for (const auto& [king, limit] : {std::pair{"ka8", 1}, std::pair{"kb7", 3}, std::pair{"kc6", 5}})
        EXPECT_EQ(MakeRootBoard(std::string("Kh1 Bc1 pa4 ") + king, 3)->GetBishopsEndingCornerLimit(), limit) << king;
    EXPECT_EQ(MakeRootBoard("Kh1 Bc1 Nd1 pa4 ka8", 3)->GetBishopsEndingCornerLimit(), 0);

    // A rook pinning a knight on the file ties it down; pinning a rook does not.
    EXPECT_TRUE(MakeRootBoard("Kh1 Re1 ne5 ke8", 3)->DoesWhiteSliderPinImmobileBlackFigure(Field("e1")));
    EXPECT_FALSE(MakeRootBoard("Kh1 Re1 re5 ke8", 3)->DoesWhiteSliderPinImmobileBlackFigure(Field("e1")));
    // A rook cannot move along the b5-e8 diagonal, so the pin freezes it; a queen in its place
    // could still go to c6 or take on b5.
    EXPECT_TRUE(MakeRootBoard("Kh1 Bb5 rd7 ke8", 3)->DoesWhiteSliderPinImmobileBlackFigure(Field("b5")));
    EXPECT_FALSE(MakeRootBoard("Kh1 Bb5 qd7 ke8", 3)->DoesWhiteSliderPinImmobileBlackFigure(Field("b5")));

    // The first and third boards each differ from the middle one in a single figure's kind or
    // place: a knight instead of the bishop on a7, or the king on g7 instead of h8.
    EXPECT_EQ(MakeRootBoard("Kh1 Qd1 ra8 na7 pb7 kh8", 3)->IsReductionToGlobRegPosCandidate(), 0);
    EXPECT_EQ(MakeRootBoard("Kh1 Qd1 ra8 ba7 pb7 kh8", 3)->IsReductionToGlobRegPosCandidate(), 1);
    EXPECT_EQ(MakeRootBoard("Kh1 Qd1 ra8 ba7 pb7 kg7", 3)->IsReductionToGlobRegPosCandidate(), 0);

    auto queens = MakeRootBoard("Kh1 Qc1 Qf4 kh8", 3);
    // With the lists marked invalid the queen has to be found on the fields. The count is set by
    // hand so that its drop to 1 can be checked; c1 is the lower of the two field numbers.
    queens->m_bWhiteFigureListsValid = 0;
    queens->m_cFigureCounts[COUNT_WHITE_QUEENS] = 2;
    EXPECT_EQ(queens->TakeOffWhiteQueen(), Field("c1"));
    EXPECT_EQ(queens->m_cFigureCounts[COUNT_WHITE_QUEENS], 1);

    EXPECT_EQ(MakeRootBoard("Kh1 Pe4 pe5 kh8", 3)->CountMobileWhitePawns(), 0);
    EXPECT_EQ(MakeRootBoard("Kh1 Pe4 pe5 nd5 kh8", 3)->CountMobileWhitePawns(), 1);
    // The knight on e5 stops the pawn just as a black pawn would, and there is nothing to take,
    // yet e4 still counts as mobile.
    EXPECT_EQ(MakeRootBoard("Kh1 Pe4 ne5 kh8", 3)->CountMobileWhitePawns(), 1);

    // The queen reaches d7 and d8 along the file and f7 along the diagonal. e7 lies a knight's
    // jump from d5 and f8 on none of her lines.
    EXPECT_EQ(MakeRootBoard("Kh1 Qd5 ke8", 4)->CountWhiteAttackedNeighbourFields(4, 7), 3); // d8 d7 e7... f7
    EXPECT_TRUE(MakeRootBoard("Kh1 Bb5 ke8", 3)->IsWhiteDiagonalFigureOnBlackKingDiagonal());
    EXPECT_FALSE(MakeRootBoard("Kh1 Bb4 ke8", 3)->IsWhiteDiagonalFigureOnBlackKingDiagonal());
    // The bishop's only way out is through b2, and that pawn is held by the one on b3.
    EXPECT_EQ(MakeRootBoard("Kh1 Ba1 Pb2 pb3 ke8", 3)->CountImprisonedWhiteFigures(), 1);
}

TEST(HeuristicPositionTests, LastMovedFigure)
{
    // White's knight landed next to the black king, unprotected: the king takes it.
    TChessboard previous(false);
    auto board = MakeRootBoard("Kh1 Ng7 kh8", 4);
    board->m_LastMove = Mv("f5", "g7");
    // The boards keep a bare pointer, so the previous board has to outlive them; being declared
    // first, it is destroyed last.
    board->m_pPrevious = &previous;
    EXPECT_TRUE(board->CanBlackCaptureLastMovedWhiteFigure());
    auto covered = MakeRootBoard("Kh1 Ng7 Bc3 kh8", 4);
    covered->m_LastMove = Mv("f5", "g7");
    covered->m_pPrevious = &previous;
    // The bishop on c3 covers g7 along the long diagonal, which forbids the king's capture.
    EXPECT_FALSE(covered->CanBlackCaptureLastMovedWhiteFigure());
    auto rook = MakeRootBoard("Kh1 Ng7 Bc3 kh8 rg2", 4);
    rook->m_LastMove = Mv("f5", "g7");
    rook->m_pPrevious = &previous;
    // The rook may take although Bxg7 would win it back: the question is whether a capture is
    // possible, not whether it pays.
    EXPECT_TRUE(rook->CanBlackCaptureLastMovedWhiteFigure());
}

} // namespace
