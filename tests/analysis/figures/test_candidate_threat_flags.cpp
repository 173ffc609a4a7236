// The per-reply analysis record of a candidate move and its threat flags: the record's start
// values, quiet moves near the black king, a far capture whose taker is held by a back-rank mate,
// and the probes of Black's moves onto a field.
#include "analysis/figures/reply_analysis_record.h"
#include "common/search_boards.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct TCandidate {
    std::unique_ptr<TChessboard> before;
    TChessboard* after = nullptr;
    TReplyAnalysis record{};
};

// The root (White to move) and the candidate made in the next stack slot.
TCandidate MakeCandidate(const char* position, const char* from, const char* to, uint8_t promotion = 0)
{
    TCandidate c;
    c.before = MakeRootBoard(position, 5);
    if (!c.before)
        return c;
    TMove move{Field(from), Field(to), promotion, 0};
    InitCandidateReplyRecord(c.record, &move, 0, NO_FIELD, 0);
    c.after = c.before->CopyToNextSlot();
    TMove made = move;
    if (!c.after->MakeWhiteMove(made))
        c.after = nullptr;
    c.record.m_pBoardAfter = c.after;
    return c;
}

} // namespace

TEST(CandidateReplyRecord, StartValues)
{
    TReplyAnalysis record;
    std::memset(static_cast<void*>(&record), 0xAB, sizeof(record));
    const TMove move{Field("e2"), Field("e4"), 0, 7};
    TReplyAnalysis& same = InitCandidateReplyRecord(record, &move, 1, Field("g7"), 0xFFF0);
    EXPECT_EQ(&same, &record);
    EXPECT_EQ(record.m_Move.m_cFrom, Field("e2"));
    EXPECT_EQ(record.m_Move.m_cTo, Field("e4"));
    EXPECT_EQ(record.m_Move.m_cValue, 7);
    EXPECT_EQ(record.m_cPassedFlag, 1);
    EXPECT_EQ(record.m_cPromotionPawnField, Field("g7"));
    EXPECT_EQ(record.m_shKingZonePressure, -16);
    EXPECT_EQ(record.m_shMinZonePressure, 0x7FFF);
    EXPECT_EQ(record.m_shMinZonePressureRecapture, 0x7FFF);
    EXPECT_EQ(record.m_pBoardAfter, nullptr);
    EXPECT_FALSE(record.m_bLosesMaterial);
    EXPECT_FALSE(record.m_bSacrifice);
    EXPECT_FALSE(record.m_bPromotionThreatKept);
    EXPECT_EQ(record.m_cReplies, 0);
    EXPECT_EQ(record.m_BlockedPawnFields.m_cCount, 0);
    EXPECT_EQ(record.m_bReplyInTempRegister, 0);
}

// A rating of 0 or 1 near the black king leaves both flags clear.
TEST(CandidateThreatFlags, SafeMoveNearTheKingSetsNothing)
{
    for (const char* to : {"e5", "g1"}) {
        TCandidate c = MakeCandidate("Kc1 Re1 kh8 ph7", "e1", to);
        ASSERT_TRUE(c.after);
        ASSERT_LE(c.after->RateLastWhiteMoveThreat(false), 1);
        c.record.m_bLosesMaterial = c.record.m_bSacrifice = true;
        c.before->SetCandidateThreatFlags(c.record, c.record, c.after);
        EXPECT_FALSE(c.record.m_bLosesMaterial) << to;
        EXPECT_FALSE(c.record.m_bSacrifice) << to;
    }
}

// Rxc5 far from the king is taken by the rook c8 only; with the rook e1 that taking costs Black
// the back rank (Re8 mate), so the rook is not really exposed.
TEST(CandidateThreatFlags, FarCaptureHeldByBackRankMate)
{
    TCandidate held = MakeCandidate("Ka1 Rc1 Re1 kh8 pg7 ph7 rc8 pc5", "c1", "c5");
    ASSERT_TRUE(held.after);
    ASSERT_EQ(held.after->TestBlackCaptureAgainstMateInOne(Field("c5"), Field("c8")), 2);
    held.before->SetCandidateThreatFlags(held.record, held.record, held.after);
    EXPECT_FALSE(held.record.m_bLosesMaterial);
    EXPECT_FALSE(held.record.m_bSacrifice);

    TCandidate exposed = MakeCandidate("Ka1 Rc1 Ne1 kh8 pg7 ph7 rc8 pc5", "c1", "c5");
    ASSERT_TRUE(exposed.after);
    ASSERT_EQ(exposed.after->TestBlackCaptureAgainstMateInOne(Field("c5"), Field("c8")), 0);
    const bool bThreat = exposed.after->RateLastWhiteMoveThreat(false) > 1;
    exposed.before->SetCandidateThreatFlags(exposed.record, exposed.record, exposed.after);
    EXPECT_TRUE(bThreat);
    EXPECT_EQ(exposed.record.m_bLosesMaterial, bThreat);
    EXPECT_FALSE(exposed.record.m_bSacrifice);
}

