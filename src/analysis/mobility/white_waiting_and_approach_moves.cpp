// White's waiting moves (figures that can make a move that spoils nothing), the tests of single
// White moves toward the black king, and two threat tests of a candidate move.
#include "analysis/analysis_guards.h"
#include "board/board_guards.h"
#include "board/chessboard.h"
#include "board/field_sets.h"
#include "board/geometry.h"
#include "board/move_direction.h"
#include "board/special_heuristic_bits.h"

#include <algorithm>
#include <cstdlib>

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }
// A field shares no line with itself, so when this is true at least one of the file and rank steps
// between the two fields is nonzero, which FirstFigureOnRay relies on.
bool SharesLine(int a, int b)
{
    const int df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
    return a != b && (df == 0 || dr == 0 || df == dr);
}
// True for a field compared with itself, so callers rule out equal fields first. Once SharesLine
// holds, a pair that is not straight is diagonal.
bool IsStraight(int a, int b) { return FileOf(a) == FileOf(b) || RankOf(a) == RankOf(b); }
bool IsKnightJump(int a, int b)
{
    const int df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
    return (df == 1 && dr == 2) || (df == 2 && dr == 1);
}

// The first occupied field from the field (exclusive) by the steps; -1 at the edge.
int FirstFigureOnRay(const uint8_t* fields, int field, int fs, int rs)
{
    // The steps must not both be 0, or the walk would never leave an empty start field.
    for (int f = FileOf(field) + fs, r = RankOf(field) + rs; IsOnBoard(f, r); f += fs, r += rs)
        if (fields[FieldOf(f, r)])
            return FieldOf(f, r);
    return -1;
}

// The kinds share one loop in CountWaitingFigures. LEGAL asks only for a legal move, HARMLESS
// leaves pawns out and drops the blockade filters, and TEMPO keeps the filters and adds the pawn
// rule.
enum class TWaitKind { TEMPO, HARMLESS, LEGAL };

// A pawn move into a blockade in front of a black pawn goes on to the general tests only when
// Black cannot simply keep the blockade.
bool PassesPawnRule(TChessboard& board, const TChessboard& after, const TMove& move)
{
    const int to = move.m_cTo, f = FileOf(to), r = RankOf(to);
    // The rank test comes first because to + 8 would lie past the board from the last rank. After
    // a move to e4 (28) the field looked at is e5 (36).
    if (r >= 7 || !IsBlackPawnFigure(after.m_cFields[to + 8]))
        return true;
    const int p = to + 8;
    bool bSupport = false;
    // A black pawn one rank above the blocked one and one file aside protects it, unless a pin
    // forbids that capture. For a pawn on 36 these fields are 43 and 45.
    if (after.m_cFigureCounts[COUNT_BLACK_PAWNS] && r <= 4 && r + 2 <= 7) {
        for (int side : {-1, 1}) {
            if (!IsOnBoard(f + side, r + 2))
                continue;
            const int s = FieldOf(f + side, r + 2);
            if (IsBlackPawnFigure(after.m_cFields[s]) && after.IsBlackMoveAllowedByPin(static_cast<uint8_t>(s), static_cast<uint8_t>(p))) {
                bSupport = true;
                break;
            }
        }
    }
    // Without such a pawn or an adjacent bishop, an attack by White on the black pawn is enough to
    // let the move through.
    if (!bSupport && !after.IsBlackBishopDiagonallyAdjacent(static_cast<int8_t>(f), static_cast<int8_t>(r + 1)) &&
        after.IsFieldAttackedByWhite(f, r + 1))
        return true;
    (void)board;
    // The neighbours of the black pawn are the fields the arrived pawn attacks. After a move to
    // 28, a black figure on 35 or 37 gives it something to take, so the move passes.
    for (int side : {-1, 1})
        if (IsOnBoard(f + side, r + 1) && (after.m_cFields[FieldOf(f + side, r + 1)] & FIGURE_BLACK))
            return true;
    return false;
}

uint8_t CountWaitingFigures(TChessboard& board, TFieldSet* list, TWaitKind kind);

