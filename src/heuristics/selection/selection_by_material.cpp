// The selection's look at the material: which heuristics the figures on the board, the kings'
// placement and the pawns call for, the parameters that go with them, and the node flags that
// describe the position to the search.
#include "board/analysis_context.h"
#include "board/chessboard.h"
#include "board/special_heuristic_bits.h"
#include "heuristics/selection/selection.h"
#include "problems/chess_problem.h"

#include <algorithm>
#include <cstdlib>

namespace {

using probes::ForEachBoxField;

// The values the rules read, taken once at the start.
struct TMaterial {
    // Raw counts: wQ still includes an endangered queen, so a rule that must not rely on her reads
    // wQs instead.
    int wQ, wR, wB, wN, wP, bQ, bR, bB, bN, bP;
    bool q;         // the white queen is as good as lost
    int wQs;        // white queens, the endangered one not counted
    int W;          // white figures, likewise
    int B;          // black figures, less the one the queen's exchange costs
    int B0;         // black figures
    int Men;        // all men, kings included, discounted like W and B
    int Mw, Mb;     // material
    int A;          // black figures around the black king
    int D;          // king distance of the two kings
    int f;          // the black king's flights, its field emptied
    int e;          // the black king's distance from the edge
};

// Reads the counts and applies the queen discount. With an endangered queen that can be exchanged,
// queen and rook against rook and knight give wQs 0, W 1, B0 2, B 1 and Men 2 + 2 + 2 - 1 - 1 = 4.
// Mw and Mb stay undiscounted at 14 and 8.
TMaterial TakeMaterial(TChessboard& b)
{
    const uint8_t* n = b.m_cFigureCounts;
    TMaterial m{};
    m.wQ = n[COUNT_WHITE_QUEENS], m.wR = n[COUNT_WHITE_ROOKS], m.wB = n[COUNT_WHITE_BISHOPS];
    m.wN = n[COUNT_WHITE_KNIGHTS], m.wP = n[COUNT_WHITE_PAWNS];
    m.bQ = n[COUNT_BLACK_QUEENS], m.bR = n[COUNT_BLACK_ROOKS], m.bB = n[COUNT_BLACK_BISHOPS];
    m.bN = n[COUNT_BLACK_KNIGHTS], m.bP = n[COUNT_BLACK_PAWNS];
    uint8_t x = 0;
    m.q = m.wQ > 0 && b.IsWhiteQueenEndangered(&x);
    const bool bExchange = m.q && x;
    m.wQs = m.wQ - (m.q ? 1 : 0);
    m.W = m.wQ + m.wR + m.wB + m.wN - (m.q ? 1 : 0);
    m.B0 = m.bQ + m.bR + m.bB + m.bN;
    m.B = m.B0 - (bExchange ? 1 : 0);
    m.Men = 2 + m.wQ + m.wR + m.wB + m.wN + m.wP + m.B0 + m.bP - (m.q ? 1 : 0) - (bExchange ? 1 : 0);
    m.Mw = WhiteMaterial(b);
    m.Mb = BlackMaterial(b);
    m.A = b.CountBlackFiguresAroundBlackKing();
    m.D = KingDistance(b.WhiteKingField(), b.BlackKingField());
    m.f = BlackKingFlightsKingLifted(b);
    m.e = BlackKingEdgeDistance(b);
    return m;
}

bool IsCorner(int field)
{
    return (FileOf(field) == 0 || FileOf(field) == 7) && (RankOf(field) == 0 || RankOf(field) == 7);
}

// Covers both long diagonals: equal indices on a1-h8, indices that sum to 7 on a8-h1, as b7 with 1
// + 6.
bool OnMainDiagonal(int field)
{
    return FileOf(field) == RankOf(field) || FileOf(field) + RankOf(field) == 7;
}

// Geometry only; men standing between the two fields are not looked at. Equal fields are ruled out
// because their differences, 0 and 0, would match.
bool OnCommonDiagonal(int a, int b)
{
    return a != b && std::abs(FileOf(a) - FileOf(b)) == std::abs(RankOf(a) - RankOf(b));
}

// The rank index of Black's pawn on the lowest field, a pawn on its start rank counted as one
// step nearer (it may double-step).
int LowestBlackPawnRank(const TChessboard& b)
{
    // Fields run rank by rank from a1, so the first pawn met is on the lowest rank. Without a pawn
    // the result is 7, which callers must tell apart by the pawn count.
    for (int s = 0; s < 64; ++s)
        if (IsBlackPawnFigure(b.m_cFields[s]))
            return std::min(RankOf(s), 5);
    return 7;
}

// The first black figure (king and pawns aside) from a1 that hangs: no real defender (none, or
// only the king or a pinned or x-ray one) and more white attackers than defenders.
bool HasHangingBlackFigure(const TChessboard& b)
{
    for (int s = 0; s < 64; ++s) {
        if (!probes::IsBlackPieceCode(b.m_cFields[s]))
            continue;
        uint8_t defenders[64], attackers[64];
        const int d = b.ListBlackAttackersOfFieldInclKingWithXRayAndPinFlags(FileOf(s), RankOf(s), defenders);
        // A lone entry of 64 or more carries a flag and is no real defender, yet it stays in d.
        // Against such a defender, or against the king alone, White therefore needs two attackers.
        if (d > 1 || (d == 1 && defenders[0] != b.BlackKingField() && defenders[0] < 64))
            continue;
        const int a = b.ListWhiteAttackersWithPinFlags(FileOf(s), RankOf(s), attackers);
        if (a > d)
            return true;
    }
    return false;
}

// The lone black bishop's four diagonals: the empty fields up to the edge or a black pawn;
// -1 when another man stands on one of them.
int CountBishopDiagonalFields(const TChessboard& b, int bishop)
{
    // A bishop on d4 of an otherwise empty board would count 13 fields, which is above the 11 the
    // caller accepts. The result -1 fails the caller's lower bound of 3 as well.
    int count = 0;
    static constexpr int kSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& step : kSteps) {
        for (int f = FileOf(bishop) + step[0], r = RankOf(bishop) + step[1]; IsOnBoard(f, r); f += step[0], r += step[1]) {
            const uint8_t code = b.m_cFields[FieldOf(f, r)];
            if (!code) {
                ++count;
                continue;
            }
            if (IsBlackPawnFigure(code))
                break;
            return -1;
        }
    }
    return count;
}

