// Ratings of black figures for the sea-snake pendulum search: is every move of a figure punished
// and by whom, how mobile is a black rook, can a black pawn walk down its file.
#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/pin_rule.h"

#include <algorithm>
#include <cstdlib>

using namespace sea_snake;

namespace {

// Generation stops starting new figures once MAX_MOVES entries are listed, so the last figure may
// run past that mark. The 32 spare entries take it: a queen has at most 27 target fields.
constexpr int LIST_SIZE = MAX_MOVES + 32;

// A White capture after which every Black reply is mated (or Black, in check, has none); the
// capture must give check or win a piece Black cannot take back.
bool FindPunishingCapture(TChessboard& board, TMove& found)
{
    TMove captures[LIST_SIZE];
    int count = 0;
    for (int s = 0; s < 64 && count < MAX_MOVES; ++s)
        if (board.m_cFields[s] & FIGURE_WHITE)
            count += board.GenerateWhiteFigureCaptures(static_cast<uint8_t>(s), captures + count);
    for (int c = 0; c < count; ++c) {
        TMove capture = captures[c];
        // Read before the move is made, because the captured figure is gone from the board
        // afterwards.
        const bool bPieceWin = IsOfficerType(board.m_cFields[capture.m_cTo]);
        TChessboard* after = board.CopyToNextSlot();
        if (!after->MakeWhiteMove(capture))
            continue;
        const bool bCheck = after->m_cBlackKingCheck != -1;
        // This cheap filter runs before the reply search. A quiet capture passes only if it wins
        // an officer that Black cannot take back.
        if (!bCheck && !(bPieceWin && CannotBlackRetake(*after, capture.m_cTo)))
            continue;
        TMove replies[LIST_SIZE];
        const uint8_t replyCount = GenerateBlackTrialMoves(*after, replies);
        // With one ply or less left only an immediate mate still fits, so the deeper search is
        // asked only above that.
        const int made = TestBlackReplies(*after, replies, replyCount, [](TChessboard& afterReply, const TMove&) {
            return afterReply.m_shPliesLeft <= 1 ? afterReply.HasWhiteMateInOne() : MiniSearchCapped(afterReply);
        });
        // A negative result rejects the capture. Zero replies count only with check: without it
        // Black is stalemated, not mated.
        if (made < 0 || (made == 0 && !bCheck))
            continue;
        found = captures[c];
        return true;
    }
    return false;
}

} // namespace

