// The king-placement field tests of the sea-snake region and their refutation tests: may the
// White king stand on a field while Black can only swing the pendulum figure?
#include "analysis/sea_snake/sea_snake_internal.h"
#include "board/board_guards.h"
#include "board/geometry.h"
#include "board/pin_rule.h"

#include <cstdlib>

using namespace sea_snake;

namespace {

// Decides whether the white king could stand on a field by placing it there and requiring an
// answer to the black moves that matter. The field test checks occupation and attack and passes on
// to the move test, which tries the moves on board copies and hands each one to a refutation test.
// That test looks for mates, then captures, then quiet moves, and asks an escape test about the
// quiet ones. Its capture phase can return to the field test with a lower level. A shared record
// names the pendulum figure and its fields, and an optional set collects the king's answering
// moves.
constexpr int LIST_SIZE = MAX_MOVES + 32;

bool IsPlainBlackPawn(uint8_t code) { return code == BLACK_PAWN; }

bool SharesFileOrRank(uint8_t a, uint8_t b)
{
    // An absent second field counts as not shared. In the pendulum search this rules out the
    // diagonal case and lets the straight case pass without a further condition.
    return b < 64 && (FileOf(a) == FileOf(b) || RankOf(a) == RankOf(b));
}

// The refutation test a placement test of the level asks.
constexpr int RefutationOf(int nLevel, bool bPendulumFound)
{
    if (nLevel == SEA_SNAKE_LEVEL_TOP)
        return SEA_SNAKE_REFUTE_R0;
    // Level 2, for example, asks refutation test 3 when the pendulum figure is known and test 2
    // when it is not.
    return bPendulumFound ? nLevel + 1 : nLevel;
}

// The field-test level the capture phase of a refutation test asks after a pawn check.
constexpr int PawnCheckLevelOf(int nKind) { return nKind == SEA_SNAKE_REFUTE_R2 ? 1 : 0; }

// The escape test of a refutation test's quiet phase.
constexpr int EscapeOf(int nKind)
{
    // The kinds up to R2 get the escape test with a mate in three, the later ones those with a
    // mate in two.
    return nKind <= SEA_SNAKE_REFUTE_R2 ? SEA_SNAKE_ESCAPE_E5
                                        : (nKind == SEA_SNAKE_REFUTE_R3 ? SEA_SNAKE_ESCAPE_E3 : SEA_SNAKE_ESCAPE_E3C);
}

// The black pawn on the field may take toward (fileStep, -1) without exposing its king.
bool CanPawnTakePinSafe(const TChessboard& board, int pawn, int fileStep)
{
    // The callers pass a step that leads back to the king's field: a pawn on field 35 with step +1
    // takes on 35 + 1 - 8 = 28.
    const int target = pawn + fileStep - 8;
    return !IsBlackFigureHeldByPin(board, pawn, target);
}

} // namespace

// Finds the figure while it stands off both pendulum fields. With a field list only the listed
// fields are tried; otherwise it is sought next to one pendulum field, in a place that suits the
// way it moves.
uint8_t FindSeaSnakePendulumFigure(const TChessboard& board, const TSeaSnakeRecord& record)
{
    const uint8_t figure = record.m_cFigure;
    if (record.m_bUseFigureList) {
        for (int i = 0; i < record.m_FigureFields.m_cCount; ++i) {
            const uint8_t f = record.m_FigureFields.m_cFields[i];
            if (f < 64 && board.m_cFields[f] == figure)
                return f;
        }
        return NO_FIELD;
    }
    const uint8_t fields[2] = {record.m_cSeaSnakePendulumField1, record.m_cSeaSnakePendulumField2};
    for (int k = 0; k < 2; ++k) {
        const uint8_t p = fields[k], q = fields[1 - k];
        if (p >= 64)
            continue;
        for (const uint8_t n : KING_NEIGHBOURS[p]) {
            const int df = FileOf(n) - FileOf(p), dr = RankOf(n) - RankOf(p);
            if (board.m_cFields[n] != figure)
                continue;
            const bool diagonal = df != 0 && dr != 0;
            // Take p = 27 and q = 28: a diagonal mover on 36 touches p diagonally and shares the
            // file of q, so it is accepted. A straight mover on 35 touches p along the file and
            // shares neither line with q, so it passes the next test. A figure with both bits may
            // pass either.
            if ((figure & FIGURE_BISHOP) && diagonal && SharesFileOrRank(n, q))
                return n;
            if ((figure & FIGURE_ROOK) && !diagonal && !SharesFileOrRank(n, q))
                return n;
        }
    }
    return NO_FIELD;
}