// Black to move: the answer for the position after a Black pass (0 while Black is in check).
uint8_t CountAfterBlackPass(TChessboard& board, TFieldSet* list, TWaitKind kind)
{
    if (board.m_cBlackKingCheck != -1 || !HasTrialSlot(board))
        return 0;
    TChessboard* passed = board.CopyToNextSlot();
    passed->m_shPliesLeft = static_cast<uint16_t>(passed->m_shPliesLeft - 1);
    const uint8_t king = static_cast<uint8_t>(board.BlackKingField());
    // Equal from and to fields mark the move as a pass; CountWaitingFigures recognises a pass by
    // this.
    passed->m_LastMove = TMove{king, king, 0, 0};
    // The index is the ply count already lowered above, so the decrement has to come first.
    passed->m_pAnalysisContext->m_Pass.m_shRepetitionPlies[passed->m_shPliesLeft] = 0;
    // With the check cleared, the recursive call goes to the general loop and not to the branch
    // for White in check.
    passed->m_cWhiteKingCheck = -1;
    return CountWaitingFigures(*passed, list, kind);
}

// Returns how many White figures have a move that passes the tests of the kind, and adds their
// fields to the list if there is one. A figure counts once, however many of its moves pass. All
// trials share the next stack slot, so each one overwrites the last.
uint8_t CountWaitingFigures(TChessboard& board, TFieldSet* list, TWaitKind kind)
{
    if (!board.IsWhiteToMove())
        return CountAfterBlackPass(board, list, kind);
    if (!HasTrialSlot(board))
        return 0;
    auto add = [&](int field) {
        if (list)
            list->Add(static_cast<uint8_t>(field));
    };
    const int king = board.WhiteKingField();

    // White in check: the answer after its first accepted king move.
    if (kind != TWaitKind::TEMPO && board.m_cWhiteKingCheck != -1) {
        TMove moves[16];
        uint8_t count = board.GenerateWhiteFigureMoves(static_cast<uint8_t>(king), moves);
        // Only king moves are tried here, and the return inside the loop ends the search at the
        // first one that can be made. With no legal king move the answer is 0, whatever other
        // figures could do against the check.
        count = board.RemoveIllegalWhiteMoves(moves, count);
        for (uint8_t i = 0; i < count; ++i) {
            TChessboard* after = board.CopyToNextSlot();
            TMove move = moves[i];
            if (!after->MakeWhiteMove(move))
                continue;
            if (kind == TWaitKind::LEGAL)
                return after->CountMobileWhiteFigures();
            const uint8_t n = after->CountWhiteFiguresWithHarmlessMove(list);
            // The king is listed where it stands now, not where it went.
            if (list && list->Contains(moves[i].m_cTo)) {
                // The list was filled on the board after the king move. If the king went from 4 to
                // 12, entry 12 is left out and 4 is appended; the other fields keep their order.
                TFieldSet corrected;
                for (int j = 0; j < list->m_cCount; ++j)
                    if (list->m_cFields[j] != moves[i].m_cTo)
                        corrected.Add(list->m_cFields[j]);
                corrected.Add(static_cast<uint8_t>(king));
                *list = corrected;
            }
            return n;
        }
        return 0;
    }

    uint8_t counted = 0;
    // A figure checking before Black's pass counts at once.
    int checker = -1;
    const TChessboard* previous = board.m_pPrevious;
    // A last move with equal fields is a pass. The range test leaves out -1 for no check and 64,
    // which names no single checking field. CountAfterBlackPass does not pass while Black is in
    // check, so this concerns boards that arrive with the pass already made.
    if (previous && board.m_LastMove.m_cFrom == board.m_LastMove.m_cTo && previous->m_cBlackKingCheck >= 0 &&
        previous->m_cBlackKingCheck < 64) {
        checker = previous->m_cBlackKingCheck;
        if (board.m_cFields[checker] & FIGURE_WHITE) {
            ++counted;
            add(checker);
        }
    }
    // Taken before the trials as the measure for them: a move is rejected if it gives the black
    // king a flight field where there was none.
    const bool bHadFlight = board.HasBlackKingFlightFieldFrom(board.m_cBlackKingFile, board.m_cBlackKingRank);
    const bool bFilters = kind != TWaitKind::HARMLESS;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = board.m_cFields[s];
        if (!(code & FIGURE_WHITE) || s == checker)
            continue;
        const bool bPawn = (code & FIGURE_TYPE_MASK) == FIGURE_PAWN;
        if (kind == TWaitKind::HARMLESS && bPawn)
            continue;
        // A figure standing directly below a black pawn is left out when the special list covers
        // that pawn's field. The rank limit also keeps s + 8 on the board.
        if (bFilters && RankOf(s) < 6 && IsBlackPawnFigure(board.m_cFields[s + 8]) && board.m_pAnalysisContext->m_Heuristics.m_cBlockedFigureCount &&
            board.IsFieldCoveredFromSpecialList(static_cast<uint8_t>(s + 8)))
            continue;
        TMove moves[MAX_MOVES];
        uint8_t count = board.GenerateWhiteFigureMoves(static_cast<uint8_t>(s), moves);
        // A figure whose single move goes to a listed blocked field is left out if the black
        // figure there cannot move and Black, not counting the king, attacks the field.
        if (bFilters && count == 1 && (board.m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK)) {
            const uint8_t to = moves[0].m_cTo;
            if (std::find(board.m_cBlockedFigures, board.m_cBlockedFigures + 8, to) != board.m_cBlockedFigures + 8 &&
                !board.CanBlackFigureMove(FileOf(to), RankOf(to)) && board.IsFieldAttackedByBlackExceptKing(FileOf(to), RankOf(to)))
                continue;
        }
        if (kind == TWaitKind::LEGAL) {
            if (board.RemoveIllegalWhiteMoves(moves, count) > 0) {
                ++counted;
                add(s);
            }
            continue;
        }
        // The first move that survives every test counts the figure and ends its loop. The later
        // tests read moves[i], because MakeWhiteMove is given a separate copy.
        for (uint8_t i = 0; i < count; ++i) {
            TChessboard* after = board.CopyToNextSlot();
            TMove move = moves[i];
            if (!after->MakeWhiteMove(move))
                continue;
            if (bPawn && kind == TWaitKind::TEMPO && !PassesPawnRule(board, *after, moves[i]))
                continue;
            if (!bHadFlight && after->HasBlackKingFlightFieldFrom(after->m_cBlackKingFile, after->m_cBlackKingRank))
                continue;
            if (after->IsLastMovedWhiteFigureEnPrise())
                continue;
            // Pawns must pass a further test here: Black must also be unable to win the pawn after
            // the move.
            if (bPawn && after->CanBlackWinLastMovedWhiteFigure())
                continue;
            ++counted;
            add(s);
            break;
        }
    }
    return counted;
}

} // namespace

