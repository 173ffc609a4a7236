// Small tests of the candidate evaluation about single figures: blocked and promoted black
// figures, a knight against a running pawn, the black king's edge line, figure lookups and the
// White moves that protect a field.
#include "analysis/analysis_guards.h"
#include "analysis/figures/reply_analysis_record.h"
#include "board/chessboard.h"
#include "board/geometry.h"
#include "board/special_heuristic_bits.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Answers separate questions about figures and fields on one board, mostly without playing a move.
// The blocked-figure tests compare the board's current figure fields with those recorded in the
// analysis context, and the promotion test walks back through the linked earlier boards. The
// knight tests and the protection test work from geometry: landing fields, open lines and pins.
// Files and ranks run from 0 to 7 and a field number is rank times 8 plus file, so White pawns
// move towards higher numbers.
int Sign(int v) { return (v > 0) - (v < 0); }
bool IsKnightJump(int a, int b)
{
    const int df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
    return (df == 1 && dr == 2) || (df == 2 && dr == 1);
}

// As field offsets: -17, -15, -10, -6, +6, +10, +15, +17.
constexpr int KNIGHT_JUMPS[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

// A field shares a straight line with itself but not a diagonal. The callers below rule out equal
// fields before they rely on the straight test.
bool SharesStraightLine(int a, int b) { return FileOf(a) == FileOf(b) || RankOf(a) == RankOf(b); }
bool SharesDiagonal(int a, int b) { return std::abs(FileOf(a) - FileOf(b)) == std::abs(RankOf(a) - RankOf(b)) && a != b; }

} // namespace

// ---- Blocked and promoted black figures ----

bool TChessboard::IsBlockedFigureInFieldSet(uint8_t field) const
{
    // Without an analysis context there are no recorded fields to compare with, so the answer is
    // false.
    if (!m_pAnalysisContext || field >= 64)
        return false;
    const TAnalysisContext& c = *m_pAnalysisContext;
    const int count = std::min<int>(c.m_Heuristics.m_cBlockedFigureCount, 8);
    // The board's list and the context's list share the index k: the first tells where the figure
    // stands now, the second which recorded field belongs to it. The set is asked for the recorded
    // field, so the answer holds even after the figure has moved.
    for (int k = 0; k < count; ++k)
        if (m_cBlockedFigures[k] == field)
            return c.m_Analysis.m_MarkedFieldSet.Contains(c.m_Heuristics.m_cBlockedFigureFields[k]);
    return false;
}

bool TChessboard::IsBlockedFigureOnInitialField(uint8_t field) const
{
    if (!(m_nSpecialHeuristics & SH_DONTLETFIGUREUNBLOCK) || !m_pAnalysisContext || field >= 64)
        return false;
    const TAnalysisContext& c = *m_pAnalysisContext;
    const int count = std::min<int>(c.m_Heuristics.m_cBlockedFigureCount, 8);
    // Both lists must name the same field, which means that the figure stands where it was
    // recorded. Once it has moved, its entry no longer matches.
    for (int k = 0; k < count; ++k)
        if (m_cBlockedFigures[k] == field && c.m_Heuristics.m_cBlockedFigureFields[k] == field)
            return true;
    return false;
}

// Near means at most one king step, the field itself included. The mark is looked up by the
// recorded field, but the defence is tested where the figure stands now.
bool TChessboard::IsUndefendedMarkedBlockedFigureNear(uint8_t field) const
{
    if (!m_pAnalysisContext || field >= 64)
        return false;
    const TAnalysisContext& c = *m_pAnalysisContext;
    const int count = std::min<int>(c.m_Heuristics.m_cBlockedFigureCount, 8);
    for (int k = 0; k < count; ++k) {
        // An entry of 64 or more names no field on the board and must be skipped before distances
        // are taken or the board is read.
        const uint8_t at = m_cBlockedFigures[k];
        if (at >= 64 || KingDistance(at, field) > 1)
            continue;
        if (c.m_Analysis.m_MarkedFieldSet.Contains(c.m_Heuristics.m_cBlockedFigureFields[k]) && !IsFieldAttackedByBlack(FileOf(at), RankOf(at)))
            return true;
    }
    return false;
}