// With the black king on file 4 of rank 7, White needs pawns on files 3 and 5 of rank 5, and ranks
// 6 and 7 of those two files must be empty. White may have no other figures besides pawns and the
// king.
bool TChessboard::IsBlackKingHemmedByWhitePawns() const
{
    const uint8_t* n = m_cFigureCounts;
    if (n[COUNT_WHITE_QUEENS] || n[COUNT_WHITE_ROOKS] || n[COUNT_WHITE_BISHOPS] || n[COUNT_WHITE_KNIGHTS])
        return false;
    const int file = m_cBlackKingFile;
    if (m_cBlackKingRank != 7 || file == 0 || file == 7)
        return false;
    for (int f : {file - 1, file + 1}) {
        // The blocked flag is masked out, since a blocked pawn hems the king just as well.
        if ((m_cFields[FieldOf(f, 5)] & ~FIGURE_BLOCKED) != WHITE_PAWN)
            return false;
        for (int r : {6, 7}) {
            if (m_cFields[FieldOf(f, r)] != 0)
                return false;
            // Black figures other than the king must not reach the fields above the pawns.
            if (IsFieldAttackedByBlackExceptKing(f, r))
                return false;
        }
    }
    return true;
}

// Returns true only for a field that is unattacked now and passes the move test. If pawns alone
// stand in the way, the answer is still false, and pawnResult tells whether the field would do
// once the king has taken them.
template <int nLevel>
bool TChessboard::TestFieldWithWhiteKingLifted(int8_t file, int8_t rank, TSeaSnakeRecord* record,
                                               TSmallFieldSet* kingMoves, uint8_t* pawnResult)
{
    // The tests below try black moves, so with White to move they run on a copy in which White has
    // passed.
    if (IsWhiteToMove())
        return MakeWhitePassCopy<true>(*this)->TestFieldWithWhiteKingLifted<nLevel>(file, rank, record, kingMoves, pawnResult);
    if (pawnResult)
        *pawnResult = 0;
    const uint8_t field = FieldOf(file, rank);
    const uint8_t code = m_cFields[field];
    // The pendulum figure is accepted as an occupant on field 1 only; on field 2 it makes the test
    // fail like any other piece.
    const bool bPendulumOnField1 = record && field == record->m_cSeaSnakePendulumField1 && code == record->m_cFigure;
    if (code != 0 && code != WHITE_KING && code != BLACK_PAWN && !bPendulumOnField1)
        return false;

    bool bAttacked;
    {
        // A king that steps back along the line of an attacking figure would otherwise seem
        // shielded by its own old place.
        TFieldRestore king(*this, static_cast<uint8_t>(WhiteKingField()), 0);
        bAttacked = IsFieldAttackedByBlack(file, rank);
    }
    if (!bAttacked) {
        if constexpr (nLevel == 0)
            return TestWhiteKingPlacement(static_cast<uint8_t>(file), static_cast<uint8_t>(rank), record, kingMoves, 0,
                                          nullptr);
        else
            return TestBlackMovesAgainstWhiteKingOnField<nLevel>(file, rank, record, kingMoves);
    }
    // From rank 6 up the attacking pawns would have to stand on rank 7 or beyond, where there can
    // be none.
    if (!pawnResult || rank >= 6 || m_cFigureCounts[COUNT_BLACK_PAWNS] == 0)
        return false;

    // The attack may come from black pawns only, which the king could take first.
    const int left = file > 0 ? FieldOf(file - 1, rank + 1) : -1;
    const int right = file < 7 ? FieldOf(file + 1, rank + 1) : -1;
    // At least one of the two pawns must be able to take without exposing its own king. Otherwise
    // the attack cannot be put down to pawns and the test ends.
    const bool bLeftTakes = left >= 0 && IsBlackPawnFigure(m_cFields[left]) && CanPawnTakePinSafe(*this, left, +1);
    if (!bLeftTakes) {
        if (file == 7)
            return false;
        // The index is valid here because file 7, where right is -1, has already returned.
        if (!(IsBlackPawnFigure(m_cFields[right]) && CanPawnTakePinSafe(*this, right, -1)))
            return false;
    }
    uint8_t pawns[2];
    int pawnCount = 0;
    // Both pawns are collected, even when only one of them can take, because all attacks from this
    // rank have to vanish together.
    for (int p : {left, right})
        if (p >= 0 && IsBlackPawnFigure(m_cFields[p]))
            pawns[pawnCount++] = static_cast<uint8_t>(p);

    auto liftPawns = [&](uint8_t* codes) {
        for (int i = 0; i < pawnCount; ++i) {
            codes[i] = m_cFields[pawns[i]];
            LiftFigure(pawns[i]);
        }
    };
    auto placePawns = [&](const uint8_t* codes) {
        // Figures go back in the reverse order of lifting, with the codes saved at that moment.
        for (int i = pawnCount - 1; i >= 0; --i)
            PlaceFigure(pawns[i], codes[i]);
    };
    uint8_t codes[2];
    liftPawns(codes);
    const bool bStillAttacked = IsFieldAttackedByBlack(file, rank);
    // The pawns are put back before the result is looked at, so the early return leaves the board
    // as it was.
    placePawns(codes);
    if (bStillAttacked)
        return false;

    // The king must be able to stand on each pawn's own field in order to take it. The nested call
    // works one rank higher, so the chain ends at rank 6 at the latest. Its set and pawn result
    // are local and are dropped.
    for (int i = 0; i < pawnCount; ++i) {
        const uint8_t p = pawns[i];
        if (IsFieldAttackedByBlack(FileOf(p), RankOf(p)))
            return false;
        TSmallFieldSet fresh;
        uint8_t own = 0;
        if (!TestFieldWithWhiteKingLifted<nLevel>(static_cast<int8_t>(FileOf(p)), static_cast<int8_t>(RankOf(p)), record,
                                                  &fresh, &own))
            return false;
    }
    // The field is tested again without the pawns. This time no pawn is left on either capture
    // field, so the call cannot enter the pawn branch again.
    liftPawns(codes);
    TSmallFieldSet fresh;
    uint8_t own = 0;
    *pawnResult = TestFieldWithWhiteKingLifted<nLevel>(file, rank, record, &fresh, &own) ? 1 : 0;
    placePawns(codes);
    return false;
}