// ---- White's waiting moves ----

uint8_t TChessboard::ListWhiteFiguresWithTempoMove(TFieldSet* list) { return CountWaitingFigures(*this, list, TWaitKind::TEMPO); }

uint8_t TChessboard::ListWhiteFiguresWithHarmlessMove(TFieldSet* list)
{
    return CountWaitingFigures(*this, list, TWaitKind::HARMLESS);
}

uint8_t TChessboard::CountWhiteFiguresWithLegalMove() { return CountWaitingFigures(*this, nullptr, TWaitKind::LEGAL); }

// ---- Single White moves toward the black king ----

uint8_t TChessboard::ClassifyWhiteMoveSafety(const TMove& move) const
{
    const uint8_t from = move.m_cFrom & 63, to = move.m_cTo & 63;
    const uint8_t code = m_cFields[from];
    if (code == WHITE_KING) {
        // Castling falls out here too, since the king then moves two files.
        if (KingDistance(from, to) != 1)
            return 255;
        return IsFieldAttackedByBlack(FileOf(to), RankOf(to)) ? 1 : 0;
    }
    // A diagonal pawn move needs a figure on the arrival field, so en passant also gives 255.
    if (IsWhitePawnFigure(code) && FileOf(from) != FileOf(to) && m_cFields[to] == 0)
        return 255;
    return IsWhiteMoveAllowedByPin(from, to) ? 1 : 0;
}