// Returns true when each legal move of the figure on field is punished, false at the first that is
// not. On false, answers, targets and pushes may already hold entries from earlier moves, while
// rating is untouched. On true, rating is raised to the worst case met: 0 for immediate mates
// only, 1 for a short mate, 2 for a punishing capture. It is never lowered. The analysis context
// must exist.
bool TChessboard::RateBlackFigureMoves(uint8_t field, TSmallFieldSet& answers, TSmallFieldSet& targets,
                                       TSmallFieldSet& pushes, uint8_t& rating)
{
    if (IsWhiteToMove()) {
        // White cannot pass while in check, so there is no position with Black to move that could
        // be rated.
        if (m_cWhiteKingCheck != -1)
            return false;
        return MakeWhitePassCopy<true>(*this)->RateBlackFigureMoves(field, answers, targets, pushes, rating);
    }
    TMove moves[LIST_SIZE];
    const uint8_t count = GenerateBlackFigureMoves(field, moves);
    TSmallFieldSet collected;
    uint8_t met = 0;
    // A reference, so the reads below see the move found for the current Black move;
    // FindPunishingCapture writes straight through it.
    TMove& stored = m_pAnalysisContext->m_Analysis.m_MatingMove;
    // Black's move does not shift the White king, so one read serves the whole loop. A punishment
    // in which the king itself takes the moved figure makes the rating fail.
    const int whiteKing = WhiteKingField();
    for (uint8_t i = 0; i < count; ++i) {
        TMove move = moves[i];
        TChessboard* after = CopyToNextSlot();
        if (after->MakeBlackMove<false>(move) != 1)
            continue;
        // The tests run from the strongest punishment to the weakest, so a move is rated by the
        // best one White has.
        if (FindMatingMove(after)) {
            // The mate is played after Black's move: its guards and the pawns below its field
            // are those of that board.
            after->AddMatingMoveFields(answers, stored);
            if (stored.m_cTo == move.m_cTo)
                targets.Add(move.m_cTo);
            const int to = stored.m_cTo;
            const uint8_t* now = after->m_cFields;
            // The rank test keeps to - 16 on the board. For a mate on field 28 the fields 20 and
            // 12 are looked at, the places from which a White pawn could step or double-step
            // there.
            if (RankOf(to) >= 2 && (IsWhitePawnFigure(now[to - 8]) || IsWhitePawnFigure(now[to - 16])))
                pushes.Add(static_cast<uint8_t>(to));
        } else if (after->m_shPliesLeft <= 1 ? after->HasWhiteMateInOne()
                                             : ProbeMateWithinPlies(*after, 5, [](TChessboard& b) { return FindMateShort(&b); })) {
            met = std::max<uint8_t>(met, 1);
        } else if (FindPunishingCapture(*after, stored)) {
            met = 2;
        } else {
            return false;
        }
        // Every punished move, the short mate too, is answered by the stored White move.
        if (stored.m_cFrom == whiteKing && stored.m_cTo == move.m_cTo)
            return false;
        // Kept apart from answers, which may hold the caller's entries already, so that an empty
        // set here proves that no legal move was found.
        collected.Add(stored.m_cFrom);
    }
    answers.Merge(collected);
    // No legal move was found, so look for a White line figure that pins this one. Example: king
    // on 60, figure on 44, White rook on 4. The step is one rank down, 52 is empty, and the walk
    // from 36 on reaches the rook, so 4 joins the answers.
    if (collected.m_cCount == 0) {
        const int king = BlackKingField();
        const int df = FileOf(field) - FileOf(king), dr = RankOf(field) - RankOf(king);
        if ((df != 0 || dr != 0) && (df == 0 || dr == 0 || std::abs(df) == std::abs(dr))) {
            const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
            bool bClear = true;
            for (int f = FileOf(king) + sf, r = RankOf(king) + sr; FieldOf(f, r) != field && bClear; f += sf, r += sr)
                bClear = m_cFields[FieldOf(f, r)] == 0;
            if (bClear) {
                const bool diagonal = sf != 0 && sr != 0;
                for (int f = FileOf(field) + sf, r = RankOf(field) + sr; IsOnBoard(f, r); f += sf, r += sr) {
                    const uint8_t code = m_cFields[FieldOf(f, r)];
                    if (code == 0)
                        continue;
                    if ((code & FIGURE_WHITE) && code != WHITE_KING && (code & (diagonal ? FIGURE_BISHOP : FIGURE_ROOK)))
                        answers.Add(FieldOf(f, r));
                    break;
                }
            }
        }
    }
    rating = std::max(rating, met);
    return true;
}

// Returns 1 if the rook is shut in, 2 if it is only confined and 0 if it has room. With no
// neighbour field to enter (all off the board or black) the answer is 1 without a test.
uint8_t TChessboard::RateBlackRookMobility(int8_t file, int8_t rank, TSmallFieldSet& set, TSmallFieldSet& tied,
                                           TSmallFieldSet& escapes, TSmallFieldSet& figures)
{
    set.Add(FieldOf(file, rank));
    uint8_t result = 1;
    constexpr int NEIGHBOURS[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& n : NEIGHBOURS) {
        const int f = file + n[0], r = rank + n[1];
        if (!IsOnBoard(f, r) || (m_cFields[FieldOf(f, r)] & FIGURE_BLACK))
            continue;
        // f and r only decide whether the question is put; both tests start from the rook's own
        // field. Once set, 2 is not lowered again.
        if (!IsBlackRookShutIn(file, rank, set, tied, escapes, figures)) {
            if (!IsBlackRookConfined(file, rank, set, tied))
                return 0;
            result = 2;
        }
    }
    return result;
}

