// White's forcing moves (mate threats, and moves that leave Black nearly without moves), the
// choices of the forcing-line look-ahead (White's forcing moves, Black's one reply that escapes a
// quick mate) and the probe of a White rook taking the black pawn above a field. Moves go on the
// position stack; the boards asked about are left as they were.
#include "analysis/analysis_guards.h"
#include "board/geometry.h"
#include "board/tables.h"

#include <cstdlib>

namespace {

int Material(const uint8_t* n, int colour)
{
    return 9 * n[COUNT_WHITE_QUEENS + colour] + 5 * n[COUNT_WHITE_ROOKS + colour] +
           3 * (n[COUNT_WHITE_BISHOPS + colour] + n[COUNT_WHITE_KNIGHTS + colour]) + n[COUNT_WHITE_PAWNS + colour];
}

int Pieces(const uint8_t* n, int colour)
{
    return n[COUNT_WHITE_QUEENS + colour] + n[COUNT_WHITE_ROOKS + colour] + n[COUNT_WHITE_BISHOPS + colour] +
           n[COUNT_WHITE_KNIGHTS + colour];
}

// A black queen of the board before the capture that White can take (or its king can).
bool HasLooseBlackQueen(TChessboard& before)
{
    const int wk = before.WhiteKingField();
    for (int s = 0; s < 64; ++s) {
        if (before.m_cFields[s] != BLACK_QUEEN)
            continue;
        const bool bNext = KingDistance(s, wk) == 1;
        bool bUndefended = false;
        if (bNext) {
            TFieldRestore lifted(before, static_cast<uint8_t>(wk), 0);
            bUndefended = !before.IsFieldAttackedByBlack(FileOf(s), RankOf(s));
        }
        if (before.m_cWhiteKingCheck < 0 || before.m_cWhiteKingCheck == s) {
            uint8_t taker;
            if ((bNext && bUndefended) || before.FindWhiteAttackerOfField(FileOf(s), RankOf(s), &taker))
                return true;
        } else if (bNext && bUndefended) {
            return true;
        }
    }
    return false;
}

// The rook probe's rook on the pawn's field: the board changed in place and put back on scope exit.
// Only the two fields and the rook's list entry change; the figure counts stay as they were.
class TRookOnPawnField {
public:
    TRookOnPawnField(TChessboard& board, uint8_t pawn) : m_Restore(board)
    {
        int rook = board.m_cWhiteRooks[0];
        if (rook >= 64 || board.m_cFields[rook] != WHITE_ROOK) {
            rook = -1;
            for (int s = 0; s < 64 && rook < 0; ++s)
                if (board.m_cFields[s] == WHITE_ROOK)
                    rook = s;
        }
        if (rook < 0)
            return;
        board.m_cFields[rook] = 0;
        board.m_cFields[pawn] = WHITE_ROOK;
        board.m_cWhiteRooks[0] = pawn;
        m_bPlaced = true;
    }
    bool IsPlaced() const { return m_bPlaced; }

private:
    TPositionRestore m_Restore;
    bool m_bPlaced = false;
};

// The mate threat a White move sets up (Black not in check after it): in one, or in two when the
// move took a figure while Black is short of figures and the capturing figure stands safe.
bool ThreatensMateAfter(TChessboard& before, TChessboard& after, const TMove& move, uint8_t captured)
{
    const uint8_t* counts = before.m_cFigureCounts;
    const bool bCaptureCase = (captured & FIGURE_BLACK) && counts[COUNT_WHITE_ROOKS] + counts[COUNT_WHITE_QUEENS] > 0 &&
                              Pieces(counts, 1) <= 4;
    bool bMateInOneTest = true;
    if (bCaptureCase && !(FigureValue(captured) <= 3 && counts[COUNT_BLACK_QUEENS] > 0 && HasLooseBlackQueen(before))) {
        const int d = move.m_cTo;
        uint8_t attacker;
        bMateInOneTest = (KingDistance(d, after.BlackKingField()) == 1 && !after.IsFieldAttackedByWhite(FileOf(d), RankOf(d))) ||
                         after.FindBlackAttackerOfField(FileOf(d), RankOf(d), &attacker);
    }
    return bMateInOneTest ? after.ThreatensMateInOne() : after.ThreatensMateInTwo();
}

// A quiet squeeze of a materially weaker Black: plies to spare, the black king without flights
// (one after a capture that earns it), no White figure en prise, and Black able to move exactly
// when its king can.
bool SqueezesBlack(TChessboard& after, const TMove& move, uint8_t captured)
{
    const uint8_t* na = after.m_cFigureCounts;
    if (after.m_shPliesLeft <= 2 || Material(na, 0) <= Material(na, 1))
        return false;
    const uint8_t flights = after.CountBlackKingFlightFieldsFrom(after.m_cBlackKingFile, after.m_cBlackKingRank);
    const bool bTookPiece = (captured & FIGURE_BLACK) && (captured & FIGURE_TYPE_MASK) != FIGURE_PAWN;
    const bool bTookGuardPawn = (captured & FIGURE_BLACK) && (captured & FIGURE_TYPE_MASK) == FIGURE_PAWN &&
                                after.IsFigureSoleGuardAgainstBlackPromotion(move.m_cTo);
    if (flights > ((bTookPiece || bTookGuardPawn) ? 1 : 0))
        return false;
    if (after.FindWhiteFigureEnPrise() != NO_FIELD)
        return false;
    return after.CanBlackMove(true) == (flights != 0);
}

// White mates within three moves, asked on a copy capped at five plies when more are left.
bool HasMateInThreeWithinFivePlies(TChessboard& after)
{
    if (after.m_shPliesLeft <= 5)
        return after.HasWhiteMateInThree();
    TChessboard* capped = after.CopyToNextSlot();
    capped->m_pPrevious = after.m_pPrevious;
    capped->m_shPliesLeft = 5;
    return capped->HasWhiteMateInThree();
}

} // namespace