TEST(CandidateThreatFlags, BlackMovesOntoAField)
{
    // Black to move (even plies): nothing reaches a4, so every move (none) allows the mate.
    auto board = MakeRootBoard("Kc1 Ra1 kh8", 4);
    ASSERT_TRUE(board);
    EXPECT_TRUE(board->DoAllBlackMovesOntoFieldAllowMate(Field("a4")));
    // After Kg8 White keeps a safe waiting move (the rook's) while Black passes; with the king
    // alone it has none (a king step that uncovers nothing does not count).
    EXPECT_TRUE(board->DoAllBlackMovesOntoFieldAllowMate(Field("g8")));
    EXPECT_FALSE(MakeRootBoard("Kc1 kh8", 4)->DoAllBlackMovesOntoFieldAllowMate(Field("g8")));

    // Too little White material: no answer is good enough.
    EXPECT_FALSE(board->CanWhiteAnswerEveryBlackMoveOntoField(Field("g8")));
    // Enough material and no black move onto the field: answered.
    auto rich = MakeRootBoard("Kc1 Qd1 Ra1 Rb1 Bc2 kh8 ph7", 4);
    ASSERT_TRUE(rich);
    EXPECT_TRUE(rich->CanWhiteAnswerEveryBlackMoveOntoField(Field("a4")));
    // Kg8 cannot be met by a White move onto g8.
    EXPECT_FALSE(rich->CanWhiteAnswerEveryBlackMoveOntoField(Field("g8")));
    // The probes leave the board as it was.
    std::vector<uint8_t> before(sizeof(TChessboard));
    std::memcpy(before.data(), rich.get(), sizeof(TChessboard));
    rich->CanWhiteAnswerEveryBlackMoveOntoField(Field("h6"));
    EXPECT_EQ(std::memcmp(before.data(), rich.get(), sizeof(TChessboard)), 0);
}

// The material thresholds read the field's code as it stands: a blocked White pawn there is
// counted like an officer, a plain one is not.
TEST(CandidateThreatFlags, BlockedWhitePawnOnTheFieldLowersTheMaterial)
{
    struct TCase {
        const char* m_sBoard;
        bool m_bBlocked;
        bool m_bAnswered;
    };
    const TCase cases[] = {
        {"Kc1 Qd1 Ra1 Rb1 Bc2 kh8 ph7 Pa4", false, true},
        {"Kc1 Qd1 Ra1 Rb1 Bc2 kh8 ph7 Pa4", true, false},     // four pieces, one of them "on the field"
        {"Kc1 Qd1 Bc2 Bb1 Na1 Nb2 kh8 ph7 Pa4", false, true},
        {"Kc1 Qd1 Bc2 Bb1 Na1 Nb2 kh8 ph7 Pa4", true, false}, // the only heavy figure "on the field"
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_sBoard, 4);
        ASSERT_TRUE(board) << c.m_sBoard;
        if (c.m_bBlocked)
            board->m_cFields[Field("a4")] = WHITE_BLOCKED_PAWN;
        EXPECT_EQ(board->CanWhiteAnswerEveryBlackMoveOntoField(Field("a4")), c.m_bAnswered)
            << c.m_sBoard << " blocked " << c.m_bBlocked;
    }
}

// Two mobile black pieces make the field unanswerable; a blocked pawn that can take is one of
// them, one that cannot move is not.
TEST(CandidateThreatFlags, BlockedBlackPawnThatTakesIsAMobilePiece)
{
    struct TCase {
        const char* m_sBoard;
        bool m_bAnswered;
    };
    const TCase cases[] = {
        {"Kc1 Qd1 Ra1 Rb1 Bc2 Nd4 kh8 ng8 pe5", false}, // exd4 and the knight
        {"Kc1 Qd1 Ra1 Rb1 Bc2 Nd3 kh8 ng8 pe5", true},  // the pawn has nothing to take
    };
    for (const TCase& c : cases) {
        auto board = MakeRootBoard(c.m_sBoard, 4);
        ASSERT_TRUE(board) << c.m_sBoard;
        board->m_cFields[Field("e5")] = BLACK_BLOCKED_PAWN;
        EXPECT_EQ(board->CanWhiteAnswerEveryBlackMoveOntoField(Field("a4")), c.m_bAnswered) << c.m_sBoard;
    }
}

// Ne5 can be taken by the pawn d6, but dxe5 opens the d-file for the rook d1 to the empty 7th
// rank in front of the king on g8: a sacrifice. Without the rook the knight is simply exposed.
TEST(CandidateThreatFlags, PawnTakerOpensTheFileToTheSeventhRank)
{
    TCandidate sacrifice = MakeCandidate("Ka1 Bb2 Rd1 Nc4 kg8 pd6", "c4", "e5");
    ASSERT_TRUE(sacrifice.after);
    ASSERT_GT(sacrifice.after->RateLastWhiteMoveThreat(false), 1);
    sacrifice.before->SetCandidateThreatFlags(sacrifice.record, sacrifice.record, sacrifice.after);
    EXPECT_FALSE(sacrifice.record.m_bLosesMaterial);
    EXPECT_TRUE(sacrifice.record.m_bSacrifice);

    for (const char* position : {"Ka1 Bb2 Bd1 Nc4 kg8 pd6", "Ka1 Bb2 Rd1 Nc4 kg8 pd6 pe7"}) {
        TCandidate exposed = MakeCandidate(position, "c4", "e5");
        ASSERT_TRUE(exposed.after) << position;
        ASSERT_GT(exposed.after->RateLastWhiteMoveThreat(false), 1) << position;
        exposed.before->SetCandidateThreatFlags(exposed.record, exposed.record, exposed.after);
        EXPECT_TRUE(exposed.record.m_bLosesMaterial) << position;
        EXPECT_FALSE(exposed.record.m_bSacrifice) << position;
    }
}
