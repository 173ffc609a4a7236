// The measures and the early stage of the FindForcedMate estimate: material corrections for
// promotions, the black king's region, crowding around the black king, the reach of the rooks
// and the class of positions decided by White's minor figures and pawns.
#include "analysis/analysis_guards.h"
#include "board/chessboard.h"
#include "board/geometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The result is -1, 0 or 1, so the signs of a file and a rank difference together make one step on
// the board, with 0 leaving that coordinate alone.
int Sign(int v) { return (v > 0) - (v < 0); }
bool IsCornerField(int field) { return (FileOf(field) == 0 || FileOf(field) == 7) && (RankOf(field) == 0 || RankOf(field) == 7); }

// Kings and pawns are left out, so a White with king, rook and five pawns counts as 1.
int WhiteFigures(const TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    return n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
}

int BlackFigures(const TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    return n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_BISHOPS] + n[COUNT_BLACK_KNIGHTS];
}

// Fields of the box around the field whose codes pass the test (files and ranks clipped).
template <typename TTest>
int CountInBox(int centre, int fileLow, int fileHigh, int rankLow, int rankHigh, TTest test)
{
    int n = 0;
    // The four bounds are offsets from the centre, and the centre itself is tested too. A caller
    // that must not count the king there either lifts it first or subtracts it.
    for (int f = FileOf(centre) + fileLow; f <= FileOf(centre) + fileHigh; ++f)
        for (int r = RankOf(centre) + rankLow; r <= RankOf(centre) + rankHigh; ++r)
            if (IsOnBoard(f, r) && test(FieldOf(f, r)))
                ++n;
    return n;
}

bool IsLineFigureCode(uint8_t code)
{
    const uint8_t type = code & FIGURE_TYPE_MASK;
    return type == FIGURE_BISHOP || type == FIGURE_ROOK || type == FIGURE_QUEEN;
}

// The first field of the line from p toward a (by the signs of the steps) within one field of a,
// over empty fields; 255 when the way is blocked or leaves the board. The figure lands there
// unless a man of its own colour stands on it; one of the other colour it takes.
uint8_t WalkLineToNeighbourhood(const TChessboard& b, int p, int a, int fileStep, int rankStep)
{
    const uint8_t own = b.m_cFields[p] & (FIGURE_WHITE | FIGURE_BLACK);
    int f = FileOf(p), r = RankOf(p);
    for (int i = 0; i < 8; ++i) {
        f += fileStep;
        r += rankStep;
        if (!IsOnBoard(f, r))
            return NO_FIELD;
        const int x = FieldOf(f, r);
        // Nearness is tested before occupancy, so a man of the other colour on the landing field
        // is taken rather than treated as a block. A rook on a4 heading for d5 passes b4, two
        // steps away, and lands on c4.
        if (KingDistance(x, a) <= 1)
            return b.m_cFields[x] & own ? NO_FIELD : static_cast<uint8_t>(x);
        if (b.m_cFields[x])
            return NO_FIELD;
    }
    return NO_FIELD;
}

// A rook can come next to a along a file only if the files differ by at most one, and the same
// holds for ranks. The vertical way is preferred, and when it is blocked the horizontal one is not
// tried.
uint8_t RookApproach(const TChessboard& b, int p, int a)
{
    const int df = FileOf(a) - FileOf(p), dr = RankOf(a) - RankOf(p);
    if (std::abs(df) <= 1 && dr != 0)
        return WalkLineToNeighbourhood(b, p, a, 0, Sign(dr));
    if (std::abs(dr) <= 1 && df != 0)
        return WalkLineToNeighbourhood(b, p, a, Sign(df), 0);
    return NO_FIELD;
}

uint8_t BishopApproach(const TChessboard& b, int p, int a)
{
    const int df = FileOf(a) - FileOf(p), dr = RankOf(a) - RankOf(p);
    // A diagonal touches the neighbourhood of a only when the two distances differ by at most 2.
    // From a1 toward f4 they are 5 and 3, and the walk over b2, c3 and d4 ends on e5, next to f4.
    if (df == 0 || dr == 0 || std::abs(std::abs(df) - std::abs(dr)) > 2)
        return NO_FIELD;
    // On the exact diagonal the answer is the first field of the way, not the one next to a, and
    // its occupant is not looked at. It is on the board because it lies between p and a or is a
    // itself.
    if (std::abs(df) == std::abs(dr))
        return static_cast<uint8_t>(FieldOf(FileOf(p) + Sign(df), RankOf(p) + Sign(dr)));
    return WalkLineToNeighbourhood(b, p, a, Sign(df), Sign(dr));
}

} // namespace