// Puts the king on the field and requires White to meet every black move that is not skipped. With
// no move left to test, the field passes.
template <int nLevel>
bool TChessboard::TestBlackMovesAgainstWhiteKingOnField(int8_t file, int8_t rank, TSeaSnakeRecord* record,
                                                        TSmallFieldSet* kingMoves)
{
    if (IsWhiteToMove())
        return MakeWhitePassCopy<true>(*this)->TestBlackMovesAgainstWhiteKingOnField<nLevel>(file, rank, record, kingMoves);

    // King position, counts, heuristics and check state may all change below, so the whole board
    // is saved and written back at the single exit after the loop.
    TChessboard saved;
    saved = *this;
    // Must be asked before the king is moved, as it describes the position the caller handed in.
    const bool bHemmed = IsBlackKingHemmedByWhitePawns();
    const uint8_t field = FieldOf(file, rank);
    const uint8_t oldKing = static_cast<uint8_t>(WhiteKingField());

    if (field != oldKing && m_cFields[field] != 0) {
        LiftFigure(field);
        if (m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) {
            for (uint8_t blocked : m_cBlockedFigures)
                if (blocked == field) {
                    // The blocked figure has just been taken off, so the rule that guards it no
                    // longer applies, and the parameters that depend on it are computed anew.
                    m_nSpecialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
                    m_nHeuristicParams = ComputeHeuristicParams();
                    break;
                }
        }
    }
    // The old field is cleared before the new one is set; the other way round a king tested on its
    // own field would vanish.
    m_cFields[oldKing] = 0;
    m_cFields[field] = WHITE_KING;
    m_cWhiteKingFile = file;
    m_cWhiteKingRank = rank;
    {
        uint8_t attackers[32];
        // A check by the figure the king replaced goes with it.
        m_cBlackKingCheck = ListWhiteAttackersOfFieldDirect(m_cBlackKingFile, m_cBlackKingRank, attackers) != 0
                                ? static_cast<int8_t>(attackers[0])
                                : static_cast<int8_t>(-1);
    }

    uint8_t pendulum = NO_FIELD;
    if (record && !(record->m_cSeaSnakePendulumField2 & 0x80)) {
        if (m_cFields[record->m_cSeaSnakePendulumField2] == record->m_cFigure)
            pendulum = record->m_cSeaSnakePendulumField2;
        else if (record->m_cSeaSnakePendulumField1 < 64 && m_cFields[record->m_cSeaSnakePendulumField1] == record->m_cFigure)
            pendulum = record->m_cSeaSnakePendulumField1;
        else
            pendulum = FindSeaSnakePendulumFigure(*this, *record);
    }

    TMove moves[LIST_SIZE];
    const uint8_t count = GenerateBlackTrialMoves(*this, moves);
    const TSmallFieldSet* mobile = m_pAnalysisContext ? &m_pAnalysisContext->m_SeaSnake.m_SeaSnakeMobileFigures : nullptr;
    const uint8_t blackKing = static_cast<uint8_t>(BlackKingField());
    bool bResult = true;
    for (uint8_t i = 0; i < count && bResult; ++i) {
        TMove move = moves[i];
        const uint8_t from = move.m_cFrom;
        // These moves need no answer here: swings of the pendulum figure, moves of a hemmed king,
        // and moves of pawns with the plain pawn code.
        if (from == pendulum || (bHemmed && from == blackKing) || IsPlainBlackPawn(m_cFields[from]))
            continue;
        if (mobile && mobile->Contains(from))
            break;
        TChessboard* next = CopyToNextSlot();
        // Zero skips the move altogether, while a negative result fails the field at once.
        const int8_t made = next->MakeBlackMove<false>(move);
        if (made == 0)
            continue;
        if (made < 0) {
            bResult = false;
            break;
        }
        // The cheap mate test settles many moves before the costly refutation test is asked.
        if (next->HasWhiteMateInOne())
            continue;
        // The kind is a template argument, so it needs a constant in each branch and cannot be
        // computed from the pendulum field at run time.
        if (pendulum == NO_FIELD)
            bResult = next->DoesWhiteRefuteBlackMove<RefutationOf(nLevel, false)>(move, kingMoves, record);
        else
            bResult = next->DoesWhiteRefuteBlackMove<RefutationOf(nLevel, true)>(move, kingMoves, record);
    }
    *this = saved;
    return bResult;
}

