// The White moves that exactly one Black reply refutes: the positions after those replies are
// collected as known refutations.
#include "board/analysis_context.h"
#include "board/chessboard.h"

namespace {

// Each White move is made on a copy of the board, and each Black reply on a further copy, where a
// short mate probe decides whether White still has a follow-up. A move with exactly one failing
// reply has that reply replayed to record the board's 64 fields.
constexpr int PROBE_LIST_SIZE = MAX_MOVES + 32;

// White has a follow-up: a mate in one, or with more plies a mate in two (asked capped at 3).
bool HasFollowUp(TChessboard& board, bool bMateInOneOnly)
{
    if (bMateInOneOnly || board.m_shPliesLeft <= 1)
        return board.HasWhiteMateInOne();
    if (board.m_shPliesLeft <= 3)
        return board.HasWhiteMateInTwo();
    // The cap goes on a copy so the caller's board keeps its own count: with 5 plies left, the
    // probe sees 3.
    TChessboard* copy = board.CopyToNextSlot();
    copy->m_shPliesLeft = 3;
    return copy->HasWhiteMateInTwo();
}

} // namespace

// Appends to positions without clearing it or filtering duplicates.
void TChessboard::CollectSingleRefutationPositions(std::vector<std::array<uint8_t, 64>>& positions, bool bMateInOneOnly)
{
    if (!m_pAnalysisContext || m_shPliesLeft <= 1)
        return;
    TMove moves[PROBE_LIST_SIZE];
    const uint8_t count = GenerateAllWhiteMoves(moves);
    for (int i = 0; i < count; ++i) {
        TChessboard* afterWhite = CopyToNextSlot();
        TMove move = moves[i];
        if (!afterWhite->MakeWhiteMove(move))
            continue;
        TMove replies[PROBE_LIST_SIZE];
        const uint8_t replyCount = afterWhite->GenerateAllBlackMoves(replies);
        int refutations = 0, refutation = -1;
        bool bRefutedByVerdict = false;
        // A second refutation already rules the move out, so the remaining replies are not tried.
        for (int j = 0; j < replyCount && refutations < 2; ++j) {
            TChessboard* afterBlack = afterWhite->CopyToNextSlot();
            TMove reply = replies[j];
            const int8_t made = afterBlack->MakeBlackMove(reply, false);
            if (made == 0)
                continue;
            // A negative result counts as a refutation without asking for a follow-up; zero was
            // skipped as no playable reply.
            if (made < 0 || !HasFollowUp(*afterBlack, bMateInOneOnly)) {
                ++refutations;
                refutation = j;
                bRefutedByVerdict = made < 0;
            }
        }
        // Zero refutations also covers a move that leaves Black no playable reply.
        if (refutations != 1 || bRefutedByVerdict)
            continue;
        // The loop may have tried later replies since, so the refuting one is made again on a new
        // copy.
        TChessboard* position = afterWhite->CopyToNextSlot();
        TMove reply = replies[refutation];
        if (position->MakeBlackMove(reply, false) != 1 || !position->IsRegisterKeyUnambiguous())
            continue;
        std::array<uint8_t, 64> fields;
        std::copy(position->m_cFields, position->m_cFields + 64, fields.begin());
        positions.push_back(fields);
    }
}