int FindField(const TChessboard& b, uint8_t code)
{
    for (int s = 0; s < 64; ++s)
        if (b.m_cFields[s] == code)
            return s;
    return -1;
}

// A negative start is clamped to a1, since the caller's subtraction can go below 0; the end is
// inclusive and must be a valid field.
bool HasWhitePawnOnFields(const TChessboard& b, int from, int to)
{
    for (int s = std::max(from, 0); s <= to; ++s)
        if (IsWhitePawnFigure(b.m_cFields[s]))
            return true;
    return false;
}

// Black men on the 5 x 5 box around the black king, the king's own field not counted.
int CountBlackMenInKingBox(const TChessboard& b)
{
    int n = 0;
    const int king = b.BlackKingField();
    ForEachBoxField(king, 2, [&](int s) { n += s != king && probes::IsBlackCode(b.m_cFields[s]); });
    return n;
}

} // namespace

// Applies the numbered rules in order, and the order matters: steps 2 to 6 mostly collect bits and
// parameters, step 7 settles conflicts between them, step 9 tests the edge bit by trials and step
// 11 brings the derived parameters up to date. The analysis context must exist, while m_pProblem
// may be null. Some rules run only with bFinal.
uint16_t TChessboard::SelectSpecialHeuristicsByMaterial(bool bFinal, bool bGlobalRegisterHit, THeuristicTrialCache& cache)
{
    TAnalysisContext& c = *m_pAnalysisContext;
    // A reference to the board's own member, so helpers called half-way through already see the
    // bits set so far.
    uint32_t& sh = m_nSpecialHeuristics;
    auto on = [&](uint32_t bits) { return (sh & bits) != 0; };
    // The derived parameters do not follow a change by themselves. Step 9 calls this after
    // changing a heuristic parameter and before the next trial, so that the trial runs with
    // matching values.
    auto rekey = [&] { m_nHeuristicParams = ComputeHeuristicParams(); };

    // 1. Start.
    if (bFinal)
        m_shNodeFlags |= NODE_FLAG_MATERIAL_JUDGED;
    const TMaterial m = TakeMaterial(*this);
    uint16_t flags = NODE_FLAG_MATERIAL_JUDGED;
    if (IsWhiteMaterialSmall())
        flags |= NODE_FLAG_SMALL_WHITE_MATERIAL;
    if (m.B0 == 0 && m.bP == 0)
        flags |= NODE_FLAG_BARE_BLACK_KING;
    if (m.A != 0)
        flags |= NODE_FLAG_BLACK_NEAR_KING;
    if (!c.m_Control.m_bBlockableFiguresFound)
        c.m_Heuristics.m_cBlockedFigureCount = FindBlockableBlackFigures(c.m_Heuristics.m_cBlockedFigureFields, 0);
    bool bRookAgainstOne = false;
    const int king = BlackKingField();
    const int kFile = FileOf(king), kRank = RankOf(king);
    const int plies = m_shPliesLeft;

    // 2. Figure-list rules.
    if (m_bWhiteFigureListsValid) {
        // Edge distance 0 or 1 is enough here, so a king on c3 does not qualify. B0 leaves pawns
        // out, which means black pawns do not prevent the flag.
        if (m.B0 == 0 && (kFile < 2 || kFile > 5 || kRank < 2 || kRank > 5) && (m.wQs > 0 || m.wR > 0) && m.wB == 0)
            flags |= NODE_FLAG_FIGURE_LIST_RULE;
        if (m.B0 == 1) {
            if (m.wR == 1 && m.wP == 0) {
                if (m.W == 1) {
                    bRookAgainstOne = true;
                    // Rook against knight is handled here only if the king has a flight. Without
                    // one neither this block nor the next applies, and the edge parameters stay as
                    // they were.
                    if (m.bN == 1 && HasBlackKingFlightFieldFrom(kFile, kRank)) {
                        sh |= SH_CAPTUREKNIGHT;
                        c.m_Heuristics.m_bCaptureKnightProbe = 0;
                        c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures = 1;
                        c.m_BlackMoves.m_shRelaxEdgeDeferCheck = 3;
                    }
                    if (m.bN != 1) {
                        c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures = 1;
                        c.m_BlackMoves.m_shRelaxEdgeDeferCheck = 1;
                    }
                } else if (m.bN == 1 && m.W == 2 && m.wN + m.wB == 1) {
                    sh |= SH_CAPTUREKNIGHT;
                    c.m_Heuristics.m_bCaptureKnightProbe = 0;
                    // Step 3 can set the edge bit again after this exchange, which is why step 7
                    // repeats it when Black has no pawns.
                    if (m.e == 0 && on(SH_KEEPKINGONTHEEDGE))
                        sh = (sh & ~SH_KEEPKINGONTHEEDGE) | SH_KEEPKINGWITHINEXTEDGE;
                    c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures = 1;
                    c.m_BlackMoves.m_shRelaxEdgeDeferCheck = 2;
                }
            }
            if (m.bR == 1 && m.W == 1 && m.wQs == 1) {
                c.m_Heuristics.m_cRelaxEdgeOnCapturedFigures = 1;
                c.m_BlackMoves.m_shRelaxEdgeDeferCheck = 0;
            }
        }
        if (m.e == 0 && m.B0 <= 1 && m.f > 1)
            flags |= NODE_FLAG_FIGURE_LIST_RULE;
        if (m.W == 2 && m.wN + m.wB == 2) {
            // White's pawns, plus one if a black figure is en prise, may not outnumber Black's
            // figures: one pawn and a figure en prise need B0 of at least 2.
            if (m.wP + (IsBlackFigureEnPrise(false) ? 1 : 0) <= m.B0 && HasFewBlackMenAroundBlackKing() && m.A == 0) {
                flags |= NODE_FLAG_FIGURE_LIST_RULE;
                if (m.wN != 2)
                    sh |= SH_DONTLOSEANYFIGURES;
                else if (m.B0 - (HasHangingBlackFigure(*this) ? 1 : 0) > 0)
                    sh |= SH_DONTLOSEANYFIGURES;
            }
            if (m.q)
                c.m_Control.m_cDontLoseAnyFiguresSlack = 1;
        }
        // Rook and two bishops weigh 11, so without a white queen Black must have at least 14, for
        // example queen and rook.
        if (m.W == 3 && m.wR == 1 && m.wB == 2 && m.wP == 0 && m.Mw + 2 < m.Mb && m.A == 0 && m.D > 4 &&
            CountBlackFiguresInBlackKingBox() == 0)
            sh |= SH_DONTLOSEANYFIGURES;
        if (m.bQ + m.bR == 0 && m.bB == 1 && m.bN == 0) {
            const int bishop = FindField(*this, BLACK_BISHOP);
            const int fields = bishop >= 0 ? CountBishopDiagonalFields(*this, bishop) : -1;
            if (fields >= 3 && fields <= 11) {
                uint8_t path[32] = {};
                TSmallFieldSet pawns;
                TFieldSet region;
                if (CollectSeparatedBishopRegion(static_cast<uint8_t>(FileOf(bishop)), static_cast<uint8_t>(RankOf(bishop)), path,
                                                 0, pawns, region)) {
                    sh |= SH_ONECOLORPLAYPOSSIBLE;
                    // Only the one-colour mode bits of m_cCaptures are replaced; the other bits of
                    // the byte keep their values.
                    m_cCaptures = static_cast<uint8_t>((m_cCaptures & ~CAPTURES_ONE_COLOUR_MODE) | ONE_COLOR_SEPARATED_BLACK_BISHOP);
                    c.m_Heuristics.m_OneColorForbiddenFields = pawns;
                    c.m_Heuristics.m_OneColorBarrierFields = region;
                }
            }
        }
        // A separated bishop found above has already set the one-colour bit, and then this test is
        // skipped together with its opposite-bishops flag.
        if (m.bQ + m.bR == 0 && m.bB == 1 && !on(SH_ONECOLORPLAYPOSSIBLE) && m.wB == 1) {
            const int black = FindField(*this, BLACK_BISHOP), white = m_cWhiteBishops[0];
            // The parity of file plus rank gives the field colour: c1 has 2 + 0, even, and c8 has
            // 2 + 7, odd, so bishops there are of opposite colours.
            if (black >= 0 && white < 64 && (FileOf(white) + RankOf(white)) % 2 != (FileOf(black) + RankOf(black)) % 2) {
                flags |= NODE_FLAG_OPPOSITE_BISHOPS;
                if (m.wR + m.wQs == 0 && m.bN == 0)
                    sh |= SH_ONECOLORPLAYPOSSIBLE;
            }
        }
        if (CountBlockedBlackQueens() != m.bQ && m.wQs >= 1 && m.W > 1 && m.wP + m.bP > 0)
            sh |= SH_DONTLETBLACKQUEENCHECKTWICE;
        if (bFinal && m.wQs == 1 && m.wR == 0) {
            const uint8_t p = GetMostAdvancedWhitePawnField();
            // Values of 64 and above mean that there is no pawn. Otherwise the most advanced pawn
            // must still be below the sixth rank, index 5.
            if (p >= 64 || RankOf(p) < 5) {
                if (m.e > 0 || m.W == 1)
                    sh |= SH_SAVEQUEENROOK;
                if (m.W == 2) {
                    // White's moves within the remaining plies: 5 plies give 3 moves and a scan
                    // from field 32, a5, to h7. A pawn on a5 needs exactly those 3 moves to
                    // promote.
                    const int moves = (plies + 1) / 2;
                    if (!HasWhitePawnOnFields(*this, 56 - 8 * moves, 55)) {
                        bool bPawnOnKingFile = false;
                        for (int r = 1; r <= 6; ++r)
                            bPawnOnKingFile |= IsBlackPawnFigure(m_cFields[FieldOf(kFile, r)]);
                        // The bit is withheld only if three things meet: White has a knight, the
                        // king is on one of the four lowest ranks, and a black pawn stands on his
                        // file.
                        if (m.wN == 0 || kRank > 3 || m.bP == 0 || !bPawnOnKingFile)
                            sh |= SH_SAVEQUEENROOK;
                    }
                }
            }
        }
    }

    const int r = LowestBlackPawnRank(*this);
    // Asks for one black move more than the r steps to the last rank. A pawn on its start rank has
    // r = 5, because of the double step, and so needs 12 plies. Whether its path is free is not
    // checked.
    const bool bBlackPromotesInTime = m.bP > 0 && plies / 2 >= r + 1;

    // 3. Long-task rules.
    if (plies >= 11) {
        // Each path sets one of the two bits. Two minor pieces without a pawn fail the first test
        // and get the figure bit; with a white pawn they get the queen bit.
        if (bBlackPromotesInTime) {
            if ((m.W > 1 || m.wQs > 0) && (m.wR + m.wQ > 0 || m.wN + m.wB > 2 || m.wP > 0))
                sh |= SH_DONTLETPROMOTEDQUEENMOVE;
            else if (m.W > 0)
                sh |= SH_DONTLETPROMOTEDFIGUREMOVE;
            else if (m.bQ + m.bR == 0)
                sh |= SH_DONTLETPROMOTEDQUEENMOVE;
            else
                sh |= SH_DONTLETPROMOTEDFIGUREMOVE;
        }
        if (m.wQs + m.wR <= 1 && (c.m_Heuristics.m_cBlockedFigureCount > 0 || c.m_Analysis.m_BlockedFigureCandidates.m_cCount > 0))
            ApplyBlockedFigures();
        if (bFinal && (m.wR + m.wQs == 0 || m.wQ + m.wR + m.wB + m.wN + m.wP == 1)) {
            bool bNear = false;
            bool bNoEffect = false;
            // A passed pawn that is not near switches the king-distance rule off. A near one does
            // so only for two or more white figures against no black figure, and with exactly two
            // only if the black king is at most one step from the edge.
            if (m.W > 0 && HasWhitePassedPawn(&bNear))
                bNoEffect = !bNear || (m.W >= 2 && m.B == 0 && (m.W != 2 || m.e <= 1));
            if (!bNoEffect) {
                // The counts decide first. A trial runs only for a king on the edge facing at
                // least three white figures and no black one, with black men in his box; if it
                // succeeds, the bit is not added.
                if (m.e > 0 || m.W < 3 || m.B > 0) {
                    sh |= SH_AREKINGSNEAR;
                } else if (CountBlackMenInKingBox(*this) == 0) {
                    sh |= SH_AREKINGSNEAR;
                } else if (!RunEdgeTrialWithKingMoveParams(false, false, false, &cache)) {
                    sh |= SH_AREKINGSNEAR;
                }
            }
        }
        if (m.e == 0) {
            sh |= SH_KEEPKINGONTHEEDGE;
            if (IsCorner(king)) {
                // The flag is set for a corner and cleared elsewhere on the edge if White has no
                // rook or sound queen. In the remaining case, on the edge with such a figure, it
                // keeps its incoming value.
                c.m_Heuristics.m_bDontLetBlackKingMove = 1;
                if (m_bWhiteFigureListsValid && m.wB == 2 && m.wQ + m.wR + m.wN + m.wP == 0) {
                    for (int i = 0; i < 2; ++i) {
                        const int bishop = m_cWhiteBishops[i];
                        // The bishop must stand on the long diagonal that ends in the king's
                        // corner: with the king on h8, b2 counts and b7 does not. One such bishop
                        // is enough.
                        if (bishop < 64 && OnMainDiagonal(bishop) && OnCommonDiagonal(bishop, king)) {
                            sh |= SH_DONTLEAVEMAINDIAGONAL;
                            c.m_Heuristics.m_cMainDiagonalBlackFigureField = NO_FIELD;
                            break;
                        }
                    }
                }
            } else if (m.wQs == 0 && m.wR == 0) {
                c.m_Heuristics.m_bDontLetBlackKingMove = 0;
            }
        }
        if (m.e >= 2) {
            bool bPromotes = false;
            // Pawns can stand only on fields 8 to 55. A single one that promotes in time rules out
            // the whole group of rules below.
            for (int s = 8; s < 56 && !bPromotes; ++s)
                if (IsWhitePawnFigure(m_cFields[s]))
                    bPromotes = CanWhitePawnPromoteInTime(static_cast<uint8_t>(s));
            const bool bFits = (m.wR + m.wQs == 0 && m.wN + m.wB <= 3) || (m.wQs == 0 && m.wR == 1 && m.wN + m.wB <= 2);
            if (!bPromotes && bFits) {
                int blackPawns = 0, whitePawns = 0;
                ForEachBoxField(king, 1, [&](int s) { blackPawns += IsBlackPawnFigure(m_cFields[s]); });
                int lowRank = std::max(0, kRank - 2);
                // With the king on rank index 4 the box would start at index 2; it is extended to
                // index 1 to take in White's pawn start rank.
                if (lowRank == 2)
                    lowRank = 1;
                for (int f = std::max(0, kFile - 2); f <= std::min(7, kFile + 2); ++f)
                    for (int rk = lowRank; rk <= std::min(7, kRank + 2); ++rk)
                        whitePawns += IsWhitePawnFigure(m_cFields[FieldOf(f, rk)]);
                if (blackPawns <= 1 && whitePawns <= 2) {
                    if (m.wR > 0 && m.e <= plies / 3 && m.B == 0 && !HasBlackPawnMove())
                        sh |= SH_SAVEQUEENROOK;
                    else if (m.A == 0)
                        sh |= SH_DONTLOSEANYFIGURES;
                    if (m.D == 2 && m.A == 0) {
                        // A black pawn next to the white king that Black does not cover is food.
                        const int wk = WhiteKingField();
                        bool bLoosePawn = false;
                        // The white king is lifted so that black lines running through his field
                        // count as cover for the pawn. He must be put back before any later rule
                        // reads the board.
                        m_cFields[wk] = 0;
                        ForEachBoxField(wk, 1, [&](int s) {
                            if (s != wk && IsBlackPawnFigure(m_cFields[s]) && !IsFieldAttackedByBlack(FileOf(s), RankOf(s)))
                                bLoosePawn = true;
                        });
                        m_cFields[wk] = WHITE_KING;
                        if (!bLoosePawn)
                            sh |= SH_DONTRECEDEBLACKKING;
                    }
                    // This queen bit depends only on Black having a pawn, not on the promotion
                    // fitting into the plies, and it can join the figure bit set earlier; step 10
                    // resolves that.
                    if (m.bP > 0)
                        sh |= SH_DONTLETPROMOTEDQUEENMOVE;
                }
            }
        }
    }

    // 4. Pawn pair.
    if (m.wR + m.wQs == 0 && bBlackPromotesInTime) {
        bool blackOn[8] = {}, whiteOn[8] = {};
        int lowestBlack[8];
        // 8 marks a file without a black pawn. The check below is called only for files that have
        // one, so it never serves as a bound.
        std::fill(lowestBlack, lowestBlack + 8, 8);
        for (int s = 8; s < 56; ++s) {
            const uint8_t code = m_cFields[s];
            if (IsWhitePawnFigure(code))
                whiteOn[FileOf(s)] = true;
            else if (IsBlackPawnFigure(code)) {
                blackOn[FileOf(s)] = true;
                lowestBlack[FileOf(s)] = std::min(lowestBlack[FileOf(s)], RankOf(s));
            }
        }
        // Any white man below the file's lowest black pawn counts as an obstacle, not just a pawn.
        auto noWhiteBelow = [&](int file) {
            for (int rk = 0; rk < lowestBlack[file]; ++rk)
                if (probes::IsWhiteCode(m_cFields[FieldOf(file, rk)]))
                    return false;
            return true;
        };
        for (int file = 0; file <= 6; ++file) {
            if (!blackOn[file] || !blackOn[file + 1])
                continue;
            bool bOpposed = false;
            // For black pawns on the d and e files no white pawn may stand on the c to f files;
            // neighbours beyond the board are skipped.
            for (int g = file - 1; g <= file + 2; ++g)
                bOpposed |= g >= 0 && g <= 7 && whiteOn[g];
            if (bOpposed || !noWhiteBelow(file) || !noWhiteBelow(file + 1))
                continue;
            flags |= NODE_FLAG_BLACK_PAWN_PAIR;
            // Keeps the left file of the first pair that qualifies, 3 for d and e; later pairs are
            // not examined.
            c.m_Control.m_cMaterialSelectionValue = static_cast<uint8_t>(file);
            break;
        }
    }

    // 5. Surrounded king.
    if (m.e >= 1 && (m.f <= 2 || (m.f == 3 && CountWhitePiecesControllingBlackKingZone() >= 4 && m.B0 == 0)))
        TestSurroundedKingPromotion(static_cast<uint8_t>(m.W), static_cast<uint8_t>(m.Men));

    // 6. Few men on the edge.
    if (m.e == 0 && m_pProblem) {
        // The men are counted as the problem started, while the figure counts beside them describe
        // the current position.
        const TStartMaterial& start = m_pProblem->Solving().m_cStartMaterial;
        if ((start.m_cMen <= 10 && m.wQs + m.wR + m.bQ + m.bR < 2 && (m.wQ + m.wR + m.wB + m.wN > 0 || m.B0 == 0)) ||
            (start.m_cWhiteMen == 2 && m.wP + m.wB > 0))
            c.m_Control.m_bMaterialSelectionFlag = 1;
    }

    // 7. Consistency.
    if (on(SH_ASSERTBLACKKINGSURROUNDED))
        sh &= ~SH_DONTRECEDEBLACKKING;
    if ((bRookAgainstOne || on(SH_CAPTUREKNIGHT)) && m.bP == 0 && on(SH_KEEPKINGONTHEEDGE))
        sh = (sh & ~SH_KEEPKINGONTHEEDGE) | SH_KEEPKINGWITHINEXTEDGE;
    // Comes after the surrounded-king check above, so a surrounded bit removed here has already
    // taken SH_DONTRECEDEBLACKKING with it.
    if (m.wP == 0 && m.bP == 0 && m.W <= 2 && m.wQs == 0) {
        sh &= ~SH_ASSERTBLACKKINGSURROUNDED;
        sh |= SH_AREKINGSNEAR;
    }
    if (on(SH_DONTLOSEANYFIGURES) && m.wR > 0 && m.bP + m.B <= 1)
        sh = (sh & ~SH_DONTLOSEANYFIGURES) | SH_SAVEQUEENROOK;
    // A fallback for a king one step from the edge. It has to follow the removals above, since
    // dropping the surrounded bit can be what makes room for it.
    if (bFinal && m.e == 1 && !on(SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED) &&
        (m.wR + m.wQ > 0 || m.wN >= 2))
        sh |= SH_KEEPKINGWITHINEXTEDGE;
    if (bFinal && on(SH_DONTLETPROMOTEDQUEENMOVE) && IsWhiteDominant())
        c.m_Heuristics.m_bWhiteDominant = 1;

    // 8. Two knights: the king cannot be held on an edge, the black figures are held instead.
    if (m.wQ + m.wR == 0 && m.wP == 0 && m.wN == 2 && m.wB == 0) {
        sh &= ~(SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE);
        // The loop stops at eight entries, the size of the lists, so the index taken below stays
        // within 0 to 7.
        for (uint8_t s = 0; s < 64 && c.m_Heuristics.m_cBlockedFigureCount < 8; ++s) {
            if (m_cFields[s] < BLACK_BISHOP)
                continue;
            // If the unblock bit was off, the first figure clears all three lists and starts them
            // anew. If it was on already, existing entries stay, new figures are appended and
            // fields already listed are skipped.
            const bool bFirst = !on(SH_DONTLETFIGUREUNBLOCK);
            if (bFirst) {
                c.m_Heuristics.m_cBlockedFigureCount = 0;
                for (int i = 0; i < 8; ++i)
                    m_cBlockedFigures[i] = c.m_Heuristics.m_cBlockedFigureFields[i] = c.m_Heuristics.m_cBlockedFigureKeyFields[i] = NO_FIELD;
            }
            else if (std::find(m_cBlockedFigures, m_cBlockedFigures + 8, s) != m_cBlockedFigures + 8)
                continue;
            const uint8_t i = c.m_Heuristics.m_cBlockedFigureCount++;
            // The three arrays share one index, so a figure's entry must be written to all of them
            // together.
            m_cBlockedFigures[i] = c.m_Heuristics.m_cBlockedFigureFields[i] = c.m_Heuristics.m_cBlockedFigureKeyFields[i] = s;
            c.m_Heuristics.m_bBlockedFiguresAutoSelected = 1;
            if (bFirst) {
                sh |= SH_DONTLETFIGUREUNBLOCK;
                c.m_Heuristics.m_bBlockedFiguresIncludePawns = 0;
                c.m_Heuristics.m_bBlockedFiguresSetAtRoot = m_shPliesLeft == m_shPliesAtRoot;
                c.m_Analysis.m_shBlockedFiguresPliesLeft = m_shPliesLeft;
            }
        }
    }
    rekey();

    // 9. The edge heuristic of a long task, as strict as the trials allow.
    if (m_shPliesAtRoot > 23 && on(SH_KEEPKINGONTHEEDGE)) {
        // The trials go from strict to loose. The first uses the parameters as they are, the
        // second allows the king-move exceptions and takes them back on failure. The third lifts
        // the ban on king moves and tests the edge bit alone, without the promoted-queen bit. If
        // all fail, the edge bit goes and the next-edge bit replaces it only after a successful
        // trial of its own.
        const uint32_t edgeSet = SH_KEEPKINGONTHEEDGE | (sh & SH_DONTLETPROMOTEDQUEENMOVE);
        bool bSettled = RunHeuristicTrialWithSet(edgeSet, &cache, 0);
        if (!bSettled && !c.m_Heuristics.m_bDontLetBlackKingMoveExceptions) {
            c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 1;
            rekey();
            bSettled = RunHeuristicTrialWithSet(edgeSet, &cache, 0);
            if (!bSettled) {
                c.m_Heuristics.m_bDontLetBlackKingMoveExceptions = 0;
                rekey();
            }
        }
        if (!bSettled) {
            // Records that the stricter trials failed and stays set even if the trial without the
            // king-move ban succeeds.
            c.m_Heuristics.m_bEdgeTrialFailed = 1;
            if (c.m_Heuristics.m_bDontLetBlackKingMove) {
                c.m_Heuristics.m_bDontLetBlackKingMove = 0;
                rekey();
                bSettled = RunHeuristicTrialWithSet(SH_KEEPKINGONTHEEDGE, &cache, 0);
            }
        }
        // The lifted king-move ban is not restored here, so the next-edge trial also runs without
        // it.
        if (!bSettled) {
            sh &= ~SH_KEEPKINGONTHEEDGE;
            rekey();
            if (RunHeuristicTrialWithSet(SH_KEEPKINGWITHINEXTEDGE, &cache, 0))
                sh |= SH_KEEPKINGWITHINEXTEDGE;
        }
    }

    // 10. Promoted-queen pruning.
    if (on(SH_DONTLETPROMOTEDQUEENMOVE) && on(SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED) && m.wQ > 0 &&
        m.Mw >= (3 * m.Mb) / 2)
        sh &= ~SH_DONTLETPROMOTEDQUEENMOVE;
    // Step 3 can set both bits, one from the promotion rule and one from the rule for a king away
    // from the edge; the figure bit wins.
    if (on(SH_DONTLETPROMOTEDQUEENMOVE) && on(SH_DONTLETPROMOTEDFIGUREMOVE))
        sh &= ~SH_DONTLETPROMOTEDQUEENMOVE;

    // 11. Finish.
    rekey();
    // The header's heuristics are applied after all the rules and with current parameters, so no
    // rule here can change their result afterwards.
    if (m_pProblem)
        m_pProblem->ApplyHeaderSpecialHeuristics(this);
    if (bGlobalRegisterHit)
        flags |= NODE_FLAG_GLOBAL_REGISTER;
    // Apart from the judged flag of a final run, this function leaves the node's flags alone; the
    // caller receives them as the return value.
    return flags;
}