// Runs the level 0 move test. Mode 0 returns its result directly; in the other modes the return
// value is false and a success shows only in the flag, which is never cleared here, so the caller
// must set it to 0 first.
bool TChessboard::TestWhiteKingPlacement(uint8_t file, uint8_t rank, TSeaSnakeRecord* record, TSmallFieldSet* kingMoves,
                                         int mode, uint8_t* flag)
{
    if (file > 7 || rank > 7)
        return false;
    const bool bMet =
        TestBlackMovesAgainstWhiteKingOnField<0>(static_cast<int8_t>(file), static_cast<int8_t>(rank), record, kingMoves);
    if (mode == 0)
        return bMet;
    if (bMet && flag)
        *flag = 1;
    return false;
}

// Called on the position after the black move. It tries a forced mate first, then captures for the
// kinds up to R2, and last all white moves, each of which must leave Black no escape.
template <int nKind>
bool TChessboard::DoesWhiteRefuteBlackMove(TMove move, TSmallFieldSet* kingMoves, TSeaSnakeRecord* record)
{
    constexpr bool bCapturePhase = nKind <= SEA_SNAKE_REFUTE_R2;
    if constexpr (nKind == SEA_SNAKE_REFUTE_R4) {
        if (MateInTwoCapped(*this))
            return true;
    } else {
        if (MateInFiveCapped(*this))
            return true;
    }

    if constexpr (bCapturePhase) {
        TMove captures[LIST_SIZE];
        int captureCount = 0;
        // The limit is checked before each figure, so the last one may still write past MAX_MOVES;
        // the 32 spare entries of the list take those captures.
        for (int s = 0; s < 64 && captureCount < MAX_MOVES; ++s)
            if (m_cFields[s] & FIGURE_WHITE)
                captureCount += GenerateWhiteFigureCaptures(static_cast<uint8_t>(s), captures + captureCount);
        TSeaSnakeRecord* contextRecord = m_pAnalysisContext ? &m_pAnalysisContext->SeaSnakeRecord() : record;
        for (int c = 0; c < captureCount; ++c) {
            TMove capture = captures[c];
            // Has to be read before the capture is made on the copy, while the victim can still be
            // seen on this board.
            const bool bPieceWin = IsOfficerType(m_cFields[capture.m_cTo]);
            TChessboard* afterCapture = CopyToNextSlot();
            if (!afterCapture->MakeWhiteMove(capture))
                continue;
            const bool bCheck = afterCapture->m_cBlackKingCheck != -1;
            // A capture is worth following only if it gives check or wins an officer that Black
            // cannot retake.
            if (!bCheck && !(bPieceWin && CannotBlackRetake(*afterCapture, capture.m_cTo)))
                continue;
            TMove replies[LIST_SIZE];
            const uint8_t replyCount = GenerateBlackTrialMoves(*afterCapture, replies);
            bool bExamined = false;
            const int made = TestBlackReplies(*afterCapture, replies, replyCount, [&](TChessboard& afterReply, const TMove& reply) {
                const uint8_t to = reply.m_cTo;
                // The reply is an undefended pawn that checks the king, so the king may simply
                // take it. The pawn is lifted, its field is tested as a place for the king, and it
                // is put back for the tests that follow.
                if (afterReply.m_cWhiteKingCheck == static_cast<int8_t>(to) && afterReply.m_cFields[to] == BLACK_PAWN &&
                    !afterReply.IsFieldAttackedByBlack(FileOf(to), RankOf(to))) {
                    afterReply.LiftFigure(to);
                    const bool bMet = afterReply.TestFieldWithWhiteKingLifted<PawnCheckLevelOf(nKind)>(
                        static_cast<int8_t>(FileOf(to)), static_cast<int8_t>(RankOf(to)), contextRecord, kingMoves, nullptr);
                    afterReply.PlaceFigure(to, BLACK_PAWN);
                    if (bMet)
                        return true;
                }
                // Remembers that at least one reply was not settled by taking a checking pawn.
                bExamined = true;
                if (MiniSearchCapped(afterReply))
                    return true;
                bool bMet = false;
                if (bPieceWin) {
                    if constexpr (nKind == SEA_SNAKE_REFUTE_R0)
                        bMet = afterReply.ProbeMateFrom7Plies();
                    // This asks about the position after the capture and not after the single
                    // reply, so it covers Black's other moves as a whole.
                    if (!bMet && record)
                        bMet = afterCapture->AreOtherBlackMovesMetByQuickMate(&record->m_cSeaSnakePendulumField2);
                }
                return bMet;
            });
            if (made < 0)
                continue;
            // A capture without check for which no reply got past the pawn test proves nothing,
            // and the next capture is tried.
            if (bExamined || bCheck)
                return true;
        }
    }

    // A black capture can only be refuted by a mate or a capture.
    if (m_pPrevious && m_pPrevious->m_cFields[move.m_cTo] != 0)
        return false;

    const uint8_t whiteKing = static_cast<uint8_t>(WhiteKingField());
    // With kingMoves every White move that answers is collected; without, the first one ends it.
    bool bResult = false;
    const bool bFound = AnyWhiteTrialMove(*this, [&](TChessboard& after, const TMove& white, uint8_t taken) {
        // Winning an officer while the other black moves are met ends the search at once, even
        // when king moves are being collected.
        if (IsOfficerType(taken) && record && after.AreOtherBlackMovesMetByQuickMate(&record->m_cSeaSnakePendulumField2))
            return true;
        if (after.HasBlackEscapeAfterWhiteMove<EscapeOf(nKind)>(move))
            return false;
        if (!kingMoves)
            return true;
        // Other figures' answers also make the result true but leave no entry, so the set can be
        // empty after a success.
        if (white.m_cFrom == whiteKing)
            kingMoves->Add(white.m_cTo);
        bResult = true;
        return false;
    });
    return bFound || bResult;
}