// ---- Measures ----

uint8_t TChessboard::CountWhiteAttackUnits() const
{
    const int king = BlackKingField();
    uint8_t n = KingDistance(WhiteKingField(), king) < 5 ? 1 : 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_WHITE) || code < WHITE_BISHOP)
            continue;
        // Distance matters for knights alone, which count up to five steps from the black king; a
        // line figure counts from anywhere.
        if ((code & FIGURE_TYPE_MASK) != FIGURE_KNIGHT || KingDistance(s, king) < 6)
            ++n;
    }
    return n;
}

// Men of both colours count, pawns included, and the box is clipped at the board's edge: in a
// corner radius 1 can give at most 3.
uint8_t TChessboard::CountFiguresNearBlackKing(uint8_t radius) const
{
    const int r = radius;
    const int n = CountInBox(BlackKingField(), -r, r, -r, r, [&](int s) { return m_cFields[s] != 0; });
    // The box contains the black king itself, which is taken off again.
    return static_cast<uint8_t>(n > 0 ? n - 1 : 0);
}

// True when the rook neither reaches the black king's zone from its field nor could do so after
// one move to a field where it is not simply lost. An invalid field gives false.
bool TChessboard::IsWhiteRookFarFromBlackKingZone(uint8_t field)
{
    if (field >= 64 || GetRookLineReachOfBlackKingZone(field) != 0)
        return false;
    const int king = BlackKingField();
    // With its own field emptied the rook does not stand in its own way when its reach is measured
    // from another field, and attacks through the old field count.
    TFieldRestore lifted(*this, field, 0);
    static constexpr int STEPS[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    for (const auto& step : STEPS) {
        int f = FileOf(field), r = RankOf(field);
        for (;;) {
            f += step[0];
            r += step[1];
            if (!IsOnBoard(f, r))
                break;
            const uint8_t code = m_cFields[FieldOf(f, r)];
            if (code & FIGURE_WHITE)
                break;
            uint8_t capturer;
            const int x = FieldOf(f, r);
            // The landing field must be free of black attackers, and next to the black king it
            // must also be covered by White, or the king would take the rook. One such field with
            // reach is enough to refuse the claim.
            if (!FindBlackAttackerOfField(f, r, &capturer) && (KingDistance(x, king) > 1 || IsFieldAttackedByWhite(f, r)) &&
                GetRookLineReachOfBlackKingZone(static_cast<uint8_t>(x)) != 0)
                return false;
            // The field of a black man is judged above as a capture before the line ends here; a
            // white man ends the line without being judged.
            if (code & FIGURE_BLACK)
                break;
        }
    }
    return true;
}

bool TChessboard::IsRookMateUnlikely(uint8_t field)
{
    if (IsWhiteRookFarFromBlackKingZone(field))
        return true;
    // The two kings are not among the ten counts, so they are put in at the start and 18 means all
    // men on the board.
    int men = 2;
    for (int i = 0; i < 10; ++i)
        men += m_cFigureCounts[i];
    if ((m_shNodeFlags & NODE_FLAG_MATERIAL_JUDGED) || men < 18)
        return false;
    // The wide count includes the near one. With 3 men next to the king the wide count must reach
    // 13; with 4 or more it must reach 6 for a king on the edge and 7 elsewhere.
    const int nearCount = CountFiguresNearBlackKing(1), wide = CountFiguresNearBlackKing(2);
    if (nearCount < 3 || (nearCount == 3 && wide < 13))
        return false;
    const bool bOnEdge = (m_shState & STATE_EDGE_DISTANCE) == 0;
    return wide >= (bOnEdge ? 6 : 7);
}

bool TChessboard::IsBlackKingIsolated()
{
    const int king = BlackKingField();
    if (m_cFigureCounts[COUNT_WHITE_QUEENS]) {
        // The king is lifted so that it does not count as a black man in its own box. The inner
        // scope puts it back before the tests further down.
        TFieldRestore lifted(*this, static_cast<uint8_t>(king), 0);
        if (CountInBox(king, -2, 2, -2, 2, [&](int s) { return (m_cFields[s] & FIGURE_BLACK) != 0; }) == 0)
            return true;
    }
    // Without a queen, or with a black man near the king, at least four white figures must stand
    // within two fields before the last test is asked.
    if (CountWhiteFiguresNearBlackKing(2) < 4)
        return false;
    return CountInBox(king, -2, 2, -2, 2, [&](int s) { return (m_cFields[s] & 0x48) == 0x48; }) > 0;
}

// Asks whether a figure moving like a rook can get onto the king's rank or file over empty fields.
// A figure next to the king passes at once, while one already on the king's file or rank fails
// unless it is that close.
bool TChessboard::CanFigureCutBlackKing(uint8_t field) const
{
    const int king = BlackKingField();
    if (KingDistance(field, king) <= 1)
        return true;
    const int f = FileOf(field), r = RankOf(field), kf = FileOf(king), kr = RankOf(king);
    if (f == kf || r == kr)
        return false;
    auto isFree = [&](int fileStep, int rankStep, int steps) {
        // The last step is the landing field, so it must be empty too. From a1 against a king on
        // g8 either a2 to a8 or b1 to g1 must be free.
        for (int i = 1; i <= steps; ++i)
            if (m_cFields[FieldOf(f + i * fileStep, r + i * rankStep)])
                return false;
        return true;
    };
    return isFree(0, Sign(kr - r), std::abs(kr - r)) || isFree(Sign(kf - f), 0, std::abs(kf - f));
}

bool TChessboard::IsBlackKingOnBackRankWithRookDefence()
{
    const int king = BlackKingField();
    if (!IsCornerField(king))
        return false;
    if (KingDistance(WhiteKingField(), king) < 4 || WhiteFigures(*this) > 3)
        return false;
    if (BlackFigures(*this) < 2 || m_cFigureCounts[COUNT_BLACK_ROOKS] == 0)
        return false;
    // The first rook that can cut settles the result, because the two remaining conditions do not
    // depend on which rook was found.
    for (int s = 0; s < 64; ++s)
        if (m_cFields[s] == BLACK_ROOK && CanFigureCutBlackKing(static_cast<uint8_t>(s)))
            return DoBlackPawnsGuardCentre() && CountWhitePiecesControllingBlackKingZone() <= 1;
    return false;
}

// Gives the field a figure on p would step to on its way to a, or NO_FIELD when its way of moving
// offers none. Only the line figures and the knight read other fields of the board, so a king's or
// a pawn's field may be occupied.
uint8_t TChessboard::GetApproachFieldTowards(uint8_t p, uint8_t a) const
{
    if (p >= 64 || a >= 64)
        return NO_FIELD;
    const uint8_t code = m_cFields[p];
    const int pf = FileOf(p), pr = RankOf(p), af = FileOf(a), ar = RankOf(a);
    const int df = af - pf, dr = ar - pr;
    switch (code & FIGURE_TYPE_MASK) {
    case FIGURE_KING:
        if (!df && !dr)
            return NO_FIELD;
        return static_cast<uint8_t>(FieldOf(pf + Sign(df), pr + Sign(dr)));
    case FIGURE_PAWN: {
        const int up = code & FIGURE_WHITE ? 1 : -1;
        // The pawn must be within one file of a, and a must lie zero to two ranks ahead in the
        // pawn's own direction; a pawn with no rank left in front has no field.
        if (std::abs(df) > 1 || dr * up < 0 || dr * up > 2 || !IsOnBoard(pf, pr + up))
            return NO_FIELD;
        // The result is a capture field, never the advance. When a is on the same file the side
        // toward the a-file is taken, except from the a-file itself: a white pawn on e4 with a on
        // e6 gives d5.
        int side = Sign(df);
        if (side == 0)
            side = pf == 0 ? 1 : -1;
        return static_cast<uint8_t>(FieldOf(pf + side, pr + up));
    }
    case FIGURE_BISHOP:
        return BishopApproach(*this, p, a);
    case FIGURE_ROOK:
        return RookApproach(*this, p, a);
    case FIGURE_QUEEN: {
        // The straight way goes first, and the diagonal is tried only when it gives nothing.
        const uint8_t x = RookApproach(*this, p, a);
        return x != NO_FIELD ? x : BishopApproach(*this, p, a);
    }
    case FIGURE_KNIGHT: {
        if (std::abs(df) > 3 || std::abs(dr) > 3 || (std::abs(df) == 3 && std::abs(dr) == 3))
            return NO_FIELD;
        static constexpr int JUMPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
        for (const auto& j : JUMPS) {
            const int f = pf + j[0], r = pr + j[1];
            // A jump onto a man of the knight's own colour is ruled out; one onto the other colour
            // is a capture.
            if (!IsOnBoard(f, r) || (m_cFields[FieldOf(f, r)] & (code & (FIGURE_WHITE | FIGURE_BLACK))))
                continue;
            const int jf = std::abs(af - f), jr = std::abs(ar - r);
            // After the jump the knight must attack a, so a field it attacks already never
            // qualifies: one jump changes the field colour. From b1 toward d1 the jump to c3
            // serves.
            if ((jf == 1 && jr == 2) || (jf == 2 && jr == 1))
                return static_cast<uint8_t>(FieldOf(f, r));
        }
        return NO_FIELD;
    }
    default:
        return NO_FIELD;
    }
}

// White stops the figure by taking it on p or, for a line figure, by pushing a pawn onto its way
// to a. The fields between are walked in order, and the first one with a suitable pawn decides.
bool TChessboard::CanWhiteStopFigureOnWay(uint8_t p, uint8_t a)
{
    if (p >= 64)
        return false;
    if (CanWhitePawnCaptureOnField(static_cast<int8_t>(FileOf(p)), static_cast<int8_t>(RankOf(p))) ||
        CanWhiteCaptureOnFieldSafely(FileOf(p), RankOf(p)))
        return true;
    // The approach field handed in may be NO_FIELD; then there is no way to block, and only the
    // captures above could have helped.
    if (!IsLineFigureCode(m_cFields[p]) || a >= 64)
        return false;
    const int fileStep = Sign(FileOf(a) - FileOf(p)), rankStep = Sign(RankOf(a) - RankOf(p));
    int f = FileOf(p), r = RankOf(p);
    for (int i = 0; i < 8; ++i) {
        f += fileStep;
        r += rankStep;
        // The field a itself is not a blocking field, so the walk ends before it.
        if (!IsOnBoard(f, r) || FieldOf(f, r) == a)
            return false;
        // The pawn directly below steps up into the line, and another white pawn must cover that
        // field. The test for r above 0 keeps the read on the board.
        if (r > 0 && m_cFields[FieldOf(f, r - 1)] == WHITE_PAWN && CanWhitePawnCaptureOnField(static_cast<int8_t>(f), static_cast<int8_t>(r)))
            return !IsFieldPinnedToWhiteKing(f, r - 1, f);
    }
    return false;
}

// The steps run in order and the first that fits returns, so later ones rely on what earlier ones
// ruled out. The result 0 means that none of the classes applied.
uint8_t TChessboard::ClassifyMinorFigureAttack(int16_t whiteSum, int16_t blackSum, bool bRookMateUnlikely)
{
    const int W = whiteSum, B = blackSum;
    const uint8_t* n = m_cFigureCounts;
    const int queens = n[COUNT_WHITE_QUEENS], rooks = n[COUNT_WHITE_ROOKS], bishops = n[COUNT_WHITE_BISHOPS],
              knights = n[COUNT_WHITE_KNIGHTS], pawns = n[COUNT_WHITE_PAWNS];
    const int king = BlackKingField();
    const int kingsApart = KingDistance(WhiteKingField(), king);

    // 1. Without queen and rook White must promote.
    if (queens == 0 && rooks == 0) {
        bool bPromotes;
        if (IsWhiteToMove()) {
            // In check the safe-promotion test is replaced by the plainer question whether a
            // promotable pawn exists.
            bPromotes = m_cWhiteKingCheck != -1 ? HasPromotableWhitePawn() : CanWhitePromoteSafely();
        } else {
            // With Black to move the promotion must stand up to the replies tried on a trial
            // board. Without a pawn or a free slot it counts as not promoting, and the class is 2.
            bPromotes = pawns > 0 && HasTrialSlot(*this);
            if (bPromotes) {
                TMove moves[MAX_MOVES];
                const uint8_t count = GenerateBlackTrialMoves(*this, moves);
                bPromotes = TestBlackReplies(*this, moves, count,
                                             [](TChessboard& after, const TMove&) { return after.CanWhitePromoteSafely(); }) > 0;
            }
        }
        if (!bPromotes)
            return 2;
    }

    // 2. No pawns, or a strong black back rank.
    if (pawns == 0 || (RankOf(king) == 0 && n[COUNT_BLACK_QUEENS] > 0 && n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] >= 3 && B > 3 * W / 2)) {
        // With a rook and one bishop and no queen the figure sum is 2, so the material decides: at
        // W = 8 the bound 5 * W / 2 is 20, giving 2 for B = 19 and 4 for B = 20. A second minor
        // figure gives 2 regardless.
        if ((queens == 0 || IsBlackKingOnBackRankWithRookDefence()) && rooks == 1 && knights + bishops <= 2)
            return knights + bishops + queens + 1 > 2 || 5 * W / 2 > B ? 2 : 4;
    }

    // 3. Far behind in material with few figures.
    if (2 * W < B && knights + bishops + queens + rooks <= 3)
        return queens ? 2 : 3;

    // 4. The figures around the black king.
    bool bStep6 = false;
    const int X = SumBlockedFiguresAttackingField(static_cast<uint8_t>(king));
    // The whole step is passed over when X is positive and Black without it is not ahead. With B =
    // 20 and X = 6 that happens for W = 14, but not for W = 13.
    if (!(X > 0 && B - X <= W)) {
        if (rooks > 2) {
        } else if (queens) {
            bStep6 = true;
        } else if (knights + bishops + (kingsApart == 2 ? 1 : 0) < 3) {
        } else {
            // Reached without a queen, with at most two rooks, and with three or more minor
            // figures, where a white king two fields from the black one counts as one. Only a
            // cornered king with enough defence goes on to step 5.
            bool bStep5 = false;
            if (IsCornerField(king)) {
                TSmallFieldSet defenders;
                const uint8_t count = ListBlackFiguresDefendingBlackKingZone(defenders);
                // One defender is enough only if White can neither take it nor block its way to
                // the king; two defenders, or a black figure close by, are enough without that
                // test.
                bStep5 = CountBlackFiguresNearBlackKing() != 0 || count > 1 ||
                         (count == 1 && !CanWhiteStopFigureOnWay(defenders.m_cFields[0],
                                                                 GetApproachFieldTowards(defenders.m_cFields[0], static_cast<uint8_t>(king))));
            }
            if (!bStep5)
                return rooks > 1 ? 2 : 3;
        }
    }

    // 5. Rooks that cannot reach the black king.
    if (!bStep6 && queens == 0 && bRookMateUnlikely)
        return 2;

    // 6. The heavy figures decide.
    if (2 * W - 2 <= B)
        return 1;
    // At two fields apart the kings restrict each other, so a white king with fewer than three
    // unattacked neighbour fields gives class 1.
    if (kingsApart == 2 && CountWhiteKingUnattackedNeighbourFields() < 3)
        return 1;
    if (B >= 37)
        return 1;
    if (B >= 35) {
        int attackers = 0;
        // Attackers are summed over the king's neighbour fields, the white king included, so a
        // figure covering two of them counts twice. This is asked only for B of 35 or 36.
        for (const uint8_t neighbour : KING_NEIGHBOURS[king]) {
            uint8_t list[32];
            attackers += ListWhiteAttackersOfFieldInclKing(FileOf(neighbour), RankOf(neighbour), list);
        }
        if (attackers <= 3)
            return 1;
    }
    if (queens == 0 && rooks == 0)
        return 1;
    // What remains below is a lone rook without a queen and Black well ahead. With W = 20 the
    // earlier bound 2 * W - 2 is 38 and this one is 30, so B from 30 to 36 can get here.
    if (3 * W / 2 > B || !(queens == 0 && rooks == 1))
        return 0;
    // There is exactly one rook here, so this means at most two other white men besides the king.
    if (rooks + pawns + bishops + knights + 1 <= 4)
        return 1;
    if (rooks + bishops + knights == 3 && CountWhiteAttackUnits() <= 2)
        return 1;
    return 0;
}