// True when Black can take on the arrival field and the move uncovers no line to the black king.
// False means that the arrival field is out of Black's reach or that a White line figure behind
// the mover comes to bear on the king.
bool TChessboard::TestWhiteMoveSafetyNearBlackKing(const TMove& move)
{
    const int F = move.m_cFrom & 63, D = move.m_cTo & 63;
    const int king = BlackKingField();
    const uint8_t mover = m_cFields[F];
    {
        // The mover is lifted so that lines through its old field count, both for Black's attack
        // and for White's protection. The scope puts it back before the line tests below.
        TTemporaryFigureRemoval lifted(*this, static_cast<uint8_t>(F));
        if (!IsFieldAttackedByBlackExceptKing(FileOf(D), RankOf(D))) {
            if (KingDistance(D, king) > 1)
                return false;
            // Only the black king could take here, and it may not take a figure that another White
            // figure protects.
            if (mover != WHITE_KING && IsFieldAttackedByWhiteByScan(FileOf(D), RankOf(D)))
                return false;
        }
    }
    if (KingDistance(D, king) <= 1)
        return true;
    if (SharesLine(F, king)) {
        if (!IsLineEmptyBetween(m_cFields, F, king))
            return true;
        const int fs = Sign(FileOf(king) - FileOf(F)), rs = Sign(RankOf(king) - RankOf(F));
        if (IsMoveAlongDirection(move, static_cast<int8_t>(fs), static_cast<int8_t>(rs)))
            return true;
        // Looks away from the king for a figure that the move would uncover. With a rook on e1
        // (4), a bishop on e4 (28) and the king on e8 (60), the lines between being empty, bishop
        // to h7 finds the rook behind and the answer is false.
        const int behind = FirstFigureOnRay(m_cFields, F, -fs, -rs);
        if (behind < 0 || (m_cFields[behind] & FIGURE_BLACK))
            return true;
        const uint8_t bit = IsStraight(F, king) ? FIGURE_ROOK : FIGURE_BISHOP;
        // The mask test accepts any White figure whose code has the needed line bit, not just one
        // exact code.
        return (m_cFields[behind] & bit) != bit;
    }
    return true;
}

bool TChessboard::DoesWhiteMoveCoverField(const TMove& move, uint8_t field)
{
    const int F = move.m_cFrom & 63, D = move.m_cTo & 63, T = field & 63;
    const uint8_t mover = m_cFields[F];
    const bool bPawn = IsWhitePawnFigure(mover);
    // A figure can go back the way it came, so it covers the field it leaves; a pawn cannot.
    if (F == T && !bPawn)
        return true;
    if (SharesLine(F, T) && mover != WHITE_QUEEN && IsLineEmptyBetween(m_cFields, T, F)) {
        const int fs = Sign(FileOf(F) - FileOf(T)), rs = Sign(RankOf(F) - RankOf(T));
        // Stepping off the line from T opens it for a rook, bishop or queen behind the mover. A
        // move along the line does not count, since the mover would stay on it.
        if (!IsMoveAlongDirection(move, static_cast<int8_t>(fs), static_cast<int8_t>(rs))) {
            const int behind = FirstFigureOnRay(m_cFields, F, fs, rs);
            const uint8_t bits = IsStraight(F, T) ? WHITE_ROOK : WHITE_BISHOP;
            if (behind >= 0 && (m_cFields[behind] & bits) == bits)
                return true;
        }
    }
    // The old field is emptied so that it does not block a line from the arrival field, nor shield
    // T from Black when the king moves. The value is put back on every return.
    TFieldRestore lifted(*this, static_cast<uint8_t>(F), 0);
    uint8_t code = mover;
    if (bPawn) {
        if (RankOf(D) == 7) {
            code = static_cast<uint8_t>((move.m_cPromotion & FIGURE_TYPE_MASK) | FIGURE_WHITE);
        } else {
            // The file tests stop wrap-around: from a4 (24), D + 7 would be 31, which is h4. From
            // e4 (28) the covered fields are 35 and 37.
            return (T == D + 7 && FileOf(D) != 0) || (T == D + 9 && FileOf(D) != 7);
        }
    }
    const uint8_t type = code & FIGURE_TYPE_MASK;
    if (type == FIGURE_KING)
        return KingDistance(D, T) == 1 && !IsFieldAttackedByBlack(FileOf(T), RankOf(T));
    if (type == FIGURE_KNIGHT)
        return IsKnightJump(D, T);
    if (!SharesLine(D, T) || !IsLineEmptyBetween(m_cFields, D, T))
        return false;
    return IsStraight(D, T) ? (type & FIGURE_ROOK) != 0 : (type & FIGURE_BISHOP) != 0;
}