// Reports true when Black has a reply that White cannot meet. The move passed in is Black's
// earlier one, and its exact reversal is not counted as an escape.
template <int nKind>
bool TChessboard::HasBlackEscapeAfterWhiteMove(TMove move)
{
    TMove replies[LIST_SIZE];
    const uint8_t count = GenerateBlackTrialMoves(*this, replies);
    auto kept = [&move](const TMove& reply) { return reply.m_cFrom != move.m_cTo || reply.m_cTo != move.m_cFrom; };
    // The walk ends (false) at an escape.
    return TestBlackRepliesWhere(*this, replies, count, kept, [&move](TChessboard& after, const TMove& reply) {
               if (after.HasWhiteMateInOne())
                   return true;
               // In this kind a reply that does not check the white king is an escape at once,
               // unless White mates in one.
               if constexpr (nKind == SEA_SNAKE_ESCAPE_E3C) {
                   if (after.m_cWhiteKingCheck == -1)
                       return false;
               }
               const bool bMate = nKind == SEA_SNAKE_ESCAPE_E5 ? MateInThreeCapped(after) : MateInTwoCapped(after);
               if (bMate)
                   return true;
               // Only a reply to the field the earlier move left gets one more chance. It is no
               // escape if Black then has no figure move that avoids the mate; with 3 plies left
               // this is asked for a mate in one.
               if (reply.m_cTo != move.m_cFrom || after.m_shPliesLeft <= 1)
                   return false;
               const bool bAvoids = after.m_shPliesLeft == 3 ? after.HasBlackFigureMoveAvoidingMateInOne() != 0
                                                             : after.HasBlackFigureMoveAvoidingQuickMate() != 0;
               return !bAvoids;
           }) < 0;
}