// ---- Material and promotion estimates ----

uint16_t TChessboard::AddBlackPromotingPawnsBonus(uint16_t v) const
{
    int n = 0;
    for (int s = 8; s < 16; ++s) {
        if (m_cFields[s] != BLACK_PAWN)
            continue;
        // The file guards the capture reads in the test below: from field 8, s - 9 would be -1,
        // off the board, and from field 15, s - 7 would be 8, at the other edge.
        const int f = FileOf(s);
        const uint8_t ahead = m_cFields[s - 8];
        // The white king on a capture field is no promotion move: a pawn may not take it.
        if (ahead == 0 || ahead == BLACK_KING || (f > 0 && IsWhiteOfficer(m_cFields[s - 9])) ||
            (f < 7 && IsWhiteOfficer(m_cFields[s - 7])))
            ++n;
    }
    // Each pawn counts once, however many ways it has to promote; three such pawns add 6.
    return static_cast<uint16_t>(v + 2 * n);
}

// Needs a free trial slot and otherwise answers false. With Black to move the prospect must hold
// against the replies; with White to move a pawn on the seventh rank is tried first, then one on
// the sixth.
bool TChessboard::HasWhitePromotionProspect()
{
    if (!HasTrialSlot(*this))
        return false;
    if (!IsWhiteToMove()) {
        if (m_cFigureCounts[COUNT_WHITE_PAWNS] == 0)
            return false;
        TMove moves[MAX_MOVES];
        const uint8_t count = GenerateBlackTrialMoves(*this, moves);
        return TestBlackReplies(*this, moves, count, [](TChessboard& after, const TMove&) { return after.CanWhitePromoteSafely(); }) > 0;
    }

    // The promotion test without its shortcut of a queen promoted earlier in the line.
    {
        const uint16_t state = m_shState;
        m_shState = static_cast<uint16_t>(m_shState & ~STATE_QUEEN_PROMOTED);
        const bool bPromotes = CanWhitePawnPromoteSafely();
        // The flag goes back before either exit, so the caller's state is unchanged whatever the
        // test answers.
        m_shState = state;
        if (bPromotes)
            return true;
    }
    if (m_cWhiteKingCheck != -1)
        return HasPromotableWhitePawn();
    // A pawn on the sixth rank needs two White moves to promote, which do not fit into a single
    // ply.
    if (m_shPliesLeft <= 1)
        return false;
    // Fields 40 to 47 are the sixth rank.
    for (int s = 40; s < 48; ++s) {
        if (m_cFields[s] != WHITE_PAWN)
            continue;
        const int f = FileOf(s);
        // A black king on the eighth rank one file away touches both fields the pawn must cross.
        // Both then need white cover and no black attacker; the pawn is lifted so that lines
        // through its field count.
        if (m_cBlackKingRank == 7 && std::abs(m_cBlackKingFile - f) == 1) {
            TFieldRestore lifted(*this, static_cast<uint8_t>(s), 0);
            uint8_t attacker;
            if (IsFieldAttackedByWhite(f, 6) && IsFieldAttackedByWhite(f, 7) && !IsFieldPinnedToWhiteKing(f, 5, f) &&
                !FindBlackAttackerOfFieldWithPinFlag(f, 6, &attacker) && !FindBlackAttackerOfFieldWithPinFlag(f, 7, &attacker))
                return true;
            // With the king this close neither captures nor a trial move are tried for this pawn.
            continue;
        }
        // Captures toward the a- and the h-file, then the advance.
        const int targets[3] = {f - 1, f + 1, f};
        for (int target : targets) {
            if (target < 0 || target > 7)
                continue;
            // The field behind the landing field must be empty already, for a capture as for an
            // advance, since the pawn goes straight on to promote there.
            const int seventh = FieldOf(target, 6), eighth = FieldOf(target, 7);
            const bool bCapture = target != f;
            // A capture needs a black figure to take; a pawn taken there does not count.
            if ((bCapture ? !IsBlackOfficer(m_cFields[seventh]) : m_cFields[seventh] != 0) || m_cFields[eighth] != 0)
                continue;
            if (IsFieldAttackedByBlack(target, 6))
                continue;
            // The move is made on the next slot's board, so this position stays as it is; each
            // candidate starts from a new copy.
            TChessboard* after = CopyToNextSlot();
            TMove move{static_cast<uint8_t>(s), static_cast<uint8_t>(seventh), 0, 0};
            if (after->MakeWhiteMove(move) && !after->IsFieldAttackedByBlack(target, 7) && !after->CanBlackFigureMoveToField(target, 7) &&
                !after->CanBlackGiveCheck())
                return true;
        }
    }
    return false;
}

