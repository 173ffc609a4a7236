// Board services of other parts of the analysis that the reply-filter tests call; each keeps
// every line open until the real one replaces it.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"

#include <algorithm>
#include <cstdlib>

// STAND-IN: the real routine belongs to the small board utilities; this one rewrites the fields
// the same way (ranks mirrored, colours swapped, a blocked pawn keeps its bit).
void TChessboard::SwapColoursAndMirrorRanks()
{
    uint8_t fields[64];
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[FieldOf(FileOf(s), 7 - RankOf(s))];
        fields[s] = code ? static_cast<uint8_t>((code & 0x7F) + 0x40) : 0;
    }
    std::copy(fields, fields + 64, m_cFields);
}

// STAND-IN: the real test answers from the geometry of the check (flights, captures,
// interpositions, en passant); this one tries White's check replies, so it never calls a check
// unanswerable that White can meet.
bool TChessboard::CanWhiteParryCheck()
{
    if (m_cWhiteKingCheck == -1 || !HasTrialSlot(*this))
        return true;
    TMove replies[MAX_MOVES];
    const uint8_t count = GenerateWhiteCheckReplies(replies);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* next = CopyToNextSlot();
        if (next->TryMakeWhiteMove<true>(replies[i]))
            return true;
    }
    return false;
}

// STAND-IN: the real routine belongs to the candidate evaluation; this one lists the same
// middle fields of a two-step king walk in the same order.
uint8_t GetKingStepFieldsBetween(uint8_t a, uint8_t b, TSmallFieldSet& out)
{
    out.Clear();
    const int fa = FileOf(a), ra = RankOf(a), fb = FileOf(b), rb = RankOf(b);
    const int df = std::abs(fa - fb), dr = std::abs(ra - rb);
    if (std::max(df, dr) != 2)
        return 0;
    auto add = [&](int f, int r) {
        if (f >= 0 && f < 8 && r >= 0 && r < 8)
            out.Add(static_cast<uint8_t>(FieldOf(f, r)));
    };
    const int mf = (fa + fb) / 2, mr = (ra + rb) / 2;
    if (df == 2 && dr == 2) {
        add(mf, mr);
    } else if (df == 2 && dr == 1) {
        add(mf, ra);
        add(mf, rb);
    } else if (df == 2) {
        add(mf, ra + 1);
        add(mf, ra);
        add(mf, ra - 1);
    } else if (df == 1) {
        add(fa, mr);
        add(fb, mr);
    } else {
        add(fa - 1, mr);
        add(fa, mr);
        add(fa + 1, mr);
    }
    return out.m_cCount;
}

// STAND-IN: the real White node of the small queen-against-rook search tries White's moves;
// no win found keeps every line open.
bool TChessboard::CanWhiteWinBlackRookWithin(uint16_t) { return false; }
bool TChessboard::CanWhiteWinBlackRookWithinRecording(uint16_t) { return false; }

// STAND-IN: the real leaf test recognises the replies that escape; every reply counts as one.
bool TChessboard::IsStrongBlackReply() { return true; }

// STAND-IN: the real test makes every answer to the check; no claims no loss.
bool TChessboard::DoAllBlackAnswersLoseToMateOrCapture() { return false; }

// STAND-IN: the real routine scores the replies for the order; the list stays as it is.
uint8_t TChessboard::ScoreBlackReplies(uint8_t, TMove*) { return 0; }

// STAND-IN: the real test belongs to the attacker family; this one follows its description:
// 2 on the black king's rank or file, 1 when a rook there reaches a field within one of the
// king along a free file or rank, else 0.
uint8_t TChessboard::GetRookBearingOnBlackKingZone(uint8_t field) const
{
    const int rf = FileOf(field), rr = RankOf(field), kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    if (rf == kf || rr == kr)
        return 2;
    // Along the rook's file toward the king's rank, and along its rank toward the king's file.
    auto reaches = [&](int line, int kingLine, int pos, int kingPos, bool bFile) {
        if (std::abs(line - kingLine) > 1)
            return false;
        const int step = kingPos > pos ? 1 : -1;
        for (int p = pos + step;; p += step) {
            if (std::abs(p - kingPos) <= 1)
                return true;
            if (m_cFields[bFile ? FieldOf(line, p) : FieldOf(p, line)])
                return false;
        }
    };
    return reaches(rf, kf, rr, kr, true) || reaches(rr, kr, rf, kf, false) ? 1 : 0;
}

// STAND-IN: the real test judges the black pawns of b5..f6 capturing toward the centre; no
// keeps the back-rank defence from counting.
bool TChessboard::TestBlackPawnCentre() { return false; }

// STAND-IN: the real count of the white figures attacking the king's surroundings; none.
uint8_t TChessboard::CountWhitePiecesControllingBlackKingZone() { return 0; }