// The bodies are in this file, so the levels and kinds used elsewhere have to be instantiated
// here. Level 0 of the move test is reached through TestWhiteKingPlacement.
template bool TChessboard::TestFieldWithWhiteKingLifted<SEA_SNAKE_LEVEL_TOP>(int8_t, int8_t, TSeaSnakeRecord*,
                                                                              TSmallFieldSet*, uint8_t*);
template bool TChessboard::TestFieldWithWhiteKingLifted<0>(int8_t, int8_t, TSeaSnakeRecord*, TSmallFieldSet*, uint8_t*);
template bool TChessboard::TestFieldWithWhiteKingLifted<1>(int8_t, int8_t, TSeaSnakeRecord*, TSmallFieldSet*, uint8_t*);
template bool TChessboard::TestFieldWithWhiteKingLifted<2>(int8_t, int8_t, TSeaSnakeRecord*, TSmallFieldSet*, uint8_t*);
template bool TChessboard::TestFieldWithWhiteKingLifted<3>(int8_t, int8_t, TSeaSnakeRecord*, TSmallFieldSet*, uint8_t*);
template bool TChessboard::TestBlackMovesAgainstWhiteKingOnField<SEA_SNAKE_LEVEL_TOP>(int8_t, int8_t, TSeaSnakeRecord*,
                                                                                       TSmallFieldSet*);