// The two corrections are independent and can both apply: 20 becomes 28 with a prospect, 13 with
// the only queen endangered, and 21 with both.
uint16_t TChessboard::AdjustWhiteMaterialForPromotion(uint16_t v)
{
    if (HasWhitePromotionProspect())
        v = static_cast<uint16_t>(v + 8);
    uint8_t queen;
    if (m_cFigureCounts[COUNT_WHITE_QUEENS] == 1 && IsWhiteQueenEndangered(&queen))
        v = static_cast<uint16_t>(v - 7);
    return v;
}

// The caller passes 65 bytes: up to 64 fields, with their number at index 64. That number must be
// set beforehand, and fields already listed are kept and not entered again.
void TChessboard::CollectBlackKingRegion(uint8_t field, uint8_t* region)
{
    if (field >= 64 || region[64] > 64)
        return;
    const uint8_t king = static_cast<uint8_t>(BlackKingField());
    // The king is lifted so that white lines run through it and cover the fields behind. Its own
    // field then counts as empty and may join the region.
    TFieldRestore lifted(*this, king, 0);
    // Appends the new neighbours of the field, then goes on from each of them in turn.
    auto visit = [&](auto& self, int from) -> void {
        const int first = region[64];
        for (const uint8_t neighbour : KING_NEIGHBOURS[from]) {
            const int f = FileOf(neighbour), r = RankOf(neighbour);
            if (region[64] >= 64)
                continue;
            const uint8_t x = static_cast<uint8_t>(FieldOf(f, r));
            // A field is left out if a black man stands on it, if it is already listed, or if
            // White attacks it. An uncovered white figure does not close its field.
            if ((m_cFields[x] & FIGURE_BLACK) || std::find(region, region + region[64], x) != region + region[64] ||
                IsFieldAttackedByWhiteByScan(f, r))
                continue;
            region[region[64]++] = x;
        }
        const int last = region[64];
        // The bounds are fixed before going deeper, because the nested calls append behind last
        // and visit those entries themselves. A field enters only once, so the recursion ends.
        for (int i = first; i < last; ++i)
            self(self, region[i]);
    };
    visit(visit, field);
}