// Follows the figure on the field backwards through the game and asks whether it started one of
// its moves as a plain black pawn. It does not read what stands on the field now: a pawn that has
// just made an ordinary move would also give true, so the caller has to pass a piece's field.
bool TChessboard::IsRecentlyPromotedBlackFigure(uint8_t field) const
{
    if (field >= 64)
        return false;
    // At the root, where the plies left equal those at the start, earlier boards are consulted
    // only if one exists and the problem is being solved from a position.
    if (m_shPliesAtRoot == m_shPliesLeft && (!m_pPrevious || !m_pProblem || !m_pProblem->m_bSolvingFromPosition))
        return false;
    if (m_pPrevious && m_LastMove.m_cTo == field) {
        field = m_LastMove.m_cFrom & 63;
        if (m_pPrevious->m_cFields[field] == BLACK_PAWN)
            return true;
    }
    // Two boards at a time: only the moves of the side that moved last bring the figure here.
    const TChessboard* c = this;
    // Six steps reach at most twelve plies back. Say a pawn promoted from e2 to e1, White moved,
    // and the queen then went from e1 to e5. The test above turns e5 into e1 and finds no pawn
    // there; in step 0, b is the board after the promotion, its move ends on e1, and the board
    // before it shows the pawn on e2.
    for (int step = 0; step < 6; ++step) {
        const TChessboard* a = c->m_pPrevious;
        const TChessboard* b = a ? a->m_pPrevious : nullptr;
        if (!b)
            return false;
        if (b->m_LastMove.m_cTo == field) {
            field = b->m_LastMove.m_cFrom & 63;
            if (b->m_pPrevious && b->m_pPrevious->m_cFields[field] == BLACK_PAWN)
                return true;
        }
        c = b;
    }
    return false;
}

// ---- Knight against pawn ----

bool TChessboard::CanBlackKnightHoldPawnPath(uint8_t knightField, uint8_t pawnFile, uint8_t pawnRank)
{
    // Tries one knight move at a time against a White pawn on the given file and rank. A landing
    // field passes if the knight already stops the pawn from there, or if the follow-up search
    // succeeds with the pawn one rank further on.
    if (knightField >= 64 || pawnFile > 7 || pawnRank > 7)
        return false;
    const int target = FieldOf(pawnFile, pawnRank);
    if (knightField == target)
        return false;
    const int kf = FileOf(knightField), kr = RankOf(knightField);
    for (const auto& jump : KNIGHT_JUMPS) {
        const int f = kf + jump[0], r = kr + jump[1];
        if (!IsOnBoard(f, r))
            continue;
        const uint8_t j = static_cast<uint8_t>(FieldOf(f, r));
        if (m_cFields[j] & FIGURE_BLACK)
            continue;
        // The knight may keep its distance to the pawn in king steps but not increase it. From g8
        // against a pawn on e5 the distance is 3, so e7 with distance 2 is tried.
        if (KingDistance(j, target) > KingDistance(knightField, target))
            continue;
        bool bSafe = !IsFieldAttackedByWhite(f, r);
        if (!bSafe) {
            // An attacked landing field is still acceptable if Black defends it. The knight is
            // lifted so that it does not count as its own defender and its old field no longer
            // blocks a line.
            TFieldRestore lifted(*this, knightField, 0);
            bSafe = IsFieldAttackedByBlack(f, r);
        }
        if (!bSafe)
            continue;
        // w is the file distance, A the knight's rank after the jump and P the pawn's rank. On the
        // pawn's own file the knight must stand on its field or in front of it: e7 against a pawn
        // on e5 gives w = 0 and 6 >= 4.
        const int w = std::abs(static_cast<int>(pawnFile) - f), A = r, P = pawnRank;
        bool bStops = false;
        if (w == 0) {
            bStops = A >= P;
        } else if (w == 1) {
            // From a neighbouring file a knight reaches the pawn's file two ranks up or down. For
            // P = 4, ranks 3 and 7 both cover rank 5, the next field, and rank 4 covers rank 6.
            // For P = 6 only rank 5 covers the promotion field.
            if (P == 4)
                bStops = A == 3 || A == 4 || A == 7;
            else if (P == 5)
                bStops = A == 4 || A == 5;
            else if (P == 6)
                bStops = A == 5;
            else
                bStops = A >= P - 1 && A != P + 1;
        } else if (w == 2) {
            // Two files away the jump meets the pawn's file one rank up or down, so on P = 6 only
            // rank 6 covers rank 7.
            bStops = P == 6 ? A == 6 : A >= P;
        }
        if (bStops)
            return true;
        // A pawn on the last rank has no further step, so the search goes on only below it. The
        // field the knight came from is passed along as the last argument.
        if (P != 7 && CanBlackKnightHoldPawnPathFrom(j, pawnFile, static_cast<uint8_t>(P + 1), knightField))
            return true;
    }
    return false;
}