uint8_t TChessboard::CollectForcingWhiteMoves(TMove* out)
{
    if (!HasTrialSlot(*this))
        return 0;
    uint8_t accepted = 0;
    AnyWhiteTrialMove(*this, [&](TChessboard& after, const TMove& move, uint8_t) {
        const uint8_t captured = BlackFigureTakenByWhiteMove(*this, move);
        const bool bThreat = after.m_cBlackKingCheck < 0 && ThreatensMateAfter(*this, after, move, captured);
        if (bThreat || SqueezesBlack(after, move, captured))
            out[accepted++] = move;
        return false;
    });
    return accepted;
}

uint8_t TChessboard::SelectForcingWhiteMoves(TMove* out)
{
    if (!HasTrialSlot(*this))
        return 0;
    uint8_t kept = 0;
    AnyWhiteTrialMove(*this, [&](TChessboard& after, const TMove& move, uint8_t) {
        const uint8_t captured = BlackFigureTakenByWhiteMove(*this, move);
        // The cheap tests first: the threat tests search.
        if (after.m_cBlackKingCheck >= 0 || after.HasBlackExactlyOneLegalMove() || ThreatensMateAfter(*this, after, move, captured) ||
            SqueezesBlack(after, move, captured))
            out[kept++] = move;
        return false;
    });
    return kept;
}