template bool TChessboard::TestBlackMovesAgainstWhiteKingOnField<1>(int8_t, int8_t, TSeaSnakeRecord*, TSmallFieldSet*);
template bool TChessboard::TestBlackMovesAgainstWhiteKingOnField<2>(int8_t, int8_t, TSeaSnakeRecord*, TSmallFieldSet*);
template bool TChessboard::TestBlackMovesAgainstWhiteKingOnField<3>(int8_t, int8_t, TSeaSnakeRecord*, TSmallFieldSet*);
template bool TChessboard::DoesWhiteRefuteBlackMove<SEA_SNAKE_REFUTE_R0>(TMove, TSmallFieldSet*, TSeaSnakeRecord*);
template bool TChessboard::DoesWhiteRefuteBlackMove<SEA_SNAKE_REFUTE_R1>(TMove, TSmallFieldSet*, TSeaSnakeRecord*);
template bool TChessboard::DoesWhiteRefuteBlackMove<SEA_SNAKE_REFUTE_R2>(TMove, TSmallFieldSet*, TSeaSnakeRecord*);
template bool TChessboard::DoesWhiteRefuteBlackMove<SEA_SNAKE_REFUTE_R3>(TMove, TSmallFieldSet*, TSeaSnakeRecord*);
template bool TChessboard::DoesWhiteRefuteBlackMove<SEA_SNAKE_REFUTE_R4>(TMove, TSmallFieldSet*, TSeaSnakeRecord*);
template bool TChessboard::HasBlackEscapeAfterWhiteMove<SEA_SNAKE_ESCAPE_E5>(TMove);
template bool TChessboard::HasBlackEscapeAfterWhiteMove<SEA_SNAKE_ESCAPE_E3>(TMove);
template bool TChessboard::HasBlackEscapeAfterWhiteMove<SEA_SNAKE_ESCAPE_E3C>(TMove);

// Entry by a run-time number to the tests whose level is fixed at compile time. It skips the
// attack test, so the caller must have made sure that Black does not attack the field.
bool TChessboard::ProbeFieldForWhiteKing(int file, int rank, const TSeaSnakeRecord& record, TSmallFieldSet& fields,
                                         uint8_t flag, bool* out)
{
    // Only an unattacked field comes here: no pawn stands in the way to report.
    if (out)
        *out = false;
    // The tests play moves on further board slots, so without a free one the answer is false.
    if (!IsOnBoard(file, rank) || !HasTrialSlot(*this))
        return false;
    // The tests take a record they may write to, while the caller's is constant.
    TSeaSnakeRecord own = record;
    const int8_t f = static_cast<int8_t>(file), r = static_cast<int8_t>(rank);
    switch (flag) {
    case 0: return TestWhiteKingPlacement(static_cast<uint8_t>(f), static_cast<uint8_t>(r), &own, &fields, 0, nullptr);
    case 1: return TestBlackMovesAgainstWhiteKingOnField<1>(f, r, &own, &fields);
    case 2: return TestBlackMovesAgainstWhiteKingOnField<2>(f, r, &own, &fields);
    case 3: return TestBlackMovesAgainstWhiteKingOnField<3>(f, r, &own, &fields);
    // Every number other than 0 to 3 selects the top level, so a mistaken value is not reported.
    default: return TestBlackMovesAgainstWhiteKingOnField<SEA_SNAKE_LEVEL_TOP>(f, r, &own, &fields);
    }
}