// Gathers answers to a check that bring White toward B: king steps to A, to B or halfway to B,
// captures of the checker that then bear on B, and unmasking moves. The list has no bounds check,
// so the caller must provide enough room. A king step can appear twice when A is also a middle
// field.
uint8_t TChessboard::CollectWhiteCheckRepliesTowardFields(int fileA, int rankA, int fileB, int rankB, TMove* out)
{
    if (!IsOnBoard(fileA, rankA) || !IsOnBoard(fileB, rankB) || m_cWhiteKingCheck == -1)
        return 0;
    const uint8_t king = static_cast<uint8_t>(WhiteKingField());
    const int A = FieldOf(fileA, rankA), B = FieldOf(fileB, rankB);
    uint8_t count = 0;
    auto add = [&](int from, int to) { out[count++] = TMove{static_cast<uint8_t>(from), static_cast<uint8_t>(to), 0, 0}; };
    // The king is lifted because a line figure giving check also attacks the fields behind him on
    // that line.
    auto attackedWithKingLifted = [&](int field) {
        TFieldRestore lifted(*this, king, 0);
        return IsFieldAttackedByBlack(FileOf(field), RankOf(field));
    };

    if (KingDistance(A, king) == 1 && !attackedWithKingLifted(A))
        add(king, A);
    const int distanceB = KingDistance(B, king);
    // A step onto B itself is kept only if Black has no disrupting reply, so it is played in the
    // trial slot first.
    if (distanceB == 1 && !attackedWithKingLifted(B) && HasTrialSlot(*this)) {
        TChessboard* after = CopyToNextSlot();
        TMove step{king, static_cast<uint8_t>(B), 0, 0};
        if (after->MakeWhiteMove(step) && !after->HasBlackDisruptingReply(false))
            add(king, B);
    } else if (distanceB == 2) {
        TSmallFieldSet middle;
        GetKingStepFieldsBetween(king, static_cast<uint8_t>(B), middle);
        for (int i = 0; i < middle.m_cCount; ++i) {
            const int m = middle.m_cFields[i];
            if (attackedWithKingLifted(m))
                continue;
            // B is judged as the goal of the second step, with A and the king's field both empty
            // so that lines through either count. If A is the king's own field, this line writes
            // back the value already there and the next one empties it.
            TFieldRestore liftedA(*this, static_cast<uint8_t>(A), A == king ? m_cFields[A] : 0);
            TFieldRestore liftedKing(*this, king, 0);
            // The attack test leaves out the black king, so his distance to B is checked
            // separately.
            if (!IsFieldAttackedByBlackExceptKing(FileOf(B), RankOf(B)) && KingDistance(B, BlackKingField()) > 1)
                add(king, m);
        }
    }
    // A value of 64 names no single checker to take, so only the king steps above and the
    // unmasking moves below remain.
    if (m_cWhiteKingCheck >= 0 && m_cWhiteKingCheck < 64) {
        const int checker = m_cWhiteKingCheck;
        uint8_t attackers[32];
        const uint8_t n = ListWhiteAttackersOfFieldLegal(FileOf(checker), RankOf(checker), attackers);
        for (uint8_t i = 0; i < n; ++i) {
            const int a = attackers[i] & 63;
            const uint8_t code = m_cFields[a];
            // Tests whether the capturing figure, once on the checker's field, would attack B.
            // Pawns match none of the cases.
            const bool bBears = ((code & FIGURE_TYPE_MASK) == FIGURE_KNIGHT && IsKnightJump(checker, B)) ||
                                ((code & WHITE_ROOK) == WHITE_ROOK && checker != B && IsStraight(checker, B) && IsLineEmptyBetween(m_cFields, checker, B)) ||
                                ((code & WHITE_BISHOP) == WHITE_BISHOP && checker != B && SharesLine(checker, B) && !IsStraight(checker, B) &&
                                 IsLineEmptyBetween(m_cFields, checker, B));
            if (bBears)
                add(a, checker);
        }
    }
    const uint8_t unmasking = ListWhiteKingUnmaskingMoves(fileB, rankB, out + count);
    // The values are set to 0 like those of the moves added above, so they carry no weight in the
    // sort.
    for (uint8_t i = 0; i < unmasking; ++i)
        out[count + i].m_cValue = 0;
    count = static_cast<uint8_t>(count + unmasking);
    SortMovesByUnsignedValue(out, count);
    return count;
}