bool TChessboard::FindOnlyBlackReplyAvoidingMate(TMove& out)
{
    if (!HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t count = GenerateBlackTrialMoves(*this, moves);
    int passing = 0;
    // The walk ends at a move after which White can no longer force mate, or at a second
    // passing reply: either way no single reply.
    return TestBlackReplies(*this, moves, count, [&](TChessboard& after, const TMove& move) {
               if (after.HasWhiteMateInOne() || (after.m_shPliesLeft > 1 && HasMateInThreeWithinFivePlies(after)))
                   return true;
               out = move;
               return ++passing < 2;
           }) >= 0 &&
           passing == 1;
}

uint8_t TChessboard::TestBlackPawnOnFileAbove(uint8_t field)
{
    if (field >= 64)
        return 0;
    const int file = FileOf(field);
    int pawn = -1;
    for (int r = RankOf(field) + 1; r <= 6; ++r)
        if (const uint8_t code = m_cFields[FieldOf(file, r)]) {
            if (IsBlackPawnFigure(code))
                pawn = FieldOf(file, r);
            break;
        }
    if (pawn < 0 || m_cFigureCounts[COUNT_WHITE_ROOKS] == 0 || IsFieldAttackedByBlack(FileOf(pawn), RankOf(pawn)))
        return 0;
    const uint8_t p = static_cast<uint8_t>(pawn);
    // 2. A second black pawn close to promoting makes the quick answer unsafe.
    int lowest = -1, next = -1;
    for (int s = 0; s < 64; ++s)
        if (IsBlackPawnFigure(m_cFields[s]) && s != pawn) {
            if (lowest < 0)
                lowest = s;
            else if (next < 0)
                next = s;
        }
    bool bCareful = lowest >= 0 && RankOf(lowest) == 1;
    for (const int side : {-1, 1}) {
        const int f = FileOf(pawn) + side;
        if (bCareful || f < 0 || f > 7 || !IsBlackPawnFigure(m_cFields[FieldOf(f, 2)]) || (m_cFields[FieldOf(f, 1)] & FIGURE_WHITE))
            continue;
        bCareful = IsFieldAttackedByBlack(f, 2) || (next >= 0 && RankOf(next) < 3);
    }
    if (!bCareful) {
        // 3. The pawn may simply be taken.
        const int kf = m_cBlackKingFile;
        if (FileOf(pawn) == kf)
            return p;
        int blackBetween = 0, blackField = -1;
        bool bEmpty = true;
        const int step = kf > FileOf(pawn) ? 1 : -1;
        for (int f = FileOf(pawn) + step; f != kf; f += step) {
            const uint8_t code = m_cFields[FieldOf(f, RankOf(pawn))];
            if (!code)
                continue;
            bEmpty = false;
            if (code & FIGURE_BLACK) {
                ++blackBetween;
                blackField = FieldOf(f, RankOf(pawn));
            } else {
                blackBetween = 99;
            }
        }
        if (bEmpty || (blackBetween == 1 && !IsFieldAttackedByBlack(FileOf(blackField), RankOf(blackField))) ||
            !HasBlackPromotionThreat(static_cast<uint8_t>(FileOf(pawn))))
            return p;
    }
    // 4. A king in check decides at once; the look-ahead needs a free slot.
    if (!IsWhiteToMove() && m_cBlackKingCheck >= 0)
        return p;
    if (IsWhiteToMove() && m_cWhiteKingCheck >= 0)
        return 0;
    if (!HasTrialSlot(*this))
        return 0;
    // 5. The rook takes the pawn for the look-ahead; the board is put back on every way out.
    TRookOnPawnField rook(*this, p);
    if (!rook.IsPlaced())
        return 0;
    const int king = BlackKingField();
    const int df = m_cBlackKingFile - FileOf(pawn), dr = m_cBlackKingRank - RankOf(pawn);
    if (df == 0 || dr == 0) {
        bool bClear = true;
        const int step = (df > 0) - (df < 0) + 8 * ((dr > 0) - (dr < 0));
        for (int s = pawn + step; s != king; s += step)
            bClear &= m_cFields[s] == 0;
        if (bClear) {
            // 6. The rook checks: mate when Black cannot answer.
            TChessboard* checked = this;
            if (IsWhiteToMove()) {
                checked = CopyToNextSlot();
                const uint8_t wk = static_cast<uint8_t>(WhiteKingField());
                checked->m_LastMove = TMove{wk, wk, 0, 0};
                --checked->m_shPliesLeft;
                m_pAnalysisContext->m_Pass.m_shRepetitionPlies[checked->m_shPliesLeft] = 0;
            }
            checked->m_cBlackKingCheck = static_cast<int8_t>(p);
            return checked->CanBlackAnswerCheck() ? 0 : p;
        }
    }
    // 7. The forcing moves after the capture: none succeeds without two plies after it, for a
    // Black move and White's mate.
    if (m_shPliesLeft < 2)
        return 0;
    TChessboard* white = this;
    if (!IsWhiteToMove()) {
        white = CopyToNextSlot();
        if (!white->MakeBlackPass())
            return 0;
    }
    TMove forcing[MAX_MOVES];
    const uint8_t n = white->CollectForcingWhiteMoves(forcing);
    for (int i = 0; i < n; ++i) {
        const uint8_t t = forcing[i].m_cTo;
        if (white->CanBlackOccupyFieldSafely(static_cast<int8_t>(FileOf(t)), static_cast<int8_t>(RankOf(t))))
            continue;
        TChessboard* after = white->CopyToNextSlot();
        TMove move = forcing[i];
        if (!after->MakeWhiteMove(move) || !after->DoesEveryBlackMoveAllowMateInOne() || after->CanBlackHeadForFieldSafely(t))
            continue;
        if (after->m_cBlackKingCheck < 0 && !after->HasWhiteMatingMoveAfterBlackPass())
            continue;
        if (!after->CanBlackBringFigureToField(m_pAnalysisContext->m_Analysis.m_MatingMove.m_cTo, t))
            return p;
    }
    return 0;
}

bool TChessboard::HasWhiteMatingMoveAfterBlackPass()
{
    if (m_cBlackKingCheck >= 0 || !HasTrialSlot(*this))
        return false;
    TChessboard* passed = CopyToNextSlot();
    return passed->MakeBlackPass() && FindMatingMove(passed);
}

bool TChessboard::CanBlackBringFigureToField(uint8_t target, uint8_t stop)
{
    if (target >= 64 || !HasTrialSlot(*this))
        return false;
    TMove moves[MAX_MOVES];
    const uint8_t n = GenerateBlackTrialMoves(*this, moves);
    for (int i = 0; i < n && moves[i].m_cTo != stop; ++i) {
        TChessboard* after = CopyToNextSlot();
        TMove move = moves[i];
        const int8_t result = after->MakeBlackMove<false>(move);
        if (result == 0)
            continue;
        uint8_t attacker;
        if (result < 0 || after->FindBlackAttackerOfField(FileOf(target), RankOf(target), &attacker))
            return true;
        if (!HasTrialSlot(*after))
            continue;
        TChessboard* passed = after->CopyToNextSlot();
        const uint8_t wk = static_cast<uint8_t>(passed->WhiteKingField());
        passed->m_LastMove = TMove{wk, wk, 0, 0};
        --passed->m_shPliesLeft;
        m_pAnalysisContext->m_Pass.m_shRepetitionPlies[passed->m_shPliesLeft] = 0;
        passed->m_cBlackKingCheck = -1;
        TMove toward[MAX_MOVES];
        if (passed->GenerateBlackMovesTowardField(moves[i].m_cTo, target, toward) > 0)
            return true;
    }
    return false;
}
