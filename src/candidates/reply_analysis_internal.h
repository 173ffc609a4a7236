// The working state of one per-reply analysis, shared by its loop and its bookkeeping of the
// unanswered replies. B is the node, A the board after the move, N the board after a reply.
#pragma once

#include "analysis/figures/reply_analysis_record.h"
#include "board/chessboard.h"
#include "board/field_sets.h"

#include <cstdint>

struct TReplyLoopState {
    TChessboard* m_pNode;        // B
    TChessboard* m_pAfter;       // A
    TReplyAnalysis* m_pRecord;
    uint8_t m_cClass;            // the search class; may fall from the zugzwang class to 3
    bool m_bNoRecapture;
    bool m_bFewWhiteFigures;
    bool m_bJudgeCheckingReplies;
    uint8_t m_cUnansweredPositions[2]; // list positions of the first two unanswered replies
    uint8_t m_cUnansweredKept;
    TSmallFieldSet m_ZugzwangFields;
};

// Figure values by type (king 10, pawn 1, bishop 3, rook 5, queen 9, knight 3); 0 for an empty field.
int ReplyFigureValue(uint8_t code);
// Figure ranks by type (king 5, queen 4, rook 3, bishop 2, knight 2, pawn 1); 0 for an empty field.
int ReplyFigureRank(uint8_t code);

// The bookkeeping of one reply made on N: answered (White mates within the class, or a register
// knew it) or unanswered.
void NoteAnsweredReply(TReplyLoopState& state, TChessboard& reply, const TMove& blackMove);
void NoteUnansweredReply(TReplyLoopState& state, TChessboard& reply, const TMove& blackMove);

// After the loop: one refutation (F = the record's last unanswered reply); may give 32.
int16_t AnalyseSingleRefutation(TReplyLoopState& state, int16_t result);
// After the loop: two refutations in list order; may lower the result.
int16_t AnalyseTwoRefutations(TReplyLoopState& state, const TMove* replies, int16_t result);
// After the loop, the class still the zugzwang class: the replies are Black's moves on A.
void RunZugzwangTest(TReplyLoopState& state, TMove* replies, uint8_t count);