// Compares ranks by file distance; more than two files apart is always false. At one file the
// ranks two above and two below the field are compared with the pawn's, at two files the ranks one
// above and one below: where a knight jump meets the pawn's file. The pawn runs towards rank 0, so
// a rank below it lies on its path.
bool TestFieldAgainstBlackPawn(uint8_t field, uint8_t pawnField)
{
    const int df = std::abs(FileOf(field) - FileOf(pawnField));
    const int rF = RankOf(field), rP = RankOf(pawnField);
    // One rank above the pawn passes if the pawn is on rank 2 or higher, two ranks above if it is
    // on rank 1 or higher. Field rank 4 against pawn rank 3 passes, rank 2 against rank 1 does
    // not.
    auto tail = [&] { return rF == rP + 1 ? rP > 1 : rF == rP + 2 && rP > 0; };
    switch (df) {
    case 0: return rF < rP || tail();
    case 1:
        if (rF + 2 < rP)
            return true;
        // From rank 0 or 1 there is no rank two lower, so the downward comparison must not be
        // reached.
        if (rF <= 1)
            return false;
        return rF - 2 < rP;
    case 2:
        if (rF + 1 < rP)
            return true;
        if (rF > 0 && rF - 1 < rP)
            return true;
        return tail();
    default: return false;
    }
}

// ---- The black king's edge line ----

namespace {

// Returns 255 if there is no edge side or no valid field, otherwise 1 beyond the bound and 0
// within it. Since 255 is not zero, a caller must not read the result as a plain yes or no.
uint8_t CompareWithEdgeLine(const TChessboard& board, uint8_t side, uint8_t field, int bound)
{
    if (side == 255 || field >= 64)
        return 255;
    // The a- and h-file sides have odd numbers: the king runs along a file, ranks are compared.
    const int d = side & 1 ? std::abs(board.m_cBlackKingRank - RankOf(field)) : std::abs(board.m_cBlackKingFile - FileOf(field));
    return d > bound ? 1 : 0;
}

} // namespace

// With the king on h5 and the field f7, ranks 4 and 6 differ by 2. That is away under the bound of
// 1 here, but not far under the bound of 2 in the next method.
uint8_t TChessboard::IsFieldAwayFromBlackKingEdgeLine(uint8_t field)
{
    return CompareWithEdgeLine(*this, GetBlackKingEdgeSide(), field, 1);
}

uint8_t TChessboard::IsFieldFarFromBlackKingEdgeLine(uint8_t field)
{
    return CompareWithEdgeLine(*this, GetBlackKingEdgeSide(), field, 2);
}

bool TChessboard::HasBlackPawnNextToBlackKingWithSafeMove()
{
    // The comparison is with the plain pawn code, so a pawn carrying the blocked bit is not
    // considered.
    for (const uint8_t neighbour : KING_NEIGHBOURS[BlackKingField()])
        if (m_cFields[neighbour] == BLACK_PAWN && HasSafeMoveOfBlackFigureOnField(neighbour))
            return true;
    return false;
}

// ---- Figure lookups ----

uint8_t TChessboard::CountTrappedWhiteFigures(uint8_t* out)
{
    uint8_t n = 0;
    for (uint8_t s = 0; s < 64; ++s) {
        bool bTrapped;
        switch (m_cFields[s]) {
        case WHITE_BISHOP: bTrapped = IsWhiteBishopTrapped(s); break;
        case WHITE_ROOK: bTrapped = IsWhiteRookTrapped(s); break;
        case WHITE_QUEEN: bTrapped = AreAllLinesFromFieldClosed(s); break;
        case WHITE_KNIGHT: bTrapped = IsWhiteKnightTrapped(s); break;
        default: bTrapped = false; break;
        }
        if (bTrapped) {
            // The list is optional: with a null pointer the figures are merely counted. Otherwise
            // the caller provides room for all trapped figures, which are entered in ascending
            // field order.
            if (out)
                out[n] = s;
            ++n;
        }
    }
    return n;
}