// True means the file is held against the pawn, by a figure on it or by White pawns beside it.
// False means the walk reached rank 0, the pawn can leave by a capture, or no hold was shown. out
// collects the White fields that matter, and may have grown on false too.
bool TChessboard::CanBlackPawnWalkDownFile(int8_t file, int8_t rank, const TSmallFieldSet& listed, TSmallFieldSet& out)
{
    const int pawn = FieldOf(file, rank);
    for (int b = rank - 1; b >= 0; --b) {
        for (int side : {-1, 1}) {
            const int nf = file + side;
            if (nf < 0 || nf > 7)
                continue;
            const uint8_t n = FieldOf(nf, b);
            const uint8_t code = m_cFields[n];
            if (IsWhitePawnFigure(code)) {
                // A pawn that has a guard field does not decide the result; the guard is noted and
                // the walk goes on.
                const uint8_t guard = GetPawnGuardField(static_cast<int8_t>(nf), static_cast<int8_t>(b), listed);
                if (guard != NO_FIELD) {
                    out.Add(guard);
                    continue;
                }
                bool bPairCheck = false;
                bool bBlackPawnAbove = false;
                for (int r = b + 1; r <= 6 && !bBlackPawnAbove; ++r)
                    bBlackPawnAbove = IsBlackPawnFigure(m_cFields[FieldOf(nf, r)]);
                if (!bBlackPawnAbove && !listed.Contains(n)) {
                    // The White pawn on rank b strikes at the file one rank higher. If Black
                    // covers that field, a capture there can be answered, so this pawn alone is
                    // not enough and a second one is looked for.
                    if (b + 1 <= 7 && IsFieldAttackedByBlack(file, b + 1)) {
                        bPairCheck = true;
                    } else {
                        out.Add(n);
                        return true;
                    }
                }
                // The recursion asks the same question for the neighbour file. It ends because
                // each call starts on a lower rank, and from rank 0 the loop does not run.
                if (!bPairCheck && !TestWhitePawnField(static_cast<int8_t>(nf), static_cast<int8_t>(b)) &&
                    !CanBlackPawnWalkDownFile(static_cast<int8_t>(nf), static_cast<int8_t>(b), listed, out)) {
                    const bool bPinFree = b + 1 > 7 || !IsWhiteFigureHeldByPin(*this, n, FieldOf(file, b + 1));
                    if (bPinFree && !listed.Contains(n) && !bBlackPawnAbove) {
                        out.Add(n);
                        return true;
                    }
                }
                const int of = file - side;
                // Without the pair check, a White pawn must stand level on the other side. With
                // the walk on file 3, b = 3 and this pawn on file 4, that is file 2, rank 3; the
                // loop below then tries ranks 2 and 4 there.
                if (!bPairCheck && !(of >= 0 && of <= 7 && IsWhitePawnFigure(m_cFields[FieldOf(of, b)])))
                    return false;
                // A second White pawn next to this one, which Black does not attack, holds the file.
                for (int r : {b - 1, b + 1}) {
                    const int pf = file - side;
                    if (IsOnBoard(pf, r) && IsWhitePawnFigure(m_cFields[FieldOf(pf, r)]) && !IsFieldAttackedByBlack(pf, r))
                        return true;
                }
                return false;
            }
            // From rank b + 1 the pawn could take this figure and leave the file, unless a pin
            // holds it.
            if ((code & FIGURE_WHITE) && code != WHITE_KING && !IsBlackFigureHeldByPin(*this, pawn, n))
                return false;
        }
        // Looked at after both sides, because a pawn stopped by a figure here can still capture
        // sideways onto this rank. A White king does not count as a stop; a black figure does, but
        // is not put in out.
        const uint8_t here = m_cFields[FieldOf(file, b)];
        if (here == 0 || here == WHITE_KING)
            continue;
        if (IsWhitePawnFigure(here))
            out.Add(FieldOf(file, b));
        return true;
    }
    return false;
}