// ---- Threat tests of a candidate ----

uint8_t TChessboard::TestBlackCaptureAgainstMateInOne(uint8_t to, uint8_t from)
{
    if (to >= 64 || from >= 64 || !HasTrialSlot(*this))
        return 2;
    TChessboard* after = CopyToNextSlot();
    const uint8_t promotion = IsBlackPawnFigure(m_cFields[from]) && RankOf(to) == 0 ? FIGURE_QUEEN : 0;
    TMove move{from, to, promotion, 0};
    const int8_t made = after->MakeBlackMove(move, false);
    if (made == 0)
        return 2;
    if (made < 0)
        return 0;
    if (after->HasWhiteMateInOne())
        return 2;
    if (after->m_cWhiteKingCheck == -1)
        return 0;
    // The check is cleared in the trial slot only, to ask whether White would mate if he did not
    // have to answer it. If not, the capture stops the mate by itself.
    after->m_cWhiteKingCheck = -1;
    if (!after->HasWhiteMateInOne())
        return 0;
    // A black line figure behind the first White figure of a line from the White king.
    const int king = after->WhiteKingField();
    for (int fs = -1; fs <= 1; ++fs)
        for (int rs = -1; rs <= 1; ++rs) {
            if (!fs && !rs)
                continue;
            const uint8_t bits = fs && rs ? BLACK_BISHOP : BLACK_ROOK;
            bool bWhiteMet = false;
            // The walk runs on to the edge, and other black figures met on the way do not end it.
            for (int f = FileOf(king) + fs, r = RankOf(king) + rs; IsOnBoard(f, r); f += fs, r += rs) {
                const uint8_t code = after->m_cFields[FieldOf(f, r)];
                if (code & FIGURE_WHITE)
                    bWhiteMet = true;
                else if (bWhiteMet && (code & bits) == bits)
                    return 1;
            }
        }
    return 0;
}

bool TChessboard::TestBandBelowBlackPawn(int file, int rank)
{
    if (!IsOnBoard(file, rank))
        return false;
    // There is nothing below the first rank, so only the White king matters: he must not stand on
    // the field or next to it.
    if (rank == 0)
        return KingDistance(WhiteKingField(), FieldOf(file, 0)) > 1;
    // The band is the file and its neighbours on all lower ranks. For e4 (file 4, rank 3) it holds
    // 3 to 5, 11 to 13 and 19 to 21; on an edge file it is two files wide.
    for (int r = rank - 1; r >= 0; --r)
        for (int f = std::max(file - 1, 0); f <= std::min(file + 1, 7); ++f) {
            const uint8_t s = static_cast<uint8_t>(FieldOf(f, r));
            const uint8_t code = m_cFields[s];
            if (!code)
                continue;
            if (code & FIGURE_BLACK) {
                // A black figure fails the test only if it stands on the pawn's own file and is
                // pinned there to a king on another file; the rest are passed over.
                if (code != BLACK_KING && f == file && f != m_cBlackKingFile && IsFieldPinnedToBlackKing(f, r))
                    return false;
                continue;
            }
            const uint8_t type = code & FIGURE_TYPE_MASK;
            if (type == FIGURE_KING || type == FIGURE_PAWN)
                return false;
            // A White figure matters if it stands on the file or attacks one of its fields below
            // the pawn. Others in the band are ignored, even when trapped.
            bool bGuards = f == file;
            for (int below = 0; below < rank && !bGuards; ++below)
                bGuards = DoesFigureAttackField(static_cast<uint8_t>(FieldOf(file, below)), s);
            if (!bGuards)
                continue;
            const bool bTrapped = type == FIGURE_BISHOP ? IsWhiteBishopTrapped(s)
                                  : type == FIGURE_ROOK ? IsWhiteRookTrapped(s)
                                  : type == FIGURE_QUEEN ? AreAllLinesFromFieldClosed(s)
                                                         : IsWhiteKnightTrapped(s);
            if (bTrapped)
                return false;
        }
    return true;
}