uint8_t TChessboard::GetWhiteBishopField() const
{
    if (m_cFigureCounts[COUNT_WHITE_BISHOPS] == 0)
        return NO_FIELD;
    // The figure list may be read only while it is marked valid; otherwise the board is scanned.
    // With several bishops the scan gives the one on the lowest field.
    if (m_bWhiteFigureListsValid)
        return m_cWhiteBishops[0];
    for (int s = 0; s < 64; ++s)
        if (m_cFields[s] == WHITE_BISHOP)
            return static_cast<uint8_t>(s);
    return NO_FIELD;
}

uint8_t FindFirstBlackPieceField(const TChessboard& board)
{
    const uint8_t* n = board.m_cFigureCounts;
    // The counts decide the kind first: bishop, then knight, then rook. Queen is the fallback
    // without a count test, so with none of the four on the board the scan finds nothing and
    // NO_FIELD comes back.
    const uint8_t code = n[COUNT_BLACK_BISHOPS]  ? BLACK_BISHOP
                         : n[COUNT_BLACK_KNIGHTS] ? BLACK_KNIGHT
                         : n[COUNT_BLACK_ROOKS]   ? BLACK_ROOK
                                                  : BLACK_QUEEN;
    for (int s = 0; s < 64; ++s)
        if (board.m_cFields[s] == code)
            return static_cast<uint8_t>(s);
    return NO_FIELD;
}

TReplyAnalysis& InitCandidateReplyRecord(TReplyAnalysis& record, const TMove* move, uint8_t passedFlag,
                                         uint8_t promotionPawnField, uint16_t kingZonePressure)
{
    // The move may be the record's own (a fresh analysis of the same move): read it first.
    const TMove played = move ? *move : TMove{};
    // Clearing the bytes also sets pointers in the record to null without releasing what they
    // point to.
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.m_Move = played;
    record.m_cPassedFlag = passedFlag;
    record.m_cPromotionPawnField = promotionPawnField;
    record.m_shKingZonePressure = static_cast<int16_t>(kingZonePressure);
    // Zero would already pass for a very low minimum, so both minima start at the largest signed
    // 16-bit value.
    record.m_shMinZonePressure = 0x7FFF;
    record.m_shMinZonePressureRecapture = 0x7FFF;
    return record;
}

// ---- White moves that protect a field ----