// STAND-IN: the real count belongs to the attacker family; this one counts the black figures
// other than pawns (the king left out) within two fields of the black king.
uint8_t TChessboard::CountBlackFiguresNearBlackKing() const
{
    uint8_t n = 0;
    const int king = BlackKingField();
    for (int s = 0; s < 64; ++s) {
        const uint8_t type = m_cFields[s] & FIGURE_TYPE_MASK;
        n += (m_cFields[s] & FIGURE_BLACK) && type != FIGURE_PAWN && type != FIGURE_KING && KingDistance(s, king) <= 2;
    }
    return n;
}

// STAND-IN: the real count belongs to the attacker family; this one counts the fields around
// the white king without a white figure that Black does not attack.
uint8_t TChessboard::CountWhiteKingUnattackedNeighbourFields() const
{
    uint8_t n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = m_cWhiteKingFile + df, r = m_cWhiteKingRank + dr;
            if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8 && !(m_cFields[FieldOf(f, r)] & FIGURE_WHITE) &&
                !IsFieldAttackedByBlack(f, r))
                ++n;
        }
    return n;
}

// STAND-IN: the real test finds a white queen in danger; no keeps her material.
bool TChessboard::IsWhiteQueenEndangered(uint8_t*) { return false; }

// STAND-IN: the real test tells whether every line from the field is closed; no counts the
// queen as free.
bool TChessboard::AreAllLinesFromFieldClosed(uint8_t) { return false; }

// STAND-IN: the real count of the check lines of a queen's field; none.
uint8_t TChessboard::CountFiguresOnCheckLine(uint8_t) { return 0; }

// STAND-IN: the real score of White's control around the black king; none.
int16_t TChessboard::GetBlackKingZonePressure() { return 0; }

// STAND-IN: the real count of the white figures controlling the king's zone; none.
uint8_t TChessboard::CountWhiteFiguresControllingBlackKingZone() { return 0; }

// STAND-IN: the real list of the black pieces that can take next to their king; none.
uint8_t TChessboard::ListBlackPiecesDefendingBlackKingZone(TSmallFieldSet& out)
{
    out.Clear();
    return 0;
}

// STAND-IN: the real test looks for a White move onto a field Black does not attack; yes.
bool TChessboard::HasWhiteMoveToFieldNotAttackedByBlack(uint8_t, uint8_t) { return true; }

// STAND-IN: the real count belongs to the pawn tests; this one counts the black pawns on the
// second rank as described.
uint8_t TChessboard::CountBlackPawnsOnSecondRank() const
{
    uint8_t n = 0;
    for (int s = 8; s < 16; ++s)
        n += m_cFields[s] == BLACK_PAWN;
    return n;
}

// STAND-IN: the real test finds a white rook bearing on the black king's line; none.
bool TChessboard::TestWhiteRooksNearBlackKing() { return false; }

// STAND-IN: the real list belongs to the king-zone tests; this one lists the black figures other
// than pawns that attack a field next to the black king.
uint8_t TChessboard::ListBlackFiguresDefendingBlackKingZone(TSmallFieldSet& out) const
{
    const int kf = m_cBlackKingFile, kr = m_cBlackKingRank;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = kf + df, r = kr + dr;
            if ((df == 0 && dr == 0) || f < 0 || f > 7 || r < 0 || r > 7)
                continue;
            uint8_t defenders[16];
            const uint8_t n = ListBlackAttackersOfFieldWithPinFlags(f, r, defenders);
            for (int i = 0; i < n; ++i) {
                const uint8_t field = defenders[i] & 63;
                if ((m_cFields[field] & ~FIGURE_BLOCKED) != BLACK_PAWN && out.m_cCount < 23)
                    out.Add(field);
            }
        }
    return out.m_cCount;
}

// STAND-IN: the real recursive step follows the knight over further jumps; none holds the pawn.
bool TChessboard::CanBlackKnightHoldPawnPathFrom(uint8_t, uint8_t, uint8_t, uint8_t) { return false; }

// STAND-IN: the real routine names the edge the black king runs along; 255 names none.
uint8_t TChessboard::GetBlackKingEdgeSide() const { return 255; }

// STAND-IN: the real probe tries the black figure's moves; yes counts the figure as free.
bool TChessboard::HasSafeMoveOfBlackFigureOnField(uint8_t) { return true; }

// STAND-IN: the real twin counts after a forced White king move; 2 counts White as free to wait.
uint8_t TChessboard::CountWhiteFiguresWithHarmlessMove() { return 2; }
uint8_t TChessboard::CountMobileWhiteFigures() { return 2; }

// STAND-IN: the real test asks the special field list of the blocked figures; no drops nothing.
bool TChessboard::IsFieldCoveredFromSpecialList(uint8_t) { return false; }

// STAND-IN: the real probe makes Black's checking moves; none disrupts, so no White move is left
// out for it.
uint8_t TChessboard::HasBlackDisruptingReply(bool) { return 0; }