// The tests run in order and the first that fits returns. The result 0 stands both for a clearly
// stronger White and for a position that no test claimed. The black king must be back on its field
// after each scope that lifts it.
uint16_t TChessboard::EstimateFindForcedMateKindEarly(int16_t whiteSum, int16_t blackSum, uint8_t flights)
{
    const int W = whiteSum, B = blackSum, F = flights;
    const uint8_t* n = m_cFigureCounts;
    const int king = BlackKingField();

    // 1. Black's heavy figures against a weaker White.
    if (W < B && n[COUNT_BLACK_ROOKS] + n[COUNT_BLACK_QUEENS] >= 2 && (m_cWhiteKingCheck != -1 || HasBlackDisruptingReply(true) > 3))
        return 2;

    // 2. White clearly stronger.
    int Z = 0;
    // Z counts the black pawns one step from promotion. They weigh 2 each in the next comparison
    // only if White has more than one figure: with B = 24 and Z = 3, W must then exceed 30.
    for (int s = 8; s < 16; ++s)
        Z += m_cFields[s] == BLACK_PAWN;
    const int A = WhiteFigures(*this);
    if (W > B + (A > 1 ? 2 * Z : 0))
        return 0;

    // 3. Black pawns about to promote.
    if (2 * W < B + 3 * Z && (A > 1 || (A == 1 && HasWhitePromotionProspect())) && Z >= 3)
        return 1;

    const int whitePawns = n[COUNT_WHITE_PAWNS], blackPawns = n[COUNT_BLACK_PAWNS];
    const bool bOnEdge = (m_shState & STATE_EDGE_DISTANCE) == 0;
    if (n[COUNT_WHITE_QUEENS]) {
        // a. The black king in a corner.
        if (IsCornerField(king)) {
            // The king is a black man in its own box, so a count of 1 means that no other black
            // figure stands within three fields.
            const int c = CountInBox(king, -3, 3, -3, 3, [&](int s) {
                return (m_cFields[s] & FIGURE_BLACK) && (m_cFields[s] & FIGURE_TYPE_MASK) != FIGURE_PAWN;
            });
            return c == 1 && A > 3 ? 1 : 0;
        }
        // Set when Black has no flight, which skips step c; with exactly one flight step b is
        // skipped instead and c is still asked.
        bool bToD = false;
        if (F >= 2) {
            // b. White's figures shut in.
            int trappedRooks = 0;
            for (int s = 0; s < 64; ++s)
                if (m_cFields[s] == WHITE_ROOK && IsWhiteRookTrapped(static_cast<uint8_t>(s)))
                    ++trappedRooks;
            // Exactly one queen or rook may be free, with fewer than three white figures near the
            // black king and more than three white men, king included.
            if (n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] - trappedRooks == 1 && CountWhiteFiguresNearBlackKing(3) < 3 &&
                whitePawns + A + 1 > 3) {
                // The trapped rooks are already counted, so the loop adds only minor figures and
                // queens. The result needs at least two figures that can still move freely.
                int trapped = trappedRooks;
                for (int s = 0; s < 64; ++s) {
                    const uint8_t code = m_cFields[s];
                    if (code == WHITE_BISHOP)
                        trapped += IsWhiteBishopTrapped(static_cast<uint8_t>(s));
                    else if (code == WHITE_KNIGHT)
                        trapped += IsWhiteKnightTrapped(static_cast<uint8_t>(s));
                    else if (code == WHITE_QUEEN)
                        trapped += AreAllLinesFromFieldClosed(static_cast<uint8_t>(s));
                }
                if (A - trapped > 1)
                    return 1;
            }
        } else if (F == 0) {
            // Both kings are added in, so 22 is a count of all men on the board.
            if (W <= B && A >= 4 && n[COUNT_BLACK_QUEENS] == 0 && (blackPawns + BlackFigures(*this) + 1) + (whitePawns + A + 1) >= 22)
                return 1;
            bToD = true;
        }
        // c. Black far ahead with defended pawns and figures around its king.
        if (!bToD && B > W + W / 3) {
            // The material bound uses whole numbers: W = 20 gives 26, so B must be at least 27 to
            // get here.
            const int defendedPawns = CountInBox(king, -2, 2, -1, 2, [&](int s) {
                uint8_t defender;
                // A blocked pawn is still a pawn that holds the king's shelter.
                return IsBlackPawnFigure(m_cFields[s]) &&
                       FindBlackAttackerOfField(FileOf(s), RankOf(s), &defender);
            });
            if (defendedPawns >= 3) {
                const int defendedFigures = CountInBox(king, -1, 1, -1, 1, [&](int s) {
                    uint8_t defender;
                    return (m_cFields[s] & FIGURE_BLACK) && m_cFields[s] > BLACK_PAWN &&
                           FindBlackAttackerOfField(FileOf(s), RankOf(s), &defender);
                });
                if (defendedFigures > 0) {
                    // A valid figure list answers from its one queen field. Otherwise the board is
                    // searched, and any queen with a nonzero count gives 1.
                    if (m_bWhiteFigureListsValid && m_cWhiteQueen < 64)
                        return CountFiguresOnCheckLine(m_cWhiteQueen) != 0 ? 1 : 2;
                    for (int s = 0; s < 64; ++s)
                        if (m_cFields[s] == WHITE_QUEEN && CountFiguresOnCheckLine(static_cast<uint8_t>(s)) != 0)
                            return 1;
                    return 2;
                }
            }
        }
        // d. Only a king on the edge with enough White figures is looked at further.
        if (!bOnEdge || A < 2)
            return 0;
        // e. A crowded king.
        {
            TFieldRestore lifted(*this, static_cast<uint8_t>(king), 0);
            auto blackMan = [&](int s) { return (m_cFields[s] & FIGURE_BLACK) != 0; };
            // The wider count includes the inner one, so three men next to the king need four more
            // in the ring around them.
            if (CountInBox(king, -1, 1, -1, 1, blackMan) >= 3 && CountInBox(king, -2, 2, -2, 2, blackMan) >= 7)
                return 1;
        }
        // f. A contested zone.
        {
            auto blackPawn = [&](int s) { return IsBlackPawnFigure(m_cFields[s]); };
            TSmallFieldSet defenders;
            if (GetBlackKingZonePressure() >= 5 && CountInBox(king, -1, 1, -1, 1, blackPawn) >= 1 &&
                CountInBox(king, -2, 2, -2, 2, blackPawn) >= 2 && BlackFigures(*this) + A >= 9 &&
                n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] + n[COUNT_WHITE_QUEENS] + n[COUNT_WHITE_ROOKS] >= 5 &&
                CountWhiteFiguresControllingBlackKingZone() >= 3 && ListBlackPiecesDefendingBlackKingZone(defenders) >= 3 &&
                !HasWhiteMoveToFieldNotAttackedByBlack())
                return 3;
        }
        // g. Queens on both sides and a White pawn about to promote.
        if (!bOnEdge || m_cWhiteKingFile > 5 || m_cWhiteKingRank > 5)
            return 0;
        bool bAdvancedPawn = false;
        // A pawn from field 48 on has reached the seventh rank and is one step from promotion.
        for (int s = 48; s < 64; ++s)
            bAdvancedPawn = bAdvancedPawn || m_cFields[s] == WHITE_PAWN;
        if (n[COUNT_BLACK_QUEENS] && BlackFigures(*this) >= 5 && A <= 3 && CountBlackPawnsOnSecondRank() >= 2 && bAdvancedPawn &&
            HasBlackDisruptingReply(false) != 0 && !HasWhiteMoveToFieldNotAttackedByBlack())
            return 770;
        // Every way through the queen branch returns, so the rook step below is reached only when
        // White has no queen.
        return 0;
    }

    // 5. Two rooks without a queen.
    if (n[COUNT_WHITE_ROOKS] == 2) {
        const int minors = n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_KNIGHTS];
        if (minors >= 3 && CountWhiteFiguresNearBlackKing(1) <= 2)
            return 1;
        // The material picks the class: with W = 15 the bound is 28, so B = 27 gives 1 and B = 28
        // gives 2.
        if (minors >= 2 && DoesWhiteRookCoverLineNextToBlackKing())
            return B < 2 * W - 2 ? 1 : 2;
        if (F == 0 && n[COUNT_BLACK_QUEENS] && n[COUNT_BLACK_QUEENS] + n[COUNT_BLACK_ROOKS] >= 2) {
            // Lifted so that the count covers only the king's neighbours, of which at least five
            // must be black men.
            TFieldRestore lifted(*this, static_cast<uint8_t>(king), 0);
            if (CountInBox(king, -1, 1, -1, 1, [&](int s) { return (m_cFields[s] & FIGURE_BLACK) != 0; }) > 4)
                return minors > 1 ? 1 : 0;
        }
    }
    return 0;
}