bool TChessboard::CanWhiteMoveProtectField(int8_t file, int8_t rank)
{
    // Takes each White figure in turn, first with its own moves to a field from which it covers T,
    // then as a mask that steps aside for a line figure behind it. The first allowed move found
    // ends the search.
    if (!IsOnBoard(file, rank))
        return false;
    const int T = FieldOf(file, rank);
    const int king = WhiteKingField();
    const int kf = m_cWhiteKingFile, kr = m_cWhiteKingRank;
    const uint8_t* n = m_cFigureCounts;
    const bool bStraightSliders = n[COUNT_WHITE_ROOKS] + n[COUNT_WHITE_QUEENS] > 0;
    const bool bDiagonalSliders = n[COUNT_WHITE_BISHOPS] + n[COUNT_WHITE_QUEENS] > 0;
    auto allowed = [&](int from, int to) { return IsWhiteMoveAllowedByPin(static_cast<uint8_t>(from), static_cast<uint8_t>(to)); };
    // A landing field sees T over empty fields, the moving figure's own field counting as empty.
    auto sees = [&](int from, int x, bool bStraight, bool bDiagonal) {
        return x != T && ((bStraight && SharesStraightLine(x, T)) || (bDiagonal && SharesDiagonal(x, T))) &&
               IsLineEmptyBetween(m_cFields, x, T, from);
    };
    // The slider walk of a bishop or queen in one direction.
    auto slide = [&](int s, int fs, int rs, bool bStraight, bool bDiagonal) {
        // The pin is tested on the first step alone, because further steps in the same direction
        // stay on the same line.
        if (!IsOnBoard(FileOf(s) + fs, RankOf(s) + rs) || !allowed(s, FieldOf(FileOf(s) + fs, RankOf(s) + rs)))
            return false;
        for (int f = FileOf(s) + fs, r = RankOf(s) + rs; IsOnBoard(f, r); f += fs, r += rs) {
            const int x = FieldOf(f, r);
            if (m_cFields[x] & FIGURE_WHITE)
                return false;
            // The view of T is tested before the walk stops at an occupied field, since x may hold
            // a black figure that is captured there.
            if (sees(s, x, bStraight, bDiagonal))
                return true;
            if (m_cFields[x])
                return false;
        }
        return false;
    };

    for (int s = 0; s < 64; ++s) {
        const uint8_t code = m_cFields[s];
        if (!(code & FIGURE_WHITE) || s == T)
            continue;
        const uint8_t type = code & FIGURE_TYPE_MASK;
        const int f = FileOf(s), r = RankOf(s);
        if (type != FIGURE_KING) {
            bool bPinTest = true;
            if (type == FIGURE_PAWN) {
                // A pawn in front of its king may be held on the file and still advance, or held
                // on a diagonal and still capture along it. Such pawns skip the general pin test,
                // and each of their moves is checked by allowed instead.
                const bool bKingFile = f == kf && r < 7 && m_cFields[s + 8] == 0;
                auto diagonalPlace = [&](int side) {
                    if (f != kf + side || r != kr + 1)
                        return false;
                    // On the edge file there is no field beyond the pawn from which a diagonal pin
                    // could come.
                    if (f == (side < 0 ? 0 : 7))
                        return true;
                    return IsOnBoard(f + side, r + 1) && (m_cFields[FieldOf(f + side, r + 1)] & FIGURE_BLACK) != 0;
                };
                bPinTest = !(bKingFile || diagonalPlace(-1) || diagonalPlace(1));
            }
            if (bPinTest && IsWhiteFigurePinnedOnLine(f, r))
                continue;
        }

        // The figure's own moves.
        switch (type) {
        case FIGURE_PAWN: {
            const int df = std::abs(file - f), dr = rank - r;
            // A pawn starts on rank 1 at the lowest, moves to rank 2 and then covers rank 3, so a
            // lower T cannot be reached. The cases below are told apart by the file and rank
            // distance to T.
            if (rank >= 3 && df <= 2 && r < 7) {
                // Capturing towards T: a pawn on c4 takes on d5 and then covers e6.
                if (df == 2 && dr == 2) {
                    const int mid = FieldOf((f + file) / 2, r + 1);
                    if ((m_cFields[mid] & FIGURE_BLACK) && allowed(s, mid))
                        return true;
                }
                // A single step covers T: d3 to d4 protects e5. The next case is the double step
                // from d2 to d4, which needs both fields empty.
                if (df == 1 && dr == 2 && m_cFields[s + 8] == 0 && allowed(s, s + 8))
                    return true;
                if (df == 1 && r == 1 && dr == 3 && m_cFields[s + 8] == 0 && m_cFields[s + 16] == 0 && allowed(s, s + 16))
                    return true;
                // A capture to either side covers the pawn's old file again: from d3, taking on c4
                // or e4 protects d5.
                if (df == 0 && dr == 2)
                    for (int side : {-1, 1})
                        if (IsOnBoard(f + side, r + 1) && (m_cFields[FieldOf(f + side, r + 1)] & FIGURE_BLACK) &&
                            allowed(s, FieldOf(f + side, r + 1)))
                            return true;
            }
            if (r == 6)
                for (int side : {0, -1, 1}) {
                    if (!IsOnBoard(f + side, 7))
                        continue;
                    const int p = FieldOf(f + side, 7);
                    const bool bMove = side == 0 ? m_cFields[p] == 0 : (m_cFields[p] & FIGURE_BLACK) != 0;
                    // The pawn's own field counts as empty here because it may lie on the line: a
                    // pawn promoting from d7 to d8 looks down through d7 to d4.
                    if (bMove && p != T && allowed(s, p) && AreFieldsLinkedWithFieldEmptied(f, r, FileOf(p), 7, file, rank))
                        return true;
                }
            break;
        }
        case FIGURE_BISHOP:
            for (const auto& d : {std::pair{-1, -1}, std::pair{-1, 1}, std::pair{1, -1}, std::pair{1, 1}})
                if (slide(s, d.first, d.second, false, true))
                    return true;
            break;
        case FIGURE_QUEEN:
            for (int fs = -1; fs <= 1; ++fs)
                for (int rs = -1; rs <= 1; ++rs)
                    if ((fs || rs) && slide(s, fs, rs, true, true))
                        return true;
            break;
        case FIGURE_ROOK:
            if (SharesStraightLine(s, T)) {
                const int fs = Sign(file - f), rs = Sign(rank - r);
                int between = -1, figures = 0;
                for (int x = s + fs + 8 * rs; x != T; x += fs + 8 * rs)
                    if (m_cFields[x]) {
                        ++figures;
                        between = x;
                    }
                // On a shared line the rook gains a view of T by taking a single black figure in
                // between. With nothing in between it already looks at T, and with two figures one
                // capture does not open the line.
                if (figures == 1 && (m_cFields[between] & FIGURE_BLACK) && allowed(s, between))
                    return true;
            } else {
                // Off T's lines, the rook has two corner fields: from a1 towards d5 they are d1
                // and a5. A black figure on the corner may be taken, but both legs must be empty.
                const int crossings[2] = {FieldOf(file, r), FieldOf(f, rank)};
                for (int x : crossings)
                    if (!(m_cFields[x] & FIGURE_WHITE) && IsLineEmptyBetween(m_cFields, s, x, -1) && IsLineEmptyBetween(m_cFields, x, T, s) &&
                        allowed(s, x))
                        return true;
            }
            break;
        case FIGURE_KNIGHT:
            for (const auto& jump : KNIGHT_JUMPS) {
                // The knight needs two jumps, one to a field not held by White and one from there
                // to T. No line has to be open.
                const int jf = f + jump[0], jr = r + jump[1];
                if (IsOnBoard(jf, jr) && !(m_cFields[FieldOf(jf, jr)] & FIGURE_WHITE) && IsKnightJump(FieldOf(jf, jr), T) &&
                    allowed(s, FieldOf(jf, jr)))
                    return true;
            }
            break;
        default:
            break;
        }

        // A move off the line that unmasks a White line figure onto T.
        if (type == FIGURE_QUEEN)
            continue;
        const bool bStraight = SharesStraightLine(s, T), bDiagonal = SharesDiagonal(s, T);
        if (!IsLineEmptyBetween(m_cFields, s, T, -1) || (!bStraight && !bDiagonal))
            continue;
        // This direction leads from T through the figure and beyond. For a knight on e4 and T on
        // e7 it is (0, -1), so a rook on e1 is found behind the knight.
        const int away[2] = {Sign(f - file), Sign(r - rank)};
        if (type == FIGURE_PAWN || type == FIGURE_KNIGHT || type == FIGURE_KING) {
            const bool bBehind = bStraight ? bStraightSliders && IsWhiteRookOrQueenOnRay(f, r, away[0], away[1])
                                           : bDiagonalSliders && IsWhiteBishopOrQueenOnRay(f, r, away[0], away[1]);
            if (!bBehind)
                continue;
            TMove moves[32];
            const uint8_t count = GenerateWhiteFigureMoves(static_cast<uint8_t>(s), moves);
            for (uint8_t i = 0; i < count; ++i) {
                const int to = moves[i].m_cTo;
                // A move that stays on the line keeps it shut: a pawn going from e4 to e5 opens
                // nothing on the e-file.
                if (bStraight ? (FileOf(to) == file && f == file) || (RankOf(to) == rank && r == rank)
                              : IsFieldBetween(static_cast<uint8_t>(to), static_cast<uint8_t>(s), static_cast<uint8_t>(T)))
                    continue;
                // The king's old field is emptied for this test, or he would hide a target behind
                // him from the line figure attacking him.
                const bool bLegal = type == FIGURE_KING ? !IsFieldAttackedByBlackWithFieldEmptied(FileOf(to), RankOf(to), static_cast<uint8_t>(king))
                                                        : allowed(s, to);
                if (bLegal)
                    return true;
            }
        } else if ((type == FIGURE_BISHOP && bStraight && bStraightSliders && IsWhiteRookOrQueenOnRay(f, r, away[0], away[1])) ||
                   (type == FIGURE_ROOK && bDiagonal && bDiagonalSliders && IsWhiteBishopOrQueenOnRay(f, r, away[0], away[1]))) {
            static constexpr int DIAGONAL[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
            static constexpr int STRAIGHT[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            const auto& steps = type == FIGURE_BISHOP ? DIAGONAL : STRAIGHT;
            // A bishop on a straight line, or a rook on a diagonal, leaves that line with any
            // move. One step per direction is enough, since farther fields are reachable only
            // across the first.
            for (const auto& step : steps) {
                const int sf = f + step[0], sr = r + step[1];
                if (IsOnBoard(sf, sr) && !(m_cFields[FieldOf(sf, sr)] & FIGURE_WHITE) && allowed(s, FieldOf(sf, sr)))
                    return true;
            }
        }
    }
    return false;
}
